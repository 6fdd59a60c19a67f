/*
 * Builds the dialog that edits one marked point and carries its values between the controls and
 * the map. LoadPoint has Point_Load fill Form, shows the panels for the point's kind and sets the
 * controls; StorePoint reads the controls back into Form and hands it to Point_Store. Form and
 * index_ live on between the two calls, so LoadPoint has to come first. The light colour is kept
 * as a property of its button, and the start class in Form itself.
 */
#include "editor/Edit_Point/EditPoint.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/Edit_Story/DialogParts.h"
#include "editor/Option/FormTexts.h"
#include "platform/System/CodePage.h"

using namespace dialog_parts;

namespace {

// Ordered by StartHero value. The constructor skips the 11 letters of "RadioButton" to get a
// button's first text, so "RadioButtonKnight" gives "Knight"; a name with another prefix would be
// cut in the wrong place.
const char* const HeroRadios[7] = {"RadioButtonAllHero", "RadioButtonKnight",  "RadioButtonMistic",
                                   "RadioButtonRanger",  "RadioButtonHeroine", "RadioButtonWitch",
                                   "RadioButtonBaroness"};

// The shape's design colour.
constexpr int32_t DesignColour = 0xFFFFFF;

}  // namespace

TEditPoint::TEditPoint(QWidget* parent, TMapScenario& map, TIniFile& texts, TEditPointContext context)
    : QDialog(parent), map_(map), context_(std::move(context)) {
  setObjectName("EditPoint");
  // ShowError and PickColour are called without a check, so an empty one gets a default here.
  // SetModified and UpdateObject may stay empty, as StorePoint tests them before the call.
  if (!context_.ShowError)
    context_.ShowError = [this](const QString& text) { QMessageBox::critical(this, windowTitle(), text); };
  if (!context_.PickColour)
    context_.PickColour = [this](int32_t& colour) {
      const QColor chosen =
          QColorDialog::getColor(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF), this);
      // A cancelled colour dialog returns an invalid colour; leaving here keeps the caller's value
      // unchanged.
      if (!chosen.isValid()) return false;
      // Red sits in the lowest byte: red 255, green 128, blue 0 gives 0x0080FF. ShowColour and the
      // dialog's starting colour unpack it in the same order.
      colour = chosen.red() | chosen.green() << 8 | chosen.blue() << 16;
      return true;
    };
  auto* outer = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  EditName = Make<QLineEdit>(this, "EditName");
  LabelN = Make<QLabel>(this, "LabelN");
  top->addWidget(EditName, 1);
  top->addWidget(LabelN);
  outer->addLayout(top);

  PanelStartHero = Make<QWidget>(this, "PanelStartHero");
  auto* heroes = new QVBoxLayout(PanelStartHero);
  // clicked is emitted by a click, not by setChecked, so LoadPoint can check a button without
  // changing Form.StartHero. A stored class 9 matches no button and is saved as 9 again unless the
  // user clicks one.
  for (int v = 0; v < 7; ++v) {
    RadioButtonHero[v] = Make<QRadioButton>(PanelStartHero, HeroRadios[v], QString(HeroRadios[v] + 11));
    heroes->addWidget(RadioButtonHero[v]);
    // A stored class without a button of its own stays until another is chosen.
    connect(RadioButtonHero[v], &QRadioButton::clicked, this, [this, v] { Form.StartHero = v; });
  }
  RadioButtonHero[1]->setChecked(true);
  // Disabled buttons cannot be clicked, but setChecked still works on them, so a point already
  // stored with class 4 is shown correctly.
  for (int v : {3, 4, 5}) RadioButtonHero[v]->setEnabled(false);
  outer->addWidget(PanelStartHero);

  GroupBoxImpassable = Make<QGroupBox>(this, "GroupBoxImpassable");
  auto* imp = new QVBoxLayout(GroupBoxImpassable);
  SpinEditRadius = Make<QSpinBox>(GroupBoxImpassable, "SpinEditRadius");
  SpinEditRadius->setRange(0, 255);  // the field's byte
  SpinEditRadius->setValue(11);
  CheckBoxStartImpassable = Make<QCheckBox>(GroupBoxImpassable, "CheckBoxStartImpassable", "StartImpassable");
  CheckBoxStartInvisible = Make<QCheckBox>(GroupBoxImpassable, "CheckBoxStartInvisible", "StartInvisible");
  for (QWidget* w :
       std::initializer_list<QWidget*>{SpinEditRadius, CheckBoxStartImpassable, CheckBoxStartInvisible})
    imp->addWidget(w);
  outer->addWidget(GroupBoxImpassable);

  GroupBoxLight = Make<QGroupBox>(this, "GroupBoxLight");
  auto* light = new QVBoxLayout(GroupBoxLight);
  ShapeColor = Make<QToolButton>(GroupBoxLight, "ShapeColor");
  ShapeColor->setFixedSize(60, 20);
  ShapeColor->setProperty("Colour", DesignColour);
  SpinEditLightRadius = Make<QSpinBox>(GroupBoxLight, "SpinEditLightRadius");
  SpinEditLightRadius->setRange(0, 99);
  SpinEditLightRadius->setValue(11);
  CheckBoxShadow = Make<QCheckBox>(GroupBoxLight, "CheckBoxShadow", "Shadow");
  CheckBoxManualLight = Make<QCheckBox>(GroupBoxLight, "CheckBoxManualLight", "ManualLight");
  CheckBoxStartLightOn = Make<QCheckBox>(GroupBoxLight, "CheckBoxStartLightOn", "StartLightOn");
  for (QWidget* w : std::initializer_list<QWidget*>{ShapeColor, SpinEditLightRadius, CheckBoxShadow,
                                                    CheckBoxManualLight, CheckBoxStartLightOn})
    light->addWidget(w);
  outer->addWidget(GroupBoxLight);

  auto* buttons = new QHBoxLayout;
  bbSave = Make<QPushButton>(this, "bbSave", QString::fromUtf8("Сохранить"));
  bbExit = Make<QPushButton>(this, "bbExit", QString::fromUtf8("Выход"));
  buttons->addStretch();
  buttons->addWidget(bbSave);
  buttons->addWidget(bbExit);
  outer->addLayout(buttons);
  // The window follows its layout's size hint, so it shrinks or grows when LoadPoint hides or
  // shows panels, and the user cannot resize it.
  outer->setSizeConstraint(QLayout::SetFixedSize);
  // A refused value leaves the dialog open with the input intact, so it can be corrected.
  connect(bbSave, &QPushButton::clicked, this, [this] {
    if (StorePoint()) accept();
  });
  connect(bbExit, &QPushButton::clicked, this, &QDialog::reject);
  connect(ShapeColor, &QToolButton::clicked, this, [this] { ShapeColorMouseDown(); });

  BaseCaption = "Point";
  if (texts.SelectSection("EditPoint")) {
    BaseCaption = Wide_ToUtf8(texts.ReadWideString("Caption", -1));
    StartCaption = Wide_ToUtf8(texts.ReadWideString("StartPoint", -1));
    ApplyFormTexts(*this, texts, TFormKind::Options);
  }
  setWindowTitle(QString::fromStdString(BaseCaption));
  ShowColour();
}

