// The made models, loaded part by part as the world loader loads them: the vertex format of each
// part by its name, the textures found by the naming rules (never the error texture), the
// building categories and tree and object kinds by file-name prefix, and the figures' bones, hard
// points and animations, posed by the engine's animation code.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <set>

#include "gamedata/Global/RulesNames.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "engine/Tv6_System/ErrorText.h"
#include "tests/sampleworld/SampleWorldTestSupport.h"

namespace sampleworld {
namespace {

const std::array<const char*, 13> kTreeKinds = {"Aspen", "Maple", "Birch",   "Oak",     "Spruce",
                                                "Pine",  "Bush",  "Hummock", "Flowers", "Dry",
                                                "Stump", "Grass", "Apple"};
const std::array<const char*, 6> kObjectKinds = {"Rock", "Stone", "Debris", "Grave", "Yard", "Object"};

bool Contains(const std::string& text, const std::string& word) {
  return Lower(text).find(Lower(word)) != std::string::npos;
}

struct TLoadedPart {
  std::string Name;
  int32_t Format = 0;
  T3D_Mesh* Mesh = nullptr;
};

class WorldModels : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine_ClearErrorText();
    savedHalt_ = D3D_HaltProc;
    D3D_HaltProc = [] {};
  }
  void TearDown() override { D3D_HaltProc = savedHalt_; }

  // The files of a folder whose names begin with the prefix, as the loader lists them.
  TStringArray List(const std::string& folder, const std::string& prefix) {
    TStringArray files;
    FindFilesList(EnginePath(folder) + "\\" + prefix + "*.d3d", files, false);
    return files;
  }

  // One model file: each part in the vertex format the loader gives it (format 3 buildings and
  // objects, 8 trees, 5 figures), and its diffuse texture found by the naming rule.
  std::vector<TLoadedPart> Load(const std::string& folder, const std::string& file, int32_t format,
                                bool figure) {
    const std::string path = EnginePath(folder) + "\\" + file;
    TStringArray names;
    render_.Mesh_FindNames(path, names);
    EXPECT_FALSE(names.empty()) << path;
    std::vector<TLoadedPart> parts;
    for (const std::string& s : names) {
      int32_t f = format;
      if (format == 8) f = Contains(s, "flowers") || Contains(s, "grass") ? 9 : (Contains(s, "coma") ? 8 : 3);
      if (Contains(s, "_skinned") && format == 3) f = 5;
      const int32_t slot = render_.Mesh_Create(f, s, 1);
      T3D_Mesh* mesh = render_.Mesh_Get(slot);
      mesh->Load_Geometry(path, s, 1);
      EXPECT_EQ(mesh->VertexFormat, f) << path << " " << s;
      EXPECT_GT(mesh->VertexCount, 0) << path << " " << s;
      EXPECT_GT(mesh->IndexCount, 0) << path << " " << s;
      for (uint16_t index : mesh->Indices) {
        EXPECT_LT(int32_t(index), mesh->VertexCount);
      }
      if (!Contains(s, "Collision") && !Contains(s, "Enter") && format != 8) {
        std::string texture;
        render_.Mesh_FindFirstTexture(path, s, texture);
        std::string t = ExtractBaseName(texture);
        if (const size_t d = t.find("_d"); d != std::string::npos) t.erase(d, 2);
        const std::string textures = EnginePath(folder) + (figure ? "\\Textures_Small\\" : "\\Textures\\");
        EXPECT_TRUE(FileFound(textures + t + "_d.DDS")) << path << " " << s << " names " << texture;
        if (f == 3 || f == 5) {
          EXPECT_TRUE(FileFound(textures + t + "_n.DDS")) << path;
        }
        if (figure) {
          EXPECT_TRUE(FileFound(textures + t + "_s.DDS")) << path;
        }
      }
      parts.push_back({s, f, mesh});
    }
    EXPECT_EQ(Engine_ErrorText(), "") << path;
    return parts;
  }

  T3D_Render render_;
  void (*savedHalt_)() = nullptr;
};

