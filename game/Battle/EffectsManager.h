#pragma once
// The battle screen's timeline: the battle step and the effect player schedule timed tasks on the
// effects manager instead of acting at once, and the battle frame runs the manager once. Entries
// are the things the tasks act on (effect-part meshes of the arena, personages, screen sprites that
// follow a personage); each task does one thing at its start time or changes an entry gradually
// over its duration. What touches the arena scene, the personages and the sounds goes through a
// TEffectsWorld, which the battle screen provides.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Tv6_Math/Tv6_Math.h"

struct TPersRenderAnimationData;

// Entry kinds.
enum : uint8_t { ekMesh = 1, ekPersonage = 2, ekSprite = 3 };

// Task types; no other type is ever scheduled.
enum : uint8_t {
  etAnimateMesh = 1,
  etAnimatePersonage = 2,
  etAttach = 3,
  etDetachAll = 5,
  etDetachHardPoint = 7,
  etRebuildPersonage = 9,
  etSetPosition = 10,
  etSetOffset = 11,
  etWeaponPrefix = 12,
  etSound = 13,
  etShow = 14,
  etMovePosition = 15,
  etMoveOffset = 16,
  etRelease = 17,
};

struct TEffectEntry {
  uint8_t Kind = 0;
  std::string Name;
  bool InUse = true;
  bool Visible = true;
  int32_t Target = -1;
  float Scale = 1;
  TVec3 Position{0, 0, 0};
  TVec3 Offset{0, 0, 0};  // kind 3: pixels on the screen
  bool AnimationPlaying = false;
  std::string AnimationName;
  int32_t AnimationStart = 0;
  uint8_t AnimationByte = 0;
  int32_t Value = 0;  // kind 1 the scene mesh, kind 2 the side, kind 3 the sprite
  int32_t Unit = 0;   // kind 2: the unit number within its side
};

struct TEffectTask {
  uint8_t Type = 0;
  int32_t Start = 0;
  int32_t Duration = 0;
  int32_t LastUpdate = 0;
  bool Started = false;  // a gradual task has stamped its first run
  std::string WeaponPrefix, HardPoint, Animation;
  int32_t Entry = 0;  // type 13: an interface sound
  int32_t Value = 0;  // types 1, 2: the animation's time base; type 3: the entry to attach
  TVec3 Vector{0, 0, 0};
  uint8_t ByteA = 0, ByteB = 0, VisibleByte = 0;
};

// What the manager asks of the arena and the battle. Every call gets checked indices of the
// manager's own tables; scene-mesh numbers are passed as they were given.
class TEffectsWorld {
 public:
  virtual ~TEffectsWorld() = default;
  // The personage render record of a unit (side 1 or 2, unit from 1); nil when there is none.
  virtual TPersRenderAnimationData* Personage(int32_t side, int32_t unit) = 0;
  // The unit's battle position and its turn angle (fixed point, 10000 = 1); false: no such unit.
  virtual bool UnitPlace(int32_t side, int32_t unit, TVec3& position, int32_t& angle) = 0;
  // The personage built again from its battle unit record with the pick number.
  virtual void RebuildPersonage(int32_t side, int32_t unit, int32_t pick,
                                TPersRenderAnimationData& record) = 0;
  virtual void PlacePersonage(TPersRenderAnimationData& record, float scale, float angle,
                              const TVec3& at) = 0;
  virtual void DetachHardPoint(TPersRenderAnimationData& record, const std::string& hardPoint) = 0;
  // True when the scene mesh exists and instances the mesh slot.
  virtual bool MeshInstances(int32_t sceneMesh, int32_t meshSlot) = 0;
  virtual void AttachMesh(int32_t parent, int32_t child, const std::string& hardPoint) = 0;
  // The scene mesh leaves what it hangs on, and what hangs on it leaves it.
  virtual void DetachAll(int32_t sceneMesh) = 0;
  virtual void SetMeshVisible(int32_t sceneMesh, bool visible) = 0;
  // mode: the entry's animation byte, the play mode.
  virtual void PlayMeshAnimation(int32_t sceneMesh, const std::string& name, int32_t time, int32_t mode) = 0;
  // The "MAIN" pass sorted again.
  virtual void SortMain() = 0;
  // The draw lists are rebuilt before the next render.
  virtual void MarkChanged() = 0;
  virtual TMatrix4 ViewProjection() = 0;
  virtual void DrawSprite(int32_t sprite, int32_t x, int32_t y) = 0;
  virtual void PlaySound(int32_t slot) = 0;
};

struct TArena;
struct TPersonageRules;
// The sort layer of what lies on the field: a dying figure with its items, and what a horse's fall
// throws off. After the markers (9) and before the standing figures (11).
constexpr int32_t FallenLayer = 10;
// The world of the "ARENA" scene; the battle screen derives from it and adds its personages.
class TArenaEffectsWorld : public TEffectsWorld {
 public:
  TArenaEffectsWorld(TArena& arena, const TPersonageRules& rules) : arena_(arena), rules_(rules) {}
  void PlacePersonage(TPersRenderAnimationData& record, float scale, float angle, const TVec3& at) override;
  void DetachHardPoint(TPersRenderAnimationData& record, const std::string& hardPoint) override;
  bool MeshInstances(int32_t sceneMesh, int32_t meshSlot) override;
  void AttachMesh(int32_t parent, int32_t child, const std::string& hardPoint) override;
  void DetachAll(int32_t sceneMesh) override;
  void SetMeshVisible(int32_t sceneMesh, bool visible) override;
  void PlayMeshAnimation(int32_t sceneMesh, const std::string& name, int32_t time, int32_t mode) override;
  void SortMain() override;
  void MarkChanged() override;
  TMatrix4 ViewProjection() override;
  void DrawSprite(int32_t sprite, int32_t x, int32_t y) override;
  void PlaySound(int32_t slot) override;

 protected:
  TArena& arena_;
  const TPersonageRules& rules_;
};

class TEffectsManager {
 public:
  std::vector<TEffectEntry> Entries;
  std::vector<TEffectTask> Tasks;  // in the order of scheduling
  TEffectsWorld* World = nullptr;  // nil: nothing is shown or heard

  void Init();
  int32_t AddEntry(uint8_t kind, const std::string& name, int32_t value);
  int32_t ClaimSprite();
  int32_t ClaimMesh(int32_t mesh);
  int32_t PersonageEntry(int32_t side, int32_t unit);
  void AddTask(uint8_t type, int32_t start, int32_t entry, int32_t value, const std::string& text,
               uint8_t byteA, uint8_t byteB);
  void AddShowTask(uint8_t type, int32_t start, uint8_t visible, int32_t entry);
  void AddEntryTask(uint8_t type, int32_t start, const std::string& text, int32_t entry);
  void AddMoveTask(uint8_t type, int32_t start, int32_t duration, const TVec3& vector, int32_t entry);
  // Once per battle frame at the screens' clock; the overload takes the time for the tests.
  void Update();
  void Update(int32_t now);
  void Clear();

 private:
  void RunTask(TEffectTask& task, int32_t now);
  void Move(TEffectTask& task, TVec3& target, int32_t now);
  void Show(const TEffectEntry& entry, int32_t now, const TMatrix4& viewProjection);
  TEffectEntry* EntryAt(int32_t index);
  TPersRenderAnimationData* PersonageOf(const TEffectEntry& entry);
  int32_t SceneMeshOf(const TEffectEntry& entry);
};
// The battle's one manager.
extern TEffectsManager BattleEffects;