// The property holds the colour that gets stored; the style sheet only paints it. Call this after
// each change of the property, or the button shows the old colour.
void TEditPoint::ShowColour() {
  const int32_t c = ShapeColor->property("Colour").toInt();
  ShapeColor->setStyleSheet(
      QString("background-color: rgb(%1, %2, %3)").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF));
}

void TEditPoint::LoadPoint(int32_t index) {
  index_ = index;
  Form = Point_Load(map_, index, std::string());
  setWindowTitle(QString::fromStdString(Point_Caption(BaseCaption, index)));
  LabelN->setText(QString::number(Form.Uid));
  // For an invalid index Form holds just its defaults. The controls are left alone, and a later
  // StorePoint is refused by Point_Store.
  if (!Point_Valid(map_, index)) return;
  // StartCaption is UTF-8, while the names in the records are narrow text and need Narrow_ToWide.
  // That is why the caption is shown directly and not passed through Form.Name.
  EditName->setText(Form.Panel == TPointPanel::StartHero
                        ? QString::fromUtf8(StartCaption.c_str())
                        : QString::fromStdU16String(Narrow_ToWide(Form.Name)));
  EditName->setEnabled(Form.NameEnabled);
  const bool all = Form.Panel == TPointPanel::All;
  PanelStartHero->setVisible(Form.Panel == TPointPanel::StartHero || all);
  GroupBoxImpassable->setVisible(Form.Panel == TPointPanel::Impassable || all);
  GroupBoxLight->setVisible(Form.Panel == TPointPanel::Light || all);
  // Every control holds the form's value: the loaded ones or the design ones.
  if (Form.StartHero >= 0 && Form.StartHero <= 6) RadioButtonHero[Form.StartHero]->setChecked(true);
  SpinEditRadius->setValue(Form.Radius);
  CheckBoxStartImpassable->setChecked(Form.StartBlocked);
  CheckBoxStartInvisible->setChecked(Form.StartHidden);
  ShapeColor->setProperty("Colour", Form.LightColor);
  ShowColour();
  // The maximum is raised before the value is set, because a spin box clamps to its range: a
  // stored radius of 150 would otherwise show as 99 and be saved as 99.
  SpinEditLightRadius->setMaximum(std::max(99, Form.LightRadius));
  SpinEditLightRadius->setValue(Form.LightRadius);
  CheckBoxShadow->setChecked(Form.Shadows);
  CheckBoxManualLight->setChecked(Form.Manual);
  CheckBoxStartLightOn->setChecked(Form.LightOn);
}

