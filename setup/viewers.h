// The message and violation viewers and the deletion of a whole log.
//
// The viewers read their log's header afresh from the file, show its
// record count in a count box and page through the records (the message
// viewer one message at a time, the violation viewer twelve to a page).
// Esc opens a Delete / Print / Exit menu; Delete and Exit close the viewer.
#pragma once

#include <cstdint>

#include "records/record_file.h"

namespace vx {

struct MenuSpec;

void view_messages();
void view_violations();
void delete_all_messages();
void delete_all_violations();

// The viewers' Delete / Print / Exit menus.
extern const MenuSpec messages_menu;
extern const MenuSpec violations_menu;

// The records a log file holds in full: `counted` (its header's count), or
// fewer when the file ends before them (an interrupted write). `counted`
// when the file's size cannot be found.
uint16_t log_records_held(const FileSpec& log, uint16_t counted);


// Empty record buffers (start-up state).
void reset_viewer_state();

}  // namespace vx
