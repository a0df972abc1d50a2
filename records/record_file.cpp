// Record files stored complemented on disk (see record_file.h).
#include "records/record_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vx {

RecordFileState record_file_state;

namespace {

// Largest file position a seek can name.
constexpr int64_t kMaxPosition = INT32_MAX;
// Largest single read or write.
constexpr uint32_t kMaxTransfer = 0xFFFF;
// What one read of a file being copied moves.
constexpr uint16_t kCopyChunk = 0x4000;

// Complements a buffer for as long as the guard lives, so the caller gets
// its plain bytes back on every way out of a block.
class Complemented {
 public:
  Complemented(void* buffer, uint16_t count) : buffer_(buffer), count_(count) {
    invert_bytes(buffer_, count_);
  }
  ~Complemented() { invert_bytes(buffer_, count_); }
  Complemented(const Complemented&) = delete;
  Complemented& operator=(const Complemented&) = delete;

 private:
  void* buffer_;
  uint16_t count_;
};

// The path of desc's file, or with `temporary` the path of the file that a
// new version is built in before it takes the real one's place: same
// directory and base name, the extension's first character replaced by
// '$' ('~' when it already is one), e.g. VIGILOX.001 -> VIGILOX.$01.
bool build_path(char* out, const FileSpec& desc, bool temporary) {
  out[0] = '\0';
  const RecordFileState& s = record_file_state;
  if (!s.program_path_usable || !desc.base_name || !desc.extension) return false;
  const char* extension = desc.extension;
  char changed[pc::kMaxExtension];
  if (temporary) {
    size_t length = std::strlen(desc.extension);
    if (length + 1 > sizeof changed) return false;
    std::memcpy(changed, desc.extension, length + 1);
    changed[0] = changed[0] == '$' ? '~' : '$';
    if (length == 0) changed[1] = '\0';
    extension = changed;
  }
  if (!pc::make_path(out, s.program_drive, s.program_directory, desc.base_name, extension)) {
    out[0] = '\0';
    return false;
  }
  return true;
}

int close_record_file() {
  int result = pc::dos_close(record_file_state.record_file_handle);
  record_file_state.record_file_handle = -1;
  return result;
}

bool write_exactly(int handle, const void* buffer, uint16_t count) {
  return pc::dos_write(handle, buffer, count) == count;
}

bool seek_to(int handle, int64_t position) {
  if (position < 0 || position > kMaxPosition) return false;
  return pc::dos_seek(handle, static_cast<int32_t>(position), pc::kSeekSet) == position;
}

// Bytes one write of records moves, or -1 when that is more than a single
// call can move.
int32_t append_length(const FileSpec& desc) {
  uint32_t length = uint32_t{desc.records_per_append} * desc.record_size;
  return length > kMaxTransfer ? -1 : static_cast<int32_t>(length);
}

// The records at `slot` (-1: behind the whole records the file holds),
// flushed, then the header at position 0, flushed.
bool write_records_then_header(int handle, const FileSpec& desc, void* header, void* records,
                               int64_t slot, uint16_t length) {
  if (slot < 0) {
    int32_t end = pc::dos_seek(handle, 0, pc::kSeekEnd);
    if (end < 0) return false;
    int64_t body = int64_t{end} - desc.header_size;
    slot = (desc.record_size == 0 || body <= 0) ? 0 : body / desc.record_size;
  }
  int64_t position = desc.header_size + slot * desc.record_size;
  if (position + length > kMaxPosition + 1) return false;
  if (!seek_to(handle, position)) return false;
  {
    Complemented plain_again(records, length);
    if (!write_exactly(handle, records, length)) return false;
  }
  if (pc::dos_commit(handle) != 0) return false;
  if (!seek_to(handle, 0)) return false;
  {
    Complemented plain_again(header, desc.header_size);
    if (!write_exactly(handle, header, desc.header_size)) return false;
  }
  return pc::dos_commit(handle) == 0;
}

// Takes the file's lock while another program (a second guard in the same
// directory) holds it, waiting a tick at a time for about two seconds.
bool lock_file(int handle) {
  constexpr int kLockTicks = 36;
  for (int tick = 0; tick < kLockTicks; ++tick) {
    if (pc::dos_lock(handle, true) == 0) return true;
    if (pc::dos_last_error() != pc::kDosLockViolation) return false;
    const uint32_t start = pc::bios_get_tick_count(nullptr);
    while (pc::bios_get_tick_count(nullptr) == start) {
    }
  }
  return false;
}

uint16_t count_in(const uint8_t* header, int16_t offset) {
  return static_cast<uint16_t>(header[offset] | (header[offset + 1] << 8));
}

// Under the lock, the record count of the header on disk rules: records
// another program appended since the caller read its header keep their
// slots. An append goes behind them (`slot` and the caller's count move
// on), except that records equal to the caller's at the last slot are its
// own earlier try, whose slot is used again; other writes keep the larger
// count.
void follow_disk_count(int handle, const FileSpec& desc, void* header, const void* records,
                       int64_t& slot, bool append) {
  if (desc.count_offset < 0 || desc.count_offset + 2 > desc.header_size) return;
  const int32_t length = append_length(desc);
  std::vector<uint8_t> disk(std::max<size_t>(desc.header_size, length < 0 ? 0 : length));
  if (!seek_to(handle, 0) ||
      pc::dos_read(handle, disk.data(), desc.header_size) != desc.header_size) {
    return;
  }
  invert_bytes(disk.data(), desc.header_size);
  const uint16_t on_disk = count_in(disk.data(), desc.count_offset);
  uint16_t count = count_in(static_cast<const uint8_t*>(header), desc.count_offset);
  if (append) {
    if (on_disk > UINT16_MAX - desc.records_per_append || length < 0) return;
    int64_t at = on_disk;
    if (on_disk >= desc.records_per_append) {
      const int64_t last = on_disk - desc.records_per_append;
      const auto n = static_cast<uint16_t>(length);
      if (seek_to(handle, desc.header_size + last * desc.record_size) &&
          pc::dos_read(handle, disk.data(), n) == n) {
        invert_bytes(disk.data(), n);
        if (std::memcmp(disk.data(), records, n) == 0) at = last;
      }
    }
    slot = at;
    count = static_cast<uint16_t>(at + desc.records_per_append);
  } else if (on_disk > count) {
    count = on_disk;
  }
  auto* mine = static_cast<uint8_t*>(header) + desc.count_offset;
  mine[0] = static_cast<uint8_t>(count & 0xFF);
  mine[1] = static_cast<uint8_t>(count >> 8);
}

int put_records(const FileSpec& desc, void* header, void* records, int64_t slot, bool append) {
  record_file_state.record_file_handle = -1;
  int32_t length = append_length(desc);
  if (length < 0 || (!header && desc.header_size) || (!records && length)) return -1;
  const RecordPath path = make_record_path(desc);
  if (!path) return -1;

  // A second try when another program created the file at the same moment.
  for (int attempt = 0; attempt < 2; ++attempt) {
    char temporary[pc::kMaxPath];
    bool fresh = false;
    int handle = pc::dos_open(path.text, pc::kOpenReadWrite);
    if (handle < 0) {
      // Only a file that is not there is created; any other failure to open
      // an existing log must not truncate it. The new file is built under a
      // temporary name and renamed into place once it is whole and flushed.
      if (pc::dos_last_error() != pc::kDosFileNotFound) return -1;
      if (!build_path(temporary, desc, true)) return -1;
      handle = pc::dos_create(temporary, 0);
      if (handle < 0) return -1;
      fresh = true;
    }
    record_file_state.record_file_handle = handle;
    // The lock is held from reading the header on disk to writing it, so
    // each append of two guards in one directory gets its own slot.
    bool ok = lock_file(handle);
    if (ok && !fresh) follow_disk_count(handle, desc, header, records, slot, append);
    ok = ok && write_records_then_header(handle, desc, header, records, slot,
                                         static_cast<uint16_t>(length));
    pc::dos_lock(handle, false);  // given back even when the close fails
    ok = close_record_file() == 0 && ok;
    if (!fresh) return ok ? length : -1;
    if (ok && pc::dos_rename(temporary, path.text) == 0) return length;
    pc::dos_delete(temporary);
    uint16_t attributes = 0;
    if (!ok || pc::dos_get_attributes(path.text, &attributes) != 0) return -1;
  }
  return -1;
}

}  // namespace

