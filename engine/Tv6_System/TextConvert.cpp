/*
 * Parses and formats numbers, and splits, trims, compares and edits text. The number parsers
 * report no errors: they trim with TrimStr, skip characters they do not know and give 0 for blank
 * text. The typed split functions hand each item of SplitImpl to ParseInt64 or ParseFloat, so an
 * item reads exactly as a single value would. FloatToStrN builds its parts with Int64ToStr and
 * Int64ToStrZero, and the narrow and wide replace functions share one template.
 */
#include "engine/Tv6_System/TextConvert.h"

#include <cmath>
#include <cstdio>

#include "platform/System/CodePage.h"

namespace {

// The unsigned parameter matters: as a signed char, a code page letter from 128 up would be
// negative and count as blank.
bool IsBlank(unsigned char c) { return c < 33; }
bool IsSplitChar(unsigned char c) { return c == 9 || c == 10 || c == 13 || c == 32 || c == ':'; }
bool IsCopyTrimmedBlank(unsigned char c) { return c == 9 || c == 10 || c == 13 || c == 32; }

// Shared by the narrow and the wide form. The text is taken character by character onto the
// result, which never holds an occurrence; when its end forms one, the occurrence goes and the
// replacement is taken again before the rest, as an occurrence it forms with its neighbours is
// the first left. No search from the start per replacement: with a replacement shorter than the
// searched text, each character is taken a bounded number of times.
template <typename String, typename View>
String ReplaceAllImpl(View text, View search, View replacement) {
  // An empty search must leave here, as search.back() below needs at least one character.
  if (search.empty() || search == replacement) return String(text);
  String out;
  out.reserve(text.size());
  if (replacement.find(search) != View::npos) {
    // Repeating from the start would never end: replace each original occurrence once.
    size_t from = 0;
    for (size_t hit; (hit = text.find(search, from)) != View::npos; from = hit + search.size()) {
      out.append(text, from, hit - from);
      out.append(replacement);
    }
    out.append(text, from, View::npos);
    return out;
  }
  // Example: removing "ab" from "aabb" builds "aab", cuts it to "a", takes the last "b", finds
  // "ab" again and ends empty.
  String pending;  // replacements still to take, last character first
  const auto last = search.back();
  size_t next = 0;
  while (next < text.size() || !pending.empty()) {
    if (pending.empty()) {
      out.push_back(text[next++]);
    } else {
      out.push_back(pending.back());
      pending.pop_back();
    }
    // The cheap test of the last character comes first; the size test keeps the subtraction after
    // it from wrapping.
    if (out.back() != last || out.size() < search.size() ||
        View(out).substr(out.size() - search.size()) != search)
      continue;
    out.resize(out.size() - search.size());
    // Stored reversed, so pop_back yields the replacement's characters in reading order, ahead of
    // older pending ones.
    pending.append(replacement.rbegin(), replacement.rend());
  }
  return out;
}

template <typename Item, typename Convert>
void SplitImpl(std::string_view text, std::vector<Item>& items, Convert convert) {
  items.clear();
  size_t start = 0;
  // The loop runs one step past the last character so that the end of the text closes the final
  // item. "a::b" gives "a" and "b", since nothing lies between the two colons.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || IsSplitChar(static_cast<unsigned char>(text[i]))) {
      if (i > start) items.push_back(convert(text.substr(start, i - start)));
      start = i + 1;
    }
  }
}

}  // namespace

// The result is 32-bit despite the name: "4294967297" gives 1. Only a leading "-" negates, so
// "-1-2" is -12 and "a-5" is 5.
int32_t ParseInt64(std::string_view text) {
  std::string t = TrimStr(text);
  if (t.empty()) return 0;
  uint64_t acc = 0;  // unsigned, so overflow wraps as the signed sum would
  for (char c : t)
    if (c >= '0' && c <= '9') acc = acc * 10 + static_cast<uint64_t>(c - '0');
  if (t[0] == '-') acc = 0 - acc;
  return static_cast<int32_t>(static_cast<uint32_t>(acc));
}

