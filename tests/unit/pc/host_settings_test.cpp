// The terminal host's settings file, colour choice, printer ports, speaker
// wave form and child programs.
#include <poll.h>
#include <csignal>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "pc/pc.h"
#include "pc/term/child.h"
#include "pc/term/colour_choice.h"
#include "pc/term/host_settings.h"
#include "pc/term/printer.h"
#include "pc/term/sound.h"

namespace {

namespace fs = std::filesystem;
using pc::PrinterSetting;

// A fresh directory, removed at the end.
struct TempDir {
  fs::path path;
  // mkdtemp needs a template ending in six X characters and overwrites them in place, so the path
  // goes through a writable string first. If it fails, the constructor throws and the destructor
  // does not run, so there is nothing to remove.
  TempDir() {
    std::string p = (fs::temp_directory_path() / "vxhost.XXXXXX").string();
    if (!mkdtemp(p.data())) throw std::runtime_error("mkdtemp");
    path = p;
  }
  ~TempDir() {
    std::error_code ec;
    // Owner rights come back first, since removing entries needs write and search permission on
    // the directory. Both calls take an error_code, because an exception leaving a destructor
    // would end the test program.
    fs::permissions(path, fs::perms::owner_all, ec);
    fs::remove_all(path, ec);
  }
  std::string file(const std::string& name) const { return (path / name).string(); }
};

// Gives an empty string when the file cannot be opened, so a caller may look for a file that a
// child process has not made yet.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// ------------------------------------------------------------ settings file

TEST(HostSettings, Defaults) {
  // The directory passed in becomes the folder of the default LPT1 file; the other two ports start
  // with no printer.
  pc::HostSettings s = pc::default_host_settings("/opt/vx");
  EXPECT_EQ(s.lpt[0], (PrinterSetting{PrinterSetting::File, "/opt/vx/LPT1.PRN"}));
  EXPECT_EQ(s.lpt[1].kind, PrinterSetting::None);
  EXPECT_EQ(s.lpt[2].kind, PrinterSetting::None);
  EXPECT_TRUE(s.sound);
  EXPECT_EQ(s.palette, pc::PaletteSetting::Auto);
}

TEST(HostSettings, GoodLines) {
  // The lines mix what the parser must accept: leading blanks, CR LF endings, keys and values in
  // either case, and blanks around the equals sign or none. A # starts a comment only at the start
  // of a line, so the one after the lp command belongs to the command.
  const std::string text =
      "# printers\n"
      "; another comment\n"
      "\n"
      "   lpt1 = file:out/print.txt\r\n"
      "LPT2=command: lp -d office # not a comment\n"
      "lpt3 = file:/var/spool/p3\n"
      "sound = OFF\n"
      "palette = truecolor";  // no final line end
  pc::HostSettings s = pc::default_host_settings("/opt/vx");
  EXPECT_TRUE(pc::parse_host_settings(text, "/opt/vx", s).empty());
  // A relative path is joined to the directory argument: out/print.txt becomes
  // /opt/vx/out/print.txt. The absolute path given for lpt3 stays as it is.
  EXPECT_EQ(s.lpt[0], (PrinterSetting{PrinterSetting::File, "/opt/vx/out/print.txt"}));
  EXPECT_EQ(s.lpt[1], (PrinterSetting{PrinterSetting::Command, "lp -d office # not a comment"}));
  EXPECT_EQ(s.lpt[2], (PrinterSetting{PrinterSetting::File, "/var/spool/p3"}));
  EXPECT_FALSE(s.sound);
  EXPECT_EQ(s.palette, pc::PaletteSetting::TrueColour);
}

TEST(HostSettings, LaterLineWinsAndNoneClearsAPrinter) {
  pc::HostSettings s = pc::default_host_settings("/d");
  // The parser changes the settings passed in, so a line can replace both an earlier line's value
  // and the default that was there before.
  EXPECT_TRUE(pc::parse_host_settings("palette = mono\npalette = ansi\nlpt1 = none\n", "/d", s).empty());
  EXPECT_EQ(s.palette, pc::PaletteSetting::Ansi);
  EXPECT_EQ(s.lpt[0].kind, PrinterSetting::None);
}

// Each bad line gives one problem with its line number, and what it named
// goes back to its default (even after an earlier good line).
TEST(HostSettings, BadLinesAreReportedAndFallBackToDefaults) {
  struct Case {
    const char* line;
    // Part of the expected message; the test searches for it and does not compare the whole text.
    const char* says;
  } cases[] = {
      {"sound = loud", "sound must be on or off"},
      {"palette = 256", "palette must be"},
      {"lpt1 = printer", "lpt1 must be file:PATH"},
      {"lpt1 = file:", "file: needs a path"},
      {"lpt2 = command:   ", "command: needs a command"},
      {"colour = red", "unknown setting 'colour'"},
      {"just some words", "expected 'key = value'"},
      {"lpt4 = none", "unknown setting 'lpt4'"},
      {"sound\x1b[31m = on", "unknown setting 'sound?[31m'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    pc::HostSettings s = pc::default_host_settings("/d");
    std::string text = std::string("sound = off\npalette = mono\nlpt1 = none\nlpt2 = file:x\n") +
                       c.line + "\n";
    auto problems = pc::parse_host_settings(text, "/d", s);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line, 5);
    EXPECT_NE(problems[0].message.find(c.says), std::string::npos) << problems[0].message;
    std::string_view key = c.line;
    // The blank and equals sign matter here. The key with the escape byte also begins with "sound"
    // but is an unknown setting, so it must reach the last branch, where sound keeps its "off".
    if (key.starts_with("sound =")) {
      EXPECT_TRUE(s.sound);
    } else if (key.starts_with("palette")) {
      EXPECT_EQ(s.palette, pc::PaletteSetting::Auto);
    } else if (key.starts_with("lpt1")) {
      // The third line had set lpt1 to none, so File here can only be the default coming back.
      EXPECT_EQ(s.lpt[0].kind, PrinterSetting::File);
    } else if (key.starts_with("lpt2")) {
      EXPECT_EQ(s.lpt[1].kind, PrinterSetting::None);
    } else {
      // A line whose key is unknown, or that has no key at all, resets nothing.
      EXPECT_FALSE(s.sound) << "other settings stay";
    }
  }
}

TEST(HostSettings, BinaryGarbageNeverBreaksTheParser) {
  std::string text;
  // 7919 is odd, so 256 successive values of i give each byte value once; 4096 bytes hold each of
  // them 16 times, NUL and line ends included.
  for (int i = 0; i < 4096; ++i) text += static_cast<char>((i * 7919) & 0xFF);
  // The length is passed because the text contains a NUL, which would otherwise end it. It has 22
  // characters, and the literal's closing NUL makes 23. The leading line end cuts the garbage off
  // from the sound line.
  text += std::string("\nsound=off\n\0lpt1=none\n", 23);
  pc::HostSettings s = pc::default_host_settings("/d");
  auto problems = pc::parse_host_settings(text, "/d", s);
  EXPECT_FALSE(s.sound) << "a good line after the garbage still counts";
  for (const auto& p : problems) {
    // Plain char may be signed, and then bytes from 0x80 up would be negative and fail the
    // comparison.
    for (char c : p.message) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << "no control bytes";
  }
}

TEST(HostSettingsFile, MissingFileIsFine) {
  TempDir dir;
  std::vector<std::string> report;
  // Not even the folder "none" exists. That counts as having no settings, so the defaults come
  // back and nothing is reported.
  pc::HostSettings s = pc::load_host_settings(dir.file("none/pc.ini"), "/p", report);
  EXPECT_TRUE(report.empty());
  EXPECT_EQ(s.lpt[0].target, "/p/LPT1.PRN");
}

TEST(HostSettingsFile, ReportNamesFileAndLine) {
  TempDir dir;
  std::ofstream(dir.file("pc.ini")) << "sound = on\n\npalette = sepia\n";
  std::vector<std::string> report;
  pc::HostSettings s = pc::load_host_settings(dir.file("pc.ini"), "/p", report);
  ASSERT_EQ(report.size(), 1u);
  // rfind with position 0 can match only at the start, which makes this a test for a prefix.
  EXPECT_EQ(report[0].rfind(dir.file("pc.ini") + ":3: palette must be", 0), 0u) << report[0];
  EXPECT_EQ(s.palette, pc::PaletteSetting::Auto);
}

TEST(HostSettingsFile, UnreadableOrNotAFileGivesOneMessageAndDefaults) {
  TempDir dir;
  fs::create_directory(dir.path / "is_a_dir");
  // 71,680 bytes that form a single comment, so no setting in it is bad and the message expected
  // below concerns the file as a whole.
  std::ofstream(dir.file("huge.ini")) << std::string(70 * 1024, '#');
  std::vector<std::string> paths = {dir.file("is_a_dir"), dir.file("huge.ini")};
  if (geteuid() != 0) {  // root reads every file
    std::ofstream(dir.file("locked.ini")) << "sound = off\n";
    chmod(dir.file("locked.ini").c_str(), 0);
    paths.push_back(dir.file("locked.ini"));
  }
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    std::vector<std::string> report;
    pc::HostSettings s = pc::load_host_settings(path, "/p", report);
    ASSERT_EQ(report.size(), 1u);
    // A blank follows the colon directly, so no line number is given, unlike the report for a bad
    // line.
    EXPECT_EQ(report[0].rfind(path + ": ", 0), 0u) << report[0];
    // The locked file says "sound = off"; sound still being on shows that none of its content was
    // used.
    EXPECT_TRUE(s.sound);
    EXPECT_EQ(s.lpt[0].target, "/p/LPT1.PRN");
  }
}

