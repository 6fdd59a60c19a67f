/*
 * Moves one building between its map record and an editable form, and keeps the form's linked
 * values consistent while it is edited. Building_OwnerLists comes first, because loading, owner
 * choices and storing all translate owners through its two tables. Building_Open or Building_Load
 * fills the form, the Owner_, Garrison_ and Recruit_ functions change it, and Building_Store
 * checks the values before writing them back. Form values are shifted from record values in places
 * (group + 1, medal + 1, percent as a factor), so load and store must change together. The market
 * test rolls goods from the form on a scratch map.
 */
#include "editor/Edit_Building/BuildingRules.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "campaign/Buildings.h"
#include "campaign/Campaign.h"
#include "campaign/EconomySupport.h"
#include "campaign/MapDistance.h"
#include "editor/RavOzav/ItemDefaults.h"
#include "gamedata/Global/RulesTables.h"

namespace {

// Owner values no list holds: the record keeps its owner and group until another is chosen.
constexpr int32_t OwnerKept = -2;

// Counts the entries of the group box, where entry 0 is "no group" and entry g + 1 is group g.
// With GroupCount 5 there are 7 entries, so groups 0 to 5 can be shown.
int32_t GroupBoxItems(const TMapScenario& map) {
  const int32_t g = map.ScenarioHeader.GroupCount;
  return g > 0 ? g + 2 : 13;  // "no group" and the groups, or the twelve default names
}

// Both bounds are inclusive. 64 bits hold the 32-bit form values and the unsigned 16-bit limits
// without narrowing.
struct TFieldCheck {
  const char* Field;
  int64_t Value, Low, High;
};

// Stops at the first value out of range, so the order of the list decides which field the message
// names. The error text is left alone when all values pass.
bool Check(std::initializer_list<TFieldCheck> checks, std::string& error) {
  for (const TFieldCheck& c : checks)
    if (c.Value < c.Low || c.Value > c.High) {
      error = std::string(c.Field) + " " + std::to_string(c.Value);
      return false;
    }
  return true;
}

// Does no bounds check: callers must have passed the index through Building_Valid or limited it to
// the table size.
const TMapBuilding& Record(const TMapScenario& map, int32_t index) { return map.MapBuildings[size_t(index)]; }

// Returns a reference, so the fallback is a static string that outlives the call. A negative j
// becomes a huge size_t and gets the empty name too.
const std::string& NameOf(const TMapScenario& map, int32_t j) {
  static const std::string none;
  return size_t(j) < map.BuildingTexts.size() ? map.BuildingTexts[size_t(j)].Name : none;
}

// A box still checked keeps the flag byte it was loaded from.
void SetFlag(uint8_t& field, bool on) { field = on ? (field ? field : 1) : 0; }

// The smallest of the three limits guards against a count that is larger than the table. An empty
// army table gives -1, which callers must allow for.
int32_t ArmyCount(const TMapScenario& map) {
  return std::min<int32_t>({map.MapArmyCount, Map_MaxArmies, int32_t(map.MapArmies.size()) - 1});
}

}  // namespace

// Builds two tables that are inverses of each other: Armies goes from group and entry to army,
// Place from army to group and entry. Each list starts with a 0, so real armies begin at entry 1,
// and Place[0] is the hero at {0, 0}.
TOwnerLists Building_OwnerLists(const TMapScenario& map) {
  TOwnerLists lists;
  lists.Armies.assign(OwnerKindGroups + 1, std::vector<int32_t>{0});
  const int32_t count = ArmyCount(map);
  lists.Place.assign(size_t(std::max(count, 0)) + 1, {0, 0});
  for (int32_t a = 1; a <= count; ++a) {
    // The clamp keeps armies out of group 0, which holds the hero alone, and inside the ten lists.
    const int32_t g = std::clamp(Army_KindGroup(map.MapArmies[size_t(a)]), 1, OwnerKindGroups);
    // The place must be taken before the push, while the list's size is still the index the army
    // will get. The first army of group 3 gets {3, 1}.
    lists.Place[size_t(a)] = {g, int32_t(lists.Armies[size_t(g)].size())};
    lists.Armies[size_t(g)].push_back(a);
  }
  return lists;
}

