// Run-time facilities: path splitting and making, zero-filled allocation,
// the memory reserve.
#include <sys/mman.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "pc/faults.h"
#include "pc/machine.h"

namespace pc {

namespace {

// Copies [from, from + n) into out of `size` bytes, cut to fit.
void copy_part(char* out, size_t size, const char* from, size_t n) {
  if (!out) return;
  // One byte is kept for the terminator: a ten-character name going into the 9-byte name buffer is
  // cut to eight.
  if (n >= size) n = size - 1;
  std::memcpy(out, from, n);
  out[n] = '\0';
}

// The memory reserve: address space mapped without access, so it counts
// against the process's limit but uses no memory.
void* reserve_base = nullptr;
// Outlives reserve_base while run_with_reserve has the space unmapped, so the same size can be
// mapped again.
size_t reserve_size = 0;

void* map_reserve(size_t bytes) {
  void* p = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  // MAP_FAILED is not null; turning it into null lets a null reserve_base alone mean that there is
  // no reserve.
  return p == MAP_FAILED ? nullptr : p;
}

}  // namespace

bool reserve_memory(size_t bytes) {
  if (reserve_base) return true;
  reserve_base = map_reserve(bytes);
  reserve_size = reserve_base ? bytes : 0;
  return reserve_base != nullptr;
}

bool run_with_reserve(bool (*work)(void* context), void* context) {
  if (!reserve_base) return work(context);
  ::munmap(reserve_base, reserve_size);
  // Cleared before the work runs, so a nested run_with_reserve just calls its work instead of
  // unmapping the range twice.
  reserve_base = nullptr;
  const bool result = work(context);
  // Taken again; should the space have gone meanwhile, the next work runs
  // without a reserve.
  reserve_base = map_reserve(reserve_size);
  return result;
}

// "C:\DIR\FILE.EXT" gives "C:", "\DIR\", "FILE" and ".EXT".
void split_path(const char* path, char* drive, char* directory, char* name, char* extension) {
  if (!path) path = "";
  const char* p = path;
  // Testing p[0] first keeps an empty path from being read past its terminator.
  if (p[0] && p[1] == ':') {
    copy_part(drive, kMaxDrive, p, 2);
    p += 2;
  } else {
    copy_part(drive, kMaxDrive, p, 0);
  }
  const char* last_sep = nullptr;
  for (const char* q = p; *q; ++q) {
    if (*q == '\\' || *q == '/') last_sep = q;
  }
  const char* base = last_sep ? last_sep + 1 : p;
  copy_part(directory, kMaxDirectory, p, static_cast<size_t>(base - p));
  // The search starts after the last separator, so a dot in a directory name does not count; the
  // last dot wins, and "A.B.C" splits into "A.B" and ".C".
  const char* dot = std::strrchr(base, '.');
  size_t base_len = std::strlen(base);
  size_t name_len = dot ? static_cast<size_t>(dot - base) : base_len;
  copy_part(name, kMaxName, base, name_len);
  copy_part(extension, kMaxExtension, base + name_len, base_len - name_len);
}

bool make_path(char* out, const char* drive, const char* directory, const char* name,
               const char* extension) {
  size_t used = 0;
  bool fits = true;
  // Stops at 79 characters, leaving room for the terminator. Once full, later parts add nothing
  // and fits stays false.
  auto put = [&](const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      if (used + 1 >= static_cast<size_t>(kMaxPath)) {
        fits = false;
        break;
      }
      out[used++] = s[i];
    }
  };
  if (drive && drive[0]) {
    // Only the letter is taken, so "C" and "C:" both give "C:".
    put(drive, 1);
    put(":", 1);
  }
  if (directory && directory[0]) {
    size_t n = std::strlen(directory);
    put(directory, n);
    if (directory[n - 1] != '\\' && directory[n - 1] != '/') put("\\", 1);
  }
  if (name) put(name, std::strlen(name));
  if (extension && extension[0]) {
    if (extension[0] != '.') put(".", 1);
    put(extension, std::strlen(extension));
  }
  out[used] = '\0';
  return fits;
}

void* zero_alloc(size_t count, size_t size) {
  if (machine_installed()) {
    if (FaultInjector* f = machine().faults()) {
      if (f->check(DosOp::alloc)) return nullptr;
    }
  }
  void* block = std::calloc(count, size);
  // Only blocks that were really allocated are registered; zero_free takes them off again before
  // freeing.
  if (block && machine_installed()) machine().adopt_block(block);
  return block;
}

void zero_free(void* block) {
  if (block && machine_installed()) machine().release_block(block);
  std::free(block);
}

}  // namespace pc
