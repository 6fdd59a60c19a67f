/*
 * Saves the campaign state's tables as named blocks of a dat file and loads them back. Armies and
 * building garrisons share the same tables in memory, armies first, and are split into separate
 * blocks on disk. Writing checks the shape of all tables before the first block goes out. Reading
 * first holds the file's directory against upper bounds, then takes the army and garrison counts,
 * sizes a fresh state from them, fills it, and moves it into the running state only after every
 * table was accepted. The scenario identifiers are refreshed by a separate call.
 */
#include "campaign/SavedTables.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>

#include "campaign/CampaignState.h"
#include "engine/Tv6_System/ByteReader.h"
#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/ErrorText.h"
#include "gamedata/Global/MapTables.h"

namespace {

constexpr std::string_view WriteRoutine = "SavedTables_Write";
constexpr std::string_view ReadRoutine = "SavedTables_Read";

// ---- writing ----

// Checks that the state's tables have every entry its counts call for.
bool CheckShape(const TCampaignState& s, std::string& reason) {
  // Checked first because the conversions to size_t below would turn a negative count into a huge
  // one.
  if (s.ArmyCount < 0 || s.BuildingCount < 0 || s.GroupCount < 0) {
    reason = "NEGATIVE COUNT";
    return false;
  }
  // Armies and buildings both have a row 0, but garrisons start at building 1. ArmyCount 3 and
  // BuildingCount 2 give 4 + 3 - 1 = 6 rows: 0 to 3 are armies, 4 and 5 garrisons.
  const size_t armies = size_t(s.ArmyCount) + 1, buildings = size_t(s.BuildingCount) + 1;
  const size_t all = armies + buildings - 1;
  if (s.ArmyTable.size() < all || s.ArmyUnitsTable.size() < all || s.ArmyItemsTable.size() < all) {
    reason = "ARMY TABLES SHORTER THAN THE COUNTS";
    return false;
  }
  for (size_t a = 0; a < all; ++a) {
    const int32_t n = s.ArmyTable[a].ItemCount;
    // Slot 0 of an inventory list holds no item, so n items need n + 1 entries. WriteItems relies
    // on this when it copies by iterator.
    if (n < 0 || size_t(n) + 1 > s.ArmyItemsTable[a].size()) {
      reason = "INVENTORY OF ARMY " + std::to_string(a) + " SHORTER THAN ITS COUNT";
      return false;
    }
  }
  // The relation tables have rows for armies only, not for garrisons.
  if (s.ArmyRelationTable.size() < armies || s.BuildingRelationTable.size() < armies ||
      s.BuildingStateTable.size() < buildings) {
    reason = "RELATION OR BUILDING TABLES SHORTER THAN THE COUNTS";
    return false;
  }
  for (size_t a = 0; a < armies; ++a)
    if (s.ArmyRelationTable[a].size() < armies || s.BuildingRelationTable[a].size() < buildings) {
      reason = "RELATION ROW SHORTER THAN THE COUNTS";
      return false;
    }
  // The file stores just the number of cells, and SavedTables_Read takes the square root of it to
  // find the side, so the table has to be square.
  for (const std::vector<int32_t>& row : s.FactionRelationTable)
    if (row.size() != s.FactionRelationTable.size()) {
      reason = "FACTION TABLE NOT SQUARE";
      return false;
    }
  return true;
}

// Records go out as raw memory, so a type's layout is its file format. TTableReader::Records fills
// a longer type from a shorter stored one, which means new fields belong at the end; moving or
// removing fields breaks existing saves.
template <typename Record>
bool WriteRecords(TDatFile& file, std::string_view name, const Record* records, size_t count) {
  return file.WriteBlock(name, records, int32_t(sizeof(Record)), int32_t(count));
}

// Joins the rows into one block, taking the first cellCount cells of each even if a row is longer.
// CheckShape has made sure that no row is shorter.
template <typename Record>
bool WriteRows(TDatFile& file, std::string_view name, const std::vector<std::vector<Record>>& rows,
               size_t rowCount, size_t cellCount) {
  std::vector<Record> flat;
  flat.reserve(rowCount * cellCount);
  for (size_t r = 0; r < rowCount; ++r) flat.insert(flat.end(), rows[r].begin(), rows[r].begin() + cellCount);
  return WriteRecords(file, name, flat.data(), flat.size());
}

// The rosters of armies first..last - 1, unit by unit.
bool WriteUnits(TDatFile& file, std::string_view name, const TCampaignState& s, size_t first, size_t last) {
  std::vector<TUnit> units;
  units.reserve((last - first) * RosterPlaces);
  for (size_t a = first; a < last; ++a)
    units.insert(units.end(), std::begin(s.ArmyUnitsTable[a].Places), std::end(s.ArmyUnitsTable[a].Places));
  return WriteRecords(file, name, units.data(), units.size());
}

// Joins the inventories without slot 0 and without separators. Counts of 2, 0 and 3 give 5
// numbers, which ReadItems can divide again only by the ItemCount in the army records.
bool WriteItems(TDatFile& file, std::string_view name, const TCampaignState& s, size_t first, size_t last) {
  std::vector<int32_t> items;
  for (size_t a = first; a < last; ++a) {
    const std::vector<int32_t>& list = s.ArmyItemsTable[a];
    items.insert(items.end(), list.begin() + 1, list.begin() + 1 + s.ArmyTable[a].ItemCount);
  }
  return WriteRecords(file, name, items.data(), items.size());
}

// ---- reading ----

class TTableReader {
 public:
  // The file is held by reference and must outlive the reader. Find replaces the current name,
  // sizes and bytes, and Count and Records then refer to that table.
  TTableReader(TDatFile& file) : file_(file) {}

