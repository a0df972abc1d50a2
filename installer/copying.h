// Copying the delivered files from the source path to the target path,
// one progress line each in the Copy Files box.
#pragma once

#include <cstdint>

namespace vx::install {

// Copies every file of the file table: 0, or -1 when the user chose to
// abort after errors.
int copy_files();
// Copies one file with its date and time: 0, or -1 on failure (after the
// messages and retry questions). A short write counts as a failure.
int copy_file(const char* source, const char* target);
// Moves every byte from handle `in` to handle `out` in chunks: 0, -1 on a
// read error, -2 on a failed or short write.
int pass_data(int in, int out);
// 0 and the size when the file exists; otherwise non-zero and size 0.
int find_file_size(const char* name, uint32_t* size);
// `directory` + `name` into `out` (kPathSize bytes); false when it does not
// fit (out is then empty).
bool make_file_name(char* out, const char* directory, const char* name);

}  // namespace vx::install
