#pragma once
// The map AI test window: the map picture on the left, the set-up, step buttons, event log and
// the two party columns on the right. A thin form over TMapAITest (the step and its loop),
// MapAIPicture (the picture) and MapAIPanels (the columns); the controls carry their component
// names as object names.
#include <QDialog>
#include <QImage>
#include <array>
#include <functional>
#include <memory>

#include "editor/AIMain_Test/MapAIPanels.h"
#include "editor/AIMain_Test/MapAIPicture.h"
#include "editor/AIMain_Test/MapAITest.h"
#include "engine/Tv6_System/IniFile.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
struct TBattleTestSetup;

// What the window needs of the main window.
struct TMapAITestContext {
  TMapAISession* Session = nullptr;
  TIniFile* Texts = nullptr;  // section "MapAITest"; none: the built captions
  // The main window's minimap of the map's inner area at side s; empty: a black picture.
  std::function<TMapAIPicture(int32_t side)> Minimap;
  // The battle buttons fill Setup's two sides, then ShowBattleTest opens the battle test over
  // this window (the battle test window's own opening; empty: nothing opens).
  TBattleTestSetup* Setup = nullptr;
  std::function<void()> ShowBattleTest;
  // Picture sheets: unit portraits and item pictures (25-pixel cells), the lists' army states
  // (columns) by group (rows) and building groups by row (16-pixel cells, the event editor's
  // sheets). An empty sheet draws its cells plain.
  QImage UnitSheet, ItemSheet, ArmyIconSheet, BuildingIconSheet;
  int32_t ScreenHeight = 0;  // 0: the screen's
};

class TTestAImap : public QDialog {
 public:
  TTestAImap(TMapAITestContext context);
  ~TTestAImap() override;

  TMapAITestContext Context;
  std::unique_ptr<TMapAITest> Test;
  int32_t S = 850;  // side of the map picture

  // Handlers.
  void ComboBoxArmyChange();
  void sbTurnClick(int32_t tag);
  void sbRunClick();
  void sbStopClick(int32_t tag);
  void sbExitClick();
  void CheckBoxShowLiveClick();
  void BattleClick(int32_t tag);
  void sbMapClick();
  void sbDensityMapClick(int32_t tag);
  void ImageMapMouseMove(int32_t x, int32_t y);
  void ImageMapMouseDown(int32_t button, int32_t x, int32_t y);
  void UnitImageClick(int32_t tag);
  void LabelNinfoClick(int32_t tag);
  void LabelInfoTextClick(int32_t tag);

  void DrawMap(int32_t mode);
  void ShowArmyPanels();
  // The picture the map shows now, and the one the mode draws from.
  TMapAIPicture Image;
  TMapAIPicture MinimapPicture, TerrainPicture, DensityPicture, DistancePicture;
  int32_t MapMode = 0;
  QString MapHint;  // the hint the map shows now

  // Components.
  QLabel* ImageMap;
  QLabel* sLabelTime;
  QToolButton *sb1, *sb5, *sb60, *sb360, *sbRun, *sbPause, *sbStop, *sbExit, *sbMap, *sbShowPath1, *sbShowPath2,
      *sbDensityMap1, *sbPath1, *sbDensityMap2, *sbPath2, *sbGrid;
  QSpinBox* SpinEditRND;
  std::array<QRadioButton*, 7> HeroButtons{};  // tags 0..6
  QListWidget* ListBoxEvents;
  QCheckBox* CheckBoxShowLive;
  std::array<QComboBox*, 2> ComboBoxArmy{};
  std::array<QLabel*, 2> LabelNinfo{}, LabelSupprotValue{}, LabelGroup{}, LabelInfoMode{}, LabelInfoText{};
  std::array<QListWidget*, 2> sListBoxTarget{};
  std::array<QPushButton*, 2> BattleButton{};
  std::array<std::array<std::array<QLabel*, 6>, 3>, 2> UnitImages{};  // [side][x - 1][y - 1]
  std::array<std::array<QLabel*, 15>, 2> SlotImages{};
  std::array<QLabel*, 8> PhaseLabels{};

 private:
  void CreateComponents();
  void FormCreate();
  QWidget* CreateArmyPanel(QWidget* parent, int32_t side);
  void ShowPicture();
  QPixmap CellPicture(const QImage& sheet, int32_t cell) const;
  void DrawUnitImage(QLabel* image, const TMapAICell& cell);
  void SetRunPosition(int32_t position);
  // The seed and hero the next rebuild takes, as the window shows them now.
  void TakeSetUp();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool panelsReady_ = false;
};

// Opens the window modally over the session and frees it when it closes.
void Show_MapAITest(const TMapAITestContext& context);
