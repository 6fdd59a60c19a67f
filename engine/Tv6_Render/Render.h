#pragma once
// T3D_Render: the engine's one renderer object. It owns the device, the slot tables of every
// renderer resource (meshes, sprites, fonts, scenes, shaders, textures), the deferred creation
// queue, the current shader constant set and the render-state cache.
//
// The class is laid out in sections; each part of the renderer adds its members and operations
// to its own section and defines them in its own file (Device.cpp, Slots.cpp, Texture.cpp,
// Shader.cpp, ShaderConstant.cpp, RenderStates.cpp; meshes, sprites, fonts, passes and scenes
// in theirs).
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Tv6_Render/RenderTypes.h"
#include "engine/Tv6_System/Types.h"
#include "platform/Video/GameWindow.h"
#include "platform/Video/VideoDevice.h"

class T3D_Mesh;
class T3D_Sprite;
class T3D_Font;
class T3D_Scene;
class T3D_RenderPass;
class T3D_Texture;
class T3D_Shader;
struct TParallelizer;

constexpr int32_t Render_TextureSlots = 10001;
constexpr int32_t Render_ShaderSlots = 1001;
constexpr int32_t Render_SceneSlots = 11;
constexpr int32_t Render_Stages = 16;

// Device states of CheckDevice.
enum : uint8_t {
  DEVICE_READY = 0,
  DEVICE_LOST = 1,
  DEVICE_RELEASE = 2,
  DEVICE_RESET = 3,
  DEVICE_RECREATE = 4,
};

// Operation codes reported by D3D_Error.
enum : int32_t {
  OP_UNKNOWN = 0,
  OP_PRESENT = 1,
  OP_GETRENDERTARGET = 2,
  OP_GETDEPTHSTENCILSURFACE = 3,
  OP_GETRENDERTARGETDATA = 4,
  OP_CREATEVERTEXDECLARATION = 5,
  OP_CREATETEXTURE = 6,
  OP_CREATEDEPTHSTENCILSURFACE = 7,
  OP_CREATEOFFSCREENPLAINSURFACE = 8,
  OP_CREATEPIXELSHADER = 9,
  OP_CREATEVERTEXSHADER = 10,
  OP_CREATEVERTEXBUFFER = 11,
  OP_CREATEINDEXBUFFER = 12,
  OP_SETPIXELSHADERCONSTANTF = 13,
  OP_SETVERTEXSHADERCONSTANTF = 14,
  OP_SETVERTEXSHADER = 15,
  OP_SETPIXELSHADER = 16,
  OP_SETVERTEXDECLARATION = 17,
  OP_SETRENDERTARGET = 18,
  OP_SETDEPTHSTENCILSURFACE = 19,
  OP_SETSTREAMSOURCE = 20,
  OP_SETINDICES = 21,
  OP_GETSURFACELEVEL = 22,
  OP_SETAUTOGENFILTERTYPE = 23,
  OP_LOCKRECT = 24,
  OP_UNLOCKRECT = 25,
  OP_UPDATESURFACE = 26,
  OP_VERTEXBUFFER_LOCK = 27,
  OP_VERTEXBUFFER_UNLOCK = 28,
  OP_INDEXBUFFER_LOCK = 29,
  OP_INDEXBUFFER_UNLOCK = 30,
  OP_DRAWINDEXEDPRIMITIVE = 31,
  OP_DRAWINDEXEDPRIMITIVEUP = 32,
};