bool set_program_path(const char* program_path) {
  RecordFileState& s = record_file_state;
  s.program_drive[0] = '\0';
  s.program_directory[0] = '\0';
  const char* path = program_path ? program_path : "";
  size_t drive_length = (path[0] && path[1] == ':') ? 2 : 0;
  const char* last_separator = nullptr;
  for (const char* p = path + drive_length; *p; ++p) {
    if (*p == '\\' || *p == '/') last_separator = p;
  }
  size_t directory_length =
      last_separator ? static_cast<size_t>(last_separator + 1 - (path + drive_length)) : 0;
  s.program_path_usable = directory_length < static_cast<size_t>(pc::kMaxDirectory);
  if (!s.program_path_usable) return false;
  pc::split_path(path, s.program_drive, s.program_directory, nullptr, nullptr);
  return true;
}

RecordDirectoryScope::RecordDirectoryScope(const char* program_path) : saved_(record_file_state) {
  usable = set_program_path(program_path);
}

RecordDirectoryScope::~RecordDirectoryScope() {
  RecordFileState& s = record_file_state;
  std::memcpy(s.program_drive, saved_.program_drive, sizeof s.program_drive);
  std::memcpy(s.program_directory, saved_.program_directory, sizeof s.program_directory);
  s.program_path_usable = saved_.program_path_usable;
}