float ParseFloat(std::string_view text) {
  std::string t = TrimStr(text);
  if (t.empty()) return 0;
  // Positions below are 0-based; k counts the characters of the integer part.
  size_t length = t.size();
  size_t point = t.find('.');
  // The comma counts only when there is no point: "2,5" is 2.5, while in "1,234.5" the comma is
  // skipped as a non-digit and the result is 1234.5.
  if (point == std::string::npos) point = t.find(',');
  size_t k = point == std::string::npos ? length : point;

  float multiplier = 1;
  // The exponent is read and cut off before the digits are. "2e+3" yields the multiplier 1000 and
  // leaves "2"; in "1e5" the 5 stands in the sign's place, so the exponent is 0.
  size_t e = t.find('e');
  if (e != std::string::npos) {
    // The character after "e" is its sign and is skipped whatever it is.
    int32_t n = e + 2 <= t.size() ? ParseInt64(std::string_view(t).substr(e + 2)) : 0;
    float b = 1;
    // Stopping at infinity bounds the loop for a huge exponent; a negative one then gives the
    // multiplier 0.
    for (int32_t i = 0; i < n && !std::isinf(b); ++i) b = b * 10.0f;
    bool negative = e + 1 < t.size() && t[e + 1] == '-';
    multiplier = negative ? 1.0f / b : b;
    t.resize(e);
    length = t.size();
    // Without a decimal point k was the full length, exponent included, and must not reach past
    // the shortened text.
    if (k > length) k = length;
  }

  float s = 0;
  for (size_t i = 0; i < k; ++i)
    if (t[i] >= '0' && t[i] <= '9') s = s * 10.0f + static_cast<float>(t[i] - '0');
  float v = s;
  if (k + 2 <= length) {  // at least one character after the decimal point
    float f = 0;
    // Runs from the last digit towards the point, dividing as it goes: for "1.25" f is 5, then
    // 2.5, and the final division gives 0.25. Another order would round differently in 32-bit
    // floats.
    for (size_t i = length; i-- > k + 1;)
      if (t[i] >= '0' && t[i] <= '9') f = f / 10.0f + static_cast<float>(t[i] - '0');
    v = f / 10.0f + s;
  }
  // The exponent is already cut off, so the "-" in "1e-3" does not negate the number.
  if (t.find('-') != std::string::npos) v = -v;
  return v * multiplier;
}

// Only the first letter decides, so "1" is false here, although TScript::ReadBool is documented to
// accept it.
bool ParseBool(std::string_view text) {
  std::string t = TrimStr(text);
  if (t.empty()) return false;
  char c = t[0];
  return c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

// Zero gets the sign as well ("+0"), unlike in Str_IntSigned.
std::string Int64ToStr(bool plusSign, int64_t value) {
  std::string s = std::to_string(value);
  if (plusSign && value >= 0) s.insert(s.begin(), '+');
  return s;
}

std::string Int64ToStrZero(int width, int64_t value) {
  std::string s = Int64ToStr(false, value);
  if (width > static_cast<int>(s.size())) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
  return s;
}

// Splits the value into a whole part and a fraction scaled to an integer, then joins their texts.
// Not-a-number, infinity and zero leave early, so zero is "0" whatever decimals asks for.
std::string FloatToStrN(float value, int decimals) {
  if (std::isnan(value)) return "NAN";
  std::string sign;
  if (value < 0) {
    sign = "-";
    value = -value;
  }
  if (std::isinf(value)) return sign + "INF";
  if (value == 0) return "0";
  // Any negative count computes 8 decimals, but only -1 strips the trailing zeros further down.
  const int n = decimals < 0 ? 8 : (decimals > 9 ? 9 : decimals);
  int64_t p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  // In double the product of a float fraction and p is exact, so the rounding sees the float.
  double whole = std::trunc(static_cast<double>(value));
  double fraction = static_cast<double>(value) - whole;
  // An exact half goes to the even neighbour in the default rounding mode: 0.125 with 2 decimals
  // scales to 12.5 and gives "0.12".
  int64_t d = static_cast<int64_t>(std::nearbyint(fraction * static_cast<double>(p)));
  // The fraction rounded up to a full unit, which carries into the whole part: 1.999 with 2
  // decimals becomes "2.00".
  if (d == p) {
    d = 0;
    whole += 1;
  }
  std::string integer;
  // Beyond this the cast to int64_t could overflow. The largest float has 39 digits, so the buffer
  // is big enough.
  if (whole < 9.0e18) {
    integer = Int64ToStr(false, static_cast<int64_t>(whole));
  } else {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", whole);
    integer = buffer;
  }
  std::string text;
  if (decimals != -1) {
    text = integer + "." + Int64ToStrZero(n, d);
  } else if (d <= 0) {
    text = integer;
  } else {
    // The leading zeros hold the place value: for 2.0625 the digits are "06250000", which strip to
    // "0625".
    std::string digits = Int64ToStrZero(8, d);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    text = integer + "." + digits;
  }
  return sign + text;
}

std::string BoolToYesNo(bool value) { return value ? "Yes" : "No"; }

std::string UpperStr(std::string_view text) {
  std::string s(text);
  CodePage_UpperInPlace(s, Platform_CodePage());
  return s;
}

std::string LowerStr(std::string_view text) {
  std::string s(text);
  CodePage_LowerInPlace(s, Platform_CodePage());
  return s;
}

std::u16string LowerWideStr(std::u16string_view text) {
  std::u16string s(text);
  Wide_LowerInPlace(s);
  return s;
}

int32_t StrCompare(std::string_view a, std::string_view b) {
  size_t common = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < common; ++i) {
    int32_t ca = static_cast<unsigned char>(a[i]);
    int32_t cb = static_cast<unsigned char>(b[i]);
    if (ca != cb) return ca - cb;
  }
  return static_cast<int32_t>(a.size()) - static_cast<int32_t>(b.size());
}

