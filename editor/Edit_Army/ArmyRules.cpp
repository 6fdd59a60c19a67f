/*
 * Copies one army record into an editable form, changes the form through small rule functions, and
 * writes it back once its numbers have passed a range check. The owner lists come first: Army_Load
 * turns the stored owner into a group and position in them, and Army_OwnerValue turns that pair
 * back into an index for Army_Store, so a form must stay with the lists it was loaded with. Armies
 * and buildings are counted from 1, which leaves index 0 free to mean the hero or no choice. Only
 * Army_Store changes the map.
 */
#include "editor/Edit_Army/ArmyRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Entry 0 of the vector is not an army, hence size minus one. The smallest of the three limits
// wins, so a stored count larger than the vector cannot lead past its end; an empty vector gives
// -1, which callers must accept.
int32_t ArmyCount(const TMapScenario& map) {
  return std::min({map.MapArmyCount, Map_MaxArmies, static_cast<int32_t>(map.MapArmies.size()) - 1});
}

int32_t BuildingCount(const TMapScenario& map) {
  return std::min(map.MapBuildingCount, static_cast<int32_t>(map.MapBuildings.size()) - 1);
}

std::string SlotField(int32_t s, const char* field) { return "Units[" + std::to_string(s) + "]." + field; }

// A map position as a patrol coordinate: rounded, halves to even, held to the spin edits' range.
int32_t PatrolCoordinate(float v) {
  // The negated test also sends NaN to 0, which v <= 0 would let through. Both bounds are checked
  // before lrint, so the conversion never sees a value too large for the result.
  if (!(v > 0.0f)) return 0;
  if (v >= static_cast<float>(Patrol_MaxCoordinate)) return Patrol_MaxCoordinate;
  return static_cast<int32_t>(std::lrint(v));
}

// One number waiting to be stored, with the inclusive bounds of its record field. Value is 64 bits
// wide so that any form value fits unchanged before it is compared.
struct TFieldRange {
  std::string Field;
  int64_t Value, Low, High;
};

}  // namespace

bool Army_Valid(const TMapScenario& map, int32_t index) { return index >= 1 && index <= ArmyCount(map); }

// The escapes are the UTF-8 bytes of the numero sign.
std::string Army_Caption(const std::string& caption, int32_t index) {
  return caption + " \xE2\x84\x96" + std::to_string(index);
}

// Builds the lists and their inverse together: for an army a placed in group g at position p,
// Armies[g][p] is a and Place[a] is (g, p). Armies keep index order within a group. A group of 0
// in Place means that the army is in no list.
TArmyOwnerLists Army_OwnerLists(const TMapScenario& map, int32_t groups,
                                const std::function<int32_t(const TMapArmy&)>& kindGroup) {
  TArmyOwnerLists lists;
  lists.Armies.assign(static_cast<size_t>(std::max(groups, 1)), std::vector<int32_t>{0});
  const int32_t count = ArmyCount(map);
  lists.Place.assign(static_cast<size_t>(std::max(count, 0)) + 1, {0, 0});
  for (int32_t a = 1; a <= count; ++a) {
    // Groups outside the range go to the nearest kind group: with groups = 4, a result of 0
    // becomes 1 and 7 becomes 3. When only the hero's group exists the clamp still gives 1, and
    // the next line skips the army.
    const int32_t g = std::clamp(kindGroup(map.MapArmies[size_t(a)]), 1, std::max(lists.Groups() - 1, 1));
    if (g >= lists.Groups()) continue;
    auto& list = lists.Armies[size_t(g)];
    // The position is read before the push; entry 0 is already taken, so the first army of a group
    // gets position 1.
    lists.Place[size_t(a)] = {g, static_cast<int32_t>(list.size())};
    list.push_back(a);
  }
  return lists;
}

