/*
 * Drives the army dialog through its own widgets and compares what reaches the map. A test changes
 * army 1 or more of a sample map, opens the form on that map with callbacks in place of the main
 * window, and loads an army into the form. Clicks and typed values then change the form's state,
 * and saving, storing or paging to another army writes it to the map record. The application
 * object has to exist before the first widget, so the tests begin with EnsureApplication.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "editor/Edit_Army/EditArmy.h"
#include "editor/RavOzav/WeaponMenu.h"
#include "campaign/FormationCells.h"
#include "engine/Tv6_System/ErrorText.h"
#include "gamedata/Global/RulesTables.h"
#include "landscape/ScenarioReader.h"
#include "landscape/ScenarioWriter.h"
#include "platform/System/CodePage.h"
#include "tests/editor/FormTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace form_test;

namespace {

// The offsets where two records differ, with both bytes, for failure messages.
std::string Diff(const TMapArmy& got, const TMapArmy& want) {
  // Comparing raw bytes covers the spare bytes too, which a check of named fields would miss. An
  // entry such as +12: 5/9 means that byte 12 is 5 where 9 was wanted; an empty text means equal
  // records.
  std::string text;
  const auto* g = reinterpret_cast<const uint8_t*>(&got);
  const auto* w = reinterpret_cast<const uint8_t*>(&want);
  for (size_t i = 0; i < sizeof(TMapArmy); ++i)
    if (g[i] != w[i])
      text += " +" + std::to_string(i) + ": " + std::to_string(g[i]) + "/" + std::to_string(w[i]);
  return text;
}

QAction* Entry(QMenu* menu, int i) { return menu->actions().value(i); }

TEST(EditArmyForm, EditsArmyOneAndSavesOnlyTheEdits) {
  EnsureApplication();
  TTestFolder folder("army");
  auto map = ReadSample();
  ASSERT_GE(map->MapArmyCount, 1);
  TMapArmy& army = map->MapArmies[1];
  // The sample's leader and units in order, with closed-up medals, so that their bytes stay.
  army.Units[0] = {5, 1, 5, -1, {2, 0, 0, 0}, {1, 2, 3, 4}};
  // Slot s holds unit type 20 + s, so 21 to 26, and after slots move the type still tells where a
  // unit came from.
  for (int s = 1; s <= 6; ++s)
    army.Units[s] = {int16_t(20 + s), uint8_t(s),   uint8_t(s % 3),
                     int8_t(s),       {0, 0, 0, 0}, {uint8_t(s), 0, 0, 0}};
  army.ArmyType = 3;
  army.Items[0] = 17;
  // These are copies, while army refers to the record in the map, which the save overwrites.
  const TMapArmy original = army;
  const auto armies = map->MapArmies;
  const auto texts = map->ArmyTexts;

  int modelChanges = 0, modified = 0, menus = 0;
  TEditArmyContext context;
  context.Rules = &ProjectRules();
  // Answers in place of the picking dialog: kind 4, asked for a slot's unit, gets 0 for no unit,
  // and the item button gets 20.
  context.PickValue = [](int32_t kind, int32_t) { return kind == 4 ? 0 : 20; };
  context.ModelChanged = [&](int32_t index) { modelChanges += index == 1; };
  context.SetModified = [&] { ++modified; };
  context.BuildArmyMenu = [&] { ++menus; };
  // With valid data no message is expected, so one fails the test but lets it run on.
  context.ShowError = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
  TEditArmy form(nullptr, *map, Texts(), context);
  form.LoadArmy(1);
  EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Army №1"));
  EXPECT_EQ(form.sbAgression->toolTip().isEmpty(), false);
  EXPECT_EQ(form.findChild<QLabel*>("LabelSpeed")->text(), "  Speed, %");

  // Built up beside the clicks: after an edit the same change is made here by hand, and bytes that
  // no edit touches keep their original values.
  TMapArmy expected = original;
  form.EditArmyName->setText("Edited army");
  form.SpinEditGold->setValue(1250);
  expected.Gold = 1250;
  form.SpinEditAgression->setValue(35);
  // Clicked only when it is not yet checked, since a second click would clear it. The button is
  // stored as the sign of the value, so 35 becomes -35.
  if (!form.sbAgression->isChecked()) form.sbAgression->click();
  expected.Aggression = -35;
  form.ComboBoxType->setCurrentIndex(9);
  expected.ArmyType = 9;
  expected.Avatar = 70;
  // Slot 2 gets no unit: slots 3..6 move up, slot 6 is emptied; their spare bytes stay.
  form.Slots[2].Select->click();
  // Nine bytes are the fields of a unit: two for the type, three single bytes and four medals.
  // Copying more would move the spare bytes along with the unit, but they belong to the slot.
  for (int s = 2; s <= 5; ++s) {
    std::memcpy(&expected.Units[s], &original.Units[s + 1], 9);
  }
  std::memset(&expected.Units[6], 0, 9);
  // Item 1 is marked; item 2 is picked.
  form.ImageItem[0]->click();
  // The mark is stored as the sign of the item number.
  expected.Items[0] = -17;
  form.sbSelectItem[1]->click();
  // Picking an item replaces the number and keeps the slot's mark: over an old -5 the pick of 20
  // is stored as -20, over 5 or 0 as 20.
  expected.Items[1] = int16_t(original.Items[1] < 0 ? -20 : 20);
  // Patrol rows 1 and 3 empty, row 2 at the army, row 4 by hand: two points.
  for (int p : {0, 2}) form.Patrol[size_t(p)].X->setValue(0);
  // The row's button comes before the menu entry, because one menu serves the rows and the click
  // tells it which row to fill.
  form.Patrol[1].Button->click();
  Entry(form.PopupMenuPatrul, Patrol_AtArmy)->trigger();
  form.Patrol[3].Button->click();
  Entry(form.PopupMenuPatrul, 2)->trigger();
  form.Patrol[3].X->setValue(40);
  form.Patrol[3].Y->setValue(50);
  form.Patrol[3].R->setValue(20);
  // Empty rows are not stored, so rows 2 and 4 close up into the first two points and the
  // remaining points are zero.
  std::memset(expected.Patrol, 0, sizeof expected.Patrol);
  expected.PatrolCount = 2;
  // The army's position is rounded to whole numbers, 12.6 to 13 for instance. The menu entry also
  // sets the radius of 16 checked below.
  expected.Patrol[0] = {int16_t(std::lrint(army.X)), int16_t(std::lrint(army.Z)), {1, 16}};
  expected.Patrol[1] = {40, 50, {2, 20}};
  EXPECT_EQ(form.Patrol[1].R->value(), 16);

  // Saving a picture does not create its folder, so the folder is made first.
  std::filesystem::create_directories(TV_FRAMES_DIR);
  ASSERT_TRUE(form.grab().save(TV_FRAMES_DIR "/editor_army.png"));
  form.bbSave->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(modelChanges, 1);
  // Checked in memory before the file is written, because reading it back replaces this value.
  EXPECT_EQ(+map->MapArmies[1].Avatar, 70);
  // Several random targets are stored as 4 whatever the count that loaded as several.
  if (original.RandomTargets > 1) expected.RandomTargets = 4;
  // The editor's reader sets the map model from the type again.
  expected.Avatar = static_cast<uint8_t>(ArmyTypeAvatarUnits[9]);

  const std::string path = folder.File("Edited.Zvl");
  ASSERT_TRUE(Map_WriteScenario(*map, path, {}));
  auto back = Read(path);
  EXPECT_EQ(Diff(back->MapArmies[1], expected), "");
  // The other armies must come through the edit, the writing and the reading byte for byte.
  for (int32_t a = 2; a <= map->MapArmyCount; ++a)
    EXPECT_EQ(Diff(back->MapArmies[size_t(a)], armies[size_t(a)]), "") << a;
  auto wantTexts = texts;
  wantTexts[1].Name = "Edited army";
  EXPECT_EQ(back->ArmyTexts, wantTexts);
}

// Fills army 1 with numbers outside the ranges the form offers. The form must open and report
// them, Exit must leave the map alone, and a save without edits must not clamp them to something
// valid.
TEST(EditArmyForm, HostileRecordOpensAndExitKeepsEveryArmy) {
  EnsureApplication();
  auto map = ReadSample();
  ASSERT_GE(map->MapArmyCount, 1);
  TMapArmy& a = map->MapArmies[1];
  a.ArmyType = 40;
  a.Group = 200;
  a.Hierarchy = 2;
  a.Owner = 900;
  a.Behaviour = 77;
  a.Units[0].UnitType = 300;
  a.Units[1] = {-300, 255, 9, 100, {9, 9, 9, 9}, {}};
  a.Items[0] = 700;
  // The lowest 16-bit value has no positive counterpart: 32768 does not fit, so code that takes
  // the sign off as a mark has to work in a wider type.
  a.Items[1] = -32768;
  // Nine points are claimed where the record is filled with only four.
  a.PatrolCount = 9;
  a.Patrol[0] = {-5, 30000, {200, 255}};
  for (int p = 1; p < 4; ++p) a.Patrol[p] = {};
  a.Coat = -7;
  a.Speed = 0;
  a.Aggression = -128;
  const auto armies = map->MapArmies;
  const auto texts = map->ArmyTexts;
  std::vector<std::string> errors;
  // Neither rules nor pictures are set here, so the form has to open without them as well.
  TEditArmyContext context;
  context.ShowError = [&](const QString& text) { errors.push_back(text.toStdString()); };
  TEditArmy form(nullptr, *map, Texts(), context);
  form.LoadArmy(1);
  // Rendering the form makes the painting code meet the bad values too.
  form.grab();
  EXPECT_FALSE(errors.empty());
  for (const char* field : {"ArmyType", "Owner", "UnitType", "Items[1]", "PatrolCount"})
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
      return e.find(field) != std::string::npos;
    })) << field;
  form.bbExit->click();
  EXPECT_TRUE(map->MapArmies == armies);
  EXPECT_EQ(map->ArmyTexts, texts);
  EXPECT_FALSE(form.Stored);

  // Saved untouched, the kept values come back as they were (the patrol count follows its rows).
  form.LoadArmy(1);
  form.bbSave->click();
  const TMapArmy& saved = map->MapArmies[1];
  // The unary plus turns the field into an int, so that a one-byte field is printed as a number
  // and not as a character in a failure message.
  EXPECT_EQ(+saved.ArmyType, 40);
  EXPECT_EQ(+saved.Group, 200);
  EXPECT_EQ(+saved.Owner, 900);
  EXPECT_EQ(+saved.Behaviour, 77);
  EXPECT_EQ(+saved.Units[1].UnitType, -300);
  EXPECT_EQ(+saved.Items[0], 700);
  EXPECT_EQ(+saved.Items[1], -32768);
  EXPECT_EQ(+saved.Coat, -7);
  EXPECT_EQ(+saved.Speed, 0);
  EXPECT_EQ(+saved.Aggression, -128);
  // The first row has X = -5 and the other three are zero, so none counts as a point and the
  // claimed 9 becomes 0.
  EXPECT_EQ(+saved.PatrolCount, 0);
}

// A strip of n square cells of side, cell k filled with the grey k * 20.
QImage Strip(int n, int side) {
  // The grey tells which cell a picture was cut from. It holds up to cell 12, grey 240; cell 13
  // would be 260, which qRgb cuts to 4.
  QImage strip(n * side, side, QImage::Format_RGB32);
  for (int k = 0; k < n; ++k)
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) strip.setPixel(k * side + x, y, qRgb(k * 20, k * 20, k * 20));
  return strip;
}

// The slot pictures come from the sheets by class mark, medal value and weapon choice; a value past
// a short or broken sheet shows its text, never a read outside the sheet.
TEST(EditArmyForm, SlotPicturesFollowTheSheetsAndFallBackToText) {
  EnsureApplication();
  auto map = ReadSample();
  ASSERT_GE(map->MapArmyCount, 1);
  TMapArmy& army = map->MapArmies[1];
  // The fourth value of a unit is its weapon choice. The three slots cover the cases: 3 is a
  // weapon with a picture, -1 is random and 0 is none.
  army.Units[0] = {5, 1, 1, 3, {2, 0, 0, 0}, {}};
  // Medals 2 and 3 lie inside the four-cell sheet, 4 and 5 past its end.
  army.Units[1] = {6, 2, 4, -1, {2, 3, 4, 5}, {}};
  army.Units[2] = {7, 2, 5, 0, {1, 0, 0, 0}, {}};
  army.Items[0] = 17;
  army.Items[1] = -17;
  TEditArmyContext context;
  context.Rules = &ProjectRules();
  context.ShowError = [](const QString&) {};
  context.Pictures.Classes = Strip(5, 25);  // marks 0..4, not the hero's 5
  context.Pictures.Medals = Strip(4, 25);   // values 0..3
  // The values asked for are recorded, so the test can tell a picture that was refused from one
  // that was never requested.
  std::vector<int32_t> weapons, units;
  context.Pictures.Weapon = [&](int32_t w) {
    weapons.push_back(w);
    return w > 0 ? Strip(1, 24) : QImage();
  };
  // Only type 5 has a card; the units of types 6 and 7 must fall back to text.
  context.Pictures.UnitCard = [&](int32_t type, const QString&) {
    units.push_back(type);
    return type == 5 ? QImage(175, 25, QImage::Format_RGB32) : QImage();
  };
  // The item number arrives with its sign, so the marked -17 gets no picture and shows its text.
  context.Pictures.ItemCard = [](int32_t reference) {
    return reference > 0 ? QImage(175, 25, QImage::Format_RGB32) : QImage();
  };
  TEditArmy form(nullptr, *map, Texts(), context);
  form.LoadArmy(1);
  const THeroSlotControls *leader = &form.Slots[0], *second = &form.Slots[1], *third = &form.Slots[2];
  int32_t classPictures = 0, classTexts = 0, medalPictures = 0, medalTexts = 0;
  for (int32_t s = 0; s < 3; ++s) {
    // The expected pictures follow the values the form holds after loading, not the raw record.
    const THeroSlotForm& slot = form.Form.Troop.Slots[size_t(s)];
    const THeroSlotControls& c = form.Slots[size_t(s)];
    const bool inStrip = slot.Class >= 0 && slot.Class < 5;
    EXPECT_EQ(c.Class->icon().isNull(), !inStrip) << s;
    EXPECT_EQ(c.Class->text().isEmpty(), inStrip) << s;
    if (inStrip) {
      // Compares one pixel inside the cell: for class 2 it is x = 2 * 25 + 5 = 55 in the sheet,
      // grey 40.
      EXPECT_EQ(c.Class->icon().pixmap(25, 25).toImage().pixel(5, 5), Strip(5, 25).pixel(slot.Class * 25 + 5, 5));
    }
    (inStrip ? classPictures : classTexts)++;
    for (int32_t m = 0; m < 4; ++m) {
      const int32_t v = slot.Medals[size_t(m)];
      // A 0 is an empty place and shows no picture. Values 1 to 3 have a cell; 4 and 5 show the
      // texts 3 and 4, one less than the stored value.
      EXPECT_EQ(c.Medals[size_t(m)]->icon().isNull(), v < 1 || v > 3) << s << m;
      if (v > 3) {
        EXPECT_EQ(c.Medals[size_t(m)]->text(), QString::number(v - 1)) << s << m;
      }
      medalPictures += v >= 1 && v <= 3;
      medalTexts += v > 3;
    }
  }
  // These counts make sure that the loop met pictures and texts at all; without them it could pass
  // on empty slots.
  EXPECT_GT(classPictures, 0);
  EXPECT_GT(medalPictures, 0);
  EXPECT_GT(medalTexts, 0);
  EXPECT_FALSE(leader->Weapon->icon().isNull());
  EXPECT_TRUE(second->Weapon->icon().isNull());  // random: no picture here, its "?"
  EXPECT_EQ(second->Weapon->text(), "?");
  EXPECT_TRUE(third->Weapon->icon().isNull());  // no weapon: empty
  EXPECT_TRUE(third->Weapon->text().isEmpty());
  EXPECT_EQ(std::count(weapons.begin(), weapons.end(), 0), 0);  // none asked for the empty choice
  EXPECT_FALSE(leader->Unit->pixmap().isNull());
  EXPECT_TRUE(second->Unit->pixmap().isNull());
  EXPECT_FALSE(second->Unit->text().isEmpty());
  // Type 6 was asked for and gave no image, so the text above is a real fallback.
  EXPECT_NE(std::find(units.begin(), units.end(), 6), units.end());
  EXPECT_FALSE(form.ImageItem[0]->icon().isNull());
  EXPECT_TRUE(form.ImageItem[0]->text().isEmpty());
  EXPECT_TRUE(form.ImageItem[1]->icon().isNull());
  EXPECT_FALSE(form.ImageItem[1]->text().isEmpty());
  // Broken strips: narrower than one cell, or none at all.
  EXPECT_TRUE(Slot_StripCell(QImage(10, 25, QImage::Format_RGB32), 0).isNull());
  EXPECT_TRUE(Slot_StripCell(QImage(), 0).isNull());
  // A negative index is refused even when the sheet itself has cells.
  EXPECT_TRUE(Slot_StripCell(Strip(3, 25), -1).isNull());
}

// The weapon picture opens the main window's weapon menu prepared for the slot's unit: the entries
// it can carry, named from the texts, each with its picture; an entry sets the slot's choice.
TEST(EditArmyForm, WeaponMenuOffersWhatTheSlotsUnitCarries) {
  EnsureApplication();
  const TRulesTables& rules = ProjectRules();
  // A melee unit type of the project's rules with two weapon kinds or more.
  int32_t type = 0;
  // The type is searched for in the rules and not fixed by number, so the test does not depend on
  // the order of the unit table. Types count from 1, which leaves 0 to mean that none was found.
  for (int32_t t = 1; t <= rules.UnitCount && type == 0; ++t) {
    TItemKindSet kinds = 0;
    if (rules.UnitTypeTable[t].AttackClass != 4 || !Unit_WeaponKindsByIndex(rules, t, kinds)) continue;
    int32_t plain = 0;
    for (int32_t k = 0; k < 32; ++k) plain += ItemKindSet_Has(kinds, k);
    if (plain >= 2) type = t;
  }
  ASSERT_NE(type, 0);
  auto map = ReadSample();
  ASSERT_GE(map->MapArmyCount, 1);
  // The weapon choice starts at 0, so the positive choice made below is a real change.
  map->MapArmies[1].Units[1] = {int16_t(type), 1, 3, 0, {}, {}};
  TEditArmyContext context;
  context.Rules = &rules;
  context.ShowError = [](const QString&) {};
  std::vector<int32_t> pictured;
  context.Pictures.Weapon = [&](int32_t w) {
    pictured.push_back(w);
    return Strip(1, 24);
  };
  TEditArmy form(nullptr, *map, Texts(), context);
  form.LoadArmy(1);
  // The click prepares and shows the menu and has to return while it is open, because the entry is
  // triggered further down.
  form.Slots[1].Weapon->click();
  std::array<std::u16string, WeaponMenuEntries> captions;
  const TWeaponMenuState want = WeaponMenu_PrepareType(rules, type, true, captions);
  EXPECT_TRUE(want.Visible[0]);  // two kinds or more: the random entry too
  QAction* chosen = nullptr;
  for (size_t i = 0; i < WeaponMenuEntries; ++i) {
    const TWeaponMenuEntry& e = WeaponMenu_Entries[i];
    QAction* a = form.PopupMenuWeapon->findChild<QAction*>(e.Name);
    // Entries without a choice are passed over before the null check, so the slot's menu need not
    // contain them.
    if (WeaponMenu_Choice(e) == 0) continue;
    ASSERT_NE(a, nullptr) << e.Name;
    EXPECT_EQ(a->isVisible(), want.Visible[i]) << e.Name;
    EXPECT_EQ(a->property("Tag").toInt(), WeaponMenu_Choice(e)) << e.Name;
    EXPECT_FALSE(a->icon().isNull()) << e.Name;
    // The random entry has a negative choice and is left out; the last visible entry for a
    // definite weapon wins.
    if (a->isVisible() && WeaponMenu_Choice(e) > 0) chosen = a;
  }
  EXPECT_EQ(form.PopupMenuWeapon->findChild<QAction*>("ppmSword")->text(), "Sword");  // from the texts
  ASSERT_NE(chosen, nullptr);
  chosen->trigger();
  EXPECT_EQ(form.Form.Troop.Slots[1].Weapon, chosen->property("Tag").toInt());
  EXPECT_EQ(pictured.back(), chosen->property("Tag").toInt());  // the slot shows the new choice
  // Until here the choice was checked in the form's state; storing carries it into the map record
  // without closing the dialog.
  ASSERT_TRUE(form.StoreArmy());
  EXPECT_EQ(map->MapArmies[1].Units[1].WeaponChoice, chosen->property("Tag").toInt());
}

TEST(EditArmyForm, NextStoresAndStaysWithinTheType) {
  EnsureApplication();
  auto map = ReadSample();
  ASSERT_GE(map->MapArmyCount, 1);
  const int32_t count = map->MapArmyCount;
  // Only the first and the last army share type 6. With five armies, 2 to 4 are of type 1, so
  // stepping on from 5 must pass the end and reach 1, and stepping back from 1 must reach 5.
  for (int32_t a = 1; a <= count; ++a) map->MapArmies[size_t(a)].ArmyType = 1;
  map->MapArmies[size_t(count)].ArmyType = 6;
  map->MapArmies[1].ArmyType = 6;
  TEditArmyContext context;
  context.ShowError = [](const QString&) {};
  TEditArmy form(nullptr, *map, Texts(), context);
  form.LoadArmy(count);
  form.EditArmyName->setText("Stored by Next");
  // The key is sent to the form itself, and moving on must store the edited name first, as no save
  // button is pressed.
  QTest::keyClick(&form, Qt::Key_PageUp);
  EXPECT_EQ(form.Index(), 1);
  EXPECT_TRUE(form.Stored);
  EXPECT_EQ(map->ArmyTexts[size_t(count)].Name, "Stored by Next");
  QTest::keyClick(&form, Qt::Key_PageDown);
  EXPECT_EQ(form.Index(), count == 1 ? 1 : count);
}

}  // namespace