  // Finds the table: false when absent (present = false) or refused.
  bool Find(std::string_view name, bool& present) {
    present = file_.FindEntry(name);
    // Only a view is kept, so the name's text must live as long as a refusal may still use it.
    name_ = name;
    // An absent table is no error here: the result is true with present false. Size, count and
    // bytes still belong to the table before, so callers must test present before using them.
    if (!present) return true;
    const TDatFileEntry& entry = *file_.CurrentEntry();
    size_ = entry.ElementSize;
    count_ = entry.ElementCount;
    // Negative values are refused before the conversions to unsigned below. A count of 0 is
    // accepted with a size of 0, which is how an empty table may look.
    if (size_ < 0 || count_ < 0) return Refuse("NEGATIVE RECORD SIZE OR COUNT");
    if (count_ > 0 && size_ == 0) return Refuse("RECORD SIZE 0");
    if (!file_.ReadEntry(file_.Current, bytes_)) return Refuse("DAMAGED TABLE");
    // Both factors are non-negative 32-bit values, so the 64-bit product cannot overflow.
    if (uint64_t(size_) * uint64_t(count_) != bytes_.size())
      return Refuse("STORED BYTES DO NOT MATCH SIZE AND COUNT");
    return true;
  }

  int32_t Count() const { return count_; }

  // The table's records into records[0..count): each stored record fills the start of a zeroed
  // record of ours; a larger stored record is refused.
  template <typename Record>
  bool Records(Record* records, size_t count) {
    // The size matters only when there are records; an empty table passes with whatever size it
    // states.
    if (count_ > 0 && size_t(size_) > sizeof(Record)) return Refuse("RECORD SIZE DOES NOT FIT");
    if (size_t(count_) != count) return Refuse("COUNT DOES NOT FIT");
    TByteReader reader(bytes_.data(), bytes_.size());
    for (size_t i = 0; i < count; ++i) {
      Record record{};
      reader.ReadBytes(&record, size_t(size_));
      records[i] = record;
    }
    return !reader.Failed() || Refuse("DAMAGED TABLE");
  }

  // Names the table for a refusal made before Find, or without it.
  void Name(std::string_view name) { name_ = name; }
  // Returns false in every case, so a caller can report and fail in one return statement.
  bool Refuse(std::string_view reason) {
    const std::string table(name_);
    Engine_AppendError(ReadRoutine, file_.FileName.empty() ? table : file_.FileName + ", " + table, reason);
    return false;
  }

