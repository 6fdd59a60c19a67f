/*
 * Builds the short texts on item and unit cards. The figure lines start with the cost and append
 * one part per relevant stat, with the stat index selecting the abbreviation, so StatNames must
 * keep the order of the stat records.
 */
#include "editor/RavOzav/ListCards.h"

#include <algorithm>
#include <array>

#include "gamedata/Global/RulesTables.h"
#include "gamedata/Global/UnitRecord.h"

namespace {

constexpr std::array<const char*, 8> StatNames = {"Hit", "Ini", "Atk", "Bow", "Spp", "Def", "Prt", "Res"};
constexpr size_t SpecialLineLength = 100;

// to_string already supplies the minus, so only positive numbers need a sign added.
std::string Signed(int32_t v) { return (v > 0 ? "+" : "") + std::to_string(v); }

}  // namespace

std::string Card_ItemFigures(const TItems& item) {
  const TUnitStats max = item.Max, abs = item.Abs, prc = item.Prc;
  std::string line = std::to_string(int32_t(item.Cost)) + "$";
  for (int k = 0; k < 8; ++k) {
    const int32_t m = max[k], a = abs[k], p = prc[k];
    // A maximum below 1 counts as none. Cost 50 with only Atk changed by +5 and -10% gives "50$;
    // Atk +5 -10%".
    if (m < 1 && a == 0 && p == 0) continue;
    line += std::string("; ") + StatNames[size_t(k)];
    if (m > 0) line += " =" + std::to_string(m);
    if (a != 0) line += " " + Signed(a);
    if (p != 0) line += " " + Signed(p) + "%";
  }
  return line;
}

std::string Card_UnitFigures(const TUnit& unit) {
  const TUnitStats stats = unit.CurrentStats;
  std::string line = std::to_string(int32_t(unit.Cost)) + "$";
  for (int k = 0; k < 8; ++k)
    if (stats[k] > 0) line += std::string("; ") + StatNames[size_t(k)] + " =" + std::to_string(stats[k]);
  return line;
}

std::pair<std::u16string, std::u16string> Card_SpecialLines(const std::u16string& text) {
  const size_t colon = text.find(u':');
  if (colon == std::u16string::npos) return {text, text.substr(0, SpecialLineLength)};
  std::u16string name = text;
  // The erased stretch starts at the colon itself: "Archer:fast" gives "Archer" and "fast".
  name.erase(colon, SpecialLineLength);
  return {name, text.substr(colon + 1, SpecialLineLength)};
}

std::u16string Card_Plain(std::u16string text) {
  text.erase(std::remove(text.begin(), text.end(), u'~'), text.end());
  return text;
}
