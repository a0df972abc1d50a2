// Record files on the headless PC: complemented storage, short reads, the
// paths, and what every failing DOS call leaves on the disk.
#include "records/record_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pc/headless/headless_host.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The settings file is a header of 332 bytes and nothing else, so its record size is 0.
const vx::FileSpec kSettings{"VIGILOX", "001", 332, 0, 0, 0};
// A 50-byte header is followed by 50-byte records, read up to 12 at a time, which is why buffers
// for this file hold 600 bytes. The last value, 48, is the offset of the record count inside the
// header, as log_header lays it out.
const vx::FileSpec kViolations{"VIGILOX", "003", 50, 50, 12, 1, 48};
const vx::FileSpec kMessages{"VIGILOX", "004", 50, 524, 1, 1, 48};
// No count offset is given here, so an append has to find its slot from the length of the file.
const vx::FileSpec kScreens{"VIGILOX", "SCR", 650, 3848, 1, 1};

constexpr const char* kProgram = "C:\\VIGILOX\\VIGILOX.EXE";

// The bytes for i * 11 repeat after 256, so i >> 8 is added to make the blocks differ: with seed
// 1, byte 0 is 37 and byte 256 is 38. Two small seeds differ at every position, and a shorter
// pattern is the beginning of a longer one with the same seed; several checks depend on both.
Bytes pattern(size_t size, int seed) {
  Bytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(seed * 37 + i * 11 + (i >> 8));
  return b;
}

// Complementing is its own inverse, so the same function turns plain bytes into stored ones and
// back.
Bytes complement(Bytes b) {
  for (auto& x : b) x = static_cast<uint8_t>(~x);
  return b;
}

// A log header: a fixed id text, then the 16-bit record count.
Bytes log_header(uint16_t count) {
  Bytes h = pattern(50, 99);
  // The low byte comes first: a count of 258 puts 2 at offset 48 and 1 at offset 49.
  h[48] = static_cast<uint8_t>(count);
  h[49] = static_cast<uint8_t>(count >> 8);
  return h;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One PC with C:\VIGILOX as the program's directory.
struct Disk {
  pc::HeadlessHost host;
  Disk() {
    fs::create_directories(host.host_path("C:\\VIGILOX"));
    // The program path is global to the record layer, so each new Disk sets it again; otherwise a
    // path refused in an earlier test would still be in force.
    vx::set_program_path(kProgram);
  }
  fs::path file(const vx::FileSpec& desc) const {
    return host.host_path(std::string("C:\\VIGILOX\\") + desc.base_name + "." + desc.extension);
  }
  // Stores plain bytes as the record layer would: complemented.
  void store(const vx::FileSpec& desc, const Bytes& plain) const {
    // Writing straight to the host file bypasses the simulated DOS calls, so preparing a disk
    // neither adds to the call counts nor sets off a planned fault.
    std::ofstream out(file(desc), std::ios::binary | std::ios::trunc);
    Bytes disk = complement(plain);
    out.write(reinterpret_cast<const char*>(disk.data()), static_cast<std::streamsize>(disk.size()));
  }
  // A missing file gives nullopt, which keeps it apart from an empty file.
  std::optional<Bytes> raw(const vx::FileSpec& desc) const {
    std::ifstream in(file(desc), std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  std::optional<Bytes> plain(const vx::FileSpec& desc) const {
    auto r = raw(desc);
    if (r) *r = complement(*r);
    return r;
  }
  // Comparing the whole set of names is how the tests notice a temporary file left behind.
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(host.host_path("C:\\VIGILOX")))
      out.insert(e.path().filename().string());
    return out;
  }
};

// ------------------------------------------------------------------ paths

TEST(RecordPath, BuiltFromTheProgramsOwnDirectory) {
  struct Case {
    const char* program;
    bool usable;
    const char* expected;
  };
  const std::string deep = "C:\\" + std::string(70, 'D') + "\\VIGILOX.EXE";
  const Case cases[] = {
      {"C:\\VIGILOX\\VIGILOX.EXE", true, "C:\\VIGILOX\\VIGILOX.001"},
      {"D:\\GUARD\\SUB\\VIGILOX.EXE", true, "D:\\GUARD\\SUB\\VIGILOX.001"},
      {"C:\\VIGILOX.EXE", true, "C:\\VIGILOX.001"},
      {"VIGILOX.EXE", true, "VIGILOX.001"},  // relative to the current directory
      {"", true, "VIGILOX.001"},
      {deep.c_str(), false, ""},  // a directory that does not fit is not cut
  };
  pc::HeadlessHost host;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(vx::set_program_path(c.program), c.usable);
    // A refused program path must not leave the previous one in use: the case before the last is
    // accepted, yet after the refusal the record path comes out empty.
    const vx::RecordPath path = vx::make_record_path(kSettings);
    EXPECT_EQ(static_cast<bool>(path), c.usable);
    EXPECT_STREQ(path.text, c.expected);
  }
}

