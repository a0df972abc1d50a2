/*
 * Converts display screens of a screens file to and from ANSI art and XBin, draws them as PNG
 * pictures, and draws raw dumps of text cells. parse_request turns the command line into a
 * Request, the two check functions refuse what the host can already tell is wrong, and
 * request_arguments flattens the request into the argument list that screens_main unpacks for the
 * work on the PC. These two must agree on the order of the arguments. render_cells_file does its
 * whole job on the host. Problems mostly travel as text, where an empty string means success.
 */
#include "programs/vxscreens/screens_tool.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

#include "pc/cp437.h"
#include "pc/host_file.h"
#include "pc/pc.h"
#include "records/screen_art.h"
#include "records/screen_png.h"
#include "records/screens_file.h"

namespace vx::screens_tool {

const char* const kVersion = "vxscreens (Vigilox) 1.0\n";
const char* const kUsage =
    "Usage: vxscreens list FILE.SCR\n"
    "       vxscreens export FILE.SCR SLOT OUT [--format ans|xb|png] [--font FILE]\n"
    "       vxscreens import FILE.SCR SLOT IN [--format ans|xb] [--description TEXT]\n"
    "       vxscreens render CELLS OUT.png [--font FILE]\n"
    "Lists the 26 slots (A-Z) of a Vigilox screens file, or copies the display\n"
    "screen of a slot to ANSI art (.ans, with a SAUCE record), XBin (.xb) or a\n"
    "PNG picture (.png), or ANSI art or XBin into a slot. OUT '-' writes to\n"
    "standard output (a PNG picture never to a terminal). The format comes\n"
    "from the file's extension unless --format names it. An import replaces\n"
    "the slot's screen and description (default: the SAUCE title, else the\n"
    "file's name); the screens file is replaced as a whole. render draws a\n"
    "dump of text memory as a PNG picture: 4000 bytes (80x25 cells, character\n"
    "then attribute) or 3840 (80x24).\n"
    "  --font FILE  the 8x16 PSF1 console font of a picture (default: $VX_FONT,\n"
    "               else console-data's /usr/share/consolefonts/default8x16.psf.gz)\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

namespace {

// Limits on what is loaded into memory: 16 MiB for an art file, 1 MiB for a dump of cells.
constexpr size_t kLargestArtFile = 16u << 20;
constexpr size_t kLargestCellsFile = 1u << 20;

void note(const std::string& text) { std::fprintf(stderr, "vxscreens: %s\n", text.c_str()); }

// `ext` must be given in lower case without its dot; LOGO.ANS then matches "ans". A dot before the
// last slash belongs to a directory, so art.d/logo has no extension.
bool extension_is(const std::string& path, const char* ext) {
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string e = path.substr(dot + 1);
  for (auto& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e == ext;
}

// UTF-8 text as CP437 bytes; a character CP437 lacks becomes '?'.
std::string to_cp437(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    uint32_t cp = c;
    // The lead byte tells how many bytes follow it; 80h to BFh cannot lead a character and give
    // -1.
    int extra = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    // With no following bytes the bound is size + 1, which i cannot reach, so plain ASCII passes.
    // A sequence cut off by the end of the text becomes one '?' for each byte left: E2h 82h gives
    // two.
    if (extra < 0 || i + extra >= text.size() + (extra ? 0 : 1)) {
      out.push_back('?');
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead byte, and the loop adds six from each byte after it. For
    // C3h A9h, C3h & 1Fh is 3, and 3 shifted by six with 29h added gives E9h.
    if (extra) cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    int b = pc::cp437_from_unicode(cp);
    out.push_back(b < 0 ? '?' : static_cast<char>(b));
    i += extra + 1;
  }
  return out;
}

// Used for printing only; one CP437 byte can become several bytes of UTF-8, so the result's size
// is no column count.
std::string from_cp437(const std::string& text) {
  std::string out;
  for (char c : text) out += pc::cp437_utf8(static_cast<uint8_t>(c));
  return out;
}

// The description without its filling: blanks and zeros are taken off the end, then the text is
// cut at the first zero left. The result is never longer than kDescriptionSize, which the padding
// of the list relies on.
std::string description_of(const ScreenDirectory& directory, int n) {
  // The size is given because a description that fills its field has no terminating zero.
  std::string d(directory.description[n], kDescriptionSize);
  while (!d.empty() && (d.back() == ' ' || d.back() == '\0')) d.pop_back();
  size_t nul = d.find('\0');
  if (nul != std::string::npos) d.resize(nul);
  return d;
}

// A slot counts as empty only when its record equals a freshly made one byte for byte.
bool holds_screen(const ScreenRecord& record) {
  ScreenRecord blank;
  new_screen_record(blank);
  return std::memcmp(&blank, &record, sizeof record) != 0;
}

// Writes `bytes` to `path` through a temporary file beside it, renamed
// into place, so a failure leaves what was there.
std::string write_whole_file(const std::string& path, const std::string& bytes) {
  if (path == "-") {
    // The flush is part of the test, as fwrite may only have filled the buffer and a full disk or
    // closed pipe shows up later.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
      return "cannot write to standard output";
    return {};
  }
  struct stat st{};
  // Asked before the temporary file is made, so a directory gets a clear message and nothing has
  // to be removed.
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return path + " is a directory";
  std::string temporary = path + ".vxscreens-new";
  FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) return "cannot create " + temporary + ": " + std::strerror(errno);
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Each call stands left of && so that it runs even after an earlier failure; above all the file
  // must be closed in every case.
  ok = std::fflush(f) == 0 && ok;
  // The bytes are forced to the disk before the rename, so that after a crash the name does not
  // stand for a file whose contents never arrived.
  ok = ::fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
    // Taken before std::remove, which may set errno itself.
    std::string why = std::strerror(errno);
    std::remove(temporary.c_str());
    return "cannot write " + path + ": " + why;
  }
  return {};
}

// Returns the problem, or an empty string with the contents in `bytes`. Type and size are checked
// before opening: a pipe could block the open, and its size says nothing about what it would
// deliver.
std::string read_whole_file(const std::string& path, std::string& bytes) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return "cannot read " + path + ": " + std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return path + " is a directory";
  if (!S_ISREG(st.st_mode)) return path + " is not a regular file";
  if (static_cast<uint64_t>(st.st_size) > kLargestArtFile)
    return path + " is too large for a display screen (" + std::to_string(st.st_size) + " bytes)";
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read " + path;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return "cannot read " + path;
  return {};
}

