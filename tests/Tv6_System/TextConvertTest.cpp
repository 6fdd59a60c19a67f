/*
 * Pins down the text helpers: lenient parsing of numbers and booleans, number formatting, case
 * conversion, splitting, replacing, trimming and field extraction. Most tests run a table of
 * inputs against exact results, odd inputs included, because the parsers skip what they cannot use
 * and still return a value. Positions in the string helpers count from 1. Byte-string case
 * conversion depends on a process-wide code page, which its test has to put back. The final test
 * checks the fast ReplaceAll against a slow reference and then limits its running time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <utility>

#include "engine/Tv6_System/TextConvert.h"
#include "platform/System/CodePage.h"

namespace {

// Characters other than digits are passed over, so "12a3" is 123 and "1.5" is 15. A minus counts
// only before the first digit: "-7" is negative, "5-" is not. Too large a number wraps to its low
// 32 bits: 4294967297 is 2^32 + 1 and gives 1.
TEST(TextConvert, ParseInt64SkipsNonDigitsAndKeepsLow32Bits) {
  struct Case {
    const char* text;
    int32_t expected;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"12a3", 123},
      {"-7", -7},
      {"5-", 5},
      {"1.5", 15},
      {" +8 ", 8},
      {"--5", -5},
      {"3-", 3},
      {" \t-42\r\n", -42},
      {"2147483648", -2147483648LL},
      {"4294967297", 1},
      {"99999999999999999999999", -159383553},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseInt64(c.text), c.expected) << c.text;
}

// Both "," and "." can mark the decimals, and in "1,234.5" the last one does. An exponent needs a
// small "e" followed by a sign: "1e+5" is 100000, "1e5" stays 1, and "1E5" drops the letter and
// reads 15. Unlike in ParseInt64, a trailing minus negates: "5-" is -5.
TEST(TextConvert, ParseFloatDecimalPointsExponentAndSign) {
  struct Case {
    const char* text;
    float expected;
  } cases[] = {
      {"", 0},         {"3.25", 3.25f},   {"3,25", 3.25f},
      {"-0.5", -0.5f}, {"2.5e-1", 0.25f}, {"1,234.5", 1234.5f},
      {"1E5", 15},     {"1e5", 1},        {"1e+5", 100000},
      {".", 0},        {"5.", 5},         {".5", 0.5f},
      {"1.5e+2", 150}, {"7e", 7},         {"1e-", 1},
      {"5-", -5},      {"1e-50", 0},      {"1e+50", INFINITY},
      {"  12  ", 12},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFloat(c.text), c.expected) << c.text;
}

// Only the first letter after trimming decides, in either case: "tx" is true because of its "t",
// while "1" and "on" are false.
TEST(TextConvert, ParseBoolFirstLetter) {
  for (const char* t : {"Yes", "yes", "True", "y", "  YES  ", "tx"}) EXPECT_TRUE(ParseBool(t)) << t;
  for (const char* t : {"", "1", "No", "false", " ", "on"}) EXPECT_FALSE(ParseBool(t)) << t;
}

TEST(TextConvert, IntegerFormatting) {
  EXPECT_EQ(Int64ToStr(false, 0), "0");
  EXPECT_EQ(Int64ToStr(true, 0), "+0");
  EXPECT_EQ(Int64ToStr(true, 12), "+12");
  EXPECT_EQ(Int64ToStr(true, -12), "-12");
  // The smallest value has no positive counterpart in 64 bits, so a formatter that simply negates
  // its input would fail here.
  EXPECT_EQ(Int64ToStr(false, INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(Int64ToStrZero(3, 7), "007");
  EXPECT_EQ(Int64ToStrZero(1, 123), "123");
  // Zeros are put in front of the finished text, sign included, so -5 at width 4 becomes "00-5".
  EXPECT_EQ(Int64ToStrZero(4, -5), "00-5");
  EXPECT_EQ(BoolToYesNo(true), "Yes");
  EXPECT_EQ(BoolToYesNo(false), "No");
}

// With -1 decimals the text carries only the digits needed, so 3.0 prints as "3". Zero prints as
// "0" whatever the decimals, without a sign even for -0.0. 0.125 and 0.375 are exact in binary and
// therefore true ties at two decimals; they go to the even last digits, 0.12 and 0.38. A request
// for 12 decimals yields nine.
TEST(TextConvert, FloatToStrNRoundsHalfToEven) {
  struct Case {
    float value;
    int decimals;
    const char* expected;
  } cases[] = {
      {2.5f, 2, "2.50"},
      {2.5f, -1, "2.5"},
      {3.0f, -1, "3"},
      {-1.75f, 0, "-2.0"},
      {3.5f, 0, "3.0"},
      {2.5f, 0, "2.0"},
      {0.0f, 3, "0"},
      {-0.0f, -1, "0"},
      {0.125f, 2, "0.12"},
      {0.375f, 2, "0.38"},
      {0.1f, -1, "0.1"},
      {1.0f / 3, -1, "0.33333334"},
      {9.999f, 2, "10.00"},
      {-0.05f, 1, "-0.1"} /* the float lies above the half */,
      {0.5f, 12, "0.500000000"},
      {3e9f, 0, "3000000000.0"},
      {0.00000001f, -1, "0.00000001"},
      {0.000000001f, -1, "0"},
      {-2.0f, 1, "-2.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToStrN(c.value, c.decimals), c.expected) << c.value;
}