TEST(RecordPath, TooLongFailsEveryOperation) {
  Disk d;
  const std::string deep = "C:\\" + std::string(70, 'D') + "\\VIGILOX.EXE";
  // The Disk has just set a usable path. If the refusal kept it, the operations below would reach
  // C:\VIGILOX and the check for an empty directory would fail.
  ASSERT_FALSE(vx::set_program_path(deep.c_str()));
  Bytes header = log_header(1), record = pattern(50, 1), buffer(600);
  EXPECT_EQ(vx::read_header(kViolations, buffer.data()), -1);
  EXPECT_EQ(vx::write_header(kViolations, header.data()), -1);
  EXPECT_EQ(vx::read_records(kViolations, buffer.data(), 0), -1);
  EXPECT_EQ(vx::append_records(kViolations, header.data(), record.data()), -1);
  EXPECT_EQ(vx::write_records_at(kViolations, header.data(), record.data(), 0), -1);
  EXPECT_EQ(header, log_header(1));
  EXPECT_EQ(record, pattern(50, 1));
  EXPECT_TRUE(d.names().empty());
  // A name that makes the path overflow is refused, not cut.
  ASSERT_TRUE(vx::set_program_path(kProgram));
  // The directory of 11 characters, this name of 75 and the extension with its dot make 90, so
  // here the file name is what overflows, not the directory.
  const std::string name(75, 'N');
  const vx::RecordPath path = vx::make_record_path(vx::FileSpec{name.c_str(), "001", 332, 0, 0, 0});
  EXPECT_FALSE(path);
  EXPECT_STREQ(path.text, "");
}

// ------------------------------------------------------------ on-disk form

TEST(RecordFile, HeaderIsStoredComplementedAndReadBackPlain) {
  Disk d;
  Bytes zeros(332, 0x00);
  ASSERT_EQ(vx::write_header(kSettings, zeros.data()), 332);
  EXPECT_EQ(zeros, Bytes(332, 0x00)) << "caller's buffer must come back plain";
  EXPECT_EQ(d.raw(kSettings), Bytes(332, 0xFF));

  Bytes record = pattern(332, 5);
  ASSERT_EQ(vx::write_header(kSettings, record.data()), 332);
  EXPECT_EQ(d.raw(kSettings), complement(pattern(332, 5)));
  // The filler differs from what is stored, so a read that reports success without filling the
  // buffer would show.
  Bytes back(332, 0x55);
  ASSERT_EQ(vx::read_header(kSettings, back.data()), 332);
  EXPECT_EQ(back, pattern(332, 5));
  EXPECT_EQ(d.names(), (std::set<std::string>{"VIGILOX.001"})) << "no temporary left";
  EXPECT_EQ(vx::record_file_state.record_file_handle, -1);
}

TEST(RecordFile, ReadHeaderNeedsTheWholeHeader) {
  struct Case {
    const char* what;
    std::optional<size_t> size;  // none: no file
    int expected;
  };
  // Anything shorter than the header is a failure, not a partial result, while bytes behind it are
  // ignored: of 400 only the first 332 are delivered.
  const Case cases[] = {
      {"missing", std::nullopt, -1}, {"empty", 0, -1},       {"one byte short", 331, -1},
      {"exact", 332, 332},           {"longer", 400, 332},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Disk d;
    if (c.size) d.store(kSettings, pattern(*c.size, 3));
    Bytes buffer(332, 0xA5);
    EXPECT_EQ(vx::read_header(kSettings, buffer.data()), c.expected);
    if (c.expected < 0) {
      EXPECT_EQ(buffer, Bytes(332, 0xA5)) << "a failed read leaves the buffer as it was";
    } else {
      Bytes stored = pattern(*c.size, 3);
      EXPECT_EQ(buffer, Bytes(stored.begin(), stored.begin() + 332));
    }
  }
}

