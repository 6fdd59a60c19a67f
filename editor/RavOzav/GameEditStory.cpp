// The scenario settings, army and point dialogs from the main window: the scenario menu's settings
// entry and tool button, the army menu and select tool, and the scenario menu's point list.
#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>

#include "editor/Edit_Army/EditArmy.h"
#include "editor/Edit_Building/EditBuilding.h"
#include "editor/Edit_Events/EditEvents.h"
#include "editor/Edit_Point/EditPoint.h"
#include "editor/Edit_Story/EditStory.h"
#include "editor/RavOzav/EditorScene.h"
#include "editor/RavOzav/GameEdit.h"
#include "editor/RavOzav/ItemDefaults.h"
#include "editor/RavOzav/ItemMenus.h"
#include "editor/RavOzav/ScenarioDocument.h"
#include "engine/Tv6_System/ErrorText.h"
#include "landscape/ScenarioReader.h"
#include "editor/SelectImage/SelectImage.h"
#include "editor/SelectList/SelectList.h"
#include "gamedata/Global/RulesTables.h"
#include "platform/System/CodePage.h"

namespace {

// "Name|*.a; *.b|Name 2|*.c" as the file dialog's "Name (*.a *.b);;Name 2 (*.c)".
QString DialogFilter(const QString& filter) {
  // Example: "Maps|*.a; *.b" splits into a name and its masks and becomes "Maps (*.a *.b)";
  // simplified() removes the double space left by the semicolon. Parts are taken in pairs, so a
  // last name without masks is dropped.
  const QStringList parts = filter.split('|', Qt::SkipEmptyParts);
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2)
    filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ').simplified() + ")";
  return filters.join(";;");
}

// The coat sheet's picker; none without the sheet.
std::function<int32_t(int32_t)> CoatPicker(TGameEdit& form, const QImage& sheet) {
  // The empty function is the sign for "no picker"; it must be tested before it is called, as
  // calling an empty std::function throws.
  if (sheet.isNull()) return {};
  // The sheet is captured by value, so the picker does not depend on the context it came from; the
  // form is held by reference and must outlive it.
  return [&form, sheet](int32_t current) { return Show_SelectImg(&form, current, 1, sheet, &form.TextsIni); };
}

// The tree picker opens under the button that asks.
std::function<int32_t(int32_t, int32_t)> TreePicker(TGameEdit& form) {
  // Reads form.Scene without a check, so it may only be used while a map is open. The dialogs here
  // that take it return early when there is none.
  return [&form](int32_t kind, int32_t current) {
    // The asking button is not passed in; it is found as the widget under the mouse pointer at the
    // moment of the call.
    return Show_SelectValUnder(&form, QApplication::widgetAt(QCursor::pos()), kind, current,
                               form.SelectContext(&form.Scene->Map()));
  };
}

}  // namespace

