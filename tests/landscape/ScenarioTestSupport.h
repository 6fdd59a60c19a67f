/*
 * Builds one filled-in scenario and the rules tables to read it against, and compares two
 * scenarios table by table. MakeSampleScenario returns a fresh object that the caller owns, so a
 * test may alter its copy, while SampleRulesTables hands out one object shared by the whole
 * process; SampleRules wraps a pointer to it in a context. Trees, buildings, objects, armies,
 * points, events and named characters are filled from index 1, with their counts set beside them.
 * Derived values are written by hand here, so changing an input value means changing its derived
 * partner too. ExpectSameScenario then takes the original and its counterpart.
 */
#pragma once
// Fixtures of the scenario tests: a small scenario with a few of every item, the rules the reader
// asks for, and a container laid out byte by byte (raw chunks) without the writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/Tv6_System/Files.h"
#include "gamedata/Global/MapTables.h"
#include "landscape/ScenarioReader.h"
#include "platform/System/CodePage.h"
#include "tests/landscape/RawContainer.h"

// Narrow texts of the fixtures are Cyrillic: the tests run in code page 1251.
class TScopedCodePage {
 public:
  // The initializer list runs before the body, so old_ captures the page in force before it is
  // replaced.
  explicit TScopedCodePage(int codePage) : old_(Platform_CodePage()) { Platform_SetCodePage(codePage); }
  // Restoring in the destructor also covers a test that leaves early through a failed ASSERT.
  // Nested scopes unwind in reverse order, each putting back the page it found.
  ~TScopedCodePage() { Platform_SetCodePage(old_); }

 private:
  int old_;
};

// Names its code page explicitly, so the bytes do not depend on a TScopedCodePage being alive.
inline std::string Cp1251(std::u16string_view text) { return CodePage_FromWide(text, CODEPAGE_CYRILLIC); }

// The rules as the reader sees them: 600 items, unit types 1..100 whose model slots are 7 and 9.
inline TRulesTables& SampleRulesTables() {
  // The lambda runs once, on the first call, and the tables are never deleted. A test that changes
  // them changes them for every later test in the same process.
  static TRulesTables* rules = [] {
    auto* tables = new TRulesTables();
    tables->ItemCount = 600;
    tables->UnitCount = 100;
    // Types count from 1, so entry 0 keeps whatever the constructor gave it.
    for (int32_t t = 1; t <= 100; ++t) {
      tables->UnitTypeTable[t].ModelSlot = 7;
      tables->UnitTypeTable[t].SecondModelSlot = 9;
    }
    return tables;
  }();
  return *rules;
}

inline TScenarioReadContext SampleRules() {
  TScenarioReadContext context;
  // The context holds only a pointer; it stays valid after the return because the tables live
  // until the process ends.
  context.Rules = &SampleRulesTables();
  return context;
}

inline float WholeDegreesOf(int degrees) {
  // Works in double and rounds to float once, at the end: 90 gives about 1.5708. Rounding earlier
  // could change the last bit, which matters wherever the result is compared exactly.
  return static_cast<float>(static_cast<double>(degrees) * std::numbers::pi / 180.0);
}