TEST(RecordFile, ReadRecordsGivesTheBytesThatWereThere) {
  Disk d;
  Bytes records = pattern(250, 7);
  d.store(kViolations, concat({log_header(5), records}));
  struct Case {
    uint16_t index;
    int expected;
  };
  // A read asks for up to 12 records from the index on and returns the bytes found: of five
  // records, index 3 leaves two, so 100 bytes. An index at or behind the end gives 0, not an
  // error, even for 65535, whose offset needs more than 16 bits.
  const Case cases[] = {{0, 250}, {3, 100}, {4, 50}, {5, 0}, {12, 0}, {65535, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    Bytes buffer(600, 0x3C);
    ASSERT_EQ(vx::read_records(kViolations, buffer.data(), c.index), c.expected);
    // Both ends are clamped to 250 because index 12 would otherwise put the iterators behind the
    // end of `records`.
    Bytes expected(records.begin() + std::min<size_t>(c.index * 50u, 250),
                   records.begin() + std::min<size_t>(c.index * 50u + c.expected, 250));
    expected.resize(600, 0x3C);  // the bytes behind the result are the caller's own
    EXPECT_EQ(buffer, expected);
  }
  Bytes buffer(600);
  EXPECT_EQ(vx::read_records(kMessages, buffer.data(), 0), -1) << "missing file";
}

TEST(RecordFile, ReadRecordsOfAFileShorterThanItsHeader) {
  Disk d;
  d.store(kScreens, pattern(100, 1));
  Bytes buffer(3848, 0x11);
  // A file that ends inside its header counts as having no records, which is 0; -1 is what a
  // missing file gives.
  EXPECT_EQ(vx::read_records(kScreens, buffer.data(), 0), 0);
  EXPECT_EQ(buffer, Bytes(3848, 0x11));
  d.store(kScreens, pattern(650 + 3848 * 2 + 100, 1));
  // Record 2 starts at 650 + 2 * 3848 = 8346 and the file ends at 8446, so the incomplete record
  // is returned as its 100 bytes.
  EXPECT_EQ(vx::read_records(kScreens, buffer.data(), 2), 100);
  EXPECT_EQ(vx::read_records(kScreens, buffer.data(), 25), 0);
  // Far behind the end, at a position beyond 64 KB.
  EXPECT_EQ(vx::read_records(kScreens, buffer.data(), 60000), 0);
}

// ---------------------------------------------------------------- writing

TEST(RecordFile, AppendCreatesTheLogAndPutsEachRecordAtItsSlot) {
  Disk d;
  Bytes h1 = log_header(1), m1 = pattern(524, 1);
  // The caller passes a header that already counts the new record, so the slot is the count less
  // one: count 1 writes at offset 50, and count 2 below at 50 + 524 = 574.
  ASSERT_EQ(vx::append_records(kMessages, h1.data(), m1.data()), 524);
  EXPECT_EQ(h1, log_header(1));
  EXPECT_EQ(m1, pattern(524, 1));
  EXPECT_EQ(d.plain(kMessages), concat({log_header(1), pattern(524, 1)}));

  Bytes h2 = log_header(2), m2 = pattern(524, 2);
  ASSERT_EQ(vx::append_records(kMessages, h2.data(), m2.data()), 524);
  EXPECT_EQ(d.plain(kMessages), concat({log_header(2), pattern(524, 1), pattern(524, 2)}));
  EXPECT_EQ(d.names(), (std::set<std::string>{"VIGILOX.004"}));
}

TEST(RecordFile, AppendOverwritesAnUncountedTail) {
  // A record stored behind the header's count (an append that failed after
  // writing it) is taken over by the next append.
  Disk d;
  // The header counts two records, so the third belongs at offset 150. The 30 stray bytes begin
  // there and must be covered, not skipped.
  d.store(kViolations, concat({log_header(2), pattern(50, 1), pattern(50, 2), pattern(30, 9)}));
  Bytes h = log_header(3), r = pattern(50, 3);
  ASSERT_EQ(vx::append_records(kViolations, h.data(), r.data()), 50);
  EXPECT_EQ(d.plain(kViolations),
            concat({log_header(3), pattern(50, 1), pattern(50, 2), pattern(50, 3)}));
}

// Two guards in one directory append with headers read at their starts:
// under the file's lock the count on disk decides the slot, so the second
// append goes behind the first one's record, and the caller's header is
// moved to the new count.
TEST(RecordFile, AppendWithAStaleHeaderGoesBehindTheRecordsOnDisk) {
  Disk d;
  d.store(kMessages, concat({log_header(1), pattern(524, 1)}));
  Bytes stale = log_header(1), mine = pattern(524, 2);  // read before the other's append
  ASSERT_EQ(vx::append_records(kMessages, stale.data(), mine.data()), 524);
  EXPECT_EQ(stale, log_header(2));
  EXPECT_EQ(d.plain(kMessages), concat({log_header(2), pattern(524, 1), pattern(524, 2)}));
  // A retry of the record the header already counts reuses its slot.
  Bytes again = log_header(2);
  // As in the first append, the count passed equals the one on disk; the difference is that this
  // record is already the last one stored. The count alone therefore cannot tell a retry from a
  // stale header.
  ASSERT_EQ(vx::append_records(kMessages, again.data(), mine.data()), 524);
  EXPECT_EQ(again, log_header(2));
  EXPECT_EQ(d.plain(kMessages), concat({log_header(2), pattern(524, 1), pattern(524, 2)}));
}

// Another program holding the file's lock: an append waits for it (about
// two seconds) and then fails, writing nothing; the held-file check sees
// the other owner, and this program's own hold is not "elsewhere".
TEST(RecordFile, TheLockOfAnotherProgramIsRespected) {
  Disk d;
  d.store(kMessages, concat({log_header(1), pattern(524, 1)}));
  const std::string path = d.file(kMessages).string();
  // The lock is tied to this separate open of the file, so it acts as another program's although
  // the process is the same. It ends when the descriptor is closed.
  const int other = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  EXPECT_TRUE(vx::record_file_held_elsewhere(kMessages));
  Bytes h = log_header(2), r = pattern(524, 2);
  EXPECT_EQ(vx::append_records(kMessages, h.data(), r.data()), -1);
  EXPECT_EQ(d.plain(kMessages), concat({log_header(1), pattern(524, 1)}));
  EXPECT_FALSE(vx::hold_record_file(kMessages));
  ::close(other);
  EXPECT_FALSE(vx::record_file_held_elsewhere(kMessages));
  // The same buffers are used again, so this also shows that the failed append left header and
  // record plain.
  ASSERT_EQ(vx::append_records(kMessages, h.data(), r.data()), 524);
  ASSERT_TRUE(vx::hold_record_file(kMessages));
  EXPECT_FALSE(vx::record_file_held_elsewhere(kMessages)) << "its own hold";
  const int probe = ::open(path.c_str(), O_RDONLY);
  // LOCK_NB makes the probe return at once; without it the test would wait on a lock that its own
  // process holds.
  EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0) << "held for other programs";
  vx::release_record_file();
  EXPECT_EQ(::flock(probe, LOCK_EX | LOCK_NB), 0);
  ::close(probe);
}

