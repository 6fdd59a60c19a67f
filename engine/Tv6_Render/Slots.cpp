// The renderer's slot tables for textures and shaders, sharing by file name, the cursor, the
// overlay's clip stack and the deferred creation queue.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Shader.h"
#include "engine/Tv6_Render/Texture.h"
#include "platform/System/FileSystem.h"

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to uint8_t matters: std::tolower is undefined for negative values, which a signed
  // char gives above 127.
  for (char& c : out) c = char(std::tolower(uint8_t(c)));
  return out;
}

void Log(const std::string& line) {
  if (Render_LogProc) Render_LogProc(line);
}

}  // namespace

// ---- Resources ---------------------------------------------------------------------------------

void Resource_SplitPath(std::string_view path, std::string& name, std::string& folder) {
  // Splits at the last separator of either kind and lowers both parts, so lookups ignore case:
  // "Data/UI/Icon.PNG" gives the name "icon.png" and the folder "data/ui". Separators inside the
  // folder stay as written.
  size_t cut = path.find_last_of("\\/");
  if (cut == std::string_view::npos) {
    name = Lower(path), folder.clear();
  } else {
    name = Lower(path.substr(cut + 1)), folder = Lower(path.substr(0, cut));
  }
}

// The error_code overloads keep a missing file from throwing. It is recorded as size -1 and time
// 0, and State still becomes RESOURCE_READ.
void T3D_UniversalResource::SetFile(std::string_view path) {
  Resource_SplitPath(path, Name, Folder);
  std::error_code error;
  std::filesystem::path native(Platform_NativePath(path));
  auto size = std::filesystem::file_size(native, error);
  // Clamped because a size above INT32_MAX could turn negative in the cast and be mistaken for the
  // -1 of a missing file.
  FileSize = error ? -1 : int32_t(std::min<uintmax_t>(size, INT32_MAX));
  auto time = std::filesystem::last_write_time(native, error);
  FileTime = error ? 0 : int64_t(time.time_since_epoch().count());
  State = RESOURCE_READ;
}

// ---- Shaders -----------------------------------------------------------------------------------

T3D_Shader* T3D_Render::Shader_Get(int32_t Slot) const {
  std::lock_guard<std::recursive_mutex> lock(SlotLock);
  return Slot >= 0 && Slot < Render_ShaderSlots ? Shaders[Slot] : nullptr;
}

// Returns the slot of the shader, shared by all loads of the same name and folder, or -1 when the
// table is full. Kind is not part of the match. The slot is reserved under the lock and the file
// read after it, so a second caller can receive the slot before the first has finished loading.
int32_t T3D_Render::Shader_Load(const std::string& FileName, uint8_t Kind) {
  std::string name, folder;
  Resource_SplitPath(FileName, name, folder);
  T3D_Shader* shader;
  int32_t slot = -1;
  {
    std::lock_guard<std::recursive_mutex> lock(SlotLock);
    // ShaderCount is one past the highest slot ever taken, so the search for a match can end
    // there, while the search for a free slot covers the whole table.
    for (int32_t i = 0; i < ShaderCount; ++i)
      if (Shaders[i] && Shaders[i]->Name == name && Shaders[i]->Folder == folder) return i;
    for (int32_t i = 0; i < Render_ShaderSlots; ++i)
      if (!Shaders[i]) {
        slot = i;
        break;
      }
    if (slot < 0) return -1;  // every slot in use
    shader = new T3D_Shader(this, Kind, true);
    shader->Slot = slot;
    // The name must be set before the lock is released, or another thread loading the same file
    // would not find this entry and would take a second slot.
    shader->Name = name, shader->Folder = folder;
    Shaders[slot] = shader;
    ShaderCount = std::max(ShaderCount, slot + 1);
  }
  Log("Shader_Load(" + FileName + ")");
  shader->Load(FileName);
  shader->Update(false);
  return slot;
}

// ---- Textures ----------------------------------------------------------------------------------

T3D_Texture* T3D_Render::Texture_Get(int32_t Slot) const {
  std::lock_guard<std::recursive_mutex> lock(SlotLock);
  return Slot >= 0 && Slot < TextureCount ? Textures[Slot] : nullptr;
}

namespace {

// The calling thread's texture defaults, per renderer.
std::unordered_map<uint64_t, T3D_TextureDefaults>& ThreadTextureDefaults() {
  // Each thread has its own map, so loader threads can use different defaults without a lock. The
  // key is the instance id and not the address, which a later renderer could get again.
  thread_local std::unordered_map<uint64_t, T3D_TextureDefaults> defaults;
  return defaults;
}

}  // namespace

