// Personages: the animation prefix of the weapons held, the equipment hung at the hard points,
// the animation selection with its cross-fade, and the placement scale.
#include <gtest/gtest.h>

#include <memory>

#include "gamedata/Global/RulesNames.h"
#include "gamedata/Global/RulesTables.h"
#include "landscape/PickCodes.h"
#include "landscape/Render/MapSceneArmies.h"
#include "landscape/Render/Personage.h"
#include "tests/landscape_render/MapSceneTestSupport.h"

namespace {

using namespace maptest;

// Numbering starts at 1 because 0 stands for nothing held: the tests pass 0 for an empty hand and
// expect Item 0 at an empty hard point.
enum : int32_t { SWORD = 1, DAGGER, SHIELD, BIG_SHIELD, PIKE, BOW, ARROWS, AXE, HELMET, HORSE, HEAD };

// Shared setup for the figure tests: SetUp fills an item table, MakeBody gives record_ a body with
// bones, Hold arms unit_, and Build hangs the equipment on that body. MakeBody has to run before
// Build, since Build works on the body stored in record_.
class Personage : public TMapSceneFixture {
 protected:
  void SetUp() override {
    Start(64, 64, 16);
    rules_ = std::make_unique<TRulesTables>();
    auto item = [&](int32_t n, TItemType type, int32_t subType, int32_t slot) {
      TItems& record = rules_->ItemTable[n];
      record.MainType = uint8_t(type), record.SubType = subType, record.MeshSlot = slot;
    };
    // One box serves as the mesh of every item, so the tests tell pieces apart by item number and
    // hard point, not by mesh.
    const int32_t gear = Box("Gear", {0, 0, 0}, {0.2f, 1, 0.2f});
    item(SWORD, TItemType::Sword, 0, gear), item(DAGGER, TItemType::Dagger, 0, gear);
    // The two shields differ only in SubType, and that changes the result beside a sword: subtype
    // 1 gives "shield_", subtype 3 leaves "sword_".
    item(SHIELD, TItemType::Shield, 1, gear), item(BIG_SHIELD, TItemType::Shield, 3, gear);
    item(PIKE, TItemType::Pike, 0, gear), item(BOW, TItemType::Bow, 0, gear);
    item(ARROWS, TItemType::Arrow, 0, gear), item(AXE, TItemType::Axe, 0, gear);
    item(HELMET, TItemType::Helm, 0, gear), item(HORSE, TItemType::Horse, 0, gear);
    item(HEAD, TItemType::Head, 0, gear);
    // The horse gets a scale of its own so that the placement test can tell it from the unit's
    // scale: 2 at 150 percent is 3.
    rules_->ItemTable[HORSE].Material.Scale = 150;
    personage_.Rules = rules_.get();
    // Reads unitScale_ at each call, so a test can change the unit's scale after SetUp without
    // building the figure again.
    personage_.UnitTypeScale = [this](int32_t) { return unitScale_; };
    unit_ = std::make_unique<TUnit>();
  }

