// The main window's map items: the story menu's lists of armies, buildings and points, the
// defaults of new items, deleting, and the object edit box. The work is in ItemMenus,
// ItemDefaults and DeleteItems; this is the wiring.
#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QToolTip>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include "editor/RavOzav/EditorScene.h"
#include "editor/RavOzav/GameEdit.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/GameData.h"
#include "platform/System/CodePage.h"

namespace {

// Map texts are narrow strings and are widened to UTF-16 first; the literals of this file are
// UTF-8 and go through QString::fromUtf8 instead. Mixing the two up garbles Cyrillic captions.
QString FromNarrow(const std::string& text) { return QString::fromStdU16String(Narrow_ToWide(text)); }

// The parent menu owns the new one, so nothing here deletes it. The object name is the key by
// which the interface texts can replace the caption.
QMenu* AddSubmenu(QMenu* parent, const char* name, const char* caption) {
  QMenu* menu = parent->addMenu(QString::fromUtf8(caption));
  menu->setObjectName(QString::fromLatin1(name));
  return menu;
}

// The row number is the submenu's index: row i becomes ArmySubmenus[i], and BuildArmyMenu picks
// the submenu by an entry's Submenu number. Reordering rows here without the numbers from
// ArmyMenu_Entries puts armies under the wrong heading.
constexpr const char* ArmySubmenuNames[ArmySubmenuCount][2] = {
    {"MiHeroArmy", "Отряды феодалов"},  {"MiGuardArmy", "Отряды охраны"},
    {"MiPriestArmy", "Отряды церкови"}, {"MiMerchant", "Торговцы"},
    {"MiMessenger", "Посыльные"},       {"MiRogueBand", "Разбойничьи банды"},
    {"MiPagans", "Отряды еретеков"},    {"MiPesantSwarm", "Крестьянские толпы"},
    {"MiUndead", "Отряды нежити"}};
// Tied by position to BuildingSubmenus and to the Submenu numbers of BuildingMenu_Entries, as the
// army table is to its own.
constexpr const char* BuildingSubmenuNames[BuildingSubmenuCount][2] = {
    {"MiTown", "Города"},    {"MiCastle", "Замки"},    {"MiChurch", "Церкви"},      {"MiVilage", "Деревни"},
    {"MiTavern", "Таверны"}, {"MiBuilding", "Здания"}, {"MiMarket", "Рынки"},       {"MiMine", "Шахты"},
    {"MiShipyard", "Порт"},  {"MiRuins", "Развалины"}, {"MiGraveyard", "Кладбища"}, {"MiAltar", "Алтари"},
    {"MiCave", "Пещеры"}};

// One slider of the object edit box with its value label.
QSlider* AddSlider(QGridLayout* grid, int row, const char* name, int low, int high, const QString& pattern,
                   QWidget* parent) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setObjectName(QString::fromLatin1(name));
  // Qt keeps the value inside the range, so a new slider's 0 moves to the nearest allowed value:
  // with 25 to 400 it starts at 25.
  slider->setRange(low, high);
  auto* label = new QLabel(parent);
  // The label is the connection's context object, so the connection ends with it. The pattern is
  // copied on each change because replace edits the string in place and the "#" is needed again
  // next time.
  QObject::connect(slider, &QSlider::valueChanged, label, [label, pattern](int v) {
    label->setText(QString(pattern).replace("#", QString::number(v)));
  });
  // valueChanged comes only when the value changes, so the first text is set by hand: "S #%" at 25
  // gives "S 25%". Without this a slider starting at 0 would have an empty label until it is
  // moved.
  label->setText(QString(pattern).replace("#", QString::number(slider->value())));
  grid->addWidget(label, row, 0);
  grid->addWidget(slider, row, 1);
  return slider;
}

}  // namespace