TEST(HostSettingsFile, PathFollowsXdgConfigHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expect;
  } cases[] = {
      {"/cfg", "/home/u", "/cfg/vigilox/pc.ini"},
      {nullptr, "/home/u", "/home/u/.config/vigilox/pc.ini"},
      {"", "/home/u", "/home/u/.config/vigilox/pc.ini"},
      {"relative/dir", "/home/u", "/home/u/.config/vigilox/pc.ini"},
  };
  // The values are copied into strings because later setenv calls may change or free what getenv
  // returned. A null result cannot initialise a string, so an unset variable is kept as empty
  // text.
  std::string old_xdg = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
  std::string old_home = getenv("HOME") ? getenv("HOME") : "";
  for (const Case& c : cases) {
    // A null entry means that the variable is absent, which is a different case from being set to
    // an empty text. Empty and relative values are both passed over in favour of HOME.
    if (c.xdg) setenv("XDG_CONFIG_HOME", c.xdg, 1);
    else unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", c.home, 1);
    EXPECT_EQ(pc::host_settings_path(), c.expect);
  }
  setenv("XDG_CONFIG_HOME", old_xdg.c_str(), 1);
  setenv("HOME", old_home.c_str(), 1);
}

// ---------------------------------------------------------------- colours

TEST(ColourChoice, EnvironmentAndSetting) {
  using pc::ColourMode;
  using P = pc::PaletteSetting;
  // Null pointers stand for variables that are not set. An explicit palette wins over the
  // environment: Ansi with NO_COLOR set and a dumb terminal still gives Ansi16. Under Auto a
  // non-empty NO_COLOR comes first, then a missing or monochrome TERM, and then COLORTERM, where
  // "truecolor" and "24bit" count but "yes" does not.
  struct Case {
    P palette;
    const char *no_colour, *term, *colour_term;
    ColourMode writer;
    uint8_t mode;
  } cases[] = {
      {P::Auto, nullptr, "xterm-256color", nullptr, ColourMode::Ansi16, 0x03},
      {P::Auto, nullptr, "xterm-256color", "truecolor", ColourMode::TrueColour, 0x03},
      {P::Auto, nullptr, "xterm", "24bit", ColourMode::TrueColour, 0x03},
      {P::Auto, nullptr, "xterm", "yes", ColourMode::Ansi16, 0x03},
      {P::Auto, "1", "xterm-256color", "truecolor", ColourMode::Mono, 0x07},
      {P::Auto, "", "xterm", nullptr, ColourMode::Ansi16, 0x03},  // empty NO_COLOR counts as unset
      {P::Auto, nullptr, "dumb", nullptr, ColourMode::Mono, 0x07},
      {P::Auto, nullptr, nullptr, nullptr, ColourMode::Mono, 0x07},
      {P::Auto, nullptr, "xterm-mono", nullptr, ColourMode::Mono, 0x07},
      {P::Auto, nullptr, "vt220-m", nullptr, ColourMode::Mono, 0x07},
      {P::Ansi, "1", "dumb", "truecolor", ColourMode::Ansi16, 0x03},
      {P::TrueColour, "1", "xterm", nullptr, ColourMode::TrueColour, 0x03},
      {P::Mono, nullptr, "xterm", "truecolor", ColourMode::Mono, 0x07},
  };
  for (const Case& c : cases) {
    // The trace replaces null entries with text, since a string cannot be built from a null
    // pointer.
    SCOPED_TRACE(std::string(c.term ? c.term : "(no TERM)") + " / " +
                 (c.colour_term ? c.colour_term : "-"));
    EXPECT_EQ(pc::choose_colour(c.palette, c.no_colour, c.term, c.colour_term),
              (pc::ColourChoice{c.writer, c.mode}));
  }
}