// ---- Unit-level routines -----------------------------------------------------------------------
// The adapter every later Create and Init uses.
void Render_SetAdapter(int32_t Adapter);
int32_t Render_Adapter();
// The renderer the last Init made current.
T3D_Render* Render_Current();
// True for S_OK and D3DOK_NOAUTOGEN; remembers the result and, on success, clears the failure count.
// The result and the count are the calling thread's own.
bool D3D_Check(TVideoResult Result);
// One failed attempt of an operation: sleeps 5 ms; the eleventh failure in a row writes the error
// line and halts.
void D3D_Error(int32_t Operation);
const char* D3D_OperationName(int32_t Operation);
const char* D3D_ResultName(TVideoResult Result);
TVideoResult D3D_LastResult();
int32_t D3D_FailureCount();
// The capability code of a shader version: 10, 20, 30, 40 (and 11 to 14 for pixel shaders) for the
// exact versions, 0 for any other.
int32_t Render_ShaderVersionCode(int32_t Major, int32_t Minor, bool Pixel);
// How D3D_Error sleeps and halts (replaceable for tests).
extern void (*D3D_SleepProc)(int32_t ms);
extern void (*D3D_HaltProc)();
// Lock 1 guards the deferred queue; lock 2 a whole scene rendering.
std::recursive_mutex& Render_DeferredLock();
std::recursive_mutex& Render_SceneLock();
uint64_t Render_NewInstanceId();

// The guarded-call loop: make the call; while its result fails, report the operation and retry.
#define D3D_GUARD(operation, call)                 \
  do {                                             \
    while (!D3D_Check(call)) D3D_Error(operation); \
  } while (0)

// Steps of device recovery that belong to meshes and passes; their code fills these in once,
// before the program's threads start.
struct T3D_DeviceHooks {
  void (*ReleaseMeshes)(T3D_Render& render) = nullptr;     // buffers of meshes in state 2
  void (*RecreateMeshes)(T3D_Render& render) = nullptr;    // Update with re-creation
  void (*ReleasePassQuads)(T3D_Render& render) = nullptr;  // passes with their own quad
  void (*RecreatePassQuads)(T3D_Render& render) = nullptr;
  void (*UpdateMesh)(T3D_Mesh* mesh, bool recreate) = nullptr;  // deferred jobs of kind 2
};
extern T3D_DeviceHooks Render_DeviceHooks;

// Lines of the editor's "RENDER" log; empty in the game.
extern void (*Render_LogProc)(const std::string& line);

// ---- Slot helpers shared by the growable tables ------------------------------------------------
// The lowest empty slot, or a new one appended.
template <class T>
int32_t Slot_TakeLowest(std::vector<T*>& table) {
  for (size_t i = 0; i < table.size(); ++i)
    if (!table[i]) return int32_t(i);
  table.push_back(nullptr);
  return int32_t(table.size() - 1);
}
// Cuts the table to just past its last occupied slot.
template <class T>
void Slot_Shrink(std::vector<T*>& table) {
  while (!table.empty() && !table.back()) table.pop_back();
}

class T3D_Render {
 public:
  // ======================= Device: creation, checks, recovery (Device.cpp) =======================
  // Create: probes the adapter (display mode, capabilities); every table empty.
  T3D_Render();
  // Done: stops the worker pool and frees what the renderer owns.
  ~T3D_Render();
  T3D_Render(const T3D_Render&) = delete;
  T3D_Render& operator=(const T3D_Render&) = delete;

  // Creates the device on the window (a hidden one of its own when Window is null). False, with a
  // line in the error text, when no device can be made.
  bool Init(TWindowHandle Window, int32_t Width, int32_t Height, bool FullScreen, int32_t PresentInterval,
            int32_t MultiSample, int32_t DepthFormat);
  // The same on an OpenGL context the caller made current (the editor's view): the back buffer
  // is presented into the caller's framebuffer object.
  bool Init_OnCurrentContext(int32_t Width, int32_t Height, uint32_t Framebuffer, int32_t MultiSample,
                             int32_t DepthFormat);
  // A new back buffer of the multisample type (0: none) on the running device; the other device
  // objects stay. False, with the old back buffer kept, when the device refuses it.
  bool SetMultiSample(int32_t MultiSample);
  // Once per frame before drawing: true when the device can draw now.
  bool CheckDevice();
  // Presents the back buffer. A lost device is left to CheckDevice instead of being retried.
  void Present(const TVideoRect* Source, const TVideoRect* Dest);
  // Sets the declaration of a vertex format (1 to 10) when it is not the current one.
  void SetVertexFormat(int32_t Format);

