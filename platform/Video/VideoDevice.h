#pragma once
// The device layer the renderer draws through: a small Direct3D-shaped device over OpenGL 3.3 core.
// It keeps the renderer's model of the hardware: results instead of exceptions, numbered formats,
// render and sampler states by number, float4 constant registers that survive shader changes,
// targets whose row 0 is the top row, and pixel centres on integer screen coordinates.
//
// Shaders are GLSL text. The layer wraps every shader with a prelude and an epilogue:
//   vertex shaders read registers vc[0..1023], write gl_Position in the renderer's clip space
//     (z from 0 to 1, y up, pixel centres on integers) and may use tv_Pretransformed(xyzrhw) for
//     positions already in target pixels; attribute inputs are named tv_Position, tv_Normal,
//     tv_TexCoord, tv_Color, tv_Tangent, tv_Binormal, tv_BlendIndices, tv_BlendWeight;
//   pixel shaders read registers pc[0..255] and samplers tv_Sampler[0..15] and write tv_FragColor;
//     the alpha test of the render states is applied after them.
// All calls belong to the thread that created the device.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Video/GameWindow.h"
#include "platform/Video/VideoTypes.h"

class TVideoDevice;
class TVideoTexture;

constexpr int32_t Video_VertexRegisters = 1024;
constexpr int32_t Video_PixelRegisters = 256;
constexpr int32_t Video_Stages = 16;

// What a probe of the adapter finds; fills the renderer's capability record.
struct TVideoAdapterInfo {
  int32_t displayWidth = 0, displayHeight = 0;
  int32_t vertexShaderMajor = 0, vertexShaderMinor = 0;
  int32_t pixelShaderMajor = 0, pixelShaderMinor = 0;
  int32_t maxAnisotropy = 1;
  int32_t maxTextureSize = 0;
  int32_t maxSamples = 0;
  bool compressedS3TC = false;
  bool software = false;  // drawn on the CPU
  bool valid = false;
};

// Keeps the OpenGL libraries and the graphics driver that a window or context has loaded in
// memory to the end: loading them again for every context costs time, and the leak checker needs
// their code mapped at exit to name the blocks they keep.
void Video_KeepDriverLoaded();
// Mesa's CPU drivers by their GL_RENDERER string.
bool Video_IsSoftwareRenderer(const char* renderer);
// Opens a short-lived hidden context to read what the adapter offers. False without OpenGL 3.3.
bool Video_ProbeAdapter(int32_t adapter, TVideoAdapterInfo& info);
// Format support as the renderer asks for it (usage 0 or D3DUSAGE_RENDERTARGET; texture or surface).
bool Video_CheckDeviceFormat(const TVideoAdapterInfo& info, uint32_t usage, int32_t resourceType,
                             int32_t format);
// A multisample type (sample count; 1 is the unmaskable kind) and its quality-level count.
bool Video_CheckMultiSampleType(const TVideoAdapterInfo& info, int32_t type, bool windowed,
                                uint32_t* qualityLevels);

struct TVideoPresentParams {
  int32_t backBufferWidth = 0, backBufferHeight = 0;
  int32_t backBufferFormat = D3DFMT_UNKNOWN;
  int32_t backBufferCount = 1;
  int32_t multiSampleType = 0, multiSampleQuality = 0;
  int32_t swapEffect = 1;
  TWindowHandle deviceWindow = nullptr;
  bool windowed = true;
  bool enableAutoDepthStencil = true;
  int32_t autoDepthStencilFormat = D3DFMT_D24S8;
  uint32_t flags = 0;
  int32_t refreshRate = 0;
  int32_t presentationInterval = 0;
};

// A surface: a level of a texture, a depth buffer, the back buffer or a plain memory surface.
class TVideoSurface {
 public:
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t Format() const { return format_; }

 private:
  friend class TVideoDevice;
  int32_t width_ = 0, height_ = 0, format_ = 0;
  uint32_t texture_ = 0;       // colour texture (level 0 of a render target)
  uint32_t renderbuffer_ = 0;  // depth or back-buffer storage
  bool depth_ = false;
  bool memory_ = false;  // plain surface in system memory
  bool standalone_ = false;
  std::vector<uint8_t> bits_;
  int32_t pitch_ = 0;
  bool locked_ = false;
};

class TVideoTexture {
 public:
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t Levels() const { return levels_; }
  int32_t Format() const { return format_; }
  bool RenderTarget() const { return renderTarget_; }
  // True when this texture holds compressed blocks on the device (false: decoded in software).
  bool StoredCompressed() const { return storedCompressed_; }

