// The coats of arms beside the units' bars over the field: an army's own coat, a garrison's its
// building's, nothing for coat 0 or an index outside the coat list (one error line). One frame
// written for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "campaign/CampaignState.h"
#include "engine/Tv6_Render/Sprite.h"
#include "game/Widgets/Coats.h"
#include "gamedata/Global/TimeSource.h"
#include "tests/game_battle/BattleArenaSupport.h"
#include "tests/landscape_render/MapRenderTestSupport.h"

namespace game_battle {
namespace {

class BattleCoats : public BattleArenaFixture {
 protected:
  // Three coats of the interface's pictures, each in its three sizes.
  void LoadCoats() {
    std::vector<TCoatSprites>& coats = world->Rules->CoatSprites;
    coats.clear();
    for (const char* name : {"Coat01", "Coat02", "Coat03"}) {
      const std::string file = GameArena().Folders.InterfaceFolder + "Common\\Icons\\Coats\\" + name + ".DDS";
      TCoatSprites sprites;
      sprites.Main = Sprite_Load(file, true);
      sprites.Size26 = Sprite_Load(file, true);
      sprites.Size16 = Sprite_Load(file, true);
      const std::pair<int32_t, float> sizes[] = {
          {sprites.Main, 54}, {sprites.Size26, 26}, {sprites.Size16, 16}};
      for (auto [slot, size] : sizes)
        if (T3D_Sprite* sprite = GameArena().Render->Sprite_Get(slot)) sprite->SetSize(-1, size, size);
      coats.push_back(sprites);
    }
  }
  TCampaignState& State() { return world->Session->State; }
};

TEST_F(BattleCoats, ASideShowsItsArmysCoatOrItsGarrisonsBuildings) {
  if (!SampleWorldBuilt()) TV_SKIP_WITHOUT_SAMPLE_WORLD("no sample world");
  StartArena(640, 480);
  BuildBattle(false);
  LoadCoats();
  Coat_ForgetReports();
  TCampaignState& state = State();
  const TCoatSprites& second = world->Rules->CoatSprites[1];
  state.ArmyTable[1].CoatOfArms = 1;
  ASSERT_GE(state.BuildingStateTable.size(), 2u);
  state.BuildingStateTable[1].CoatOfArms = 1;
  const int32_t garrison = Target_Index(state, 1);
  ASSERT_LT(size_t(garrison), state.ArmyTable.size());
  state.ArmyTable[size_t(garrison)].CoatOfArms = 2;  // a garrison shows its building's coat
  state.ArmyTable[2].CoatOfArms = 0;
  state.ArmyTable[3].CoatOfArms = 99;
  const TRulesTables& rules = *world->Rules;
  testing::internal::CaptureStderr();
  EXPECT_EQ(BattleSide_CoatSprite(state, rules, 1), second.Size26);
  EXPECT_EQ(BattleSide_CoatSprite(state, rules, garrison), second.Main);
  EXPECT_EQ(BattleSide_CoatSprite(state, rules, 2), -1);
  EXPECT_EQ(BattleSide_CoatSprite(state, rules, -1), -1);
  EXPECT_EQ(BattleSide_CoatSprite(state, rules, int32_t(state.ArmyTable.size())), -1);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(BattleSide_CoatSprite(state, rules, 3), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Coat of arms 99 of army 3 is not in the coat list (3 coats): not drawn\n");
}

// Where each living unit's coat goes (left of its bars) the frame with coats differs from the one
// without; a bad index draws nothing there.
TEST_F(BattleCoats, TheCoatsStandBesideTheBars) {
  if (!SampleWorldBuilt()) TV_SKIP_WITHOUT_SAMPLE_WORLD("no sample world");
  StartArena(1024, 768);
  BuildBattle();
  TGUI_GraphicWindow* window = OpenWindow();
  ASSERT_NE(window, nullptr);
  LoadCoats();
  Coat_ForgetReports();
  uint32_t now = 1000;
  TimeSource = [&now](bool) { return now; };
  TCampaignState& state = State();
  const TBattleState& record = BattleModel().Record;
  const int32_t hero = record.Sides[0].ArmyId, enemy = record.Sides[1].ArmyId;
  auto frame = [&](int32_t heroCoat, int32_t enemyCoat) {
    state.ArmyTable[size_t(hero)].CoatOfArms = heroCoat;
    state.ArmyTable[size_t(enemy)].CoatOfArms = enemyCoat;
    return WindowFrame(*window);
  };
  const std::vector<uint8_t> bare = frame(0, 0);
  testing::internal::CaptureStderr();
  const std::vector<uint8_t> bad = frame(1, 77);
  const std::vector<uint8_t> rgb = frame(1, 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("Coat of arms 77 of army"), 0u);
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
  maptest::WritePng("test-frames/battle_coats.png", width, height, rgb);
  // The share of pixels of the coat's square that differ between two frames.
  auto changed = [&](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int32_t x, int32_t y) {
    int32_t count = 0, pixels = 0;
    for (int32_t py = (y - 8) * height / GuiHeight; py < (y + 18) * height / GuiHeight; ++py)
      for (int32_t px = (x - 22) * width / GuiWidth; px < (x + 4) * width / GuiWidth; ++px) {
        if (px < 0 || py < 0 || px >= width || py >= height) continue;
        const size_t i = size_t((py * width + px) * 3);
        count += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 30;
        ++pixels;
      }
    return pixels > 0 ? double(count) / pixels : 0.0;
  };
  int32_t units = 0;
  for (const int32_t side : {BattleSideA, BattleSideB})
    for (int32_t i = 1; i <= BattleUnitsPerSide; ++i) {
      int32_t x = 0, y = 0;
      if (!UnitOverlay_Place(GameArena(), side, i, x, y)) continue;
      SCOPED_TRACE(std::to_string(side) + ":" + std::to_string(i));
      EXPECT_GT(changed(bare, rgb, x, y), 0.3);
      if (side == BattleSideB) {
        EXPECT_LT(changed(bare, bad, x, y), 0.05);
      }
      ++units;
    }
  EXPECT_GE(units, 2);
}

}  // namespace
}  // namespace game_battle
