// New buildings filled from a preset, hire slots, new armies and army groups.
#include <gtest/gtest.h>

#include <memory>

#include "editor/RavOzav/ItemDefaults.h"
#include "engine/Tv6_System/IniFile.h"
#include "engine/Tv6_System/Random.h"
#include "gamedata/Global/RulesNames.h"
#include "gamedata/Global/RulesTables.h"
#include "platform/System/CodePage.h"

namespace {

using K = TUnitKind;

// Six unit types: tag name, level, nature, kind.
std::unique_ptr<TRulesTables> SmallRules() {
  auto rules = std::make_unique<TRulesTables>();
  const struct {
    const char* Tag;
    int32_t Level;
    K Nature, Kind;
  } units[] = {{"Militia", 1, K::People, K::Recruit}, {"Pikeman", 2, K::People, K::Military},
               {"Troll", 6, K::Other, K::Monster},    {"HeroKnight", 1, K::People, K::Hero},
               {"Knight", 4, K::People, K::Leader},   {"Bandit", 2, K::People, K::Rogue}};
  for (const auto& u : units) {
    // The pre-increment leaves record 0 empty and numbers the types from 1 in list order: Militia
    // 1, Pikeman 2, Troll 3, HeroKnight 4, Knight 5, Bandit 6. The expected type numbers in the
    // tests count on this order, so a new unit belongs at the end.
    TUnit& unit = rules->UnitTypeTable[++rules->UnitCount];
    unit.TagName.Set(u.Tag);
    unit.Level = u.Level;
    unit.Nature = uint8_t(u.Nature);
    unit.Kind = uint8_t(u.Kind);
  }
  return rules;
}

// Everything one AutoFillBuilding call needs. Source holds the addresses of Preset and Names in
// this same object, so a copied or moved fixture would still point at the old one.
struct TFixture {
  std::unique_ptr<TRulesTables> Rules = SmallRules();
  TIniFile Preset, Names;
  TItemDefaultsSource Source;
  std::unique_ptr<TMapScenario> Map = std::make_unique<TMapScenario>();
  std::vector<std::string> Errors;

