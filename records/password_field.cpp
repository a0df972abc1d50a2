#include "records/password_field.h"

#include <sodium.h>

#include <cstring>

#include "pc/pc.h"

namespace vx {
namespace {

constexpr int kHashPart = 8;
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = 19u * 1024u * 1024u;
// Held for the hash's work area, with room for its small allocations.
constexpr size_t kReserve = kMemLimit + 1024u * 1024u;

bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Argon2id wants a 16-byte salt and at least 16 bytes of output: the
// stored 8-byte salt is followed by a fixed tail, and the first 8 bytes of
// the output are kept.
struct HashCall {
  uint8_t* out;
  const char* password;
  unsigned long long length;
  const uint8_t* salt;
};

bool run_hash(void* context) {
  const auto* c = static_cast<const HashCall*>(context);
  return crypto_pwhash(c->out, 16, c->password, c->length, c->salt, kOpsLimit, kMemLimit,
                       crypto_pwhash_ALG_ARGON2ID13) == 0;
}

// Argon2id wants a 16-byte salt and at least 16 bytes of output: the
// stored 8-byte salt is followed by a fixed tail, and the first 8 bytes of
// the output are kept. The work area goes where the memory reserve was.
bool hash8(const char* password, int length, const uint8_t salt[kSaltSize], uint8_t out[kHashPart]) {
  if (!sodium_ready()) return false;
  static_assert(crypto_pwhash_SALTBYTES == 16);
  uint8_t full_salt[crypto_pwhash_SALTBYTES];
  std::memcpy(full_salt, salt, kSaltSize);
  std::memcpy(full_salt + kSaltSize, "VxPwSalt", 8);
  uint8_t hash[16];
  HashCall call{hash, password, static_cast<unsigned long long>(length), full_salt};
  if (!pc::run_with_reserve(run_hash, &call)) return false;
  std::memcpy(out, hash, kHashPart);
  sodium_memzero(hash, sizeof hash);
  return true;
}

void fold(char* text) {
  for (; *text; ++text) {
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text & 0xDF);
  }
}

}  // namespace

int unshift_entry(const uint8_t entry[kPasswordSize], char out[kPasswordSize + 1]) {
  int length = 0;
  for (int i = 0; i < kPasswordSize; ++i) {
    const uint8_t c = entry[i];
    out[i] = (c == ' ' || c == 0) ? ' ' : static_cast<char>(static_cast<uint8_t>(c + i));
    if (out[i] != ' ') length = i + 1;
  }
  out[length] = 0;
  return length;
}

bool hash_password_field(uint8_t field[kPasswordSize], const uint8_t entry[kPasswordSize],
                         const uint8_t salt[kSaltSize]) {
  char plain[kPasswordSize + 1];
  const int length = unshift_entry(entry, plain);
  uint8_t result[kPasswordSize];
  result[0] = kHashedMarker;
  std::memcpy(result + 1, salt, kSaltSize);
  bool ok = hash8(plain, length, salt, result + 1 + kSaltSize);
  fold(plain);
  ok = ok && hash8(plain, length, salt, result + 1 + kSaltSize + kHashPart);
  sodium_memzero(plain, sizeof plain);
  if (ok) std::memcpy(field, result, sizeof result);
  return ok;
}

int hashed_field_matches(const uint8_t field[kPasswordSize], const uint8_t entry[kPasswordSize],
                         bool case_sensitive) {
  if (field[0] != kHashedMarker) return 0;
  char plain[kPasswordSize + 1];
  const int length = unshift_entry(entry, plain);
  if (!case_sensitive) fold(plain);
  uint8_t hash[kHashPart];
  const bool ok = hash8(plain, length, field + 1, hash);
  sodium_memzero(plain, sizeof plain);
  if (!ok) return -1;
  const uint8_t* stored = field + 1 + kSaltSize + (case_sensitive ? 0 : kHashPart);
  return sodium_memcmp(hash, stored, kHashPart) == 0 ? 1 : 0;
}

bool prepare_password_hashing() {
  // Once a process: the reserve stays for its life.
  static bool prepared = false;
  if (prepared) return true;
  // One hash first: what the hash allocates once and keeps (the library's
  // own state, the heap it grows) is in place before the reserve is taken.
  static const uint8_t salt[kSaltSize] = {};
  uint8_t out[kHashPart];
  prepared = hash8("", 0, salt, out) && pc::reserve_memory(kReserve);
  return prepared;
}

bool store_password(uint8_t field[kPasswordSize], const uint8_t entry[kPasswordSize]) {
  if (!sodium_ready()) return false;
  uint8_t salt[kSaltSize];
  randombytes_buf(salt, sizeof salt);
  return hash_password_field(field, entry, salt);
}

void wipe_entry(void* buffer, int size) {
  if (buffer && size > 0) sodium_memzero(buffer, static_cast<size_t>(size));
}

}  // namespace vx