TEST(TextConvert, CaseFollowsTheCurrentCodePage) {
  // The code page is shared by the whole process, so it is saved here and restored below to keep
  // other tests unaffected.
  int saved = Platform_CodePage();
  Platform_SetCodePage(1251);
  EXPECT_EQ(UpperStr("abc \xE0\xFF\xB8"), "ABC \xC0\xDF\xA8");  // а я ё
  EXPECT_EQ(LowerStr("XYZ \xC0\xDF\xA8"), "xyz \xE0\xFF\xB8");
  Platform_SetCodePage(1252);
  // The same byte changes differently by page: 0xFF becomes 0xDF under 1251 but 0x9F under 1252.
  EXPECT_EQ(UpperStr("\xE9\xFF\x9A\xDF"), "\xC9\x9F\x8A\xDF");  // é ÿ š ß (ß has no capital here)
  EXPECT_EQ(LowerStr("\xC9\x9F\x8A"), "\xE9\xFF\x9A");
  Platform_SetCodePage(saved);
  EXPECT_EQ(LowerWideStr(u"ÀÉ ЖЁ ŁÓ Ω"), u"àé жё łó ω");
}

TEST(TextConvert, StrCompareIsUnsignedBytewise) {
  EXPECT_EQ(StrCompare("abc", "abc"), 0);
  EXPECT_EQ(StrCompare("abd", "abc"), 1);
  // When one string is the start of the other, the result is the difference in length, 2 - 4 = -2;
  // otherwise it is the difference of the first unequal bytes.
  EXPECT_EQ(StrCompare("ab", "abcd"), -2);
  // Gives 255 - 97 = 158; with signed chars the result would be negative and the order reversed.
  EXPECT_EQ(StrCompare("\xFF", "a"), 0xFF - 'a');
  EXPECT_EQ(StrLength("four"), 4);
  EXPECT_EQ(StrLength(""), 0);
}

TEST(TextConvert, SplitDropsEmptyItems) {
  EXPECT_EQ(SplitToStrings("a: b\t\tc "), (TStringArray{"a", "b", "c"}));
  EXPECT_TRUE(SplitToStrings("").empty());
  EXPECT_TRUE(SplitToStrings(":::").empty());
  EXPECT_EQ(SplitToStrings("\r\nx\ny\r\n"), (TStringArray{"x", "y"}));
  // Each piece goes through the integer rules, so "3.5" loses its point and becomes 35.
  EXPECT_EQ(SplitToInts("1 -2:3.5"), (TIntArray{1, -2, 35}));
  EXPECT_EQ(SplitToSingles("1 -2:3.5"), (TSingleArray{1, -2, 3.5f}));
  // The overload that fills a given array must discard its old contents, not append to them.
  TStringArray reused{"old"};
  SplitToStrings("new", reused);
  EXPECT_EQ(reused, TStringArray{"new"});
}

TEST(TextConvert, ReplaceAllRepeatsFromTheStart) {
  // A replacement can form a new match with the text around it: "aab" becomes "ab", which matches
  // again and becomes "b".
  EXPECT_EQ(ReplaceAll("aab", "ab", "b"), "b");
  EXPECT_EQ(ReplaceAll("a-b-c", "-", ""), "abc");
  // An empty search text matches nothing and leaves the input unchanged.
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceAll("abc", "b", "b"), "abc");
  EXPECT_EQ(ReplaceAll("line <br>next", " <br>", "\r\n"), "line\r\nnext");
  EXPECT_EQ(ReplaceAll("xxx", "x", "yxy"), "yxyyxyyxy");  // would never end: one pass instead
  EXPECT_EQ(ReplaceAllW(u"aab", u"ab", u"b"), u"b");
  EXPECT_EQ(ReplaceAllW(u"a%/b%/", u"%/", u"\r\n"), u"a\r\nb\r\n");
}

