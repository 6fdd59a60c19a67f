/*
 * Dresses, animates and places a unit's figure, with all its state in a TPersRenderAnimationData.
 * The caller adds the body mesh first; Personage_InitAnimations then derives the weapon prefix and
 * base animations, and Personage_Build creates the equipment meshes and records them per hard
 * point. After that Personage_SetAnimation selects an animation on body and pieces,
 * Personage_Animate poses them for a given time, and Personage_Place sets their world transforms.
 * Personage_EquipmentUnchanged tells whether the recorded pieces still fit the unit, and the
 * detach functions undo the build. Scene meshes are held as indices, with -1 for none.
 */
#include "landscape/Render/Personage.h"

#include <algorithm>
#include <cstddef>

#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "gamedata/Global/RulesNames.h"
#include "gamedata/Global/RulesTables.h"

// Indexed by THardPoint, so the order has to follow that enum.
const std::array<const char*, HP_COUNT> HardPointNames = {"HP_right", "HP_left",  "HP_back", "HP_shield",
                                                          "Head",     "HP_horse", "HP_head"};

namespace {

using T = TItemType;

// Indices into TUnit::Equipment, not hard points: the helmet is slot 2 but hangs at point 4, and
// the horse is slot 12 but point 5.
constexpr int32_t SLOT_RIGHT = 0, SLOT_LEFT = 1, SLOT_HELMET = 2, SLOT_HORSE = 12;

// Null stands for no item, an index outside the table and missing rules alike, so callers need a
// single check.
const TItems* ItemOf(const TPersonageRules& rules, int32_t item) {
  if (!rules.Rules || item <= 0 || !decltype(rules.Rules->ItemTable)::InRange(item)) return nullptr;
  return &rules.Rules->ItemTable[item];
}
// The item's type, or none (a value no type has) for no item.
int32_t TypeOf(const TPersonageRules& rules, int32_t item) {
  const TItems* record = ItemOf(rules, item);
  return record ? int32_t(record->MainType) : -1;
}
bool HasModel(const TPersonageRules& rules, int32_t item) {
  const TItems* record = ItemOf(rules, item);
  return record && record->MeshSlot >= 0;
}
bool Is(int32_t type, std::initializer_list<T> types) {
  for (const T t : types)
    if (type == int32_t(t)) return true;
  return false;
}
bool OneHanded(int32_t type) {
  return Is(type, {T::Sword, T::Axe, T::Crowbill, T::Mace, T::Dagger, T::LongSword, T::Hammer});
}
bool LeftHandWeapon(int32_t type) { return Is(type, {T::Bow, T::Staff, T::Book}); }

T3D_Scene* SceneOf(T3D_Render* render, const std::string& name) {
  return render && !name.empty() ? render->Scene_Find(name) : nullptr;
}

int32_t RightItem(const TUnit& u) { return u.Equipment[SLOT_RIGHT]; }
int32_t LeftItem(const TUnit& u) { return u.Equipment[SLOT_LEFT]; }
// A horse counts only while the unit is mounted; otherwise 0 is returned, which means no item.
int32_t HorseItem(const TUnit& u) {
  return u.Mounted && u.Equipment[SLOT_HORSE] > 0 ? u.Equipment[SLOT_HORSE] : 0;
}

void ResetHardPoint(TWeaponData& point) { point = TWeaponData{}; }

// Whether this animation state cross-fades now, and then plays it.
bool CrossFades(const TAllAnimData& data, int32_t time, int32_t death) {
  if (data.Current < 0 || size_t(data.Current) >= data.List.size()) return false;
  const int32_t since = time - data.List[size_t(data.Current)].StartTime;
  const int32_t p = data.Previous;
  // With the change at 1000, time 1299 still fades and 1300 does not. An animation that follows
  // the death animation starts without a fade.
  return since < PERSONAGE_FADE_MS && p >= 0 && size_t(p) < data.List.size() && p != data.Current &&
         p != death;
}

// Fade may be true only if CrossFades accepted this same data, because Previous is used as an
// index without another check.
void Play(T3D_SceneMesh& sm, const TAllAnimData& data, int32_t time, int32_t mode, bool fade, int32_t stand) {
  if (data.Current < 0 || size_t(data.Current) >= data.List.size()) return;
  const TAnimData& c = data.List[size_t(data.Current)];
  const int32_t since = time - c.StartTime;
  if (fade) {
    const TAnimData& p = data.List[size_t(data.Previous)];
    const int32_t blend = data.Previous == stand ? 0 : 2;
    // The old animation runs on from its own start time while the weight of the new one rises from
    // 0: 150 ms after the change it is 150 / 300 = 0.5.
    sm.Calc_BlendedAnimation(p.Index, c.Index, time - p.StartTime, since, blend, mode,
                             float(since) / float(PERSONAGE_FADE_MS));
  } else {
    sm.Calc_Animation(c.Index, since, mode);
  }
}

}  // namespace