 private:
  TDatFile& file_;
  std::string_view name_;
  int32_t size_ = 0;
  int32_t count_ = 0;
  std::vector<uint8_t> bytes_;
};

// Reads a table of rows x cells into rows (already sized); an absent table leaves them zeroed.
template <typename Record>
bool ReadRows(TTableReader& reader, std::string_view name, std::vector<std::vector<Record>>& rows,
              size_t cells) {
  bool present = false;
  if (!reader.Find(name, present)) return false;
  if (!present) return true;
  // The stored count must be exactly rows times cells. With 3 rows of 4 cells, record 5 lands in
  // row 1, cell 1. Each row must already hold at least that many cells, because the copy below
  // does not grow it.
  std::vector<Record> flat(rows.size() * cells);
  if (!reader.Records(flat.data(), flat.size())) return false;
  for (size_t r = 0; r < rows.size(); ++r)
    std::copy(flat.begin() + std::ptrdiff_t(r * cells), flat.begin() + std::ptrdiff_t((r + 1) * cells),
              rows[r].begin());
  return true;
}

// Reads a table whose count is given by the file, within [low, high].
template <typename Record>
bool ReadCounted(TTableReader& reader, std::string_view name, std::vector<Record>& out, int32_t low,
                 int32_t high, bool required) {
  bool present = false;
  if (!reader.Find(name, present)) return false;
  if (!present) return !required || reader.Refuse("TABLE MISSING");
  // The limits are tested before the vector is sized from the file's count. An absent optional
  // table leaves out untouched.
  if (reader.Count() < low || reader.Count() > high) return reader.Refuse("COUNT DOES NOT FIT");
  out.assign(size_t(reader.Count()), Record{});
  return reader.Records(out.data(), out.size());
}

// Reads a table of exactly count records into out + first; absent leaves them as they are.
template <typename Record>
bool ReadFixed(TTableReader& reader, std::string_view name, Record* out, size_t count) {
  bool present = false;
  if (!reader.Find(name, present)) return false;
  return !present || reader.Records(out, count);
}

// The rosters of armies first..last - 1; an absent table leaves them empty.
bool ReadUnits(TTableReader& reader, std::string_view name, TCampaignState& s, size_t first, size_t last) {
  // The units start out empty and are copied even when the table is absent, so the rosters in the
  // range are overwritten either way.
  std::vector<TUnit> units((last - first) * RosterPlaces);
  if (!ReadFixed(reader, name, units.data(), units.size())) return false;
  for (size_t a = first; a < last; ++a)
    std::copy_n(units.begin() + std::ptrdiff_t((a - first) * RosterPlaces), RosterPlaces,
                s.ArmyUnitsTable[a].Places);
  return true;
}

// Needs the army records in ArmyTable first, because their ItemCount tells how the single list of
// items is divided.
bool ReadItems(TTableReader& reader, std::string_view name, TCampaignState& s, size_t first, size_t last) {
  // Set before Find so that a refused count is reported under this table's name.
  reader.Name(name);
  size_t total = 0;
  for (size_t a = first; a < last; ++a) {
    const int32_t n = s.ArmyTable[a].ItemCount;
    if (n < 0 || n > SavedTables_MaxInventory)
      return reader.Refuse("INVENTORY COUNT OF ARMY " + std::to_string(a) + " DOES NOT FIT");
    total += size_t(n);
  }
  bool present = false;
  if (!reader.Find(name, present)) return false;
  std::vector<int32_t> items(total, 0);
  if (present && !reader.Records(items.data(), items.size())) return false;
  // A missing table is accepted only when no army in the range claims an item.
  if (!present && total > 0) return reader.Refuse("TABLE MISSING");
  size_t at = 0;
  for (size_t a = first; a < last; ++a) {
    const size_t n = size_t(s.ArmyTable[a].ItemCount);
    std::vector<int32_t>& list = s.ArmyItemsTable[a];
    // Slot 0 is put back as 0 and the items follow from 1. With counts 2, 0 and 3, at moves
    // through 0, 2 and 2 and ends at 5, the total.
    list.assign(1, 0);
    list.insert(list.end(), items.begin() + std::ptrdiff_t(at), items.begin() + std::ptrdiff_t(at + n));
    at += n;
  }
  return true;
}

// The largest record size and record count that the directory check accepts for one table.
struct TTableBound {
  std::string_view Name;
  size_t RecordSize;
  int64_t MaxCount;
};

}  // namespace

