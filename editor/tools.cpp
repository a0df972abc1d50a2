// The smart box (F2) and the smart line (F3): one drag loop that moves a
// tool cursor, takes a start point with the first Enter, previews the shape
// from there to the cursor after every key and draws it into the picture
// with the second Enter.
#include "editor/tools.h"

#include "editor/picture.h"
#include "editor/shapes.h"
#include "editor/state.h"
#include "toolkit/boxes.h"
#include "toolkit/input.h"
#include "toolkit/screen.h"

namespace vx::paint {

namespace {

// What tells the box tool from the line tool.
struct DragTool {
  int types;                        // F1 cycles 0 .. types - 1; the last erases
  const char* const* type_labels;
  bool has_fill;
  CellOffset select_at;             // the Enter item
  const char* start_label;
  const char* end_label;
  void (*draw)(Target target, CellOffset start, CellOffset current, int type, bool fill);
};

struct ToolState {
  int row, column;
  int type = 0;
  bool fill = true;
  bool started = false;
  CellOffset start = 0;
};

// The instruction line's items, their texts built from the tool's state.
struct ToolItems {
  char type_text[24], fill_text[24], select_text[40];
  HotItem items[5];
};

void build_text(char* out, size_t size, const char* prefix, const char* label) {
  out[0] = 0;
  append_text(out, prefix, static_cast<int>(size));
  append_text(out, label, static_cast<int>(size));
}

void build_items(const DragTool& tool, const ToolState& s, ToolItems& t) {
  build_text(t.type_text, sizeof t.type_text, "~<F1=Type~>:", tool.type_labels[s.type]);
  build_text(t.fill_text, sizeof t.fill_text, "~<F2=Fill~>:", s.fill ? "on " : "off");
  build_text(t.select_text, sizeof t.select_text, "~<Enter=Select~>:",
             s.started ? tool.end_label : tool.start_label);
  int n = 0;
  t.items[n++] = {at(24, 0), "~<Esc=Cancel~>", kCancel};  // 1920
  t.items[n++] = {at(24, 13), t.type_text, kKeyF1};       // 1933
  if (tool.has_fill) t.items[n++] = {at(24, 27), t.fill_text, kKeyF2};  // 1947
  t.items[n++] = {tool.select_at, t.select_text, kKeyEnter};
  t.items[n] = {-1, nullptr, 0};
}

// Blanks over columns 0-67 of row 24, then the items.
void draw_instruction_line(const ToolItems& t) {
  write_text("", kBottomLine, kHelpWidth, 1, bar_colour);
  for (const HotItem* i = t.items; i->at != -1; ++i) write_text(i->text, i->at, 0, 1, bar_colour);
}

void run_drag_tool(const DragTool& tool) {
  ToolState s{editor_state.cursor_row, editor_state.cursor_column};
  ToolItems items;
  build_items(tool, s, items);
  draw_instruction_line(items);
  for (;;) {
    draw_status_line(false, s.row, s.column);
    const CellOffset cursor = at(s.row, s.column);
    set_cursor(cursor);
    KeyCode key = wait_input();
    if (key == kClick) {
      if (input_state.mouse_row >= 0 && input_state.mouse_row < kPictureRows && input_state.mouse_col >= 0 && input_state.mouse_col < pc::kColumns) {
        s.row = input_state.mouse_row;
        s.column = input_state.mouse_col;
      } else {
        key = item_at_mouse(items.items);
      }
    }
    flash_item(items.items, key, bar_colour);
    bool relabel = false, done = false;
    switch (key) {
      case kCancel: done = true; break;
      case kKeyF1:
        s.type = (s.type + 1) % tool.types;
        relabel = true;
        break;
      case kKeyF2:
        if (tool.has_fill) {
          s.fill = !s.fill;
          relabel = true;
        }
        break;
      case kKeyF7:
        background_colour_change();
        relabel = true;
        break;
      case kKeyF8:
        text_colour_change();
        relabel = true;
        break;
      case kKeyUp: if (s.row > 0) --s.row; break;
      case kKeyDown: if (s.row < kPictureRows - 1) ++s.row; break;
      case kKeyLeft: if (s.column > 0) --s.column; break;
      case kKeyRight: if (s.column < pc::kColumns - 1) ++s.column; break;
      case kKeyEnter:
        if (s.started) {
          editor_state.screen_changed = true;
          // The type after the erase preview's erases.
          const int type = s.type == tool.types - 1 ? s.type + 1 : s.type;
          tool.draw(Target::picture, s.start, cursor, type, s.fill);
          done = true;
        } else {
          s.started = true;
          s.start = cursor;
          relabel = true;
        }
        break;
      default: break;
    }
    if (done) break;
    if (relabel) {
      build_items(tool, s, items);
      draw_instruction_line(items);
    }
    if (s.started) {
      tool.draw(Target::screen, s.start, at(s.row, s.column), s.type, s.fill);
    }
  }
  show_picture();
}

const char* const kBoxLabels[] = {"\xDA\xC4\xBF", "\xC9\xCD\xBB", "\xD5\xCD\xB8", "\xD6\xC4\xB7", "del"};
const char* const kLineLabels[] = {"\xC4\xB3", "\xCD\xBA", "**"};

void draw_line(Target target, CellOffset start, CellOffset current, int type, bool) {
  draw_line_shape(target, start, current, type);
}

constexpr DragTool kBoxTool{5, kBoxLabels, true, at(24, 41), "Start of box", "End of box  ",  // 1961
                            draw_box_shape};
constexpr DragTool kLineTool{3, kLineLabels, false, at(24, 27), "Start of line", "End of line ",  // 1947
                             draw_line};

}  // namespace

void smart_box() { run_drag_tool(kBoxTool); }
void smart_line() { run_drag_tool(kLineTool); }

}  // namespace vx::paint
