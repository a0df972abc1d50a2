// The new copy's settings file written from the built-in record; the source
// directory is only read.
#include "installer/settings_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <algorithm>
#include <map>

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
  SettingsPc() { fs::create_directories(target().parent_path()); }
  fs::path source() const { return drive('A') / "VIGILOX.001"; }
  fs::path target() const { return drive('C') / "VIGILOX" / "VIGILOX.001"; }
  int write_settings() {
    int result = 99;
    run([&] { result = vx::install::write_settings_file(); });
    return result;
  }
};

// Every file of a directory with its bytes.
std::map<std::string, std::string> contents(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = InstallerPc::read(e.path());
  return files;
}

// The target gets the built-in record with the source file's date and
// time; the source stays as it was.
TEST(SettingsFile, WrittenToTheTargetWithTheSourceDate) {
  SettingsPc pc;
  InstallerPc::write(pc.source(), std::string(332, 'x'));
  const auto stamp = fs::last_write_time(pc.source()) - std::chrono::hours(24 * 200);
  fs::last_write_time(pc.source(), stamp);
  InstallerPc::write(pc.target(), std::string(332, 't'));
  EXPECT_EQ(pc.write_settings(), 0);
  EXPECT_EQ(InstallerPc::read(pc.target()), complemented_builtin());
  EXPECT_LT(std::chrono::abs(fs::last_write_time(pc.target()) - stamp), std::chrono::seconds(2));
  EXPECT_EQ(InstallerPc::read(pc.source()), std::string(332, 'x'));
  EXPECT_EQ(fs::last_write_time(pc.source()), stamp);
  // The owner name is left to the guard's first start.
  EXPECT_EQ(vx::builtin_settings().owner_name[0], '\0');
  EXPECT_FALSE(fs::exists(pc.target().parent_path() / "VIGILOX.$01"));
  EXPECT_FALSE(fs::exists(pc.drive('A') / "VIGILOX.$01"));
}

// Without a source file the record is still written (with the time of the
// write).
TEST(SettingsFile, MissingSourceFileStillWritesTheTarget) {
  SettingsPc pc;
  fs::remove(pc.source());
  EXPECT_EQ(pc.write_settings(), 0);
  EXPECT_EQ(InstallerPc::read(pc.target()), complemented_builtin());
  EXPECT_FALSE(fs::exists(pc.source()));
}

// A failed write, or a read-only target, leaves the target's old file whole.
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
    InstallerPc::write(pc.target(), old_bytes);
    pc.host.fail_nth(c.op, 1, c.fault);
    EXPECT_EQ(pc.write_settings(), -1);
    EXPECT_EQ(InstallerPc::read(pc.target()), old_bytes);
    EXPECT_FALSE(fs::exists(pc.target().parent_path() / "VIGILOX.$01"));
  }
}

// The whole installer from a read-only distribution: all seven files are
// installed, the new copy holds the built-in record, and the distribution
// is byte for byte (and date for date) as it was.
TEST(SettingsFile, ReadOnlyDistributionInstalls) {
  InstallerPc pc;
  const fs::path dist = pc.drive('A');
  // A settings file of the table's size that is not the built-in record:
  // rewriting it would show.
  InstallerPc::write(dist / "VIGILOX.001", std::string(332, 'd'));
  const auto before = contents(dist);
  std::map<std::string, fs::file_time_type> stamps;
  for (const auto& e : fs::directory_iterator(dist)) {
    stamps[e.path().filename().string()] = fs::last_write_time(e.path());
    ::chmod(e.path().c_str(), 0444);
  }
  ::chmod(dist.c_str(), 0555);
  vxtest::plain_answers_to_copy(pc);
  pc.say("Do you want to update the AUTOEXEC.BAT", "n").on("Vigilox installation completed!", {pc::keys::kEnter});
  EXPECT_EQ(pc.run_installer(), 0);
  ::chmod(dist.c_str(), 0755);
  EXPECT_EQ(std::count(pc.seen.begin(), pc.seen.end(), "Abort Installation?"), 0);
  EXPECT_EQ(contents(dist), before);
  for (const auto& [name, stamp] : stamps) EXPECT_EQ(fs::last_write_time(dist / name), stamp) << name;
  const fs::path copy = pc.host.drive_c() / "VIGILOX";
  int installed = 0;
  for (const vx::install::FileEntry* e = vx::install::file_table; e->expected_size != vx::install::kTableEnd; ++e) {
    SCOPED_TRACE(e->name);
    ASSERT_TRUE(fs::exists(copy / e->name));
    ++installed;
    if (std::string(e->name) != "VIGILOX.001") {
      EXPECT_EQ(InstallerPc::read(copy / e->name), before.at(e->name));
    }
  }
  EXPECT_EQ(installed, 7);
  EXPECT_EQ(InstallerPc::read(copy / "VIGILOX.001"), complemented_builtin());
  EXPECT_LT(std::chrono::abs(fs::last_write_time(copy / "VIGILOX.001") - stamps.at("VIGILOX.001")),
            std::chrono::seconds(2));
}

// A target that refuses the settings file: the step asks whether to abort,
// after the files are copied.
TEST(SettingsFile, FailedTargetWriteAsksAbort) {
  InstallerPc pc;
  vxtest::plain_answers_to_copy(pc);
  pc.answers.pop_back();
  // Seven files are created by the copy; the eighth create is the record's
  // temporary file.
  pc.on("No old Vigilox files found to delete!", {}, [&] {
    pc.host.fail_nth(pc::DosOp::create, 8, pc::Fault{EROFS});
  });
  pc.on("Abort Installation?", vxtest::typed("n"), [&] {
    EXPECT_EQ(pc.host.text(24, 0, 32), "Personalize your copy of Vigilox");
  });
  pc.say("Do you want to update the AUTOEXEC.BAT", "n").on("Vigilox installation completed!", {pc::keys::kEnter});
  EXPECT_EQ(pc.run_installer(), 0);
  const fs::path copy = pc.host.drive_c() / "VIGILOX";
  EXPECT_EQ(InstallerPc::read(copy / "VIGILOX.001"), InstallerPc::read(pc.drive('A') / "VIGILOX.001"));
  EXPECT_FALSE(fs::exists(copy / "VIGILOX.$01"));
}

}  // namespace
