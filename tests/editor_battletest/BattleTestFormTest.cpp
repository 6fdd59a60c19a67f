#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <memory>

#include "battle/AIChooseAction.h"
#include "battle/Simulate.h"
#include "editor/AIBattle_Test/BattleTestFiles.h"
#include "editor/AIBattle_Test/BattleTestWindow.h"
#include "gamedata/Global/TimeSource.h"
#include "tests/campaign/UnitRulesTestSupport.h"
#include "tests/editor/FormTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace form_test;
using TBattleForm = battle_test::TBattle;
using battle_test::TBattleWindowContext;
using battle_test::TCellCard;

namespace {

class BattleTestForm : public ::testing::Test, protected TUnitRulesFixture {
 protected:
  void SetUp() override {
    EnsureApplication();
    Platform_SetCodePage(CODEPAGE_UTF8);
    for (int k = 0; k < 2; ++k) {
      const int32_t type = AddType(30, 6);
      Type(type).Used = 1;
      Type(type).Name.Set(k == 0 ? "Footman" : "Guard");
    }
    BattleTest_Clear(BattleTestSetup());
    // The timeline's clock runs on a little at every look, so animations end.
    TimeSource = [](bool) {
      static uint32_t now = 0;
      return now += 40;
    };
    Context.Test.UnitRules = &UnitRules;
    Context.ProgramFolder = Folder.Path().string() + "/";
    Context.IconSheet = QImage(BattleIconColumns * 16, BattleIconRows * 16, QImage::Format_ARGB32);
    Context.IconSheet.fill(QColor(90, 60, 30));
    Context.ShowMessage = [this](const QString& text, bool) { Messages.push_back(text); };
    Context.Beep = [] {};
  }
  void TearDown() override { TimeSource_Reset(); }

  // The window's own texts stay Russian here (Context.English is false): its captions come from the
  // Russian texts file, so that the window and its frames speak one language.
  static TIniFile& RussianTexts() {
    static TIniFile texts;
    static const bool loaded = texts.Load(TV_SOURCE_DIR "/data/Config/Rus/RavOzavText.Rus");
    EXPECT_TRUE(loaded);
    return texts;
  }
  static TCellCard& Card(TBattleForm& form, int32_t x, int32_t y) {
    return *form.CellPanel[size_t(x + 3)][size_t(y - 1)];
  }
  static void Click(TBattleForm& form, int32_t x, int32_t y, QPoint at = {75, 30}) {
    QTest::mouseClick(&Card(form, x, y), Qt::LeftButton, {}, at);
  }

  // Battle mode at speed 0 with both sides by hand: every turn waits for its decision.
  static void RunByHand(TBattleForm& form) {
    form.sbBattle->click();
    while (form.sbSpeed->Position() != 0) form.sbSpeed->click();
    while (form.sbAILevel1->Position() != 4) form.sbAILevel1->click();
    while (form.sbAILevel2->Position() != 4) form.sbAILevel2->click();
    form.sbRun->click();
    QApplication::processEvents();
  }