void TGameEdit::CreateItemComponents() {
  QMenu* quest = menuBar()->findChild<QMenu*>("MiQuest");
  // Without the story menu neither the lists nor the object box are made. The menu builders,
  // LoadItemDefaults, ShowObjectInfo and HideObjectInfo test the pointers for this case.
  if (!quest) return;
  quest->addSeparator();
  MiArmyList = AddSubmenu(quest, "MiArmyList", "Список армий и отрядов");
  for (int32_t i = 0; i < ArmySubmenuCount; ++i)
    ArmySubmenus[size_t(i)] = AddSubmenu(MiArmyList, ArmySubmenuNames[i][0], ArmySubmenuNames[i][1]);
  MiBuildingList = AddSubmenu(quest, "MiBuildingList", "Список строений");
  for (int32_t i = 0; i < BuildingSubmenuCount; ++i)
    BuildingSubmenus[size_t(i)] =
        AddSubmenu(MiBuildingList, BuildingSubmenuNames[i][0], BuildingSubmenuNames[i][1]);
  MiPointList = AddSubmenu(quest, "MiPointList", "Список точек");
  MiAutoSetBuilding = quest->addAction(QString::fromUtf8("Заполнить все строения"));
  MiAutoSetBuilding->setObjectName("MiAutoSetBuilding");
  connect(MiAutoSetBuilding, &QAction::triggered, this, [this] { MiAutoSetBuildingClick(); });
  // The lists start disabled; each builder enables its own once the map holds at least one item of
  // that kind.
  for (QMenu* list : {MiArmyList, MiBuildingList, MiPointList}) list->setEnabled(false);

  sGroupBoxObjectEdit = new QGroupBox(QString::fromUtf8("Положение объекта"), PanelWorkMain);
  sGroupBoxObjectEdit->setObjectName("sGroupBoxObjectEdit");
  sGroupBoxObjectEdit->setGeometry(sGroupBoxTools->x(), sGroupBoxTools->y() + sGroupBoxTools->height() + 4,
                                   sGroupBoxTools->width(), 190);
  auto* grid = new QGridLayout(sGroupBoxObjectEdit);
  grid->setContentsMargins(4, 4, 4, 4);
  XiTrackBarP = AddSlider(grid, 0, "XiTrackBarP", 25, 400, "S #%", sGroupBoxObjectEdit);
  XiTrackBarZ = AddSlider(grid, 1, "XiTrackBarZ", -180, 180, QString::fromUtf8("Z #°"), sGroupBoxObjectEdit);
  XiTrackBarX = AddSlider(grid, 2, "XiTrackBarX", -180, 180, QString::fromUtf8("X #°"), sGroupBoxObjectEdit);
  XiTrackBarY = AddSlider(grid, 3, "XiTrackBarY", -180, 180, QString::fromUtf8("Y #°"), sGroupBoxObjectEdit);
  XiTrackBarGround = AddSlider(grid, 4, "XiTrackBarGround", -10, 10, "#", sGroupBoxObjectEdit);
  // Connected only after AddSlider has set the ranges, so the first move of the scale slider from
  // 0 to 25 does not reach EditObjectChange. Tag 0 means a slider moved; the two buttons below
  // send 1 and 2.
  for (QSlider* slider : {XiTrackBarP, XiTrackBarZ, XiTrackBarX, XiTrackBarY, XiTrackBarGround})
    connect(slider, &QSlider::valueChanged, this, [this] { EditObjectChange(0); });
  sbRandomRotate = new QToolButton(sGroupBoxObjectEdit);
  sbRandomRotate->setObjectName("sbRandomRotate");
  sbRandomRotate->setText("?");
  sbZeroRotate = new QToolButton(sGroupBoxObjectEdit);
  sbZeroRotate->setObjectName("sbZeroRotate");
  sbZeroRotate->setText("0");
  grid->addWidget(sbRandomRotate, 5, 0);
  grid->addWidget(sbZeroRotate, 5, 1);
  connect(sbRandomRotate, &QToolButton::clicked, this, [this] { EditObjectChange(1); });
  connect(sbZeroRotate, &QToolButton::clicked, this, [this] { EditObjectChange(2); });
  sGroupBoxObjectEdit->hide();
}