  // A body with the hard-point bones and two animations holding it at x = 0 and x = 10.
  void MakeBody() {
    const int32_t slot = Box("Knight", {-0.5f, 0, -0.5f}, {0.5f, 2, 0.5f}, true);
    T3D_Skin& skin = render_.Mesh_Get(slot)->Skin;
    skin.Bones.resize(6);
    const char* names[] = {"Root", "HP_right", "HP_left", "HP_back", "HP_shield", "Head"};
    for (int32_t b = 0; b < 6; ++b) {
      skin.Bones[size_t(b)].JointName = skin.Bones[size_t(b)].NodeName = names[b];
      // Bone 0 is the root, marked by parent -1, and the other five hang directly from it.
      skin.Bones[size_t(b)].Parent = b == 0 ? -1 : 0;
      skin.Bones[size_t(b)].InverseBind = Matrix_Identity();
    }
    // The order fixes the indices the tests compare with Body.Current: sword_walk is 1,
    // sword_relax 2, shield_relax 3 and blunt_relax 4. An animation added in front would shift
    // them all.
    skin.Animations = {{"sword_stand", 1000},
                       {"sword_walk", 1000},
                       {"sword_relax", 1000},
                       {"shield_relax", 1000},
                       {"blunt_relax", 1000}};
    for (T3D_SkinBone& bone : skin.Bones) {
      // One track for each of the five animations, so this count must grow with the list above.
      // With a single key at time 0 each animation is a still pose, and movement of a bone can
      // come only from the fade between two of them.
      bone.Tracks.resize(5);
      for (T3D_SkinTrack& track : bone.Tracks) track.Times = {0.0f}, track.Keys = {Matrix_Identity()};
    }
    // Only the root in sword_walk is displaced. In a fade between relax and walk its x is
    // therefore ten times the weight of walk.
    skin.Bones[0].Tracks[1].Keys = {Matrix_Translation(10, 0, 0)};
    record_.BodyMeshSlot = slot;
    record_.BodySceneMesh = Scene().Mesh_Add(slot, "Army001");
  }
  // Prepares the animations, then builds the equipment. The callback adds a scene mesh for each
  // piece and records its name, so a test can check how many pieces were made as well as where
  // they hang.
  void Build() {
    Personage_InitAnimations(render_, MapSceneName, personage_, *unit_, record_);
    Personage_Build(render_, MapSceneName, personage_, *unit_, record_, 1,
                    [this](int32_t, int32_t slot, int32_t, const std::string& name) {
                      names_.push_back(name);
                      return Scene().Mesh_Add(slot, name);
                    });
  }
  void Hold(int32_t right, int32_t left) { unit_->Equipment[0] = right, unit_->Equipment[1] = left; }

