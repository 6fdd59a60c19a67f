/*
 * Loads a scenario file into a fresh set of tables and moves them into the map state only after
 * the whole read succeeded and the caller accepted it. The reader takes header, terrain, item
 * tables, events, variables, characters and texts in turn and stops at the first refusal; then the
 * language file replaces texts and defaults are filled in. The order matters, because later steps
 * use counts, sizes and the choice of wide texts settled earlier, and several blocks are consumed
 * piece by piece through their cursors. Named characters are also copied to negative entries of
 * the rules' unit tables.
 */
#include "landscape/ScenarioReader.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <unordered_map>

#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/TextConvert.h"
#include "gamedata/Global/RulesNames.h"
#include "landscape/ScenarioBlocks.h"
#include "landscape/ScenarioLanguage.h"
#include "landscape/ScenarioReaderChecks.h"
#include "landscape/ScenarioWriter.h"
#include "platform/System/CodePage.h"
#include "platform/System/FileSet.h"

namespace {

constexpr double kPi = std::numbers::pi;
// Bounds that no scenario of the editor reaches, so a hostile file cannot ask for gigabytes.
constexpr int32_t kMaxStoryEvents = 65535;
constexpr int32_t kMaxEventVariables = 65535;
// Rows of one event (requirements, choices) and of one choice (results): a row is room made
// before it is read.
constexpr int32_t kMaxRequireRows = 1 << 20;
constexpr int32_t kMaxChoices = 65535;
constexpr int32_t kMaxResultRows = 1 << 20;
// Passed for the tables that are sized from a count in the file: events, their rows and the
// sounds.
constexpr TEmptyRecords kGrowing = TEmptyRecords::Refused;

// Reads one scenario file into a fresh set of tables; the first refusal stops it.
class TScenarioReader {
 public:
  // The path is copied, but context, rules and the previous map are held by reference and must
  // outlive the reader.
  TScenarioReader(std::string_view path, const TScenarioReadContext& context, const TRulesTables& rules,
                  const TMapScenario& previous)
      : path_(path), context_(context), rules_(rules), previous_(previous) {}

  // False when refused; Reason() is then the error text's reason, or empty when the container
  // already reported why it could not be read.
  bool Read(TMapScenario& map);
  const std::string& Reason() const { return reason_; }

 private:
  // Returns false so that a caller can store the reason and leave in one statement. Damaged leaves
  // the reason empty, which keeps Map_ReadScenario from adding a second error line.
  bool Refuse(std::string reason) {
    reason_ = std::move(reason);
    return false;
  }
  // A block the container failed to load: it reported the damage itself.
  bool Damaged() { return false; }
  // Progress lines go out only in the editor and only when the caller supplied a log function.
  void Log(const std::string& line, uint8_t kind) const {
    if (context_.Editor && context_.Log) context_.Log(line, kind);
  }

  bool ReadHeader(TMapScenario& map);
  bool ReadTerrain(TMapScenario& map);
  template <class T>
  bool ReadItems(std::string_view block, TZeroedArray<T>& table, int32_t capacity, int32_t& count);
  bool CheckPositions(const TMapScenario& map);
  bool CheckUnitTypes(const TMapScenario& map);
  bool ReadEvents(TMapScenario& map);
  bool ReadVariablesAndSounds(TMapScenario& map);
  bool ReadNamedCharacters(TMapScenario& map);
  void ReadNames(TMapScenario& map);
  bool ReadItemTexts(TMapScenario& map);
  void ApplyFixups(TMapScenario& map);

  std::u16string ReadText(std::string_view block);
  std::string ReadNarrowText(std::string_view block) { return Wide_ToNarrow(ReadText(block)); }
  bool NarrowBlockExists(std::string_view block) { return file_.FindEntry(block); }