// --------------------------------------------------------------- printers

TEST(PrinterPort, FileAppendsAndIsOwnerOnly) {
  TempDir dir;
  // Existing content, which must still be there after the port has written.
  std::ofstream(dir.file("LPT1.PRN")) << "old\n";
  {
    // The inner block ends the port's life before the file is read back, so nothing of it can
    // still be pending.
    pc::PrinterPort port({PrinterSetting::File, dir.file("LPT1.PRN")});
    EXPECT_EQ(port.status(), 0x90);
    for (char c : std::string("new\n")) EXPECT_EQ(port.write(static_cast<uint8_t>(c), 0), 0x90);
  }
  EXPECT_EQ(read_file(dir.file("LPT1.PRN")), "old\nnew\n");
  pc::PrinterPort fresh({PrinterSetting::File, dir.file("NEW.PRN")});
  EXPECT_EQ(fresh.write('x', 0), 0x90);
  struct stat st {};
  ASSERT_EQ(stat(dir.file("NEW.PRN").c_str(), &st), 0);
  // The mask removes the file type bits, which st_mode also carries. The port is still open at
  // this point, so the mode is right from creation on and not just after closing.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(PrinterPort, FailuresSetTheErrorBits) {
  TempDir dir;
  struct Case {
    PrinterSetting setting;
    // The status before any byte is written and the one returned by the first write. They differ
    // for /dev/full, which opens normally and then refuses its data: 0x90 becomes 0x98. A path
    // that cannot be opened shows 0x98 from the beginning.
    uint8_t status, after_write;
  } cases[] = {
      {{PrinterSetting::None, ""}, pc::kPrinterTimeout, pc::kPrinterTimeout},
      {{PrinterSetting::File, dir.file("no/such/dir/LPT1.PRN")}, 0x98, 0x98},
      {{PrinterSetting::File, dir.path.string()}, 0x98, 0x98},  // a directory
      {{PrinterSetting::File, "/dev/full"}, 0x90, 0x98},        // every write fails
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting.target);
    pc::PrinterPort port(c.setting);
    EXPECT_EQ(port.status(), c.status);
    EXPECT_EQ(port.write('A', 0), c.after_write);
    // The second byte must fail as well. The mask 0x29 is 0x20 + 0x08 + 0x01, so 0x98 passes
    // through its 0x08 bit.
    EXPECT_NE(port.write('A', 0) & 0x29, 0) << "a failed byte is never reported ready";
  }
}