// A null pointer counts as an empty text.
int32_t StrLength(const char* text) {
  if (!text) return 0;
  int32_t n = 0;
  while (text[n]) ++n;
  return n;
}

void SplitToStrings(std::string_view text, TStringArray& items) {
  SplitImpl(text, items, [](std::string_view s) { return std::string(s); });
}

void SplitToSingles(std::string_view text, TSingleArray& items) { SplitImpl(text, items, ParseFloat); }

void SplitToInts(std::string_view text, TIntArray& items) { SplitImpl(text, items, ParseInt64); }

TStringArray SplitToStrings(std::string_view text) {
  TStringArray items;
  SplitToStrings(text, items);
  return items;
}

TSingleArray SplitToSingles(std::string_view text) {
  TSingleArray items;
  SplitToSingles(text, items);
  return items;
}

TIntArray SplitToInts(std::string_view text) {
  TIntArray items;
  SplitToInts(text, items);
  return items;
}

std::string ReplaceAll(std::string_view text, std::string_view search, std::string_view replacement) {
  return ReplaceAllImpl<std::string>(text, search, replacement);
}

std::u16string ReplaceAllW(std::u16string_view text, std::u16string_view search,
                           std::u16string_view replacement) {
  return ReplaceAllImpl<std::u16string>(text, search, replacement);
}

// A position outside the text changes nothing, whereas WideInsert moves it to the nearer end. A
// count past the end deletes up to the end: position 2, count 2 turns "abcd" into "ad".
std::u16string WideDelete(std::u16string_view text, int32_t position, int32_t count) {
  std::u16string s(text);
  if (s.empty() || position < 1 || position > static_cast<int32_t>(s.size()) || count <= 0) return s;
  s.erase(static_cast<size_t>(position - 1), static_cast<size_t>(count));
  return s;
}

std::u16string WideInsert(std::u16string_view inserted, std::u16string_view text, int32_t position) {
  std::u16string s(text);
  if (inserted.empty()) return s;
  // Positions outside the text insert at its nearer end.
  size_t at = position < 1 ? 0 : static_cast<size_t>(position - 1);
  if (at > s.size()) at = s.size();
  s.insert(at, inserted);
  return s;
}

std::string TrimStr(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && IsBlank(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(begin, end - begin));
}

std::u16string TrimWideStr(std::u16string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && text[begin] < 33) ++begin;
  while (end > begin && text[end - 1] < 33) --end;
  return std::u16string(text.substr(begin, end - begin));
}

// The quotes need not be a pair: a text with a quote at one end only loses that one. The second
// emptiness test covers a text that was a single quote.
std::string Dequote(std::string_view text) {
  if (text.empty()) return std::string();
  if (text.front() == '"') text.remove_prefix(1);
  if (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return std::string(text);
}

std::string CopyTrimmed(std::string_view text, int32_t start, int32_t count) {
  // The range is clipped to the text.
  int64_t first = start < 1 ? 1 : start;
  // Computed in 64 bits so that start + count cannot overflow, and from the unclipped start: start
  // -1 with count 4 covers positions -1 to 2, so only characters 1 and 2 remain.
  int64_t last = static_cast<int64_t>(start) + count - 1;
  if (last > static_cast<int64_t>(text.size())) last = static_cast<int64_t>(text.size());
  if (first > last) return std::string();
  size_t begin = static_cast<size_t>(first - 1), end = static_cast<size_t>(last);
  while (begin < end && IsCopyTrimmedBlank(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && IsCopyTrimmedBlank(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(begin, end - begin));
}

// Steps over n - 1 separators, then copies up to the next one. A missing field and an empty one
// both give an empty text: field 2 of "a,,c" looks the same as field 4.
std::string ExtractField(std::string_view text, int32_t n, char separator) {
  if (text.empty()) return std::string();
  size_t begin = 0;
  for (int32_t field = 2; field <= n; ++field) {
    size_t sep = text.find(separator, begin);
    // A separator that is the last character does not open another field.
    if (sep == std::string_view::npos || sep + 1 >= text.size()) return std::string();
    begin = sep + 1;
  }
  size_t end = text.find(separator, begin);
  if (end == std::string_view::npos) end = text.size();
  return std::string(text.substr(begin, end - begin));
}
