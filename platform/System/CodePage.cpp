/*
 * Converts text between UTF-16, UTF-8 and two single-byte code pages, and changes letter case
 * without using the system locale. The single-byte paths go through lookup tables built once from
 * the upper-half arrays and from the wide case functions below, so a change to those case
 * functions also changes the narrow ones. UTF-8 is handled apart, by its own decoder and encoder.
 * The current code page is one process-wide value, read by the Narrow_ToWide and Wide_ToNarrow
 * shortcuts; the CodePage_ functions take the page as an argument instead.
 */
#include "platform/System/CodePage.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace {

// Relaxed access is enough because no other data is published along with this value.
std::atomic<int> g_codePage{CODEPAGE_WESTERN};

// Upper halves (bytes 0x80..0xFF) of the two code pages. The few bytes a code page leaves
// undefined map to the C1 control of the same value, so every byte survives a round trip.
constexpr std::array<char16_t, 128> kHigh1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,  // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,  // B8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,  // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,  // C8
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,  // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,  // D8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,  // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,  // E8
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,  // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,  // F8
};

// The index is the byte minus 128: byte 0xC0 is entry 64, U+0410.
constexpr std::array<char16_t, 128> kHigh1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

// Everything one single-byte code page needs: both directions and both case tables.
struct TCodePageTables {
  // Points at the array rather than copying it, so the array must outlive the tables.
  const std::array<char16_t, 128>* high;
  std::array<uint8_t, 65536> fromWide;  // 0 = not in the code page (except for U+0000)
  std::array<uint8_t, 256> upper;
  std::array<uint8_t, 256> lower;

  // The order matters: the case tables are looked up through fromWide, which must be complete by
  // then.
  explicit TCodePageTables(const std::array<char16_t, 128>& highHalf) : high(&highHalf) {
    fromWide.fill(0);
    // Starts at 1 because a zero entry means "absent"; FromWideOr handles U+0000 itself.
    for (int b = 1; b < 128; ++b) fromWide[b] = static_cast<uint8_t>(b);
    for (int b = 128; b < 256; ++b) fromWide[highHalf[b - 128]] = static_cast<uint8_t>(b);
    for (int b = 0; b < 256; ++b) {
      char16_t w = ToWide(static_cast<uint8_t>(b));
      // A letter whose other case is not in the page keeps its byte. In 1252, 0xFF becomes U+0178
      // and so 0x9F, but 0xB5 becomes U+039C, which the page lacks, and stays 0xB5.
      upper[b] = FromWideOr(Wide_UpperChar(w), static_cast<uint8_t>(b));
      lower[b] = FromWideOr(Wide_LowerChar(w), static_cast<uint8_t>(b));
    }
  }
  char16_t ToWide(uint8_t b) const { return b < 128 ? char16_t(b) : (*high)[b - 128]; }
  uint8_t FromWideOr(char16_t w, uint8_t fallback) const {
    if (w == 0) return 0;
    uint8_t b = fromWide[w];
    return b ? b : fallback;
  }
};

// Both tables are built on the first call, whichever page is asked for, and C++ makes that
// initialization thread-safe. Every value other than CODEPAGE_CYRILLIC gets the Western table, so
// callers must deal with UTF-8 first.
const TCodePageTables& Tables(int codePage) {
  static const TCodePageTables t1251(kHigh1251);
  static const TCodePageTables t1252(kHigh1252);
  return codePage == CODEPAGE_CYRILLIC ? t1251 : t1252;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

bool CodePage_IsSupported(int codePage) {
  return codePage == CODEPAGE_CYRILLIC || codePage == CODEPAGE_WESTERN || codePage == CODEPAGE_UTF8;
}

// An unsupported page leaves the current one in force.
bool Platform_SetCodePage(int codePage) {
  if (!CodePage_IsSupported(codePage)) return false;
  g_codePage.store(codePage, std::memory_order_relaxed);
  return true;
}

int Platform_CodePage() { return g_codePage.load(std::memory_order_relaxed); }

// In a single-byte page each byte gives exactly one UTF-16 unit, so offsets stay the same.
std::u16string CodePage_ToWide(std::string_view text, int codePage) {
  if (codePage == CODEPAGE_UTF8) return Utf8_ToWide(text);
  const TCodePageTables& t = Tables(codePage);
  std::u16string out;
  out.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i) out[i] = t.ToWide(static_cast<uint8_t>(text[i]));
  return out;
}

