// The battle test in battle mode: what the loop shows, the action list, the manual clicks on the
// field, the previews and the cursors.
#include <QLabel>
#include <QListWidget>
#include <cmath>

#include "battle/Hits.h"
#include "editor/AIBattle_Test/BattleTestWindow.h"

namespace battle_test {

namespace {

// Hooks the battle loop's view callbacks up to the window's widgets and turns manual input into
// turn decisions. The loop reports through these callbacks, which set the labels, the action list
// and the cards. List clicks, previews and cursor choice all work from Test.Turn and the state in
// Test.TestBattle. BuildActionList has to fill Actions before a list click is resolved against it,
// and a click that leaves the turn decided steps the loop at once.
QString FromWide(const std::u16string& text) {
  return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

}  // namespace

// The callbacks capture the bare window pointer. Test is a member of that same window, so they
// stay valid where they are stored, but a copy of View kept longer than the window would dangle.
// Widgets are looked up when a callback runs, not here.
void TBattle::ConnectView() {
  TBattleRunView& v = Test.View;
  v.SetTitle = [this](const std::string& title) { setWindowTitle(QString::fromStdString(title)); };
  v.ClearHints = [this] {
    for (auto& row : CellPanel)
      for (TCellCard* card : row)
        if (card) card->setToolTip({});
  };
  v.BuildActionList = [this] { BuildActionList(); };
  v.DrawField = [this](int32_t x, int32_t y, int32_t targetUnit, int32_t targetSide, int32_t unit,
                       int32_t side) { DrawField(x, y, targetUnit, targetSide, unit, side); };
  v.PointAtCell = [this](int32_t x, int32_t y) { PointAtCell(x, y); };
  v.SetRunSwitch = [this](int32_t position) { sbRun->SetPosition(position); };
  v.EnableStepButtons = [this](bool enabled) {
    for (TSwitchButton* b : {sbRepeat, sbBegin, sbEnd}) b->setEnabled(enabled);
  };
  v.ShowLosses = [this] {
    const TBattleState& s = *Test.TestBattle;
    LabelLostHit1->setText(QString::number(s.Sides[0].DamageTaken));
    LabelLostHit2->setText(QString::number(s.Sides[1].DamageTaken));
  };
  v.ShowEnd = [this] {
    const TBattleState& s = *Test.TestBattle;
    LabelStrength1->setText(QString::number(s.Sides[0].Strength));
    LabelStrength2->setText(QString::number(s.Sides[1].Strength));
    LabelLostHit1->setText(QString::number(s.Sides[0].DamageTaken));
    LabelLostHit2->setText(QString::number(s.Sides[1].DamageTaken));
    const std::array<TBattleArmy, 2>& r = *Test.BattleTestResults;
    QLabel* const base[2] = {LabelExpirience1base, LabelExpirience2base};
    QLabel* const coefficient[2] = {LabelExpirience1k, LabelExpirience2k};
    QLabel* const experience[2] = {LabelExpirience1, LabelExpirience2};
    for (size_t k = 0; k < 2; ++k) {
      base[k]->setText(QString::number(std::lrint(r[k].ExpFactor)));
      // The scale is shown as a percentage: 1.25 becomes 125%. Rounding to nearest keeps a product
      // just below a whole number from losing a percent.
      coefficient[k]->setText(QString::number(std::lrint(r[k].ExpScale * 100)) + "%");
      experience[k]->setText(QString::number(r[k].ExpTotal));
    }
  };
  v.ShowResult = [this](const std::string& text) { ShowMessage(QString::fromStdString(text), false); };
}

void TBattle::BuildActionList() {
  Actions =
      BattleTestManual_ActionList(*Context.Test.UnitRules, *Test.TestBattle, Test.Turn, Context.English);
  // addItem appends, so the old rows go first; the selection can only be set once the new rows
  // exist.
  sListBoxAction->clear();
  sListBoxAction->setToolTip(FromWide(Actions.Hint));
  for (const std::u16string& row : Actions.Rows) sListBoxAction->addItem(FromWide(row));
  sListBoxAction->setCurrentRow(Actions.Selected);
  Test.ActionRow = Actions.Selected;
}

void TBattle::sListBoxActionClick(int32_t row) {
  if (!Test.BattleMode) return;
  Test.ActionRow = row;
  ::TBattle battle = Test.Battle();
  const TBattleListClick click = BattleTestManual_ListClick(battle, Actions, row, Test.Turn, Test.Decided);
  sListBoxAction->setToolTip(FromWide(click.Hint));
  // Row 0 is outside the field's rows 1 to 6, so no cell or target is named and only the acting
  // unit and side are passed.
  if (click.SpellTargets) DrawField(0, 0, 0, 0, Test.Turn.Unit, Test.Turn.Side);
  // Stays last, because stepping the loop can call BuildActionList, which replaces Actions and the
  // rows just clicked.
  if (Test.Decided) StepLoop();
}

void TBattle::ShowPreview(TCellCard& card, int32_t x, int32_t y) {
  TBattleState& state = *Test.TestBattle;
  const uint8_t a = CellMap_GetByte(state.ActionMap, Cell_Make(x, y));
  const TCell goal = Cell_Make(Test.Turn.GoalX, Test.Turn.GoalY);
  // A preview needs a goal cell marked mPoint and a pointed-at cell with some other non-zero
  // action.
  if (CellMap_GetByte(state.ActionMap, goal) != mPoint || a == 0 || a == mPoint) return;
  const int32_t entry = CellMap_Get(state.Occupancy, Cell_Make(x, y));
  // The sign of the entry gives the side and its magnitude the unit: 5 is unit 5 of side 1, -3 is
  // unit 3 of side 2. An empty cell gives unit 0, which the range check below rejects.
  const int32_t side = entry < 1 ? 2 : 1;
  const int32_t unit = entry < 0 ? -entry : entry;
  if (unit < 1 || unit > BattleUnitsPerSide) return;
  ::TBattle battle = Test.Battle();
  TUnitChange preview{};
  // Param1 of 0 previews an attack; any other value is handed to the cast preview. If neither can
  // be made, the earlier tooltip and Test.Preview stay.
  const bool made = Test.Turn.Param1 == 0 ? Battle_CalkAttackPreview(battle, Test.Turn.Side, Test.Turn.Unit,
                                                                     side, unit, goal, preview)
                                          : Battle_CalkCastPreview(battle, Test.Turn.Side, Test.Turn.Unit,
                                                                   side, unit, Test.Turn.Param1, preview);
  if (!made) return;
  Test.Preview = preview;
  card.setToolTip(QString::fromStdString(BattleTest_PreviewText(preview, Context.English)));
}

void TBattle::PanelInfoSetCursor(TCellCard& card, int32_t X, int32_t Y) {
  int32_t number = 100;
  if (Test.BattleMode)
    number = BattleTestManual_Cursor(*Test.TestBattle, Context.Test.UnitRules->Rules, Test.Turn, card.CellX,
                                     card.CellY, X, Y, card.width(), card.height());
  // A negative number means the cursor stays as it is.
  if (number < 0) return;
  if (Context.Cursor)
    card.setCursor(Context.Cursor(number));
  else
    card.setCursor(number == 100   ? Qt::ArrowCursor
                   : number == 125 ? Qt::CrossCursor
                                   : Qt::PointingHandCursor);
}

}  // namespace battle_test
