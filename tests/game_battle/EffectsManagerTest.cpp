// The battle timeline against a world that records what the manager asks of the arena.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "battle/Render/ArenaPipe.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "game/Battle/EffectsManager.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Shell/SoundTables.h"
#include "landscape/Render/Personage.h"

namespace {

// Stands in for the arena while a real TEffectsManager runs its timeline. A test fills the maps
// that answer the manager's questions, adds entries, queues tasks with start times and then calls
// Update with chosen frame times. What the manager asks for in return lands in the string log, the
// visibility map, the sprite and placement lists or the change counter. The checks then compare
// these records with the manager's own Entries and Tasks. The second half runs the arena's own
// world class on a windowless scene instead of the recorder.
class TRecordingWorld : public TEffectsWorld {
 public:
  std::map<std::pair<int32_t, int32_t>, TPersRenderAnimationData> Records;
  std::map<std::pair<int32_t, int32_t>, std::pair<TVec3, int32_t>> Places;
  std::map<int32_t, int32_t> MeshSlots;  // scene mesh -> the mesh slot it instances
  std::map<int32_t, bool> MeshVisible;
  // One shared log for several kinds of call, so a test can check their order as well as their
  // arguments. Visibility, placements, sprites and change marks are kept apart and never show up
  // here.
  std::vector<std::string> Calls;
  TMatrix4 Matrix = Matrix_Identity();
  struct TSprite {
    int32_t Sprite, X, Y;
  };
  std::vector<TSprite> Sprites;
  struct TPlaced {
    float Scale, Angle;
    TVec3 At;
  };
  std::vector<TPlaced> Placed;
  int32_t Changed = 0;

  // Hands out a pointer into the map. Map nodes do not move when others are inserted, so a
  // reference a test took earlier still sees what the manager writes.
  TPersRenderAnimationData* Personage(int32_t side, int32_t unit) override {
    auto found = Records.find({side, unit});
    return found == Records.end() ? nullptr : &found->second;
  }
  // Leaves position and angle untouched when the unit has no place, so the caller must look at the
  // result first.
  bool UnitPlace(int32_t side, int32_t unit, TVec3& position, int32_t& angle) override {
    auto found = Places.find({side, unit});
    if (found == Places.end()) return false;
    position = found->second.first, angle = found->second.second;
    return true;
  }
  // Logs only side, unit and pick. The record itself is not altered, so whatever a test finds in
  // it came from the manager or from the test.
  void RebuildPersonage(int32_t side, int32_t unit, int32_t pick, TPersRenderAnimationData&) override {
    Calls.push_back("rebuild " + std::to_string(side) + " " + std::to_string(unit) + " " +
                    std::to_string(pick));
  }
  void PlacePersonage(TPersRenderAnimationData&, float scale, float angle, const TVec3& at) override {
    Placed.push_back({scale, angle, at});
  }
  void DetachHardPoint(TPersRenderAnimationData&, const std::string& hardPoint) override {
    Calls.push_back("detach point " + hardPoint);
  }
  bool MeshInstances(int32_t sceneMesh, int32_t meshSlot) override {
    auto found = MeshSlots.find(sceneMesh);
    return found != MeshSlots.end() && found->second == meshSlot;
  }
  void AttachMesh(int32_t parent, int32_t child, const std::string& hardPoint) override {
    Calls.push_back("attach " + std::to_string(child) + " to " + std::to_string(parent) + " at " + hardPoint);
  }
  void DetachAll(int32_t sceneMesh) override { Calls.push_back("detach all " + std::to_string(sceneMesh)); }
  void SetMeshVisible(int32_t sceneMesh, bool visible) override { MeshVisible[sceneMesh] = visible; }
  void PlayMeshAnimation(int32_t sceneMesh, const std::string& name, int32_t time, int32_t mode) override {
    Calls.push_back("play " + std::to_string(sceneMesh) + " " + name + " " + std::to_string(time) + " " +
                    std::to_string(mode));
  }
  void SortMain() override { Calls.push_back("sort"); }
  void MarkChanged() override { ++Changed; }
  TMatrix4 ViewProjection() override { return Matrix; }
  void DrawSprite(int32_t sprite, int32_t x, int32_t y) override { Sprites.push_back({sprite, x, y}); }
  void PlaySound(int32_t slot) override { Calls.push_back("sound " + std::to_string(slot)); }
};

class EffectsManagerTest : public ::testing::Test {
 protected:
  TEffectsManager Effects;
  TRecordingWorld World;

