/*
 * Turns game events into length-prefixed binary records and appends them to one in-memory stream
 * held by BetaLog(). A writer fills a local TRecord from its arguments and the bound session's
 * state, then hands it to Append, which adds it to the stream under the lock. BetaLog_Open has to
 * come first: it loads and trims the earlier stream and hooks the session. Before that, and after
 * BetaLog_Close, writers still build their records but Append discards them. The mutex is not
 * recursive, so nothing that runs while it is held may call a writer.
 */
#include "game/Saves/Telemetry.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <limits>

#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/PackedChunks.h"
#include "game/Shell/GameSession.h"
#include "gamedata/Global/GameData.h"
#include "platform/System/CodePage.h"

namespace {

constexpr int32_t kMaxRecord = 0xFFFF;  // the length field's reach

// One record group built in memory and appended whole.
class TRecord {
 public:
  // Starts a record at the end; End(its start) fills in its length. Records may nest.
  size_t Begin(uint8_t kind) {
    const size_t start = bytes_.size();
    // Two placeholder bytes for the length, which is known only at End. The start is kept as an
    // offset, not a pointer, because later growth may move the buffer.
    bytes_.resize(start + 2);
    U8(kind);
    return start;
  }
  void End(size_t start) {
    // The length counts its own two bytes and the kind, so an empty payload gives 3. An outer
    // record also covers the records nested in it. The cast would cut a length above 65535, so
    // variable payloads must be bounded beforehand.
    const auto length = static_cast<uint16_t>(bytes_.size() - start);
    std::memcpy(bytes_.data() + start, &length, 2);
  }
  void U8(uint8_t value) { bytes_.push_back(value); }
  void I32(int32_t value) { Put(&value, 4); }
  void Str(std::string_view text) {
    Put(text.data(), text.size());
    U8(0);
  }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  void Put(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }

 private:
  std::vector<uint8_t> bytes_;
};

// A text cut so that a record of fixed bytes plus the text and its zero byte fits the length field.
std::string_view Fitted(std::string_view text, int32_t fixedBytes) {
  // With 7 fixed bytes the text may have 65535 - 7 - 1 = 65527 bytes, which makes the finished
  // record exactly 65535 long. Callers count the three header bytes among the fixed ones.
  return text.substr(0, std::min<size_t>(text.size(), size_t(kMaxRecord - fixedBytes - 1)));
}

void Append(const TRecord& record) {
  TBetaLog& log = BetaLog();
  const std::vector<uint8_t>& bytes = record.Bytes();
  std::lock_guard<std::mutex> hold(log.Lock);
  // The group is taken whole or dropped whole, so the stream never ends in a partial record. The
  // sum is made in 64 bits so that it cannot overflow near the limit.
  if (!log.IsOpen || int64_t(log.File.DataSize) + int64_t(bytes.size()) > log.MaxBytes) return;
  log.File.Write(bytes.data(), int32_t(bytes.size()));
}

const TCampaignState* State() {
  const TGameSession* session = BetaLog().Session;
  return session ? &session->State : nullptr;
}

int32_t GameMinutes() {
  const TCampaignState* state = State();
  return state ? BetaLog_GameMinutesOf(state->GameClock) : 0;
}

std::string ScenarioName() {
  const TGameSession* session = BetaLog().Session;
  return session ? Wide_ToNarrow(session->Map.ScenarioTexts.Name) : std::string();
}

// Null for no session or an index outside either table, so a non-null result also makes the same
// index valid in ArmyUnitsTable. ArmyItemsTable is not covered and needs its own check.
const TGameArmy* ArmyOf(int32_t army) {
  const TCampaignState* state = State();
  if (!state || army < 0 || size_t(army) >= state->ArmyTable.size() ||
      size_t(army) >= state->ArmyUnitsTable.size())
    return nullptr;
  return &state->ArmyTable[size_t(army)];
}

const TUnit* UnitOf(int32_t army, int32_t slot) {
  const TGameArmy* record = ArmyOf(army);
  // Roster slots count from 1, so slot 0 is refused as well.
  if (!record || slot < 1 || slot > RosterPlaces) return nullptr;
  return &State()->ArmyUnitsTable[size_t(army)].Place(slot);
}

// Writes a fixed layout of 91 bytes: 3 of header and 22 integers. Snapshot's room calculation and
// BetaLog_UnitStats rely on that size through BetaLog_UnitRecordSize, so a field added here must
// change the constant too.
void UnitRecord(TRecord& out, const TUnit& unit) {
  // Equipment places count from 1 while the array counts from 0.
  auto place = [&](int p) { out.I32(unit.Equipment[p - 1]); };
  const size_t at = out.Begin(BetaKind_Unit);
  out.I32(unit.TypeIndex);
  for (int p : {5, 6, 7, 8, 2, 1, 3, 4, 9, 10}) place(p);
  // A constant zero stands between places 10 and 12; place 11 itself is not written.
  out.I32(0);
  for (int p : {12, 13, 14}) place(p);
  // The type's own items: left hand, right hand, helmet, armour.
  for (int p : {2, 1, 3, 4}) out.I32(unit.DefaultEquipment[p - 1]);
  out.I32(unit.Health);
  out.I32(unit.HireClass);
  out.I32(unit.UnpaidUpkeep);
  out.End(at);
}

// The army's units of type above 0 and its inventory entries above 0, then its gold; an army
// outside the tables is an empty one. Items that would overflow the length field are left out.
void Snapshot(TRecord& out, int32_t army, uint8_t kind) {
  std::vector<int32_t> slots, items;
  int32_t gold = 0;
  if (const TGameArmy* record = ArmyOf(army)) {
    const TCampaignState& state = *State();
    const int32_t units = std::min<int32_t>(record->UnitCount, RosterPlaces);
    for (int32_t s = 1; s <= units; ++s)
      if (state.ArmyUnitsTable[size_t(army)].Place(s).TypeIndex > 0) slots.push_back(s);
    if (size_t(army) < state.ArmyItemsTable.size()) {
      const std::vector<int32_t>& inventory = state.ArmyItemsTable[size_t(army)];
      // Entry 0 of the inventory is not used, hence the size less one. An ItemCount of 5 with 4
      // stored entries reads entries 1 to 3, and an empty inventory gives -1, so the loop does not
      // run.
      const int64_t count = std::min<int64_t>(record->ItemCount, int64_t(inventory.size()) - 1);
      // The 15 bytes are the header, the two counts and the gold. With 20 units, (65535 - 15 -
      // 1820) / 4 leaves room for 15925 items.
      const size_t room = size_t(kMaxRecord - 15 - BetaLog_UnitRecordSize * int32_t(slots.size())) / 4;
      for (int64_t i = 1; i <= count && items.size() < room; ++i)
        if (inventory[size_t(i)] > 0) items.push_back(inventory[size_t(i)]);
    }
    gold = record->Gold;
  }
  const size_t at = out.Begin(kind);
  out.I32(int32_t(slots.size()));
  // The unit records are nested in the snapshot, so a reader stepping by the outer length passes
  // over them. The state is there whenever slots has entries, because they are gathered only after
  // ArmyOf succeeds.
  for (int32_t s : slots) UnitRecord(out, State()->ArmyUnitsTable[size_t(army)].Place(s));
  out.I32(int32_t(items.size()));
  for (int32_t item : items) out.I32(item);
  out.I32(gold);
  out.End(at);
}

void Summary(TRecord& out, int32_t army) {
  const TGameArmy* record = ArmyOf(army);
  const size_t at = out.Begin(BetaKind_HeroSummary);
  out.I32(record ? record->Gold : 0);
  out.I32(record ? record->RecruitLimit : 0);
  // Subtracted as unsigned so that extreme values wrap instead of overflowing a signed integer.
  out.I32(record ? int32_t(uint32_t(record->DailyIncome) - uint32_t(record->DailyUpkeep)) : 0);
  out.End(at);
}

// The 15-byte records: three int32 or three float values.
template <typename T>
void ThreeValues(uint8_t kind, T a, T b, T c) {
  static_assert(sizeof(T) == 4);
  TRecord record;
  const size_t at = record.Begin(kind);
  for (T value : {a, b, c}) record.Put(&value, 4);
  record.End(at);
  Append(record);
}

TBetaLogTime SystemNow() {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  TBetaLogTime time;
  // On failure the default time is returned, the first of January 1980 at midnight.
  if (!localtime_r(&seconds, &local)) return time;
  time.Year = local.tm_year + 1900;
  time.Month = local.tm_mon + 1;
  time.Day = local.tm_mday;
  time.Hour = local.tm_hour;
  time.Minute = local.tm_min;
  time.Second = local.tm_sec;
  return time;
}

}  // namespace