void TGameEdit::LoadItemDefaults() {
  // The bare title is kept because ShowObjectInfo appends the item's caption to it. It has to be
  // read before the first item is shown, or that item's caption would become part of every later
  // title.
  if (sGroupBoxObjectEdit) ObjectEditCaption = sGroupBoxObjectEdit->title();
  const TGameData& data = GameData();
  const std::string preset = Config_GetPath(data, "RavOzav_Preset.ini", CONFIG_FALLBACK);
  // A broken file is named and the editor goes on: new buildings then get no presets.
  if (!preset.empty() && !PresetIni.Load(preset) && ShowError)
    ShowError(QString::fromStdString("RavOzav_Preset.ini: " + preset));
  const std::string names =
      Config_GetLangPath(data, "Thornvale_Names.Ini", data.TextLanguage, CONFIG_FALLBACK);
  if (!names.empty()) NamesIni.Load(names);
  // ItemDefaults gets pointers to the form's own files, not copies, so both must outlive its use.
  // They are set even when a file was not found or did not load.
  ItemDefaults.Preset = &PresetIni;
  // With no path found the plain file name stands in, so the field is not left empty.
  ItemDefaults.PresetFile = preset.empty() ? std::string("RavOzav_Preset.ini") : preset;
  ItemDefaults.Names = &NamesIni;
  ItemDefaults.AutoInitBuilding = Settings.AutoInitBuilding;
}

// Joins the errors into one message, one per line, so that a command over many buildings opens a
// single box. An empty list shows nothing.
void TGameEdit::ShowItemErrors(const std::vector<std::string>& errors) {
  if (errors.empty() || !ShowError) return;
  std::string text;
  for (const std::string& line : errors) text += line + "\n";
  ShowError(QString::fromStdString(text));
}

// ---- Menus ---------------------------------------------------------------------------------------

namespace {
// Frees a list's generated items and makes the new ones.
template <class Click>
void FillMenu(std::vector<QAction*>& items, const std::vector<TItemMenuEntry>& entries,
              const std::function<QMenu*(const TItemMenuEntry&)>& parentOf, QObject* owner, Click click) {
  // Deleting a QAction also takes it out of its menu. The list holds just the actions made below,
  // separators included, so anything else in the menus stays.
  for (QAction* item : items) delete item;
  items.clear();
  for (const TItemMenuEntry& entry : entries) {
    QMenu* parent = parentOf(entry);
    QAction* item =
        entry.Caption == "-" ? parent->addSeparator() : parent->addAction(FromNarrow(entry.Caption));
    item->setObjectName(QString::fromStdString(entry.Name));
    item->setData(entry.Tag);
    item->setProperty("ImageIndex", entry.Image ? 6 : -1);  // of the army pictures
    // Only positive tags are item numbers that can be opened; separators and other entries with a
    // tag of 0 or less get no click. The tag is captured by value, as the entries are gone by the
    // time of the click.
    if (entry.Tag > 0)
      QObject::connect(item, &QAction::triggered, owner, [click, tag = entry.Tag] { click(tag); });
    items.push_back(item);
  }
}
}  // namespace

void TGameEdit::BuildArmyMenu() {
  if (!MiArmyList || !Scene || !Scene->HasMap()) return;
  const std::vector<TItemMenuEntry> entries = ArmyMenu_Entries(Scene->Map());
  FillMenu(
      ArmyMenuItems, entries, [this](const TItemMenuEntry& e) { return ArmySubmenus[size_t(e.Submenu)]; },
      this, [this](int32_t tag) { MenuArmyClick(tag); });
  // A submenu is shown or hidden through its menuAction, the line in the parent menu; the QMenu
  // itself is the popup. This is worked out anew on each build, so a submenu emptied by a deletion
  // disappears and returns with its next item.
  for (QMenu* submenu : ArmySubmenus) submenu->menuAction()->setVisible(!submenu->actions().isEmpty());
  MiArmyList->setEnabled(Scene->Map().MapArmyCount > 0);
}

