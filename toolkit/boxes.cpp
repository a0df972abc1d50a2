/*
 * Draws framed boxes with a shadow on the text screen, saves and puts back what lies under them,
 * and finds or flashes the entries in their lists. open_box saves the region first and then draws,
 * and restore_region later writes the saved cells back and frees them. Boxes that overlap must
 * therefore be restored in the reverse order of opening. Positions are cell offsets, row * columns
 * + column, and each list ends with an entry whose `at` is -1. The mouse position and the colours
 * come from the shared input and profile state.
 */
#include "toolkit/boxes.h"

#include "pc/pc.h"
#include "toolkit/errors.h"
#include "toolkit/input.h"
#include "toolkit/profile.h"
#include "toolkit/screen.h"

namespace vx {

namespace {

constexpr uint8_t kShadow = 0x07;
constexpr uint16_t kFlashTicks = 4;
// What tells a lowercase letter from its capital.
constexpr KeyCode kLowerCaseBit = 0x20;

// last_row and last_col are inclusive indexes, so 2 and 3 mean 3 * 4 = 12 cells. A negative one
// marks an empty region.
int region_cells(const SavedRegion& r) {
  if (r.last_row < 0 || r.last_col < 0) return 0;
  return (r.last_row + 1) * (r.last_col + 1);
}

// Splits each entry's offset into row and column and compares them with the mouse. With 80
// columns, "~Save" at 165 is row 2, column 5, and answers to columns 5 to 8, as the tilde takes no
// cell.
template <class Item>
KeyCode key_at_mouse(const Item* list) {
  if (!list) return kNoKey;
  for (const Item* e = list; e->at != -1; ++e) {
    if (e->at / pc::kColumns != input_state.mouse_row) continue;
    int column = e->at % pc::kColumns;
    const int16_t mouse_col = input_state.mouse_col;
    if (mouse_col >= column && mouse_col < column + visible_width(e->text)) return e->key;
  }
  return kNoKey;
}

// Finds the first entry for the key, shows it in the flash colour for kFlashTicks and redraws it.
// `attribute` must be the one the entry was drawn with, or it stays recoloured. A lowercase key
// also finds an entry listed under its capital: 61h without bit 20h is 41h.
template <class Item>
int flash_entry(const Item* list, KeyCode key, uint16_t attribute) {
  if (!list) return kNoItem;
  for (int i = 0; list[i].at != -1; ++i) {
    const Item& e = list[i];
    if (e.key == key || (key <= kLastCharacter && e.key == (key & ~kLowerCaseBit))) {
      write_text(e.text, e.at, 0, 1, profile_state.colours.flash);
      delay_ticks(kFlashTicks);
      write_text(e.text, e.at, 0, 1, attribute);
      return i;
    }
  }
  return kNoItem;
}

}  // namespace

// Overwrites region.cells without freeing it, so a region must be restored before it is saved
// again.
void save_region(SavedRegion& region) {
  region.cells = nullptr;
  const int count = region_cells(region);
  if (count == 0) return;
  auto* cells = static_cast<uint16_t*>(pc::zero_alloc(static_cast<size_t>(count), sizeof(uint16_t)));
  if (!cells) memory_error();
  int i = 0;
  for (int r = 0; r <= region.last_row; ++r) {
    for (int c = 0; c <= region.last_col; ++c) {
      cells[i++] = read_cell(region.origin + r * pc::kColumns + c);
    }
  }
  region.cells = cells;
}

// Reads the cells in the same row order as save_region wrote them. The pointer is cleared at the
// end, so a second call does nothing.
void restore_region(SavedRegion& region) {
  if (!region.cells) return;
  int i = 0;
  for (int r = 0; r <= region.last_row; ++r) {
    for (int c = 0; c <= region.last_col; ++c) {
      uint16_t w = region.cells[i++];
      put_cell(region.origin + r * pc::kColumns + c, static_cast<uint8_t>(w & 0xFF),
               static_cast<uint8_t>(w >> 8));
    }
  }
  pc::zero_free(region.cells);
  region.cells = nullptr;
}

// The origin is the first cell inside the frame, so the frame lies one cell outside it on each
// side. The shadow changes attributes only, so the text under it stays readable.
void draw_frame(const BoxSpec& box, uint16_t attribute) {
  const uint8_t a = static_cast<uint8_t>(attribute & 0xFF);
  const int o = box.origin, h = box.height, w = box.width;
  put_cell(o - kFrameCorner, 0xDA, a);
  for (int k = 0; k < w; ++k) put_cell(o - pc::kColumns + k, 0xC4, a);
  put_cell(o - pc::kColumns + w, 0xBF, a);
  for (int r = 0; r < h; ++r) {
    const int s = o + r * pc::kColumns;
    put_cell(s - 1, 0xB3, a);
    put_cell(s + w, 0xB3, a);
    put_attribute(s + w + 1, kShadow);
  }
  const int b = o + h * pc::kColumns;
  put_cell(b - 1, 0xC0, a);
  for (int k = 0; k < w; ++k) put_cell(b + k, 0xC4, a);
  put_cell(b + w, 0xD9, a);
  put_attribute(b + w + 1, kShadow);
  // Starts at the origin's column, one to the right of the frame's left edge, which sets the
  // shadow off to the right.
  for (int k = 0; k < w + 2; ++k) put_attribute(b + pc::kColumns + k, kShadow);
}

void draw_box(const BoxSpec& box, uint16_t attribute, int text_attribute) {
  const Profile& p = profile();
  // A negative text_attribute, or a profile without two attributes, gives the texts the box's own
  // attribute.
  const uint16_t text_attr =
      (p.two_attributes && text_attribute >= 0) ? static_cast<uint16_t>(text_attribute) : attribute;
  const uint8_t a = static_cast<uint8_t>(attribute & 0xFF);
  for (int r = 0; r < box.height; ++r) {
    for (int c = 0; c < box.width; ++c) put_cell(box.origin + r * pc::kColumns + c, ' ', a);
  }
  draw_frame(box, attribute);
  if (box.title) {
    // The title goes over the top frame line, so it has to come after draw_frame. In a box 30
    // wide, 9 characters start at column 15 - 4 = 11.
    const int length = text_length(box.title);
    write_text(box.title,
               static_cast<CellOffset>(box.origin - pc::kColumns + box.width / 2 - length / 2),
               static_cast<uint16_t>(length), 1, profile_state.colours.title);
  }
  if (box.texts) {
    for (const StaticText* t = box.texts; t->at != -1; ++t) write_text(t->text, t->at, 0, 1, text_attr);
  }
  if (p.input_areas && box.fields) {
    for (const InputArea* f = box.fields; f->at != -1; ++f) {
      if (f->width > 0)
        write_text("", f->at, static_cast<uint16_t>(f->width), 1, profile_state.colours.input);
    }
  }
  if (box.items) {
    for (const HotItem* i = box.items; i->at != -1; ++i) write_text(i->text, i->at, 0, 1, attribute);
  }
}

void open_box(SavedRegion& region, const BoxSpec& box, uint16_t attribute, int text_attribute) {
  region.origin = static_cast<CellOffset>(box.origin - kFrameCorner);
  // Frame and shadow add three rows and three columns, and the last index is one less than the
  // count: height 5 gives 8 rows, 0 to 7. If the shadow grows, these must grow too, or restoring
  // leaves traces.
  region.last_row = static_cast<int16_t>(box.height + 2);
  region.last_col = static_cast<int16_t>(box.width + 2);
  save_region(region);
  draw_box(box, attribute, text_attribute);
}

int visible_width(const char* text) {
  int n = 0;
  for (const char* s = text ? text : ""; *s; ++s) {
    if (*s != '~') ++n;
  }
  return n;
}

KeyCode item_at_mouse(const HotItem* list) { return key_at_mouse(list); }
KeyCode item_at_mouse(const ActionItem* list) { return key_at_mouse(list); }

void flash_item(const HotItem* list, KeyCode key, uint16_t attribute) {
  flash_entry(list, key, attribute);
}

int flash_action(const ActionItem* list, KeyCode key, uint16_t attribute) {
  return flash_entry(list, key, attribute);
}

// Looks at the character after the first tilde only and ignores case, so "E~xit" matches x and X.
// A text without a tilde, or with one at its very end, matches nothing.
bool hot_key_matches(const char* text, KeyCode key) {
  if (!text) return false;
  for (const char* s = text; *s; ++s) {
    if (*s == '~') {
      const int c = static_cast<uint8_t>(s[1]);
      return c != 0 && (c & ~kLowerCaseBit) == (key & ~kLowerCaseBit);
    }
  }
  return false;
}

}  // namespace vx
