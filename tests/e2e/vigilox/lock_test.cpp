// VIGILOX.EXE LOCK in a pseudo-terminal: the display screen, the password
// dialog, and keys that must not unlock it.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/dist_copy.h"
#include "support/process_stats.h"
#include "support/pty_session.h"
#include "support/screen_text.h"

namespace {

using vxtest::DistCopy;

using namespace std::chrono_literals;
using vxtest::PtySession;

constexpr auto kStart = 15s;  // the notice (3 s), a dissolve, a sanitizer's start
constexpr auto kAnswer = 5s;  // a key's effect, with a password hash or two

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;  // it maps terabytes of shadow: no ulimit -v
#else
constexpr bool kAddressSanitizer = false;
#endif

bool contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}


using Prepare = std::function<void(const DistCopy&)>;

// The arguments of a start: `prepare` has changed the copy's files first;
// with a shell prefix ("ulimit -v 50000; ") the shell runs it and then
// becomes the guard.
std::vector<std::string> lock_args(const DistCopy& dist, const Prepare& prepare,
                                   const std::string& shell) {
  if (prepare) prepare(dist);
  if (shell.empty()) return {"LOCK"};
  return {"-c", shell + "exec '" + dist.exe() + "' LOCK"};
}

// The guard started with LOCK and its display screen shown.
struct Locked {
  DistCopy dist;
  PtySession pty;
  bool started = false;
  // must_start false: a start that does not come is no failure (see
  // `started`); the low-memory test tries again.
  explicit Locked(const Prepare& prepare = {}, const std::string& shell = "", bool must_start = true,
                  vxtest::PtyOptions options = {})
      : pty(shell.empty() ? dist.exe() : "/bin/sh", lock_args(dist, prepare, shell), std::move(options)) {
    started = help_line_shown(kStart);
    if (must_start) {
      EXPECT_TRUE(started) << pty.error_output();
    }
  }

  bool help_line_shown(std::chrono::milliseconds t) {
    return pty.wait_for(
        [&] {
          const std::string row = pty.screen().row_utf8(24);
          return contains(row, "Esc=Exit") && contains(row, "\u2502 Vigilox 2.0");
        },
        t);
  }
  bool shows(const std::string& text, std::chrono::milliseconds t = kAnswer) {
    return pty.wait_for([&] { return vxtest::shows_text(pty.screen(), text); }, t);
  }
  // Esc, the dialog, then the password and Enter.
  void enter(const std::string& password) {
    pty.send("\x1b");
    ASSERT_TRUE(shows("Enter Password?")) << "the password dialog opens";
    pty.send(password + "\r");
  }
  bool still_locked() {
    pty.read_for(300ms);
    return !pty.exited();
  }
};

using vxtest::shared_objects;

bool any_named(const std::set<std::string>& objects, const std::string& part) {
  for (const std::string& o : objects) {
    if (contains(o, part)) return true;
  }
  return false;
}

// The guard's sound process: its one child while no other program runs
// (-1: none).
pid_t sound_process(pid_t guard) {
  const std::vector<pid_t> children = vxtest::child_processes(guard);
  return children.size() == 1 ? children[0] : -1;
}

int bells(const std::string& output) {
  return static_cast<int>(std::count(output.begin(), output.end(), '\a'));
}

