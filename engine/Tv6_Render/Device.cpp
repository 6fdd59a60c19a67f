// The renderer's birth and death, its device checks and the recovery of a lost device.
#include <chrono>
#include <thread>

#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/ImageReaders.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Shader.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_Render/Texture.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Parallelizer.h"

namespace {

// Index passed to Video_ProbeAdapter by the constructor and to TVideoDevice::Create by Init.
// Changing it between the two calls would probe one adapter and open another, so Render_SetAdapter
// belongs before the renderer is built.
int32_t AdapterNumber = 0;
// Set at the end of a successful Start and cleared by the destructor of the renderer it points to;
// null until a device exists. It does not own the renderer.
T3D_Render* CurrentRender = nullptr;
// Each thread's own: a failure on one thread must not count against the calls of another.
thread_local TVideoResult LastResult = D3D_OK;
// Failures in a row: D3D_Error raises it, a successful D3D_Check puts it back to zero.
thread_local int32_t FailureCount = 0;

// The ten vertex declarations, offsets in bytes, all in stream 0.
struct TDeclarationTable {
  // One of the MESH_ codes; Start uses it as the index into Declarations, so the order of the
  // table's rows does not matter.
  int32_t format;
  std::vector<TVideoVertexElement> elements;
};

// Each offset is the sum of the sizes before it and has to match the vertex data in the buffers.
// For MESH_SKINNED the position takes 12 bytes, then seven elements of 4 bytes each follow at 12,
// 16, 20, 24, 28, 32 and 36, so a vertex is 40 bytes. Its blend indices are UBYTE4, read as whole
// numbers from 0 to 255, while the weights are UBYTE4N and arrive scaled to 0..1.
const TDeclarationTable DeclarationTable[] = {
    {MESH_GRID,
     {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION}, {12, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR}}},
    {MESH_TEXTURED,
     {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION},
      {12, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_NORMAL},
      {16, D3DDECLTYPE_SHORT2N, D3DDECLUSAGE_TEXCOORD},
      {20, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR}}},
    {MESH_NORMALMAPPED,
     {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION},
      {12, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_NORMAL},
      {16, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_TANGENT},
      {20, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_BINORMAL},
      {24, D3DDECLTYPE_SHORT2N, D3DDECLUSAGE_TEXCOORD},
      {28, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR}}},
    {MESH_SKINNED,
     {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION},
      {12, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_NORMAL},
      {16, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_TANGENT},
      {20, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_BINORMAL},
      {24, D3DDECLTYPE_SHORT2N, D3DDECLUSAGE_TEXCOORD},
      {28, D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES},
      {32, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_BLENDWEIGHT},
      {36, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR}}},
    {MESH_LANDSKAPE,
     {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION},
      {12, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_NORMAL},
      {16, D3DDECLTYPE_SHORT4N, D3DDECLUSAGE_BINORMAL},
      {24, D3DDECLTYPE_SHORT4N, D3DDECLUSAGE_TEXCOORD},
      {32, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_TANGENT},
      {36, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_BLENDWEIGHT}}},
    {MESH_SPRITE,
     {{0, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT},
      {16, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD},
      {24, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR}}},
    {MESH_WATER,
     {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION},
      {12, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD},
      {20, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_TANGENT}}},
    {MESH_TREECOMA,
     {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION},
      {12, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_NORMAL},
      {16, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_BINORMAL},
      {20, D3DDECLTYPE_SHORT4N, D3DDECLUSAGE_TEXCOORD},
      {28, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR}}},
    {MESH_GRASS,
     {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION},
      {12, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_NORMAL},
      {16, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_BINORMAL},
      {20, D3DDECLTYPE_SHORT2N, D3DDECLUSAGE_TEXCOORD},
      {24, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR}}},
    {MESH_PARTICLE,
     {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION},
      {12, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_NORMAL},
      {16, D3DDECLTYPE_SHORT4N, D3DDECLUSAGE_TEXCOORD},
      {24, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR}}},
};

