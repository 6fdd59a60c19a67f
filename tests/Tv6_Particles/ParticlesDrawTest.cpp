// A particle effect loaded from its files and drawn on the offscreen context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Tv6_Particles/Particles.h"
#include "engine/Tv6_Render/Sprite.h"
#include "tests/tools/OffscreenSprites.h"

TEST(ParticlesDraw, FallingParticlesAppearWhereTheirFileSend) {
  TOffscreenSprites draw;
  ASSERT_TRUE(draw.Init("particles", 80, 80));
  draw.Write("Fall.psi",
             "[Main]\nSystemsCount=1\n[System1]\nMinTime=1000\nMaxTime=1000\nTimeSys=5000\nTimeSpeed=5\n"
             "SpeedMin=100\nSpeedMax=100\nSizeStart=100\nSizeEnd=100\nUseAlpha=Yes\n"
             "ColorStart=255,255,255,255\nColorEnd=255,255,255,255\n");
  draw.Write("Fall1.TGA", SolidTga(4, 4));
  Particles_SetRender(&draw.Render);
  TParticles effect;
  Particles_Load(draw.Folder + "/Fall.psi", draw.Folder + "/Sprite_VS.bin", draw.Folder + "/Sprite_PS.bin",
                 "GUI", effect);
  ASSERT_EQ(effect.SystemsCount, 1);
  const TParticleSystem& system = effect.Systems[0];
  EXPECT_EQ(system.SlotCount, 5);
  EXPECT_EQ(system.TextureWidth, 4);
  const T3D_Sprite* sprite = draw.Render.Sprite_Get(system.Sprite);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->QuadCount(), 5);
  EXPECT_EQ(sprite->Shaders.size(), 2u);

  EXPECT_EQ(Particles_Start(effect, 0, 20, 10), 0);
  for (int32_t time = 200; time <= 400; time += 200)
    EXPECT_TRUE(Particles_Process(effect, draw.Scene, time, 20, 10, 1.0f, true));
  draw.Draw();
  // Born at 0, 200 and 400, falling 100 pixels a second: at 50, 30 and 10; 4 x 4 quads.
  for (int32_t y : {10, 30, 50}) {
    EXPECT_EQ(draw.Red(20, y), 255) << y;
    EXPECT_EQ(draw.Red(18, y - 2), 255) << y;
    EXPECT_EQ(draw.Red(22, y), 0) << y;
    EXPECT_EQ(draw.Red(20, y + 2), 0) << y;
  }
  EXPECT_EQ(draw.LitColumns(0, 80), (std::vector<int32_t>{18, 19, 20, 21}));

  // Without Move the effect stays where it was started and is drawn shifted to the new place.
  Particles_Process(effect, draw.Scene, 600, 50, 10, 1.0f, false);
  draw.Draw();
  EXPECT_EQ(draw.LitColumns(0, 80), (std::vector<int32_t>{48, 49, 50, 51}));
  EXPECT_EQ(draw.Red(50, 70), 255);
  EXPECT_EQ(effect.X, 20);

  // A system too slow to hold a particle shows nothing, not its bare texture.
  draw.Write("Slow.psi", "[Main]\nSystemsCount=1\n[System1]\nTimeSpeed=1\nMaxTime=500\nTimeSys=500\n");
  draw.Write("Slow1.TGA", SolidTga(4, 4));
  TParticles slow;
  Particles_Load(draw.Folder + "/Slow.psi", draw.Folder + "/Sprite_VS.bin", draw.Folder + "/Sprite_PS.bin",
                 "GUI", slow);
  ASSERT_EQ(slow.Systems[0].SlotCount, 0);
  Particles_Start(slow, 0, 20, 20);
  Particles_Process(slow, draw.Scene, 100, 20, 20, 1.0f, true);
  draw.Draw();
  EXPECT_EQ(draw.LitColumns(0, 80), std::vector<int32_t>{});
  Particles_Free(slow);

  const int32_t slot = system.Sprite;
  Particles_Free(effect);
  EXPECT_TRUE(effect.Systems.empty());
  EXPECT_EQ(draw.Render.Sprite_Get(slot), nullptr);
  Particles_SetRender(nullptr);
}
