/*
 * Loads the landscape textures and the building, tree, object and figure models into the world's
 * tables, and appends placed copies of loaded meshes to vertex batches. For each category the
 * files are listed by name prefix, loaded one by one and stored under running numbers.
 * Models_ListFiles and Load_GraphData hand over their results in fields of TWorldResources that
 * later calls overwrite, so they must be copied out at once. Mesh_AppendTransformed works
 * afterwards from the vertex and index data that a mesh has kept.
 */
#include "landscape/Render/WorldResources.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <exception>

#include "engine/Tv6_Render/MeshFormat.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "gamedata/Global/MapRecords.h"
#include "gamedata/Global/RulesNames.h"
#include "gamedata/Global/RulesTables.h"
#include "platform/System/FileSystem.h"

// Each name is the prefix of the model files of its kind, and its place gives the category number:
// Aspen is 1, Maple 2. Reordering the list changes which range belongs to which kind.
const std::array<const char*, TREE_KIND_COUNT> TreeKindNames = {
    "Aspen",   "Maple",   "Birch", "Oak",   "Spruce", "Pine", "Bush",
    "Hummock", "Flowers", "Dry",   "Stump", "Grass",  "Apple"};
const std::array<const char*, OBJECT_KIND_COUNT> ObjectKindNames = {"Rock",  "Stone", "Debris",
                                                                    "Grave", "Yard",  "Object"};

