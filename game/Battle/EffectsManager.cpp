/*
 * Plays the battle's timed tasks against a table of entries and draws the result each frame.
 * Callers first get an entry index, then add tasks that refer to it. Update runs the tasks that
 * are due, shows the entries in use with the state those tasks left, and drops finished tasks
 * last. What touches the scene goes through World, whose arena half is at the top; it finds scene
 * meshes by index and passes over those that do not exist. Entries are linked by index, so the
 * table may grow but must not be reordered while tasks are waiting.
 */
#include "game/Battle/EffectsManager.h"

#include <algorithm>
#include <cmath>

#include "battle/Render/ArenaPipe.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "engine/Tv6_Sound/Sound.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Shell/SoundTables.h"
#include "landscape/Render/Personage.h"

TEffectsManager BattleEffects;

// ---- The arena's world ------------------------------------------------------------------------------

namespace {

// Null when the arena has no scene yet, so callers test the result before using it.
T3D_SceneMesh* ArenaMesh(const TArena& arena, int32_t index) {
  T3D_Scene* scene = Arena_Scene(arena);
  return scene ? scene->MeshAt(index) : nullptr;
}

}  // namespace

void TArenaEffectsWorld::PlacePersonage(TPersRenderAnimationData& record, float scale, float angle,
                                        const TVec3& at) {
  if (arena_.Render)
    Personage_Place(*arena_.Render, ArenaSceneName, rules_, record, scale, angle, at.x, at.y, at.z);
}

void TArenaEffectsWorld::DetachHardPoint(TPersRenderAnimationData& record, const std::string& hardPoint) {
  // The position in HardPointNames is also the index into the record's HardPoints, so the two must
  // keep the same order. An unknown name changes nothing.
  const auto* found = std::find(HardPointNames.begin(), HardPointNames.end(), hardPoint);
  if (found == HardPointNames.end()) return;
  const int32_t point = int32_t(found - HardPointNames.begin());
  // What falls off stays on the field where it was last drawn: its place on the body becomes its
  // own, and it lies in the fallen layer. Taken out of the scene, a thrown rider's horse vanished.
  if (T3D_SceneMesh* mesh = ArenaMesh(arena_, record.HardPoints[size_t(point)].SceneMesh)) {
    mesh->World = Matrix_Multiply(mesh->World, mesh->AttachmentResult);
    mesh->SortLayer = FallenLayer;
  }
  Personage_DetachHardPoint(arena_.Render, ArenaSceneName, record, point, false);
  arena_.SortPending = true;
  MarkChanged();
}

bool TArenaEffectsWorld::MeshInstances(int32_t sceneMesh, int32_t meshSlot) {
  const T3D_SceneMesh* mesh = ArenaMesh(arena_, sceneMesh);
  return mesh && mesh->Mesh == meshSlot;
}

void TArenaEffectsWorld::AttachMesh(int32_t parent, int32_t child, const std::string& hardPoint) {
  if (T3D_SceneMesh* mesh = ArenaMesh(arena_, parent)) mesh->Attach(child, hardPoint);
}

void TArenaEffectsWorld::DetachAll(int32_t sceneMesh) {
  // By index rather than by name: another instance of the same effect part keeps its place.
  if (T3D_SceneMesh* mesh = ArenaMesh(arena_, sceneMesh)) mesh->Detach(sceneMesh);
}

void TArenaEffectsWorld::SetMeshVisible(int32_t sceneMesh, bool visible) {
  // Shown or hidden by joining or leaving the pipe: a pass's culling sets Visible anew each time.
  if (T3D_SceneMesh* mesh = ArenaMesh(arena_, sceneMesh)) mesh->Drawable = visible ? 1 : 0;
}

void TArenaEffectsWorld::PlayMeshAnimation(int32_t sceneMesh, const std::string& name, int32_t time,
                                           int32_t mode) {
  if (T3D_SceneMesh* mesh = ArenaMesh(arena_, sceneMesh)) mesh->PlayAnimation(name, time, mode);
}

void TArenaEffectsWorld::SortMain() {
  if (T3D_Scene* scene = Arena_Scene(arena_)) scene->Mesh_Sort("MAIN");
}

void TArenaEffectsWorld::MarkChanged() { arena_.PassesDirty = arena_.PipeDirty = true; }

TMatrix4 TArenaEffectsWorld::ViewProjection() {
  // World to the camera's frame, the eye's look, then the projection: as the arena's passes draw
  // (the scene's copies hold whichever pass ran last, shadow passes included).
  const TSceneInfo& info = arena_.Info;
  return Matrix_Multiply(Matrix_Multiply(info.CameraMatrix, info.ViewMatrix), info.ProjMatrix);
}

