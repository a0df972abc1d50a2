// The services of the emulated PC, as a program sees them: BIOS video,
// keyboard, mouse driver, timer, ports, printer, DOS files, directories,
// drives, vectors, critical errors, date and time, exec, exit, and the
// run-time facilities (path splitting, zero-filled allocation, random).
//
// Every call that can wait or poll (keyboard status and read, mouse status,
// the BIOS tick count, port reads, DOS calls) is a service point: the PC
// runs the hooked 1Ch handler there once for each elapsed timer tick.
// A poll that finds nothing new blocks until the next tick or input.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

// ---------------------------------------------------------------- display
constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kCells = kColumns * kRows;
constexpr uint16_t kColourSegment = 0xB800;
constexpr uint16_t kMonoSegment = 0xB000;

// Text video memory at a segment: 2000 cells, low byte character, high byte
// attribute. The segment the current mode shows (B800h for 03h, B000h for
// 07h) is what the screen displays; the other one is memory nobody sees.
// The pointer is for writes up to the next service point (a key, mouse,
// tick or DOS call, a wait): the host redraws only when video memory was
// asked for since it last looked, so a program asks again after waiting
// rather than keeping the pointer. Reads go through video_cells.
uint16_t* video_memory(uint16_t segment);
const uint16_t* video_cells(uint16_t segment);

uint8_t bios_get_video_mode(uint8_t* page);                  // 10h/0Fh: AL, BH
void bios_set_video_mode(uint8_t mode);                      // 10h/00h: clears
void bios_set_cursor_shape(uint8_t start, uint8_t end);      // 10h/01h
void bios_set_cursor_position(uint8_t page, uint8_t row, uint8_t column);  // 10h/02h
void bios_get_cursor(uint8_t page, uint8_t* start, uint8_t* end,
                     uint8_t* row, uint8_t* column);         // 10h/03h
// 10h/06h: scroll up `lines` (0 = blank the whole window) in the window
// (top,left)-(bottom,right), filling with blanks in `attribute`.
void bios_scroll_up(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom,
                    uint8_t right, uint8_t attribute);

// --------------------------------------------------------------- keyboard
// BIOS key words: scan code in the high byte, character code in the low.
uint16_t bios_read_key();                   // 16h/00h: waits for a key
bool bios_key_available(uint16_t* key);     // 16h/01h: peeks (key may be null)
// Whether a key waits in the BIOS buffer, read straight from its head and
// tail in the data area (0040:001Ah/001Ch): input already at the terminal
// is taken in first, but it never waits for more. For dropping type-ahead.
bool bios_peek_key_waiting();
// Drops what is left of a paste (in the BIOS buffer and still held by the
// host), so that a paste does not run on into the next dialog; typed keys
// stay.
void keyboard_drop_paste();
// Drops the typed keys waiting (type-ahead), also those that wait in the
// host behind a paste; what is already at the terminal is taken in first.
// Pasted keys stay, in order, for the field they were pasted into.
void keyboard_drop_typed();
// Whether the key bios_read_key returned last came in a paste.
bool keyboard_key_pasted();

// ------------------------------------------------------------------ mouse
uint16_t mouse_reset(uint16_t* buttons);    // 33h/00h: FFFFh present, 0 none
void mouse_show_pointer();                  // 33h/01h
void mouse_hide_pointer();                  // 33h/02h
// 33h/03h: buttons (bit 0 left, bit 1 right; a press since the last call is
// reported even when already released), x and y in pixels (8 per cell).
void mouse_get_status(uint16_t* buttons, uint16_t* x, uint16_t* y);
void mouse_set_position(uint16_t x, uint16_t y);  // 33h/04h
// 33h/05h: the presses of `button` (0 left, 1 right) since the last call for
// it, which starts the count again; *buttons the buttons down now, x and y
// where the last of those presses was. A press of a button that was
// already down (its release was lost) counts too. It reads the driver's
// state only: no wait, no tick, no new input.
uint16_t mouse_get_presses(uint16_t button, uint16_t* buttons, uint16_t* x, uint16_t* y);