// Records count from 1, so index 0 is refused. The record table and the text table are both tested
// because load and store index both.
bool Building_Valid(const TMapScenario& map, int32_t index) {
  return index >= 1 && index <= map.MapBuildingCount && index <= Map_MaxBuildings &&
         size_t(index) < map.MapBuildings.size() && size_t(index) < map.BuildingTexts.size();
}

std::string Building_Label(int32_t index, int32_t category, int32_t model) {
  return std::to_string(index) + " (" + std::to_string(category) + "." + std::to_string(model) + ")";
}

// Rounds instead of cutting off: a scale of 1.15 held as a float is slightly below 1.15 and would
// otherwise show as 114.
int32_t Building_ScaleShown(float scale) { return int32_t(std::lrint(double(scale) * 100)); }

// Rounds before taking the remainder, so 359.6 degrees becomes 360 and then 0. Infinite or NaN
// angles give 0 before the integer cast, which could not represent them. A quarter turn backwards,
// -90, shows as 270.
int32_t Building_AngleShown(float radians) {
  const double degrees = std::nearbyint(double(radians) * 180 / std::numbers::pi);
  if (!std::isfinite(degrees)) return 0;
  const int32_t turn = int32_t(std::fmod(degrees, 360.0));
  return turn < 0 ? turn + 360 : turn;
}