 private:
  friend class TVideoDevice;
  uint32_t name_ = 0;
  int32_t width_ = 0, height_ = 0, levels_ = 1, format_ = 0;
  bool renderTarget_ = false, autoGen_ = false, storedCompressed_ = false;
  TVideoSurface level0_;
};

class TVideoBuffer {
 public:
  uint32_t Size() const { return size_; }

 private:
  friend class TVideoDevice;
  uint32_t name_ = 0;
  uint32_t size_ = 0;
  bool index_ = false;
  bool index32_ = false;
  std::vector<uint8_t> shadow_;
  uint32_t lockOffset_ = 0, lockSize_ = 0;
  bool locked_ = false;
};

class TVideoDeclaration {
 private:
  friend class TVideoDevice;
  std::vector<TVideoVertexElement> elements_;
  uint32_t vao_ = 0;
};

class TVideoShader {
 public:
  bool Vertex() const { return vertex_; }

 private:
  friend class TVideoDevice;
  uint32_t name_ = 0;
  bool vertex_ = false;
};

class TVideoDevice {
 public:
  // Makes a GL 3.3 core context on the window (a hidden window of its own when Window is null),
  // with a back buffer and depth buffer of the present parameters' size.
  static TVideoResult Create(int32_t adapter, TWindowHandle window, const TVideoPresentParams& params,
                             TVideoDevice** device);
  // On a context the caller made current (the editor's view); Present draws into the given
  // framebuffer object instead of swapping.
  static TVideoResult CreateOnCurrentContext(const TVideoPresentParams& params, uint32_t framebuffer,
                                             TVideoDevice** device);
  ~TVideoDevice();
  // The caller's framebuffer object and its size, which change with the editor's view.
  void SetExternalFramebuffer(uint32_t framebuffer, int32_t width, int32_t height) {
    externalFramebuffer_ = framebuffer, externalWidth_ = width, externalHeight_ = height;
  }
  TVideoDevice(const TVideoDevice&) = delete;
  TVideoDevice& operator=(const TVideoDevice&) = delete;

  const TVideoAdapterInfo& Info() const { return info_; }
  // Device calls belong to the thread that made the device.
  bool OnDeviceThread() const { return std::this_thread::get_id() == thread_; }
  int32_t BackBufferWidth() const { return params_.backBufferWidth; }
  int32_t BackBufferHeight() const { return params_.backBufferHeight; }

  // ---- Device state ----
  TVideoResult TestCooperativeLevel();
  TVideoResult Reset(const TVideoPresentParams& params);
  // Source rectangle in back-buffer pixels, destination in window pixels; null means whole.
  TVideoResult Present(const TVideoRect* source, const TVideoRect* dest);
  TVideoResult BeginScene() { return D3D_OK; }
  TVideoResult EndScene() { return D3D_OK; }

  // ---- Resources ----
  TVideoResult CreateTexture(int32_t width, int32_t height, int32_t levels, uint32_t usage, int32_t format,
                             int32_t pool, TVideoTexture** texture);
  TVideoResult GetSurfaceLevel(TVideoTexture* texture, int32_t level, TVideoSurface** surface);
  TVideoResult CreateDepthStencilSurface(int32_t width, int32_t height, int32_t format, int32_t multiSample,
                                         int32_t quality, bool discard, TVideoSurface** surface);
  TVideoResult CreateOffscreenPlainSurface(int32_t width, int32_t height, int32_t format, int32_t pool,
                                           TVideoSurface** surface);
  // Writes Rows rows of RowBytes bytes into the region (x, y, width, height) of a level. For block
  // formats the rows are rows of 4x4 blocks and x, y, width, height are texels.
  TVideoResult UploadTextureLevel(TVideoTexture* texture, int32_t level, int32_t x, int32_t y, int32_t width,
                                  int32_t height, const void* data, int32_t rowBytes, int32_t rows);
  TVideoResult LockRect(TVideoSurface* surface, TVideoLockedRect* locked, const TVideoRect* rect,
                        uint32_t flags);
  TVideoResult UnlockRect(TVideoSurface* surface);
  TVideoResult GetRenderTargetData(TVideoSurface* renderTarget, TVideoSurface* destination);