RecordPath make_record_path(const FileSpec& desc) {
  RecordPath path;
  path.made = build_path(path.text, desc, false);
  return path;
}

void invert_bytes(void* buffer, uint16_t count) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  for (uint16_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(~bytes[i]);
}

int read_header(const FileSpec& desc, void* buffer) {
  // Read into a scratch copy: a short or failed read leaves the caller's
  // buffer (often its live settings) as it was.
  record_file_state.record_file_handle = -1;
  if (!buffer && desc.header_size) return -1;
  const RecordPath path = make_record_path(desc);
  if (!path) return -1;
  int handle = pc::dos_open(path.text, pc::kOpenRead);
  if (handle < 0) return -1;
  record_file_state.record_file_handle = handle;
  std::vector<uint8_t> scratch(desc.header_size);
  int got = pc::dos_read(handle, scratch.data(), desc.header_size);
  close_record_file();  // a failed close does not spoil what was read
  if (got != desc.header_size) return -1;
  invert_bytes(scratch.data(), desc.header_size);
  if (desc.header_size) std::memcpy(buffer, scratch.data(), desc.header_size);
  return desc.header_size;
}

int write_header(const FileSpec& desc, void* buffer) {
  if (!buffer && desc.header_size) return -1;
  struct Header {
    void* buffer;
    uint16_t size;
  } header{buffer, desc.header_size};
  auto fill = [](int handle, void* context) {
    auto* h = static_cast<Header*>(context);
    return write_complemented(handle, h->buffer, h->size);
  };
  return replace_record_file(desc, fill, &header) ? desc.header_size : -1;
}

bool write_complemented(int handle, void* buffer, uint16_t count) {
  Complemented plain_again(buffer, count);
  return write_exactly(handle, buffer, count);
}

bool replace_record_file(const FileSpec& desc, bool (*fill)(int handle, void* context),
                         void* context) {
  record_file_state.record_file_handle = -1;
  uint16_t& error = record_file_state.replace_error;
  error = pc::kDosInvalidFunction;
  char temporary[pc::kMaxPath];
  const RecordPath path = make_record_path(desc);
  if (!fill || !path || !build_path(temporary, desc, true)) return false;
  int handle = pc::dos_create(temporary, 0);
  if (handle < 0) {
    error = pc::dos_last_error();
    return false;
  }
  record_file_state.record_file_handle = handle;
  bool ok = fill(handle, context);
  ok = ok && pc::dos_commit(handle) == 0;
  error = pc::dos_last_error();
  ok = close_record_file() == 0 && ok;
  if (ok) {
    if (pc::dos_replace_file(temporary, path.text) == 0) {
      error = pc::kDosOk;
      return true;
    }
    error = pc::dos_last_error();
  } else if (error == pc::kDosOk) {
    // Every call succeeded, one wrote short: DOS's way of saying the disk
    // is full.
    error = pc::dos_last_error() == pc::kDosOk ? pc::kDosDiskFull : pc::dos_last_error();
  }
  pc::dos_delete(temporary);
  return false;
}