TArmyForm Army_Load(const TMapScenario& map, int32_t index, const TArmyOwnerLists& owners, int32_t itemCount,
                    int32_t unitCount, std::vector<std::string>& errors) {
  TArmyForm form;
  // The default form keeps Index 0, which Army_Store refuses, so a failed load cannot overwrite a
  // record.
  if (!Army_Valid(map, index)) return form;
  const TMapArmy& a = map.MapArmies[size_t(index)];
  const auto bad = [&](const std::string& field, int64_t value) {
    errors.push_back("Army " + std::to_string(index) + ": " + field + " " + std::to_string(value));
  };
  form.Index = index;
  if (static_cast<size_t>(index) < map.ArmyTexts.size()) {
    const TTextInfo& t = map.ArmyTexts[size_t(index)];
    form.Name = t.Name;
    form.Leader = t.SecondName;
    form.Description = t.Description;
  }
  // LoadedType remembers the type as read; Army_Store compares against it to decide whether the
  // map model must be replaced.
  form.Type = form.LoadedType = a.ArmyType;
  if (a.ArmyType >= Army_TypeCount) bad("ArmyType", a.ArmyType);
  form.Coat = a.Coat;
  // The signed 16-bit field is read as unsigned: a stored -536 shows as 65000, and Army_Store
  // turns it back.
  form.Gold = static_cast<uint16_t>(a.Gold);
  form.Support = a.Support;
  form.GoldIncome = a.GoldIncome;
  form.Experience = a.ExperienceModifier;

  const int32_t buildings = BuildingCount(map);
  for (int32_t b = 1; b <= buildings; ++b)
    if (map.MapBuildings[size_t(b)].Owner == index) form.NativeCandidates.push_back(b);
  // Must be taken before a foreign home building is appended below, because Army_IncomeTotals sums
  // exactly the candidates 1..OwnedBuildings.
  form.OwnedBuildings = static_cast<int32_t>(form.NativeCandidates.size()) - 1;
  const int32_t homeBuilding = a.HomeBuilding;  // by value: the record is packed
  const auto home = std::find(form.NativeCandidates.begin(), form.NativeCandidates.end(), homeBuilding);
  if (home != form.NativeCandidates.end()) {
    form.NativeChoice = static_cast<int32_t>(home - form.NativeCandidates.begin());
  } else {
    // Only an index outside the building table is reported. A valid building that belongs to
    // another owner is kept as the extra entry without a message.
    if (homeBuilding < 0 || homeBuilding > buildings) bad("NativeBuilding", homeBuilding);
    form.NativeCandidates.push_back(homeBuilding);
    form.NativeChoice = static_cast<int32_t>(form.NativeCandidates.size()) - 1;
  }

  form.Group = a.Group;
  // Group 0 counts as an entry too: a GroupCount of 5 allows 0..5, and without scenario groups
  // 0..11 are allowed.
  const int32_t groupItems = map.ScenarioHeader.GroupCount > 0 ? map.ScenarioHeader.GroupCount + 1 : 12;
  if (a.Group >= groupItems) bad("Group", a.Group);
  form.Independent = a.Independent != 0;
  form.Hierarchy = a.Hierarchy;
  if (a.Hierarchy > 2) bad("Hierarchy", a.Hierarchy);
  // For hierarchy 0 or a negative owner the form keeps its default OwnerGroup of -1, which means
  // no owner.
  if (a.Hierarchy != 0 && a.Owner >= 0) {
    if (a.Owner == 0) {
      form.OwnerGroup = 0;
      form.OwnerPosition = 0;
    } else if (a.Owner < static_cast<int32_t>(owners.Place.size()) && owners.Place[size_t(a.Owner)][0] > 0) {
      form.OwnerGroup = owners.Place[size_t(a.Owner)][0];
      form.OwnerPosition = owners.Place[size_t(a.Owner)][1];
    } else {
      bad("Owner", a.Owner);
      form.UnknownOwner = a.Owner;
    }
  }
  form.Vanguard = a.Vanguard != 0;
  form.Reserve = a.Reserve != 0;

  for (int32_t s = 0; s < 7; ++s) {
    const TUnitSlot& stored = a.Units[s];
    THeroSlotForm& slot = form.Troop.Slots[size_t(s)];
    slot.UnitType = stored.UnitType;
    if (std::abs(slot.UnitType) > unitCount) bad(SlotField(s, "UnitType"), slot.UnitType);
    // The leader's stored kind is not read; the form holds 5 for slot 0, as do the slot functions
    // below.
    slot.Class = s == 0 ? 5 : stored.RecruitKind;
    slot.Weapon = stored.WeaponChoice;
    slot.Count = stored.UnitCount;
    for (int32_t m = 0; m < 4; ++m) {
      // The form's medal values skip 1: stored 0 stays 0, while 1..4 become 2..5. Army_Store
      // undoes the shift.
      slot.Medals[size_t(m)] = stored.Medals[m] != 0 ? stored.Medals[m] + 1 : 0;
      if (stored.Medals[m] > 4) bad(SlotField(s, "Medals"), stored.Medals[m]);
    }
    Hero_NormalizeMedals(slot);
  }
  for (int32_t k = 0; k < 8; ++k) {
    form.Troop.Items[size_t(k)] = a.Items[k];
    if (std::abs(a.Items[k]) > itemCount) bad("Items[" + std::to_string(k + 1) + "]", a.Items[k]);
  }
  form.Behaviour = a.Behaviour;
  if (a.PatrolCount > 4) bad("PatrolCount", a.PatrolCount);
  for (int32_t p = 0; p < 4; ++p) {
    const TPatrolPoint& point = a.Patrol[p];
    // All four rows are read whatever PatrolCount says. Stay[0] is the command and Stay[1] the
    // radius; a row without an X gets command 0, so a leftover byte there is neither shown nor
    // reported.
    form.Patrol[size_t(p)] = {point.X, point.Z, point.Stay[1], point.X != 0 ? point.Stay[0] : 0};
    if (point.X != 0 && point.Stay[0] >= Patrol_MaxCommands)
      bad("Patrol[" + std::to_string(p + 1) + "].Kind", point.Stay[0]);
  }
  form.Active = a.Active != 0;
  form.RandomTarget = a.RandomTargets != 0;
  form.ManyRandom = a.RandomTargets > 1;
  form.Ally = a.TargetsAllies != 0;
  form.Castle = a.TargetsCastles != 0;
  form.Enemy = a.TargetsEnemies != 0;
  form.Defense = a.Defends != 0;
  form.Bypass = a.Bypasses != 0;
  form.Guard = a.Guards != 0;
  form.Waiting = a.Waits != 0;
  form.TimeLive = a.LimitedLifetime != 0;
  // One signed byte carries two controls: -30 loads as magnitude 30 with Hostile set.
  form.Aggression = std::abs(static_cast<int32_t>(a.Aggression));
  form.Hostile = a.Aggression < 0;
  form.Speed = a.Speed;
  form.RespawnCount = a.RespawnCount;
  form.RespawnTime = a.RespawnTime;
  form.StartArmy = a.PresentAtStart != 0;
  form.InHome = a.MayStayHome != 0;
  form.InGroup = a.MayStayGroup != 0;
  form.InNeutral = a.MayStayNeutral != 0;
  return form;
}

