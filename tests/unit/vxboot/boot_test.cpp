// The boot step's reading of AUTOEXEC.BAT: which lines start a program.
#include "programs/vxboot/boot.h"

#include <gtest/gtest.h>

namespace {

using vx::boot::ProgramLine;

// Each row is a batch line with the expected verdict; name and args are compared only for rows
// that must start a program, so the nullptr names are not read. The accepted rows show that case
// is free in the path, leading blanks are skipped, and spaces or tabs in a row count as one
// separator.
TEST(BootLines, ProgramLinesAndTheRest) {
  struct Case {
    const char* line;
    bool program;
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"C:\\VIGILOX\\VIGILOX.EXE LOCK", true, "C:\\VIGILOX\\VIGILOX.EXE", {"LOCK"}},
      {"  d:\\tools\\clock.com   a\tb ", true, "d:\\tools\\clock.com", {"a", "b"}},
      {"C:\\X.EXE", true, "C:\\X.EXE", {}},
      {"ECHO OFF", false, nullptr, {}},
      {"PATH C:\\DOS;C:\\VIGILOX", false, nullptr, {}},
      {"SET TEMP=C:\\TMP", false, nullptr, {}},
      {"REM C:\\VIGILOX\\VIGILOX.EXE LOCK", false, nullptr, {}},
      {"", false, nullptr, {}},
      {"   ", false, nullptr, {}},
      {":LABEL", false, nullptr, {}},
      {"VIGILOX.EXE LOCK", false, nullptr, {}},
      {"\\VIGILOX\\VIGILOX.EXE", false, nullptr, {}},
      {"C:VIGILOX.EXE", false, nullptr, {}},
      {"C:\\VIGILOX\\VIGILOX.BAT", false, nullptr, {}},
      {"C:\\AUTOEXEC.BAT", false, nullptr, {}},
      {"C:\\X.EXE > NUL", false, nullptr, {}},
      {"C:\\X.EXE | C:\\Y.EXE", false, nullptr, {}},
      {"1:\\X.EXE", false, nullptr, {}},
      {"@C:\\X.EXE", false, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ProgramLine line;
    ASSERT_EQ(vx::boot::parse_program_line(c.line, &line), c.program);
    if (c.program) {
      EXPECT_EQ(line.program, c.name);
      EXPECT_EQ(line.args, c.args);
    }
  }
  ProgramLine line;
  // A drive, a root path and .EXE do not suffice: this path is 3 + 90 + 4 = 97 characters long and
  // has to be refused.
  EXPECT_FALSE(vx::boot::parse_program_line("C:\\" + std::string(90, 'A') + ".EXE", &line));
}

TEST(BootLines, LineEnds) {
  using Lines = std::vector<std::string>;
  // CR LF counts as one line end, and a lone LF or a lone CR ends a line as well.
  EXPECT_EQ(vx::boot::batch_lines("A\r\nB\nC\rD"), (Lines{"A", "B", "C", "D"}));
  // An empty line in the middle is kept, but the final line end adds no empty line after B.
  EXPECT_EQ(vx::boot::batch_lines("A\r\n\r\nB\r\n"), (Lines{"A", "", "B"}));
  EXPECT_EQ(vx::boot::batch_lines(""), Lines{});
}

}  // namespace
