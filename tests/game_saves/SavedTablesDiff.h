/*
 * Shows which fields of which records changed between two moments of a game, or between a game and
 * its reloaded copy. A caller takes two sets with SavedTables_Bytes, may blank fields that are
 * expected to differ with SavedTables_LeaveOut, and passes both to SavedTables_Diff. There each
 * differing byte position is split into a record number and an offset in the record; the offset is
 * looked up in the field lists and the record is named from the counts in the campaign state.
 * Tables without a field list are reported by byte offset. The two sets are plain copies, so the
 * game may run on between them.
 */
#pragma once
// The saved tables of a running game as the save writes them, and where two such sets differ: the
// first table in file order, then every other, each with the fields that differ and the records
// (armies, garrisons, roster places, relation cells) they differ in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "campaign/CampaignDriver.h"
#include "campaign/SavedTables.h"
#include "engine/Tv6_System/DatFile.h"

namespace game_saves {

// One table as raw bytes, records back to back. RecordSize must be at least 1, because the
// comparison divides by it.
struct TSavedTableBytes {
  std::string Name;
  int32_t RecordSize = 1;
  std::vector<uint8_t> Bytes;
};

// The tables SavedTables_Hash hashes, in the same order.
inline std::vector<TSavedTableBytes> SavedTables_Bytes(const TCampaign& campaign) {
  std::vector<TSavedTableBytes> tables;
  TDatFile file;
  file.Init();
  EXPECT_TRUE(SavedTables_Write(file, campaign.State, campaign.Map.EventVariableValues));
  for (int32_t i = 0; i < file.EntryCount(); ++i) {
    TSavedTableBytes& table = tables.emplace_back();
    table.Name = file.Entry(i).NameText();
    // An element size of 0 is raised to 1. Otherwise the diff would divide by zero, and the loop
    // in SavedTables_LeaveOut would not move on.
    table.RecordSize = std::max(file.Entry(i).ElementSize, 1);
    EXPECT_TRUE(file.ReadEntry(i, table.Bytes)) << table.Name;
  }
  // Closed only after the loop, since ReadEntry needs the open archive. The bytes have been copied
  // into the tables by then.
  file.Done();
  return tables;
}

// A field a comparison leaves out: its bytes in every record of its table.
struct TLeftOutField {
  std::string Table;
  size_t Offset;
  size_t Size;
};

// Zeroes the left-out fields, so that the tables compare without them.
inline void SavedTables_LeaveOut(std::vector<TSavedTableBytes>& tables, const std::vector<TLeftOutField>& fields) {
  for (TSavedTableBytes& table : tables)
    for (const TLeftOutField& field : fields) {
      if (field.Table != table.Name) continue;
      const size_t record = size_t(table.RecordSize);
      // Takes whole records only. With records of 8 bytes and 20 bytes of data it fills at 0 and 8
      // and stops, because 16 + 8 goes past the end.
      for (size_t start = 0; start + record <= table.Bytes.size(); start += record)
        std::fill_n(table.Bytes.begin() + ptrdiff_t(start + field.Offset), field.Size, uint8_t(0));
    }
}

namespace saved_diff {

// The start of a field in its record. There is no size: a field reaches up to the next entry, so a
// list must be in ascending order of offset, or FieldAt names the wrong field.
struct TField {
  size_t Offset;
  const char* Name;
};
// Takes offset and printed name from the same member, so the two cannot drift apart when a record
// changes. A renamed or removed member stops the build here.
#define TV_FIELD(T, f) \
  TField { offsetof(T, f), #f }

// Every named field of the army record; a byte in a reserved run is named after the field before.
inline const std::vector<TField> ArmyFields = {TV_FIELD(TGameArmy, Reserved0),
                                               TV_FIELD(TGameArmy, Position),
                                               TV_FIELD(TGameArmy, CellX),
                                               TV_FIELD(TGameArmy, CellY),
                                               TV_FIELD(TGameArmy, Reserved20),
                                               TV_FIELD(TGameArmy, Heading),
                                               TV_FIELD(TGameArmy, HeadingShown),
                                               TV_FIELD(TGameArmy, Speed),
                                               TV_FIELD(TGameArmy, UnitCount),
                                               TV_FIELD(TGameArmy, LivingCount),
                                               TV_FIELD(TGameArmy, HealthyCount),
                                               TV_FIELD(TGameArmy, Formation),
                                               TV_FIELD(TGameArmy, Behaviour),
                                               TV_FIELD(TGameArmy, Faction),
                                               TV_FIELD(TGameArmy, Attitude),
                                               TV_FIELD(TGameArmy, PatrolCount),
                                               TV_FIELD(TGameArmy, PatrolPoints),
                                               TV_FIELD(TGameArmy, ScenarioOptions),
                                               TV_FIELD(TGameArmy, RandomWayPointMode),
                                               TV_FIELD(TGameArmy, RandomWayPoints),
                                               TV_FIELD(TGameArmy, MeetingTargets),
                                               TV_FIELD(TGameArmy, CaptureBuildings),
                                               TV_FIELD(TGameArmy, Gold),
                                               TV_FIELD(TGameArmy, WakeMinute),
                                               TV_FIELD(TGameArmy, ReplanCountdown),
                                               TV_FIELD(TGameArmy, Alive),
                                               TV_FIELD(TGameArmy, Defeated),
                                               TV_FIELD(TGameArmy, Stationary),
                                               TV_FIELD(TGameArmy, Victor),
                                               TV_FIELD(TGameArmy, Building),
                                               TV_FIELD(TGameArmy, ItemCount),
                                               TV_FIELD(TGameArmy, Hidden),
                                               TV_FIELD(TGameArmy, TaskKind),
                                               TV_FIELD(TGameArmy, TaskTarget),
                                               TV_FIELD(TGameArmy, BuildingChanged),
                                               TV_FIELD(TGameArmy, JournalMarkerOff),
                                               TV_FIELD(TGameArmy, Aggression),
                                               TV_FIELD(TGameArmy, EnteredBuilding),
                                               TV_FIELD(TGameArmy, Independent),
                                               TV_FIELD(TGameArmy, Hierarchy),
                                               TV_FIELD(TGameArmy, LordArmy),
                                               TV_FIELD(TGameArmy, Vanguard),
                                               TV_FIELD(TGameArmy, Reserve),
                                               TV_FIELD(TGameArmy, HomeBuilding),
                                               TV_FIELD(TGameArmy, SpeedPercent),
                                               TV_FIELD(TGameArmy, AIOptions),
                                               TV_FIELD(TGameArmy, RespawnCount),
                                               TV_FIELD(TGameArmy, RespawnDelayDays),
                                               TV_FIELD(TGameArmy, RespawnRebuildRoster),
                                               TV_FIELD(TGameArmy, RespawnRules),
                                               TV_FIELD(TGameArmy, RespawnPending),
                                               TV_FIELD(TGameArmy, DeathTime),
                                               TV_FIELD(TGameArmy, Strength),
                                               TV_FIELD(TGameArmy, DailyBalance),
                                               TV_FIELD(TGameArmy, OwnedCastles),
                                               TV_FIELD(TGameArmy, FreeTargeting),
                                               TV_FIELD(TGameArmy, RecruitLimit),
                                               TV_FIELD(TGameArmy, LivingRecruits),
                                               TV_FIELD(TGameArmy, LivingMercenaries),
                                               TV_FIELD(TGameArmy, LivingElite),
                                               TV_FIELD(TGameArmy, CoatOfArms),
                                               TV_FIELD(TGameArmy, WoundPercent),
                                               TV_FIELD(TGameArmy, WaitEnd),
                                               TV_FIELD(TGameArmy, FormationStyle),
                                               TV_FIELD(TGameArmy, DailyIncome),
                                               TV_FIELD(TGameArmy, DailyUpkeep),
                                               TV_FIELD(TGameArmy, Waiting),
                                               TV_FIELD(TGameArmy, ScenarioValue192),
                                               TV_FIELD(TGameArmy, MapSpeed)};

// The unit's state part field by field; the type part (below Strength) as one.
inline const std::vector<TField> UnitFields = {TField{0, "type part"},
                                               TV_FIELD(TUnit, Strength),
                                               TV_FIELD(TUnit, StrengthWithItems),
                                               TV_FIELD(TUnit, Experience),
                                               TV_FIELD(TUnit, AttackClass),
                                               TV_FIELD(TUnit, Health),
                                               TV_FIELD(TUnit, Mana),
                                               TV_FIELD(TUnit, SpellBook),
                                               TV_FIELD(TUnit, BattleStatsCopy),
                                               TV_FIELD(TUnit, CurrentStats),
                                               TV_FIELD(TUnit, CurrentBonus),
                                               TV_FIELD(TUnit, CurrentBonusAdd),
                                               TV_FIELD(TUnit, Equipment),
                                               TV_FIELD(TUnit, ExperienceLevel),
                                               TV_FIELD(TUnit, UnpaidUpkeep),
                                               TV_FIELD(TUnit, HealthDebt),
                                               TV_FIELD(TUnit, PersonalSeed),
                                               TV_FIELD(TUnit, Talents),
                                               TV_FIELD(TUnit, BonusSet),
                                               TV_FIELD(TUnit, BattleBonusSet),
                                               TV_FIELD(TUnit, CohesionAllies),
                                               TV_FIELD(TUnit, NameGroup),
                                               TV_FIELD(TUnit, HireClass),
                                               TV_FIELD(TUnit, GroupOptions),
                                               TV_FIELD(TUnit, LastWoundHealTime),
                                               TV_FIELD(TUnit, ModelSlot),
                                               TV_FIELD(TUnit, FormationColumn),
                                               TV_FIELD(TUnit, FormationRow),
                                               TV_FIELD(TUnit, SpellCastable),
                                               TV_FIELD(TUnit, HasShield),
                                               TV_FIELD(TUnit, Forecast),
                                               TV_FIELD(TUnit, PreviewHealth),
                                               TV_FIELD(TUnit, HorseHitsInBattle),
                                               TV_FIELD(TUnit, BattleExperience),
                                               TV_FIELD(TUnit, Fate),
                                               TV_FIELD(TUnit, Position),
                                               TV_FIELD(TUnit, Facing),
                                               TV_FIELD(TUnit, Merit),
                                               TV_FIELD(TUnit, HeavyWounds),
                                               TV_FIELD(TUnit, HeavyWoundsTotal),
                                               TV_FIELD(TUnit, FullHealth),
                                               TV_FIELD(TUnit, PendingUpgrades),
                                               TV_FIELD(TUnit, NewLevelUnseen),
                                               TV_FIELD(TUnit, FullInitiative),
                                               TV_FIELD(TUnit, Material),
                                               TV_FIELD(TUnit, AbilityCount),
                                               TV_FIELD(TUnit, PotionSlotCount),
                                               TV_FIELD(TUnit, HitsSinceActed),
                                               TV_FIELD(TUnit, RetreatValue),
                                               TV_FIELD(TUnit, PoisonCount)};

// Reserved282 has an entry of its own, so a change in it is not reported as one in TradeOpen. A
// new member of the record needs a line here at its place by offset; without one its changes
// appear under the entry before it.
inline const std::vector<TField> BuildingFields = {
    TV_FIELD(TGameBuilding, EntranceClosed),  TV_FIELD(TGameBuilding, OwnerArmy),
    TV_FIELD(TGameBuilding, OwnerFaction),    TV_FIELD(TGameBuilding, Goods),
    TV_FIELD(TGameBuilding, HireSlots),       TV_FIELD(TGameBuilding, HiringOpen),
    TV_FIELD(TGameBuilding, TradeOpen),       TV_FIELD(TGameBuilding, Reserved282),
    TV_FIELD(TGameBuilding, CoatOfArms),      TV_FIELD(TGameBuilding, SiegeVolley),
    TV_FIELD(TGameBuilding, SiegeValue),      TV_FIELD(TGameBuilding, SiegeLevel),
    TV_FIELD(TGameBuilding, Undiscovered),    TV_FIELD(TGameBuilding, IncomeDueTime),
    TV_FIELD(TGameBuilding, OwnerChangeTime), TV_FIELD(TGameBuilding, HealingOffered),
    TV_FIELD(TGameBuilding, FourthService),   TV_FIELD(TGameBuilding, ScenarioValue392),
    TV_FIELD(TGameBuilding, Treasury),        TV_FIELD(TGameBuilding, LinkedGoldPerDay),
    TV_FIELD(TGameBuilding, IncomePerDay),    TV_FIELD(TGameBuilding, TakenOverBy)};

// For GameArmyMove, which has one cell for each pair of armies; RecordName prints such a cell as
// "2>3".
inline const std::vector<TField> ArmyRelationFields = {
    TV_FIELD(TArmyRelation, Value), TV_FIELD(TArmyRelation, LastMeeting), TV_FIELD(TArmyRelation, Score),
    TV_FIELD(TArmyRelation, Goal),  TV_FIELD(TArmyRelation, Recompute),   TV_FIELD(TArmyRelation, Meeting)};

// For GameArmyTarget, whose cells pair an army with a building, printed as "2>b3".
inline const std::vector<TField> BuildingRelationFields = {
    TV_FIELD(TBuildingRelation, Reserved0), TV_FIELD(TBuildingRelation, LastVisit),
    TV_FIELD(TBuildingRelation, Score), TV_FIELD(TBuildingRelation, Recompute)};

// For GameEvent, one record an event, numbered as it stands in the table.
inline const std::vector<TField> EventFields = {
    TV_FIELD(TStoryEventState, FireCount), TV_FIELD(TStoryEventState, LastChoice),
    TV_FIELD(TStoryEventState, DateStart), TV_FIELD(TStoryEventState, LastFired),
    TV_FIELD(TStoryEventState, Identifier)};
#undef TV_FIELD

// Goes by the table name in the save. Armies and garrisons share one record layout, and so do the
// units of both, so each pair shares a list. Null means that there is no list and the caller
// prints offsets. A renamed table falls back to that without an error.
inline const std::vector<TField>* FieldsOf(const std::string& table) {
  if (table == "GameArmy" || table == "GameGarrison") return &ArmyFields;
  if (table == "GameArmyUnits" || table == "GameGarrisonUnits") return &UnitFields;
  if (table == "GameBuilding") return &BuildingFields;
  if (table == "GameArmyMove") return &ArmyRelationFields;
  if (table == "GameArmyTarget") return &BuildingRelationFields;
  if (table == "GameEvent") return &EventFields;
  return nullptr;
}

// Names the last listed field that starts at or before the offset. With fields at 0, 4 and 8,
// offset 6 gives the one at 4, so a byte inside an array or a nested record is reported under the
// whole member. An offset before the first entry gives "?", and a table without a list gives the
// offset itself, such as "+12".
inline std::string FieldAt(const std::string& table, size_t offset) {
  const std::vector<TField>* fields = FieldsOf(table);
  if (!fields) return "+" + std::to_string(offset);
  const char* name = "?";
  // Runs to the end of the list without stopping at a match, so that a later field that still
  // starts at or before the offset replaces an earlier one.
  for (const TField& field : *fields)
    if (field.Offset <= offset) name = field.Name;
  return name;
}

// Record r of the table as the game counts it: an army, a garrison, a roster place, a cell.
inline std::string RecordName(const std::string& table, size_t r, const TCampaignState& state) {
  // The relation tables have a row and a column for index 0, so they are one wider than the
  // counts. With 6 armies a row has 7 cells, and record 17 is "2>3"; with 4 buildings a row has 5,
  // and record 13 is "2>b3". Counts from a different campaign would give wrong pairs.
  const size_t armies = size_t(state.ArmyCount) + 1, buildings = size_t(state.BuildingCount) + 1;
  // Places within a roster are printed from 1. For a roster of more than two places, record
  // RosterPlaces + 2 of GameArmyUnits is the third place of army 1, "1.3".
  const auto place = [](size_t owner, size_t r) {
    return std::to_string(owner) + "." + std::to_string(r % RosterPlaces + 1);
  };
  if (table == "GameArmyUnits") return place(r / RosterPlaces, r);
  // Garrison tables have no record for building 0, unlike the army tables: record 0 belongs to
  // building 1. Hence the + 1 here and for the garrison units, whose first record is "b1.1".
  if (table == "GameGarrison") return "b" + std::to_string(r + 1);
  if (table == "GameGarrisonUnits") return "b" + place(r / RosterPlaces + 1, r);
  if (table == "GameArmyMove") return std::to_string(r / armies) + ">" + std::to_string(r % armies);
  if (table == "GameArmyTarget") return std::to_string(r / buildings) + ">b" + std::to_string(r % buildings);
  // The remaining tables, GameArmy, GameBuilding and GameEvent among them, are printed by plain
  // record number.
  return std::to_string(r);
}

}  // namespace saved_diff

// Empty when the two sets are equal; else one line a differing table, the first first:
// "GameArmy: Heading [2 6], Strength [1 3]" (records as armies, "a.p" roster places, "b"
// garrisons, "a>b" relation cells). state gives the counts the records are numbered by.
inline std::string SavedTables_Diff(const std::vector<TSavedTableBytes>& before,
                                    const std::vector<TSavedTableBytes>& after, const TCampaignState& state) {
  std::ostringstream out;
  // Runs to the longer of the two sets, so that a table present in only one of them is reported
  // too.
  for (size_t t = 0; t < std::max(before.size(), after.size()); ++t) {
    // Tables are paired by position, not by name. One table added in the middle therefore makes
    // those after it count as renamed as well, and only the first such line points at the cause.
    // The contents of such a pair are not compared.
    if (t >= before.size() || t >= after.size() || before[t].Name != after[t].Name) {
      out << "table " << t << " missing or renamed\n";
      continue;
    }
    const TSavedTableBytes& a = before[t];
    const TSavedTableBytes& b = after[t];
    if (a.Bytes == b.Bytes) continue;
    out << a.Name << ":";
    // Different sizes are reported and the common part is still compared below. When that part is
    // equal, the line holds the two sizes alone.
    if (a.Bytes.size() != b.Bytes.size()) out << " " << a.Bytes.size() << " bytes, then " << b.Bytes.size();
    std::map<std::string, std::set<size_t>> fields;  // field -> records
    // The map sorts by field name, so the order in which fields were first met is kept apart. That
    // is the order of the first differing record, continued by fields that only later records add.
    std::vector<std::string> order;
    for (size_t k = 0; k < std::min(a.Bytes.size(), b.Bytes.size()); ++k) {
      if (a.Bytes[k] == b.Bytes[k]) continue;
      // With records of 4 bytes, differing bytes at 9, 10 and 25 have offsets 1, 2 and 1 in
      // records 2, 2 and 6. If one field covers the whole record, the line reads "[2 6]", because
      // the set keeps a record once however many of its bytes differ.
      const std::string field = saved_diff::FieldAt(a.Name, k % size_t(a.RecordSize));
      if (!fields.count(field)) order.push_back(field);
      fields[field].insert(k / size_t(a.RecordSize));
    }
    for (size_t f = 0; f < order.size(); ++f) {
      out << (f ? ", " : " ") << order[f] << " [";
      size_t shown = 0;
      for (size_t r : fields[order[f]]) {
        // Prints at most eight records a field. The ninth finds shown at 8 and becomes " ...";
        // exactly eight are printed without dots.
        if (shown++ == 8) {
          out << " ...";
          break;
        }
        // shown has already been raised for this record, so 1 means the first, which gets no space
        // before it.
        out << (shown > 1 ? " " : "") << saved_diff::RecordName(a.Name, r, state);
      }
      out << "]";
    }
    out << "\n";
  }
  // Comparing the result with an empty string makes a failed test print the whole list of
  // differences.
  return out.str();
}

}  // namespace game_saves
