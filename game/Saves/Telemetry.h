#pragma once
// The testers' play record: "Thornvale_beta.dat" of the user folder, a packed file of short
// records appended in memory during the run and written back once, whole, at shut-down (through
// a temporary file, so a failed write leaves the earlier file as it was). The same stream goes
// into every save as its table "StatData". Nothing is read back but the earlier runs' records
// that this run appends behind.
//
// A record: uint16 its whole length, uint8 its kind, the payload; integers are little-endian
// int32, floats their bit pattern, texts their ANSI bytes and one zero byte.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Tv6_System/ZipFile.h"

struct TGameSession;

constexpr const char* BetaLog_FileName = "Thornvale_beta.dat";
// A new stream's room; an earlier file is read without spare room.
constexpr int32_t BetaLog_Capacity = 0x1400000;
// The most the stream holds (the default of TBetaLog::MaxBytes).
constexpr int64_t BetaLog_KeepBytes = int64_t{20} << 20;
// The mode of the write at shut-down: the whole buffer packed at level 1.
constexpr uint8_t BetaLog_CloseMode = 0x39;
constexpr int32_t BetaLog_UnitRecordSize = 91;
// What an upgrade-tree record carries as its value.
constexpr int32_t BetaLog_UpgradeValue = int32_t(0xC0000000u);

// Record kinds.
enum : uint8_t {
  BetaKind_Unit = 1,
  BetaKind_Army = 2,  // a snapshot behind a quick-load, answered-event or battle record
  BetaKind_HeroSummary = 10,
  BetaKind_WindowShow = 11,
  BetaKind_WindowHide = 12,
  BetaKind_WindowOther = 13,
  BetaKind_Camera = 17,
  BetaKind_Scenario = 18,
  BetaKind_QuickLoad = 20,
  BetaKind_EventSilent = 23,
  BetaKind_EventAnswered = 24,
  BetaKind_BattleStart = 25,
  BetaKind_BattleWait = 28,  // value 29 wait, 32 retreat
  BetaKind_BattleItem = 29,
  BetaKind_BattleSpell = 30,
  BetaKind_ArmyAfterBattle = 32,
  BetaKind_ArmyInCamp = 34,
  BetaKind_ItemEquipped = 35,
  BetaKind_ItemToList = 36,
  BetaKind_ItemTakenOff = 37,
  BetaKind_ArmyInBuilding = 38,
  BetaKind_ItemEquippedInBuilding = 39,
  BetaKind_ItemToListInBuilding = 40,
  BetaKind_ItemTakenOffInBuilding = 41,
  BetaKind_UnitHired = 44,  // value the building the player's army is in
  BetaKind_UnitUpgraded = 45,
  BetaKind_UnitBanished = 46,
  BetaKind_UnitMovedFromPlayer = 47,
  BetaKind_UnitMovedToArmy = 48,
  BetaKind_Settings = '1',
  BetaKind_BattleAbility = 52,
};

// The local wall-clock time, months and days from 1.
struct TBetaLogTime {
  int32_t Year = 1980, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
};

// The recorder: one for the game (BetaLog()). Appends are whole records under Lock, so the loader
// and scenario-start threads may record while the main thread does.
struct TBetaLog {
  TZipFile File;
  std::string Path;
  bool IsOpen = false;
  // Where the game minutes and the armies come from; none: 0 and empty armies.
  TGameSession* Session = nullptr;
  // The GUI processor's top window ("Building_Window" makes item records kinds 39..41).
  std::function<std::string()> TopWindowName;
  // The save lists' base name (the player's name), for the quick-load record's save kind.
  std::function<std::u16string()> SaveBase;
  // The local time; empty: the system clock.
  std::function<TBetaLogTime()> Now;
  // The stream never grows past this (0: BetaLog_KeepBytes, or less when a later run could not
  // read that much back); records beyond are dropped, and a run opens with at least half of it
  // free, the oldest whole records dropped.
  int64_t MaxBytes = 0;
  std::mutex Lock;
};
TBetaLog& BetaLog();

