/*
 * Turns preset and name-list text into the starting values of buildings, hire slots and armies. A
 * building's category and model first give a kind and a size suffix; the kind picks the ini
 * section and the suffix picks the key inside it, so both must be settled before anything is read.
 * The ini files are read through a small section reader that treats whatever is missing as no
 * items and gathers refused numbers as error lines instead of stopping. Parts of the building
 * record are written by byte offset, so this code depends on the record's exact layout.
 */
#include "editor/RavOzav/ItemDefaults.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/Tv6_System/IniFile.h"
#include "engine/Tv6_System/Random.h"
#include "engine/Tv6_System/TextConvert.h"
#include "gamedata/Global/RulesNames.h"
#include "gamedata/Global/RulesTables.h"
#include "platform/System/CodePage.h"

// Numbering starts at 1, which leaves 0 free to mean a name that was not found. emplace keeps the
// entry already there, so a later type with the same tag does not replace the first.
TUnitNameIndex UnitNameIndex_Build(const TRulesTables& rules) {
  TUnitNameIndex index;
  const int32_t count = std::min(rules.UnitCount, MaxUnitTypes);
  for (int32_t t = 1; t <= count; ++t) index.emplace(rules.UnitTypeTable[t].TagName.Get(), t);
  return index;
}

// The prefix is what makes a name a group: #Bandits matches entry 2 and gives 252, while plain
// Bandits is looked up as a tag. A prefixed name that matches no group goes on to the tag lookup
// without its prefix. Both prefixes give the same number here; AutoFillBuilding looks at the &
// itself to mark a garrison entry.
int32_t Preset_UnitType(std::string_view item, const TUnitNameIndex& names) {
  if (!item.empty() && (item[0] == '#' || item[0] == '&')) {
    item.remove_prefix(1);
    for (int32_t g = 0; g < 9; ++g)
      if (item == UnitGroupNames[g]) return UnitGroupFirst + g;
  }
  const auto found = names.find(std::string(item));
  return found == names.end() ? 0 : found->second;
}

namespace {

// Saturates instead of wrapping: 300 becomes 255 and -4 becomes 0.
uint8_t ToByte(int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); }

bool IsGroup(int32_t t) { return t >= UnitGroupFirst && t < UnitGroupFirst + 9; }

// Days, hero flag and hire class of each unit group.
constexpr uint8_t GroupSlots[9][3] = {{1, 1, 0}, {2, 1, 0}, {2, 0, 0}, {3, 1, 1}, {4, 1, 1},
                                      {4, 1, 1}, {4, 1, 1}, {4, 1, 1}, {5, 1, 0}};

}  // namespace

// A group takes fixed values from GroupSlots, while a single unit derives them from its level,
// nature and kind. The type is stored before either path.
void Building_InitUnitSlot(int32_t t, bool garrison, int32_t level, THireEntry& slot,
                           const TRulesTables* rules, std::vector<std::string>& errors) {
  // Tested before the cast, which would otherwise turn a number too large for the field into a
  // different type.
  if (t < std::numeric_limits<int16_t>::min() || t > std::numeric_limits<int16_t>::max()) {
    errors.push_back("Тип отряда " + std::to_string(t) + " вне поля записи: ячейка найма пуста");
    slot.UnitType = 0;
    return;
  }
  slot.UnitType = static_cast<int16_t>(t);
  if (t == 0) return;
  if (IsGroup(t)) {
    const uint8_t* g = GroupSlots[t - UnitGroupFirst];
    slot.MaxCount = 1;
    slot.StartCount = 0;
    slot.Days = g[0];
    slot.HeroMayHire = g[1];
    slot.RecruitMode = g[2];
    // Only the first three groups grow with the building's level. At level 3 group 250 gets
    // 2*3+3-0 = 9 and group 252 gets 7; at level 0 group 252 is down to 1.
    if (garrison && t <= UnitGroupFirst + 2)
      slot.MaxCount = ToByte(2 * int64_t(level) + 3 - (t - UnitGroupFirst));
  } else {
    // A type the rules do not hold reads as a unit of no level and no kind.
    const TUnit* unit = rules && TRangeArray<TUnit, -MaxUnitTypes, MaxUnitTypes>::InRange(t)
                            ? &rules->UnitTypeTable[t]
                            : nullptr;
    const int32_t unitLevel = unit ? unit->Level : 0;
    const uint8_t nature = unit ? unit->Nature : 0, kind = unit ? unit->Kind : 0;
    using K = TUnitKind;
    auto is = [&](K k) { return kind == static_cast<uint8_t>(k); };
    // Low levels come in numbers: level 1 gives 3, level 2 gives 2, and any other level, 0
    // included, gives 1.
    slot.MaxCount = unitLevel == 1 ? 3 : unitLevel == 2 ? 2 : 1;
    slot.StartCount = static_cast<uint8_t>(slot.MaxCount - 1);
    // Level 5 takes 4 days, while levels 0 to 2 are held at 1 day.
    slot.Days = ToByte(std::max<int64_t>(int64_t(unitLevel) - 1, 1));
    // Must come after the lines that go by level, because it overrides their maximum and days.
    if (is(K::Hero)) slot.MaxCount = 1, slot.Days = 9;
    slot.HeroMayHire =
        nature == static_cast<uint8_t>(K::People) && (is(K::Recruit) || is(K::Military) || is(K::Leader) ||
                                                      is(K::Hero) || is(K::Chruchman) || is(K::Hiler));
    // The tests run in order, so a recruit stays at 0 even above level 5, and a leader or hero
    // gets 2 at any level.
    slot.RecruitMode = is(K::Recruit) ? 0 : (is(K::Leader) || is(K::Hero)) ? 2 : unitLevel > 5 ? 2 : 1;
  }
  slot.OthersMayHire = 1;
  slot.GarrisonEntry = garrison ? 1 : 0;
}