// All refusals come before the first change, and the values are gathered in a local form, so a
// failed load leaves both the record and the caller's form as they were.
bool Building_Load(TMapScenario& map, int32_t index, const TOwnerLists& owners, TBuildingForm& form,
                   std::string& error) {
  if (!Building_Valid(map, index)) {
    error = "Building " + std::to_string(index);
    return false;
  }
  TMapBuilding& b = map.MapBuildings[size_t(index)];
  if (!Check({{"ModelCategory", b.Category, 1, BuildingCategories},
              {"ModelNumber", b.Model, 0, INT16_MAX},
              {"Kind", b.BuildingType, 0, BuildingKindNone}},
             error))
    return false;
  for (int32_t k = 0; k < 8; ++k)
    if (b.ShopItems[k] > INT16_MAX) {
      error = "FixedGoods " + std::to_string(b.ShopItems[k]);
      return false;
    }
  const int32_t armies = ArmyCount(map);
  // The lists are built separately from this call, so the owner must lie within Place as well as
  // within the current army count.
  const bool ownerListed = b.Owner >= 0 && b.Owner <= armies && size_t(b.Owner) < owners.Place.size();
  // The group matters here only without an owner; otherwise the group entry comes from the owner.
  // The sum is widened so that the largest group number cannot overflow. With 5 groups, group 5 is
  // entry 6 and fits, while group 6 would be entry 7 and is refused.
  if (b.Owner < 0 && int64_t(b.Group) + 1 >= GroupBoxItems(map)) {
    error = "Group " + std::to_string(b.Group);
    return false;
  }

  TBuildingForm f;
  const TTextInfo& texts = map.BuildingTexts[size_t(index)];
  f.Name = texts.Name;
  f.Description = texts.Description;
  f.Category = b.Category;
  f.Model = b.Model;
  f.Scale = Building_ScaleShown(b.Scale);
  f.Rotate = Building_AngleShown(b.Angle);
  // Runs after the last refusal, so a rejected record keeps its zero coat.
  if (b.Coat == 0 && b.Owner >= 1 && b.Owner <= armies) b.Coat = map.MapArmies[size_t(b.Owner)].Coat;
  f.Coat = b.Coat;

  // Three cases: no owner, where the building's own group is shown and groups below -1 count as
  // none; an owner missing from the lists, marked OwnerKept so that Building_Store leaves owner
  // and group alone; and a listed owner. For a listed army the box shows that army's group, not
  // the one in the building record.
  if (b.Owner < 0) {
    f.OwnerGroup = -1;
    f.GroupEntry = std::max(b.Group + 1, 0);
  } else if (!ownerListed) {
    f.OwnerGroup = OwnerKept;
    f.OwnerEntry = -1;
    f.GroupEntry = -1;
  } else {
    const auto [group, entry] = owners.Place[size_t(b.Owner)];
    f.OwnerGroup = group;
    f.OwnerEntry = entry;
    f.GroupEntry = group == 0 ? 1 : map.MapArmies[size_t(b.Owner)].Group + 1;
  }
  // Owner 0 or group 0 opens the building to all three classes, whatever the flag bytes say.
  const bool hero = b.Owner == 0 || b.Group == 0;
  f.ForKnight = b.HeroClassAllowed[0] || hero;
  f.ForMistic = b.HeroClassAllowed[1] || hero;
  f.ForBaroness = b.HeroClassAllowed[5] || hero;
  Owner_ApplyGroup(f);

  f.EntranceClosed = b.EntranceInactive;
  f.Unknown = b.Unknown;
  f.Kind = b.BuildingType;
  for (int32_t m = 0; m < 8; ++m) f.Modes[size_t(m)] = b.Services[m] != 0;
  f.Modes[bmCure] = b.Healing;
  f.Modes[bmDream] = b.Rest;
  // Settles a record that has both flags set: the castle stays and the village is cleared. The
  // enabled states returned are not needed here.
  Building_CastleVillage(f);
  // The record fields are signed 16-bit but hold unsigned values. 40000 is stored as -25536, and
  // this cast brings 40000 back; Building_Store does the reverse.
  f.DefenderAttack = uint16_t(b.DefenderAttack);
  f.GateDurability = uint16_t(b.GateDurability);
  f.BattleDefense = b.BattleDefence;
  f.HideGarrison = b.GarrisonHidden;

  for (int32_t s = 1; s <= 6; ++s) {
    const TUnitSlot& slot = b.Garrison[s];
    TGarrisonRow& row = f.Garrison[size_t(s)];
    row.UnitType = slot.UnitType;
    row.Count = slot.UnitCount;
    row.Weapon = slot.WeaponChoice;
    // Shifts medals up by one so that 1 is free to mean "a medal can be added here". Record medals
    // 3, 0, 0, 0 become 4, 0, 0, 0, and normalizing then gives 4, 1, 0, 0.
    for (int32_t j = 0; j < 4; ++j) row.Medals[size_t(j)] = slot.Medals[j] > 0 ? slot.Medals[j] + 1 : 0;
    Garrison_NormalizeMedals(row);
  }
  for (int32_t k = 0; k < 8; ++k) f.Items[size_t(k)] = b.GarrisonItems[k];
  f.GarrisonGold = b.GarrisonGold;
  for (int32_t r = 0; r < 9; ++r) {
    f.Recruits[size_t(r)] = b.Hire[r];
    // Forces the counts on the form's copy; the record keeps its own until the form is stored.
    Recruit_Apply(f.Recruits[size_t(r)]);
  }

  f.TradeFlags[0] = b.TradesGood;
  f.TradeFlags[1] = b.TradesNeutral;
  f.TradeFlags[2] = b.TradesEvil;
  for (int32_t t = 0; t < 15; ++t) f.TradeFlags[size_t(t) + 3] = b.GoodsGroups[t];
  // Margins are hundredths in the record and factors in the form: 150 becomes 1.5.
  for (int32_t g = 0; g < 4; ++g)
    f.Trade[size_t(g)] = {b.OfferCounts[g], b.MinPrices[g], b.MaxPrices[g], b.PriceMargins[g] / 100.0};
  f.Trade[4] = {b.HorseOffers, b.HorseMinPrice, b.HorseMaxPrice, b.HorseMargin / 100.0};
  f.TradeHorse = b.SellsHorses;
  f.TradeHorseItem = b.SellsHorseItems;
  f.BlackMarket = b.BlackMarket;
  for (int32_t k = 0; k < 8; ++k) f.FixedGoods[size_t(k)] = b.ShopItems[k];

  f.UnitSupport = b.UnitSupport;
  f.GarrisonSupport = b.GarrisonSupport;
  f.GoldIncome = b.GoldIncome;
  f.ControlDistance = b.ControlDistance;
  form = std::move(f);
  return true;
}