  std::unique_ptr<TRulesTables> rules_;
  std::unique_ptr<TUnit> unit_;
  TPersonageRules personage_;
  TPersRenderAnimationData record_;
  std::vector<std::string> names_;
  int32_t unitScale_ = 0;
};

TEST_F(Personage, WeaponPrefixOfTheWeaponsHeld) {
  struct Case {
    int32_t Right, Left;
    const char* Prefix;
  };
  // A shield alone or a helmet in the hand counts as unarmed, and two weapons give "double_"
  // whichever kinds they are here, as with axe and sword. The pike and the bow decide the prefix
  // whatever the left hand holds in these rows.
  const Case cases[] = {{0, SHIELD, "na_"},         {SWORD, DAGGER, "double_"},
                        {SWORD, SHIELD, "shield_"}, {SWORD, BIG_SHIELD, "sword_"},
                        {PIKE, SHIELD, "pike_"},    {BOW, ARROWS, "bow_"},
                        {AXE, 0, "blunt_"},         {AXE, SWORD, "double_"},
                        {HELMET, 0, "na_"}};
  for (const Case& c : cases)
    EXPECT_EQ(Personage_WeaponPrefix(personage_, c.Right, c.Left), c.Prefix) << c.Right << "," << c.Left;
}

TEST_F(Personage, EquipmentHangsAtItsHardPoints) {
  MakeBody();
  Hold(BOW, ARROWS);
  unit_->UseQuiver = 1;
  Build();
  EXPECT_EQ(record_.WeaponPrefix, "bow_");
  // The bow is equipped in the right hand but hangs at the left hard point, and the arrows go to
  // the back, so the right point stays empty.
  EXPECT_EQ(record_.HardPoints[HP_LEFT].Item, BOW);
  EXPECT_EQ(record_.HardPoints[HP_BACK].Item, ARROWS);
  EXPECT_EQ(record_.HardPoints[HP_RIGHT].Item, 0);
  EXPECT_EQ(names_, (std::vector<std::string>{"Weapon1_of_Army001", "Weapon2_of_Army001"}));
  EXPECT_TRUE(Personage_EquipmentUnchanged(personage_, *unit_, record_));

  // A pike leaves no hand for the shield.
  Personage_DetachAll(&render_, MapSceneName, record_, true);
  // Build appends to names_. Without this the count below would be 3, with the bow and the arrows
  // still in it.
  names_.clear();
  Hold(PIKE, SHIELD);
  Build();
  EXPECT_EQ(record_.WeaponPrefix, "pike_");
  EXPECT_EQ(record_.HardPoints[HP_RIGHT].Item, PIKE);
  EXPECT_EQ(record_.HardPoints[HP_SHIELD].Item, 0);
  EXPECT_EQ(names_.size(), 1u);

  // Sword and shield, a helmet, a replacement head and a horse ridden.
  Personage_DetachAll(&render_, MapSceneName, record_, true);
  Hold(SWORD, SHIELD);
  unit_->Equipment[2] = HELMET, unit_->Equipment[12] = HORSE, unit_->Mounted = 1, unit_->ReplaceHead = HEAD;
  Build();
  EXPECT_EQ(record_.WeaponPrefix, "shield_");
  EXPECT_EQ(record_.HardPoints[HP_RIGHT].Item, SWORD);
  EXPECT_EQ(record_.HardPoints[HP_SHIELD].Item, SHIELD);
  EXPECT_EQ(record_.HardPoints[HP_HELMET].Item, HELMET);
  EXPECT_EQ(record_.HardPoints[HP_HORSE].Item, HORSE);
  EXPECT_EQ(record_.HardPoints[HP_HEAD].Item, HEAD);
  EXPECT_TRUE(Personage_EquipmentUnchanged(personage_, *unit_, record_));
  // One difference at a time: first the axe alone breaks the match, then the sword is put back so
  // that the second mismatch can come only from Mounted.
  unit_->Equipment[0] = AXE;
  EXPECT_FALSE(Personage_EquipmentUnchanged(personage_, *unit_, record_));
  unit_->Equipment[0] = SWORD, unit_->Mounted = 0;
  EXPECT_FALSE(Personage_EquipmentUnchanged(personage_, *unit_, record_)) << "dismounted";

  // Placed at the caller's scale for a unit scale of 0 or 100, at 1.5 times it for 150; the
  // horse by its own item's 150.
  for (const auto& [percent, factor] : {std::pair{0, 1.0f}, {100, 1.0f}, {150, 1.5f}}) {
    unitScale_ = percent;
    Personage_Place(render_, MapSceneName, personage_, record_, 2, 0, 5, 0, 5);
    EXPECT_NEAR(Scene().MeshAt(record_.BodySceneMesh)->World(0, 0), 2 * factor, 1e-6) << percent;
  }
  // The loop ended with the unit at 150 percent, so 3 instead of 2 * 1.5 * 1.5 = 4.5 also shows
  // that the unit's scale and the horse's are not multiplied together.
  EXPECT_NEAR(Scene().MeshAt(record_.HardPoints[HP_HORSE].SceneMesh)->World(0, 0), 3, 1e-6);
  EXPECT_FLOAT_EQ(Personage_ScaleFactor(150), 1.5f);
}

TEST_F(Personage, AnimationsSelectAndCrossFade) {
  MakeBody();
  Hold(SWORD, 0);
  Build();
  ASSERT_EQ(record_.WeaponPrefix, "sword_");
  // The caller names the bare action. The prefix of the weapons held completes it to
  // "sword_relax", whose length of 1000 is returned.
  EXPECT_EQ(Personage_SetAnimation(record_, "relax", 0, true), 1000);
  // An unknown name returns 0 and leaves the selection alone, so Current is still 2 on the next
  // line.
  EXPECT_EQ(Personage_SetAnimation(record_, "fly", 10, true), 0) << "no such animation";
  EXPECT_EQ(record_.Body.Current, 2);
  EXPECT_EQ(Personage_AnimLength(record_, "walk"), 1000);

  // Walk from relax; a second change at the same instant keeps relax as the one faded from.
  Personage_SetAnimation(record_, "stand", 1000, false);
  // Stand was selected at this same instant and never seen, so fading from it would make the
  // figure jump. Previous must stay 2 (relax) and not become 0 (stand).
  Personage_SetAnimation(record_, "walk", 1000, false);
  EXPECT_EQ(record_.Body.Previous, 2);
  EXPECT_EQ(record_.Body.Current, 1);
  // The running animation with restart clear only runs longer.
  Personage_SetAnimation(record_, "walk", 1100, false);
  EXPECT_EQ(record_.Body.List[1].StartTime, 1000);
  // The end is counted from the second call, 1100 + 1000, while the start stays at 1000, so the
  // pose does not jump back.
  EXPECT_EQ(record_.Body.List[1].EndTime, 2100);

  // Taken once and read after both calls, which relies on Personage_Animate writing the bone
  // matrices in place.
  const TMatrix4& root = *Scene().MeshAt(record_.BodySceneMesh)->BoneMatrices[0];
  // Walk began at 1000, so 150 of the fade's 300 ms have passed: half of relax's 0 and half of
  // walk's 10 make 5.
  Personage_Animate(render_, MapSceneName, record_, 1150, 0);
  EXPECT_NEAR(root(0, 3), 5, 1e-3) << "half way at 150 ms";
  Personage_Animate(render_, MapSceneName, record_, 1300, 0);
  EXPECT_NEAR(root(0, 3), 10, 1e-4) << "the fade is over at 300 ms";
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
}

TEST_F(Personage, ArmyFiguresFollowTheirArmies) {
  MakeBody();
  const int32_t bodySlot = record_.BodyMeshSlot;
  // MakeBody has already put a body in the scene. Only its mesh slot is wanted here, since the
  // update has to create the scene mesh itself.
  Scene().Mesh_Remove(record_.BodySceneMesh);
  Hold(SWORD, SHIELD);
  unit_->TypeIndex = 4;
  TArmyOnMap army;
  army.Leader = unit_.get(), army.Alive = true, army.Position = {20, 1, 30};
  TMapArmies armies;
  armies.Rules = personage_;
  // Captures army by reference and copies it on each call, so later edits reach the next update.
  // Leader is a pointer, so changes to unit_ show through as well. Any number but 5 is answered
  // with false.
  armies.Source = [&](int32_t n, TArmyOnMap& out) {
    out = army;
    return n == 5;
  };
  int32_t loads = 0;
  // Counts the loads, so the test can see that the first update asked for the avatar exactly once.
  armies.LoadAvatar = [&](int32_t) { return ++loads, bodySlot; };
  bool workerRunning = false;
  armies.DrawingWorkerRunning = [&] { return workerRunning; };
  items_.DefArmyScale = 1;

  Army_UpdateOnMap(context_, armies, 5);
  // The reference is kept across the later updates, so it holds only as long as they do not move
  // the table's storage.
  const TMapArmyGameRender& f = armies.ArmyRenderTable[5];
  ASSERT_EQ(items_.ArmyInstances[5].size(), 1u);
  T3D_SceneMesh* body = Scene().MeshAt(items_.ArmyInstances[5][0]);
  EXPECT_EQ(body->MeshName, "Army005");
  EXPECT_EQ(f.Figure.WeaponPrefix, "shield_");
  EXPECT_EQ(f.AnimationName, "relax");
  EXPECT_EQ(f.Figure.Body.Current, 3);
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(f.Shown);
  EXPECT_NEAR(body->World(0, 3), 20, 1e-5);
  for (const int32_t index : {f.Figure.BodySceneMesh, f.Figure.HardPoints[HP_RIGHT].SceneMesh,
                              f.Figure.HardPoints[HP_SHIELD].SceneMesh}) {
    ASSERT_GE(index, 0);
    EXPECT_EQ(Scene().MeshAt(index)->Groups, GROUP_ARMY);
  }

  // Into a building: hidden with all its equipment; out again: shown, and the camera marked.
  army.Building = 3;
  // Cleared before each update, so that a 1 afterwards can come only from that update.
  pipe_.MapCameraChanged = 0;
  Army_UpdateOnMap(context_, armies, 5);
  EXPECT_FALSE(f.Shown);
  EXPECT_EQ(Scene().MeshAt(f.Figure.HardPoints[HP_SHIELD].SceneMesh)->Visible, 0);
  EXPECT_EQ(pipe_.MapCameraChanged, 1);
  army.Building = 0;
  pipe_.MapCameraChanged = 0;
  Army_UpdateOnMap(context_, armies, 5);
  EXPECT_TRUE(f.Shown);
  EXPECT_EQ(Scene().MeshAt(f.Figure.HardPoints[HP_SHIELD].SceneMesh)->Visible, 1);
  EXPECT_EQ(pipe_.MapCameraChanged, 1);

  // A move while the drawing worker runs is kept for the next call that finds it idle.
  army.Position = {40, 1, 30};
  workerRunning = true;
  Army_UpdateOnMap(context_, armies, 5);
  // The move is only noted: BeingUpdated is set while the mesh stays at x = 20.
  EXPECT_EQ(f.BeingUpdated, 1);
  EXPECT_NEAR(Scene().MeshAt(f.Figure.BodySceneMesh)->World(0, 3), 20, 1e-5);
  workerRunning = false;
  // The source has no army 2, yet the call still carries out the waiting move of army 5, which
  // brings it to x = 40.
  Army_UpdateOnMap(context_, armies, 2);  // another army's change
  EXPECT_EQ(f.BeingUpdated, 0);
  EXPECT_NEAR(Scene().MeshAt(f.Figure.BodySceneMesh)->World(0, 3), 40, 1e-5);

  // Sword for an axe: rebuilt with the blunt set, "relax" restarted.
  unit_->Equipment[0] = AXE;
  unit_->Equipment[1] = 0;
  Army_UpdateOnMap(context_, armies, 5);
  EXPECT_EQ(f.Figure.WeaponPrefix, "blunt_");
  EXPECT_EQ(f.Figure.HardPoints[HP_RIGHT].Item, AXE);
  // With the left hand emptied, the rebuild must also clear the shield's scene index, or it would
  // go on pointing at a mesh of the old figure.
  EXPECT_EQ(f.Figure.HardPoints[HP_SHIELD].SceneMesh, -1);
  EXPECT_EQ(f.Figure.Body.Current, 4);

  // Made again through the scene's army list: one body, not two.
  MapScene_AddArmies(context_, armies, 5);
  int32_t bodies = 0;
  for (size_t i = 0; i < Scene().Meshes.size(); ++i)
    if (const T3D_SceneMesh* sm = Scene().MeshAt(int32_t(i)); sm && sm->MeshName == "Army005") ++bodies;
  EXPECT_EQ(bodies, 1);
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
}

TEST(MapArmyRender, SetCountResetsNewAndReleasesDroppedEntries) {
  std::vector<TMapArmyGameRender> table;
  MapArmyRender_SetCount(table, 3);
  ASSERT_EQ(table.size(), 3u);
  // An unused scene index is -1, because 0 is a valid one.
  EXPECT_EQ(table[2].Figure.BodySceneMesh, -1);
  EXPECT_EQ(table[2].Figure.HardPoints[HP_HORSE].SceneMesh, -1);
  table[1].Figure.BodySceneMesh = 4;
  MapArmyRender_SetCount(table, 1);
  EXPECT_EQ(table.size(), 1u);
  // A negative count is taken as zero and empties the table.
  MapArmyRender_SetCount(table, -5);
  EXPECT_TRUE(table.empty());
}

}  // namespace