// The tones of a lock (the notice's beep, the siren of a wrong password)
// play in a sound process of the guard's: the guard never maps the audio
// library and stays small; the sound process ends with it, also when the
// guard is killed. Without a device (SDL's dummy driver cannot open here)
// the sound process ends at once, is reaped, and the bell rings instead.
TEST(GuardLock, TonesPlayInASoundProcessThatEndsWithTheGuard) {
  {
    // The setup console's first screens sound nothing: no audio library.
    DistCopy dist;
    PtySession console{dist.exe(), {}};
    ASSERT_TRUE(console.wait_for([&] { return vxtest::shows_text(console.screen(), "Personalize your copy"); },
                                 kStart))
        << console.error_output();
    console.read_for(500ms);
    const std::set<std::string> at_start = shared_objects(console.pid());
    EXPECT_FALSE(any_named(at_start, "libSDL2"));
    EXPECT_TRUE(any_named(at_start, "libsodium"));
    EXPECT_LE(at_start.size(), 15u) << "shared objects at the start";
  }
  // LOCK beeps before its display screen (the default screen's notice).
  Locked g;
  const pid_t guard = g.pty.pid();
  g.enter("OPEN SESAME");
  ASSERT_TRUE(g.shows("*** Access Denied ***"));
  g.pty.read_for(1500ms);  // the siren
  const std::set<std::string> objects = shared_objects(guard);
  EXPECT_FALSE(any_named(objects, "libSDL2")) << "the guard never maps the audio library";
  EXPECT_LE(objects.size(), 15u) << "shared objects after the siren";
  if (!kAddressSanitizer) {  // its shadow memory is resident too
    EXPECT_LT(vxtest::status_field(guard, "", "VmRSS"), 5 * 1024) << "kB resident after the siren";
  }
  const pid_t sound = sound_process(guard);
  if (sound > 0 && vxtest::process_running(sound)) {
    EXPECT_TRUE(any_named(shared_objects(sound), "libSDL2")) << "the sound process plays";
    EXPECT_EQ(bells(g.pty.output()), 0) << "tones that play ring no bell";
    g.pty.signal(SIGKILL);
    ASSERT_TRUE(g.pty.wait_exit(kAnswer));
    EXPECT_TRUE(g.pty.wait_for([&] { return !vxtest::process_running(sound); }, 1s))
        << "the sound process ends within a second of the guard";
  } else {
    // No device: it ended by itself; the guard reaped it and rang the bell.
    EXPECT_TRUE(g.pty.wait_for([&] { return vxtest::child_processes(guard).empty(); }, kAnswer))
        << "no process of the guard's is left, not even a zombie";
    EXPECT_GE(bells(g.pty.output()), 1);
  }
}

// A settings file whose siren sounds `seconds` (bytes 102-103, stored
// complemented like the whole record).
Prepare siren_of(uint8_t seconds) {
  return [seconds](const DistCopy& dist) {
    const auto path = dist.dir / "VIGILOX.001";
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    ASSERT_GT(bytes.size(), 103u);
    bytes[102] = static_cast<char>(~seconds);
    bytes[103] = static_cast<char>(0xFF);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  };
}

// A settings file whose display screen stands `on_seconds` before it goes
// dark (bytes 96-97) and whose siren sounds `siren_seconds`.
Prepare on_time_and_siren_of(uint8_t on_seconds, uint8_t siren_seconds) {
  return [=](const DistCopy& dist) {
    siren_of(siren_seconds)(dist);
    const auto path = dist.dir / "VIGILOX.001";
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    ASSERT_GT(bytes.size(), 97u);
    bytes[96] = static_cast<char>(~on_seconds);
    bytes[97] = static_cast<char>(0xFF);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  };
}

// The display screen goes dark at the end of an on-time only when no siren
// sounds: the help line leaving the screen marks the siren's end.
bool the_siren_ended(Locked& g) {
  return g.pty.wait_for([&] { return !contains(g.pty.screen().row_utf8(24), "Esc=Exit"); }, kStart);
}

// The siren's time may take a key that ends it early, or hold it back:
// Esc until the password dialog opens, each after the last was answered,
// so that no Esc waits to close the dialog again.
bool after_the_siren_the_dialog_opens(Locked& g) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    g.pty.send("\x1b");
    if (g.shows("Enter Password?", kAnswer)) return true;
  }
  return false;
}

// The sound process killed during the siren: the lock goes on, the next
// siren rings the bell, and the right password still unlocks.
TEST(GuardLock, TheSoundProcessKilledDuringTheSirenLeavesTheLockAndTheBell) {
  Locked g{on_time_and_siren_of(1, 1)};
  const pid_t guard = g.pty.pid();
  g.enter("OPEN SESAME");
  ASSERT_TRUE(g.shows("*** Access Denied ***"));
  const pid_t sound = sound_process(guard);
  if (sound <= 0 || !vxtest::process_running(sound)) GTEST_SKIP() << "no audio device, not even SDL's dummy one";
  ASSERT_EQ(::kill(sound, SIGKILL), 0);
  EXPECT_TRUE(g.pty.wait_for([&] { return vxtest::child_processes(guard).empty(); }, kAnswer))
      << "the guard reaps it";
  EXPECT_FALSE(g.pty.exited()) << "still locked";
  // The siren ends before the next wrong password, which must start a new
  // tone rather than continue this one.
  ASSERT_TRUE(the_siren_ended(g)) << vxtest::screen_text(g.pty.screen());
  EXPECT_FALSE(g.pty.exited()) << "still locked";
  const int before = bells(g.pty.output());
  ASSERT_TRUE(after_the_siren_the_dialog_opens(g));
  g.pty.send("OPEN SESAME\r");
  ASSERT_TRUE(g.shows("*** Access Denied ***"));
  EXPECT_TRUE(g.pty.wait_for([&] { return bells(g.pty.output()) > before; }, kAnswer))
      << "the next siren rings the bell";
  EXPECT_TRUE(vxtest::child_processes(guard).empty()) << "no new sound process within the minute";
  ASSERT_TRUE(the_siren_ended(g)) << vxtest::screen_text(g.pty.screen());
  ASSERT_TRUE(after_the_siren_the_dialog_opens(g));
  g.pty.send("VIGILOX\r");
  // After wrong passwords the right one leads on to the setup console.
  EXPECT_TRUE(g.pty.wait_for([&] { return g.pty.exited() || g.shows("Personalize", 0ms); }, kAnswer))
      << "the right password is taken";
}