// Judges the tables by their directory entries, so an oversized one is refused before
// SavedTables_Read unpacks it. Only the two tables of army records are read here, since the
// inventory limits depend on their contents.
bool SavedTables_CheckDirectory(TDatFile& file) {
  // Borrows a reader so that refusals here have the same wording as those made while reading.
  const auto refuse = [&file](std::string_view table, std::string_view reason) {
    TTableReader reader(file);
    reader.Name(table);
    return reader.Refuse(reason);
  };
  const auto storedCount = [&file](std::string_view name, int64_t fallback) {
    // The fallback tells an absent table apart: -1 makes GameArmy an error, 0 means a game without
    // garrisons.
    return file.FindEntry(name) ? int64_t{file.CurrentEntry()->ElementCount} : fallback;
  };
  // The other tables are bounded by the counts these two give; each is bounded itself first.
  const int64_t armyCount = storedCount("GameArmy", -1), garrisonCount = storedCount("GameGarrison", 0);
  if (armyCount < 0) return refuse("GameArmy", "TABLE MISSING");
  // At least one record, because row 0 is stored even when there are no armies.
  if (armyCount < 1 || armyCount > Map_MaxArmies + 1) return refuse("GameArmy", "COUNT DOES NOT FIT");
  if (garrisonCount < 0 || garrisonCount > Map_MaxBuildings)
    return refuse("GameGarrison", "COUNT DOES NOT FIT");
  // armyCount already includes row 0, while garrisons have none, so the building count gets 1
  // added.
  const int64_t armies = armyCount, buildings = garrisonCount + 1;
  const int64_t groups = SavedTables_MaxGroups + 1;
  // The inventories hold what the army records count, and those records are small and bounded.
  const auto itemsOf = [&file](std::string_view name, int64_t& items) {
    items = 0;
    std::vector<uint8_t> bytes;
    if (!file.FindEntry(name)) return true;
    const TDatFileEntry& entry = *file.CurrentEntry();
    if (entry.ElementCount > 0 && (entry.ElementSize < 1 || size_t(entry.ElementSize) > sizeof(TGameArmy)))
      return true;  // refused below
    if (!file.ReadEntry(file.Current, bytes)) return false;
    // Size 0 can get here only with a count of 0; the minimum of 1 keeps the loop's step from
    // being 0.
    const size_t size = size_t(std::max(entry.ElementSize, 1));
    for (size_t at = 0; at + size <= bytes.size(); at += size) {
      int32_t n = 0;
      // A shorter stored record may end before ItemCount and then counts as having no items, just
      // as Records would leave the field at 0. The copy by memcpy avoids reading an int32 from an
      // unaligned address.
      if (offsetof(TGameArmy, ItemCount) + sizeof n <= size)
        std::memcpy(&n, bytes.data() + at + offsetof(TGameArmy, ItemCount), sizeof n);
      // Clamped per record so that one bad count cannot lift the limit or pull it below 0;
      // ReadItems later refuses such a count.
      items += std::clamp(n, 0, SavedTables_MaxInventory);
    }
    return true;
  };
  int64_t armyItems = 0, garrisonItems = 0;
  if (!itemsOf("GameArmy", armyItems) || !itemsOf("GameGarrison", garrisonItems)) return false;
  // With 4 army records and 2 garrisons, GameArmyMove may hold 4 * 4 = 16 records, GameArmyTarget
  // 4 * 3 = 12, and GameGarrisonUnits 2 * RosterPlaces.
  const TTableBound bounds[] = {
      {"GameBuilding", sizeof(TGameBuilding), buildings},
      {"GameArmy", sizeof(TGameArmy), armies},
      {"GameArmyUnits", sizeof(TUnit), armies * RosterPlaces},
      {"GameArmyMove", sizeof(TArmyRelation), armies * armies},
      {"GameArmyTarget", sizeof(TBuildingRelation), armies * buildings},
      {"GameDiplomacy", sizeof(int32_t), groups * groups},
      {"GameArmyItems", sizeof(int32_t), armyItems},
      {"GameGarrison", sizeof(TGameArmy), garrisonCount},
      {"GameGarrisonUnits", sizeof(TUnit), garrisonCount * RosterPlaces},
      {"GameGarrisonItems", sizeof(int32_t), garrisonItems},
      {"GameEvent", sizeof(TStoryEventState), SavedTables_MaxEvents},
      {"GameVariables", sizeof(int32_t), SavedTables_MaxVariables},
      {"GamePoint", sizeof(TPointState), Map_MaxPoints + 1},
  };
  // Adding a saved table without a bound fails to compile. Only the number is compared, so the
  // names still have to be kept in step by hand.
  static_assert(std::size(bounds) == SavedTable_Names.size());
  for (const TTableBound& bound : bounds) {
    // Absent tables pass here; whether one is required is decided while reading.
    if (!file.FindEntry(bound.Name)) continue;
    const TDatFileEntry& entry = *file.CurrentEntry();
    if (entry.ElementCount > 0 && (entry.ElementSize < 0 || size_t(entry.ElementSize) > bound.RecordSize))
      return refuse(bound.Name, "RECORD SIZE DOES NOT FIT");
    if (entry.ElementCount < 0 || entry.ElementCount > bound.MaxCount)
      return refuse(bound.Name, "TABLE LARGER THAN ITS RECORDS CAN HOLD");
  }
  return true;
}

