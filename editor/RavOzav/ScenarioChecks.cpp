/*
 * Examines a scenario for gaps and builds the text that reports them. Each check gives an empty
 * string when it finds nothing, so Check_Report and Check_BeforeSave can join the results without
 * asking which one failed. Language_Test works apart from these and tries the translation files
 * lying beside the scenario. The map is taken as const throughout, and its armies, buildings,
 * points and trees are counted from 1.
 */
#include "editor/RavOzav/ScenarioChecks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <memory>

#include "gamedata/Global/Language.h"
#include "landscape/ScenarioLanguage.h"
#include "landscape/TerrainGrid.h"

namespace fs = std::filesystem;

// The build stops here if one of these fields moves from its fixed place in the record.
static_assert(offsetof(TMapBuilding, BuildingType) == 36 && offsetof(TMapBuilding, TradesGood) == 300 &&
              offsetof(TMapBuilding, Services) + 3 == 345 && offsetof(TMapBuilding, Owner) == 358);
static_assert(offsetof(TMapPoint, Kind) == 24 && offsetof(TMapPoint, HeroClass) == 48);
static_assert(offsetof(TMapArmy, Units) == 40);

namespace {

std::string Trimmed(const std::string& text) {
  const size_t a = text.find_first_not_of(" \t\r\n");
  // Without this test a text of blanks alone would make substr throw.
  if (a == std::string::npos) return std::string();
  return text.substr(a, text.find_last_not_of(" \t\r\n") - a + 1);
}

std::string Joined(std::initializer_list<std::string> texts) {
  std::string out;
  // An empty text after the first filled one still adds its blank; Trimmed cuts those left at the
  // end.
  for (const std::string& t : texts) out += (out.empty() ? "" : " ") + t;
  return Trimmed(out);
}

// "#3 Name, #7"
void AddEntry(std::string& list, int32_t number, const std::string& name) {
  if (!list.empty()) list += ", ";
  list += "#" + std::to_string(number);
  // An empty name or a single blank compares no greater than " ", so the number stands alone.
  if (name > " ") list += " " + name;
}

}  // namespace

std::string Check_Parameters(const TMapScenario& map, const std::u16string& defaultName,
                             const TCheckTexts& texts) {
  const TMapStory& h = map.ScenarioHeader;
  bool bad = map.ScenarioTexts.Name == defaultName;
  bool offered = false;
  // Only classes 1, 2 and 6 count: at least one must be offered, and each must have its own number
  // as the type of its first unit, offered or not.
  for (int32_t kind : {1, 2, 6}) {
    offered = offered || h.HeroClassOffered[kind - 1] != 0;
    if (h.HeroClasses[kind - 1].Units[0].UnitType != kind) bad = true;
  }
  return bad || !offered ? texts.Parameters : "";
}

std::string Check_ArmyLeaders(const TMapScenario& map, const TCheckTexts& texts) {
  std::string list;
  // Slot 0 is the leader's; unit type 0 there puts the army on the list.
  for (int32_t a = 1; a <= map.MapArmyCount; ++a)
    if (map.MapArmies[size_t(a)].Units[0].UnitType == 0) AddEntry(list, a, map.ArmyTexts[size_t(a)].Name);
  return list.empty() ? "" : texts.ArmyLeaders + "\n" + list;
}

std::string Check_Buildings(const TMapScenario& map, const TCheckTexts& texts) {
  std::string owners, names, trade;
  const int32_t n = map.MapSide();
  for (int32_t i = 1; i <= map.MapBuildingCount; ++i) {
    const TMapBuilding& b = map.MapBuildings[size_t(i)];
    const std::string& name = map.BuildingTexts[size_t(i)].Name;
    // With 4 armies an owner of 5 is listed and one of 4 is not.
    if (b.Owner > map.MapArmyCount) AddEntry(owners, i, name);
    // Types 9 and 18 to 20 may go without a name.
    const bool unnamedKind = b.BuildingType == 9 || (b.BuildingType >= 18 && b.BuildingType <= 20);
    // Nameless buildings nearer than 128 cells to an edge are passed over: on a side of 512, cells
    // 128 to 384 are reported.
    if (name.empty() && !unnamedKind && b.CellX >= 128 && b.CellX <= n - 128 && b.CellZ >= 128 &&
        b.CellZ <= n - 128) {
      if (!names.empty()) names += ", ";
      names += "#" + std::to_string(i) + "(X:" + std::to_string(std::lrint(b.X)) +
               " Y:" + std::to_string(std::lrint(b.Z)) + ")";
    }
    // Catches a named building whose fourth service is on while all three trade flags are off.
    if (!name.empty() && b.Services[3] != 0 && b.TradesGood == 0 && b.TradesNeutral == 0 && b.TradesEvil == 0)
      AddEntry(trade, i, name);
  }
  std::string out;
  auto section = [&](const std::string& title, const std::string& list) {
    if (list.empty()) return;
    out += (out.empty() ? "" : "\n") + title + list;
  };
  section(texts.BuildingOwners + "\n", owners);
  section(texts.BuildingNames + "\n", names);
  section(texts.BuildingTrade + "\n", trade);
  return out;
}

