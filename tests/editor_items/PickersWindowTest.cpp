// The main window's shared pickers under Xvfb on the sample scenario: the weapon menu prepared for
// the rules' units, the weapon pictures, the list cards, an event pick edit drawn and picked, and
// the passability command. Frames go to build/test-frames/editor_cards.png and
// editor_event_ref.png.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QGroupBox>
#include <QMouseEvent>
#include <QApplication>
#include <QToolButton>
#include <QPainter>
#include <QTest>
#include <filesystem>
#include <set>

#include "editor/RavOzav/EditorScene.h"
#include "editor/RavOzav/GameEdit.h"
#include "editor/RavOzav/ListCards.h"
#include "editor/RavOzav/PickEdit.h"
#include "editor/RavOzav/ZoneBar.h"
#include "gamedata/Global/RulesTables.h"
#include "landscape/TerrainGrid.h"
#include "tests/editor/EditorWindowHelpers.h"

namespace fs = std::filesystem;

namespace {

using window_test::Environment;
using window_test::WaitFor;

const fs::path Frames = fs::path(TV_BUILD_DIR) / "test-frames";

// A sheet of columns x rows square cells of side, cell k filled with the colour (k, 255 - k, 40).
QImage Sheet(int32_t columns, int32_t rows, int32_t side) {
  QImage sheet(columns * side, rows * side, QImage::Format_RGB32);
  for (int32_t k = 0; k < columns * rows; ++k) {
    QPainter p(&sheet);
    p.fillRect(k % columns * side, k / columns * side, side, side, QColor(k, 255 - k, 40));
  }
  return sheet;
}

bool HasColour(const QImage& image, QRect area, QColor colour) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixelColor(x, y) == colour) return true;
  return false;
}

class PickersWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    form_ = new TGameEdit(Environment(fs::current_path() / "editor_pickers"));
    form_->ShowError = [](const QString&) {};
    ASSERT_TRUE(form_->FormCreate());
    form_->show();
    ASSERT_TRUE(WaitFor([] { return form_->Scene && form_->Scene->HasMap() && form_->ViewReady; }))
        << form_->RenderError;
  }
  static TGameEdit* form_;
};
TGameEdit* PickersWindow::form_ = nullptr;

TEST_F(PickersWindow, WeaponMenuFollowsTheUnitType) {
  TGameEdit& form = *form_;
  const TRulesTables& rules = Editor_LoadedRules();
  ASSERT_GT(rules.UnitCount, 0);
  std::array<std::u16string, WeaponMenuEntries> captions;
  for (size_t i = 0; i < captions.size(); ++i) captions[i] = form.WeaponMenuActions[i]->text().toStdU16String();
  int32_t offered = 0;
  for (int32_t type = 1; type <= rules.UnitCount; ++type) {
    form.PrepareWeaponMenu(type, 1);
    const TWeaponMenuState expected = WeaponMenu_PrepareType(rules, type, true, captions);
    for (size_t i = 2; i < expected.Visible.size(); ++i) {
      EXPECT_EQ(form.WeaponMenuActions[i]->isVisible(), expected.Visible[i]) << type << " " << i;
      offered += expected.Visible[i];
    }
  }
  EXPECT_GT(offered, 0);  // the rules' units carry weapons
  form.PrepareWeaponMenu(300, 1);
  for (size_t i = 2; i < form.WeaponMenuActions.size(); ++i) EXPECT_FALSE(form.WeaponMenuActions[i]->isVisible());
  EXPECT_EQ(form.PopupMenuWeapon->actions().size(), qsizetype(WeaponMenuEntries));
  EXPECT_EQ(form.DefaultWeapon(300), 0);
}

