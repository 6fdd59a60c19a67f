#pragma once
// The battle test window: two armies on the hex field of the battle rules, placed and equipped by
// clicks, then fought turn by turn by the battle AI or by hand. A thin form over TBattleTest (the
// work) and the card and manual-control rules; the controls carry their component names as object
// names. Its own namespace keeps its TBattle apart from the battle rules' TBattle.
#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QToolButton>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "editor/AIBattle_Test/BattleFieldView.h"
#include "editor/AIBattle_Test/BattleTest.h"
#include "editor/AIBattle_Test/BattleTestManual.h"
#include "editor/RavOzav/WeaponMenu.h"
#include "engine/Tv6_System/IniFile.h"

class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QTimer;
struct TParallelizer;

namespace battle_test {

// A skinned switch button: positions 0..count-1, a click moves to the next one (a one-position
// button is a plain button). The position shows as marks after the caption.
class TSwitchButton : public QToolButton {
 public:
  TSwitchButton(QWidget* parent, const char* name, const QString& caption, int32_t positions = 1);
  int32_t Position() const { return position_; }
  void SetPosition(int32_t position);
  void SetCaption(const QString& caption);
  std::function<void()> OnClick;  // after the position moved

 private:
  void Redraw();
  QString caption_;
  int32_t positions_, position_ = 0;
};

class TBattle;

// One cell card of the field: a gradient panel with the unit's texts, estimates, portrait and icons.
class TCellCard : public QFrame {
 public:
  TCellCard(TBattle& form, QWidget* parent, int32_t x, int32_t y);
  void Show(const TBattleCard& card, const QImage& icons, const QImage& portraits, QSize portraitCell);
  int32_t CellX, CellY;
  TBattleCard Card;
  std::array<QLabel*, 6> CellText{};
  std::array<QLabel*, 5> CellValue{};
  QLabel* CellImage = nullptr;
  QFrame* CellMarker = nullptr;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  TBattle& form_;
};

// What the window needs of the editor; the tests leave out what they do not use.
struct TBattleWindowContext {
  TBattleTestContext Test;
  std::string ProgramFolder;  // "Battles/", "Editor/" and "UnitTest.Txt" lie in it
  QImage IconSheet;           // none: "Editor/IconBattleStatus.Png" of the program folder
  QImage PortraitSheet;       // the unit portraits, cells of PortraitCell
  QSize PortraitCell{100, 76};
  std::function<void()> ShowUnits, ShowItems, ShowSpells, ShowBonuses;
  std::function<QCursor(int32_t number)> Cursor;  // none: shapes of Qt
  // Messages; none: a message box. error: the error icon.
  std::function<void(const QString& text, bool error)> ShowMessage;
  std::function<void(const std::string& line, int32_t kind)> Log;
  std::function<void()> Beep;  // the error and plain beeps; none: the application's
  TParallelizer* Workers = nullptr;
  bool MainWindowVisible = true;
  bool English = false;  // the window's own texts in English
};

class TBattle : public QDialog {
 public:
  TBattle(QWidget* parent, TIniFile& texts, TBattleWindowContext context);
  ~TBattle() override;

  TBattleWindowContext Context;
  TBattleTest Test;
  std::array<std::array<TCellCard*, 6>, 7> CellPanel{};  // [x + 3][y - 1]; null on invalid cells
  std::array<std::array<TBattleCardPos, 6>, 7> CellPos{};
  TBattleActionList Actions;
  QImage Icons;

  // Texts of the title and the boxes.
  QString TitleText, BattleText, PlacementText;

  TSwitchButton *sbNew, *sbOpen, *sbSave, *sbSetArmy, *sbTestDisposition, *sbArmy, *sbItem, *sbSpell,
      *sbBonus, *sbBattle, *sbEditor, *sbBegin, *sbRun, *sbSpeed, *sbEnd, *sbRepeat, *sbAILevel1, *sbAILevel2,
      *sbAIMode1, *sbAIMode2, *sbBattleField1, *sbBattleField2, *sbSetArmyUp, *sbSetArmyDown,
      *sbButtonRunTest;
  QComboBox *ComboBoxType, *ComboBoxArenaRelief, *ComboBoxTime;
  QListWidget *ListBoxUnit, *sListBoxAction;
  QWidget *PanelUnit, *PanelField, *PanelRes1, *PanelRes2;
  QLabel *LabelStrength1, *LabelStrength2, *LabelLostHit1, *LabelLostHit2, *LabelExpirience1,
      *LabelExpirience2, *LabelExpirience1k, *LabelExpirience2k, *LabelExpirience1base, *LabelExpirience2base;
  std::array<QFrame*, 13> InfoPanels{};  // Win, Def, Atk, Dam, ToTarget, MoveField, Spell1..7
  QMenu* PopupMenuWeapon = nullptr;
  QTimer* RunTimer = nullptr;

  // ---- the field ----
  void DrawField(int32_t x, int32_t y, int32_t targetUnit, int32_t targetSide, int32_t unit, int32_t side);
  void ShowStrengthTotals();
  void PointAtCell(int32_t x, int32_t y);
  void FillUnitList();
  // The selected row's unit type, 0 without one.
  int32_t SelectedUnitType() const;

  // ---- handlers ----
  void sbBattleClick();
  void sbEditorClick();
  void sbBeginClick();
  void sbNewClick();
  void sbOpenClick(const QString& chosen = {});
  void sbSaveClick(const QString& chosen = {});
  void sbSetArmyClick(int32_t side);
  void ppWeaponClick(int32_t weapon);
  void sbRunClick();
  void sbButtonRunTestClick();
  void PanelInfoMouseDown(TCellCard& card, Qt::MouseButton button, int32_t X, int32_t Y);
  void PanelInfoSetCursor(TCellCard& card, int32_t X, int32_t Y);
  void sListBoxActionClick(int32_t row);
  void BuildActionList();
  void SwitchesToTest();
  // Steps the battle loop; the timer calls it.
  void StepLoop();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void CreateControls(TIniFile& texts);
  void CreateCards();
  void ApplyTexts(TIniFile& texts);
  void LayOut();
  void ConnectView();
  void SetBattleButtons(bool battle);
  void ShowMessage(const QString& text, bool error);
  void Beep();
  void ShowPreview(TCellCard& card, int32_t x, int32_t y);
  void PopUpWeaponMenu(TCellCard& card);
  std::array<std::u16string, WeaponMenuEntries> weaponCaptions_;  // before the schools' preset names
  QString Tr(const char* russian, const char* english) const;
};

// The status sheet with its key colour (magenta) transparent; a null image when it cannot be read.
QImage StatusSheet_Load(const std::string& path);

// Opens the window modally; fromArmies: the map AI test built both armies into the set-up.
void Show_BattleTest(QWidget* parent, bool fromArmies, TIniFile& texts, TBattleWindowContext context);

}  // namespace battle_test
