// The installer's boxes that show a path, with a `~` in it (the DOS short
// name of a host directory whose name is no 8.3 name): each box is as wide
// as its lines as shown, each line centred on column 40, the `~` drawn as
// itself in the box's colour.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "installer/autoexec.h"
#include "installer/copying.h"
#include "installer/old_versions.h"
#include "installer/paths.h"
#include "support/installer_fixture.h"

namespace {

using vxtest::InstallerPc;
namespace fs = std::filesystem;

// Three levels whose host names are no 8.3 names.
const char* const kLongLevels[] = {"Vigilox Files", "Release Two", "Disk One"};

// Makes the levels under `drive_dir` and returns the host directory and
// its DOS path with a trailing backslash ("A:\VIG~XXXX\REL~XXXX\DIS~XXXX\").
std::pair<fs::path, std::string> long_directory(InstallerPc& pc, const fs::path& drive_dir) {
  fs::path dir = drive_dir;
  for (const char* level : kLongLevels) dir /= level;
  // Created before the DOS path is asked for, so that the names exist on the host by then.
  fs::create_directories(dir);
  const auto dos = pc.host.machine().drives().dos_path_for(dir.string());
  EXPECT_TRUE(dos.has_value()) << dir;
  // If no DOS path was found the result is just a backslash. The `~` check in the test then stops
  // before any box is examined.
  return {dir, dos.value_or("") + "\\"};
}

// The box of `lines` (as shown) as the message box layout places it: L the
// longest line, the interior L + 2 wide and centred on row 12, column 40;
// line i on the interior's row i from column 40 - its length / 2; every
// character of the lines in `colour`.
void expect_box(const pc::HeadlessHost& host, const std::vector<std::string>& lines, bool buttons,
                uint8_t colour) {
  size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  const int n = static_cast<int>(lines.size());
  // The Yes/No buttons take one more interior row below the lines.
  const int height = buttons ? n + 1 : n;
  const int width = static_cast<int>(longest) + 2;
  // Traced for the missing README: the path has 36 characters, so the width is 38. Three lines and
  // the buttons make a height of 4, which gives top 10 and left 21. The corners are then expected
  // at rows 9 and 14, columns 20 and 59.
  const int top = 12 - height / 2;
  const int left = 40 - width / 2;
  // DAh, BFh, C0h and D9h are the single-line corners of the PC character set, and B3h below is
  // its vertical bar.
  EXPECT_EQ(host.char_at(top - 1, left - 1), 0xDA) << "top-left corner";
  EXPECT_EQ(host.char_at(top - 1, left + width), 0xBF) << "top-right corner";
  EXPECT_EQ(host.char_at(top + height, left - 1), 0xC0) << "bottom-left corner";
  EXPECT_EQ(host.char_at(top + height, left + width), 0xD9) << "bottom-right corner";
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(lines[i]);
    const int row = top + i;
    const int start = 40 - static_cast<int>(lines[i].size()) / 2;
    std::string interior(static_cast<size_t>(width), ' ');
    // The longest line always lands at offset 1, with one blank on either side, whether its length
    // is odd or even. Shorter lines start further in: the 17 characters of the title " File not
    // found! " start at column 32, offset 11 in a box whose left is 21.
    interior.replace(static_cast<size_t>(start - left), lines[i].size(), lines[i]);
    EXPECT_EQ(host.char_at(row, left - 1), 0xB3) << "left frame";
    EXPECT_EQ(host.char_at(row, left + width), 0xB3) << "right frame";
    EXPECT_EQ(host.text(row, left, width), interior);
    for (int k = 0; k < static_cast<int>(lines[i].size()); ++k) {
      // Checked character by character, so a `~` that changed the colour of the text after it
      // would fail here.
      EXPECT_EQ(host.attr_at(row, start + k), colour) << "column " << start + k;
    }
  }
}