// Why the screens file could not be replaced, from the DOS error of the
// failed call; a directory in the way of the new file's name is named.
std::string replace_failure(const std::string& host_path, const std::string& base, const std::string& ext) {
  const uint16_t error = record_file_state.replace_error;
  if (error == pc::kDosDiskFull) return "the disk is full";
  if (error == pc::kDosWriteProtect) return "the disk is write-protected";
  if (error == pc::kDosAccessDenied) {
    // The new file is written first under the extension's first letter
    // replaced by '$', beside the old one.
    std::string temporary = base + "." + (ext.empty() ? std::string("$") : (ext[0] == '$' ? "~" : "$") + ext.substr(1));
    // Access denied does not say what was in the way, so the temporary name is looked up on the
    // host. For VIGILOX.SCR it is VIGILOX.$CR; an extension that already begins with '$' gets '~',
    // so that the two names differ.
    const size_t slash = host_path.find_last_of('/');
    const std::string where = slash == std::string::npos ? temporary : host_path.substr(0, slash + 1) + temporary;
    struct stat st{};
    if (::stat(where.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      return where + ", the name the new file is written under first, is a directory";
    return "access denied";
  }
  return "DOS error " + std::to_string(error);
}

std::string today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[40];
  // Year, month and day as eight digits; tm_year counts from 1900 and tm_mon from 0.
  std::snprintf(text, sizeof text, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return text;
}

}  // namespace

// Options may stand before, between or after the plain words, which are collected first and
// counted afterwards. Of a repeated option the last one wins. The request is usable only when its
// error is empty.
Request parse_request(const std::vector<std::string>& args) {
  Request r;
  std::vector<std::string> words;
  bool has_format = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--format" || a == "--description" || a == "--font") {
      if (i + 1 >= args.size()) {
        r.error = a + " needs a value";
        return r;
      }
      // The next argument is taken as the value whatever it looks like, so a description may begin
      // with dashes.
      const std::string& v = args[++i];
      if (a == "--description") {
        r.has_description = true;
        r.description = v;
      } else if (a == "--font") {
        r.font_path = v;
      } else if (v == "ans" || v == "ansi") {
        r.format = ArtFormat::Ansi;
        has_format = true;
      } else if (v == "xb" || v == "xbin") {
        r.format = ArtFormat::Xbin;
        has_format = true;
      } else if (v == "png") {
        r.format = ArtFormat::Png;
        has_format = true;
      } else {
        r.error = "unknown format '" + v + "' (ans, xb or png)";
        return r;
      }
    } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      r.error = "unknown option " + a;
      return r;
    } else {
      // A lone "-" has to arrive here, since it names standard output as the place to write.
      words.push_back(a);
    }
  }
  if (words.empty()) {
    r.error = "no command (list, export, import or render)";
    return r;
  }
  const std::string& command = words[0];
  // Counts the command word too: list wants 2 words, and the message below then speaks of 1
  // argument.
  size_t wanted = 0;
  if (command == "list") {
    r.command = Command::List;
    wanted = 2;
  } else if (command == "export" || command == "import") {
    r.command = command == "export" ? Command::Export : Command::Import;
    wanted = 4;
  } else if (command == "render") {
    r.command = Command::Render;
    wanted = 3;
  } else {
    r.error = "unknown command '" + command + "' (list, export, import or render)";
    return r;
  }
  if (words.size() != wanted) {
    r.error = command + " takes " + std::to_string(wanted - 1) + (wanted == 2 ? " argument" : " arguments");
    return r;
  }
  // Only the command is known for certain at this point; whether an export really makes a PNG
  // picture is tested at the end, once the format is settled.
  if (!r.font_path.empty() && r.command != Command::Export && r.command != Command::Render) {
    r.error = "--font goes with PNG pictures only (export, render)";
    return r;
  }
  if (r.has_description && r.command != Command::Import) {
    r.error = "--description goes with import only";
    return r;
  }
  // For render this is the dump of text memory, not a screens file.
  r.screens_path = words[1];
  if (wanted == 2) return r;
  if (r.command == Command::Render) {
    r.art_path = words[2];
    // A format given by option outweighs the extension, so OUT.ans with --format png is accepted.
    // Without the option only .ans and .xb are refused; any other name gets a PNG picture.
    const bool other = has_format ? r.format != ArtFormat::Png
                                  : extension_is(r.art_path, "ans") || extension_is(r.art_path, "xb");
    if (other) r.error = "render draws PNG pictures only";
    r.format = ArtFormat::Png;
    return r;
  }
  const std::string& slot = words[2];
  if (slot.size() != 1 || !std::isalpha(static_cast<unsigned char>(slot[0]))) {
    r.error = "unknown slot '" + slot + "': a letter A-Z";
    return r;
  }
  // Slots are numbered from 0: 'c' becomes 'C' and then 2.
  r.slot = std::toupper(static_cast<unsigned char>(slot[0])) - 'A';
  r.art_path = words[3];
  // Standard output, "-", has no extension, so it needs --format.
  if (!has_format) {
    if (extension_is(r.art_path, "ans")) r.format = ArtFormat::Ansi;
    else if (extension_is(r.art_path, "xb")) r.format = ArtFormat::Xbin;
    else if (extension_is(r.art_path, "png")) r.format = ArtFormat::Png;
    else
      r.error = "cannot tell the format of '" + r.art_path + "': name it " +
                (r.command == Command::Export ? ".ans, .xb or .png" : ".ans or .xb") + ", or give --format";
  }
  // These last tests run only while no error is set, so the first problem found is the one
  // reported.
  if (r.error.empty() && r.command == Command::Import && r.format == ArtFormat::Png)
    r.error = "a PNG picture cannot be imported (ans or xb)";
  if (r.error.empty() && !r.font_path.empty() && r.format != ArtFormat::Png)
    r.error = "--font goes with PNG pictures only (export, render)";
  return r;
}