TEST_F(WorldModels, EveryBuildingCategoryHasAModelWithCollisionAndTheEnterableOnesAnEntrance) {
  for (size_t c = 1; c < BuildingCategoryNames.size(); ++c) {
    const std::string category(BuildingCategoryNames[c]);
    const TStringArray files = List("Landscape/Buildings", category);
    ASSERT_FALSE(files.empty()) << category;
    for (const std::string& file : files) {
      const std::vector<TLoadedPart> parts = Load("Landscape/Buildings", file, 3, false);
      bool collision = false, enter = false;
      float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
      for (const TLoadedPart& p : parts) {
        collision |= Contains(p.Name, "Collision"), enter |= Contains(p.Name, "Enter");
        if (!Contains(p.Name, "Enter") || !p.Mesh) continue;
        for (int32_t v = 0; v < p.Mesh->VertexCount; ++v) {
          float at[3];
          std::memcpy(at, p.Mesh->VertexBlock.data() + size_t(v) * size_t(p.Mesh->VertexSize), sizeof at);
          minX = std::min(minX, at[0]), maxX = std::max(maxX, at[0]);
          minZ = std::min(minZ, at[2]), maxZ = std::max(maxZ, at[2]);
        }
      }
      EXPECT_TRUE(collision) << file;
      // Armies march to a building's position: its entrance reaches the middle, a grid cell wide.
      if (enter) {
        EXPECT_TRUE(minX <= -1 && maxX >= 1 && minZ <= -0.5f && maxZ >= 0.5f) << file;
      }
      // Ruins are not entered; everything else an army goes into has its entrance.
      EXPECT_EQ(enter, std::string(category).rfind("Ruin", 0) != 0) << file;
    }
  }
}