// ------------------------------------------------------------------ timer
// The interval timer's input clock: the timer tick is kPitHz / 65536 Hz
// (about 18.2 a second), a tone of PIT channel 2 kPitHz / divisor Hz.
constexpr uint32_t kPitHz = 1193182;
constexpr uint32_t kPitTickDivisor = 65536;
constexpr uint32_t kTicksPerDay = 0x1800B0;
// 1Ah/00h: ticks since midnight; *midnight is set once after a day rolled.
uint32_t bios_get_tick_count(bool* midnight);
// The same count read straight from the BIOS data area (0040:006Ch): it
// never waits and leaves the midnight flag alone.
uint32_t bios_peek_tick_count();

// -------------------------------------------------------------- vectors
using InterruptHandler = void (*)();
constexpr uint8_t kVectorBreak = 0x23;
constexpr uint8_t kVectorTimer = 0x1C;
InterruptHandler dos_get_vector(uint8_t number);              // 21h/35h
void dos_set_vector(uint8_t number, InterruptHandler handler);  // 21h/25h
void disable_interrupts();  // CLI: no tick handler runs until enabled again
void enable_interrupts();   // STI

// Long waits (not on a PC: ticks nobody would see are not woken for).
// A program that, for the next `ticks` ticks, only waits for a key and
// for what its 1Ch handler counts says so with quiet_wait(ticks), and
// quiet_wait(0) when that wait ends; the 1Ch handler says at each call
// that its next `calls` calls only count (handler_quiet). While both hold
// for the next tick and beyond, a poll that finds nothing may block until
// the first tick either of them must see, or the next input: the ticks in
// between are run then, each with its handler call, in order. A handler
// that never says so is woken for every tick, as is a program that does
// not; a handler that says it once must say it on every call.
void quiet_wait(uint32_t ticks);
void handler_quiet(uint32_t calls);

// ------------------------------------------------------------------ ports
// Other ports read FFh and ignore writes.
constexpr uint16_t kPortPitChannel2 = 0x42;  // PIT channel 2 data: the tone's count
constexpr uint16_t kPortPitControl = 0x43;   // PIT mode and command
constexpr uint16_t kPortSpeaker = 0x61;      // speaker gate: bit 0 timer gate, bit 1 data
// Command byte: channel 2, low then high byte, mode 3 (square wave), binary.
constexpr uint8_t kPitChannel2SquareWave = 0xB6;
// The two bits of port 61h that sound the speaker.
constexpr uint8_t kSpeakerOn = 0x03;
void port_out(uint16_t port, uint8_t value);
uint8_t port_in(uint16_t port);

// ---------------------------------------------------------------- printer
constexpr uint8_t kPrinterTimeout = 0x01;
constexpr uint8_t kPrinterIoError = 0x08;
constexpr uint8_t kPrinterSelected = 0x10;
constexpr uint8_t kPrinterOutOfPaper = 0x20;
constexpr uint8_t kPrinterNotBusy = 0x80;
uint8_t bios_printer_write(uint16_t printer, uint8_t byte);  // 17h/00h: AH
uint8_t bios_printer_status(uint16_t printer);               // 17h/02h: AH

// ------------------------------------------------------------ DOS errors
// DOS error codes of the failed calls below (dos_last_error()).
constexpr uint16_t kDosOk = 0;
constexpr uint16_t kDosInvalidFunction = 1;
constexpr uint16_t kDosFileNotFound = 2;
constexpr uint16_t kDosPathNotFound = 3;
constexpr uint16_t kDosTooManyOpenFiles = 4;
constexpr uint16_t kDosAccessDenied = 5;
constexpr uint16_t kDosInvalidHandle = 6;
constexpr uint16_t kDosNotEnoughMemory = 8;
constexpr uint16_t kDosBadFormat = 11;
constexpr uint16_t kDosInvalidAccess = 12;
constexpr uint16_t kDosInvalidDrive = 15;
constexpr uint16_t kDosNotSameDevice = 17;
constexpr uint16_t kDosNoMoreFiles = 18;
constexpr uint16_t kDosWriteProtect = 19;
constexpr uint16_t kDosNotReady = 21;
constexpr uint16_t kDosWriteFault = 29;
constexpr uint16_t kDosReadFault = 30;
constexpr uint16_t kDosGeneralFailure = 31;
constexpr uint16_t kDosLockViolation = 33;
constexpr uint16_t kDosDiskFull = 39;        // not a DOS code of its own on a PC; used for ENOSPC, EFBIG
constexpr uint16_t kDosFileExists = 80;
constexpr uint16_t kDosFailOnInt24 = 83;
uint16_t dos_last_error();