namespace {

const char kDds[] = ".DDS";
const char kGraphCaption[] = "Load graph data";

std::string Lower(std::string text) {
  // The cast is needed because tolower is undefined for negative values, which plain char can give
  // for bytes above 127.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// One category table: clear the ranges, then every listed file of every category in order.
template <size_t N, class Name, class Store>
void LoadCategories(TWorldResources& world, const TMapRenderHost& host, Name name,
                    std::array<TModelRange, N + 1>& ranges, int32_t& count, const std::string& folder,
                    int32_t format, uint8_t mode, const std::function<void()>& progress, Store store) {
  ranges = {};
  count = 0;
  for (size_t c = 1; c <= N; ++c) {
    // Numbers start at 1 and run on through the categories: with three files in the first and two
    // in the second, the ranges are First 1, Count 3 and First 4, Count 2. An empty category has
    // Count 0 and a First that belongs to the next loaded model.
    ranges[c].First = count + 1;
    Models_ListFiles(world, host, folder + std::string(name(c)));
    const TStringArray files = world.ListedFiles;
    for (const std::string& file : files)
      if (Load_GraphData(world, host, folder, file, format, mode, "")) {
        // Only a file that loaded takes a number, so a failed one leaves no gap in the range. The
        // store call must follow directly, while the LastModel fields still describe this file.
        ++count;
        ++ranges[c].Count;
        store(count);
      }
    if (progress) progress();
  }
}

// Grows the table just far enough to hold the index and fills skipped places with empty values.
// The index must not be negative.
template <class T>
void PutAt(std::vector<T>& table, int32_t index, T value) {
  if (table.size() <= size_t(index)) table.resize(size_t(index) + 1);
  table[size_t(index)] = std::move(value);
}

// The model file behind a unit's figure: the ".DAE" when it is there and not older than the
// ".D3D", else the ".D3D", else none.
std::string FigureFile(const std::string& folder, const std::string& base) {
  int32_t size = 0;
  int64_t daeTime = 0, d3dTime = 0;
  const bool dae = GetFileInfo(folder + base + ".DAE", size, daeTime);
  const bool d3d = GetFileInfo(folder + base + ".D3D", size, d3dTime);
  // With equal times the DAE wins; a file that is missing never takes part in the comparison of
  // times.
  if (dae && (!d3d || daeTime >= d3dTime)) return base + ".DAE";
  if (d3d) return base + ".D3D";
  return {};
}

}  // namespace

// The word sought comes first and the text second. Case is ignored, and an empty word is found in
// every text.
bool Text_Contains(const std::string& word, const std::string& text) {
  return Lower(text).find(Lower(word)) != std::string::npos;
}

// Succeeds only if the file can be read and its first mesh has a name. On failure the reason is
// filled in for the caller's error report.
bool Model_ReadD3D(const std::string& path, std::vector<uint8_t>& bytes, TStringArray& names,
                   std::string& reason) {
  names.clear();
  if (!Platform_ReadFile(path, bytes)) {
    reason = "FILE NOT READ";
    return false;
  }
  const int32_t result = MeshFile_Names(bytes.data(), bytes.size(), names, reason);
  if (result != MESHFILE_FOUND || names.empty() || names[0].empty()) {
    // A refused file keeps the more exact reason that MeshFile_Names was given to fill; the other
    // failures get this general one.
    if (result != MESHFILE_REFUSED) reason = "NO MESH IN FILE";
    return false;
  }
  return true;
}

// Part 1 of a three-part "House" whose sub-mesh is "collision_box" becomes "House-1 Collision". A
// model with one part keeps its plain name and gets no mark, whatever its sub-mesh is called.
std::string Model_PartMeshName(const std::string& name, size_t partCount, size_t part,
                               const std::string& subMesh) {
  if (partCount <= 1) return name;
  std::string meshName = name + "-" + std::to_string(part);
  if (Text_Contains("Collision", subMesh)) meshName += " Collision";
  if (Text_Contains("Enter", subMesh)) meshName += " Enter";
  return meshName;
}

// Looks for the mark in the spelling Model_PartMeshName writes, so case matters here, unlike in
// Text_Contains.
bool Model_IsEntrancePart(const std::string& meshName) { return meshName.find("Enter") != std::string::npos; }

// Leaves the sorted names in world.ListedFiles and returns their number. The editor lists every
// extension, since it also loads DAE sources; otherwise only d3d files are taken.
int32_t Models_ListFiles(TWorldResources& world, const TMapRenderHost& host, const std::string& prefix) {
  TStringArray& list = world.ListedFiles;
  list.clear();
  if (FindFilesList(prefix + (host.Editor() ? "*.*" : "*.d3d"), list, false) == 0) {
    list.clear();
    return 0;
  }
  // Selection sort, byte-wise: the first smallest of the rest is swapped in.
  for (size_t i = 0; i + 1 < list.size(); ++i) {
    // The order decides the model numbers given out later, so it must not depend on the order in
    // which the file system returns names. It also brings equal base names together, as the pair
    // check below requires.
    size_t best = i;
    for (size_t j = i + 1; j < list.size(); ++j)
      if (list[j] < list[best]) best = j;
    if (best != i) std::swap(list[i], list[best]);
  }
  if (host.Editor()) {
    const std::string folder = ExtractDir(prefix);
    size_t j = 0;
    while (j + 1 < list.size()) {
      if (ExtractBaseName(list[j]) != ExtractBaseName(list[j + 1])) {
        ++j;
        continue;
      }
      // Of two neighbours with the same base name the second is dropped, unless the first is a DAE
      // older than it; then the first goes.
      size_t gone = j + 1;
      if (ExtractExt(list[j]) == "DAE") {
        int32_t size = 0;
        int64_t timeJ = 0, timeNext = 0;
        GetFileInfo(folder + list[j], size, timeJ);
        GetFileInfo(folder + list[j + 1], size, timeNext);
        if (timeJ < timeNext) gone = j;
      }
      list.erase(list.begin() + std::ptrdiff_t(gone));
      ++j;
    }
  }
  return int32_t(list.size());
}

// On success LastModelMeshes holds one mesh slot per part of the file and LastModelParts the plant
// type of each. LastModelCollision is renewed for buildings only. After a failure these fields may
// be old or half filled, so callers use them only when the result is true.
bool Load_GraphData(TWorldResources& world, const TMapRenderHost& host, const std::string& folder,
                    const std::string& fileName, int32_t format, uint8_t mode,
                    const std::string& namePrefix) {
  T3D_Render* render = host.Render;
  if (!render) return false;
  const std::string base = ExtractBaseName(fileName);
  const std::string ext = ExtractExt(fileName);
  const std::string path = folder + fileName;
  // Animation sources are passed over without a message, as they are no models of their own.
  if (host.Editor() && ext == "DAE" && (folder + base).find("_Animation") != std::string::npos) return false;
  if (!FileFound(path)) {
    host.Box(kGraphCaption, "Graph file not found !\n" + path + ".DAE");
    return false;
  }
  // Models come from mods: a file whose record chain is broken is refused here, before the
  // renderer's own readers would halt on it.
  if (ext == "D3D") {
    // These bytes and names serve the check alone; the renderer reads the file again from its
    // path.
    std::vector<uint8_t> bytes;
    TStringArray names;
    std::string reason;
    if (!Model_ReadD3D(path, bytes, names, reason)) {
      Engine_AppendError("Load_GraphData", path, reason);
      return false;
    }
  }
  try {
    TStringArray names;
    render->Mesh_FindNames(path, names);
    if (names.empty()) {
      Engine_AppendError("Load_GraphData", path, "NO MESH IN FILE");
      return false;
    }
    if (mode == GRAPH_BUILDINGS) {
      bool collision = false, enter = false;
      for (const std::string& s : names) {
        collision = collision || Text_Contains("Collision", s);
        enter = enter || Text_Contains("Enter", s);
      }
      // The flag is set only for a building that has a collision part and no entrance part.
      world.LastModelCollision = collision && !enter;
    }
    // A slot of -1 marks a part for which no mesh has been created yet.
    world.LastModelMeshes.assign(names.size(), -1);
    world.LastModelParts.assign(names.size(), ptTrunk);
    uint8_t tangentMode = 1;
    const std::string& landscape = host.Folders.LandscapeFolder;
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string s = names[i];
      const bool isCollision = Text_Contains("Collision", s), isEnter = Text_Contains("Enter", s);
      std::string meshName = Model_PartMeshName(namePrefix + base, names.size(), i, s);
      int32_t f = format;
      if (format == MESH_TREECOMA) {
        TPlantType part = ptTrunk;
        // The first matching word decides and a part without any of them stays trunk. "Birch_coma"
        // becomes foliage with tangent mode 4, "Spruce_coma" foliage with mode 5.
        if (Text_Contains("flowers", s)) {
          part = ptGrass, meshName += " flowers", tangentMode = 1;
        } else if (Text_Contains("grass", s)) {
          part = ptGrass, meshName += " grass", tangentMode = 5;
        } else if (Text_Contains("coma", s)) {
          part = ptFoliage, meshName += " coma";
          tangentMode = (Text_Contains("spruce", s) || Text_Contains("bush", s)) ? 5 : 4;
        }
        world.LastModelParts[i] = part;
        // The tree format only says that the file is a plant; each part then gets the vertex
        // format of its own type.
        f = part == ptTrunk ? MESH_NORMALMAPPED : part == ptFoliage ? MESH_TREECOMA : MESH_GRASS;
      }
      // Tests the format asked for, not the one chosen above, so a tree trunk is never turned into
      // a skinned mesh.
      if (Text_Contains("_skinned", s) && format == MESH_NORMALMAPPED) f = MESH_SKINNED;
      const int32_t slot = render->Mesh_Create(f, meshName, 1);
      world.LastModelMeshes[i] = slot;
      T3D_Mesh* mesh = render->Mesh_Get(slot);
      if (!mesh) continue;
      mesh->Load_Geometry(path, s, tangentMode);
      // Collision and entrance parts get geometry but no textures.
      if (!isCollision && !isEnter) {
        if (mode == GRAPH_TREES) {
          // All tree parts share one pair of forest textures, whatever the model file records.
          mesh->SetTexture(landscape + "ForestTexture_d" + kDds, 0, 0);
          mesh->SetTexture(landscape + "ForestTexture_n" + kDds, 2, 0);
        } else {
          std::string recorded;
          render->Mesh_FindFirstTexture(path, s, recorded);
          std::string t = ExtractBaseName(recorded);
          // The recorded name is cut to its stem: "Wall_d.dds" gives "Wall", from which the names
          // Wall_d, Wall_n and Wall_s are built.
          if (const size_t at = t.find("_d"); at != std::string::npos) t.erase(at, 2);
          const std::string d =
              folder + ((f == MESH_SKINNED && mode == GRAPH_FIGURES) ? "Textures_Small\\" : "Textures\\");
          std::string p = d + t + "_";
          // When the recorded texture is absent, one named after the model file is used, but only
          // if that one exists; otherwise the recorded name stays and appears in the message.
          if (!FileFound(d + t + "_d" + kDds) && FileFound(d + base + "_d" + kDds)) p = d + base + "_";
          TStringArray missing;
          if (FileFound(p + "d" + kDds)) {
            mesh->SetTexture(p + "d" + kDds, 0, 0);
          } else {
            // A missing main texture is not a failed load: the mesh gets the error texture, the
            // user is told and the model still counts.
            mesh->SetTexture(world.ErrorTextureName, 0, 0);
            missing.push_back(p + "d" + kDds);
          }
          // The _n and _s textures are optional, so their absence is not reported.
          if ((f == MESH_NORMALMAPPED || f == MESH_SKINNED) && format != MESH_TREECOMA &&
              FileFound(p + "n" + kDds))
            mesh->SetTexture(p + "n" + kDds, 2, 0);
          if (f == MESH_SKINNED && FileFound(p + "s" + kDds)) mesh->SetTexture(p + "s" + kDds, 1, 0);
          if (!missing.empty()) {
            std::string text = "File " + path + "\nTexture file not found!";
            for (const std::string& m : missing) text += "\n" + m;
            host.Box(kGraphCaption, text);
          }
        }
      }
      // The saved D3D is to carry the mesh names made here, so the source name is replaced once
      // this part no longer needs it.
      if (host.Editor() && ext == "DAE") names[i] = meshName;
    }
    // Loading a DAE in the editor also writes the D3D beside it, which makes that file the newer
    // of the two for FigureFile.
    if (host.Editor() && ext == "DAE") Mesh_SaveNamed(*render, folder + base + ".D3D", names);
  } catch (const std::exception&) {
    // Outside the editor the exception goes on to the caller; the editor reports it and carries on
    // with the next file.
    if (!host.Editor()) throw;
    host.Box(kGraphCaption, "Graph file load error !\n" + path + ".DAE");
    return false;
  }
  return true;
}

