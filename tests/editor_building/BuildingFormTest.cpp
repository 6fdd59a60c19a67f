/*
 * Drives the building dialog through its own widgets on a sample scenario and checks what reaches
 * the map. The callbacks in TEditBuildingContext take the place of the surrounding editor: they
 * count notifications, answer value pickers and supply pictures. Control edits first change the
 * dialog's form values, and the map record follows when the save runs, so the tests compare
 * records before and after that point. Most tests create the dialog directly and call LoadBuilding
 * before touching a control, while the one for bad records goes through the modal
 * Show_EditBuilding and needs a timer to close it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstring>
#include <filesystem>
#include <memory>

#include "editor/Edit_Building/EditBuilding.h"
#include "engine/Tv6_System/ErrorText.h"
#include "landscape/ScenarioReader.h"
#include "landscape/ScenarioWriter.h"
#include "platform/System/CodePage.h"
#include "tests/editor/FormTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace form_test;

namespace {

// The expected record is a copy of the original with the same edits applied by hand. Comparing it
// byte for byte with the saved one therefore also catches a change to a field the test never
// touched.
TEST(EditBuildingForm, EditsBuildingOneAndSavesOnlyTheEdits) {
  EnsureApplication();
  TTestFolder folder("building");
  auto map = ReadSample();
  ASSERT_GE(map->MapBuildingCount, 1);
  const TMapBuilding original = map->MapBuildings[1];
  // Texts and records are copied before the dialog exists, because the dialog works on this same
  // map and saving changes it.
  const auto texts = map->BuildingTexts;
  const auto buildings = map->MapBuildings;
  int modified = 0, menus = 0, updated = 0;
  TEditBuildingContext context;
  context.SetModified = [&] { ++modified; };
  context.BuildBuildingMenu = [&] { ++menus; };
  // Only a refresh of building 1 is counted, so a call for another building would leave updated at
  // 0 and fail the check below.
  context.UpdateBuilding = [&](int32_t b) { updated += b == 1; };
  // The picker answers 17 for kind 7, the kind expected from the inventory button clicked below,
  // and 0 for other kinds.
  context.PickValue = [](int32_t kind, int32_t) { return kind == 7 ? 17 : 0; };
  context.Rules = &ProjectRules();
  TEditBuilding form(nullptr, *map, Texts(), context);
  EXPECT_EQ(form.windowTitle(), "Building");
  ASSERT_TRUE(form.LoadBuilding(1));
  EXPECT_EQ(form.LabelN->text().toStdString(), Building_Label(1, original.Category, original.Model));

  // The edits: name, scale, unknown flag, gold income, a weapons factor, inventory item 1.
  form.EditBuildingName->setText("Edited hall");
  // The new value has to differ from the one shown, otherwise setValue changes nothing: a scale of
  // 150 becomes 140, and others become 150. The gold income below switches between 35 and 40 for
  // the same reason.
  const int32_t scale = form.sSpinEditScale->value() == 150 ? 140 : 150;
  form.sSpinEditScale->setValue(scale);
  form.CheckBoxUnknown->click();
  form.SpinEditGoldIncome->setValue(original.GoldIncome == 35 ? 40 : 35);
  form.SpinEditMargin[0]->setValue(1.3);
  const int16_t item = original.GarrisonItems[0];
  form.sbSelectItem[0]->click();
  TMapBuilding expected = original;
  expected.Scale = float(scale / 100.0);
  expected.Unknown = !original.Unknown;
  expected.GoldIncome = uint8_t(form.SpinEditGoldIncome->value());
  expected.PriceMargins[0] = 130;
  // A negative number is a marked item, and the mark survives a new pick: -5 becomes -17, while 5
  // or an empty 0 becomes 17.
  expected.GarrisonItems[0] = int16_t(item == 17 ? item : item < 0 ? -17 : 17);
  // Each page is shown and painted before the save, so a control that altered its value on being
  // displayed would show up in the byte comparison.
  for (int page = 0; page < form.PageControl->count(); ++page) {
    form.PageControl->setCurrentIndex(page);
    form.grab();
  }
  form.PageControl->setCurrentIndex(0);
  SaveFrame(form, "editor_building.png");
  form.bbSave->click();
  // One save reports the modification once and rebuilds the building menu once, however many
  // fields were edited.
  EXPECT_EQ(modified, 1);
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(updated, 1);  // a new scale refreshes the scene instances

  const std::string path = folder.File("Edited.Zvl");
  ASSERT_TRUE(Map_WriteScenario(*map, path, {}));
  // The check reads the written file back rather than looking at the map in memory, so it covers
  // the writer and the reader as well as the dialog.
  auto back = Read(path);
  EXPECT_EQ(std::memcmp(&back->MapBuildings[1], &expected, sizeof expected), 0);
  for (int32_t b = 2; b <= map->MapBuildingCount; ++b)
    EXPECT_EQ(std::memcmp(&back->MapBuildings[size_t(b)], &buildings[size_t(b)], sizeof(TMapBuilding)), 0)
        << b;
  auto expectedTexts = texts;
  expectedTexts[1].Name = "Edited hall";
  for (int32_t b = 1; b <= map->MapBuildingCount; ++b)
    EXPECT_EQ(back->BuildingTexts[size_t(b)], expectedTexts[size_t(b)]) << b;
}

TEST(EditBuildingForm, MarketTestTogglesAndNavigationStaysInTheKind) {
  EnsureApplication();
  auto map = ReadSample();
  ASSERT_GE(map->MapBuildingCount, 1);
  map->MapBuildings[1].ShopItems[0] = 12;
  map->MapBuildings[1].ShopItems[1] = 40;
  // An icon sheet of six cells, each its own grey; category c starts at cell c + 1 (1-based).
  TEditBuildingContext context;
  // The sheet has three columns and two rows of 93-pixel cells. Counting from 0, cell 4 is column
  // 1 of row 1, starts at pixel (93, 93) and has the grey 160.
  context.BuildingSheet = QImage(3 * 93, 2 * 93, QImage::Format_RGB32);
  for (int cell = 0; cell < 6; ++cell)
    for (int y = 0; y < 93; ++y)
      for (int x = 0; x < 93; ++x)
        context.BuildingSheet.setPixel(cell % 3 * 93 + x, cell / 3 * 93 + y,
                                       qRgb(cell * 40, cell * 40, cell * 40));
  for (int c = 0; c <= 32; ++c) context.CategoryFirstCell.push_back(c + 1);
  // With two models in each category the model spin box runs from 0 to 1, which is the maximum
  // checked further down.
  context.CategoryModels.assign(33, 2);
  map->MapBuildings[1].Category = 2;
  map->MapBuildings[1].Model = 1;
  // The market's goods are shown as their cards, each its item's colour.
  context.Pictures.ItemCard = [](int32_t item) {
    QImage card(175, 25, QImage::Format_RGB32);
    card.fill(QColor(item % 256, 100, 50));
    return card;
  };
  TEditBuilding form(nullptr, *map, Texts(), context);
  ASSERT_TRUE(form.LoadBuilding(1));
  // Category 2 starts at cell 3 counted from 1, and model 1 moves on to cell 4. That is index 3 in
  // the painting loop, so the expected grey is 3 * 40 = 120.
  EXPECT_EQ(form.ImageBuilding->pixmap().toImage().pixel(40, 40), qRgb(3 * 40, 3 * 40, 3 * 40));
  form.sIType->setValue(6);  // cell 6 lies past the sheet: the numbers instead
  // Changing the category also returns the model from 1 to 0, so the label below reads "6.0" and
  // not "6.1".
  EXPECT_EQ(form.sIOnType->value(), 0);
  EXPECT_EQ(form.sIOnType->maximum(), 1);
  EXPECT_TRUE(form.ImageBuilding->pixmap().isNull());
  EXPECT_EQ(form.ImageBuilding->text(), "6.0");
  form.sIType->setValue(2);
  // The dialog must be shown and the right page selected first, because isVisible is false for a
  // child whose parents are hidden, whatever the child's own state.
  form.show();
  form.PageControl->setCurrentIndex(2);
  form.sbMarketTest->click();
  EXPECT_TRUE(form.PanelItemTest->isVisible());
  EXPECT_FALSE(form.GroupBoxFixItems->isVisible());
  EXPECT_EQ(form.MarketList[0], 12);
  EXPECT_EQ(form.MarketList[1], 40);
  // The cards lie in four columns. Pixel (5, 5) falls in the first card, and the same offset one
  // column on falls in the second, so the colours reveal both the goods and their order. Red
  // carries the item number: 12, then 40.
  const QImage market = form.MarketImage->pixmap().toImage();
  const int column = market.width() / 4;
  EXPECT_EQ(market.pixelColor(5, 5), QColor(12, 100, 50));
  EXPECT_EQ(market.pixelColor(column + 5, 5), QColor(40, 100, 50));
  form.grab();
  // A second click on the same button takes the test panel away and brings back the groups it had
  // replaced.
  form.sbMarketTest->click();
  EXPECT_FALSE(form.PanelItemTest->isVisible());
  EXPECT_TRUE(form.GroupBoxFixItems->isVisible());
  EXPECT_TRUE(form.GroupBoxIncome->isVisible());

  // The kind is read before moving, and the building reached must share it. Going back has to end
  // at building 1 again, first with the buttons and then with the keys.
  const int32_t kind = map->MapBuildings[1].BuildingType;
  form.bbNext->click();
  EXPECT_EQ(map->MapBuildings[size_t(form.Index)].BuildingType, kind);
  EXPECT_EQ(form.Index, Building_Step(*map, 1, 1));
  form.bbPrev->click();
  EXPECT_EQ(form.Index, 1);
  QTest::keyClick(&form, Qt::Key_PageUp);  // Page Up is Next, Page Down Prev
  EXPECT_EQ(form.Index, Building_Step(*map, 1, 1));
  QTest::keyClick(&form, Qt::Key_PageDown);
  EXPECT_EQ(form.Index, 1);
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_FALSE(form.isVisible());
}

// Closes the modal dialog once it is shown.
void ExitWhenShown() {
  // The modal call blocks its caller, so this has to run before it; the zero timer then fires
  // inside the dialog's own event loop. As long as no modal dialog is active the function arms
  // itself again. One call closes one dialog.
  QTimer::singleShot(0, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
      dialog->findChild<QPushButton*>("bbExit")->click();
    else
      ExitWhenShown();
  });
}

TEST(EditBuildingForm, BadRecordsOpenWithoutReadsOutsideAndExitKeepsThem) {
  EnsureApplication();
  auto map = ReadSample();
  ASSERT_GE(map->MapBuildingCount, 2);
  // The reference stays bound to the map record, while the copy named before is taken once the bad
  // values are in. The later comparison thus proves that opening and leaving the dialog kept even
  // those.
  TMapBuilding& b = map->MapBuildings[1];
  b.Owner = 900;
  b.Garrison[1].UnitType = 300;
  b.Garrison[1].Medals[0] = 9;
  b.GarrisonItems[0] = 700;
  b.Hire[0].UnitType = 300;
  const TMapBuilding before = b;
  const auto armies = map->MapArmies;
  const auto points = map->MapPoints;
  QStringList errors;
  int fills = 0;
  TEditBuildingContext context;
  context.ShowError = [&](const QString& text) { errors << text; };
  // Replacing the category with 2 is what lets building 2 load after its refused first attempt.
  // Building 1 must never get here, which the count of 0 checks.
  context.AutoFillBuilding = [&](int32_t index, bool full) {
    ++fills;
    EXPECT_TRUE(full);
    map->MapBuildings[size_t(index)].Category = 2;
  };
  ExitWhenShown();
  // Leaving through bbExit makes the call return false, as nothing was saved. The values outside
  // their ranges raise no error on the way, unlike the category of the next case.
  EXPECT_FALSE(Show_EditBuilding(nullptr, *map, 1, Texts(), context));
  EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0);
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_EQ(fills, 0);

  // Category 40: named once, filled from the preset, then shown.
  map->MapBuildings[2].Category = 40;
  ExitWhenShown();
  EXPECT_FALSE(Show_EditBuilding(nullptr, *map, 2, Texts(), context));
  EXPECT_EQ(fills, 1);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith("ModelCategory")) << errors[0].toStdString();
  // The preset was written into the map before the dialog appeared, so leaving without saving does
  // not bring category 40 back.
  EXPECT_EQ(map->MapBuildings[2].Category, 2);
  // Filling and opening the building must leave the army and point tables as they were.
  EXPECT_TRUE(map->MapArmies == armies);
  EXPECT_TRUE(map->MapPoints == points);
}

}  // namespace

namespace {

// The values are chosen so that handling a cancelled pick as a new choice would show. The default
// weapon is 1 but the slot has 5, and initialising a recruit slot sets Days to 1 but the entry has
// 7. The marked item -17 would likewise lose its sign if the pick were applied without regard to
// the mark.
TEST(EditBuildingForm, CancelledPicksChangeNothing) {
  EnsureApplication();
  auto map = ReadSample();
  TMapBuilding& b = map->MapBuildings[1];
  b.Garrison[1] = TUnitSlot{};
  b.Garrison[1].UnitType = 7;
  b.Garrison[1].UnitCount = 2;
  b.Garrison[1].WeaponChoice = 5;
  b.Hire[0] = THireEntry{};
  b.Hire[0].UnitType = 9;
  b.Hire[0].MaxCount = 2;
  b.Hire[0].Days = 7;
  b.GarrisonItems[0] = -17;
  b.ShopItems[0] = 12;
  TEditBuildingContext context;
  context.PickValue = [](int32_t, int32_t current) { return current; };  // every pick cancelled
  context.DefaultWeapon = [](int32_t) { return 1; };
  context.InitRecruitSlot = [](int32_t t, bool, THireEntry& slot) {
    slot.UnitType = int16_t(t), slot.Days = 1;
  };
  TEditBuilding form(nullptr, *map, Texts(), context);
  ASSERT_TRUE(form.LoadBuilding(1));
  // The form values are copied after loading and before the first click, so they are the state
  // every cancelled pick has to leave intact.
  const TBuildingForm loaded = form.Form;
  form.Garrison[1].Select->click();
  // The recruit controls count from 1 and the entries from 0, so this button belongs to
  // Recruits[0].
  form.Recruit[1].Select->click();
  form.sbSelectItem[0]->click();
  form.sbTrade[0]->click();
  EXPECT_EQ(form.Form.Garrison, loaded.Garrison);
  EXPECT_EQ(std::memcmp(&form.Form.Recruits[0], &loaded.Recruits[0], sizeof(THireEntry)), 0);
  EXPECT_EQ(form.Form.Items, loaded.Items);
  EXPECT_EQ(form.Form.FixedGoods, loaded.FixedGoods);
  EXPECT_EQ(form.Form.Garrison[1].Weapon, 5);
}

}  // namespace

namespace {

TEST(EditBuildingForm, TheHerosEntryOwnsTheBuildingForGroupZero) {
  EnsureApplication();
  auto map = ReadSample();
  map->MapBuildings[1].Owner = -1;
  map->MapBuildings[1].GarrisonGold = -50;  // shown and stored as 0
  TEditBuilding form(nullptr, *map, Texts(), {});
  ASSERT_TRUE(form.LoadBuilding(1));
  EXPECT_TRUE(form.cbGroup->isEnabled());
  // Triggering the menu action directly takes the path of a user's choice without opening the
  // popup, which would block.
  form.PopupMenuSubArmy->findChild<QAction*>("MenuSubArmy0")->trigger();
  // The owner menu's names are the event editor's.
  TIniFile& texts = Texts();
  // ReadWideString reads from the selected section, so the section has to be set first.
  ASSERT_TRUE(texts.SelectSection("EditEvents"));
  EXPECT_EQ(form.cbOwner->currentText().toStdU16String(), texts.ReadWideString("ArmyHero", -1));
  EXPECT_FALSE(form.cbOwner->isEnabled());
  // Entry 0 of the group box stands for no group, which puts group g at entry g + 1 and group 0 at
  // entry 1.
  EXPECT_EQ(form.cbGroup->currentIndex(), 1);
  EXPECT_FALSE(form.cbGroup->isEnabled());
  // An owner of 0 belongs to all three heroes, so the boxes are checked and locked against being
  // cleared.
  for (QCheckBox* box : {form.CheckBoxKnight, form.CheckBoxMistic, form.CheckBoxBaroness}) {
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(box->isEnabled());
  }
  // The handler is called directly for its result, and the dialog's values stay loaded for the
  // second save further down.
  ASSERT_TRUE(form.bbSaveClick());
  EXPECT_EQ(map->MapBuildings[1].Owner, 0);
  EXPECT_EQ(map->MapBuildings[1].Group, 0);
  EXPECT_EQ(map->MapBuildings[1].GarrisonGold, 0);
  // The not-selected entry: no owner, no group.
  const QList<QAction*> entries = form.PopupMenuSubArmy->actions();
  // The not-selected entry is the last one in the menu. It undoes the hero's choice: the group box
  // opens again, and the save writes -1 for both owner and group.
  entries.back()->trigger();
  EXPECT_EQ(form.cbGroup->currentIndex(), 0);
  EXPECT_TRUE(form.cbGroup->isEnabled());
  ASSERT_TRUE(form.bbSaveClick());
  EXPECT_EQ(map->MapBuildings[1].Owner, -1);
  EXPECT_EQ(map->MapBuildings[1].Group, -1);
}

}  // namespace