// Copies each UID from the scenario into the matching state row, from 1 up to the shortest of the
// lengths involved. Rows without a partner keep their value, and garrison rows past ArmyCount are
// not touched.
void SavedTables_RefreshCopies(TCampaignState& state, const TMapScenario& scenario) {
  for (int32_t b = 1; b <= state.BuildingCount && size_t(b) < state.BuildingStateTable.size() &&
                      size_t(b) < scenario.MapBuildings.size();
       ++b)
    state.BuildingStateTable[size_t(b)].ScenarioValue392 = scenario.MapBuildings[size_t(b)].UID;
  for (int32_t a = 1;
       a <= state.ArmyCount && size_t(a) < state.ArmyTable.size() && size_t(a) < scenario.MapArmies.size();
       ++a)
    state.ArmyTable[size_t(a)].ScenarioValue192 = scenario.MapArmies[size_t(a)].UID;
  for (size_t e = 1; e < state.StoryEventStates.size() && e < scenario.StoryEvents.size(); ++e)
    state.StoryEventStates[e].Identifier = scenario.StoryEvents[e].UID;
}

bool SavedTables_Write(TDatFile& file, const TCampaignState& s, const std::vector<int32_t>& eventVariables) {
  std::string reason;
  if (!CheckShape(s, reason)) {
    Engine_AppendError(WriteRoutine, file.FileName, reason);
    return false;
  }
  // All names are tested before the first write, so a clash is found while the file is still
  // unchanged.
  for (std::string_view name : SavedTable_Names) {
    if (file.FindEntry(name)) {
      Engine_AppendError(WriteRoutine, file.FileName + ", " + std::string(name), "TABLE ALREADY WRITTEN");
      return false;
    }
  }
  const size_t armies = size_t(s.ArmyCount) + 1, buildings = size_t(s.BuildingCount) + 1;
  const size_t all = armies + buildings - 1;
  const size_t groups = s.FactionRelationTable.size();
  // The chain stops at the first block that fails, so a false result can leave the earlier tables
  // written. Garrisons are the ArmyTable rows from index armies on, one for each building from 1.
  return WriteRecords(file, "GameBuilding", s.BuildingStateTable.data(), buildings) &&
         WriteRecords(file, "GameArmy", s.ArmyTable.data(), armies) &&
         WriteUnits(file, "GameArmyUnits", s, 0, armies) &&
         WriteRows(file, "GameArmyMove", s.ArmyRelationTable, armies, armies) &&
         WriteRows(file, "GameArmyTarget", s.BuildingRelationTable, armies, buildings) &&
         WriteRows(file, "GameDiplomacy", s.FactionRelationTable, groups, groups) &&
         WriteItems(file, "GameArmyItems", s, 0, armies) &&
         WriteRecords(file, "GameGarrison", s.ArmyTable.data() + armies, buildings - 1) &&
         WriteUnits(file, "GameGarrisonUnits", s, armies, all) &&
         WriteItems(file, "GameGarrisonItems", s, armies, all) &&
         WriteRecords(file, "GameEvent", s.StoryEventStates.data(), s.StoryEventStates.size()) &&
         WriteRecords(file, "GameVariables", eventVariables.data(), eventVariables.size()) &&
         WriteRecords(file, "GamePoint", s.PointStates.data(), s.PointStates.size());
}

