/*
 * Builds the options dialog in code, fills it from a state struct and reads it back into one.
 * Object names tie the parts together: they are the keys of the interface texts and also the names
 * by which SetState and State find the widgets. Show_Options runs the whole cycle: build, fill,
 * show, and on OK hand the state to Options_Store. Nothing in the running editor changes before
 * OK.
 */
#include "editor/Option/Options.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

namespace {

// The parent owns the new widget and deletes it, so callers keep plain pointers.
template <class T>
T* Named(QWidget* parent, const char* name) {
  auto* widget = new T(parent);
  widget->setObjectName(name);
  return widget;
}

// The title is a built-in fallback that the interface texts may replace. The check boxes get a
// name but no text here, so their captions depend on the keys being present.
QGroupBox* Group(QWidget* parent, const char* name, const char* title,
                 std::initializer_list<const char*> boxes) {
  auto* group = Named<QGroupBox>(parent, name);
  group->setTitle(QString::fromUtf8(title));
  auto* layout = new QVBoxLayout(group);
  for (const char* box : boxes) layout->addWidget(Named<QCheckBox>(group, box));
  return group;
}

// The group must come from Group: the cast near the end relies on its layout being a QVBoxLayout.
// Rows land below the check boxes because those were added first.
QSpinBox* SpinRow(QGroupBox* group, const char* name, const char* labelName, int lo, int hi) {
  auto* row = new QHBoxLayout();
  auto* label = Named<QLabel>(group, labelName);
  auto* spin = Named<QSpinBox>(group, name);
  // The range also limits later setValue calls; with 15 to 75, a value of 80 is shown as 75.
  spin->setRange(lo, hi);
  label->setBuddy(spin);
  row->addWidget(label, 1);
  row->addWidget(spin);
  static_cast<QVBoxLayout*>(group->layout())->addLayout(row);
  return spin;
}

}  // namespace

// The widgets must all exist before FormCreate runs at the end, since it looks them up by name and
// applies texts to what it finds.
TOptions::TOptions(TIniFile& texts, QWidget* parent) : QDialog(parent) {
  setObjectName("Options");
  setWindowTitle(QString::fromUtf8("Настройка редактора"));
  auto* outer = new QVBoxLayout(this);
  auto* panel = Named<QWidget>(this, "PanelMain");
  outer->addWidget(panel);
  auto* grid = new QGridLayout(panel);

  QGroupBox* camera = Group(panel, "sGroupBoxCamera", "Камера",
                            {"sCheckBoxRotateMapFree", "sCheckBoxMapMoveAlt", "sCheckBoxBlockCamera",
                             "sCheckBoxMapMoveInvertKey", "sCheckBoxMapInverseMouse"});
  SpinRow(camera, "sSpinEditCameraDeclination", "LabelCameraDeclination", CameraDeclinationMin,
          CameraDeclinationMax);
  SpinRow(camera, "sSpinEditViewAngle", "LabelViewAngle", FieldViewMin, FieldViewMax);
  QGroupBox* graph = Group(panel, "sGroupBoxGraph", "Графика",
                           {"sCheckBoxEarlyZ", "sCheckBoxTreeAlphaATOC", "sCheckBoxAntiAliasing",
                            "sCheckBoxGoodShadow", "sCheckBoxMapAnimation"});
  QGroupBox* edit = Group(
      panel, "sGroupBoxEdit", "Редактирование",
      {"sCheckBoxAutoTreeTextures", "sCheckBoxAutoInitBuilding", "sCheckBoxAutoSave", "sCheckBoxUnitSort"});
  QGroupBox* generation = Group(panel, "sGroupBoxMapGeneration", "Генерация карты",
                                {"sCheckBoxSaveNumber", "sCheckBoxSaveLandscape"});
  grid->addWidget(camera, 0, 0);
  grid->addWidget(graph, 0, 1);
  grid->addWidget(edit, 1, 0);
  grid->addWidget(generation, 1, 1);
  // These two boxes cannot be changed by the user, but SetState still fills them and State still
  // reads them, so their values pass through OK unchanged.
  Box("sCheckBoxEarlyZ")->setEnabled(false);
  Box("sCheckBoxTreeAlphaATOC")->setEnabled(false);

  auto* skinRow = new QHBoxLayout();
  auto* skinLabel = Named<QLabel>(panel, "LabelSkin");
  auto* skins = Named<QComboBox>(panel, "ComboBoxSkin");
  skinLabel->setBuddy(skins);
  skinRow->addWidget(skinLabel);
  skinRow->addWidget(skins, 1);
  grid->addLayout(skinRow, 2, 0, 1, 2);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* save = Named<QPushButton>(this, "bbSave");
  auto* exit = Named<QPushButton>(this, "bbExit");
  save->setText("OK");
  exit->setText(QString::fromUtf8("Отмена"));
  // Enter presses this button unless another one takes the key.
  save->setDefault(true);
  buttons->addWidget(save);
  buttons->addWidget(exit);
  outer->addLayout(buttons);
  // accept and reject set the result of exec, which Show_Options tests to decide whether to store.
  connect(save, &QPushButton::clicked, this, &QDialog::accept);
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);

  FormCreate(texts);
}

