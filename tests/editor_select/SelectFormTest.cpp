/*
 * Drives the selection dialog through real mouse and key events on an offscreen Qt platform. The
 * fixture holds the tables that the context points to, and each test opens a form for kind 7
 * (items) or 4 (units) and compares the result with the value it started from. The last two tests
 * use the blocking calls, so they queue a timer that finds the open dialog and closes it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <tuple>

#include "editor/SelectList/SelectList.h"
#include "gamedata/Global/MapTables.h"
#include "gamedata/Global/RulesTables.h"

namespace {

void EnsureApplication() {
  // The final 0 keeps a platform already set in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // QApplication keeps references to argc and argv for its whole life, so they must be static.
  static int argc = 1;
  static char name[] = "editor_select_form_tests";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

class SelectForm : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    rules = std::make_unique<TRulesTables>();
    rules->ItemCount = 3;
    for (int32_t i = 1; i <= 3; ++i) {
      rules->ItemTable[i].Cost = i;  // all swords: 3, 2, 1 under the first header
      rules->ItemNames[i].Name = u"sword";
    }
    // Named characters sit at negative indexes, so -1 is a real value here and not a sign of
    // failure.
    rules->UnitTypeTable[-1].Name.Set("Ada");
    map.NamedCharacterCount = 1;
    context.Source = {&map, rules.get(), false};
  }

  // Clicks the row of the node holding value (the first such node).
  static void ClickValue(TSelectVal& form, int32_t value, bool twice = false) {
    for (QTreeWidgetItem* item : form.Items) {
      if (item->data(0, Qt::UserRole).toInt() != value) continue;
      // The row must be scrolled into view first, because its rectangle is in viewport coordinates
      // and the click lands at that point.
      form.TreeView->scrollToItem(item);
      const QPoint at = form.TreeView->visualItemRect(item).center();
      QWidget* viewport = form.TreeView->viewport();
      QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
      if (twice) {  // the second press of a double-click arrives as the double-click
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
      }
      return;
    }
    // FAIL leaves only this helper; the calling test goes on.
    FAIL() << "no row holds " << value;
  }

  std::unique_ptr<TRulesTables> rules;
  TMapScenario map;
  TSelectValContext context;
};

TEST_F(SelectForm, KeysMoveTheSelectionOnlyClicksChoose) {
  TSelectVal form(nullptr, 7, 2, context);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.TreeView->currentItem()->data(0, Qt::UserRole).toInt(), 2);  // preselected
  ClickValue(form, 1);
  std::filesystem::create_directories(TV_FRAMES_DIR);
  ASSERT_TRUE(form.grab().save(TV_FRAMES_DIR "/editor_select.png"));
  // The rows run 3, 2, 1, so two steps up from 1 reach 3. Enter then still returns 1, the value
  // last clicked, not the highlighted one.
  QTest::keyClick(form.TreeView, Qt::Key_Up);
  QTest::keyClick(form.TreeView, Qt::Key_Up);
  EXPECT_NE(form.TreeView->currentItem()->data(0, Qt::UserRole).toInt(), 1);
  QTest::keyClick(form.TreeView, Qt::Key_Return);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.Result(), 1);
}

// The unit and item rows are the main window's list cards: each row's card is asked for with its
// value, text and selection, and drawn on the row.
TEST_F(SelectForm, RowsShowTheirListCards) {
  for (const int32_t kind : {4, 7}) {
    std::vector<std::tuple<bool, int32_t, QString, bool>> asked;
    context.Card = [&](bool items, int32_t value, const QString& text, bool selected) {
      asked.emplace_back(items, value, text, selected);
      QImage card(175, 25, QImage::Format_RGB32);
      // The selected card has a colour of its own, so one pixel of the row tells which card was
      // drawn.
      card.fill(selected ? QColor(10, 200, 20) : QColor(200, 10, 20 + value % 200));
      return card;
    };
    TSelectVal form(nullptr, kind, kind == 7 ? 2 : -1, context);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.TreeView->expandAll();
    const QImage shown = form.TreeView->viewport()->grab().toImage();
    QTreeWidgetItem* current = form.TreeView->currentItem();
    ASSERT_NE(current, nullptr);
    const QRect row = form.TreeView->visualItemRect(current);
    // 30 pixels in from the left is well inside the 175 pixel wide card.
    EXPECT_EQ(shown.pixelColor(row.left() + 30, row.center().y()), QColor(10, 200, 20)) << kind;
    bool selectedAsked = false, itemsFlag = true;
    for (const auto& [items, value, text, selected] : asked) {
      itemsFlag = itemsFlag && items == (kind == 7);
      // Value and text must both match the current row, so a card asked for with another row's
      // data does not count.
      if (selected && value == current->data(0, Qt::UserRole).toInt() && text == current->text(0)) selectedAsked = true;
    }
    EXPECT_TRUE(selectedAsked) << kind;
    EXPECT_TRUE(itemsFlag) << kind;
  }
  // The callback refers to the loop's local list, which is gone by now, while context lives on in
  // the fixture.
  context.Card = {};
}

TEST_F(SelectForm, HeadersCannotBeChosenEscCancels) {
  TSelectVal form(nullptr, 7, 2, context);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ClickValue(form, SelectVal_Header);
  EXPECT_FALSE(form.bbSelect->isEnabled());
  QTest::keyClick(form.TreeView, Qt::Key_Return);
  EXPECT_TRUE(form.isVisible());  // Enter does nothing on a header
  ClickValue(form, 3);
  EXPECT_TRUE(form.bbSelect->isEnabled());
  QTest::keyClick(form.TreeView, Qt::Key_Escape);
  EXPECT_EQ(form.result(), QDialog::Rejected);
  // The click on 3 is dropped by Escape, and the starting value 2 comes back.
  EXPECT_EQ(form.Result(), 2);

  TSelectVal again(nullptr, 7, 2, context);
  again.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
  ClickValue(again, 3, true);
  EXPECT_EQ(again.result(), QDialog::Accepted);
  EXPECT_EQ(again.Result(), 3);
}

TEST_F(SelectForm, NamedCharacterKeptByOkWithoutAClick) {
  TSelectVal form(nullptr, 4, -1, context);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ASSERT_NE(form.TreeView->currentItem(), nullptr);
  EXPECT_EQ(form.TreeView->currentItem()->data(0, Qt::UserRole).toInt(), -1);
  form.bbSelect->click();
  EXPECT_EQ(form.Result(), -1);
}

TEST_F(SelectForm, ShowPlacesUnderTheCallerAndReturns) {
  context.WorkBottom = 500;
  QRect placed;
  // Show_SelectVal returns only when the dialog closes, so the timer has to be queued before the
  // call and fires while the dialog is open.
  QTimer::singleShot(0, [&placed] {
    auto* form = dynamic_cast<TSelectVal*>(QApplication::activeModalWidget());
    if (!form) return;
    placed = form->geometry();
    QTest::keyClick(form->TreeView, Qt::Key_Return);
  });
  EXPECT_EQ(Show_SelectVal(nullptr, 7, 40, 300, 200, 3, context), 3);
  // The height is 500 - 300 - 32 = 168.
  EXPECT_EQ(placed, QRect(40, 300, 200, 168));  // 32 pixels kept above the bottom
}

TEST_F(SelectForm, OpensUnderTheRowOfTheAskingButton) {
  QWidget window;
  window.setGeometry(100, 50, 400, 300);
  auto* row = new QWidget(&window);
  row->setGeometry(10, 20, 300, 25);
  auto* button = new QPushButton(row);
  button->setGeometry(175, 0, 25, 25);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The dialog is placed in screen coordinates, so the row's corner is converted to them.
  const QPoint rowLeft = row->mapToGlobal(QPoint(0, 0));
  // A bottom this far down leaves room for the full form height.
  context.WorkBottom = 2000;
  QRect placed;
  QTimer::singleShot(0, [&placed] {
    auto* form = dynamic_cast<TSelectVal*>(QApplication::activeModalWidget());
    if (!form) return;
    placed = form->geometry();
    QTest::keyClick(form->TreeView, Qt::Key_Escape);
  });
  EXPECT_EQ(Show_SelectValUnder(&window, button, 4, -1, context), -1);
  // The form lines up with the row's left edge, not the button's, and starts 25 pixels down, just
  // below the row. Its width of 200 reaches the button's right edge, 175 + 25.
  EXPECT_EQ(placed, QRect(rowLeft.x(), rowLeft.y() + 25, 200, SelectVal_FormHeight));
}

}  // namespace
