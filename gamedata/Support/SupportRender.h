#pragma once
// The program's one renderer and the shared ways every screen makes sprites and meshes: the
// renderer set-up on the game window, sprites with the default sprite shaders and states, sprite
// copies, sprites loaded from image files with a fall-back picture, models loaded into new mesh
// slots, and the full-screen GUI quad of the map and arena scenes. Every form taking a
// TSupportRender works on that context; the plain forms work on SupportRender().
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Tv6_Render/Render.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Support/Fonts.h"

// (mask, value) pairs of the render state every default sprite starts with: no filtering, alpha
// blending, source alpha over inverse source alpha, no culling.
struct TRenderStatePair {
  int32_t Mask;
  int32_t Value;
};
inline constexpr TRenderStatePair DefaultSpriteStates[5] = {
    {0x300, 0}, {0xE000000, 0x2000000}, {static_cast<int32_t>(0xC0000000u), 2}, {0x30000000, 2}, {0xC, 4}};
// The screen quad's render state, applied in this order.
inline constexpr TRenderStatePair GuiQuadStates[7] = {
    {0xC, 0},  {0x300, 2}, {0xE000000, 0x2000000}, {0x30000000, 0}, {static_cast<int32_t>(0xC0000000u), 2},
    {0x20, 0}, {0x10, 0}};

inline constexpr char SpriteVertexShaderFile[] = "Sprite_VS.bin";
inline constexpr char SpritePixelShaderFile[] = "Sprite_PS.bin";
inline constexpr char GuiQuadMeshName[] = "GUI_Quad_Mesh";
// The interface a smaller screen is fitted to.
inline constexpr int32_t GuiReferenceWidth = 1500;
inline constexpr int32_t GuiReferenceHeight = 1050;

struct TSupportRender {
  std::unique_ptr<T3D_Render> Render;
  bool RenderCreated = false;

  // The GUI pass set-up: the game draws its interface into the pass "GUI" and shows it through a
  // screen quad in the 3D scenes; the editor has neither.
  bool GuiQuadEnabled = false;
  std::string GuiPassName;
  int32_t GuiWidth = 0;  // the virtual screen the interface is laid out on
  int32_t GuiHeight = 0;
  int32_t GuiQuadMesh = -1;   // mesh slot of "GUI_Quad_Mesh"
  int32_t MapGuiQuad = -1;    // its scene-mesh index in "MAP"
  int32_t ArenaGuiQuad = -1;  // and in "ARENA"

  TGameFonts Fonts;

  // Where the interface folder and the sprite shaders are found.
  const TGameData* Data = &GameData();
};

TSupportRender& SupportRender();

// Makes the renderer the first time, then initialises it on the window (null: a hidden window of
// its own) with a D24S8 depth buffer, presentation interval 1 and, when the options' key
// Render_AntiAliasing is on, the highest multisample type the device offers. False, with the
// device's error line, when no device could be made.
bool Support_InitRender(TSupportRender& support, TWindowHandle window, int32_t width, int32_t height,
                        bool fullScreen);
bool Support_InitRender(TWindowHandle window, int32_t width, int32_t height, bool fullScreen);

// The game's GUI pass set-up: the quad on, the pass "GUI", and the virtual screen: the screen's
// own size, or the 1500 x 1050 reference fitted to the screen's aspect when the screen is smaller.
void Support_SetupGuiPass(TSupportRender& support, int32_t screenWidth, int32_t screenHeight);
// The virtual interface size of a screen.
void Gui_VirtualSize(int32_t screenWidth, int32_t screenHeight, int32_t& width, int32_t& height);

// The support unit's end: the renderer freed and the GUI pass set-up cleared.
void Support_Shutdown(TSupportRender& support);

// A new empty sprite with the default sprite shaders for the pass GuiPassName and the default
// sprite state; -1 without a renderer.
int32_t Sprite_CreateDefault(TSupportRender& support);
int32_t Sprite_CreateDefault();
void Sprite_InitDefault(TSupportRender& support, int32_t& slot);
void Sprite_InitDefault(int32_t& slot);

// A new sprite copying the source's states, quads (and their drawn copy), size, texture stages and
// shaders by pass (texture and shader slots shared); its constants are its own. -1 when the
// source slot holds no sprite.
int32_t Sprite_Clone(TSupportRender& support, int32_t slot);
int32_t Sprite_Clone(int32_t slot);

// A default sprite showing the image of fileName (the choice of Sprite_ImageFile: a missing file
// shows the interface folder's "Unknown.tga"), sized to it, its first texture stage clamped when
// clamp is set.
int32_t Sprite_Load(TSupportRender& support, std::string_view fileName, bool clamp);
int32_t Sprite_Load(std::string_view fileName, bool clamp);

// Loads a model into a new mesh slot: the mesh meshName of the file (the first the file lists when
// empty) into a slot named slotName (the mesh name when empty). -1 without a renderer.
int32_t Mesh_LoadNew(TSupportRender& support, int32_t vertexFormat, const std::string& fileName,
                     const std::string& meshName, const std::string& slotName);
int32_t Mesh_LoadNew(int32_t vertexFormat, const std::string& fileName, const std::string& meshName = {},
                     const std::string& slotName = {});

// Load_Fonts of the folder into SupportRender()'s fonts (nothing without a renderer).
void Load_Fonts(const std::string& folder);

// Adds GuiQuadMesh to the scene "MAP" (or "ARENA") as the scene mesh "GUI_Quad_Mesh": visible,
// always visible, sort layer 15, the given group bits, the screen-quad state and the sprite
// shaders for the pass "MAIN"; the scene's "GUI" pass is rebuilt to take it. Nothing when the
// quad is off or the scene does not exist. Returns the scene-mesh index (-1 when nothing).
int32_t MapScene_CreateGuiQuad(TSupportRender& support, int32_t groupBits);
int32_t MapScene_CreateGuiQuad(int32_t groupBits);
int32_t ArenaScene_CreateGuiQuad(TSupportRender& support, int32_t groupBits);
int32_t ArenaScene_CreateGuiQuad(int32_t groupBits);