// The condition is tested before the clock, so one that already holds succeeds at once. The steady
// clock keeps the limit right even if the system time is changed.
bool wait_until(const std::function<bool()>& done, std::chrono::seconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // between looks
  }
  return true;
}

TEST(PrinterPort, CommandJobEndsAfterFiveIdleSeconds) {
  TempDir dir;
  std::string out = dir.file("job.txt");
  pc::PrinterPort port({PrinterSetting::Command, "cat > '" + out + "'"});
  // An invented time. The port takes the time as an argument, so the test can let five seconds
  // pass without waiting.
  const int64_t t0 = 1'000'000'000;
  // The form feed at the end does not finish the job; only the idle time does, as the next check
  // shows.
  for (char c : std::string("page one\f")) EXPECT_EQ(port.write(static_cast<uint8_t>(c), t0), 0x90);
  EXPECT_TRUE(port.job_running());
  // Idle time counts from the last byte, written at t0. One nanosecond less keeps the job, and
  // exactly kJobIdleNs ends it.
  port.poll(t0 + pc::PrinterPort::kJobIdleNs - 1);
  EXPECT_TRUE(port.job_running()) << "still within the idle time";
  port.poll(t0 + pc::PrinterPort::kJobIdleNs);
  EXPECT_FALSE(port.job_running());
  // The command sees the end of its input and finishes its file.
  EXPECT_TRUE(wait_until([&] { return read_file(out) == "page one\f"; }, std::chrono::seconds(10)));
  // The next byte starts a new job.
  EXPECT_EQ(port.write('2', t0 + 2 * pc::PrinterPort::kJobIdleNs), 0x90);
  EXPECT_TRUE(port.job_running());
}

