#pragma once
// The battle test's files: the layout (".bsd", the four cell maps, units built again on loading)
// and the dump (any other extension, the whole set-up, units checked on loading). Loading never
// touches the set-up unless the file is taken; every refusal comes back as one message text.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "campaign/UnitRecalc.h"
#include "editor/AIBattle_Test/BattleTestSetup.h"

enum class TBattleTestForm : uint8_t { Layout, Dump };

// What a dump may hold of the counters a battle goes on from: a unit's stun level and moves made
// this turn (a unit beyond is a bad unit) and a side's start-health total (a side beyond cannot
// be checked: every unit's health at most, as many times as a side has units).
inline constexpr int32_t BattleDumpStunLimit = 1000;
inline constexpr int32_t BattleDumpMovesLimit = 1000;
inline constexpr int32_t BattleDumpStartHealthLimit = 32767 * RosterPlaces;
// The text after the last "." upper-cased: exactly "BSD" is a layout, anything else a dump.
TBattleTestForm BattleTestFile_Form(std::string_view fileName);

// The message and title texts (UTF-8); the Russian ones are the editor's own, the English ones its
// switch.
struct TBattleTestTexts {
  std::string_view BadUnits;      // + the list of bad units
  std::string_view Collisions;    // + the list of collisions
  std::string_view OldStructure;  // a dump whose sides cannot be checked
  std::string_view WrongLength;   // + file name, byte counts
  std::string_view Unreadable;    // + file name
  std::string_view TooManyUnits;  // + file name
  std::string_view NotWritten;    // + file name
  // The window title: Title + Placement, or Title + Battle [+ Turn n + Army s + Unit u ...].
  std::string_view Title, Battle, Turn, Army, Unit, Placement;
  std::string_view LowerCount, UpperCount;  // + the live units of side 1, side 2
  // The result box: Ended, then LowerWon or UpperWon + experience + Experience, or Draw.
  std::string_view Ended, LowerWon, UpperWon, Experience, Draw;
  // A card's estimate hint: [ActingBlow n\n] BeforeTurn all(k) Infantry m(k) DuringTurn ...
  std::string_view ActingBlow, BeforeTurn, DuringTurn, Infantry;
  // An action's preview: Healing +n or Damage -n, the stat changes, ManaSpent n or ManaGained n.
  std::string_view Healing, Damage, ManaSpent, ManaGained;
};
const TBattleTestTexts& BattleTest_Texts(bool english);

// The set-up all zero (the clear button).
void BattleTest_Clear(TBattleTestSetup& setup);
// Numbers each side's entries of CellUnit 1..n without gaps, in the order of their old numbers
// (the first entry in map order wins among equals); side 1 positive, side 2 negative.
void BattleTest_RenumberCells(TCellMap& cellUnit);
// Whether a unit type index names a loaded unit type or named character.
bool BattleTest_TypeLoaded(const TRulesTables& rules, int32_t type);
// Both sides have a unit: the battle button may be used.
bool BattleTest_CanStart(const TBattleTestSetup& setup);

// A battle-ready unit of a type at a level with a weapon choice code (the window's unit maker).
using TBattleTestMakeUnit = std::function<TUnit(int32_t type, int32_t level, int32_t weapon)>;

struct TBattleTestLoad {
  bool Taken = false;       // the set-up now holds the file's
  bool KeepDumpAI = false;  // a dump was taken: its sides' AI settings stay
  std::string Message;      // shown with an OK button when not empty
};
// Nothing happens for a missing file.
TBattleTestLoad BattleTest_LoadFile(TBattleTestSetup& setup, std::string_view path, const TUnitRules& rules,
                                    const TBattleTestMakeUnit& makeUnit, bool english = false);
// Loads from bytes already read; name selects the form and names the file in messages.
TBattleTestLoad BattleTest_LoadBytes(TBattleTestSetup& setup, std::string_view name,
                                     std::vector<uint8_t> bytes, const TUnitRules& rules,
                                     const TBattleTestMakeUnit& makeUnit, bool english = false);
// Writes the file's form whole (a longer old file keeps nothing), through a temporary file.
// False and the message when it could not be written.
bool BattleTest_SaveFile(const TBattleTestSetup& setup, std::string_view path, std::string& message,
                         bool english = false);