bool Building_Open(TMapScenario& map, int32_t index, const TOwnerLists& owners,
                   const std::function<void(int32_t index)>& autoFill, TBuildingForm& form,
                   std::string& error) {
  if (!Building_Valid(map, index)) {
    error = "Building " + std::to_string(index);
    return false;
  }
  // Without a fill function a building of kind None still loads, since that kind is the upper
  // limit Building_Load accepts.
  if (autoFill && map.MapBuildings[size_t(index)].BuildingType == BuildingKindNone) autoFill(index);
  if (Building_Load(map, index, owners, form, error)) return true;
  if (!autoFill) return false;
  autoFill(index);
  // The second attempt reports into a throwaway string so that error keeps the first refusal. A
  // true result can therefore come with a message the caller may want to show.
  std::string again;
  return Building_Load(map, index, owners, form, again);
}

// Checks everything before the first write, so a refusal cannot leave a half-changed record. A new
// field with a narrower record type needs its check up here, ahead of the casts below.
bool Building_Store(const TBuildingForm& form, TMapScenario& map, int32_t index, const TOwnerLists& owners,
                    std::string& error) {
  if (!Building_Valid(map, index)) {
    error = "Building " + std::to_string(index);
    return false;
  }
  const int32_t owner = Owner_Army(form, owners);
  if (!Check({{"ModelCategory", form.Category, 1, BuildingCategories},
              {"ModelNumber", form.Model, 0, INT16_MAX},
              {"Kind", form.Kind, 0, 255},
              {"Owner", owner, INT16_MIN, INT16_MAX},
              {"DefenderAttack", form.DefenderAttack, 0, UINT16_MAX},
              {"GateDurability", form.GateDurability, 0, UINT16_MAX},
              {"BattleDefense", form.BattleDefense, 0, 255},
              {"UnitSupport", form.UnitSupport, 0, 255},
              {"GarrisonSupport", form.GarrisonSupport, 0, 255},
              {"GoldIncome", form.GoldIncome, 0, 255}},
             error))
    return false;
  for (int32_t s = 1; s <= 6; ++s) {
    const TGarrisonRow& row = form.Garrison[size_t(s)];
    if (!Check({{"UnitType", row.UnitType, INT16_MIN, INT16_MAX},
                {"Weapon", row.Weapon, INT8_MIN, INT8_MAX},
                {"Count", row.Count, 0, 255}},
               error))
      return false;
    // Form medals are one above the record's byte, so 256 is the largest that fits, stored as 255.
    for (int32_t m : row.Medals)
      if (!Check({{"Medals", m, 0, 256}}, error)) return false;
  }
  for (int32_t item : form.Items)
    if (!Check({{"Items", item, INT16_MIN, INT16_MAX}}, error)) return false;
  // The margin is checked after the same rounding that stores it, so the largest factor accepted
  // is about 2.55, stored as 255.
  for (const TTradeGroup& g : form.Trade)
    if (!Check({{"TradeCount", g.Count, 0, 255},
                {"TradeMinPrice", g.MinPrice, 0, UINT16_MAX},
                {"TradeMaxPrice", g.MaxPrice, 0, UINT16_MAX},
                {"TradeMargin", std::lrint(g.Margin * 100), 0, 255}},
               error))
      return false;
  for (int32_t good : form.FixedGoods)
    if (!Check({{"FixedGoods", good, 0, INT16_MAX}}, error)) return false;

  TMapBuilding& b = map.MapBuildings[size_t(index)];
  b.Category = form.Category;
  b.Model = form.Model;
  b.Scale = float(form.Scale / 100.0);
  b.Angle = float(form.Rotate * std::numbers::pi / 180);
  TTextInfo& texts = map.BuildingTexts[size_t(index)];
  texts.Name = form.Name;
  texts.Description = form.Description;
  SetFlag(b.EntranceInactive, form.EntranceClosed);
  SetFlag(b.Unknown, form.Unknown);
  b.Coat = form.Coat;
  b.BuildingType = uint8_t(form.Kind);
  for (int32_t m = 0; m < 8; ++m) SetFlag(b.Services[m], form.Modes[size_t(m)]);
  SetFlag(b.Healing, form.Modes[bmCure]);
  SetFlag(b.Rest, form.Modes[bmDream]);
  // OwnerKept makes Owner_Army return -1, so without this test an owner the lists could not show
  // would be erased by a plain save.
  if (form.OwnerGroup != OwnerKept) {
    b.Owner = int16_t(owner);
    b.Group = form.GroupEntry - 1;
  }
  SetFlag(b.HeroClassAllowed[0], form.ForKnight);
  SetFlag(b.HeroClassAllowed[1], form.ForMistic);
  SetFlag(b.HeroClassAllowed[5], form.ForBaroness);
  b.DefenderAttack = int16_t(uint16_t(form.DefenderAttack));
  b.GateDurability = int16_t(uint16_t(form.GateDurability));
  b.BattleDefence = uint8_t(form.BattleDefense);
  SetFlag(b.GarrisonHidden, form.HideGarrison);

  for (int32_t s = 1; s <= 6; ++s) {
    const TGarrisonRow& row = form.Garrison[size_t(s)];
    TUnitSlot& slot = b.Garrison[s];
    slot.UnitType = int16_t(row.UnitType);
    slot.WeaponChoice = int8_t(row.Weapon);
    slot.UnitCount = uint8_t(row.Count);
    // Undoes the shift from loading: 4 goes back to 3, while 0 and the "can be added" mark 1 both
    // store as no medal.
    for (int32_t j = 0; j < 4; ++j)
      slot.Medals[j] = uint8_t(row.Medals[size_t(j)] >= 2 ? row.Medals[size_t(j)] - 1 : 0);
  }
  for (int32_t k = 0; k < 8; ++k) b.GarrisonItems[k] = int16_t(form.Items[size_t(k)]);
  b.GarrisonGold = form.GarrisonGold;
  // Copies whole entries, so bytes the dialog has no control for are written back as they were
  // loaded.
  for (int32_t r = 0; r < 9; ++r) b.Hire[r] = form.Recruits[size_t(r)];

  // The values have passed the checks above, so the clamping inside changes nothing here. Fixed
  // goods and the black market flag are not part of that function and follow separately.
  Trade_StoreInto(form, b);
  for (int32_t k = 0; k < 8; ++k) b.ShopItems[k] = uint16_t(form.FixedGoods[size_t(k)]);
  SetFlag(b.BlackMarket, form.BlackMarket);

  b.UnitSupport = uint8_t(form.UnitSupport);
  b.GarrisonSupport = uint8_t(form.GarrisonSupport);
  b.GoldIncome = uint8_t(form.GoldIncome);
  b.ControlDistance = form.ControlDistance;
  return true;
}

