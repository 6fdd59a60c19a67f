// The main window's shared pickers under Xvfb on the sample scenario: the weapon menu prepared for
// the rules' units, the weapon pictures, the list cards, an event pick edit drawn and picked, and
// the passability command, the event icon list with the event editor's menu sheets. Frames go to
// build/test-frames/editor_cards.png, editor_event_ref.png, editor_event_menus.png and
// editor_events_tree_icons.png.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <filesystem>
#include <map>
#include <set>

#include "editor/Edit_Army/EditArmy.h"
#include "editor/Edit_Building/EditBuilding.h"
#include "editor/Edit_Events/EditEvents.h"
#include "editor/Edit_Events/RequirementRows.h"
#include "editor/Edit_Events/ResultRows.h"
#include "editor/Edit_Story/StoryRules.h"
#include "editor/RavOzav/EditorScene.h"
#include "editor/RavOzav/GameEdit.h"
#include "editor/RavOzav/ListCards.h"
#include "editor/RavOzav/Palette.h"
#include "editor/RavOzav/PickEdit.h"
#include "editor/RavOzav/ZoneBar.h"
#include "editor/SelectList/SelectList.h"
#include "gamedata/Global/RulesLoading.h"
#include "gamedata/Global/RulesTables.h"
#include "landscape/Render/WorldResources.h"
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

// The event editor's menu sheets: the clip, the menu whose rows it holds (the building groups'
// sheet adds the event points' row), its columns.
struct TMenuSheet {
  QImage TGameEdit::*Clip;
  const char* MenuKey;
  int32_t MoreRows, Columns;
};
const TMenuSheet MenuSheets[EventMenuSheetCount] = {
    {&TGameEdit::PicClipSubArmyIcon, "MenuSubArmyItem", 0, 5},
    {&TGameEdit::PicClipSubBuildingIcon, "MenuSubBuildingItem", 1, 1},
    {&TGameEdit::PicClipMath, "MenuMathItem", 0, 1},
    {&TGameEdit::PicClipArmyResult, "MenuArmyResultItem", 0, 1},
    {&TGameEdit::PicClipBuildingResult, "MenuBuildingResultItem", 0, 1},
    {&TGameEdit::PicClipLogResult, "MenuLogResultItem", 0, 1},
    {&TGameEdit::PicClipSubUnit, "MenuSubUnitItem", 0, 1},
    {&TGameEdit::PicClipHeroResult, "MenuHeroResultItem", 0, 1}};

int32_t MenuRows(TGameEdit& form, const TMenuSheet& sheet) {
  form.TextsIni.SelectSection("EditEvents");
  return form.TextsIni.ValueCount(sheet.MenuKey) + sheet.MoreRows;
}

QImage Argb(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }
QImage IconImage(const QIcon& icon) { return Argb(icon.pixmap(16, 16).toImage()); }
QImage SheetCell(const QImage& sheet, int32_t column, int32_t row) {
  return Argb(sheet.copy(column * 16, row * 16, 16, 16));
}

// The event editor's context as the main window gives it: the rules' counts and the icon list.
TEditEventsContext EventsContext(TGameEdit& form) {
  TEditEventsContext context;
  context.ItemCount = Editor_LoadedRules().ItemCount;
  context.UnitCount = Editor_LoadedRules().UnitCount;
  for (const QPixmap& icon : form.ImageListEventsIcon) context.EventIcons.push_back(QIcon(icon));
  context.ImageBases = form.EventImageBases;
  return context;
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
  // Each entry carries its weapon choice and shows that choice's picture.
  for (size_t i = 0; i < form.WeaponMenuActions.size(); ++i) {
    const QAction* a = form.WeaponMenuActions[i];
    if (a->isSeparator()) continue;
    EXPECT_EQ(a->property("Tag").toInt(), WeaponMenu_Choice(WeaponMenu_Entries[i])) << i;
    EXPECT_EQ(a->icon().pixmap(24, 24).toImage().convertToFormat(QImage::Format_RGB32),
              form.WeaponImage(true, a->property("Tag").toInt()).convertToFormat(QImage::Format_RGB32))
        << i;
  }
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
  // Each choice is drawn as itself: no two weapons share a picture. Frame: editor_weapons.png, the
  // strip three times its size in two rows.
  std::set<uint64_t> drawn;
  for (int32_t w = 1; w <= 49; ++w) {
    const QImage picture = form.WeaponImage(true, w);
    uint64_t hash = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) hash = hash * 31 + picture.pixel(x, y);
    EXPECT_TRUE(drawn.insert(hash).second) << w;
  }
  QImage frame(25 * 24, 2 * 24, QImage::Format_RGB32);
  {
    QPainter painter(&frame);
    painter.drawImage(0, 0, weapons.copy(0, 0, 25 * 24, 24));
    painter.drawImage(0, 24, weapons.copy(25 * 24, 0, 25 * 24, 24));
  }
  fs::create_directories(Frames);
  frame.scaled(frame.size() * 3).save(QString::fromStdString((Frames / "editor_weapons.png").string()));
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

