#include "landscape/Render/BridgeDecks.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <span>

#include "engine/Tv6_Render/MeshFormat.h"
#include "engine/Tv6_System/Files.h"
#include "gamedata/Global/MapTables.h"
#include "gamedata/Global/RulesNames.h"
#include "landscape/Render/MapRender.h"
#include "landscape/Render/MapScene.h"
#include "landscape/Render/WorldResources.h"

std::vector<TVec3> Mesh_VertexPositions(const std::vector<uint8_t>& block, int32_t count, int32_t stride) {
  std::vector<TVec3> positions;
  const size_t n = size_t(std::max(0, count)), size = size_t(std::max(0, stride));
  if (size < 3 * sizeof(float) || block.size() / size < n) return positions;
  positions.resize(n);
  for (size_t v = 0; v < n; ++v) {
    float xyz[3];
    std::memcpy(xyz, block.data() + v * size, sizeof xyz);
    positions[v] = Vec3_Make(xyz[0], xyz[1], xyz[2]);
  }
  return positions;
}

TBridgeDecks Bridge_DecksTable(const TMapState& map, float defBuildingScale,
                               const std::function<std::vector<TVec3>(int32_t building)>& deckOf) {
  TBridgeDecks decks;
  decks.DefBuildingScale = defBuildingScale;
  const size_t count = std::min(size_t(std::max(map.MapBuildingCount, 0)) + 1, map.MapBuildings.size());
  auto table = std::make_shared<std::vector<std::vector<TVec3>>>(count);
  for (size_t b = 1; b < count; ++b)
    if (map.MapBuildings[b].Category == BRIDGE_CATEGORY) (*table)[b] = deckOf(int32_t(b));
  decks.DeckVertices = [table](int32_t building) {
    if (building < 1 || size_t(building) >= table->size()) return std::span<const TVec3>();
    return std::span<const TVec3>((*table)[size_t(building)]);
  };
  return decks;
}

namespace {

// The building model files the game's world loads, category by category in its order, each listed
// once when first asked for.
class TBuildingModelFiles {
 public:
  explicit TBuildingModelFiles(const TDataFolders& folders) { host_.Folders = folders; }

  // The file of model `model` of `category` as the world numbers them: counted from the category's
  // first file, running on into the next categories as the world's numbering does; empty for none.
  std::string File(int32_t category, int32_t model) {
    if (model < 0) return {};
    for (int32_t c = category; c >= 1 && c <= BUILDING_CATEGORY_COUNT; ++c) {
      const std::vector<std::string>& files = Category(c);
      if (size_t(model) < files.size()) return files[size_t(model)];
      model -= int32_t(files.size());
    }
    return {};
  }

 private:
  // The files the world loads of one category: the listed ones it accepts.
  const std::vector<std::string>& Category(int32_t c) {
    std::optional<std::vector<std::string>>& files = lists_[size_t(c)];
    if (files) return *files;
    files.emplace();
    const std::string& folder = host_.Folders.BuildingsFolder;
    Models_ListFiles(lister_, host_, folder + std::string(BuildingCategoryNames[size_t(c)]));
    for (const std::string& file : lister_.ListedFiles) {
      std::vector<uint8_t> bytes;
      TStringArray names;
      std::string reason;
      if (Model_ReadD3D(folder + file, bytes, names, reason)) files->push_back(folder + file);
    }
    return *files;
  }

  TMapRenderHost host_;  // the game's: only ".D3D" files are listed
  TWorldResources lister_;
  std::array<std::optional<std::vector<std::string>>, BUILDING_CATEGORY_COUNT + 1> lists_;
};

// The deck part of a model file: the positions of its last part the map scene takes for an
// entrance, as the renderer loads that part.
std::vector<TVec3> DeckOfModelFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  TStringArray names;
  std::string reason;
  if (path.empty() || !Model_ReadD3D(path, bytes, names, reason)) return {};
  const std::string base = ExtractBaseName(path);
  std::optional<size_t> deck;
  for (size_t i = 0; i < names.size(); ++i)
    if (Model_IsEntrancePart(Model_PartMeshName(base, names.size(), i, names[i]))) deck = i;
  T3D_MeshRecord record;
  if (!deck || MeshFile_Read(bytes.data(), bytes.size(), names[*deck], record, reason) != MESHFILE_FOUND)
    return {};
  return Mesh_VertexPositions(record.Vertices, record.VertexCount, record.VertexSize);
}

}  // namespace

TBridgeDecks Bridge_DecksFromModelFiles(const TMapState& map, const TDataFolders& folders,
                                        float defBuildingScale) {
  TBuildingModelFiles files(folders);
  return Bridge_DecksTable(map, defBuildingScale, [&](int32_t b) {
    const TMapBuilding& bridge = map.MapBuildings[size_t(b)];
    return DeckOfModelFile(files.File(bridge.Category, bridge.Model));
  });
}

std::function<void(float (&position)[3])> Bridge_ModelFilesArmySurface(const TMapState& map,
                                                                       const TDataFolders& folders) {
  return Land_ArmySurface(map, Bridge_DecksFromModelFiles(map, folders, TMapScene{}.DefBuildingScale));
}
