// The terminal host end to end: the demonstration program in a
// pseudo-terminal, read back through a terminal emulator.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/pty_session.h"
#include "support/screen_text.h"

namespace {

using namespace std::chrono_literals;
using vxtest::PtyOptions;
using vxtest::PtySession;

constexpr const char* kDemo = VX_PCDEMO;
constexpr const char* kTitle = "Vigilox PC demonstration";
constexpr auto kStart = 10s;  // generous: sanitizer builds start slowly
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

bool contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

// The demo started and its first frame drawn.
struct Demo {
  PtySession pty;
  explicit Demo(PtyOptions options = {}) : pty(kDemo, {}, std::move(options)) {
    EXPECT_TRUE(pty.wait_row_contains(0, kTitle, kStart)) << pty.error_output();
  }
  bool shows(int row, const std::string& text, std::chrono::milliseconds t = 3s) {
    return pty.wait_row_contains(row, text, t);
  }
  // Whether any of the key echo rows shows `text`.
  bool echoed(const std::string& text, std::chrono::milliseconds t = 3s) {
    return pty.wait_for([&] { return vxtest::row_with(pty.screen(), text, 6, 23) >= 0; }, t);
  }
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The bytes after the program last entered the alternate screen.
std::string after_last_enter(const std::string& out) {
  size_t at = out.rfind("\x1b[?1049h");
  return at == std::string::npos ? out : out.substr(at);
}

// Everything the program set up is undone at its end.
void expect_restored(PtySession& pty) {
  std::string tail = after_last_enter(pty.output());
  for (const char* seq : {"\x1b[?1049l", "\x1b[?25h", "\x1b[?1000l", "\x1b[?1006l", "\x1b[?2004l"}) {
    EXPECT_TRUE(contains(tail, seq)) << "missing " << seq + 1;
  }
  EXPECT_FALSE(pty.screen().alt_screen());
  EXPECT_TRUE(pty.screen().cursor_visible());
  termios t = pty.terminal_modes();
  EXPECT_TRUE(t.c_lflag & ICANON) << "cooked mode again";
  EXPECT_TRUE(t.c_lflag & ECHO);
  EXPECT_TRUE(t.c_lflag & ISIG);
  EXPECT_TRUE(t.c_iflag & ICRNL);
}

TEST(TerminalHost, FirstFrame) {
  Demo demo;
  auto& s = demo.pty.screen();
  EXPECT_TRUE(s.alt_screen());
  EXPECT_FALSE(s.cursor_visible()) << "the demo hides the cursor";
  EXPECT_TRUE(contains(s.row_utf8(2), "Press keys to see their BIOS codes; Esc ends."));
  EXPECT_TRUE(contains(s.row_utf8(4), "\u2500\u2500 CP437: \u2554\u2550\u2557 \u2591\u2592\u2593 \u263A\u263B\u2665\u2666"));
  EXPECT_TRUE(contains(s.row_utf8(4), "video mode 03h"));
  // The clock: HH:MM:SS at column 71 of the blue title bar.
  std::string clock = s.row_utf8(0).substr(71, 8);
  EXPECT_EQ(clock[2], ':');
  EXPECT_EQ(clock[5], ':');
  EXPECT_EQ(s.cell(0, 1).bg_index, 4) << "DOS blue is ANSI colour 4";
  EXPECT_EQ(s.cell(0, 71).fg_index, 11) << "yellow clock";
}

TEST(TerminalHost, KeysReachTheProgramAsBiosCodes) {
  Demo demo;
  struct Case {
    const char* bytes;
    const char* shown;
  } cases[] = {
      {"a", "key 1E61h"},      {"\x1bOP", "key 3B00h"},  // F1
      {"\x03", "key 2E03h"},   // Ctrl-C: no SIGINT
      {"\x1a", "key 2C1Ah"},   // Ctrl-Z: no SIGTSTP
      {"\x1c", "key 2B1Ch"},   // Ctrl-\: no SIGQUIT
      {"\x13", "key 1F13h"},   // Ctrl-S: no flow control
      {"\x11", "key 1011h"},   // Ctrl-Q
      {"\r", "key 1C0Dh"},     // Enter: CR stays CR
      {"\x1b[A", "key 4800h"}, // Up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    demo.pty.send(c.bytes);
    EXPECT_TRUE(demo.echoed(c.shown));
    EXPECT_FALSE(demo.pty.exited());
  }
}

TEST(TerminalHost, MouseClickReachesTheProgram) {
  Demo demo;
  demo.pty.send("\x1b[<0;11;6M\x1b[<0;11;6m");  // SGR: column 11, row 6 (1-based)
  EXPECT_TRUE(demo.shows(24, "mouse row 5 col 10 buttons 1"));
}

TEST(TerminalHost, EscEndsWithStatusZeroAndRestores) {
  Demo demo;
  demo.pty.send("\x1b");
  ASSERT_TRUE(demo.pty.wait_exit(3s));
  EXPECT_EQ(demo.pty.exit_status(), 0);
  expect_restored(demo.pty);
}

// What each catchable signal does to a program that holds the terminal.
enum class SignalEffect { Ignored, Stops, Fatal };

SignalEffect effect_of(int sig) {
  switch (sig) {
    case SIGSEGV: case SIGBUS: case SIGFPE: case SIGILL: case SIGABRT: case SIGSYS: case SIGTRAP:
      return SignalEffect::Fatal;
    case SIGTERM: case SIGHUP: case SIGINT: case SIGQUIT: case SIGXCPU: case SIGSTKFLT:
      return SignalEffect::Stops;
    default:
      // The real-time signals end a process by default: they stop it as
      // SIGTERM does; the two below SIGRTMIN belong to the C library and
      // are ignored.
      return sig >= SIGRTMIN ? SignalEffect::Stops : SignalEffect::Ignored;
  }
}

TEST(TerminalHost, EveryCatchableSignalIsIgnoredOrEndsWithTheTerminalRestored) {
  std::vector<int> ignored;
  for (int sig = 1; sig <= SIGRTMAX; ++sig) {
    if (sig == SIGKILL || sig == SIGSTOP) continue;  // not catchable
    SCOPED_TRACE(testing::Message() << "signal " << sig << " " << strsignal(sig));
    const SignalEffect effect = effect_of(sig);
    if (effect == SignalEffect::Ignored) {
      ignored.push_back(sig);
      continue;
    }
    Demo demo;
    auto sent = std::chrono::steady_clock::now();
    demo.pty.signal(sig);
    ASSERT_TRUE(demo.pty.wait_exit(effect == SignalEffect::Stops ? 1000ms : 2000ms));
    if (effect == SignalEffect::Stops) {
      EXPECT_LT(std::chrono::steady_clock::now() - sent, 1000ms);
      EXPECT_EQ(demo.pty.exit_status(), 128 + sig);
      EXPECT_FALSE(demo.pty.killed_by_signal()) << "it ended itself";
    } else if (kSanitized) {
      // The sanitizer's own handler, chained after ours, reports and exits.
      EXPECT_NE(demo.pty.exit_status(), 0);
    } else {
      EXPECT_TRUE(demo.pty.killed_by_signal());
      EXPECT_EQ(demo.pty.exit_status(), 128 + sig);
    }
    expect_restored(demo.pty);
  }
  // The rest, all sent to one program: it keeps running and reading keys.
  Demo demo;
  for (int sig : ignored) {
    demo.pty.signal(sig);
    demo.pty.read_for(50ms);
    ASSERT_FALSE(demo.pty.exited()) << "signal " << sig << " " << strsignal(sig);
  }
  demo.pty.send("b");
  EXPECT_TRUE(demo.echoed("key 3062h")) << "still running and reading keys";
  EXPECT_FALSE(demo.pty.exited());
  EXPECT_TRUE(demo.pty.screen().alt_screen());
}

TEST(TerminalHost, TypeAheadIsDiscardedAtTheEnd) {
  Demo demo;
  // Stopped, the program cannot read: the keys wait in the terminal.
  demo.pty.signal(SIGSTOP);
  demo.pty.send("secret\r");
  ASSERT_TRUE(demo.pty.wait_for([&] { return demo.pty.unread_input() > 0; }, 2s));
  demo.pty.signal(SIGTERM);
  demo.pty.signal(SIGCONT);
  ASSERT_TRUE(demo.pty.wait_exit(2s));
  EXPECT_EQ(demo.pty.unread_input(), 0) << "nothing typed reaches the shell";
  expect_restored(demo.pty);
}

TEST(TerminalHost, LostTerminalEndsTheProgram) {
  Demo demo;
  demo.pty.hang_up();
  ASSERT_TRUE(demo.pty.wait_exit(2s));
  EXPECT_EQ(demo.pty.exit_status(), 128 + SIGHUP);
  EXPECT_FALSE(demo.pty.killed_by_signal());
}

TEST(TerminalHost, ResizeSmallerAndBackKeepsRunningAndRedrawsAll) {
  Demo demo;
  for (char c : std::string("abcdefghij")) demo.pty.send(std::string(1, c));
  ASSERT_TRUE(demo.echoed("'j'"));
  demo.pty.resize(10, 40);
  // Wait for the redraw at the new size: the title's first part.
  ASSERT_TRUE(demo.shows(0, "Vigilox PC"));
  EXPECT_TRUE(demo.shows(9, "Terminal too small")) << "the notice on the last row";
  demo.pty.send("k");
  demo.pty.resize(1, 1);
  demo.pty.send("l");
  demo.pty.resize(25, 80);
  // The whole picture is back, also what the small terminal could not show.
  EXPECT_TRUE(demo.shows(0, kTitle));
  EXPECT_TRUE(demo.shows(2, "Press keys to see their BIOS codes; Esc ends."));
  EXPECT_TRUE(demo.shows(4, "video mode 03h"));
  EXPECT_TRUE(demo.shows(15, "key 246Ah  scan 24h  char 6Ah  'j'"));
  EXPECT_TRUE(demo.shows(16, "key 256Bh  scan 25h  char 6Bh  'k'"));
  EXPECT_TRUE(demo.shows(17, "key 266Ch  scan 26h  char 6Ch  'l'")) << "typed in a 1x1 terminal";
  EXPECT_FALSE(demo.pty.exited());
}

TEST(TerminalHost, IdleOutputIsOnlyTheClock) {
  Demo demo;
  // Let the first second's update pass, then take a picture.
  demo.pty.read_for(200ms);
  std::vector<std::string> before;
  for (int r = 0; r < 25; ++r) before.push_back(demo.pty.screen().row_utf8(r));
  size_t start = demo.pty.output().size();
  demo.pty.read_for(2000ms);
  size_t bytes = demo.pty.output().size() - start;
  // Two or three clock updates: a cursor move, a colour and a few digits.
  EXPECT_GT(bytes, 0u) << "the clock moved";
  EXPECT_LE(bytes, 3u * 40u);
  for (int r = 0; r < 25; ++r) {
    std::string now = demo.pty.screen().row_utf8(r);
    if (r == 0) {
      EXPECT_EQ(now.substr(0, 71), before[0].substr(0, 71));
      EXPECT_EQ(now.substr(79), before[0].substr(79));
    } else {
      EXPECT_EQ(now, before[r]) << "row " << r;
    }
  }
}

TEST(TerminalHost, BadSettingsLineGivesOneMessageAndTheProgramStarts) {
  PtyOptions options;
  options.pc_ini = "sound = off\npalette = plaid\nlpt2 = none\n";
  Demo demo(options);
  const std::string& err = demo.pty.error_output();
  EXPECT_TRUE(contains(err, "pc.ini:2: palette must be")) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_TRUE(contains(demo.pty.screen().row_utf8(4), "video mode 03h")) << "palette auto used";
}

TEST(TerminalHost, ColourModes) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> env;
    std::string pc_ini;
    const char* mode;
    enum { Indexed, Rgb, None } colour;
  } cases[] = {
      {{{"NO_COLOR", "1"}}, "", "video mode 07h", Case::None},
      {{{"TERM", "dumb"}}, "", "video mode 07h", Case::None},
      {{{"COLORTERM", "truecolor"}}, "", "video mode 03h", Case::Rgb},
      {{{"NO_COLOR", "1"}}, "palette = ansi\n", "video mode 03h", Case::Indexed},
      {{}, "palette = mono\n", "video mode 07h", Case::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + (" " + c.pc_ini));
    PtyOptions options;
    options.env = c.env;
    options.pc_ini = c.pc_ini;
    Demo demo(options);
    EXPECT_TRUE(demo.shows(4, c.mode));
    auto title = demo.pty.screen().cell(0, 1);
    switch (c.colour) {
      case Case::None:
        EXPECT_TRUE(title.fg_default && title.bg_default && !title.fg_rgb && !title.bg_rgb);
        EXPECT_TRUE(title.bold) << "bright white is bold on a monochrome screen";
        break;
      case Case::Indexed:
        EXPECT_EQ(title.bg_index, 4);
        break;
      case Case::Rgb:
        EXPECT_TRUE(title.bg_rgb);
        EXPECT_EQ(title.bg_b, 0xAA);
        EXPECT_EQ(title.bg_r, 0x00);
        break;
    }
  }
}