// The tree picker's unit and item rows are the main window's cards: a row shows the card of its
// value. Frame: editor_select_cards.png (the unit tree and the item tree side by side).
TEST_F(PickersWindow, TreePickerRowsAreListCards) {
  TGameEdit& form = *form_;
  const TSelectValContext context = form.SelectContext(&form.Scene->Map());
  QImage frame(2 * 346, 400, QImage::Format_RGB32);
  frame.fill(Qt::white);
  QPainter painter(&frame);
  int32_t column = 0;
  for (const int32_t kind : {4, 7}) {
    TSelectVal picker(&form, kind, 0, context);
    picker.resize(346, 400);
    picker.show();
    picker.TreeView->expandAll();
    const QImage shown = picker.TreeView->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int32_t checked = 0;
    for (QTreeWidgetItem* item : picker.Items) {
      const int32_t value = item->data(0, Qt::UserRole).toInt();
      const QRect row = picker.TreeView->visualItemRect(item);
      if (value < 1 || value >= CardSpecialUnits || row.bottom() >= shown.height() || row.isEmpty() ||
          picker.TreeView->currentItem() == item)
        continue;
      const QImage card = (kind == 7 ? form.Card_DrawItem(item->text(0), value, 0)
                                     : form.Card_DrawUnit(item->text(0), value, 0))
                              .convertToFormat(QImage::Format_RGB32);
      const int32_t width = std::min(CardWidth, shown.width() - row.left());
      EXPECT_EQ(shown.copy(row.left(), row.top(), width, CardHeight), card.copy(0, 0, width, CardHeight))
          << kind << " " << value;
      if (++checked == 3) break;
    }
    EXPECT_EQ(checked, 3) << kind;
    painter.drawImage(column++ * 346, 0, picker.grab().toImage());
  }
  painter.end();
  fs::create_directories(Frames);
  frame.save(QString::fromStdString((Frames / "editor_select_cards.png").string()));
  // A heading has no icon under its text: an empty heading is its background alone.
  const QImage heading = form.Card_DrawUnit("", CardHeaderIndex, 0).convertToFormat(QImage::Format_RGB32);
  QImage plain(heading.size(), QImage::Format_RGB32);
  plain.fill(heading.pixel(0, 0));
  EXPECT_EQ(heading, plain);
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

// The program's sheets, made by the world maker, against the rules tables the editor loaded: each
// card picks the cell of its item's icon number or its unit's type index, and the cells of
// different icons differ.
TEST_F(PickersWindow, IconSheetsFitTheRulesTables) {
  TGameEdit& form = *form_;
  const TRulesTables& rules = Editor_LoadedRules();
  const int32_t side = 25;
  ASSERT_GT(rules.ItemCount, 0);
  ASSERT_GT(rules.UnitCount, 0);
  for (const QImage* sheet : {&form.ItemIconsSmallLight, &form.ItemIconsSmallDark})
    ASSERT_EQ(sheet->size(), QSize(20 * side, (rules.ItemCount / 20 + 1) * side));
  for (const QImage* sheet : {&form.UnitIconsSmallLight, &form.UnitIconsSmallDark})
    ASSERT_EQ(sheet->size(), QSize(10 * side, (rules.UnitCount / 10 + 1) * side));
  const auto cell = [side](const QImage& sheet, int32_t columns, int32_t k) {
    return sheet.copy(k % columns * side, k / columns * side, side, side);
  };
  // Every item with an icon file has an icon number inside the sheet, and its cell holds a
  // picture where the cells past the icons are bare plates.
  const int32_t itemCells = 20 * (rules.ItemCount / 20 + 1);
  const QImage bare = cell(form.ItemIconsSmallLight, 20, itemCells - 1);
  std::map<int32_t, std::string> iconOf;
  std::set<uint64_t> pictures;
  for (int32_t i = 1; i <= rules.ItemCount; ++i) {
    const int32_t image = rules.ItemTable[i].Image;
    const std::string icon = Rules_LowerBaseName(rules.ItemFiles[i].IconFileName);
    if (icon.empty()) continue;
    ASSERT_GE(image, 1) << i;
    ASSERT_LT(image, itemCells - 1) << i;
    const auto [at, added] = iconOf.emplace(image, icon);
    EXPECT_EQ(at->second, icon) << i;  // one number, one icon file
    if (added) {
      const QImage picture = cell(form.ItemIconsSmallLight, 20, image);
      EXPECT_NE(picture, bare) << i;
      uint64_t hash = 0;
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) hash = hash * 31 + picture.pixel(x, y);
      pictures.insert(hash);
    }
    if (i % 37 == 1) {
      EXPECT_EQ(form.Card_MakeItem(i).copy(0, 0, side, side), cell(form.ItemIconsSmallLight, 20, image)) << i;
      EXPECT_EQ(form.Card_DrawItem("x", i, CardSelected).copy(0, 0, side, side),
                cell(form.ItemIconsSmallDark, 20, image))
          << i;
    }
  }
  EXPECT_GT(iconOf.size(), 50u);
  EXPECT_GT(pictures.size(), iconOf.size() / 2);  // the items' own drawings, not one picture
  // Units, named characters too, pick the cell of their type index.
  for (int32_t u = -MaxUnitTypes; u <= rules.UnitCount; ++u) {
    if (u == 0 || rules.UnitTypeTable[u].Name.Get().empty()) continue;
    const int32_t type = rules.UnitTypeTable[u].TypeIndex;
    ASSERT_GE(type, 1) << u;
    ASSERT_LE(type, rules.UnitCount) << u;
    if (u < 0 || u % 11 == 1) {
      EXPECT_EQ(form.Card_MakeUnit(u, 0).copy(0, 0, side, side), cell(form.UnitIconsSmallLight, 10, type)) << u;
    }
  }
  EXPECT_NE(cell(form.UnitIconsSmallLight, 10, 1), cell(form.UnitIconsSmallLight, 10, 2));
  EXPECT_NE(cell(form.UnitIconsSmallLight, 10, 1), cell(form.UnitIconsSmallDark, 10, 1));
  // The unit groups 250..258 and the slot classes 0..5 and medals 0..5 have their cells.
  EXPECT_GE(form.PicClipMercenarySkil.width() / form.PicClipMercenarySkil.height(), 9);
  EXPECT_FALSE(Slot_StripCell(form.PicClipMercenary, 5).isNull());
  EXPECT_FALSE(Slot_StripCell(form.PicClipMedals, 5).isNull());
  // The event sheet: 12 colours by 18 modes of 16 pixels, clear round its badges; every kind
  // button's image is one of its cells.
  ASSERT_EQ(form.PicClipEventsIcon.size(), QSize(12 * 16, 18 * 16));
  EXPECT_EQ(qAlpha(form.PicClipEventsIcon.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(form.PicClipEventsIcon.pixel(8 + 67 % 12 * 16, 8 + 67 / 12 * 16)), 255);  // the mark
  const std::vector<QPixmap>& icons = form.ImageListEventsIcon;
  ASSERT_GE(icons.size(), 216u);
  for (int32_t k = 0; k <= 11; ++k)
    for (int32_t state = 0; state <= 2; ++state) EXPECT_LT(size_t(RequireKindImage(k, state)), icons.size());
  for (int32_t k = 0; k <= 13; ++k) EXPECT_LT(size_t(ResultKindImage(k, true)), icons.size());
  // The item window's large icons: 64-pixel cells by the same numbers.
  const QImage large(QString::fromStdString(form.Environment.ProgramFolder + "Editor/IconItemsLarge.Png"));
  ASSERT_EQ(large.size(), QSize(20 * 64, (rules.ItemCount / 20 + 1) * 64));
  const QImage bareLarge = large.copy(large.width() - 64, large.height() - 64, 64, 64);
  for (const auto& [image, icon] : iconOf)
    EXPECT_NE(large.copy(image % 20 * 64, image / 20 * 64, 64, 64), bareLarge) << icon;
  // The item icon picker's medium icons (32 pixels) and the army dialog's portraits (64 pixels, a
  // cell by type index, ten to a row).
  const QImage medium(QString::fromStdString(form.Environment.ProgramFolder + "Editor/IconItemsMedium.Png"));
  ASSERT_EQ(medium.size(), QSize(20 * 32, (rules.ItemCount / 20 + 1) * 32));
  const QImage bareMedium = medium.copy(medium.width() - 32, medium.height() - 32, 32, 32);
  for (const auto& [image, icon] : iconOf)
    EXPECT_NE(medium.copy(image % 20 * 32, image / 20 * 32, 32, 32), bareMedium) << icon;
  const QImage portraits(QString::fromStdString(form.Environment.ProgramFolder + "Editor/IconUnitsLarge.Png"));
  ASSERT_EQ(portraits.size(), QSize(10 * 64, (rules.UnitCount / 10 + 1) * 64));
  EXPECT_NE(portraits.copy(64, 0, 64, 64), portraits.copy(128, 0, 64, 64));
  // The coats: cells of 66 pixels, one for each of the game's coats.
  const QImage coats(QString::fromStdString(form.Environment.ProgramFolder + "Editor/IconCoats.Png"));
  ASSERT_FALSE(coats.isNull());
  EXPECT_GE((coats.width() / 66) * (coats.height() / 66), 84);
}

// The palette pages, made by the world maker: a cell for every entry of the tables behind each page,
// the ground cells following the settings' texture codes, the model cells the map models in the
// editor's numbering, and the palette showing them. Frames: editor_palette.png (the window on the
// building page) and editor_palette_pages.png (the six pages side by side).
TEST_F(PickersWindow, PaletteSheetsHaveACellForEveryEntry) {
  TGameEdit& form = *form_;
  const TWorldResources& world = form.Scene->World();
  for (const std::string& error : form.ToolErrors)
    EXPECT_EQ(error.find("the palette page stays empty"), std::string::npos) << error;
  const auto grid = [](int32_t cells) { return QSize(3 * 93, (cells + 2) / 3 * 93); };
  const std::array<QImage, 6>& sheets = form.PaletteSheets;
  ASSERT_GT(world.TreeModelCount, 0);
  ASSERT_GT(world.BuildingModelCount, 0);
  ASSERT_GT(world.ObjectModelCount, 2);
  ASSERT_EQ(sheets[0].size(), grid(24));  // 21 textures, 3 automatic texturings
  ASSERT_EQ(sheets[1].size(), grid(19));  // the relief tools down to the last level cell
  ASSERT_EQ(sheets[2].size(), grid(13 + world.TreeModelCount));
  ASSERT_EQ(sheets[3].size(), grid(world.BuildingModelCount));
  ASSERT_EQ(sheets[4].size(), grid(world.ObjectModelCount + 4));
  ASSERT_EQ(sheets[5].size(), grid(ArmyPictureCells));
  const auto cell = [](const QImage& sheet, int32_t entry) {
    return sheet.copy((entry - 1) % 3 * 93, (entry - 1) / 3 * 93, 92, 92);
  };
  const auto distinct = [&](const QImage& sheet, int32_t first, int32_t last) {
    std::set<size_t> pictures;
    for (int32_t e = first; e <= last; ++e) {
      const QImage c = cell(sheet, e).convertToFormat(QImage::Format_RGB32);
      pictures.insert(qHashBits(c.constBits(), size_t(c.sizeInBytes())));
    }
    return pictures.size();
  };
  // Ground: one code, one picture; another slot or atlas (land, mountain, both), another picture.
  const auto& codes = form.TerrainColours.Palette;
  for (size_t a = 0; a < codes.size(); ++a)
    for (size_t b = a + 1; b < codes.size(); ++b) {
      const bool same = codes[a].Slot == codes[b].Slot && codes[a].Land == codes[b].Land &&
                        codes[a].Mountain == codes[b].Mountain;
      EXPECT_EQ(cell(sheets[0], int32_t(a) + 1) == cell(sheets[0], int32_t(b) + 1), same)
          << a + 1 << " " << b + 1;
    }
  EXPECT_EQ(distinct(sheets[0], 22, 24), 3u);
  EXPECT_EQ(distinct(sheets[1], 1, 19), 19u);
  // Every tree kind and every model, every building and object model its own picture.
  EXPECT_EQ(distinct(sheets[2], 1, 13 + world.TreeModelCount), size_t(13 + world.TreeModelCount));
  EXPECT_EQ(distinct(sheets[3], 1, world.BuildingModelCount), size_t(world.BuildingModelCount));
  EXPECT_EQ(distinct(sheets[4], 1, world.ObjectModelCount + 4), size_t(world.ObjectModelCount + 4));
  // Armies: the three points, then one cell per army entry; the armies of one unit look alike,
  // those of different units of the rules differ.
  const auto& units = form.TerrainTools.ArmyPaletteUnits;
  const int32_t unitCount = Editor_LoadedRules().UnitCount;
  EXPECT_EQ(distinct(sheets[5], 1, 3), 3u);
  for (int32_t a = 1; a <= 15; ++a)
    for (int32_t b = a + 1; b <= 15; ++b) {
      if (units[size_t(a)] > unitCount || units[size_t(b)] > unitCount) continue;
      EXPECT_EQ(cell(sheets[5], a + 3) == cell(sheets[5], b + 3), units[size_t(a)] == units[size_t(b)])
          << a << " " << b;
    }

  // Each page shows its sheet: the picture's size, and its cells away from the chosen entry's frame.
  QImage pages(6 * 283, sheets[2].height(), QImage::Format_RGB32);
  pages.fill(Qt::white);
  QPainter painter(&pages);
  for (int32_t page = 1; page <= 6; ++page) {
    form.sbSelectClick(page);
    const QImage shown = form.PaletteImage->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage& sheet = sheets[size_t(page - 1)];
    ASSERT_EQ(shown.size(), sheet.size()) << page;
    const int32_t chosen = form.Tools.PaletteEntry + (page == 6 ? 3 : 0), last = sheet.height() / 93 * 3;
    const int32_t other = chosen == last ? last - 1 : last;
    EXPECT_EQ(cell(shown, other), cell(sheet, other).convertToFormat(QImage::Format_RGB32)) << page;
    painter.drawImage((page - 1) * 283, 0, shown);
  }
  painter.end();
  pages.save(QString::fromStdString((Frames / "editor_palette_pages.png").string()));
  form.sbSelectClick(4);
  form.grab().save(QString::fromStdString((Frames / "editor_palette.png").string()));
  // The scenario dialog's campaign map fills its picture.
  const QImage campaign(QString::fromStdString(form.Environment.ProgramFolder + "Editor/GlobalMap.Bmp"));
  EXPECT_EQ(campaign.size(), QSize(Story_PictureWidth, Story_PictureHeight));
}

// The road tool's button shows the road strip's tool cell while its menu is up, then the chosen
// kind's cell; the menu's kinds show theirs.
TEST_F(PickersWindow, RoadToolShowsTheRoadStrip) {
  TGameEdit& form = *form_;
  ASSERT_EQ(form.PicClipRoad.size(), QSize(5 * 24, 24));
  const auto shown = [](const QIcon& icon) { return icon.pixmap(24, 24).toImage().convertToFormat(QImage::Format_RGB32); };
  const auto cell = [&](int32_t c) { return Slot_StripCell(form.PicClipRoad, c).convertToFormat(QImage::Format_RGB32); };
  form.sbSetRoad->setChecked(true);
  form.sbSetRoadClick();
  form.PopupMenuRoad->hide();
  EXPECT_EQ(shown(form.sbSetRoad->icon()), cell(0));
  for (int32_t tag = 1; tag <= 4; ++tag) {
    QAction* item = form.PopupMenuRoad->findChild<QAction*>(QString("RMiRoad%1").arg(tag));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(shown(item->icon()), cell(tag)) << tag;
  }
  EXPECT_NE(cell(1), cell(4));
  form.findChild<QAction*>("RMiRoad3")->trigger();
  EXPECT_EQ(shown(form.sbSetRoad->icon()), cell(3));
  form.sbSetRoad->setChecked(false);
  form.sbSetRoadClick();
}

// The army, building and event windows opened from the main window show the sheets' pictures:
// cards, classes, weapons, medals, coats and the event kind buttons.
TEST_F(PickersWindow, DialogsShowTheSheets) {
  TGameEdit& form = *form_;
  TMapState& map = form.Scene->Map();
  const QImage coats(QString::fromStdString(form.Environment.ProgramFolder + "Editor/IconCoats.Png"));
  ASSERT_GE(map.MapArmyCount, 1);
  {
    TEditArmyContext context;
    context.Rules = &Editor_LoadedRules();
    context.CoatSheet = coats;
    context.Pictures = form.SlotPictures();
    context.PocketMoney = Editor_PocketMoney;
    context.PortraitSheet.load(QString::fromStdString(form.Environment.ProgramFolder + "Editor/IconUnitsLarge.Png"));
    const auto armies = map.MapArmies;
    TEditArmy army(&form, map, form.TextsIni, context);
    army.LoadArmy(1);
    army.show();
    const TMapArmy& stored = map.MapArmies[1];
    // The booty: the army's gold and what its units carry, by the strategic rules file.
    int64_t carried = 0;
    for (const TUnitSlot& slot : stored.Units)
      if (slot.UnitType != 0) carried += int64_t(Editor_PocketMoney(slot.UnitType)) * slot.UnitCount;
    EXPECT_GT(carried, 0);
    // The leader's portrait: its type index's cell of the large portraits.
    const int32_t leader = Editor_LoadedRules().UnitTypeTable[stored.Units[0].UnitType].TypeIndex;
    EXPECT_EQ(army.ImageArmyHero->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
              context.PortraitSheet.copy(leader % 10 * 64, leader / 10 * 64, 64, 64).convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(army.LabelBootyValue->text().toLongLong(), int64_t(stored.Gold) + carried);
    EXPECT_TRUE(army.ImageCoat->text().isEmpty());
    EXPECT_FALSE(army.ImageCoat->icon().isNull());
    for (int32_t s = 0; s < 7; ++s) {
      const THeroSlotControls& c = army.Slots[size_t(s)];
      if (stored.Units[s].UnitType == 0) continue;
      EXPECT_FALSE(c.Unit->pixmap().isNull()) << s;
      EXPECT_FALSE(c.Class->icon().isNull()) << s;
      EXPECT_TRUE(c.Class->text().isEmpty()) << s;
      if (stored.Units[s].WeaponChoice != 0) {
        EXPECT_FALSE(c.Weapon->icon().isNull()) << s;
      }
    }
    EXPECT_FALSE(army.ImageItem[0]->icon().isNull());
    army.grab().save(QString::fromStdString((Frames / "editor_army_icons.png").string()));
    map.MapArmies = armies;
  }
  if (map.MapBuildingCount >= 1) {
    TEditBuildingContext context;
    context.Rules = &Editor_LoadedRules();
    context.CoatSheet = coats;
    context.Pictures = form.SlotPictures();
    context.BuildingSheet = form.PaletteSheets[3];
    for (const TModelRange& range : form.Scene->World().BuildingModelRanges) {
      context.CategoryModels.push_back(range.Count);
      context.CategoryFirstCell.push_back(range.First);
    }
    TEditBuilding building(&form, map, form.TextsIni, context);
    ASSERT_TRUE(building.LoadBuilding(1));
    building.show();
    // The model picture is the building's cell of the building palette, not its number.
    const TMapBuilding& shown = map.MapBuildings[1];
    const int32_t cell = context.CategoryFirstCell[size_t(shown.Category)] + shown.Model - 1;
    EXPECT_TRUE(building.ImageBuilding->text().isEmpty());
    EXPECT_EQ(building.ImageBuilding->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
              form.PaletteSheets[3]
                  .copy(cell % 3 * 93, cell / 3 * 93, 92, 92)
                  .convertToFormat(QImage::Format_RGB32));
    EXPECT_FALSE(building.ImageCoat->icon().isNull());
    EXPECT_FALSE(building.ImageItem[0]->icon().isNull());
    // The recruit rows' modes are the recruit sheet's cells: set and clear offers differ.
    int32_t filled = 0;
    for (int32_t r = 1; r <= 9; ++r) {
      const THireEntry& slot = shown.Hire[size_t(r) - 1];
      if (slot.UnitType == 0) continue;
      ++filled;
      for (QToolButton* mode : building.Recruit[size_t(r)].Modes) {
        EXPECT_FALSE(mode->icon().isNull()) << r;
        EXPECT_TRUE(mode->text().isEmpty()) << r;
      }
      const QImage hero = building.Recruit[size_t(r)].Modes[1]->icon().pixmap(24, 24).toImage();
      EXPECT_EQ(hero.convertToFormat(QImage::Format_RGB32),
                Slot_StripCell(form.PicClipRecruit, slot.HeroMayHire ? 4 : 5).convertToFormat(QImage::Format_RGB32))
          << r;
    }
    EXPECT_GT(filled, 0);
    building.PageControl->setCurrentIndex(1);
    building.grab().save(QString::fromStdString((Frames / "editor_building_recruits.png").string()));
    // The market test lays its goods out as item cards.
    building.PageControl->setCurrentIndex(2);
    building.sbMarketTestClick();
    const QImage market = building.MarketImage->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    const int32_t column = market.width() / 4, first = building.MarketList[0];
    const QImage card = form.Card_MakeItem(first).convertToFormat(QImage::Format_RGB32);
    for (const QPoint at : {QPoint(3, 3), QPoint(12, 12), QPoint(20, 8), QPoint(100, 20)})
      EXPECT_EQ(market.pixel(at), card.pixel(at)) << at.x() << "," << at.y();
    EXPECT_GT(column, 25);
    building.grab().save(QString::fromStdString((Frames / "editor_building_market.png").string()));
    building.sbMarketTestClick();
    building.PageControl->setCurrentIndex(0);
    building.grab().save(QString::fromStdString((Frames / "editor_building_icons.png").string()));
  }
  {
    TEditEvents events(&form, map, form.TextsIni, EventsContext(form));
    events.show();
    ASSERT_FALSE(events.RequireLines.empty());
    const QToolButton* kind = events.RequireLines[0].Kind;
    if (kind->isVisible()) {
      const int32_t image = kind->property("KindImage").toInt();
      ASSERT_GE(image, 0);
      EXPECT_EQ(kind->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
                Slot_StripCell(form.PicClipEventsIcon.copy(0, image / 12 * 16, 12 * 16, 16), image % 12)
                    .convertToFormat(QImage::Format_ARGB32));
    }
    events.grab().save(QString::fromStdString((Frames / "editor_events_icons.png").string()));
  }
}

// The event sheet the world maker draws holds every image the event tree, its pickers and the
// choice tabs name; the window's tree, the tabs and a tree picker show those cells.
// Frame: editor_events_tree_icons.png (the window, and the event picker beside it).
TEST_F(PickersWindow, EventTreeAndPickersShowTheEventSheet) {
  TGameEdit& form = *form_;
  const int32_t cells = form.EventImageBases.EventCells;
  ASSERT_EQ(cells, 12 * 18);
  ASSERT_EQ(form.PicClipEventsIcon.size(), QSize(12 * 16, 18 * 16));
  TMapState& map = form.Scene->Map();
  ASSERT_GE(map.StoryEventCount, 2);
  const auto cell = [&](int32_t image) { return SheetCell(form.PicClipEventsIcon, image % 12, image / 12); };
  for (int32_t e = 1; e <= map.StoryEventCount; ++e) {
    const int32_t image = SelectVal_EventImage(map.StoryEvents[size_t(e)]);
    EXPECT_GE(image, 0) << e;
    EXPECT_LT(image, cells) << e;
  }
  for (int32_t mode = 0; mode <= 6; ++mode)
    for (int32_t tab = 0; tab < 64; ++tab) {
      const int32_t image = Event_TabImage(mode, tab);
      EXPECT_LT(image, cells) << mode;
      EXPECT_TRUE(image >= 0 || (mode >= 2 && tab > 45)) << mode << " " << tab;
    }

  // Shown with shapes and colours across the sheet, some events nested; the sample's come back.
  struct TRestore {
    TMapState& Map;
    std::vector<TStoryEventStart> Events;
    ~TRestore() { Map.StoryEvents = Events; }
  } restore{map, map.StoryEvents};
  for (int32_t e = 1; e <= map.StoryEventCount; ++e) {
    map.StoryEvents[size_t(e)].PictureBase = e % 12;
    map.StoryEvents[size_t(e)].Mode = uint8_t(e * 5 % 18);
    map.StoryEvents[size_t(e)].Parent = uint8_t(e % 4 >= 2);
  }
  TEditEvents events(&form, map, form.TextsIni, EventsContext(form));
  events.resize(1100, 640);
  events.show();
  for (QTreeWidgetItemIterator it(events.TreeView); *it; ++it) {
    const int32_t e = (*it)->data(0, Qt::UserRole).toInt();
    EXPECT_EQ(IconImage((*it)->icon(0)), cell(SelectVal_EventImage(map.StoryEvents[size_t(e)]))) << e;
  }
  ASSERT_GT(events.TabControlResult->count(), 0);
  for (int t = 0; t < events.TabControlResult->count(); ++t)
    EXPECT_EQ(IconImage(events.TabControlResult->tabIcon(t)),
              cell(Event_TabImage(events.Form.SelectMode, t)));

  // The picker of every event draws the same cells on its white rows.
  TSelectValContext select;
  select.Source = {&map, &Editor_LoadedRules(), false};
  select.EventIcons = form.EventTreeIcons();
  TSelectVal picker(nullptr, 1, 0, select);
  picker.resize(346, 640);
  picker.show();
  picker.TreeView->expandAll();
  const QImage rows = Argb(picker.TreeView->viewport()->grab().toImage());
  int32_t compared = 0;
  for (QTreeWidgetItem* item : picker.Items) {
    const QRect row = picker.TreeView->visualItemRect(item);
    if (row.isEmpty() || row.bottom() >= rows.height()) continue;
    QImage expected(16, 16, QImage::Format_ARGB32);
    expected.fill(Qt::white);
    QPainter(&expected).drawImage(
        0, 0, cell(SelectVal_EventImage(map.StoryEvents[size_t(item->data(0, Qt::UserRole).toInt() / 10)])));
    EXPECT_EQ(rows.copy(row.left() + 2, row.top() + 1, 16, 16), expected) << item->text(0).toStdString();
    ++compared;
  }
  EXPECT_GE(compared, 2);

  const QImage window = events.grab().toImage(), list = picker.grab().toImage();
  QImage frame(window.width() + list.width() + 6, std::max(window.height(), list.height()),
               QImage::Format_RGB32);
  frame.fill(QColor(60, 60, 60));
  QPainter p(&frame);
  p.drawImage(0, 0, window);
  p.drawImage(window.width() + 6, 0, list);
  p.end();
  fs::create_directories(Frames);
  EXPECT_TRUE(frame.save(QString::fromStdString((Frames / "editor_events_tree_icons.png").string())));
}

// The event editor's menu sheets, made by the world maker: a row for every entry of the menu each
// serves, each cell a picture of its own (the army sheet's state columns too).
TEST_F(PickersWindow, EventMenuSheetsHaveACellForEveryMenuRow) {
  TGameEdit& form = *form_;
  for (const TMenuSheet& menu : MenuSheets) {
    const QImage& sheet = form.*menu.Clip;
    const int32_t rows = MenuRows(form, menu);
    ASSERT_GT(rows, 0) << menu.MenuKey;
    ASSERT_EQ(sheet.size(), QSize(menu.Columns * 16, rows * 16)) << menu.MenuKey;
    std::set<size_t> pictures;
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t c = 0; c < menu.Columns; ++c) {
        const QImage cell = SheetCell(sheet, c, r);
        int32_t opaque = 0;
        for (int y = 0; y < 16; ++y)
          for (int x = 0; x < 16; ++x) opaque += qAlpha(cell.pixel(x, y)) == 255;
        EXPECT_GT(opaque, 100) << menu.MenuKey << " row " << r << " column " << c;
        EXPECT_EQ(qAlpha(cell.pixel(0, 0)), 0) << menu.MenuKey << " row " << r;  // keyed round the badge
        pictures.insert(qHashBits(cell.constBits(), size_t(cell.sizeInBytes())));
      }
    EXPECT_EQ(pictures.size(), size_t(rows * menu.Columns)) << menu.MenuKey;
  }
}

// The event icon list: the event sheet's cells, then column 0 of every row of each menu sheet; the
// event editor's menus and row buttons show the image at their sheet's base plus their entry.
// Frame: editor_event_menus.png (the window and its menus).
TEST_F(PickersWindow, EventIconListCarriesTheMenuSheets) {
  TGameEdit& form = *form_;
  const std::vector<QPixmap>& icons = form.ImageListEventsIcon;
  const TEventImageBases& bases = form.EventImageBases;
  const int32_t starts[EventMenuSheetCount] = {bases.SubArmy,    bases.SubBuilding,    bases.Math,
                                               bases.ArmyResult, bases.BuildingResult, bases.LogResult,
                                               bases.SubUnit,    bases.HeroResult};
  int32_t next = 12 * 18;
  for (size_t s = 0; s < EventMenuSheetCount; ++s) {
    const int32_t rows = MenuRows(form, MenuSheets[s]);
    EXPECT_EQ(starts[s], next) << MenuSheets[s].MenuKey;
    for (int32_t r = 0; r < rows; ++r)
      ASSERT_EQ(Argb(icons[size_t(next + r)].toImage()), SheetCell(form.*MenuSheets[s].Clip, 0, r))
          << MenuSheets[s].MenuKey << " row " << r;
    next += rows;
  }
  EXPECT_EQ(icons.size(), size_t(next));

  TMapState& map = form.Scene->Map();
  TEditEvents events(&form, map, form.TextsIni, EventsContext(form));
  events.resize(1100, 640);
  events.show();
  // Every entry of the strip menus shows its sheet's row: the menu's base plus its Tag.
  const std::pair<QMenu*, const QImage*> menus[] = {
      {events.PopupMenuMath, &form.PicClipMath},
      {events.PopupMenuArmyResult, &form.PicClipArmyResult},
      {events.PopupMenuBuildingResult, &form.PicClipBuildingResult},
      {events.PopupMenuLogResult, &form.PicClipLogResult},
      {events.PopupMenuHeroResult, &form.PicClipHeroResult},
      {events.PopupMenuSubArmy, &form.PicClipSubArmyIcon},
      {events.PopupMenuSubBuilding, &form.PicClipSubBuildingIcon}};
  for (const auto& [menu, sheet] : menus) {
    int32_t entries = 0;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      EXPECT_EQ(IconImage(a->icon()), SheetCell(*sheet, 0, a->data().toInt()))
          << menu->objectName().toStdString() << " " << a->text().toStdString();
      ++entries;
    }
    EXPECT_GT(entries, 0) << menu->objectName().toStdString();
  }
  // The target menu: building group g (Tag g + 1), the event points after the groups, army group k
  // (Tag -(k + 1)).
  const int32_t buildingGroups = int32_t(events.Lists.BuildingListIndex.size());
  for (QAction* a : events.PopupMenuSubPoint->actions()) {
    if (a->isSeparator()) continue;
    const int32_t tag = a->data().toInt();
    const QImage expected = tag > 0    ? SheetCell(form.PicClipSubBuildingIcon, 0, tag - 1)
                            : tag == 0 ? SheetCell(form.PicClipSubBuildingIcon, 0, buildingGroups)
                                       : SheetCell(form.PicClipSubArmyIcon, 0, -tag - 1);
    EXPECT_EQ(IconImage(a->icon()), expected) << a->text().toStdString();
  }
  // A hero result row: its action button shows the action's row.
  ASSERT_GE(map.StoryEventCount, 1);
  events.LoadEvent(1);
  std::vector<TStoryResult>* results = events.CurrentResults();
  ASSERT_NE(results, nullptr);
  QImage frame;
  {
    // A new row asks for its kind: the hero; then its action: sleep.
    events.MenuChooser = [](QMenu* menu) -> QAction* {
      const int32_t tag = menu->objectName() == "PopupMenuResult" ? 13 : 3;
      for (QAction* a : menu->actions())
        if (a->isEnabled() && !a->isSeparator() && a->data().toInt() == tag) return a;
      return nullptr;
    };
    events.sbAddResult->click();
    const int32_t row = int32_t(results->size()) - 1;
    ASSERT_GE(row, 0);
    events.ResultButtonClick(row, 1);
    const QToolButton* action = events.ResultLines[size_t(row)].SB[0];
    EXPECT_EQ(action->property("KindImage").toInt(), bases.HeroResult + 3);
    EXPECT_EQ(IconImage(action->icon()), SheetCell(form.PicClipHeroResult, 0, 3));
    frame = events.grab().toImage();
    events.MenuChooser = nullptr;
    results->pop_back();
  }
  // The frame: the window, then the menus as they open.
  int32_t width = frame.width(), height = frame.height();
  std::vector<QImage> shown;
  for (QMenu* menu :
       {events.PopupMenuSubArmy, events.PopupMenuSubPoint, events.PopupMenuMath, events.PopupMenuArmyResult,
        events.PopupMenuBuildingResult, events.PopupMenuLogResult, events.PopupMenuHeroResult}) {
    menu->adjustSize();
    shown.push_back(menu->grab().toImage());
    width += shown.back().width() + 6;
    height = std::max(height, shown.back().height());
  }
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.drawImage(0, 0, frame);
  int32_t x = frame.width() + 6;
  for (const QImage& menu : shown) {
    painter.drawImage(x, 0, menu);
    x += menu.width() + 6;
  }
  painter.end();
  fs::create_directories(Frames);
  picture.save(QString::fromStdString((Frames / "editor_event_menus.png").string()));
}