TEST(PrinterPort, CommandThatEndsGivesIoErrorThenANewJob) {
  pc::PrinterPort port({PrinterSetting::Command, "exit 0"});
  // Starts as a good status so that the loop is entered. The loop's count keeps the test from
  // running forever if the error never shows.
  uint8_t status = 0x90;
  // The pipe takes bytes until the command is gone; then the error shows.
  for (int i = 0; i < 200000 && status == 0x90; ++i) {
    status = port.write('x', 0);
  }
  EXPECT_EQ(status, 0x98);
  EXPECT_FALSE(port.job_running());
}

// ---------------------------------------------------------------- speaker

TEST(SpeakerWave, FrequencyLevelAndSilence) {
  const double rate = 48000;
  struct Case {
    // The tone is 1193180 divided by this. For 440 Hz the whole-number divisor is 2711, which
    // gives about 440.1 Hz; a divisor of 10 would be 119,318 Hz, far over half the sample rate.
    uint32_t divisor;
    bool on;
    double hz;  // 0: silence
  } cases[] = {
      {1193180 / 440, true, 440.0}, {1193180 / 2000, true, 2000.0}, {65535, true, 18.2},
      {1193180 / 440, false, 0.0},  {10, true, 0.0},  // far above what can be played
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.divisor);
    // 48,000 samples at this rate are one second, so the number of rising zero crossings is the
    // frequency in Hz.
    std::vector<float> buf(48000);
    double phase = 0;
    pc::Speaker::synthesize(pc::Speaker::pack({c.on, c.divisor}), rate, phase, buf.data(),
                            static_cast<int>(buf.size()));
    int rising = 0;
    float peak = 0;
    // Starts at 1 because each sample is compared with the one before it.
    for (size_t i = 1; i < buf.size(); ++i) {
      if (buf[i - 1] < 0 && buf[i] >= 0) ++rising;
      peak = std::max(peak, std::fabs(buf[i]));
    }
    if (c.hz == 0) {
      EXPECT_EQ(peak, 0.0f);
    } else {
      // The tolerance covers the rounded divisors: 596, used for 2000 Hz, really gives about 2002.
      EXPECT_NEAR(rising, c.hz, 2.0);
      EXPECT_GT(peak, 0.1f);
      EXPECT_LT(peak, 0.2f) << "band-limited edges stay near the level";
    }
  }
}