// A scenario of side 16 whose every derived field already holds what the reader derives, so that
// written and read back it equals itself. Fills carried bytes too, which must survive.
inline std::unique_ptr<TMapScenario> MakeSampleScenario() {
  auto map = std::make_unique<TMapScenario>();
  const int32_t n = 16;
  TMapStory& h = map->ScenarioHeader;
  h.Carried0 = 0xA5;
  h.FormatVersion = 4;
  h.GroupCount = 2;
  h.HeroClasses[0].StartGold = 10000;
  h.HeroClasses[0].Units[0] = TUnitSlot{12, 1, 5, -1, {1, 2, 3, 4}, {9, 9, 9, 9}};
  h.HeroClasses[0].Items[3] = 44;
  h.HeroClassOffered[0] = 1;
  h.Coat = 3;
  h.Campaign = 1;
  h.NextMapEvents[1] = 2;
  h.VictoryEvent = 1;
  // 400 * 360 * 1440 + 720 is 207,360,720, which still fits a 32-bit int.
  h.StartDate = 400 * 360 * 1440 + 720;
  h.CarryGold = 1;
  h.Carried764[1] = 0x5A;
  h.SaveCounter = 3;
  h.UIDCounters[0] = 40;
  h.Language = 1;  // Eng
  h.HeroExperienceFactor = 120;
  h.ArmyAutoExperience = h.GarrisonAutoExperience = h.GarrisonHeroAutoExperience = 100;
  h.HeroEndLevel = h.UnitEndLevel = 24;
  h.MaxUnitSupport = 12;
  h.HeroGold = 5000;
  h.Carried831 = 0x77;

  TMapStoryTexts& t = map->ScenarioTexts;
  t.Name = u"Долина Торна";
  t.Description = u"Первая глава.\r\nSecond paragraph, <m>marked</m>.";
  t.GroupTable = {{0, 1, -1}, {1, 0, 0}, {-1, 0, 0}};
  // Group names are narrow strings, unlike the wide Name and Description. Only the Cyrillic ones
  // need Cp1251; plain ASCII has the same bytes in that page.
  t.GroupNames = {Cp1251(u"Игрок"), "Allies", Cp1251(u"Враги")};
  t.CampaignName = u"Северный поход";
  t.NextMapNames[1] = "Maps\\Second.Zvl";
  map->ScenarioImage = {1, 2, 3, 4, 5, 6, 7};
  // Set by hand, so it must follow the number of bytes in the image above.
  map->ScenarioImageSize = 7;

  TMapInit& init = map->MapInitRecord;
  init.MapNumber = 1234;
  init.MapSide = n;
  init.CliffAngle = 40;
  init.ScatterHeight = 0.25f;
  init.Carried28[100] = 0x11;
  for (float& level : init.TerrainLevels) level = 30.0f;

  // Both bounds are inclusive: side 16 has 17 x 17 = 289 cells, because the far edge has cells of
  // its own.
  for (int32_t x = 0; x <= n; ++x) {
    for (int32_t z = 0; z <= n; ++z) {
      TMapCell& cell = map->MapCells(x, z);
      // Stored in hundredths: (0, 16) gives -176 + 50 = -126 and (16, 0) gives 592 + 50 = 642. The
      // different factors for x and z make swapped axes show up.
      cell.Height = static_cast<int16_t>(x * 37 - z * 11 + 50);
      cell.Kind = static_cast<uint8_t>((x + z) % 13);
      cell.Slope = static_cast<uint8_t>(x);
      cell.Carried4[0] = static_cast<uint8_t>(z);
      cell.ObjectHeight = static_cast<uint8_t>(x == 3 && z == 4 ? 2 : 0);
      cell.SkyLight = 255;
      // Assign first, then add, so that the two shares total 100 when they meet in one entry. Cell
      // (3, 4) gets 60 in entry 3 and 40 in entry 4; cell (16, 0) wraps to entry 0 and gets 60 +
      // 40 there. In the opposite order the assignment would wipe out the 40.
      cell.TextureWeights[x % 16] = 60;
      cell.TextureWeights[z % 16] += 40;
      cell.WaterHeight = -200;
      cell.LightFactor = 9;
      cell.Carried34 = static_cast<uint8_t>(x ^ z);
    }
  }
  // Cell heights run from -1.26 at (0, 16) to 6.42 at (16, 0).
  map->MapLowestHeight = -126 / 100.0f - 0.5f;
  // Both limits lie half a unit beyond the extreme cells: -1.26 becomes -1.76 and 6.42 becomes
  // 6.92. The literals 126 and 642 repeat the height formula's results, so a new formula or side
  // needs new ones.
  map->MapHighestHeight = 642 / 100.0f + 0.5f;

  map->MapTreeCount = 3;
  for (int32_t i = 1; i <= 3; ++i) {
    TMapTree& tree = map->MapTrees[i];
    tree.X = 1.5f * i;
    tree.Y = 0.5f;
    tree.Z = 16.0f - i;
    tree.Scale = 1.0f;
    tree.Angle = 0.3f * i;
    tree.Tint = 0x40102030u;
    tree.Kind = i;
    tree.Variant = i - 1;
    tree.Block = 1;
    tree.Carried13[2] = 0xEE;
  }

  map->MapBuildingCount = 2;
  for (int32_t i = 1; i <= 2; ++i) {
    TMapBuilding& b = map->MapBuildings[i];
    b.X = 4.0f * i;
    b.Z = 5.0f;
    b.CellX = static_cast<int16_t>(4 * i);
    b.CellZ = 5;
    b.Scale = 1.0f;
    b.Angle = WholeDegreesOf(90 * i);
    b.Category = i;
    b.BuildingType = static_cast<uint8_t>(i);
    b.UnitSupport = 3;
    // Coat exceeds a byte on purpose of the pair below: 257 and 258 keep 1 and 2 as their low
    // bytes, which is what CoatByte holds.
    b.Coat = 256 + i;
    b.CoatByte = static_cast<uint8_t>(i);
    b.Percentage = 100;
    b.Garrison[0] = TUnitSlot{20, 2, 1, 0, {}, {}};
    b.Hire[8] = THireEntry{31, 5, 2, 3, 1, 0, 1, 1, 0, {}};
    b.ShopItems[0] = 17;
    b.Services[1] = 1;
    b.GarrisonSupport = 6;
    for (uint8_t& margin : b.PriceMargins) margin = 110;
    b.HorseMargin = 100;
    b.Owner = static_cast<int16_t>(i == 1 ? 2 : -1);
    b.Group = 1;
    b.HeroClassAllowed[0] = 1;
    b.ControlDistance = 12;
    b.UID = 20 + i;
    b.Carried406[1] = 0x42;
  }
  map->BuildingTexts[1] = {Cp1251(u"Замок"), "Castle", Cp1251(u"Крепость\r\nна холме")};
  map->BuildingTexts[2] = {"Mill", "", ""};

  map->MapObjectCount = 2;
  for (int32_t i = 1; i <= 2; ++i) {
    TMapObject& o = map->MapObjects[i];
    o.X = 10.0f;
    o.Z = 2.0f * i;
    o.Scale = 0.5f;
    o.Angle = 1.0f;
    o.Kind = i;
    o.SceneValues[1] = 99;
  }

  map->MapArmyCount = 3;
  for (int32_t i = 1; i <= 3; ++i) {
    TMapArmy& a = map->MapArmies[i];
    a.X = 2.0f + i;
    a.Z = 12.0f;
    a.Avatar = 63;
    a.ArmyType = 0;
    a.Gold = 500;
    a.Coat = 7;
    a.CoatByte = 7;
    a.ExperienceModifier = 100;
    a.Units[0] = TUnitSlot{33, 1, 5, 2, {}, {}};
    a.PatrolCount = 2;
    a.Patrol[1] = TPatrolPoint{3, 4, {1, 2}};
    a.Owner = -1;
    a.HomeBuilding = 1;
    a.Speed = 100;
    a.UID = 30 / i;  // 30, 15, 10: the language file lists them 10, 15, 30
    a.Facing = 0.75f;
    a.LimitedLifetime = 1;
  }
  // Texts follow the army index, not the UID: entry 1 belongs to UID 30 and entry 3 to UID 10.
  // Since the two orders are opposite, texts matched by list position would land on the wrong
  // army.
  map->ArmyTexts[1] = {Cp1251(u"Дружина"), "Guard", ""};
  map->ArmyTexts[2] = {"Raiders", "", "They come by night."};
  map->ArmyTexts[3] = {"", "", "unnamed"};

  map->MapPointCount = 2;
  for (int32_t i = 1; i <= 2; ++i) {
    TMapPoint& p = map->MapPoints[i];
    p.X = 7.4f;
    p.Z = 4.3f * i;
    p.CellX = 7;
    // The cell is the position rounded to nearest, not cut off: 7.4 gives 7, 4.3 gives 4, but 8.6
    // gives 9.
    p.CellZ = static_cast<int16_t>(i == 1 ? 4 : 9);
    p.Kind = 2;
    p.Radius = 3;
    p.UID = 50 + i;
  }
  map->PointTexts[1] = Cp1251(u"Старый колодец");

  // Event 1: the player chooses between two captioned answers; event 2: no question, one choice
  // with a journal entry; event 3: own texts per choice.
  map->StoryEventCount = 3;
  // Four entries for three events, as slot 0 is a filler. The four vectors are parallel and must
  // keep the same size and index.
  map->StoryEvents.assign(4, TStoryEventStart{});
  map->StoryEventRows.assign(4, TStoryEventRows());
  map->StoryEventTexts.assign(4, TStoryEventText());
  map->StoryEventCalk.assign(4, TStoryEventCalkData());
  auto& events = map->StoryEvents;
  auto& rows = map->StoryEventRows;
  auto& texts = map->StoryEventTexts;
  events[1].ChoiceMode = 1;
  events[1].UID = 7;
  events[1].HasText = 1;
  events[1].Repetitions = -1;
  rows[1].Requires = {TStoryRequire{8, {}, 0, {}, {1, 1, 5}}, TStoryRequire{1, {}, 0, {}, {0, 3, 0}},
                      TStoryRequire{8, {}, 2, {}, {1, 2, 0}}, TStoryRequire{8, {}, 1, {}, {2, 0, 9}}};
  // The inner list has one entry per requirement, in order. Requirements whose first member is 8
  // contribute the first number of their last group, here 1, 1 and 2; the second requirement
  // starts with 1 and has 0. The leading 2 matches the highest of these numbers. Adding or
  // reordering requirements means redoing this record.
  map->StoryEventCalk[1] = {2, {1, 0, 1, 2}};
  rows[1].Choices.resize(2);
  rows[1].Choices[0].Select = TSelect{1, 0, {}, 0, 0, 0};
  rows[1].Choices[0].Results = {TStoryResult{0, {}, 0, {}, {150, 1, 0}},
                                TStoryResult{3, {0, 0, 2}, 3, {}, {5, -2, 0}}};
  rows[1].Choices[1].Select = TSelect{0, 0, {}, 0, 0, 0};
  rows[1].Choices[1].Results = {TStoryResult{12, {}, 0, {}, {3, 0, 0}}};
  texts[1] = {u"Встреча", u"Путник <f>ждёт</f>.", {}, {u"Да", u"Нет"}, {u"Записано", u""}};

  events[2].ChoiceMode = 0;
  events[2].UID = 3;
  events[2].HasText = 1;
  rows[2].Choices.resize(1);
  rows[2].Choices[0].Select = TSelect{0, 1, {}, 0, 0, 0};
  texts[2] = {u"", u"Тишина.", {}, {}, {u"Journal line"}};

  events[3].ChoiceMode = 2;
  events[3].OneCaption = 0;
  events[3].UID = 12;
  events[3].HasText = 1;
  rows[3].Requires = {TStoryRequire{0, {1, 0, 0}, 0, {}, {-1, 0, 0}}};
  rows[3].Choices.resize(2);
  rows[3].Choices[0].Select = TSelect{0, 0, {}, 0, 30, 0};
  rows[3].Choices[1].Select = TSelect{0, 1, {}, 0, 70, 0};
  rows[3].Choices[1].Results = {TStoryResult{11, {0, 1, 0}, 0, {}, {2, 0, 0}}};
  // After the two event texts come three lists. A list in use has one entry per choice, blanks
  // included, so that positions match the choices; a list not in use stays empty, as in event 2.
  texts[3] = {u"Развилка", u"", {u"Налево", u"Направо"}, {u"", u"Right"}, {u"", u"Went right"}};
  // Counts come from the vectors, so this must run after all rows are filled. Event 1 gets 4
  // requirements and 2 choices, with 2 and 1 results. The choice is taken by reference, otherwise
  // ResultCount would be set on a copy.
  for (int32_t e = 1; e <= 3; ++e) {
    events[e].RequireCount = static_cast<int32_t>(rows[e].Requires.size());
    events[e].ChoiceCount = static_cast<int32_t>(rows[e].Choices.size());
    for (TStoryChoice& choice : rows[e].Choices)
      choice.Select.ResultCount = static_cast<int32_t>(choice.Results.size());
  }

  // Slot 0 is blank here as well, so a count of 2 goes with three names and three values.
  map->EventVariableNames = {u"", u"Золото", u"Day"};
  map->EventVariableCount = 2;
  map->EventVariableValues.assign(3, 0);
  map->SoundMap = {TMapSound{32, 32, 0.5f, 2}};

  map->NamedCharacterCount = 2;
  for (int32_t k = 1; k <= 2; ++k) {
    TNamedCharacter& c = map->NamedCharacters[k];
    c.Unit.BaseType = 40 + k;
    c.Unit.TypeIndex = 10 * k;
    c.Unit.Level = 3;
    c.Unit.LevelUp = static_cast<uint8_t>(k);
    c.Unit.AttackClass = k == 1 ? 13 : 16;
    c.Unit.WoundCapacity = 4;
    c.Unit.UniqueId = 60 + k;
    // Same slots as SampleRulesTables gives types 1..100, which include the 10 and 20 used here.
    // Change both places together.
    c.Unit.ModelSlot = 7;
    c.Unit.SecondModelSlot = 9;
    for (int i = 0; i < UnitBonusBytes; ++i) {
      // Neighbouring bytes differ and the two characters are offset by one, so a shifted or
      // swapped block does not compare equal.
      c.Unit.Bonus[i] = static_cast<uint8_t>(i + k);
      c.Unit.BonusAdd[i] = static_cast<uint8_t>(i == 0 ? 16 : 0);
    }
    c.Name = k == 1 ? u"Ярослав" : u"Brother Ansgar";
    c.Description = k == 1 ? u"Воевода." : u"";
    // The unit's narrow copies are made from the wide texts, so those must be set first. Unlike
    // Cp1251, this conversion is given no code page.
    c.Unit.Name.Set(Wide_ToNarrow(c.Name));
    c.Unit.Description.Set(Wide_ToNarrow(c.Description));
  }
  return map;
}