// A start that sounds a tone on the real audio path (no dummy driver, no
// runtime directory) leaves nothing in the temporary directory.
TEST(GuardLock, NothingIsLeftInTheTemporaryDirectory) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "vxtmp.XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path tmp = pattern;
  {
    DistCopy dist;
    vxtest::PtyOptions options;
    options.env = {{"TMPDIR", tmp.string()}, {"SDL_AUDIODRIVER", ""}, {"XDG_RUNTIME_DIR", ""},
                   {"PULSE_RUNTIME_PATH", ""}};
    PtySession pty{dist.exe(), {"LOCK"}, options};
    ASSERT_TRUE(pty.wait_row_contains(24, "Esc=Exit", kStart)) << pty.error_output();
    pty.signal(SIGTERM);
    ASSERT_TRUE(pty.wait_exit(kAnswer));
  }
  EXPECT_TRUE(fs::is_empty(tmp)) << (fs::is_empty(tmp) ? "" : fs::directory_iterator(tmp)->path().string());
  fs::remove_all(tmp);
}

// After wrong passwords the right one opens the setup console on a first
// use; its Exit ends the guard with status 0.
void unlock_and_leave_the_console(Locked& g) {
  ASSERT_TRUE(after_the_siren_the_dialog_opens(g));
  g.pty.send("VIGILOX\r");
  ASSERT_TRUE(g.shows("Personalize your copy of Vigilox!")) << vxtest::screen_text(g.pty.screen());
  g.pty.send("Ada Lovelace\r");
  ASSERT_TRUE(g.shows("Is this correct?"));
  g.pty.send("y");
  ASSERT_TRUE(g.shows("View password violations LOG", kStart)) << vxtest::screen_text(g.pty.screen());
  g.pty.send("\x1b");
  ASSERT_TRUE(g.pty.wait_for([&] { return !vxtest::shows_text(g.pty.screen(), "View password violations LOG"); },
                             kAnswer));
  g.pty.send("x");
  ASSERT_TRUE(g.pty.wait_exit(kAnswer)) << vxtest::screen_text(g.pty.screen());
  EXPECT_EQ(g.pty.exit_status(), 0);
}

// A sound server that takes a connection and never answers: a client of
// it waits, with its runtime directory made, as long as it is let.
struct SilentSoundServer {
  std::filesystem::path dir;
  int fd = -1;
  SilentSoundServer() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vxpulse.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (dir / "native").string();
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
      throw std::runtime_error("no socket");
    }
  }
  ~SilentSoundServer() {
    ::close(fd);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  std::string address() const { return "unix:" + (dir / "native").string(); }
};

// One way for the guard and its sound process to end, after a siren.
struct SoundEnd {
  const char* name;
  // SDL's drivers, tried in order: PulseAudio first touches the sound
  // server client's runtime directory, SDL's dummy device then stays open.
  const char* drivers;
  bool silent_server;  // PulseAudio reaches a server that never answers
  std::function<void(Locked&, pid_t sound)> end;
};

void PrintTo(const SoundEnd& e, std::ostream* out) { *out << e.name; }

void kill_the_guard(Locked& g, pid_t) {
  g.pty.signal(SIGKILL);
  ASSERT_TRUE(g.pty.wait_exit(kAnswer));
}

// The guard stopped, so that it cannot see its sound process end, which
// `sig` ends; then the guard killed.
std::function<void(Locked&, pid_t)> sound_ended_while_the_guard_is_stopped_then_the_guard_killed(int sig) {
  return [sig](Locked& g, pid_t sound) {
    ASSERT_GT(sound, 0) << "a sound process";
    g.pty.signal(SIGSTOP);
    ASSERT_EQ(::kill(sound, sig), 0);
    ASSERT_TRUE(g.pty.wait_for([&] { return !vxtest::process_running(sound); }, kAnswer));
    kill_the_guard(g, sound);
  };
}

