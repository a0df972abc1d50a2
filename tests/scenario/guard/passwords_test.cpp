// Passwords: the dialog, the stored form, the comparison under the case
// rule, the gate of the passwords menu and the two changes.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "records/password_field.h"
#include "guard/passwords.h"
#include "setup/password_menus.h"
#include "support/guard_fixture.h"
#include "support/screen_text.h"
#include "toolkit/message.h"

namespace {

using vxtest::GuardPc;

// The shifted form of a typed password.
std::array<uint8_t, 25> shifted(const std::string& typed) {
  // Builds the 25-byte form that compare_password and store_password take here as the typed entry.
  // The array starts as all blanks, so a short password comes out padded and an empty one is 25
  // blanks; characters past the 25th are ignored.
  std::array<uint8_t, 25> out;
  out.fill(' ');
  for (size_t i = 0; i < typed.size() && i < 25; ++i) {
    // Each character is lowered by its position, modulo 256: "abc" becomes 0x61, 0x61, 0x61, since
    // 'b' loses 1 and 'c' loses 2. Blanks are left unshifted, so a typed trailing blank gives the
    // same bytes as the padding.
    if (typed[i] != ' ') out[i] = static_cast<uint8_t>(static_cast<uint8_t>(typed[i]) - i);
  }
  return out;
}

// Bytes and characters are compared after integer promotion, so where char is signed only text
// below 0x80 can match. The passwords searched for here and their shifted forms stay in that
// range. An empty text would count as found.
bool contains(const std::vector<uint8_t>& bytes, const std::string& text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// One typed entry with the result expected under each setting of the case rule: 1 for a match, 0
// for none. "SECRET 9Z" matches only when folded, while a missing inner blank or last character
// fails both ways.
struct CompareCase {
  const char* typed;
  int exact_result;   // case_sensitive = 1
  int folded_result;  // case_sensitive = 0
};

// Against the stored password "Secret 9z".
const CompareCase kCompareCases[] = {
    {"Secret 9z", 1, 1},
    {"SECRET 9Z", 0, 1},
    {"secret 9z", 0, 1},
    {"Secret 9z ", 1, 1},  // trailing blanks do not count
    {"Secret9z", 0, 0},
    {"Secret 9", 0, 0},
    {"", 0, 0},
};

// Runs the whole table against one stored field, whichever form it has. It writes the global
// case_sensitive and leaves it at 0, so a caller that needs another setting must set it again
// afterwards.
void check_cases(const uint8_t* field, const char* form) {
  for (int16_t sensitive : {1, 0}) {
    vx::settings_state.record.case_sensitive = sensitive;
    for (const CompareCase& c : kCompareCases) {
      const auto entry = shifted(c.typed);
      EXPECT_EQ(vx::compare_password(entry.data(), field, 25),
                sensitive == 1 ? c.exact_result : c.folded_result)
          << form << ", case_sensitive " << sensitive << ", typed '" << c.typed << "'";
    }
  }
}

TEST(GuardPasswords, CaseRuleOnHashedAndOlderForms) {
  GuardPc g;
  g.host.run([&] {
    g.start_guard();
    const auto entry = shifted("Secret 9z");
    // The shifted entry itself serves as the stored field, which is the older form: no marker byte
    // and no salt.
    check_cases(entry.data(), "shifted form");

    uint8_t field[25];
    // An ASSERT inside this lambda leaves only the lambda, so code after run() in a test would
    // still execute.
    ASSERT_TRUE(vx::store_password(field, entry.data()));
    // The first byte tells a hashed field from one in the shifted form.
    EXPECT_EQ(field[0], vx::kHashedMarker);
    check_cases(field, "hashed form");

    // After a restart the field comes from the settings file; the case
    // setting may have been switched there in between.
    std::memcpy(vx::settings_state.record.user_password, field, 25);
    // The hash was made before case_sensitive changed and is not made again, so one stored field
    // has to answer both case rules, also after a trip through the file.
    vx::save_settings();
    vx::SettingsRecord reread{};
    ASSERT_EQ(vx::read_header(vx::settings_file, &reread), 332);
    // The live record goes back to the built-in values first, so the password compared below can
    // only come from the bytes read from the file.
    vx::settings_state.record = vx::builtin_settings();
    std::memcpy(vx::settings_state.record.user_password, reread.user_password, 25);
    check_cases(vx::settings_state.record.user_password, "hashed form read back");
  });
}

TEST(GuardPasswords, BuiltInPasswordsInTheOlderFormStillMatch) {
  GuardPc g;
  g.host.run([&] {
    g.start_guard();
    vx::settings_state.record.case_sensitive = 0;
    // The temporary array from shifted() lives until the end of the full expression, so its data()
    // is valid for the call but must not be kept in a pointer.
    EXPECT_EQ(vx::compare_password(shifted("vigilox").data(),
                                   vx::settings_state.record.user_password, 25),
              1);
    EXPECT_EQ(vx::compare_password(shifted("Master").data(),
                                   vx::settings_state.record.master_password, 25),
              1);
    // The user password is tried on the master field to show that the two fields are told apart
    // and that folding case does not make everything match.
    EXPECT_EQ(vx::compare_password(shifted("VIGILOX").data(),
                                   vx::settings_state.record.master_password, 25),
              0);
  });
}

TEST(GuardPasswords, CommandWordsCompareFourPlainCharacters) {
  GuardPc g;
  g.host.run([&] {
    g.start_guard();
    const auto* lock = reinterpret_cast<const uint8_t*>("LOCK");
    for (int16_t sensitive : {0, 1}) {
      vx::settings_state.record.case_sensitive = sensitive;
      // With length 4 both sides are plain characters, neither shifted nor padded. The expected
      // value 1 - sensitive is 1 when case is folded and 0 when it counts.
      EXPECT_EQ(vx::compare_password(reinterpret_cast<const uint8_t*>("lOcK"), lock, 4), 1 - sensitive);
      EXPECT_EQ(vx::compare_password(reinterpret_cast<const uint8_t*>("LOCK"), lock, 4), 1);
      EXPECT_EQ(vx::compare_password(reinterpret_cast<const uint8_t*>("LOCX"), lock, 4), 0);
    }
  });
}

TEST(GuardPasswords, SamePasswordStoredTwiceGivesDifferentBytes) {
  GuardPc g;
  g.host.run([&] {
    g.start_guard();
    const auto entry = shifted("same");
    uint8_t first[25], second[25];
    ASSERT_TRUE(vx::store_password(first, entry.data()));
    ASSERT_TRUE(vx::store_password(second, entry.data()));
    EXPECT_NE(std::memcmp(first, second, 25), 0);
    // The salt follows the marker byte. Comparing it separately shows that the salt itself is new
    // for each call, not just some later part of the field.
    EXPECT_NE(std::memcmp(first + 1, second + 1, vx::kSaltSize), 0) << "salts repeat";
    EXPECT_EQ(vx::compare_password(entry.data(), first, 25), 1);
    EXPECT_EQ(vx::compare_password(entry.data(), second, 25), 1);
  });
}

// The keys include the one that cancels, if there is one, but not the Enter that accepts. A result
// of 13 stands for Enter and -1 for Esc.
struct DialogCase {
  const char* name;
  std::string keys;
  int16_t result;
  std::string typed;    // the password the buffer holds in shifted form
  std::string masked;   // the field at the last wait before the end
};

TEST(GuardPasswords, DialogEntries) {
  const std::string full = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  const DialogCase cases[] = {
      {"three characters", "abc", 13, "abc", "***"},
      {"a blank shows as a blank", "a b", 13, "a b", "* *"},
      {"25 characters use the whole field", full, 13, full, std::string(25, '*')},
      {"typed and deleted", "x\b", 13, "", ""},
      {"Esc gives blanks", "abc\x1b", -1, "", "***"},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    GuardPc g;
    std::string field_seen;
    std::string caption_seen;
    // For the Esc case the last key is held back: "abc" plus Esc is cut to "abc". The ending key
    // is typed after the checkpoint, because the field must be looked at while the dialog is still
    // open.
    g.host.type(c.keys.substr(0, c.keys.size() - (c.result == 13 ? 0 : 1)));
    g.host.checkpoint([&] {
      // Offset 906 is row 11, column 26 of an 80-column screen (11 * 80 + 26).
      field_seen = g.host.text(906 / 80, 906 % 80, 25);  // the field's cell
      caption_seen = g.host.text(10, 27, 20);
    });
    g.host.type(c.result == 13 ? "\r" : "\x1b");
    g.host.run([&] {
      g.start_guard();
      // Row 11 is kept before the dialog opens, so that closing it can be checked to restore what
      // lay beneath.
      const std::string under = g.host.row_text(11);
      uint8_t buffer[26];
      // A sentinel just behind the 25 bytes shows that the dialog does not write past the field,
      // even when all 25 characters are used.
      buffer[25] = '#';
      EXPECT_EQ(vx::enter_password(buffer, 0), c.result);
      // After Esc the expected entry is shifted(""), 25 blanks, so the characters typed before it
      // must not remain in the caller's buffer.
      EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 25),
                std::string(reinterpret_cast<const char*>(shifted(c.typed).data()), 25));
      EXPECT_EQ(buffer[25], '#');
      EXPECT_EQ(std::string(vx::message_box_state.text_buffer, 26), std::string(26, '\0')) << "the edit buffer is wiped";
      EXPECT_EQ(g.host.row_text(11), under) << "the dialog is closed";
    });
    std::string expect_field = c.masked;
    expect_field.resize(25, ' ');
    EXPECT_EQ(field_seen, expect_field);
    EXPECT_EQ(caption_seen, "Enter Password?     ");
  }
}