// Without a section [Options] the built-in titles stay. The skin list is filled after the texts
// are applied, and the size is adjusted last so that it fits the final captions and the hidden
// row.
void TOptions::FormCreate(TIniFile& texts) {
  if (texts.SelectSection("Options")) {
    const std::u16string caption = texts.ReadWideString("Caption", -1);
    // An empty or missing caption keeps the title set in the constructor.
    if (!caption.empty()) setWindowTitle(QString::fromStdU16String(caption));
    ApplyFormTexts(*this, texts, TFormKind::Options);
  }
  auto* skins = findChild<QComboBox*>("ComboBoxSkin");
  skins->addItems(QStyleFactory::keys());
  // The match ignores case. A style name that is not in the list gives -1, which leaves the box
  // without a selection.
  skins->setCurrentIndex(skins->findText(QApplication::style()->name(), Qt::MatchFixedString));
  // The chooser is filled but hidden, and State does not read it, so it has no part in what is
  // stored.
  skins->hide();
  findChild<QLabel*>("LabelSkin")->hide();
  adjustSize();
}

// Gives null for an unknown name, and the callers use the result without a test. Renaming a widget
// in the constructor therefore means renaming it in SetState and State too, as well as its key in
// the texts.
QCheckBox* TOptions::Box(const char* name) const { return findChild<QCheckBox*>(name); }
QSpinBox* TOptions::Spin(const char* name) const { return findChild<QSpinBox*>(name); }

// Setting the values triggers no action, because the dialog connects just its two buttons. A new
// option needs a line here and its counterpart in State.
void TOptions::SetState(const TOptionsDialogState& s) {
  Box("sCheckBoxSaveNumber")->setChecked(s.SaveNumber);
  Box("sCheckBoxSaveLandscape")->setChecked(s.SaveLandscape);
  Box("sCheckBoxRotateMapFree")->setChecked(s.RotateMapFree);
  Box("sCheckBoxMapMoveAlt")->setChecked(s.MapMoveAlt);
  Box("sCheckBoxBlockCamera")->setChecked(s.BlockCamera);
  Box("sCheckBoxMapMoveInvertKey")->setChecked(s.MapMoveInvertKey);
  Box("sCheckBoxMapInverseMouse")->setChecked(s.MapInverseMouse);
  Spin("sSpinEditCameraDeclination")->setValue(s.CameraDeclination);
  Spin("sSpinEditViewAngle")->setValue(s.ViewAngle);
  Box("sCheckBoxEarlyZ")->setChecked(s.EarlyZ);
  Box("sCheckBoxTreeAlphaATOC")->setChecked(s.TreeAlphaATOC);
  Box("sCheckBoxAntiAliasing")->setChecked(s.AntiAliasing);
  Box("sCheckBoxGoodShadow")->setChecked(s.GoodShadow);
  Box("sCheckBoxMapAnimation")->setChecked(s.MapAnimation);
  Box("sCheckBoxAutoTreeTextures")->setChecked(s.AutoTreeTextures);
  Box("sCheckBoxAutoInitBuilding")->setChecked(s.AutoInitBuilding);
  Box("sCheckBoxAutoSave")->setChecked(s.AutoSave);
  Box("sCheckBoxUnitSort")->setChecked(s.UnitSort);
}

// Starts from a fresh struct, so a field left out here would reach Options_Store with its default
// instead of the user's choice.
TOptionsDialogState TOptions::State() const {
  TOptionsDialogState s;
  s.SaveNumber = Box("sCheckBoxSaveNumber")->isChecked();
  s.SaveLandscape = Box("sCheckBoxSaveLandscape")->isChecked();
  s.RotateMapFree = Box("sCheckBoxRotateMapFree")->isChecked();
  s.MapMoveAlt = Box("sCheckBoxMapMoveAlt")->isChecked();
  s.BlockCamera = Box("sCheckBoxBlockCamera")->isChecked();
  s.MapMoveInvertKey = Box("sCheckBoxMapMoveInvertKey")->isChecked();
  s.MapInverseMouse = Box("sCheckBoxMapInverseMouse")->isChecked();
  s.CameraDeclination = Spin("sSpinEditCameraDeclination")->value();
  s.ViewAngle = Spin("sSpinEditViewAngle")->value();
  s.EarlyZ = Box("sCheckBoxEarlyZ")->isChecked();
  s.TreeAlphaATOC = Box("sCheckBoxTreeAlphaATOC")->isChecked();
  s.AntiAliasing = Box("sCheckBoxAntiAliasing")->isChecked();
  s.GoodShadow = Box("sCheckBoxGoodShadow")->isChecked();
  s.MapAnimation = Box("sCheckBoxMapAnimation")->isChecked();
  s.AutoTreeTextures = Box("sCheckBoxAutoTreeTextures")->isChecked();
  s.AutoInitBuilding = Box("sCheckBoxAutoInitBuilding")->isChecked();
  s.AutoSave = Box("sCheckBoxAutoSave")->isChecked();
  s.UnitSort = Box("sCheckBoxUnitSort")->isChecked();
  return s;
}

bool Show_Options(QWidget* parent, TEditorSettings& settings, TIniFile& texts, TEditorRunState& run) {
  // The override cursor is a stack, so this call needs its matching restore. That comes before
  // exec, or the user would work in the dialog under a wait cursor.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TOptions dialog(texts, parent);
  dialog.SetState(Options_DialogState(settings.Ini(), run));
  QApplication::restoreOverrideCursor();
  // Cancel, Escape and closing the window all end here, with settings and run untouched.
  if (dialog.exec() != QDialog::Accepted) return false;
  // The dialog is closed but still alive, so its widgets can be read. A failed save brings a
  // warning and still returns true, as the running editor has already taken the new values.
  if (!Options_Store(dialog.State(), settings, run))
    QMessageBox::warning(parent, dialog.windowTitle(), QString::fromStdString(settings.Message()));
  return true;
}