// Clamps instead of refusing because the market test calls it with a form that has not been
// checked. A count of 300 becomes 255 and a negative price becomes 0.
void Trade_StoreInto(const TBuildingForm& form, TMapBuilding& b) {
  const auto byte = [](int64_t v) { return uint8_t(std::clamp<int64_t>(v, 0, 255)); };
  const auto word = [](int64_t v) { return uint16_t(std::clamp<int64_t>(v, 0, UINT16_MAX)); };
  SetFlag(b.TradesGood, form.TradeFlags[0]);
  SetFlag(b.TradesNeutral, form.TradeFlags[1]);
  SetFlag(b.TradesEvil, form.TradeFlags[2]);
  for (int32_t t = 0; t < 15; ++t) SetFlag(b.GoodsGroups[t], form.TradeFlags[size_t(t) + 3]);
  for (int32_t g = 0; g < 4; ++g) {
    const TTradeGroup& trade = form.Trade[size_t(g)];
    b.OfferCounts[g] = byte(trade.Count);
    b.MinPrices[g] = word(trade.MinPrice);
    b.MaxPrices[g] = word(trade.MaxPrice);
    b.PriceMargins[g] = byte(std::lrint(trade.Margin * 100));
  }
  SetFlag(b.SellsHorses, form.TradeHorse);
  SetFlag(b.SellsHorseItems, form.TradeHorseItem);
  b.HorseOffers = byte(form.Trade[4].Count);
  b.HorseMinPrice = word(form.Trade[4].MinPrice);
  b.HorseMaxPrice = word(form.Trade[4].MaxPrice);
  b.HorseMargin = byte(std::lrint(form.Trade[4].Margin * 100));
}

// ---- Owner and group -------------------------------------------------------------------------------

void Owner_ApplyGroup(TBuildingForm& form) {
  // Entry 1 is group 0. The boxes are only ever set here; moving on to another group leaves them
  // checked.
  if (form.GroupEntry == 1) form.ForKnight = form.ForMistic = form.ForBaroness = true;
}

