// Unit figures and item models. A figure is one skinned mesh (vertex format 5) whose bones carry
// the hard points the equipment hangs on ("HP_right", "HP_left", "HP_back", "HP_shield", "Head")
// and whose animations are the named sets the personage code selects: every weapon prefix with
// the base, walk, fight, wound and death names and their "_far" forms. Every vertex follows one
// bone; a pose is a few keyed rotations per moving bone.
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/IniFile.h"
#include "tools/WorldMaker/ModelBuilder.h"
#include "tools/WorldMaker/WorldMaker.h"

namespace {

constexpr float kPi = 3.14159265f;

// A swatch of the 4 x 4 colour atlas shared by figures and items.
TUvRect Swatch(int32_t k) {
  // The rectangle is inset by 0.05 from each edge of its 0.25-wide cell, about six pixels of the
  // 128-pixel atlas, so that filtering does not pull in a neighbouring colour. Swatch 5 is column
  // 1, row 1, and gives 0.30 to 0.45 on both axes. k has to lie in 0 to 15.
  const float u = float(k % 4) * 0.25f, v = float(k / 4) * 0.25f;
  return {u + 0.05f, v + 0.05f, u + 0.2f, v + 0.2f};
}
// The values are cell numbers of the atlas and indices into kSwatchColours at once, so a new name
// or a changed order needs the same change in that table.
enum : int32_t {
  kSkin,
  kCloth1,
  kCloth2,
  kMetal,
  kLeather,
  kHair,
  kBone,
  kFur,
  kStone,
  kDark,
  kGold,
  kWhite,
  kRed,
  kBlue,
  kGreen,
  kWood
};
// One colour per enumerator, in the enum's order: kMetal is 3 and takes 0xB8C0C8.
const uint32_t kSwatchColours[16] = {0xE0B08A, 0x8A3A2A, 0x3A4A7A, 0xB8C0C8, 0x6A4426, 0x3A2A1A,
                                     0xE0DCC8, 0x7A7262, 0x8A8A84, 0x2A2A30, 0xD8B040, 0xF0F0E8,
                                     0xB02828, 0x2848B0, 0x2A7A3A, 0x7A5430};

// Paints the colour picture and derives its normal and specular companions from the same cell
// layout. The path has to end in a six-character suffix such as "_d.DDS", because that many
// characters are cut off to name the other two.
bool WriteAtlas(const std::string& out, const std::string& relative) {
  TPicture p(128, 128), height(128, 128);
  for (int32_t y = 0; y < 128; ++y)
    for (int32_t x = 0; x < 128; ++x) {
      // The same row-by-row numbering as in Swatch, in pixels: x 40, y 70 lies in column 1, row 2,
      // which is cell 9, kDark.
      const int32_t k = (y / 32) * 4 + x / 32;
      // The cell number goes into the first argument so that each swatch gets its own grain
      // instead of one pattern running across the atlas.
      const float n = Noise_Fractal(uint32_t(k) + 600, float(x) / 128 * 8, float(y) / 128 * 8, 8, 3);
      // The grain only varies the brightness: n from 0 to 1 scales the swatch colour from 0.85 to
      // 1.15.
      p.At(x, y) = Rgba_Scale(Rgba(kSwatchColours[k]), 0.85f + 0.3f * n);
      // The height reuses the grain of the colour, so the relief in the normal map lines up with
      // the light and dark spots.
      height.At(x, y) = {n, n, n, 1};
    }
  TPicture specular(128, 128);
  for (int32_t y = 0; y < 128; ++y)
    for (int32_t x = 0; x < 128; ++x) {
      const int32_t k = (y / 32) * 4 + x / 32;
      // Only the two metal swatches are shiny in the map; the models' own specular settings come
      // on top of this, from the material section.
      const float s = k == kMetal || k == kGold ? 0.9f : 0.15f;
      specular.At(x, y) = {s, s, s, 1};
    }
  const std::string base = relative.substr(0, relative.size() - 6);  // without "_d.DDS"
  // The chain stops at the first picture that cannot be written, and the job then reports failure.
  return World_WritePicture(out, relative, p) &&
         World_WritePicture(out, base + "_n.DDS", Picture_NormalsFromHeight(height, 2), TDxt::Dxt1, true) &&
         World_WritePicture(out, base + "_s.DDS", specular);
}

// ---- Skeletons ---------------------------------------------------------------------------------

struct TBoneDef {
  // A parent is an index into the same table and must be smaller than the bone's own index,
  // because BindWorld resolves the table in one forward pass. The root has -1. Offset is measured
  // in the parent's space, so a Pitch on a bone would also turn whatever hangs from it; the two
  // pitched bones here have no children.
  const char* Name;
  int32_t Parent;
  TVec3 Offset;
  float Pitch = 0;  // turn about x: the hand points carry their items pointing forward
};

// Humanoid, facing +z, right hand on -x; 1.8 units tall.
const std::vector<TBoneDef> kHumanBones = {
    {"Root", -1, {0, 0.95f, 0}},
    {"Spine", 0, {0, 0.12f, 0}},
    {"Chest", 1, {0, 0.22f, 0}},
    {"Neck", 2, {0, 0.23f, 0}},
    {"Head", 3, {0, 0.08f, 0}},
    {"R_UpperArm", 2, {-0.22f, 0.18f, 0}},
    {"R_ForeArm", 5, {0, -0.3f, 0}},
    {"R_Hand", 6, {0, -0.26f, 0}},
    {"HP_right", 7, {0, -0.07f, 0.02f}, 1.5707963f},
    {"L_UpperArm", 2, {0.22f, 0.18f, 0}},
    {"L_ForeArm", 9, {0, -0.3f, 0}},
    {"L_Hand", 10, {0, -0.26f, 0}},
    {"HP_left", 11, {0, -0.07f, 0.02f}, 1.5707963f},
    {"HP_shield", 10, {0.07f, -0.12f, 0}},
    {"HP_back", 2, {0, 0.05f, -0.14f}},
    {"R_Thigh", 0, {-0.1f, -0.04f, 0}},
    {"R_Shin", 15, {0, -0.44f, 0}},
    {"R_Foot", 16, {0, -0.42f, 0}},
    {"L_Thigh", 0, {0.1f, -0.04f, 0}},
    {"L_Shin", 18, {0, -0.44f, 0}},
    {"L_Foot", 19, {0, -0.42f, 0}},
};
// These names are positions in kHumanBones and must keep its order: bHead is 4, the fifth entry.
// The Parent numbers in the table are plain indices too, so a bone inserted in the middle shifts
// both; one added at the end disturbs neither.
enum : int32_t {
  bRoot,
  bSpine,
  bChest,
  bNeck,
  bHead,
  bRUpper,
  bRFore,
  bRHand,
  bHPRight,
  bLUpper,
  bLFore,
  bLHand,
  bHPLeft,
  bHPShield,
  bHPBack,
  bRThigh,
  bRShin,
  bRFoot,
  bLThigh,
  bLShin,
  bLFoot
};

// Four-legged, facing +z: body, neck, head, four legs of two bones, tail.
std::vector<TBoneDef> QuadrupedBones(float size) {
  // BeastPose and BeastBody address these bones by number: 0 body, 1 neck, 2 head, 3 to 6 upper
  // legs, 11 tail. A lower leg is always its upper leg plus 4, a rule BeastBody relies on, so the
  // order may not change.
  const float s = size;
  return {{"Root", -1, {0, 0.62f * s, 0}},
          {"Neck", 0, {0, 0.08f * s, 0.42f * s}},
          {"Head", 1, {0, 0.12f * s, 0.16f * s}},
          {"FR_Leg", 0, {-0.13f * s, -0.05f * s, 0.34f * s}},
          {"FL_Leg", 0, {0.13f * s, -0.05f * s, 0.34f * s}},
          {"BR_Leg", 0, {-0.13f * s, -0.05f * s, -0.34f * s}},
          {"BL_Leg", 0, {0.13f * s, -0.05f * s, -0.34f * s}},
          {"FR_Low", 3, {0, -0.28f * s, 0}},
          {"FL_Low", 4, {0, -0.28f * s, 0}},
          {"BR_Low", 5, {0, -0.28f * s, 0}},
          {"BL_Low", 6, {0, -0.28f * s, 0}},
          {"Tail", 0, {0, 0.05f * s, -0.45f * s}}};
}

// Turns the table's relative offsets into model-space matrices. The local matrix is the left
// factor, so a point passes through its own bone first and then through the parent. For the human
// head the heights add up to 0.95 + 0.12 + 0.22 + 0.23 + 0.08 = 1.60.
std::vector<TMatrix4> BindWorld(const std::vector<TBoneDef>& bones) {
  std::vector<TMatrix4> world(bones.size());
  for (size_t i = 0; i < bones.size(); ++i) {
    const TMatrix4 local = Bone_Local(bones[i].Offset, bones[i].Pitch, 0, 0);
    // The parent's matrix is read here already finished, which holds only while parents stand
    // before their children in the table.
    world[i] = bones[i].Parent < 0 ? local : Matrix_Multiply(local, world[size_t(bones[i].Parent)]);
  }
  return world;
}

// Sending the bone's own origin through its matrix gives the joint's place in the model; the body
// builders stretch their boxes between such points.
TVec3 BonePosition(const std::vector<TMatrix4>& world, int32_t bone) {
  return Vec3_Transform(Vec3_Make(0, 0, 0), world[size_t(bone)]);
}

// ---- Poses -------------------------------------------------------------------------------------

// Per bone a rotation (x, y, z) and for the root a lift; a pose of the whole body.
struct TPose {
  // One entry per bone in table order, in radians, added by BuildSkin to the bone's own Pitch.
  // Lift shifts bone 0 alone and everything else follows through the hierarchy.
  std::vector<TVec3> Turn;
  TVec3 Lift{0, 0, 0};
};

// Keys must be at least 2, since BuildSkin divides by Keys - 1 to spread them from the start to
// the end of the animation.
struct TAnimationDef {
  std::string Name;
  float Seconds;
  int32_t Keys;
};

// The base pose of a weapon set: how the arms are held.
void HoldWeapon(const std::string& prefix, TPose& p) {
  // The turns are added to the pose, so the animation's own motion stacks on the grip. A negative
  // turn about x swings a hanging arm forward. Every prefix but "na_" bends the right forearm by
  // 0.6, and the two bow sets bend it by another 0.6, to 1.2 in all.
  auto& t = p.Turn;
  if (prefix == "na_") return;
  t[bRFore].x -= 0.6f;
  if (prefix == "shield_") t[bLFore].x -= 1.1f, t[bLUpper].z -= 0.2f;
  if (prefix == "bow_" || prefix == "crossbow_") t[bLUpper].x -= 1.3f, t[bRFore].x -= 0.6f;
  if (prefix == "spear_" || prefix == "pike_" || prefix == "halberd_" || prefix == "2hsword_" ||
      prefix == "staff_")
    t[bLFore].x -= 0.9f, t[bLUpper].z += 0.25f;
  if (prefix == "double_") t[bLFore].x -= 0.6f;
  if (prefix == "book_" || prefix == "rod_") t[bLFore].x -= 1.2f;
}

// Gives the full body pose at one moment of an animation, with phase running from 0 to 1. The grip
// goes in first, the motion of the named animation is added to it, and the rider's seat comes
// last. A name that matches no branch keeps just the grip and, for "horse_", the seat.
TPose HumanPose(const std::string& prefix, const std::string& name, float phase) {
  TPose p;
  p.Turn.assign(kHumanBones.size(), {0, 0, 0});
  auto& t = p.Turn;
  const float s = std::sin(phase * 2 * kPi), c = std::cos(phase * 2 * kPi);
  const bool rider = prefix == "horse_";
  HoldWeapon(prefix, p);
  // A "_far" name plays the same motion as its base name; the flag only strengthens the strike or
  // the hit. The length test keeps the subtraction from wrapping on names shorter than the suffix.
  const bool far = name.size() > 4 && name.substr(name.size() - 4) == "_far";
  const std::string base = far ? name.substr(0, name.size() - 4) : name;
  if (base == "stand" || base == "relax") {
    t[bChest].x += 0.03f * s;
    t[bHead].y += base == "relax" ? 0.2f * s : 0.0f;
  } else if (base == "idle01") {
    t[bHead].y += 0.6f * s;
    t[bChest].y += 0.15f * s;
  } else if (base == "walk" || base == "runaway") {
    // With five keys s runs 0, 1, 0, -1, 0, so the first and last poses agree and the walk loops
    // without a jump.
    const float swing = base == "walk" ? 0.5f : 0.8f;
    // A rider's legs stay on the horse, so neither the stride nor the bob of the root applies to
    // him; his arms still swing.
    if (!rider) {
      // The thighs move against each other. At s = 1 in a walk the right one is 0.5 back and the
      // left one 0.5 forward.
      t[bRThigh].x += swing * s, t[bLThigh].x -= swing * s;
      // A knee bends only while its own thigh is swung forward: at s = 1 the left shin gets 0.4
      // and the right one nothing.
      t[bRShin].x += 0.4f * std::max(0.0f, -s), t[bLShin].x += 0.4f * std::max(0.0f, s);
      // The body is highest as the legs pass each other, where s is 0, and lowest at full stride.
      p.Lift.y = 0.03f * std::fabs(c);
    }
    // Each arm swings against the leg of its own side, by 0.6 of the leg's swing.
    t[bRUpper].x -= swing * 0.6f * s, t[bLUpper].x += swing * 0.6f * s;
    if (base == "runaway") t[bSpine].x += 0.3f;
  } else if (base == "attack" || base == "attack02" || base == "attack_multi" || base == "attack_double") {
    // Raise, strike down, recover.
    const float strike = std::sin(phase * kPi);
    const float reach = far ? 1.3f : 1.0f;
    // At mid-animation the upper arm has turned 2.2, or 2.86 for the far form. The forearm below
    // uses a full sine wave, so it bends on the way up and stretches on the way down.
    t[bRUpper].x -= 2.2f * strike * reach;
    t[bRFore].x -= 0.8f * std::sin(phase * 2 * kPi) * reach;
    if (base == "attack02") t[bLUpper].x -= 2.4f * strike, t[bHead].x -= 0.3f * strike;
    // The spine makes one full turn, so the last key faces the same way as the first. Five keys
    // put a quarter turn between neighbours; with three the step would be half a turn, and two
    // such keys do not tell which way round to go.
    if (base == "attack_multi") t[bSpine].y += 2 * kPi * phase, t[bRUpper].z -= 1.2f * strike;
    // The doubled phase lets the left arm strike twice while the right strikes once: at the five
    // keys the sine is 0, 1, 0, 1, 0.
    if (base == "attack_double") t[bLUpper].x -= 2.0f * std::sin(std::fmod(phase * 2, 1.0f) * kPi);
    t[bSpine].x += 0.25f * strike;
  } else if (base == "wound") {
    // The hit rises from zero and returns to it, so the figure starts and ends in its normal hold.
    const float hit = std::sin(phase * kPi) * (far ? 1.4f : 1.0f);
    t[bSpine].x -= 0.4f * hit, t[bHead].x -= 0.3f * hit;
    t[bRUpper].z -= 0.5f * hit, t[bLUpper].z += 0.5f * hit;
  } else if (base == "defend") {
    const float guard = std::sin(phase * kPi);
    t[bLUpper].x -= 1.3f * guard, t[bLFore].x -= 0.4f * guard, t[bSpine].x += 0.15f * guard;
  } else if (base == "drink") {
    const float lift = std::sin(phase * kPi);
    t[bRUpper].x -= 1.2f * lift, t[bRFore].x -= 1.6f * lift, t[bHead].x -= 0.4f * lift;
  } else if (base == "death" || base == "up") {
    // The fall is complete at phase 0.8 and the body then lies still; the four keys of "death"
    // give about 0, 0.42, 0.83 and 1. "up" starts at 1 and runs down to 0, so it begins in exactly
    // the pose in which "death" ends.
    const float fall = base == "death" ? std::min(1.0f, phase * 1.25f) : 1 - phase;
    t[bRoot].x -= 1.5f * fall;
    // The root turns the body onto its back, and the lift brings the hips from 0.95 down to 0.15,
    // near the ground. Without it the body would lie in the air at hip height.
    p.Lift = {0, -0.8f * fall, -0.5f * fall};
    t[bRUpper].z -= 0.8f * fall, t[bLUpper].z += 0.8f * fall;
    t[bRThigh].x += 0.3f * fall, t[bHead].x += 0.3f * fall;
  }
  // Added to every animation of the set, whatever its name. The thighs go 1.4 forward and the
  // shins 1.4 back, which cancels out, so the lower legs hang straight down; the turns about z
  // spread the knees around the horse.
  if (rider)
    t[bRThigh].x -= 1.4f, t[bLThigh].x -= 1.4f, t[bRShin].x += 1.4f, t[bLShin].x += 1.4f,
        t[bRThigh].z -= 0.3f, t[bLThigh].z += 0.3f;
  return p;
}

// The counterpart of HumanPose for the bones of QuadrupedBones, used for animals and for the horse
// item. It takes no weapon prefix, and "_far" names move just like their base names.
TPose BeastPose(size_t bones, const std::string& name, float phase) {
  TPose p;
  p.Turn.assign(bones, {0, 0, 0});
  auto& t = p.Turn;
  const float s = std::sin(phase * 2 * kPi);
  const bool far = name.size() > 4 && name.substr(name.size() - 4) == "_far";
  const std::string base = far ? name.substr(0, name.size() - 4) : name;
  if (base == "walk" || base == "runaway") {
    const float swing = base == "walk" ? 0.45f : 0.7f;
    // The legs move in diagonal pairs: front right with back left, front left with back right, the
    // two pairs in opposite directions.
    t[3].x += swing * s, t[6].x += swing * s, t[4].x -= swing * s, t[5].x -= swing * s;
    t[7].x += 0.3f * std::max(0.0f, -s), t[8].x += 0.3f * std::max(0.0f, s);
    t[11].y += 0.3f * s;
  } else if (base == "attack" || base == "attack02" || base == "attack_multi" || base == "attack_double") {
    const float lunge = std::sin(phase * kPi);
    // The body rears up at the front, the neck bends down and the head tilts back up, while the
    // lift carries the animal forward and slightly off the ground.
    t[0].x -= 0.3f * lunge, t[1].x += 0.5f * lunge, t[2].x -= 0.4f * lunge;
    p.Lift = {0, 0.05f * lunge, 0.2f * lunge};
  } else if (base == "wound" || base == "defend") {
    const float hit = std::sin(phase * kPi);
    t[0].x += 0.2f * hit, t[1].x -= 0.3f * hit;
  } else if (base == "death" || base == "up") {
    // The same timing as in HumanPose, so "up" again starts where "death" ends. Here the body
    // rolls onto its side about z and sinks from 0.62 to 0.27 at size 1.
    const float fall = base == "death" ? std::min(1.0f, phase * 1.25f) : 1 - phase;
    t[0].z += 1.5f * fall;
    p.Lift = {0, -0.35f * fall, 0};
  } else {
    // Names without a branch of their own, "drink" among them, end up here. In "idle01" the neck
    // turns 0.5 to one side at a quarter of the time and 0.5 to the other at three quarters.
    t[1].y += (base == "idle01" ? 0.5f : 0.1f) * s;
    t[11].y += 0.3f * s;
  }
  return p;
}

// BuildSkin joins each prefix with each entry of AnimationNames, so a human skeleton carries 15 x
// 19 = 285 animations, and one more prefix adds 19.
const std::vector<std::string>& WeaponPrefixes() {
  static const std::vector<std::string> prefixes = {"na_",       "horse_",  "spear_", "halberd_", "pike_",
                                                    "2hsword_",  "shield_", "sword_", "blunt_",   "bow_",
                                                    "crossbow_", "staff_",  "rod_",   "book_",    "double_"};
  return prefixes;
}

// Each entry holds the name, the length in seconds and the number of keys. The keys are spread
// evenly with one on each end: five keys sample the phases 0, 0.25, 0.5, 0.75 and 1, and motion
// between those points is not recorded.
const std::vector<TAnimationDef>& AnimationNames() {
  static const std::vector<TAnimationDef> names = {
      {"stand", 2, 3},       {"stand_far", 2, 3},       {"idle01", 3, 5},
      {"idle01_far", 3, 5},  {"relax", 3, 3},           {"walk", 1, 5},
      {"runaway", 0.7f, 5},  {"attack", 1, 5},          {"attack_far", 1.2f, 5},
      {"attack02", 1.2f, 5}, {"attack_multi", 1.2f, 5}, {"attack_double", 1.2f, 5},
      {"wound", 0.6f, 3},    {"wound_far", 0.6f, 3},    {"defend", 1, 3},
      {"drink", 1.5f, 3},    {"death", 1.5f, 4},        {"death_far", 1.5f, 4},
      {"up", 1.5f, 4}};
  return names;
}

// Fills the skin: bones with their inverse binds and, per animation, a track per bone (keys only
// for bones that move in it).
template <class TPoser>
void BuildSkin(T3D_Skin& skin, const std::vector<TBoneDef>& bones, const std::vector<std::string>& prefixes,
               TPoser pose) {
  // The mesh builders measure their shapes from the same bind pose, so the inverses taken here
  // match the vertices. Both must be given the same bone table.
  const std::vector<TMatrix4> world = BindWorld(bones);
  skin.Bones.resize(bones.size());
  for (size_t i = 0; i < bones.size(); ++i) {
    skin.Bones[i].JointName = skin.Bones[i].NodeName = bones[i].Name;
    skin.Bones[i].Parent = bones[i].Parent;
    // The inverse takes a vertex from model space into the space of its bone, from where the
    // animated matrix carries it back out.
    Matrix_Inverse(world[i], skin.Bones[i].InverseBind);
  }
  for (const std::string& prefix : prefixes)
    for (const TAnimationDef& a : AnimationNames()) {
      // The length is stored in whole milliseconds, 0.7 s as 700, while the key times of the
      // tracks below stay in seconds.
      skin.Animations.push_back({prefix + a.Name, int32_t(std::lround(a.Seconds * 1000))});
      std::vector<TPose> keys;
      // All poses are computed before the bones are visited, since whether a bone moves can only
      // be told from all keys of the animation.
      for (int32_t k = 0; k < a.Keys; ++k) keys.push_back(pose(prefix, a.Name, float(k) / float(a.Keys - 1)));
      for (size_t i = 0; i < bones.size(); ++i) {
        T3D_SkinTrack track;
        // The rest position, set for still and moving bones alike.
        track.Default = Bone_Local(bones[i].Offset, bones[i].Pitch, 0, 0);
        // A bone counts as moving if any key turns it at all; a lift counts for the root alone. In
        // the "na_" walk the hands have no turns, so they get no keys and simply follow the
        // forearms.
        bool moves = false;
        for (const TPose& p : keys)
          moves = moves || p.Turn[i].x != 0 || p.Turn[i].y != 0 || p.Turn[i].z != 0 ||
                  (i == 0 && Vec3_Length(p.Lift) > 0);
        if (moves)
          for (int32_t k = 0; k < a.Keys; ++k) {
            // Only the root takes the lift. Adding it to other bones as well would shift them once
            // more on top of the shift they inherit.
            const TVec3 offset = i == 0 ? Vec3_Add(bones[i].Offset, keys[size_t(k)].Lift) : bones[i].Offset;
            const TVec3& r = keys[size_t(k)].Turn[i];
            track.Times.push_back(a.Seconds * float(k) / float(a.Keys - 1));
            // A key is a whole local matrix, built like Default and not as a difference from it,
            // so the bone's offset and its own pitch have to go in again.
            track.Keys.push_back(Bone_Local(offset, r.x + bones[i].Pitch, r.y, r.z));
          }
        // Pushed even when it has no keys: the n-th track of every bone belongs to the n-th
        // animation, and skipping a still bone would shift all its later tracks.
        skin.Bones[i].Tracks.push_back(std::move(track));
      }
    }
}

// ---- Figure bodies -----------------------------------------------------------------------------

struct TLook {
  // The swatches colour the boxes, but Body does more: FigureMaterial reads kMetal and kStone from
  // it to choose the shine. Thickness widens the limbs and trunk of the human body only. Beast
  // selects the four-legged skeleton in place of the human one.
  int32_t Body = kCloth1, Legs = kCloth2, Head = kSkin, Hat = kHair;
  float Thickness = 1, Size = 1;
  bool Robe = false, Helmet = false, Bones = false, Beast = false, Hood = false;
};

// Starts from colours picked by the seed and lets the unit's kind and nature override them. The
// tests run in order and later ones win, so moving them changes the result: a Monster that is
// Undead keeps its bony limbs but ends with thickness 1.4 and a green head.
TLook LookOf(const TRulesPictures::TUnit& unit, uint32_t seed) {
  TLook l;
  const std::string& k = unit.Kind;
  // Seed 7, for example, leaves 1 when divided by 3 and by 2, which gives kCloth2 and kHair.
  l.Body = int32_t(seed % 3 == 0 ? kCloth1 : (seed % 3 == 1 ? kCloth2 : kGreen));
  l.Hat = int32_t(seed % 2 ? kHair : kLeather);
  if (k == "Military" || k == "Garrison" || k == "Hero" || k == "Leader")
    l.Body = kMetal, l.Helmet = k != "Hero";
  // The seeded colour stays for the kinds not named in the last assignment.
  if (k == "Chruchman" || k == "Hiler" || k == "Witch" || k == "Necromant" || k == "Heretic" || k == "Lich")
    l.Robe = true, l.Hood = k != "Witch",
    l.Body = k == "Necromant" || k == "Lich" ? kDark : (k == "Hiler" ? kWhite : l.Body);
  // Comes after the robe test, so a Lich keeps the dark robe and hood and gets thin, bone-coloured
  // limbs under them.
  if (unit.Nature == "Undead" || k == "Lich") l.Bones = true, l.Head = kBone, l.Thickness = 0.6f;
  if (k == "Statue") l.Body = l.Legs = l.Head = l.Hat = kStone;
  if (k == "Monster" || k == "Beast") l.Size = 1.4f, l.Thickness = 1.4f, l.Head = kGreen, l.Body = kLeather;
  if (unit.Nature == "Animal") l.Beast = true, l.Body = kFur;
  return l;
}

// Builds the body in the bind pose from simple solids. m.Bone is set before each group of shapes
// because it names the bone the vertices that follow are tied to; a shape added under the wrong
// value would move with another limb.
void HumanBody(TMeshBuilder& m, const TLook& look) {
  const std::vector<TMatrix4> world = BindWorld(kHumanBones);
  const float th = look.Thickness;
  // Spans a box from one joint to the next and ties it wholly to the upper one, so the limb turns
  // about its own joint. The width is added in x and z but not in y. The right upper arm runs from
  // y 1.17 to 1.47 and, at thickness 1, from x -0.275 to -0.165.
  auto limb = [&](int32_t bone, int32_t child, float w, int32_t swatch) {
    const TVec3 a = BonePosition(world, bone), b = BonePosition(world, child);
    m.Bone = uint8_t(bone);
    m.Box({std::min(a.x, b.x) - w * th, std::min(a.y, b.y), a.z - w * th},
          {std::max(a.x, b.x) + w * th, std::max(a.y, b.y), a.z + w * th}, Swatch(swatch));
  };
  limb(bRUpper, bRFore, 0.055f, look.Robe ? look.Body : (look.Body == kMetal ? kMetal : look.Body));
  limb(bLUpper, bLFore, 0.055f, look.Body);
  limb(bRFore, bRHand, 0.045f, look.Bones ? kBone : look.Body);
  limb(bLFore, bLHand, 0.045f, look.Bones ? kBone : look.Body);
  limb(bRHand, bHPRight, 0.04f, look.Head);
  limb(bLHand, bHPLeft, 0.04f, look.Head);
  limb(bRThigh, bRShin, 0.07f, look.Legs);
  limb(bLThigh, bLShin, 0.07f, look.Legs);
  limb(bRShin, bRFoot, 0.055f, look.Bones ? kBone : kLeather);
  limb(bLShin, bLFoot, 0.055f, look.Bones ? kBone : kLeather);
  // The sole lies at height 0 and the foot reaches further towards +z, the way the figure faces.
  for (int32_t foot : {bRFoot, bLFoot}) {
    const TVec3 f = BonePosition(world, foot);
    m.Bone = uint8_t(foot);
    m.Box({f.x - 0.06f, 0, f.z - 0.06f}, {f.x + 0.06f, 0.08f, f.z + 0.16f}, Swatch(kLeather));
  }
  m.Bone = bRoot;
  m.Box({-0.16f * th, 0.86f, -0.1f * th}, {0.16f * th, 1.07f, 0.1f * th}, Swatch(look.Legs));
  // The robe is tied to the root, so it stays stiff while the legs move inside it.
  if (look.Robe) m.Prism(0, 0, 0.1f, 1.0f, 0.3f, 0.17f, 8, Swatch(look.Body));
  m.Bone = bChest;
  m.Box({-0.19f * th, 1.07f, -0.11f * th}, {0.19f * th, 1.42f, 0.12f * th}, Swatch(look.Body));
  m.Bone = bHead;
  // The head joint is at 1.60, so the head reaches from 1.54 to 1.80, the full height of the
  // figure.
  const TVec3 h = BonePosition(world, bHead);
  m.Prism(0, 0, h.y - 0.06f, h.y + 0.2f, 0.1f, 0.09f, 8, Swatch(look.Head));
  m.Box({-0.03f, h.y + 0.04f, 0.08f}, {0.03f, h.y + 0.1f, 0.12f}, Swatch(look.Head));  // nose: the face is +z
  // Only one head covering is built: a helmet goes before a hood, and a hood before hair. A bony
  // figure with neither stays bald.
  if (look.Helmet)
    m.Prism(0, 0, h.y + 0.1f, h.y + 0.3f, 0.12f, 0.02f, 8, Swatch(kMetal));
  else if (look.Hood)
    m.Prism(0, 0, h.y + 0.02f, h.y + 0.34f, 0.14f, 0.01f, 8, Swatch(look.Body));
  else if (!look.Bones)
    m.Prism(0, -0.01f, h.y + 0.14f, h.y + 0.23f, 0.105f, 0.07f, 8, Swatch(look.Hat));
}

// The boxes are scaled by size while the joints come from the bone table, so the table must have
// been made by QuadrupedBones with the same size.
void BeastBody(TMeshBuilder& m, const std::vector<TBoneDef>& bones, float size, int32_t coat) {
  const std::vector<TMatrix4> world = BindWorld(bones);
  const float s = size;
  m.Bone = 0;
  m.Box({-0.14f * s, 0.5f * s, -0.45f * s}, {0.14f * s, 0.78f * s, 0.42f * s}, Swatch(coat));
  m.Bone = 1;
  const TVec3 n = BonePosition(world, 1), hd = BonePosition(world, 2);
  // The neck fills the space between its own joint and the head's joint, which keeps the two
  // connected at any size.
  m.Box({-0.08f * s, n.y - 0.05f * s, n.z - 0.05f * s}, {0.08f * s, hd.y + 0.02f * s, hd.z}, Swatch(coat));
  m.Bone = 2;
  m.Box({-0.09f * s, hd.y - 0.06f * s, hd.z - 0.06f * s}, {0.09f * s, hd.y + 0.1f * s, hd.z + 0.12f * s},
        Swatch(coat));
  m.Box({-0.05f * s, hd.y - 0.06f * s, hd.z + 0.12f * s}, {0.05f * s, hd.y + 0.03f * s, hd.z + 0.28f * s},
        Swatch(coat));
  m.Triangle({-0.08f * s, hd.y + 0.1f * s, hd.z}, {-0.02f * s, hd.y + 0.1f * s, hd.z},
             {-0.05f * s, hd.y + 0.2f * s, hd.z}, Swatch(coat));
  m.Triangle({0.02f * s, hd.y + 0.1f * s, hd.z}, {0.08f * s, hd.y + 0.1f * s, hd.z},
             {0.05f * s, hd.y + 0.2f * s, hd.z}, Swatch(coat));
  // The upper box reaches from the leg's joint down to the joint of the lower bone, found at leg +
  // 4; the lower box goes on from there to the ground. At size 1 they meet at 0.29.
  for (int32_t leg = 3; leg <= 6; ++leg) {
    const TVec3 a = BonePosition(world, leg), b = BonePosition(world, leg + 4);
    m.Bone = uint8_t(leg);
    m.Box({a.x - 0.04f * s, b.y, a.z - 0.05f * s}, {a.x + 0.04f * s, a.y, a.z + 0.05f * s}, Swatch(coat));
    m.Bone = uint8_t(leg + 4);
    m.Box({b.x - 0.03f * s, 0, b.z - 0.04f * s}, {b.x + 0.03f * s, b.y, b.z + 0.04f * s}, Swatch(coat));
  }
  m.Bone = 11;
  const TVec3 t = BonePosition(world, 11);
  m.Box({-0.025f * s, t.y - 0.15f * s, t.z - 0.25f * s}, {0.025f * s, t.y, t.z}, Swatch(coat));
}

// The look of a unit's model, seeded by the model's name.
TLook LookOfModel(const TRulesPictures::TUnit& unit) {
  // Figure and the material job both come through here, so a model and its material section agree
  // on the look. The hash may wrap, which is well defined for unsigned values, and reading the
  // bytes as unsigned char gives the same result where plain char is signed. The name "ab" gives
  // 97 x 31 + 98 = 3105.
  uint32_t seed = 0;
  for (unsigned char c : unit.Model) seed = seed * 31u + c;
  return LookOf(unit, seed);
}

// Builds the mesh and the skin of one unit from a single look. texture is the colour picture, and
// its last six characters are replaced to name the other two, just as WriteAtlas names them.
TModelPart Figure(const TRulesPictures::TUnit& unit, const std::string& texture) {
  TModelPart part;
  part.Name = unit.Model;
  part.Format = MESH_SKINNED;
  const std::string base = texture.substr(0, texture.size() - 6);
  // Slot 0 is colour, slot 1 specular and slot 2 normals.
  part.Textures = {{0, texture}, {1, base + "_s.DDS"}, {2, base + "_n.DDS"}};
  const TLook look = LookOfModel(unit);
  if (look.Beast) {
    const std::vector<TBoneDef> bones = QuadrupedBones(1.0f);
    BeastBody(part.Mesh, bones, 1.0f, look.Body);
    // Beasts get the bare-handed set alone, so their animations are called "na_walk", "na_death"
    // and so on. The lambda drops the prefix because BeastPose has no use for it.
    BuildSkin(part.Skin, bones, {"na_"}, [&](const std::string&, const std::string& n, float phase) {
      return BeastPose(bones.size(), n, phase);
    });
  } else {
    HumanBody(part.Mesh, look);
    BuildSkin(part.Skin, kHumanBones, WeaponPrefixes(), HumanPose);
  }
  if (look.Size != 1)
    for (T3D_Vertex& v : part.Mesh.Vertices) v.Position = Vec3_Scale(v.Position, look.Size);
  if (look.Size != 1)
    for (T3D_SkinBone& b : part.Skin.Bones)
      b.InverseBind = Matrix_Multiply(Matrix_Scaling(look.Size, look.Size, look.Size), b.InverseBind);
  return part;
}

// ---- Items -------------------------------------------------------------------------------------

// An item model hangs from its hard point: the grip at the origin, the weapon along +y.
TModelPart Item(const TRulesPictures::TItem& item, const std::string& texture) {
  // Picks a shape by the item's MainType. Horses and heads bring a full skeleton with animations
  // and return early; everything else falls through to the single still bone at the end.
  TModelPart part;
  part.Name = item.Model;
  part.Format = MESH_SKINNED;
  part.Textures = {{0, texture}};
  TMeshBuilder& m = part.Mesh;
  const std::string& t = item.MainType;
  const TUvRect metal = Swatch(kMetal), wood = Swatch(kWood), leather = Swatch(kLeather);
  if (t == "Horse") {
    // The table and the body both get 2.2, which puts the body joint at about 1.36.
    const std::vector<TBoneDef> bones = QuadrupedBones(2.2f);
    BeastBody(m, bones, 2.2f, item.Number % 2 ? kLeather : kFur);
    // The one empty prefix leaves the animation names bare, "walk" rather than "na_walk". An empty
    // list would produce no animations at all.
    std::vector<std::string> plain{""};
    BuildSkin(part.Skin, bones, plain, [&](const std::string&, const std::string& n, float phase) {
      return BeastPose(bones.size(), n, phase);
    });
    return part;
  }
  if (t == "Head" || t == "NPC") {
    // A replacement head stands where the body stands and plays the body's animations with it:
    // it is made on the body's skeleton, hung on the head's bone at the head's height, a little
    // wider than the body's own head so that it covers it.
    const TVec3 h = BonePosition(BindWorld(kHumanBones), bHead);
    // Both shapes of the head follow this one bone, and the other bones of the skeleton are there
    // to carry it through the poses.
    m.Bone = bHead;
    m.Prism(0, 0, h.y - 0.07f, h.y + 0.21f, 0.11f, 0.1f, 8, Swatch(kSkin));
    m.Prism(0, -0.01f, h.y + 0.13f, h.y + 0.25f, 0.115f, 0.08f, 8, Swatch(kHair));
    BuildSkin(part.Skin, kHumanBones, WeaponPrefixes(), HumanPose);
    return part;
  }
  // Bows and staves are held upright in the left hand, whose hard point points ahead.
  if (t == "Bow" || t == "Staff") m.Place = Matrix_RotationX(-kPi / 2);
  if (t == "Sword" || t == "LongSword" || t == "Dagger" || t == "Spectral") {
    // The grip ends at 0.02 and the guard at 0.05, and the blade starts there: a sword's tip is at
    // 0.85, a dagger's at 0.35.
    const float l = t == "Dagger" ? 0.3f : (t == "LongSword" ? 1.1f : 0.8f);
    m.Box({-0.015f, -0.12f, -0.015f}, {0.015f, 0.02f, 0.015f}, leather);
    m.Box({-0.08f, 0.02f, -0.02f}, {0.08f, 0.05f, 0.02f}, Swatch(kGold));
    m.Box({-0.025f, 0.05f, -0.006f}, {0.025f, 0.05f + l, 0.006f}, metal);
  } else if (t == "Shield") {
    m.Box({-0.25f, -0.35f, -0.03f}, {0.25f, 0.3f, 0.03f}, Swatch(item.SubType == 3 ? kWood : kRed));
    m.Prism(0, 0.035f, -0.03f, 0.06f, 0.07f, 0.02f, 8, metal);
  } else if (t == "Helm") {
    // The heights 0.1 to 0.3 are those of the helmet in HumanBody, measured from the head's bone,
    // with a slightly larger radius.
    m.Prism(0, 0, 0.1f, 0.3f, 0.125f, 0.03f, 8, metal);
    m.Box({-0.13f, 0.02f, -0.12f}, {0.13f, 0.12f, 0.12f}, metal);
  } else if (t == "Bow" || t == "Arbalet" || t == "Sling") {
    // The bent stave as a ribbon of segments, the string straight between its tips.
    const float half = t == "Bow" ? 0.6f : 0.3f, bend = t == "Bow" ? 0.18f : 0.1f;
    // A crossbow is held ahead in the right hand: its bow lies across the front of the stock.
    if (t == "Arbalet") m.Place = Matrix_Multiply(Matrix_RotationZ(kPi / 2), Matrix_Translation(0, 0.45f, 0));
    // Gives point k of the stave, with k from 0 to 8. The sine is zero at both ends and largest in
    // the middle: for a bow, point 4 lies at x 0.18, y 0, and the tips at x 0, y -0.6 and 0.6.
    auto at = [&](int32_t k) {
      const float u = float(k) / 8;
      return TVec3{bend * std::sin(u * kPi), -half + 2 * half * u, 0};
    };
    // Eight segments need nine points, so k + 1 stays within range. Two ribbons cross in each
    // segment, so the stave does not vanish when one of them is seen edge-on.
    for (int32_t k = 0; k < 8; ++k) {
      const TVec3 a = at(k), b = at(k + 1);
      m.Quad({a.x, a.y, -0.02f}, {b.x, b.y, -0.02f}, {b.x, b.y, 0.02f}, {a.x, a.y, 0.02f}, wood, true);
      m.Quad({a.x - 0.015f, a.y, 0}, {b.x - 0.015f, b.y, 0}, {b.x + 0.015f, b.y, 0}, {a.x + 0.015f, a.y, 0},
             wood, true);
    }
    // The tips lie at x 0, so a straight strip there meets both ends of the stave. It still uses
    // the placement of the bow.
    m.Quad({-0.004f, -half, 0}, {0.004f, -half, 0}, {0.004f, half, 0}, {-0.004f, half, 0}, Swatch(kWhite),
           true);
    if (t == "Arbalet") {
      // The placement turned and moved the bow; it has to be reset before the stock is built, or
      // the stock would lie crosswise as well.
      m.Place = Matrix_Identity();
      m.Box({-0.03f, -0.1f, -0.03f}, {0.03f, 0.5f, 0.03f}, wood);
    }
  } else if (t == "Arrow") {
    // A quiver: a leather tube with five shafts standing out of its top, from 0.35 to 0.5. They
    // are spaced 0.025 apart, from x -0.05 to 0.06.
    m.Prism(0, 0, -0.35f, 0.35f, 0.07f, 0.07f, 6, leather);
    for (int32_t k = 0; k < 5; ++k)
      m.Box({-0.05f + float(k) * 0.025f, 0.35f, -0.01f}, {-0.04f + float(k) * 0.025f, 0.5f, 0.01f}, wood);
  } else if (t == "Axe" || t == "Crowbill" || t == "Mace" || t == "Hammer" || t == "Staff" || t == "Wand") {
    // The heads below are placed from the end of the shaft, so changing l moves them along. An axe
    // blade sits between 0.55 and 0.78 on a shaft of 0.8.
    const float l = t == "Staff" ? 1.6f : (t == "Wand" ? 0.4f : 0.8f);
    m.Prism(0, 0, -0.15f, l, 0.02f, 0.02f, 6, wood);
    if (t == "Axe") m.Box({0.02f, l - 0.25f, -0.01f}, {0.22f, l - 0.02f, 0.01f}, metal);
    if (t == "Crowbill") m.Box({0.02f, l - 0.1f, -0.01f}, {0.25f, l - 0.04f, 0.01f}, metal);
    if (t == "Mace") m.Prism(0, 0, l - 0.15f, l + 0.05f, 0.08f, 0.06f, 8, metal);
    if (t == "Hammer") m.Box({-0.12f, l - 0.12f, -0.06f}, {0.12f, l, 0.06f}, metal);
    if (t == "Staff" || t == "Wand") m.Prism(0, 0, l, l + 0.1f, 0.05f, 0.0f, 6, Swatch(kBlue));
  } else if (t == "Pole" || t == "Pitchfork" || t == "Spear" || t == "Pike" || t == "Halberd" ||
             t == "Lance") {
    // The shaft also runs 0.6 behind the grip, so a pike measures 3.8 without its point.
    const float l = t == "Pike" ? 3.2f : (t == "Lance" ? 2.8f : 2.0f);
    m.Prism(0, 0, -0.6f, l, 0.022f, 0.018f, 6, t == "Lance" ? Swatch(kRed) : wood);
    // The point starts where the shaft ends and closes to zero width; a plain Pole goes without
    // it.
    if (t != "Pole") m.Prism(0, 0, l, l + 0.25f, 0.04f, 0, 4, metal);
    if (t == "Halberd") m.Box({0.02f, l - 0.3f, -0.01f}, {0.25f, l - 0.05f, 0.01f}, metal);
  } else if (t == "Gun" || t == "Canon") {
    m.Prism(0, 0, -0.2f, 0.9f, 0.04f, 0.035f, 8, Swatch(kDark));
  } else if (t == "Book" || t == "SpellBook") {
    m.Box({-0.12f, -0.15f, -0.04f}, {0.12f, 0.15f, 0.04f}, Swatch(kRed));
  } else if (t == "Armor" || t == "Clothes") {  // a cuirass or a tunic on its own
    m.Box({-0.2f, -0.35f, -0.12f}, {0.2f, 0.1f, 0.12f}, t == "Armor" ? metal : Swatch(kCloth2));
    m.Box({-0.3f, 0.0f, -0.1f}, {0.3f, 0.1f, 0.1f}, t == "Armor" ? metal : Swatch(kCloth2));
  } else {  // small goods: a pouch
    // A MainType with no branch of its own lands here too, so every item ends up with some
    // geometry.
    m.Prism(0, 0, -0.1f, 0.1f, 0.08f, 0.04f, 6, leather);
  }
  // One bone, no animation: the item follows its hard point whole.
  T3D_SkinBone root;
  // The bone stands at the origin, so its inverse bind is the identity: the vertices are already
  // in its space.
  root.JointName = root.NodeName = "Root";
  root.InverseBind = Matrix_Identity();
  part.Skin.Bones.push_back(root);
  return part;
}

// ---- Material settings -------------------------------------------------------------------------

// How a model takes the light: 100 is the light's own strength for that kind of model. Without a
// section the loader gives no sun and no sky light, so every model written here gets one.
struct TMaterial {
  // The defaults suit plain cloth and wood, and the functions below change only what differs.
  // Colour has no effect worth speaking of without ColourStrength, which starts at 0.
  int32_t Gamma = 100, Ambient = 100, Occlusion = 100, Normal = 100;
  uint32_t Colour = 0xFFFFFF;
  int32_t ColourStrength = 0, Specular = 20, SpecularSRE = 100;
  std::string SpecularType;  // empty: none
};

// Works from the finished look and not from the unit, so shape and shine cannot disagree. The
// tests are not exclusive: a bony figure in metal gets the metal shine together with the bluish
// tint, and for stone the last test replaces tint and specular set before it.
TMaterial FigureMaterial(const TLook& look) {
  TMaterial m;
  if (look.Body == kMetal) m.Specular = 60, m.SpecularType = "Phong";
  if (look.Beast) m.Specular = 10;  // fur does not shine
  if (look.Bones) m.Ambient = 115, m.Colour = 0xC0D0F0, m.ColourStrength = 25;
  if (look.Body == kStone) m.Normal = 140, m.Specular = 10, m.Colour = 0xE0D8C8, m.ColourStrength = 20;
  return m;
}

TMaterial ItemMaterial(const TRulesPictures::TItem& item) {
  // The sets are built once, at the first call, and searched by exact spelling.
  static const std::set<std::string> blades{"Sword",     "Axe",     "Crowbill", "Mace",  "Dagger",
                                            "LongSword", "Halberd", "Hammer",   "Spear", "Pike",
                                            "Gun",       "Canon",   "Pitchfork"};
  // Broad plates: the rougher model keeps their highlight wide.
  static const std::set<std::string> plates{"Helm", "Armor", "Shield"};
  const std::string& t = item.MainType;
  TMaterial m;
  // The first match wins. Types in none of the branches, such as Bow, Book or Lance, keep the
  // defaults, with a specular of 20 and no specular type.
  if (blades.count(t)) {
    m.Specular = 100, m.SpecularType = "Phong";
  } else if (plates.count(t)) {
    m.Specular = 80, m.SpecularSRE = 120, m.SpecularType = "Kook-Torrance";
  } else if (t == "Spectral") {
    // Shaped as a sword by Item, but kept out of the blades so that it gets more ambient light and
    // a pale blue tint.
    m.Ambient = 150, m.Specular = 60, m.SpecularType = "Phong", m.Colour = 0xA0C8FF, m.ColourStrength = 40;
  } else if (t == "Horse" || t == "Head" || t == "NPC") {
    m.Specular = 15;
  }
  return m;
}

// One section per model file, named as the file: the loader matches the base name.
void WriteMaterial(TIniFile& ini, const std::string& model, const TMaterial& m) {
  // The writes that follow name no section and go into the one opened here, so this has to come
  // first.
  ini.AddSection(model + ".D3D");
  ini.WriteInteger("Gamma", m.Gamma);
  ini.WriteInteger("Ambient", m.Ambient);
  ini.WriteInteger("Occlusion", m.Occlusion);
  ini.WriteInteger("Normal", m.Normal);
  // In decimal: the reader takes the digits only.
  ini.WriteInteger("Colorization_Color", m.Colour);
  ini.WriteInteger("Colorization_Strength", m.ColourStrength);
  ini.WriteInteger("Specular", m.Specular);
  ini.WriteInteger("Specular_SRE", m.SpecularSRE);
  // The key is left out altogether for a model without a specular type; no empty value is written.
  if (!m.SpecularType.empty()) ini.WriteString("SpecularType", m.SpecularType);
  ini.WriteBool("Shadow", true);
  ini.WriteInteger("Scale", 100);
}

// Writes the finished table as bytes, with one more line break at the end, and passes on whether
// the file could be written.
bool WriteSettings(const std::string& out, const std::string& relative, const TIniFile& ini) {
  const std::string text = ini.SaveToBuffer() + "\r\n";
  return World_WriteFile(out, relative, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string EnginePath(const std::string& out, const std::string& relative) {
  return NativeToEnginePath(out + "/" + relative);
}

}  // namespace

// Only queues work; nothing is built until the jobs run. The jobs hold copies of the units and
// items they need and do not refer to rules, so they do not depend on it staying alive.
void Figures_AddJobs(std::vector<TWorldJob>& pictures, std::vector<TWorldJob>& models,
                     const TRulesPictures& rules) {
  // The same atlas is written twice because figures and items each take their textures from their
  // own folder.
  pictures.push_back({"figure textures", [](const std::string& out) {
                        return WriteAtlas(out, "Personages/Textures_Small/Figure_d.DDS") &&
                               WriteAtlas(out, "Personages/Weapons/Textures_Small/WeaponAtlas_d.DDS");
                      }});
  // One file per model name the units give; several per job.
  std::vector<TRulesPictures::TUnit> units;
  std::set<std::string> names;
  // Units may share a model. The first one with a given name decides its look and the later ones
  // are dropped; units without a model name are skipped.
  for (const TRulesPictures::TUnit& unit : rules.Units)
    if (!unit.Model.empty() && names.insert(unit.Model).second) units.push_back(unit);
  // Twenty units give jobs of 8, 8 and 4; the min below keeps the last slice inside the list. With
  // no units no job is added.
  for (size_t first = 0; first < units.size(); first += 8) {
    std::vector<TRulesPictures::TUnit> part(
        units.begin() + std::ptrdiff_t(first),
        units.begin() + std::ptrdiff_t(std::min(units.size(), first + 8)));
    models.push_back(
        {"figures", [part](const std::string& out) {
           // Fetched inside the job, when it runs, and not while the jobs are being listed.
           T3D_Render& render = World_Renderer();
           const std::string texture = EnginePath(out, "Personages/Textures_Small/Figure_d.DDS");
           for (const TRulesPictures::TUnit& unit : part) {
             std::vector<TModelPart> parts{Figure(unit, texture)};
             if (!Model_Write(render, EnginePath(out, "Personages/" + unit.Model + ".D3D"), parts))
               return false;
           }
           return true;
         }});
  }
  std::vector<TRulesPictures::TItem> items;
  std::set<std::string> models_;
  // The same rule as for units: one model per name, shaped after the first item that uses it.
  for (const TRulesPictures::TItem& item : rules.Items)
    if (!item.Model.empty() && models_.insert(item.Model).second) items.push_back(item);
  // One job covers all models because each settings file is written whole. It uses the same lists
  // as the model jobs, so every model gets exactly one section in its file.
  pictures.push_back({"material settings", [units, items](const std::string& out) {
                        TIniFile figures, weapons;
                        for (const TRulesPictures::TUnit& unit : units)
                          WriteMaterial(figures, unit.Model, FigureMaterial(LookOfModel(unit)));
                        for (const TRulesPictures::TItem& item : items)
                          WriteMaterial(weapons, item.Model, ItemMaterial(item));
                        return WriteSettings(out, "Personages/Settings/Personages.aes", figures) &&
                               WriteSettings(out, "Personages/Weapons/Settings/Weapons.aes", weapons);
                      }});
  // All items go into a single job, and the first model that cannot be written ends it with a
  // failure.
  models.push_back(
      {"item models", [items](const std::string& out) {
         T3D_Render& render = World_Renderer();
         const std::string texture = EnginePath(out, "Personages/Weapons/Textures_Small/WeaponAtlas_d.DDS");
         for (const TRulesPictures::TItem& item : items) {
           std::vector<TModelPart> parts{Item(item, texture)};
           if (!Model_Write(render, EnginePath(out, "Personages/Weapons/" + item.Model + ".D3D"), parts))
             return false;
         }
         return true;
       }});
}