// Relaxed order is enough because only the uniqueness of the number matters; no other data is
// published with it.
uint64_t Render_NewInstanceId() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Looks up with find and not operator[], so asking does not add an entry. A thread that has set
// nothing gets default-constructed values.
T3D_TextureDefaults T3D_Render::Texture_GetDefaults() const {
  const auto& defaults = ThreadTextureDefaults();
  const auto found = defaults.find(InstanceId);
  return found == defaults.end() ? T3D_TextureDefaults{} : found->second;
}

// Takes effect for later loads and creations on the calling thread only; a loader thread has to
// set its own.
void T3D_Render::Texture_SetDefaults(int32_t Flags, int32_t Group) {
  ThreadTextureDefaults()[InstanceId] = {Flags, Group};
}

// Returns the slot, shared by file name and folder, or -1 when no slot is free. The flags and
// group come from the calling thread's defaults and apply only when the texture is new; a shared
// one keeps those of its first load.
int32_t T3D_Render::Texture_Load(const std::string& FileName) {
  std::string name, folder;
  Resource_SplitPath(FileName, name, folder);
  T3D_Texture* texture;
  int32_t slot = -1;
  {
    // The slot is taken and named under the lock; the file is read outside it, so loader threads
    // do not hold up the drawing thread. A second load of the same file meanwhile gets this slot.
    std::lock_guard<std::recursive_mutex> lock(SlotLock);
    // A file in the current folder is stored with the folder ".", so that made textures (no
    // folder) never match a file.
    if (folder.empty()) folder = ".";
    for (int32_t i = 0; i < TextureCount; ++i)
      if (Textures[i] && Textures[i]->Name == name && Textures[i]->Folder == folder) return i;
    for (int32_t i = 0; i < Render_TextureSlots; ++i)
      if (!Textures[i]) {
        slot = i;
        break;
      }
    if (slot < 0) return -1;
    const T3D_TextureDefaults defaults = Texture_GetDefaults();
    // Flag value 2 turns automatic mip levels off and value 1 keeps the data, so LoadFlags 3 keeps
    // the data without making mips.
    texture = new T3D_Texture(this, !(defaults.LoadFlags & 2), defaults.LoadFlags & 1);
    texture->Slot = slot;
    texture->Group = defaults.Group;
    texture->Name = name, texture->Folder = folder;
    Textures[slot] = texture;
    TextureCount = std::max(TextureCount, slot + 1);
  }
  Log("Texture_Load(" + FileName + ")");
  texture->LoadFile(FileName);
  // A file in the current folder still counts as file-backed.
  if (texture->Folder.empty()) texture->Folder = ".";
  texture->Update(false);
  return slot;
}

// Makes a texture without a file and returns its slot, or -1 when the table is full. The name is
// built from kind and slot, as in "RENDERTARGET_7", which makes it unique while the slot is held.
int32_t T3D_Render::Texture_Create(uint8_t Kind, int32_t Width, int32_t Height, int32_t Levels,
                                   int32_t Format, int32_t DepthFormat) {
  T3D_Texture* texture;
  int32_t slot = -1;
  {
    std::lock_guard<std::recursive_mutex> lock(SlotLock);
    for (int32_t i = 0; i < Render_TextureSlots; ++i)
      if (!Textures[i]) {
        slot = i;
        break;
      }
    if (slot < 0) return -1;
    const T3D_TextureDefaults defaults = Texture_GetDefaults();
    bool keep = false, autoMips = false;
    // Only plain textures heed the load flags. With LoadFlags 0, Levels 1 asks for automatic mips,
    // while Levels 4 does not, since the caller has fixed the number.
    if (Kind == TEXTURE_DEFAULT) {
      keep = defaults.LoadFlags & 1;
      autoMips = Levels < 2 && !(defaults.LoadFlags & 2);
    }
    texture = new T3D_Texture(this, autoMips, keep);
    texture->Slot = slot;
    texture->Group = defaults.Group;
    const char* prefix = Kind == TEXTURE_OFFSCREEN      ? "OFFSCREEN_"
                         : Kind == TEXTURE_RENDERTARGET ? "RENDERTARGET_"
                                                        : "DEFAULT_";
    texture->Setup(prefix + std::to_string(slot), Kind, Width, Height, Levels, Format, DepthFormat);
    Textures[slot] = texture;
    TextureCount = std::max(TextureCount, slot + 1);
  }
  Log("Texture_Create(" + texture->Name + "," + std::to_string(Width) + "," + std::to_string(Height) + ")");
  texture->Update(false);
  return slot;
}

// Copies a render target into the off-screen surface that Texture_GetPixel locks, so it has to
// come first when pixels of a render target are to be read. Without a device or either surface
// nothing is copied.
void T3D_Render::Texture_GetRenderTargetData(int32_t SourceSlot, int32_t DestSlot) {
  T3D_Texture* source = Texture_Get(SourceSlot);
  T3D_Texture* dest = Texture_Get(DestSlot);
  if (!Device || !source || !dest || !source->Surface || !dest->OffScreenSurface) return;
  D3D_GUARD(OP_GETRENDERTARGETDATA, Device->GetRenderTargetData(source->Surface, dest->OffScreenSurface));
}

