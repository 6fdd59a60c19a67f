#pragma once
// Narrow texts are bytes in a Windows code page; wide texts are UTF-16. This layer carries its own
// tables for the code pages the game uses (1251 Cyrillic, 1252 Western) and for UTF-8 (65001).
//
// The current code page is process-wide, not per thread: the game's loading threads convert the
// same texts as its main thread, so all of them must agree. It starts as 1252.
#include <string>
#include <string_view>

constexpr int CODEPAGE_CYRILLIC = 1251;
constexpr int CODEPAGE_WESTERN = 1252;
constexpr int CODEPAGE_UTF8 = 65001;

// Sets the code page of every later narrow<->wide conversion and case change. Accepts 1251, 1252
// and 65001; any other value is refused (false) and the current code page stays.
bool Platform_SetCodePage(int codePage);
int Platform_CodePage();
bool CodePage_IsSupported(int codePage);

// Narrow bytes of codePage to UTF-16. An unsupported code page reads as 1252. For 65001 this is
// Utf8_ToWide.
std::u16string CodePage_ToWide(std::string_view text, int codePage);
// UTF-16 to narrow bytes of codePage; a character the code page lacks (and a lone surrogate)
// becomes one '?'. For 65001 this is Wide_ToUtf8.
std::string CodePage_FromWide(std::u16string_view text, int codePage);

// The same in the current code page.
std::u16string Narrow_ToWide(std::string_view text);
std::string Wide_ToNarrow(std::u16string_view text);

// UTF-8 to UTF-16. Each invalid, overlong, surrogate or truncated sequence gives one U+FFFD and
// decoding resumes at the first byte that cannot continue it; nothing past the end is read.
std::u16string Utf8_ToWide(std::string_view text);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string Wide_ToUtf8(std::u16string_view text);

// Case changes of narrow text in place, by the letters of codePage (ASCII only for 65001).
// Letters whose other case the code page lacks stay as they are.
void CodePage_UpperInPlace(std::string& text, int codePage);
void CodePage_LowerInPlace(std::string& text, int codePage);
// Case changes of UTF-16 text in place, for Latin, Greek and Cyrillic letters.
void Wide_UpperInPlace(std::u16string& text);
void Wide_LowerInPlace(std::u16string& text);
char16_t Wide_UpperChar(char16_t c);
char16_t Wide_LowerChar(char16_t c);
