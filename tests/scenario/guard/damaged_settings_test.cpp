// Damaged settings records: which records count as ours, and LOCK asking
// for a password whatever the settings file or the running copy holds.
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "records/settings_check.h"
#include "support/guard_lock_helpers.h"

namespace {

using vx::SettingsRecord;
using vxtest::GuardPc;

// One 16-bit field of the record with the range the console gives it.
struct Field {
  const char* name;
  // The pointer leads into the record passed in, so one table entry serves for reading or writing
  // the same field in any copy of the record.
  uint16_t* (*of)(SettingsRecord&);
  vx::ValueRange range;
};

// The member text is pasted after "r." as it stands, so an array element such as colors.entry[...]
// works as well as a plain member, and the same text becomes the name in failure messages. The
// lambda captures nothing; that is what lets it convert to the plain function pointer in Field.
#define VX_FIELD(member, range) {#member, [](SettingsRecord& r) { return &r.member; }, range}
const Field kFields[] = {
    VX_FIELD(case_sensitive, vx::kOnOffRange),
    VX_FIELD(dissolve_factor, vx::kDissolveFactorRange),
    VX_FIELD(on_time, vx::kOnTimeRange),
    VX_FIELD(off_time, vx::kOffTimeRange),
    VX_FIELD(password_log, vx::kOnOffRange),
    VX_FIELD(siren_time, vx::kSirenTimeRange),
    VX_FIELD(leave_messages, vx::kOnOffRange),
    VX_FIELD(new_messages, vx::kNewRecordsRange),
    VX_FIELD(new_violations, vx::kNewRecordsRange),
    VX_FIELD(beep_on_errors, vx::kOnOffRange),
    VX_FIELD(printer_port, vx::kPrinterPortRange),
    VX_FIELD(line_feed_code, vx::kPrinterByteRange),
    VX_FIELD(carriage_return_code, vx::kPrinterByteRange),
    VX_FIELD(form_feed_code, vx::kPrinterByteRange),
    VX_FIELD(lines_per_page, vx::kLinesPerPageRange),
    VX_FIELD(colors.entry[vx::colour_menu_box], vx::colour_range(vx::colour_menu_box)),
    VX_FIELD(colors.entry[vx::colour_hot_key], vx::colour_range(vx::colour_hot_key)),
    VX_FIELD(colors.entry[vx::colour_saver_time], vx::colour_range(vx::colour_saver_time)),
};
#undef VX_FIELD

// Both tests that use the list apply the change to a fresh copy of the built-in record, so a case
// differs from a good record only in the bytes that apply writes.
struct Damage {
  std::string name;
  std::function<void(SettingsRecord&)> apply;
};

// Records the console never writes: every byte the same, random bytes
// (with and without our id text), each value just outside its range, and
// each text field broken.
std::vector<Damage> damaged_records() {
  std::vector<Damage> d;
  d.push_back({"all 00h", [](SettingsRecord& r) { std::memset(&r, 0x00, sizeof r); }});
  d.push_back({"all FFh", [](SettingsRecord& r) { std::memset(&r, 0xFF, sizeof r); }});
  for (unsigned seed = 1; seed <= 3; ++seed) {
    // With the id text kept, the random record still looks like ours at its start, so the refusal
    // has to come from the fields behind it.
    for (bool keep_id : {false, true}) {
      d.push_back({"random " + std::to_string(seed) + (keep_id ? " with our id" : ""),
                   [seed, keep_id](SettingsRecord& r) {
                     // The generator is seeded inside the lambda, so each call writes the same
                     // bytes: the plausibility test and both LOCK runs see one and the same record
                     // for a given name.
                     std::mt19937 random(seed);
                     auto* bytes = reinterpret_cast<uint8_t*>(&r);
                     for (size_t i = keep_id ? vx::kIdTextSize : 0; i < sizeof r; ++i)
                       bytes[i] = static_cast<uint8_t>(random());
                   }});
    }
  }
  for (const Field& f : kFields) {
    // A range that starts at 0 has nothing below it: 0 - 1 stored in the unsigned field becomes
    // 65535, which lies above the range and not below it.
    if (f.range.minimum > 0) {
      d.push_back({std::string(f.name) + " below",
                   [f](SettingsRecord& r) { *f.of(r) = static_cast<uint16_t>(f.range.minimum - 1); }});
    }
    d.push_back({std::string(f.name) + " above",
                 [f](SettingsRecord& r) { *f.of(r) = static_cast<uint16_t>(f.range.maximum + 1); }});
  }
  d.push_back({"id text", [](SettingsRecord& r) { r.id_text[5] ^= 0x20; }});
  // '[' follows 'Z' in ASCII and '@' comes just before 'A', so these two cases step over either
  // end of the letters A to Z, which are accepted below.
  d.push_back({"current screen '['", [](SettingsRecord& r) { r.current_screen = '['; }});
  d.push_back({"default screen '@'", [](SettingsRecord& r) { r.default_screen = '@'; }});
  // Digits alone are accepted, as the test below shows with 60 of them; filling the whole array
  // leaves no zero byte, and that is the damage.
  d.push_back({"init codes without end", [](SettingsRecord& r) {
                 std::memset(r.printer_init_codes, '1', sizeof r.printer_init_codes);
               }});
  // The five bytes include the closing zero, so the text ends properly and the letter alone makes
  // it wrong.
  d.push_back({"reset codes with a letter", [](SettingsRecord& r) { std::memcpy(r.printer_reset_codes, "27 x", 5); }});
  d.push_back({"user password unreadable", [](SettingsRecord& r) {
                 r.user_password[0] = 0x02;
                 r.user_password[3] = 0x10;  // 10h + 3 is no typed character
               }});
  d.push_back({"master password terminator", [](SettingsRecord& r) { r.master_password_end = 'x'; }});
  d.push_back({"owner name terminator", [](SettingsRecord& r) { r.owner_name_end = 'x'; }});
  return d;
}

TEST(SettingsCheck, EveryRecordTheConsoleCanWriteIsOurs) {
  EXPECT_TRUE(vx::plausible_settings(vx::builtin_settings()));
  // Each value at both ends of its range.
  for (const Field& f : kFields) {
    // Both ends have to pass here while damaged_records goes one step beyond them, so the two
    // tests together hold the check to the exact range. A limit moved by one fails in one of them.
    for (int16_t v : {f.range.minimum, f.range.maximum}) {
      SettingsRecord r = vx::builtin_settings();
      *f.of(r) = static_cast<uint16_t>(v);
      EXPECT_TRUE(vx::plausible_settings(r)) << f.name << " = " << v;
    }
  }
  // Screens, code texts, a name, passwords in both forms, monochrome colours.
  SettingsRecord r = vx::builtin_settings();
  r.current_screen = 'A';
  r.default_screen = 'Z';
  std::memset(r.printer_init_codes, '9', 60);
  r.printer_init_codes[60] = 0;
  std::strcpy(r.printer_reset_codes, "27 64,12");
  vxtest::set_owner(r, "A. N. Owner");
  const char* typed = "~Zz! 9\xFF";
  // A character is stored minus its position and a blank stays a blank. '!' (21h) at position 3
  // becomes 1Eh, and FFh at position 6 becomes F9h, so a valid password may hold bytes below 20h
  // or above 7Fh. Positions from 7 on are blanks.
  for (int i = 0; i < vx::kPasswordSize; ++i) {
    const int c = i < 7 ? static_cast<uint8_t>(typed[i]) : ' ';
    r.user_password[i] = static_cast<uint8_t>(c == ' ' ? ' ' : c - i);
  }
  r.colors = vx::monochrome_colors;
  EXPECT_TRUE(vx::plausible_settings(r));
}

TEST(SettingsCheck, DamagedRecordsAreNotOurs) {
  for (const Damage& d : damaged_records()) {
    SettingsRecord r = vx::builtin_settings();
    d.apply(r);
    EXPECT_FALSE(vx::plausible_settings(r)) << d.name;
  }
}

// LOCK, then Esc: the password dialog, whichever file holds the damage;
// the damaged file is reported once the console opens.
TEST(SettingsCheck, LockAsksForAPasswordWithEveryDamagedRecord) {
  for (const char* file : {"VIGILOX.001", "VIGILOX.002"}) {
    for (const Damage& d : damaged_records()) {
      SCOPED_TRACE(std::string(file) + ": " + d.name);
      GuardPc g;
      SettingsRecord r = vx::builtin_settings();
      d.apply(r);
      g.write_plain(file, &r, sizeof r);
      bool asked = false;
      // The steps are queued here and play while run_guard runs. The screen has to be read in the
      // checkpoint, at the moment the dialog is expected, and not after the run.
      g.host.wait_ticks(18 * 6).key(pc::keys::kEsc).wait_ticks(4).checkpoint([&] {
        asked = vxtest::shows_text(g.host, "Enter Password?");
      });
      g.host.set_idle_limit(4);
      g.run_guard({"LOCK"});
      EXPECT_TRUE(asked);
      // This tells most where the damage hits password_log itself, as with all 00h (0) or all FFh
      // (65535). In cases that leave the field alone it holds the built-in value either way.
      EXPECT_EQ(vx::settings_state.record.password_log, 1) << "the built-in record";
      // The flag is raised for VIGILOX.001 only, and it is still set because the console has not
      // opened in this run to report it.
      EXPECT_EQ(vx::settings_state.settings_damaged, std::string(file) == "VIGILOX.001" ? 1 : 0);
    }
  }
}

TEST(SettingsCheck, TheConsoleReportsADamagedSettingsFileOnce) {
  GuardPc g;
  SettingsRecord r = vx::builtin_settings();
  r.on_time = 0;
  g.write_plain("VIGILOX.001", &r, sizeof r);
  bool reported = false;
  // No owner name yet: the name dialog, the title box, the password.
  g.host.wait_ticks(4).type("Owner\r").wait_ticks(4).type("y").wait_ticks(60);
  vxtest::give_password(g.host, "VIGILOX", false);
  g.host.wait_ticks(8).checkpoint([&] {
    reported = vxtest::shows_text(g.host, "Settings file is damaged!") &&
               vxtest::shows_text(g.host, "Built-in settings used");
  });
  g.host.set_idle_limit(4);
  g.run_guard();
  EXPECT_TRUE(reported);
  // The report clears the flag, unlike the LOCK test above, where it stays at 1.
  EXPECT_EQ(vx::settings_state.settings_damaged, 0) << "said once";
}

}  // namespace