class GuardSoundEnd : public testing::TestWithParam<SoundEnd> {};

// Every way the guard and its sound process can end, on the real audio
// path with no runtime directory set: nothing is left in the temporary
// directory once both are gone.
TEST_P(GuardSoundEnd, LeavesNothingInTheTemporaryDirectory) {
  namespace fs = std::filesystem;
  const SoundEnd& e = GetParam();
  std::string pattern = (fs::temp_directory_path() / "vxtmp.XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path tmp = pattern;
  std::unique_ptr<SilentSoundServer> server;
  if (e.silent_server) server = std::make_unique<SilentSoundServer>();
  pid_t sound = -1;
  {
    vxtest::PtyOptions options;
    options.env = {{"TMPDIR", tmp.string()}, {"SDL_AUDIODRIVER", e.drivers}, {"XDG_RUNTIME_DIR", ""},
                   {"PULSE_RUNTIME_PATH", ""}, {"PULSE_SERVER", server ? server->address() : ""}};
    Locked g{siren_of(1), "", true, options};
    const pid_t guard = g.pty.pid();
    g.enter("OPEN SESAME");
    ASSERT_TRUE(g.shows("*** Access Denied ***"));
    sound = sound_process(guard);
    e.end(g, sound);
    if (sound > 0) {
      EXPECT_TRUE(g.pty.wait_for([&] { return !vxtest::process_running(sound); }, kAnswer))
          << "the sound process ends";
    }
  }
  if (sound > 0 && vxtest::process_running(sound)) ::kill(sound, SIGKILL);  // none is left running
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(tmp)) left.push_back(entry.path().filename().string());
  EXPECT_TRUE(left.empty()) << "left behind: " << testing::PrintToString(left);
  fs::remove_all(tmp);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, GuardSoundEnd,
    testing::Values(
        SoundEnd{"RightPasswordThenExit", "pulseaudio,dummy", false,
                 [](Locked& g, pid_t) { unlock_and_leave_the_console(g); }},
        SoundEnd{"GuardKilled", "pulseaudio,dummy", false, kill_the_guard},
        SoundEnd{"GuardEndedByAFatalSignal", "pulseaudio,dummy", false,
                 [](Locked& g, pid_t) {
                   g.pty.signal(SIGSEGV);  // no destructor runs
                   ASSERT_TRUE(g.pty.wait_exit(kAnswer));
                   if (!kAddressSanitizer) {  // whose handler reports and exits instead
                     EXPECT_TRUE(g.pty.killed_by_signal());
                   }
                 }},
        SoundEnd{"SoundProcessKilledThenRightPasswordAndExit", "pulseaudio,dummy", false,
                 [](Locked& g, pid_t sound) {
                   ASSERT_GT(sound, 0) << "a sound process";
                   ASSERT_EQ(::kill(sound, SIGKILL), 0);
                   ASSERT_TRUE(g.pty.wait_for([&] { return vxtest::child_processes(g.pty.pid()).empty(); },
                                              kAnswer))
                       << "the guard reaps it";
                   unlock_and_leave_the_console(g);
                 }},
        SoundEnd{"SoundProcessKilledWhileTheGuardIsStopped", "pulseaudio,dummy", false,
                 sound_ended_while_the_guard_is_stopped_then_the_guard_killed(SIGKILL)},
        SoundEnd{"SoundProcessTerminatedWhileTheGuardIsStopped", "pulseaudio,dummy", false,
                 sound_ended_while_the_guard_is_stopped_then_the_guard_killed(SIGTERM)},
        SoundEnd{"NoSoundServerThenRightPasswordAndExit", "pulseaudio", false,
                 [](Locked& g, pid_t) { unlock_and_leave_the_console(g); }},
        SoundEnd{"GuardKilledWhileItsSoundProcessWaitsForTheServer", "pulseaudio", true,
                 [](Locked& g, pid_t sound) {
                   ASSERT_GT(sound, 0) << "a sound process";
                   ASSERT_TRUE(vxtest::process_running(sound)) << "still waiting for the server";
                   kill_the_guard(g, sound);
                 }},
        SoundEnd{"SoundProcessKilledWhileItWaitsForTheServerThenRightPasswordAndExit", "pulseaudio", true,
                 [](Locked& g, pid_t sound) {
                   ASSERT_GT(sound, 0) << "a sound process";
                   ASSERT_EQ(::kill(sound, SIGKILL), 0);
                   unlock_and_leave_the_console(g);
                 }}),
    [](const testing::TestParamInfo<SoundEnd>& info) { return std::string(info.param.name); });