void TArenaEffectsWorld::DrawSprite(int32_t sprite, int32_t x, int32_t y) {
  Screen_DrawSprite(sprite, x, y, -1);
}

void TArenaEffectsWorld::PlaySound(int32_t slot) { Sound_Play(slot, true, false); }

// ---- The manager ------------------------------------------------------------------------------------

void TEffectsManager::Init() {
  // Both lists are emptied together: a task left behind would act on whatever entry later took its
  // index. World stays set.
  Entries.clear();
  Tasks.clear();
}

void TEffectsManager::Clear() { Init(); }

// Returns the index that tasks use from then on. A pointer or reference to an entry does not
// outlive this call, since the vector may move its contents. The value is kept for meshes and
// sprites only; PersonageEntry fills in a personage's side and unit itself. A new entry starts in
// use.
int32_t TEffectsManager::AddEntry(uint8_t kind, const std::string& name, int32_t value) {
  TEffectEntry& entry = Entries.emplace_back();
  entry.Kind = kind;
  entry.Name = name;
  if (kind == ekMesh || kind == ekSprite) entry.Value = value;
  return int32_t(Entries.size()) - 1;
}

// Only InUse changes here: position, offset, target and visibility are still those of the last
// use, so the claimer has to schedule its own. With -1 the caller adds a new entry.
int32_t TEffectsManager::ClaimSprite() {
  for (size_t i = 0; i < Entries.size(); ++i)
    if (Entries[i].Kind == ekSprite && !Entries[i].InUse) {
      Entries[i].InUse = true;
      return int32_t(i);
    }
  return -1;
}

// A mesh of -1 takes the first free mesh entry. Any other number needs an entry whose scene mesh
// instances that slot, which cannot be answered without a World, so the result is then -1.
int32_t TEffectsManager::ClaimMesh(int32_t mesh) {
  for (size_t i = 0; i < Entries.size(); ++i) {
    TEffectEntry& entry = Entries[i];
    if (entry.Kind != ekMesh || entry.InUse) continue;
    if (mesh != -1 && !(World && World->MeshInstances(entry.Value, mesh))) continue;
    entry.InUse = true;
    return int32_t(i);
  }
  return -1;
}

// Finds or adds, so every step about one unit works on the same entry and their position changes
// add up.
int32_t TEffectsManager::PersonageEntry(int32_t side, int32_t unit) {
  for (size_t i = 0; i < Entries.size(); ++i)
    if (Entries[i].Kind == ekPersonage && Entries[i].Value == side && Entries[i].Unit == unit)
      return int32_t(i);
  const int32_t index = AddEntry(ekPersonage, std::string(), 0);
  Entries[size_t(index)].Value = side;
  Entries[size_t(index)].Unit = unit;
  return index;
}

// The type decides which arguments are kept, so a type must go through the adder that handles it;
// otherwise the task is stored with its default entry 0.
void TEffectsManager::AddTask(uint8_t type, int32_t start, int32_t entry, int32_t value,
                              const std::string& text, uint8_t byteA, uint8_t byteB) {
  TEffectTask& task = Tasks.emplace_back();
  task.Type = type;
  task.Start = start;
  if (type == etAnimateMesh || type == etAnimatePersonage) {
    task.Entry = entry, task.Value = value, task.Animation = text;
    task.ByteA = byteA, task.ByteB = byteB;
  } else if (type == etAttach) {
    // Entry is the one attached to, Value the one that gets attached.
    task.Entry = entry, task.Value = value, task.HardPoint = text;
  } else if (type == etDetachAll) {
    task.Entry = entry, task.Value = value;
  }
}

void TEffectsManager::AddShowTask(uint8_t type, int32_t start, uint8_t visible, int32_t entry) {
  TEffectTask& task = Tasks.emplace_back();
  task.Type = type;
  task.Start = start;
  if (type == etShow) task.Entry = entry, task.VisibleByte = visible;
}

void TEffectsManager::AddEntryTask(uint8_t type, int32_t start, const std::string& text, int32_t entry) {
  TEffectTask& task = Tasks.emplace_back();
  task.Type = type;
  task.Start = start;
  if (type == etDetachHardPoint) task.Entry = entry, task.HardPoint = text;
  // For a sound, Entry is an index into SfxTable and not into Entries; RunTask makes the same
  // distinction.
  if (type == etRebuildPersonage || type == etSound || type == etRelease) task.Entry = entry;
  if (type == etWeaponPrefix) task.Entry = entry, task.WeaponPrefix = text;
}

void TEffectsManager::AddMoveTask(uint8_t type, int32_t start, int32_t duration, const TVec3& vector,
                                  int32_t entry) {
  TEffectTask& task = Tasks.emplace_back();
  task.Type = type;
  task.Start = start;
  // Duration stays 0 for the two set tasks, which makes Update drop them in the pass that runs
  // them.
  if (type == etSetPosition || type == etSetOffset) task.Entry = entry, task.Vector = vector;
  if (type == etMovePosition || type == etMoveOffset)
    task.Entry = entry, task.Vector = vector, task.Duration = duration;
}