// Connects the menu entries and tool buttons and fills the Show_ hooks through which other parts
// of the form open the dialogs. Call it once, since a second call would connect each click twice.
// The hooks look at Scene only when they run, so no map is needed yet.
void TGameEdit::CreateStoryMenus() {
  MiMapOption->setEnabled(true);
  sbStoryOption->setEnabled(true);
  connect(MiMapOption, &QAction::triggered, this, [this] { MiMapOptionClick(); });
  connect(sbStoryOption, &QToolButton::clicked, this, [this] { MiMapOptionClick(); });
  // The scenario menu's point list opens the point dialog.
  Show_EditPoint = [this](int32_t index) { return MiPointClick(index); };
  // The select tool and the building menu open the building dialog.
  Show_EditBuilding = [this](int32_t index) {
    // False tells the caller that nothing was edited, here because there is no map to edit.
    if (!Scene || !Scene->HasMap()) return false;
    TEditBuildingContext context;
    context.Rules = &Editor_LoadedRules();
    context.SetModified = [this] { SetModified(); };
    context.BuildBuildingMenu = [this] { BuildBuildingMenu(); };
    context.ShowError = ShowError;
    context.AutoFillBuilding = [this](int32_t b, bool full) { AutoFillBuilding(b, full); };
    context.UpdateBuilding = [this](int32_t b) {
      // The tool hooks may be unset, and calling an empty std::function throws; they are tested at
      // each call because they can be set after this context is built.
      if (Tool_UpdateObject) Tool_UpdateObject(ItemBuilding, b);
    };
    context.RebuildBuilding = [this](int32_t b) {
      if (Tool_RebuildBuilding) Tool_RebuildBuilding(ItemBuilding, b);
    };
    context.InitRecruitSlot = [this](int32_t t, bool garrison, THireEntry& slot) {
      // The problems are collected during the slot's setup and shown together afterwards.
      std::vector<std::string> errors;
      Building_InitUnitSlot(t, garrison, 0, slot, &Editor_LoadedRules(), errors);
      ShowItemErrors(errors);
    };
    // The two lists are filled side by side: entry i of both describes model range i, its length
    // and its first cell.
    for (const TModelRange& range : Scene->World().BuildingModelRanges) {
      context.CategoryModels.push_back(range.Count);
      context.CategoryFirstCell.push_back(range.First);
    }
    context.BuildingSheet = PaletteSheets[3];
    context.CoatSheet.load(QString::fromStdString(Environment.ProgramFolder + "Editor/IconCoats.Png"));
    // Must follow the load above: CoatPicker copies the sheet as it is now and gives no picker for
    // an empty one.
    context.PickCoat = CoatPicker(*this, context.CoatSheet);
    context.PickValue = TreePicker(*this);
    context.DefaultWeapon = [this](int32_t type) { return DefaultWeapon(type); };
    context.Pictures = SlotPictures();
    // The leading :: is needed: inside this class the plain name means the hook being assigned,
    // and calling that would recurse.
    return ::Show_EditBuilding(this, Scene->Map(), index, TextsIni, context);
  };
  // The army menu and the select tool open the army dialog.
  Show_EditArmy = [this](int32_t index) {
    if (!Scene || !Scene->HasMap()) return false;
    TEditArmyContext context;
    context.Rules = &Editor_LoadedRules();
    context.SetModified = [this] { SetModified(); };
    context.BuildArmyMenu = [this] { BuildArmyMenu(); };
    context.ShowError = ShowError;
    context.PickValue = TreePicker(*this);
    context.DefaultWeapon = [this](int32_t type) { return DefaultWeapon(type); };
    context.CoatSheet.load(QString::fromStdString(Environment.ProgramFolder + "Editor/IconCoats.Png"));
    // As with the building dialog, the sheet has to be loaded before the picker takes its copy.
    context.PickCoat = CoatPicker(*this, context.CoatSheet);
    context.Pictures = SlotPictures();
    // The booty counts what the army's units carry, as the game pays it after a battle.
    context.PocketMoney = Editor_PocketMoney;
    context.PortraitSheet.load(QString::fromStdString(Environment.ProgramFolder + "Editor/IconUnitsLarge.Png"));
    // A new type brings a new map model: the scene is built again with it.
    context.ModelChanged = [this](int32_t) {
      // The redraw comes after the rebuild, so that the new scene is what gets drawn.
      RebuildScene([] { return true; });
      Redraw(1);
    };
    return ::Show_EditArmy(this, Scene->Map(), index, TextsIni, context);
  };
  MiEvents->setEnabled(true);
  sbEvents->setEnabled(true);
  connect(MiEvents, &QAction::triggered, this, [this] { MiEventsClick(); });
  connect(sbEvents, &QToolButton::clicked, this, [this] { MiEventsClick(); });
}

void TGameEdit::MiEventsClick() {
  if (!Scene || !Scene->HasMap()) return;
  ShowEventEditor(Scene->Map());
}

// Takes the map as a parameter because it serves two callers: the menu with the scene's map, and
// RunEventsMode with a map that has no scene. Code added here should therefore use map and not
// Scene. The callbacks refer to map, which must stay alive while the editor is open.
bool TGameEdit::ShowEventEditor(TMapScenario& map) {
  const TRulesTables& rules = Editor_LoadedRules();
  TEditEventsContext context;
  context.SetModified = [this] { SetModified(); };
  // Uses SelectContext with this map instead of TreePicker, which would need a scene.
  context.PickValue = [this, &map](int32_t kind, int32_t current, QWidget* under) {
    return Show_SelectValUnder(this, under, kind, current, SelectContext(&map));
  };
  // The whole list goes in, menu icons included, because ImageBases points into exactly this
  // order; EventTreeIcons would cut off the part behind the event cells.
  for (const QPixmap& icon : ImageListEventsIcon) context.EventIcons.push_back(QIcon(icon));
  context.ImageBases = EventImageBases;
  context.ItemCount = rules.ItemCount;
  context.UnitCount = rules.UnitCount;
  // A number outside the loaded items gives "?" and does not touch the tables. The wide name is
  // preferred, and the narrow one is converted when it is empty.
  context.ItemName = [&rules](int32_t item) -> std::u16string {
    if (item < 1 || item > std::min(rules.ItemCount, MaxItems)) return u"?";
    const std::u16string& wide = rules.ItemNames[item].Name;
    return wide.empty() ? Narrow_ToWide(rules.ItemTable[item].Name.Get()) : wide;
  };
  context.UnitCaption = [this, &rules](int32_t unit) -> std::u16string {
    // Four group numbers that are not types of their own, tested before the range check below: 250
    // reads value 2 of "UnitAny", 253 reads value 5.
    if (unit >= 250 && unit <= 253) {
      TextsIni.SelectSection("Select");
      return TextsIni.ReadWideString("UnitAny", unit - 248);  // after the heading
    }
    // Negative types are allowed, as on the unit cards; only 0 and numbers beyond the table give
    // "?".
    if (unit == 0 || unit < -MaxUnitTypes || unit > MaxUnitTypes) return u"?";
    const std::u16string& wide = rules.UnitTypeNames[unit].Name;
    return wide.empty() ? Narrow_ToWide(rules.UnitTypeTable[unit].Name.Get()) : wide;
  };
  // Each achievement adds exactly one name, its UID if the name is empty, so the positions match
  // AchievementList.
  for (const TAchievement& achievement : rules.AchievementList)
    context.AchievementNames.push_back(achievement.Name.empty() ? Narrow_ToWide(achievement.UID) : achievement.Name);
  return Show_EditEvents(this, map, TextsIni, context);
}

