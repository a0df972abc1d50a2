// vxscreens: a screens file's slots listed, display screens exported to or
// imported from ANSI art (.ans) and XBin (.xb) files or exported as PNG
// pictures, and a dump of text memory drawn as a PNG picture.
#pragma once

#include <string>
#include <vector>

namespace vx::screens_tool {

extern const char* const kUsage;
extern const char* const kVersion;

enum class Command { List, Export, Import, Render };
enum class ArtFormat { Ansi, Xbin, Png };

// A command line taken apart: `error` is empty when it is usable.
struct Request {
  Command command = Command::List;
  std::string screens_path;  // the screens file as the user named it (render: the cells file)
  int slot = -1;             // 0-25 (A-Z)
  std::string art_path;      // OUT or IN; "-" is standard output
  ArtFormat format = ArtFormat::Ansi;
  bool has_description = false;
  std::string description;
  std::string font_path;     // --font: the console font of a picture
  std::string error;
};
Request parse_request(const std::vector<std::string>& args);

// Checks the screens file on the host before anything is read: it must
// be a regular file of the screens file's size, writable for an import.
// Empty when usable, else the message.
std::string check_screens_file(const Request& request);

// A refusal before any work that needs the standard output: a PNG
// picture is not written to a terminal. Empty when the request may go on.
std::string check_output(const Request& request, bool stdout_is_terminal);

// render: the cells file (4000 bytes, 80x25 cells as text memory holds
// them, or 3840 for 80x24) drawn as a PNG picture. Exit status 0 when done.
int render_cells_file(const Request& request);

// The work on the PC: argv[1] the request's command word, argv[2] the
// screens file's DOS path, then the request's fields (as
// `request_arguments` gives them). Exit status 0 when done.
int screens_main(int argc, char** argv);
std::vector<std::string> request_arguments(const Request& request, const std::string& dos_path);

}  // namespace vx::screens_tool
