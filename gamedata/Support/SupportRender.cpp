/*
 * Sets up the shared renderer and makes sprites, meshes and the GUI screen quads in it. The state
 * sits in one TSupportRender that the functions pass along. The renderer has to be made first,
 * then the GUI pass set up, then sprites and quads created, because a sprite takes the pass name
 * and a quad tests the enabled flag at the moment it is made. Without a renderer the functions
 * that create something return -1.
 */
#include "gamedata/Support/SupportRender.h"

#include "engine/Tv6_Render/Meshes.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "gamedata/Support/TextureFiles.h"

namespace {

constexpr int32_t DepthFormatD24S8 = 75;

// Returns -1 with index untouched when the quad is off or the renderer or scene is absent. The
// mesh slot is read from GuiQuadMesh as it stands, so that field must be filled before the call.
int32_t CreateGuiQuad(TSupportRender& s, const char* sceneName, int32_t groupBits, int32_t& index) {
  if (!s.GuiQuadEnabled || !s.Render) return -1;
  T3D_Scene* scene = s.Render->Scene_Find(sceneName);
  if (scene == nullptr) return -1;
  index = scene->Mesh_Add(s.GuiQuadMesh, GuiQuadMeshName);
  T3D_SceneMesh* quad = scene->Mesh_Get(index);
  quad->Visible = 1;
  quad->AlwaysVisible = 1;
  quad->SortLayer = 15;
  quad->Groups = groupBits;
  // The GUI pass takes the quad in when it rebuilds its pipeline.
  if (T3D_RenderPass* pass = scene->RenderPass_Find("GUI")) pass->Invalidate();
  for (const TRenderStatePair& pair : GuiQuadStates) quad->SetState(pair.Mask, pair.Value);
  const std::string& shaders = s.Data->Folders.SpriteShadersFolder;
  quad->SetShader(shaders + SpriteVertexShaderFile, "MAIN", 1);
  quad->SetShader(shaders + SpritePixelShaderFile, "MAIN", 0);
  return index;
}

}  // namespace

// Built on the first call, which is also when its Data pointer is taken from GameData().
TSupportRender& SupportRender() {
  static TSupportRender support;
  return support;
}

bool Support_InitRender(TSupportRender& s, TWindowHandle window, int32_t width, int32_t height,
                        bool fullScreen) {
  if (!s.Render) s.Render = std::make_unique<T3D_Render>();
  int32_t multiSample = 0;
  // Having no options file leaves multiSample at 0, which means no multisampling.
  if (TIniFile* options = s.Data->GameOptionsIni.get()) {
    options->SelectSection("Main");
    if (options->ReadBool("Render_AntiAliasing", -1, false)) multiSample = s.Render->Caps.MultiSampleType;
  }
  const bool made = s.Render->Init(window, width, height, fullScreen, 1, multiSample, DepthFormatD24S8);
  s.RenderCreated = true;
  return made;
}

bool Support_InitRender(TWindowHandle window, int32_t width, int32_t height, bool fullScreen) {
  return Support_InitRender(SupportRender(), window, width, height, fullScreen);
}

void Gui_VirtualSize(int32_t screenWidth, int32_t screenHeight, int32_t& width, int32_t& height) {
  width = screenWidth;
  height = screenHeight;
  // A side of 0 or less is handed back as it is, which also keeps the divisions below from
  // dividing by zero.
  if (screenWidth <= 0 || screenHeight <= 0) return;
  // Both sides must reach the reference: 2000 x 900 is still fitted, to 2333 x 1050.
  if (screenWidth >= GuiReferenceWidth && screenHeight >= GuiReferenceHeight) return;
  // 1500 / 1050 is about 1.4286. A narrower screen takes the reference width and gets more height:
  // 1024 x 768 has the ratio 1.333 and gives 1500 x 1125. A wider one takes the reference height:
  // 1280 x 720 gives 1866 x 1050, the fraction cut off.
  if (static_cast<double>(screenWidth) / screenHeight < 1.428) {
    width = GuiReferenceWidth;
    height = static_cast<int32_t>(int64_t(screenHeight) * GuiReferenceWidth / screenWidth);
  } else {
    width = static_cast<int32_t>(int64_t(screenWidth) * GuiReferenceHeight / screenHeight);
    height = GuiReferenceHeight;
  }
}

void Support_SetupGuiPass(TSupportRender& s, int32_t screenWidth, int32_t screenHeight) {
  s.GuiQuadEnabled = true;
  s.GuiPassName = "GUI";
  Gui_VirtualSize(screenWidth, screenHeight, s.GuiWidth, s.GuiHeight);
}

void Support_Shutdown(TSupportRender& s) {
  // Slot numbers mean nothing once the renderer is freed, so the ones kept here go back to -1.
  // Data stays, so the context can be initialised again.
  s.Render.reset();
  s.RenderCreated = false;
  s.GuiQuadEnabled = false;
  s.GuiPassName.clear();
  s.GuiWidth = s.GuiHeight = 0;
  s.GuiQuadMesh = s.MapGuiQuad = s.ArenaGuiQuad = -1;
  s.Fonts = TGameFonts();
}