TEST_F(PickersWindow, WeaponPicturesComeFromTheirStrips) {
  TGameEdit& form = *form_;
  const QImage weapons = form.PicClipWeapon, medals = form.PicClipMedals;
  // The program's strips, made with the world data.
  ASSERT_FALSE(weapons.isNull());
  EXPECT_EQ(form.WeaponImage(true, 1).size(), QSize(weapons.height(), weapons.height()));
  EXPECT_FALSE(form.WeaponImage(true, -1).isNull());
  EXPECT_FALSE(form.WeaponImage(false, 0).isNull());
  form.PicClipWeapon = Sheet(50, 1, 8);
  form.PicClipMedals = Sheet(4, 1, 8);
  EXPECT_EQ(form.WeaponImage(true, 3).pixelColor(1, 1), QColor(2, 253, 40));
  EXPECT_EQ(form.WeaponImage(true, -1).pixelColor(1, 1), QColor(49, 206, 40));
  EXPECT_EQ(form.WeaponImage(false, 3).pixelColor(1, 1), QColor(0, 255, 40));
  EXPECT_EQ(form.WeaponImage(true, 0).pixelColor(1, 1), QColor(0, 255, 40));
  EXPECT_TRUE(form.WeaponImage(true, 120).isNull());  // past the strip: no picture, no read outside it
  form.PicClipWeapon = QImage();                     // a missing strip gives empty pictures
  EXPECT_TRUE(form.WeaponImage(true, 3).isNull());
  form.PicClipWeapon = weapons, form.PicClipMedals = medals;
}

TEST_F(PickersWindow, CardsOfItemsAndUnits) {
  TGameEdit& form = *form_;
  const TRulesTables& rules = Editor_LoadedRules();
  ASSERT_GE(rules.ItemCount, 5);
  const QImage events = form.PicClipEventsIcon;
  form.PicClipEventsIcon = Sheet(12, 6, 16);  // cell 67: the marker
  const QColor marker(67, 188, 40);

  const QImage plain = form.Card_MakeItem(5), marked = form.Card_MakeItem(-5);
  EXPECT_EQ(plain.size(), QSize(CardWidth, CardHeight));
  EXPECT_FALSE(HasColour(plain, QRect(CardWidth - 16, 0, 16, CardHeight), marker));
  EXPECT_TRUE(HasColour(marked, QRect(CardWidth - 16, 4, 16, 16), marker));
  EXPECT_NE(plain, form.Card_MakeItem(0));

  EXPECT_EQ(form.Card_MakeUnit(rules.UnitCount + 1, 0), form.Card_MakeUnit(0, 0));  // the header card
  const QImage unit = form.Card_MakeUnit(1, 0), selected = form.Card_MakeUnit(1, CardSelected),
               second = form.Card_MakeUnit(1, CardSecondBack);
  EXPECT_EQ(selected.pixelColor(CardWidth - 1, CardHeight - 1).lightness() <
                unit.pixelColor(CardWidth - 1, CardHeight - 1).lightness(),
            true);
  EXPECT_NE(second.pixelColor(CardWidth - 1, CardHeight - 1), unit.pixelColor(CardWidth - 1, CardHeight - 1));
  const QImage special = form.Card_DrawUnit("Stalwart: holds the line", 252, 0);
  EXPECT_NE(special, form.Card_DrawUnit("Stalwart", 252, 0));
  form.Card_MakeUnit(-MaxUnitTypes - 5, 0);  // below the table: the header card, no read outside
  // Past the table on either side, the lowest int32 too: the "none" card, no read outside.
  for (int32_t index : {INT32_MIN, INT32_MAX, -MaxItems - 1, -(rules.ItemCount + 1), rules.ItemCount + 1})
    EXPECT_EQ(form.Card_MakeItem(index), form.Card_MakeItem(0)) << index;
  for (int32_t index : {INT32_MIN, INT32_MAX}) EXPECT_EQ(form.Card_MakeUnit(index, 0), form.Card_MakeUnit(0, 0));

  QImage sheet(CardWidth, CardHeight * 7, QImage::Format_RGB32);
  QPainter p(&sheet);
  const QImage cards[] = {form.Card_MakeItem(0), plain, marked, unit, selected, second, special};
  for (int i = 0; i < 7; ++i) p.drawImage(0, i * CardHeight, cards[i]);
  p.end();
  fs::create_directories(Frames);
  sheet.save(QString::fromStdString((Frames / "editor_cards.png").string()));
  form.PicClipEventsIcon = events;
}

