/*
 * Turns scenario paths into document names, guards opening and saving, and cuts a map down to a
 * smaller side. The path helpers feed the rest: saving derives the real and the staged file names
 * from one path, recovers what an earlier save left, writes the staged files, then commits them as
 * a set. Cropping works from two sources, the live map's grids and a snapshot's items. It fills
 * one renumbering table per kind of referenced item, then rewrites owners, home buildings and
 * story rows through those tables, so the snapshot has to be taken before the crop.
 */
#include "editor/RavOzav/ScenarioDocument.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "editor/RavOzav/StoryRowRefs.h"
#include "engine/Tv6_System/ErrorText.h"
#include "gamedata/Global/Language.h"
#include "landscape/ScenarioHeader.h"
#include "landscape/ScenarioWriter.h"
#include "landscape/TerrainGrid.h"
#include "platform/System/FileSet.h"

namespace fs = std::filesystem;

namespace {

// Index of the first character after the last separator of either kind, or 0 for a bare name. A
// path ending in a separator gives its full length, so the file name is empty.
size_t NameStart(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? 0 : slash + 1;
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

void RemoveQuietly(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

// The staged names keep one dot, in the file name, so the writer's own extension change stays
// beside them.
std::string SavingStem(const std::string& path) {
  // "maps/My.map.Zvl" gives "My_map", so the staged name ".saving_My_map.tmp" has just its leading
  // dot and the extension's.
  std::string stem = Document_BaseName(path);
  for (char& c : stem)
    if (c == '.') c = '_';
  return stem;
}

bool RenameOver(const std::string& from, const std::string& to) {
  std::error_code ec;
  // fs::rename replaces an existing file, so a folder at the target is refused beforehand and the
  // caller gets false, as for a failed rename.
  if (fs::is_directory(to, ec)) return false;
  fs::rename(from, to, ec);
  return !ec;
}

}  // namespace

// The extension may come with or without its dot. A last dot that lies before the file name
// belongs to a folder and is ignored: "maps.v2/New" with "Zvl" has its dot at 4 and its name at 8,
// so the result is "maps.v2/New.Zvl".
std::string Document_ChangeExt(std::string_view path, std::string_view extension) {
  std::string ext(extension);
  if (ext.empty() || ext.front() != '.') ext.insert(ext.begin(), '.');
  const size_t start = NameStart(path);
  const size_t dot = path.rfind('.');
  const size_t cut = dot == std::string_view::npos || dot < start ? path.size() : dot;
  return std::string(path.substr(0, cut)) + ext;
}

std::string Document_BaseName(std::string_view path) {
  const std::string_view name = path.substr(NameStart(path));
  const size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string Document_Folder(std::string_view path) { return std::string(path.substr(0, NameStart(path))); }

std::string Document_RecoveryName(std::string_view path) {
  return Document_Folder(path) + Document_BaseName(path) + "_recovery.Zvl";
}

bool ModName_Valid(std::string_view name) {
  if (name.empty() || name.front() == '.' || name.find("..") != std::string_view::npos) return false;
  // The cast matters where char is signed: bytes of 128 and above, as in UTF-8 letters, would be
  // negative there and be refused as control characters.
  for (const char c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32 || c == 127) return false;
  return true;
}

int32_t Document_SideOfCode(int32_t sizeCode) {
  static constexpr int32_t sides[5] = {512, 640, 768, 1024, 1280};
  return sizeCode >= 0 && sizeCode < 5 ? sides[sizeCode] : 256;
}

namespace {
// The rebuild shared by loading and cropping, by what it walks: rows, chunks and mesh cells.
int32_t RebuildSteps(int32_t s) {
  // All divisions are whole-number ones. Side 512 gives a = 64 and b = 1024, hence 32 + 16 + 8 + 3
  // + 128 + 256 = 443 steps.
  const int32_t a = (s / 64) * (s / 64), b = (s / 16) * (s / 16);
  return s / 16 + s / 32 + s / 64 + 3 + 2 * a + b / 4;
}
}  // namespace

// For side 512 the rebuild's 443 steps grow by 64 + 32 + 21 and the final 1 to 561, or to 572 with
// the 11 steps for another file. The order in (a / 9) * 3 counts: 64 / 9 is cut to 7 before it is
// multiplied.
int32_t Document_LoadProgressMax(int32_t side, bool otherFile) {
  const int32_t a = (side / 64) * (side / 64);
  int32_t m = RebuildSteps(side);
  if (otherFile) m += side / 64 + 3;
  m += a + a / 2 + (a / 9) * 3;
  return m + 1;
}

// For side 512: 443 + 8 + 3 + 64 + 32 + 1 = 551. Here side is the side after the crop.
int32_t Document_CropProgressMax(int32_t side) {
  const int32_t a = (side / 64) * (side / 64);
  return RebuildSteps(side) + side / 64 + 3 + a + a / 2 + 1;
}

bool Document_CheckScenarioFile(const std::string& path, int32_t& sizeCode, std::string& error) {
  // The header checked is the one the reader will read: a killed save's set is whole first.
  Platform_RecoverFileSet(Map_SaveJournal(path));
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    error = path + ": no scenario file";
    return false;
  }
  // The header is read into a scratch state, so the check leaves the open map as it is even when
  // the file is refused.
  auto state = std::make_unique<TMapState>();
  // The error text is shared by the engine: clearing it first keeps an older message out of this
  // reason, and it is copied before being cleared again.
  Engine_ClearErrorText();
  if (!Map_ReadHeader(*state, path)) {
    const std::string reason = Engine_ErrorText();
    Engine_ClearErrorText();
    error = path + ": the scenario's header cannot be read" + (reason.empty() ? "" : ": " + reason);
    return false;
  }
  // The caller's size code is set before the side is checked, so it is already overwritten when a
  // map is refused as too large. It means something to the caller only on true.
  sizeCode = state->ScenarioListHeader.SizeCode;
  if (Document_SideOfCode(sizeCode) > Map_MaxSide) {
    error = path + ": a map of side " + std::to_string(Document_SideOfCode(sizeCode)) +
            " is larger than the editor holds";
    return false;
  }
  return true;
}

// Whole-number division drops the partial row: heights 500, 20 and 100 leave 371 after the 9 is
// taken off, which makes 3 rows and 3 * 93 + 5 = 284. With less than one row left the result is 5.
int32_t FitPaletteBox_Height(int32_t groupHeight, int32_t texturesTop, int32_t texturesHeight) {
  return ((groupHeight - texturesTop - texturesHeight - 9) / 93) * 93 + 5;
}

// The size name is added for codes 0 to 4 alone; any other code leaves the caption without one,
// although Document_SideOfCode still gives it side 256.
std::string Document_Caption(const TScenarioDocument& doc, const TCaptionTexts& texts,
                             const std::string& scenarioName, int32_t sizeCode, bool editable) {
  std::string caption = texts.Caption;
  caption += doc.ModFolder.empty() ? " |  " : " | " + doc.ModCaption + " | ";
  caption += doc.CurrentFolder + " " + Document_BaseName(doc.FileName) + "  (" + scenarioName + ") ";
  if (sizeCode >= 0 && sizeCode < 5) caption += texts.SizeNames[sizeCode];
  if (!editable) caption += " (" + texts.ReadOnly + ")";
  return caption;
}

// The document changes only after the folders exist, which is what keeps it whole on failure.
// programFolder needs its trailing separator, since the parts are simply joined.
bool Document_EnterNewMod(TScenarioDocument& doc, const std::string& programFolder, const std::string& name,
                          const std::string& captionMod, std::string& error) {
  if (!ModName_Valid(name)) {
    error = "\"" + name + "\": not a name for a mod folder";
    return false;
  }
  const std::string modFolder = "Mods/" + name + "/";
  std::error_code ec;
  // Folders that already exist are no error, so a name already in use enters that mod.
  fs::create_directories(programFolder + modFolder + "Scenarios", ec);
  if (ec) {
    error = programFolder + modFolder + "Scenarios: " + ec.message();
    return false;
  }
  std::string upper = name;
  // Only ASCII letters are raised; the bytes of other letters in a UTF-8 name pass unchanged.
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  doc.ModFolder = modFolder;
  doc.ModCaption = captionMod + " " + upper;
  doc.ScenariosFolder = programFolder + modFolder + "Scenarios/";
  doc.CurrentFolder = doc.ScenariosFolder;
  // The file name is kept and only its folder changes, so the next save to FileName lands in the
  // mod's folder.
  doc.FileName = doc.CurrentFolder + doc.FileName.substr(NameStart(doc.FileName));
  return true;
}

// Neither callback runs for an unmodified or read-only document, and save runs only after Yes. Its
// result is inverted because true here means that the action must stop.
bool AskSave_Rule(bool modified, bool editable, const std::function<TAskAnswer()>& ask,
                  const std::function<bool()>& save) {
  if (!modified || !editable) return false;
  switch (ask()) {
    case TAskAnswer::Cancel:
      return true;
    case TAskAnswer::Yes:
      return !save();
    case TAskAnswer::No:
      return false;
  }
  return false;
}

namespace {

// What a killed save left: the journal's set is finished or undone. Saves before the journal put
// the old language file aside under a hidden name: it goes back when its place is empty, else it
// is a leftover.
void RecoverSave(const std::string& path, const std::string& languageFile) {
  // The journal goes first: it may itself put the language file in place, and the test below then
  // takes the aside file for a leftover.
  Platform_RecoverFileSet(Map_SaveJournal(path));
  const std::string aside = Document_Folder(path) + ".saving_" + SavingStem(path) + ".old";
  if (!IsFile(aside)) return;
  std::error_code ec;
  if (languageFile.empty() || fs::exists(languageFile, ec) || !RenameOver(aside, languageFile))
    RemoveQuietly(aside);
}

}  // namespace

TDocumentSave Document_Save(TMapScenario& map, const std::string& path,
                            const TScenarioWriteContext& context) {
  TDocumentSave result;
  const std::string folder = Document_Folder(path);
  const std::string scenarioFile = Document_ChangeExt(path, "Zvl");
  const bool hasLanguage = Language_Valid(map.ScenarioHeader.Language);
  const std::string code = hasLanguage ? std::string(Language_Code(map.ScenarioHeader.Language)) : "";
  const std::string languageFile = hasLanguage ? Document_ChangeExt(path, code) : "";
  // The staged files lie in the scenario's own folder, so putting them in place is a rename within
  // one folder. For "My.map.Zvl" the scenario is staged as ".saving_My_map.Zvl".
  const std::string staged = folder + ".saving_" + SavingStem(path) + ".tmp";
  const std::string stagedScenario = Document_ChangeExt(staged, "Zvl");
  const std::string stagedLanguage = hasLanguage ? Document_ChangeExt(staged, code) : "";

  std::error_code ec;
  if (fs::is_directory(scenarioFile, ec)) {
    result.Error = scenarioFile + ": a folder of that name is in the way";
    return result;
  }
  // A folder in the language file's place leaves no old file to match: the scenario goes alone.
  const bool languageBlocked = hasLanguage && fs::is_directory(languageFile, ec);
  // The warning is set early and cleared on each later failure, so a result never carries both a
  // warning and an error.
  if (languageBlocked) result.Warning = languageFile + ": the language file could not be written";
  // Recovery has to precede Begin below, because both use the journal of the same path.
  RecoverSave(path, languageFile);
  // The scenario and its language file are replaced as one set: a save killed at any point
  // leaves both old files or both new ones once the set is recovered.
  TFileSetCommit set(Map_SaveJournal(path));
  set.Add(stagedScenario, scenarioFile);
  if (hasLanguage && !languageBlocked) set.Add(stagedLanguage, languageFile);
  std::string error;
  if (!set.Begin(error)) {
    result.Warning.clear();
    result.Error = scenarioFile + ": the scenario could not be written: " + error;
    return result;
  }
  // The writer gets the map as non-const, so the header is kept here and put back on both failures
  // that follow the write.
  const TMapStory header = map.ScenarioHeader;
  Engine_ClearErrorText();
  // The writer's own success is not enough: the staged files must also be on disk before the old
  // ones are replaced.
  const bool written = Map_WriteScenario(map, staged, context) && IsFile(stagedScenario);
  const std::string reason = Engine_ErrorText();
  Engine_ClearErrorText();
  if (!written || (hasLanguage && !languageBlocked && !IsFile(stagedLanguage))) {
    set.Abandon();
    // A blocked language file was never added to the set, so its staged copy has to be removed
    // separately, here and after a good write.
    if (languageBlocked) RemoveQuietly(stagedLanguage);
    map.ScenarioHeader = header;
    result.Warning.clear();
    result.Error = !written ? scenarioFile + ": the scenario could not be written" +
                                  (reason.empty() ? "" : ": " + reason)
                            : languageFile + ": the language file could not be written, nothing was saved";
    return result;
  }
  if (languageBlocked) RemoveQuietly(stagedLanguage);
  if (!set.Commit(error)) {
    map.ScenarioHeader = header;
    result.Warning.clear();
    result.Error = scenarioFile + ": the scenario could not be put in place: " + error;
    return result;
  }
  result.Saved = true;
  return result;
}

// Arrays are copied whole together with their counts. The scenario header, the scenario's texts
// and the story rows are not part of the snapshot, so restoring one does not undo what a crop
// changes in them.
std::unique_ptr<TMapSnapshot> Map_TakeSnapshot(const TMapState& map) {
  auto s = std::make_unique<TMapSnapshot>();
  s->Init = map.MapInitRecord;
  s->Cells = map.MapCells;
  s->Vertices = map.MapVertices;
  s->Trees = map.MapTrees, s->TreeCount = map.MapTreeCount;
  s->Objects = map.MapObjects, s->ObjectCount = map.MapObjectCount;
  s->Buildings = map.MapBuildings, s->BuildingCount = map.MapBuildingCount;
  s->Armies = map.MapArmies, s->ArmyCount = map.MapArmyCount;
  s->Points = map.MapPoints, s->PointCount = map.MapPointCount;
  s->BuildingTexts = map.BuildingTexts;
  s->ArmyTexts = map.ArmyTexts;
  s->PointTexts = map.PointTexts;
  return s;
}

void Map_RestoreSnapshot(TMapState& map, const TMapSnapshot& s) {
  map.MapInitRecord = s.Init;
  map.MapCells = s.Cells;
  map.MapVertices = s.Vertices;
  map.MapTrees = s.Trees, map.MapTreeCount = s.TreeCount;
  map.MapObjects = s.Objects, map.MapObjectCount = s.ObjectCount;
  map.MapBuildings = s.Buildings, map.MapBuildingCount = s.BuildingCount;
  map.MapArmies = s.Armies, map.MapArmyCount = s.ArmyCount;
  map.MapPoints = s.Points, map.MapPointCount = s.PointCount;
  // The texts go back with their items: a cancelled generator leaves no renamed building.
  map.BuildingTexts = s.BuildingTexts;
  map.ArmyTexts = s.ArmyTexts;
  map.PointTexts = s.PointTexts;
}

namespace {
// Numbers outside the old table (none, the hero, the current armies) stay as they are.
template <class T>
T Renumbered(const std::vector<int32_t>& table, T r, T none) {
  // With the table {0, 1, 0, 2}, 3 becomes 2, 2 becomes none, and 0, -1 and 5 stay. An empty table
  // returns every number unchanged.
  if (r < 1 || size_t(r) >= table.size()) return r;
  return table[size_t(r)] != 0 ? static_cast<T>(table[size_t(r)]) : none;
}
}  // namespace

// Run it once per renumbering: a second pass would take new numbers for old ones, and with {0, 1,
// 0, 2} a 3 that became 2 would then become none. The item counts must already be the new ones, as
// the loops stop at them.
void Map_RenumberReferences(TMapScenario& map, const TItemRenumbering& renumbering) {
  // Called for each reference that VisitEventRows reports. Kinds without a table return early, so
  // their values stay untouched.
  auto row = [&](TStoryRefKind kind, int32_t& value) {
    if (kind != TStoryRefKind::Building && kind != TStoryRefKind::Point && kind != TStoryRefKind::Army)
      return;
    const std::vector<int32_t>& table = kind == TStoryRefKind::Building ? renumbering.Buildings
                                        : kind == TStoryRefKind::Point  ? renumbering.Points
                                                                        : renumbering.Armies;
    value = Renumbered(table, value, 0);
  };
  for (size_t e = 1; e < map.StoryEventRows.size(); ++e) VisitEventRows(map.StoryEventRows[e], row);
  // A record pass only for the kinds whose numbers change (a deletion changes one kind).
  for (int32_t a = 1; a <= map.MapArmyCount && !(renumbering.Armies.empty() && renumbering.Buildings.empty());
       ++a) {
    TMapArmy& army = map.MapArmies[size_t(a)];
    army.Owner = Renumbered<int16_t>(renumbering.Armies, army.Owner, -1);
    army.HomeBuilding = Renumbered<int16_t>(renumbering.Buildings, army.HomeBuilding, 0);
  }
  for (int32_t b = 1; b <= map.MapBuildingCount && !renumbering.Armies.empty(); ++b) {
    TMapBuilding& building = map.MapBuildings[size_t(b)];
    building.Owner = Renumbered<int16_t>(renumbering.Armies, building.Owner, -1);
  }
}

// For n = 1024 and s = 512, centre 300 gives 44..556, centre 100 is pushed to 0..512 and centre
// 900 back to 512..1024. The side s must not exceed n, or the window reaches beyond the map.
TCropWindow Crop_Window(float centreX, float centreZ, int32_t n, int32_t s) {
  auto axis = [&](float centre, int32_t& a0, int32_t& a1) {
    a0 = static_cast<int32_t>(std::nearbyint(centre)) - s / 2;
    if (a0 < 0) {
      a0 = 0, a1 = s;
    } else {
      a1 = a0 + s;
      if (a1 > n) a0 = n - s, a1 = n;
    }
  };
  TCropWindow w;
  axis(centreX, w.X0, w.X1);
  axis(centreZ, w.Y0, w.Y1);
  return w;
}

namespace {
template <class T>
bool Inside(const T& item, const TCropWindow& w) {
  // Both borders count as inside, so an item exactly on X1 is kept and lands on the new map's far
  // edge.
  return item.X >= float(w.X0) && item.X <= float(w.X1) && item.Z >= float(w.Y0) && item.Z <= float(w.Y1);
}
// Appends the snapshot's items inside the window, shifted, in order; fix(item, new index, old
// index). Returns each old index's new one, 0 for an item left out.
template <class T, class F>
std::vector<int32_t> KeepInside(const TZeroedArray<T>& from, int32_t count, TZeroedArray<T>& to,
                                int32_t& kept, const TCropWindow& w, F fix) {
  // Items count from 1, so the table has one entry more than there are items and entry 0 stays 0.
  // Three items with the second outside give {0, 1, 0, 2}.
  std::vector<int32_t> renumbered(size_t(std::max(count, 0)) + 1, 0);
  kept = 0;
  for (int32_t k = 1; k <= count; ++k) {
    // The item is a copy, which leaves the snapshot intact. It is shifted before fix runs, so fix
    // computes cells from the new coordinates, and it is stored only afterwards.
    T item = from[size_t(k)];
    if (!Inside(item, w)) continue;
    item.X -= float(w.X0);
    item.Z -= float(w.Y0);
    const size_t at = size_t(++kept);
    fix(item, at, size_t(k));
    to[at] = item;
    renumbered[size_t(k)] = kept;
  }
  return renumbered;
}
template <class T>
void CopyText(const std::vector<T>& from, size_t k, std::vector<T>& to, size_t at) {
  // The text lists may be shorter than the item arrays; an index outside either one leaves the
  // target as it was.
  if (at < to.size() && k < from.size()) to[at] = from[k];
}
}  // namespace

TCropWindow Map_Crop(TMapState& map, const TMapSnapshot& snap, int32_t sizeCode, float centreX,
                     float centreZ) {
  const int32_t s = Document_SideOfCode(sizeCode);
  // The old side is needed for the window, so it is read before the new one is stored in the map's
  // record.
  const int32_t n = map.MapSide();
  const TCropWindow w = Crop_Window(centreX, centreZ, n, s);
  map.MapInitRecord.MapSide = s;
  map.MapInitRecord.SizeCode = sizeCode;
  map.MapInitRecord.MapNumber = 0;
  map.ScenarioHeader.SizeCode = static_cast<uint8_t>(sizeCode);
  // Increasing order within the one grid: every source lies at or after its target.
  for (int32_t i = 0; i <= s; ++i)
    for (int32_t j = 0; j <= s; ++j) {
      map.MapCells(i, j) = map.MapCells(i + w.X0, j + w.Y0);
      map.MapVertices(i, j) = map.MapVertices(i + w.X0, j + w.Y0);
    }

  // The returned tables of trees and objects are dropped, because the renumbering covers
  // buildings, armies and points only.
  KeepInside(snap.Trees, snap.TreeCount, map.MapTrees, map.MapTreeCount, w,
             [&](TMapTree& t, size_t, size_t) { t.Block = Land_CellIndex16(map, t.X, t.Z); });
  KeepInside(snap.Objects, snap.ObjectCount, map.MapObjects, map.MapObjectCount, w,
             [&](TMapObject& o, size_t, size_t) { o.Block = Land_CellIndex16(map, o.X, o.Z); });
  TItemRenumbering renumbering;
  renumbering.Buildings = KeepInside(snap.Buildings, snap.BuildingCount, map.MapBuildings,
                                     map.MapBuildingCount, w, [&](TMapBuilding& b, size_t at, size_t k) {
                                       // Cell coordinates are stored apart from X and Z, so
                                       // KeepInside's shift does not reach them and they are moved
                                       // here.
                                       b.CellX = static_cast<int16_t>(b.CellX - w.X0);
                                       b.CellZ = static_cast<int16_t>(b.CellZ - w.Y0);
                                       b.LandCell = Land_ChunkIndex64(map, b.X, b.Z);
                                       CopyText(snap.BuildingTexts, k, map.BuildingTexts, at);
                                     });
  renumbering.Armies = KeepInside(
      snap.Armies, snap.ArmyCount, map.MapArmies, map.MapArmyCount, w, [&](TMapArmy& a, size_t at, size_t k) {
        a.LandCell = static_cast<int16_t>(Land_ChunkIndex64(map, a.X, a.Z));
        // The count is capped at 4, so a larger stored one cannot lead past the points handled
        // here. A point outside the window becomes 0, 0 while PatrolCount stays, so the remaining
        // points keep their places; with X0 = 512 an inside X of 700 becomes 188.
        for (int32_t p = 0; p < std::min<int32_t>(a.PatrolCount, 4); ++p) {
          TPatrolPoint& point = a.Patrol[p];
          if (point.X < w.X0 || point.X > w.X1 || point.Z < w.Y0 || point.Z > w.Y1)
            point.X = 0, point.Z = 0;
          else
            point.X = static_cast<int16_t>(point.X - w.X0), point.Z = static_cast<int16_t>(point.Z - w.Y0);
        }
        CopyText(snap.ArmyTexts, k, map.ArmyTexts, at);
      });
  renumbering.Points = KeepInside(snap.Points, snap.PointCount, map.MapPoints, map.MapPointCount, w,
                                  [&](TMapPoint& p, size_t at, size_t k) {
                                    p.CellX = static_cast<int16_t>(p.CellX - w.X0);
                                    p.CellZ = static_cast<int16_t>(p.CellZ - w.Y0);
                                    CopyText(snap.PointTexts, k, map.PointTexts, at);
                                  });
  // Story rows and owners still hold the old numbers.
  Map_RenumberReferences(map, renumbering);
  map.ScenarioTexts.Name = u"crop";
  return w;
}
