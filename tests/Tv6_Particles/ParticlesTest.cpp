// Particle systems read from line scripts and advanced on a fixed clock, without a device.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/Tv6_Particles/Particles.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Random.h"
#include "engine/Tv6_System/Script.h"

namespace {

// A system that emits at its centre and moves straight down at 100 pixels a second, white,
// at the texture's size, living exactly one second.
std::string FallingSystem(const std::string& extra = "") {
  return "MinTime=1000\nMaxTime=1000\nTimeSys=5000\nTimeSpeed=10\nSpeedMin=100\nSpeedMax=100\n"
         "SizeStart=200\nSizeEnd=200\nColorStart=255,255,255,255\nColorEnd=255,255,255,255\n" +
         extra;
}

TParticles Read(const std::string& text) {
  TScript script = TScript::FromBuffer(text, true);
  TParticles particles;
  Particles_ReadScript(script, "Test.psi", particles);
  return particles;
}

// A sprite with one quad per slot, as loading makes it.
T3D_Sprite SpriteFor(const TParticleSystem& system) {
  T3D_Sprite sprite(0, 0);
  for (int32_t k = 1; k < system.SlotCount; ++k) sprite.AddQuad(255, 0, 0, 0, 0, 0, 0, 1, 1);
  return sprite;
}

struct TCentre {
  float X, Y;
};
TCentre Centre(const T3D_Sprite& sprite, size_t quad) {
  const T3D_VertexSprite* q = &sprite.Vertices[quad * 4];
  return {(q[0].X + q[2].X) / 2, (q[0].Y + q[2].Y) / 2};
}

}  // namespace

TEST(Particles, ScriptGivesSystemsKeysAndSlots) {
  TParticles particles =
      Read("[Main]\nSystemsCount=3\n[System1]\n" + FallingSystem("UseAlpha=Yes\nMinTime=3000\n") +
           "[System3]\nTimeSpeed=4\nTimeSys=500\nMaxTime=900\nSpeedMin=50\nSpeedMax=10\n"
           "ColorMiddle=1,2,3,4\nWaveTransverse=1\n");
  ASSERT_EQ(particles.SystemsCount, 3);
  const TParticleSystem& first = particles.Systems[0];
  // The last line of a key wins, and min/max pairs are put in order.
  EXPECT_EQ(first.MinTime, 1000);
  EXPECT_EQ(first.MaxTime, 3000);
  EXPECT_EQ(first.UseAlpha, 1);
  // Ten a second, living at most three seconds: 30 slots.
  EXPECT_EQ(first.SlotCount, 30);
  // A missing section reads the previous system's keys again.
  EXPECT_EQ(particles.Systems[1].SlotCount, 30);
  EXPECT_EQ(particles.Systems[1].SpeedMax, 100);
  const TParticleSystem& third = particles.Systems[2];
  EXPECT_EQ(third.SpeedMin, 10);
  EXPECT_EQ(third.SpeedMax, 50);
  EXPECT_EQ(third.SlotCount, 4 * 500 / 1000);
  EXPECT_EQ(third.ColorMiddle[0], 3);  // kept blue, green, red, alpha
  EXPECT_EQ(third.ColorMiddle[2], 1);
  EXPECT_EQ(third.ColorMiddle[3], 4);
  EXPECT_EQ(third.WaveTransverse, 1);
}

TEST(Particles, HostileScriptsGiveDefaultsNotCrashes) {
  struct TCase {
    const char* name;
    std::string text;
    int32_t systems;
    int32_t slots;
  };
  const TCase cases[] = {
      {"empty file", "", 0, -1},
      {"no count", "[Main]\n[System1]\nTimeSpeed=10\n", 0, -1},
      {"negative count", "[Main]\nSystemsCount=-5\n", 0, -1},
      {"huge count", "[Main]\nSystemsCount=2000000000\n", kParticlesMaxSystems, 0},
      {"garbage lines", "[Main]\nSystemsCount=1\n[System1]\n=\n==x\nTimeSpeed\nTimeSpeed=abc\n[\n", 1, 0},
      {"huge rate",
       "[Main]\nSystemsCount=1\n[System1]\nTimeSpeed=2000000000\nMaxTime=2000000000\nTimeSys=2000000000\n", 1,
       kParticlesMaxSlots},
      {"negative rate", "[Main]\nSystemsCount=1\n[System1]\nTimeSpeed=-10\nMaxTime=1000\nTimeSys=1000\n", 1,
       0},
  };
  for (const auto& c : cases) {
    Engine_ClearErrorText();
    TParticles particles = Read(c.text);
    EXPECT_EQ(particles.SystemsCount, c.systems) << c.name;
    if (c.slots >= 0) {
      ASSERT_FALSE(particles.Systems.empty()) << c.name;
      EXPECT_EQ(particles.Systems[0].SlotCount, c.slots) << c.name;
    }
    // Whatever was read runs.
    Particles_Start(particles, 0, 10, 10);
    for (auto& system : particles.Systems) {
      T3D_Sprite sprite = SpriteFor(system);
      for (int32_t time : {16, 1000, 100000})
        Particles_ProcessSystem(system, sprite, time, 10, 10, 10, 10, 1);
    }
  }
}

