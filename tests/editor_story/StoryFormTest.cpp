/*
 * Drives the scenario settings, point and image-picking dialogs by setting widgets and clicking
 * buttons, then checks the widgets and the map behind them. The story and point dialogs reach the
 * outside through callbacks in a context struct, which the tests fill with lambdas that give fixed
 * answers or record calls. Edits reach the map on Save, so tests copy the records beforehand and
 * compare afterwards; two of them also write the map to a temporary folder and read it back. Qt
 * widgets and pixmaps need an application object, so each test calls EnsureApplication first.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPixmap>
#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "editor/Edit_Point/EditPoint.h"
#include "editor/Edit_Story/EditStory.h"
#include "editor/SelectImage/SelectImage.h"
#include "engine/Tv6_System/ErrorText.h"
#include "landscape/ScenarioReader.h"
#include "landscape/ScenarioWriter.h"
#include "platform/System/CodePage.h"
#include "tests/editor/FormTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace form_test;

namespace {

// Takes the map through the writer and the reader, so a field changed in memory but lost on disk
// is noticed. A failed write is recorded as a test failure, but the read is still attempted.
std::unique_ptr<TMapState> SaveAndReadBack(TMapState& map, const TTestFolder& folder) {
  const std::string path = folder.File("Edited.Zvl");
  EXPECT_TRUE(Map_WriteScenario(map, path, {}));
  return Read(path);
}

// Builds an uncompressed true-colour TGA: an 18-byte header, then blue, green, red and alpha for
// each pixel. The depth goes into the header alone; the pixel data takes four bytes whatever it
// says, so depth 24 yields a file meant to be refused.
TByteArray Tga(int32_t w, int32_t h, int32_t depth) {
  TByteArray b(18 + static_cast<size_t>(w) * h * 4, 0);
  b[2] = 2;
  // Sizes are stored low byte first: a width of 440 becomes 0xB8, then 1.
  b[12] = w & 0xFF;
  b[13] = w >> 8;
  b[14] = h & 0xFF;
  b[15] = h >> 8;
  b[16] = static_cast<uint8_t>(depth);
  // A blue sky over green ground: the file's first row is the bottom one.
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = &b[18 + 4 * (static_cast<size_t>(y) * w + x)];
      // With h = 220 the ground fills file rows 0 to 72 and the sky the rest.
      p[0] = y < h / 3 ? 40 : 220;
      p[1] = y < h / 3 ? 160 : 150;
      // Red rises from 0 at the left to 254 at the right when w is 440, since 439 * 255 / 440
      // rounds down.
      p[2] = static_cast<uint8_t>(x * 255 / w);
      p[3] = 255;
    }
  return b;
}

// The stream is a temporary, so the file is flushed and closed by the time the function returns
// and a dialog can open it at once.
void WriteFile(const std::string& path, const TByteArray& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Changes a few settings on three pages, saves, and compares the file read back with the original
// header plus exactly those edits. A field that changes by accident therefore fails as surely as
// an edit that gets lost.
TEST(EditStoryForm, EditsTheSamplesSettingsAndSavesOnlyTheEdits) {
  EnsureApplication();
  TTestFolder folder("story");
  auto map = ReadSample();
  // Copies, not references: the save below writes into the map itself.
  const TMapStory original = map->ScenarioHeader;
  const TMapStoryTexts originalTexts = map->ScenarioTexts;
  const auto armies = map->MapArmies;
  const auto points = map->MapPoints;

  std::vector<QString> errors;
  std::string picture;
  int modified = 0;
  TEditStoryContext context;
  context.Rules = &ProjectRules();
  // Coats in four colours, two to a row; the picker answers coat 3.
  context.CoatSheet = QImage(132, 132, QImage::Format_RGB32);
  const QColor coats[4] = {Qt::red, Qt::green, Qt::blue, QColor(200, 160, 0)};
  // Coat c sits in column c % 2 and row c / 2, so coat 3 covers x and y from 66 to 131.
  for (int c = 0; c < 4; ++c)
    for (int y = 0; y < 66; ++y)
      for (int x = 0; x < 66; ++x) context.CoatSheet.setPixelColor(c % 2 * 66 + x, c / 2 * 66 + y, coats[c]);
  context.PickCoat = [](int32_t) { return 3; };
  context.ShowError = [&](const QString& text) { errors.push_back(text); };
  // The path is captured by reference, so assigning picture before a click on sbLoadImage decides
  // which file the dialog gets.
  context.OpenFile = [&](const QString&) { return picture; };
  context.SetModified = [&] { ++modified; };
  // Kind 4 is the request the unit button makes; handing back the current value for other kinds
  // means no change.
  context.PickValue = [](int32_t kind, int32_t current) { return kind == 4 ? 7 : current; };
  TEditStory form(nullptr, *map, Texts(), context);
  form.LoadStory();
  EXPECT_EQ(form.windowTitle(), "Scenario settings");

  // The edits: name, date, a relation, a medal and a unit of the knight, a picture.
  form.EditName->setText("Sample, edited");
  form.MaskEditDate->setText("15.03.1200 08:30");
  form.PageControl->setCurrentIndex(2);
  form.ListBoxMainGroup->setCurrentRow(1);
  form.ListBoxGroupInfo->setCurrentRow(2);
  // Read before the clicks, because each one adds 10 to the working copy. The cap matters near the
  // top: 85 would end at 100, not 105.
  const int32_t relation = form.Work.Groups.At(1, 2);
  form.sbInc->click();
  form.sbInc->click();
  EXPECT_EQ(form.ListBoxGroupInfo->item(2)->data(Qt::UserRole).toInt(), std::min(relation + 20, 100));
  SaveFrame(form, "editor_story.png");

  form.PageControl->setCurrentIndex(1);
  const THeroSlotForm slot6 = form.Work.Hero.Slots[6];
  // The slot has to be empty, or the count of 1 checked after the pick would prove nothing.
  ASSERT_EQ(slot6.UnitType, 0) << "the sample's knight has a free sixth slot";
  form.Slots[6].Select->click();  // the picker answers unit 7
  EXPECT_EQ(form.Work.Hero.Slots[6].Count, 1);
  form.Slots[6].Medals[0]->click();
  // Triggers the medal's action directly instead of picking it from a menu. Filling the first
  // place is what enables the second button.
  form.findChild<QAction*>("ppmMedalAtk")->trigger();
  EXPECT_EQ(form.Slots[6].Medals[0]->text(), "3");
  EXPECT_TRUE(form.Slots[6].Medals[1]->isEnabled());
  SaveFrame(form, "editor_story_hero.png");

  form.PageControl->setCurrentIndex(0);
  form.ImageCoat->click();
  // Each coat is a single colour, so one pixel in the middle identifies it even after scaling.
  EXPECT_EQ(form.ImageCoat->icon().pixmap(16, 16).toImage().pixelColor(8, 8), coats[3]);
  picture = folder.File("deep.tga");
  WriteFile(picture, Tga(440, 220, 24));
  form.sbLoadImage->click();
  // An ASSERT, because the next line indexes the list.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "The picture must have 32 bits of colour");
  picture = folder.File("sky.tga");
  WriteFile(picture, Tga(440, 220, 32));
  form.sbLoadImage->click();
  EXPECT_EQ(errors.size(), 1u);
  SaveFrame(form, "editor_story_scenario.png");

  // A start year the field cannot hold is refused, and nothing is written.
  form.MaskEditDate->setText("01.01.6000 00:00");
  // Calling the handler directly exposes its result. The name, relation, unit and coat are already
  // edited here, so the unchanged header shows that a refused save does not write part of them.
  EXPECT_FALSE(form.bbSaveClick());
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(std::memcmp(&map->ScenarioHeader, &original, sizeof original), 0);
  form.MaskEditDate->setText("15.03.1200 08:30");
  ASSERT_TRUE(form.bbSaveClick());
  // One call from two attempts: the refused save did not mark the map as modified.
  EXPECT_EQ(modified, 1);

  auto back = SaveAndReadBack(*map, folder);
  TMapStory expected = original;
  // The value agrees with minutes counted from 01.01.1000 in months of 30 days: 200 * 360 + 2 * 30
  // + 14 = 72074 days, times 1440, plus 510 for 08:30.
  expected.StartDate = 103787070;
  expected.Coat = 3;
  TUnitSlot& unit = expected.HeroClasses[0].Units[6];
  unit.UnitType = 7;
  unit.UnitCount = 1;
  const TUnit& type7 = ProjectRules().UnitTypeTable[7];
  // Worked out from the rules table with the unit's kind and level, so the expectation follows the
  // table instead of a fixed number.
  unit.RecruitKind = static_cast<uint8_t>(Hero_ClassOfUnit(type7.Kind, type7.Level));
  unit.Medals[0] = 3;
  // What the writer owns.
  expected.SaveTime = back->ScenarioHeader.SaveTime;
  // Taking these from the file read back removes them from the comparison below.
  expected.SaveCounter = back->ScenarioHeader.SaveCounter;
  expected.FormatVersion = back->ScenarioHeader.FormatVersion;
  // A loop instead of one memcmp, so a failure names the offset of the differing byte.
  for (size_t i = 0; i < sizeof expected; ++i)
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&back->ScenarioHeader)[i],
              reinterpret_cast<const uint8_t*>(&expected)[i])
        << "header byte " << i;
  TMapStoryTexts expectedTexts = originalTexts;
  expectedTexts.Name = u"Sample, edited";
  // The count holds the highest group index, so groups 0 to 11 give 11. The texts are compared
  // only in the other branch, where the group table already existed.
  if (original.GroupCount == 0) {
    // A map without groups keeps the twelve it was shown.
    EXPECT_EQ(+back->ScenarioHeader.GroupCount, 11);
  } else {
    expectedTexts.GroupTable[1][2] = std::min(relation + 20, 100);
    EXPECT_EQ(back->ScenarioTexts, expectedTexts);
  }
  // The picture is kept as the whole file, header included: 387218 bytes.
  EXPECT_EQ(back->ScenarioImageSize, 18 + 440 * 220 * 4);
  EXPECT_TRUE(back->MapArmies == armies);
  EXPECT_TRUE(back->MapPoints == points);
}

// The victory, defeat and next-map drop-downs show their event with its icon, pick from "none" and
// every event, and keep their reference when the picker is cancelled.
TEST(EditStoryForm, EventDropDownsShowTheirEventAndPickAnyOrNone) {
  EnsureApplication();
  auto map = ReadSample();
  ASSERT_GE(map->StoryEventCount, 2);
  // Event references are ten times the event's number: 10 is event 1, 20 is event 2, and 0 means
  // none.
  map->ScenarioHeader.VictoryEvent = 10;
  map->ScenarioHeader.DefeatEvent = 0;
  TEditStoryContext context;
  context.Rules = &ProjectRules();
  context.ShowError = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
  context.SetModified = [] {};
  // Records the arguments of each request, to prove that the picker is told the current reference.
  std::vector<std::pair<int32_t, int32_t>> asked;
  int32_t answer = 20;
  context.PickValue = [&](int32_t kind, int32_t current) {
    asked.push_back({kind, current});
    return kind == 2 ? answer : current;
  };
  // The icons differ in red but share green 200 and blue 30, so the search below can recognise an
  // icon without knowing which one is drawn.
  for (int i = 0; i < 300; ++i) {
    QPixmap icon(16, 16);
    icon.fill(QColor(i % 256, 200, 30));
    context.EventIcons.push_back(icon);
  }
  TEditStory form(nullptr, *map, Texts(), context);
  form.LoadStory();
  form.show();
  const QString first = QString::fromStdU16String(map->StoryEventTexts[1].Title);
  EXPECT_EQ(form.ComboBoxEventVictory->currentText(), first);
  EXPECT_EQ(form.ComboBoxEventDefeat->currentText(), "None");
  const QImage shown = form.ComboBoxEventVictory->grab().toImage();
  // Looks for the icon's exact green and blue in the rendered box and stops at the first hit; the
  // text alone would not show that the icon is painted.
  bool icon = false;
  for (int y = 0; y < shown.height() && !icon; ++y)
    for (int x = 0; x < shown.width() && !icon; ++x) icon = QColor(shown.pixel(x, y)).green() == 200 && QColor(shown.pixel(x, y)).blue() == 30;
  EXPECT_TRUE(icon);
  // Opening the drop-down calls the picker, and its answer of 20 becomes the selection before
  // showPopup returns.
  form.ComboBoxEventVictory->showPopup();
  EXPECT_EQ(asked, (std::vector<std::pair<int32_t, int32_t>>{{2, 10}}));
  EXPECT_EQ(form.ComboBoxEventVictory->currentText(), QString::fromStdU16String(map->StoryEventTexts[2].Title));
  answer = 0;
  form.ComboBoxEventDefeat->showPopup();
  EXPECT_EQ(form.ComboBoxEventDefeat->currentText(), "None");
  ASSERT_TRUE(form.bbSaveClick());
  EXPECT_EQ(map->ScenarioHeader.VictoryEvent, 20);
  EXPECT_EQ(map->ScenarioHeader.DefeatEvent, 0);
}

// Makes one text edit and one picture edit, then leaves through Exit; both must stay inside the
// form.
TEST(EditStoryForm, ExitWritesNothing) {
  EnsureApplication();
  auto map = ReadSample();
  const TMapStory original = map->ScenarioHeader;
  const TByteArray picture = map->ScenarioImage;
  // An empty context is enough here, as the steps below need no callback from the test.
  TEditStory form(nullptr, *map, Texts(), {});
  form.LoadStory();
  form.EditName->setText("not kept");
  form.sbClearImage->click();
  form.bbExit->click();
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_EQ(std::memcmp(&map->ScenarioHeader, &original, sizeof original), 0);
  EXPECT_EQ(map->ScenarioImage, picture);
}

TEST(EditStoryForm, EnablingRulesAndTheClearButton) {
  EnsureApplication();
  auto map = ReadSample();
  // Gives the map a picture of its own, so that the clear button has something to remove.
  map->ScenarioImage = Tga(440, 220, 32);
  map->ScenarioImageSize = static_cast<int32_t>(map->ScenarioImage.size());
  TEditStory form(nullptr, *map, Texts(), {});
  form.LoadStory();

  // Campaign: the links follow the campaign box, the carry-over also needs "not the first".
  form.CheckBoxCompany->setChecked(true);
  form.CheckBoxFirstScenario->setChecked(true);
  // setChecked does not emit clicked, so the handler is called by hand here; the click() calls
  // further down reach it by themselves.
  form.CheckBoxCompanyClick();
  EXPECT_TRUE(form.ComboBoxEventToNextMap[0]->isEnabled());
  EXPECT_TRUE(form.FilenameEditNextMap[2]->isEnabled());
  EXPECT_FALSE(form.CheckBoxCarry[0]->isEnabled());
  EXPECT_FALSE(form.SpinEditDayDelay->isEnabled());
  form.CheckBoxFirstScenario->click();
  EXPECT_TRUE(form.SpinEditDayDelay->isEnabled());
  // This click unticks the campaign box, which disables the links and the carry-over together.
  form.CheckBoxCompany->click();
  EXPECT_FALSE(form.ComboBoxEventToNextMap[0]->isEnabled());
  EXPECT_FALSE(form.CheckBoxCarry[7]->isEnabled());

  // Personalization: checking picks the variation, unchecking clears both.
  form.CheckBoxSelectPersonalization->setChecked(false);
  // The box was just unticked, so this click ticks it; the one after the radio button unticks it
  // again.
  form.CheckBoxSelectPersonalization->click();
  EXPECT_TRUE(form.RadioButtonUnitVariation->isChecked());
  form.RadioButtonSpecialProperties->click();
  EXPECT_FALSE(form.RadioButtonUnitVariation->isChecked());
  form.CheckBoxSelectPersonalization->click();
  EXPECT_FALSE(form.RadioButtonSpecialProperties->isChecked());
  EXPECT_FALSE(form.RadioButtonUnitVariation->isEnabled());

  // Groups: just opened, group 0 can go; once clicked in the row list it cannot.
  EXPECT_TRUE(form.sbDel->isEnabled());
  // Going to row 1 first makes the return to row 0 a real change of row, which the list reports.
  form.ListBoxMainGroup->setCurrentRow(1);
  EXPECT_TRUE(form.EditGroup->isEnabled());
  form.ListBoxMainGroup->setCurrentRow(0);
  EXPECT_FALSE(form.sbDel->isEnabled());
  EXPECT_FALSE(form.EditGroup->isEnabled());

  // The clear button clears the picture; Save stores none.
  form.sbClearImage->click();
  EXPECT_TRUE(form.ImageMap->pixmap().isNull());
  ASSERT_TRUE(form.bbSaveClick());
  EXPECT_EQ(map->ScenarioImageSize, 0);
  // Both radio buttons were cleared above, and Save stores that state as 0.
  EXPECT_EQ(+map->ScenarioHeader.PersonalizationMode, 0);
}

TEST(EditStoryForm, TheCoatIsPlacedOnTheCampaignMap) {
  EnsureApplication();
  TTestFolder folder("campaign");
  auto map = ReadSample();
  QImage campaign(440, 220, QImage::Format_RGB32);
  campaign.fill(QColor(230, 220, 190));
  // The file must exist before the form is constructed, since the constructor already reads it, as
  // the broken map below shows.
  ASSERT_TRUE(campaign.save(QString::fromStdString(folder.File("GlobalMap.Bmp")), "BMP"));
  std::vector<QString> errors;
  TEditStoryContext context;
  context.EditorFolder = folder.Path().string() + "/";
  context.ShowError = [&](const QString& text) { errors.push_back(text); };
  TEditStory form(nullptr, *map, Texts(), context);
  form.LoadStory();
  ASSERT_TRUE(form.sbMapCoatSet->isEnabled());
  QTest::mouseClick(form.ImageMap, Qt::LeftButton, {}, QPoint(120, 60));  // not yet choosing
  EXPECT_EQ(form.Work.CoatX, map->ScenarioHeader.CoatMapX);
  // Arms the placing: the same click on the map was ignored a moment ago and now sets the coat.
  form.sbMapCoatSet->click();
  QTest::mouseClick(form.ImageMap, Qt::LeftButton, {}, QPoint(120, 60));
  EXPECT_EQ(form.ImageMap->pixmap().toImage().pixelColor(120, 60), QColor(Qt::red));  // the cross
  ASSERT_TRUE(form.bbSaveClick());
  // The position is stored in picture pixels, unscaled: the click at 120, 60 arrives as 120 and
  // 60.
  EXPECT_EQ(+map->ScenarioHeader.CoatMapX, 120);
  EXPECT_EQ(+map->ScenarioHeader.CoatMapY, 60);
  EXPECT_TRUE(errors.empty());

  // A campaign map that is no picture: said once, and the coat cannot be placed.
  WriteFile(folder.File("GlobalMap.Bmp"), TByteArray(64, 0x42));
  TEditStory broken(nullptr, *map, Texts(), context);
  // The list was empty until now and LoadStory has not run, so this one message comes from the
  // constructor.
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_FALSE(broken.sbMapCoatSet->isEnabled());
}

// Fills the map with out-of-range numbers and a malformed picture, then opens, paints and leaves
// both dialogs. Displayed values may be corrected, but the records must keep what they held, apart
// from the one reference noted below.
TEST(EditStoryForm, HostileRecordsOpenAndExitKeepsThem) {
  EnsureApplication();
  auto map = ReadSample();
  TMapStory& h = map->ScenarioHeader;
  h.VictoryEvent = INT32_MIN;
  h.StartDate = -5;
  h.GroupCount = 200;  // the table below is far shorter
  map->ScenarioTexts.GroupTable = {{1, 2}};
  THeroClassEntry& knight = h.HeroClasses[0];
  knight.Units[1] = {300, 250, 200, -128, {9, 9, 200, 1}, {}};
  knight.Items[0] = 700;
  knight.Items[1] = -32768;
  map->ScenarioImage.assign(30, 0xFF);  // a header claiming 65535 x 65535
  // The stated size is far beyond the 30 bytes really held, so a reader relying on it would run
  // off the buffer.
  map->ScenarioImageSize = 1 << 30;
  map->MapPoints[1].Kind = 7;
  // Taken after the damage is done, so the comparison is with the damaged records and not with the
  // sample.
  const TMapStory before = h;
  const auto points = map->MapPoints;
  const auto armies = map->MapArmies;

  TEditStoryContext context;
  context.Rules = &ProjectRules();
  TEditStory form(nullptr, *map, Texts(), context);
  form.LoadStory();
  // Grabbing renders each page, so the painting code meets the bad values as well as the loading
  // code.
  for (int page = 0; page < form.PageControl->count(); ++page) {
    form.PageControl->setCurrentIndex(page);
    form.grab();
  }
  // The working copy holds corrected medals and items, while the record still has 9, 9, 200, 1 and
  // item 700.
  EXPECT_EQ(form.Work.Hero.Slots[1].Medals, (std::array<int32_t, 4>{2, 1, 0, 0}));
  EXPECT_EQ(form.Work.Hero.Items[0], 0);
  form.bbExit->click();
  // Only the event that names no event is cleared, as on every opening.
  TMapStory expected = before;
  expected.VictoryEvent = 0;
  // h refers to the live header in the map, so this sees what opening and leaving did to it.
  EXPECT_EQ(std::memcmp(&h, &expected, sizeof h), 0);

  // Point 1 was given kind 7 above, a kind without a panel of its own.
  TEditPoint point(nullptr, *map, Texts(), {});
  point.LoadPoint(1);
  point.grab();
  point.bbExit->click();
  EXPECT_TRUE(map->MapPoints == points);
  EXPECT_TRUE(map->MapArmies == armies);
}

TEST(EditPointForm, EditsPointOneAndSavesOnlyTheEdits) {
  EnsureApplication();
  TTestFolder folder("point");
  auto map = ReadSample();
  ASSERT_GE(map->MapPointCount, 1);
  const TMapPoint original = map->MapPoints[1];
  const auto texts = map->PointTexts;
  int updated = 0;
  TEditPointContext context;
  // Counts only a notice for kind 7 and index 1; one with other arguments would leave the counter
  // at 0 and fail the check after Save.
  context.UpdateObject = [&](int32_t kind, int32_t index) { updated += kind == 7 && index == 1; };
  // Returning true accepts the colour written through the reference.
  context.PickColour = [](int32_t& colour) {
    colour = 0x2040C0;
    return true;
  };
  TEditPoint form(nullptr, *map, Texts(), context);
  form.LoadPoint(7);  // no such point: only the caption
  EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Point № 7"));
  form.LoadPoint(1);
  EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Point № 1"));
  EXPECT_EQ(form.LabelN->text(), QString::number(original.UID));

  TMapPoint expected = original;
  // The expectation depends on the kind the sample gives its first point. Saving writes fields
  // whose controls are hidden too, so the first two cases also list the values those controls
  // hold.
  switch (original.Kind) {
    case 1:
      EXPECT_FALSE(form.EditName->isEnabled());
      EXPECT_EQ(form.EditName->text(), "Hero start point");
      form.RadioButtonHero[2]->click();
      expected.HeroClass = 2;
      expected.Radius = 11;
      expected.LightRadius = 11;
      expected.Impassable = expected.ObjectsHidden = 0;
      expected.LightShadows = expected.LightSwitched = expected.LightOn = 0;
      expected.LightColour = 0xFFFFFF;
      break;
    case 3:
      form.ShapeColor->click();
      form.CheckBoxShadow->click();
      expected.LightColour = 0x2040C0;
      expected.LightShadows = !original.LightShadows;
      expected.Radius = 11;
      expected.Impassable = expected.ObjectsHidden = 0;
      expected.HeroClass = 1;
      break;
    default:
      // Picks a radius that is sure to differ: 31 if the point already has 30, otherwise 30.
      form.SpinEditRadius->setValue(original.Radius == 30 ? 31 : 30);
      expected.Radius = form.SpinEditRadius->value();
      break;
  }
  SaveFrame(form, "editor_point.png");
  form.bbSave->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(updated, 1);

  auto back = SaveAndReadBack(*map, folder);
  EXPECT_EQ(std::memcmp(&back->MapPoints[1], &expected, sizeof expected), 0);
  for (int32_t p = 2; p <= map->MapPointCount; ++p)
    EXPECT_EQ(std::memcmp(&back->MapPoints[p], &map->MapPoints[p], sizeof(TMapPoint)), 0) << p;
  // A start point displays a caption in the name box, so this also proves that the caption is not
  // saved as the point's name.
  EXPECT_EQ(back->PointTexts, texts);
}

TEST(SelectImageForm, HoverFramesBlueAClickChoosesAndCancelKeepsTheStart) {
  EnsureApplication();
  QImage sheet(640, 96, QImage::Format_RGB32);
  sheet.fill(QColor(200, 200, 200));
  // Mode 0 has cells of 32 pixels, so the 640 by 96 sheet gives 20 columns and 3 rows; the
  // selection starts at cell 5.
  TSelectImg form(nullptr, sheet, 0, 5, nullptr);
  form.show();
  // Fetches the pixmap again on each call, because the form redraws it as the pointer moves.
  const auto pixel = [&](int x, int y) { return form.Image->pixmap().toImage().pixelColor(x, y); };
  // The start cell 5 is framed in black.
  EXPECT_EQ(pixel(5 * 32, 0), QColor(Qt::black));

  QTest::mouseMove(form.Image, QPoint(3 * 32 + 5, 2 * 32 + 5));
  // Column 3 of row 2 is 2 * 20 + 3 = 43.
  EXPECT_EQ(form.Hovered, 43);
  // The blue frame runs one pixel inside the black one, so a cell can show both; the offsets 0 and
  // 1 below tell them apart.
  EXPECT_EQ(pixel(3 * 32 + 1, 2 * 32 + 1), QColor(Qt::blue));
  QTest::mouseClick(form.Image, Qt::LeftButton, {}, QPoint(3 * 32 + 5, 2 * 32 + 5));
  EXPECT_EQ(form.Chosen, 43);
  EXPECT_EQ(pixel(3 * 32 + 31, 2 * 32 + 31), QColor(Qt::black));
  SaveFrame(form, "editor_select_image.png");

  // Off the picture: the blue frame goes, the black one stays.
  QEvent leave(QEvent::Leave);
  // The event goes to the parent of the image, and is sent by hand because no real pointer leaves
  // the window.
  QApplication::sendEvent(form.Image->parentWidget(), &leave);
  EXPECT_EQ(form.Hovered, -1);
  EXPECT_EQ(pixel(3 * 32 + 1, 2 * 32 + 1), QColor(200, 200, 200));
  EXPECT_EQ(pixel(3 * 32, 2 * 32), QColor(Qt::black));

  form.bbExit->click();
  EXPECT_EQ(form.Result(), 5);  // cancel: the start, not the clicked cell

  TSelectImg again(nullptr, sheet, 0, 5, nullptr);
  again.show();
  // A double click chooses and accepts in one step: row 1, column 7 is 20 + 7 = 27.
  QTest::mouseDClick(again.Image, Qt::LeftButton, {}, QPoint(7 * 32 + 3, 1 * 32 + 3));
  EXPECT_EQ(again.result(), QDialog::Accepted);
  EXPECT_EQ(again.Result(), 27);
}

}  // namespace