void TGameEdit::BuildBuildingMenu() {
  if (!MiBuildingList || !Scene || !Scene->HasMap()) return;
  const std::vector<TItemMenuEntry> entries = BuildingMenu_Entries(Scene->Map());
  FillMenu(
      BuildingMenuItems, entries,
      [this](const TItemMenuEntry& e) { return BuildingSubmenus[size_t(e.Submenu)]; }, this,
      [this](int32_t tag) { MenuBuildingClick(tag); });
  for (QMenu* submenu : BuildingSubmenus) submenu->menuAction()->setVisible(!submenu->actions().isEmpty());
  MiBuildingList->setEnabled(Scene->Map().MapBuildingCount > 0);
}

// The returned function holds a pointer to the scene's rules, so it must not outlive the scene;
// the callers here use it at once. Without a scene, or for a type outside the table, it gives an
// empty name.
std::function<std::string(int32_t)> TGameEdit::UnitNames() {
  const TRulesTables* rules = Scene ? &Scene->Rules() : nullptr;
  return [rules](int32_t type) {
    return rules && rules->UnitTypeNames.InRange(type) ? Wide_ToNarrow(rules->UnitTypeNames[type].Name)
                                                       : std::string();
  };
}

void TGameEdit::ShowHoverHint(TMouseAction& action) {
  int32_t kind = 0, index = 0;
  // While an item is being moved nothing counts as picked, so no hint covers the move. PickId_Item
  // fills kind and index, which are used only when it succeeds.
  const bool picked = Tools.MoveItemKind == 0 && PickId_Item(PickId, kind, index);
  // The cursor is chosen only with the mouse over the ground; elsewhere the action keeps the one
  // it came with.
  if (GroundHit) action.Cursor = Select_HoverCursor(Tools, picked ? PickId : 0, sbDownBuilding->isChecked());
  ViewHint = picked && Scene && Scene->HasMap()
                 ? FromNarrow(Item_HoverText(Scene->Map(), kind, index, UnitNames()))
                 : QString();
  if (ViewHint.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(Panel3D->mapToGlobal(QPoint(MouseX, MouseY)), ViewHint, Panel3D);
}

void TGameEdit::BuildPointMenu() {
  if (!MiPointList || !Scene || !Scene->HasMap()) return;
  const std::vector<TItemMenuEntry> entries =
      PointMenu_Entries(Scene->Map(), Text("CaptionStartPoint").toStdString(), UnitNames());
  // Points have no submenus: every entry goes straight into the list, so there is nothing to hide
  // afterwards.
  FillMenu(
      PointMenuItems, entries, [this](const TItemMenuEntry&) { return MiPointList; }, this,
      [this](int32_t tag) { MenuPointClick(tag); });
  MiPointList->setEnabled(Scene->Map().MapPointCount > 0);
}

void TGameEdit::BuildItemMenus() {
  BuildArmyMenu();
  BuildBuildingMenu();
  BuildPointMenu();
}

namespace {
// Centres the view on the item, then opens its dialog; a changed item is listed again.
bool OpenItem(TGameEdit& form, int32_t kind, int32_t index, const std::function<bool(int32_t)>& dialog) {
  // ItemMenu_Target is handed the camera's target, and a false result stops everything before the
  // view is touched.
  if (!form.Scene || !form.Scene->HasMap() ||
      !ItemMenu_Target(form.Scene->Map(), kind, index, form.Camera.TargetX, form.Camera.TargetZ))
    return false;
  // The view is moved and redrawn before the dialog opens, so the item can be seen behind it. The
  // view stays there even when the dialog reports no change.
  form.Scene->SetCamera(form.Camera);
  form.Redraw(1);
  if (!dialog || !dialog(index)) return false;
  form.SetModified();
  return true;
}
}  // namespace

// The list is rebuilt only when the dialog reports a change, since the caption may then differ.
void TGameEdit::MenuArmyClick(int32_t index) {
  if (OpenItem(*this, ItemArmy, index, Show_EditArmy)) BuildArmyMenu();
}
void TGameEdit::MenuBuildingClick(int32_t index) {
  if (OpenItem(*this, ItemBuilding, index, Show_EditBuilding)) BuildBuildingMenu();
}
void TGameEdit::MenuPointClick(int32_t index) {
  if (OpenItem(*this, ItemPoint, index, Show_EditPoint)) BuildPointMenu();
}

// ---- Defaults and deleting -----------------------------------------------------------------------

namespace {
// The rules are loaded with the view: the unit names are indexed on first use.
void IndexUnitNames(TGameEdit& form) {
  // The empty index is itself the sign that it has not been built, so later calls return at once.
  // Anything that fills buildings from ItemDefaults has to call this first.
  if (!form.ItemDefaults.UnitNames.empty() || !form.Scene) return;
  form.ItemDefaults.Rules = &form.Scene->Rules();
  form.ItemDefaults.UnitNames = UnitNameIndex_Build(form.Scene->Rules());
}
}  // namespace

// Fills one building and shows its errors at once. It does not mark the map as modified: that is
// left to the caller, as in sbGenerateBuildingToMapClick.
void TGameEdit::AutoFillBuilding(int32_t building, bool full) {
  if (!Scene || !Scene->HasMap()) return;
  IndexUnitNames(*this);
  std::vector<std::string> errors;
  ::AutoFillBuilding(Scene->Map(), building, full, ItemDefaults, errors);
  ShowItemErrors(errors);
}

void TGameEdit::InitNewArmy(int32_t army, bool init) {
  // The leading :: is needed: inside the class the plain name means this method, not the free
  // function that does the work.
  if (Scene && Scene->HasMap()) ::InitNewArmy(Scene->Map(), army, init);
}

void TGameEdit::MiAutoSetBuildingClick() {
  if (!Scene || !Scene->HasMap() || !Editable) return;
  SetModified();
  IndexUnitNames(*this);
  // One list collects the errors of all buildings, so they appear in one message rather than one
  // for each building.
  std::vector<std::string> errors;
  AutoFillAllBuildings(Scene->Map(), ItemDefaults, errors);
  ShowItemErrors(errors);
  BuildBuildingMenu();
}

bool TGameEdit::DeleteItem(int32_t kind, int32_t index) {
  // Asked before the deletion, while the item still exists to tell which chunks it touches;
  // AfterItemDeleted needs them afterwards.
  const std::vector<int32_t> chunks = ItemChunks(kind, index);
  if (!Scene || !Scene->DeleteItem(kind, index)) return false;
  AfterItemDeleted(kind, index, chunks);
  // The edited item is known only by its number, which need not mean the same item after a
  // deletion. So the box closes for any deletion of its kind: with building 5 in the box, deleting
  // building 3 closes it too.
  if ((kind == ItemBuilding && EditedBuilding > 0) || (kind == ItemObject && EditedObject > 0))
    HideObjectInfo();
  if (kind == ItemBuilding) BuildBuildingMenu();
  if (kind == ItemArmy) BuildArmyMenu();
  if (kind == ItemPoint) BuildPointMenu();
  return true;
}

// ---- Object edit box -------------------------------------------------------------------------------

TObjectBox TGameEdit::ObjectBoxOfSliders() const {
  // The slider letters do not match the fields: XiTrackBarZ is the turn, and XiTrackBarY gives
  // TiltZ.
  TObjectBox box;
  box.Scale = XiTrackBarP->value();
  box.Turn = XiTrackBarZ->value();
  box.TiltX = XiTrackBarX->value();
  box.TiltZ = XiTrackBarY->value();
  box.Ground = XiTrackBarGround->value();
  // GroundTag has no control of its own. SetSliders stores it as a property of the ground slider
  // and it is read back here, so it survives from showing the item to applying a change.
  box.GroundTag = XiTrackBarGround->property("Tag").toInt();
  box.Tilts = EditedObject > 0;
  return box;
}

namespace {
// Each setValue that changes a slider emits valueChanged, which leads to EditObjectChange. Callers
// must hold that off: ShowObjectInfo by zeroing the edited numbers, EditObjectChange with signal
// blockers.
void SetSliders(TGameEdit& form, const TObjectBox& box) {
  form.XiTrackBarP->setValue(box.Scale);
  form.XiTrackBarZ->setValue(box.Turn);
  form.XiTrackBarX->setValue(box.TiltX);
  form.XiTrackBarY->setValue(box.TiltZ);
  form.XiTrackBarGround->setValue(box.Ground);
  form.XiTrackBarGround->setProperty("Tag", box.GroundTag);
}
}  // namespace

void TGameEdit::ShowObjectInfo(int32_t kind, int32_t index) {
  if (!sGroupBoxObjectEdit || !Scene || !Scene->HasMap() || (kind != ItemBuilding && kind != ItemObject))
    return;
  // The palette is refitted only when the box appears, not on going from one item to the next.
  if (sGroupBoxObjectEdit->isHidden()) {
    sGroupBoxObjectEdit->show();
    FitPaletteBox();
  }
  // While both are 0 the sliders' own change events write nothing.
  EditedBuilding = 0, EditedObject = 0;
  const TObjectBox box = kind == ItemBuilding
                             ? ObjectBox_OfBuilding(Scene->Map(), index, "", Scene->FirstInstance(index))
                             : ObjectBox_OfObject(Scene->Map(), index, "");
  sGroupBoxObjectEdit->setTitle(ObjectEditCaption + FromNarrow(box.Caption));
  // A value outside a slider's range is shown at its nearest end: a Scale of 500 shows as 400. The
  // item keeps its own value until the next edit, which reads back all the sliders.
  SetSliders(*this, box);
  // Scale and turn stay usable for every item; the tilts, the ground offset and both buttons only
  // where the item can tilt. The item's number is set last, and from then on slider moves are
  // written to it.
  for (QWidget* w : std::initializer_list<QWidget*>{XiTrackBarX, XiTrackBarY, XiTrackBarGround,
                                                    sbRandomRotate, sbZeroRotate})
    w->setEnabled(box.Tilts);
  (kind == ItemBuilding ? EditedBuilding : EditedObject) = index;
}

// Clearing the numbers is what stops editing: EditObjectChange returns at once while both are 0.
void TGameEdit::HideObjectInfo() {
  EditedBuilding = 0, EditedObject = 0;
  if (sGroupBoxObjectEdit) sGroupBoxObjectEdit->hide();
}

void TGameEdit::EditObjectChange(int32_t tag) {
  // In a scenario that is not editable the box still shows the placement, but moving its sliders
  // changes nothing in the map.
  if ((EditedBuilding <= 0 && EditedObject <= 0) || !Scene || !Scene->HasMap() || !Editable) return;
  TObjectBox box = ObjectBoxOfSliders();
  if (tag == 1 || tag == 2) {
    ObjectBox_Button(box, tag);
    // One change for the whole placement, not one per slider.
    const QSignalBlocker p(XiTrackBarP), z(XiTrackBarZ), x(XiTrackBarX), y(XiTrackBarY), g(XiTrackBarGround);
    SetSliders(*this, box);
  }
  // The placement is part of the scenario: saving must not be offered as needless.
  SetModified();
  // ShowObjectInfo clears both numbers and sets one, so a building number above 0 means that no
  // object is being edited.
  const int32_t kind = EditedBuilding > 0 ? ItemBuilding : ItemObject;
  const int32_t index = EditedBuilding > 0 ? EditedBuilding : EditedObject;
  const bool applied = kind == ItemBuilding ? ObjectBox_ApplyBuilding(Scene->Map(), index, box)
                                            : ObjectBox_ApplyObject(Scene->Map(), index, box);
  // The shown object is refreshed only if the new placement was really applied to the map.
  if (applied && Tool_UpdateObject) Tool_UpdateObject(kind, index);
  Redraw(2);
}