// Neighbouring bytes need not give neighbouring groups: byte 8 gives 9 and byte 9 gives 4. Bytes
// 12 to 14 give 7, the same as bytes outside the table.
int32_t Army_KindGroup(const TMapArmy& army) {
  static constexpr int32_t groups[15] = {1, 1, 2, 2, 3, 3, 8, 8, 9, 4, 6, 5, 7, 7, 7};
  return army.ArmyType < 15 ? groups[army.ArmyType] : 7;
}

// Sets just these fields and the name; the rest of the record keeps what it held. The name
// replaces one already there and is skipped when the text list is too short for the army's number.
void InitNewArmy(TMapScenario& map, int32_t army, bool init) {
  if (!init || army < 1 || army > Map_MaxArmies) return;
  TMapArmy& a = map.MapArmies[size_t(army)];
  a.Active = 1;
  a.RandomTargets = 4;
  a.Owner = -1;
  a.Speed = 100;
  a.ExperienceModifier = 100;
  if (size_t(army) < map.ArmyTexts.size())
    map.ArmyTexts[size_t(army)].Name = Wide_ToNarrow(u"Отряд #") + std::to_string(army);
}

namespace {

// One section of an ini file read as the preset reads it: a missing file, section or key gives
// no items.
class TSectionReader {
 public:
  // Selecting a section moves the ini file's own cursor, so two readers over the same TIniFile
  // would both read the section selected last. A null file or a missing section leaves ini_ null,
  // which the reading methods test. The error list is held by reference and must outlive the
  // reader.
  TSectionReader(TIniFile* ini, std::string_view section, std::string file, std::vector<std::string>& errors)
      : ini_(ini && ini->SelectSection(section) ? ini : nullptr),
        section_(section),
        file_(std::move(file)),
        errors_(errors) {}

  bool Has(std::string_view key) const { return ini_ && ini_->KeyExists(key); }
  int32_t Count(std::string_view key) const { return ini_ ? ini_->ValueCount(key) : 0; }
  std::string Item(std::string_view key, int32_t i) const {
    return ini_ ? ini_->ReadString(key, i) : std::string();
  }
  // Items are numbered from 1, so the zero-based draw is shifted by one.
  std::string RandomItem(std::string_view key) const { return Item(key, Random(Count(key)) + 1); }
  bool Contains(std::string_view key, std::string_view value) const {
    return ini_ && ini_->ValueIndex(key, value) > 0;
  }
  // Item i as a number into a field of type T; a number the field cannot hold is reported and
  // the field is left as it was.
  template <class T>
  void Put(std::string_view key, int32_t i, T& field) const {
    // Parsed at 64 bits so that the limits are tested before the narrowing cast: 300 for a uint8_t
    // field is reported, not stored as 44. Callers set the field to 0 first, so a refused number
    // leaves 0.
    const int64_t v = ParseInt64(Item(key, i));
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) {
      Error(key, "число " + std::to_string(v) + " не помещается в поле (" +
                     std::to_string(int64_t(std::numeric_limits<T>::min())) + ".." +
                     std::to_string(int64_t(std::numeric_limits<T>::max())) + ")");
      return;
    }
    field = static_cast<T>(v);
  }
  // At most limit items of the key; more are reported and left out.
  int32_t Limited(std::string_view key, int32_t count, int32_t limit, const char* what) const {
    // One error line covers the whole surplus: 8 pairs against a limit of 6 give one line and a
    // result of 6.
    if (count <= limit) return count;
    Error(key, "больше " + std::to_string(limit) + " " + what + ", лишние пропущены");
    return limit;
  }
  void Error(std::string_view key, const std::string& text) const {
    errors_.push_back(file_ + ": [" + section_ + "] " + std::string(key) + ": " + text);
  }