// Without a valid group, a kept unknown owner is returned as long as the hierarchy is not 0. A
// position past its list gives -1.
int32_t Army_OwnerValue(const TArmyForm& form, const TArmyOwnerLists& owners) {
  if (form.OwnerGroup < 0 || form.OwnerGroup >= owners.Groups())
    return form.Hierarchy != 0 ? form.UnknownOwner : -1;
  const auto& list = owners.Armies[size_t(form.OwnerGroup)];
  if (form.OwnerPosition < 0 || form.OwnerPosition >= static_cast<int32_t>(list.size())) return -1;
  const int32_t army = list[size_t(form.OwnerPosition)];
  // Entry 0 is the hero only in group 0; elsewhere it is "not selected".
  return army == 0 && form.OwnerGroup != 0 ? -1 : army;
}

// Works in two passes: every range is checked first, then the record is written, so a refusal
// leaves the map untouched. The error names the first field that fails.
bool Army_Store(const TArmyForm& form, const TArmyOwnerLists& owners, TMapScenario& map, bool& typeChanged,
                std::string& error) {
  typeChanged = false;
  if (!Army_Valid(map, form.Index)) {
    error = "Army " + std::to_string(form.Index);
    return false;
  }
  const int32_t native = form.NativeChoice >= 0 && form.NativeChoice < int32_t(form.NativeCandidates.size())
                             ? form.NativeCandidates[size_t(form.NativeChoice)]
                             : 0;
  const int32_t owner = Army_OwnerValue(form, owners);
  // The sign is applied before the check, so a magnitude of 128 fits only when hostile, as -128.
  const int32_t aggression = form.Hostile ? -form.Aggression : form.Aggression;
  std::vector<TFieldRange> ranges = {
      {"ArmyType", form.Type, 0, 255},
      {"Gold", form.Gold, 0, 65535},
      {"UnitSupport", form.Support, 0, 255},
      {"GoldIncome", form.GoldIncome, 0, 255},
      {"ExperiencePercent", form.Experience, 0, 255},
      {"NativeBuilding", native, -32768, 32767},
      {"Group", form.Group, 0, 255},
      {"Hierarchy", form.Hierarchy, 0, 255},
      {"Owner", owner, -32768, 32767},
      {"MoveBehaviour", form.Behaviour, 0, 255},
      {"Aggression", aggression, -128, 127},
      {"Speed", form.Speed, 0, 255},
      {"RespawnCount", form.RespawnCount, 0, 255},
      {"RespawnInterval", form.RespawnTime, 0, 255},
  };
  for (int32_t s = 0; s < 7; ++s) {
    const THeroSlotForm& slot = form.Troop.Slots[size_t(s)];
    ranges.push_back({SlotField(s, "UnitType"), slot.UnitType, -32768, 32767});
    ranges.push_back({SlotField(s, "Class"), slot.Class, 0, 255});
    ranges.push_back({SlotField(s, "Weapon"), slot.Weapon, -128, 127});
    ranges.push_back({SlotField(s, "Count"), slot.Count, 0, 255});
    // The upper bound is 256 because of the shift by one: a stored 255 loads as 256 and must still
    // be accepted.
    for (int32_t v : slot.Medals) ranges.push_back({SlotField(s, "Medals"), v, 0, 256});
  }
  for (int32_t k = 0; k < 8; ++k)
    ranges.push_back({"Items[" + std::to_string(k + 1) + "]", form.Troop.Items[size_t(k)], -32768, 32767});
  for (int32_t p = 0; p < 4; ++p) {
    const TPatrolRow& row = form.Patrol[size_t(p)];
    const std::string name = "Patrol[" + std::to_string(p + 1) + "].";
    ranges.push_back({name + "X", row.X, -32768, 32767});
    ranges.push_back({name + "Z", row.Y, -32768, 32767});
    ranges.push_back({name + "Radius", row.R, 0, 255});
    ranges.push_back({name + "Kind", row.Kind, 0, 255});
  }
  for (const TFieldRange& r : ranges)
    if (r.Value < r.Low || r.Value > r.High) {
      error = r.Field;
      return false;
    }

  // An army without a text entry skips this, and the store still succeeds.
  if (static_cast<size_t>(form.Index) < map.ArmyTexts.size())
    map.ArmyTexts[size_t(form.Index)] = {form.Name, form.Leader, form.Description};
  TMapArmy& a = map.MapArmies[size_t(form.Index)];
  a.ArmyType = static_cast<uint8_t>(form.Type);
  a.Coat = form.Coat;
  a.Gold = static_cast<int16_t>(static_cast<uint16_t>(form.Gold));
  a.Support = static_cast<uint8_t>(form.Support);
  a.GoldIncome = static_cast<uint8_t>(form.GoldIncome);
  a.ExperienceModifier = static_cast<uint8_t>(form.Experience);
  a.HomeBuilding = static_cast<int16_t>(native);
  a.Group = static_cast<uint8_t>(form.Group);
  a.Independent = form.Independent;
  a.Hierarchy = static_cast<uint8_t>(form.Hierarchy);
  a.Owner = static_cast<int16_t>(owner);
  a.Vanguard = form.Vanguard;
  a.Reserve = form.Reserve;
  for (int32_t s = 0; s < 7; ++s) {
    const THeroSlotForm& slot = form.Troop.Slots[size_t(s)];
    TUnitSlot& stored = a.Units[s];
    stored.UnitType = static_cast<int16_t>(slot.UnitType);
    stored.RecruitKind = static_cast<uint8_t>(slot.Class);
    stored.WeaponChoice = static_cast<int8_t>(slot.Weapon);
    stored.UnitCount = static_cast<uint8_t>(slot.Count);
    // Both 0 and 1 store as 0; 5 stores as 4.
    for (int32_t m = 0; m < 4; ++m)
      stored.Medals[m] = static_cast<uint8_t>(slot.Medals[size_t(m)] < 2 ? 0 : slot.Medals[size_t(m)] - 1);
  }
  for (int32_t k = 0; k < 8; ++k) a.Items[k] = static_cast<int16_t>(form.Troop.Items[size_t(k)]);
  a.Behaviour = static_cast<uint8_t>(form.Behaviour);
  // Rows without an X are dropped; the kept ones close up.
  a.PatrolCount = 0;
  // All points are cleared first so that dropped rows leave nothing behind: X values 10, 0, 30, 0
  // give a PatrolCount of 2 with the points 10 and 30.
  for (TPatrolPoint& point : a.Patrol) point = TPatrolPoint{};
  for (const TPatrolRow& row : form.Patrol)
    if (row.X > 0)
      a.Patrol[a.PatrolCount++] = {static_cast<int16_t>(row.X),
                                   static_cast<int16_t>(row.Y),
                                   {static_cast<uint8_t>(row.Kind), static_cast<uint8_t>(row.R)}};
  a.Active = form.Active;
  // Writes 0 for off, 1 for a single target and 4 for many; Army_Load reads anything above 1 as
  // many.
  a.RandomTargets = !form.RandomTarget ? 0 : form.ManyRandom ? 4 : 1;
  a.TargetsAllies = form.Ally;
  a.TargetsEnemies = form.Enemy;
  a.TargetsCastles = form.Castle;
  a.Defends = form.Defense;
  a.Bypasses = form.Bypass;
  a.Guards = form.Guard;
  a.Waits = form.Waiting;
  a.LimitedLifetime = form.TimeLive;
  // An unchanged type keeps the record's own model, and a type past the table has no default to
  // take. LoadedType is not updated here, so storing the same form again sets the model again.
  if (form.Type != form.LoadedType && form.Type >= 0 && form.Type < Army_TypeCount) {
    a.Avatar = Army_DefaultModel[size_t(form.Type)];
    typeChanged = true;
  }
  a.Aggression = static_cast<int8_t>(aggression);
  a.Speed = static_cast<uint8_t>(form.Speed);
  a.RespawnCount = static_cast<uint8_t>(form.RespawnCount);
  a.RespawnTime = static_cast<uint8_t>(form.RespawnTime);
  a.PresentAtStart = form.StartArmy;
  a.MayStayHome = form.InHome;
  a.MayStayGroup = form.InGroup;
  a.MayStayNeutral = form.InNeutral;
  return true;
}