bool SavedTables_Read(TDatFile& file, TCampaignState& state, std::vector<int32_t>& eventVariables) {
  if (!SavedTables_CheckDirectory(file)) return false;
  TTableReader reader(file);
  // Everything goes into fresh tables; the running state changes only when all were accepted.
  TCampaignState fresh;
  std::vector<TGameArmy> armies, garrisons;
  // These two tables come first because the sizes of the others follow from their counts.
  if (!ReadCounted(reader, "GameArmy", armies, 1, Map_MaxArmies + 1, true)) return false;
  if (!ReadCounted(reader, "GameGarrison", garrisons, 0, Map_MaxBuildings, false)) return false;
  // Row 0 is among the army records but not among the garrisons: 4 army records give ArmyCount 3,
  // and 2 garrisons give BuildingCount 2.
  fresh.ArmyCount = int32_t(armies.size()) - 1;
  fresh.BuildingCount = int32_t(garrisons.size());

  bool present = false;
  if (!reader.Find("GameDiplomacy", present)) return false;
  // An empty table is what a state without factions writes.
  if (present && reader.Count() > 0) {
    // The side is the rounded square root, checked by squaring it again: 9 cells give side 3 and
    // GroupCount 2, while 10 also rounds to 3 and is refused because 9 is not 10.
    const int32_t side = int32_t(std::lround(std::sqrt(double(reader.Count()))));
    if (side < 1 || side > SavedTables_MaxGroups + 1 || side * side != reader.Count())
      return reader.Refuse("COUNT DOES NOT FIT");
    fresh.GroupCount = side - 1;
    fresh.FactionRelationTable.assign(size_t(side), std::vector<int32_t>(size_t(side), 0));
    if (!ReadRows(reader, "GameDiplomacy", fresh.FactionRelationTable, size_t(side))) return false;
  }

  // Called once all three counts are set and before any row is copied in, since the copies below
  // write into tables that must already have their full length.
  CampaignState_SizeTables(fresh);
  const size_t armyRows = armies.size(), buildingCells = size_t(fresh.BuildingCount) + 1;
  std::copy(armies.begin(), armies.end(), fresh.ArmyTable.begin());
  // The garrison of building b lands at row ArmyCount + b, the same place SavedTables_Write takes
  // it from.
  std::copy(garrisons.begin(), garrisons.end(), fresh.ArmyTable.begin() + std::ptrdiff_t(armyRows));
  const size_t all = fresh.ArmyTable.size();

  // The inventories can be read here because the records holding their ItemCount were copied just
  // above. Relation rows are sized by now, as ReadRows requires.
  if (!ReadFixed(reader, "GameBuilding", fresh.BuildingStateTable.data(), buildingCells) ||
      !ReadUnits(reader, "GameArmyUnits", fresh, 0, armyRows) ||
      !ReadUnits(reader, "GameGarrisonUnits", fresh, armyRows, all) ||
      !ReadRows(reader, "GameArmyMove", fresh.ArmyRelationTable, armyRows) ||
      !ReadRows(reader, "GameArmyTarget", fresh.BuildingRelationTable, buildingCells) ||
      !ReadItems(reader, "GameArmyItems", fresh, 0, armyRows) ||
      !ReadItems(reader, "GameGarrisonItems", fresh, armyRows, all))
    return false;

  std::vector<int32_t> variables;
  // The stored event states go into SavedEventStates, while SavedTables_Write takes them from
  // StoryEventStates; the running list is not replaced here.
  if (!ReadCounted(reader, "GameEvent", fresh.SavedEventStates, 0, SavedTables_MaxEvents, false) ||
      !ReadCounted(reader, "GameVariables", variables, 0, SavedTables_MaxVariables, false) ||
      !ReadCounted(reader, "GamePoint", fresh.PointStates, 0, Map_MaxPoints + 1, false))
    return false;

  // Only the saved tables change; what the save does not hold stays as the running game has it.
  state.ArmyCount = fresh.ArmyCount;
  state.BuildingCount = fresh.BuildingCount;
  state.GroupCount = fresh.GroupCount;
  // The vectors are moved rather than copied, so no step from here on can fail halfway and leave a
  // mixture of old and loaded tables.
  state.ArmyTable = std::move(fresh.ArmyTable);
  state.ArmyUnitsTable = std::move(fresh.ArmyUnitsTable);
  state.ArmyItemsTable = std::move(fresh.ArmyItemsTable);
  state.ArmyRelationTable = std::move(fresh.ArmyRelationTable);
  state.BuildingRelationTable = std::move(fresh.BuildingRelationTable);
  state.FactionRelationTable = std::move(fresh.FactionRelationTable);
  state.BuildingStateTable = std::move(fresh.BuildingStateTable);
  state.SavedEventStates = std::move(fresh.SavedEventStates);
  state.PointStates = std::move(fresh.PointStates);
  // Replaced last, so the caller's variables also keep their old values when any table is refused.
  eventVariables = std::move(variables);
  return true;
}