  TVideoResult CreateVertexBuffer(uint32_t bytes, TVideoBuffer** buffer);
  TVideoResult CreateIndexBuffer(uint32_t bytes, int32_t format, TVideoBuffer** buffer);
  TVideoResult LockBuffer(TVideoBuffer* buffer, uint32_t offset, uint32_t size, void** data);
  TVideoResult UnlockBuffer(TVideoBuffer* buffer);

  TVideoResult CreateVertexDeclaration(const TVideoVertexElement* elements, int32_t count,
                                       TVideoDeclaration** declaration);
  // Code is GLSL text; the compile log of the last failure is kept in ShaderLog.
  TVideoResult CreateVertexShader(const void* code, size_t size, TVideoShader** shader);
  TVideoResult CreatePixelShader(const void* code, size_t size, TVideoShader** shader);
  const std::string& ShaderLog() const { return shaderLog_; }

  void Release(TVideoTexture* texture);
  void Release(TVideoSurface* surface);  // views of textures and the back buffer are not freed
  void Release(TVideoBuffer* buffer);
  void Release(TVideoDeclaration* declaration);
  void Release(TVideoShader* shader);

  // ---- Pipeline state ----
  TVideoResult GetRenderTarget(int32_t index, TVideoSurface** surface);
  TVideoResult GetDepthStencilSurface(TVideoSurface** surface);
  TVideoResult SetRenderTarget(int32_t index, TVideoSurface* surface);
  TVideoResult SetDepthStencilSurface(TVideoSurface* surface);
  TVideoResult SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ, float maxZ);
  TVideoResult SetScissorRect(const TVideoRect& rect);
  TVideoResult SetRenderState(int32_t state, int32_t value);
  int32_t GetRenderState(int32_t state) const;
  TVideoResult SetSamplerState(int32_t stage, int32_t type, int32_t value);
  TVideoResult SetTexture(int32_t stage, TVideoTexture* texture);
  TVideoResult SetVertexDeclaration(TVideoDeclaration* declaration);
  TVideoResult SetStreamSource(int32_t stream, TVideoBuffer* buffer, uint32_t offset, uint32_t stride);
  TVideoResult SetIndices(TVideoBuffer* buffer);
  TVideoResult SetVertexShader(TVideoShader* shader);
  TVideoResult SetPixelShader(TVideoShader* shader);
  TVideoResult SetVertexShaderConstantF(int32_t start, const float* data, int32_t count);
  TVideoResult SetPixelShaderConstantF(int32_t start, const float* data, int32_t count);

  // ---- Drawing ----
  // Color is 0xAARRGGBB.
  TVideoResult Clear(uint32_t count, const TVideoRect* rects, uint32_t flags, uint32_t color, float z,
                     uint32_t stencil);
  TVideoResult DrawPrimitive(int32_t type, uint32_t startVertex, uint32_t primitiveCount);
  TVideoResult DrawIndexedPrimitive(int32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                                    uint32_t startIndex, uint32_t primitiveCount);
  TVideoResult DrawPrimitiveUP(int32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride);
  TVideoResult DrawIndexedPrimitiveUP(int32_t type, uint32_t minIndex, uint32_t numVertices,
                                      uint32_t primitiveCount, const void* indices, int32_t indexFormat,
                                      const void* vertices, uint32_t stride);

  // ---- Test hooks ----
  // 0 cooperating; 1 lost and not yet resettable; 2 lost and resettable.
  void Test_SetLostState(int32_t state) { lostState_ = state; }
  // Number of following Reset calls that fail.
  void Test_FailResets(int32_t count) { failResets_ = count; }
  // Forces the software decode of block formats (as when the extension is missing).
  void Test_SetCompressedSupport(bool on) { s3tc_ = on && info_.compressedS3TC; }
  uint32_t DrawCalls() const { return drawCalls_; }
  // Buffer and texture calls (create, fill, release) that came from another thread than the
  // device's: each one a fault of the caller.
  uint32_t Test_ForeignThreadCalls() const { return foreignCalls_.load(std::memory_order_relaxed); }

 private:
  TVideoDevice() = default;
  TVideoResult Setup(const TVideoPresentParams& params);
  TVideoResult MakeBackBuffer();
  void FreeBackBuffer();
  TVideoResult CreateShader(bool vertex, const void* code, size_t size, TVideoShader** shader);
  bool PrepareDraw();
  bool BindFramebuffer();
  uint32_t ProgramFor(TVideoShader* vs, TVideoShader* ps);
  void ApplySampler(int32_t stage);
  void ApplyBlend();
  void ApplyLayerBlock();
  void ForgetPrograms(TVideoShader* shader);
  void DropFramebuffersOf(const TVideoSurface* surface);
  void NoteCallingThread() {
    if (!OnDeviceThread()) foreignCalls_.fetch_add(1, std::memory_order_relaxed);
  }

  void* window_ = nullptr;  // SDL window
  void* context_ = nullptr;
  bool ownWindow_ = false;
  bool external_ = false;
  uint32_t externalFramebuffer_ = 0;
  int32_t externalWidth_ = 0, externalHeight_ = 0;  // 0: the back buffer's size
  TVideoAdapterInfo info_;
  TVideoPresentParams params_;
  bool s3tc_ = false;

  TVideoSurface backBuffer_, autoDepth_;
  TVideoSurface* target_ = nullptr;
  TVideoSurface* depth_ = nullptr;
  bool framebufferDirty_ = true;
  std::map<std::pair<const TVideoSurface*, const TVideoSurface*>, uint32_t> framebuffers_;
  int32_t viewportWidth_ = 0, viewportHeight_ = 0;

  // Render states and what of them GL holds.
  std::map<int32_t, int32_t> renderStates_;
  int32_t cull_ = D3DCULL_CCW, zfunc_ = D3DCMP_LESSEQUAL, fill_ = D3DFILL_SOLID;
  bool zenable_ = true, zwrite_ = true, blendEnable_ = false, scissor_ = false;
  int32_t srcBlend_ = D3DBLEND_ONE, destBlend_ = D3DBLEND_ZERO, blendOp_ = D3DBLENDOP_ADD;
  // The alpha channel's own factors and operation, used while separate alpha blending is on.
  bool separateAlpha_ = false;
  int32_t srcBlendAlpha_ = D3DBLEND_ONE, destBlendAlpha_ = D3DBLEND_ZERO, blendOpAlpha_ = D3DBLENDOP_ADD;
  bool alphaTest_ = false;
  int32_t alphaRef_ = 0, alphaFunc_ = D3DCMP_ALWAYS;
  bool alphaToCoverage_ = false;
  int32_t colorWrite_ = 15;
  bool layerDirty_ = true;

  struct TStage {
    TVideoTexture* texture = nullptr;
    int32_t mag = D3DTEXF_POINT, min = D3DTEXF_POINT, mip = D3DTEXF_NONE, anisotropy = 1;
    int32_t addressU = D3DTADDRESS_WRAP, addressV = D3DTADDRESS_WRAP;
    uint32_t sampler = 0;
    bool dirty = true;
  };
  TStage stages_[Video_Stages];

  TVideoDeclaration* declaration_ = nullptr;
  TVideoBuffer* stream_ = nullptr;
  uint32_t streamOffset_ = 0, streamStride_ = 0;
  TVideoBuffer* indices_ = nullptr;
  bool attribsDirty_ = true;
  uint32_t boundVao_ = 0;
  const TVideoBuffer* vaoIndices_ = nullptr;

  TVideoShader* vertexShader_ = nullptr;
  TVideoShader* pixelShader_ = nullptr;
  std::map<std::pair<TVideoShader*, TVideoShader*>, uint32_t> programs_;
  uint32_t program_ = 0;

  float vertexRegisters_[Video_VertexRegisters * 4] = {};
  float pixelRegisters_[Video_PixelRegisters * 4] = {};
  int32_t vertexDirtyLow_ = 0, vertexDirtyHigh_ = 0, pixelDirtyLow_ = 0, pixelDirtyHigh_ = 0;
  uint32_t vertexBlock_ = 0, pixelBlock_ = 0, layerBlock_ = 0;
  uint32_t upBuffer_ = 0, upIndexBuffer_ = 0;

  std::string shaderLog_;
  std::thread::id thread_ = std::this_thread::get_id();
  int32_t lostState_ = 0;
  int32_t failResets_ = 0;
  uint32_t drawCalls_ = 0;
  std::atomic<uint32_t> foreignCalls_{0};
};

// The OpenGL attributes of the device's context (3.3 core, double-buffered, no depth or stencil in
// the window's own buffer), set before a window that will take a device is made.
void Video_SetContextAttributes();

// Software decode of one block-compressed level into 0xAARRGGBB texels in memory order
// B, G, R, A, Width x Height texels (the blocks cover the rounded-up size).
void Video_DecodeBlocks(int32_t format, const uint8_t* blocks, size_t blockBytes, int32_t width,
                        int32_t height, uint8_t* bgra);