TEST(TerminalHost, ToneRingsTheBellOnlyWithoutAnAudioDevice) {
  struct Case {
    const char* driver;
    const char* pc_ini;
    bool bell;
  } cases[] = {
      {"no-such-audio-driver", "", true},
      {"no-such-audio-driver", "sound = off\n", false},
      {"dummy", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.driver) + " " + c.pc_ini);
    PtyOptions options;
    options.env = {{"SDL_AUDIODRIVER", c.driver}};
    options.pc_ini = c.pc_ini;
    Demo demo(options);
    size_t start = demo.pty.output().size();
    demo.pty.send("\x1bOQ");  // F2
    ASSERT_TRUE(demo.echoed("key 3C00h"));
    demo.pty.read_for(300ms);  // the tone lasts 4 ticks
    demo.pty.send("\x1b");
    ASSERT_TRUE(demo.pty.wait_exit(3s));
    std::string out = demo.pty.output().substr(start);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\a'), c.bell ? 1 : 0);
  }
}

TEST(TerminalHost, PrinterSinks) {
  struct Case {
    std::string setting;  // lpt1 value; FILE stands for a file in the home
    const char* status;
    bool output;
  } cases[] = {
      {"file:FILE", "printer status 90h", true},
      {"command:cat > FILE", "printer status 90h", true},
      {"none", "printer status 01h", false},
      {"file:/nonexistent/dir/out", "printer status 98h", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    std::string dir = (std::filesystem::temp_directory_path() / "vxprn.XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    std::string file = dir + "/printout";
    std::string value = c.setting;
    if (auto at = value.find("FILE"); at != std::string::npos) value.replace(at, 4, file);
    PtyOptions options;
    options.pc_ini = "lpt1 = " + value + "\n";
    Demo demo(options);
    demo.pty.send("\x1bOR");  // F3
    EXPECT_TRUE(demo.shows(24, c.status));
    demo.pty.send("\x1b");
    ASSERT_TRUE(demo.pty.wait_exit(3s));
    if (c.output) {
      // A command job ends at the program's end at the latest.
      EXPECT_TRUE(demo.pty.wait_for(
          [&] { return read_file(file) == "Vigilox PC demonstration printout\r\n"; }, 5s));
    }
    std::filesystem::remove_all(dir);
  }
}

// The host looks after a print job while the program waits for keys: the
// command's input is closed after five seconds without a byte, with the
// program still running.
TEST(TerminalHost, APrintCommandEndsAfterItsPauseWhileTheProgramIdles) {
  std::string dir = (std::filesystem::temp_directory_path() / "vxprn.XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string file = dir + "/printout", ended = dir + "/ended";
  PtyOptions options;
  options.pc_ini = "lpt1 = command:cat > " + file + "; echo ended > " + ended + "\n";
  Demo demo(options);
  demo.pty.send("\x1bOR");  // F3
  ASSERT_TRUE(demo.shows(24, "printer status 90h"));
  EXPECT_FALSE(std::filesystem::exists(ended)) << "the job is open while bytes may follow";
  EXPECT_TRUE(demo.pty.wait_for([&] { return read_file(ended) == "ended\n"; }, 9s));
  EXPECT_EQ(read_file(file), "Vigilox PC demonstration printout\r\n");
  EXPECT_FALSE(demo.pty.exited());
  demo.pty.send("\x1b");
  ASSERT_TRUE(demo.pty.wait_exit(3s));
  std::filesystem::remove_all(dir);
}

TEST(TerminalHost, ChildProgramGetsTheTerminalAndTheParentRedraws) {
  Demo demo;
  demo.pty.send("x");
  ASSERT_TRUE(demo.echoed("'x'"));
  demo.pty.send("\x1bOS");  // F4: this program again, as a child
  ASSERT_TRUE(demo.shows(0, "(child program)", 5s));
  demo.pty.send("y");
  EXPECT_TRUE(demo.echoed("'y'"));
  demo.pty.send("\x1b");  // the child ends
  ASSERT_TRUE(demo.shows(24, "exec ", 5s));
  EXPECT_TRUE(contains(demo.pty.screen().row_utf8(24), ": 0"));
  EXPECT_FALSE(contains(demo.pty.screen().row_utf8(0), "(child program)"));
  EXPECT_TRUE(demo.echoed("'x'")) << "the parent's screen is drawn whole again";
  EXPECT_TRUE(demo.pty.screen().alt_screen());
  demo.pty.send("z");
  EXPECT_TRUE(demo.echoed("'z'")) << "the parent reads keys again";
}

TEST(TerminalHost, MissingChildProgramIsReported) {
  Demo demo;
  demo.pty.send("\x1b[15~");  // F5
  EXPECT_TRUE(demo.shows(24, "exec C:\\NOSUCH.EXE: 2"));
  EXPECT_FALSE(demo.pty.exited());
}

TEST(TerminalHost, StopSignalDuringAChildEndsBoth) {
  Demo demo;
  demo.pty.send("\x1bOS");
  ASSERT_TRUE(demo.shows(0, "(child program)", 5s));
  demo.pty.signal(SIGTERM);
  ASSERT_TRUE(demo.pty.wait_exit(2s));
  EXPECT_EQ(demo.pty.exit_status(), 128 + SIGTERM);
  expect_restored(demo.pty);
}

TEST(TerminalHost, NotATerminalIsAClearError) {
  std::string cmd = std::string(kDemo) + " </dev/null 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buffer[512] = {};
  size_t n = fread(buffer, 1, sizeof buffer - 1, p);
  int status = pclose(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_TRUE(contains(std::string(buffer, n), "needs a terminal")) << buffer;
}

}  // namespace