std::string Check_StartPoints(const TMapScenario& map, const TCheckTexts& texts) {
  std::array<bool, 7> has{};
  for (int32_t p = 1; p <= map.MapPointCount; ++p) {
    const TMapPoint& point = map.MapPoints[size_t(p)];
    // The limit keeps the index inside has, which covers classes 0 to 6.
    if (point.Kind == 1 && point.HeroClass <= 6) has[point.HeroClass] = true;
  }
  // A start point of class 0 serves every class, so nothing more needs testing.
  if (has[0]) return "";
  for (int32_t c = 1; c <= 6; ++c)
    if (map.ScenarioHeader.HeroClassOffered[c - 1] != 0 && !has[size_t(c)])
      return texts.StartPoints;
  return "";
}

std::string Check_TreeVertices(const TMapScenario& map, const TPlantVertexCount& vertices,
                               std::vector<TTreeOverflow>* overflows, const TCheckTexts& texts) {
  const int32_t perSide = map.MapSide() / 64;
  if (perSide <= 0 || !vertices) return "";
  // Trees are grouped by block first, so each chunk visits just the trees of its own 16 blocks
  // instead of the whole list for every chunk and part.
  std::vector<std::vector<int32_t>> byBlock;
  for (int32_t t = 1; t <= map.MapTreeCount; ++t) {
    const int32_t block = map.MapTrees[size_t(t)].Block;
    if (block <= 0) continue;
    if (size_t(block) >= byBlock.size()) byBlock.resize(size_t(block) + 1);
    byBlock[size_t(block)].push_back(t);
  }
  std::string out;
  for (int32_t part = 0; part < 3; ++part)
    for (int32_t chunk = 1; chunk <= perSide * perSide; ++chunk) {
      // The chunk's column is x, its row z, in the sum and in the report alike.
      const int32_t row = (chunk - 1) / perSide, column = (chunk - 1) % perSide;
      int64_t sum = 0;
      for (int32_t a = 0; a < 4; ++a)
        for (int32_t b = 0; b < 4; ++b) {
          // Samples the middle of each 16-cell block to get its index: in column 1 with a = 2, x
          // is 64 + 32 + 8 = 104.
          const int32_t block =
              Land_CellIndex16(map, float(column * 64 + 16 * a + 8), float(row * 64 + 16 * b + 8));
          if (block <= 0 || size_t(block) >= byBlock.size()) continue;
          for (int32_t t : byBlock[size_t(block)])
            sum += vertices(map.MapTrees[size_t(t)].Kind, map.MapTrees[size_t(t)].Variant, part);
        }
      // A sum of 65534 passes and 65535 is reported. Each of the three parts has its own sum, so
      // one chunk can appear up to three times.
      if (sum < 65535) continue;
      if (out.empty()) out = texts.TreeVertices + "\n";
      out += texts.TreeParts[size_t(part)] + std::to_string(chunk) + "(X:" + std::to_string(column * 64) + "-" +
             std::to_string(column * 64 + 64) + " Y:" + std::to_string(row * 64) + "-" +
             std::to_string(row * 64 + 64) + ")";
      // The position handed on is the chunk's centre, 96 for column 1.
      if (overflows) overflows->push_back({chunk, part, column * 64 + 32, row * 64 + 32});
    }
  return out;
}

std::string Check_Report(const TMapScenario& map, const std::u16string& defaultName,
                         const TPlantVertexCount& vertices, const TCheckTexts& texts) {
  return Joined({Check_Parameters(map, defaultName, texts), Check_ArmyLeaders(map, texts),
                 Check_Buildings(map, texts), Check_StartPoints(map, texts),
                 Check_TreeVertices(map, vertices, nullptr, texts)});
}

// Leaves out the building and tree checks that Check_Report includes.
std::string Check_BeforeSave(const TMapScenario& map, const std::u16string& defaultName,
                             const TCheckTexts& texts) {
  return Joined({Check_Parameters(map, defaultName, texts), Check_ArmyLeaders(map, texts),
                 Check_StartPoints(map, texts)});
}

std::vector<TLanguageTest> Language_Test(const TMapScenario& map, const std::string& scenarioPath) {
  std::vector<TLanguageTest> out;
  const fs::path path(scenarioPath);
  std::error_code ec;
  const std::string own = Language_Valid(map.ScenarioHeader.Language)
                              ? std::string(Language_Code(map.ScenarioHeader.Language))
                              : "";
  auto upper = [](std::string s) {
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
  };
  std::vector<std::string> files;
  // With ec given, a folder that cannot be opened yields no entries instead of an exception.
  for (const auto& entry : fs::directory_iterator(path.parent_path(), ec)) {
    if (!entry.is_regular_file(ec) || entry.path().stem() != path.stem()) continue;
    // Drops the leading dot; the minimum keeps substr in range for a file without an extension.
    const std::string ext = upper(entry.path().extension().string().substr(
        std::min<size_t>(1, entry.path().extension().string().size())));
    // Skips ZVL and BAK files and the one in the scenario's own language.
    if (ext == "ZVL" || ext == "BAK" || ext == upper(own)) continue;
    files.push_back(entry.path().string());
  }
  // Directory order is unspecified, so sorting keeps the result the same from run to run.
  std::sort(files.begin(), files.end());
  if (files.empty()) return out;
  // The open map's texts stay as they are: translations are read into a copy.
  auto scratch = std::make_unique<TMapScenario>(map);
  for (const std::string& file : files) out.push_back({file, Map_ReadLanguageFile(*scratch, file)});
  return out;
}
