// The rules data loaded with its pictures and models, as the game loads them from the program
// folder: every picture a loader asks for is one of the made files (never the fall-back), reads
// through the game's readers, and every item model loads.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>

#include "engine/Tv6_Render/ImageReaders.h"
#include "engine/Tv6_Render/Meshes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/PixelBuffer.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/CoatsAchievements.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/RulesGraphics.h"
#include "gamedata/Global/Units.h"
#include "gamedata/Support/TextureFiles.h"
#include "platform/System/CodePage.h"
#include "tools/WorldMaker/IconDrawing.h"
#include "tests/sampleworld/SampleWorldTestSupport.h"

namespace sampleworld {
namespace {

// Pictures are read by the image readers; models go into a renderer without a device.
class TCheckingGraphics : public TRulesGraphics {
 public:
  void Texture_SetDefaults(int32_t, int32_t) override {}
  int32_t Sprite_Load(const std::string& path) override {
    const std::string file = Sprite_ImageFile(path, EnginePath("Interface") + "\\");
    Pictures.push_back(file);
    Read(file);
    return int32_t(Pictures.size()) - 1;
  }
  int32_t Sprite_Clone(int32_t sprite) override { return sprite; }
  void Sprite_SetSize(int32_t, int32_t, int32_t) override {}
  void Sprite_SetState(int32_t, uint32_t, uint32_t) override {}
  void Sprite_MoveTo(int32_t, int32_t, int32_t) override {}
  int32_t Mesh_Create(const std::string& name, int32_t format) override {
    return Render.Mesh_Create(format, name, 1);
  }
  TStringArray Mesh_FindNames(const std::string& path) override {
    TStringArray names;
    Render.Mesh_FindNames(path, names);
    return names;
  }
  TStringArray Mesh_FindTextures(const std::string& path, const std::string& mesh) override {
    TStringArray textures;
    Render.Mesh_FindTexture(path, mesh, textures);
    return textures;
  }
  bool Mesh_Load(int32_t slot, const std::string& path, const std::string& mesh, int32_t mode) override {
    Render.Mesh_Load(slot, path, mesh, uint8_t(mode));
    const T3D_Mesh* loaded = Render.Mesh_Get(slot);
    EXPECT_GT(loaded->VertexCount, 0) << path;
    EXPECT_EQ(loaded->VertexFormat, 5) << path;
    Models.push_back(path);
    return true;
  }
  void Mesh_SetTexture(int32_t, int32_t, const std::string& path) override { Read(path); }
  int32_t Texture_Load(const std::string& path) override {
    Read(path);
    return 0;
  }

  void Read(const std::string& file) {
    int32_t format = 0;
    if (Lower(ExtractExt(file)) == "tga") {
      TPixelBuffer* level = nullptr;
      EXPECT_TRUE(Load_TGA(file, format, level)) << file;
      Buffer_Free(level);
    } else {
      std::vector<TPixelBuffer*> levels;
      int32_t width = 0, height = 0;
      EXPECT_TRUE(Load_DDS(file, format, levels, width, height)) << file;
      Image_FreeLevels(levels);
    }
  }

  T3D_Render Render;
  std::vector<std::string> Pictures, Models;
};

class RulesPictures : public ::testing::TestWithParam<uint8_t> {
 protected:
  void SetUp() override {
    Engine_ClearErrorText();
    savedHalt_ = D3D_HaltProc;
    D3D_HaltProc = [] {};
    GameData_Init(data_, EnginePath(""));
    ASSERT_TRUE(Language_Switch(data_, GetParam()));
    RulesGraphics_Set(&graphics_);
    Load_Achievements(*rules_, data_);
    Load_Coats(*rules_, data_);
    Load_Bonuses(*rules_, data_, true);
    Load_Spells(*rules_, data_, true);
    Load_Items(*rules_, data_, true);
    Load_Units(*rules_, data_, true, false);
  }
  void TearDown() override {
    RulesGraphics_Set(nullptr);
    D3D_HaltProc = savedHalt_;
    Platform_SetCodePage(CODEPAGE_WESTERN);
    Engine_ClearErrorText();
  }