TEST(RecordFile, AppendRefusesAHeaderThatCountsNoNewRecord) {
  Disk d;
  d.store(kViolations, concat({log_header(1), pattern(50, 1)}));
  // The slot is the count less one, so a count of 0 names no slot at all. The call must fail
  // before it touches the file or the caller's header.
  Bytes h = log_header(0), r = pattern(50, 2);
  EXPECT_EQ(vx::append_records(kViolations, h.data(), r.data()), -1);
  EXPECT_EQ(d.plain(kViolations), concat({log_header(1), pattern(50, 1)}));
  EXPECT_EQ(h, log_header(0));
}

TEST(RecordFile, AppendWithoutACountGoesBehindTheWholeRecords) {
  Disk d;
  d.store(kScreens, concat({pattern(650, 1), pattern(3848, 2), pattern(10, 3)}));
  Bytes dir = pattern(650, 4), screen = pattern(3848, 5);
  // Behind the header lie 3858 bytes, which is one whole record and 10 over. The new one goes to
  // offset 650 + 3848 = 4498 and covers those 10 bytes, while the header is replaced as well.
  ASSERT_EQ(vx::append_records(kScreens, dir.data(), screen.data()), 3848);
  EXPECT_EQ(d.plain(kScreens), concat({pattern(650, 4), pattern(3848, 2), pattern(3848, 5)}));
}