TEST(GuardPasswords, DialogCaptionsAndTimeOut) {
  GuardPc g;
  const char* expected[] = {"Enter Password?    ", "Enter New Password?", "Re-Enter Password? "};
  for (int caption = 0; caption < 3; ++caption) {
    // The loop only queues the script; the checkpoints run later, inside run(). The caption is
    // therefore captured by value, while the array is captured by reference and outlives run().
    g.host.checkpoint([&g, &expected, caption] {
      EXPECT_EQ(g.host.text(10, 27, 19), expected[caption]);
    });
    g.host.key(pc::keys::kEsc);
  }
  g.host.run([&] {
    g.start_guard();
    uint8_t buffer[25];
    for (int16_t caption = 0; caption < 3; ++caption) EXPECT_EQ(vx::enter_password(buffer, caption), -1);
    // Nothing scripted: the dialog gives up after 20 seconds.
    g.host.type("ab");
    const uint64_t start = g.host.machine().ticks_elapsed();
    EXPECT_EQ(vx::enter_password(buffer, 0), -1);
    const uint64_t waited = g.host.machine().ticks_elapsed() - start;
    // At about 18 ticks a second, 20 seconds are 360 ticks; the bounds allow 342 to 396.
    EXPECT_GE(waited, 18u * 19u);  // whole seconds of the handler: the first may be short
    EXPECT_LE(waited, 18u * 22u);
    // A time-out blanks the buffer as Esc does, although "ab" had been typed.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 25), std::string(25, ' '));
  });
}

