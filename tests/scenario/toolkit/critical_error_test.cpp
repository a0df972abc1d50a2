// Critical errors and Ctrl-Break: the handlers, and their wiring to the
// PC's own critical errors and breaks.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "pc/drive_map.h"
#include "pc/headless/headless_host.h"
#include "pc/machine.h"
#include "records/record_file.h"
#include "toolkit/errors.h"

namespace {

namespace fs = std::filesystem;

const vx::FileSpec kSettings{"VIGILOX", "001", 332, 0, 0, 0};

TEST(CriticalErrorHandler, RemembersTheCodeAndFails) {
  struct Case {
    uint16_t device_error, error_code;
    int16_t expected;
  };
  const Case cases[] = {
      {0x0000, 0, 0},          // write-protected disk
      {0x0001, 2, 2},          // drive not ready, reading
      {0x0100, 12, 12},        // general failure, writing
      {0x0000, 13, 13},        // not a DOS code
      {0x0000, 0x00FF, 13},
      {0x0000, 0x0A02, 2},     // only the low byte is the code
      {0x8000, 9, 13},         // a character device (a printer out of paper)
      {0xFFFF, 0, 13},
  };
  pc::HeadlessHost host;
  EXPECT_EQ(vx::error_state.last_disk_error, 13) << "before any critical error: unknown";
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.device_error << "/" << c.error_code);
    vx::error_state.last_disk_error = -1;
    EXPECT_EQ(vx::critical_error_handler(c.device_error, c.error_code, nullptr), pc::kActionFail);
    EXPECT_EQ(vx::error_state.last_disk_error, c.expected);
  }
}

// A record operation on the PC meets a host error that a PC reports as a
// critical error: the call fails (no prompt, no end) and the code names it.
TEST(CriticalErrorHandler, NamesTheCauseOfAFailedFileOperation) {
  pc::HeadlessHost host;
  fs::create_directories(host.host_path("C:\\VIGILOX"));
  vx::install_error_handlers();
  ASSERT_TRUE(vx::set_program_path("C:\\VIGILOX\\VIGILOX.EXE"));
  uint8_t record[332] = {};

  host.fail_nth(pc::DosOp::create, 1, pc::Fault{EROFS});
  EXPECT_EQ(vx::write_header(kSettings, record), -1);
  EXPECT_EQ(vx::error_state.last_disk_error, pc::kCritWriteProtected);

  host.fail_nth(pc::DosOp::read, 1, pc::Fault{EIO});
  ASSERT_EQ(vx::write_header(kSettings, record), 332);
  EXPECT_EQ(vx::read_header(kSettings, record), -1);
  EXPECT_EQ(vx::error_state.last_disk_error, pc::kCritReadFault);

  // A drive whose link leads nowhere: its medium is missing.
  fs::path devices = host.machine().drives().dosdevices_dir();
  fs::create_directory_symlink(host.drive_c() / "no-such-medium", devices / "d:");
  ASSERT_TRUE(vx::set_program_path("D:\\VIGILOX\\VIGILOX.EXE"));
  EXPECT_EQ(vx::read_header(kSettings, record), -1);
  EXPECT_EQ(vx::error_state.last_disk_error, pc::kCritNotReady);
  vx::restore_error_vectors();
}

int old_break_calls = 0;
void old_break() { ++old_break_calls; }
int old_timer_calls = 0;
void old_timer() { ++old_timer_calls; }
int new_timer_calls = 0;
void new_timer() { ++new_timer_calls; }

TEST(BreakHandler, CtrlBreakDoesNothingWhileInstalledAndTheVectorsComeBack) {
  pc::HeadlessHost host;
  pc::dos_set_vector(pc::kVectorBreak, old_break);
  pc::dos_set_vector(pc::kVectorTimer, old_timer);

  pc::InterruptHandler kept = nullptr;
  vx::install_error_handlers(new_timer, &kept);
  EXPECT_EQ(kept, &old_timer);
  EXPECT_EQ(pc::dos_get_vector(pc::kVectorTimer), &new_timer);

  host.machine().break_pressed();
  uint16_t attributes = 0;
  pc::dos_get_attributes("C:\\NOTHERE.TXT", &attributes);  // any DOS call
  pc::dos_get_vector(pc::kVectorBreak);
  EXPECT_EQ(old_break_calls, 0) << "Ctrl-Break reached the old handler";
  EXPECT_EQ(pc::dos_get_vector(pc::kVectorBreak), &vx::break_handler);

  // The timer goes on through the new handler only.
  int before = new_timer_calls;
  bool midnight = false;
  uint32_t start = pc::bios_get_tick_count(&midnight);
  // Each poll of the tick count waits for the next tick (virtual time).
  for (int polls = 0; polls < 100 && pc::bios_get_tick_count(&midnight) - start < 3; ++polls) {
  }
  EXPECT_GE(new_timer_calls - before, 3);
  EXPECT_EQ(old_timer_calls, 0);

  vx::restore_error_vectors();
  EXPECT_EQ(pc::dos_get_vector(pc::kVectorTimer), &old_timer);
  host.machine().break_pressed();
  pc::dos_get_vector(pc::kVectorBreak);
  EXPECT_EQ(old_break_calls, 1) << "the old Ctrl-Break vector was not put back";
}

TEST(BreakHandler, RestoreWithoutInstallLeavesTheVectorsAlone) {
  pc::HeadlessHost host;
  pc::dos_set_vector(pc::kVectorBreak, old_break);
  vx::restore_error_vectors();
  EXPECT_EQ(pc::dos_get_vector(pc::kVectorBreak), &old_break);
  // Installing twice still puts back what was there first.
  vx::install_error_handlers();
  vx::install_error_handlers();
  vx::restore_error_vectors();
  EXPECT_EQ(pc::dos_get_vector(pc::kVectorBreak), &old_break);
}

}  // namespace