TEffectEntry* TEffectsManager::EntryAt(int32_t index) {
  return index >= 0 && size_t(index) < Entries.size() ? &Entries[size_t(index)] : nullptr;
}

// Null without a World as well, so code that got a record from here may use World without testing
// it again.
TPersRenderAnimationData* TEffectsManager::PersonageOf(const TEffectEntry& entry) {
  return entry.Kind == ekPersonage && World ? World->Personage(entry.Value, entry.Unit) : nullptr;
}

// A personage stands for its body mesh; a sprite has no scene mesh and gives -1.
int32_t TEffectsManager::SceneMeshOf(const TEffectEntry& entry) {
  if (entry.Kind == ekMesh) return entry.Value;
  const TPersRenderAnimationData* record = PersonageOf(entry);
  return record ? record->BodySceneMesh : -1;
}

void TEffectsManager::Move(TEffectTask& task, TVec3& target, int32_t now) {
  // The first run only stamps its time: what passed before it is not moved.
  if (!task.Started) {
    task.Started = true;
    task.LastUpdate = now;
    return;
  }
  if (task.Duration <= 0) return;
  // The last step is cut at the task's end so that a late frame cannot overshoot. With start 1000,
  // duration 2000 and y -300, a run at 2900 followed by one at 3100 counts only 100 ms: a share of
  // 0.05, or -15.
  const int32_t end = std::min(now, task.Start + task.Duration);
  const float share = float(end - task.LastUpdate) / float(task.Duration);
  target.x += task.Vector.x * share;
  target.y += task.Vector.y * share;
  target.z += task.Vector.z * share;
  task.LastUpdate = now;
}

void TEffectsManager::RunTask(TEffectTask& task, int32_t now) {
  TEffectEntry* entry = task.Type == etSound ? nullptr : EntryAt(task.Entry);
  if (task.Type != etSound && !entry) return;
  switch (task.Type) {
    case etAnimateMesh:
      entry->AnimationPlaying = true;
      entry->AnimationName = task.Animation;
      // The time base comes from the scheduler and may differ from the task's start; Show plays
      // the animation at now minus this value.
      entry->AnimationStart = task.Value;
      entry->AnimationByte = task.ByteA;
      break;
    case etAnimatePersonage:
      if (TPersRenderAnimationData* record = PersonageOf(*entry))
        Personage_SetAnimation(*record, task.Animation, task.Value, task.ByteA != 0);
      break;
    case etAttach: {
      TEffectEntry* attached = EntryAt(task.Value);
      if (!attached) break;
      // The target is noted for every kind because Show places a sprite by it. Only a mesh is also
      // hung on its parent in the scene.
      attached->Target = task.Entry;
      if (attached->Kind != ekMesh || !World) break;
      const int32_t parent = SceneMeshOf(*entry);
      if (parent >= 0) World->AttachMesh(parent, attached->Value, task.HardPoint);
      break;
    }
    case etDetachAll:
      // Effect parts only: a personage's body would drop its own equipment.
      if (!World) break;
      if (entry->Kind == ekMesh) World->DetachAll(entry->Value);
      World->MarkChanged();
      break;
    case etDetachHardPoint:
      if (TPersRenderAnimationData* record = PersonageOf(*entry))
        World->DetachHardPoint(*record, task.HardPoint);
      break;
    case etRebuildPersonage:
      if (TPersRenderAnimationData* record = PersonageOf(*entry)) {
        // The pick number packs side and unit: side 2, unit 5 gives 69. It stays unique while unit
        // numbers are below 32.
        World->RebuildPersonage(entry->Value, entry->Unit, entry->Value * 32 + entry->Unit, *record);
        World->SortMain();
        World->MarkChanged();
      }
      break;
    case etSetPosition:
      entry->Position = task.Vector;
      break;
    case etSetOffset:
      entry->Offset = task.Vector;
      break;
    case etWeaponPrefix:
      if (TPersRenderAnimationData* record = PersonageOf(*entry)) {
        record->WeaponPrefix = task.WeaponPrefix;
        Personage_SetBaseAnimations("stand", "idle01", "death", 1, *record);
      }
      break;
    case etSound: {
      if (!MusicEnabled || !World || task.Entry < 0 || size_t(task.Entry) >= SfxTable.size()) break;
      const auto& voices = SfxTable[size_t(task.Entry)].Voices;
      // The quietest copy: the first of the smallest state words.
      const auto voice =
          std::min_element(voices.begin(), voices.end(),
                           [](const TSfxVoice& a, const TSfxVoice& b) { return a.State < b.State; });
      World->PlaySound(voice->Sound);
      break;
    }
    case etShow: {
      const bool visible = task.VisibleByte != 0;
      // A personage is shown or hidden through its body and each filled hard point, or its
      // equipment would be left standing alone. Its entry's own Visible flag is not touched.
      if (entry->Kind == ekPersonage) {
        TPersRenderAnimationData* record = PersonageOf(*entry);
        if (!record) break;
        World->SetMeshVisible(record->BodySceneMesh, visible);
        for (const TWeaponData& point : record->HardPoints)
          if (point.SceneMesh >= 0) World->SetMeshVisible(point.SceneMesh, visible);
        World->MarkChanged();
        break;
      }
      entry->Visible = visible;
      if (entry->Kind == ekMesh && World) {
        World->SetMeshVisible(entry->Value, visible);
        World->MarkChanged();
      }
      break;
    }
    case etMovePosition:
      Move(task, entry->Position, now);
      break;
    case etMoveOffset:
      Move(task, entry->Offset, now);
      break;
    case etRelease:
      // From here Show skips the entry and a claim may take it; its mesh or sprite number stays
      // for the next user.
      entry->InUse = false;
      break;
    default:
      break;
  }
}

