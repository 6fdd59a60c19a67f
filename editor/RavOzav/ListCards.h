#pragma once
// The texts of the list cards (175 x 25 pictures of an item or a unit in the pickers and dialogs):
// the figure line under the name and the two lines of a special unit entry.
#include <cstdint>
#include <string>
#include <utility>

struct TItems;
struct TUnit;

inline constexpr int32_t CardWidth = 175, CardHeight = 25;
inline constexpr int32_t CardHeaderIndex = 9999;  // drawn like a heading
inline constexpr int32_t CardSpecialUnits = 250;  // unit entries from here on are special
inline constexpr uint16_t CardSelected = 1, CardSecondBack = 4, CardMarked = 128, CardItem = 256;

// "cost$" then "; Abbr =max +abs +pct%" for every stat the item has or changes.
std::string Card_ItemFigures(const TItems& item);
// "cost$" then "; Abbr =value" for every stat above 0.
std::string Card_UnitFigures(const TUnit& unit);
// A special entry's name and second line: split at the first ":" (the second line at most 100
// characters, the name without them); without ":" the whole text and its first 100 characters.
std::pair<std::u16string, std::u16string> Card_SpecialLines(const std::u16string& text);
// The text without "~".
std::u16string Card_Plain(std::u16string text);