  TGameData data_;
  std::unique_ptr<TRulesTables> rules_ = std::make_unique<TRulesTables>();
  TCheckingGraphics graphics_;
  void (*savedHalt_)() = nullptr;
};

TEST_P(RulesPictures, EveryPictureAndModelTheRulesNameIsMade) {
  EXPECT_EQ(Engine_ErrorText(), "");
  EXPECT_GT(graphics_.Pictures.size(), 500u);
  // The schools' preset sections are spells without a picture: they, and nothing else, show the
  // picture of the unknown.
  int32_t unknown = 0, pictureless = 0;
  for (int32_t i = 1; i <= rules_->SpellCount; ++i) pictureless += rules_->SpellTable[i].File.empty();
  EXPECT_EQ(pictureless, 8);
  for (const std::string& picture : graphics_.Pictures) {
    unknown += Lower(picture).find("unknown.tga") != std::string::npos;
    EXPECT_EQ(Lower(picture).find("\\empty.dds"), std::string::npos) << "a portrait is missing";
    EXPECT_EQ(Lower(picture).find("notmodel.dds"), std::string::npos) << "a unit has no model";
  }
  EXPECT_EQ(unknown, pictureless) << "a picture is missing";
  // Every item with an icon shows it, and every item with a model has it.
  for (int32_t i = 1; i <= rules_->ItemCount; ++i) {
    if (!rules_->ItemFiles[i].IconFileName.empty()) {
      EXPECT_GT(rules_->ItemTable[i].Image, 0) << rules_->ItemFiles[i].IconFileName;
    }
    if (!rules_->ItemFiles[i].FileName.empty()) {
      EXPECT_GE(rules_->ItemTable[i].MeshSlot, 0) << rules_->ItemFiles[i].FileName;
    }
  }
  EXPECT_GE(rules_->CoatIcons.size(), 80u);
  // The editor's sheets are cut by the same numbers: the item icon numbers the world maker gives
  // its sheet cells are the game's, and coat k is the k-th coat file.
  std::vector<TRulesPictures::TItem> items(size_t(rules_->ItemCount));
  for (int32_t i = 1; i <= rules_->ItemCount; ++i)
    items[size_t(i - 1)].Icon = ExtractBaseName(rules_->ItemFiles[i].IconFileName);
  std::map<std::string, int32_t> numbers;
  for (const auto& [icon, number] : ItemIcon_Numbers(items)) numbers[icon] = number;
  for (int32_t i = 1; i <= rules_->ItemCount; ++i)
    if (!items[size_t(i - 1)].Icon.empty()) {
      EXPECT_EQ(numbers[items[size_t(i - 1)].Icon], rules_->ItemTable[i].Image) << items[size_t(i - 1)].Icon;
    }
  for (int32_t k = 0; k < CoatCount && size_t(k) < rules_->CoatIcons.size(); ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "coat%02d", k + 1);
    EXPECT_EQ(Lower(ExtractBaseName(rules_->CoatIcons[size_t(k)])), name);
  }
  // Units without a portrait picture of their own would show the Empty one.
  for (int32_t i = 1; i <= rules_->UnitCount; ++i) {
    const TUnit& unit = rules_->UnitTypeTable[i];
    if (unit.FileName.Length == 0) continue;
    EXPECT_TRUE(FileFound(EnginePath("Personages") + "\\" + ExtractBaseName(unit.FileName.Get()) + ".D3D"))
        << unit.FileName.Get();
  }
  for (const TAchievement& a : rules_->AchievementList)
    for (const std::string& picture : {a.Picture1, a.Picture2}) {
      EXPECT_TRUE(FileFound(EnginePath("Interface/Common/Icons/Achievements") + "\\" + picture)) << picture;
      graphics_.Read(EnginePath("Interface/Common/Icons/Achievements") + "\\" + picture);
    }
  EXPECT_EQ(Engine_ErrorText(), "");
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, RulesPictures, ::testing::Values(uint8_t(langRus), uint8_t(langEng)));

}  // namespace
}  // namespace sampleworld