void Army_RemoveSlot(TArmyForm& form, int32_t s) {
  if (s == 0) {
    form.Troop.Slots[0] = THeroSlotForm{};
    form.Troop.Slots[0].Class = 5;
    return;
  }
  Hero_RemoveSlot(form.Troop, s);
}

// Slots outside 0..6 are ignored. Slot 0 gets class 5 again after the shared hero rule has run,
// whatever kind was passed in.
void Army_ChooseUnit(TArmyForm& form, int32_t s, int32_t type, int32_t weapon, int32_t kind, int32_t level) {
  if (s < 0 || s > 6) return;
  if (type == 0 || type == 9999) {
    Army_RemoveSlot(form, s);
    return;
  }
  Hero_ChooseUnit(form.Troop, s, type, weapon, kind, level);
  if (s == 0) form.Troop.Slots[0].Class = 5;
}

// The leader with a count of 0 or less is emptied in place; every other case is left to the hero
// rule.
void Army_SetCount(TArmyForm& form, int32_t s, int32_t count) {
  if (s == 0 && count <= 0)
    Army_RemoveSlot(form, 0);
  else
    Hero_SetCount(form.Troop, s, count);
}

// Values outside 0..2 change nothing. Hierarchy 0 must reset OwnerGroup as well, because
// Army_OwnerValue looks at the group before the hierarchy and would otherwise still return the old
// owner.
void Army_SetHierarchy(TArmyForm& form, int32_t hierarchy) {
  if (hierarchy < 0 || hierarchy > 2) return;
  form.Hierarchy = hierarchy;
  if (hierarchy < 2) form.Vanguard = form.Reserve = false;
  if (hierarchy == 0) {
    form.OwnerGroup = -1;
    form.OwnerPosition = 0;
    form.UnknownOwner = -1;
  }
}