// What a case shows and does: the box's lines as shown, the answers to
// the boxes before and after it (text waited for, keys typed) and the step
// that shows it.
struct Plan {
  std::vector<std::string> lines;
  std::vector<std::pair<std::string, std::string>> before, after;
  // Runs later than the function that builds the plan, so the steps capture the DOS path by value.
  std::function<void()> step;
};

TEST(InstallerBoxes, PathsWithATildeAreMeasuredAsShown) {
  struct Case {
    const char* name;
    bool error_colour;  // else the dialog colour
    bool buttons;       // Yes/No, else a timed box
    // Empty for the timed boxes, which are left to close without a key.
    std::string answer;
    // Takes the PC because the files and faults must be set up before the step runs, and because
    // the short names in the expected lines are known only once the directories exist.
    std::function<Plan(InstallerPc&)> plan;
  };
  const Case cases[] = {
      {"File not found!", true, true, "n",
       [](InstallerPc& pc) {
         const auto [dir, dos] = long_directory(pc, pc.drive('A'));
         InstallerPc::fill_distribution(dir);
         // The rest of the distribution stays complete, so README is the one file that raises a
         // question.
         fs::remove(dir / "README");
         // The step is called directly, without the part of the flow that offers to create the
         // target directory.
         fs::create_directories(pc.host.drive_c() / "VIGILOX");
         return Plan{{" File not found! ", dos + "README", "Retry?"},
                     {},
                     {{"There were errors in copying Vigilox files!", "n"}},
                     [dos] {
                       std::strcpy(vx::install::installer_state.source_path, dos.c_str());
                       vx::install::copy_files();
                     }};
       }},
      {"File size don't match!", true, true, "n",
       [](InstallerPc& pc) {
         const auto [dir, dos] = long_directory(pc, pc.drive('A'));
         InstallerPc::fill_distribution(dir);
         // The file is still there but has the wrong length, which leads to the size question
         // instead of the missing-file one.
         InstallerPc::write(dir / "README", "short");
         fs::create_directories(pc.host.drive_c() / "VIGILOX");
         return Plan{{"File size don't match!", dos + "README", "File may be corrupt",
                      "Copy this file anyway?"},
                     {},
                     {{"There were errors in copying Vigilox files!", "n"}},
                     [dos] {
                       std::strcpy(vx::install::installer_state.source_path, dos.c_str());
                       vx::install::copy_files();
                     }};
       }},
      {"Match Found!", false, true, "y",
       [](InstallerPc& pc) {
         const auto [dir, dos] = long_directory(pc, pc.host.drive_c());
         // Placed three levels down, so the search of drive C has to descend to find it.
         InstallerPc::write(dir / "VIGILOX.EXE", "old");
         return Plan{{"Match Found!", dos + "VIGILOX.EXE", "Do you wish to use this path?"},
                     {{"a old version of VIGILOX?", "y"}, {"Please enter drive letter to search:", "c"}},
                     {{" Search completed! ", ""}},
                     [] { vx::install::offer_old_version_search(); }};
       }},
      {"Directory Not Found!", false, true, "y",
       [](InstallerPc& pc) {
         const auto [dir, dos] = long_directory(pc, pc.host.drive_c());
         // The levels above NEW exist already, so the one missing directory gives a single
         // question showing the full path.
         return Plan{{"Directory Not Found!", dos + "NEW\\", "Creat?"}, {}, {}, [dos] {
                       char path[vx::install::kPathSize] = {};
                       std::strcpy(path, (dos + "NEW\\").c_str());
                       vx::install::ensure_directories(path);
                     }};
       }},
      {"the delete question", false, true, "n",
       [](InstallerPc& pc) {
         const auto [dir, dos] = long_directory(pc, pc.host.drive_c());
         // Here the fixed text sets the width: its first line has 41 characters against the path's
         // 30, so the interior is 43 wide.
         return Plan{
             {"Old Vigilox files are not compatible with",
              "this new version and should be deleted!", dos, "Delete these files if any exists?"},
             {},
             {},
             [dos] {
               std::strcpy(vx::install::installer_state.target_path, dos.c_str());
               vx::install::delete_old_files();
             }};
       }},
      {"Error opening source file!", true, false, "",
       [](InstallerPc& pc) {
         const auto [dir, dos] = long_directory(pc, pc.drive('A'));
         InstallerPc::write(dir / "README", "text");
         // README exists and has contents, so the injected fault on the first open is what makes
         // the copy fail.
         pc.host.fail_nth(pc::DosOp::open, 1, pc::Fault{EACCES});
         // Text and path form one line of 26 + 36 = 62 characters. The box is one row high on row
         // 12 and 64 wide, starting at column 8.
         return Plan{{"Error opening source file!" + dos + "README"},
                     {},
                     {{"Retry to open source file?", "n"}},
                     [dos] {
                       vx::error_state.last_disk_error = -1;  // a plain failure: the text alone
                       vx::install::copy_file((dos + "README").c_str(), "C:\\README");
                     }};
       }},
      {"Error creating target file!", true, false, "",
       [](InstallerPc& pc) {
         const auto [dir, dos] = long_directory(pc, pc.host.drive_c());
         InstallerPc::write(pc.drive('A') / "README", "text");
         pc.host.fail_nth(pc::DosOp::create, 1, pc::Fault{ENOSPC});
         return Plan{{"Error creating target file!" + dos + "README"},
                     {},
                     {{"Retry to creat target file?", "n"}},
                     [dos] {
                       // As in the opening case, -1 keeps the box to the text and path alone. It
                       // is set just before the call because the value is shared state.
                       vx::error_state.last_disk_error = -1;
                       vx::install::copy_file("A:\\README", (dos + "README").c_str());
                     }};
       }},
      {"a line of AUTOEXEC.BAT", false, true, "n",
       [](InstallerPc& pc) {
         const auto [dir, dos] = long_directory(pc, pc.host.drive_c());
         // The line names a different directory from the target path set in the step, so it stands
         // for an earlier installation.
         InstallerPc::write(pc.host.drive_c() / "AUTOEXEC.BAT", dos + "VIGILOX.EXE LOCK\r\n");
         return Plan{{"Found this line in the AUTOEXEC.BAT file!", dos + "VIGILOX.EXE LOCK",
                      "Remove this line?"},
                     {{"Do you want to update the AUTOEXEC.BAT", "y"}},
                     {{"AUTOEXEC.BAT file has been updated!", ""}},
                     [] {
                       std::strcpy(vx::install::installer_state.target_path, "C:\\VIGILOX\\");
                       vx::install::update_autoexec();
                     }};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallerPc pc;
    // The plan has to be made first: it prepares the drives and supplies the texts that the steps
    // below wait for.
    const Plan plan = c.plan(pc);
    bool shows_a_tilde = false;
    for (const std::string& line : plan.lines) shows_a_tilde |= line.find('~') != std::string::npos;
    // Without a `~` in the lines the case would pass without testing what it is for.
    ASSERT_TRUE(shows_a_tilde) << "the path has a short name";
    for (const auto& [shown, keys] : plan.before) pc.say(shown, keys);
    bool checked = false;
    // The box is recognised by its first line, and its layout is checked while it is still on the
    // screen, before the answer closes it.
    pc.on(plan.lines[0], vxtest::typed(c.answer), [&] {
      checked = true;
      // Read while the box is showing, so the colour compared is the one the installer is using at
      // that moment.
      const uint16_t colour = c.error_colour ? vx::install::error_colour : vx::install::dialog_colour;
      expect_box(pc.host, plan.lines, c.buttons, static_cast<uint8_t>(colour));
    });
    for (const auto& [shown, keys] : plan.after) pc.say(shown, keys);
    pc.run(plan.step);
    // The layout checks sit in a callback; if the box never appeared they would not run, and this
    // is what reports it.
    EXPECT_TRUE(checked);
  }
}

}  // namespace