  // Member initializers run when the fixture is built, before SetUp overwrites the screen size, so
  // these hold the values that TearDown puts back for later tests.
  int32_t savedWidth_ = GuiWidth, savedHeight_ = GuiHeight;
  bool savedSounds_ = MusicEnabled;

  void SetUp() override {
    Effects.Init();
    Effects.World = &World;
    // The sprite test's pixel numbers rest on this size: 0.75 of 1500 is 1125 and 0.4 of 1050 is
    // 420.
    GuiWidth = 1500, GuiHeight = 1050;
  }
  void TearDown() override {
    GuiWidth = savedWidth_, GuiHeight = savedHeight_;
    MusicEnabled = savedSounds_;
  }
  // A personage entry of side 1 with a body scene mesh and a shield on its hard point.
  int32_t AddPersonage(int32_t unit, int32_t bodyMesh) {
    // Indexing creates the record on first use; without it Personage would answer null for this
    // unit.
    TPersRenderAnimationData& record = World.Records[{1, unit}];
    record.BodySceneMesh = bodyMesh;
    // The shield is always the mesh after the body, so a body of 60 means a shield of 61 in the
    // checks.
    record.HardPoints[HP_SHIELD].SceneMesh = bodyMesh + 1;
    World.Places[{1, unit}] = {TVec3{3, 0, 5}, 15000};
    return Effects.PersonageEntry(1, unit);
  }
};

// The move covers -40 from time 1000 to 2000. The first frame falls at 1020, and the 20 already
// gone are not made up: 20/1000 of 40 is 0.8, leaving -39.2. Later frames must add up to the same
// sum however they are spaced, even when the last one comes at 2600.
TEST_F(EffectsManagerTest, GradualMoveSkipsWhatPassedBeforeItsFirstRunHoweverFramesFall) {
  const std::vector<std::vector<int32_t>> frameSets = {
      {1020, 1500, 2000},
      {1020, 1021, 1333, 1999, 2000},
      {1020, 1700, 2600},  // the last frame comes after the end
      {1020, 1040, 1060, 1080, 1100, 1500, 1900, 1990, 2010},
  };
  for (const auto& frames : frameSets) {
    // Starts each frame set with fresh tables, so neither the offset nor the tasks of the previous
    // set carry over.
    Effects.Init();
    const int32_t sprite = Effects.AddEntry(ekSprite, "Sprite_Text", 7);
    Effects.AddMoveTask(etMoveOffset, 1000, 1000, {0, -40, 0}, sprite);
    for (const int32_t t : frames) Effects.Update(t);
    EXPECT_NEAR(Effects.Entries[size_t(sprite)].Offset.y, -39.2f, 1e-4f) << frames.size();
    EXPECT_TRUE(Effects.Tasks.empty());
  }
  // The position moves the same way, on every axis.
  Effects.Init();
  const int32_t mesh = Effects.AddEntry(ekMesh, "SFX_MESH[a]", 4);
  Effects.AddMoveTask(etMovePosition, 0, 100, {10, 20, -30}, mesh);
  // Here the first frame falls exactly on the start, so nothing is skipped and the full distance
  // is reached.
  for (const int32_t t : {0, 50, 100}) Effects.Update(t);
  const TVec3 p = Effects.Entries[size_t(mesh)].Position;
  EXPECT_NEAR(p.x, 10, 1e-5f);
  EXPECT_NEAR(p.y, 20, 1e-5f);
  EXPECT_NEAR(p.z, -30, 1e-5f);
}

TEST_F(EffectsManagerTest, TasksRunFromTheirStartAndLeaveAfterTheirEnd) {
  const int32_t sprite = Effects.AddEntry(ekSprite, "Sprite_Icon", 1);
  Effects.AddMoveTask(etSetOffset, 100, 0, {1, 2, 0}, sprite);    // in the past
  Effects.AddMoveTask(etSetPosition, 900, 0, {0, 5, 0}, sprite);  // in the future
  Effects.AddEntryTask(etRelease, 100, "", sprite);
  // Both tasks of time 100 have zero length and are long past by 500, yet each must still run
  // once. The task of time 900 must stay queued.
  Effects.Update(500);
  EXPECT_FLOAT_EQ(Effects.Entries[0].Offset.y, 2);
  EXPECT_FLOAT_EQ(Effects.Entries[0].Position.y, 0);
  EXPECT_FALSE(Effects.Entries[0].InUse);
  ASSERT_EQ(Effects.Tasks.size(), 1u);
  EXPECT_EQ(Effects.Tasks[0].Type, etSetPosition);
  Effects.Update(900);
  // The entry was released at the earlier update, but its slot stays in the table and a queued
  // task still reaches it.
  EXPECT_FLOAT_EQ(Effects.Entries[0].Position.y, 5);
  EXPECT_TRUE(Effects.Tasks.empty());
}

TEST_F(EffectsManagerTest, ClaimsReuseReleasedEntriesOfTheirKind) {
  EXPECT_EQ(Effects.ClaimSprite(), -1);
  const int32_t sprite = Effects.AddEntry(ekSprite, "Sprite_Text", 3);
  const int32_t a = Effects.AddEntry(ekMesh, "SFX_MESH[a]", 10);
  const int32_t b = Effects.AddEntry(ekMesh, "SFX_MESH[b]", 11);
  World.MeshSlots = {{10, 100}, {11, 200}};
  EXPECT_EQ(Effects.ClaimSprite(), -1);  // every sprite in use: the caller adds one
  // Release goes through the timeline like any other task, so the entries become claimable only
  // after the Update below.
  for (const int32_t e : {sprite, a, b}) Effects.AddEntryTask(etRelease, 0, "", e);
  Effects.Update(0);
  // A mesh claim matches by the slot the scene mesh instances: none has 300, scene mesh 11 has
  // 200, and -1 accepts any released mesh. Each success takes the entry out of the pool, which is
  // why the second claim with -1 fails.
  EXPECT_EQ(Effects.ClaimMesh(300), -1);
  EXPECT_EQ(Effects.ClaimMesh(200), b);
  EXPECT_EQ(Effects.ClaimMesh(-1), a);
  EXPECT_EQ(Effects.ClaimMesh(-1), -1);
  EXPECT_EQ(Effects.ClaimSprite(), sprite);
  EXPECT_EQ(Effects.ClaimSprite(), -1);
  // The value is kept for meshes and sprites only; a personage entry is found again.
  EXPECT_EQ(Effects.Entries[size_t(Effects.AddEntry(ekPersonage, "", 9))].Value, 0);
  // A personage entry is identified by side and unit together. The side is stored in Value, so the
  // same unit number on another side gets an entry of its own.
  const int32_t personage = Effects.PersonageEntry(2, 4);
  EXPECT_EQ(Effects.PersonageEntry(2, 4), personage);
  EXPECT_NE(Effects.PersonageEntry(1, 4), personage);
  EXPECT_EQ(Effects.Entries[size_t(personage)].Value, 2);
  EXPECT_EQ(Effects.Entries[size_t(personage)].Unit, 4);
}

TEST_F(EffectsManagerTest, MeshTasksAttachAnimateShowAndDetach) {
  const int32_t personage = AddPersonage(3, 50);
  const int32_t part = Effects.AddEntry(ekMesh, "SFX_MESH[fire]", 20);
  const int32_t spark = Effects.AddEntry(ekMesh, "SFX_MESH[spark]", 21);
  // The first entry is the parent and the second the child. A personage parent stands for its body
  // scene mesh, hence 50 in the log, while a mesh parent stands for its own value, 20.
  Effects.AddTask(etAttach, 0, personage, part, "Bip01 R Hand", 0, 0);
  Effects.AddTask(etAttach, 0, part, spark, "tip", 0, 0);
  Effects.AddShowTask(etShow, 0, 0, part);
  // The 40 is the animation's time base: the frame at 100 plays it at 100 - 40 = 60, and the one
  // at 250 at 210. The 2 is passed on as the mode.
  Effects.AddTask(etAnimateMesh, 0, part, 40, "anim", 2, 9);
  Effects.Update(100);
  EXPECT_EQ(World.Calls, (std::vector<std::string>{"attach 20 to 50 at Bip01 R Hand",
                                                   "attach 21 to 20 at tip", "play 20 anim 60 2"}));
  EXPECT_EQ(Effects.Entries[size_t(part)].Target, personage);
  EXPECT_EQ(Effects.Entries[size_t(spark)].Target, part);
  EXPECT_FALSE(Effects.Entries[size_t(part)].Visible);
  EXPECT_FALSE(World.MeshVisible[20]);
  // Two attachments and a show in one update leave a single change mark.
  EXPECT_EQ(World.Changed, 1);
  // The animation keeps playing at later frames, timed from its base.
  World.Calls.clear();
  Effects.Update(250);
  EXPECT_EQ(World.Calls, std::vector<std::string>{"play 20 anim 210 2"});
  World.Calls.clear();
  Effects.AddTask(etDetachAll, 300, part, 0, "", 0, 0);
  Effects.Update(300);
  // Only the first call is compared, so animation calls logged after the detach do not matter.
  EXPECT_EQ(World.Calls.front(), "detach all 20");
  // The count was 1 before, so the frame at 250, which only played the animation, marked nothing.
  EXPECT_EQ(World.Changed, 2);
}

TEST_F(EffectsManagerTest, PersonageTasksGoToItsRenderRecord) {
  const int32_t personage = AddPersonage(5, 60);
  TPersRenderAnimationData& record = World.Records[{1, 5}];
  for (const char* name : {"stand", "bow_stand", "bow_idle01", "bow_death", "bow_shoot"})
    record.Body.List.push_back(TAnimData{name, int32_t(record.Body.List.size()), 500, 0, 0});
  // Must come before the animation task: the list has no plain "shoot", only "bow_shoot" at index
  // 4, which is found through this prefix. The prefix also selects the stand, idle and death
  // indices 1, 2 and 3.
  Effects.AddEntryTask(etWeaponPrefix, 0, "bow_", personage);
  Effects.AddTask(etAnimatePersonage, 0, personage, 70, "shoot", 1, 0);
  Effects.AddEntryTask(etDetachHardPoint, 0, "HP_Shield", personage);
  Effects.AddEntryTask(etRebuildPersonage, 0, "", personage);
  Effects.AddShowTask(etShow, 0, 0, personage);
  Effects.Update(10);
  EXPECT_EQ(record.WeaponPrefix, "bow_");
  EXPECT_EQ(record.StandIndex, 1);
  EXPECT_EQ(record.IdleIndex, 2);
  EXPECT_EQ(record.DeathIndex, 3);
  EXPECT_EQ(record.AnimationSet, 1);
  EXPECT_EQ(record.Body.Current, 4);
  EXPECT_EQ(record.Body.List[4].StartTime, 70);
  // The sort has to follow the detach and the rebuild.
  EXPECT_EQ(World.Calls, (std::vector<std::string>{"detach point HP_Shield", "rebuild 1 5 37", "sort"}));
  // Hidden: the body and the attached shield; the entry's own flag is for meshes and sprites.
  EXPECT_FALSE(World.MeshVisible[60]);
  EXPECT_FALSE(World.MeshVisible[61]);
  EXPECT_TRUE(Effects.Entries[size_t(personage)].Visible);
  EXPECT_EQ(World.Changed, 2);
  // Placed each frame at its battle place plus the entry's, x less 1, angle from fixed point.
  ASSERT_FALSE(World.Placed.empty());
  EXPECT_FLOAT_EQ(World.Placed.back().Angle, 1.5f);
  EXPECT_FLOAT_EQ(World.Placed.back().Scale, 1);
  EXPECT_FLOAT_EQ(World.Placed.back().At.x, 2);
  EXPECT_FLOAT_EQ(World.Placed.back().At.z, 5);
}

TEST_F(EffectsManagerTest, SpritesFollowTheirPersonageOnTheScreen) {
  const int32_t personage = AddPersonage(1, 80);
  World.Places[{1, 1}] = {TVec3{1.5f, 0.2f, 0.3f}, 0};  // with x less 1: (0.5, 0.2, 0.3)
  const int32_t sprite = Effects.AddEntry(ekSprite, "Sprite_Text", 9);
  // For a sprite the attachment makes the personage its target, so its screen place is projected
  // from there; no hard point is named.
  Effects.AddTask(etAttach, 0, personage, sprite, "", 0, 0);
  // The offset is in pixels and is added after projection, not to the place in the world.
  Effects.AddMoveTask(etSetOffset, 0, 0, {3, -4, 0}, sprite);
  Effects.Update(0);
  ASSERT_EQ(World.Sprites.size(), 1u);
  // Identity projection: sx 0.75, sy 0.4, sz 0.65.
  EXPECT_EQ(World.Sprites[0].Sprite, 9);
  EXPECT_EQ(World.Sprites[0].X, 1128);  // 1125 + 3
  EXPECT_EQ(World.Sprites[0].Y, 416);   // 420 - 4
  // Outside the depth range (behind the camera), or hidden, or released: not drawn.
  World.Matrix(2, 3) = -2;
  Effects.Update(1);
  // Restores the projection so that the next two frames can leave the sprite out only because it
  // is hidden or released.
  World.Matrix = Matrix_Identity();
  Effects.AddShowTask(etShow, 2, 0, sprite);
  Effects.Update(2);
  // Shown again in the same frame as the release, so the release alone must keep it from being
  // drawn.
  Effects.AddShowTask(etShow, 3, 1, sprite);
  Effects.AddEntryTask(etRelease, 3, "", sprite);
  Effects.Update(3);
  EXPECT_EQ(World.Sprites.size(), 1u);
}

TEST_F(EffectsManagerTest, SoundPlaysTheQuietestVoiceWhenInterfaceSoundsAreOn) {
  SfxTable.assign(2, TSfxEntry{});
  // Each voice is a state followed by a sound slot. The lowest state is 1, held by slots 12 and
  // 14, and the earlier one wins, so slot 12 plays.
  SfxTable[1].Voices = {TSfxVoice{2, 11}, TSfxVoice{1, 12}, TSfxVoice{3, 13}, TSfxVoice{1, 14}};
  MusicEnabled = true;
  // For a sound task the entry number is an index into SfxTable. With two rows, 7 and -1 lie
  // outside it and must be ignored.
  for (const int32_t index : {1, 7, -1}) Effects.AddEntryTask(etSound, 0, "", index);
  Effects.Update(0);
  MusicEnabled = false;
  Effects.AddEntryTask(etSound, 0, "", 1);
  Effects.Update(0);
  EXPECT_EQ(World.Calls, std::vector<std::string>{"sound 12"});
  EXPECT_EQ(SfxTable[1].Voices[1].State, 1);
  // The table is global and TearDown does not restore it, so the test empties it itself.
  SfxTable.clear();
}

TEST_F(EffectsManagerTest, TasksOfMissingEntriesOrWithoutAWorldDoNothing) {
  for (const uint8_t type : {etDetachHardPoint, etRebuildPersonage, etWeaponPrefix, etRelease})
    Effects.AddEntryTask(type, 0, "x", 99);
  // Neither end of this attachment exists. Tasks that find no entry must still leave the queue, as
  // the empty Tasks below shows.
  Effects.AddTask(etAttach, 0, -1, 42, "x", 0, 0);
  Effects.AddMoveTask(etMoveOffset, 0, 0, {1, 1, 1}, -5);
  Effects.AddShowTask(etShow, 0, 1, 1000);
  Effects.Update(0);
  EXPECT_TRUE(World.Calls.empty());
  EXPECT_TRUE(Effects.Tasks.empty());
  // Without a world the tables still change.
  Effects.World = nullptr;
  const int32_t personage = Effects.PersonageEntry(1, 1);
  const int32_t part = Effects.AddEntry(ekMesh, "SFX_MESH[x]", 3);
  Effects.AddTask(etAttach, 0, personage, part, "hand", 0, 0);
  Effects.AddShowTask(etShow, 0, 0, personage);
  Effects.AddTask(etDetachAll, 0, part, 0, "", 0, 0);
  Effects.Update(0);
  // The target is kept by the manager itself, so it is set with no world to carry out the
  // attachment, and the detach task does not reset it.
  EXPECT_EQ(Effects.Entries[size_t(part)].Target, personage);
  Effects.Clear();
  EXPECT_TRUE(Effects.Entries.empty());
}

}  // namespace