int32_t Sprite_CreateDefault(TSupportRender& s) {
  if (!s.Render) return -1;
  const int32_t slot = s.Render->Sprite_Create(0, 0, 0);
  T3D_Sprite* sprite = s.Render->Sprite_Get(slot);
  const std::string& shaders = s.Data->Folders.SpriteShadersFolder;
  sprite->SetShader(shaders + SpriteVertexShaderFile, s.GuiPassName, 1);
  sprite->SetShader(shaders + SpritePixelShaderFile, s.GuiPassName, 0);
  for (const TRenderStatePair& pair : DefaultSpriteStates) sprite->SetState(pair.Mask, pair.Value);
  return slot;
}

int32_t Sprite_CreateDefault() { return Sprite_CreateDefault(SupportRender()); }

void Sprite_InitDefault(TSupportRender& s, int32_t& slot) { slot = Sprite_CreateDefault(s); }

void Sprite_InitDefault(int32_t& slot) { Sprite_InitDefault(SupportRender(), slot); }

int32_t Sprite_Clone(TSupportRender& s, int32_t slot) {
  if (!s.Render) return -1;
  const T3D_Sprite* source = s.Render->Sprite_Get(slot);
  if (source == nullptr) return -1;
  const int32_t copySlot = s.Render->Sprite_Create(0, 0, 0);
  T3D_Sprite* copy = s.Render->Sprite_Get(copySlot);
  // The copy goes field by field: a member missing from this list keeps what Sprite_Create gave
  // it, so a new field that clones need must be added here.
  copy->States = source->States;
  copy->Indices = source->Indices;
  copy->Vertices = source->Vertices;
  copy->DrawnVertices = source->DrawnVertices;
  copy->Width = source->Width;
  copy->Height = source->Height;
  copy->Textures = source->Textures;
  copy->Shaders = source->Shaders;
  return copySlot;
}

int32_t Sprite_Clone(int32_t slot) { return Sprite_Clone(SupportRender(), slot); }

int32_t Sprite_Load(TSupportRender& s, std::string_view fileName, bool clamp) {
  const int32_t slot = Sprite_CreateDefault(s);
  if (slot < 0) return slot;
  T3D_Sprite* sprite = s.Render->Sprite_Get(slot);
  sprite->LoadImage(Sprite_ImageFile(fileName, s.Data->Folders.InterfaceFolder), 0);
  // The stage list is tested first because index 0 exists only when the sprite has a texture
  // stage.
  if (!sprite->Textures.empty()) sprite->Textures[0].Clamp = clamp ? 1 : 0;
  return slot;
}

int32_t Sprite_Load(std::string_view fileName, bool clamp) {
  return Sprite_Load(SupportRender(), fileName, clamp);
}

int32_t Mesh_LoadNew(TSupportRender& s, int32_t vertexFormat, const std::string& fileName,
                     const std::string& meshName, const std::string& slotName) {
  if (!s.Render) return -1;
  std::string name = meshName;
  if (name.empty()) {
    TStringArray names;
    s.Render->Mesh_FindNames(fileName, names);
    // A file that lists no mesh leaves the name empty; the slot is still made and the load still
    // asked for.
    if (!names.empty()) name = names.front();
  }
  const int32_t slot = s.Render->Mesh_Create(vertexFormat, slotName.empty() ? name : slotName, 0);
  s.Render->Mesh_Load(slot, fileName, name, 2);
  return slot;
}

int32_t Mesh_LoadNew(int32_t vertexFormat, const std::string& fileName, const std::string& meshName,
                     const std::string& slotName) {
  return Mesh_LoadNew(SupportRender(), vertexFormat, fileName, meshName, slotName);
}

void Load_Fonts(const std::string& folder) {
  TSupportRender& s = SupportRender();
  if (s.Render) Load_Fonts(*s.Render, folder, s.Fonts);
}

// The index is kept apart from the arena's, so each scene can hold its own quad of the same mesh.
int32_t MapScene_CreateGuiQuad(TSupportRender& s, int32_t groupBits) {
  return CreateGuiQuad(s, "MAP", groupBits, s.MapGuiQuad);
}

int32_t MapScene_CreateGuiQuad(int32_t groupBits) {
  return MapScene_CreateGuiQuad(SupportRender(), groupBits);
}

int32_t ArenaScene_CreateGuiQuad(TSupportRender& s, int32_t groupBits) {
  return CreateGuiQuad(s, "ARENA", groupBits, s.ArenaGuiQuad);
}

int32_t ArenaScene_CreateGuiQuad(int32_t groupBits) {
  return ArenaScene_CreateGuiQuad(SupportRender(), groupBits);
}