TEST(SpeakerWave, PhaseContinuesAcrossBlocks) {
  std::vector<float> whole(1000), parts(1000);
  double a = 0, b = 0;
  // A divisor of 1704 is about 700.2 Hz, or 63 samples a period. The cut after 333 samples falls
  // inside a period, so a phase that started again there would show.
  uint32_t packed = pc::Speaker::pack({true, 1193180 / 700});
  pc::Speaker::synthesize(packed, 44100, a, whole.data(), 1000);
  pc::Speaker::synthesize(packed, 44100, b, parts.data(), 333);
  // b carries the phase over from the previous call; 333 + 667 fills the same 1000 samples as the
  // single call.
  pc::Speaker::synthesize(packed, 44100, b, parts.data() + 333, 667);
  for (int i = 0; i < 1000; ++i) ASSERT_FLOAT_EQ(whole[i], parts[i]) << i;
}

TEST(Speaker, OffNeverRingsTheBell) {
  pc::Speaker off(false);
  EXPECT_EQ(off.status(), pc::Speaker::Off);
  // set returns whether the caller should ring the bell. With sound switched off it must be false
  // although no device plays the tone.
  EXPECT_FALSE(off.set({true, 1000}));
}

// Waits (in poll, no sleeping) until the speaker's sound process has
// answered: its device is open, or it has ended.
void await_answer(pc::Speaker& speaker) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // If 20 seconds pass, the function returns with the status still Opening, and the caller's own
  // status check fails.
  while (speaker.status() == pc::Speaker::Opening && std::chrono::steady_clock::now() < deadline) {
    pollfd p{speaker.answer_fd(), POLLIN, 0};
    // poll also reports a closed pipe, even though only POLLIN is asked for, so a process that
    // ended without a word wakes this loop too.
    if (::poll(&p, 1, 1000) > 0) speaker.answer();
  }
}

// True when `pid` is gone (reaped: not even a zombie of ours).
bool process_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// A tone that starts while the sound process is still looking for its
// device rings the bell once the search fails, whenever that is: exactly
// one bell a tone. The failed process is reaped, and a new one is tried
// only a minute later.
TEST(Speaker, ToneDuringTheDeviceSearchRingsOnceItFails) {
  // Set before the speaker exists, so that its sound process inherits it and finds no usable
  // driver.
  setenv("SDL_AUDIODRIVER", "no-such-audio-driver", 1);
  int64_t now = 1'000'000'000;
  // The clock reads the local variable by reference, so adding to it later moves the speaker's
  // time.
  pc::Speaker speaker(true, [&] { return now; });
  // The search may fail before or after set returns. The bell then comes from set itself or is
  // owed and collected later, so the test adds up all the places and expects a total of one.
  int bells = speaker.set({true, 1193}) ? 1 : 0;
  const pid_t first = speaker.process();
  ASSERT_GT(first, 0) << "a sound process of its own";
  await_answer(speaker);
  ASSERT_EQ(speaker.status(), pc::Speaker::Failed);
  EXPECT_TRUE(process_gone(first));
  if (speaker.take_owed_bell()) ++bells;
  if (speaker.set({false, 0})) ++bells;
  EXPECT_EQ(bells, 1);
  // Taking the owed bell clears it; the tone that has ended leaves none behind.
  EXPECT_FALSE(speaker.take_owed_bell());
  EXPECT_EQ(speaker.set({true, 1988}) ? 1 : 0, 1) << "a later tone rings at once";
  EXPECT_EQ(speaker.process(), -1) << "no new process within the minute";
  // The tone is switched off first so that the next set begins a new one.
  speaker.set({false, 0});
  now += pc::Speaker::kRestartNs;
  // False because the new process is still opening its device. The bell is owed again until that
  // search fails too.
  EXPECT_FALSE(speaker.set({true, 1988})) << "after a minute a new process is tried";
  EXPECT_GT(speaker.process(), 0);
  await_answer(speaker);
  EXPECT_EQ(speaker.status(), pc::Speaker::Failed);
  EXPECT_TRUE(speaker.take_owed_bell());
  unsetenv("SDL_AUDIODRIVER");
}

