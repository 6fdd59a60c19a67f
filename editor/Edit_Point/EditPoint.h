#pragma once
// The point dialog: the settings of one marked point by its kind (start point, impassable area,
// light). A thin form over PointRules; the controls carry their component names.
#include <QDialog>
#include <array>
#include <functional>
#include <string>

#include "editor/Edit_Point/PointRules.h"
#include "engine/Tv6_System/IniFile.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

struct TEditPointContext {
  std::function<void()> SetModified;
  // Refreshes the point's marker in the 3D view (kind 7, the point's index).
  std::function<void(int32_t kind, int32_t index)> UpdateObject;
  // The colour dialog: true with the chosen colour, false when cancelled.
  std::function<bool(int32_t& colour)> PickColour;
  std::function<void(const QString&)> ShowError;
};

class TEditPoint : public QDialog {
 public:
  TEditPoint(QWidget* parent, TMapScenario& map, TIniFile& texts, TEditPointContext context);
  void LoadPoint(int32_t index);
  // Stores the controls into the point; false (the message shown) when a value was refused.
  bool StorePoint();
  void ShapeColorMouseDown();

  TPointForm Form;
  std::string BaseCaption, StartCaption;
  QLineEdit* EditName;
  QLabel* LabelN;
  QWidget* PanelStartHero;
  std::array<QRadioButton*, 7> RadioButtonHero{};  // by StartHero value 0..6
  QGroupBox *GroupBoxImpassable, *GroupBoxLight;
  QSpinBox *SpinEditRadius, *SpinEditLightRadius;
  QCheckBox *CheckBoxStartImpassable, *CheckBoxStartInvisible, *CheckBoxShadow, *CheckBoxManualLight,
      *CheckBoxStartLightOn;
  QToolButton* ShapeColor;
  QPushButton *bbSave, *bbExit;

 private:
  void ShowColour();
  TMapScenario& map_;
  TEditPointContext context_;
  int32_t index_ = 0;
};

// Opens the dialog on point index (1..the point count); true when it was saved.
bool Show_EditPoint(QWidget* parent, TMapScenario& map, int32_t index, TIniFile& texts,
                    const TEditPointContext& context);