TEST(GuardPasswords, EmptyEntryMatchesABlankPassword) {
  GuardPc g;
  g.host.type("x\b\r");
  g.host.run([&] {
    g.start_guard();
    // 25 blanks are what shifted("") gives, so this is an empty password in the older form.
    std::memset(vx::settings_state.record.user_password, ' ', 25);
    ASSERT_EQ(vx::enter_password(vx::password_state.password_entry, 0), 13);
    EXPECT_EQ(vx::compare_password(vx::password_state.password_entry,
                                   vx::settings_state.record.user_password, 25),
              1);
    uint8_t hashed[25];
    ASSERT_TRUE(vx::store_password(hashed, shifted("").data()));
    // The entry from the dialog is still in password_entry and is now compared with a hash of the
    // empty password, so both stored forms accept it.
    EXPECT_EQ(vx::compare_password(vx::password_state.password_entry, hashed, 25), 1);
  });
}

// Pairs a change routine with the field it would write. The pointer goes into the global settings
// record, so it stays valid across the PCs made for each case.
struct ChangeCase {
  const char* name;
  void (*change)();
  uint8_t* field;
  const char* mismatch_text;
};

TEST(GuardPasswords, ChangeMismatchKeepsTheOldPassword) {
  const ChangeCase cases[] = {
      {"user", vx::change_user_password, vx::settings_state.record.user_password,
       "Passwords don't match"},
      {"master", vx::change_master_password, vx::settings_state.record.master_password,
       "Passwords don't match!"},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    GuardPc g;
    std::string shown;
    g.host.type("abc\rabd\r");
    g.host.wait_ticks(6).checkpoint([&] { shown = vxtest::screen_text(g.host); });
    g.host.run([&] {
      g.start_guard();
      vx::settings_state.settings_changed = 0;
      uint8_t old[25];
      std::memcpy(old, c.field, 25);
      // Earlier tones are dropped so that front() below is the first tone of the change itself.
      g.host.clear_speaker_log();
      c.change();
      EXPECT_EQ(std::memcmp(old, c.field, 25), 0);
      EXPECT_EQ(vx::settings_state.settings_changed, 0);
      // front() on an empty log is undefined, so the test must stop here if nothing sounded.
      ASSERT_FALSE(g.host.speaker_log().empty());
      EXPECT_EQ(g.host.speaker_log().front().hz(), 600u);
    });
    const size_t at = shown.find(c.mismatch_text);
    ASSERT_NE(at, std::string::npos) << shown;
    // The user's text has no exclamation mark.
    EXPECT_NE(shown[at + std::strlen(c.mismatch_text)], '!');
  }
}