// Expects two scenarios equal table by table, so a failure names the table.
inline void ExpectSameScenario(const TMapScenario& a, const TMapScenario& b) {
  // EXPECT rather than ASSERT lets the comparison run on, so one run reports every table that
  // differs. Counts are checked apart from their tables.
  EXPECT_TRUE(a.ScenarioHeader == b.ScenarioHeader);
  EXPECT_TRUE(a.ScenarioTexts == b.ScenarioTexts);
  EXPECT_EQ(a.ScenarioImage, b.ScenarioImage);
  EXPECT_EQ(a.ScenarioImageSize, b.ScenarioImageSize);
  EXPECT_TRUE(a.MapInitRecord == b.MapInitRecord);
  EXPECT_TRUE(a.MapCells == b.MapCells);
  EXPECT_EQ(a.MapTreeCount, b.MapTreeCount);
  EXPECT_TRUE(a.MapTrees == b.MapTrees);
  EXPECT_EQ(a.MapBuildingCount, b.MapBuildingCount);
  EXPECT_TRUE(a.MapBuildings == b.MapBuildings);
  EXPECT_EQ(a.BuildingTexts, b.BuildingTexts);
  EXPECT_EQ(a.MapObjectCount, b.MapObjectCount);
  EXPECT_TRUE(a.MapObjects == b.MapObjects);
  EXPECT_EQ(a.MapArmyCount, b.MapArmyCount);
  EXPECT_TRUE(a.MapArmies == b.MapArmies);
  EXPECT_EQ(a.ArmyTexts, b.ArmyTexts);
  EXPECT_EQ(a.MapPointCount, b.MapPointCount);
  EXPECT_TRUE(a.MapPoints == b.MapPoints);
  EXPECT_EQ(a.PointTexts, b.PointTexts);
  EXPECT_EQ(a.StoryEventCount, b.StoryEventCount);
  EXPECT_TRUE(a.StoryEvents == b.StoryEvents);
  EXPECT_TRUE(a.StoryEventRows == b.StoryEventRows);
  EXPECT_TRUE(a.StoryEventTexts == b.StoryEventTexts);
  EXPECT_TRUE(a.StoryEventCalk == b.StoryEventCalk);
  EXPECT_EQ(a.EventVariableNames, b.EventVariableNames);
  EXPECT_EQ(a.EventVariableValues, b.EventVariableValues);
  EXPECT_EQ(a.EventVariableCount, b.EventVariableCount);
  EXPECT_TRUE(a.SoundMap == b.SoundMap);
  EXPECT_EQ(a.NamedCharacterCount, b.NamedCharacterCount);
  EXPECT_TRUE(a.NamedCharacters == b.NamedCharacters);
  // EXPECT_EQ on floats is exact, so a limit derived by slightly different arithmetic fails here
  // even if only the last bit differs.
  EXPECT_EQ(a.MapLowestHeight, b.MapLowestHeight);
  EXPECT_EQ(a.MapHighestHeight, b.MapHighestHeight);
}