void TEffectsManager::Show(const TEffectEntry& entry, int32_t now, const TMatrix4& viewProjection) {
  if (entry.Kind == ekPersonage) {
    TPersRenderAnimationData* record = PersonageOf(entry);
    TVec3 at;
    int32_t angle = 0;
    if (!record || !World->UnitPlace(entry.Value, entry.Unit, at, angle)) return;
    // The same shift of -1 in x is applied to sprites below, so a text stays over its figure.
    // Change both or neither. The angle is fixed point: 15708 becomes 1.5708.
    const TVec3 place{at.x + entry.Position.x - 1, at.y + entry.Position.y, at.z + entry.Position.z};
    World->PlacePersonage(*record, entry.Scale, float(angle) / 10000.0f, place);
  } else if (entry.Kind == ekMesh) {
    if (entry.AnimationPlaying)
      World->PlayMeshAnimation(entry.Value, entry.AnimationName, now - entry.AnimationStart,
                               entry.AnimationByte);
  } else if (entry.Kind == ekSprite && entry.Visible) {
    // A sprite has no place of its own. A new one has target -1 and is not drawn until an attach
    // task has run.
    const TEffectEntry* target = EntryAt(entry.Target);
    TVec3 at;
    int32_t angle = 0;
    if (!target || target->Kind != ekPersonage || !World->UnitPlace(target->Value, target->Unit, at, angle))
      return;
    const TVec4 p{at.x + entry.Position.x - 1, at.y + entry.Position.y, at.z + entry.Position.z, 1};
    const TVec4 clip = Vec4_Transform(p, viewProjection);
    // Dividing by the size of w keeps the signs of x, y and z as they were; a w of 0 has no place
    // on the screen.
    const float w = std::fabs(clip.w);
    if (w == 0) return;
    const float sx = (clip.x / w + 1) / 2;
    // Screen y grows downwards, hence the flip: 0.5 after the division gives 0.25 of the height,
    // while the same x gives 0.75 of the width.
    const float sy = 1 - (clip.y / w + 1) / 2;
    const float sz = (clip.z / w + 1) / 2;
    // Behind the camera or beyond the far plane: not drawn.
    if (!(sz > 0 && sz < 1)) return;
    // The offset is added after projection, so it is in pixels and a text rises equally far at any
    // camera distance.
    World->DrawSprite(entry.Value, int32_t(std::lrint(float(GuiWidth) * sx + entry.Offset.x)),
                      int32_t(std::lrint(float(GuiHeight) * sy + entry.Offset.y)));
  }
}

void TEffectsManager::Update() { Update(Clock_GetTime(false)); }

void TEffectsManager::Update(int32_t now) {
  // Due tasks run in the order they were scheduled, not by start time, so a reset must be
  // scheduled before the move that builds on it. Nothing called from here may add a task, as a
  // growing vector would break this loop.
  for (TEffectTask& task : Tasks)
    if (task.Start <= now) RunTask(task, now);
  if (World) {
    // Read once per frame and after the tasks, for all sprites alike.
    const TMatrix4 viewProjection = World->ViewProjection();
    for (const TEffectEntry& entry : Entries)
      if (entry.InUse) Show(entry, now, viewProjection);
  }
  // Comes last so that a gradual task gets its final step. A task with duration 0 leaves in the
  // pass that ran it; one with start 1000 and duration 2000 stays until 3000.
  std::erase_if(Tasks, [now](const TEffectTask& task) { return task.Start + task.Duration <= now; });
}