TEST(RecordFile, WriteRecordsAtReplacesOrExtends) {
  Disk d;
  d.store(kScreens, concat({pattern(650, 1), pattern(3848, 10), pattern(3848, 11)}));
  Bytes dir = pattern(650, 2), screen = pattern(3848, 20);
  ASSERT_EQ(vx::write_records_at(kScreens, dir.data(), screen.data(), 0), 3848);
  EXPECT_EQ(dir, pattern(650, 2));
  EXPECT_EQ(screen, pattern(3848, 20));
  EXPECT_EQ(d.plain(kScreens), concat({pattern(650, 2), pattern(3848, 20), pattern(3848, 11)}));

  Bytes screen2 = pattern(3848, 21);
  // Index 2 lies directly behind the two stored screens, so the file grows by one record; index 0
  // above replaced one in place and left its neighbour alone.
  ASSERT_EQ(vx::write_records_at(kScreens, dir.data(), screen2.data(), 2), 3848);
  EXPECT_EQ(d.plain(kScreens),
            concat({pattern(650, 2), pattern(3848, 20), pattern(3848, 11), pattern(3848, 21)}));
  Bytes back(3848);
  ASSERT_EQ(vx::read_records(kScreens, back.data(), 2), 3848);
  EXPECT_EQ(back, pattern(3848, 21));
}

TEST(RecordFile, WriteHeaderOnALogLeavesOnlyTheHeader) {
  Disk d;
  d.store(kViolations, concat({log_header(3), pattern(150, 1)}));
  Bytes h = log_header(0);
  // Writing a header replaces the whole file, so on a log it drops the records: 200 bytes become
  // 50. It suits emptying a log, not changing the count of one that must keep its records.
  ASSERT_EQ(vx::write_header(kViolations, h.data()), 50);
  EXPECT_EQ(d.plain(kViolations), log_header(0));
}

// ------------------------------------------------------- failing DOS calls

// Each operation is run once without faults to learn which DOS calls it
// makes; then, on a fresh disk for each, every one of those calls fails in
// turn (and every write also comes back short), and the files must be as
// promised afterwards.
struct SafetyCase {
  // One operation under test. The test calls `prepare` on a fresh disk, then `run` with a fault
  // planned, then `check` with the result; several checks call `run` again, so it must build its
  // own buffers and be repeatable.
  const char* name;
  std::function<void(Disk&)> prepare;
  std::function<int()> run;
  int success;
  bool is_read;  // a failed close after a read does not spoil the data
  // Consulted only when is_read is set; the writing cases carry -1 to fill the place.
  int short_read;  // the result when the read moves only one byte
  std::function<void(Disk&, int result)> check;
};