TEST_F(WorldModels, TheBridgeDeckRisesAlongItsLength) {
  const std::vector<TLoadedPart> parts = Load("Landscape/Buildings", "Bridge01.d3d", 3, false);
  const T3D_Mesh* deck = nullptr;
  for (const TLoadedPart& p : parts)
    if (Contains(p.Name, "Enter")) deck = p.Mesh;
  ASSERT_NE(deck, nullptr);
  // The deck is sampled along z: the middle stands above both ends.
  float endHeight = 1e9f, middleHeight = -1e9f, minZ = 1e9f, maxZ = -1e9f;
  for (int32_t v = 0; v < deck->VertexCount; ++v) {
    float p[3];
    std::memcpy(p, deck->VertexBlock.data() + size_t(v) * size_t(deck->VertexSize), sizeof p);
    minZ = std::min(minZ, p[2]), maxZ = std::max(maxZ, p[2]);
    if (std::fabs(p[2]) < 0.5f) middleHeight = std::max(middleHeight, p[1]);
  }
  for (int32_t v = 0; v < deck->VertexCount; ++v) {
    float p[3];
    std::memcpy(p, deck->VertexBlock.data() + size_t(v) * size_t(deck->VertexSize), sizeof p);
    if (p[2] == minZ || p[2] == maxZ) endHeight = std::min(endHeight, p[1]);
  }
  EXPECT_GT(maxZ - minZ, 8);
  EXPECT_GT(middleHeight, endHeight + 0.5f);
  // Every deck triangle is wound as a town's entrance pad is: the index picture that makes the deck
  // walkable is drawn from above, one-sided, and shows the pads.
  auto upward = [](const T3D_Mesh& mesh) {
    auto at = [&](size_t v) {
      float p[3];
      std::memcpy(p, mesh.VertexBlock.data() + v * size_t(mesh.VertexSize), sizeof p);
      return TVec3{p[0], p[1], p[2]};
    };
    std::set<int32_t> signs;
    for (size_t i = 0; i + 2 < mesh.Indices.size(); i += 3) {
      const TVec3 a = at(mesh.Indices[i]), b = at(mesh.Indices[i + 1]), c = at(mesh.Indices[i + 2]);
      const float y = (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
      if (y != 0) signs.insert(y > 0 ? 1 : -1);
    }
    return signs;
  };
  const T3D_Mesh* pad = nullptr;
  const std::vector<TLoadedPart> town = Load("Landscape/Buildings", "Town01.d3d", 3, false);
  for (const TLoadedPart& p : town)
    if (Contains(p.Name, "Enter")) pad = p.Mesh;
  ASSERT_NE(pad, nullptr);
  const std::set<int32_t> padSigns = upward(*pad);
  ASSERT_EQ(padSigns.size(), 1u);
  EXPECT_EQ(upward(*deck), padSigns);
}

TEST_F(WorldModels, EveryTreeKindHasModelsOfTrunkCrownAndGrassParts) {
  for (const char* kind : kTreeKinds) {
    const TStringArray files = List("Landscape/Trees", kind);
    ASSERT_FALSE(files.empty()) << kind;
    for (const std::string& file : files) {
      std::set<int32_t> formats;
      for (const TLoadedPart& p : Load("Landscape/Trees", file, 8, false)) formats.insert(p.Format);
      const std::string k = kind;
      if (k != "Flowers" && k != "Grass") {
        EXPECT_TRUE(formats.count(3)) << file;
      }
      if (k == "Flowers" || k == "Grass" || k == "Hummock") {
        EXPECT_TRUE(formats.count(9)) << file;
      }
      if (k != "Flowers" && k != "Grass" && k != "Hummock" && k != "Stump") {
        EXPECT_TRUE(formats.count(8)) << file;
      }
    }
  }
}

TEST_F(WorldModels, EveryObjectKindHasAModel) {
  for (const char* kind : kObjectKinds) {
    const TStringArray files = List("Landscape/Objects", kind);
    ASSERT_FALSE(files.empty()) << kind;
    for (const std::string& file : files) Load("Landscape/Objects", file, 3, false);
  }
}

TEST_F(WorldModels, TheWindmillTurnsItsSails) {
  const std::vector<TLoadedPart> parts = Load("Landscape/Buildings", "Object01.d3d", 3, false);
  const T3D_Mesh* sails = nullptr;
  for (const TLoadedPart& p : parts)
    if (p.Format == 5) sails = p.Mesh;
  ASSERT_NE(sails, nullptr);
  ASSERT_EQ(sails->Skin.Animations.size(), 1u);
  EXPECT_GT(sails->Skin.Animations[0].Duration, 0);
}

// The animation names the personage code and the screens select, under every weapon prefix.
const std::vector<std::string> kPrefixes = {"na_",       "horse_",  "spear_", "halberd_", "pike_",
                                            "2hsword_",  "shield_", "sword_", "blunt_",   "bow_",
                                            "crossbow_", "staff_",  "rod_",   "book_",    "double_"};
const std::vector<std::string> kAnimations = {
    "stand",        "stand_far",     "idle01",    "idle01_far", "relax",
    "walk",         "runaway",       "attack",    "attack_far", "attack02",
    "attack_multi", "attack_double", "wound",     "wound_far",  "defend",
    "drink",        "death",         "death_far", "up"};

TEST_F(WorldModels, FiguresCarryTheHardPointsAndEveryAnimationSet) {
  const std::vector<fs::path> figures = FilesUnder("Personages", {".d3d"});
  size_t checked = 0;
  for (const fs::path& file : figures) {
    if (file.parent_path() != ProgramFolder() / "Personages") continue;
    const std::vector<TLoadedPart> parts = Load("Personages", file.filename().string(), 5, true);
    ASSERT_EQ(parts.size(), 1u) << file;
    const T3D_Skin& skin = parts[0].Mesh->Skin;
    std::set<std::string> bones, animations;
    for (const T3D_SkinBone& b : skin.Bones) {
      bones.insert(b.NodeName);
      EXPECT_EQ(b.Tracks.size(), skin.Animations.size()) << file;
    }
    for (const T3D_SkinAnimation& a : skin.Animations) animations.insert(a.Name);
    EXPECT_TRUE(bones.count("Head")) << file;
    const bool armed = bones.count("HP_right") > 0;
    if (armed) {
      for (const char* hardPoint : {"HP_right", "HP_left", "HP_back", "HP_shield"})
        EXPECT_TRUE(bones.count(hardPoint)) << file << " " << hardPoint;
    }
    for (const std::string& prefix : armed ? kPrefixes : std::vector<std::string>{"na_"})
      for (const std::string& name : kAnimations)
        EXPECT_TRUE(animations.count(prefix + name)) << file << " " << prefix + name;
    ++checked;
  }
  EXPECT_GE(checked, 40u);
}

class FigurePose : public WorldModels {
 protected:
  void Pose(const std::string& animation, int32_t time, int32_t mode) {
    figure_->PlayAnimation(animation, time, mode);
  }
  // Where a point one unit along the bone's y axis (an item's length) ends up.
  TVec3 AlongBone(const std::string& name) {
    const T3D_Skin& skin = render_.Mesh_Get(figure_->Mesh)->Skin;
    for (size_t b = 0; b < skin.Bones.size(); ++b)
      if (skin.Bones[b].NodeName == name) return Vec3_Transform({0, 1, 0}, *figure_->BoneMatrices[b]);
    ADD_FAILURE() << "no bone " << name;
    return {0, 0, 0};
  }
  TVec3 Bone(const std::string& name) {
    const T3D_Skin& skin = render_.Mesh_Get(figure_->Mesh)->Skin;
    for (size_t b = 0; b < skin.Bones.size(); ++b)
      if (skin.Bones[b].NodeName == name) return Vec3_Transform({0, 0, 0}, *figure_->BoneMatrices[b]);
    ADD_FAILURE() << "no bone " << name;
    return {0, 0, 0};
  }
  void Add(const std::string& file, const std::string& folder = "Personages") {
    const std::vector<TLoadedPart> parts = Load(folder, file, 5, true);
    T3D_Scene* scene = render_.Scene_Get(render_.Scene_Create("ARENA"));
    figure_ = scene->Mesh_Get(scene->Mesh_Add(parts[0].Mesh->Slot, "figure"));
  }
  // The lowest and highest height of the mesh's vertices, each carried by its bone's skinning.
  std::pair<float, float> Heights() {
    const T3D_Mesh& mesh = *render_.Mesh_Get(figure_->Mesh);
    float low = 1e9f, high = -1e9f;
    for (int32_t v = 0; v < mesh.VertexCount; ++v) {
      const uint8_t* at = mesh.VertexBlock.data() + size_t(v) * size_t(mesh.VertexSize);
      TVec3 p;
      std::memcpy(&p, at, sizeof p);
      const size_t bone = at[28];  // the first of its bones: every made vertex follows one
      if (bone < figure_->SkinningMatrices.size()) p = Vec3_Transform(p, *figure_->SkinningMatrices[bone]);
      low = std::min(low, p.y), high = std::max(high, p.y);
    }
    return {low, high};
  }
  T3D_SceneMesh* figure_ = nullptr;
};

TEST_F(FigurePose, AKnightStandsWalksAndFalls) {
  Add("Hero_Knight.D3D");
  Pose("sword_stand", 0, 0);  // no key applies at 0: the bind pose, every skinning matrix the identity
  const TVec3 head = Bone("Head"), right = Bone("HP_right"), left = Bone("HP_left");
  EXPECT_GT(head.y, 1.4f);
  EXPECT_LT(right.x, -0.1f);  // facing +z, the right hand is on -x
  EXPECT_GT(left.x, 0.1f);
  EXPECT_GT(AlongBone("HP_right").z - right.z, 0.9f);  // a held sword points forward, not into the arm
  EXPECT_GT(AlongBone("HP_left").z - left.z, 0.9f);
  for (const auto& m : figure_->SkinningMatrices)
    for (int32_t k = 0; k < 16; ++k) {
      EXPECT_NEAR(m->m[k], k % 5 == 0 ? 1.0f : 0.0f, 1e-4f);
    }
  Pose("na_walk", 250, 0);
  const float stepOut = Bone("R_Foot").z;
  Pose("na_walk", 750, 0);
  EXPECT_GT(std::fabs(stepOut - Bone("R_Foot").z), 0.2f);
  Pose("sword_attack", 500, 1);
  EXPECT_GT(Bone("HP_right").y, right.y + 0.5f);  // the sword arm is raised
  Pose("na_death", 100000, 1);                    // the last key: lying on the ground
  EXPECT_LT(Bone("Head").y, 0.6f);
}

// A replacement head is drawn where the body stands and plays the body's animations: it sits on
// the body's head standing and lies on the ground with it after death.
TEST_F(FigurePose, AReplacementHeadMovesWithTheBodysHead) {
  Add("Head01.D3D", "Personages/Weapons");
  std::set<std::string> animations;
  for (const T3D_SkinAnimation& a : render_.Mesh_Get(figure_->Mesh)->Skin.Animations) animations.insert(a.Name);
  for (const std::string& prefix : kPrefixes)
    for (const std::string& name : kAnimations)
      EXPECT_TRUE(animations.count(prefix + name)) << prefix + name;
  Pose("sword_stand", 0, 0);
  const auto [low, high] = Heights();
  EXPECT_GT(low, 1.4f);
  EXPECT_LT(high, 2.0f);
  Pose("na_death", 100000, 1);
  EXPECT_LT(Heights().second, 0.9f);
}

TEST_F(FigurePose, AWolfWalksOnFourLegs) {
  Add("Wolf01.D3D");
  Pose("na_walk", 250, 0);
  const float front = Bone("FR_Low").z;
  Pose("na_walk", 750, 0);
  EXPECT_GT(std::fabs(front - Bone("FR_Low").z), 0.1f);
}

}  // namespace
}  // namespace sampleworld