std::string Personage_WeaponPrefix(const TPersonageRules& rules, int32_t rightItem, int32_t leftItem) {
  // An empty right hand decides alone; the left item is not looked at.
  if (rightItem == 0) return "na_";
  const int32_t tr = TypeOf(rules, rightItem), tl = TypeOf(rules, leftItem);
  std::string prefix = "na_";
  if (Is(tr, {T::Lance}))
    prefix = "horse_";
  else if (Is(tr, {T::Pitchfork, T::Spear}))
    prefix = "spear_";
  else if (Is(tr, {T::Halberd}))
    prefix = "halberd_";
  else if (Is(tr, {T::Pike}))
    prefix = "pike_";
  else if (Is(tr, {T::LongSword, T::Hammer, T::Spectral}))
    prefix = "2hsword_";
  // Reached with "na_" only when no weapon of the first group is held. A shield then outranks the
  // weapon, so sword and shield give "shield_", but a shield of SubType 3, which Personage_Build
  // hangs on the back, leaves "sword_".
  if (prefix == "na_") {
    const TItems* left = ItemOf(rules, leftItem);
    if (left && tl == int32_t(T::Shield) && left->SubType != 3)
      prefix = "shield_";
    else if (Is(tr, {T::Sword}))
      prefix = "sword_";
    else if (Is(tr, {T::Axe, T::Crowbill, T::Mace}))
      prefix = "blunt_";
    else if (Is(tr, {T::Bow}))
      prefix = "bow_";
    else if (Is(tr, {T::Arbalet}))
      prefix = "crossbow_";
    else if (Is(tr, {T::Staff}))
      prefix = "staff_";
    else if (Is(tr, {T::Wand}))
      prefix = "rod_";
    else if (Is(tr, {T::Book}))
      prefix = "book_";
  }
  // Applied last, so it overrides the choices above: a LongSword with a Dagger changes from
  // "2hsword_" to "double_".
  if (leftItem != 0 && OneHanded(tr) && OneHanded(tl)) prefix = "double_";
  return prefix;
}

bool AnimData_Fill(T3D_Render& render, const std::string& sceneName, int32_t sceneMesh, TAllAnimData& data) {
  if (sceneMesh < 0) return false;
  // The selection is dropped even when the lookup below fails, whereas the old list survives a
  // failure.
  data.Current = data.Previous = -1;
  T3D_Scene* scene = SceneOf(&render, sceneName);
  const T3D_SceneMesh* sm = scene ? scene->MeshAt(sceneMesh) : nullptr;
  const T3D_Mesh* mesh = sm ? sm->GetMesh() : nullptr;
  if (!mesh || mesh->Skin.Animations.empty()) return false;
  data.List.clear();
  // Index equals the position in the list, and start and end times begin at 0 until
  // AnimData_Select sets them.
  for (size_t i = 0; i < mesh->Skin.Animations.size(); ++i)
    data.List.push_back({mesh->Skin.Animations[i].Name, int32_t(i), mesh->Skin.Animations[i].Duration, 0, 0});
  return true;
}

