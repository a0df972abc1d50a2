// DOS file calls on the headless PC: handles, data, modes, times, atomic
// replacement and the critical-error mapping of host errors.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/headless/headless_host.h"
#include "pc/pc.h"

namespace {

namespace fs = std::filesystem;

// One call of the critical-error handler. In the device word the checks below read bit 15 as a
// character device, bit 8 as a write and the low byte as the drive number, where 2 is C:.
struct CritCall {
  uint16_t device;
  uint16_t code;
};
// Calls seen so far, oldest first. It is a global because the handler is a plain function, so it
// outlives each test and SetUp has to empty it.
std::vector<CritCall> g_crit;
int g_answer = pc::kActionFail;

int record_handler(uint16_t device, uint16_t code, void*) {
  g_crit.push_back({device, code});
  return g_answer;
}

// Reads the host file directly, past the DOS calls under test. A file that cannot be opened gives
// an empty string, so a comparison with non-empty text fails for a missing file too.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Puts a file on the host without going through the DOS calls. It replaces existing content, and
// the stream's destructor flushes and closes, so the text is on the host when the call returns.
void spit(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

class DosFiles : public ::testing::Test {
 protected:
  // Both globals carry over from one test to the next, so they are reset here. Fail is the default
  // answer: a host error then ends the DOS call at once instead of repeating it or ending the
  // program.
  void SetUp() override {
    g_crit.clear();
    g_answer = pc::kActionFail;
    pc::harderr(record_handler);
  }
  // Creates or truncates the file and returns the count that dos_write gave, or -1 when the create
  // failed. Callers compare it with the text length, which catches a short write as well.
  int write_file(const char* path, const std::string& text) {
    int h = pc::dos_create(path, 0);
    if (h < 0) return -1;
    // The count is 16 bits wide, so text must stay below 65536 bytes. A length of 65536 would wrap
    // to 0, and a zero-byte write truncates instead of storing.
    int n = pc::dos_write(h, text.data(), static_cast<uint16_t>(text.size()));
    pc::dos_close(h);
    return n;
  }
  pc::HeadlessHost host;
};

TEST_F(DosFiles, CreateWriteSeekReadRoundTrip) {
  int h = pc::dos_create("C:\\DATA.BIN", 0);
  // Handles 0 to 4 are the standard ones, so a file handle starts at 5.
  ASSERT_GE(h, 5);
  ASSERT_EQ(pc::dos_write(h, "0123456789", 10), 10);
  EXPECT_EQ(pc::dos_seek(h, 3, pc::kSeekSet), 3);
  char buf[8] = {};
  EXPECT_EQ(pc::dos_read(h, buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "3456");
  // The file has 10 bytes, so 2 back from the end is position 8. The read of 8 that follows finds
  // only bytes 8 and 9, and the one after it returns 0 for end of file, not an error.
  EXPECT_EQ(pc::dos_seek(h, -2, pc::kSeekEnd), 8);
  EXPECT_EQ(pc::dos_read(h, buf, 8), 2);  // short at the end
  EXPECT_EQ(pc::dos_read(h, buf, 8), 0);
  EXPECT_EQ(pc::dos_close(h), 0);
  EXPECT_EQ(pc::dos_close(h), -1);
  EXPECT_EQ(pc::dos_last_error(), pc::kDosInvalidHandle);
  EXPECT_EQ(slurp(host.drive_c() / "DATA.BIN"), "0123456789");
}

TEST_F(DosFiles, SeekResultsAndRefusals) {
  ASSERT_EQ(write_file("C:\\S.BIN", std::string(100, 'x')), 100);
  int h = pc::dos_open("C:\\S.BIN", pc::kOpenRead);
  ASSERT_GE(h, 0);
  // One seek: go to start, then move by offset under whence. expect is the resulting absolute
  // position, or -1 for a refusal. From 15, an offset of -15 lands on 0 and is accepted; from 0,
  // an offset of -1 would be negative and is refused.
  struct Case {
    int32_t start;
    int32_t offset;
    uint8_t whence;
    int32_t expect;
  } cases[] = {
      {0, 10, pc::kSeekSet, 10},     {10, 5, pc::kSeekCur, 15},
      {15, -15, pc::kSeekCur, 0},    {0, -1, pc::kSeekCur, -1},
      {0, 0, pc::kSeekEnd, 100},     {0, -101, pc::kSeekEnd, -1},
      {0, 70000, pc::kSeekSet, 70000},  // beyond the end is allowed
      {0, -5, pc::kSeekSet, -1},     {0, 0, 7, -1},
  };
  for (const Case& c : cases) {
    // Each case sets its own start, because the position is kept in the handle and the 70000 of
    // one row would otherwise carry into the next.
    ASSERT_EQ(pc::dos_seek(h, c.start, pc::kSeekSet), c.start);
    EXPECT_EQ(pc::dos_seek(h, c.offset, c.whence), c.expect)
        << "from " << c.start << " offset " << c.offset << " whence " << int(c.whence);
    if (c.expect < 0) {
      // A refused seek leaves the position where it was.
      EXPECT_EQ(pc::dos_seek(h, 0, pc::kSeekCur), c.start);
    }
  }
  pc::dos_close(h);
}

TEST_F(DosFiles, ZeroByteWriteTruncatesAtPosition) {
  ASSERT_EQ(write_file("C:\\T.TXT", "abcdefgh"), 8);
  int h = pc::dos_open("C:\\T.TXT", pc::kOpenReadWrite);
  ASSERT_GE(h, 0);
  ASSERT_EQ(pc::dos_seek(h, 3, pc::kSeekSet), 3);
  // The buffer may be null because no byte is taken from it. The position, 3, becomes the file
  // length, which cuts "abcdefgh" to "abc".
  EXPECT_EQ(pc::dos_write(h, nullptr, 0), 0);
  pc::dos_close(h);
  EXPECT_EQ(slurp(host.drive_c() / "T.TXT"), "abc");
}

TEST_F(DosFiles, CreateIsOwnerOnlyWhateverTheUmask) {
  // With an empty umask the host removes no permission bits, so the modes checked below come from
  // the create call itself and not from the environment.
  mode_t old = umask(0);
  struct Case {
    const char* dos;
    const char* host;
    mode_t mode;
  } cases[] = {
      {"C:\\vigil.dat", "VIGIL.DAT", 0600},
      {"C:\\RUN.EXE", "RUN.EXE", 0700},
      {"C:\\go.bat", "GO.BAT", 0700},
      {"C:\\X.COM", "X.COM", 0700},
      {"C:\\NOEXT", "NOEXT", 0600},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(write_file(c.dos, "z"), 1) << c.dos;
    struct stat st;
    ASSERT_EQ(stat((host.drive_c() / c.host).c_str(), &st), 0) << c.host;
    // The mask drops the file-type bits. EXE, COM and BAT files get the owner's execute bit, the
    // others do not. The stat above also depends on names being stored in upper case, as with
    // go.bat and GO.BAT.
    EXPECT_EQ(st.st_mode & 0777, c.mode) << c.dos;
  }
  // Truncating an existing file written by someone else with a wide mode.
  spit(host.drive_c() / "WIDE.TXT", "old");
  chmod((host.drive_c() / "WIDE.TXT").c_str(), 0666);
  // The file exists already, so a mode passed at creation has no effect on it. The create has to
  // narrow 0666 to 0600 as a separate step.
  ASSERT_EQ(write_file("C:\\WIDE.TXT", "new"), 3);
  struct stat st;
  stat((host.drive_c() / "WIDE.TXT").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  umask(old);
}

TEST_F(DosFiles, OpenAndCreateErrors) {
  fs::create_directory(host.drive_c() / "DIR");
  spit(host.drive_c() / "RO.TXT", "r");
  chmod((host.drive_c() / "RO.TXT").c_str(), 0444);
  // A missing file and a missing directory give different errors. A wildcard, an unknown drive, an
  // empty name and a null one all count as a bad path. Mode 3 is no access mode, and it is
  // reported as such even though the file exists.
  struct Case {
    const char* path;
    uint8_t mode;
    uint16_t error;
  } cases[] = {
      {"C:\\MISSING.TXT", pc::kOpenRead, pc::kDosFileNotFound},
      {"C:\\NODIR\\A.TXT", pc::kOpenRead, pc::kDosPathNotFound},
      {"C:\\DIR", pc::kOpenRead, pc::kDosAccessDenied},
      {"C:\\", pc::kOpenRead, pc::kDosAccessDenied},
      {"C:\\RO.TXT", pc::kOpenWrite, pc::kDosAccessDenied},
      {"C:\\RO.TXT", 3, pc::kDosInvalidAccess},
      {"Q:\\A.TXT", pc::kOpenRead, pc::kDosPathNotFound},
      {"C:\\A*.TXT", pc::kOpenRead, pc::kDosPathNotFound},
      {"", pc::kOpenRead, pc::kDosPathNotFound},
      {nullptr, pc::kOpenRead, pc::kDosPathNotFound},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::dos_open(c.path, c.mode), -1) << (c.path ? c.path : "null");
    EXPECT_EQ(pc::dos_last_error(), c.error) << (c.path ? c.path : "null");
  }
  EXPECT_EQ(pc::dos_create("C:\\DIR", 0), -1);
  EXPECT_EQ(pc::dos_last_error(), pc::kDosAccessDenied);
  // A name that is a link to a file outside the drive is not created
  // through: the file it leads to keeps its content.
  const fs::path outside = host.drive_c().parent_path() / "OUTSIDE.TXT";
  spit(outside, "keep");
  fs::create_symlink(outside, host.drive_c() / "LINK.TXT");
  EXPECT_EQ(pc::dos_create("C:\\LINK.TXT", 0), -1);
  EXPECT_EQ(pc::dos_last_error(), pc::kDosAccessDenied);
  EXPECT_EQ(slurp(outside), "keep");
  EXPECT_EQ(pc::dos_create("C:\\NODIR\\A.TXT", 0), -1);
  EXPECT_EQ(pc::dos_last_error(), pc::kDosPathNotFound);
  int h = pc::dos_open("C:\\RO.TXT", pc::kOpenRead);
  ASSERT_GE(h, 0);
  char b;
  // The refused write leaves the handle usable and its position at 0: the read below still gets
  // the single byte of the file.
  EXPECT_EQ(pc::dos_write(h, "x", 1), -1);
  EXPECT_EQ(pc::dos_last_error(), pc::kDosAccessDenied);
  EXPECT_EQ(pc::dos_read(h, &b, 1), 1);
  pc::dos_close(h);
  // All the refusals above are ordinary DOS errors, which reach the program through the error code
  // alone and must not call the handler.
  EXPECT_TRUE(g_crit.empty());
}

TEST_F(DosFiles, HandleTableRunsOutAndRecovers) {
  ASSERT_EQ(write_file("C:\\H.TXT", "h"), 1);
  std::vector<int> handles;
  for (;;) {
    int h = pc::dos_open("C:\\H.TXT", pc::kOpenRead);
    if (h < 0) break;
    handles.push_back(h);
    // Stops the loop if opens never start to fail.
    ASSERT_LT(handles.size(), 100u);
  }
  EXPECT_EQ(pc::dos_last_error(), pc::kDosTooManyOpenFiles);
  // The table has 20 entries and the 5 standard handles take the first ones, which leaves 15 for
  // files, numbered 5 to 19.
  ASSERT_EQ(handles.size(), 15u);
  EXPECT_EQ(handles.front(), 5);
  EXPECT_EQ(handles.back(), 19);
  EXPECT_EQ(pc::dos_create("C:\\NEW.TXT", 0), -1);
  EXPECT_EQ(pc::dos_last_error(), pc::kDosTooManyOpenFiles);
  // handles[4] is number 9. Once closed it is the only free entry, so the next open must return 9
  // again.
  pc::dos_close(handles[4]);
  EXPECT_EQ(pc::dos_open("C:\\H.TXT", pc::kOpenRead), handles[4]);
  // The standard handles and unknown numbers are refused.
  char b;
  // 4 and 20 lie just outside the file range of 5 to 19, so they catch a bound that is off by one.
  for (int bad : {-1, 0, 1, 2, 4, 20, 1000}) {
    EXPECT_EQ(pc::dos_read(bad, &b, 1), -1) << bad;
    EXPECT_EQ(pc::dos_last_error(), pc::kDosInvalidHandle);
  }
}

TEST_F(DosFiles, DeleteAttributesAndRename) {
  ASSERT_EQ(write_file("C:\\A.TXT", "a"), 1);
  ASSERT_EQ(write_file("C:\\B.TXT", "b"), 1);
  fs::create_directory(host.drive_c() / "SUB");
  spit(host.drive_c() / "RO.TXT", "r");
  chmod((host.drive_c() / "RO.TXT").c_str(), 0444);
  uint16_t attr = 0;
  EXPECT_EQ(pc::dos_get_attributes("C:\\a.txt", &attr), 0);
  EXPECT_EQ(attr & (pc::kAttrDirectory | pc::kAttrReadOnly), 0);
  EXPECT_EQ(pc::dos_get_attributes("C:\\SUB", &attr), 0);
  EXPECT_TRUE(attr & pc::kAttrDirectory);
  EXPECT_EQ(pc::dos_get_attributes("C:\\RO.TXT", &attr), 0);
  EXPECT_TRUE(attr & pc::kAttrReadOnly);
  EXPECT_EQ(pc::dos_get_attributes("C:\\NONE.TXT", &attr), -1);
  EXPECT_EQ(pc::dos_last_error(), pc::kDosFileNotFound);

  EXPECT_EQ(pc::dos_rename("C:\\A.TXT", "C:\\B.TXT"), -1);  // target exists
  EXPECT_EQ(pc::dos_last_error(), pc::kDosAccessDenied);
  EXPECT_EQ(slurp(host.drive_c() / "B.TXT"), "b");
  // A rename may move a file to another directory of the drive, and the new name is stored in
  // upper case.
  EXPECT_EQ(pc::dos_rename("C:\\A.TXT", "C:\\SUB\\c.txt"), 0);
  EXPECT_EQ(slurp(host.drive_c() / "SUB" / "C.TXT"), "a");
  EXPECT_EQ(pc::dos_rename("C:\\A.TXT", "C:\\D.TXT"), -1);
  EXPECT_EQ(pc::dos_last_error(), pc::kDosFileNotFound);

  EXPECT_EQ(pc::dos_delete("C:\\B.TXT"), 0);
  EXPECT_FALSE(fs::exists(host.drive_c() / "B.TXT"));
  EXPECT_EQ(pc::dos_delete("C:\\B.TXT"), -1);
  EXPECT_EQ(pc::dos_last_error(), pc::kDosFileNotFound);
  EXPECT_EQ(pc::dos_delete("C:\\SUB"), -1);
  EXPECT_EQ(pc::dos_last_error(), pc::kDosAccessDenied);
  // A POSIX unlink checks the directory's permissions, not the file's, so the host alone would
  // allow this delete. The refusal has to come from the read-only attribute.
  EXPECT_EQ(pc::dos_delete("C:\\RO.TXT"), -1);
  EXPECT_EQ(pc::dos_last_error(), pc::kDosAccessDenied);
  EXPECT_TRUE(fs::exists(host.drive_c() / "RO.TXT"));
}

TEST_F(DosFiles, FileTimeCopiesFromFileToFile) {
  ASSERT_EQ(write_file("C:\\SRC.TXT", "s"), 1);
  int src = pc::dos_open("C:\\SRC.TXT", pc::kOpenReadWrite);
  ASSERT_GE(src, 0);
  // Packed DOS date: years since 1980 from bit 9, month from bit 5, day below. 15 July 1994 is 14
  // * 512 + 7 * 32 + 15 = 7407.
  const uint16_t date = static_cast<uint16_t>(((1994 - 1980) << 9) | (7 << 5) | 15);
  // Packed DOS time: hour from bit 11, minute from bit 5, then seconds in units of two. 13:45:30
  // is 26624 + 1440 + 15 = 28079. An odd second could not come back unchanged, so the sample uses
  // an even one.
  const uint16_t time = static_cast<uint16_t>((13 << 11) | (45 << 5) | (30 / 2));
  ASSERT_EQ(pc::dos_set_file_time(src, date, time), 0);
  uint16_t d = 0, t = 0;
  ASSERT_EQ(pc::dos_get_file_time(src, &d, &t), 0);
  EXPECT_EQ(d, date);
  EXPECT_EQ(t, time);
  int dst = pc::dos_create("C:\\DST.TXT", 0);
  ASSERT_GE(dst, 0);
  ASSERT_EQ(pc::dos_set_file_time(dst, d, t), 0);
  // Data written after the set does not move the time the file keeps.
  ASSERT_EQ(pc::dos_write(dst, "later", 5), 5);
  pc::dos_close(dst);
  pc::dos_close(src);
  dst = pc::dos_open("C:\\DST.TXT", pc::kOpenRead);
  ASSERT_GE(dst, 0);
  ASSERT_EQ(pc::dos_get_file_time(dst, &d, &t), 0);
  EXPECT_EQ(d, date);
  EXPECT_EQ(t, time);
  // Dates no calendar has are refused.
  for (uint16_t bad_date : {uint16_t(0), uint16_t((14 << 9) | (13 << 5) | 1),
                            uint16_t((14 << 9) | (2 << 5) | 30)}) {
    // The values are month 0 with day 0, month 13, and 30 February 1994. The last has every field
    // within its own range, so the day must be checked against the month.
    EXPECT_EQ(pc::dos_set_file_time(dst, bad_date, 0), -1) << bad_date;
  }
  // The hour field has 5 bits and can hold up to 31, so 24 fits the word and needs a range check.
  EXPECT_EQ(pc::dos_set_file_time(dst, date, uint16_t(24 << 11)), -1);
  pc::dos_close(dst);
}

TEST_F(DosFiles, PartialAndFailedTransfers) {
  int h = pc::dos_create("C:\\P.BIN", 0);
  ASSERT_GE(h, 0);
  // A fault is a host errno and a byte count. Errno 0 with 3 lets the call succeed after 3 bytes,
  // so the program sees a short write, not an error.
  host.fail_nth(pc::DosOp::write, 1, pc::Fault{0, 3});
  EXPECT_EQ(pc::dos_write(h, "abcdef", 6), 3);
  // The count starts when the fault is set: this is the second write on the handle but the first
  // since this line.
  host.fail_nth(pc::DosOp::write, 1, pc::Fault{ENOSPC, -1});
  EXPECT_EQ(pc::dos_write(h, "ghi", 3), -1);
  EXPECT_EQ(pc::dos_last_error(), pc::kDosDiskFull);
  pc::dos_seek(h, 0, pc::kSeekSet);
  char buf[8] = {};
  host.fail_nth(pc::DosOp::read, 1, pc::Fault{0, 2});
  EXPECT_EQ(pc::dos_read(h, buf, 8), 2);
  EXPECT_EQ(std::string(buf, 2), "ab");
  pc::dos_close(h);
  EXPECT_EQ(slurp(host.drive_c() / "P.BIN"), "abc");
  EXPECT_TRUE(g_crit.empty());
}

// A real file-size limit (ulimit -f), SIGXFSZ ignored as the terminal host
// ignores it: the write that crosses the limit stores what fits and returns
// that count; the next one stores nothing and fails as on a full disk.
TEST_F(DosFiles, AFileSizeLimitGivesAShortWriteThenDiskFull) {
  // Lowers the file-size limit for one scope. Both the limit and the signal action belong to the
  // whole process, so the destructor puts them back.
  struct Limit {
    rlimit saved{};
    struct sigaction old_action{};
    explicit Limit(rlim_t bytes) {
      ::getrlimit(RLIMIT_FSIZE, &saved);
      struct sigaction ignore{};
      // The default action of SIGXFSZ ends the process. It is ignored before the limit drops, so a
      // write past the limit returns EFBIG instead.
      ignore.sa_handler = SIG_IGN;
      ::sigaction(SIGXFSZ, &ignore, &old_action);
      rlimit lower = saved;
      // Only the soft limit changes. Lowering the hard one could not be undone without privilege.
      lower.rlim_cur = bytes;
      ::setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~Limit() {
      ::setrlimit(RLIMIT_FSIZE, &saved);
      ::sigaction(SIGXFSZ, &old_action, nullptr);
    }
  };
  int h = pc::dos_create("C:\\BIG.BIN", 0);
  ASSERT_GE(h, 0);
  const std::string block(600, 'x');
  {
    Limit limit(1024);
    EXPECT_EQ(pc::dos_write(h, block.data(), 600), 600);
    // 1024 - 600 leaves 424 bytes. The file is then exactly at the limit, so the next write has no
    // room for even one byte.
    EXPECT_EQ(pc::dos_write(h, block.data(), 600), 424) << "what fits below the limit";
    EXPECT_EQ(pc::dos_write(h, block.data(), 600), -1);
    EXPECT_EQ(pc::dos_last_error(), pc::kDosDiskFull);
  }
  pc::dos_close(h);
  EXPECT_TRUE(g_crit.empty()) << "no critical error";
  EXPECT_EQ(fs::file_size(host.drive_c() / "BIG.BIN"), 1024u);
}

// Host errors and what the program sees: the critical-error code its
// handler gets (-1: none) and the DOS error of the failed call.
TEST_F(DosFiles, HostErrorsMapToCriticalErrors) {
  spit(host.drive_c() / "E.TXT", "existing");
  struct Case {
    pc::DosOp op;
    int err;
    int crit;
    uint16_t error;
    // Compared only in rows that expect a handler call; rows with crit -1 leave it false.
    bool write_bit;
  } cases[] = {
      {pc::DosOp::create, EROFS, pc::kCritWriteProtected, pc::kDosFailOnInt24, true},
      {pc::DosOp::create, EACCES, pc::kCritWriteProtected, pc::kDosFailOnInt24, true},
      {pc::DosOp::delete_file, EACCES, pc::kCritWriteProtected, pc::kDosFailOnInt24, true},
      {pc::DosOp::rename, EPERM, pc::kCritWriteProtected, pc::kDosFailOnInt24, true},
      {pc::DosOp::open, EACCES, -1, pc::kDosAccessDenied, false},
      {pc::DosOp::open, ENOMEDIUM, pc::kCritNotReady, pc::kDosFailOnInt24, false},
      {pc::DosOp::open, ENXIO, pc::kCritNotReady, pc::kDosFailOnInt24, false},
      {pc::DosOp::open, ENODEV, pc::kCritNotReady, pc::kDosFailOnInt24, false},
      {pc::DosOp::read, EIO, pc::kCritReadFault, pc::kDosFailOnInt24, false},
      {pc::DosOp::write, EIO, pc::kCritWriteFault, pc::kDosFailOnInt24, true},
      {pc::DosOp::commit, EIO, pc::kCritWriteFault, pc::kDosFailOnInt24, true},
      {pc::DosOp::read, EBADMSG, pc::kCritGeneralFailure, pc::kDosFailOnInt24, false},
      {pc::DosOp::write, EREMOTEIO, pc::kCritGeneralFailure, pc::kDosFailOnInt24, true},
      {pc::DosOp::write, ENOSPC, -1, pc::kDosDiskFull, false},
      {pc::DosOp::write, EFBIG, -1, pc::kDosDiskFull, false},
      {pc::DosOp::open, EMFILE, -1, pc::kDosTooManyOpenFiles, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "op " << int(c.op) << " errno " << c.err);
    g_crit.clear();
    // Opened before the fault is set. Otherwise the rows that fail an open would use up their
    // fault here.
    int h = pc::dos_open("C:\\E.TXT", pc::kOpenReadWrite);
    ASSERT_GE(h, 0);
    host.fail_nth(c.op, 1, pc::Fault{c.err, -1});
    int r = 0;
    char buf[4];
    switch (c.op) {
      case pc::DosOp::create: r = pc::dos_create("C:\\NEWFILE.TXT", 0); break;
      case pc::DosOp::delete_file: r = pc::dos_delete("C:\\E.TXT"); break;
      case pc::DosOp::rename: r = pc::dos_rename("C:\\E.TXT", "C:\\F.TXT"); break;
      case pc::DosOp::open: r = pc::dos_open("C:\\E.TXT", pc::kOpenRead); break;
      case pc::DosOp::read: r = pc::dos_read(h, buf, 4); break;
      case pc::DosOp::write: r = pc::dos_write(h, "zz", 2); break;
      case pc::DosOp::commit: r = pc::dos_commit(h); break;
      default: FAIL();
    }
    EXPECT_EQ(r, -1);
    EXPECT_EQ(pc::dos_last_error(), c.error);
    if (c.crit < 0) {
      EXPECT_TRUE(g_crit.empty());
    } else {
      ASSERT_EQ(g_crit.size(), 1u);
      EXPECT_EQ(g_crit[0].code, c.crit);
      EXPECT_EQ(g_crit[0].device & 0x8000, 0) << "a disk, not a character device";
      EXPECT_EQ((g_crit[0].device & 0x0100) != 0, c.write_bit);
      EXPECT_EQ(g_crit[0].device & 0xFF, 2) << "drive C:";
    }
    pc::dos_close(h);
    // The failed delete and rename must leave the file in place, and the following rows open it
    // again.
    EXPECT_TRUE(fs::exists(host.drive_c() / "E.TXT"));
  }
}

TEST_F(DosFiles, HandlerAnswersRetryAbortAndNone) {
  spit(host.drive_c() / "R.TXT", "data");
  // Retry: the host call is made again, and succeeds.
  g_answer = pc::kActionRetry;
  // Only the first open fails, so the retry meets no fault. One recorded call shows that the
  // handler was asked once.
  host.fail_nth(pc::DosOp::open, 1, pc::Fault{EIO, -1});
  int h = pc::dos_open("C:\\R.TXT", pc::kOpenRead);
  EXPECT_GE(h, 0);
  EXPECT_EQ(g_crit.size(), 1u);
  pc::dos_close(h);
  // Ignore is taken as fail.
  g_crit.clear();
  g_answer = pc::kActionIgnore;
  host.fail_nth(pc::DosOp::open, 1, pc::Fault{EIO, -1});
  EXPECT_EQ(pc::dos_open("C:\\R.TXT", pc::kOpenRead), -1);
  EXPECT_EQ(pc::dos_last_error(), pc::kDosFailOnInt24);
  // No handler: the call fails without asking.
  pc::harderr(nullptr);
  g_crit.clear();
  host.fail_nth(pc::DosOp::open, 1, pc::Fault{EIO, -1});
  EXPECT_EQ(pc::dos_open("C:\\R.TXT", pc::kOpenRead), -1);
  EXPECT_EQ(pc::dos_last_error(), pc::kDosFailOnInt24);
  EXPECT_TRUE(g_crit.empty());
  // Abort ends the program.
  pc::harderr(record_handler);
  g_answer = pc::kActionAbort;
  host.fail_nth(pc::DosOp::open, 1, pc::Fault{EIO, -1});
  try {
    // Abort does not come back as a result: it leaves dos_open as a ProgramExit exception, so the
    // line after this one runs only if the call returned.
    pc::dos_open("C:\\R.TXT", pc::kOpenRead);
    ADD_FAILURE() << "abort returned";
  } catch (const pc::ProgramExit& e) {
    EXPECT_EQ(e.code, 0);
  }
}

// The old file or the new one, whichever step fails.
TEST_F(DosFiles, ReplaceFileLeavesOldOrNew) {
  // nth picks which call of op fails, counted from the moment the fault is set. That separates the
  // first commit, before the rename, from the second, after it.
  struct Case {
    pc::DosOp op;
    int nth;
    bool expect_new;
  } cases[] = {
      {pc::DosOp::commit, 1, false},  // flushing the new file
      {pc::DosOp::rename, 1, false},  // the rename itself
      {pc::DosOp::commit, 2, true},   // flushing the directory after the rename
      {pc::DosOp::alloc, 1, true},    // no fault at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "op " << int(c.op) << " #" << c.nth);
    // Written anew for every row, since a row that succeeds leaves the new settings under this
    // name.
    spit(host.drive_c() / "SET.001", "old settings");
    // Prepared before the fault is set, so the count covers only the calls made by the replace
    // itself.
    ASSERT_EQ(write_file("C:\\SET.TMP", "new settings"), 12);
    host.fail_nth(c.op, c.nth, pc::Fault{EIO, -1});
    int r = pc::dos_replace_file("C:\\SET.TMP", "C:\\SET.001");
    bool faulted = c.op != pc::DosOp::alloc;
    // The third row returns -1 although the new content is already in place. A failure therefore
    // does not tell the caller that the old file was kept.
    EXPECT_EQ(r, faulted ? -1 : 0);
    EXPECT_EQ(slurp(host.drive_c() / "SET.001"), c.expect_new ? "new settings" : "old settings");
    // The rename consumes the temporary, so it remains exactly when the old settings do.
    EXPECT_EQ(fs::exists(host.drive_c() / "SET.TMP"), !c.expect_new);
    // The alloc fault of the last row does not fire during the replace and would stay set for
    // later calls.
    host.clear_faults();
    fs::remove(host.drive_c() / "SET.TMP");
  }
  // A missing temporary changes nothing.
  EXPECT_EQ(pc::dos_replace_file("C:\\NONE.TMP", "C:\\SET.001"), -1);
  EXPECT_EQ(pc::dos_last_error(), pc::kDosFileNotFound);
  // A target that does not exist yet is made.
  ASSERT_EQ(write_file("C:\\N.TMP", "n"), 1);
  EXPECT_EQ(pc::dos_replace_file("C:\\N.TMP", "C:\\NEW.002"), 0);
  EXPECT_EQ(slurp(host.drive_c() / "NEW.002"), "n");
}

}  // namespace
