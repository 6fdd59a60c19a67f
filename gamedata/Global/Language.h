#pragma once
// The game's ten text languages: their codes, the fall-backs between them and the language taken
// from the system locale.
#include <array>
#include <cstdint>
#include <string_view>

inline constexpr int32_t LanguageCount = 10;

// Index into LanguageCodes.
enum TLanguage : uint8_t {
  langRus = 0,
  langEng = 1,
  langDeu = 2,
  langFra = 3,
  langBel = 4,
  langSpa = 5,
  langIta = 6,
  langPor = 7,
  langPol = 8,
  langUkr = 9,
};

// The code is both the name of the language's sub-folder of "Config\" and the extension of a
// language variant of a configuration file (Units.Ini -> Config\Deu\Units.Deu).
inline constexpr std::array<std::string_view, LanguageCount> LanguageCodes = {
    "Rus", "Eng", "Deu", "Fra", "Bel", "Spa", "Ita", "Por", "Pol", "Ukr"};

inline bool Language_Valid(int32_t language) { return language >= 0 && language < LanguageCount; }

// The code of a language index; empty outside 0..9.
std::string_view Language_Code(int32_t language);
// The index of a code ("Deu" -> 2, compared exactly); -1 for any other text.
int32_t Language_FromCode(std::string_view code);

// The language that fills a text left empty: Russian for Russian, Belarusian and Ukrainian,
// English for every other language.
uint8_t Language_TextFallback(uint8_t language);
// The sub-folder a variant lookup falls back to when a language has no folder of its own: none
// (-1) for Russian and English, Russian for Belarusian and Ukrainian, English for the others.
int32_t Language_FolderFallback(uint8_t language);
// The narrow-text code page of a language: 1251 for Russian, Belarusian and Ukrainian, 1252 for
// the others, 0 for Italian (whose texts leave the code page as it is).
int Language_CodePage(uint8_t language);

// The language of a POSIX locale name such as "de_AT.UTF-8" or "uk_UA": German -> Deu,
// French -> Fra, Russian and Ukrainian -> Rus, Belarusian -> Bel, anything else -> Eng.
uint8_t Language_FromLocaleName(std::string_view localeName);
// The system's language from LC_ALL, else LC_MESSAGES, else LANG (the first that is set).
uint8_t Language_FromSystemLocale();