TEST(GuardPasswords, ChangeStoresTheHashedFormOnly) {
  GuardPc g;
  // Entries that differ only in case match while the case rule is off;
  // the first one is the password.
  g.host.type("NewPass1\rnewpass1\r");
  // The four entries are used in order: two by the user change, then two by the master change.
  g.host.type("Boss\rBoss\r");
  g.host.run([&] {
    g.start_guard();
    vx::settings_state.record.case_sensitive = 0;
    vx::settings_state.settings_changed = 0;
    vx::change_user_password();
    EXPECT_EQ(vx::settings_state.settings_changed, 1);
    EXPECT_EQ(vx::settings_state.record.user_password[0], vx::kHashedMarker);
    vx::change_master_password();
    EXPECT_EQ(vx::settings_state.record.master_password[0], vx::kHashedMarker);
    // Both entry buffers must hold zeros afterwards, not blanks, as blanks are a valid empty
    // entry.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(vx::password_state.password_entry), 25),
              std::string(25, '\0'));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(vx::password_state.password_confirm), 25),
              std::string(25, '\0'));

    // Turning the case rule on reveals which of the two entries was stored: only the first one,
    // "NewPass1", may match now.
    vx::settings_state.record.case_sensitive = 1;
    EXPECT_EQ(vx::compare_password(shifted("NewPass1").data(),
                                   vx::settings_state.record.user_password, 25),
              1);
    EXPECT_EQ(vx::compare_password(shifted("newpass1").data(),
                                   vx::settings_state.record.user_password, 25),
              0);
    EXPECT_EQ(
        vx::compare_password(shifted("Boss").data(), vx::settings_state.record.master_password, 25),
        1);

    vx::save_settings();
    vx::write_header(vx::running_copy, &vx::settings_state.record);
  });
  for (const char* name : {"VIGILOX.001", "VIGILOX.002"}) {
    const auto stored = g.bytes(name);
    const auto plain = g.plain(name);
    ASSERT_EQ(stored.size(), 332u) << name;
    for (const std::string& password : {std::string("NewPass1"), std::string("Boss")}) {
      // The shifted form is cut to the password's length, leaving out the padding, so it is found
      // whatever follows it. "Boss" is searched for as "Boss" and as "Bnqp".
      const std::string forms[] = {password, std::string(reinterpret_cast<const char*>(shifted(password).data()),
                                                         password.size())};
      for (const std::string& form : forms) {
        EXPECT_FALSE(contains(stored, form)) << name;
        EXPECT_FALSE(contains(plain, form)) << name;
      }
    }
  }
}

TEST(GuardPasswords, GateRefusesTheUserPassword) {
  GuardPc g;
  std::string shown;
  g.host.type("vigilox\r");
  g.host.wait_ticks(6).checkpoint([&] { shown = vxtest::screen_text(g.host); });
  g.host.run([&] {
    g.start_guard();
    // The user password already counts as given, and it is typed again at the gate; neither may
    // open the passwords menu.
    vx::password_state.user_password_ok = 1;
    vx::password_state.master_password_ok = 0;
    vx::passwords_gate();
    EXPECT_EQ(vx::password_state.master_password_ok, 0);
  });
  EXPECT_NE(shown.find("*** Access Denied ***"), std::string::npos) << shown;
}

TEST(GuardPasswords, GateAcceptsTheMasterPasswordOnce) {
  GuardPc g;
  g.host.type("master\r");
  // Once the password is accepted the gate goes on to take keys; these two Esc presses let
  // passwords_gate return.
  g.host.key(pc::keys::kEsc).key(pc::keys::kEsc);
  g.host.run([&] {
    g.start_guard();
    vx::password_state.master_password_ok = 0;
    vx::passwords_gate();
    EXPECT_EQ(vx::password_state.master_password_ok, 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(vx::password_state.password_entry), 25),
              std::string(25, '\0'));
  });
}

TEST(GuardPasswords, GateCancelShowsNothing) {
  GuardPc g;
  bool denied = false;
  g.host.key(pc::keys::kEsc);
  g.host.wait_ticks(6).checkpoint([&] { denied = vxtest::shows_text(g.host, "Access Denied"); });
  g.host.run([&] {
    g.start_guard();
    // Cleared after start-up, so the empty log below speaks for the gate alone: cancelling makes
    // no sound.
    g.host.clear_speaker_log();
    vx::passwords_gate();
    EXPECT_EQ(vx::password_state.master_password_ok, 0);
    EXPECT_TRUE(g.host.speaker_log().empty());
  });
  EXPECT_FALSE(denied);
}

}  // namespace