 private:
  TIniFile* ini_;
  std::string section_, file_;
  std::vector<std::string>& errors_;
};

uint8_t* Bytes(TMapBuilding& b, size_t offset) { return reinterpret_cast<uint8_t*>(&b) + offset; }
// Both ends are included, so 37 to 150 clears 114 bytes.
void Zero(TMapBuilding& b, size_t first, size_t last) { std::memset(Bytes(b, first), 0, last - first + 1); }

// The kind a model category gives; Military ends as a camp.
uint8_t KindOfCategory(int32_t c) {
  // Kinds 11 and 17 never come out of this switch. The result is not final, as SizeOfModel can
  // still change it.
  switch (c) {
    case 1:
      return 0;
    case 2:
    case 3:
    case 4:
      return 1;
    case 5:
      return 2;
    case 6:
      return 3;
    case 7:
    case 8:
      return 4;
    case 9:
      return 5;
    case 10:
    case 11:
    case 21:
    case 22:
      return 6;
    case 12:
    case 23:
      return 7;
    case 13:
      return 8;
    case 14:
    case 24:
      return 9;
    case 15:
      return 10;
    case 16:
      return 12;
    case 17:
    case 18:
    case 19:
    case 20:
    case 25:
    case 26:
    case 27:
      return 13;
    case 28:
      return 14;
    case 29:
      return 15;
    case 30:
      return 16;
    case 31:
      return 18;
    default:
      return 19;
  }
}

// Size suffix and name type by category and model; may change the kind.
void SizeOfModel(int32_t c, int32_t m, uint8_t& kind, std::string& s, int32_t& t) {
  // s becomes the suffix of preset keys, as in GarrisonL, and t the item number in the Type list.
  // A category without a case leaves both as given, which AutoFillBuilding passes as empty and 0:
  // keys without a suffix and a type word drawn at random.
  switch (c) {
    case 1:
      s = m == 0 ? "L" : m == 1 ? "M" : "S";
      break;
    case 2:
      s = "L";
      break;
    case 3:
      s = "M";
      break;
    case 4:
      s = "S";
      break;
    case 5:
      t = 2, s = m < 2 ? "L" : m == 2 ? "M" : "S";
      break;
    case 6:
      s = "L";
      break;
    case 7:
      s = "L", t = 1;
      break;
    case 8:
      s = "M", t = 2;
      break;
    case 10:
      s = "L", t = 1;
      break;
    case 11:
      s = m < 2 ? "M" : "S";
      break;
    case 12:
      // Models 0 and 1 move from kind 7 to kind 6, so they read that kind's sections, with the S
      // keys.
      if (m < 2) {
        kind = 6, s = "S";
      } else {
        t = m == 3 ? 1 : m == 4 ? 4 : m == 5 ? 3 : m == 6 ? 2 : 0;
      }
      break;
    case 17:
      s = "L", t = 1;
      break;
    case 18:
      s = "M", t = m == 0 ? 1 : 2;
      break;
    case 19:
      s = "S", t = m < 2 ? 3 : 2;
      break;
    case 20:
      s = "S", t = 5;
      break;
    case 21:
    case 22:
    case 23:
      s = "R";
      break;
    case 25:
    case 26:
    case 27:
      s = "V", t = 4;
      break;
    case 30:
      t = 1;
      // Models 2 and 3 move from kind 16 to kind 2 without a suffix. Together with type 1 this
      // meets the name-first test in NameOfBuilding.
      if (m >= 2 && m <= 3)
        kind = 2;
      else
        s = "S";
      break;
    default:
      break;
  }
}