  explicit TFixture(const std::string& preset, const std::string& names = "") {
    Preset.LoadFromBuffer(preset.data(), preset.size(), "RavOzav_Preset.ini");
    Names.LoadFromBuffer(names.data(), names.size(), "Thornvale_Names.Rus");
    Source.Preset = &Preset;
    Source.PresetFile = "RavOzav_Preset.ini";
    Source.Names = &Names;
    Source.Rules = Rules.get();
    Source.UnitNames = UnitNameIndex_Build(*Rules);
    Source.AutoInitBuilding = true;
    Map->MapBuildingCount = 1;
  }
  TMapBuilding& Building() { return Map->MapBuildings[1]; }
  // Whatever a test writes into Building() beforehand is the old state that the fill meets, which
  // shows what gets cleared, kept or overwritten. Errors gathers over repeated calls.
  TMapBuilding& Fill(int32_t category, int32_t model, bool full = true) {
    Building().Category = category;
    Building().Model = model;
    AutoFillBuilding(*Map, 1, full, Source, Errors);
    return Building();
  }
};

TEST(ItemDefaults, PresetUnitItems) {
  const auto rules = SmallRules();
  const TUnitNameIndex names = UnitNameIndex_Build(*rules);
  // A group item needs its # or & and its exact case, so Pisants and #pisants both give 0. A plain
  // name gives its number in the rules, and #Knight shows that a marked item that is no group
  // still resolves as a unit name.
  const struct {
    const char* Item;
    int32_t Type;
  } cases[] = {{"#Pisants", 250}, {"&Pisants", 250}, {"&Garrisons", 258}, {"#Bandits", 252},
               {"Pikeman", 2},    {"Bandit", 6},     {"Unknown", 0},      {"", 0},
               {"#Knight", 5},    {"Pisants", 0},    {"#pisants", 0}};
  for (const auto& c : cases) EXPECT_EQ(Preset_UnitType(c.Item, names), c.Type) << c.Item;
}

TEST(ItemDefaults, HireSlotsByUnitAndGroup) {
  const auto rules = SmallRules();
  // Level is the building's size, 3 for L and 2 for M. For single units other than the hero, the
  // unit's own level sets the maximum: 3 at level 1, 2 at level 2, 1 at levels 4 and 6. For a
  // group the garrison flag can matter: Pisants in a large building give 9 with it and 1 without.
  const struct {
    const char* Case;
    int32_t Type;
    bool Garrison;
    int32_t Level;
    uint8_t Max, Start, Days, Class, Hero;
  } cases[] = {
      {"level-1 recruit", 1, false, 3, 3, 2, 1, 0, 1},
      {"level-2 military", 2, false, 3, 2, 1, 1, 1, 1},
      {"level-6 monster", 3, false, 3, 1, 0, 5, 2, 0},
      {"hero: one, nine days, start kept", 4, false, 3, 1, 2, 9, 2, 1},
      {"leader", 5, false, 3, 1, 0, 3, 2, 1},
      {"rogue: no hero hire", 6, false, 3, 2, 1, 1, 1, 0},
      {"&Pisants in L", 250, true, 3, 9, 0, 1, 0, 1},
      {"#Pisants in L", 250, false, 3, 1, 0, 1, 0, 1},
      {"&Recruits in M", 251, true, 2, 6, 0, 2, 0, 1},
      {"&Bandits without size", 252, true, 0, 1, 0, 2, 0, 0},
      {"&Warriors: no garrison count", 253, true, 3, 1, 0, 3, 1, 1},
      {"Garrisons", 258, false, 1, 1, 0, 5, 0, 1},
      {"type past the rules", 200, false, 1, 1, 0, 1, 1, 0},
  };
  for (const auto& c : cases) {
    THireEntry slot{};
    std::vector<std::string> errors;
    Building_InitUnitSlot(c.Type, c.Garrison, c.Level, slot, rules.get(), errors);
    // The unary plus promotes narrow integer fields to int, so a failed check prints a number and
    // not a character.
    EXPECT_EQ(+slot.UnitType, c.Type) << c.Case;
    EXPECT_EQ(+slot.MaxCount, c.Max) << c.Case;
    EXPECT_EQ(+slot.StartCount, c.Start) << c.Case;
    EXPECT_EQ(+slot.Days, c.Days) << c.Case;
    EXPECT_EQ(+slot.RecruitMode, c.Class) << c.Case;
    EXPECT_EQ(+slot.HeroMayHire, c.Hero) << c.Case;
    EXPECT_EQ(+slot.OthersMayHire, 1) << c.Case;
    EXPECT_EQ(+slot.GarrisonEntry, c.Garrison ? 1 : 0) << c.Case;
    // Holds for type 200 too: being past the six known units brings plain values, not an error.
    EXPECT_TRUE(errors.empty()) << c.Case;
  }

  // Type 0 clears the type only; a type outside the record's field is refused.
  THireEntry slot{};
  slot.MaxCount = 7;
  std::vector<std::string> errors;
  Building_InitUnitSlot(0, true, 3, slot, rules.get(), errors);
  EXPECT_EQ(+slot.UnitType, 0);
  EXPECT_EQ(+slot.MaxCount, 7);
  // The refused number leaves the type at the 0 set by the call before and adds the one error
  // counted below.
  Building_InitUnitSlot(70000, false, 3, slot, rules.get(), errors);
  EXPECT_EQ(+slot.UnitType, 0);
  EXPECT_EQ(errors.size(), 1u);
  Building_InitUnitSlot(-3, false, 3, slot, nullptr, errors);  // a named character, no rules
  EXPECT_EQ(+slot.UnitType, -3);
  EXPECT_EQ(+slot.MaxCount, 1);
}

// The L keys hold other values than the bare keys so that a test can tell which was read: in
// [Town], Garrison starts with Militia and GarrisonL with Pikeman. Garrison lists are pairs of
// unit and count, recruit lists are units only.
const char TownPreset[] =
    "[Town]\n"
    "UsedMode=Garrison,Recruit,Trade,Cure\n"
    "GarrisonL=Pikeman,12,Unknown,3\n"
    "Garrison=Militia,5\n"
    "RecruitL=&Pisants,#Pisants,Pikeman,Nobody\n"
    "Recruit=Militia\n"
    "TradeMode=Good,Shield,Clothing,Horse\n"
    "TradeWeapon=6,40,900,110\n"
    "TradeHorse=2,200\n"
    "DistControlL=40\n"
    "GoldIncomeL=60\n"
    "UnitSupportL=12\n"
    "GarrisonSupportL=10\n"
    "AssaultDataL=300,4,2\n"
    "[Fort]\n"
    "UsedMode=Garrison\n"
    "Garrison=Pikeman,4\n"
    "GarrisonS=Militia,9\n"
    "[Camp]\n"
    "UsedMode=Garrison\n"
    "GarrisonS=Militia,7\n";

TEST(ItemDefaults, LargeTownFromPreset) {
  TFixture f(TownPreset);
  f.Building().Garrison[3].UnitType = 9;   // slots past the preset's pairs are cleared
  f.Building().Garrison[1].Medals[0] = 4;  // the other bytes of a filled slot stay
  // Owner, group and class flag get values that differ from the defaults expected at the end,
  // otherwise the reset could not be seen.
  f.Building().Owner = 3;
  f.Building().Group = 2;
  f.Building().HeroClassAllowed[2] = 1;
  const TMapBuilding& b = f.Fill(1, 0);
  EXPECT_EQ(+b.BuildingType, 0);
  // Garrison, Recruit and Trade from UsedMode switch on entries 1 to 3, while Cure sets Healing
  // instead of a service entry.
  EXPECT_EQ(+b.Services[1], 1);
  EXPECT_EQ(+b.Services[2], 1);
  EXPECT_EQ(+b.Services[3], 1);
  EXPECT_EQ(+b.Services[0], 0);
  EXPECT_EQ(+b.Healing, 1);
  EXPECT_EQ(+b.Rest, 0);
  // Garrison pairs of the L key; an unknown unit gives type 0.
  EXPECT_EQ(+b.Garrison[1].UnitType, 2);
  EXPECT_EQ(+b.Garrison[1].UnitCount, 12);
  EXPECT_EQ(+b.Garrison[1].WeaponChoice, -1);
  EXPECT_EQ(+b.Garrison[1].Medals[0], 4);
  EXPECT_EQ(+b.Garrison[2].UnitType, 0);
  EXPECT_EQ(+b.Garrison[2].UnitCount, 3);
  EXPECT_EQ(+b.Garrison[3].UnitType, 0);
  // Hire slots at level 3.
  EXPECT_EQ(+b.Hire[0].UnitType, 250);
  EXPECT_EQ(+b.Hire[0].MaxCount, 9);
  EXPECT_EQ(+b.Hire[0].GarrisonEntry, 1);
  EXPECT_EQ(+b.Hire[1].UnitType, 250);
  EXPECT_EQ(+b.Hire[1].MaxCount, 1);
  EXPECT_EQ(+b.Hire[1].GarrisonEntry, 0);
  EXPECT_EQ(+b.Hire[2].UnitType, 2);
  // Nobody is not in the rules; its slot ends with type 0 and, as the last check shows, no error
  // is reported.
  EXPECT_EQ(+b.Hire[3].UnitType, 0);
  EXPECT_EQ(+b.Hire[4].UnitType, 0);
  // Trade flags and values; missing items read 0.
  EXPECT_EQ(+b.TradesGood, 1);
  EXPECT_EQ(+b.TradesNeutral, 0);
  // The array starts at goods number 303, so 310 lands in entry 7 and 311 in entry 8.
  EXPECT_EQ(+b.GoodsGroups[310 - 303], 1);  // Shield
  EXPECT_EQ(+b.GoodsGroups[311 - 303], 1);  // Clothing
  EXPECT_EQ(+b.SellsHorses, 1);
  EXPECT_EQ(+b.SellsHorseItems, 0);
  // TradeWeapon=6,40,900,110 spreads over four arrays at the same index: offers, lowest price,
  // highest price and margin.
  EXPECT_EQ(+b.OfferCounts[0], 6);
  EXPECT_EQ(+b.MinPrices[0], 40);
  EXPECT_EQ(+b.MaxPrices[0], 900);
  EXPECT_EQ(+b.PriceMargins[0], 110);
  EXPECT_EQ(+b.HorseOffers, 2);
  EXPECT_EQ(+b.HorseMinPrice, 200);
  EXPECT_EQ(+b.HorseMaxPrice, 0);
  // Economy and assault values, then no owner, no group, no flags.
  EXPECT_EQ(+b.ControlDistance, 40);
  EXPECT_EQ(+b.GoldIncome, 60);
  EXPECT_EQ(+b.UnitSupport, 12);
  EXPECT_EQ(+b.GarrisonSupport, 10);
  EXPECT_EQ(+b.GateDurability, 300);
  EXPECT_EQ(+b.DefenderAttack, 4);
  EXPECT_EQ(+b.BattleDefence, 2);
  EXPECT_EQ(+b.Owner, -1);
  EXPECT_EQ(+b.Group, -1);
  EXPECT_EQ(+b.HeroClassAllowed[2], 0);
  EXPECT_TRUE(f.Errors.empty());
}

TEST(ItemDefaults, KindAndSizeFromTheModel) {
  // Category 30 takes its kind from the model, and the kind picks the section. In [Fort] the bare
  // key gives Pikeman, type 2, and GarrisonS gives Militia, type 1, so the garrison unit reveals
  // the key. A unit of 0 means that no garrison was filled in.
  const struct {
    const char* Case;
    int32_t Category, Model;
    bool Full, AutoInit;
    uint8_t KindBefore, Kind;
    int16_t GarrisonUnit;  // tells which key was read
  } cases[] = {
      {"military model 2 is a fort, bare keys", 30, 2, true, true, 0, 2, 2},
      {"military model 3 is a fort", 30, 3, true, true, 0, 2, 2},
      {"military model 0 is a camp, S keys", 30, 0, true, true, 0, 16, 1},
      {"fort model 3 reads S", 5, 3, true, true, 0, 2, 1},
      {"option off: the kind only", 5, 3, true, false, 0, 2, 0},
      {"not full: kind kept, bare keys", 1, 0, false, true, 2, 2, 2},
      {"unknown category is an object", 99, 0, true, true, 0, 19, 0},
  };
  for (const auto& c : cases) {
    TFixture f(TownPreset);
    f.Source.AutoInitBuilding = c.AutoInit;
    // Matters for the case that is not full: category 1 would make the building a town, but the
    // old kind 2 stays and [Fort] is read.
    f.Building().BuildingType = c.KindBefore;
    const TMapBuilding& b = f.Fill(c.Category, c.Model, c.Full);
    EXPECT_EQ(+b.BuildingType, c.Kind) << c.Case;
    EXPECT_EQ(+b.Garrison[1].UnitType, c.GarrisonUnit) << c.Case;
  }
}

TEST(ItemDefaults, OversizedPresetValuesAreReportedAndLeftOut) {
  // Seven garrison pairs meet six slots and ten hire items meet nine, 0 to 8. The surplus entry of
  // both lists is a Pikeman, type 2, so writing it over a Militia would show.
  TFixture f(
      "[Town]\n"
      "UsedMode=Garrison,Recruit\n"
      "GarrisonL=Militia,1,Militia,300,Militia,3,Militia,4,Militia,5,Militia,6,Pikeman,7\n"
      "RecruitL=Militia,Militia,Militia,Militia,Militia,Militia,Militia,Militia,Militia,Pikeman\n"
      "GoldIncomeL=300\n"
      "UnitSupportL=-1\n"
      "AssaultDataL=40000,2,2\n");
  // Old values of 9 here and 4 below prove that a refused number ends as 0 and does not leave the
  // earlier one in place.
  f.Building().GoldIncome = 9;
  f.Building().Garrison[2].UnitCount = 4;
  const TMapBuilding& b = f.Fill(1, 0);
  EXPECT_EQ(+b.Garrison[6].UnitCount, 6);
  EXPECT_EQ(+b.Garrison[6].UnitType, 1);  // the seventh pair is not written past the garrison
  EXPECT_EQ(+b.Hire[8].UnitType, 1);
  EXPECT_EQ(+b.Carried277, 0);
  EXPECT_EQ(+b.GoldIncome, 0);
  EXPECT_EQ(+b.UnitSupport, 0);
  EXPECT_EQ(+b.GateDurability, 0);
  EXPECT_EQ(+b.DefenderAttack, 2);
  EXPECT_EQ(+b.Garrison[2].UnitCount, 0);  // refused: neither wrapped to 44 nor left at 4
  // One each for the count 300, the seventh pair, the tenth hire item, the income 300, the support
  // -1 and the gate value 40000.
  ASSERT_EQ(f.Errors.size(), 6u);
  // rfind with start position 0 can match only at the beginning, so a result of 0 means the
  // message opens with the file and section.
  for (const std::string& e : f.Errors) EXPECT_EQ(e.rfind("RavOzav_Preset.ini: [Town] ", 0), 0u) << e;
}

TEST(ItemDefaults, ServicesOffClearTheirBytesButNotTheCoat) {
  TFixture f("[Town]\nUsedMode=Cure\n");
  TMapBuilding& b = f.Building();
  b.CoatByte = 5;
  b.Garrison[2].UnitType = 3;
  b.Hire[4].UnitType = 3;
  b.OfferCounts[1] = 4;
  b.SellsHorses = 1;  // the horse trade lies outside the cleared bytes
  f.Fill(1, 0);
  EXPECT_EQ(+b.CoatByte, 5);
  EXPECT_EQ(+b.Garrison[2].UnitType, 0);
  EXPECT_EQ(+b.Hire[4].UnitType, 0);
  EXPECT_EQ(+b.OfferCounts[1], 0);
  EXPECT_EQ(+b.SellsHorses, 1);
}

TEST(ItemDefaults, NamesOnlyForNamelessBuildings) {
  // The code page is a global setting that governs the narrow text, so it is set before any
  // conversion and put back at the end for the tests that follow.
  Platform_SetCodePage(CODEPAGE_CYRILLIC);
  const std::string names = Wide_ToNarrow(
      u"[Market]\nType=Рынок\nNames=Южный,Северный\n"
      u"[Church]\nType=Собор,Церковь\nSubType=Святого\nNames=Петра\nNames2=Луки\n"
      u"[Farm]\nType=Хутор\nNames=сосновый\n");
  const struct {
    const char* Case;
    int32_t Category, Model;
    std::u16string Before, After;
  } cases[] = {
      {"market: proper name first, type in lower case", 15, 0, u"", u"Северный рынок"},
      {"church type 2: its own names, an epithet", 8, 0, u"", u"Церковь Святого Луки"},
      {"a small name keeps the type first", 12, 2, u"", u"Хутор сосновый"},
      {"a named building keeps its name", 15, 0, u"Старая", u"Старая"},
      {"no names for the kind", 13, 0, u"", u""},
  };
  for (const auto& c : cases) {
    TFixture f("", names);
    f.Map->BuildingTexts[1].Name = Wide_ToNarrow(c.Before);
    // The names are drawn at random. Seeding anew for each case fixes the draw, such as Северный
    // rather than Южный, and keeps it independent of the cases before.
    RandSeed = 7;
    f.Fill(c.Category, c.Model);
    EXPECT_EQ(Narrow_ToWide(f.Map->BuildingTexts[1].Name), c.After) << c.Case;
  }
  Platform_SetCodePage(CODEPAGE_WESTERN);
}

TEST(ItemDefaults, NewArmyAndArmyGroups) {
  Platform_SetCodePage(CODEPAGE_CYRILLIC);
  auto map = std::make_unique<TMapScenario>();
  InitNewArmy(*map, 12, false);
  EXPECT_EQ(+map->MapArmies[12].Speed, 0);
  InitNewArmy(*map, 12, true);
  const TMapArmy& a = map->MapArmies[12];
  EXPECT_EQ(Narrow_ToWide(map->ArmyTexts[12].Name), u"Отряд #12");
  EXPECT_EQ(+a.Active, 1);
  EXPECT_EQ(+a.RandomTargets, 4);
  EXPECT_EQ(+a.Owner, -1);
  EXPECT_EQ(+a.Speed, 100);
  EXPECT_EQ(+a.ExperienceModifier, 100);
  InitNewArmy(*map, Map_MaxArmies + 1, true);  // no record there: nothing written
  Platform_SetCodePage(CODEPAGE_WESTERN);

  const int32_t groups[16] = {1, 1, 2, 2, 3, 3, 8, 8, 9, 4, 6, 5, 7, 7, 7, 7};
  for (uint8_t behaviour = 0; behaviour < 16; ++behaviour) {
    TMapArmy army{};
    army.ArmyType = behaviour;
    EXPECT_EQ(Army_KindGroup(army), groups[behaviour]) << int(behaviour);
  }
}

// The project's preset: every section a building kind, every unit item a unit of the rules data,
// and every model of every category fills without an error.
TEST(ItemDefaults, TheProjectsPresetFile) {
  TIniFile units;
  ASSERT_TRUE(units.Load(TV_SOURCE_DIR "/data/Config/Units.Ini"));
  auto rules = std::make_unique<TRulesTables>();
  for (int32_t s = 0; s < units.SectionCount(); ++s) {
    units.SelectSectionIndex(s);
    rules->UnitTypeTable[++rules->UnitCount].TagName.Set(units.ReadString("TagName"));
  }
  TFixture f("");
  ASSERT_TRUE(f.Preset.Load(TV_SOURCE_DIR "/data/Config/RavOzav_Preset.ini"));
  // Source.Rules still points at the six small units, so higher type numbers are filled as types
  // past the rules, which brings no error.
  f.Source.UnitNames = UnitNameIndex_Build(*rules);
  for (int32_t s = 0; s < f.Preset.SectionCount(); ++s) {
    const std::string section = f.Preset.SectionName(s);
    if (section.empty()) continue;
    bool kind = false;
    for (std::string_view k : BuildingKindNames) kind = kind || k == section;
    EXPECT_TRUE(kind) << section;
    f.Preset.SelectSectionIndex(s);
    for (const char* key : {"Garrison", "Recruit"})
      for (const char* size : {"", "L", "M", "S", "R", "V"}) {
        const std::string k = std::string(key) + size;
        const int32_t count = f.Preset.ValueCount(k);
        // Items count from 1. A garrison list alternates unit and count, so step 2 visits the
        // units alone; a recruit list takes every item.
        for (int32_t i = 1; i <= count; i += key[0] == 'G' ? 2 : 1)
          EXPECT_NE(Preset_UnitType(f.Preset.ReadString(k, i), f.Source.UnitNames), 0)
              << section << " " << k << " " << f.Preset.ReadString(k, i);
      }
  }
  // All 256 combinations go into the same building one after another, so each fill also starts
  // from the leftovers of the last.
  for (int32_t category = 1; category <= 32; ++category)
    for (int32_t model = 0; model < 8; ++model) f.Fill(category, model);
  // The message is evaluated only when the check fails, that is when Errors has a first element to
  // read.
  EXPECT_TRUE(f.Errors.empty()) << f.Errors.front();
}

}  // namespace