// A menu sheet that is missing or not cut in event-icon cells keeps its menu's places, empty,
// so that the sheets after it keep their bases; the main window reports it and goes on.
TEST_F(PickersWindow, DamagedMenuSheetsKeepTheirPlaces) {
  TGameEdit& form = *form_;
  const QImage math = form.PicClipMath, army = form.PicClipSubArmyIcon;
  const TEventImageBases bases = form.EventImageBases;
  const size_t count = form.ImageListEventsIcon.size(), errors = form.ToolErrors.size();
  for (const QImage& damaged :
       {QImage(), QImage(16, 23, QImage::Format_ARGB32), QImage(5, 48, QImage::Format_ARGB32)}) {
    form.PicClipMath = damaged;
    form.PicClipSubArmyIcon = QImage();
    form.FillEventIconList();
    EXPECT_EQ(form.ImageListEventsIcon.size(), count);
    EXPECT_EQ(form.EventImageBases.HeroResult, bases.HeroResult);
    EXPECT_EQ(form.EventImageBases.ArmyResult, bases.ArmyResult);
    EXPECT_TRUE(form.ImageListEventsIcon[size_t(bases.Math)].isNull());
    EXPECT_TRUE(form.ImageListEventsIcon[size_t(bases.SubArmy)].isNull());
    EXPECT_FALSE(form.ImageListEventsIcon[size_t(bases.ArmyResult)].isNull());
  }
  EXPECT_EQ(form.ToolErrors.size(), errors + 2);  // the two pictures not cut in cells
  form.PicClipMath = math;
  form.PicClipSubArmyIcon = army;
  form.FillEventIconList();
  form.ToolErrors.resize(errors);
  EXPECT_FALSE(form.ImageListEventsIcon[size_t(bases.Math)].isNull());
}

}  // namespace