// Joins a type word, an optional subtype and a drawn name. Names listed under the type's own key,
// such as Names2 for type 2, are preferred to the general Names list.
std::string NameOfBuilding(const TSectionReader& names, uint8_t kind, int32_t t) {
  if (t == 0) t = Random(names.Count("Type")) + 1;
  const std::string w = names.Item("Type", t);
  const std::string e = names.Has("SubType") ? " " + names.RandomItem("SubType") : std::string();
  const std::string typed = "Names" + std::to_string(t);
  std::string n = names.RandomItem(names.Has(typed) ? typed : "Names");
  // A first character without case, such as a digit, also counts as a capital, since uppercasing
  // leaves it unchanged.
  const bool capital = !n.empty() && UpperStr(n.substr(0, 1)) == n.substr(0, 1);
  // Here the name goes first and the type word follows in lower case; the subtype drawn above is
  // not used.
  if (capital && (kind == 10 || (kind == 2 && t == 1))) return n + " " + LowerStr(w);
  if (!w.empty()) n = " " + n;
  return w + e + n;
}

// Pairs a word of a preset list with the byte of TMapBuilding it switches. The offsets have to
// follow any change to the record's layout.
struct TServiceFlag {
  const char* Name;
  size_t Offset;
};
constexpr TServiceFlag ServiceFlags[10] = {
    {"Castle", 342}, {"Garrison", 343}, {"Recruit", 344}, {"Trade", 345}, {"Village", 346},
    {"Port", 347},   {"Altar", 348},    {"Ruin", 349},    {"Cure", 372},  {"Dream", 373}};
constexpr TServiceFlag TradeFlags[20] = {
    {"Good", 300},        {"Neutral", 301},   {"Evil", 302},       {"BlowWeapon", 303},  {"ShotWeapon", 304},
    {"MagicWeapon", 305}, {"GunWeapon", 306}, {"HeaviArmor", 307}, {"MediumArmor", 308}, {"LiteArmor", 309},
    {"Shield", 310},      {"Clothing", 311},  {"Amulet", 312},     {"Ring", 313},        {"Scroll", 314},
    {"Book", 315},        {"Cure", 316},      {"Potion", 317},     {"Horse", 396},       {"HorseItem", 397}};

// Every flag in the table is rewritten, so a word absent from TradeMode clears its byte. The five
// goods keys share one item order: count, lowest price, highest price, margin. Each row is zeroed
// before it is read, so a refused number cannot leave an earlier value behind.
void FillTrade(const TSectionReader& preset, TMapBuilding& b) {
  for (const TServiceFlag& f : TradeFlags) *Bytes(b, f.Offset) = preset.Contains("TradeMode", f.Name) ? 1 : 0;
  struct TTrade {
    const char* Key;
    uint8_t* Count;
    uint16_t *Low, *High;
    uint8_t* Margin;
  };
  const TTrade trades[5] = {
      {"TradeWeapon", &b.OfferCounts[0], &b.MinPrices[0], &b.MaxPrices[0], &b.PriceMargins[0]},
      {"TradeArmor", &b.OfferCounts[1], &b.MinPrices[1], &b.MaxPrices[1], &b.PriceMargins[1]},
      {"TradeAmulet", &b.OfferCounts[2], &b.MinPrices[2], &b.MaxPrices[2], &b.PriceMargins[2]},
      {"TradePotion", &b.OfferCounts[3], &b.MinPrices[3], &b.MaxPrices[3], &b.PriceMargins[3]},
      {"TradeHorse", &b.HorseOffers, &b.HorseMinPrice, &b.HorseMaxPrice, &b.HorseMargin}};
  for (const TTrade& t : trades) {
    *t.Count = 0, *t.Low = 0, *t.High = 0, *t.Margin = 0;
    preset.Put(t.Key, 1, *t.Count);
    preset.Put(t.Key, 2, *t.Low);
    preset.Put(t.Key, 3, *t.High);
    preset.Put(t.Key, 4, *t.Margin);
  }
}

}  // namespace

