// The map AI test window on Qt's offscreen platform over the sample scenario: six game hours
// clicked with the knight and seed 7 play as the landed model's headless run does, the columns
// and the map follow the chosen rows, the battle buttons fill the battle test's set-up, and the
// list rows show their parties' cells of the event editor's army and building sheets.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <memory>
#include <set>

#include "campaign/EconomySupport.h"
#include "campaign/MapDistance.h"
#include "editor/AIBattle_Test/BattleTestSetup.h"
#include "editor/AIMain_Test/TestAImap.h"
#include "tests/editor/FormTestSupport.h"
#include "tests/editor_mapai/MapAISample.h"

namespace {

using mapai_test::World;

// The sample's narrow names are read in the editor's code page, for the window's run and the
// headless one alike.
struct TApplication {
  TApplication() { form_test::EnsureApplication(); }
};

struct TWindowTest {
  TApplication Application;
  std::unique_ptr<TMapState> Map = World().ReadSample();
  std::unique_ptr<TMapAISession> Session;
  std::unique_ptr<TBattleTestSetup> Setup = std::make_unique<TBattleTestSetup>();
  int32_t BattleTests = 0;
  std::unique_ptr<TTestAImap> Form;
  mapai_test::TPinnedClocks Clocks;

  explicit TWindowTest(QImage unitSheet = {}, QImage armySheet = {}, QImage buildingSheet = {}) {
    if (!Map) return;
    Session = mapai_test::PinnedSession(*Map);
    MapAITest_Unit() = TMapAITestUnit{};
    TMapAITestContext context;
    context.Session = Session.get();
    context.Texts = &form_test::Texts();
    context.Setup = Setup.get();
    context.ShowBattleTest = [this] { ++BattleTests; };
    context.ScreenHeight = 1024;
    context.UnitSheet = std::move(unitSheet);
    context.ArmyIconSheet = std::move(armySheet);
    context.BuildingIconSheet = std::move(buildingSheet);
    Form = std::make_unique<TTestAImap>(context);
    // As the opening does: the first step rebuilds with the set-up chosen in the window.
    MapAITest_Unit().RestartPending = true;
    Form->show();
  }
};

TEST(MapAIForm, SixHoursClickedPlayAsTheHeadlessRun) {
  TWindowTest window;
  ASSERT_TRUE(window.Map);
  TTestAImap& form = *window.Form;
  EXPECT_EQ(form.S, 850);
  EXPECT_EQ(form.sb360->text(), "6 h");  // the English texts of the window's section
  EXPECT_EQ(form.sb360->toolTip(), "Six game hours");
  form.SpinEditRND->setValue(7);
  QTest::mouseClick(form.HeroButtons[1], Qt::LeftButton);
  ASSERT_TRUE(form.HeroButtons[1]->isChecked());
  form.ComboBoxArmy[0]->setCurrentIndex(1);
  form.ComboBoxArmy[1]->setCurrentIndex(0);
  form.ComboBoxArmyChange();
  QTest::mouseClick(form.sb360, Qt::LeftButton);

  TMapAISession& session = *window.Session;
  EXPECT_EQ(form.windowTitle(), "Тест ИИ карты #7");
  EXPECT_EQ(session.Driver.FirstAIArmy, 0);
  EXPECT_EQ(form.sLabelTime->text(), QString::fromStdU16String(MapAITest_TimeText(session.State.GameClock)));
  EXPECT_EQ(form.sbRun->property("position").toInt(), 0);

  auto headlessMap = World().ReadSample();
  ASSERT_TRUE(headlessMap);
  mapai_test::THeadlessRun headless(*headlessMap);
  headless.Run(1, 7, 360);
  EXPECT_EQ(session.State.GameClock, headless.Session->State.GameClock);
  EXPECT_EQ(SavedTables_Hash(session.Campaign), SavedTables_Hash(headless.Session->Campaign));
  EXPECT_EQ(form.Test->EventLog, headless.Log);
  EXPECT_EQ(size_t(form.ListBoxEvents->count()), headless.Log.size());
  EXPECT_FALSE(headless.Log.empty());

  // The columns after the steps: side 1 follows the first listed army.
  EXPECT_TRUE(form.LabelNinfo[0]->text().startsWith("Отряд № " + QString::number(form.Test->ArmyIndexList[1])));
  EXPECT_TRUE(form.LabelNinfo[1]->text().startsWith("Отряд № 0 "));
  EXPECT_TRUE(form.BattleButton[0]->isEnabled());
  // The frame shows the path finder's terrain with both followed armies' paths.
  QTest::mouseClick(form.sbMap, Qt::LeftButton);
  QTest::mouseClick(form.sbShowPath1, Qt::LeftButton);
  QTest::mouseClick(form.sbShowPath2, Qt::LeftButton);
  EXPECT_EQ(form.MapMode, 1);
  form_test::SaveFrame(form, "editor_mapai.png");

  // The number label asks the AI for side 1's score of side 2's army, kept in the relation cell.
  QTest::mouseClick(form.LabelNinfo[0], Qt::LeftButton);
  const int32_t a = form.Test->ArmyIndexList[1];
  EXPECT_EQ(form.BattleButton[0]->text(), QString::number(session.State.ArmyRelationTable[size_t(a)][0].Score));

  // A right click on side 1's army on the map makes side 2 follow an army standing there.
  const TGameArmy& followed = session.State.ArmyTable[size_t(a)];
  const TMapAIPoint p = MapAIPicture_MapToPicture(session.Map.MapSide(), form.S, followed.CellX, followed.CellY);
  QTest::mouseClick(form.ImageMap, Qt::RightButton, {}, QPoint(p.X, p.Y));
  int32_t chosen = -1;
  ASSERT_TRUE(form.Test->RowValue(form.ComboBoxArmy[1]->currentIndex(), chosen));
  ASSERT_GE(chosen, 0);
  EXPECT_LT(Map_Distance(Army_MapPoint(session.State.ArmyTable[size_t(chosen)]), Army_MapPoint(followed)), 4);
  EXPECT_EQ(form.Test->TestedArmy[1], chosen);
  form.ComboBoxArmy[1]->setCurrentIndex(0);
  form.ComboBoxArmyChange();

  // Both battle buttons hand the two parties over, the second one swapped.
  QTest::mouseClick(form.BattleButton[0], Qt::LeftButton);
  EXPECT_EQ(window.BattleTests, 1);
  EXPECT_EQ(+window.Setup->Side1.ArmyId, form.Test->ArmyIndexList[1]);
  EXPECT_EQ(+window.Setup->Side2.ArmyId, 0);
  QTest::mouseClick(form.BattleButton[1], Qt::LeftButton);
  EXPECT_EQ(window.BattleTests, 2);
  EXPECT_EQ(+window.Setup->Side1.ArmyId, 0);
  EXPECT_EQ(+window.Setup->Side2.ArmyId, form.Test->ArmyIndexList[1]);
}

TEST(MapAIForm, ExitKeepsTheRowsAndLiveNoticesTheFlag) {
  TWindowTest window;
  ASSERT_TRUE(window.Map);
  TTestAImap& form = *window.Form;
  QTest::mouseClick(form.CheckBoxShowLive, Qt::LeftButton);
  EXPECT_TRUE(MapAITest_Unit().ShowLiveNotices);
  QTest::mouseClick(form.CheckBoxShowLive, Qt::LeftButton);
  EXPECT_FALSE(MapAITest_Unit().ShowLiveNotices);
  form.ComboBoxArmy[0]->setCurrentIndex(2);
  form.ComboBoxArmy[1]->setCurrentIndex(1);
  QTest::mouseClick(form.sbExit, Qt::LeftButton);
  EXPECT_EQ(MapAITest_Unit().SavedArmyIndex, (std::array<int32_t, 2>{2, 1}));

  // A new window takes the saved rows, its columns unfilled until the next refresh.
  TMapAITestContext context = form.Context;
  TTestAImap again(context);
  EXPECT_EQ(again.ComboBoxArmy[0]->currentIndex(), 2);
  EXPECT_EQ(again.ComboBoxArmy[1]->currentIndex(), 1);
  EXPECT_EQ(again.Test->TestedArmy[0], again.Test->ArmyIndexList[2]);
  EXPECT_EQ(again.LabelNinfo[0]->text(), "Отряд №");
  // The density view of side 1's army ends with the next change of the lists.
  QTest::mouseClick(again.sbDensityMap1, Qt::LeftButton);
  EXPECT_EQ(again.MapMode, 2);
  EXPECT_EQ(again.DensityPicture.Side, again.S);
  again.ComboBoxArmyChange();
  EXPECT_EQ(again.MapMode, 0);
}

// A sheet of 25-pixel cells, ten to a row, each cell one colour of its own.
QRgb SheetCellColour(int32_t cell) { return qRgb(cell * 7 % 256, 90 + cell % 100, 250 - cell % 200); }
QImage ColouredUnitSheet() {
  QImage sheet(10 * 25, 26 * 25, QImage::Format_RGB32);
  for (int32_t cell = 0; cell < 260; ++cell)
    for (int32_t y = 0; y < 25; ++y)
      for (int32_t x = 0; x < 25; ++x) sheet.setPixel(cell % 10 * 25 + x, cell / 10 * 25 + y, SheetCellColour(cell));
  return sheet;
}

TEST(MapAIForm, FormationCellsShowTheUnitsCellOfTheSmallSheet) {
  TWindowTest window(ColouredUnitSheet());
  ASSERT_TRUE(window.Map);
  TTestAImap& form = *window.Form;
  form.ComboBoxArmy[0]->setCurrentIndex(1);
  form.ComboBoxArmy[1]->setCurrentIndex(0);
  form.ComboBoxArmyChange();
  QTest::mouseClick(form.sb360, Qt::LeftButton);
  int32_t shown = 0;
  for (const auto& side : form.UnitImages)
    for (const auto& row : side)
      for (QLabel* image : row) {
      if (!image || image->pixmap().isNull()) continue;
      // The hint starts "#[<type index>] ": the cell the picture must come from.
      const QString hint = image->toolTip();
      ASSERT_TRUE(hint.startsWith("#[")) << hint.toStdString();
      const int32_t type = hint.mid(2, hint.indexOf(']') - 2).toInt();
      const QImage picture = image->pixmap().toImage();
      EXPECT_EQ(picture.pixel(12, 12), SheetCellColour(type)) << "type " << type;
      EXPECT_EQ(picture.pixel(24, 20), SheetCellColour(type)) << "type " << type;
      ++shown;
    }
  EXPECT_GT(shown, 0);
}

// The world maker's army and building sheets of the event editor, keyed as the main window masks
// them.
QImage EditorSheet(const char* name) {
  QImage sheet = QImage(QString::fromStdString(std::string(TV_PROGRAM_DIR) + "/Editor/" + name))
                     .convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < sheet.height(); ++y)
    for (int x = 0; x < sheet.width(); ++x)
      if (sheet.pixel(x, y) == qRgb(255, 0, 255)) sheet.setPixel(x, y, qRgba(0, 0, 0, 0));
  return sheet;
}

