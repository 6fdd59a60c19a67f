#pragma once
// Personages: a unit shown as a skinned body in a scene with its equipment meshes hanging at the
// body's hard points (named bones), the animation set chosen by the weapons held, animations
// started on the body and every attached mesh at once, a 300 ms cross-fade after each change,
// and the placement of body, replacement head and horse with their scales.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gamedata/Global/UnitRecord.h"

class T3D_Render;
struct TRulesTables;

constexpr int32_t PERSONAGE_FADE_MS = 300;

struct TAnimData {
  std::string Name;
  int32_t Index = 0;
  int32_t Length = 0;
  int32_t StartTime = 0;
  int32_t EndTime = 0;
};

struct TAllAnimData {
  std::vector<TAnimData> List;
  int32_t Current = -1;
  int32_t Previous = -1;
};

struct TWeaponData {
  int32_t Item = 0;
  int32_t SceneMesh = -1;
  uint8_t Animated = 0;
  int32_t StandIndex = -1;
  TAllAnimData Anim;
};

// Hard points in their order; the first five are bones of the body.
enum THardPoint : int32_t {
  HP_RIGHT = 0,
  HP_LEFT,
  HP_BACK,
  HP_SHIELD,
  HP_HELMET,
  HP_HORSE,
  HP_HEAD,
  HP_COUNT
};
extern const std::array<const char*, HP_COUNT> HardPointNames;

struct TPersRenderAnimationData {
  int32_t UnitType = 0;
  int32_t BodyMeshSlot = -1;
  int32_t BodySceneMesh = -1;
  std::string WeaponPrefix;
  int32_t StandIndex = -1, IdleIndex = -1, DeathIndex = -1;
  std::string StandName, IdleName, DeathName;
  int32_t AnimationSet = 0;  // 1 normal, 2 alternative, 0 not chosen
  std::array<TWeaponData, HP_COUNT> HardPoints{};
  TAllAnimData Body;
};

struct TMapArmyGameRender {
  uint8_t BeingUpdated = 0;
  uint8_t Shown = 0;
  TPersRenderAnimationData Figure;
  std::string AnimationName;
};

// Where a personage's rules come from: the item table and the unit type table, and the scale in
// percent of a unit type's model material settings (0 when unknown).
struct TPersonageRules {
  const TRulesTables* Rules = nullptr;
  std::function<int32_t(int32_t unitType)> UnitTypeScale;
};

// Creates one equipment scene mesh: (item, mesh slot of its model, creation argument, name).
using TEquipmentCreate =
    std::function<int32_t(int32_t item, int32_t meshSlot, int32_t argument, const std::string& name)>;

std::string Personage_WeaponPrefix(const TPersonageRules& rules, int32_t rightItem, int32_t leftItem);
bool AnimData_Fill(T3D_Render& render, const std::string& sceneName, int32_t sceneMesh, TAllAnimData& data);
int32_t AnimData_Find(const TAllAnimData& data, const std::string& name);
bool AnimData_Select(TAllAnimData& data, const std::string& name, int32_t fallBack, int32_t time,
                     bool restart);
void Personage_SetBaseAnimations(const std::string& stand, const std::string& idle, const std::string& death,
                                 int32_t set, TPersRenderAnimationData& record);
void Personage_InitAnimations(T3D_Render& render, const std::string& sceneName, const TPersonageRules& rules,
                              const TUnit& unit, TPersRenderAnimationData& record);
void Personage_Build(T3D_Render& render, const std::string& sceneName, const TPersonageRules& rules,
                     const TUnit& unit, TPersRenderAnimationData& record, int32_t argument,
                     const TEquipmentCreate& create);
bool Personage_EquipmentUnchanged(const TPersonageRules& rules, const TUnit& unit,
                                  const TPersRenderAnimationData& record);
void Personage_DetachHardPoint(T3D_Render* render, const std::string& sceneName,
                               TPersRenderAnimationData& record, int32_t hardPoint, bool remove);
void Personage_DetachAll(T3D_Render* render, const std::string& sceneName, TPersRenderAnimationData& record,
                         bool remove);
void Personage_Clear(TPersRenderAnimationData& record);
int32_t Personage_SetAnimation(TPersRenderAnimationData& record, const std::string& name, int32_t time,
                               bool restart);
int32_t Personage_AnimLength(const TPersRenderAnimationData& record, const std::string& name);
// Poses body and attachments at the time; mode is the play mode of the running animations.
void Personage_Animate(T3D_Render& render, const std::string& sceneName, TPersRenderAnimationData& record,
                       int32_t time, int32_t mode);
// The model scale factor of a material setting in percent: 1 below 1 and at 100.
float Personage_ScaleFactor(int32_t percent);
void Personage_Place(T3D_Render& render, const std::string& sceneName, const TPersonageRules& rules,
                     const TPersRenderAnimationData& record, float scale, float angle, float x, float y,
                     float z);
void MapArmyRender_SetCount(std::vector<TMapArmyGameRender>& table, int32_t count);