// With full set the kind is taken from the category, and the option decides whether the rest is
// filled too. Without full the present kind is kept, the option is not asked, and the suffix stays
// empty, so keys are read bare. An existing name is kept, while services and economy are
// overwritten.
void AutoFillBuilding(TMapScenario& map, int32_t index, bool full, TItemDefaultsSource& source,
                      std::vector<std::string>& errors) {
  if (index < 1 || index > Map_MaxBuildings) return;
  TMapBuilding& b = map.MapBuildings[size_t(index)];
  std::string s;
  int32_t t = 0;
  if (full) {
    b.BuildingType = KindOfCategory(b.Category);
    if (!source.AutoInitBuilding) return;
    SizeOfModel(b.Category, b.Model, b.BuildingType, s, t);
  }
  // A kind past the named ones has no section: every key reads empty.
  const std::string kind = b.BuildingType < BuildingKindNames.size()
                               ? std::string(BuildingKindNames[b.BuildingType])
                               : std::string("?");
  // Built only now because SizeOfModel may have changed the kind that names the section.
  const TSectionReader names(source.Names, kind, "Thornvale_Names", errors);
  const TSectionReader preset(source.Preset, kind, source.PresetFile, errors);

  if (size_t(index) < map.BuildingTexts.size() && map.BuildingTexts[size_t(index)].Name.empty())
    map.BuildingTexts[size_t(index)].Name = NameOfBuilding(names, b.BuildingType, t);

  // Has to run before the branches below, which test the services to choose between filling and
  // clearing.
  for (const TServiceFlag& f : ServiceFlags)
    *Bytes(b, f.Offset) = preset.Contains("UsedMode", f.Name) ? 1 : 0;

  if (b.Services[1]) {
    const std::string key = "Garrison" + s;
    // Items alternate between unit and count. The halving drops an odd last item, so 5 items make
    // 2 pairs.
    const int32_t pairs = preset.Limited(key, preset.Count(key) / 2, 6, "пар гарнизона");
    for (int32_t i = 1; i <= 6; ++i) {
      TUnitSlot& slot = b.Garrison[i];
      if (i > pairs) {
        slot = TUnitSlot{};
        continue;
      }
      slot.UnitType = static_cast<int16_t>(Preset_UnitType(preset.Item(key, 2 * i - 1), source.UnitNames));
      slot.UnitCount = 0;
      preset.Put(key, 2 * i, slot.UnitCount);
      slot.WeaponChoice = -1;
    }
  } else {
    // The coat of arms shares these bytes' range; it is the author's and stays.
    const uint8_t coat = b.CoatByte;
    Zero(b, 37, 150);
    b.CoatByte = coat;
  }

  if (b.Services[2]) {
    const std::string key = "Recruit" + s;
    // The level matters only for garrison entries of the first three groups. With suffix L,
    // &Recruits is type 251 and gets a maximum of 2*3+3-1 = 8.
    const int32_t level = s == "L" ? 3 : s == "M" ? 2 : (s == "S" || s == "R") ? 1 : 0;
    const int32_t n = preset.Limited(key, preset.Count(key), 9, "ячеек найма");
    for (int32_t i = 1; i <= 9; ++i) {
      // Hire is indexed from 0 while preset items are numbered from 1.
      THireEntry& slot = b.Hire[i - 1];
      if (i > n) {
        slot = THireEntry{};
        continue;
      }
      const std::string item = preset.Item(key, i);
      Building_InitUnitSlot(Preset_UnitType(item, source.UnitNames), !item.empty() && item[0] == '&', level,
                            slot, source.Rules, errors);
    }
  } else {
    Zero(b, 151, 276);
  }

  if (b.Services[3])
    FillTrade(preset, b);
  else
    Zero(b, 284, 341);

  b.ControlDistance = preset.Has("DistControl" + s) ? ParseInt64(preset.Item("DistControl" + s, 1)) : 0;
  b.GoldIncome = 0, b.UnitSupport = 0, b.GarrisonSupport = 0;
  preset.Put("GoldIncome" + s, 1, b.GoldIncome);
  preset.Put("UnitSupport" + s, 1, b.UnitSupport);
  preset.Put("GarrisonSupport" + s, 1, b.GarrisonSupport);
  b.GateDurability = 0, b.DefenderAttack = 0, b.BattleDefence = 0;
  preset.Put("AssaultData" + s, 1, b.GateDurability);
  preset.Put("AssaultData" + s, 2, b.DefenderAttack);
  preset.Put("AssaultData" + s, 3, b.BattleDefence);
  // Reached by every fill that goes past the kind, so refilling a placed building also drops its
  // owner and group.
  b.Owner = -1;
  b.Group = -1;
  std::memset(Bytes(b, 360), 0, 7);
}

// Names given in the first pass are no longer empty, so the second pass keeps them and refreshes
// only the other values. With AutoInitBuilding off, both passes set nothing but the kind.
void AutoFillAllBuildings(TMapScenario& map, TItemDefaultsSource& source, std::vector<std::string>& errors) {
  const int32_t count = std::clamp(map.MapBuildingCount, 0, Map_MaxBuildings);
  for (int32_t b = 1; b <= count; ++b)
    if (size_t(b) < map.BuildingTexts.size() && map.BuildingTexts[size_t(b)].Name.empty())
      AutoFillBuilding(map, b, true, source, errors);
  for (int32_t b = 1; b <= count; ++b) AutoFillBuilding(map, b, true, source, errors);
}
