#pragma once
// The engine's text helpers. Every reader of configuration, script, layout and model text parses
// through these, so their exact rules decide how every configuration file is read (including the
// odd ones: "1.5" is the integer 15, "1e5" is the float 1). Free functions, no state, thread-safe.
// Positions taken as arguments count from 1.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Tv6_System/Types.h"

// Digits anywhere in the trimmed text, in signed 64-bit wrapping arithmetic, negated when the text
// starts with "-", cut to the low 32 bits. Every other character is skipped.
int32_t ParseInt64(std::string_view text);
// Decimal point "." (or "," when there is no "."), exponent only after a lower-case "e" followed
// by a sign character; a "-" anywhere negates. Computed in 32-bit floats.
float ParseFloat(std::string_view text);
// First letter of the trimmed, lower-cased text: "t" or "y" is true.
bool ParseBool(std::string_view text);

std::string Int64ToStr(bool plusSign, int64_t value);
// Zeros in front (also in front of a "-") until the text is width characters long.
std::string Int64ToStrZero(int width, int64_t value);
// decimals >= 0: exactly that many decimals (at most 9), "I.0" for 0. decimals -1: up to 8
// decimals with trailing zeros removed. The fraction rounds half to even on the float's value.
std::string FloatToStrN(float value, int decimals);
std::string BoolToYesNo(bool value);

// Case by the letters of the current code page (Platform_CodePage).
std::string UpperStr(std::string_view text);
std::string LowerStr(std::string_view text);
std::u16string LowerWideStr(std::u16string_view text);
// Byte-wise: the first unequal byte's difference (unsigned), else the length difference.
int32_t StrCompare(std::string_view a, std::string_view b);
int32_t StrLength(const char* text);

// Items between tab, LF, CR, space and ":"; empty items are dropped. The array is emptied first.
void SplitToStrings(std::string_view text, TStringArray& items);
void SplitToSingles(std::string_view text, TSingleArray& items);
void SplitToInts(std::string_view text, TIntArray& items);
TStringArray SplitToStrings(std::string_view text);
TSingleArray SplitToSingles(std::string_view text);
TIntArray SplitToInts(std::string_view text);

// Replaces until no occurrence is left, searching from the start each round, so occurrences
// formed by a replacement with its neighbours are replaced too. When the replacement contains the
// searched text that would never end; then each occurrence of the original text is replaced once.
std::string ReplaceAll(std::string_view text, std::string_view search, std::string_view replacement);
std::u16string ReplaceAllW(std::u16string_view text, std::u16string_view search,
                           std::u16string_view replacement);
std::u16string WideDelete(std::u16string_view text, int32_t position, int32_t count);
std::u16string WideInsert(std::u16string_view inserted, std::u16string_view text, int32_t position);

// Blanks are all codes below 33.
std::string TrimStr(std::string_view text);
std::u16string TrimWideStr(std::u16string_view text);
// One leading and one trailing double quote removed.
std::string Dequote(std::string_view text);
// Characters start..start+count-1, without tab, LF, CR and space at either end.
std::string CopyTrimmed(std::string_view text, int32_t start, int32_t count);
// Field n (0 and 1 mean the first) of the text split at separator; a separator that is the last
// character does not count.
std::string ExtractField(std::string_view text, int32_t n, char separator);