namespace {

// The arena's world without personages.
class TMeshOnlyWorld : public TArenaEffectsWorld {
 public:
  using TArenaEffectsWorld::TArenaEffectsWorld;
  // With no records and no places to offer, this world leaves only the mesh side of the arena to
  // be tested.
  TPersRenderAnimationData* Personage(int32_t, int32_t) override { return nullptr; }
  bool UnitPlace(int32_t, int32_t, TVec3&, int32_t&) override { return false; }
  void RebuildPersonage(int32_t, int32_t, int32_t, TPersRenderAnimationData&) override {}
};

// The arena's world on a scene of a renderer without a window.
class ArenaEffectsWorldTest : public ::testing::Test {
 protected:
  // A failed ASSERT here makes GoogleTest skip the test body, so the tests can dereference the
  // scene without checking it again.
  void SetUp() override {
    ASSERT_TRUE(render_.Init(nullptr, 64, 64, false, 0, 0, D3DFMT_D24S8));
    arena_.Render = &render_;
    arena_.Scene = render_.Scene_Create(ArenaSceneName);
    ASSERT_NE(Arena_Scene(arena_), nullptr);
  }
  T3D_Scene& Scene() { return *Arena_Scene(arena_); }
  // Declared before arena_, which points into it, so it is destroyed after it.
  T3D_Render render_;
  TArena arena_;
  TPersonageRules rules_;
};

TEST_F(ArenaEffectsWorldTest, EffectPartsHangOnTheSceneAndLeaveItOneByOne) {
  TMeshOnlyWorld world(arena_, rules_);
  const int32_t body = Scene().Mesh_Add(-1, "body");
  const int32_t first = Scene().Mesh_Add(-1, "SFX_MESH[fire]");
  const int32_t second = Scene().Mesh_Add(-1, "SFX_MESH[fire]");
  world.AttachMesh(body, first, "hand");
  world.AttachMesh(body, second, "hand");
  // One node for the body and one for each part.
  ASSERT_EQ(Scene().AttachNodes.size(), 3u);
  // The second instance leaves; the first, of the same name, stays on the body.
  world.DetachAll(second);
  std::vector<int32_t> attached;
  // Children holds indices into AttachNodes, not mesh numbers, so each is looked up there to get
  // its mesh.
  for (const T3D_AttachNode& node : Scene().AttachNodes)
    if (node.Mesh == body)
      for (const int32_t child : node.Children) attached.push_back(Scene().AttachNodes[size_t(child)].Mesh);
  EXPECT_EQ(attached, std::vector<int32_t>{first});
  // Hidden by leaving the pipe: the passes' culling writes Visible at every rebuild.
  world.SetMeshVisible(first, false);
  EXPECT_EQ(Scene().MeshAt(first)->Drawable, 0);
  world.SetMeshVisible(first, true);
  EXPECT_EQ(Scene().MeshAt(first)->Drawable, 1);
  EXPECT_FALSE(world.MeshInstances(first, 3));
  // A mesh that does not exist instances nothing, not even slot -1.
  EXPECT_FALSE(world.MeshInstances(99, -1));
  world.MarkChanged();
  EXPECT_TRUE(arena_.PassesDirty);
  EXPECT_TRUE(arena_.PipeDirty);
  // The arena's camera frame, then its view, then projection, whatever pass last set the scene's.
  arena_.Info.CameraMatrix = Matrix_Translation(1, 0, 0);
  arena_.Info.ViewMatrix = Matrix_Scaling(2, 2, 2);
  arena_.Info.ProjMatrix = Matrix_Translation(0, 0, 5);
  // Decoys: built from these scalings alone, the result would keep the origin at zero.
  Scene().Camera = Scene().View = Scene().Projection = Matrix_Scaling(3, 3, 3);
  const TVec4 p = Vec4_Transform({0, 0, 0, 1}, world.ViewProjection());
  EXPECT_FLOAT_EQ(p.x, 2);
  EXPECT_FLOAT_EQ(p.z, 5);
  // Calls on meshes that do not exist do nothing.
  world.AttachMesh(77, first, "hand");
  world.DetachAll(-1);
  world.PlayMeshAnimation(88, "anim", 10, 0);
}

}  // namespace