// Choosing the hero's group also selects group 0 (entry 1). An army group starts at entry 0, no
// owner yet, and so with no group; a t outside the lists clears the owner.
void Owner_ChooseGroup(TBuildingForm& form, const TOwnerLists& owners, int32_t t) {
  form.OwnerEntry = 0;
  if (t >= 0 && t < int32_t(owners.Armies.size())) {
    form.OwnerGroup = t;
    form.GroupEntry = t == 0 ? 1 : 0;
  } else {
    form.OwnerGroup = -1;
    form.GroupEntry = 0;
  }
  Owner_ApplyGroup(form);
}

// An entry outside the chosen list leaves the form unchanged.
void Owner_ChooseEntry(TBuildingForm& form, const TMapScenario& map, const TOwnerLists& owners,
                       int32_t entry) {
  if (form.OwnerGroup < 0 || size_t(form.OwnerGroup) >= owners.Armies.size()) return;
  const std::vector<int32_t>& list = owners.Armies[size_t(form.OwnerGroup)];
  if (entry < 0 || size_t(entry) >= list.size()) return;
  form.OwnerEntry = entry;
  const int32_t army = list[size_t(entry)];
  // An army of group 2 sets entry 3. Entry 0 stands for no army and gives "no group".
  form.GroupEntry =
      entry > 0 && size_t(army) < map.MapArmies.size() ? map.MapArmies[size_t(army)].Group + 1 : 0;
  Owner_ApplyGroup(form);
}

// The number 0 has two meanings: the hero in list 0, but no owner at entry 0 of the other lists,
// which is why it becomes -1 there.
int32_t Owner_Army(const TBuildingForm& form, const TOwnerLists& owners) {
  if (form.OwnerGroup < 0 || size_t(form.OwnerGroup) >= owners.Armies.size()) return -1;
  const std::vector<int32_t>& list = owners.Armies[size_t(form.OwnerGroup)];
  if (form.OwnerEntry < 0 || size_t(form.OwnerEntry) >= list.size()) return -1;
  const int32_t army = list[size_t(form.OwnerEntry)];
  return army == 0 && form.OwnerGroup != 0 ? -1 : army;
}

// The group can be chosen by hand only while neither an army nor the hero determines it. A kept
// owner has entry -1, so the box is disabled for it too.
bool Owner_GroupEnabled(const TBuildingForm& form) { return form.OwnerEntry == 0 && form.OwnerGroup != 0; }

bool Owner_HeroBoxesEnabled(const TBuildingForm& form) { return form.GroupEntry != 1; }

// Reads row 0 of the group table at the entry's group: entry 3 reads column 2. The limits are
// inclusive, so 20 is green, -20 is red and 19 is blue. An entry outside the table leaves the
// colour as it is.
TOwnerColour Owner_Colour(const TMapScenario& map, int32_t groupEntry) {
  if (groupEntry == 0) return TOwnerColour::Black;
  const auto& table = map.ScenarioTexts.GroupTable;
  if (table.empty() || groupEntry < 1 || size_t(groupEntry - 1) >= table[0].size())
    return TOwnerColour::Unchanged;
  const int32_t v = table[0][size_t(groupEntry - 1)];
  return v >= 20 ? TOwnerColour::Green : v <= -20 ? TOwnerColour::Red : TOwnerColour::Blue;
}

// The castle wins when both are set. The pair is castle enabled, then village enabled: a castle
// alone gives {true, false}, a village alone {false, true}, neither {true, true}.
std::pair<bool, bool> Building_CastleVillage(TBuildingForm& form) {
  bool& castle = form.Modes[bmCastle];
  bool& village = form.Modes[bmVillage];
  if (castle) village = false;
  const bool villageEnabled = !castle;
  if (village) castle = false;
  return {!village, villageEnabled};
}

// ---- Control list and navigation -------------------------------------------------------------------

