// Fuzzes every reader of the guard's data files: the settings file, the
// running copy, the violation and message logs and the screens file, of
// any size and content, read by the real program on a headless PC. Each
// input picks one of three short sessions:
//   0  AUTO: start-up loads everything; after an abnormal end, run mode;
//   1  LOCK: run mode loads its display screen; a visitor presses keys;
//   2  the setup console: the password is given, the viewers page through
//      both logs and the screen selection reads the directory.
// The sessions never type a password that needs the slow hash: session 2
// stores a known password in the older form in the built-in settings.
//
// Input layout: byte 0 the session, byte 1 which files exist (bit n for
// file n, bit 5: stamp the program's id text into every header), then per
// file a 3-byte length and a 2-byte pattern length followed by the
// pattern, which is repeated to fill the file; the bytes left over are
// extra keys for the session.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "guard/clock.h"
#include "guard/passwords.h"
#include "guard/settings.h"
#include "pc/headless/headless_host.h"
#include "pc/keymap.h"
#include "programs/vigilox/startup.h"
#include "records/screens_file.h"
#include "setup/menu.h"
#include "support/every_module.h"
#include "toolkit/profile.h"

namespace {

constexpr const char* kGuardPath = "C:\\VIGILOX\\VIGILOX.EXE";

struct DataFile {
  const char* name;
  uint32_t max_size;
};
// The settings file and the running copy are one record; the logs and the
// screens file are allowed past the sizes the program itself writes.
constexpr DataFile kFiles[] = {
    {"VIGILOX.001", 512},
    {"VIGILOX.002", 512},
    {"VIGILOX.003", 0x1FFFF},
    {"VIGILOX.004", 0x1FFFF},
    {"VIGILOX.SCR", 0x1FFFF},
};
constexpr int kFileCount = sizeof kFiles / sizeof kFiles[0];

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint32_t take(int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(at < size ? data[at++] : 0) << (8 * i);
    return v;
  }
};

// "AB" as a typed entry is kept: each character less its position, blanks
// for the rest. A settings field in that form is compared without hashing.
void put_known_password(uint8_t* field) {
  std::memset(field, ' ', vx::kPasswordSize);
  field[0] = 'A';
  field[1] = 'B' - 1;
}

// Bytes stored on disk are complements: patch a plain byte at `offset`.
void put_plain(std::vector<uint8_t>& file, size_t offset, const void* plain, size_t n) {
  if (file.size() < offset + n) file.resize(offset + n, 0xFF);
  const auto* p = static_cast<const uint8_t*>(plain);
  for (size_t i = 0; i < n; ++i) file[offset + i] = static_cast<uint8_t>(~p[i]);
}

const uint16_t kExtraKeys[] = {
    pc::keys::kEsc,  pc::keys::kEnter, pc::keys::kUp,   pc::keys::kDown, pc::keys::kLeft,
    pc::keys::kRight, pc::keys::kPgUp, pc::keys::kPgDn, pc::keys::kHome, pc::keys::kEnd,
    pc::keys::kTab,  pc::keys::kF5,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const int session = static_cast<int>(in.take(1) % 3);
  // The setup session needs the settings file that holds its password.
  const uint32_t present = in.take(1) | (session == 2 ? 1u : 0u);
  const bool stamp_ids = (present & 0x20) != 0;

  pc::HeadlessHost::Options options;
  options.idle_limit = 18 * 10;
  pc::HeadlessHost host(options);
  const std::filesystem::path dir = host.drive_c() / "VIGILOX";
  std::filesystem::create_directories(dir);

  for (int f = 0; f < kFileCount; ++f) {
    uint32_t length = in.take(3) % (kFiles[f].max_size + 1);
    const uint32_t pattern = in.take(2);
    const size_t from = std::min(in.at, in.size);
    const size_t count = std::min<size_t>(pattern, in.size - from);
    in.at = from + count;
    if (!(present & (1u << f))) continue;

    const bool record = f < 2;
    if (session == 2 && record && length < sizeof(vx::SettingsRecord)) length = sizeof(vx::SettingsRecord);
    std::vector<uint8_t> file(length, 0xFF);
    for (uint32_t i = 0; count > 0 && i < length; ++i) file[i] = in.data[from + i % count];
    if (stamp_ids && f < 4 && file.size() >= vx::kIdTextSize) {
      put_plain(file, 0, vx::builtin_id_text(), vx::kIdTextSize);
    }
    if (session == 2 && record) {
      // Only a plausible record is used: the setup session starts from the
      // built-in one (sessions 0 and 1 give the check its fuzzed records).
      put_plain(file, 0, &vx::builtin_settings(), sizeof(vx::SettingsRecord));
      uint8_t password[vx::kPasswordSize];
      put_known_password(password);
      put_plain(file, offsetof(vx::SettingsRecord, user_password), password, sizeof password);
      put_plain(file, offsetof(vx::SettingsRecord, master_password), password, sizeof password);
      const char owner = 'O';
      put_plain(file, offsetof(vx::SettingsRecord, owner_name), &owner, 1);
    }
    std::ofstream(dir / kFiles[f].name, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }

  std::vector<uint16_t> extra;
  while (in.at < in.size && extra.size() < 24) {
    extra.push_back(kExtraKeys[in.take(1) % (sizeof kExtraKeys / sizeof kExtraKeys[0])]);
  }

  std::vector<std::string> args{kGuardPath};
  switch (session) {
    case 0:
      args.push_back("AUTO");
      host.wait_ticks(20).key(pc::keys::kEsc).wait_ticks(5).key(pc::keys::kEsc);
      break;
    case 1:
      args.push_back("LOCK");
      host.wait_ticks(30).type(" ").type("hello").key(pc::keys::kEnter).wait_ticks(30);
      host.key(pc::keys::kEsc).wait_ticks(5).key(pc::keys::kEsc);
      break;
    default:
      host.wait_ticks(60).type("AB\r");
      for (int i = 0; i < 3; ++i) host.wait_ticks(2).key(pc::keys::kEsc);
      host.type("m").key(pc::keys::kPgDn).key(pc::keys::kEnd).key(pc::keys::kHome).key(pc::keys::kEsc);
      host.key(pc::keys::kEsc).type("v").key(pc::keys::kPgDn).key(pc::keys::kEnd).key(pc::keys::kEsc);
      host.key(pc::keys::kEsc).type("s").key(pc::keys::kDown).key(pc::keys::kEnter);
      break;
  }
  for (uint16_t k : extra) host.key(k);
  if (session == 2) host.key(pc::keys::kEsc).type("x").type("n");

  // Every module as a fresh process has it, so an input gives the same
  // result whatever ran before it.
  vxtest::reset_every_module();
  // A session whose script runs out is stopped inside some dialog; the save
  // areas of its open boxes go with the machine, as a DOS program's memory
  // goes at its end.
  host.run_program(vx::guard_main, args);
  return 0;
}