// Searches from the end, so the last of several equal names is found; AnimData_Select takes the
// first.
int32_t AnimData_Find(const TAllAnimData& data, const std::string& name) {
  for (size_t i = data.List.size(); i-- > 0;)
    if (data.List[i].Name == name) return int32_t(i);
  return -1;
}

bool AnimData_Select(TAllAnimData& data, const std::string& name, int32_t fallBack, int32_t time,
                     bool restart) {
  const bool current = data.Current >= 0 && size_t(data.Current) < data.List.size();
  // A second change at the same instant keeps the first one's previous animation.
  const bool keep = data.Previous == -1 || !current || data.List[size_t(data.Current)].StartTime != time;
  for (size_t i = 0; i < data.List.size(); ++i) {
    if (data.List[i].Name != name) continue;
    TAnimData& entry = data.List[i];
    if (int32_t(i) != data.Current) {
      if (keep) data.Previous = data.Current;
      data.Current = int32_t(i);
      entry.StartTime = time, entry.EndTime = time + entry.Length;
    } else if (restart) {
      entry.StartTime = time, entry.EndTime = time + entry.Length;
      // Without a previous animation CrossFades refuses, so a restart jumps straight to the first
      // pose.
      if (keep) data.Previous = -1;
    } else {
      // StartTime is left alone, so the animation goes on from where it is and only its end moves.
      entry.EndTime = time + entry.Length;
    }
    return true;
  }
  // The fallback is started but false is still returned, so the result tells whether the name
  // itself was found. A fallback of -1 leaves the running animation in place.
  if (fallBack >= 0 && size_t(fallBack) < data.List.size()) {
    if (keep) data.Previous = data.Current;
    data.Current = fallBack;
    data.List[size_t(fallBack)].StartTime = time;
  }
  return false;
}

// The indices are looked up with the record's WeaponPrefix, which therefore has to be set first,
// and become -1 for an animation the body lacks. The names are stored without the prefix.
void Personage_SetBaseAnimations(const std::string& stand, const std::string& idle, const std::string& death,
                                 int32_t set, TPersRenderAnimationData& record) {
  record.StandIndex = AnimData_Find(record.Body, record.WeaponPrefix + stand);
  record.IdleIndex = AnimData_Find(record.Body, record.WeaponPrefix + idle);
  record.DeathIndex = AnimData_Find(record.Body, record.WeaponPrefix + death);
  record.StandName = stand, record.IdleName = idle, record.DeathName = death;
  record.AnimationSet = set;
}

void Personage_InitAnimations(T3D_Render& render, const std::string& sceneName, const TPersonageRules& rules,
                              const TUnit& unit, TPersRenderAnimationData& record) {
  record.WeaponPrefix = Personage_WeaponPrefix(rules, RightItem(unit), LeftItem(unit));
  if (record.Body.List.empty()) AnimData_Fill(render, sceneName, record.BodySceneMesh, record.Body);
  // Zero means no set chosen yet; the default further down applies only if it is still zero.
  record.AnimationSet = 0;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&unit);
  if (bytes[746] == 125) {
    if (bytes[offsetof(TUnit, PikeBraced)])
      Personage_SetBaseAnimations("stand", "idle01", "death", 2, record);
    else
      Personage_SetBaseAnimations("stand_far", "idle01_far", "death_far", 1, record);
  }
  if (record.AnimationSet == 0) Personage_SetBaseAnimations("stand", "idle01", "death", 1, record);
  // Forgets the indices without touching the scene, so the pieces have to be detached before.
  // Personage_Build fills only points that hold -1, and this opens them all.
  for (TWeaponData& point : record.HardPoints) point.SceneMesh = -1, point.Animated = 0;
}