TEST_F(PickersWindow, EventPickEditDrawsAndPicks) {
  TGameEdit& form = *form_;
  TMapState& map = form.Scene->Map();
  // One event of select mode 3 with choices 30 and 70.
  map.StoryEventCount = std::max(map.StoryEventCount, 1);
  map.StoryEvents.resize(std::max<size_t>(map.StoryEvents.size(), 2));
  map.StoryEventRows.resize(std::max<size_t>(map.StoryEventRows.size(), 2));
  map.StoryEventTexts.resize(std::max<size_t>(map.StoryEventTexts.size(), 2));
  map.StoryEvents[1].ChoiceMode = 3;
  map.StoryEventTexts[1].Title = u"Harvest";
  map.StoryEventRows[1].Choices.resize(2);
  map.StoryEventRows[1].Choices[0].Select.Value = 30;
  map.StoryEventRows[1].Choices[1].Select.Value = 70;

  auto* edit = new TPickEdit(&form);
  edit->setGeometry(300, 200, 260, 21);
  edit->Paint = [&form](TPickEdit* e, QPainter& painter, int32_t x, int32_t y) { form.DrawEventRef(e, painter, x, y); };
  edit->show();
  const QImage none = edit->grab().toImage();
  edit->Tag = 11;
  const QImage event = edit->grab().toImage();
  edit->Tag = -11;
  EXPECT_EQ(edit->grab().toImage(), event);  // a negative reference draws as its magnitude
  edit->Tag = 10;
  EXPECT_NE(edit->grab().toImage(), event);  // the choice label follows the title
  EXPECT_NE(none, event);
  edit->Tag = 11;
  fs::create_directories(Frames);
  event.save(QString::fromStdString((Frames / "editor_event_ref.png").string()));

  struct Asked {
    int32_t Kind, X, Y, Current, Width;
  };
  std::vector<Asked> asked;
  int32_t answer = 0;
  bool cancel = true;
  const auto select = form.SelectValue;
  form.SelectValue = [&](int32_t kind, int32_t x, int32_t y, int32_t current, int32_t width) {
    asked.push_back({kind, x, y, current, width});
    return cancel ? current : answer;
  };
  form.PickEventSelect(edit);
  EXPECT_EQ(edit->Tag, 11);  // cancelled: unchanged
  cancel = false;
  answer = 12;
  form.PickEventOrChoice(edit);
  EXPECT_EQ(edit->Tag, 12);
  answer = 0;
  form.PickEventOrNone(edit);
  EXPECT_EQ(edit->Tag, 0);
  answer = 10;
  form.PickEvent(edit);
  EXPECT_EQ(edit->Tag, 10);
  ASSERT_EQ(asked.size(), 4u);
  const QPoint under = edit->mapToGlobal(QPoint(0, 21));
  const int32_t kinds[] = {3, 0, 2, 1}, currents[] = {11, 11, 12, 0};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(asked[i].Kind, kinds[i]);
    EXPECT_EQ(asked[i].Current, currents[i]);
    EXPECT_EQ(asked[i].X, under.x());
    EXPECT_EQ(asked[i].Y, under.y());
    EXPECT_EQ(asked[i].Width, 260);
  }
  // The button opens the picker the owner attached.
  edit->Pick = [&form](TPickEdit* e) { form.PickEventOrChoice(e); };
  answer = 21;
  QTest::mouseClick(edit->Button, Qt::LeftButton);
  EXPECT_EQ(edit->Tag, 21);
  form.SelectValue = select;
  delete edit;
}

TEST_F(PickersWindow, PassabilityCommandRecomputesTheWholeMap) {
  TGameEdit& form = *form_;
  ASSERT_NE(form.MiCalkMove, nullptr);
  TMapState& map = form.Scene->Map();
  const int32_t n = Land_MapSide(map);
  for (int32_t x = 0; x <= n; ++x)
    for (int32_t z = 0; z <= n; ++z) map.MapVertices(x, z).MoveCost = map.MapVertices(x, z).PassabilityCopy = 77;
  form.MiCalkMove->trigger();
  // Every vertex holds the cost of its ground as it now stands, and its passability follows.
  int64_t costly = 0, passable = 0, stale = 0;
  for (int32_t x = 0; x <= n; ++x)
    for (int32_t z = 0; z <= n; ++z) {
      TMapVertex& v = map.MapVertices(x, z);
      const uint8_t cost = v.MoveCost;
      Land_CalkMoveCost(map, x, z);
      ASSERT_EQ(+v.MoveCost, +cost) << x << " " << z;
      costly += cost != 77;
      passable += v.PassabilityCopy > 0 && v.PassabilityCopy != 77;
      stale += v.PassabilityCopy == 77 && cost != 77;
    }
  EXPECT_GT(costly, int64_t(n) * n / 2);
  EXPECT_GT(passable, int64_t(n) * n / 4);
  EXPECT_EQ(stale, 0);
  window_test::WriteFrame(form, Frames, "editor_passability");
}

