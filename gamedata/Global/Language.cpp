/*
 * Converts between language indexes, their codes, code pages and locale names, and picks the
 * language to fall back to. The functions keep no state; only the system lookup reads the
 * environment, and it leaves the parsing to Language_FromLocaleName.
 */
#include "gamedata/Global/Language.h"

#include <cstdlib>
#include <string>

std::string_view Language_Code(int32_t language) {
  // The range check comes before the indexing, so the -1 from Language_FromCode or
  // Language_FolderFallback gives an empty code.
  return Language_Valid(language) ? LanguageCodes[static_cast<size_t>(language)] : std::string_view();
}

int32_t Language_FromCode(std::string_view code) {
  for (int32_t i = 0; i < LanguageCount; ++i)
    if (LanguageCodes[static_cast<size_t>(i)] == code) return i;
  return -1;
}

uint8_t Language_TextFallback(uint8_t language) {
  return language == langRus || language == langBel || language == langUkr ? langRus : langEng;
}

int32_t Language_FolderFallback(uint8_t language) {
  switch (language) {
    case langRus:
    case langEng:
      return -1;
    case langBel:
    case langUkr:
      return langRus;
    case langDeu:
    case langFra:
    case langSpa:
    case langIta:
    case langPor:
    case langPol:
      return langEng;
    default:
      return -1;
  }
}

int Language_CodePage(uint8_t language) {
  if (language == langIta) return 0;
  return language == langRus || language == langBel || language == langUkr ? 1251 : 1252;
}

uint8_t Language_FromLocaleName(std::string_view localeName) {
  // The language is the part before the territory, code set and modifier: "uk_UA.UTF-8@euro".
  const size_t end = localeName.find_first_of("_-.@");
  // Without a separator end is npos and substr takes the whole name, so "de" works like "de_AT".
  std::string language(localeName.substr(0, end));
  for (char& c : language)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (language == "de") return langDeu;
  if (language == "fr") return langFra;
  if (language == "ru" || language == "uk") return langRus;
  if (language == "be") return langBel;
  return langEng;
}

uint8_t Language_FromSystemLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset, but the first non-empty one decides: LC_ALL=C gives
    // English even when LANG is de_DE.
    if (value != nullptr && *value != '\0') return Language_FromLocaleName(value);
  }
  return langEng;
}