void Load_WorldResources(TWorldResources& world, const TMapRenderHost& host, const TRulesTables* rules,
                         const std::function<void()>& progress) {
  T3D_Render* render = host.Render;
  if (!render) return;
  // Calling an empty std::function would throw, so progress is tested before each use.
  auto step = [&] {
    if (progress) progress();
  };
  host.LogLine(4, "");
  const std::string& folder = host.Folders.LandscapeFolder;
  auto load = [&](const char* name) { return render->Texture_Load(folder + name + kDds); };
  world.WaterRipple1 = load("WaterRipple1_n");
  world.WaterRipple2 = load("WaterRipple2_n");
  world.WaterSky = load("WaterSky");
  step();
  world.LandTextures = load("LandTextures");
  step();
  world.LandNormals = load("LandTextures_n");
  step();
  world.HillTextures = load("HillTextures");
  step();
  world.HillNormals = load("HillTextures_n");
  step();
  world.ForestDiffuse = load("ForestTexture_d");
  world.ForestNormals = load("ForestTexture_n");
  // Must be set before any model is loaded, because Load_GraphData puts this texture on meshes
  // whose own is missing.
  world.ErrorTextureName = folder + "Error" + kDds;
  world.ErrorTexture = render->Texture_Load(world.ErrorTextureName);
  host.LogLine(6, "Загрузка текстур ландшафта");
  step();

  // Place 0 stays empty in each model table, since model numbers begin at 1.
  world.BuildingModels.assign(1, {});
  world.BuildingModelCollision.assign(1, 0);
  // BuildingCategoryNames is read at c itself, while the tree and object names start at 0 and are
  // read at c - 1.
  LoadCategories<BUILDING_CATEGORY_COUNT>(
      world, host, [](size_t c) { return BuildingCategoryNames[c]; }, world.BuildingModelRanges,
      world.BuildingModelCount, host.Folders.BuildingsFolder, MODEL_FORMAT_BUILDING, GRAPH_BUILDINGS,
      progress,
      [&](int32_t n) {
        PutAt(world.BuildingModels, n, world.LastModelMeshes);
        PutAt<uint8_t>(world.BuildingModelCollision, n, world.LastModelCollision ? 1 : 0);
      });
  host.LogLine(6, "Загрузка зданий");

  world.TreeModels.assign(1, {});
  // Runs parallel to TreeModels: entry n gives the plant type of each mesh in model n.
  world.TreeModelParts.assign(1, {});
  LoadCategories<TREE_KIND_COUNT>(
      world, host, [](size_t c) { return TreeKindNames[c - 1]; }, world.TreeModelRanges, world.TreeModelCount,
      host.Folders.TreesFolder, MODEL_FORMAT_TREE, GRAPH_TREES, progress,
      [&](int32_t n) {
        PutAt(world.TreeModels, n, world.LastModelMeshes);
        PutAt(world.TreeModelParts, n, world.LastModelParts);
      });
  host.LogLine(6, "Загрузка деревьев");

  world.ObjectModels.assign(1, {});
  LoadCategories<OBJECT_KIND_COUNT>(
      world, host, [](size_t c) { return ObjectKindNames[c - 1]; }, world.ObjectModelRanges,
      world.ObjectModelCount, host.Folders.ObjectsFolder, MODEL_FORMAT_BUILDING, GRAPH_OBJECTS, progress,
      [&](int32_t n) { PutAt(world.ObjectModels, n, world.LastModelMeshes); });

  const int32_t unitCount = rules ? std::max(0, rules->UnitCount) : 0;
  // Sized before the editor check below, so that outside the editor too each unit number finds an
  // entry, though an empty one. Without rules only entry 0 exists.
  world.UnitAvatarMeshes.assign(size_t(unitCount) + 1, {});
  if (!host.Editor()) return;
  for (const int16_t u : ArmyTypeAvatarUnits) {
    // Unit numbers outside the loaded rules are skipped, which keeps both table accesses below in
    // range.
    if (!rules || u < 1 || u > unitCount) continue;
    const std::string model = rules->UnitTypeTable[u].FileName.Get();
    if (model.empty()) continue;
    const std::string& personages = host.Folders.PersonagesFolder;
    const std::string file = FigureFile(personages, ExtractBaseName(model));
    if (!file.empty() &&
        Load_GraphData(world, host, personages, file, MODEL_FORMAT_FIGURE, GRAPH_FIGURES, ""))
      world.UnitAvatarMeshes[size_t(u)] = world.LastModelMeshes;
  }
  step();
  host.LogLine(6, "Загрузка объектов");
}