TEST_F(PickersWindow, MapPicturesFromTheRenderer) {
  TGameEdit& form = *form_;
  const TMapPipe& pipe = form.Scene->Pipe;
  const TVec3 pos = pipe.MapCameraPos;
  const float distance = pipe.MapCameraDistance, pitch = pipe.MapCameraPitch;
  const QImage picture = form.MinimapBitmapOf(false, 300);
  ASSERT_EQ(picture.size(), QSize(300, 300));
  // The camera is the view's again, and the picture shows the map, not one colour.
  EXPECT_EQ(pipe.MapCameraPos.x, pos.x);
  EXPECT_EQ(pipe.MapCameraPos.z, pos.z);
  EXPECT_EQ(pipe.MapCameraDistance, distance);
  EXPECT_EQ(pipe.MapCameraPitch, pitch);
  std::set<QRgb> colours;
  for (int y = 0; y < 300; y += 7)
    for (int x = 0; x < 300; x += 7) colours.insert(picture.pixel(x, y));
  EXPECT_GT(colours.size(), 20u);
  fs::create_directories(Frames);
  picture.save(QString::fromStdString((Frames / "editor_map_image.png").string()));

  // The map image goes beside the scenario, named after it.
  const std::string file = form.CurrentFile;
  const fs::path folder = fs::current_path() / "editor_pickers" / "maps.v2";
  fs::create_directories(folder);
  fs::remove(folder / "castle.Bmp");
  form.CurrentFile = (folder / "castle.Zvl").string();
  std::vector<std::string> errors;
  form.ShowError = [&](const QString& text) { errors.push_back(text.toStdString()); };
  EXPECT_TRUE(form.MiSaveImageClick());
  const QImage saved(QString::fromStdString((folder / "castle.Bmp").string()));
  EXPECT_FALSE(saved.isNull());
  EXPECT_EQ(saved.width(), saved.height());
  EXPECT_GE(saved.width(), 850);
  EXPECT_FALSE(form.PanelProgress->isVisible());
  EXPECT_TRUE(errors.empty());
  // A folder that is not there: an error, nothing written.
  form.CurrentFile = (folder / "gone" / "castle.Zvl").string();
  EXPECT_FALSE(form.MiSaveImageClick());
  EXPECT_EQ(errors.size(), 1u);
  form.CurrentFile = file;
  form.ShowError = [](const QString&) {};
}

TEST_F(PickersWindow, ZoneBarsDragOneBorderAndTheProgressShowsTheRenderersMemory) {
  TGameEdit& form = *form_;
  ASSERT_NE(form.sPanel1, nullptr);
  ASSERT_NE(form.sPanelTex, nullptr);
  form.sGroupBoxMapGenerate->show();
  QTest::qWait(50);
  const auto before = form.Generator.Settings.ZoneWidths;
  // Splitter 2 (between shore and lowland) dragged 10 pixels to the right.
  const int x = 15 + TZoneBar::SplitterWidth + 30 + TZoneBar::SplitterWidth / 2;
  EXPECT_EQ(form.sPanel1->SplitterAt(x), 2);
  QTest::mousePress(form.sPanel1, Qt::LeftButton, {}, QPoint(x, 5));
  QMouseEvent move(QEvent::MouseMove, QPointF(x + 10, 5), form.sPanel1->mapToGlobal(QPointF(x + 10, 5)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form.sPanel1, &move);
  QTest::mouseRelease(form.sPanel1, Qt::LeftButton, {}, QPoint(x + 10, 5));
  auto expected = before;
  expected[1] += 10, expected[2] -= 10;
  EXPECT_EQ(form.Generator.Settings.ZoneWidths, expected);
  form.sGroupBoxMapGenerate->grab().save(QString::fromStdString((Frames / "editor_generator_bars.png").string()));
  form.Generator.Settings.ZoneWidths = before;
  form.sGroupBoxMapGenerate->hide();

  form.Progress_Start(2, "test");
  form.Progress_Step();
  EXPECT_TRUE(form.StatusPanels[6]->text().startsWith("Video Mem = ")) << form.StatusPanels[6]->text().toStdString();
  form.Progress_Step();
  EXPECT_FALSE(form.PanelProgress->isVisible());
}

}  // namespace
