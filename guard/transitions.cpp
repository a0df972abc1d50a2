// Dissolves and the off period.
//
// A dissolve draws the cells of a rectangle in a fixed interleaved order:
// pass i takes cells i, i + F, i + 2F, ... (row-major inside the
// rectangle), one timer tick apart, so it lasts F ticks whatever the size.
// The off period shows the saver box on a black screen and moves it to a
// new place of the run time's generator every five seconds, one cell per
// tick. A pending key cuts every pause short and is left for the caller.
#include "guard/transitions.h"

#include <algorithm>
#include <array>

#include "guard/clock.h"
#include "guard/run_mode.h"
#include "guard/settings.h"
#include "pc/pc.h"
#include "toolkit/input.h"
#include "toolkit/screen.h"

namespace vx {

TransitionState transition_state;

// clang-format off
const uint8_t saver_box_picture[kSaverRows * kSaverCols] = {
  // top frame with two joints
  0xDA, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC2,
  0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4,
  0xC2, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xBF,
  // date compartment, product name, time compartment
  0xB3, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0xB3,
  ' ', 'V', 'i', 'g', 'i', 'l', 'o', 'x', ' ', ' ',
  0xB3, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0xB3,
  // middle frame
  0xC3, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC1,
  0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4,
  0xC1, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xB4,
  0xB3, ' ', ' ', ' ', ' ', 'S', 'c', 'r', 'e', 'e',
  'n', ' ', 'S', 'a', 'v', 'e', 'r', ' ', 'A', 'c',
  't', 'i', 'v', 'e', ' ', ' ', ' ', ' ', ' ', 0xB3,
  0xB3, ' ', ' ', ' ', ' ', ' ', 0xF9, ' ', 'P', 'r',
  'e', 's', 's', ' ', 'a', 'n', 'y', ' ', 'k', 'e',
  'y', ' ', 0xF9, ' ', ' ', ' ', ' ', ' ', ' ', 0xB3,
  // bottom frame
  0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4,
  0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4,
  0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xD9,
};
// clang-format on

namespace {

constexpr uint8_t kBlankAttr = 0x07;
constexpr int kDateInBox = at(1, 1);
constexpr int kTimeInBox = at(1, 21);
constexpr uint16_t kMoveWait = 90;
constexpr auto kBlankRow = [] {
  std::array<uint8_t, kSaverCols> row{};
  row.fill(' ');
  return row;
}();

uint8_t saver_box_attr() {
  return static_cast<uint8_t>(settings_state.record.colors.entry[colour_saver_box] & 0xFF);
}
uint16_t saver_time_attr() { return settings_state.record.colors.entry[colour_saver_time]; }

// The number of passes. The setting is 1-80; a record with a value outside
// that range (a damaged file) dissolves in one pass or in 80, never in
// none (which would leave the screen undrawn) or in hours.
constexpr int kMostPasses = 80;
int passes() { return std::clamp<int>(settings_state.record.dissolve_factor, 1, kMostPasses); }

// One dissolve over the rectangle; `cell(k)` gives the word for cell k, or
// a negative value for a cell the source does not have (left alone).
template <class Source>
void dissolve(CellOffset origin, int16_t rows, int16_t cols, Source cell) {
  const int r = std::clamp<int>(rows, 0, pc::kRows);
  const int c = std::clamp<int>(cols, 0, pc::kColumns);
  const int n = r * c;
  const int f = passes();
  for (int i = 0; i < f; ++i) {
    for (int k = i; k < n; k += f) {
      const int32_t word = cell(k);
      if (word < 0) continue;
      put_cell(origin + (k / c) * pc::kColumns + k % c, static_cast<uint8_t>(word & 0xFF),
               static_cast<uint8_t>(word >> 8));
    }
    delay_ticks(1);
  }
}

void show_fields_now() {
  if (clock_state.clock_second_busy) return;
  if (clock_state.time_field_pos != -1) show_time_field();
  if (clock_state.date_field_pos != -1) show_date_field();
}

// Field attributes before positions: the handler never writes a field in
// a stale attribute.
void point_fields_into_box(CellOffset at) {
  clock_state.time_field_attr = saver_time_attr();
  clock_state.date_field_attr = saver_time_attr();
  clock_state.time_field_pos = static_cast<CellOffset>(at + kTimeInBox);
  clock_state.date_field_pos = static_cast<CellOffset>(at + kDateInBox);
}

}  // namespace

void dissolve_in(CellOffset origin, int16_t rows, int16_t cols, DissolveSource source) {
  if (source == DissolveSource::display_screen) {
    dissolve(origin, rows, cols, [](int k) -> int32_t {
      return k < pc::kCells ? run_mode_state.display_screen.cells[k] : -1;
    });
  } else {
    const uint8_t attr = saver_box_attr();
    dissolve(origin, rows, cols, [attr](int k) -> int32_t {
      if (k >= kSaverRows * kSaverCols) return -1;
      return static_cast<int32_t>(attr << 8 | saver_box_picture[k]);
    });
  }
  show_fields_now();
}

void dissolve_out(CellOffset origin, int16_t rows, int16_t cols) {
  dissolve(origin, rows, cols, [](int) -> int32_t { return kBlankAttr << 8 | ' '; });
}

void draw_saver_box(CellOffset at) {
  transition_state.saver_box_pos = at;
  point_fields_into_box(at);
  const uint8_t attr = saver_box_attr();
  const int column = ((at % pc::kColumns) + pc::kColumns) % pc::kColumns;
  for (int i = 0; i < kSaverRows; ++i) {
    const int row_start = at + i * pc::kColumns;
    put_cells(row_start, saver_box_picture + i * kSaverCols, kSaverCols, attr);
    // The cells beside the box, when they lie on the box's own rows.
    if (column > 0) put_cell(row_start - 1, ' ', kBlankAttr);
    if (column + kSaverCols < pc::kColumns) put_cell(row_start + kSaverCols, ' ', kBlankAttr);
  }
  // The rows above and below the box, as wide as the box.
  put_cells(at - pc::kColumns, kBlankRow.data(), kSaverCols, kBlankAttr);
  put_cells(at + kSaverRows * pc::kColumns, kBlankRow.data(), kSaverCols, kBlankAttr);
  show_fields_now();
}

[[gnu::hot]] void move_saver_box() {
  const int row = transition_state.saver_box_pos / pc::kColumns;
  const int col = transition_state.saver_box_pos % pc::kColumns;
  const int target_row = pc::random_next() / 1820;
  const int target_col = pc::random_next() / 655;
  if (row < target_row) {
    for (int r = row; r <= target_row - 1; ++r) {
      delay_ticks(1);
      draw_saver_box(static_cast<CellOffset>(r * pc::kColumns + col));
    }
  } else {
    for (int r = row; r >= target_row + 1; --r) {
      delay_ticks(1);
      draw_saver_box(static_cast<CellOffset>(r * pc::kColumns + col));
    }
  }
  const int step = col < target_col ? 1 : -1;
  for (int c = col;; c += step) {
    delay_ticks(1);
    draw_saver_box(static_cast<CellOffset>(target_row * pc::kColumns + c));
    if (c == target_col) break;
  }
}

[[gnu::hot]] void off_period() {
  flush_keys();
  clear_screen(kBlankAttr);
  dissolve_in(transition_state.saver_box_pos, kSaverRows, kSaverCols, DissolveSource::saver_box);
  point_fields_into_box(transition_state.saver_box_pos);
  clock_state.off_elapsed_seconds = 0;
  clock_state.off_counting = true;
  for (;;) {
    if (key_pending()) break;
    delay_ticks(kMoveWait);
    move_saver_box();
    if (settings_state.record.off_time != 0 &&
        static_cast<uint16_t>(clock_state.off_elapsed_seconds) >= settings_state.record.off_time) {
      break;
    }
  }
  clock_state.off_counting = false;
  clock_state.time_field_pos = -1;
  clock_state.date_field_pos = -1;
  dissolve_out(transition_state.saver_box_pos, kSaverRows, kSaverCols);
}

void reset_transition_state() { transition_state = {}; }

}  // namespace vx