TEST(TextConvert, WideDeleteAndInsert) {
  EXPECT_EQ(WideDelete(u"abcdef", 2, 3), u"aef");
  // A count that runs past the end is cut to what is there, while a start outside 1 to 3 leaves
  // the text alone.
  EXPECT_EQ(WideDelete(u"abc", 3, 10), u"ab");
  for (int32_t bad : {0, 4, -1}) EXPECT_EQ(WideDelete(u"abc", bad, 1), u"abc");
  EXPECT_EQ(WideDelete(u"abc", 1, 0), u"abc");
  EXPECT_EQ(WideInsert(u"XY", u"abc", 2), u"aXYbc");
  // Position 4, one past the last character, appends, and larger positions are treated the same
  // way.
  EXPECT_EQ(WideInsert(u"XY", u"abc", 4), u"abcXY");
  EXPECT_EQ(WideInsert(u"XY", u"abc", 99), u"abcXY");
  EXPECT_EQ(WideInsert(u"", u"abc", 1), u"abc");
}

TEST(TextConvert, TrimmingAndQuotes) {
  EXPECT_EQ(TrimStr("\x01 \tab c\r\n"), "ab c");
  EXPECT_EQ(TrimStr(" \t "), "");
  EXPECT_EQ(TrimStr("\xA0x\xA0"), "\xA0x\xA0");  // high bytes are never blank
  EXPECT_EQ(TrimWideStr(u" \u00A0x "), u"\u00A0x");
  EXPECT_EQ(Dequote("\"x\""), "x");
  // Each end loses its quote independently of the other, so an unpaired one goes too; quotes
  // inside the text stay.
  EXPECT_EQ(Dequote("\"x"), "x");
  EXPECT_EQ(Dequote("x\""), "x");
  EXPECT_EQ(Dequote("\""), "");
  EXPECT_EQ(Dequote("a\"b"), "a\"b");
  EXPECT_EQ(CopyTrimmed("ab  cd  ef", 3, 6), "cd");
  EXPECT_EQ(CopyTrimmed(" :x: ", 1, 5), ":x:");
  EXPECT_EQ(CopyTrimmed("abc", 2, 100), "bc");
  EXPECT_EQ(CopyTrimmed("abc", 5, 2), "");
}

TEST(TextConvert, ExtractFieldCountsSeparators) {
  struct Case {
    const char* text;
    int32_t n;
    const char* expected;
  } cases[] = {
      {"a,b,c", 2, "b"}, {"a,b,c", 4, ""}, {"a,b,", 3, ""},   {"a,b,", 2, "b"},
      {"a,,b", 2, ""},   {"a,,b", 3, "b"}, {"a,b,c", 0, "a"}, {"a,b,c", 1, "a"},
      {"", 1, ""},       {",a", 1, ""},    {"abc", 2, ""},
  };
  // Fields count from 1, and 0 gives the first as well. Neighbouring separators enclose an empty
  // field, so "a,,b" has "b" as field 3.
  for (const Case& c : cases) EXPECT_EQ(ExtractField(c.text, c.n, ','), c.expected) << c.text << " " << c.n;
  EXPECT_EQ(ExtractField("Unit_12_B", 2, '_'), "12");
}

}  // namespace

// Replacing until none is left, each round searching from the start, as the rule says; the one
// pass over the text must give the same.
TEST(TextConvert, ReplaceAllInOnePassMatchesRepeatingFromTheStart) {
  auto byTheRule = [](std::string text, const std::string& search, const std::string& replacement) {
    for (size_t hit = text.find(search); hit != std::string::npos; hit = text.find(search))
      text.replace(hit, search.size(), replacement);
    return text;
  };
  // The reference loop must end for each rule: no replacement contains its search text, and each
  // round shortens the text, moves a "b" to the left or removes one.
  const std::pair<std::string, std::string> Rules[] = {{"ab", "b"}, {"ab", "ba"}, {"aba", "a"}, {"< P", "<p"},
                                                       {"aa", "a"}, {"abc", ""},  {"b", "a"}};
  // A fixed seed repeats the same texts in each run, so a failure can be reproduced.
  std::mt19937 random(81);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int length = int(random() % 14);
    // Picks from six characters that occur in the rules, so that short texts of 0 to 13 characters
    // hit matches often.
    for (int i = 0; i < length; ++i) text += "abc< P"[random() % 6];
    for (const auto& [search, replacement] : Rules)
      ASSERT_EQ(ReplaceAll(text, search, replacement), byTheRule(text, search, replacement))
          << text << " " << search << " -> " << replacement;
  }
  // Shrinking replacements over a long text: one pass, not one search per hit.
  const std::string longText(1 << 20, 'a');
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ReplaceAll(longText, "aa", "a"), "a");
  // Every replacement creates the next match one character further left, so the scan has to step
  // back after each hit.
  EXPECT_EQ(ReplaceAllW(std::u16string(1 << 20, u'x') + u" P", u"x P", u" P"), u" P");
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
}