  std::string path_;
  const TScenarioReadContext& context_;
  const TRulesTables& rules_;
  const TMapScenario& previous_;
  TDatFile file_;
  std::string reason_;
  // Settled by ReadNames from the scenario's title and then used for the whole file, so ReadText
  // must not be called for other texts before that.
  bool wideTexts_ = false;
};

// Each call takes the next text of its block, which makes the order of calls part of the file
// format. The suffix selects the wide twin of the same block.
std::u16string TScenarioReader::ReadText(std::string_view block) {
  if (wideTexts_) return file_.ReadWideStr(std::string(block) + std::string(kWideSuffix));
  return Narrow_ToWide(file_.ReadStr(block));
}

bool TScenarioReader::ReadHeader(TMapScenario& map) {
  // An absent header or map settings block leaves the fresh record's zeros.
  std::string reason;
  if (Scenario_FindBlock(file_, kBlockStory)) {
    if (!Scenario_CheckRecords(file_, kBlockStory, sizeof(TMapStory), 1, reason)) return Refuse(reason);
    if (!Scenario_ReadRecords(file_, kBlockStory, &map.ScenarioHeader, sizeof(TMapStory), 1))
      return Damaged();
  }
  TMapStory& header = map.ScenarioHeader;

  if (const TDatFileEntry* image = Scenario_FindBlock(file_, kBlockStoryImage)) {
    if (image->ElementSize > 0) {
      // The picture is stored as a single element, so the element size is its length in bytes.
      if (image->ElementCount < 1) return Refuse("BLOCK \"MapStoryImage\" IS TRUNCATED");
      // Unpacked before the picture is sized: a damaged block may declare any size.
      if (!file_.LoadEntry(kBlockStoryImage)) return Damaged();
      map.ScenarioImage.resize(static_cast<size_t>(image->ElementSize));
      if (!file_.ReadBlock(kBlockStoryImage, map.ScenarioImage.data(), map.ScenarioImage.size(), 1, 0))
        return Damaged();
      map.ScenarioImageSize = image->ElementSize;
    }
  }

  // Reference slots held the writer's pointers: their bytes mean nothing here.
  header.NameSlot = header.DescriptionSlot = header.GroupTableSlot = header.GroupNamesSlot = 0;
  header.CampaignNameSlot = 0;
  for (uint32_t& slot : header.NextMapSlots) slot = 0;
  // A hero class whose first unit slot is empty is withdrawn from the offer, whatever the stored
  // flag says.
  for (int k = 0; k < 6; ++k)
    if (header.HeroClasses[k].Units[0].UnitType == 0) header.HeroClassOffered[k] = 0;

  const int32_t groups = header.GroupCount;
  if (groups > 0) {
    const size_t side = static_cast<size_t>(groups) + 1;
    map.ScenarioTexts.GroupTable.assign(side, std::vector<int32_t>(side, 0));
    map.ScenarioTexts.GroupNames.assign(side, std::string());
    if (Scenario_FindBlock(file_, kBlockGroup)) {
      // The check covers the whole table at once. The rows are then read singly, as each is a
      // vector of its own, with the cursor moving on from row to row.
      if (!Scenario_CheckRecords(file_, kBlockGroup, side * 4, static_cast<int64_t>(side), reason))
        return Refuse(reason);
      for (auto& row : map.ScenarioTexts.GroupTable)
        if (!Scenario_ReadRecords(file_, kBlockGroup, row.data(), side * 4, 1)) return Damaged();
    }
  }

  if (Scenario_FindBlock(file_, kBlockInit)) {
    if (!Scenario_CheckRecords(file_, kBlockInit, sizeof(TMapInit), 1, reason)) return Refuse(reason);
    if (!Scenario_ReadRecords(file_, kBlockInit, &map.MapInitRecord, sizeof(TMapInit), 1)) return Damaged();
  }
  // The side counts steps between vertices, so a side of 128 has 129 vertices each way. The limit
  // is enforced here because ReadTerrain and the position checks build on it.
  const int32_t side = map.MapInitRecord.MapSide;
  if (side < 0 || side > Map_MaxSide)
    return Refuse("MAP SIDE " + std::to_string(side) + " IS OUTSIDE 0.." + std::to_string(Map_MaxSide));
  return true;
}

bool TScenarioReader::ReadTerrain(TMapScenario& map) {
  const int32_t n = map.MapInitRecord.MapSide;
  // A side of 128 gives 129 * 129 = 16641 cells. The number is checked as a whole before the first
  // row is read.
  const int64_t cells = int64_t{n + 1} * (n + 1);
  if (!Scenario_FindBlock(file_, kBlockLandscape)) return Refuse("BLOCK \"MapLandscape\" IS MISSING");
  std::string reason;
  if (!Scenario_CheckRecords(file_, kBlockLandscape, sizeof(TMapCell), cells, reason)) return Refuse(reason);
  // The fresh grid is zero, so an older, shorter cell leaves zeros behind its stored bytes.
  if (n >= Map_MaxSide)
    return Scenario_ReadRecords(file_, kBlockLandscape, map.MapCells.Data(), sizeof(TMapCell),
                                static_cast<int32_t>(cells)) ||
           Damaged();
  // A smaller map fills only the start of each grid row, while the file's rows follow each other
  // without gaps, so each is placed separately. Only at the largest side do the two layouts agree
  // and one read is enough.
  for (int32_t x = 0; x <= n; ++x)
    if (!Scenario_ReadRecords(file_, kBlockLandscape, map.MapCells.Row(x), sizeof(TMapCell), n + 1))
      return Damaged();
  return true;
}

template <class T>
bool TScenarioReader::ReadItems(std::string_view block, TZeroedArray<T>& table, int32_t capacity,
                                int32_t& count) {
  // The count stays 0 until the records are in place, and an absent block is simply an empty
  // table.
  count = 0;
  const TDatFileEntry* entry = Scenario_FindBlock(file_, block);
  if (!entry) return true;
  const int32_t stored = entry->ElementCount;
  // The capacity is tested before anything is copied, as the table does not grow. A negative
  // number passes here and is refused by Scenario_CheckRecords.
  if (stored > capacity)
    return Refuse("BLOCK \"" + std::string(block) + "\" HOLDS " + std::to_string(stored) +
                  " RECORDS, MORE THAN " + std::to_string(capacity));
  std::string reason;
  if (!Scenario_CheckRecords(file_, block, sizeof(T), stored, reason)) return Refuse(reason);
  // Items are numbered from 1, so the first stored record goes to entry 1 and entry 0 keeps its
  // zeros.
  if (!Scenario_ReadRecords(file_, block, &table[1], sizeof(T), stored)) return Damaged();
  count = stored;
  return true;
}

// A position must round to a vertex of the map: the terrain passes index the vertex grid with it.
bool OnMap(float x, float z, int32_t n) {
  // Infinities and NaN are sorted out before rounding. With a side of 128, 128.4 rounds to 128 and
  // passes, 128.6 rounds to 129 and fails, and -0.4 rounds to 0 and passes.
  if (!std::isfinite(x) || !std::isfinite(z)) return false;
  const double rx = std::nearbyint(static_cast<double>(x));
  const double rz = std::nearbyint(static_cast<double>(z));
  return rx >= 0 && rx <= n && rz >= 0 && rz <= n;
}

// Needs the map side and the filled item tables. ApplyFixups later narrows these positions to
// 16-bit cells and relies on the range established here.
bool TScenarioReader::CheckPositions(const TMapScenario& map) {
  const int32_t n = map.MapSide();
  auto refuse = [&](const char* item, int32_t index) {
    return Refuse(std::string(item) + " " + std::to_string(index) + " STANDS OFF THE MAP");
  };
  for (int32_t i = 1; i <= map.MapTreeCount; ++i)
    if (!OnMap(map.MapTrees[i].X, map.MapTrees[i].Z, n)) return refuse("TREE", i);
  for (int32_t i = 1; i <= map.MapBuildingCount; ++i)
    if (!OnMap(map.MapBuildings[i].X, map.MapBuildings[i].Z, n)) return refuse("BUILDING", i);
  for (int32_t i = 1; i <= map.MapObjectCount; ++i)
    if (!OnMap(map.MapObjects[i].X, map.MapObjects[i].Z, n)) return refuse("OBJECT", i);
  for (int32_t i = 1; i <= map.MapArmyCount; ++i) {
    if (!OnMap(map.MapArmies[i].X, map.MapArmies[i].Z, n)) return refuse("ARMY", i);
    if (map.MapArmies[i].PatrolCount > 4)
      return Refuse("ARMY " + std::to_string(i) + " HAS MORE THAN 4 PATROL POINTS");
  }
  for (int32_t i = 1; i <= map.MapPointCount; ++i)
    if (!OnMap(map.MapPoints[i].X, map.MapPoints[i].Z, n)) return refuse("POINT", i);
  return true;
}

// Every roster names a unit type of the rules (named characters below 0 within the table), a hire
// slot also a unit pool; without rules loaded only the table's bounds can be checked.
bool TScenarioReader::CheckUnitTypes(const TMapScenario& map) {
  // The rules' own count may exceed the table, so the smaller bound applies.
  const int32_t known = rules_.UnitCount > 0 ? std::min(rules_.UnitCount, MaxUnitTypes) : MaxUnitTypes;
  // A negative type stands for a named character: -3 is character 3, matching the entries that
  // Map_ReadScenario fills. Type 0 passes as well.
  const auto ok = [&](int32_t type) { return type >= -MaxUnitTypes && type <= known; };
  // Pool codes form a range of their own: the base is included, and base plus the number of pools
  // is the first code outside. Only hire slots may use them.
  const auto pool = [](int32_t code) {
    return code >= UnitPoolCodeBase && code < UnitPoolCodeBase + UnitTypePoolCount;
  };
  const auto refuse = [&](const char* item, int32_t index, int32_t type) {
    return Refuse(std::string(item) + " " + std::to_string(index) + " NAMES UNIT TYPE " +
                  std::to_string(type) + ", WHICH THE RULES DO NOT HAVE");
  };
  for (int32_t i = 1; i <= map.MapArmyCount; ++i)
    for (const TUnitSlot& slot : map.MapArmies[i].Units)
      if (!ok(slot.UnitType)) return refuse("ARMY", i, slot.UnitType);
  for (int32_t i = 1; i <= map.MapBuildingCount; ++i) {
    const TMapBuilding& building = map.MapBuildings[i];
    for (const TUnitSlot& slot : building.Garrison)
      if (!ok(slot.UnitType)) return refuse("BUILDING", i, slot.UnitType);
    for (const THireEntry& hire : building.Hire)
      if (!ok(hire.UnitType) && !pool(hire.UnitType)) return refuse("BUILDING", i, hire.UnitType);
  }
  return true;
}

// Events, requirements, choices and results lie in four blocks, and the rows carry no event
// number. They are handed out by the counts alone: if three events have 2, 0 and 3 requirements,
// the third gets records 3 to 5. Events and choices must therefore be walked in file order.
bool TScenarioReader::ReadEvents(TMapScenario& map) {
  const TDatFileEntry* entry = Scenario_FindBlock(file_, kBlockEvent);
  if (!entry) return true;
  const int32_t count = entry->ElementCount;
  if (count > kMaxStoryEvents)
    return Refuse("BLOCK \"MapStoryEvent\" HOLDS " + std::to_string(count) + " EVENTS, MORE THAN " +
                  std::to_string(kMaxStoryEvents));
  std::string reason;
  if (!Scenario_CheckRecords(file_, kBlockEvent, sizeof(TStoryEventStart), count, reason, kGrowing))
    return Refuse(reason);
  // Both lists have an unused entry 0 and are indexed by the event number, so they must keep the
  // same size.
  map.StoryEvents.assign(static_cast<size_t>(count) + 1, TStoryEventStart{});
  map.StoryEventRows.assign(static_cast<size_t>(count) + 1, TStoryEventRows());
  if (!Scenario_ReadRecords(file_, kBlockEvent, &map.StoryEvents[1], sizeof(TStoryEventStart), count))
    return Damaged();
  map.StoryEventCount = count;

  for (int32_t e = 1; e <= count; ++e) {
    TStoryEventStart& event = map.StoryEvents[e];
    TStoryEventRows& rows = map.StoryEventRows[e];
    const std::string which = "EVENT " + std::to_string(e);
    // The rows are kept in StoryEventRows under the same index, so the stored slot values are
    // cleared.
    event.RequireSlot = 0;
    event.ChoiceSlot = 0;
    if (event.RequireCount < 0 || event.ChoiceCount < 0) return Refuse(which + " HAS A NEGATIVE ROW COUNT");
    // The limits are applied before any row storage is made; 1 << 20 allows 1048576 requirements
    // for one event.
    if (event.RequireCount > kMaxRequireRows || event.ChoiceCount > kMaxChoices)
      return Refuse(which + " HAS MORE THAN " + std::to_string(kMaxRequireRows) + " REQUIREMENTS OR " +
                    std::to_string(kMaxChoices) + " CHOICES");
    if (event.RequireCount > 0) {
      // Comparing the count with the records left in the block comes before the allocation, so a
      // count larger than the block holds is refused without making room for it.
      if (!Scenario_CheckRecords(file_, kBlockRequire, sizeof(TStoryRequire), event.RequireCount, reason,
                                 kGrowing))
        return Refuse(which + ": " + reason);
      rows.Requires.assign(static_cast<size_t>(event.RequireCount), TStoryRequire{});
      if (!Scenario_ReadRecords(file_, kBlockRequire, rows.Requires.data(), sizeof(TStoryRequire),
                                event.RequireCount))
        return Damaged();
    }
    // Choice 0 carries the texts of events without a question.
    if ((event.ChoiceMode == 0 || event.ChoiceMode > 6) && event.ChoiceCount < 1)
      return Refuse(which + " IN CHOICE MODE " + std::to_string(event.ChoiceMode) + " HAS NO CHOICE");
    if (event.ChoiceCount > 0) {
      if (!Scenario_CheckRecords(file_, kBlockSelect, sizeof(TSelect), event.ChoiceCount, reason, kGrowing))
        return Refuse(which + ": " + reason);
      // In the file the choice records follow each other directly, while in memory each shares its
      // element with a list of results. They are read into a plain array first and then spread.
      std::vector<TSelect> selects(static_cast<size_t>(event.ChoiceCount), TSelect{});
      if (!Scenario_ReadRecords(file_, kBlockSelect, selects.data(), sizeof(TSelect), event.ChoiceCount))
        return Damaged();
      rows.Choices.resize(selects.size());
      for (size_t c = 0; c < selects.size(); ++c) {
        TStoryChoice& choice = rows.Choices[c];
        choice.Select = selects[c];
        choice.Select.ResultSlot = 0;
        // The result block is read on from choice to choice. A choice without results takes
        // nothing from it and leaves the cursor where it is.
        const int32_t results = choice.Select.ResultCount;
        if (results < 0) return Refuse(which + " HAS A NEGATIVE ROW COUNT");
        if (results > kMaxResultRows)
          return Refuse(which + " HAS A CHOICE OF MORE THAN " + std::to_string(kMaxResultRows) + " RESULTS");
        if (results == 0) continue;
        if (!Scenario_CheckRecords(file_, kBlockResult, sizeof(TStoryResult), results, reason, kGrowing))
          return Refuse(which + ": " + reason);
        choice.Results.assign(static_cast<size_t>(results), TStoryResult{});
        if (!Scenario_ReadRecords(file_, kBlockResult, choice.Results.data(), sizeof(TStoryResult), results))
          return Damaged();
      }
    }
  }
  return true;
}

// Requirements of kind 8 with sub-kind 0..3 or 6 that name the same value share one group,
// numbered in order of first appearance.
void CalkStoryEvents(TMapScenario& map) {
  map.StoryEventCalk.assign(static_cast<size_t>(map.StoryEventCount) + 1, TStoryEventCalkData());
  std::unordered_map<int32_t, int32_t> groups;  // value -> group, for one event at a time
  for (int32_t e = 1; e <= map.StoryEventCount; ++e) {
    TStoryEventCalkData& calk = map.StoryEventCalk[e];
    const auto& rows = map.StoryEventRows[e].Requires;
    // Groups are counted afresh for each event. Matching requirements with the values 7, 9, 7 get
    // groups 1, 2, 1 and a group count of 2.
    groups.clear();
    for (size_t r = 0; r < rows.size(); ++r) {
      const TStoryRequire& row = rows[r];
      if (row.Kind != 8 || (row.SubKind > 3 && row.SubKind != 6)) continue;
      // Index stays empty for an event without such requirements. Otherwise it has one entry per
      // requirement, and 0 marks a row that belongs to no group.
      if (calk.Index.empty()) calk.Index.assign(rows.size(), 0);
      // try_emplace leaves a known value with its old number, so the count may rise only when the
      // value was new.
      const auto [at, added] = groups.try_emplace(row.Values[0], calk.GroupCount + 1);
      if (added) ++calk.GroupCount;
      calk.Index[r] = at->second;
    }
  }
}

bool TScenarioReader::ReadVariablesAndSounds(TMapScenario& map) {
  if (const TDatFileEntry* sounds = Scenario_FindBlock(file_, kBlockSounds)) {
    const int32_t count = sounds->ElementCount;
    std::string reason;
    if (!Scenario_CheckRecords(file_, kBlockSounds, sizeof(TMapSound), count, reason, kGrowing))
      return Refuse(reason);
    map.SoundMap.assign(static_cast<size_t>(count), TMapSound{});
    if (!Scenario_ReadRecords(file_, kBlockSounds, map.SoundMap.data(), sizeof(TMapSound), count))
      return Damaged();
  }
  if (const TDatFileEntry* variables = Scenario_FindBlock(file_, kBlockEventVar)) {
    // Name 0 is an empty placeholder, which makes the variables count from 1. The values get the
    // same length at the end.
    map.EventVariableNames.assign(1, std::u16string());
    map.EventVariableCount = 0;
    // All names together form one element, so its size is the length of the text. A block with no
    // elements gives 0 and the loop ends at once.
    const int64_t size = int64_t{variables->ElementSize} * std::min(variables->ElementCount, 1);
    while (true) {
      // The entry is looked up in each round because ReadStr moves the cursor, and the cursor
      // reaching the size is what ends the list.
      const TDatFileEntry* at = Scenario_FindBlock(file_, kBlockEventVar);
      if (at->Cursor >= size) break;
      if (map.EventVariableCount == kMaxEventVariables)
        return Refuse("BLOCK \"MapStoryEventVar\" HOLDS MORE THAN " + std::to_string(kMaxEventVariables) +
                      " NAMES");
      ++map.EventVariableCount;
      map.EventVariableNames.push_back(Narrow_ToWide(file_.ReadStr(kBlockEventVar)));
    }
    map.EventVariableValues.assign(static_cast<size_t>(map.EventVariableCount) + 1, 0);
  }
  return true;
}

bool TScenarioReader::ReadNamedCharacters(TMapScenario& map) {
  const TDatFileEntry* entry = Scenario_FindBlock(file_, kBlockNpc);
  if (!entry) {
    // Named characters belong to the unit types: a scenario without any keeps the last ones.
    map.NamedCharacters = previous_.NamedCharacters;
    map.NamedCharacterCount = previous_.NamedCharacterCount;
    return true;
  }
  const int32_t count = entry->ElementCount;
  if (count > Map_MaxNamedCharacters)
    return Refuse("BLOCK \"MapNpcPeople\" HOLDS " + std::to_string(count) + " RECORDS, MORE THAN " +
                  std::to_string(Map_MaxNamedCharacters));
  std::string reason;
  if (!Scenario_CheckRecords(file_, kBlockNpc, sizeof(TUnit), count, reason)) return Refuse(reason);
  map.NamedCharacterCount = count;
  // The unit sits inside a larger character record, so the stored units cannot be read in one go.
  // Each read brings in one and moves the cursor.
  for (int32_t k = 1; k <= count; ++k) {
    TUnit& unit = map.NamedCharacters[k].Unit;
    if (!Scenario_ReadRecords(file_, kBlockNpc, &unit, sizeof(TUnit), 1)) return Damaged();
    // The reader takes two fields of the type: it must be one the rules have.
    if (unit.TypeIndex < 1 || unit.TypeIndex > std::min(rules_.UnitCount, MaxUnitTypes))
      return Refuse("NAMED CHARACTER " + std::to_string(k) + " IS BASED ON UNIT TYPE " +
                    std::to_string(unit.TypeIndex) + ", WHICH THE RULES DO NOT HAVE");
    const TUnit& type = rules_.UnitTypeTable[unit.TypeIndex];
    // The model slots are taken from the rules' type, not from the file, so the character uses the
    // models of the unit type it is based on.
    unit.ModelSlot = type.ModelSlot;
    unit.SecondModelSlot = type.SecondModelSlot;
    if (unit.WoundCapacity == 0) unit.WoundCapacity = 4;
    unit.AttackClass = unit.LevelUp == 0 ? 4 : unit.LevelUp == 1 ? 13 : 16;
    // Each character has one line of bonus names. The added comma lets the last name end like the
    // others: "A,B" becomes "A,B," and yields A, B and then empty names for the places left.
    std::string line = file_.ReadLine(kBlockNpcBonus);
    if (!line.empty()) line += ",";
    // Both lists are cut from the same line: the first UnitBonusBytes names fill Bonus and the
    // following ones BonusAdd, so a short line leaves its empty names mostly to the second list.
    for (int list = 0; list < 2; ++list) {
      uint8_t* bonuses = list == 0 ? unit.Bonus : unit.BonusAdd;
      for (int i = 0; i < UnitBonusBytes; ++i) {
        const size_t comma = line.find(',');
        std::string name;
        if (comma != std::string::npos) {
          name = line.substr(0, comma);
          line.erase(0, comma + 1);
        }
        bonuses[i] = static_cast<uint8_t>(BonusType_FromName(name));
      }
    }
  }
  return true;
}

void TScenarioReader::ReadNames(TMapScenario& map) {
  TMapStoryTexts& texts = map.ScenarioTexts;
  const std::string wideNames = std::string(kBlockNames) + std::string(kWideSuffix);
  // The wide title decides for the whole file. If it is empty, the title is read again from the
  // narrow block; if not, it has already been consumed and the description is the next wide text.
  texts.Name = file_.ReadWideStr(wideNames);
  wideTexts_ = !texts.Name.empty();
  if (!wideTexts_) texts.Name = ReadText(kBlockNames);
  texts.Description = ReadText(kBlockNames);
  // ReadHeader gave this list its length of group count plus one, so the loop takes exactly the
  // names stored, including that of index 0.
  for (auto& name : texts.GroupNames) name = ReadNarrowText(kBlockNames);
  if (map.ScenarioHeader.Campaign != 0) {
    texts.CampaignName = ReadText(kBlockNames);
    // Only a positive event number has a name in the block, so the others must be skipped without
    // reading.
    for (int k = 0; k < 3; ++k)
      if (map.ScenarioHeader.NextMapEvents[k] > 0) texts.NextMapNames[k] = ReadNarrowText(kBlockNames);
  }
}

// A choice with either field set has a journal text in the file; ReadItemTexts reads or skips a
// text by this answer.
bool Flagged(const TSelect& choice) { return choice.Quest != 0 || choice.Journal != 0; }

bool TScenarioReader::ReadItemTexts(TMapScenario& map) {
  // An item's three texts are stored one after the other: name, second name, description.
  auto readInfo = [&](std::string_view block, TTextInfo& info) {
    info.Name = ReadNarrowText(block);
    info.SecondName = ReadNarrowText(block);
    info.Description = ReadNarrowText(block);
  };
  // Presence is tested on the narrow block even when the texts come from its wide twin. Without
  // the block the names stay empty, and ApplyFixups treats a nameless building in its own way.
  if (map.MapBuildingCount > 0 && NarrowBlockExists(kBlockBuildingText))
    for (int32_t b = 1; b <= map.MapBuildingCount; ++b) readInfo(kBlockBuildingText, map.BuildingTexts[b]);
  if (map.MapPointCount > 0 && NarrowBlockExists(kBlockPointText))
    for (int32_t p = 1; p <= map.MapPointCount; ++p) map.PointTexts[p] = ReadNarrowText(kBlockPointText);
  if (map.MapArmyCount > 0 && NarrowBlockExists(kBlockArmyText))
    for (int32_t a = 1; a <= map.MapArmyCount; ++a) readInfo(kBlockArmyText, map.ArmyTexts[a]);

  map.StoryEventTexts.clear();
  if (map.StoryEventCount > 0) {
    // Every event's texts are read and shown: an event without them cannot be played.
    if (!NarrowBlockExists(kBlockEventText)) return Refuse("THE STORY EVENTS HAVE NO TEXTS");
    map.StoryEventTexts.resize(static_cast<size_t>(map.StoryEventCount) + 1);
    for (int32_t e = 1; e <= map.StoryEventCount; ++e) {
      const TStoryEventStart& event = map.StoryEvents[e];
      const auto& choices = map.StoryEventRows[e].Choices;
      TStoryEventText& texts = map.StoryEventTexts[e];
      // The texts of all events share one block, so one read too many or too few would shift the
      // rest. The conditions below match those of ReadEventSection in the language reader, and the
      // two must change together.
      texts.Title = ReadText(kBlockEventText);
      texts.Text = ReadText(kBlockEventText);
      if (event.ChoiceMode == 2)
        for (size_t c = 0; c < choices.size(); ++c) texts.ChoiceTexts.push_back(ReadText(kBlockEventText));
      if (event.ChoiceMode == 0 || event.ChoiceMode > 6) {
        texts.JournalTexts.resize(1);
        // Entry 0 exists, because ReadEvents refuses an event of these modes without a choice.
        if (Flagged(choices[0].Select)) texts.JournalTexts[0] = ReadText(kBlockEventText);
      } else if (event.OneCaption != 0) {
        texts.Captions.assign(1, ReadText(kBlockEventText));
        // One caption goes with one journal text, and the file has it as soon as any of the
        // choices is flagged.
        texts.JournalTexts.resize(1);
        if (std::any_of(choices.begin(), choices.end(),
                        [](const TStoryChoice& c) { return Flagged(c.Select); }))
          texts.JournalTexts[0] = ReadText(kBlockEventText);
      } else {
        for (size_t c = 0; c < choices.size(); ++c) texts.Captions.push_back(ReadText(kBlockEventText));
        // The list has one entry per choice, so that an unflagged choice keeps an empty text and
        // the others stay at their own index.
        texts.JournalTexts.resize(choices.size());
        for (size_t c = 0; c < choices.size(); ++c)
          if (Flagged(choices[c].Select)) texts.JournalTexts[c] = ReadText(kBlockEventText);
      }
    }
  }

  if (map.NamedCharacterCount > 0) {
    // Without the text block the names come from the narrow ones inside the unit record. This also
    // covers characters carried over from the previous scenario when the file has no such texts.
    const bool stored = NarrowBlockExists(kBlockNpcText);
    for (int32_t k = 1; k <= map.NamedCharacterCount; ++k) {
      TNamedCharacter& character = map.NamedCharacters[k];
      if (stored) {
        character.Name = ReadText(kBlockNpcText);
        character.Description = ReadText(kBlockNpcText);
        character.Unit.Name.Set(Wide_ToNarrow(character.Name));
        character.Unit.Description.Set(Wide_ToNarrow(character.Description));
      } else {
        character.Name = Narrow_ToWide(character.Unit.Name.Get());
        character.Description = Narrow_ToWide(character.Unit.Description.Get());
      }
    }
  }
  return true;
}

// Whole degrees: the remainder keeps the dividend's sign, as the format's first reader did.
float WholeDegrees(float angle) {
  // An angle of 1.58 is 90.53 degrees and becomes 91; -450 degrees becomes -90. The cast needs a
  // bounded number, which Read ensures by refusing building angles of 1e9 or more.
  const int64_t degrees =
      static_cast<int64_t>(std::nearbyint(static_cast<double>(angle) * 180.0 / kPi)) % 360;
  return static_cast<float>(static_cast<double>(degrees) * kPi / 180.0);
}

// Rounds the same way as OnMap, so the cell stored is the vertex that was checked. In the default
// rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int16_t RoundCell(float v) { return static_cast<int16_t>(std::nearbyint(static_cast<double>(v))); }

// Replaces zeros by defaults and works out the fields that depend on others. It has to follow the
// texts and the language file, because buildings and events are judged by the texts they ended up
// with.
void TScenarioReader::ApplyFixups(TMapScenario& map) {
  TMapStory& header = map.ScenarioHeader;
  for (uint16_t* percent : {&header.HeroExperienceFactor, &header.ArmyAutoExperience,
                            &header.GarrisonAutoExperience, &header.GarrisonHeroAutoExperience})
    if (*percent == 0) *percent = 100;
  if (header.HeroEndLevel == 0) header.HeroEndLevel = 24;
  if (header.UnitEndLevel == 0) header.UnitEndLevel = 24;
  if (header.MaxUnitSupport == 0) header.MaxUnitSupport = 12;
  if (header.HeroGold == 0) header.HeroGold = 10000;

  // Missing unique numbers are handed out only in the editor; in the game an item with number 0
  // keeps it. The numbers come from the header of the map being read.
  if (context_.Editor)
    for (int32_t k = 1; k <= map.NamedCharacterCount; ++k)
      if (map.NamedCharacters[k].Unit.UniqueId == 0)
        map.NamedCharacters[k].Unit.UniqueId = Map_NextUID(header, Map_UIDNamedCharacter);

  for (int32_t p = 1; p <= map.MapPointCount; ++p) {
    TMapPoint& point = map.MapPoints[p];
    if (context_.Editor && point.UID == 0) point.UID = Map_NextUID(header, Map_UIDPoint);
    point.CellX = RoundCell(point.X);
    point.CellZ = RoundCell(point.Z);
  }

  for (int32_t b = 1; b <= map.MapBuildingCount; ++b) {
    TMapBuilding& building = map.MapBuildings[b];
    if (context_.Editor && building.UID == 0) building.UID = Map_NextUID(header, Map_UIDBuilding);
    building.Angle = WholeDegrees(building.Angle);
    building.CellX = RoundCell(building.X);
    building.CellZ = RoundCell(building.Z);
    if (building.BuildingType > 4) building.ControlDistance = 0;
    building.CoatByte = static_cast<uint8_t>(building.Coat & 0xFF);
    // A single item number above the rules' item count empties the building's whole shop list, not
    // just that place.
    bool unknownItem = false;
    for (uint16_t item : building.ShopItems) unknownItem |= int32_t{item} > rules_.ItemCount;
    if (unknownItem)
      for (uint16_t& item : building.ShopItems) item = 0;
    // A support value above 7 is not taken over, and the income and control distance of the same
    // building are cleared with it.
    if (building.UnitSupport > 7) {
      building.UnitSupport = 0;
      building.GoldIncome = 0;
      building.ControlDistance = 0;
    }
    if (building.Services[1] != 0 && building.GarrisonSupport == 0) building.GarrisonSupport = 6;
    // A building of type 0 that offers no service, healing or rest is turned into type 20.
    const bool noService = std::all_of(std::begin(building.Services), std::end(building.Services),
                                       [](uint8_t s) { return s == 0; }) &&
                           building.Healing == 0 && building.Rest == 0;
    if (building.BuildingType == 0 && noService) building.BuildingType = 20;
    if (building.Percentage == 0) building.Percentage = 100;
    // Zeros are replaced first, which affects the next test: if one margin was 0 and the rest are
    // 50, it becomes 100 and the others stay at 50.
    for (uint8_t& margin : building.PriceMargins)
      if (margin == 0) margin = 100;
    if (building.HorseMargin == 0) building.HorseMargin = 100;
    const bool allHalf = std::all_of(std::begin(building.PriceMargins), std::end(building.PriceMargins),
                                     [](uint8_t m) { return m == 50; }) &&
                         building.HorseMargin == 50;
    // Only when all margins and the horse margin are 50 are they raised to 100 together; a mixture
    // is kept as stored.
    if (allHalf) {
      for (uint8_t& margin : building.PriceMargins) margin = 100;
      building.HorseMargin = 100;
    }
    // A building without a name belongs to no owner or group and admits no hero class. The name
    // tested is the one left after the language file was applied.
    if (map.BuildingTexts[b].Name.empty()) {
      building.Owner = -1;
      building.Group = -1;
      for (uint8_t& allowed : building.HeroClassAllowed) allowed = 0;
    }
  }

  for (int32_t a = 1; a <= map.MapArmyCount; ++a) {
    TMapArmy& army = map.MapArmies[a];
    if (context_.Editor) {
      if (army.UID == 0) army.UID = Map_NextUID(header, Map_UIDArmy);
      // The bound of 15 guards the table lookup. In the editor the stored figure is replaced by
      // that of the army's type, and a 0 from either source becomes 8 below.
      if (army.ArmyType < 15) army.Avatar = static_cast<uint8_t>(ArmyTypeAvatarUnits[army.ArmyType]);
    }
    if (army.Avatar == 0) army.Avatar = 8;
    if (army.Speed == 0) army.Speed = 100;
    army.CoatByte = static_cast<uint8_t>(army.Coat & 0xFF);
    if (army.ExperienceModifier == 0) army.ExperienceModifier = 100;
  }

  for (int32_t e = 1; e <= map.StoryEventCount; ++e) {
    TStoryEventStart& event = map.StoryEvents[e];
    if (context_.Editor && event.UID == 0) event.UID = Map_NextUID(header, Map_UIDEvent);
    for (TStoryChoice& choice : map.StoryEventRows[e].Choices) {
      for (TStoryResult& row : choice.Results) {
        // Only rows whose third parameter is 0 are touched: it becomes 1, and a row of kind 3 is
        // also set to sub-kind 3. Other values stay as stored.
        if ((row.Kind == 2 || row.Kind == 3) && row.Params[2] == 0) {
          row.Params[2] = 1;
          if (row.Kind == 3) row.SubKind = 3;
        }
      }
    }
    const TStoryEventText& texts = map.StoryEventTexts[e];
    // The stored flag is worked out anew from the texts. For events with a choice mode a non-empty
    // caption is enough, even when the main text is empty.
    event.HasText = texts.Text.empty() ? 0 : 1;
    if (event.ChoiceMode != 0) {
      if (event.OneCaption != 0) {
        if (!texts.Captions.empty() && !texts.Captions[0].empty()) event.HasText = 1;
      } else if (std::any_of(texts.Captions.begin(), texts.Captions.end(),
                             [](const std::u16string& caption) { return !caption.empty(); })) {
        event.HasText = 1;
      }
    }
  }

  // The stored levels are replaced by 30 for each entry, whatever the file held.
  for (float& level : map.MapInitRecord.TerrainLevels) level = 30.0f;
  Map_MeasureHeights(map);
}

// Runs the steps in the order they depend on each other and fills only the map passed in. On false
// that map may be partly filled and has to be discarded.
bool TScenarioReader::Read(TMapScenario& map) {
  Log("===== Загрузка сценария " + path_, 4);
  file_.Init();
  if (!file_.Open(path_)) return false;  // missing: nothing to say; damaged: the container said it
  if (!ReadHeader(map) || !ReadTerrain(map)) return false;
  Log("Чтение рельефа", 6);

  if (!ReadItems(kBlockTree, map.MapTrees, Map_MaxTrees, map.MapTreeCount)) return false;
  Log("Чтение деревьев MaxTreeOnMap=[" + std::to_string(map.MapTreeCount) + "]", 6);
  if (!ReadItems(kBlockBuilding, map.MapBuildings, Map_MaxBuildings, map.MapBuildingCount)) return false;
  for (int32_t b = 1; b <= map.MapBuildingCount; ++b) {
    float& angle = map.MapBuildings[b].Angle;
    // Whole degrees are taken of it later: it must be a number that fits.
    if (!(std::fabs(angle) < 1.0e9f)) return Refuse("BUILDING " + std::to_string(b) + " HAS NO VALID ANGLE");
    // One full turn is added, so -90 degrees becomes 270. An angle more than a turn below zero
    // stays negative here and is reduced later by WholeDegrees.
    if (angle < 0) angle += static_cast<float>(2 * kPi);
  }
  Log("Чтение зданий MaxBuildingOnMap=[" + std::to_string(map.MapBuildingCount) + "]", 6);
  if (!ReadItems(kBlockObject, map.MapObjects, Map_MaxObjects, map.MapObjectCount)) return false;
  for (int32_t o = 1; o <= map.MapObjectCount; ++o)
    if (map.MapObjects[o].Angle < 0) map.MapObjects[o].Angle += static_cast<float>(2 * kPi);
  Log("Чтение объектов MaxObjectOnMap=[" + std::to_string(map.MapObjectCount) + "]", 6);
  if (!ReadItems(kBlockArmy, map.MapArmies, Map_MaxArmies, map.MapArmyCount)) return false;
  Log("Чтение армий MaxArmyOnMap=[" + std::to_string(map.MapArmyCount) + "]", 6);
  if (!ReadItems(kBlockPoint, map.MapPoints, Map_MaxPoints, map.MapPointCount)) return false;
  Log("Чтение меток (ярлыков событий) MaxPointOnMap=[" + std::to_string(map.MapPointCount) + "]", 6);
  // Waits for all five item tables, since positions and rosters are checked across them, and comes
  // before the events are read.
  if (!CheckPositions(map) || !CheckUnitTypes(map)) return false;

  if (!ReadEvents(map)) return false;
  CalkStoryEvents(map);
  Log("Чтение событий MaxEvents=[" + std::to_string(map.StoryEventCount) + "]", 6);
  if (!ReadVariablesAndSounds(map)) return false;

  // The row checks are given the numbers of armies, buildings, points, events and variables. The
  // variables are the last of these to be read, so the rows cannot be checked while ReadEvents is
  // running.
  const TScenarioCounts counts{map.MapArmyCount, map.MapBuildingCount, map.MapPointCount, map.StoryEventCount,
                               map.EventVariableCount};
  for (int32_t e = 1; e <= map.StoryEventCount; ++e) {
    const TStoryEventRows& rows = map.StoryEventRows[e];
    for (const TStoryRequire& row : rows.Requires)
      if (std::string bad = Scenario_CheckRequire(row, counts); !bad.empty())
        return Refuse("EVENT " + std::to_string(e) + ": " + bad);
    for (const TStoryChoice& choice : rows.Choices)
      for (const TStoryResult& row : choice.Results)
        if (std::string bad = Scenario_CheckResult(row, counts); !bad.empty())
          return Refuse("EVENT " + std::to_string(e) + ": " + bad);
  }

  if (!ReadNamedCharacters(map)) return false;
  Log("Чтение уникальных персонажей MaxPiople=[" + std::to_string(map.NamedCharacterCount) + "]", 6);
  ReadNames(map);
  if (!ReadItemTexts(map)) return false;
  Log("Чтение текстовых описаний", 6);
  file_.Save(0x00);
  file_.Done();

  const TGameData& data = context_.Data ? *context_.Data : GameData();
  // The language file comes after the scenario's own texts because it overwrites them. The
  // returned report is not used here, so missing sections do not stop the load.
  Map_ReadLanguageFile(map, Map_FindLanguageFile(data, path_, map.ScenarioHeader.Language));
  ApplyFixups(map);
  return true;
}

}  // namespace