// ---- Appending transformed models --------------------------------------------------------------

namespace {

TVec3 Unpacked(const uint8_t* at) { return Vec3_UnpackNormal(at[0], at[1], at[2]); }
// The vertex block is plain bytes with no promise of alignment, so values are copied out instead
// of read through a cast pointer.
float Float(const uint8_t* at) {
  float f;
  std::memcpy(&f, at, 4);
  return f;
}
int16_t Short(const uint8_t* at) {
  int16_t s;
  std::memcpy(&s, at, 2);
  return s;
}
// Directions get the rotation only: moving would spoil them, and an even scale does not change
// where they point.
TVec3 Turned(const TVec3& v, const TMatrix4& r) { return Vec3_Normalize(Vec3_Transform(v, r)); }

}  // namespace

// Needs a mesh that has kept its data. Every check comes before the first resize, so a false
// result leaves both arrays as they were.
bool Mesh_AppendTransformed(T3D_Render& render, int32_t meshSlot, uint32_t tint, T3D_VertexArray& vertices,
                            float x, float y, float z, float angle, float scale, TWordArray& indices,
                            const TSurfaceProc& surface) {
  const T3D_Mesh* mesh = render.Mesh_Get(meshSlot);
  if (!mesh || !mesh->KeepData) return false;
  const size_t v0 = vertices.size(), i0 = indices.size();
  const size_t count = size_t(std::max(0, mesh->VertexCount));
  const size_t stride = size_t(std::max(0, mesh->VertexSize));
  // Compares the stored data with the counts first, because the loops below trust the counts and
  // would otherwise read past the end.
  if (mesh->VertexBlock.size() < count * stride ||
      mesh->Indices.size() < size_t(std::max(0, mesh->IndexCount))) {
    Engine_AppendError("Mesh_AppendTransformed", mesh->MeshName, "MESH DATA SHORTER THAN ITS COUNTS");
    return false;
  }
  // 16-bit indices: the caller splits its batches; nothing is appended past the range.
  if (v0 + count > 65536) {
    Engine_AppendError("Mesh_AppendTransformed", mesh->MeshName, "MORE THAN 65536 VERTICES IN ONE BATCH");
    return false;
  }
  vertices.resize(v0 + count);
  const TMatrix4 r = Matrix_RotationY(angle);
  // Scales, then turns, then moves. Moving first would scale and turn the placement along with the
  // model.
  const TMatrix4 m =
      Matrix_Multiply(Matrix_Multiply(Matrix_Scaling(scale, scale, scale), r), Matrix_Translation(x, y, z));
  const int32_t format = mesh->VertexFormat;
  // The smallest strides cover the farthest byte read for each format; foliage, for example, reads
  // four bytes from offset 28 and so needs 32.
  const bool known = (format == MESH_NORMALMAPPED && stride >= 32) ||
                     (format == MESH_TREECOMA && stride >= 32) || (format == MESH_GRASS && stride >= 28);
  for (size_t v = 0; v < count && known; ++v) {
    const uint8_t* in = mesh->VertexBlock.data() + v * stride;
    T3D_Vertex& out = vertices[v0 + v];
    const TVec3 position{Float(in), Float(in + 4), Float(in + 8)};
    out.Position = Vec3_Transform(position, m);
    out.Color = tint;
    switch (format) {
      case MESH_NORMALMAPPED:
        out.Normal = Turned(Unpacked(in + 12), r);
        out.Tangent = Turned(Unpacked(in + 16), r);
        out.Binormal = Turned(Unpacked(in + 20), r);
        // Texture coordinates are stored as 16-bit fixed point with 4096 for 1.0, so 2048 gives
        // 0.5 and negative values are possible.
        out.UV[0] = float(Short(in + 24)) / 4096.0f, out.UV[1] = float(Short(in + 26)) / 4096.0f;
        break;
      case MESH_TREECOMA:
        out.Normal = Turned(Unpacked(in + 12), r);
        out.Binormal = Turned(Unpacked(in + 16), r);
        out.UV[0] = float(Short(in + 20)) / 4096.0f, out.UV[1] = float(Short(in + 22)) / 4096.0f;
        // This second pair grows with the model: a stored 32767 gives 10 at scale 1 and 20 at
        // scale 2.
        out.UV[2] = scale * float(Short(in + 24)) / 3276.7f,
        out.UV[3] = scale * float(Short(in + 26)) / 3276.7f;
        std::memcpy(out.Extra, in + 28, 4);
        break;
      case MESH_GRASS: {
        const float height = position.y;
        // Only vertices strictly between these model heights are laid on the surface and then
        // raised by their own unscaled height. A vertex at 0.5 over a surface height of 12 ends at
        // 12.5. With no surface function the plain transform stands.
        if (height > 0.3f && height < 0.8f && surface) {
          out.Position = surface(out.Position);
          out.Position.y += height;
        }
        out.Normal = Turned(Unpacked(in + 12), r);
        out.Binormal = Turned(Unpacked(in + 16), r);
        out.UV[0] = float(Short(in + 20)) / 4096.0f, out.UV[1] = float(Short(in + 22)) / 4096.0f;
        // These are the fourth bytes of the two packed directions, which the unpacking above
        // leaves unread.
        out.Extra[0] = in[15], out.Extra[1] = in[19];
        break;
      }
      default:
        break;
    }
  }
  indices.resize(i0 + size_t(mesh->IndexCount));
  for (size_t j = 0; j < size_t(mesh->IndexCount); ++j) {
    // Shifts the mesh's own index to where its vertices begin in the batch. For indices below the
    // vertex count the range check above keeps the sum within 65535, so the clamp acts only on an
    // index beyond the mesh's vertices.
    const size_t index = size_t(mesh->Indices[j]) + v0;
    indices[i0 + j] = uint16_t(std::min<size_t>(index, 65535));
  }
  return true;
}