void Personage_Build(T3D_Render& render, const std::string& sceneName, const TPersonageRules& rules,
                     const TUnit& unit, TPersRenderAnimationData& record, int32_t argument,
                     const TEquipmentCreate& create) {
  T3D_Scene* scene = SceneOf(&render, sceneName);
  T3D_SceneMesh* body = scene ? scene->MeshAt(record.BodySceneMesh) : nullptr;
  if (!body || !create) return;
  const std::string bodyName = body->MeshName;
  // The first piece made at a point keeps it, since an occupied point is skipped. An item without
  // a model, or one whose creation fails, leaves the point as it was. Without a bone the piece is
  // not attached and gets its transform from Personage_Place.
  auto make = [&](int32_t item, int32_t point, const std::string& name, const char* bone) {
    TWeaponData& hard = record.HardPoints[size_t(point)];
    if (!HasModel(rules, item) || hard.SceneMesh >= 0) return;
    const int32_t index = create(item, ItemOf(rules, item)->MeshSlot, argument, name + bodyName);
    if (index < 0) return;
    if (bone) body->Attach(index, bone);
    hard.Item = item, hard.SceneMesh = index;
  };
  const int32_t r = RightItem(unit), l = LeftItem(unit);
  const int32_t tr = TypeOf(rules, r), tl = TypeOf(rules, l);
  // A bow, staff or book from the right-hand slot is shown in the left hand and so takes HP_LEFT.
  if (LeftHandWeapon(tr))
    make(r, HP_LEFT, "Weapon1_of_", "HP_left");
  else
    make(r, HP_RIGHT, "Weapon1_of_", "HP_right");
  make(unit.Equipment[SLOT_HELMET], HP_HELMET, "Helmet_of_", "Head");
  make(unit.ReplaceHead, HP_HEAD, "Head_of_", nullptr);
  make(HorseItem(unit), HP_HORSE, "Horse_of_", nullptr);
  // Beside these right-hand weapons no shield or second weapon is shown.
  if (!Is(tr, {T::Pitchfork, T::Spear, T::LongSword, T::Halberd, T::Hammer, T::Pike, T::Spectral})) {
    // A shield of SubType 3 hangs on the back bone but is still recorded at HP_SHIELD, which
    // leaves HP_BACK free and is where Personage_EquipmentUnchanged expects it.
    if (tl == int32_t(T::Shield))
      make(l, HP_SHIELD, "Weapon2_of_", ItemOf(rules, l)->SubType == 3 ? "HP_back" : "HP_shield");
    else if (OneHanded(tl))
      make(l, HP_LEFT, "Weapon2_of_", "HP_left");
  }
  if (tr == int32_t(T::Bow) && tl == int32_t(T::Arrow) && unit.UseQuiver)
    make(l, HP_BACK, "Weapon2_of_", "HP_back");

  for (int32_t p = 0; p < HP_COUNT; ++p) {
    TWeaponData& hard = record.HardPoints[size_t(p)];
    // A horse or head with a filled list keeps it, together with its selected animation; the other
    // pieces are read anew from their meshes.
    if ((p == HP_HORSE || p == HP_HEAD) && !hard.Anim.List.empty()) {
      hard.Animated = 1;
    } else {
      hard.Animated = AnimData_Fill(render, sceneName, hard.SceneMesh, hard.Anim) ? 1 : 0;
    }
    // The replacement head names its animations with the weapon prefix, as the body does; the
    // other pieces use plain names.
    if (p == HP_HEAD)
      hard.StandIndex = hard.Animated ? AnimData_Find(hard.Anim, record.WeaponPrefix + "stand") : -1;
    else
      hard.StandIndex = hard.Animated ? AnimData_Find(hard.Anim, "stand") : -1;
  }
}