// Each row of the party lists starts with its party's picture: for an army the cell (state, kind
// group) of the army sheet, for a building its group's row of the building sheet. Frame:
// editor_mapai_rows.png (the first list's rows).
TEST(MapAIForm, ListRowsShowTheirPartysCell) {
  TWindowTest window({}, EditorSheet("IconSubArmy.Png"), EditorSheet("IconSubBuilding.Png"));
  ASSERT_TRUE(window.Map);
  TTestAImap& form = *window.Form;
  const QImage& armies = form.Context.ArmyIconSheet;
  ASSERT_EQ(armies.size(), QSize(5 * 16, 11 * 16));
  QComboBox* list = form.ComboBoxArmy[0];
  QAbstractItemDelegate* delegate = list->itemDelegate();
  const int32_t rows = list->count();
  ASSERT_GT(rows, 2);
  QImage frame(260, rows * 17, QImage::Format_RGB32);
  frame.fill(Qt::white);
  QPainter painter(&frame);
  std::set<std::pair<int32_t, int32_t>> cells;
  int32_t buildings = 0;
  for (int32_t row = 0; row < rows; ++row) {
    QStyleOptionViewItem option;
    option.initFrom(list->view());
    option.rect = QRect(0, row * 17, 260, 17);
    delegate->paint(&painter, option, list->model()->index(row, 0));
    const TMapAIRowIcon icon = MapAIPanel_RowIcon(*form.Test, row, form.ComboBoxArmy[1]->currentIndex());
    if (icon.Sheet == 0) continue;
    const QImage& sheet = icon.Sheet == 1 ? armies : form.Context.BuildingIconSheet;
    if (icon.Sheet == 1) cells.insert({icon.Column, icon.Row});
    buildings += icon.Sheet == 2;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const QRgb expected = sheet.pixel(icon.Column * 16 + x, icon.Row * 16 + y);
        if (qAlpha(expected) == 255)
          ASSERT_EQ(frame.pixel(x, row * 17 + y), expected) << row << " " << x << "," << y;
      }
  }
  painter.end();
  EXPECT_GE(cells.size(), 2u);  // armies of more than one state or kind
  EXPECT_GT(buildings, 0);
  std::filesystem::create_directories(TV_FRAMES_DIR);
  frame.save(QString(TV_FRAMES_DIR) + "/editor_mapai_rows.png");
}

}  // namespace