TEST(Particles, FixedStepsPlaceParticlesWhereTheFileSays) {
  TParticles particles = Read("[Main]\nSystemsCount=1\n[System1]\n" + FallingSystem());
  TParticleSystem& system = particles.Systems[0];
  system.TextureWidth = 8;
  system.TextureHeight = 8;
  ASSERT_EQ(system.SlotCount, 10);
  T3D_Sprite sprite = SpriteFor(system);
  Particles_Start(particles, 0, 100, 50);
  for (int32_t time = 100; time <= 500; time += 100)
    EXPECT_TRUE(Particles_ProcessSystem(system, sprite, time, 100, 50, 100, 50, 1.0f));
  // The first particle left at 0, then one every 100 ms.
  for (size_t k = 0; k <= 5; ++k) {
    EXPECT_EQ(system.Slots[k].Birth, static_cast<int32_t>(k * 100)) << k;
    const TCentre c = Centre(sprite, k);
    EXPECT_NEAR(c.X, 100, 1e-3) << k;
    EXPECT_NEAR(c.Y, 50 + 100 * (500 - k * 100) / 1000.0, 1e-3) << k;
    // Half sizes of the full texture: an 8 x 8 texture makes a 16 x 16 quad at size 100%.
    EXPECT_NEAR(sprite.Vertices[k * 4 + 2].X - sprite.Vertices[k * 4].X, 16, 1e-3);
    EXPECT_EQ(sprite.Vertices[k * 4].Color, 0xFFFFFFFFu);
  }
  // Unused slots are degenerate and transparent.
  EXPECT_EQ(sprite.Vertices[6 * 4].Color, 0u);
  EXPECT_EQ(sprite.Vertices[6 * 4 + 2].X, 0);
  EXPECT_EQ(system.LastEmission, 500);

  // The scale multiplies every corner.
  Particles_ProcessSystem(system, sprite, 550, 100, 50, 100, 50, 0.5f);
  EXPECT_NEAR(Centre(sprite, 0).Y, (50 + 55) * 0.5f, 1e-3);
  // After its lifetime the first particle's slot is the first free one again.
  Particles_ProcessSystem(system, sprite, 1050, 100, 50, 100, 50, 1.0f);
  EXPECT_EQ(system.Slots[0].Birth, 600);
}

TEST(Particles, EmissionFollowsTheRateAndTheLifetimes) {
  // Inverted rate: one particle every two seconds; a gap of 4.5 s emits at +2000 and +4000, but the
  // one at +2000 has already died by then.
  TParticles particles = Read("[Main]\nSystemsCount=1\n[System1]\n" +
                              FallingSystem("TimeSpeedInvert=Yes\nTimeSpeed=2\nTimeSys=100000\n"));
  TParticleSystem& system = particles.Systems[0];
  ASSERT_EQ(system.SlotCount, 2);
  T3D_Sprite sprite = SpriteFor(system);
  Particles_Start(particles, 0, 0, 0);
  Particles_ProcessSystem(system, sprite, 4500, 0, 0, 0, 0, 1);
  EXPECT_EQ(system.LastEmission, 4000);
  EXPECT_EQ(system.Slots[0].Birth, 4000);
  EXPECT_EQ(system.Slots[1].Lifetime, 0);

  // All slots taken: the newcomer replaces the particle nearest its end.
  TParticles full = Read("[Main]\nSystemsCount=1\n[System1]\n" +
                         FallingSystem("MinTime=500\nMaxTime=1000\nTimeSpeed=2\nTimeSys=100000\n"));
  TParticleSystem& s = full.Systems[0];
  ASSERT_EQ(s.SlotCount, 2);
  T3D_Sprite two = SpriteFor(s);
  Particles_Start(full, 0, 0, 0);
  s.Slots[0] = TParticle{};
  s.Slots[0].Birth = 0, s.Slots[0].Lifetime = 900;
  s.Slots[1].Birth = 100, s.Slots[1].Lifetime = 700;  // ends first, at 800
  Particles_ProcessSystem(s, two, 500, 0, 0, 0, 0, 1);
  EXPECT_EQ(s.Slots[0].Birth, 0);
  EXPECT_EQ(s.Slots[1].Birth, 500);

  // A system stops emitting once its time is over, and goes quiet when its particles die.
  TParticles brief = Read("[Main]\nSystemsCount=1\n[System1]\n" + FallingSystem("TimeSys=1000\n"));
  TParticleSystem& b = brief.Systems[0];
  T3D_Sprite bs = SpriteFor(b);
  Particles_Start(brief, 0, 0, 0);
  EXPECT_TRUE(Particles_ProcessSystem(b, bs, 1000, 0, 0, 0, 0, 1));
  EXPECT_TRUE(Particles_ProcessSystem(b, bs, 1500, 0, 0, 0, 0, 1));
  EXPECT_EQ(b.LastEmission, 1000);
  EXPECT_FALSE(Particles_ProcessSystem(b, bs, 2001, 0, 0, 0, 0, 1));
}

