// The settings file of the distribution written from the built-in record.
#include "installer/settings_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "records/settings_record.h"
#include "support/installer_fixture.h"

namespace {

using vxtest::InstallerPc;
namespace fs = std::filesystem;

std::string complemented_builtin() {
  const auto& r = vx::builtin_settings();
  std::string bytes(reinterpret_cast<const char*>(&r), sizeof r);
  for (char& b : bytes) b = static_cast<char>(~b);
  return bytes;
}

struct SettingsPc : InstallerPc {
  fs::path file() const { return drive('A') / "VIGILOX.001"; }
  int write_settings() {
    int result = 99;
    run([&] { result = vx::install::write_settings_file(); });
    return result;
  }
};

TEST(SettingsFile, WrittenBackWithItsDateAndTime) {
  SettingsPc pc;
  InstallerPc::write(pc.file(), std::string(332, 'x'));
  const auto stamp = fs::last_write_time(pc.file()) - std::chrono::hours(24 * 200);
  fs::last_write_time(pc.file(), stamp);
  EXPECT_EQ(pc.write_settings(), 0);
  EXPECT_EQ(InstallerPc::read(pc.file()), complemented_builtin());
  EXPECT_LT(std::chrono::abs(fs::last_write_time(pc.file()) - stamp), std::chrono::seconds(2));
  // The owner name is left to the guard's first start.
  EXPECT_EQ(vx::builtin_settings().owner_name[0], '\0');
  EXPECT_FALSE(fs::exists(pc.drive('A') / "VIGILOX.$01"));
}

TEST(SettingsFile, MissingFileFails) {
  SettingsPc pc;
  fs::remove(pc.file());
  EXPECT_EQ(pc.write_settings(), -1);
  EXPECT_FALSE(fs::exists(pc.file()));
}

// A failed write, or a read-only source, leaves the old file whole.
TEST(SettingsFile, FailuresLeaveTheOldFileWhole) {
  struct Case {
    const char* name;
    pc::DosOp op;
    pc::Fault fault;
  } cases[] = {
      {"disk full", pc::DosOp::write, pc::Fault{ENOSPC}},
      {"short write", pc::DosOp::write, pc::Fault{0, 100}},
      {"failed flush", pc::DosOp::commit, pc::Fault{EIO}},
      {"failed replace", pc::DosOp::rename, pc::Fault{EIO}},
      {"write-protected", pc::DosOp::create, pc::Fault{EROFS}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsPc pc;
    const std::string old_bytes(332, 'o');
    InstallerPc::write(pc.file(), old_bytes);
    pc.host.fail_nth(c.op, 1, c.fault);
    EXPECT_EQ(pc.write_settings(), -1);
    EXPECT_EQ(InstallerPc::read(pc.file()), old_bytes);
    EXPECT_FALSE(fs::exists(pc.drive('A') / "VIGILOX.$01"));
  }
}

// A read-only source in the whole flow: the step fails into the abort
// question; after No the copy step copies the file the source holds.
TEST(SettingsFile, ReadOnlySourceAsksAbort) {
  InstallerPc pc;
  const fs::path file = pc.drive('A') / "VIGILOX.001";
  const std::string old_bytes = InstallerPc::read(file);
  ::chmod(file.c_str(), 0444);
  vxtest::plain_answers_to_copy(pc);
  // The abort question comes between the Paths step and the space check.
  pc.answers.insert(pc.answers.begin() + 4, {"Abort Installation?", vxtest::typed("n"), [&] {
                                                EXPECT_EQ(pc.host.text(24, 0, 32), "Personalize your copy of Vigilox");
                                              }});
  pc.say("Do you want to update the AUTOEXEC.BAT", "n").on("Vigilox installation completed!", {pc::keys::kEnter});
  EXPECT_EQ(pc.run_installer(), 0);
  EXPECT_EQ(InstallerPc::read(file), old_bytes);
  EXPECT_EQ(InstallerPc::read(pc.host.drive_c() / "VIGILOX" / "VIGILOX.001"), old_bytes);
}

}  // namespace
