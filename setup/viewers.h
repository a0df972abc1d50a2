// The message and violation viewers and the deletion of a whole log.
#pragma once

namespace vx {

void view_messages();
void view_violations();
void delete_all_messages();
void delete_all_violations();

}  // namespace vx