// Works out which item each hard point should show, following the rules of Personage_Build, and
// compares that with the recorded items. A single difference makes the result false, and Refresh
// then rebuilds the figure.
bool Personage_EquipmentUnchanged(const TPersonageRules& rules, const TUnit& unit,
                                  const TPersRenderAnimationData& record) {
  const int32_t r = RightItem(unit), l = LeftItem(unit);
  const int32_t tr = TypeOf(rules, r), tl = TypeOf(rules, l);
  const bool rModel = HasModel(rules, r), lModel = HasModel(rules, l);
  std::array<int32_t, HP_COUNT> want{};
  // A hand item without a model is expected as 0, because Personage_Build does not record it
  // either.
  want[HP_RIGHT] = rModel && !LeftHandWeapon(tr) ? r : 0;
  want[HP_LEFT] = rModel && LeftHandWeapon(tr) ? r : lModel && OneHanded(tl) ? l : 0;
  want[HP_SHIELD] = lModel && tl == int32_t(T::Shield) ? l : 0;
  const int32_t recordedBack = record.HardPoints[HP_BACK].Item;
  // When the quiver is switched off, arrows already recorded on the back are taken as expected, so
  // the switch alone does not report a change.
  want[HP_BACK] = lModel && tl == int32_t(T::Arrow) && unit.UseQuiver                   ? l
                  : TypeOf(rules, recordedBack) == int32_t(T::Arrow) && !unit.UseQuiver ? recordedBack
                                                                                        : 0;
  want[HP_HORSE] = HorseItem(unit);
  want[HP_HEAD] = unit.ReplaceHead;
  want[HP_HELMET] = unit.Equipment[SLOT_HELMET];
  for (int32_t p = 0; p < HP_COUNT; ++p)
    if (want[size_t(p)] != record.HardPoints[size_t(p)].Item) return false;
  return true;
}

void Personage_DetachHardPoint(T3D_Render* render, const std::string& sceneName,
                               TPersRenderAnimationData& record, int32_t hardPoint, bool remove) {
  if (hardPoint < 0 || hardPoint >= HP_COUNT) return;
  TWeaponData& point = record.HardPoints[size_t(hardPoint)];
  if (point.SceneMesh >= 0) {
    T3D_Scene* scene = SceneOf(render, sceneName);
    // Removing takes the mesh out of the scene; otherwise it is only released from the body and
    // stays there. The record is reset in both cases, so a caller that wants the index later has
    // to save it first.
    if (scene && remove) {
      scene->Mesh_Remove(point.SceneMesh);
    } else if (scene && record.BodySceneMesh >= 0) {
      if (T3D_SceneMesh* body = scene->MeshAt(record.BodySceneMesh)) body->Detach(point.SceneMesh);
    }
  }
  ResetHardPoint(point);
}

void Personage_DetachAll(T3D_Render* render, const std::string& sceneName, TPersRenderAnimationData& record,
                         bool remove) {
  for (int32_t p = 0; p < HP_COUNT; ++p) Personage_DetachHardPoint(render, sceneName, record, p, remove);
}

void Personage_Clear(TPersRenderAnimationData& record) {
  // A null render finds no scene, so this only forgets the pieces. Meshes that should go have to
  // be removed before the call.
  Personage_DetachAll(nullptr, "", record, false);
  record = TPersRenderAnimationData{};
  record.AnimationSet = -1;
}

int32_t Personage_SetAnimation(TPersRenderAnimationData& record, const std::string& name, int32_t time,
                               bool restart) {
  // The body decides: if it lacks the animation, 0 is returned and the pieces are not changed
  // either.
  if (!AnimData_Select(record.Body, record.WeaponPrefix + name, -1, time, restart)) return 0;
  for (int32_t p = 0; p < HP_COUNT; ++p) {
    TWeaponData& point = record.HardPoints[size_t(p)];
    if (!point.Animated) continue;
    // A piece without this animation falls back to its stand animation from the same moment, so it
    // does not stay in an old movement.
    AnimData_Select(point.Anim, p == HP_HEAD ? record.WeaponPrefix + name : name, point.StandIndex, time,
                    restart);
  }
  return record.Body.List[size_t(record.Body.Current)].Length;
}

int32_t Personage_AnimLength(const TPersRenderAnimationData& record, const std::string& name) {
  for (const TAnimData& entry : record.Body.List)
    if (entry.Name == record.WeaponPrefix + name) return entry.Length;
  // An unknown name yields the length of the first animation, and a body without animations yields
  // 0.
  return record.Body.List.empty() ? 0 : record.Body.List[0].Length;
}