TEST(GuardLock, ShowsTheDefaultDisplayScreenWithItsHelpLine) {
  Locked g;
  const std::string help = g.pty.screen().row_utf8(24);
  EXPECT_TRUE(contains(help, "Space Bar=Leave message"));
  EXPECT_FALSE(g.pty.screen().cursor_visible());
  EXPECT_FALSE(g.pty.exited());
}

TEST(GuardLock, TheBuiltInPasswordsEndIt) {
  for (const char* password : {"VIGILOX", "MASTER", "vigilox"}) {
    SCOPED_TRACE(password);
    Locked g;
    g.enter(password);
    ASSERT_TRUE(g.pty.wait_exit(kAnswer));
    EXPECT_EQ(g.pty.exit_status(), 0);
    EXPECT_FALSE(std::filesystem::exists(g.dist.dir / "VIGILOX.002")) << "the running copy is gone";
  }
}

TEST(GuardLock, AWrongPasswordKeepsItLockedAndIsLogged) {
  Locked g;
  EXPECT_TRUE(std::filesystem::exists(g.dist.dir / "VIGILOX.002"));
  g.enter("OPEN SESAME");
  EXPECT_TRUE(g.shows("*** Access Denied ***"));
  EXPECT_TRUE(g.still_locked());
  EXPECT_TRUE(std::filesystem::exists(g.dist.dir / "VIGILOX.003"));
  // The right password now leads into the setup console (a violation came
  // in), which starts with the owner's name on a first use.
  g.enter("VIGILOX");
  EXPECT_TRUE(g.shows("Personalize your copy of Vigilox!"));
  EXPECT_FALSE(g.pty.exited());
}

TEST(GuardLock, ControlKeysAndAHugePasteLeaveItLocked) {
  Locked g;
  const struct {
    const char* name;
    std::string bytes;
  } inputs[] = {
      {"Ctrl-C", "\x03"},
      {"Ctrl-Z", "\x1a"},
      {"Ctrl-\\", "\x1c"},
      {"1 MB paste", [] {
         std::string text;
         for (int i = 0; i < (1 << 20); ++i) text += static_cast<char>('a' + i % 26);
         return "\x1b[200~" + text + "\x1b[201~";
       }()},
  };
  for (const auto& in : inputs) {
    SCOPED_TRACE(in.name);
    g.pty.send(in.bytes);
    EXPECT_TRUE(g.still_locked());
    EXPECT_FALSE(g.pty.killed_by_signal());
  }
  EXPECT_TRUE(g.help_line_shown(kAnswer));
  // Still answering: the password ends it.
  g.enter("VIGILOX");
  ASSERT_TRUE(g.pty.wait_exit(kAnswer));
  EXPECT_EQ(g.pty.exit_status(), 0);
}