// Writes one pixel in the surface's own format, so Buffer must hold BitsPerPixel / 8 bytes, 4 for
// a 32-bit format. On every early return Buffer stays untouched, and the caller gets no other sign
// of it.
void T3D_Render::Texture_GetPixel(int32_t Slot, int32_t X, int32_t Y, void* Buffer) {
  T3D_Texture* t = Texture_Get(Slot);
  if (!Device || !t || !t->OffScreen || !t->OffScreenSurface) return;
  int32_t f = t->Format;
  if (f == 70 || f == 71 || f == 75 || f == 80 || Video_IsCompressed(f)) return;
  int32_t bytes = T3D_Texture::BitsPerPixel(f) / 8;
  // Positions outside the surface read nothing.
  if (bytes == 0 || X < 0 || Y < 0 || X >= t->AllocWidth || Y >= t->AllocHeight) return;
  TVideoLockedRect locked{};
  // Right and bottom are exclusive, so X = 5 locks only the column from 5 to 6, and locked.bits
  // points straight at the wanted pixel.
  TVideoRect rect{X, Y, X + 1, Y + 1};
  while (!D3D_Check(Device->LockRect(t->OffScreenSurface, &locked, &rect, D3DLOCK_READONLY)))
    D3D_Error(OP_LOCKRECT);
  std::memcpy(Buffer, locked.bits, size_t(bytes));
  D3D_GUARD(OP_UNLOCKRECT, Device->UnlockRect(t->OffScreenSurface));
}

// Without Free the texture gives up its resources but keeps its slot and can be updated again.
// With Free the slot is emptied under the lock before the object is deleted, so Texture_Get can no
// longer hand it out; pointers obtained earlier become invalid.
void T3D_Render::Texture_Flush(int32_t Slot, bool Free) {
  T3D_Texture* t;
  {
    std::lock_guard<std::recursive_mutex> lock(SlotLock);
    if (Slot < 0 || Slot >= TextureCount || !Textures[Slot]) return;
    t = Textures[Slot];
    Log("Texture_Flush(" + t->Name + ")");
    t->Release(Free);
    if (!Free) return;
    Textures[Slot] = nullptr;
  }
  Deferred_Forget(t);  // a job still queued for the texture must not outlive it
  delete t;
}

// Group and Mask are bit sets: group 4 matches mask 6, and group 0 matches none. Texture_Flush
// takes SlotLock again, which works only because the mutex is recursive.
void T3D_Render::Texture_FlushGroup(int32_t Mask, bool Free) {
  std::lock_guard<std::recursive_mutex> lock(SlotLock);
  for (int32_t i = 0; i < TextureCount; ++i)
    if (Textures[i] && (Textures[i]->Group & Mask)) Texture_Flush(i, Free);
}

void T3D_Render::Texture_ReloadGroup(int32_t Mask) {
  std::lock_guard<std::recursive_mutex> lock(SlotLock);
  for (int32_t i = 0; i < TextureCount; ++i)
    if (Textures[i] && (Textures[i]->Group & Mask)) Textures[i]->Update(false);
}

// ---- Cursor and overlay ------------------------------------------------------------------------

void T3D_Render::Cursor_Set(int32_t Sprite, const int32_t* X, const int32_t* Y, const uint8_t* Shown) {
  // Only addresses are stored, so the variables behind them must outlive their use by the cursor.
  // A null argument keeps the address set before.
  Cursor.Sprite = Sprite;
  if (X) Cursor.X = X;
  if (Y) Cursor.Y = Y;
  if (Shown) Cursor.Shown = Shown;
}

void T3D_Overlay::DrawSprite(int32_t Sprite, int32_t X, int32_t Y, int32_t Alpha) {
  // The leading 1 marks a sprite and 0 a clip rectangle. Both go into one list because a clip
  // applies by its place among the sprites.
  Items.push_back({1, Sprite, X, Y, Alpha});
}