// A height is the object height plus hundredths: 12 and 50 give 12.5, and a flat map of that
// height gets the bounds 12.0 and 13.0. The search starts at 1000 and 0, so the upper bound is
// never below 0.5.
void Map_MeasureHeights(TMapScenario& map) {
  float lowest = 1000.0f;
  float highest = 0.0f;
  const int32_t n = map.MapSide();
  for (int32_t x = 0; x <= n; ++x) {
    const TMapCell* row = map.MapCells.Row(x);
    for (int32_t z = 0; z <= n; ++z) {
      const float h = static_cast<float>(row[z].ObjectHeight) + static_cast<float>(row[z].Height) / 100.0f;
      if (h < lowest) lowest = h;
      if (h > highest) highest = h;
    }
  }
  map.MapLowestHeight = lowest - 0.5f;
  map.MapHighestHeight = highest + 0.5f;
}

// Reads into a separate map and publishes it in one stretch at the end, so a refusal, a failed
// read or lack of memory while reading leaves the loaded scenario as it was.
bool Map_ReadScenario(TMapState& state, std::string_view path, const TScenarioReadContext& context) {
  TRulesTables& rules = context.Rules ? *context.Rules : GameRules();
  std::string reason;
  bool read = false;
  try {
    // Everything that allocates comes before the first change to state or rules.
    auto fresh = std::make_unique<TMapScenario>();
    // A save killed midway is finished or undone first: the files read are one save's.
    Platform_RecoverFileSet(Map_SaveJournal(path));
    TScenarioReader reader(path, context, rules, state);
    read = reader.Read(*fresh);
    if (!read) {
      reason = reader.Reason();
    } else if (context.Accept && !context.Accept(*fresh)) {
      // Turned down by the caller: the reason stays empty, so false is returned without an error
      // line.
      read = false;
    } else {
      // Called when the new map is complete and accepted but the state still holds the old one,
      // the last moment at which the caller can see it.
      if (context.BeforePublish) context.BeforePublish();
      std::string baseName = LowerStr(ExtractBaseName(path));
      std::string folder = ExtractDir(path);
      // The names are copied ahead of the first change, as copying may run out of memory. Below
      // they are only moved into the rules.
      std::vector<TNamesLang> names(static_cast<size_t>(std::min(fresh->NamedCharacterCount, MaxUnitTypes)));
      for (size_t k = 0; k < names.size(); ++k) {
        const TNamedCharacter& character = fresh->NamedCharacters[k + 1];
        names[k] = TNamesLang{character.Name, character.Description};
      }
      // With no titled scenario loaded before, -1 serves as the old size code, so that a first
      // load counts as a change of size.
      const int32_t previousCode = state.ScenarioTexts.Name.empty() ? -1 : state.ScenarioHeader.SizeCode;
      // The old base name and size code must be compared before they are replaced by the lines
      // that follow.
      state.ScenarioFileChanged = baseName != state.ScenarioBaseName;
      state.ScenarioBaseName = std::move(baseName);
      state.ScenarioFolder = std::move(folder);
      state.MapSizeChanged = fresh->ScenarioHeader.SizeCode != previousCode;
      // Replaces only the scenario part of the state. The remaining members, such as the base name
      // and the change flags set above, are not touched by it.
      static_cast<TMapScenario&>(state) = std::move(*fresh);
      for (size_t k = 0; k < names.size(); ++k) {
        // Character 1 goes to entry -1, character 2 to -2 and so on, the numbers by which rosters
        // name them.
        const int32_t type = -static_cast<int32_t>(k + 1);
        rules.UnitTypeTable[type] = state.NamedCharacters[k + 1].Unit;
        rules.UnitTypeNames[type] = std::move(names[k]);
      }
    }
  } catch (const std::bad_alloc&) {
    // The partly read tables are gone by now, which leaves room for the error line.
    read = false;
    reason = "OUT OF MEMORY";
  }
  if (!read) {
    if (!reason.empty()) Engine_AppendError("Map_ReadScenario", path, reason);
    return false;
  }
  // Runs last, when state and rules both belong to the new scenario, and not at all in the editor.
  if (context.SessionStart && !context.Editor) context.SessionStart();
  return true;
}

