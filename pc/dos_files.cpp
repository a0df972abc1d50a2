// DOS file calls: handles, create, open, read, write, seek, commit, close,
// delete, attributes, rename, atomic replacement and file date and time.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "pc/dos_internal.h"
#include "pc/machine.h"

namespace pc {

namespace {

// Carries out the DOS file calls on host descriptors. A handle is an index into the files of
// DosState, where a negative fd marks a free slot: create and open fill a slot through install,
// calls by handle find it through file_of, and close empties it. Host operations whose failure
// should become a DOS or critical error run inside attempt, which is given the fault for that
// step; after a negative result the callers just return -1. A file time set by a program is
// remembered in the slot and written once more at close.
OpenFile* file_of(int handle) {
  // The range must be tested before the array is indexed. Handles below kFirstHandle have no
  // usable slot, so calls on them report an invalid handle.
  if (handle < kFirstHandle || handle >= kHandleSlots) return nullptr;
  OpenFile& f = dos_state().files[handle];
  return f.fd >= 0 ? &f : nullptr;
}

// Finds the lowest free slot without reserving it, so it gives the same answer until install fills
// that slot. Returns -1 when all are taken.
int free_handle() {
  DosState& s = dos_state();
  for (int h = kFirstHandle; h < kHandleSlots; ++h) {
    if (s.files[h].fd < 0) return h;
  }
  return -1;
}

bool is_program_name(const std::string& name) {
  // The last dot decides, so "A.B.EXE" counts as a program. Such files are created with execute
  // permission.
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot + 1);
  return strcasecmp(ext.c_str(), "EXE") == 0 || strcasecmp(ext.c_str(), "COM") == 0 ||
         strcasecmp(ext.c_str(), "BAT") == 0;
}

// Needs a free slot: callers must have checked free_handle before opening the host file, because
// the index is not tested here.
int install(int fd, uint8_t mode, int drive) {
  int h = free_handle();
  OpenFile& f = dos_state().files[h];
  // Clears whatever the previous file left in the slot, above all a remembered file time.
  f = OpenFile{};
  f.fd = fd;
  f.mode = mode;
  f.drive = drive;
  dos_state().last_error = kDosOk;
  return h;
}

// Looks at the owner's write bit alone, which stands for the DOS read-only attribute even if the
// process could write the file anyway.
bool read_only(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

// Sets the access time and the modification time to the same value. A failure is ignored.
void apply_time(const OpenFile& f) {
  struct timespec ts[2];
  ts[0].tv_sec = static_cast<time_t>(f.time_set_sec);
  ts[0].tv_nsec = 0;
  ts[1] = ts[0];
  futimens(f.fd, ts);
}

}  // namespace

int dos_create(const char* path, uint8_t attributes) {
  auto fault = begin_call(DosOp::create);
  // Tested before anything is opened, since the open below would already have emptied an existing
  // file.
  if (free_handle() < 0) return fail(kDosTooManyOpenFiles);
  if (attributes & (kAttrVolume | kAttrDirectory)) return fail(kDosAccessDenied);
  Resolved r;
  int tries = 0;
  if (!resolve_path(path, DosOp::create, &r, &tries)) return -1;
  if (r.is_root()) return fail(kDosAccessDenied);
  struct stat st;
  // A name that is a symbolic link is not created through: the link could
  // lead out of the drive (a create truncates and writes what it names).
  if (r.exists && lstat(r.host_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    return fail(kDosAccessDenied);
  }
  if (r.exists && stat(r.host_path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || read_only(st)) return fail(kDosAccessDenied);
  }
  mode_t mode = is_program_name(r.host_name) ? 0700 : 0600;
  // Turns 0600 into 0400 and 0700 into 0500. The descriptor of a newly created file is still
  // writable, as the mode applies to later opens.
  if (attributes & kAttrReadOnly) mode &= ~static_cast<mode_t>(0222);
  // Creating a new name changes the directory, so a refused permission there counts as a
  // write-protected disk; for an existing file it is plain "access denied".
  IoKind kind = r.exists ? IoKind::write : IoKind::dir_change;
  // O_NOFOLLOW covers a link put in place after the lstat above. O_NONBLOCK keeps the open from
  // waiting on something like a FIFO.
  long fd = attempt(fault, kind, r.drive, kDosPathNotFound, [&] {
    return static_cast<long>(::open(r.host_path.c_str(),
                                    O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, mode));
  }, tries);
  if (fd < 0) return -1;
  int ifd = static_cast<int>(fd);
  // Checks the file that was actually opened, since the name may have come to mean something else
  // after the earlier stat.
  if (fstat(ifd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(ifd);
    return fail(kDosAccessDenied);
  }
  // This also matters for an existing file, whose mode the open leaves alone.
  fchmod(ifd, mode);  // whatever the umask
  return install(ifd, kOpenReadWrite, r.drive);
}

int dos_open(const char* path, uint8_t mode) {
  auto fault = begin_call(DosOp::open);
  // The low three bits select the access; the higher bits of the mode are ignored.
  uint8_t access = mode & 7;
  if (access > kOpenReadWrite) return fail(kDosInvalidAccess);
  if (free_handle() < 0) return fail(kDosTooManyOpenFiles);
  Resolved r;
  int tries = 0;
  if (!resolve_path(path, DosOp::open, &r, &tries)) return -1;
  if (!r.exists) return fail(kDosFileNotFound);
  if (r.is_root()) return fail(kDosAccessDenied);
  struct stat st;
  // stat follows symbolic links, so a linked file can be opened although dos_create refuses one.
  if (stat(r.host_path.c_str(), &st) != 0) return fail(kDosFileNotFound);
  if (!S_ISREG(st.st_mode)) return fail(kDosAccessDenied);
  // Tested from the mode bits, because a privileged process would get past them in the host's own
  // check.
  if (access != kOpenRead && read_only(st)) return fail(kDosAccessDenied);
  int flags = access == kOpenRead ? O_RDONLY : access == kOpenWrite ? O_WRONLY : O_RDWR;
  long fd = attempt(fault, access == kOpenRead ? IoKind::read : IoKind::write, r.drive,
                    kDosFileNotFound, [&] {
                      return static_cast<long>(
                          ::open(r.host_path.c_str(), flags | O_CLOEXEC | O_NONBLOCK));
                    }, tries);
  if (fd < 0) return -1;
  int ifd = static_cast<int>(fd);
  if (fstat(ifd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(ifd);
    return fail(kDosAccessDenied);
  }
  return install(ifd, access, r.drive);
}

int dos_close(int handle) {
  auto fault = begin_call(DosOp::close);
  OpenFile* f = file_of(handle);
  if (!f) return fail(kDosInvalidHandle);
  // Must come before the close, while the descriptor is valid. Writes made after the program set
  // the time have moved it, and this puts it back.
  if (f->time_set) apply_time(*f);
  // Copied out because the slot is emptied before the descriptor is closed.
  int fd = f->fd;
  int drive = f->drive;
  *f = OpenFile{};
  // The handle is gone whatever close says; a retry cannot help.
  long r = attempt(fault, IoKind::write, drive, kDosInvalidHandle,
                   [&] { return static_cast<long>(::close(fd)); }, 3);
  if (r < 0) return -1;
  dos_state().last_error = kDosOk;
  return 0;
}

int dos_read(int handle, void* buffer, uint16_t count) {
  auto fault = begin_call(DosOp::read);
  OpenFile* f = file_of(handle);
  if (!f) return fail(kDosInvalidHandle);
  if (f->mode == kOpenWrite) return fail(kDosAccessDenied);
  if (!buffer && count) return fail(kDosInvalidFunction);
  size_t want = count;
  // A partial fault shortens the transfer instead of failing it. It is cleared so that attempt
  // does not also receive it.
  if (fault && fault->partial >= 0) {
    want = std::min<size_t>(want, static_cast<size_t>(fault->partial));
    fault.reset();
  }
  size_t done = 0;
  // The host may deliver less than asked for, so reading goes on until the count is met or the
  // file ends.
  while (done < want) {
    long r = attempt(fault, IoKind::read, f->drive, kDosFileNotFound, [&] {
      return static_cast<long>(::read(f->fd, static_cast<char*>(buffer) + done, want - done));
    });
    if (r < 0) {
      // An error after some data gives a short count; only a failure on the first piece fails the
      // call.
      if (done == 0) return -1;
      break;
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  // Clears the error that a failed later piece may have recorded.
  dos_state().last_error = kDosOk;
  return static_cast<int>(done);
}

int dos_write(int handle, const void* buffer, uint16_t count) {
  auto fault = begin_call(DosOp::write);
  OpenFile* f = file_of(handle);
  if (!f) return fail(kDosInvalidHandle);
  if (f->mode == kOpenRead) return fail(kDosAccessDenied);
  if (count == 0) {
    // Writing nothing cuts the file at the current position.
    long r = attempt(fault, IoKind::write, f->drive, kDosFileNotFound, [&] {
      // The position itself does not move, so the file now ends exactly there. If the position lay
      // beyond the end, the file grows to it instead.
      off_t pos = lseek(f->fd, 0, SEEK_CUR);
      if (pos < 0) return -1L;
      return static_cast<long>(ftruncate(f->fd, pos));
    });
    if (r < 0) return -1;
    dos_state().last_error = kDosOk;
    return 0;
  }
  if (!buffer) return fail(kDosInvalidFunction);
  size_t want = count;
  if (fault && fault->partial >= 0) {
    want = std::min<size_t>(want, static_cast<size_t>(fault->partial));
    fault.reset();
  }
  size_t done = 0;
  while (done < want) {
    long r;
    // Only the first piece goes through attempt. If 600 of 1000 bytes are written and the disk
    // then fills up, the call returns 600 with no error, and the handler is not asked.
    if (done > 0) {
      // A write that cannot complete returns the bytes it wrote.
      errno = 0;
      r = ::write(f->fd, static_cast<const char*>(buffer) + done, want - done);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
    } else {
      r = attempt(fault, IoKind::write, f->drive, kDosFileNotFound, [&] {
        return static_cast<long>(
            ::write(f->fd, static_cast<const char*>(buffer) + done, want - done));
      });
      if (r < 0) return -1;
      if (r == 0) break;
    }
    done += static_cast<size_t>(r);
  }
  dos_state().last_error = kDosOk;
  return static_cast<int>(done);
}

int32_t dos_seek(int handle, int32_t offset, uint8_t whence) {
  auto fault = begin_call(DosOp::seek);
  OpenFile* f = file_of(handle);
  if (!f) return fail(kDosInvalidHandle);
  if (whence > kSeekEnd) return fail(kDosInvalidFunction);
  int64_t base = 0;
  // Relative seeks are turned into an absolute target first, so repeating the host seek after a
  // retry lands in the same place.
  if (whence == kSeekCur) {
    off_t cur = lseek(f->fd, 0, SEEK_CUR);
    if (cur < 0) return fail(kDosInvalidHandle);
    base = cur;
  } else if (whence == kSeekEnd) {
    struct stat st;
    if (fstat(f->fd, &st) != 0) return fail(kDosInvalidHandle);
    base = st.st_size;
  }
  // The sum is formed in 64 bits so that it cannot wrap. In a file of 100 bytes, -150 from the end
  // gives -50 and is refused with the position unchanged, while +50 gives 150 and is allowed.
  int64_t target = base + offset;
  if (target < 0 || target > INT32_MAX) return fail(kDosInvalidFunction);
  long r = attempt(fault, IoKind::read, f->drive, kDosFileNotFound, [&] {
    return static_cast<long>(lseek(f->fd, static_cast<off_t>(target), SEEK_SET));
  });
  if (r < 0) return -1;
  dos_state().last_error = kDosOk;
  return static_cast<int32_t>(target);
}

int dos_commit(int handle) {
  auto fault = begin_call(DosOp::commit);
  OpenFile* f = file_of(handle);
  if (!f) return fail(kDosInvalidHandle);
  long r = attempt(fault, IoKind::write, f->drive, kDosFileNotFound,
                   [&] { return static_cast<long>(fsync(f->fd)); });
  if (r < 0) return -1;
  dos_state().last_error = kDosOk;
  return 0;
}

// Takes or releases an exclusive lock on the whole file. It never waits: a lock held through
// another handle is reported at once as a lock violation.
int dos_lock(int handle, bool lock) {
  OpenFile* f = file_of(handle);
  if (!f) return fail(kDosInvalidHandle);
  // flock: per open file, so two handles conflict even in one process.
  while (::flock(f->fd, lock ? LOCK_EX | LOCK_NB : LOCK_UN) != 0) {
    if (errno == EINTR) continue;
    return fail(errno == EWOULDBLOCK ? kDosLockViolation : kDosInvalidFunction);
  }
  dos_state().last_error = kDosOk;
  return 0;
}

int dos_delete(const char* path) {
  auto fault = begin_call(DosOp::delete_file);
  Resolved r;
  int tries = 0;
  if (!resolve_path(path, DosOp::delete_file, &r, &tries)) return -1;
  if (!r.exists) return fail(kDosFileNotFound);
  if (r.is_root()) return fail(kDosAccessDenied);
  struct stat st;
  // lstat looks at the name itself, so a symbolic link is removed and the file it points to stays.
  if (lstat(r.host_path.c_str(), &st) != 0) return fail(kDosFileNotFound);
  // The read-only test is needed because unlink depends on the permissions of the directory, not
  // on those of the file.
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && read_only(st))) {
    return fail(kDosAccessDenied);
  }
  long rc = attempt(fault, IoKind::dir_change, r.drive, kDosFileNotFound,
                    [&] { return static_cast<long>(::unlink(r.host_path.c_str())); }, tries);
  if (rc < 0) return -1;
  dos_state().last_error = kDosOk;
  return 0;
}

int dos_get_attributes(const char* path, uint16_t* attributes) {
  auto fault = begin_call(DosOp::attributes);
  Resolved r;
  int tries = 0;
  if (!resolve_path(path, DosOp::attributes, &r, &tries)) return -1;
  if (!r.exists) return fail(kDosFileNotFound);
  struct stat st;
  long rc = attempt(fault, IoKind::read, r.drive, kDosFileNotFound,
                    [&] { return static_cast<long>(::stat(r.host_path.c_str(), &st)); }, tries);
  if (rc < 0) return -1;
  uint16_t a = 0;
  // A directory gets neither the archive nor the read-only bit.
  if (S_ISDIR(st.st_mode)) {
    a |= kAttrDirectory;
  } else {
    a |= kAttrArchive;
    if (read_only(st)) a |= kAttrReadOnly;
  }
  // A leading dot in the host name, not in the DOS name, marks the file as hidden.
  if (!r.host_name.empty() && r.host_name[0] == '.') a |= kAttrHidden;
  if (attributes) *attributes = a;
  dos_state().last_error = kDosOk;
  return 0;
}

namespace {

// The source (which must exist) and the target of a rename on one drive;
// false with the error set when either cannot take part.
bool resolve_rename(const char* from, const char* to, Resolved* a, Resolved* b, int* tries) {
  // The source is settled first, so when both names are bad the error is about the source. If
  // resolving fails, the error has already been set.
  if (!resolve_path(from, DosOp::rename, a, tries)) return false;
  uint16_t error = kDosOk;
  if (!a->exists) {
    error = kDosFileNotFound;
  } else if (!resolve_path(to, DosOp::rename, b, tries)) {
    return false;
  } else if (a->is_root() || b->is_root()) {
    error = kDosAccessDenied;
  } else if (a->drive != b->drive) {
    error = kDosNotSameDevice;
  }
  if (error == kDosOk) return true;
  fail(error);
  return false;
}

}  // namespace

int dos_rename(const char* from, const char* to) {
  auto fault = begin_call(DosOp::rename);
  Resolved a, b;
  int tries = 0;
  if (!resolve_rename(from, to, &a, &b, &tries)) return -1;
  if (b.exists) return fail(kDosAccessDenied);
  long rc = attempt(fault, IoKind::dir_change, a.drive, kDosFileNotFound, [&] {
    // RENAME_NOREPLACE makes the host refuse a target that has appeared since the check above; a
    // plain rename would overwrite it.
    int r = renameat2(AT_FDCWD, a.host_path.c_str(), AT_FDCWD, b.host_path.c_str(),
                      RENAME_NOREPLACE);
    // Some kernels and file systems lack the flag. There lstat looks for the target first, which
    // also notices a dangling link, and EEXIST ends up as "access denied".
    if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
      struct stat st;
      if (lstat(b.host_path.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1L;
      }
      r = ::rename(a.host_path.c_str(), b.host_path.c_str());
    }
    return static_cast<long>(r);
  }, tries);
  if (rc < 0) return -1;
  dos_state().last_error = kDosOk;
  return 0;
}

int dos_replace_file(const char* temporary, const char* target) {
  // Three steps, each a fault point of its own: flush the new file
  // (Commit), rename it over the old one (Rename), flush the directory
  // (Commit). A failure before the rename leaves the old file in place.
  auto rename_fault = begin_call(DosOp::rename);
  Resolved a, b;
  int tries = 0;
  if (!resolve_rename(temporary, target, &a, &b, &tries)) return -1;
  // Both names must share a directory: only one directory is flushed at the end, and it has to
  // cover the old name and the new one.
  if (a.host_dir != b.host_dir) return fail(kDosNotSameDevice);
  if (a.host_path == b.host_path) return fail(kDosAccessDenied);
  struct stat st;
  if (stat(a.host_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return fail(kDosAccessDenied);
  // A missing target is fine; the rename then simply gives the file its name.
  if (b.exists && (stat(b.host_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))) {
    return fail(kDosAccessDenied);
  }
  auto flush_path = [](const std::string& p, int flags) -> long {
    int fd = ::open(p.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return -1;
    int r = fsync(fd);
    // Saved because close may overwrite errno, which must still describe the fsync when the caller
    // looks at it.
    int err = errno;
    ::close(fd);
    errno = err;
    return r;
  };
  // The injector is asked directly, as begin_call would poll the machine for a break again between
  // the steps.
  auto commit_fault = machine().faults() ? machine().faults()->check(DosOp::commit)
                                         : std::optional<Fault>{};
  if (attempt(commit_fault, IoKind::write, a.drive, kDosFileNotFound,
              [&] { return flush_path(a.host_path, O_RDONLY); }) < 0) {
    return -1;
  }
  if (attempt(rename_fault, IoKind::dir_change, a.drive, kDosFileNotFound, [&] {
        return static_cast<long>(::rename(a.host_path.c_str(), b.host_path.c_str()));
      }) < 0) {
    return -1;
  }
  auto dir_fault = machine().faults() ? machine().faults()->check(DosOp::commit)
                                      : std::optional<Fault>{};
  // A failure here comes after the rename, so the call returns -1 although the target already has
  // the new contents.
  if (attempt(dir_fault, IoKind::write, a.drive, kDosFileNotFound,
              [&] { return flush_path(a.host_dir, O_RDONLY | O_DIRECTORY); }) < 0) {
    return -1;
  }
  dos_state().last_error = kDosOk;
  return 0;
}

int dos_get_file_time(int handle, uint16_t* date, uint16_t* time) {
  auto fault = begin_call(DosOp::file_time);
  OpenFile* f = file_of(handle);
  if (!f) return fail(kDosInvalidHandle);
  struct stat st;
  long r = attempt(fault, IoKind::read, f->drive, kDosFileNotFound,
                   [&] { return static_cast<long>(fstat(f->fd, &st)); });
  if (r < 0) return -1;
  uint16_t d, t;
  // A time set through this handle wins over the host's, which later writes may have moved.
  pack_time(f->time_set ? f->time_set_sec : st.st_mtim.tv_sec, &d, &t);
  if (date) *date = d;
  if (time) *time = t;
  dos_state().last_error = kDosOk;
  return 0;
}

int dos_set_file_time(int handle, uint16_t date, uint16_t time) {
  auto fault = begin_call(DosOp::file_time);
  OpenFile* f = file_of(handle);
  if (!f) return fail(kDosInvalidHandle);
  int64_t seconds;
  // Converted before the file is touched, so an invalid date or time changes nothing.
  if (!unpack_time(date, time, &seconds)) return fail(kDosInvalidFunction);
  long r = attempt(fault, IoKind::write, f->drive, kDosFileNotFound, [&] {
    struct timespec ts[2];
    ts[0].tv_sec = static_cast<time_t>(seconds);
    ts[0].tv_nsec = 0;
    ts[1] = ts[0];
    return static_cast<long>(futimens(f->fd, ts));
  });
  if (r < 0) return -1;
  // Remembered only once the host has accepted the time; dos_close applies it again.
  f->time_set = true;
  f->time_set_sec = seconds;
  dos_state().last_error = kDosOk;
  return 0;
}

}  // namespace pc