// Shares its index with TargetFormatNames and Caps.RenderTargetFormats; a format added or moved
// here has to be added or moved there too.
const int32_t TargetFormats[8] = {D3DFMT_G16R16,  D3DFMT_A16B16G16R16,  D3DFMT_R16F,
                                  D3DFMT_G16R16F, D3DFMT_A16B16G16R16F, D3DFMT_R32F,
                                  D3DFMT_G32R32F, D3DFMT_A32B32G32R32F};
const char* const TargetFormatNames[8] = {"G16R16",        "A16B16G16R16", "R16F",    "G16R16F",
                                          "A16B16G16R16F", "R32F",         "G32R32F", "A32B32G32R32F"};

void Log(const std::string& line) {
  if (Render_LogProc) Render_LogProc(line);
}

}  // namespace

// Replaceable, as is the halt below: the retry and recovery code waits only through this pointer.
void (*D3D_SleepProc)(int32_t ms) = [](int32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
};
// A replacement may return. D3D_Error then returns as well with its count at zero, and a retrying
// caller such as Present goes on trying.
void (*D3D_HaltProc)() = [] { Engine_Halt(1); };
// More than an output: while it is set, the constructor and Init use adapter 0 instead of
// AdapterNumber. It therefore has to be set before the renderer is constructed.
void (*Render_LogProc)(const std::string& line) = nullptr;
T3D_DeviceHooks Render_DeviceHooks;

// The static is made on the first call, so the lock can be used from other files' static
// initializers too. Being recursive, it can be taken again by the thread that already holds it.
std::recursive_mutex& Render_DeferredLock() {
  static std::recursive_mutex lock;
  return lock;
}

std::recursive_mutex& Render_SceneLock() {
  static std::recursive_mutex lock;
  return lock;
}

void Render_SetAdapter(int32_t Adapter) { AdapterNumber = Adapter; }
int32_t Render_Adapter() { return AdapterNumber; }
T3D_Render* Render_Current() { return CurrentRender; }
TVideoResult D3D_LastResult() { return LastResult; }
int32_t D3D_FailureCount() { return FailureCount; }

// Stores the result even when it is a failure, because D3D_Error names LastResult in its line;
// call this first, then D3D_Error. D3DOK_NOAUTOGEN counts as success: the texture was made, only
// without generated mipmaps.
bool D3D_Check(TVideoResult Result) {
  LastResult = Result;
  bool ok = Result == D3D_OK || Result == D3DOK_NOAUTOGEN;
  if (ok) FailureCount = 0;
  return ok;
}

// Indexed directly by the operation code, with 1 giving D3D.Present. A name inserted in the middle
// shifts all later ones, so the list and the OP_ codes must change together.
const char* D3D_OperationName(int32_t Operation) {
  static const char* const names[] = {"Unknown",
                                      "D3D.Present",
                                      "D3D.GetRenderTarget",
                                      "D3D.GetDepthStencilSurface",
                                      "D3D.GetRenderTargetData",
                                      "D3D.CreateVertexDeclaration",
                                      "D3D.CreateTexture",
                                      "D3D.CreateDepthStencilSurface",
                                      "D3D.CreateOffscreenPlainSurface",
                                      "D3D.CreatePixelShader",
                                      "D3D.CreateVertexShader",
                                      "D3D.CreateVertexBuffer",
                                      "D3D.CreateIndexBuffer",
                                      "D3D.SetPixelShaderConstantF",
                                      "D3D.SetVertexShaderConstantF",
                                      "D3D.SetVertexShader",
                                      "D3D.SetPixelShader",
                                      "D3D.SetVertexDeclaration",
                                      "D3D.SetRenderTarget",
                                      "D3D.SetDepthStencilSurface",
                                      "D3D.SetStreamSource",
                                      "D3D.SetIndices",
                                      "Texture.GetSurfaceLevel",
                                      "Texture.SetAutoGenFilterType",
                                      "Texture.LockRect",
                                      "Texture.UnlockRect",
                                      "D3D.UpdateSurface",
                                      "VertexBuffer.Lock",
                                      "VertexBuffer.Unlock",
                                      "IndexBuffer.Lock",
                                      "IndexBuffer.Unlock",
                                      "D3D.DrawIndexedPrimitive",
                                      "D3D.DrawIndexedPrimitiveUP"};
  // The limit comes from the array's own size, so a name appended at the end is accepted without
  // another edit.
  if (Operation < 0 || Operation >= int32_t(sizeof(names) / sizeof(names[0]))) return "Unknown";
  return names[Operation];
}

