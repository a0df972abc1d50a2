// The stored password field: its hashed form (libsodium only, so the
// build-time generator links it too) and the older position-shifted form.
#pragma once

#include <cstdint>

namespace vx {

// A password field, a typed entry: 25 positions.
constexpr int kPasswordSize = 25;
constexpr uint8_t kHashedMarker = 0x01;
constexpr int kSaltSize = 8;

// The plain password of a shifted entry: its 25 positions with blanks for
// blanks, trailing blanks removed. Returns the length; `out` gets a NUL.
int unshift_entry(const uint8_t entry[kPasswordSize], char out[kPasswordSize + 1]);

// Fills `field` (25 bytes) with the marker, `salt` and the two hashes of
// the shifted entry. False when libsodium could not hash (out of memory).
bool hash_password_field(uint8_t field[kPasswordSize], const uint8_t entry[kPasswordSize],
                         const uint8_t salt[kSaltSize]);

// Whether the shifted entry matches a hashed field: the exact hash when
// case_sensitive, else the folded one. 1 it does, 0 it does not, -1 the
// hash could not be computed (out of memory): no answer either way.
int hashed_field_matches(const uint8_t field[kPasswordSize], const uint8_t entry[kPasswordSize],
                         bool case_sensitive);

// Makes sure a password can be checked for the rest of the run: computes
// one hash, then holds back the memory the next ones need (see
// pc::reserve_memory). False when there is not enough memory.
bool prepare_password_hashing();

// Stores the shifted entry into a field in the hashed form with a fresh
// random salt. False when hashing failed (the field is then unchanged).
bool store_password(uint8_t field[kPasswordSize], const uint8_t entry[kPasswordSize]);
// Overwrites a buffer that held a typed entry.
void wipe_entry(void* buffer, int size);

}  // namespace vx