// Runs the event editor alone: read the scenario, edit it, ask, and save to the same path. Returns
// 1 when reading or saving fails, and 0 otherwise, also when nothing was changed or the user
// declines to save.
int TGameEdit::RunEventsMode() {
  // The scenario this user opened last, read without the map view.
  OptionsIni.SelectSection("FilesList");
  // The key carries the user's name, so each user gets back their own last scenario.
  const std::string path = OptionsIni.ReadString(Environment.UserName + "_CurrentFile");
  auto map = std::make_unique<TMapState>();
  TScenarioReadContext read;
  read.Rules = &Editor_LoadedRules();
  read.Editor = true;
  // Cleared first, so that a text found after a failure comes from this attempt and not from
  // something earlier.
  Engine_ClearErrorText();
  // The tests run from left to right: an empty path or a missing file stops before the reader is
  // called.
  if (path.empty() || !QFileInfo(QString::fromStdString(path)).isFile() || !Map_ReadScenario(*map, path, read)) {
    // A missing file leaves no reason behind: the message says which file it was.
    const std::string reason = Engine_ErrorText();
    // Three outcomes: "cannot read (no scenario)" for an empty path, "cannot read" with the path
    // when no reason was left, and otherwise the path followed by the reason.
    ShowError(QString::fromStdString(reason.empty() ? "cannot read " + (path.empty() ? "(no scenario)" : path)
                                                    : path + ": " + reason));
    return 1;
  }
  if (!ShowEventEditor(*map)) return 0;
  // The changes are the author's: asked, they are saved before the program ends.
  if (AskQuestion() != TAskAnswer::Yes) return 0;
  TScenarioWriteContext write;
  write.Modified = true;
  // The map was read without a scene, so it is saved straight from here to the path it came from.
  const TDocumentSave saved = Document_Save(*map, path, write);
  if (!saved.Saved) {
    ShowError(QString::fromStdString(saved.Error));
    return 1;
  }
  return 0;
}

// Opens the scenario settings for the current map, with the same pickers and slot pictures the
// army and building dialogs get.
void TGameEdit::MiMapOptionClick() {
  if (!Scene || !Scene->HasMap()) return;
  TEditStoryContext context;
  context.Rules = &Editor_LoadedRules();
  context.EditorFolder = Environment.ProgramFolder + "Editor/";
  context.SetModified = [this] { SetModified(); };
  context.ShowError = ShowError;
  // Cancelling the file dialog yields an empty string, which the settings dialog has to take as
  // "no file".
  context.OpenFile = [this](const QString& filter) {
    return QFileDialog::getOpenFileName(this, {}, QString::fromStdString(Doc.CurrentFolder),
                                        DialogFilter(filter))
        .toStdString();
  };
  context.CoatSheet.load(QString::fromStdString(context.EditorFolder + "IconCoats.Png"));
  context.PickCoat = CoatPicker(*this, context.CoatSheet);
  context.PickValue = TreePicker(*this);
  context.DefaultWeapon = [this](int32_t type) { return DefaultWeapon(type); };
  context.Pictures = SlotPictures();
  context.EventIcons = EventTreeIcons();
  // The window caption is refreshed only when the dialog reports true.
  if (Show_EditStory(this, Scene->Map(), TextsIni, context)) UpdateCaption();
}

// Called through the Show_EditPoint hook set in CreateStoryMenus; the :: below reaches the free
// function instead of that hook, which would lead back here.
bool TGameEdit::MiPointClick(int32_t index) {
  if (!Scene || !Scene->HasMap()) return false;
  TEditPointContext context;
  context.SetModified = [this] { SetModified(); };
  context.ShowError = ShowError;
  return ::Show_EditPoint(this, Scene->Map(), index, TextsIni, context);
}
