// PLACEHOLDER: the DOS services, to be replaced by the real file layer.
#include <ctime>

#include "pc/drive_map.h"
#include "pc/machine.h"

namespace pc {

struct DosState {
  uint16_t last_error = 0;
  CriticalErrorHandler critical = nullptr;
};

void DosStateDeleter::operator()(DosState* s) const { delete s; }
DosStatePtr make_dos_state(Machine&) { return DosStatePtr(new DosState); }

namespace {
int fail() {
  machine().dos().last_error = kDosInvalidFunction;
  return -1;
}
}  // namespace

uint16_t dos_last_error() { return machine().dos().last_error; }
void harderr(CriticalErrorHandler h) { machine().dos().critical = h; }
int dos_create(const char*, uint8_t) { return fail(); }
int dos_open(const char*, uint8_t) { return fail(); }
int dos_close(int) { return fail(); }
int dos_read(int, void*, uint16_t) { return fail(); }
int dos_write(int, const void*, uint16_t) { return fail(); }
int32_t dos_seek(int, int32_t, uint8_t) { return fail(); }
int dos_commit(int) { return fail(); }
int dos_delete(const char*) { return fail(); }
int dos_get_attributes(const char*, uint16_t*) { return fail(); }
int dos_rename(const char*, const char*) { return fail(); }
int dos_replace_file(const char*, const char*) { return fail(); }
int dos_get_file_time(int, uint16_t*, uint16_t*) { return fail(); }
int dos_set_file_time(int, uint16_t, uint16_t) { return fail(); }
int dos_make_directory(const char*) { return fail(); }
int dos_change_directory(const char*) { return fail(); }
int dos_get_current_directory(uint8_t, char*) { return fail(); }
int dos_find_first(const char*, uint16_t, FindRecord*) { return fail(); }
int dos_find_next(FindRecord*) { return fail(); }
uint8_t dos_get_drive() { return 2; }
uint8_t dos_select_drive(uint8_t) { return 26; }
uint16_t dos_get_free_space(uint8_t, uint16_t*, uint16_t*, uint16_t*) { return 0xFFFF; }
void dos_get_date(uint16_t* year, uint8_t* month, uint8_t* day, uint8_t* weekday) {
  machine().service();
  LocalDateTime t = machine().host().local_time();
  *year = static_cast<uint16_t>(t.year);
  *month = static_cast<uint8_t>(t.month);
  *day = static_cast<uint8_t>(t.day);
  if (weekday) *weekday = static_cast<uint8_t>(t.weekday);
}
void dos_get_time(uint8_t* hour, uint8_t* minute, uint8_t* second, uint8_t* hundredths) {
  machine().service();
  LocalDateTime t = machine().host().local_time();
  *hour = static_cast<uint8_t>(t.hour);
  *minute = static_cast<uint8_t>(t.minute);
  *second = static_cast<uint8_t>(t.second);
  if (hundredths) *hundredths = static_cast<uint8_t>(t.hundredths);
}
int dos_exec(const char*, const char* const*) { return kDosFileNotFound; }

}  // namespace pc
