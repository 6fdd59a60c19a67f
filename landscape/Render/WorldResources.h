#pragma once
// The resources every map shares: the landscape textures and the models of buildings, trees and
// landscape objects, grouped into categories by the first word of their file names. A model is a
// list of renderer meshes, one per sub-mesh of its file, with textures found by naming rules.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Tv6_Math/Tv6_Math.h"
#include "engine/Tv6_Render/Meshes.h"
#include "engine/Tv6_System/Types.h"
#include "landscape/Render/MapRender.h"

struct TRulesTables;

enum TPlantType : uint8_t { ptTrunk = 0, ptFoliage = 1, ptGrass = 2 };

constexpr int32_t BUILDING_CATEGORY_COUNT = 32;
constexpr int32_t TREE_KIND_COUNT = 13;
constexpr int32_t OBJECT_KIND_COUNT = 6;
// Index = kind - 1 (the building categories are the rules' BuildingCategoryNames, from 1).
extern const std::array<const char*, TREE_KIND_COUNT> TreeKindNames;
extern const std::array<const char*, OBJECT_KIND_COUNT> ObjectKindNames;

// Vertex formats of the model kinds.
constexpr int32_t MODEL_FORMAT_BUILDING = MESH_NORMALMAPPED;
constexpr int32_t MODEL_FORMAT_TREE = MESH_TREECOMA;
constexpr int32_t MODEL_FORMAT_FIGURE = MESH_SKINNED;
// Load modes of Load_GraphData.
enum : uint8_t { GRAPH_BUILDINGS = 0, GRAPH_OBJECTS = 1, GRAPH_TREES = 2, GRAPH_FIGURES = 10 };

struct TModelRange {
  int32_t First = 0;
  int32_t Count = 0;
};

struct TWorldResources {
  // Models numbered from 1 in loading order (entry 0 unused).
  std::vector<TIntArray> BuildingModels{1};
  std::vector<uint8_t> BuildingModelCollision{0};
  std::array<TModelRange, BUILDING_CATEGORY_COUNT + 1> BuildingModelRanges{};  // 1..32
  int32_t BuildingModelCount = 0;
  std::vector<TIntArray> TreeModels{1};
  std::vector<std::vector<TPlantType>> TreeModelParts{1};
  std::array<TModelRange, TREE_KIND_COUNT + 1> TreeModelRanges{};  // 1..13
  int32_t TreeModelCount = 0;
  std::vector<TIntArray> ObjectModels{1};
  std::array<TModelRange, OBJECT_KIND_COUNT + 1> ObjectModelRanges{};  // 1..6
  int32_t ObjectModelCount = 0;
  // Map figures per unit type 0..UnitCount.
  std::vector<TIntArray> UnitAvatarMeshes;
  std::string ErrorTextureName;
  // Slots of the shared landscape textures, in loading order (-1 before loading).
  int32_t WaterRipple1 = -1, WaterRipple2 = -1, WaterSky = -1, LandTextures = -1, LandNormals = -1,
          HillTextures = -1, HillNormals = -1, ForestDiffuse = -1, ForestNormals = -1, ErrorTexture = -1;

  // Results of the last Load_GraphData and Models_ListFiles.
  TIntArray LastModelMeshes;
  std::vector<TPlantType> LastModelParts;
  bool LastModelCollision = false;
  TStringArray ListedFiles;
};

// Loads the textures and every model; Progress is called 57 times (the editor once more).
// Rules (may be null) give the editor's army figures.
void Load_WorldResources(TWorldResources& world, const TMapRenderHost& host, const TRulesTables* rules,
                         const std::function<void()>& progress);
// The model files whose path begins with Prefix (folder + category word), sorted byte-wise, into
// world.ListedFiles (names without folder); the editor keeps one file of each base name.
int32_t Models_ListFiles(TWorldResources& world, const TMapRenderHost& host, const std::string& prefix);
// Loads one model file into new meshes, one per sub-mesh; false when it was not loaded.
bool Load_GraphData(TWorldResources& world, const TMapRenderHost& host, const std::string& folder,
                    const std::string& fileName, int32_t format, uint8_t mode, const std::string& namePrefix);
// Whether the lower-cased text contains the lower-cased word.
bool Text_Contains(const std::string& word, const std::string& text);
// A ".D3D" model file's bytes and the names of its sub-meshes in file order; false with the reason
// ("FILE NOT READ", the reader's, "NO MESH IN FILE") for a file the world does not load.
bool Model_ReadD3D(const std::string& path, std::vector<uint8_t>& bytes, TStringArray& names,
                   std::string& reason);
// The renderer mesh name of part `part` (sub-mesh `subMesh`) of a model named `name`: the name
// itself for a one-part model, else name + "-" + part, marked " Collision" and " Enter" by the
// sub-mesh's name.
std::string Model_PartMeshName(const std::string& name, size_t partCount, size_t part,
                               const std::string& subMesh);
// Whether the map scene takes a building part of this mesh name for its entrance (a bridge's deck).
bool Model_IsEntrancePart(const std::string& meshName);

// Where a grass vertex bends to: the surface point under (x, z), or none (no bending).
using TSurfaceProc = std::function<TVec3(const TVec3&)>;

// Appends a kept-data mesh, scaled, turned about the vertical axis and moved, to an import array
// and its 16-bit index list. False, appending nothing, when the mesh keeps no data or the indices
// would pass 65535 (the error line names the mesh).
bool Mesh_AppendTransformed(T3D_Render& render, int32_t meshSlot, uint32_t tint, T3D_VertexArray& vertices,
                            float x, float y, float z, float angle, float scale, TWordArray& indices,
                            const TSurfaceProc& surface = {});