TEST(Particles, MovingEmitterSpreadsBirthPointsAlongItsPath) {
  TParticles particles =
      Read("[Main]\nSystemsCount=1\n[System1]\n" + FallingSystem("SpeedMin=0\nSpeedMax=0\n"));
  TParticleSystem& system = particles.Systems[0];
  T3D_Sprite sprite = SpriteFor(system);
  Particles_Start(particles, 0, 0, 0);
  Particles_ProcessSystem(system, sprite, 500, 100, 0, 0, 0, 1);
  for (size_t k = 1; k <= 5; ++k) EXPECT_NEAR(system.Slots[k].EmitterX, 20.0f * k, 1e-3) << k;
}

TEST(Particles, SizeColourAndAlphaFollowTheirCurves) {
  TParticles particles = Read(
      "[Main]\nSystemsCount=1\n[System1]\nMinTime=1000\nMaxTime=1000\nTimeSys=1\nTimeSpeed=1000\n"
      "SizeStart=0\nSizeEnd=200\nColorStart=300,10,20,300\nColorEnd=300,10,20,-60\n");
  TParticleSystem& system = particles.Systems[0];
  system.TextureWidth = system.TextureHeight = 10;
  T3D_Sprite sprite = SpriteFor(system);
  Particles_Start(particles, 0, 0, 0);
  // At a quarter of its life the size is a quarter of the way from 0 to 100%: half width 2.5.
  Particles_ProcessSystem(system, sprite, 250, 0, 0, 0, 0, 1);
  EXPECT_NEAR(sprite.Vertices[2].X - sprite.Vertices[0].X, 5, 1e-3);
  // Red scaled above 255 is cut to 255; alpha (300 falling to -60) is clamped after interpolation.
  EXPECT_EQ(sprite.Vertices[0].Color, 0xD2FF0A14u);  // alpha 300 - 90
  Particles_ProcessSystem(system, sprite, 1000, 0, 0, 0, 0, 1);
  EXPECT_EQ(sprite.Vertices[0].Color >> 24, 0u);
  Particles_ProcessSystem(system, sprite, 500, 0, 0, 0, 0, 1);
  EXPECT_EQ(sprite.Vertices[0].Color >> 24, 120u);
}

TEST(Particles, AngleFollowsSineOfDxAndCosineOfDy) {
  const struct {
    float dx, dy, expected;
  } cases[] = {
      {0, 1, 0},
      {1, 0, static_cast<float>(M_PI / 2)},
      {1, -1, static_cast<float>(3 * M_PI / 4)},
      {-1, -1, static_cast<float>(-3 * M_PI / 4)},
      {0, -1, static_cast<float>(-M_PI)},
  };
  for (const auto& c : cases) {
    const float a = Particles_Angle(c.dx, c.dy);
    EXPECT_NEAR(a, c.expected, 1e-5) << c.dx << "," << c.dy;
  }
}

