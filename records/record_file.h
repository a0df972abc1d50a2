// Record files: a fixed-size header followed by fixed-size records, every
// byte stored on disk as the bitwise complement of the byte in memory.
//
// Each operation builds the file's path (make_record_path) from the
// program's own drive and directory, opens the file, does its work and closes it
// again; no file stays open between calls. Results are the byte counts of
// the work done, -1 on failure; nothing is shown on the screen here.
//
// Writes keep the data safe:
// - write_header replaces the file as a whole: a temporary file in the same
//   directory is written, flushed and renamed over the old one, so a failure
//   at any moment leaves the old file or the new one.
// - append_records and write_records_at write the records first, at the
//   slot they belong to, flush them, and only then write the header. A log
//   whose header carries a record count (`count_offset`) finds the slot from
//   that count, so after a failure or a crash the header still counts
//   exactly the records stored, and the next append reuses the slot.
// - replace_records_at and replace_record_file build the whole new file
//   under the temporary name and rename it over the old one: a failure or a
//   cut at any moment leaves the old file whole.
// - The caller's header and record buffers come back in plain form on every
//   path.
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace vx {

struct FileSpec {
  const char* base_name;        // at most 8 characters, e.g. "VIGILOX"
  const char* extension;        // without the dot, e.g. "001", "SCR"
  uint16_t header_size;         // bytes of the header at the start of the file
  uint16_t record_size;         // bytes of one record (0: only a header)
  uint16_t records_per_read;    // records one read_records call reads
  uint16_t records_per_append;  // records one append / write_records_at writes
  // Offset in the header of its 16-bit record count (little-endian), or -1
  // when the header has none. append_records writes its records at slot
  // record_count - records_per_append; without one, at the end of the
  // records the file holds.
  int16_t count_offset = -1;
};

constexpr int kRecordPathSize = 128;

struct RecordFileState {
  // Handle of the record file open at the moment; -1 when none is open or
  // the last open failed.
  int record_file_handle = -1;
  // The file held open with its lock (hold_record_file), or -1.
  int held_file_handle = -1;
  // The drive ("C:") and directory (with its trailing backslash) of the
  // program's own file; record files live there.
  char program_drive[pc::kMaxDrive] = {};
  char program_directory[pc::kMaxDirectory] = {};
  // False after set_program_path met a directory that did not fit: record
  // files are then not reachable rather than looked for in a cut-off path.
  bool program_path_usable = true;
  // The DOS error (dos_last_error) of the call that made the last
  // replace_record_file or replace_records_at fail, kept past the clean-up
  // after it; 0 after a success.
  uint16_t replace_error = 0;
};
extern RecordFileState record_file_state;

// The full path of a record file; `text` is empty when the path could not
// be made.
struct RecordPath {
  char text[kRecordPathSize] = {};
  bool made = false;
  explicit operator bool() const { return made; }
};

// Start-up: splits the program's own DOS path (argv[0]) into program_drive
// and program_directory. A path whose drive or directory does not fit
// leaves both empty, makes every record operation fail (-1) instead of
// working in a cut-off directory, and returns false.
bool set_program_path(const char* program_path);

// The path of `desc`'s file; not made (its text empty) when it does not fit
// or the description has no name.
RecordPath make_record_path(const FileSpec& desc);

// Complements buffer[0 .. count-1] in place.
void invert_bytes(void* buffer, uint16_t count);

// header_size on success; -1 when the file is missing, unreadable or
// shorter than the header (the buffer then holds what was read, as stored).
int read_header(const FileSpec& desc, void* buffer);
// Replaces the file by one that holds only this header: header_size or -1.
int write_header(const FileSpec& desc, void* buffer);
// Reads records_per_read records from record `index`: the bytes read (fewer
// near the end of the file, 0 behind it) or -1. Only the bytes read are
// changed in the buffer; the bytes behind the result hold no record.
int read_records(const FileSpec& desc, void* buffer, uint16_t index);
// Adds records_per_append records at the slot the header's record count
// gives (the count already includes them), then writes the header. Creates
// the file when it is missing. Bytes of records written, or -1.
int append_records(const FileSpec& desc, void* header, void* records);
// Writes records_per_append records at record `index` (replacing them, or
// extending the file), then the header. Creates the file when missing.
int write_records_at(const FileSpec& desc, void* header, void* records, uint16_t index);

// write_records_at in its safe form for files small enough to copy: the
// file (which must be writable) is copied whole into a temporary file, the
// header and the records at `index` are written over the copy (extending
// it when needed), and the copy is flushed and renamed over the old file.
// A missing file is created. Bytes of records written, or -1 with the old
// file as it was.
int replace_records_at(const FileSpec& desc, void* header, void* records, uint16_t index);

// Builds a new version of desc's file under its temporary name: `fill`
// writes the content through the open handle and says whether it all went
// out; the file is then flushed, closed and renamed over the old one. On
// any failure the temporary file is removed, the old file stays as it was
// and the result is false.
bool replace_record_file(const FileSpec& desc, bool (*fill)(int handle, void* context),
                         void* context);
// Writes count bytes of buffer complemented (the buffer comes back plain):
// whether all of them were written.
bool write_complemented(int handle, void* buffer, uint16_t count);

// A file that tells a live owner from a crashed one (the guard's running
// copy): its writer holds it open with its lock taken for as long as it
// runs; a crash or any end gives the lock back.
// Opens `desc`'s file and takes its lock, giving up an earlier hold first;
// false when that fails (nothing is held then).
bool hold_record_file(const FileSpec& desc);
// Closes the held file, when one is held.
void release_record_file();
// Whether another live program holds `desc`'s file (false when it is
// missing, held by no one, or held by this program).
bool record_file_held_elsewhere(const FileSpec& desc);

// For its lifetime, record files are looked for in the directory of
// `program_path` (as set_program_path takes it: "C:\\DIR\\" or a file in
// it) instead of the program's own; the program's directory comes back at
// the end. `usable` is false when the path does not fit (every record
// operation then fails).
class RecordDirectoryScope {
 public:
  explicit RecordDirectoryScope(const char* program_path);
  ~RecordDirectoryScope();
  RecordDirectoryScope(const RecordDirectoryScope&) = delete;
  RecordDirectoryScope& operator=(const RecordDirectoryScope&) = delete;
  bool usable = false;

 private:
  RecordFileState saved_;
};

// No program path, no open record file, nothing held (start-up state; a
// handle of an earlier machine means nothing here).
inline void reset_record_file_state() { record_file_state = {}; }

}  // namespace vx