// Intersect cuts the new rectangle down to the one on top: (50, 50, 200, 80) inside (0, 0, 100,
// 100) becomes (50, 50, 100, 80). The cut result is what gets stacked, so deeper levels need to
// look only at the top. Rectangles that do not overlap give Left > Right or Top > Bottom, stored
// as they are.
void T3D_Overlay::PushClip(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom, bool Intersect) {
  if (Intersect && ClipDepth > 0) {
    const T3D_ClipRect& top = ClipStack[size_t(ClipDepth - 1)];
    Left = std::max(Left, top.Left), Top = std::max(Top, top.Top);
    Right = std::min(Right, top.Right), Bottom = std::min(Bottom, top.Bottom);
  }
  Items.push_back({0, Left, Top, Right, Bottom});
  // ClipDepth is the real depth; the vector is not shrunk by PopClip, so it grows only when a new
  // depth is reached.
  if (ClipStack.size() < size_t(ClipDepth + 1)) ClipStack.resize(size_t(ClipDepth + 1));
  ClipStack[size_t(ClipDepth)] = {Left, Top, Right, Bottom};
  ++ClipDepth;
}

// Items has no undo, so leaving a clip means queueing the enclosing rectangle again. When none is
// left, four times -1 is queued instead, also for a pop on an empty stack.
void T3D_Overlay::PopClip() {
  if (ClipDepth > 0) --ClipDepth;
  if (ClipDepth > 0) {
    const T3D_ClipRect& top = ClipStack[size_t(ClipDepth - 1)];
    Items.push_back({0, top.Left, top.Top, top.Right, top.Bottom});
  } else {
    Items.push_back({0, -1, -1, -1, -1});
  }
}

// ---- Deferred creation -------------------------------------------------------------------------

void T3D_Render::Deferred_Begin() {
  std::lock_guard<std::recursive_mutex> lock(Render_DeferredLock());
  // A flag and not a counter: after nested calls the first Deferred_End already ends the deferral.
  DeferredFlag = 1;
}

void T3D_Render::Deferred_End() {
  std::lock_guard<std::recursive_mutex> lock(Render_DeferredLock());
  DeferredFlag = 0;
}

// The queue does not own Object, so whoever deletes it must call Deferred_Forget first, as
// Texture_Flush does. Duplicates are not filtered out.
void T3D_Render::Deferred_Queue(int32_t Kind, int32_t Cost, void* Object) {
  std::lock_guard<std::recursive_mutex> lock(Render_DeferredLock());
  DeferredQueue.push_back({Kind, Object, Cost, 0});
}

void T3D_Render::Deferred_Forget(void* Object) {
  std::lock_guard<std::recursive_mutex> lock(Render_DeferredLock());
  DeferredQueue.erase(std::remove_if(DeferredQueue.begin(), DeferredQueue.end(),
                                     [Object](const T3D_DeferredJob& j) { return j.Object == Object; }),
                      DeferredQueue.end());
}

// Work off the device thread must be queued whatever the flag says.
bool T3D_Render::Deferred_Required() const {
  if (Device && !Device->OnDeviceThread()) return true;
  // Deferred_Process turns the flag off while it runs: read it under the lock.
  std::lock_guard<std::recursive_mutex> lock(Render_DeferredLock());
  return DeferredFlag != 0;
}

bool T3D_Render::Deferred_IsEmpty() {
  std::lock_guard<std::recursive_mutex> lock(Render_DeferredLock());
  return DeferredQueue.empty();
}

// Runs jobs in queue order until their cost reaches Budget. With Budget 10 and costs 4, 5, 3, 2
// the sum goes 4, 9, 12, so three jobs run and the last waits. The test comes after the job, so at
// least one runs even with Budget 0.
void T3D_Render::Deferred_Process(int32_t Budget) {
  // Elsewhere every Update would only queue itself again.
  if (Device && !Device->OnDeviceThread()) return;
  std::lock_guard<std::recursive_mutex> lock(Render_DeferredLock());
  uint8_t saved = DeferredFlag;
  // With the flag left on, Update would queue the object again instead of making it, and adding to
  // DeferredQueue would break the loop running over it.
  DeferredFlag = 0;
  int64_t spent = 0;
  for (T3D_DeferredJob& job : DeferredQueue) {
    switch (job.Kind) {
      case DEFERRED_TEXTURE:
        static_cast<T3D_Texture*>(job.Object)->Update(false);
        break;
      case DEFERRED_SHADER:
        static_cast<T3D_Shader*>(job.Object)->Update(false);
        break;
      case DEFERRED_MESH:
        if (Render_DeviceHooks.UpdateMesh)
          Render_DeviceHooks.UpdateMesh(static_cast<T3D_Mesh*>(job.Object), false);
        break;
      default:
        break;
    }
    // Jobs are only marked here and erased after the loop, since erasing would invalidate its
    // iterators. A job of unknown kind is marked too and so leaves the queue.
    job.Done = 1;
    spent += job.Cost;
    if (spent >= Budget) break;
  }
  DeferredFlag = saved;
  DeferredQueue.erase(std::remove_if(DeferredQueue.begin(), DeferredQueue.end(),
                                     [](const T3D_DeferredJob& j) { return j.Done != 0; }),
                      DeferredQueue.end());
}