// Critical errors (interrupt 24h). The handler gets the device error word
// (bit 15 set: not a disk) and the error code (0-0Ch) and answers
// 0 ignore, 1 retry, 2 abort, 3 fail. Without a handler a critical error
// fails the call. Codes the PC layer reports:
constexpr uint16_t kCritWriteProtected = 0;
constexpr uint16_t kCritUnknownUnit = 1;
constexpr uint16_t kCritNotReady = 2;
constexpr uint16_t kCritUnknownCommand = 3;
constexpr uint16_t kCritCrc = 4;
constexpr uint16_t kCritBadRequest = 5;
constexpr uint16_t kCritSeek = 6;
constexpr uint16_t kCritUnknownMedia = 7;
constexpr uint16_t kCritSectorNotFound = 8;
constexpr uint16_t kCritOutOfPaper = 9;
constexpr uint16_t kCritWriteFault = 10;
constexpr uint16_t kCritReadFault = 11;
constexpr uint16_t kCritGeneralFailure = 12;
constexpr uint16_t kActionIgnore = 0, kActionRetry = 1, kActionAbort = 2,
                   kActionFail = 3;
using CriticalErrorHandler = int (*)(uint16_t device_error, uint16_t error_code,
                                     void* device_header);
void harderr(CriticalErrorHandler handler);  // the run time's hard-error hook

// ------------------------------------------------------------- DOS files
// Paths are DOS paths ("C:\DIR\FILE.EXT", relative ones from the current
// drive and directory). Handles are small non-negative numbers; -1 is a
// failure with the code in dos_last_error().
constexpr uint8_t kAttrReadOnly = 0x01, kAttrHidden = 0x02, kAttrSystem = 0x04,
                  kAttrVolume = 0x08, kAttrDirectory = 0x10, kAttrArchive = 0x20;
constexpr uint8_t kOpenRead = 0, kOpenWrite = 1, kOpenReadWrite = 2;
constexpr uint8_t kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2;
constexpr int kMaxPath = 80;  // longest DOS path, terminator included

int dos_create(const char* path, uint8_t attributes);  // 3Ch: create/truncate
int dos_open(const char* path, uint8_t mode);          // 3Dh
int dos_close(int handle);                             // 3Eh: 0 or -1
int dos_read(int handle, void* buffer, uint16_t count);         // 3Fh: bytes
int dos_write(int handle, const void* buffer, uint16_t count);  // 40h: bytes
int32_t dos_seek(int handle, int32_t offset, uint8_t whence);   // 42h: position
int dos_commit(int handle);                            // 68h: flushed to disk
int dos_delete(const char* path);                      // 41h: 0 or -1
int dos_get_attributes(const char* path, uint16_t* attributes);  // 43h/00h
int dos_rename(const char* from, const char* to);      // 56h: fails if `to` exists
// Atomic replacement of `target` by `temporary` (both in one directory):
// afterwards `target` is the new file, or, on failure, still the old one.
int dos_replace_file(const char* temporary, const char* target);
// 5Ch for the whole file, as SHARE gives it between programs: `lock` true
// takes the file's lock (fails at once with kDosLockViolation while another
// program holds it), false gives it back; closing the handle gives it back
// too. The lock is advisory: it keeps out only programs that ask for it.
int dos_lock(int handle, bool lock);
int dos_get_file_time(int handle, uint16_t* date, uint16_t* time);  // 57h/00h
int dos_set_file_time(int handle, uint16_t date, uint16_t time);    // 57h/01h