TBetaLog& BetaLog() {
  static TBetaLog log;
  return log;
}

// ---- Opening and closing --------------------------------------------------------------------------

int32_t BetaLog_WholeRecords(const uint8_t* data, int32_t size) {
  int32_t at = 0;
  while (size - at >= 3) {
    uint16_t length;
    std::memcpy(&length, data + at, 2);
    // A length below 3 cannot hold a header, and a zero would keep the loop from advancing.
    // Records of 5 and 4 bytes followed by 2 stray bytes give 9.
    if (length < 3 || length > size - at) break;
    at += length;
  }
  return at;
}

void BetaLog_Open(TGameSession& session, std::string_view userFolder) {
  TBetaLog& log = BetaLog();
  std::string folder(userFolder);
  if (folder.empty()) folder = GameData().UserFolder;
  if (folder.empty()) folder = GetSpecialFolder(CSIDL_LOCAL_APPDATA) + "\\Thornvale\\";
  {
    std::lock_guard<std::mutex> hold(log.Lock);
    if (log.IsOpen) log.File.Done();
    log.Path = folder + BetaLog_FileName;
    log.File.Init();
    log.File.Workers = 1;
    log.File.Open(log.Path, BetaLog_Capacity);
    // A cut or damaged file keeps its whole records, so that this run's records stay readable.
    log.File.DataSize = BetaLog_WholeRecords(log.File.Data(), log.File.DataSize);
    // A positive limit set before opening is kept.
    if (log.MaxBytes <= 0) log.MaxBytes = std::min(BetaLog_KeepBytes, Packed_MaxUnpackedBytes);
    // Every run appends to every later save: each starts with at least half the room, the oldest
    // whole records making way.
    int32_t drop = 0;
    // Stepping by the stored lengths is sound only because the stream was just cut to whole
    // records. With a limit of 100 and records of 40, 30 and 30 bytes, the first two go and 30
    // bytes stay.
    while (log.File.DataSize - drop > log.MaxBytes / 2) {
      uint16_t length;
      std::memcpy(&length, log.File.Data() + drop, 2);
      drop += length;
    }
    if (drop > 0) {
      std::memmove(log.File.Data(), log.File.Data() + drop, size_t(log.File.DataSize - drop));
      log.File.DataSize -= drop;
    }
    // Writes go in at the cursor, so it must stand at the end of the kept records.
    log.File.Cursor = log.File.DataSize;
    // Only the address is held, so the session must outlive its use here, until BetaLog_Close
    // clears it.
    log.Session = &session;
    log.IsOpen = true;
  }
  // Both hooks stay set after BetaLog_Close; by then the first records nothing and the second
  // returns an empty table.
  session.Read.SessionStart = BetaLog_SessionStart;
  session.StatData = BetaLog_StatData;
}

void BetaLog_Close() {
  TBetaLog& log = BetaLog();
  std::lock_guard<std::mutex> hold(log.Lock);
  if (!log.IsOpen) return;
  log.IsOpen = false;
  log.Session = nullptr;
  log.File.Close(DirExists(ExtractDir(log.Path)) ? BetaLog_CloseMode : 0);
}

std::vector<uint8_t> BetaLog_StatData() {
  TBetaLog& log = BetaLog();
  // The copy is made under the lock, so it cannot catch another thread's append halfway.
  std::lock_guard<std::mutex> hold(log.Lock);
  if (!log.IsOpen) return {};
  return std::vector<uint8_t>(log.File.Data(), log.File.Data() + log.File.DataSize);
}