// Characters the page lacks become "?". A surrogate pair gives one "?" for both units, and so does
// a lone surrogate, through the fallback.
std::string CodePage_FromWide(std::u16string_view text, int codePage) {
  if (codePage == CODEPAGE_UTF8) return Wide_ToUtf8(text);
  const TCodePageTables& t = Tables(codePage);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      out.push_back('?');  // one character outside the BMP, never in a single-byte page
      ++i;
      continue;
    }
    out.push_back(static_cast<char>(t.FromWideOr(c, '?')));
  }
  return out;
}

// The page is read at each call, so the same bytes can convert differently after
// Platform_SetCodePage.
std::u16string Narrow_ToWide(std::string_view text) { return CodePage_ToWide(text, Platform_CodePage()); }

std::string Wide_ToNarrow(std::u16string_view text) { return CodePage_FromWide(text, Platform_CodePage()); }

// Malformed input never stops the decoding: each broken sequence gives one U+FFFD and decoding
// resumes at the byte that did not fit. E2 82 41 gives U+FFFD and then "A".
std::u16string Utf8_ToWide(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    uint8_t b = static_cast<uint8_t>(text[i]);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    int need;
    // Limits for the next continuation byte. Some lead bytes narrow them for the first one only;
    // the loop then restores the full range.
    uint8_t low = 0x80, high = 0xBF;
    uint32_t cp;
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      cp = b & 0x0F;
      if (b == 0xE0) low = 0xA0;   // overlong
      if (b == 0xED) high = 0x9F;  // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      cp = b & 0x07;
      if (b == 0xF0) low = 0x90;   // overlong
      if (b == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
      // A stray continuation byte, or one that can't start a sequence (C0, C1, F5 to FF), is
      // replaced on its own.
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    ++i;
    bool ok = true;
    for (int k = 0; k < need; ++k) {
      // The text ended inside a sequence.
      if (i >= n) {
        ok = false;
        break;
      }
      uint8_t c = static_cast<uint8_t>(text[i]);
      if (c < low || c > high) {
        ok = false;
        break;  // this byte starts the next sequence
      }
      cp = (cp << 6) | (c & 0x3F);
      low = 0x80;
      high = 0xBF;
      ++i;
    }
    if (!ok) {
      out.push_back(0xFFFD);
    } else if (cp >= 0x10000) {
      // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose top bits 0x3D and low
      // ten bits 0x200 give D83D DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// Joins surrogate pairs and writes one to four bytes per character. A lone surrogate is written as
// U+FFFD, since UTF-8 can't hold it.
std::string Wide_ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = text[i];
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // Undoes the split in Utf8_ToWide: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      // U+00E9 becomes C3 A9: the upper bits 3 go into the lead byte, the low six bits 0x29 into
      // the second.
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// Maps one unit to one unit for chosen Latin, Greek, Cyrillic and fullwidth ranges; everything
// else, surrogates included, comes back unchanged.
char16_t Wide_LowerChar(char16_t c) {
  // For ranges where capital and small letters alternate. The capital has the parity of the
  // range's first value, which may be odd: from 0x0139, U+0139 becomes U+013A.
  auto evenUp = [c](char16_t from, char16_t to) { return c >= from && c <= to && (c % 2) == (from % 2); };
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c;
  // U+00D7 is the multiplication sign, not a letter.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  // Must come before the alternating ranges, which would turn it into U+0131.
  if (c == 0x0130) return u'i';
  if (evenUp(0x0100, 0x0137) || evenUp(0x0139, 0x0148) || evenUp(0x014A, 0x0177) || evenUp(0x0179, 0x017E))
    return c + 1;
  if (c == 0x0178) return 0x00FF;
  if (c == 0x0386) return 0x03AC;
  if (c >= 0x0388 && c <= 0x038A) return c + 37;
  if (c == 0x038C) return 0x03CC;
  if (c >= 0x038E && c <= 0x038F) return c + 63;
  // Skips U+03A2, which is unassigned.
  if ((c >= 0x0391 && c <= 0x03A1) || (c >= 0x03A3 && c <= 0x03AB)) return c + 32;
  if (c >= 0x0400 && c <= 0x040F) return c + 80;
  if (c >= 0x0410 && c <= 0x042F) return c + 32;
  if (evenUp(0x0460, 0x0481) || evenUp(0x048A, 0x04BF) || evenUp(0x04C1, 0x04CE) || evenUp(0x04D0, 0x052F))
    return c + 1;
  if (c == 0x04C0) return 0x04CF;
  if (evenUp(0x1E00, 0x1E95) || evenUp(0x1EA0, 0x1EFF)) return c + 1;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;
  return c;
}

// Not an exact inverse of Wide_LowerChar: U+03C2 and U+03C3 both become U+03A3, which lowers to
// U+03C3 only.
char16_t Wide_UpperChar(char16_t c) {
  auto oddDown = [c](char16_t from, char16_t to) { return c >= from && c <= to && (c % 2) == (from % 2); };
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? char16_t(c - 32) : c;
  // U+00F7 is the division sign. U+00DF lies below the range and stays as it is.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0x00FF) return 0x0178;
  if (c == 0x00B5) return 0x039C;
  // Must come before the alternating ranges, which would turn it into U+0130.
  if (c == 0x0131) return u'I';
  if (oddDown(0x0101, 0x0137) || oddDown(0x013A, 0x0148) || oddDown(0x014B, 0x0177) ||
      oddDown(0x017A, 0x017E))
    return c - 1;
  if (c == 0x03AC) return 0x0386;
  if (c >= 0x03AD && c <= 0x03AF) return c - 37;
  if (c == 0x03C2) return 0x03A3;
  if ((c >= 0x03B1 && c <= 0x03C1) || (c >= 0x03C3 && c <= 0x03CB)) return c - 32;
  if (c == 0x03CC) return 0x038C;
  if (c >= 0x03CD && c <= 0x03CE) return c - 63;
  if (c >= 0x0430 && c <= 0x044F) return c - 32;
  if (c >= 0x0450 && c <= 0x045F) return c - 80;
  if (oddDown(0x0461, 0x0481) || oddDown(0x048B, 0x04BF) || oddDown(0x04C2, 0x04CE) ||
      oddDown(0x04D1, 0x052F))
    return c - 1;
  if (c == 0x04CF) return 0x04C0;
  if (oddDown(0x1E01, 0x1E95) || oddDown(0x1EA1, 0x1EFF)) return c - 1;
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 32;
  return c;
}

// The length never changes, as each unit is replaced by one unit.
void Wide_UpperInPlace(std::u16string& text) {
  for (char16_t& c : text) c = Wide_UpperChar(c);
}

void Wide_LowerInPlace(std::u16string& text) {
  for (char16_t& c : text) c = Wide_LowerChar(c);
}

void CodePage_UpperInPlace(std::string& text, int codePage) {
  // Only ASCII letters change. Bytes of longer sequences are 0x80 or above, so they are left alone
  // and the text stays as well formed as it was.
  if (codePage == CODEPAGE_UTF8) {
    for (char& c : text)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return;
  }
  const TCodePageTables& t = Tables(codePage);
  // The cast keeps the index in 0 to 255, since a plain char may be signed and negative.
  for (char& c : text) c = static_cast<char>(t.upper[static_cast<uint8_t>(c)]);
}

// Mirrors CodePage_UpperInPlace: in the Cyrillic page 0xC0 (U+0410) becomes 0xE0 (U+0430), while
// in UTF-8 only A to Z change.
void CodePage_LowerInPlace(std::string& text, int codePage) {
  if (codePage == CODEPAGE_UTF8) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return;
  }
  const TCodePageTables& t = Tables(codePage);
  for (char& c : text) c = static_cast<char>(t.lower[static_cast<uint8_t>(c)]);
}