std::vector<int32_t> Building_ControlList(const TMapScenario& map, int32_t index, int32_t kind,
                                          int32_t distance, bool loading) {
  std::vector<int32_t> list;
  if (!Building_Valid(map, index)) return list;
  const uint32_t here = Building_MapPoint(Record(map, index));
  for (int32_t j = 1; j <= map.MapBuildingCount && Building_Valid(map, j); ++j) {
    // Buildings without a name are left out of the list.
    if (j == index || NameOf(map, j).empty()) continue;
    const TMapBuilding& other = Record(map, j);
    const int32_t d = Map_Distance(Building_MapPoint(other), here);
    bool listed = false;
    // The search runs in one of two directions. A controlling building, or any spin change, lists
    // controlled buildings within the given distance. A controlled building being loaded instead
    // lists the controlling ones whose own distance reaches it, so at distance 8 a controller with
    // range 10 appears and one with range 5 does not. A kind in neither range lists nothing on
    // load.
    if (!loading || Building_Controlling(kind))
      listed = distance > 0 && Building_Controlled(other.BuildingType) && d <= distance;
    else if (Building_Controlled(kind))
      listed =
          other.ControlDistance > 0 && Building_Controlling(other.BuildingType) && d <= other.ControlDistance;
    if (listed) list.push_back(j);
  }
  return list;
}

// The start lies within the count, so wrapping must come back to it and the loop ends even when no
// other building has this kind. From the last building a forward step goes to 1. A dir of 0 steps
// forward.
int32_t Building_Step(const TMapScenario& map, int32_t index, int32_t dir) {
  if (!Building_Valid(map, index)) return index;
  const int32_t count = std::min<int32_t>(map.MapBuildingCount, int32_t(map.MapBuildings.size()) - 1);
  const uint8_t kind = Record(map, index).BuildingType;
  int32_t i = index;
  do {
    i += dir < 0 ? -1 : 1;
    if (i < 1) i = count;
    if (i > count) i = 1;
  } while (i != index && Record(map, i).BuildingType != kind);
  return i;
}

// ---- Garrison ----------------------------------------------------------------------------------------

void Garrison_NormalizeMedals(TGarrisonRow& row) {
  // Rows without a positive unit type are left as they are, with no place to add a medal.
  if (row.UnitType <= 0) return;
  auto& m = row.Medals;
  const auto laterMedal = [&](size_t i) {
    for (size_t j = i + 1; j < 4; ++j)
      if (m[j] > 1) return true;
    return false;
  };
  // Closes gaps by shifting left for as long as a real medal (above 1) follows an empty place. 0,
  // 4, 1, 6 becomes 4, 1, 6, 0, then 4, 6, 0, 0, and the marking below makes it 4, 6, 1, 0.
  for (size_t i = 0; i < 3; ++i)
    while (m[i] < 2 && laterMedal(i)) {
      for (size_t j = i; j < 3; ++j) m[j] = m[j + 1];
      m[3] = 0;
    }
  // Marks just the first free place as open for a medal; four medals leave none open.
  bool placed = false;
  for (int32_t& v : m)
    if (v < 2) {
      v = placed ? 0 : 1;
      placed = true;
    }
}

void Garrison_RemoveSlot(TBuildingForm& form, int32_t s) {
  // Row 0 is not a garrison row, so it is ignored like any other number outside 1 to 6. Later rows
  // move up by one to leave no gap, and row 6 becomes empty.
  if (s < 1 || s > 6) return;
  for (int32_t i = s; i < 6; ++i) form.Garrison[size_t(i)] = form.Garrison[size_t(i) + 1];
  form.Garrison[6] = {};
}

void Garrison_SetUnit(TBuildingForm& form, int32_t s, int32_t unitType, int32_t weapon) {
  if (s < 1 || s > 6) return;
  TGarrisonRow& row = form.Garrison[size_t(s)];
  row.UnitType = unitType;
  row.Weapon = weapon;
  if (row.Count == 0) row.Count = 1;
  // Needed for a row that was empty: its medals are all 0, and this opens the first place. Medals
  // already there stay.
  Garrison_NormalizeMedals(row);
}

void Garrison_SetCount(TBuildingForm& form, int32_t s, int32_t count) {
  if (s < 1 || s > 6) return;
  if (count > 0)
    form.Garrison[size_t(s)].Count = count;
  else
    Garrison_RemoveSlot(form, s);
}

// ---- Recruits ----------------------------------------------------------------------------------------