// ---- Values -------------------------------------------------------------------------------------

int32_t BetaLog_StampOf(const TBetaLogTime& t) {
  // Months of 32 days keep stamps in date order without a calendar table, but differences across a
  // month's end are not real time: 31 January and 1 February lie two days apart. The first moment
  // of 1980 gives 86400, since days count from 1.
  uint32_t stamp = uint32_t(t.Year - 1980) * 12 + uint32_t(t.Month - 1);
  stamp = stamp * 32 + uint32_t(t.Day);
  stamp = stamp * 24 + uint32_t(t.Hour);
  stamp = stamp * 60 + uint32_t(t.Minute);
  return int32_t(stamp * 60 + uint32_t(t.Second));
}

int32_t BetaLog_Stamp() {
  const TBetaLog& log = BetaLog();
  return BetaLog_StampOf(log.Now ? log.Now() : SystemNow());
}

int32_t BetaLog_GameMinutesOf(int64_t gameClock) {
  int64_t minutes = gameClock / 10000;
  const int64_t rest = gameClock % 10000;
  const bool odd = minutes % 2 != 0;
  // 25000 stays at 2 and 35000 becomes 4. Division truncates towards zero, so negative clocks have
  // a negative rest and are rounded by the next line: -15000 becomes -2.
  if (rest > 5000 || (rest == 5000 && odd)) ++minutes;
  if (rest < -5000 || (rest == -5000 && odd)) --minutes;
  return int32_t(
      std::clamp<int64_t>(minutes, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

uint8_t BetaLog_SaveKind(std::u16string_view title, std::u16string_view saveBase) {
  // The order decides: a title with both this mark and the base name counts as 0.
  if (title.find(u"(quicksave)") != title.npos) return 0;
  if (title.find(u"(autosave)") != title.npos) return 1;
  if (title.find(saveBase) != title.npos) return 2;
  return 3;
}

// ---- Writers ------------------------------------------------------------------------------------

void BetaLog_Settings(int32_t difficulty, int32_t musicVolume, int32_t effectsVolume) {
  TRecord record;
  const size_t at = record.Begin(BetaKind_Settings);
  record.I32(difficulty);
  // The volumes are each preceded by a one-byte character, so the integers behind them are not
  // aligned.
  record.U8('2');
  record.I32(musicVolume);
  record.U8('3');
  record.I32(effectsVolume);
  record.End(at);
  Append(record);
}

void BetaLog_SessionStart() {
  TRecord record;
  const size_t at = record.Begin(BetaKind_Scenario);
  record.I32(BetaLog_Stamp());
  record.Str(Fitted(ScenarioName(), 7));
  record.End(at);
  Append(record);
}

void BetaLog_GuiEvent(std::string_view windowName, int32_t code) {
  TRecord record;
  const size_t at = record.Begin(code == GUI_WND_SHOW   ? BetaKind_WindowShow
                                 : code == GUI_WND_HIDE ? BetaKind_WindowHide
                                                        : BetaKind_WindowOther);
  record.I32(BetaLog_Stamp());
  record.I32(GameMinutes());
  record.I32(code);
  record.Str(Fitted(windowName, 15));
  record.End(at);
  Append(record);
}

void BetaLog_Record(uint8_t kind, float a, float b, float c) { ThreeValues(kind, a, b, c); }

void BetaLog_SaveGame(std::u16string_view title, uint8_t flag) {
  const TBetaLog& log = BetaLog();
  const std::u16string base = log.SaveBase ? log.SaveBase() : std::u16string();
  TRecord record;
  const size_t at = record.Begin(BetaKind_QuickLoad);
  record.U8(flag);
  record.U8(BetaLog_SaveKind(title, base));
  record.I32(GameMinutes());
  record.Str(Fitted(ScenarioName(), 9));
  record.End(at);
  // The snapshot follows the ended record as a sibling, not nested in it. Both share one Append,
  // so no other thread's record can come between them.
  Snapshot(record, HeroArmy, BetaKind_Army);
  Append(record);
}

void BetaLog_Event(int32_t event, bool answered) {
  TRecord record;
  const size_t at = record.Begin(answered ? BetaKind_EventAnswered : BetaKind_EventSilent);
  record.I32(event);
  record.I32(BetaLog_Stamp());
  record.I32(GameMinutes());
  record.End(at);
  if (answered) {
    Summary(record, HeroArmy);
    Snapshot(record, HeroArmy, BetaKind_Army);
  }
  Append(record);
}

void BetaLog_Battle(int32_t army, int32_t opponent, uint8_t sceneKind) {
  TRecord record;
  const size_t at = record.Begin(BetaKind_BattleStart);
  record.I32(BetaLog_Stamp());
  record.I32(GameMinutes());
  record.I32(sceneKind);
  record.End(at);
  // Both snapshots are written even for an army outside the tables, so a reader finds two behind
  // each battle record.
  Snapshot(record, army, BetaKind_Army);
  Snapshot(record, opponent, BetaKind_Army);
  Append(record);
}

void BetaLog_ArmyValue(int32_t army, int32_t unit, uint8_t kind, int32_t value) {
  ThreeValues(kind, army, unit, value);
}

void BetaLog_PlayerValue(int32_t unit, uint8_t kind, int32_t value) {
  BetaLog_ArmyValue(HeroArmy, unit, kind, value);
}

void BetaLog_ArmySnapshot(int32_t army, uint8_t kind) {
  TRecord record;
  Snapshot(record, army, kind);
  Append(record);
}

void BetaLog_HeroAfterBattle() { BetaLog_ArmySnapshot(HeroArmy, BetaKind_ArmyAfterBattle); }
void BetaLog_HeroInCamp() { BetaLog_ArmySnapshot(HeroArmy, BetaKind_ArmyInCamp); }
void BetaLog_HeroInBuilding() { BetaLog_ArmySnapshot(HeroArmy, BetaKind_ArmyInBuilding); }

void BetaLog_HeroSummary(int32_t army) {
  TRecord record;
  Summary(record, army);
  Append(record);
}

int32_t BetaLog_UnitStats(int32_t army, int32_t slot, bool sizeOnly) {
  if (!sizeOnly) {
    const TUnit* unit = UnitOf(army, slot);
    // A slot without a unit is written as a default unit, which keeps the record at its full size.
    TUnit empty{};
    TRecord record;
    UnitRecord(record, unit ? *unit : empty);
    Append(record);
  }
  return BetaLog_UnitRecordSize;
}

void BetaLog_ItemAction(int32_t item, uint8_t action) {
  // The action indexes the three columns of the table below, so larger values must stop here.
  if (action > 2) return;
  const TBetaLog& log = BetaLog();
  // Without the hook the item counts as handled outside a building. Action 1 gives kind 40 in the
  // building window and 36 elsewhere.
  const bool inBuilding = log.TopWindowName && log.TopWindowName() == "Building_Window";
  static constexpr uint8_t kinds[2][3] = {
      {BetaKind_ItemEquipped, BetaKind_ItemToList, BetaKind_ItemTakenOff},
      {BetaKind_ItemEquippedInBuilding, BetaKind_ItemToListInBuilding, BetaKind_ItemTakenOffInBuilding}};
  TRecord record;
  const size_t at = record.Begin(kinds[inBuilding][action]);
  record.I32(item);
  record.End(at);
  Append(record);
}

void BetaLog_UnitAction(int32_t army, int32_t slot, int32_t value, uint8_t kind) {
  const TUnit* unit = UnitOf(army, slot);
  // The type is looked up at the time of the call, so a caller that changes the slot gets the type
  // before or after depending on when it calls. A slot outside the roster gives 0.
  ThreeValues(kind, army, unit ? unit->TypeIndex : 0, value);
}

void BetaLog_PlayerUnitAction(int32_t slot, int32_t value, uint8_t kind) {
  BetaLog_UnitAction(HeroArmy, slot, value, kind);
}