// Log of `desc` holding `before` records (seeds 1..before), append of one
// more (seed before+1): the promise of the logs.
SafetyCase log_case(const char* name, const vx::FileSpec& desc, uint16_t before) {
  // The lambdas copy what they capture because the returned case is used long after this function
  // has ended. With `before` at 0 no file is stored, so the append has to create the log.
  auto prepare = [desc, before](Disk& d) {
    if (before == 0) return;
    Bytes file = log_header(before);
    for (int i = 1; i <= before; ++i) {
      Bytes r = pattern(desc.record_size, i);
      file.insert(file.end(), r.begin(), r.end());
    }
    d.store(desc, file);
  };
  auto run = [desc, before]() {
    Bytes header = log_header(static_cast<uint16_t>(before + 1));
    Bytes record = pattern(desc.record_size, before + 1);
    int result = vx::append_records(desc, header.data(), record.data());
    EXPECT_EQ(header, log_header(static_cast<uint16_t>(before + 1))) << "header not plain";
    EXPECT_EQ(record, pattern(desc.record_size, before + 1)) << "record not plain";
    return result;
  };
  auto check = [desc, before, run](Disk& d, int result) {
    // A failed ASSERT returns from this lambda alone, so the rest of the check still runs. The
    // bounds are inclusive, and a missing log is accepted only if none was there before.
    auto check_log = [&](uint16_t at_least, uint16_t at_most) {
      auto file = d.plain(desc);
      if (!file) {
        EXPECT_EQ(at_least, 0) << "log lost";
        return;
      }
      ASSERT_GE(file->size(), 50u);
      uint16_t count = static_cast<uint16_t>((*file)[48] | ((*file)[49] << 8));
      EXPECT_GE(count, at_least);
      EXPECT_LE(count, at_most);
      // The file may be longer than its count, since a failed append can leave an uncounted tail,
      // but it may never be shorter.
      ASSERT_GE(file->size(), 50u + size_t{count} * desc.record_size) << "counted record missing";
      for (int i = 0; i < count; ++i) {
        // A read may deliver as many records as records_per_read allows, so the buffer needs room
        // for all of them although just the first is compared.
        Bytes buffer(desc.records_per_read * desc.record_size);
        ASSERT_GE(vx::read_records(desc, buffer.data(), static_cast<uint16_t>(i)),
                  desc.record_size);
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + desc.record_size),
                  pattern(desc.record_size, i + 1))
            << "record " << i;
      }
    };
    if (result == desc.record_size) {  // a call that failed anyway, e.g. opening a missing log
      check_log(static_cast<uint16_t>(before + 1), static_cast<uint16_t>(before + 1));
      return;
    }
    EXPECT_EQ(result, -1);
    // Every earlier record is there and counted; the new one at most.
    check_log(before, static_cast<uint16_t>(before + 1));
    EXPECT_EQ(d.names().size(), d.plain(desc) ? 1u : 0u) << "temporary left behind";
    // The caller keeps its count, and the next append works.
    ASSERT_EQ(run(), desc.record_size);
    check_log(static_cast<uint16_t>(before + 1), static_cast<uint16_t>(before + 1));
    // The exact length shows that the retry added no duplicate, even if the failed call had
    // already counted its record: with three before, the log ends at 50 + 4 * 50 = 250 bytes.
    EXPECT_EQ(d.raw(desc)->size(), 50u + size_t{before + 1u} * desc.record_size);
  };
  return {name, prepare, run, desc.record_size, false, -1, check};
}

SafetyCase settings_case(const char* name, bool existing) {
  auto prepare = [existing](Disk& d) {
    if (existing) d.store(kSettings, pattern(332, 1));
  };
  auto run = []() {
    Bytes record = pattern(332, 2);
    int result = vx::write_header(kSettings, record.data());
    EXPECT_EQ(record, pattern(332, 2)) << "record not plain";
    return result;
  };
  auto check = [existing, run](Disk& d, int result) {
    if (result == 332) {
      EXPECT_EQ(d.plain(kSettings), pattern(332, 2));
      return;
    }
    EXPECT_EQ(result, -1);
    // The old file or the new one (a failure after the rename, while the
    // directory is flushed, already has the new one), never a mix, and no
    // temporary left.
    auto file = d.plain(kSettings);
    // If a file existed before, its loss must fail too, so that case enters this branch even when
    // nothing could be read. Only a first creation may leave an empty directory.
    if (file || existing) {
      EXPECT_TRUE(file == pattern(332, 2) || (existing && file == pattern(332, 1)))
          << "settings file broken";
      EXPECT_EQ(d.names(), (std::set<std::string>{"VIGILOX.001"}));
    } else {
      EXPECT_EQ(d.names(), (std::set<std::string>{}));
    }
    ASSERT_EQ(run(), 332);
    EXPECT_EQ(d.plain(kSettings), pattern(332, 2));
    EXPECT_EQ(d.names(), (std::set<std::string>{"VIGILOX.001"}));
  };
  return {name, prepare, run, 332, false, -1, check};
}