// With a device (SDL's dummy driver) the sound process plays; killed, the
// tones ring the bell; the process ends when the speaker goes.
TEST(Speaker, SoundProcessPlaysDiesAndEndsWithTheSpeaker) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Declared outside the blocks because the process is examined after its speaker has been
  // destroyed.
  pid_t pid = -1;
  {
    pc::Speaker speaker(true);
    EXPECT_FALSE(speaker.set({true, 1193}));
    pid = speaker.process();
    ASSERT_GT(pid, 0);
    await_answer(speaker);
    if (speaker.status() != pc::Speaker::Ready) {
      // GTEST_SKIP leaves the function at once, so the variable has to be removed before it.
      unsetenv("SDL_AUDIODRIVER");
      GTEST_SKIP() << "SDL2 cannot open its dummy audio device here";
    }
    EXPECT_FALSE(speaker.take_owed_bell());
    EXPECT_FALSE(speaker.set({false, 0}));
    EXPECT_FALSE(speaker.set({true, 2000})) << "a tone that plays rings no bell";
    speaker.set({false, 0});
    // SIGKILL cannot be caught, so the process sends no farewell and the closing of its pipe is
    // the one sign of its end.
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    pollfd p{speaker.answer_fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10000), 1) << "its end is seen on the pipe";
    speaker.answer();
    EXPECT_EQ(speaker.status(), pc::Speaker::Failed);
    EXPECT_TRUE(speaker.set({true, 1193})) << "the bell, once it is gone";
    EXPECT_TRUE(process_gone(pid)) << "reaped";
    speaker.set({false, 0});
  }
  // A new speaker's process ends with it: its pipe closes.
  {
    pc::Speaker speaker(true);
    speaker.set({true, 1193});
    // The process id is fetched while the speaker still exists, for the wait below.
    pid = speaker.process();
    await_answer(speaker);
    ASSERT_EQ(speaker.status(), pc::Speaker::Ready);
  }
  int status = 0;
  // The speaker did not wait for it; it is still our child, so wait here.
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  // A normal exit with code 0 shows that the process ended by itself on the closed pipe and not
  // through a signal.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  unsetenv("SDL_AUDIODRIVER");
}

// ------------------------------------------------------------- children

TEST(ChildProgram, StartFailuresAsDosErrors) {
  TempDir dir;
  std::ofstream(dir.file("plain.txt")) << "text\n";
  // The first byte is that of an ELF file but the rest is not, and the execute bits set next rule
  // out a permission error. What remains is the wrong format.
  std::ofstream(dir.file("garbage")) << "\x7f\x01\x02 not a program";
  chmod(dir.file("garbage").c_str(), 0755);
  struct Case {
    std::string path;
    // 0 means that the program was started; other values are DOS error codes. A path leading
    // through a plain file gives "path not found", while a directory or a file without execute
    // permission gives "access denied".
    int result;
  } cases[] = {
      {"/bin/true", 0},
      {"/bin/false", 0},  // it ran; its exit code is not a start failure
      {dir.file("missing"), pc::kDosFileNotFound},
      {dir.file("plain.txt/x"), pc::kDosPathNotFound},
      {dir.file("plain.txt"), pc::kDosAccessDenied},
      {dir.path.string(), pc::kDosAccessDenied},
      {dir.file("garbage"), pc::kDosBadFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(pc::run_child(c.path, {"C:\\X.EXE"}), c.result);
  }
}

TEST(ChildProgram, GetsHostPathAsArgumentZeroAndWaits) {
  TempDir dir;
  std::string out = dir.file("args.txt");
  // args[0] (the DOS path) is replaced by the host path.
  std::string script = "sleep 0.2; tr '\\0' '|' < /proc/$$/cmdline > '" + out + "'";
  int r = pc::run_child("/bin/sh", {"C:\\SH.EXE", "-c", script, "second"});
  EXPECT_EQ(r, 0);
  EXPECT_EQ(read_file(out), "/bin/sh|-c|" + script + "|second|") << "written before run_child returned";
}

}  // namespace