// Only an import writes to the screens file, so the read-only test is left out for the other
// commands. access also notices what the permission bits do not show, such as a file system
// mounted read-only.
std::string check_screens_file(const Request& request) {
  const std::string& path = request.screens_path;
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return "cannot open " + path + ": " + std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return path + " is a directory, not a screens file";
  if (!S_ISREG(st.st_mode)) return path + " is not a regular file";
  if (static_cast<uint64_t>(st.st_size) != kScreensFileSize)
    return path + " is " + std::to_string(st.st_size) + " bytes; a screens file is " +
           std::to_string(kScreensFileSize);
  // Read-only as DOS has it: no write permission bit, whoever runs it.
  if (request.command == Command::Import &&
      ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0))
    return path + " is read-only";
  return {};
}

// Only PNG is held back from a terminal; ANSI art and XBin may go there.
std::string check_output(const Request& request, bool stdout_is_terminal) {
  if (request.format == ArtFormat::Png && request.art_path == "-" && stdout_is_terminal &&
      (request.command == Command::Export || request.command == Command::Render))
    return "a PNG picture is not written to a terminal: name a file, or send standard output to a file or a pipe";
  return {};
}

// The picture is finished in memory before the output is touched, so a bad dump or a missing font
// leaves an existing file as it was.
int render_cells_file(const Request& request) {
  const std::string& path = request.screens_path;
  std::string cells;
  if (auto problem = pc::read_host_file(path, kLargestCellsFile, cells)) {
    note("cannot read " + *problem);
    return 1;
  }
  // The size alone decides the rows: 80 x 25 cells of 2 bytes are 4000 and give 25, 80 x 24 are
  // 3840 and give 24. Any other size gives 0 and is refused.
  const int rows = cells.size() == kVideoDumpSize ? 25 : cells.size() == kScreenDumpSize ? 24 : 0;
  if (rows == 0) {
    note(path + " is " + std::to_string(cells.size()) +
         " bytes; a text screen dump is 4000 bytes (80x25 cells, each a character and an attribute) or 3840 "
         "(80x24)");
    return 1;
  }
  ConsoleFont font;
  if (auto problem = load_console_font(console_font_path(request.font_path), font)) {
    note(*problem);
    return 1;
  }
  std::string png;
  if (auto problem =
          write_cells_png({reinterpret_cast<const uint8_t*>(cells.data()), cells.size()}, rows, font, png)) {
    note(*problem);
    return 1;
  }
  std::string problem = write_whole_file(request.art_path, png);
  if (!problem.empty()) {
    note(problem);
    return 1;
  }
  return 0;
}

