// A stand-in for the screen editor, started by the guard in end-to-end
// tests. Beside its own program file it writes:
//   ARGS.TXT  its argument list, one argument a line (argument 0 first);
//   TTY.TXT   how it found its standard input: "terminal canonical echo"
//             with "no-" before each word that did not hold;
//   LINE.TXT  the line it then read from the terminal.
// Like a full-screen program it takes the alternate screen and fills it in
// red; it leaves it that way, as a crashed program would. Before the line
// it shows "FAKE EDITOR READY".
// VX_FAKE_EDITOR chooses the end: unset or empty exits 0, "abort" dies of
// SIGABRT (without a core file), "exit:N" exits with N.
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

std::string beside_me(const char* self, const char* name) {
  std::string path = self;
  const size_t slash = path.rfind('/');
  path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  return path + name;
}

std::string terminal_state() {
  termios t{};
  if (!::isatty(0) || ::tcgetattr(0, &t) != 0) return "no-terminal no-canonical no-echo";
  std::string s = "terminal";
  s += (t.c_lflag & ICANON) ? " canonical" : " no-canonical";
  s += (t.c_lflag & ECHO) ? " echo" : " no-echo";
  return s;
}

void scribble() {
  std::string out = "\x1b[?1049h\x1b[41;37m\x1b[2J";
  for (int row = 1; row <= 25; ++row) {
    out += "\x1b[" + std::to_string(row) + ";1H" + std::string(80, 'X');
  }
  out += "\x1b[2;3HFAKE EDITOR READY\x1b[3;3H";
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 1 || !argv[0]) return 2;
  {
    std::ofstream args(beside_me(argv[0], "ARGS.TXT"), std::ios::binary);
    for (int i = 0; i < argc; ++i) args << argv[i] << '\n';
  }
  std::ofstream(beside_me(argv[0], "TTY.TXT"), std::ios::binary) << terminal_state() << '\n';

  scribble();
  std::string line;
  std::getline(std::cin, line);
  // Whole or not at all: the test reads it as soon as the name is there.
  const std::string part = beside_me(argv[0], "LINE.TMP");
  std::ofstream(part, std::ios::binary) << line;
  std::rename(part.c_str(), beside_me(argv[0], "LINE.TXT").c_str());

  const char* mode = std::getenv("VX_FAKE_EDITOR");
  if (mode && std::strcmp(mode, "abort") == 0) {
    rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    std::abort();
  }
  if (mode && std::strncmp(mode, "exit:", 5) == 0) return std::atoi(mode + 5);
  return 0;
}