namespace {

TEST_F(Personage, AvatarLoadsFromThePersonagesFolder) {
  // Writing a file here makes sure the folder exists before Mesh_Save puts the model into it.
  folder_.Write("Personages/ReadMe.txt", "figures");
  const int32_t body = Box("Knight", {-1, 0, -1}, {1, 5, 1}, true);
  ASSERT_TRUE(Mesh_Save(render_, host_.Folders.PersonagesFolder + "Knight.D3D", {body}));
  TWorldResources world;
  TUnit& type = *unit_;
  type.Name.Set("Knight");
  EXPECT_EQ(Army_LoadAvatar(world, host_, type, 3), -1) << "no model file named";
  // Only the base name counts: the folder and the .tga ending are dropped, and Knight leads to
  // Knight.D3D in the personages folder. The unit's Name alone was not enough in the call above.
  type.FileName.Set("Units\\Knight.tga");
  const int32_t slot = Army_LoadAvatar(world, host_, type, 3);
  ASSERT_GE(slot, 0);
  // The loaded slot is recorded twice, in the world's list for unit type 3 and in the type's own
  // ModelSlot.
  EXPECT_EQ(world.UnitAvatarMeshes[3], (TIntArray{slot}));
  EXPECT_EQ(type.ModelSlot, slot);
  EXPECT_FALSE(render_.Mesh_Get(slot)->Skin.Bones.empty());
}

}  // namespace