bool Map_ReadScenario(std::string_view path) { return Map_ReadScenario(GameMap(), path); }

// Does for a given map what Map_ReadScenario does while publishing, but copies the names and
// leaves the map unchanged. The loop also stops at the table's limit.
void Map_PublishNamedCharacters(const TMapScenario& map, TRulesTables& rules) {
  for (int32_t k = 1; k <= map.NamedCharacterCount && k <= MaxUnitTypes; ++k) {
    const TNamedCharacter& character = map.NamedCharacters[k];
    rules.UnitTypeTable[-k] = character.Unit;
    rules.UnitTypeNames[-k] = TNamesLang{character.Name, character.Description};
  }
}

TMapVertex& Land_VertexOfIndex(TMapState& state, int32_t index) {
  // Vertices are numbered row by row with side + 1 to a row. On a side of 128 index 300 is row 2,
  // column 42, since 2 * 129 = 258. A negative index or a row outside the grid falls back to the
  // first vertex.
  const int32_t stride = state.MapSide() + 1;
  if (index < 0 || stride <= 0 || index / stride > Map_MaxSide) index = 0;
  return state.MapVertices(index / stride, index % stride);
}

TMapVertex& Land_VertexAt(TMapState& state, float x, float /*y*/, float z) {
  const int32_t n = state.MapSide();
  // Written as a negated test so that NaN also ends at vertex (0, 0). The range is tested before
  // rounding: with a side of 128, 127.6 gives vertex 128, but 128.4 counts as outside.
  if (!(x >= 0 && x <= n && z >= 0 && z <= n)) return state.MapVertices(0, 0);
  return state.MapVertices(static_cast<int32_t>(std::nearbyint(x)), static_cast<int32_t>(std::nearbyint(z)));
}