// Probes from outside that once froze the keyboard: a mouse press whose
// release never comes (in the password dialog and in the message editor),
// and a paste-start marker whose end never comes.
TEST(GuardLock, AHeldButtonLeavesEscWorking) {
  struct Case {
    const char* opens;
    const char* caption;
  } cases[] = {{"\x1b", "Enter Password?"}, {" ", "Enter Message"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    Locked g;
    g.pty.send(c.opens);
    ASSERT_TRUE(g.shows(c.caption));
    g.pty.send("\x1b[<0;10;10M");  // a press, no release
    g.pty.read_for(200ms);
    g.pty.send("\x1b");
    EXPECT_TRUE(g.pty.wait_for([&] { return !g.shows(c.caption, 0ms); }, kAnswer))
        << "Esc closes the dialog";
    EXPECT_TRUE(g.still_locked());
  }
}

// A terminal that misses a release (the button let go outside its window)
// sends presses without releases. Afterwards a click is still a click: in
// the password dialog it cancels, wherever it lands, so the right password
// typed before it is not taken by the Enter after it. Once the click was
// lost and that Enter unlocked.
TEST(GuardLock, AfterPressesWithoutTheirReleaseAClickStillCancelsTheDialog) {
  struct Case {
    const char* name;
    int held;   // SGR button code of the presses without release
    int click;  // and of the click
    int x, y;   // where the click lands (1-based)
  } cases[] = {
      {"left click on the dialog", 0, 0, 41, 12},
      {"left click outside it", 0, 0, 1, 1},
      {"right click on the dialog", 2, 2, 41, 12},
      {"right click outside it", 2, 2, 1, 1},
  };
  auto report = [](int button, int x, int y, char final_byte) {
    return "\x1b[<" + std::to_string(button) + ";" + std::to_string(x) + ";" + std::to_string(y) +
           final_byte;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Locked g;
    std::string presses;
    for (int i = 0; i < 50; ++i) presses += report(c.held, 40, 12, 'M');
    g.pty.send(presses);
    g.pty.send("\x1b");
    ASSERT_TRUE(g.shows("Enter Password?"));
    g.pty.send("VIGILOX");
    ASSERT_TRUE(g.shows("*******")) << "the dialog takes the password";
    g.pty.send(report(c.click, c.x, c.y, 'M') + report(c.click, c.x, c.y, 'm'));
    EXPECT_TRUE(g.pty.wait_for([&] { return !g.shows("Enter Password?", 0ms); }, kAnswer))
        << "the click closes the dialog";
    g.pty.send("\r");
    EXPECT_TRUE(g.still_locked()) << "Enter finds the locked screen";
    // The lock still answers the right password.
    g.enter("VIGILOX");
    ASSERT_TRUE(g.pty.wait_exit(kAnswer));
    EXPECT_EQ(g.pty.exit_status(), 0);
  }
}

TEST(GuardLock, APasteStartWithoutItsEndLeavesEscWorking) {
  Locked g;
  g.pty.send("\x1b[200~");
  g.pty.read_for(300ms);
  g.pty.send("\x1b");
  EXPECT_TRUE(g.shows("Enter Password?")) << "Esc opens the dialog again";
  g.pty.send("VIGILOX\r");
  ASSERT_TRUE(g.pty.wait_exit(kAnswer));
  EXPECT_EQ(g.pty.exit_status(), 0);
}

TEST(GuardLock, ADamagedSettingsRecordStillAsksForThePassword) {
  // 332 bytes FFh: complemented, every field 0, Password/LOG off.
  for (const char* file : {"VIGILOX.001", "VIGILOX.002"}) {
    SCOPED_TRACE(file);
    Locked g([file](const DistCopy& dist) {
      std::ofstream(dist.dir / file, std::ios::binary) << std::string(332, '\xFF');
    });
    g.enter("VIGILOX");
    ASSERT_TRUE(g.pty.wait_exit(kAnswer)) << "the built-in password";
    EXPECT_EQ(g.pty.exit_status(), 0);
  }
}

TEST(GuardLock, SignalsNothingSendsOnPurposeAreIgnored) {
  Locked g;
  for (int sig : {SIGUSR1, SIGUSR2, SIGIO, SIGPWR, SIGALRM, SIGVTALRM, SIGPROF, SIGURG, SIGPIPE,
                  SIGXFSZ}) {
    g.pty.signal(sig);
    ASSERT_TRUE(g.still_locked()) << strsignal(sig);
  }
  EXPECT_TRUE(g.pty.screen().alt_screen());
  g.enter("VIGILOX");
  ASSERT_TRUE(g.pty.wait_exit(kAnswer));
  EXPECT_EQ(g.pty.exit_status(), 0);
}

// A message log of `count` records, each with `text` as its first line,
// written as the guard writes it (complemented), the id text taken from
// the delivered settings record.
void write_message_log(const DistCopy& dist, int count, const std::string& text) {
  constexpr size_t kHeader = 50, kRecord = 524, kIdText = 48;
  std::string plain = dist.plain("VIGILOX.001").substr(0, kIdText);
  plain += static_cast<char>(count);
  plain += '\0';
  for (int n = 1; n <= count; ++n) {
    std::string record = "00" + std::to_string(n) + "  12/20/26  09:30:00 " + text;
    record.resize(kRecord, '\0');
    plain += record;
  }
  EXPECT_EQ(plain.size(), kHeader + count * kRecord);
  for (char& c : plain) c = static_cast<char>(~c);
  std::ofstream(dist.dir / "VIGILOX.004", std::ios::binary) << plain;
}

// Under a file-size limit of 1 KB a message that would pass it cannot be
// saved: the visitor gets the save error, the dialog stays, the guard goes
// on (once it ended with SIGXFSZ and the shell behind it came back), the
// log keeps every record it counted, and the right password then leads
// into the console, which reports the failed save.
TEST(GuardLock, UnderAFileSizeLimitAMessageThatCannotBeSavedIsReportedAndTheLockHolds) {
  struct Case {
    const char* name;
    int records_before;  // in the log at the start (0: no log)
    int saved_first;     // messages saved before the one that fails
    size_t size_after;   // of the log
  } cases[] = {
      // 50 + 524 bytes saved, then 450 of the next record fit.
      {"the record of the second message partly fits", 0, 1, 1024},
      // The log is over the limit already: not a byte of the record fits.
      {"the log is past the limit already", 2, 0, 50 + 2 * 524},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Locked g(
        [&](const DistCopy& dist) {
          if (c.records_before > 0) write_message_log(dist, c.records_before, "Earlier");
        },
        "ulimit -f 2; ");
    auto leave = [&](const std::string& text) {
      g.pty.send(" ");
      ASSERT_TRUE(g.shows("Enter Message"));
      g.pty.send(text);
      ASSERT_TRUE(g.shows(text));
      g.pty.send("\x1b[21~");  // F10
    };
    if (c.saved_first == 1) {
      leave("First visitor");
      ASSERT_TRUE(g.shows("Message saved!"));
      ASSERT_TRUE(g.pty.wait_for([&] { return !g.shows("Message saved!", 0ms); }, kAnswer));
    }
    leave("Cannot be kept");
    ASSERT_TRUE(g.shows("Message not saved")) << "the save error";
    ASSERT_TRUE(g.pty.wait_for([&] { return !g.shows("Message not saved", 0ms); }, 2 * kAnswer));
    EXPECT_TRUE(g.shows("Cannot be kept", 0ms)) << "the dialog stays with the text";
    EXPECT_FALSE(g.pty.exited()) << "status " << g.pty.exit_status();
    g.pty.send("\x1b");
    EXPECT_TRUE(g.help_line_shown(kAnswer)) << "the dialog is cancelled, the lock goes on";
    EXPECT_TRUE(g.still_locked());

    const std::string log = g.dist.plain("VIGILOX.004");
    ASSERT_GE(log.size(), 50u);
    EXPECT_EQ(static_cast<uint8_t>(log[48]), c.records_before + c.saved_first)
        << "the header counts the records stored, not the part behind them";
    EXPECT_EQ(log.size(), c.size_after);
    if (c.saved_first == 1) {
      EXPECT_NE(log.find("First visitor"), std::string::npos);
    }

    g.enter("VIGILOX");
    ASSERT_TRUE(g.shows("Personalize your copy of Vigilox!", kStart)) << "unlocked, into the console";
    g.pty.send("Ada\r");
    ASSERT_TRUE(g.shows("Is this correct?"));
    g.pty.send("y");
    EXPECT_TRUE(g.shows("There were disk errors while", kStart));
    EXPECT_TRUE(g.shows("attempting to save 1 messages.", 0ms));
    EXPECT_FALSE(g.pty.exited());
  }
}

TEST(GuardLock, OtherSignalsEndItAsSigtermDoes) {
  for (int sig : {SIGTERM, SIGXCPU, SIGSTKFLT, SIGRTMIN + 1}) {
    SCOPED_TRACE(strsignal(sig));
    Locked g;
    g.pty.signal(sig);
    ASSERT_TRUE(g.pty.wait_exit(2s));
    EXPECT_EQ(g.pty.exit_status(), 128 + sig);
    EXPECT_FALSE(g.pty.screen().alt_screen()) << "the terminal is restored";
    EXPECT_TRUE(g.pty.terminal_modes().c_lflag & ECHO);
    EXPECT_TRUE(std::filesystem::exists(g.dist.dir / "VIGILOX.002")) << "the next start locks again";
  }
}

// Whether the guard starts under `ulimit -v kib`: it reaches its locked
// display screen, or it stops on the way (the out-of-memory box, an error).
bool starts_under(int kib) {
  DistCopy dist;
  PtySession pty{"/bin/sh", lock_args(dist, {}, "ulimit -v " + std::to_string(kib) + "; ")};
  bool started = false;
  pty.wait_for(
      [&] {
        started = contains(pty.screen().row_utf8(24), "Esc=Exit");
        if (vxtest::shows_text(pty.screen(), "Critical Memory Allocation Error!")) return true;
        return started || pty.exited();
      },
      kStart);
  return started;
}

// What `pty` last asked of the terminal for a mode (`set` turns it on,
// `reset` off) was to turn it off, or it never turned it on.
bool left_off(const std::string& out, const std::string& set, const std::string& reset) {
  const size_t on = out.rfind(set);
  return on == std::string::npos || out.find(reset, on) != std::string::npos;
}

// LOCK under a memory limit it cannot lock under: the memory box when it
// gets that far (then OK), or a message on stderr; either way an exit
// status other than 0 and the terminal restored (the alternate screen left,
// mouse and paste modes off, the cursor shown).
void ends_short_of_memory_with_the_terminal_restored(int kib) {
  DistCopy dist;
  PtySession pty{"/bin/sh", lock_args(dist, {}, "ulimit -v " + std::to_string(kib) + "; ")};
  bool box = false;
  ASSERT_TRUE(pty.wait_for(
      [&] {
        box = vxtest::shows_text(pty.screen(), "Critical Memory Allocation Error!");
        return box || pty.exited();
      },
      kStart))
      << "neither a message nor an end";
  EXPECT_FALSE(contains(pty.screen().row_utf8(24), "Esc=Exit")) << "no lock without its check";
  if (box) pty.send("\r");
  ASSERT_TRUE(pty.wait_exit(kAnswer));
  EXPECT_NE(pty.exit_status(), 0);
  EXPECT_TRUE(box || !pty.error_output().empty()) << "a message says why";
  const std::string& out = pty.output();
  EXPECT_TRUE(left_off(out, "\x1b[?1049h", "\x1b[?1049l")) << "the alternate screen is left";
  EXPECT_FALSE(pty.screen().alt_screen());
  EXPECT_TRUE(left_off(out, "\x1b[?1000h", "\x1b[?1000l")) << "mouse reporting is off";
  EXPECT_TRUE(left_off(out, "\x1b[?2004h", "\x1b[?2004l")) << "bracketed paste is off";
  EXPECT_TRUE(left_off(out, "\x1b[?25l", "\x1b[?25h")) << "the cursor is shown";
}

// Short of memory, the Argon2id check once failed and a right password was
// refused and logged. At the lowest limit the guard starts under, the
// right password unlocks it and nothing is logged.
TEST(GuardLock, AtTheLowestMemoryLimitItStartsUnderTheRightPasswordWorks) {
  if (kAddressSanitizer) GTEST_SKIP() << "address space limits do not apply";
  int fails = 4096, starts = 1 << 20;  // KiB
  ASSERT_FALSE(starts_under(fails));
  ASSERT_TRUE(starts_under(starts));
  while (starts - fails > 512) {
    const int middle = (fails + starts) / 2;
    (starts_under(middle) ? starts : fails) = middle;
  }
  SCOPED_TRACE(testing::Message() << "ulimit -v " << starts);
  // Near the limit the start may or may not find its memory; whenever it
  // does start, the right password must work.
  std::unique_ptr<Locked> g;
  for (int attempt = 0; attempt < 5 && !(g && g->started); ++attempt) {
    g = std::make_unique<Locked>(Prepare{}, "ulimit -v " + std::to_string(starts) + "; ", false);
  }
  ASSERT_TRUE(g->started);
  g->enter("OPEN SESAME");
  EXPECT_TRUE(g->shows("*** Access Denied ***")) << "a wrong password is still wrong";
  EXPECT_TRUE(g->still_locked()) << g->pty.exit_status() << " " << g->pty.error_output()
                                 << vxtest::screen_text(g->pty.screen());
  g->pty.read_for(1s);
  g->enter("VIGILOX");
  ASSERT_TRUE(g->pty.wait_for([&] { return g->pty.exited() || g->shows("Personalize", 0ms); }, kAnswer))
      << "the right password is taken";
  EXPECT_FALSE(g->shows("Password check failed!", 0ms));
  const std::string log = g->dist.plain("VIGILOX.003");
  EXPECT_EQ(log.find("VIGILOX"), std::string::npos) << "the right password is never logged";

  // Just under that limit the console (which proves the check only after
  // its first screen) ends with the memory box: no password dialog is left
  // standing that could not check what is typed.
  DistCopy console;
  PtySession pty{"/bin/sh", {"-c", "ulimit -v " + std::to_string(fails) + "; exec '" + console.exe() + "'"}};
  ASSERT_TRUE(pty.wait_for([&] { return vxtest::shows_text(pty.screen(), "Critical Memory Allocation Error!"); },
                           kStart))
      << "ulimit -v " << fails;
  pty.send("\r");
  EXPECT_TRUE(pty.wait_for([&] { return pty.exited(); }, kAnswer));

  // At and below the limit where the lock cannot start, LOCK says why and
  // ends with a status other than 0, and the terminal is as it was.
  for (const int kib : {fails, fails - 1024, (fails + 4096) / 2}) {
    SCOPED_TRACE(testing::Message() << "ulimit -v " << kib);
    ends_short_of_memory_with_the_terminal_restored(kib);
  }
}

}  // namespace