  TTestFolder Folder{"battletest"};
  TBattleWindowContext Context;
  std::vector<QString> Messages;
};

TEST_F(BattleTestForm, PlaceByClicksThenFightToTheEnd) {
  TBattleForm form(nullptr, RussianTexts(), Context);
  form.show();
  EXPECT_TRUE(form.windowTitle().endsWith(QString::fromUtf8("Режим расставновки")));
  ASSERT_EQ(form.ListBoxUnit->count(), 2);
  EXPECT_FALSE(form.sbBattle->isEnabled());

  // Five units a side: side 1 by its rows, side 2 by its rows.
  form.ListBoxUnit->setCurrentRow(0);
  for (int32_t y = 1; y <= 5; ++y) Click(form, -1, y);
  EXPECT_FALSE(form.sbBattle->isEnabled());
  form.ListBoxUnit->setCurrentRow(1);
  for (int32_t y = 1; y <= 5; ++y) Click(form, 1, y);
  EXPECT_EQ(+form.Test.Setup.Side1.LiveCount, 5);
  EXPECT_EQ(+form.Test.Setup.Side2.LiveCount, 5);
  EXPECT_TRUE(form.sbBattle->isEnabled());
  EXPECT_EQ(Card(form, -1, 2).CellText[0]->text(), QString("-1.2 +2 Footman"));
  EXPECT_EQ(Card(form, 1, 5).CellText[0]->text(), QString("1.5 -5 Guard"));
  EXPECT_TRUE(Card(form, -1, 2).CellValue[0]->text().startsWith("Exp: <"));
  EXPECT_FALSE(Card(form, 0, 3).CellText[0]->isVisible());
  EXPECT_NE(form.LabelStrength1->text(), QString("0"));

  // A click on the level icon's right half raises the level; elsewhere on a card removes the unit.
  Click(form, -1, 3, {50, 100});
  EXPECT_EQ(+form.Test.Setup.Side1.Units[2].ExperienceLevel, 1);
  Click(form, -1, 5);
  EXPECT_EQ(+form.Test.Setup.Side1.LiveCount, 4);
  form.ListBoxUnit->setCurrentRow(0);
  Click(form, -1, 5);
  EXPECT_EQ(+form.Test.Setup.Side1.LiveCount, 5);
  SaveFrame(form, "editor_battletest_placing.png");

  // Battle mode: no turn until run is on; at speed 0 the battle runs through to the result box.
  form.sbBattle->click();
  EXPECT_TRUE(form.Test.BattleMode);
  EXPECT_TRUE(form.windowTitle().contains(QString::fromUtf8("Режим боя ")));
  EXPECT_FALSE(form.sbNew->isEnabled());
  EXPECT_TRUE(form.sbEditor->isEnabled());
  QApplication::processEvents();
  EXPECT_EQ(form.Test.TestBattle->Round, 0);
  // The sides as the switch prepared them, with the AI of level switch 0, for the headless run.
  auto sides = std::make_unique<TBattleSides>();
  (*sides)[0] = form.Test.Setup.Side1;
  (*sides)[1] = form.Test.Setup.Side2;
  BattleTest_ApplyAILevel((*sides)[0], 1, 0);
  BattleTest_ApplyAILevel((*sides)[1], 2, 0);
  while (form.sbSpeed->Position() != 0) form.sbSpeed->click();
  form.sbRun->click();
  for (int i = 0; i < 6000 && Messages.empty(); ++i) QTest::qWait(5);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_TRUE(Messages[0].startsWith(QString::fromUtf8("Битва завершена\n")));
  EXPECT_TRUE(form.Test.TestBattle->Ended);
  SaveFrame(form, "editor_battletest_battle.png");

  // The window's battle is the headless model's battle of the same sides.
  auto headless = std::make_unique<TBattleState>();
  ::TBattle battle{*headless, UnitRules, form.Test.Rules, form.Test.SiegeInfo, form.Test.Hooks};
  TBattleSimContext simulation;
  simulation.Decide = AI_ChooseAction;
  Battle_Simulate(battle, (*sides)[0], (*sides)[1], 1, 1, 2, simulation);
  auto results = std::make_unique<std::array<TBattleArmy, 2>>();
  Battle_CalkResults(battle, (*results)[0], (*results)[1], false);
  EXPECT_TRUE(headless->Sides == form.Test.TestBattle->Sides);
  EXPECT_EQ(std::memcmp(results.get(), form.Test.BattleTestResults.get(), sizeof *results), 0);

  // Back to placement: the set-up buttons again, the battle button whatever the counts.
  form.sbEditor->click();
  EXPECT_FALSE(form.Test.BattleMode);
  EXPECT_TRUE(form.sbNew->isEnabled());
  EXPECT_TRUE(form.sbBattle->isEnabled());
  EXPECT_TRUE(form.windowTitle().endsWith(QString::fromUtf8("Режим расставновки")));
}

TEST_F(BattleTestForm, SpeedTwoWaitsForRunAfterEveryDecision) {
  TBattleForm form(nullptr, RussianTexts(), Context);
  form.ListBoxUnit->setCurrentRow(0);
  form.sbSetArmyDown->click();
  form.sbSetArmyUp->click();
  EXPECT_EQ(+form.Test.Setup.Side1.LiveCount, 5);
  ASSERT_TRUE(form.sbBattle->isEnabled());
  form.sbBattle->click();
  form.sbRun->click();  // speed 2: one decision, then the run switch is off again
  QApplication::processEvents();
  EXPECT_EQ(form.sbRun->Position(), 0);
  EXPECT_TRUE(form.sbRepeat->isEnabled());
  EXPECT_TRUE(form.windowTitle().contains(QString::fromUtf8("активный юнит: #")));
  EXPECT_GT(form.sListBoxAction->count(), 0);
  // Escape ends the loop and closes the window without the result box.
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_TRUE(form.Test.StopRequest);
  EXPECT_TRUE(Messages.empty());
}

TEST_F(BattleTestForm, NewSaveOpenAndTheWeaponMenu) {
  TBattleForm form(nullptr, RussianTexts(), Context);
  form.ListBoxUnit->setCurrentRow(1);
  form.sbSetArmyDown->click();
  form.ListBoxUnit->setCurrentRow(0);
  Click(form, 2, 3);
  EXPECT_TRUE(form.sbBattle->isEnabled());
  const QString layout = QString::fromStdString(Folder.File("t.bsd"));
  form.sbSaveClick(layout);
  form.sbNew->click();
  EXPECT_FALSE(form.sbBattle->isEnabled());
  EXPECT_EQ(+form.Test.Setup.Side1.LiveCount, 0);
  EXPECT_FALSE(Card(form, -1, 1).CellText[0]->isVisible());
  form.sbOpenClick(layout);
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(+form.Test.Setup.Side1.LiveCount, 5);
  EXPECT_EQ(+form.Test.Setup.Side2.LiveCount, 1);
  EXPECT_TRUE(form.sbBattle->isEnabled());
  EXPECT_EQ(Card(form, 2, 3).CellText[0]->text(), QString("2.3 -1 Footman"));
  // A click on the weapon icon pops the weapon menu up for that unit; its entry re-arms it.
  Click(form, 2, 3, {8, 56});
  EXPECT_EQ(form.Test.SelSide, 2);
  EXPECT_EQ(form.Test.SelUnit, 1);
  // Only the entries it can wield, each with its weapon choice: the melee codes 1..20.
  ASSERT_GE(form.PopupMenuWeapon->actions().size(), 1);
  for (QAction* a : form.PopupMenuWeapon->actions()) {
    EXPECT_GE(a->property("Tag").toInt(), 1) << a->objectName().toStdString();
    EXPECT_LE(a->property("Tag").toInt(), 20) << a->objectName().toStdString();
  }
  QAction* sword = form.PopupMenuWeapon->actions().back();
  form.PopupMenuWeapon->hide();
  sword->trigger();
  EXPECT_EQ(+form.Test.Setup.CellWeapon[size_t((2 + 3) * 6 + 2)], sword->property("Tag").toInt());
}

TEST_F(BattleTestForm, AManualSideWaitsForTheActionListOrAClick) {
  TBattleForm form(nullptr, RussianTexts(), Context);
  form.ListBoxUnit->setCurrentRow(0);
  form.sbSetArmyDown->click();
  form.sbSetArmyUp->click();
  RunByHand(form);
  ASSERT_EQ(form.Test.Phase(), TBattleRunPhase::WaitManual);
  EXPECT_EQ(form.sbRun->Position(), 0);
  const TBattleTurn first = form.Test.Turn;
  ASSERT_GT(form.sListBoxAction->count(), 2);
  EXPECT_EQ(form.sListBoxAction->item(form.Actions.SpellRowsEnd)->text(), QString::fromUtf8("Ждать"));
  // A click on an empty cell far away decides nothing.
  Click(form, 0, 6);
  EXPECT_EQ(form.Test.Phase(), TBattleRunPhase::WaitManual);
  // "Ждать" decides: the unit waits and the next unit's turn comes.
  QListWidgetItem* wait = form.sListBoxAction->item(form.Actions.SpellRowsEnd);
  QTest::mouseClick(form.sListBoxAction->viewport(), Qt::LeftButton, {},
                    form.sListBoxAction->visualItemRect(wait).center());
  const auto sameUnit = [&] {
    return form.Test.Turn.Side == first.Side && form.Test.Turn.Unit == first.Unit;
  };
  for (int i = 0; i < 400 && (sameUnit() || form.Test.Phase() != TBattleRunPhase::WaitManual); ++i)
    QTest::qWait(5);
  EXPECT_FALSE(sameUnit());
  EXPECT_EQ(form.Test.Phase(), TBattleRunPhase::WaitManual);
}

TEST_F(BattleTestForm, EveryTextComesFromItsSectionAndFitsInBothLanguages) {
  for (const bool english : {true, false}) {
    SCOPED_TRACE(english ? "English" : "Russian");
    TIniFile texts;
    ASSERT_TRUE(texts.Load(english ? TV_SOURCE_DIR "/data/Config/Eng/RavOzavText.Eng"
                                   : TV_SOURCE_DIR "/data/Config/Rus/RavOzavText.Rus"));
    Context.English = english;
    TBattleForm form(nullptr, texts, Context);
    EXPECT_TRUE(form.windowTitle().endsWith(english ? QString("Placement mode")
                                                    : QString::fromUtf8("Режим расставновки")));
    form.show();
    form.ListBoxUnit->setCurrentRow(0);
    form.sbSetArmyDown->click();
    form.sbSetArmyUp->click();
    if (!english) SaveFrame(form, "editor_battletest_placing_rus.png");
    ASSERT_TRUE(texts.SelectSection("BattleTest"));
    for (QWidget* w : form.findChildren<QWidget*>()) {
      const std::string name = w->objectName().toStdString();
      auto* button = dynamic_cast<battle_test::TSwitchButton*>(w);
      auto* label = qobject_cast<QLabel*>(w);
      if (name.empty() || (!button && !label) || w->parentWidget() == nullptr) continue;
      if (button) {
        EXPECT_TRUE(texts.KeyExists(name)) << name;
        const int32_t position = button->Position();
        button->SetPosition(9);  // the widest caption: the last position's number
        EXPECT_LE(button->sizeHint().width(), button->width())
            << name << ": " << button->text().toStdString();
        button->SetPosition(position);
        // The buttons stand in the field's corners, clear of every card.
        for (const auto& column : form.CellPanel)
          for (const TCellCard* card : column)
            if (card)
              EXPECT_FALSE(
                  card->geometry().translated(card->parentWidget()->pos()).intersects(button->geometry()))
                  << name << " over card " << card->CellX << "." << card->CellY;
      } else if (name.find("Caption") != std::string::npos) {
        EXPECT_TRUE(texts.KeyExists(name)) << name;
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), 68) << name;
      }
    }
    for (QComboBox* box : {form.ComboBoxType, form.ComboBoxArenaRelief, form.ComboBoxTime})
      for (int i = 0; i < box->count(); ++i)
        EXPECT_LT(box->fontMetrics().horizontalAdvance(box->itemText(i)), box->width() - 16)
            << box->itemText(i).toStdString();
    if (!english) continue;
    // A turn by hand: the title and the action list in the window's language.
    RunByHand(form);
    ASSERT_EQ(form.Test.Phase(), TBattleRunPhase::WaitManual);
    EXPECT_TRUE(form.windowTitle().startsWith("Thornvale: battle test - Battle mode Turn: "));
    EXPECT_EQ(form.sListBoxAction->item(form.Actions.SpellRowsEnd)->text(), QString("Wait"));
    SaveFrame(form, "editor_battletest_manual.png");
  }
}

}  // namespace