// Linear search, used only for messages. D3D_OK is not in the table, so it too comes out as
// D3DERR_UNKNOWN.
const char* D3D_ResultName(TVideoResult Result) {
  struct TName {
    TVideoResult result;
    const char* name;
  };
  static const TName names[] = {
      {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
      {D3DERR_WASSTILLDRAWING, "D3DERR_WASSTILLDRAWING"},
      {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT"},
      {D3DERR_UNSUPPORTEDCOLOROPERATION, "D3DERR_UNSUPPORTEDCOLOROPERATION"},
      {D3DERR_UNSUPPORTEDCOLORARG, "D3DERR_UNSUPPORTEDCOLORARG"},
      {D3DERR_UNSUPPORTEDALPHAOPERATION, "D3DERR_UNSUPPORTEDALPHAOPERATION"},
      {D3DERR_UNSUPPORTEDALPHAARG, "D3DERR_UNSUPPORTEDALPHAARG"},
      {D3DERR_TOOMANYOPERATIONS, "D3DERR_TOOMANYOPERATIONS"},
      {D3DERR_CONFLICTINGTEXTUREFILTER, "D3DERR_CONFLICTINGTEXTUREFILTER"},
      {D3DERR_UNSUPPORTEDFACTORVALUE, "D3DERR_UNSUPPORTEDFACTORVALUE"},
      {D3DERR_CONFLICTINGRENDERSTATE, "D3DERR_CONFLICTINGRENDERSTATE"},
      {D3DERR_UNSUPPORTEDTEXTUREFILTER, "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
      {D3DERR_CONFLICTINGTEXTUREPALETTE, "D3DERR_CONFLICTINGTEXTUREPALETTE"},
      {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR"},
      {D3DERR_NOTFOUND, "D3DERR_NOTFOUND"},
      {D3DERR_MOREDATA, "D3DERR_MOREDATA"},
      {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
      {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
      {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
      {D3DERR_INVALIDDEVICE, "D3DERR_INVALIDDEVICE"},
      {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
      {D3DERR_DRIVERINVALIDCALL, "D3DERR_DRIVERINVALIDCALL"},
  };
  for (const TName& n : names)
    if (n.result == Result) return n.name;
  return "D3DERR_UNKNOWN";
}

// One step of a retry loop: wait 5 ms, count the failure and return so that the caller can try
// again. The count is shared by all operations of the thread, and any success in between starts it
// afresh.
void D3D_Error(int32_t Operation) {
  D3D_SleepProc(5);
  ++FailureCount;
  // Ten failures in a row are tolerated; the eleventh, after about 55 ms of waiting, writes the
  // error line and halts.
  if (FailureCount > 10) {
    Engine_AppendErrorLine(std::string(D3D_OperationName(Operation)) + ": " + D3D_ResultName(LastResult) +
                           " -> DIRECT3D ERROR!");
    FailureCount = 0;
    D3D_HaltProc();
  }
}

// Packs a shader version into one ordered number: 2.0 gives 20 and 3.0 gives 30. Minor versions
// are kept only for pixel shaders 1.1 to 1.4, so pixel 1.4 gives 14 while vertex 1.1 gives 0. Any
// other pair, such as 5.0, also gives 0, which compares below every real version.
int32_t Render_ShaderVersionCode(int32_t Major, int32_t Minor, bool Pixel) {
  if (Minor == 0 && Major >= 1 && Major <= 4) return Major * 10;
  if (Pixel && Major == 1 && Minor >= 1 && Minor <= 4) return 10 + Minor;
  return 0;
}

// ---- Create and Done ---------------------------------------------------------------------------

namespace {

// Goes from 16 samples downwards and stops at the first type the adapter accepts, so the result is
// the highest one. When none is accepted, caps stays as it was; Start relies on that to recognise
// a probe that found nothing.
void DeepestMultiSample(const TVideoAdapterInfo& adapter, T3D_Caps& caps) {
  for (int32_t type = 16; type >= 1; --type) {
    uint32_t quality = 0;
    if (Video_CheckMultiSampleType(adapter, type, true, &quality)) {
      caps.MultiSampleType = type, caps.MultiSampleQuality = int32_t(quality);
      break;
    }
  }
}

}  // namespace

// Only probes the adapter and fills Caps; no device exists until Init or Init_OnCurrentContext
// succeeds. Until then the screen size is that of the display.
T3D_Render::T3D_Render() {
  // The editor's build probes adapter 0 whatever the setting; its log hook marks that build.
  int32_t adapter = Render_LogProc ? 0 : AdapterNumber;
  Video_ProbeAdapter(adapter, Adapter);
  DisplayWidth = ScreenWidth = Adapter.displayWidth;
  DisplayHeight = ScreenHeight = Adapter.displayHeight;
  // A size of zero means the probe could not tell, and the image readers keep the limit they had.
  if (Adapter.maxTextureSize > 0) Image_MaxDimension = Adapter.maxTextureSize;
  Caps.VertexShaderVersion =
      Render_ShaderVersionCode(Adapter.vertexShaderMajor, Adapter.vertexShaderMinor, false);
  Caps.PixelShaderVersion =
      Render_ShaderVersionCode(Adapter.pixelShaderMajor, Adapter.pixelShaderMinor, true);
  Caps.MaxAnisotropy = Adapter.maxAnisotropy;
  DeepestMultiSample(Adapter, Caps);
  for (int i = 0; i < 8; ++i)
    Caps.RenderTargetFormats[i] =
        Video_CheckDeviceFormat(Adapter, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, TargetFormats[i]);
  const int32_t compressed[3] = {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5};
  for (int i = 0; i < 3; ++i)
    Caps.CompressedFormats[i] = Video_CheckDeviceFormat(Adapter, 0, D3DRTYPE_TEXTURE, compressed[i]);
  // Alpha to coverage has no capability flag in Direct3D 9; support is found by asking whether a
  // special format code is accepted for a surface.
  Caps.AlphaToCoverage[0] = Video_CheckDeviceFormat(Adapter, 0, D3DRTYPE_SURFACE, Video_CodeATOC);
  Caps.AlphaToCoverage[1] = Video_CheckDeviceFormat(Adapter, 0, D3DRTYPE_SURFACE, Video_CodeA2M1);
  if (Render_LogProc) {
    Log("Render.Create");
    Log("  Shaders supported:");
    for (int v = 10; v <= 40; v += 10)
      if (Caps.VertexShaderVersion >= v) Log("   + Vertex " + std::to_string(v / 10) + ".0");
    for (int v = 10; v <= 40; v += 10)
      if (Caps.PixelShaderVersion >= v) Log("   + Pixel " + std::to_string(v / 10) + ".0");
    Log("  Max anisotropy: " + std::to_string(Caps.MaxAnisotropy));
    Log("  Max multisample samples: " + std::to_string(Caps.MultiSampleType));
    Log("  Max multisample quality: " + std::to_string(Caps.MultiSampleQuality));
    Log("  Supported render-target formats:");
    for (int i = 0; i < 8; ++i)
      if (Caps.RenderTargetFormats[i]) Log(std::string("   + ") + TargetFormatNames[i]);
    Log("  Supported compressed texture formats:");
    // The index maps to the format's number: 0 gives DXT1, 1 gives DXT3 and 2 gives DXT5.
    for (int i = 0; i < 3; ++i)
      if (Caps.CompressedFormats[i]) Log("   + DXT" + std::to_string(i == 0 ? 1 : i * 2 + 1));
    Log("  Supported alpha-test filtering:");
    if (Caps.AlphaToCoverage[0]) Log("   + ATOC");
    if (Caps.AlphaToCoverage[1]) Log("   + A2M1");
  }
}

T3D_Render::~T3D_Render() {
  // The workers are finished and deleted before any resource is freed.
  if (Workers) {
    Workers->Done();
    delete Workers;
    Workers = nullptr;
  }
  // Everything holding device objects goes while the device still lives: scenes (their passes'
  // quads), meshes, sprites and fonts first, then the textures and shaders they refer to.
  MeshSceneOwner.Free();
  Render_FreeSprites(*this);
  Render_FreeFonts(*this);
  // Slots can be empty, hence the null test. Clearing each pointer at once keeps later steps of
  // the destructor from reaching a deleted texture.
  for (T3D_Texture*& t : Textures) {
    if (!t) continue;
    t->Release(true);
    delete t;
    t = nullptr;
  }
  for (T3D_Shader*& s : Shaders) {
    if (!s) continue;
    s->Release(true);
    delete s;
    s = nullptr;
  }
  // Null when no Init succeeded. The declarations are released through the device, so they have to
  // go before it is deleted.
  if (Device) {
    for (TVideoDeclaration*& d : Declarations) {
      Device->Release(d);
      d = nullptr;
    }
    delete Device;
    Device = nullptr;
  }
  // Another renderer may have become the current one since; its registration must survive this
  // one's end.
  if (CurrentRender == this) CurrentRender = nullptr;
}

// Fills the present parameters, then takes one of two ways: a live device is reset with them,
// otherwise a new one is created and Start completes it. Returns false when the device could not
// be made or is not ready yet.
bool T3D_Render::Init(TWindowHandle Window, int32_t Width, int32_t Height, bool FullScreen_,
                      int32_t PresentInterval, int32_t MultiSample, int32_t DepthFormat) {
  TVideoPresentParams p;
  p.backBufferWidth = Width, p.backBufferHeight = Height;
  // In a window, D3DFMT_UNKNOWN makes the back buffer take the display's current format; full
  // screen has to name one.
  p.backBufferFormat = FullScreen_ ? D3DFMT_A8R8G8B8 : D3DFMT_UNKNOWN;
  p.backBufferCount = 1;
  p.multiSampleType = MultiSample, p.multiSampleQuality = 0;
  p.swapEffect = (FullScreen_ && MultiSample == 0) ? 2 : 1;
  p.deviceWindow = Window;
  p.windowed = !FullScreen_;
  p.enableAutoDepthStencil = true, p.autoDepthStencilFormat = DepthFormat;
  p.flags = 0, p.refreshRate = 0;
  p.presentationInterval = PresentInterval;
  // Kept before the device is touched, because CheckDevice passes this member to Reset.
  PresentParams = p;
  Log("Render.Init(" + std::to_string(Width) + "," + std::to_string(Height) + ")");
  if (Device) {
    // Init again on a live device takes the new present parameters through the reset a lost
    // device goes through, keeping every resource, instead of dropping the old device.
    DeviceState = DEVICE_RELEASE;
    // Starting at DEVICE_RELEASE skips the test for a lost device and runs release, reset and
    // recreate in one call. If the reset fails, the state stays at DEVICE_RESET and the old screen
    // size is kept; a later CheckDevice tries the new parameters again.
    const bool ready = CheckDevice();
    if (ready) ScreenWidth = Width, ScreenHeight = Height, FullScreen = FullScreen_ ? 1 : 0;
    return ready;
  }
  // The constructor's choice repeated, so that Caps describes the adapter the device is opened on.
  int32_t adapter = Render_LogProc ? 0 : AdapterNumber;
  TVideoResult r = TVideoDevice::Create(adapter, Window, p, &Device);
  return Start(r, Width, Height, FullScreen_);
}

// Builds the device on the context that is already current instead of on a window. Fields not set
// here, such as the window and the presentation interval, keep the initial values of
// TVideoPresentParams; Start then finishes as it does for Init.
bool T3D_Render::Init_OnCurrentContext(int32_t Width, int32_t Height, uint32_t Framebuffer,
                                       int32_t MultiSample, int32_t DepthFormat) {
  TVideoPresentParams p;
  p.backBufferWidth = Width, p.backBufferHeight = Height;
  p.multiSampleType = MultiSample;
  p.windowed = true;
  p.enableAutoDepthStencil = true, p.autoDepthStencilFormat = DepthFormat;
  PresentParams = p;
  Log("Render.Init(" + std::to_string(Width) + "," + std::to_string(Height) + ")");
  TVideoResult r = TVideoDevice::CreateOnCurrentContext(p, Framebuffer, &Device);
  return Start(r, Width, Height, false);
}

// The second half of both Init functions: takes the creation result, fetches the surfaces, makes
// the declarations and registers the renderer. On failure it leaves Device null, so Init can be
// called again and will create rather than reset.
bool T3D_Render::Start(TVideoResult r, int32_t Width, int32_t Height, bool FullScreen_) {
  if (r != D3D_OK || !Device) {
    delete Device;
    Device = nullptr;
    Engine_AppendError("T3D_Render.Init", std::to_string(Width) + "," + std::to_string(Height),
                       D3D_ResultName(r));
    return false;
  }
  // The device's own description replaces the probed one, so the limits taken from Adapter are
  // applied again below.
  Adapter = Device->Info();
  // A probe without a context of its own (an offscreen video driver) found no multisample type;
  // the device's context knows them.
  if (Caps.MultiSampleType == 0) DeepestMultiSample(Adapter, Caps);
  if (Adapter.maxTextureSize > 0) Image_MaxDimension = Adapter.maxTextureSize;
  D3D_GUARD(OP_GETRENDERTARGET, Device->GetRenderTarget(0, &BackBuffer));
  D3D_GUARD(OP_GETDEPTHSTENCILSURFACE, Device->GetDepthStencilSurface(&DepthStencil));
  Device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  Device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  // Stored by format code, the same index SetVertexFormat uses. Declarations are not released for
  // a reset; they live until the destructor.
  for (const TDeclarationTable& d : DeclarationTable)
    D3D_GUARD(OP_CREATEVERTEXDECLARATION,
              Device->CreateVertexDeclaration(d.elements.data(), int32_t(d.elements.size()),
                                              &Declarations[d.format]));
  FullScreen = FullScreen_ ? 1 : 0;
  ScreenWidth = Width, ScreenHeight = Height;
  // Registered only now, so Render_Current never returns this renderer before its surfaces and
  // declarations were requested.
  CurrentRender = this;
  // Made once and kept until the destructor, however often a device is started.
  if (!Workers) {
    Workers = new TParallelizer();
    Workers->Init(2);
  }
  return true;
}

// Changes the sample count on a live device by a direct Reset, without the release and recreate
// steps of CheckDevice. Returns true without a reset when the count is already in use, and false
// when the device is not ready or refuses the count.
bool T3D_Render::SetMultiSample(int32_t MultiSample) {
  if (!Device || DeviceState != DEVICE_READY) return false;
  if (MultiSample == PresentParams.multiSampleType) return true;
  TVideoPresentParams p = PresentParams;
  p.multiSampleType = MultiSample, p.multiSampleQuality = 0;
  // Tried on a copy: PresentParams changes only after success, so a refused count never reaches
  // the resets of CheckDevice, and the old values are there to restore the device with.
  const bool made = Device->Reset(p) == D3D_OK;
  if (made)
    PresentParams = p;
  else
    Device->Reset(PresentParams);
  // Needed after a refusal as well, since a Reset was attempted in either case and the surface
  // pointers held from before may no longer be valid.
  D3D_GUARD(OP_GETRENDERTARGET, Device->GetRenderTarget(0, &BackBuffer));
  D3D_GUARD(OP_GETDEPTHSTENCILSURFACE, Device->GetDepthStencilSurface(&DepthStencil));
  // The reset put the device's states back to their defaults; alpha to coverage is not among
  // them and the forgotten alpha mode would no longer switch it off.
  Device->SetRenderState(D3DRS_ADAPTIVETESS_Y, 0);
  Device->SetRenderState(D3DRS_POINTSIZE, Video_CodeA2M0);
  ForgetDeviceCaches();
  return made;
}

// Skips the device call when the format is already set. A code outside 1..Render_VertexFormatCount
// is ignored and the previous declaration stays in force. After ForgetDeviceCaches the current
// value is -1, which equals no valid format, so the next call always reaches the device.
void T3D_Render::SetVertexFormat(int32_t Format) {
  if (!Device || Format < 1 || Format > Render_VertexFormatCount || Format == CurrentDeclaration) return;
  D3D_GUARD(OP_SETVERTEXDECLARATION, Device->SetVertexDeclaration(Declarations[Format]));
  CurrentDeclaration = Format;
}

// Repeats until the frame is shown, the device turns out lost, or D3D_Error halts after too many
// failures.
void T3D_Render::Present(const TVideoRect* Source, const TVideoRect* Dest) {
  if (!Device) return;
  for (;;) {
    TVideoResult r = Device->Present(Source, Dest);
    // A device lost at the end of a frame is recovered by the next CheckDevice; retrying here
    // could only end the program.
    if (r == D3DERR_DEVICELOST || r == D3DERR_DEVICENOTRESET) {
      // Written directly instead of through D3D_Check and D3D_Error, so a lost device adds nothing
      // to the failure count. DeviceState is left alone too; CheckDevice finds the loss with its
      // own test.
      LastResult = r;
      return;
    }
    if (D3D_Check(r)) return;
    D3D_Error(OP_PRESENT);
  }
}

// ---- Lost-device recovery ----------------------------------------------------------------------

void T3D_Render::ForgetDeviceCaches() {
  // After a reset the device no longer holds what these members remember. Left as they were, they
  // would make setters skip calls that are needed. The value -1 matches no declaration, shader or
  // texture index, and marking every constant dirty makes it count as not yet uploaded.
  CurrentDeclaration = -1;
  AppliedStates = T3D_RenderStates();
  AppliedAlphaMode = 0;
  CurrentVertexShader = CurrentPixelShader = -1;
  for (T3D_Constant& c : CurrentConstants) c.Dirty = 1;
  for (T3D_StageState& s : Stages) s.Texture = -1;
}

// Direct3D 9 refuses a reset while objects in video memory or references to its surfaces are still
// held, so they are given up here first. The engine's own objects stay in their slots, ready for
// RecreateDeviceObjects.
void T3D_Render::ReleaseDeviceObjects() {
  if (Render_DeviceHooks.ReleaseMeshes) Render_DeviceHooks.ReleaseMeshes(*this);
  {
    // Guards the texture and shader slots against other threads; the mesh and pass hooks run
    // outside it.
    std::lock_guard<std::recursive_mutex> lock(SlotLock);
    for (int32_t i = 0; i < TextureCount; ++i) {
      T3D_Texture* t = Textures[i];
      // State is left at RESOURCE_MADE on purpose: it is the mark by which RecreateDeviceObjects
      // knows which textures to build again.
      if (!t || t->State != RESOURCE_MADE) continue;
      // Released objects, kept state and pixels: the texture is made again after the reset.
      TVideoDevice* d = Device;
      if (t->RenderTarget) {
        if (t->DepthSurface) d->Release(t->DepthSurface);
        t->Surface = t->DepthSurface = nullptr;
        // Mirrors what the depth buffer added to the statistics: at 32 bits per pixel, 512 by 512
        // gives 32 * 512 * 512 / 8 = 1048576 bytes. A render target counts as two live textures,
        // one here for its depth and one below for its colour.
        TextureBytes -= T3D_Texture::BitsPerPixel(t->DepthFormat) * t->AllocWidth * t->AllocHeight / 8;
        LiveTextures -= 1;
      }
      if (t->Texture) d->Release(t->Texture);
      if (t->OffScreenSurface) d->Release(t->OffScreenSurface);
      t->Texture = nullptr, t->OffScreenSurface = nullptr;
      TextureBytes -= t->ByteSize;
      LiveTextures -= 1;
    }
    for (int32_t i = 0; i < ShaderCount; ++i)
      if (Shaders[i]) Shaders[i]->Release(false);
  }
  if (Render_DeviceHooks.ReleasePassQuads) Render_DeviceHooks.ReleasePassQuads(*this);
  BackBuffer = DepthStencil = nullptr;
}

// The counterpart of ReleaseDeviceObjects, to be run only after a successful Reset. Shaders come
// back first, then textures, meshes and the passes' quads.
void T3D_Render::RecreateDeviceObjects() {
  D3D_GUARD(OP_GETRENDERTARGET, Device->GetRenderTarget(0, &BackBuffer));
  D3D_GUARD(OP_GETDEPTHSTENCILSURFACE, Device->GetDepthStencilSurface(&DepthStencil));
  {
    std::lock_guard<std::recursive_mutex> lock(SlotLock);
    for (int32_t i = 0; i < ShaderCount; ++i)
      if (Shaders[i]) Shaders[i]->Update(true);
    for (int32_t i = 0; i < TextureCount; ++i) {
      T3D_Texture* t = Textures[i];
      if (!t || t->State != RESOURCE_MADE) continue;
      // Its objects went with the release step, counters included: lowering them again here
      // would leave the statistics short by every texture.
      t->State = RESOURCE_RELEASED;
      t->Update(true);
    }
  }
  if (Render_DeviceHooks.RecreateMeshes) Render_DeviceHooks.RecreateMeshes(*this);
  if (Render_DeviceHooks.RecreatePassQuads) Render_DeviceHooks.RecreatePassQuads(*this);
  // Comes last, so that whatever the steps above set on the device is forgotten as well.
  ForgetDeviceCaches();
}

// Call it before drawing a frame and draw only when it returns true. The states are tested in
// order without else, so one call goes as far as the device allows: a device ready for reset
// passes through release, reset and recreate at once, while one still lost returns false and is
// tested again by the next call.
bool T3D_Render::CheckDevice() {
  if (!Device) return false;
  if (DeviceState == DEVICE_READY && Device->TestCooperativeLevel() != D3D_OK) DeviceState = DEVICE_LOST;
  if (DeviceState == DEVICE_LOST) {
    // Keeps a frame loop from spinning at full speed while the device is unavailable.
    D3D_SleepProc(50);
    if (Device->TestCooperativeLevel() == D3DERR_DEVICENOTRESET) DeviceState = DEVICE_RELEASE;
  }
  if (DeviceState == DEVICE_RELEASE) {
    ReleaseDeviceObjects();
    DeviceState = DEVICE_RESET;
  }
  if (DeviceState == DEVICE_RESET) {
    // On failure the state stays at DEVICE_RESET. The objects are already released, so the next
    // call repeats only the reset.
    if (Device->Reset(PresentParams) == D3D_OK) DeviceState = DEVICE_RECREATE;
  }
  if (DeviceState == DEVICE_RECREATE) {
    RecreateDeviceObjects();
    DeviceState = DEVICE_READY;
  }
  return DeviceState == DEVICE_READY;
}
