// Reading numbers typed into menu fields and printer code texts.
#include "setup/printer_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/menu_engine.h"

namespace {

// Leading blanks are skipped, a blank after digits ends the number, and other characters give -1.
// At most six characters are read, so "1234567" equals "123456". The result wraps to 16 bits:
// 123456 - 2 * 65536 = -7616. That makes "65535" come out as -1, the same value as a refusal.
TEST(ParseNumber, Texts) {
  struct Case {
    const char* text;
    int16_t value;
  } cases[] = {
      {"27", 27},          {"  27", 27},      {"0", 0},          {"", 0},
      {"    ", 0},         {"1800", 1800},    {"12 34", 12},     {"27,", -1},
      {"abc", -1},         {"1a", -1},        {"-5", -1},        {"32767", 32767},
      {"65535", -1},       {"65536", 0},      {"123456", -7616}, {"1234567", -7616},
      {" 99999", -31073},  {"  1234", 1234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    EXPECT_EQ(vx::parse_number(c.text), c.value);
  }
  EXPECT_EQ(vx::parse_number(nullptr), -1);
}

// Blanks separate codes, and a comma passes only where it does not directly follow a digit. Values
// above 255 or below zero refuse the whole list.
TEST(PrinterCodes, Lists) {
  struct Case {
    const char* text;
    int16_t count;
    std::vector<uint8_t> codes;
  } cases[] = {
      {"27 64", 2, {27, 64}},
      {"27 , 64", 2, {27, 64}},
      {"27 ,64", 2, {27, 64}},
      {",27 64,", -1, {}},  // a comma right after digits
      {", 27", 1, {27}},
      {"27,64", -1, {}},
      {"27 300", -1, {}},
      {"27 256", -1, {}},
      {"255 0", 2, {255, 0}},
      {"27 123456", -1, {}},  // wraps below zero
      {"0000027", -1, {}},    // runs past the six characters read
      {"000027", 1, {27}},
      {"27 6x", -1, {}},
      {"", 0, {}},
      {"                                                            ", 0, {}},
      {"  13   10  ", 2, {13, 10}},
      {" , , ", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    // Filling with EEh proves that the parser writes the codes and the closing zero itself, and
    // that nothing is left from the case before.
    std::fill(std::begin(vx::printer_code_state.printer_code_bytes),
              std::end(vx::printer_code_state.printer_code_bytes), 0xEE);
    ASSERT_EQ(vx::parse_printer_codes(c.text), c.count);
    if (c.count < 0) continue;
    for (int i = 0; i < c.count; ++i)
      EXPECT_EQ(vx::printer_code_state.printer_code_bytes[i], c.codes[i]) << i;
    EXPECT_EQ(vx::printer_code_state.printer_code_bytes[c.count], 0) << "end mark";
  }
  EXPECT_EQ(vx::parse_printer_codes(nullptr), -1);
}

// A full 60-character field holds 30 codes and the end mark still fits.
// Only 60 characters are read, so a field without its NUL ends there.
TEST(PrinterCodes, SixtyCharacters) {
  std::string text;
  // 30 digits and 29 blanks make 59 characters, and the blank added below makes 60.
  for (int i = 0; i < 30; ++i) text += (i ? " " : "") + std::to_string(i % 10);
  text += " ";
  ASSERT_EQ(text.size(), 60u);
  std::fill(std::begin(vx::printer_code_state.printer_code_bytes),
            std::end(vx::printer_code_state.printer_code_bytes), 0xEE);
  // The extra "7 8 9" lies behind the 60th character, so it must neither raise the count nor
  // overwrite the end mark in byte 30.
  ASSERT_EQ(vx::parse_printer_codes((text + "7 8 9").c_str()), vx::kMaxPrinterCodes);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(vx::printer_code_state.printer_code_bytes[i], i % 10) << i;
  EXPECT_EQ(vx::printer_code_state.printer_code_bytes[30], 0);
  EXPECT_EQ(vx::parse_printer_codes((std::string(60, ' ') + "27").c_str()), 0);
  // Only "12" fits in the last two places, so the number is cut and not refused. Likewise the "x"
  // in the last check falls outside the field and does no harm.
  EXPECT_EQ(vx::parse_printer_codes((std::string(58, ' ') + "12345").c_str()), 1);
  EXPECT_EQ(vx::printer_code_state.printer_code_bytes[0], 12);
  EXPECT_EQ(vx::parse_printer_codes((std::string(59, ' ') + "1x").c_str()), 1);
}

}  // namespace