// ------------------------------------------------ directories and drives
int dos_make_directory(const char* path);    // 39h
int dos_change_directory(const char* path);  // 3Bh
// 47h: current directory of drive (0 = current, 1 = A) without drive and
// leading backslash, into a 64-byte buffer.
int dos_get_current_directory(uint8_t drive, char* buffer);

#pragma pack(push, 1)
struct FindRecord {        // the 43-byte DTA of find first / next
  uint8_t reserved[21];    // continuation: which search, where it stands
  uint8_t attribute;
  uint16_t time;
  uint16_t date;
  uint32_t size;
  char name[13];           // 8.3 name, NUL-terminated
};
#pragma pack(pop)
static_assert(sizeof(FindRecord) == 43);
int dos_find_first(const char* pattern, uint16_t attributes, FindRecord* record);  // 4Eh
int dos_find_next(FindRecord* record);                                             // 4Fh

uint8_t dos_get_drive();                    // 19h: 0 = A
uint8_t dos_select_drive(uint8_t drive);    // 0Eh: returns the number of drives
// 36h: drive 0 = current, 1 = A. Returns sectors per cluster, FFFFh when
// the drive does not exist.
uint16_t dos_get_free_space(uint8_t drive, uint16_t* free_clusters,
                            uint16_t* bytes_per_sector, uint16_t* total_clusters);

// ----------------------------------------------------------- date, time
void dos_get_date(uint16_t* year, uint8_t* month, uint8_t* day, uint8_t* weekday);  // 2Ah
void dos_get_time(uint8_t* hour, uint8_t* minute, uint8_t* second, uint8_t* hundredths);  // 2Ch

// ------------------------------------------------------ programs, exit
// 4Bh/00h load and execute, waiting for the child: `args` is a null-ended
// list whose first entry is the program path. Returns 0, or the DOS error
// (kDosNotEnoughMemory told apart from kDosFileNotFound and the others).
int dos_exec(const char* program, const char* const* args);
using ExitHook = void (*)();
int add_exit_hook(ExitHook hook);   // atexit: hooks run last-in first-out
[[noreturn]] void dos_exit(uint8_t code);  // 4Ch: runs exit hooks, ends
// The host ends a program from outside when its terminal goes away or a
// signal ends it (SIGHUP, SIGTERM): the exit hooks do not run then. One
// routine registered here runs first, once, in normal context, while the
// machine no longer takes input: it may write a file, never wait for a key
// (the program ends within a second). Null removes it.
void set_hang_up_hook(ExitHook hook);

// -------------------------------------------------- run-time facilities
constexpr int kMaxDrive = 3, kMaxDirectory = 66, kMaxName = 9, kMaxExtension = 5;
// Splits a path into drive ("C:"), directory (with its trailing
// backslash), name and extension (with its dot); any output may be null.
// Parts that do not fit their buffer are cut; every output is terminated.
void split_path(const char* path, char* drive, char* directory, char* name,
                char* extension);
// Builds drive + directory (a backslash added when missing) + name +
// extension (a dot added when missing) into `out` of kMaxPath bytes; a
// result that does not fit is cut and terminated. Returns false when cut.
bool make_path(char* out, const char* drive, const char* directory,
               const char* name, const char* extension);

void* zero_alloc(size_t count, size_t size);  // calloc: null on failure
void zero_free(void* block);

// Memory held back for a large allocation that must not fail later on.
// reserve_memory takes `bytes` of address space for the process's life
// (false when the process cannot have them; a second call keeps the first
// reserve). run_with_reserve gives the reserve back to the system while
// `work` runs, so that what `work` allocates fits where the reserve was,
// then takes it again; without a reserve it simply runs `work`.
bool reserve_memory(size_t bytes);
bool run_with_reserve(bool (*work)(void* context), void* context);

int random_next();  // 0-32767; the same sequence from 1 on every run

}  // namespace pc