// The order here is the order in which screens_main reads argv[1] to argv[9]; a change in one
// needs the same change in the other.
std::vector<std::string> request_arguments(const Request& r, const std::string& dos_path) {
  // Render does not come this way, as main has finished it before, so what is neither list nor
  // export is an import.
  const char* command = r.command == Command::List ? "list" : r.command == Command::Export ? "export" : "import";
  return {command,
          dos_path,
          r.screens_path,
          std::to_string(r.slot),
          r.art_path,
          r.format == ArtFormat::Xbin ? "xb" : r.format == ArtFormat::Png ? "png" : "ans",
          r.has_description ? "1" : "0",
          r.description,
          r.format == ArtFormat::Png ? console_font_path(r.font_path) : ""};
}

// Does the list, export or import on the PC and returns the exit status: 0 done, 1 failed, 2 when
// the argument list has the wrong length.
int screens_main(int argc, char** argv) {
  // The program name and the nine strings of request_arguments.
  if (argc != 10) {
    note("internal: a malformed request");
    return 2;
  }
  const std::string command = argv[1], dos_path = argv[2], host_path = argv[3];
  const int slot = std::atoi(argv[4]);
  const std::string art_path = argv[5];
  const bool xbin = std::string(argv[6]) == "xb", png = std::string(argv[6]) == "png";
  const bool has_description = std::string(argv[7]) == "1";
  const std::string description = argv[8];
  const std::string font_path = argv[9];

  // The screens file is a record file of the directory it lies in.
  size_t cut = dos_path.find_last_of('\\');
  // Without a backslash cut is npos, and cut + 1 wraps to 0, which takes the whole path as the
  // name.
  std::string name = dos_path.substr(cut + 1);
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot), ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  // Record files are looked for beside the program, so a program name is made up in the screens
  // file's directory: D:\ART\MY.SCR gives D:\ART\VXSCREEN.EXE, base MY and extension SCR.
  std::string program = dos_path.substr(0, cut + 1) + "VXSCREEN.EXE";
  if (!set_program_path(program.c_str())) {
    note("the DOS path of " + host_path + " (" + dos_path + ") is too long");
    return 1;
  }
  // A copy, so the shared screens_file keeps its own name. base and ext live unchanged to the end
  // of the function, which keeps the pointers taken from them good.
  FileSpec file = screens_file;
  file.base_name = base.c_str();
  file.extension = ext.c_str();

  ScreenDirectory directory;
  // Success is the exact byte count; a short read counts as a failure just like an error.
  if (read_screen_directory_in(file, directory) != static_cast<int>(sizeof directory)) {
    note("cannot read the screens directory of " + host_path);
    return 1;
  }
  if (command == "list") {
    for (int n = 0; n < kScreenCount; ++n) {
      ScreenRecord record;
      if (read_screen_in(file, static_cast<uint16_t>(n), record) != static_cast<int>(sizeof record)) {
        note("cannot read screen " + std::string(1, static_cast<char>('A' + n)) + " of " + host_path);
        return 1;
      }
      std::string d = description_of(directory, n);
      // Measured on the CP437 bytes, one to a column. The UTF-8 text that is printed may have more
      // bytes, and a width in printf would count those.
      std::string padding(kDescriptionSize - d.size(), ' ');
      std::printf("%c  %s%s  %s\n", 'A' + n, from_cp437(d).c_str(), padding.c_str(),
                  holds_screen(record) ? "screen" : "empty");
    }
    return 0;
  }
  const char letter = static_cast<char>('A' + slot);
  ScreenRecord record;
  if (command == "export") {
    if (read_screen_in(file, static_cast<uint16_t>(slot), record) != static_cast<int>(sizeof record)) {
      note(std::string("cannot read screen ") + letter + " of " + host_path);
      return 1;
    }
    std::string bytes;
    if (png) {
      ConsoleFont font;
      if (auto problem = load_console_font(font_path, font)) {
        note(*problem);
        return 1;
      }
      if (auto problem = write_cells_png(screen_cells(record), kArtRows, font, bytes)) {
        note(*problem);
        return 1;
      }
    } else if (xbin) {
      bytes = export_xbin(record);
    } else {
      AnsiExport out = export_ansi(record, {description_of(directory, slot), "", "", today()});
      // Not a failure: the user is told which characters are lost, and the export goes on. The
      // note goes to standard error, so it does not mix with art written to standard output.
      if (!out.unwritable_cells.empty()) {
        std::string cells;
        for (int cell : out.unwritable_cells) {
          char text[80];
          // Cells are numbered row by row from 0, rows and columns shown from 1: with 80 columns,
          // cell 165 is row 3, column 6. The low byte of a cell is its character.
          std::snprintf(text, sizeof text, "%s row %d column %d (%02Xh)", cells.empty() ? "" : ",",
                        cell / kArtColumns + 1, cell % kArtColumns + 1, record.cells[cell] & 0xFF);
          cells += text;
        }
        note(std::string("screen ") + letter + ": ANSI cannot hold the characters of" + cells +
             "; they are written as blanks (XBin keeps them)");
      }
      bytes = std::move(out.bytes);
    }
    std::string problem = write_whole_file(art_path, bytes);
    if (!problem.empty()) {
      note(problem);
      return 1;
    }
    return 0;
  }
  std::string bytes;
  std::string problem = read_whole_file(art_path, bytes);
  if (!problem.empty()) {
    note(problem);
    return 1;
  }
  // The art is converted in full before the directory or the screens file is changed, so a bad
  // file costs nothing.
  ArtImport in = xbin ? import_xbin(bytes) : import_ansi(bytes);
  if (!in.ok) {
    note(art_path + ": " + in.error);
    return 1;
  }
  // A given description comes first, even an empty one, then the title in the art, then the file's
  // name without its directories. The title is taken as it is; the other two come from the host as
  // UTF-8 and are converted.
  std::string text;
  if (has_description) {
    text = to_cp437(description);
  } else if (!in.title.empty()) {
    text = in.title;
  } else {
    size_t slash = art_path.find_last_of('/');
    text = to_cp437(art_path.substr(slash == std::string::npos ? 0 : slash + 1));
  }
  // Cuts or fills with blanks to the exact size of the field, which gets no terminating zero. It
  // follows the conversion, so the cut counts CP437 characters and cannot split one.
  text.resize(kDescriptionSize, ' ');
  std::memcpy(directory.description[slot], text.data(), kDescriptionSize);
  // The directory read at the start goes back with only this slot's description changed, together
  // with the new screen, so the two stay in step.
  if (save_screen_in(file, static_cast<uint16_t>(slot), directory, in.record) != static_cast<int>(sizeof in.record)) {
    note(std::string("cannot write screen ") + letter + " into " + host_path + ": " +
         replace_failure(host_path, base, ext) + "; the file is unchanged");
    return 1;
  }
  return 0;
}

}  // namespace vx::screens_tool