TRecruitView Recruit_Apply(THireEntry& slot) {
  TRecruitView view;
  const int32_t type = slot.UnitType;
  view.Filled = type != 0;
  if (view.Filled) {
    view.ClassCell = slot.RecruitMode + 1;
    view.HeroCell = slot.HeroMayHire ? 4 : 5;
    view.ArmiesCell = slot.OthersMayHire ? 6 : 7;
    view.GarrisonCell = slot.GarrisonEntry ? 8 : 9;
  }
  // Types outside 0 to 249 are limited to one unless the garrison flag is set. Type 250 gets a
  // maximum of 1 and a locked spin; with the flag its maximum can be edited, but its start count
  // is forced to 0.
  if ((type < 0 || type > 249) && !slot.GarrisonEntry) {
    slot.MaxCount = 1;
    view.MaxEnabled = false;
  } else {
    view.MaxEnabled = view.Filled;
  }
  if (slot.GarrisonEntry) {
    slot.StartCount = 0;
    view.CurEnabled = false;
  } else {
    view.CurEnabled = view.Filled;
  }
  return view;
}

void Recruit_SetMax(THireEntry& slot, int32_t value) {
  // A maximum of 0 or less empties the row. The carried bytes must be saved before the reset and
  // put back after it, or clearing a row would lose them. Larger values are capped at 255, the
  // most the byte holds.
  if (value <= 0) {
    const uint8_t unused = slot.Carried6;
    uint8_t tail[4];
    std::memcpy(tail, slot.Carried10, sizeof tail);
    slot = THireEntry{};
    slot.Carried6 = unused;
    std::memcpy(slot.Carried10, tail, sizeof tail);
  } else {
    slot.MaxCount = uint8_t(std::min(value, 255));
  }
}

int32_t Recruit_SetStart(THireEntry& slot, int32_t value) {
  // The limit is the slot's current maximum, so a new maximum must be set before the start count.
  value = std::clamp<int32_t>(value, 0, slot.MaxCount);
  slot.StartCount = uint8_t(value);
  return value;
}

void Recruit_Toggle(THireEntry& slot, int32_t mode) {
  switch (mode) {
    case 1:
      slot.HeroMayHire = !slot.HeroMayHire;
      break;
    case 2:
      slot.OthersMayHire = !slot.OthersMayHire;
      break;
    case 3:
      slot.GarrisonEntry = !slot.GarrisonEntry;
      // Applies the count limits at once: setting the flag drops the start count to 0, and
      // clearing it cuts a type above 249 to a maximum of 1.
      if (slot.GarrisonEntry) {
        slot.StartCount = 0;
      } else if (slot.UnitType > 249) {
        slot.MaxCount = 1;
        if (slot.StartCount > 1) slot.StartCount = 1;
      }
      break;
    default:
      break;
  }
}

// ---- Market test -------------------------------------------------------------------------------------

std::array<int32_t, MarketPlaces> Building_MarketTest(const TBuildingForm& form, const TRulesTables& rules) {
  // The roll's building 0 is the map's unused record 0: a scratch map, so the scenario stays as it is.
  auto map = std::make_unique<TMapState>();
  Trade_StoreInto(form, map->MapBuildings[0]);
  TCampaignState state;
  // One zeroed count for each number from 0 to the item count, with the item count first held
  // within 0 to MaxItems.
  state.UniqueItemCounts.assign(size_t(std::clamp(rules.ItemCount, 0, MaxItems)) + 1, 0);
  TGameContext game;
  TMainAIOptions options;
  TCampaignHooks hooks;
  TCampaign campaign{state, game, options, *map, hooks};
  const TUnitContext context{campaign, rules};
  int32_t goods[BuildingGoodsPlaces] = {};
  // The fixed goods take the first eight places before the roll, and the other places start at 0.
  for (size_t k = 0; k < 8; ++k) goods[k] = form.FixedGoods[k];
  Building_RollGoods(context, 0, goods);
  std::array<int32_t, MarketPlaces> list{};
  // The list must have at least BuildingGoodsPlaces entries for this copy to fit; places beyond
  // the rolled goods stay 0.
  std::copy(std::begin(goods), std::end(goods), list.begin());
  return list;
}