void TEditPoint::ShapeColorMouseDown() {
  int32_t colour = ShapeColor->property("Colour").toInt();
  if (!context_.PickColour(colour)) return;
  ShapeColor->setProperty("Colour", colour);
  ShowColour();
}

// Reads the hidden controls too, which is harmless because LoadPoint gave each of them the form's
// value. The start class is not read here, since the radio buttons write it to Form when clicked.
// A start point's name box shows a caption, so its text must not reach Form.Name.
bool TEditPoint::StorePoint() {
  if (Form.Panel != TPointPanel::StartHero) Form.Name = Wide_ToNarrow(EditName->text().toStdU16String());
  Form.Radius = SpinEditRadius->value();
  Form.StartBlocked = CheckBoxStartImpassable->isChecked();
  Form.StartHidden = CheckBoxStartInvisible->isChecked();
  Form.LightColor = ShapeColor->property("Colour").toInt();
  Form.LightRadius = SpinEditLightRadius->value();
  Form.Shadows = CheckBoxShadow->isChecked();
  Form.Manual = CheckBoxManualLight->isChecked();
  Form.LightOn = CheckBoxStartLightOn->isChecked();
  std::string error;
  if (!Point_Store(Form, map_, index_, error)) {
    context_.ShowError(QString::fromStdString(error));
    return false;
  }
  // Reached only after a successful store, so the marker is refreshed from the new record and a
  // refused save does not mark the map as modified.
  if (context_.UpdateObject) context_.UpdateObject(7, index_);
  if (context_.SetModified) context_.SetModified();
  return true;
}

bool Show_EditPoint(QWidget* parent, TMapScenario& map, int32_t index, TIniFile& texts,
                    const TEditPointContext& context) {
  // An invalid index returns before a window is built, with the same result as a cancelled dialog.
  if (!Point_Valid(map, index)) return false;
  TEditPoint form(parent, map, texts, context);
  form.LoadPoint(index);
  return form.exec() == QDialog::Accepted;
}