// Choosing group 0 makes the hero the owner at once; any other group gives -1 until a position
// above 0 is set.
void Army_ChooseOwnerGroup(TArmyForm& form, const TArmyOwnerLists& owners, int32_t m) {
  form.UnknownOwner = -1;
  form.OwnerPosition = 0;
  form.OwnerGroup = m >= 0 && m < owners.Groups() ? m : -1;
}

void Army_PatrolCommand(TArmyForm& form, int32_t p, int32_t tag, float x, float z) {
  if (p < 1 || p > 4 || tag < 0 || tag >= Patrol_MaxCommands) return;
  TPatrolRow& row = form.Patrol[size_t(p - 1)];
  row.Kind = tag;
  if (tag == Patrol_AtArmy) {
    // Replaces the whole row, so Kind ends as 1 and not as the tag: x 120.5 and z 1200 give X 120,
    // Y 999, radius 16.
    row = {PatrolCoordinate(x), PatrolCoordinate(z), Patrol_ArmyRadius, 1};
  } else if (tag == Patrol_Clear) {
    // Kind keeps the clear tag, but with X at 0 Army_Store drops the row.
    row.X = row.Y = row.R = 0;
  }
}

// Needs the map the form was loaded from, since the candidate indices are used without a check.
// Starting at 1 and ending at OwnedBuildings leaves out the empty entry and an appended foreign
// home building.
TArmyTotals Army_IncomeTotals(const TMapScenario& map, const TArmyForm& form) {
  TArmyTotals totals{form.GoldIncome, form.Support};
  for (int32_t c = 1; c <= form.OwnedBuildings; ++c) {
    const TMapBuilding& b = map.MapBuildings[size_t(form.NativeCandidates[size_t(c)])];
    totals.GoldIncome += b.GoldIncome;
    totals.Support += b.UnitSupport;
  }
  return totals;
}

std::string Army_SignedText(int32_t value) { return (value >= 0 ? "+" : "") + std::to_string(value); }

// An empty pocketMoney leaves just the gold. The product is formed in 64 bits, so large amounts do
// not overflow.
int64_t Army_Booty(const TArmyForm& form, const std::function<int32_t(int32_t unitType)>& pocketMoney) {
  int64_t booty = form.Gold;
  for (const THeroSlotForm& slot : form.Troop.Slots)
    if (slot.UnitType != 0 && pocketMoney) booty += int64_t{pocketMoney(slot.UnitType)} * slot.Count;
  return booty;
}

// Tries at most count armies, so the search ends even when none has the type. With 5 armies,
// stepping +1 from 5 goes to 1 and -1 from 1 goes to 5; from a valid index the last army tried is
// the starting one.
int32_t Army_Step(const TMapScenario& map, int32_t index, int32_t step, int32_t type) {
  const int32_t count = ArmyCount(map);
  if (count < 1 || (step != 1 && step != -1)) return index;
  int32_t i = index;
  for (int32_t n = 0; n < count; ++n) {
    i += step;
    if (i < 1) i = count;
    if (i > count) i = 1;
    if (map.MapArmies[size_t(i)].ArmyType == type) return i;
  }
  return index;
}
