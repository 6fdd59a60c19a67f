/*
 * Checks the rules that turn a map's army record into an editable form and back. Armies() builds a
 * small map, Load() reads one record into a form, and Store() writes the form into the same map
 * and returns a copy of the record. The tests edit the form between those two steps, directly or
 * through the Army_ commands, and compare the stored fields or the whole record byte by byte.
 * Store() changes the map, so a later Load() in the same test sees the earlier result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "editor/Edit_Army/ArmyRules.h"

namespace {

// Upper limits handed to Army_Load for item and unit numbers. The out-of-range test goes past
// both, with item 700 and unit 300.
constexpr int32_t Items = 600, Units = 255;

// Armies 1..4 of types 3, 9, 3, 1; buildings 1 and 3 belong to army 1.
std::unique_ptr<TMapScenario> Armies() {
  auto map = std::make_unique<TMapScenario>();
  map->MapArmyCount = 4;
  // Armies are numbered from 1, so four of them need five elements and element 0 stays zeroed. The
  // texts and the buildings below follow the same numbering.
  map->MapArmies = TZeroedArray<TMapArmy>(5);
  map->ArmyTexts.assign(5, {});
  const uint8_t types[] = {0, 3, 9, 3, 1};
  for (int32_t i = 1; i <= 4; ++i) {
    TMapArmy& a = map->MapArmies[size_t(i)];
    a.ArmyType = types[i];
    a.Avatar = 200;
    a.X = 101.6f;
    a.Z = 99.4f;
    a.Owner = -1;
    a.Speed = 100;
    a.RespawnTime = 1;
    a.ExperienceModifier = 100;
    // The medals have a gap on purpose, 1 then 0 then 3, so that loading has something to close
    // up. The four sevens, like the 0xAB below, are there to show up in the byte comparisons if a
    // store disturbs them.
    a.Units[0] = {5, 1, 5, -1, {1, 0, 3, 0}, {7, 7, 7, 7}};
    a.Units[1] = {12, 4, 1, 2, {0, 0, 0, 0}, {}};
    a.Items[0] = -17;
    a.Items[1] = 20;
    a.Carried157[0] = 0xAB;
    map->ArmyTexts[size_t(i)] = {"army " + std::to_string(i), "leader", "text"};
  }
  map->MapBuildingCount = 3;
  map->MapBuildings = TZeroedArray<TMapBuilding>(4);
  const int16_t owners[] = {0, 1, 2, 1};
  for (int32_t b = 1; b <= 3; ++b) {
    map->MapBuildings[size_t(b)].Owner = owners[b];
    map->MapBuildings[size_t(b)].GoldIncome = static_cast<uint8_t>(10 * b);
    map->MapBuildings[size_t(b)].UnitSupport = static_cast<uint8_t>(b);
  }
  return map;
}

// The hero's group, then kind group 1 for types below 5, group 2 for the rest.
TArmyOwnerLists Owners(const TMapScenario& map) {
  // With these types, armies 1, 3 and 4 land in group 1 and army 2, of type 9, in group 2.
  return Army_OwnerLists(map, 3, [](const TMapArmy& a) { return a.ArmyType < 5 ? 1 : 2; });
}

// For records that must load without complaint. The streamed errors.front() is evaluated only when
// the expectation fails, so it never reads an empty vector.
TArmyForm Load(const TMapScenario& map, int32_t index) {
  std::vector<std::string> errors;
  TArmyForm form = Army_Load(map, index, Owners(map), Items, Units, errors);
  EXPECT_TRUE(errors.empty()) << errors.front();
  return form;
}

// The owner lists are built anew from the map on each call. The record is returned by value, so a
// later store does not alter a result already taken. A failed store is reported but does not stop
// the helper, so form.Index must be a valid element of MapArmies.
TMapArmy Store(TMapScenario& map, const TArmyForm& form, bool* changed = nullptr) {
  bool typeChanged = false;
  std::string error;
  EXPECT_TRUE(Army_Store(form, Owners(map), map, typeChanged, error)) << error;
  if (changed) *changed = typeChanged;
  return map.MapArmies[size_t(form.Index)];
}

TEST(EditArmy, LoadThenStoreKeepsTheRecord) {
  auto map = Armies();
  TMapArmy& a = map->MapArmies[1];
  a.Patrol[0] = {25, 30, {2, 40}};
  a.PatrolCount = 1;
  a.RandomTargets = 4;
  a.Aggression = -35;
  a.Hierarchy = 1;
  a.Owner = 3;
  a.HomeBuilding = 3;
  // Gold is a signed 16-bit field that the form reads as unsigned: 60000 is stored as 60000 -
  // 65536 = -5536 and must load as 60000 again.
  a.Gold = static_cast<int16_t>(60000);
  // The copy has to be taken before Store(), because a refers to the record in the map that the
  // store overwrites.
  const TMapArmy before = a;
  const TArmyForm form = Load(*map, 1);
  // The expected literal is split because a hex escape takes every hex digit that follows; joined,
  // the 1 would become part of \x96.
  EXPECT_EQ(Army_Caption("Army", 1),
            "Army \xE2\x84\x96"
            "1");
  // The form holds medals one higher than the record, packed to the front: stored 1, 0, 3, 0 gives
  // 2 and 4, then a 1 for the first free place and 0 after it.
  EXPECT_EQ(form.Troop.Slots[0].Medals, (std::array<int32_t, 4>{2, 4, 1, 0}));
  EXPECT_EQ(form.Gold, 60000);
  // The candidates are 0 followed by the buildings army 1 owns. HomeBuilding 3 is therefore choice
  // 2, a position in this list and not a building number.
  EXPECT_EQ(form.NativeCandidates, (std::vector<int32_t>{0, 1, 3}));
  EXPECT_EQ(form.NativeChoice, 2);
  EXPECT_EQ(form.OwnerGroup, 1);
  EXPECT_TRUE(form.RandomTarget && form.ManyRandom && form.Hostile);
  EXPECT_EQ(form.Aggression, 35);
  const TMapArmy after = Store(*map, form);
  // The medals close up; every other byte stays.
  EXPECT_EQ(after.Units[0].Medals[1], 3);
  TMapArmy expected = before;
  expected.Units[0].Medals[1] = 3;
  expected.Units[0].Medals[2] = 0;
  // Comparing all the bytes also covers parts of the record that no single check here names.
  EXPECT_EQ(std::memcmp(&after, &expected, sizeof expected), 0);
  // The unary plus makes a temporary int of the field, so the macro binds no reference to it and
  // prints a number instead of a character.
  EXPECT_EQ(+after.Aggression, -35);
  // Pins the place of Aggression in the record: -35 in one signed byte is 256 - 35 = 221, or 0xDD.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&after)[167], 0xDD);
}

TEST(EditArmy, PatrolRowsCloseUpAndThePointAtTheArmyRounds) {
  auto map = Armies();
  TArmyForm form = Load(*map, 2);
  // A row with X 0 counts as empty. Rows 1 and 3 (from zero) are kept and move to places 0 and 1,
  // so the first stored row is 25, 11, with kind 2 and radius 6 in Stay.
  const int32_t xs[] = {0, 25, 0, 40};
  for (int32_t p = 0; p < 4; ++p) form.Patrol[size_t(p)] = {xs[p], 10 + p, 5 + p, p + 1};
  TMapArmy a = Store(*map, form);
  EXPECT_EQ(+a.PatrolCount, 2);
  EXPECT_EQ(+a.Patrol[0].X, 25);
  EXPECT_EQ(+a.Patrol[0].Z, 11);
  EXPECT_EQ(+a.Patrol[0].Stay[0], 2);
  EXPECT_EQ(+a.Patrol[0].Stay[1], 6);
  EXPECT_EQ(+a.Patrol[1].X, 40);
  EXPECT_EQ(a.Patrol[1].Stay[0], 4);
  // The places freed by closing up must be zeroed, or stale points would remain behind
  // PatrolCount.
  for (int32_t p : {2, 3}) {
    EXPECT_EQ(a.Patrol[p].X | a.Patrol[p].Z, 0);
    EXPECT_EQ(a.Patrol[p].Stay[0] | a.Patrol[p].Stay[1], 0);
  }

  // Positions round to the nearest whole number, with halves going to the even one: 100.5 gives
  // 100 and 3.5 gives 4. The result is held to 0..999, so -7 becomes 0 and 5000 becomes 999, and a
  // NaN becomes 0.
  const struct {
    float X, Z;
    int32_t WantX, WantY;
  } cases[] = {{101.6f, 99.4f, 102, 99},
               {100.5f, 3.5f, 100, 4},
               {-7.0f, 5000.0f, 0, 999},
               {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0, 0}};
  for (const auto& c : cases) {
    // The command numbers rows from 1, so row 3 is form.Patrol[2].
    Army_PatrolCommand(form, 3, Patrol_AtArmy, c.X, c.Z);
    const TPatrolRow& row = form.Patrol[2];
    EXPECT_EQ(row.X, c.WantX) << c.X;
    EXPECT_EQ(row.Y, c.WantY) << c.Z;
    EXPECT_EQ(row.R, 16);
    EXPECT_EQ(row.Kind, 1);
  }
  Army_PatrolCommand(form, 3, Patrol_Clear, 0, 0);
  EXPECT_EQ(form.Patrol[2].X + form.Patrol[2].Y + form.Patrol[2].R, 0);
  // A plain kind command changes the kind alone; the point set earlier, with X 25, stays.
  Army_PatrolCommand(form, 2, 3, 0, 0);
  EXPECT_EQ(form.Patrol[1].Kind, 3);
  EXPECT_EQ(form.Patrol[1].X, 25);
  Army_PatrolCommand(form, 5, 3, 0, 0);  // no such row
  Army_PatrolCommand(form, 1, 9, 0, 0);  // no such command
  EXPECT_EQ(form.Patrol[0].Kind, 1);
}

// Two stored numbers, 2 and 4, load as many random targets but only 4 is written back, so a stored
// 2 returns as 4. Clearing ManyRandom leaves 1 when RandomTarget is set and 0 otherwise.
TEST(EditArmy, RandomTargetsAndAggressionRoundTrip) {
  const struct {
    uint8_t Stored;
    bool Random, Many;
    uint8_t Back;
  } cases[] = {{0, false, false, 0}, {1, true, false, 1}, {2, true, true, 4}, {4, true, true, 4}};
  for (const auto& c : cases) {
    auto map = Armies();
    map->MapArmies[1].RandomTargets = c.Stored;
    TArmyForm form = Load(*map, 1);
    EXPECT_EQ(form.RandomTarget, c.Random) << +c.Stored;
    EXPECT_EQ(form.ManyRandom, c.Many) << +c.Stored;
    EXPECT_EQ(Store(*map, form).RandomTargets, c.Back) << +c.Stored;
    form.ManyRandom = false;
    EXPECT_EQ(Store(*map, form).RandomTargets, c.Random ? 1 : 0);
  }
  auto map = Armies();
  TArmyForm form = Load(*map, 1);
  // The form keeps the size and the sign apart: 35 with Hostile set is stored as -35 and splits
  // into the same pair on loading.
  form.Aggression = 35;
  form.Hostile = true;
  EXPECT_EQ(Store(*map, form).Aggression, -35);
  form = Load(*map, 1);
  EXPECT_EQ(form.Aggression, 35);
  EXPECT_TRUE(form.Hostile);
}

TEST(EditArmy, SlotsRemoveAndChoose) {
  auto map = Armies();
  TArmyForm form = Load(*map, 1);
  for (int32_t s = 1; s <= 6; ++s) form.Troop.Slots[size_t(s)] = {100 + s, 1, s, 0, {1, 0, 0, 0}};
  // Choosing type 0 removes slot 2. The slots behind it move down by one, so 103 takes its place
  // and the last slot becomes empty.
  Army_ChooseUnit(form, 2, 0, 0, 0, 0);
  const int32_t want[] = {5, 101, 103, 104, 105, 106, 0};
  for (int32_t s = 0; s < 7; ++s) EXPECT_EQ(form.Troop.Slots[size_t(s)].UnitType, want[s]) << s;
  EXPECT_EQ(form.Troop.Slots[6].Count, 0);
  // A group entry of the tree removes too; the leader's slot is emptied in place.
  Army_ChooseUnit(form, 0, 9999, 0, 0, 0);
  EXPECT_EQ(form.Troop.Slots[0].UnitType, 0);
  EXPECT_EQ(form.Troop.Slots[0].Count, 0);
  EXPECT_EQ(form.Troop.Slots[1].UnitType, 101);
  Army_ChooseUnit(form, 0, 33, 4, 1, 8);
  EXPECT_EQ(form.Troop.Slots[0].Count, 1);
  EXPECT_EQ(form.Troop.Slots[0].Class, 5);
  EXPECT_EQ(form.Troop.Slots[0].Weapon, 4);
  // A unit chosen into an empty slot starts with a count of 1, as the leader did above, but gets
  // class 0 where the leader got 5.
  Army_ChooseUnit(form, 6, 40, 1, 5, 9);
  EXPECT_EQ(form.Troop.Slots[6].Class, 0);
  EXPECT_EQ(form.Troop.Slots[6].Count, 1);
  // A count of 0 removes the slot just as type 0 does: 103 moves into slot 1 and unit 40 moves
  // from slot 6 to slot 5.
  Army_SetCount(form, 1, 0);
  EXPECT_EQ(form.Troop.Slots[1].UnitType, 103);
  EXPECT_EQ(form.Troop.Slots[5].UnitType, 40);
  const TMapArmy a = Store(*map, form);
  EXPECT_EQ(a.Units[0].RecruitKind, 5);
  EXPECT_EQ(+a.Units[0].UnitType, 33);
  EXPECT_EQ(+a.Units[5].UnitType, 40);
  EXPECT_EQ(+a.Units[6].UnitType, 0);
}

TEST(EditArmy, OwnerGroupsAndHierarchy) {
  auto map = Armies();
  const TArmyOwnerLists owners = Owners(*map);
  ASSERT_EQ(owners.Groups(), 3);
  // Each list opens with 0, so position 0 names no army: it gives owner -1 in group 1 and owner 0
  // in the hero's group. Position 2 in group 1 is army 3.
  EXPECT_EQ(owners.Armies[1], (std::vector<int32_t>{0, 1, 3, 4}));
  EXPECT_EQ(owners.Armies[2], (std::vector<int32_t>{0, 2}));
  TArmyForm form = Load(*map, 2);
  Army_SetHierarchy(form, 1);
  const struct {
    int32_t Group, Position, Owner;
  } cases[] = {{1, 0, -1}, {0, 0, 0}, {1, 2, 3}, {2, 1, 2}, {-1, 0, -1}};
  for (const auto& c : cases) {
    Army_ChooseOwnerGroup(form, owners, c.Group);
    form.OwnerPosition = c.Position;
    EXPECT_EQ(+Store(*map, form).Owner, c.Owner) << c.Group << " " << c.Position;
  }
  // A vassal of army 4 loads with its place; turning overlord drops the owner.
  form.Vanguard = form.Reserve = true;
  Army_ChooseOwnerGroup(form, owners, 1);
  form.OwnerPosition = 3;
  EXPECT_EQ(+Store(*map, form).Owner, 4);
  form = Load(*map, 2);
  EXPECT_EQ(form.OwnerGroup, 1);
  EXPECT_EQ(form.OwnerPosition, 3);
  // Hierarchy 0 leaves both flags off and makes the store write owner -1, although army 4 was
  // loaded as the owner.
  Army_SetHierarchy(form, 0);
  EXPECT_FALSE(form.Vanguard || form.Reserve);
  const TMapArmy a = Store(*map, form);
  EXPECT_EQ(+a.Owner, -1);
  EXPECT_EQ(+a.Hierarchy, 0);
}

TEST(EditArmy, TypeChangeTakesTheDefaultModel) {
  auto map = Armies();
  TArmyForm form = Load(*map, 1);
  // Starts as true so that the first check shows the value was really written.
  bool changed = true;
  EXPECT_EQ(+Store(*map, form, &changed).Avatar, 200);
  EXPECT_FALSE(changed);
  // Moving from type 3 to type 9 replaces the avatar 200 with 70. The first store, with the type
  // unchanged, kept the 200.
  form.Type = 9;
  EXPECT_EQ(+Store(*map, form, &changed).Avatar, 70);
  EXPECT_TRUE(changed);
  EXPECT_EQ(+map->MapArmies[1].ArmyType, 9);
}

TEST(EditArmy, PrevNextStayWithinTheType) {
  auto map = Armies();
  // Stepping goes round among armies of the given type: type 3 has armies 1 and 3, so a step on
  // from 3 gives 1 and a step back from 1 gives 3. With a single army of the type, or none as for
  // type 14, the index stays.
  const struct {
    int32_t Index, Step, Type, Want;
  } cases[] = {{3, 1, 3, 1}, {1, -1, 3, 3}, {1, 1, 3, 3}, {2, 1, 9, 2}, {4, -1, 1, 4}, {2, 1, 14, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(Army_Step(*map, c.Index, c.Step, c.Type), c.Want) << c.Index << " " << c.Step;
}

TEST(EditArmy, TotalsCountEveryOwnedBuilding) {
  auto map = Armies();
  TArmyForm form = Load(*map, 1);
  form.GoldIncome = 5;
  form.Support = 2;
  const TArmyTotals totals = Army_IncomeTotals(*map, form);
  // The form's own unsaved income is added to that of buildings 1 and 3, giving 5 + 10 + 30.
  // Building 2 belongs to army 2 and is left out.
  EXPECT_EQ(totals.GoldIncome, 5 + 10 + 30);
  EXPECT_EQ(totals.Support, 2 + 1 + 3);
  EXPECT_EQ(Army_SignedText(0), "+0");
  EXPECT_EQ(Army_SignedText(-3), "-3");
  // Booty is the gold plus price times count for each unit: 5 * 10 * 1 = 50 and 12 * 10 * 4 = 480.
  form.Gold = 100;
  // Leader 5 x1, unit 12 x4.
  EXPECT_EQ(Army_Booty(form, [](int32_t type) { return type * 10; }), 100 + 50 + 480);
}

TEST(EditArmy, OutOfRangeValuesAreNamedKeptAndRefused) {
  auto map = Armies();
  TMapArmy& a = map->MapArmies[2];
  a.ArmyType = 40;
  a.Hierarchy = 2;
  a.Owner = 900;
  a.Units[1].UnitType = 300;
  a.Units[1].Medals[0] = 9;
  a.Items[2] = 700;
  a.PatrolCount = 9;
  a.Patrol[0] = {10, 10, {7, 1}};
  a.HomeBuilding = 77;
  a.Units[0].Medals[1] = 3;  // already closed up
  a.Units[0].Medals[2] = 0;
  const TMapArmy before = a;
  std::vector<std::string> errors;
  const TArmyForm form = Army_Load(*map, 2, Owners(*map), Items, Units, errors);
  // The whole list is compared, so the order of the reports matters too. Items and patrol rows are
  // named from 1, so Items[2] reads as Items[3], while units keep their index because 0 is the
  // leader.
  const std::vector<std::string> want = {"Army 2: ArmyType 40",       "Army 2: NativeBuilding 77",
                                         "Army 2: Owner 900",         "Army 2: Units[1].UnitType 300",
                                         "Army 2: Units[1].Medals 9", "Army 2: Items[3] 700",
                                         "Army 2: PatrolCount 9",     "Army 2: Patrol[1].Kind 7"};
  EXPECT_EQ(errors, want);
  // Saved untouched, the record keeps every value but the patrol count that its rows give.
  const TMapArmy after = Store(*map, form);
  TMapArmy expected = before;
  // Only the first patrol row has an X, so the count of 9 becomes 1.
  expected.PatrolCount = 1;
  EXPECT_EQ(std::memcmp(&after, &expected, sizeof expected), 0);

  // Each edit puts one value beyond what its record field can hold, such as 70000 for a 16-bit
  // gold. The returned error is the bare field name, without the army prefix that loading adds.
  const struct {
    const char* Field;
    void (*Edit)(TArmyForm&);
  } refused[] = {
      {"Aggression", [](TArmyForm& f) { f.Aggression = 128; }},
      {"Gold", [](TArmyForm& f) { f.Gold = 70000; }},
      {"Units[3].Weapon", [](TArmyForm& f) { f.Troop.Slots[3].Weapon = 200; }},
      {"Items[8]", [](TArmyForm& f) { f.Troop.Items[7] = 40000; }},
      {"Patrol[2].Radius", [](TArmyForm& f) { f.Patrol[1].R = 300; }},
  };
  for (const auto& r : refused) {
    TArmyForm edited = form;
    // The name is valid, so finding the old one afterwards shows that a refused store writes
    // neither the record nor the texts.
    edited.Name = "changed";
    r.Edit(edited);
    bool changed = false;
    std::string error;
    EXPECT_FALSE(Army_Store(edited, Owners(*map), *map, changed, error));
    EXPECT_EQ(error, r.Field);
    EXPECT_EQ(std::memcmp(&map->MapArmies[2], &expected, sizeof expected), 0) << r.Field;
    EXPECT_EQ(map->ArmyTexts[2].Name, "army 2");
  }
  TArmyForm none = form;
  // One past the last of the four armies, so there is no record to store into.
  none.Index = 5;
  bool changed = false;
  std::string error;
  EXPECT_FALSE(Army_Store(none, Owners(*map), *map, changed, error));
  EXPECT_EQ(Army_Load(*map, 0, Owners(*map), Items, Units, errors).Index, 0);
}

}  // namespace