// ---- Opening and closing --------------------------------------------------------------------------

// Reads userFolder (empty: the options' user folder, else the local application-data folder +
// "\Thornvale\") + BetaLog_FileName into memory and puts the cursor behind its last whole record
// (a damaged or cut file keeps what is readable); binds the session's scenario-read and "StatData"
// hooks. A missing file starts an empty stream.
void BetaLog_Open(TGameSession& session, std::string_view userFolder = {});
// Writes the stream back packed and frees it. Nothing is written, and nothing reported, when the
// folder is gone; a failed write keeps the file as it was. No record is kept after it.
void BetaLog_Close();
// A copy of the stream so far (the saves' "StatData"); empty while closed.
std::vector<uint8_t> BetaLog_StatData();

// The length of the run of whole records at the start of data: each record's length at least 3
// and inside the data.
int32_t BetaLog_WholeRecords(const uint8_t* data, int32_t size);

// ---- Values -------------------------------------------------------------------------------------

// Seconds on a calendar of twelve 32-day months from 1980, in wrapping 32-bit arithmetic.
int32_t BetaLog_StampOf(const TBetaLogTime& time);
int32_t BetaLog_Stamp();
// A game clock (1/10000 minute) as whole minutes, halves to even.
int32_t BetaLog_GameMinutesOf(int64_t gameClock);
// The save kind of a quick-load title: 0 "(quicksave)", 1 "(autosave)", 2 the save base, else 3.
uint8_t BetaLog_SaveKind(std::u16string_view title, std::u16string_view saveBase);

// ---- Writers (nothing while closed) -------------------------------------------------------------

// 49: difficulty 1..4, music and effects volume 0..1000.
void BetaLog_Settings(int32_t difficulty, int32_t musicVolume, int32_t effectsVolume);
// 18: the session's scenario was read.
void BetaLog_SessionStart();
// 11 GUI_WND_SHOW, 12 GUI_WND_HIDE, 13 any other code, with the window's name.
void BetaLog_GuiEvent(std::string_view windowName, int32_t code);
// Any kind with three floats (17: the map camera's distance, yaw and pitch).
void BetaLog_Record(uint8_t kind, float a, float b, float c);
// 20 then the player's army (2).
void BetaLog_SaveGame(std::u16string_view title, uint8_t flag);
// 23, or 24 then the hero summary (10) and the player's army (2).
void BetaLog_Event(int32_t event, bool answered);
// 25 then both armies (2, 2).
void BetaLog_Battle(int32_t army, int32_t opponent, uint8_t sceneKind);
void BetaLog_ArmyValue(int32_t army, int32_t unit, uint8_t kind, int32_t value);
// 28, 29, 30, 52 of the player's army.
void BetaLog_PlayerValue(int32_t unit, uint8_t kind, int32_t value);
// A snapshot of the army (kinds 2, 32, 34, 38).
void BetaLog_ArmySnapshot(int32_t army, uint8_t kind);
void BetaLog_HeroAfterBattle();
void BetaLog_HeroInCamp();
void BetaLog_HeroInBuilding();
// 10 of the army.
void BetaLog_HeroSummary(int32_t army);
// One unit record of the army's roster slot; size only: nothing written. Returns 91.
int32_t BetaLog_UnitStats(int32_t army, int32_t slot, bool sizeOnly);
// Action 0 equipped by a drop on a slot (35, 39 in a building), 1 dropped into a list (36, 40),
// 2 taken off or pushed off by an equip (37, 41); other actions write nothing.
void BetaLog_ItemAction(int32_t item, uint8_t action);
// 44..48: the army, the unit type now in its roster slot, the value.
void BetaLog_UnitAction(int32_t army, int32_t slot, int32_t value, uint8_t kind);
void BetaLog_PlayerUnitAction(int32_t slot, int32_t value, uint8_t kind);
