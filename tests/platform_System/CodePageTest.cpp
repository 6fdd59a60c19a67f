/*
 * Checks conversions between code pages 1251 and 1252, UTF-8 and UTF-16, and the upper and lower
 * casing of each. Most calls name their code page; the Narrow functions use the current one, which
 * is shared state that a test has to put back.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/System/CodePage.h"

namespace {

std::string AllBytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
  return s;
}

TEST(CodePage, SingleByteTablesKnownLetters) {
  EXPECT_EQ(CodePage_ToWide("\xC0\xFF\xA8\xB8\xB9\x88", 1251), u"АяЁё№€");
  EXPECT_EQ(CodePage_ToWide("\x80\x9F\xE9\xDF\x8A", 1252), u"€ŸéßŠ");
  EXPECT_EQ(CodePage_FromWide(u"Привет", 1251), "\xCF\xF0\xE8\xE2\xE5\xF2");
  // The expected literal is split because a hex escape takes every hex digit after it: "\xEF"
  // followed directly by "c" would be read as one number.
  EXPECT_EQ(CodePage_FromWide(u"Ünïcödé", 1252),
            "\xDCn\xEF"
            "c\xF6"
            "d\xE9");
}

TEST(CodePage, EveryByteSurvivesARoundTrip) {
  for (int cp : {1251, 1252}) {
    std::u16string wide = CodePage_ToWide(AllBytes(), cp);
    // One unit for each byte, including those the code page leaves unassigned, such as 0x98 in
    // 1251 and 0x81 in 1252. They too need a distinct value, or the way back could not restore
    // them.
    ASSERT_EQ(wide.size(), 256u);
    EXPECT_EQ(CodePage_FromWide(wide, cp), AllBytes()) << cp;
  }
}

TEST(CodePage, UnmappableBecomesOneQuestionMark) {
  EXPECT_EQ(CodePage_FromWide(u"aЖb", 1252), "a?b");
  EXPECT_EQ(CodePage_FromWide(u"aéb", 1251), "a?b");
  EXPECT_EQ(CodePage_FromWide(u"x\U0001F600y", 1251), "x?y");  // surrogate pair: one character
  EXPECT_EQ(CodePage_FromWide(std::u16string(u"x\xD800y"), 1252), "x?y");
}

TEST(CodePage, Utf8DecodesValidText) {
  EXPECT_EQ(Utf8_ToWide("A\xC3\xA9\xD0\xBB\xE2\x82\xAC\xF0\x9F\x98\x80"), u"Aéл€\U0001F600");
  std::u16string all;
  // The first and last code points of the UTF-8 lengths: one byte up to 7F, two up to 7FF, three
  // up to FFFF, four beyond.
  for (char32_t c : {0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    // Above FFFF the value less 0x10000 is split into two 10-bit halves: 10FFFF leaves FFFFF and
    // gives DBFF DFFF.
    std::u16string one = c < 0x10000 ? std::u16string(1, char16_t(c))
                                     : std::u16string{char16_t(0xD800 + ((c - 0x10000) >> 10)),
                                                      char16_t(0xDC00 + ((c - 0x10000) & 0x3FF))};
    EXPECT_EQ(Utf8_ToWide(Wide_ToUtf8(one)), one) << static_cast<uint32_t>(c);
  }
}

TEST(CodePage, Utf8InvalidSequencesBecomeReplacementCharacters) {
  // A valid beginning that is cut short gives one replacement for all its bytes, as with E2 82.
  // Where the second byte can never follow the first, as with E0 80, each byte is replaced on its
  // own.
  struct Case {
    std::string bytes;
    std::u16string expected;
  } cases[] = {
      {"\x80", u"\uFFFD"},                                // lone continuation
      {"a\xC3", u"a\uFFFD"},                              // truncated at the end
      {"\xE2\x82", u"\uFFFD"},                            // truncated three-byte
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong "/"
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},            // overlong three-byte
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xC3"
       "A",
       u"\uFFFDA"},  // the breaking byte starts again
      {"\xFF\xFE", u"\uFFFD\uFFFD"},
      {"\xF0\x9F\x98", u"\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8_ToWide(c.bytes), c.expected);
}

TEST(CodePage, Utf8EncodesLoneSurrogatesAsReplacement) {
  EXPECT_EQ(Wide_ToUtf8(std::u16string(u"a\xDC00"
                                       u"b")),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(Wide_ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(Wide_ToUtf8(u"Aéл€"), "A\xC3\xA9\xD0\xBB\xE2\x82\xAC");
}

TEST(CodePage, CurrentCodePageDrivesNarrowConversions) {
  int saved = Platform_CodePage();
  // An unsupported page is refused and the current one stays in force.
  EXPECT_FALSE(Platform_SetCodePage(866));
  EXPECT_EQ(Platform_CodePage(), saved);
  ASSERT_TRUE(Platform_SetCodePage(1251));
  EXPECT_EQ(Narrow_ToWide("\xC6"), u"Ж");
  EXPECT_EQ(Wide_ToNarrow(u"Ж"), "\xC6");
  ASSERT_TRUE(Platform_SetCodePage(1252));
  EXPECT_EQ(Narrow_ToWide("\xC6"), u"Æ");
  ASSERT_TRUE(Platform_SetCodePage(65001));
  EXPECT_EQ(Narrow_ToWide("\xD0\x96"), u"Ж");
  EXPECT_EQ(Wide_ToNarrow(u"Ж"), "\xD0\x96");
  Platform_SetCodePage(saved);
}

TEST(CodePage, CaseTablesStayInsideTheCodePage) {
  std::string s = "a\xE0\xBC\xA2\xB4";  // a а ј ў ґ in 1251
  CodePage_UpperInPlace(s, 1251);
  EXPECT_EQ(s, "A\xC0\xA3\xA1\xA5");
  std::string w = "\xB5\xFF\x9C";  // µ ÿ œ in 1252: µ has no capital in 1252
  CodePage_UpperInPlace(w, 1252);
  EXPECT_EQ(w, "\xB5\x9F\x8C");
  std::string u = "a\xD0\xB6";  // UTF-8: only ASCII changes
  CodePage_UpperInPlace(u, 65001);
  EXPECT_EQ(u, "A\xD0\xB6");
  std::u16string wide = u"ąśżĳ ґ ѣ";
  Wide_UpperInPlace(wide);
  EXPECT_EQ(wide, u"ĄŚŻĲ Ґ Ѣ");
}

TEST(CodePage, CaseTablesAreConsistentForEveryByte) {
  for (int cp : {1251, 1252}) {
    for (int b = 0; b < 256; ++b) {
      std::string lower(1, static_cast<char>(b));
      CodePage_LowerInPlace(lower, cp);
      // Starts from the small letter, so a byte without a capital in its page, such as B5 in 1252,
      // must come through both steps unchanged.
      std::string upper = lower;
      CodePage_UpperInPlace(upper, cp);
      std::string back = upper;
      CodePage_LowerInPlace(back, cp);
      EXPECT_EQ(back, lower) << cp << " byte " << b;
    }
  }
  // The whole Cyrillic alphabet of 1251: E0..FF are the small letters of C0..DF.
  for (int b = 0xE0; b <= 0xFF; ++b) {
    std::string s(1, static_cast<char>(b));
    CodePage_UpperInPlace(s, 1251);
    // The cast matters where char is signed: C6 would otherwise compare as a negative number.
    EXPECT_EQ(static_cast<uint8_t>(s[0]), b - 0x20);
  }
}

}  // namespace
