/*
 * Runs the program lines of the batch file one after another, without a shell. boot_main reads the
 * text into memory first, cuts it with batch_lines and tries each line with parse_program_line; a
 * line that passes goes to dos_exec, the others are skipped. An unreadable file ends the run with
 * 0, while a program that does not start is noted, makes the result 1 and leaves the later lines
 * to run.
 */
#include "programs/vxboot/boot.h"

#include <cstring>

#include "pc/pc.h"
#include "pc/term/batch_host.h"

namespace vx::boot {

namespace {

// More than any batch file a user writes; the rest is not read.
constexpr size_t kMostRead = 1 << 20;
constexpr uint16_t kChunk = 16384;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && is_blank(line[at])) ++at;
    const size_t start = at;
    while (at < line.size() && !is_blank(line[at])) ++at;
    if (at > start) words.push_back(line.substr(start, at - start));
  }
  return words;
}

bool ends_with_program_extension(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return tail == ".EXE" || tail == ".COM";
}

// The size is tested before each read, so short reads can carry the text past kMostRead by less
// than one chunk. Stopping at the limit leaves the last positive count in got and still succeeds;
// only a negative count, a failed read, gives false.
bool read_batch_file(std::string* text) {
  const int handle = pc::dos_open(kBatchFile, pc::kOpenRead);
  if (handle == -1) return false;
  char buffer[kChunk];
  int got = 0;
  while (text->size() < kMostRead && (got = pc::dos_read(handle, buffer, kChunk)) > 0) {
    text->append(buffer, static_cast<size_t>(got));
  }
  pc::dos_close(handle);
  return got >= 0;
}

}  // namespace

bool parse_program_line(const std::string& line, ProgramLine* out) {
  // Tested on the whole line before it is split, so a redirection is never handed to the program
  // as an argument.
  if (line.find_first_of("|<>") != std::string::npos) return false;
  std::vector<std::string> words = words_of(line);
  if (words.empty()) return false;
  const std::string& program = words[0];
  const char drive = program[0];
  const bool lettered = (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
  // The shortest name that can pass is C:\A.EXE, 8 characters. The size test stands first so that
  // program[1] and program[2] exist when they are read.
  if (program.size() < 8 || !lettered || program[1] != ':' || program[2] != '\\') return false;
  if (program.size() >= static_cast<size_t>(pc::kMaxPath) || !ends_with_program_extension(program)) return false;
  out->program = program;
  out->args.assign(words.begin() + 1, words.end());
  return true;
}

std::vector<std::string> batch_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find_first_of("\r\n", at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
    // CR LF counts as one line end: in "A\r\nB" the CR is at 1, at becomes 2, finds the LF and
    // moves to 3.
    if (text[end] == '\r' && at < text.size() && text[at] == '\n') ++at;
  }
  return lines;
}

int boot_main(int argc, char** argv) {
  const bool verbose = argc > 1 && argv[1] && std::strcmp(argv[1], "-v") == 0;
  std::string text;
  if (!read_batch_file(&text)) {
    if (verbose) pc::batch_note(std::string("no ") + kBatchFile + " to run");
    return 0;
  }
  int result = 0;
  for (const std::string& line : batch_lines(text)) {
    ProgramLine program;
    if (!parse_program_line(line, &program)) {
      if (verbose) pc::batch_note("skipped: " + line);
      continue;
    }
    std::vector<const char*> args{program.program.c_str()};
    for (const std::string& a : program.args) args.push_back(a.c_str());
    args.push_back(nullptr);
    const int error = pc::dos_exec(program.program.c_str(), args.data());
    if (error != 0) {
      pc::batch_note("cannot start " + program.program + " (DOS error " + std::to_string(error) + ")");
      result = 1;
    }
  }
  return result;
}

}  // namespace vx::boot