SafetyCase screen_case() {
  auto prepare = [](Disk& d) {
    // The screen in the middle is the one replaced, so a write at a wrong offset or of a wrong
    // length would damage a neighbour.
    d.store(kScreens, concat({pattern(650, 1), pattern(3848, 10), pattern(3848, 11),
                              pattern(3848, 12)}));
  };
  auto run = []() {
    Bytes dir = pattern(650, 2);
    Bytes screen = pattern(3848, 21);
    int result = vx::write_records_at(kScreens, dir.data(), screen.data(), 1);
    EXPECT_EQ(dir, pattern(650, 2));
    EXPECT_EQ(screen, pattern(3848, 21));
    return result;
  };
  auto check = [run](Disk& d, int result) {
    const Bytes saved = concat({pattern(650, 2), pattern(3848, 10), pattern(3848, 21),
                                pattern(3848, 12)});
    if (result == 3848) {
      EXPECT_EQ(d.plain(kScreens), saved);
      return;
    }
    EXPECT_EQ(result, -1);
    auto file = d.plain(kScreens);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->size(), 650u + 3 * 3848u);
    // The directory is rewritten in place: the new one as far as the write
    // came, the old one behind that.
    const Bytes old_dir = pattern(650, 1), new_dir = pattern(650, 2);
    // The old and the new directory differ at every byte, so k is exactly the number of new bytes
    // that reached the disk; from there on everything has to be old.
    size_t k = 0;
    while (k < 650 && (*file)[k] == new_dir[k]) ++k;
    EXPECT_TRUE(std::equal(file->begin() + k, file->begin() + 650, old_dir.begin() + k))
        << "directory neither old nor new at byte " << k;
    // Only the neighbours are compared after a failure. The replaced screen, bytes 4498 to 8345,
    // may be half written and is left out; saving it again has to put it right.
    EXPECT_EQ(Bytes(file->begin() + 650, file->begin() + 650 + 3848), pattern(3848, 10));
    EXPECT_EQ(Bytes(file->end() - 3848, file->end()), pattern(3848, 12));
    ASSERT_EQ(run(), 3848);
    EXPECT_EQ(d.plain(kScreens), saved);
  };
  return {"screen saved", prepare, run, 3848, false, -1, check};
}

SafetyCase read_header_case() {
  auto prepare = [](Disk& d) { d.store(kSettings, pattern(332, 1)); };
  auto run = []() {
    Bytes buffer(332, 0x77);
    int result = vx::read_header(kSettings, buffer.data());
    // Anything but complete success has to leave the filler untouched, and that includes a read
    // that moved a single byte.
    EXPECT_EQ(buffer, result == 332 ? pattern(332, 1) : Bytes(332, 0x77));
    return result;
  };
  auto check = [](Disk& d, int) { EXPECT_EQ(d.plain(kSettings), pattern(332, 1)); };
  return {"header read", prepare, run, 332, true, -1, check};
}

SafetyCase read_records_case() {
  auto prepare = [](Disk& d) { d.store(kViolations, concat({log_header(5), pattern(250, 1)})); };
  auto run = []() {
    Bytes buffer(600, 0x77);
    int result = vx::read_records(kViolations, buffer.data(), 1);
    if (result >= 0) {
      const Bytes records = pattern(250, 1);
      // Unlike a header, records may arrive in part: after a short read of one byte the result is
      // 1, and just that byte is plain in the buffer. Without a fault, index 1 of five records
      // gives 200.
      Bytes expected(records.begin() + 50, records.begin() + 50 + result);
      expected.resize(600, 0x77);
      EXPECT_EQ(buffer, expected);
    }
    return result;
  };
  auto check = [](Disk& d, int) {
    EXPECT_EQ(d.plain(kViolations), concat({log_header(5), pattern(250, 1)}));
  };
  return {"records read", prepare, run, 200, true, 1, check};
}