void Personage_Animate(T3D_Render& render, const std::string& sceneName, TPersRenderAnimationData& record,
                       int32_t time, int32_t mode) {
  if (record.BodySceneMesh < 0) return;
  T3D_Scene* scene = SceneOf(&render, sceneName);
  T3D_SceneMesh* body = scene ? scene->MeshAt(record.BodySceneMesh) : nullptr;
  if (!body) return;
  // Decided once on the body and shared with the pieces, so that none of them fades while the body
  // does not.
  const bool fade = CrossFades(record.Body, time, record.DeathIndex);
  Play(*body, record.Body, time, mode, fade, record.StandIndex);
  for (int32_t p = 0; p < HP_COUNT; ++p) {
    TWeaponData& point = record.HardPoints[size_t(p)];
    T3D_SceneMesh* sm = point.SceneMesh >= 0 ? scene->MeshAt(point.SceneMesh) : nullptr;
    if (!sm) continue;
    if (!point.Animated) {
      // Bind pose for a skinned piece without animations; a rigid piece just follows its bone.
      const T3D_Mesh* mesh = sm->GetMesh();
      if (mesh && !mesh->Skin.Bones.empty()) sm->Calc_Animation(-1, 0, mode);
      continue;
    }
    const bool follows = p == HP_RIGHT || p == HP_LEFT || p == HP_HORSE || p == HP_HEAD;
    // The hand pieces, the horse and the head fade with the body if their own state allows it too;
    // the back, shield and helmet pieces switch at once. The -1 means no death animation is
    // excluded.
    Play(*sm, point.Anim, time, mode, fade && follows && CrossFades(point.Anim, time, -1), point.StandIndex);
  }
}

float Personage_ScaleFactor(int32_t percent) {
  return percent < 1 || percent == 100 ? 1.0f : float(percent) / 100;
}

void Personage_Place(T3D_Render& render, const std::string& sceneName, const TPersonageRules& rules,
                     const TPersRenderAnimationData& record, float scale, float angle, float x, float y,
                     float z) {
  if (record.BodySceneMesh < 0) return;
  T3D_Scene* scene = SceneOf(&render, sceneName);
  if (!scene) return;
  auto place = [&](int32_t index, float k) {
    T3D_SceneMesh* sm = index >= 0 ? scene->MeshAt(index) : nullptr;
    if (!sm) return;
    // Scaling and turning come before the move, so both act around the model's own origin and the
    // position is not scaled with them.
    sm->World_Reset();
    // Both factors multiply: a scene scale of 0.5 and a setting of 120 percent give 0.6.
    sm->World_Scale(scale * k);
    sm->World_Rotate(1, angle);
    sm->World_Translate(x, y, z);
  };
  place(record.BodySceneMesh,
        Personage_ScaleFactor(rules.UnitTypeScale ? rules.UnitTypeScale(record.UnitType) : 0));
  // Head and horse were built without a bone, so they get the body's position and angle here, each
  // with the scale of its own item. The other pieces are attached to bones and are not placed.
  for (const int32_t p : {int32_t(HP_HEAD), int32_t(HP_HORSE)}) {
    const TWeaponData& point = record.HardPoints[size_t(p)];
    const TItems* item = ItemOf(rules, point.Item);
    place(point.SceneMesh, Personage_ScaleFactor(item ? item->Material.Scale : 0));
  }
}

void MapArmyRender_SetCount(std::vector<TMapArmyGameRender>& table, int32_t count) {
  const size_t n = size_t(std::max(count, 0));
  // Entries that are cut off are only cleared; their scene meshes are not removed here. A negative
  // count empties the table.
  for (size_t i = n; i < table.size(); ++i) {
    table[i].AnimationName.clear();
    Personage_Clear(table[i].Figure);
  }
  table.resize(n);
}