int replace_records_at(const FileSpec& desc, void* header, void* records, uint16_t index) {
  struct Patch {
    const FileSpec& desc;
    void* header;
    void* records;
    uint16_t length;
    int64_t position;
    int source;
  };
  const int32_t length = append_length(desc);
  const int64_t position = desc.header_size + int64_t{index} * desc.record_size;
  if (length < 0 || (!header && desc.header_size) || (!records && length)) return -1;
  if (position + length > kMaxPosition + 1) return -1;
  const RecordPath path = make_record_path(desc);
  if (!path) return -1;
  // The old file is opened for writing, as an update in place would, so a
  // read-only file is refused rather than replaced.
  int source = pc::dos_open(path.text, pc::kOpenReadWrite);
  if (source < 0 && pc::dos_last_error() != pc::kDosFileNotFound) {
    record_file_state.replace_error = pc::dos_last_error();
    return -1;
  }
  Patch patch{desc, header, records, static_cast<uint16_t>(length), position, source};
  auto fill = [](int handle, void* context) {
    auto* p = static_cast<Patch*>(context);
    if (p->source >= 0) {
      std::vector<uint8_t> chunk(kCopyChunk);
      for (;;) {
        const int got = pc::dos_read(p->source, chunk.data(), kCopyChunk);
        if (got < 0) return false;
        if (got == 0) break;
        if (!write_exactly(handle, chunk.data(), static_cast<uint16_t>(got))) return false;
      }
    }
    return seek_to(handle, 0) && write_complemented(handle, p->header, p->desc.header_size) &&
           seek_to(handle, p->position) && write_complemented(handle, p->records, p->length);
  };
  const bool ok = replace_record_file(desc, fill, &patch);
  if (source >= 0) pc::dos_close(source);
  return ok ? length : -1;
}

int read_records(const FileSpec& desc, void* buffer, uint16_t index) {
  record_file_state.record_file_handle = -1;
  uint32_t length = uint32_t{desc.records_per_read} * desc.record_size;
  int64_t position = desc.header_size + int64_t{index} * desc.record_size;
  if (length > kMaxTransfer || position > kMaxPosition || (!buffer && length)) return -1;
  const RecordPath path = make_record_path(desc);
  if (!path) return -1;
  int handle = pc::dos_open(path.text, pc::kOpenRead);
  if (handle < 0) return -1;
  record_file_state.record_file_handle = handle;
  int got = -1;
  if (seek_to(handle, position)) got = pc::dos_read(handle, buffer, static_cast<uint16_t>(length));
  close_record_file();  // a failed close does not spoil what was read
  if (got < 0) return -1;
  if (static_cast<uint32_t>(got) > length) got = static_cast<int>(length);
  // Only the bytes that came from the file are turned back; the rest of
  // the buffer keeps what the caller had in it.
  invert_bytes(buffer, static_cast<uint16_t>(got));
  return got;
}

int append_records(const FileSpec& desc, void* header, void* records) {
  int64_t slot = -1;
  if (desc.count_offset >= 0) {
    if (!header || desc.count_offset + 2 > desc.header_size) return -1;
    const auto* bytes = static_cast<const uint8_t*>(header) + desc.count_offset;
    int64_t count = bytes[0] | (bytes[1] << 8);
    // The caller has counted the new records already.
    if (count < desc.records_per_append) return -1;
    slot = count - desc.records_per_append;
  }
  return put_records(desc, header, records, slot, true);
}

int write_records_at(const FileSpec& desc, void* header, void* records, uint16_t index) {
  return put_records(desc, header, records, index, false);
}

bool hold_record_file(const FileSpec& desc) {
  release_record_file();
  const RecordPath path = make_record_path(desc);
  if (!path) return false;
  int handle = pc::dos_open(path.text, pc::kOpenRead);
  if (handle < 0) return false;
  if (pc::dos_lock(handle, true) != 0) {
    pc::dos_close(handle);
    return false;
  }
  record_file_state.held_file_handle = handle;
  return true;
}

void release_record_file() {
  int& held = record_file_state.held_file_handle;
  if (held < 0) return;
  pc::dos_lock(held, false);
  pc::dos_close(held);
  held = -1;
}

bool record_file_held_elsewhere(const FileSpec& desc) {
  if (record_file_state.held_file_handle >= 0) return false;
  const RecordPath path = make_record_path(desc);
  if (!path) return false;
  int handle = pc::dos_open(path.text, pc::kOpenRead);
  if (handle < 0) return false;
  const bool held = pc::dos_lock(handle, true) != 0 && pc::dos_last_error() == pc::kDosLockViolation;
  pc::dos_lock(handle, false);
  pc::dos_close(handle);
  return held;
}

}  // namespace vx
