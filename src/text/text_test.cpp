/*
 * Checks the text module's decoders against tables of byte strings: repair and validation of
 * UTF-8, decoding of a single code point, and conversion from windows-1252 and UTF-16. Each test
 * runs one loop over its cases. The UTF-16 table is written in little-endian order and run a
 * second time with its bytes swapped.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace bw::text {
namespace {

const std::string r = "\xEF\xBF\xBD";  // U+FFFD

TEST(Utf8Lossy, ReplacesEachMaximalIllFormedPart) {
  // One case spells its b as \x62, since a hex escape takes in every hex digit after it and would
  // swallow a plain b.
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"/home/ana/logs", "/home/ana/logs"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"a\xFF\x62", "a" + r + "b"},
      {"\xC3", r},      // cut two-byte sequence
      {"\xE2\x82", r},  // cut three-byte sequence: one replacement
      {"\xE2\x82x", r + "x"},
      {"\xC0\xAF", r + r},                  // overlong: lead never valid
      {"\xE0\x80\x80", r + r + r},          // overlong three-byte form
      {"\xED\xA0\x80", r + r + r},          // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
      {"\x80\x80", r + r},                  // stray continuation bytes
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_lossy(c.in), c.out) << nlohmann::json(c.out).dump();
    // dump throws on a string that is not valid UTF-8, so this shows that repaired text can go
    // into JSON.
    EXPECT_NO_THROW((void)nlohmann::json(utf8_lossy(c.in)).dump());
    // Repair changes these inputs exactly when a part is ill-formed, so comparing in with out
    // gives the expected validity without a column of its own.
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out) << nlohmann::json(c.out).dump();
  }
}

TEST(DecodeNext, GivesTheCodePointAndItsLength) {
  struct Case {
    std::string in;
    char32_t value;
    std::size_t length;
    bool well_formed;
  } cases[] = {
      {"A", U'A', 1, true},
      {"\xC3\xA9x", 0xE9, 2, true},
      {"\xE2\x80\xAF", 0x202F, 3, true},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
      {"\xF0\x9F\x98", kReplacement, 3, false},  // cut: the whole maximal subpart
      {"\xE0\x9F\x80", kReplacement, 1, false},  // overlong: only the lead
      {"\xFE", kReplacement, 1, false},
  };
  for (const auto& c : cases) {
    const CodePoint next = decode_next(c.in);
    // The message shows the repaired input, because dump would throw on the ill-formed cases.
    EXPECT_EQ(next.value, c.value) << nlohmann::json(utf8_lossy(c.in)).dump();
    EXPECT_EQ(next.length, c.length) << nlohmann::json(utf8_lossy(c.in)).dump();
    EXPECT_EQ(next.well_formed, c.well_formed) << nlohmann::json(utf8_lossy(c.in)).dump();
  }
}

TEST(Windows1252, MapsTheCodePageAndItsHoles) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"\x9F\xFF", "\xC5\xB8\xC3\xBF"},  // the last of the high table, then a Latin-1 letter
      // The five bytes the code page leaves out, between defined ones on either side.
      {"\x80\x81\x8D\x8F\x90\x9D\x9E",
       "\xE2\x82\xAC\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D\xC5\xBE"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(windows1252_to_utf8(c.in), c.out) << c.in;
}

// In the case of two leads and a trail the units are D83D D83D DE00: the first lead stands alone
// and becomes one replacement, the second pairs with DE00 to make U+1F600.
TEST(Utf16, ReplacesLoneSurrogatesAndCutUnits) {
  struct Case {
    const char* name;
    // Many units hold a zero byte, so the strings are built with an explicit length; from a bare
    // literal they would end at the first zero.
    std::string in;  // little-endian units
    std::string out;
  } cases[] = {
      {"plain", std::string("h\0\xE9\0", 4), "h\xC3\xA9"},
      {"surrogate pair", std::string("\x3D\xD8\x00\xDE", 4), "\xF0\x9F\x98\x80"},
      {"lead without trail: the next unit is read afresh", std::string("\x3D\xD8h\0", 4), r + "h"},
      {"two leads then a trail", std::string("\x3D\xD8\x3D\xD8\x00\xDE", 6),
       r + "\xF0\x9F\x98\x80"},
      {"lone trail", std::string("\x00\xDCh\0", 4), r + "h"},
      {"lead cut at the end", std::string("h\0\x3D\xD8", 4), "h" + r},
      {"lead and half a unit at the end", std::string("\x3D\xD8\x00", 3), r},
      {"odd byte at the end", std::string("h\0i", 3), "h" + r},
      {"a second mark stays", std::string("\xFF\xFEh\0", 4), "\xEF\xBB\xBFh"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf16_to_utf8(c.in, ByteOrder::Little), c.out) << c.name;
    std::string big = c.in;
    // The bound leaves an odd last byte where it is, so a cut unit stays cut: the bytes h 00 i
    // become 00 h i.
    for (std::size_t i = 0; i + 1 < big.size(); i += 2) std::swap(big[i], big[i + 1]);
    EXPECT_EQ(utf16_to_utf8(big, ByteOrder::Big), c.out) << c.name << " (big-endian)";
  }
}

}  // namespace
}  // namespace bw::text
