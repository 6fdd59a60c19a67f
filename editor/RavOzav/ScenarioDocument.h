#pragma once
// The scenario document without a window: its names and folders, the caption, the save question,
// saving both files of a scenario so that a failed save changes nothing, the map snapshot and the
// crop. The main window asks these and shows the dialogs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/Global/MapTables.h"
#include "landscape/ScenarioWriter.h"

// ---- Names -------------------------------------------------------------------------------------

// Replaces the extension of the file name only: a dot in a folder name is left alone. Folders
// may be separated by "/" or "\".
std::string Document_ChangeExt(std::string_view path, std::string_view extension);
// The file name without folder and extension.
std::string Document_BaseName(std::string_view path);
// The folder with its separator, empty for a bare name.
std::string Document_Folder(std::string_view path);
// Where the edit-error hook writes: "<name>_recovery.Zvl" beside the scenario.
std::string Document_RecoveryName(std::string_view path);
// A mod name that names one folder: not empty, no "/", "\", "..", leading "." or control
// characters.
bool ModName_Valid(std::string_view name);

// The map side of a header size code: 0..4 -> 512, 640, 768, 1024, 1280, any other -> 256.
int32_t Document_SideOfCode(int32_t sizeCode);
// The progress bar's maximum for loading a map of this side (another file than the open one
// rebuilds more), and for a crop to this side.
int32_t Document_LoadProgressMax(int32_t side, bool otherFile);
int32_t Document_CropProgressMax(int32_t side);

// The header's size code of a scenario file about to be opened. False, with one reason naming
// the file, for no file, an unreadable header or a map larger than the editor's grids.
bool Document_CheckScenarioFile(const std::string& path, int32_t& sizeCode, std::string& error);

// The palette box shows whole rows of 93-pixel entries.
int32_t FitPaletteBox_Height(int32_t groupHeight, int32_t texturesTop, int32_t texturesHeight);

// ---- Document state ------------------------------------------------------------------------------

struct TScenarioDocument {
  std::string FileName;         // the scenario's path ("New.Zvl" in a folder for a map never saved)
  std::string CurrentFolder;    // trailing "/"
  std::string ScenariosFolder;  // what the file dialogs offer, trailing "/"
  std::string ModFolder;        // "Mods/<name>/" relative to the program folder, or empty
  std::string ModCaption;

  bool IsNew() const { return Document_BaseName(FileName) == "New"; }
};

struct TCaptionTexts {
  std::string Caption;
  std::string SizeNames[5];  // by size code
  std::string ReadOnly;
};
std::string Document_Caption(const TScenarioDocument& doc, const TCaptionTexts& texts,
                             const std::string& scenarioName, int32_t sizeCode, bool editable);

// Makes the mod's folders under the program folder and points the document into them. False,
// with the reason, for a refused name or a folder that cannot be made; nothing is changed then.
bool Document_EnterNewMod(TScenarioDocument& doc, const std::string& programFolder, const std::string& name,
                          const std::string& captionMod, std::string& error);

enum class TAskAnswer : uint8_t { Yes, No, Cancel };
// The question before an action that drops the document: asked only when it is modified and may
// be changed. True: the action is cancelled (Cancel, or Yes whose save did not happen).
bool AskSave_Rule(bool modified, bool editable, const std::function<TAskAnswer()>& ask,
                  const std::function<bool()>& save);

// ---- Saving --------------------------------------------------------------------------------------

struct TDocumentSave {
  bool Saved = false;
  std::string Error;    // why nothing was saved
  std::string Warning;  // the scenario was saved, its language file was not (a folder in its place)
};
// Writes the scenario and its language file beside each other under temporary names and puts
// them in place as one set when both are complete (platform/System/FileSet.h): a save killed at
// any point leaves both old files or both new ones once the set is recovered, which this save,
// the next one and the scenario reader do first. A failed save leaves both old files as they were
// and the header as it was. path is native.
TDocumentSave Document_Save(TMapScenario& map, const std::string& path, const TScenarioWriteContext& context);

// ---- Snapshot and crop -----------------------------------------------------------------------------

// What the generator's cancel and the crop need back: the map settings, the grids and the items
// with their texts.
struct TMapSnapshot {
  TMapInit Init{};
  TMapGrid<TMapCell> Cells;
  TMapGrid<TMapVertex> Vertices;
  TZeroedArray<TMapTree> Trees{0};
  TZeroedArray<TMapObject> Objects{0};
  TZeroedArray<TMapBuilding> Buildings{0};
  TZeroedArray<TMapArmy> Armies{0};
  TZeroedArray<TMapPoint> Points{0};
  int32_t TreeCount = 0, ObjectCount = 0, BuildingCount = 0, ArmyCount = 0, PointCount = 0;
  std::vector<TTextInfo> BuildingTexts, ArmyTexts;
  std::vector<std::string> PointTexts;
};
std::unique_ptr<TMapSnapshot> Map_TakeSnapshot(const TMapState& map);
void Map_RestoreSnapshot(TMapState& map, const TMapSnapshot& snapshot);

// Old index -> new index of the buildings, armies and points that a crop keeps, 0 for an item
// removed; index 0 unused. An empty table leaves the references to that kind alone.
struct TItemRenumbering {
  std::vector<int32_t> Buildings, Armies, Points;
};
// Points every reference of the story rows and of the item records at the new numbers. A story
// row naming a removed item names none (0); an owner army that is gone becomes none (-1), since
// 0 would hand the item to the hero; a home building that is gone becomes 0.
void Map_RenumberReferences(TMapScenario& map, const TItemRenumbering& renumbering);

struct TCropWindow {
  int32_t X0 = 0, X1 = 0, Y0 = 0, Y1 = 0;
  bool operator==(const TCropWindow&) const = default;
};
// The crop window of side s around the view centre on a map of side n.
TCropWindow Crop_Window(float centreX, float centreZ, int32_t n, int32_t s);
// Crops the map to the size code's side (0..3) around the view centre: the grids move, the items
// inside the window are kept from the snapshot, shifted, in order, and every reference to them
// renumbered; the map is named "crop".
TCropWindow Map_Crop(TMapState& map, const TMapSnapshot& snapshot, int32_t sizeCode, float centreX,
                     float centreZ);