// GoogleTest finds this function by its argument's type and prints the name in place of the
// object's raw bytes.
void PrintTo(const SafetyCase& c, std::ostream* out) { *out << c.name; }

class FailingDosCall : public ::testing::TestWithParam<SafetyCase> {};

// Only operations listed here are counted and made to fail, so one that is absent would go
// untested without any message.
constexpr pc::DosOp kAllOps[] = {
    pc::DosOp::open,        pc::DosOp::create,         pc::DosOp::read,
    pc::DosOp::write,       pc::DosOp::seek,           pc::DosOp::close,
    pc::DosOp::delete_file, pc::DosOp::rename,         pc::DosOp::commit,
    pc::DosOp::attributes,  pc::DosOp::make_directory, pc::DosOp::change_directory,
    pc::DosOp::find_first,  pc::DosOp::find_next,      pc::DosOp::free_space,
    pc::DosOp::file_time,   pc::DosOp::exec,           pc::DosOp::alloc,
};

TEST_P(FailingDosCall, LeavesTheFilesAsPromised) {
  const SafetyCase& c = GetParam();
  std::vector<std::pair<pc::DosOp, int>> calls;
  {
    Disk d;
    c.prepare(d);
    std::vector<int> before;
    // The counts are taken after the preparation, so the difference covers the calls of the
    // operation itself. Two writes, for example, become the pairs (write, 1) and (write, 2).
    for (pc::DosOp op : kAllOps) before.push_back(d.host.calls(op));
    ASSERT_EQ(c.run(), c.success) << "without a fault";
    for (size_t i = 0; i < std::size(kAllOps); ++i)
      for (int n = 1; n <= d.host.calls(kAllOps[i]) - before[i]; ++n) calls.push_back({kAllOps[i], n});
  }
  ASSERT_FALSE(calls.empty());
  for (auto [op, n] : calls) {
    std::vector<pc::Fault> faults = {pc::Fault{EIO}};
    // The second value is the number of bytes still moved, so this fault is a transfer that stops
    // after one byte; the plain fault above has no such count.
    if (op == pc::DosOp::write || op == pc::DosOp::read) faults.push_back(pc::Fault{EIO, 1});
    for (const pc::Fault& fault : faults) {
      SCOPED_TRACE(testing::Message() << c.name << ": call " << n << " of op "
                                      << static_cast<int>(op) << " fails"
                                      << (fault.partial >= 0 ? " short" : ""));
      Disk d;
      c.prepare(d);
      d.host.fail_nth(op, n, fault);
      int calls_before = d.host.calls(op);
      int result = c.run();
      // Without this a fault that was never reached would pass as a failure handled well.
      ASSERT_GE(d.host.calls(op) - calls_before, n) << "the fault was not met";
      // The check makes DOS calls of its own and may repeat the operation, so no planned fault may
      // remain.
      d.host.clear_faults();
      if (!c.is_read) {
        // A writing operation may succeed in spite of a fault, such as a failed open of a log that
        // does not exist yet, but no third result is allowed.
        EXPECT_TRUE(result == -1 || result == c.success) << result;
      }
      if (c.is_read) {
        // By the time the file is closed the data has been delivered, so this failure must not
        // turn the read into an error.
        if (op == pc::DosOp::close) {
          EXPECT_EQ(result, c.success);
        } else if (fault.partial >= 0) {
          EXPECT_EQ(result, c.short_read);
        } else {
          EXPECT_EQ(result, -1);
        }
      }
      c.check(d, result);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    RecordOperations, FailingDosCall,
    ::testing::Values(settings_case("settings replaced", true),
                      settings_case("settings created", false),
                      log_case("violation appended", kViolations, 3),
                      log_case("violation log created", kViolations, 0),
                      log_case("message appended", kMessages, 2), screen_case(),
                      read_header_case(), read_records_case()),
    [](const testing::TestParamInfo<SafetyCase>& info) {
      // GoogleTest accepts no blanks in parameter names, so "settings replaced" becomes
      // settings_replaced. The names also have to differ from one another.
      std::string s = info.param.name;
      for (char& ch : s)
        if (ch == ' ') ch = '_';
      return s;
    });

}  // namespace