// Each new particle takes the first free slot, else the one with the least life left (the first of
// equal ones), newcomers of the same frame included; more emissions than slots only refill them.
TEST(Particles, NewParticlesTakeTheSlotNearestItsEnd) {
  constexpr int32_t kFree = -1;
  struct Case {
    const char* name;
    std::vector<int32_t> ends;  // of the particles in the slots before the frame (born at 0)
    int32_t time;               // one emission every 250 ms, each living 1000 ms
    std::vector<int32_t> births;
  };
  const Case cases[] = {
      {"least life left, first of equals", {900, 800, 800, 1000}, 500, {0, 250, 500, 0}},
      {"a newcomer may go next", {1900, 1800, 1800, 2000}, 500, {0, 500, 0, 0}},
      {"free slots first, in slot order", {1900, kFree, 1800, kFree}, 750, {0, 750, 0, 500}},
      {"more emissions than slots, old ones last longer", {9100, 9000, 9050, 9200}, 2000, {0, 2000, 0, 0}},
      {"more emissions than slots, old ones go first",
       {2100, 2050, 2080, 2200},
       2000,
       {1750, 1250, 1500, 2000}},
  };
  for (const Case& c : cases) {
    TParticles particles = Read("[Main]\nSystemsCount=1\n[System1]\n" +
                                FallingSystem("TimeSpeed=4\nTimeSys=100000\nMaxTime=1000\n"));
    TParticleSystem& system = particles.Systems[0];
    ASSERT_EQ(system.SlotCount, 4);
    T3D_Sprite sprite = SpriteFor(system);
    Particles_Start(particles, 0, 0, 0);
    for (size_t k = 0; k < 4; ++k) {
      system.Slots[k] = TParticle{};
      if (c.ends[k] != kFree) system.Slots[k].Lifetime = c.ends[k];
    }
    Particles_ProcessSystem(system, sprite, c.time, 0, 0, 0, 0, 1);
    std::vector<int32_t> births;
    for (const TParticle& p : system.Slots) births.push_back(p.Birth);
    EXPECT_EQ(births, c.births) << c.name;
    EXPECT_EQ(system.LastEmission, c.time) << c.name;
  }
}

// However high the rate, a frame makes at most one particle per slot: the newest emissions.
TEST(Particles, AFrameMakesAtMostOneParticlePerSlot) {
  TParticles particles = Read(
      "[Main]\nSystemsCount=1\n[System1]\n" +
      FallingSystem("TimeSpeed=1000000\nTimeSys=60000\nMinTime=60000\nMaxTime=60000\nTimeInfinity=Yes\n"));
  TParticleSystem& system = particles.Systems[0];
  ASSERT_EQ(system.SlotCount, kParticlesMaxSlots);
  T3D_Sprite sprite = SpriteFor(system);
  Particles_Start(particles, 0, 0, 0);

  // Random numbers drawn by one particle, and one more for its lifetime.
  auto drawsBetween = [](uint32_t from, uint32_t to) {
    const uint32_t saved = RandSeed;
    RandSeed = from;
    int64_t draws = 0;
    while (RandSeed != to && draws < 100000000) Random(1), ++draws;
    RandSeed = saved;
    return draws;
  };
  TParticle scratch;
  uint32_t before = RandSeed;
  Particles_InitParticle(system, scratch, 0, 60000, 0, 0);
  const int64_t perParticle = 1 + drawsBetween(before, RandSeed);

  // 16 ms at a million a second: sixteen thousand emissions for 4096 slots.
  before = RandSeed;
  Particles_ProcessSystem(system, sprite, 16, 0, 0, 0, 0, 1);
  EXPECT_EQ(drawsBetween(before, RandSeed), perParticle * kParticlesMaxSlots);
  std::set<int32_t> births;
  for (const TParticle& p : system.Slots) births.insert(p.Birth);
  EXPECT_GE(*births.begin(), 11);  // the newest 4096 of 16000 emissions, from 11.904 ms on
  EXPECT_EQ(system.LastEmission, 16);
}

// An effect holds at most so many particles; the systems that come later get what is left.
TEST(Particles, SlotsOfAnEffectAreBounded) {
  struct Case {
    const char* name;
    std::vector<int32_t> rates;  // particles a second, each living one second
    std::vector<int32_t> slots;
  };
  const Case cases[] = {
      {"within the limit", {4096, 4096}, {4096, 4096}},
      {"a third system gets nothing", {4096, 4096, 10}, {4096, 4096, 0}},
      {"one too many per system", {5000, 100, 5000}, {4096, 100, 3996}},
  };
  for (const Case& c : cases) {
    std::string text = "[Main]\nSystemsCount=" + std::to_string(c.rates.size()) + "\n";
    for (size_t n = 0; n < c.rates.size(); ++n)
      text += "[System" + std::to_string(n + 1) +
              "]\nMaxTime=1000\nTimeSys=1000\nTimeSpeed=" + std::to_string(c.rates[n]) + "\n";
    Engine_ClearErrorText();
    TParticles particles = Read(text);
    std::vector<int32_t> slots;
    for (const TParticleSystem& system : particles.Systems) slots.push_back(system.SlotCount);
    EXPECT_EQ(slots, c.slots) << c.name;
    int32_t total = 0;
    for (int32_t n : slots) total += n;
    EXPECT_LE(total, kParticlesMaxSlotsPerEffect) << c.name;
  }
}
