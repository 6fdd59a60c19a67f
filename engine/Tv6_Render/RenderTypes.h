#pragma once
// Records every part of the renderer shares: vertex format numbers, packed render states,
// shader constants and their templates, and the small records of the renderer's tables.
#include <cstdint>
#include <string>
#include <vector>

class T3D_Render;

// ---- Vertex formats ----------------------------------------------------------------------------
enum : int32_t {
  MESH_GRID = 1,
  MESH_TEXTURED = 2,
  MESH_NORMALMAPPED = 3,
  MESH_LANDSKAPE = 4,
  MESH_SKINNED = 5,
  MESH_SPRITE = 6,
  MESH_WATER = 7,
  MESH_TREECOMA = 8,
  MESH_GRASS = 9,
  MESH_PARTICLE = 10
};
constexpr int32_t Render_VertexFormatCount = 10;
// Bytes per vertex of formats 1 to 10 (index 0 unused).
constexpr int32_t Render_VertexStride[11] = {0, 16, 24, 32, 40, 40, 28, 24, 32, 28, 28};

// ---- Packed render states ----------------------------------------------------------------------
// A mask word (which fields are given) and a value word (their values).
struct T3D_RenderStates {
  int32_t Mask = 0;
  int32_t Value = 0;
  bool operator==(const T3D_RenderStates&) const = default;
};

// Field masks of the packed states.
constexpr int32_t RS_CULL = 0x0000000C;
constexpr int32_t RS_ZWRITE = 0x00000010;
constexpr int32_t RS_ZFUNC = 0x00000020;
constexpr int32_t RS_SHADE = 0x00000040;
constexpr int32_t RS_FILL = 0x00000080;
constexpr int32_t RS_FILTER0 = 0x00000300;  // stage s: RS_FILTER0 << (2 * s)
constexpr int32_t RS_COLORWRITE = 0x01000000;
constexpr int32_t RS_ALPHAMODE = 0x0E000000;
constexpr int32_t RS_SRCBLEND = 0x30000000;
constexpr int32_t RS_DESTBLEND = int32_t(0xC0000000u);

// Writes one field; Value -1 removes the field from both words.
void RenderState_SetField(int32_t Mask, int32_t Value, T3D_RenderStates& States);

// ---- Shader constants --------------------------------------------------------------------------
struct T3D_ConstantFactor {
  const float* Matrix = nullptr;  // a factor held by the caller, or
  std::string Name;               // another product constant of the same list
};

struct T3D_Constant {
  std::string Name;
  int32_t OwnerKind = 0;  // 1 sprite or scene mesh, 2 render pass, 3 scene
  int32_t GroupMask = 0;
  uint8_t Kind = 0;  // 1 vertex-shader constant, 0 pixel-shader constant
  int32_t Register = -1;
  const float* External = nullptr;  // read at upload time when set
  float Value[16] = {};
  uint8_t Dirty = 0;
  uint8_t Product = 0;
  uint8_t Ready = 0;
  std::vector<T3D_ConstantFactor> Factors;
};

constexpr int32_t Render_VertexTemplateEntries = 1024;
constexpr int32_t Render_TemplateEntries = 1280;  // 1024 vertex registers, then 256 pixel registers

struct T3D_TemplateEntry {
  std::string Name;
  int32_t Count = 0;
};

// Which constant each register expects: entries 0-1023 vertex registers, 1024-1279 pixel registers.
struct T3D_ConstantTemplate {
  std::vector<T3D_TemplateEntry> Entries = std::vector<T3D_TemplateEntry>(Render_TemplateEntries);
  // The entry of a constant's kind and register, or null when the register is out of range.
  const T3D_TemplateEntry* Entry(uint8_t kind, int32_t reg) const;
  // True when the template expects the constant: same name at its register.
  bool Expects(const T3D_Constant& c) const;
};

// A named constant list owned by a sprite, scene mesh, render pass or scene.
class T3D_ShaderConstant {
 public:
  int32_t OwnerKind = 0;
  std::vector<T3D_Constant> Constants;

  int32_t Add(uint8_t Kind, int32_t Register, const std::string& Name, const float* ExternalValue,
              int32_t GroupMask);
  void SetFloat(uint8_t Kind, int32_t Register, const std::string& Name, float Value, int32_t GroupMask);
  void SetVector3(uint8_t Kind, int32_t Register, const std::string& Name, const float* Vector,
                  int32_t GroupMask);
  void SetVector4(uint8_t Kind, int32_t Register, const std::string& Name, float X, float Y, float Z, float W,
                  int32_t GroupMask);
  void SetMatrix(uint8_t Kind, int32_t Register, const std::string& Name, int32_t GroupMask);
  void BindMatrix(const std::string& Name, const float* Matrix);
  void BindName(const std::string& Name, const std::string& FactorName);
  void Calculate();
  void Free() { Constants.clear(); }

 private:
  int32_t FindLast(uint8_t kind, int32_t reg, const std::string& name) const;
};

// ---- Small records of the renderer's tables ----------------------------------------------------
struct T3D_TextureDefaults {
  int32_t LoadFlags = 0;  // bit 0 keep pixel data, bit 1 no automatic mip levels
  int32_t Group = 0;
};

struct T3D_CursorBinding {
  int32_t Sprite = -1;
  const int32_t* X = nullptr;
  const int32_t* Y = nullptr;
  const uint8_t* Shown = nullptr;
};

// An element of a scene's 2D overlay list.
struct T3D_OverlayItem {
  uint8_t Kind = 0;                    // 0 clip rectangle, 1 sprite draw
  int32_t A = 0, B = 0, C = 0, D = 0;  // sprite, x, y, alpha; or left, top, right, bottom
};

struct T3D_ClipRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// A scene's overlay list and clip stack; the scene holds one.
struct T3D_Overlay {
  std::vector<T3D_OverlayItem> Items;
  std::vector<T3D_ClipRect> ClipStack;
  int32_t ClipDepth = 0;

  void DrawSprite(int32_t Sprite, int32_t X, int32_t Y, int32_t Alpha);
  void PushClip(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom, bool Intersect);
  void PopClip();
};

enum : int32_t { DEFERRED_TEXTURE = 1, DEFERRED_MESH = 2, DEFERRED_SHADER = 3 };

struct T3D_DeferredJob {
  int32_t Kind = 0;
  void* Object = nullptr;
  int32_t Cost = 0;
  int32_t Done = 0;
};

// What the renderer last bound to a texture stage.
struct T3D_StageState {
  int32_t Texture = -1;
  uint8_t Changed = 0;
  uint8_t Enabled = 0;
};

struct T3D_Caps {
  int32_t VertexShaderVersion = 0;  // 10, 20, 30, 40 or 0
  int32_t PixelShaderVersion = 0;   // 10, 11, 12, 13, 14, 20, 30, 40 or 0
  int32_t MaxAnisotropy = 0;
  int32_t MultiSampleType = 0;
  int32_t MultiSampleQuality = 0;
  // G16R16, A16B16G16R16, R16F, G16R16F, A16B16G16R16F, R32F, G32R32F, A32B32G32R32F
  uint8_t RenderTargetFormats[8] = {};
  uint8_t CompressedFormats[3] = {};  // DXT1, DXT3, DXT5
  uint8_t AlphaToCoverage[2] = {};    // "ATOC", "A2M1"
};
