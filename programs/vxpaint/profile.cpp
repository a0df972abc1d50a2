#include "programs/vxpaint/profile.h"

namespace vx {

namespace {

// The editor has no dialog colours of its own: its questions use the
// information colour.
constexpr Colours kEditorColours{
    .hot_key = 0x0E, .flash = 0x5F, .title = 0x4F, .error_box = 0x4F, .error_text = 0x4F,
    .dialog_box = 0x1F, .dialog_text = 0x1F, .dialog_data = 0x1F, .input = 0x0F,
    .info = 0x1F, .background = 0x07, .text = 0x07, .bar = 0x70, .help_line = 0x70};

}  // namespace

const Profile vxpaint_profile{
    .form_fields = true,
    .chart_in_info_colour = true,
    .colours = kEditorColours,
    .monochrome = &kMonochromeColours,
};

}  // namespace vx
