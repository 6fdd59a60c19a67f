#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "editor/Edit_Story/StoryRules.h"

namespace {

const std::vector<std::string> Names = {"Neutrals", "Player", "Red",  "Blue", "Green",   "Yellow",
                                        "Purple",   "Orange", "Teal", "Grey", "Bandits", "Monsters"};

TEST(EditStoryGroups, DefaultsStepsAddAndDelete) {
  TMapStory header{};
  TMapStoryTexts texts;
  TGroupTable t = Groups_Load(header, texts, Names);
  ASSERT_EQ(t.G, 11);
  EXPECT_EQ(t.At(0, 0), 90);
  EXPECT_EQ(t.At(6, 10), -90);
  EXPECT_EQ(t.At(1, 0), 30);
  EXPECT_EQ(t.Names[11], "Monsters");

  t.At(2, 5) = 70;
  for (int i = 0; i < 5; ++i) Groups_Step(t, 2, 5, 1);
  EXPECT_EQ(t.At(2, 5), 100);
  for (int i = 0; i < 25; ++i) Groups_Step(t, 2, 5, -1);
  EXPECT_EQ(t.At(2, 5), -100);
  EXPECT_FALSE(Groups_Step(t, 12, 0, 1));
  EXPECT_FALSE(Groups_Step(t, 0, -1, 1));

  // After group 3 of twelve: the new group 4 knows nobody, itself 600; the old 4 is 5.
  const TGroupTable before = Groups_Default(Names);
  t = before;
  ASSERT_TRUE(Groups_Add(t, 3, "New"));
  ASSERT_EQ(t.G, 12);
  EXPECT_EQ(t.Names[4], "New");
  EXPECT_EQ(t.Names[5], "Green");
  for (int32_t g = 0; g <= 12; ++g) {
    if (g == 4) continue;
    EXPECT_EQ(t.At(4, g), 0) << g;
    EXPECT_EQ(t.At(g, 4), 0) << g;
  }
  EXPECT_EQ(t.At(4, 4), 600);
  const auto old = [](int32_t g) { return g < 4 ? g : g - 1; };
  for (int32_t r = 0; r <= 12; ++r)
    for (int32_t c = 0; c <= 12; ++c)
      if (r != 4 && c != 4) {
        ASSERT_EQ(t.At(r, c), before.At(old(r), old(c))) << r << "," << c;
      }

  // Deleting it again gives the table before.
  ASSERT_TRUE(Groups_Delete(t, 4));
  EXPECT_EQ(t.R, before.R);
  EXPECT_EQ(t.Names, before.Names);

  // Down to one group: it cannot go, and it is stored as none, so the defaults come back.
  while (t.G > 0) ASSERT_TRUE(Groups_Delete(t, 0));
  EXPECT_FALSE(Groups_Delete(t, 0));
  EXPECT_EQ(t.Names[0], "Monsters");
  header.GroupCount = 7;
  Groups_Store(t, header, texts);
  EXPECT_EQ(header.GroupCount, 0);
  EXPECT_TRUE(texts.GroupTable.empty());
  EXPECT_EQ(Groups_Load(header, texts, Names).G, 11);

  // The count is one byte: the 257th group is refused.
  t = Groups_Default(Names);
  while (t.G < Groups_MaxG) ASSERT_TRUE(Groups_Add(t, t.G, "x"));
  EXPECT_FALSE(Groups_Add(t, 0, "x"));
  EXPECT_FALSE(Groups_Add(t, 300, "x"));
}

TEST(EditStoryGroups, StoredTablesRoundTripAndShortOnesAreNotReadPast) {
  TMapStory header{};
  TMapStoryTexts texts;
  header.GroupCount = 2;
  texts.GroupTable = {{1, 2, 3}, {4, 5}};  // a short row and a missing one
  texts.GroupNames = {"a"};
  TGroupTable t = Groups_Load(header, texts, Names);
  ASSERT_EQ(t.G, 2);
  EXPECT_EQ(t.R, (std::vector<int32_t>{1, 2, 3, 4, 5, 0, 0, 0, 0}));
  EXPECT_EQ(t.Names, (std::vector<std::string>{"a", "", ""}));
  Groups_Store(t, header, texts);
  EXPECT_EQ(texts.GroupTable, (std::vector<std::vector<int32_t>>{{1, 2, 3}, {4, 5, 0}, {0, 0, 0}}));
}

TEST(EditStoryGroups, EntryColoursAndTexts) {
  EXPECT_EQ(Group_Colour(0), 128 + 128 * 256 + 208 * 65536);
  EXPECT_EQ(Group_Colour(70), 128 + 198 * 256 + 128 * 65536);
  EXPECT_EQ(Group_Colour(-20), 148 + 128 * 256 + 128 * 65536);
  EXPECT_EQ(Group_Colour(600), 128 + 255 * 256 + 128 * 65536);
  EXPECT_EQ(Group_ValueText(70), " +70%");
  EXPECT_EQ(Group_ValueText(0), " +0%");
  EXPECT_EQ(Group_ValueText(-90), " -90%");
}

THeroClassEntry Entry() {
  THeroClassEntry e{};
  e.StartGold = 1500;
  e.Upkeep = 3;
  e.Items[0] = 12;
  e.Items[6] = -40;
  e.Items[7] = 700;  // past the item table
  e.Units[1] = {20, 4, 1, 2, {0, 3, 0, 1}, {}};
  e.Units[2] = {21, 2, 2, -1, {9, 0, 0, 0}, {}};  // a medal the record cannot hold
  e.Units[3] = {22, 1, 0, 0, {}, {}};
  e.Units[4] = {23, 5, 1, 0, {2, 0, 0, 0}, {}};
  return e;
}

TEST(EditStoryHero, ShowAndStore) {
  THeroForm f = Hero_Show(Entry(), 2, 600);
  EXPECT_EQ(f.Gold, 1500);
  EXPECT_EQ(f.Slots[0].UnitType, 2);  // no hero stored: the hero type itself
  EXPECT_EQ(f.Slots[0].Class, 5);
  EXPECT_EQ(f.Slots[1].Medals, (std::array<int32_t, 4>{4, 2, 1, 0}));
  EXPECT_EQ(f.Slots[2].Medals, (std::array<int32_t, 4>{1, 0, 0, 0}));
  EXPECT_EQ(f.Slots[5].Medals, (std::array<int32_t, 4>{0, 0, 0, 0}));  // no unit, no place
  EXPECT_EQ(f.Items[6], -40);
  EXPECT_EQ(f.Items[7], 0);

  THeroClassEntry stored = Entry();
  std::string error;
  ASSERT_TRUE(Hero_Store(f, stored, error));
  EXPECT_EQ(+stored.Units[0].UnitType, 2);
  EXPECT_EQ(stored.Units[0].UnitCount, 1);  // the hero counts one
  EXPECT_EQ(stored.Units[0].RecruitKind, 5);
  EXPECT_EQ(std::memcmp(stored.Units[1].Medals, "\3\1\0\0", 4), 0);
  EXPECT_EQ(stored.Units[2].Medals[0], 0);
  EXPECT_EQ(+stored.Items[7], 0);
  EXPECT_EQ(stored.Units[4].UnitCount, 5);

  f.Gold = 65536;
  THeroClassEntry kept = Entry();
  EXPECT_FALSE(Hero_Store(f, kept, error));
  const THeroClassEntry original = Entry();
  EXPECT_EQ(std::memcmp(&kept, &original, sizeof kept), 0);
}

TEST(EditStoryHero, SlotsMedalsAndItems) {
  THeroForm f = Hero_Show(Entry(), 1, 600);
  // A count of 0 in slot 3 moves slots 4..6 up and empties slot 6.
  const THeroSlotForm fourth = f.Slots[4];
  Hero_SetCount(f, 3, 0);
  EXPECT_EQ(f.Slots[3].UnitType, fourth.UnitType);
  EXPECT_EQ(f.Slots[3].Count, 5);
  EXPECT_EQ(f.Slots[6].UnitType, 0);
  Hero_SetCount(f, 0, 0);  // the hero stays
  EXPECT_EQ(f.Slots[0].UnitType, 1);
  Hero_SetCount(f, 1, 7);
  EXPECT_EQ(f.Slots[1].Count, 7);

  // A new unit in an empty slot: one of it, its class from kind and level; 0 removes the slot.
  Hero_ChooseUnit(f, 5, 30, -1, 3, 6);
  EXPECT_EQ(f.Slots[5].Count, 1);
  EXPECT_EQ(f.Slots[5].Class, 2);
  EXPECT_EQ(f.Slots[5].Weapon, -1);
  EXPECT_EQ(f.Slots[5].Medals[0], 1);
  Hero_ChooseUnit(f, 1, 31, 4, 5, 9);  // a counted slot keeps count and class
  EXPECT_EQ(f.Slots[1].Count, 7);
  EXPECT_EQ(f.Slots[1].Class, 1);
  Hero_ChooseUnit(f, 1, 0, 0, 0, 0);
  EXPECT_EQ(f.Slots[1].UnitType, 21);
  const struct {
    int32_t Kind, Level, Class;
  } classes[] = {{5, 9, 0}, {7, 1, 2}, {8, 1, 2}, {1, 6, 2}, {1, 5, 1}};
  for (const auto& c : classes)
    EXPECT_EQ(Hero_ClassOfUnit(c.Kind, c.Level), c.Class) << c.Kind << "/" << c.Level;

  // Medals: adding fills the add place and opens the next; a double-click closes the gap.
  Hero_SetMedal(f, 4, 1, 3);
  EXPECT_EQ(f.Slots[4].Medals, (std::array<int32_t, 4>{3, 1, 0, 0}));
  Hero_SetMedal(f, 4, 2, 5);
  Hero_SetMedal(f, 4, 1, 0);
  EXPECT_EQ(f.Slots[4].Medals, (std::array<int32_t, 4>{5, 1, 0, 0}));
  Hero_SetMedal(f, 4, 1, 9);  // no such medal: nothing changes
  Hero_SetMedal(f, 9, 1, 2);
  EXPECT_EQ(f.Slots[4].Medals, (std::array<int32_t, 4>{5, 1, 0, 0}));

  // Item 7: a click toggles the mark; a pick keeps it.
  Hero_ToggleItemMark(f, 7);
  EXPECT_EQ(f.Items[6], 40);
  Hero_ToggleItemMark(f, 7);
  Hero_ChooseItem(f, 7, 55);
  EXPECT_EQ(f.Items[6], -55);
  Hero_ChooseItem(f, 1, 20);
  EXPECT_EQ(f.Items[0], 20);
  Hero_ChooseItem(f, 9, 20);
  Hero_ToggleItemMark(f, 0);
}

TEST(EditStorySettings, StartDate) {
  EXPECT_EQ(Story_DateText(0), "01.01.1000 00:00");
  EXPECT_EQ(Story_DateText(103787070), "15.03.1200 08:30");
  const struct {
    const char* Text;
    bool Ok;
    int32_t Minutes;
  } cases[] = {
      {"15.03.1200 08:30", true, 103787070},
      {"01.13.1000 00:00", true, 518400},              // month 13 is the next year's first
      {"__.__.____ __:__", true, 400 * 518400 + 720},  // the defaults
      {"01.01.1000  8:05", true, 485},
      {"31.12.5141 23:59", true, 4141 * 518400 + 11 * 43200 + 30 * 1440 + 1439},
      {"01.01.5142 00:00", true, 4142 * 518400},
      {"09.07.5142 02:07", true, INT32_MAX},  // the last minute the field holds
      {"09.07.5142 02:08", false, 0},
      {"01.08.5142 00:00", false, 0},  // past the field
      {"01.01.5143 00:00", false, 0},
      {"01.01.0999 00:00", false, 0},                               // before the calendar starts
      {"15.03", true, 400 * 518400 + 2 * 43200 + 14 * 1440 + 720},  // too short for the rest: defaults
  };
  for (const auto& c : cases) {
    int32_t t = -1;
    EXPECT_EQ(Story_ParseDate(c.Text, t), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(t, c.Minutes) << c.Text;
    }
  }
}

TByteArray Tga(int32_t w, int32_t h, int32_t depth, uint8_t type = 2, uint8_t map = 0, uint8_t id = 0) {
  TByteArray b(18 + id + static_cast<size_t>(w) * h * (depth / 8), 0);
  b[0] = id;
  b[1] = map;
  b[2] = type;
  b[12] = w & 0xFF;
  b[13] = w >> 8;
  b[14] = h & 0xFF;
  b[15] = h >> 8;
  b[16] = static_cast<uint8_t>(depth);
  for (size_t i = 18 + id; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i);
  return b;
}

TEST(EditStorySettings, StoryPictureChecks) {
  const TStoryMessages texts;
  TByteArray good = Tga(440, 220, 32);
  TByteArray truncated = good;
  truncated.resize(truncated.size() - 1);
  const struct {
    const char* Name;
    TByteArray File;
    TPictureVerdict Verdict;
    std::string Message;
  } cases[] = {
      {"good", good, TPictureVerdict::Taken, ""},
      {"24 bits", Tga(440, 220, 24), TPictureVerdict::WrongDepth, texts.ImageDepth},
      {"320x200", Tga(320, 200, 32), TPictureVerdict::WrongSize, texts.ImageSize},
      {"both", Tga(320, 200, 8), TPictureVerdict::WrongSizeAndDepth,
       texts.ImageSize + texts.ImageDepthSuffix},
      {"header only", TByteArray(good.begin(), good.begin() + 17), TPictureVerdict::Short, texts.ImageBroken},
      {"empty", {}, TPictureVerdict::Short, texts.ImageBroken},
      {"pixels short", truncated, TPictureVerdict::Short, texts.ImageBroken},
      {"run-length", Tga(440, 220, 32, 10), TPictureVerdict::Unsupported, texts.ImageBroken},
      {"colour map", Tga(440, 220, 32, 2, 1), TPictureVerdict::Unsupported, texts.ImageBroken},
  };
  for (const auto& c : cases) {
    const TPictureCheck check = Story_CheckPicture(c.File);
    EXPECT_EQ(check.Verdict, c.Verdict) << c.Name;
    EXPECT_EQ(Story_PictureMessage(check.Verdict, texts), c.Message) << c.Name;
    EXPECT_EQ(check.Picture.empty(), c.Verdict != TPictureVerdict::Taken) << c.Name;
  }

  // An image-ID field is left out: the pixels follow the header as the scenario keeps them.
  const TByteArray withId = Tga(440, 220, 32, 2, 0, 5);
  const TPictureCheck check = Story_CheckPicture(withId);
  ASSERT_EQ(check.Verdict, TPictureVerdict::Taken);
  ASSERT_EQ(check.Picture.size(), good.size());
  EXPECT_EQ(check.Picture[0], 0);
  EXPECT_TRUE(std::equal(check.Picture.begin() + 18, check.Picture.end(), withId.begin() + 23));

  // Pixels: bottom row first in the file; blue, green, red in its bytes.
  TByteArray small = Tga(2, 2, 32);
  const uint8_t pixels[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
  std::copy(pixels, pixels + 16, small.begin() + 18);
  int32_t w = 0, h = 0;
  EXPECT_EQ(Story_PicturePixels(small.data(), small.size(), w, h),
            (std::vector<int32_t>{0x070809, 0x0A0B0C, 0x010203, 0x040506}));
  EXPECT_EQ(w, 2);
  EXPECT_TRUE(Story_PicturePixels(small.data(), small.size() - 1, w, h).empty());
  EXPECT_EQ(w, 0);
  EXPECT_TRUE(Story_PicturePixels(small.data(), 10, w, h).empty());
}

TEST(EditStorySettings, LoadSaveAndRefusals) {
  auto map = std::make_unique<TMapScenario>();
  TMapStory& h = map->ScenarioHeader;
  map->StoryEventCount = 4;
  h.VictoryEvent = 57;  // event 5, choice 7: there are 4 events
  h.DefeatEvent = 49;
  h.NextMapEvents[1] = -51;
  h.StartDate = 103787070;
  h.HeroGold = 5000;
  h.PersonalizationMode = 2;
  h.PersonalizationAllowed = 1;
  h.Carried717[1] = 0x5A;
  h.UIDCounters[2] = 77;
  h.HeroClasses[3] = Entry();
  map->ScenarioTexts.Name = u"Lake";

  TStoryWork w = Story_Load(*map, Names, 600);
  // Lost references are cleared in the scenario itself, even when the dialog is left with Exit.
  EXPECT_EQ(+h.VictoryEvent, 0);
  EXPECT_EQ(+h.DefeatEvent, 49);
  EXPECT_EQ(+h.NextMapEvents[1], 0);
  EXPECT_EQ(w.DateText, "15.03.1200 08:30");
  EXPECT_EQ(w.Groups.G, 11);
  EXPECT_EQ(w.Hero.Type, 1);
  EXPECT_TRUE(w.VariationChecked);

  const TMapStory loaded = h;
  std::string error;
  const TStoryMessages texts;
  w.DateText = "01.01.5143 00:00";
  EXPECT_FALSE(Story_Save(w, *map, texts, error));
  EXPECT_EQ(error, texts.DateRange);
  w.DateText = "02.01.1000 00:00";
  w.HeroGoldCount = 65536;
  EXPECT_FALSE(Story_Save(w, *map, texts, error));
  EXPECT_EQ(error, texts.GoldRange);
  EXPECT_EQ(std::memcmp(&h, &loaded, sizeof h), 0);
  EXPECT_EQ(map->ScenarioTexts.Name, u"Lake");

  // Edits of hero type 4 through the shown-type switch; personalization off writes 0.
  w.HeroGoldCount = 65535;
  ASSERT_TRUE(Story_ShowHero(w, 4, error));
  Hero_SetMedal(w.Hero, 3, 2, 5);
  ASSERT_TRUE(Story_ShowHero(w, 2, error));
  w.Header.PersonalizationAllowed = 0;
  w.VariationChecked = false;
  w.Name = u"Lake Two";
  w.PicturePending = true;
  w.Picture = Tga(440, 220, 32);
  ASSERT_TRUE(Story_Save(w, *map, texts, error)) << error;
  EXPECT_EQ(+h.StartDate, 1440);
  EXPECT_EQ(+h.HeroGold, 65535);
  EXPECT_EQ(+h.PersonalizationMode, 0);
  EXPECT_EQ(+h.HeroClasses[3].Units[3].Medals[0], 4);  // closed up to place 1
  EXPECT_EQ(+h.GroupCount, 11);
  EXPECT_EQ(map->ScenarioTexts.GroupTable[6][10], -90);
  EXPECT_EQ(map->ScenarioTexts.Name, u"Lake Two");
  EXPECT_EQ(map->ScenarioImageSize, 18 + 440 * 220 * 4);
  EXPECT_FALSE(w.PicturePending);
  // Bytes the dialog does not own stay.
  EXPECT_EQ(h.Carried717[1], 0x5A);
  EXPECT_EQ(+h.UIDCounters[2], 77);

  EXPECT_EQ(Story_FileNameOnly("C:\\maps\\Next.Zvl"), "Next.Zvl");
  EXPECT_EQ(Story_FileNameOnly("/home/a/Next.Zvl"), "Next.Zvl");
  EXPECT_EQ(Story_FileNameOnly("Next.Zvl"), "Next.Zvl");
}

}  // namespace