  TVideoDeclaration* Declarations[Render_VertexFormatCount + 1] = {};  // index = vertex format
  int32_t CurrentDeclaration = 0;  // 0 after creation, -1 after a reset: none

  TVideoDevice* Device = nullptr;
  TVideoPresentParams PresentParams;
  TVideoAdapterInfo Adapter;
  T3D_Caps Caps;
  uint8_t DeviceState = DEVICE_READY;
  uint8_t FullScreen = 0;
  TVideoSurface* BackBuffer = nullptr;
  TVideoSurface* DepthStencil = nullptr;
  int32_t DisplayWidth = 0, DisplayHeight = 0;
  int32_t ScreenWidth = 0, ScreenHeight = 0;
  TParallelizer* Workers = nullptr;

  // Statistics.
  int32_t LiveMeshes = 0;
  int32_t LiveTextures = 0;           // a render target's depth surface counts as one more
  std::atomic<int32_t> MeshBytes{0};  // meshes may be freed on any thread
  int32_t TextureBytes = 0;
  int32_t LiveShaders = 0;
  int32_t LiveSprites = 0;

  // Guards the slot tables: loader threads add slots while the main thread draws.
  mutable std::recursive_mutex SlotLock;
  // Unique for the process's life, unlike the address: keys the per-thread texture defaults.
  const uint64_t InstanceId = Render_NewInstanceId();

  // ======================= Meshes (table; operations with the mesh code) =========================
  std::vector<T3D_Mesh*> Meshes;
  int32_t Mesh_Create(int32_t VertexFormat, const std::string& Name, uint8_t KeepData);
  T3D_Mesh* Mesh_Find(const std::string& Name);
  T3D_Mesh* Mesh_Get(int32_t Slot);
  void Mesh_Free(int32_t Slot);
  void Mesh_Load(int32_t Slot, const std::string& FileName, const std::string& MeshName, uint8_t Flag);
  void Mesh_FindNames(const std::string& FileName, TStringArray& Names);
  void Mesh_FindTexture(const std::string& FileName, const std::string& MeshName, TStringArray& Textures);
  void Mesh_FindFirstTexture(const std::string& FileName, const std::string& MeshName, std::string& Texture);

  // ======================= Sprites (table; operations with the sprite code) ======================
  std::vector<T3D_Sprite*> Sprites;
  int32_t Sprite_Create(int32_t Width, int32_t Height, uint8_t Flag);
  T3D_Sprite* Sprite_Get(int32_t Slot);
  void Sprite_Free(int32_t Slot);

  // ======================= Fonts (table; operations with the font code) ==========================
  std::vector<T3D_Font*> Fonts;
  int32_t Font_Load(const std::string& FileName);
  int32_t Font_Clone(int32_t Slot);
  T3D_Font* Font_Get(int32_t Slot);

  // ======================= Scenes, overlay and cursor (with the scene code) ======================
  T3D_Scene* Scenes[Render_SceneSlots] = {};
  int32_t SceneCount = 0;
  int32_t LastScene = -1;
  int32_t Scene_Create(const std::string& Name);
  T3D_Scene* Scene_Find(const std::string& Name);
  T3D_Scene* Scene_Get(int32_t Index);
  void Scene_DrawSprite(int32_t Scene, int32_t Sprite, int32_t X, int32_t Y, int32_t Alpha);
  void Scene_PushClip(int32_t Scene, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom,
                      bool Intersect);
  void Scene_PopClip(int32_t Scene);

  T3D_CursorBinding Cursor;
  void Cursor_Set(int32_t Sprite, const int32_t* X, const int32_t* Y, const uint8_t* Shown);

  // ======================= Shaders (Slots.cpp, Shader.cpp) =======================================
  T3D_Shader* Shaders[Render_ShaderSlots] = {};
  int32_t ShaderCount = 0;  // one past the highest slot used
  // Kind 0 pixel shader, 1 vertex shader.
  int32_t Shader_Load(const std::string& FileName, uint8_t Kind);
  T3D_Shader* Shader_Get(int32_t Slot) const;

  // ======================= Textures (Slots.cpp, Texture.cpp) =====================================
  T3D_Texture* Textures[Render_TextureSlots] = {};
  int32_t TextureCount = 0;  // one past the highest slot ever used
  // Each thread has its own defaults for this renderer (none set: 0, 0), so loader threads that
  // load side by side with different defaults do not change each other's.
  T3D_TextureDefaults Texture_GetDefaults() const;
  int32_t Texture_Load(const std::string& FileName);
  // Kind 0 off-screen, 1 render target, 2 default.
  int32_t Texture_Create(uint8_t Kind, int32_t Width, int32_t Height, int32_t Levels, int32_t Format,
                         int32_t DepthFormat);
  T3D_Texture* Texture_Get(int32_t Slot) const;
  void Texture_GetRenderTargetData(int32_t SourceSlot, int32_t DestSlot);
  // Copies the first texel at (X, Y) of an off-screen texture into Buffer (up to 16 bytes).
  void Texture_GetPixel(int32_t Slot, int32_t X, int32_t Y, void* Buffer);
  void Texture_Flush(int32_t Slot, bool Free);
  void Texture_FlushGroup(int32_t Mask, bool Free);
  void Texture_ReloadGroup(int32_t Mask);
  void Texture_SetDefaults(int32_t Flags, int32_t Group);

  // ======================= Deferred creation (Slots.cpp) =========================================
  uint8_t DeferredFlag = 0;  // read and written under the deferred lock only
  std::vector<T3D_DeferredJob> DeferredQueue;
  void Deferred_Begin();
  void Deferred_Queue(int32_t Kind, int32_t Cost, void* Object);
  // On the device's thread only; elsewhere it does nothing.
  void Deferred_Process(int32_t Budget);
  bool Deferred_IsEmpty();
  void Deferred_End();
  // True when an Update must be queued instead of touching the device: deferred creation is on,
  // or the caller is not the device's thread (device objects are made on that thread only).
  bool Deferred_Required() const;
  // Drops the queued jobs of an object that is about to be freed.
  void Deferred_Forget(void* Object);

  // ======================= Constants and render states (ShaderConstant.cpp, RenderStates.cpp) ====
  std::vector<T3D_Constant> CurrentConstants;
  T3D_StageState Stages[Render_Stages];
  int32_t CurrentVertexShader = -1;
  int32_t CurrentPixelShader = -1;
  T3D_RenderStates AppliedStates;
  int32_t AppliedAlphaMode = 0;
  void Constants_Merge(const T3D_ConstantTemplate& Template, const T3D_ShaderConstant& List,
                       int32_t GroupBits);
  void Constants_Apply(const T3D_ConstantTemplate& Template);
  void States_Apply(const T3D_RenderStates& States);
  // Sets the shaders of two slots when they differ from the current ones.
  void Shaders_Set(int32_t VertexShader, int32_t PixelShader);
  // Binds a texture slot to a stage when it differs from the stage cache (-1: none).
  void Stage_SetTexture(int32_t Stage, int32_t TextureSlot);

  // ======================= Meshes and scenes: freed with the renderer (Meshes.cpp) ===============
  // The renderer's end frees them while the device still lives (their buffers go back to it);
  // Free can run more than once.
  struct TMeshSceneOwner {
    T3D_Render* Render;
    void Free();
    ~TMeshSceneOwner() { Free(); }
  } MeshSceneOwner{this};

  // ======================= Test hooks ===========================================================
  // Drives the device into the lost state (1: lost, 2: lost and resettable) as a real device would.
  void Test_LoseDevice(int32_t State) {
    if (Device) Device->Test_SetLostState(State);
  }

 private:
  bool Start(TVideoResult created, int32_t Width, int32_t Height, bool FullScreen);
  void ForgetDeviceCaches();
  void ReleaseDeviceObjects();
  void RecreateDeviceObjects();
};
