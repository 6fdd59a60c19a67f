/*
 * Builds the loading screen on the calling thread, then fills the game's shared tables, sprites,
 * meshes and windows on a second thread while the screen keeps drawing. Loading_CreateWindow must
 * run first: it makes the scene, fonts and tip list that the loader steps and the window procedure
 * use. Loading_WindowProc then drives everything through LoaderState: it starts the thread, joins
 * it, works off the device objects the thread queued and finally shows the main menu. Resources
 * are passed around as renderer slots, looked up again at each use and skipped when no object is
 * found.
 */
#include "game/Shell/Loading.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <thread>

#include "battle/Render/ArenaPipe.h"
#include "campaign/UnitRecalc.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Particles/Particles.h"
#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/Meshes.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Shader.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_Render/Texture.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/IniFile.h"
#include "engine/Tv6_System/Random.h"
#include "engine/Tv6_System/TextConvert.h"
#include "game/Saves/Telemetry.h"
#include "game/Shell/Console.h"
#include "game/Shell/FrameHooks.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Music.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/CoatsAchievements.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/OptionsFile.h"
#include "gamedata/Global/RulesTables.h"
#include "gamedata/Global/TimeSource.h"
#include "gamedata/Global/Units.h"
#include "gamedata/Support/SupportRender.h"
#include "landscape/Light.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/Render/MapRender.h"
#include "landscape/Render/WorldResources.h"
#include "platform/System/CodePage.h"
#include "platform/System/FileSystem.h"

// Shared by two threads. The window procedure sets 1 before it starts the loader and 4 after the
// join, so at 4 everything the loader wrote is visible to the window procedure.
std::atomic<int32_t> LoaderState{0};
// Points into Windows, which owns the object; Loading_Free clears both.
TGUI_GraphicWindow* Loading_Window = nullptr;
TGUI_StringList* LoadingTips = nullptr;
int32_t LoadingBarSize = 0;
int64_t LoadingStartBytes = 0, LoadingProgress = 0;
int32_t LoadingBackground = 0;
std::array<std::u16string, 12> MonthNames;
std::string PlayerName;
int32_t ScreenshotSurface = -1;
int32_t ScreenFont = -1;
int32_t GuiScene = -1;
std::vector<TScreenColor> ScreenColors;
int32_t HexCircleMesh = -1, HexFlatArrowMesh = -1, WayArrowMesh = -1;
std::array<int32_t, 18> HexPartMeshes{};
// Indexed like HexPartMeshes: (number - 1) * 3 plus 0 for R, 1 for C, 2 for L. Part C of 04 is
// index 10, which gives side 2.
const std::array<int32_t, 18> HexPartSide = {5, 5, 5, 6, 6, 6, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
// A C part has its side's own number as slot (1 to 6). The slots 7 to 12 are shared by neighbours:
// the L part of one number and the R part of the next have the same slot, and the last L (10)
// closes the ring with the first R.
const std::array<int32_t, 18> HexPartSlot = {10, 5, 11, 11, 6, 12, 12, 1, 7, 7, 2, 8, 8, 3, 9, 9, 4, 10};
TSharedSprites SharedSprites;
const std::array<std::string_view, 23> ScreenWindowNames = {
    "MainMenu",    "TutorReminder",  "Options",    "TopScores",     "Achievements",
    "SelectLevel", "SelectScenario", "SelectHero", "SaveLoad",      "ScenarioLoading",
    "Transfer",    "ScenarioEnd",    "Map",        "MapMenu",       "Journal",
    "Tent",        "Building",       "Event",      "BattleLoading", "Victory",
    "Assault",     "BattleMenu",     "Battle"};

namespace {

// Must be joined before it is destroyed at exit, since destroying a joinable std::thread ends the
// program.
std::thread LoaderThread;
std::unique_ptr<TGUI_StringList> TipsList;  // a widget added in code: the window does not free it
// Owns the windows made from description files. Growing the vector moves only the pointers, so raw
// pointers handed out earlier stay valid until Loading_Free.
std::vector<std::unique_ptr<TGUI_GraphicWindow>> Windows;
float BlurSourceSize[4] = {0, 0, 0, 0};
float BlurRadius[4] = {1.2f, 0, 0, 0};

// Dereferences the pointer straight away, so the renderer has to exist before anything here is
// called.
T3D_Render& Render() { return *SupportRender().Render; }
const TDataFolders& Folders() { return GameData().Folders; }
std::string CommonFolder() { return Folders().InterfaceFolder + Folders().CommonFolder; }

TMapRenderHost MapHost() {
  TMapRenderHost host;
  host.Render = &Render();
  host.Folders = Folders();
  return host;
}

// Draws the window; the top window also shows the scene.
void DrawAndShow(int32_t code, TGUI_Window* window) {
  // Messages other than these two, such as show and hide, draw nothing.
  if (code != GUI_WND_ACTIVE && code != GUI_WND_COVERED) return;
  window->Draw();
  if (code != GUI_WND_ACTIVE) return;
  // The hints and the console go in after the window's own sprites and before the scene is
  // rendered, so they are part of the same picture.
  if (LoadingHooks.DrawHints) LoadingHooks.DrawHints();
  Console_Draw();
  if (T3D_Scene* scene = Render().Scene_Get(GuiScene)) scene->Render(true);
}

// Does nothing for a slot without a sprite, so callers can pass the result of a load unchecked.
void ApplyStates(int32_t slot, std::initializer_list<TRenderStatePair> states) {
  if (T3D_Sprite* sprite = Render().Sprite_Get(slot))
    for (const TRenderStatePair& pair : states) sprite->SetState(pair.Mask, pair.Value);
}

// The selection frames' blending.
constexpr TRenderStatePair kFrameStates[] = {
    {0x30000000, 2}, {static_cast<int32_t>(0xC0000000u), 0}, {0x300, 1}};

// A width of 0 keeps the picture's own size. Only the width is tested, so a caller that gives a
// width must give the height as well.
int32_t LoadSprite(const std::string& file, float width = 0, float height = 0) {
  const int32_t slot = Sprite_Load(file, false);
  if (T3D_Sprite* sprite = Render().Sprite_Get(slot); sprite != nullptr && width > 0)
    sprite->SetSize(-1, width, height);
  return slot;
}

void Move(int32_t slot, float x, float y) {
  if (T3D_Sprite* sprite = Render().Sprite_Get(slot)) sprite->MoveTo(x, y);
}

// With a size of 0 x 0 the frame keeps its picture's size, as the list selection below does.
int32_t FrameSprite(const std::string& file, float width, float height) {
  const int32_t slot = LoadSprite(file, width, height);
  ApplyStates(slot, {kFrameStates[0], kFrameStates[1], kFrameStates[2]});
  return slot;
}

// N is deduced from both arrays, so a name list whose length differs from the slot array does not
// compile. Slot i receives names[i]: the fourth stat icon, for instance, is Charact_Health.
template <size_t N>
void LoadAll(std::array<int32_t, N>& slots, const std::string& folder,
             const std::array<const char*, N>& names, const char* extension) {
  for (size_t i = 0; i < N; ++i) slots[i] = LoadSprite(folder + names[i] + extension);
}

// Needs TextsIni and the fonts, because the saving caption is drawn with one of them; Load_Fonts
// has therefore to run before the loader starts.
void LoadSharedSprites() {
  TSharedSprites& s = SharedSprites;
  T3D_Render& render = Render();
  const std::string c = CommonFolder(), w = Folders().WindowsFolder;
  const std::string icons = Folders().InterfaceFolder + "Windows\\Common\\Icons\\";

  s.ArmyLocked = LoadSprite(c + "Army_Locked.DDS", 86, 71);
  ApplyStates(s.ArmyLocked, {{0x300, 1}});
  Move(s.ArmyLocked, 2, 2);
  s.ArmySelection[0] = FrameSprite(c + "Army_Selection.DDS", 95, 75);
  // Clones let the same picture be used at three sizes: the original at 95 x 75 and the copies at
  // 85 x 70 and 80 x 70.
  s.ArmySelection[1] = Sprite_Clone(s.ArmySelection[0]);
  s.ArmySelection[2] = Sprite_Clone(s.ArmySelection[0]);
  if (T3D_Sprite* clone = render.Sprite_Get(s.ArmySelection[1])) clone->SetSize(-1, 85, 70);
  if (T3D_Sprite* clone = render.Sprite_Get(s.ArmySelection[2])) clone->SetSize(-1, 80, 70);
  Move(s.ArmySelection[2], -5, -2);
  Loading_LoadArmySlots();

  // The ini object remembers its current section, so it is chosen again here and not taken over
  // from an earlier reader.
  TextsIni->SelectSection("Texts");
  const std::u16string saving = TextsIni->ReadWideString("Saving" + LanguageSuffix);
  // The caption is a sprite built from text in the current language. Without the font the slot
  // still exists but no text is built into it.
  s.SavingCaption = Sprite_CreateDefault();
  if (T3D_Font* font = render.Font_Get(SupportRender().Fonts.Candara[font25]))
    font->BuildTextW(saving, s.SavingCaption, 0xFFFFFFFF, 0);
  if (T3D_Sprite* sprite = render.Sprite_Get(s.SavingCaption)) sprite->Scale(0, 0.7f, 0.7f);
  ApplyStates(s.SavingCaption, {{0x300, 2}});
  s.SavingIcon = LoadSprite(c + "Saving_Icon.DDS");
  if (T3D_Sprite* sprite = render.Sprite_Get(s.SavingIcon)) sprite->Scale(0, 0.5f, 0.5f);
  Move(s.SavingIcon, -8, -16);
  ApplyStates(s.SavingIcon, {{0x300, 2}});
  s.Gold = LoadSprite(w + "_OldGraphics\\Gold.DDS");
  LoadAll(s.StatIcons, icons,
          std::array<const char*, 9>{"Weapon_Sword", "Weapon_Bow", "Charact_SpellPower", "Charact_Health",
                                     "Charact_WoundHeal", "Charact_Initiative", "Charact_MeleeArmor",
                                     "Charact_DistantArmor", "Charact_Willpower"},
          ".tga");
  s.Trophy = LoadSprite(Folders().InterfaceFolder + "Common\\Icons\\Items\\Trophy_04.DDS", 89, 89);
  ApplyStates(s.Trophy, {{0x300, 2}});
  // Both entries load the same file, each into its own element.
  for (int32_t& slot : s.HexGrid) slot = LoadSprite(c + "HEX_grid.DDS");
  LoadAll(s.StatusIcons, icons,
          std::array<const char*, 8>{"Status_Wounded", "HorseShoe", "Icon_Arrow_Up", "Icon_Arrow_Down",
                                     "Icon_Arrows_Both", "Unit_Companion", "Unit_Harrison", "Unit_Mercenary"},
          ".tga");
  LoadAll(s.InventoryMarks, w + "Inventory\\", std::array<const char*, 3>{"Dead", "Wounded", "NoMoney"},
          ".tga");
  LoadAll(s.BattleActionIcons, Folders().InterfaceFolder + "Common\\Icons\\Abilities\\",
          std::array<const char*, 6>{"Sandglass_Simple", "Sandglass_Lighten", "Sandglass_Putted",
                                     "Retreat_Simple", "Retreat_Lighten", "Retreat_Putted"},
          ".tga");
  const char* arrows[] = {"talent_arrow_inactive", "talent_arrow_inactive_02", "talent_arrow_inactive_03",
                          "talent_arrow_active",   "talent_arrow_active_02",   "talent_arrow_active_03"};
  // Fills the elements in pairs. For i = 3 elements 6 and 7 get talent_arrow_active and its
  // horizontal mirror, so 0 to 5 hold the inactive arrows and 6 to 11 the active ones.
  for (size_t i = 0; i < 6; ++i) {
    s.TalentArrows[2 * i] = LoadSprite(w + "Tent\\" + arrows[i] + ".DDS");
    s.TalentArrows[2 * i + 1] = Sprite_Clone(s.TalentArrows[2 * i]);
    if (T3D_Sprite* mirror = render.Sprite_Get(s.TalentArrows[2 * i + 1])) mirror->MirrorAll(true, false);
  }
  s.TalentArrows[12] = LoadSprite(w + "Tent\\talent_arrow_inactive.DDS");
  s.TalentArrows[13] = LoadSprite(w + "Tent\\talent_arrow_active.DDS");
  LoadAll(s.TalentSlots, w + "Common\\",
          std::array<const char*, 2>{"slot_talent_inactive", "slot_talent_active"}, ".DDS");
  for (int32_t slot : s.TalentSlots) Move(slot, -14, -9);
  s.NewLevelSign = LoadSprite(w + "_OldGraphics\\NewLevelSign.DDS");
  ApplyStates(s.NewLevelSign, {kFrameStates[0], kFrameStates[1]});
  s.ArmySelection2 = FrameSprite(c + "Army_Selection.DDS", 90, 76);
  Move(s.ArmySelection2, -4, -2);
  s.ItemSelection = FrameSprite(c + "Invent_Selection.DDS", 77, 77);
  for (int32_t slot : {s.ArmySelection2, s.ItemSelection})
    if (T3D_Sprite* sprite = render.Sprite_Get(slot)) sprite->SetColor(0xFFC461, -1);
  // The order is the meaning: users pick a frame by index, so slot_inventory is listed twice to
  // fill both elements 3 and 4.
  LoadAll(s.InventorySlots, w + "Inventory\\",
          std::array<const char*, 7>{"slot_character", "slot_amulets", "slot_default", "slot_inventory",
                                     "slot_inventory", "slot_inventory_green", "slot_inventory_red"},
          ".DDS");
  // Only the default frame is resized, to two pixels more than the inventory cell in each
  // direction; the other frames keep their picture's size.
  if (T3D_Sprite* sprite = render.Sprite_Get(s.InventorySlots[2]))
    sprite->SetSize(-1, static_cast<float>(InventoryCellSize + 2), static_cast<float>(InventoryCellSize + 2));
  LoadAll(
      s.ShopSlots, w + "Building\\",
      std::array<const char*, 6>{"slot_shop_inactive", "slot_shop_inactive_green", "slot_shop_inactive_red",
                                 "slot_shop_active", "slot_shop_active_green", "slot_shop_active_red"},
      ".DDS");
  s.ItemLocked = LoadSprite(c + "Item_Locked.DDS", 91, 91);
  ApplyStates(s.ItemLocked, {{0x300, 1}});
  Move(s.ItemLocked, 2, 2);
  const float cell = static_cast<float>(InventoryCellSize),
              small = static_cast<float>(InventorySmallCellSize);
  // One selection frame per cell shape: normal cell, small cell, tall list cell, and a list row
  // that keeps its picture's own size because it is given 0 x 0.
  s.ItemCellSelections = {
      FrameSprite(c + "Invent_Selection.DDS", cell, cell),
      FrameSprite(c + "Invent_Selection.DDS", small, small),
      FrameSprite(c + "Invent_Selection_Long.DDS", cell, static_cast<float>(InventoryListHeight)),
      FrameSprite(c + "Invent_Selection_List.DDS", 0, 0)};
  for (int32_t slot : s.ItemCellSelections)
    if (T3D_Sprite* sprite = render.Sprite_Get(slot)) sprite->SetAlpha(140, -1);
  // Both sets load the same four files, in the order inactive, click, active, disabled.
  for (auto& set : s.TradeButtons)
    LoadAll(set, w + "Common\\",
            std::array<const char*, 4>{"button_trade_inactive", "button_trade_click", "button_trade_active",
                                       "button_trade_disabled"},
            ".DDS");
  // Element 0 is the plain slot. The glow picture fills the other three: 1 is shifted two pixels
  // to the right, 2 is left where it is and 3 is cloned from 1.
  s.SaveSlots[0] = LoadSprite(w + "SaveLoad\\slot_save2.DDS");
  s.SaveSlots[1] = LoadSprite(w + "SaveLoad\\slot_save_glow2.DDS");
  Move(s.SaveSlots[1], 2, 0);
  s.SaveSlots[2] = LoadSprite(w + "SaveLoad\\slot_save_glow2.DDS");
  s.SaveSlots[3] = Sprite_Clone(s.SaveSlots[1]);
  s.NoIcon = LoadSprite(icons + "NoIcon.tga");
}

// The battle field's meshes of the files that exist.
void LoadFieldMeshes() {
  T3D_Render& render = Render();
  const std::string c = CommonFolder();
  // Gives -1 when the file is missing, and the scaling and turning below run only where Mesh_Get
  // finds a mesh.
  auto load = [&](const std::string& file, const std::string& mesh, const std::string& slotName) {
    return Platform_FileExists(c + file) ? Mesh_LoadNew(MESH_NORMALMAPPED, c + file, mesh, slotName) : -1;
  };
  HexCircleMesh = load("Hex_Circle.D3D", "", "");
  // The nesting order fixes the index that HexPartSide and HexPartSlot rely on. Number 4 with side
  // C is the eleventh part, index 10, named HexPart_C04; changing either loop order would pair
  // meshes with the wrong sides.
  for (int32_t number = 1, i = 0; number <= 6; ++number)
    for (const char* side : {"R", "C", "L"}) {
      const std::string name =
          std::string("HexPart_") + side + (number < 10 ? "0" : "") + std::to_string(number);
      HexPartMeshes[static_cast<size_t>(i++)] = load("Hex_Parts.D3D", name, name);
    }
  for (int32_t slot : HexPartMeshes)
    if (T3D_Mesh* mesh = render.Mesh_Get(slot)) {
      // Each part is shrunk to 0.8 and then turned by a quarter circle (pi / 2).
      mesh->World_Scale(0.8f);
      mesh->World_Rotate(1, 1.5707964f);
    }
  HexFlatArrowMesh = load("Hex_FlatArrow.D3D", "", "");
  if (T3D_Mesh* mesh = render.Mesh_Get(HexFlatArrowMesh)) {
    mesh->World_Scale(0.33f);
    mesh->World_Translate(0.15f, 0.02f, 0);
  }
  WayArrowMesh = load("Way_Arrow.D3D", "Pass_arrow", "Way_Arrow");
}

// Fills the one shared rules object table by table, then the AI options, whose loader is given the
// finished tables and a recalculation hook bound to the same rules and AI data.
void LoadRules() {
  TGameData& data = GameData();
  TRulesTables& rules = GameRules();
  Load_Achievements(rules, data);
  Load_Coats(rules, data);
  Load_Bonuses(rules, data, true);
  Load_Spells(rules, data, true);
  Load_Items(rules, data, true);
  Load_Units(rules, data, true, false);
  if (LoadingHooks.LoadEffects) LoadingHooks.LoadEffects();
  TGameSession& session = GameSession();
  Load_MainAIOptions(session.AI, data, rules, Unit_TypeRecalcHook(rules, session.AI));
  // Runs after the tables are loaded, so that the icon slots they hold get the common 89 x 89
  // size; entries without a sprite are passed over.
  for (int32_t slot : rules.ItemIconSprites)
    if (T3D_Sprite* sprite = Render().Sprite_Get(slot)) {
      sprite->SetSize(-1, 89, 89);
      sprite->SetState(0x300, 2);
    }
}

}  // namespace

void Loading_LoadArmySlots() {
  const std::array<const char*, 5> names{"slot_army", "slot_army_active", "slot_melee", "slot_range",
                                         "slot_support"};
  for (size_t i = 0; i < names.size(); ++i)
    SharedSprites.ArmySlots[i] =
        LoadSprite(Folders().InterfaceFolder + "Windows\\Common\\" + names[i] + ".DDS", ArmySlotWidth, ArmySlotHeight);
}

// Chains three passes: GUI takes the output of BLUR as its input and MAIN takes the output of GUI.
// The map pipe must exist already, because BLUR reads its backdrop target.
void Loading_CreateScene2D() {
  T3D_Render& render = Render();
  GuiScene = render.Scene_Create(GuiSceneName);
  T3D_Scene* scene = render.Scene_Get(GuiScene);
  // Without a scene neither the passes nor the GUI quad mesh are made.
  if (scene == nullptr) return;
  const std::string& shaders = Folders().LandscapeShadersFolder;
  // Adds a pass with its own quad, the common vertex shader and the given pixel shader. The
  // scene's list holds pointers to passes, so the returned address remains usable when further
  // passes are added.
  auto add = [&](const char* name, int32_t colour, int32_t width, int32_t height, const char* pixelShader) {
    T3D_RenderPass& pass = *scene->Passes[scene->RenderPass_Add(name, colour, 75, width, height)];
    pass.CreateQuad(false);
    pass.SetShader(shaders + "Screen_VS.bin", SHADER_VERTEX, -1);
    pass.SetShader(shaders + pixelShader, SHADER_PIXEL, -1);
    pass.SetState(0xC, 0);
    return &pass;
  };
  T3D_RenderPass* blur = add("BLUR", 22, ScreenWidth, ScreenHeight, "Blur_PS.bin");
  blur->SetConstantSlot(SHADER_PIXEL, 0, "Source_Size", 1);
  blur->SetConstantSlot(SHADER_PIXEL, 1, "Blur_Radius", 1);
  // A negative slot means the map pipe has no backdrop target, and the input is then left unset.
  if (GameMapPipe().BackdropTarget >= 0) blur->SetTexture(GameMapPipe().BackdropTarget, 0, true, -1);
  // Only the first component is filled, with the screen width; the other three stay 0.
  BlurSourceSize[0] = static_cast<float>(ScreenWidth);
  scene->Constants.Add(SHADER_PIXEL, 0, "Source_Size", BlurSourceSize, -1);
  scene->Constants.Add(SHADER_PIXEL, 1, "Blur_Radius", BlurRadius, -1);
  scene->RenderPass_Enable("BLUR", false);
  T3D_RenderPass* gui = add("GUI", 21, GuiWidth, GuiHeight, "Screen_PS.bin");
  gui->SetInput("BLUR", 0, true, -1);
  gui->SetOverlay(true);
  T3D_RenderPass* main = add("MAIN", 0, 0, 0, "Screen_PS.bin");
  main->SetInput("GUI", 0, true, -1);
  // The GUI picture fills only part of its target when the target had to be made larger.
  const T3D_Texture* target = render.Texture_Get(gui->Target);
  // The used share of the target in texture coordinates. A GUI 1280 wide in a target allocated
  // 2048 wide gives u = 0.625; without a known allocated size the whole target counts as used.
  float u = 1, v = 1;
  if (target != nullptr && target->AllocWidth > 0 && target->AllocHeight > 0) {
    u = static_cast<float>(GuiWidth) / static_cast<float>(target->AllocWidth);
    v = static_cast<float>(GuiHeight) / static_cast<float>(target->AllocHeight);
  }
  // The corners run top left, top right, bottom right, bottom left, so 1 and 2 form the right edge
  // and 2 and 3 the bottom edge.
  main->QuadVertices[1].U = main->QuadVertices[2].U = u;
  main->QuadVertices[2].V = main->QuadVertices[3].V = v;
  // Comes after the coordinates are changed, because the buffers are built from these vertices.
  main->MakeQuadBuffers();

  // The map and arena scenes lay the GUI picture over theirs with this quad.
  TSupportRender& support = SupportRender();
  support.GuiQuadMesh = render.Mesh_Create(MESH_SPRITE, GuiQuadMeshName, 1);
  if (T3D_Mesh* quad = render.Mesh_Get(support.GuiQuadMesh)) {
    // Direct3D 9 puts pixel centres on whole coordinates, so the quad is shifted by half a pixel
    // to line texels up with pixels. A screen 1024 wide gets -0.5 to 1023.5, still 1024 across.
    const float w = static_cast<float>(ScreenWidth) - 0.5f, h = static_cast<float>(ScreenHeight) - 0.5f;
    const float corners[4][4] = {{-0.5f, -0.5f, 0, 0}, {w, -0.5f, u, 0}, {w, h, u, v}, {-0.5f, h, 0, v}};
    T3D_VertexArray vertices(4);
    for (size_t i = 0; i < 4; ++i) {
      vertices[i].Position = {corners[i][0], corners[i][1], 0};
      vertices[i].UV[0] = corners[i][2];
      vertices[i].UV[1] = corners[i][3];
      vertices[i].Color = 0xFFFFFFFF;
    }
    // Two triangles share the diagonal from corner 0 to corner 2 and have the same winding, so
    // culling treats both alike.
    quad->ImportGeometry(vertices, TIntArray{0, 2, 1, 0, 3, 2});
  }
}

// Built on the first call, which C++ guarantees to happen once even when two threads call
// together. GameLight works the same way.
TWorldResources& GameWorld() {
  static TWorldResources world;
  return world;
}

TLightState& GameLight() {
  static TLightState light;
  return light;
}

// Replaces the whole table of 22 colours. They are addressed by position, so equal neighbours (6
// and 7 both black, 15 and 16 both purple) must both stay and new colours belong at the end.
void Screen_InitColors() {
  ScreenColors = {{255, 0, 0, 255},     {0, 255, 0, 255},     {0, 127, 0, 255},     {0, 63, 0, 255},
                  {0, 0, 255, 255},     {0, 48, 96, 255},     {0, 0, 0, 255},       {0, 0, 0, 255},
                  {255, 255, 255, 255}, {255, 255, 0, 255},   {255, 20, 20, 255},   {255, 233, 151, 200},
                  {127, 127, 127, 255}, {63, 95, 255, 255},   {0, 192, 0, 255},     {127, 63, 240, 255},
                  {127, 63, 240, 255},  {255, 255, 120, 200}, {255, 255, 120, 100}, {165, 42, 42, 255},
                  {65, 43, 21, 255},    {64, 0, 0, 200}};
}

// Each hook is optional: the callers test it and skip an empty one. DrawHints runs with the
// drawing of a window, the others inside the loader steps.
TLoadingHooks LoadingHooks;

namespace {
// The keys are lower case; both registering and looking up convert the name first.
std::map<std::string, TScreenBuilder, std::less<>> ScreenBuilders;
// The windows the screens' own builders made (and keep).
std::vector<TGUI_GraphicWindow*> BuiltWindows;
}  // namespace

// Registering a name again replaces its earlier builder. It takes effect only if done before the
// "Windows" step looks the name up.
void Screen_RegisterBuilder(std::string_view name, TScreenBuilder builder) {
  ScreenBuilders[LowerStr(name)] = std::move(builder);
}

// "MainMenu" finds a window named MainMenu or MainMenu_Window in any letter case. Windows made
// from files are searched before those of the builders, and the first match wins.
TGUI_GraphicWindow* Screen_FindWindow(std::string_view name) {
  const std::string wanted = LowerStr(name), withSuffix = wanted + "_window";
  auto matches = [&](const TGUI_GraphicWindow* window) {
    const std::string own = LowerStr(window->Name);
    return own == wanted || own == withSuffix;
  };
  for (const auto& window : Windows)
    if (matches(window.get())) return window.get();
  // A builder's result is stored as it comes, even a null one, hence the test.
  for (TGUI_GraphicWindow* window : BuiltWindows)
    if (window != nullptr && matches(window)) return window;
  return nullptr;
}

TGUI_GraphicWindow* MainMenu_Window() { return Screen_FindWindow("MainMenu"); }

// Each call makes a new window, also for a name already loaded. Windows keeps it, so the caller
// must not delete the returned pointer. The scene must exist, as its slot becomes the window's
// layer.
TGUI_GraphicWindow* Screen_LoadWindow(std::string_view name) {
  auto window = std::make_unique<TGUI_GraphicWindow>(&Render(), std::string(name) + "_Window");
  window->Layer = GuiScene;
  window->WindowProc = DrawAndShow;
  // Set before the file is read, so the language suffix is known while the description is loaded.
  window->AddAlias("%%", LanguageSuffix);
  window->LoadFromFile(Mods_FindFile(Folders().InterfaceFolder + std::string(name) + ".ini"), "GUI",
                       Folders().InterfaceFolder + "Unknown.tga");
  window->Layout();
  Windows.push_back(std::move(window));
  return Windows.back().get();
}

void Loading_ShowTip(TGUI_GraphicWindow& window) {
  if (TextsIni == nullptr || LoadingTips == nullptr) return;
  TextsIni->SelectSection("Tips");
  const int32_t count = TextsIni->ReadInteger("TipsCount", -1, 0);
  std::u16string tip;
  if (count > 0) {
    // Seeds the shared random generator from the clock, so the tip can differ from run to run;
    // later users of Random continue from this seed.
    RandSeed = static_cast<uint32_t>(Clock_GetTime(true));
    // The tips are numbered from 1, so a random result of 2 reads the key "Tips3" plus the
    // language suffix.
    tip = TextsIni->ReadWideString("Tips" + std::to_string(Random(count) + 1) + LanguageSuffix);
  }
  // Puts the section back to "Texts", as the ini object keeps the last selection for later
  // readers.
  TextsIni->SelectSection("Texts");
  window.SetVariable("frame.Visible", tip.empty() ? "0" : "1", true);
  window.Layout();
  // Clears before the early return, so an earlier tip does not remain when there is no new one.
  LoadingTips->Clear();
  if (tip.empty()) return;
  LoadingTips->Add_Item(tip, SupportRender().Fonts.Candara[font19], -1, 2, true,
                        static_cast<int32_t>(0xFF000000), 0);
  // Centres the text vertically and so has to follow Add_Item: a list 100 high with text 40 high
  // gets a margin of 30.
  LoadingTips->MarginY = (LoadingTips->Height - LoadingTips->TextHeight()) / 2;
}

// Scales to a full width of 230 pixels. 50 of 200 bytes gives 57.5 and rounds to 58, while 1 of
// 1000 gives 0.23 and rounds to 0, which the window procedure treats as nothing to update yet.
int32_t Loading_BarWidth(int64_t progress, int32_t barSize) {
  if (progress < 1 || barSize <= 0) return 0;
  const double width = std::nearbyint(static_cast<double>(progress) / barSize * 230.0);
  // More bytes than expected stop at the full width, and the limit is applied before the
  // conversion to an integer.
  return width > 230 ? 230 : static_cast<int32_t>(width);
}

// The order matters: the map pipe comes before the scene that reads its backdrop, the scene before
// the window placed on it, and the fonts and the tip list before the tip.
void Loading_CreateWindow() {
  T3D_Render& render = Render();
  TMapPipe& pipe = GameMapPipe();
  // The GUI settings are filled in before MapPipe_Create, which receives the same object.
  pipe.GuiPass = true;
  pipe.GuiWidth = GuiWidth;
  pipe.GuiHeight = GuiHeight;
  MapPipe_Create(pipe, MapHost(), ScreenWidth, ScreenHeight);

  TArena& arena = GameArena();
  arena.Render = &render;
  arena.ProgramFolder = GameData().ProgramFolder;
  arena.Folders = Folders();
  arena.ScreenWidth = ScreenWidth;
  arena.ScreenHeight = ScreenHeight;
  arena.GuiWidth = GuiWidth;
  arena.GuiHeight = GuiHeight;
  Arena_SetDefaults(arena);
  Arena_CreatePipe(arena);
  Arena_SetSunLight(arena);
  Arena_ApplySceneConstants(arena);
  Arena_SetViewport(arena, ScreenWidth, ScreenHeight);
  Arena_UpdateView(arena, true, true);

  BetaLog_Open(GameSession());
  // Asks for the top window at the moment of the call, and gives an empty name while there is no
  // processor or no top window.
  BetaLog().TopWindowName = [] {
    return GUI_Processor && GUI_Processor->TopWindow ? GUI_Processor->TopWindow->Name : std::string();
  };
  // Reads PlayerName when called and not now, because the loader's text step sets it later.
  BetaLog().SaveBase = [] { return Narrow_ToWide(PlayerName); };
  Loading_CreateScene2D();

  // The texture defaults are renderer state that stays in force for later loads. They change again
  // before the fonts and go back to 0, 0 after them.
  render.Texture_SetDefaults(3, 1);
  Windows.push_back(std::make_unique<TGUI_GraphicWindow>(&render, "Loading_Window"));
  Loading_Window = Windows.back().get();
  Loading_Window->Layer = GuiScene;
  Loading_Window->WindowProc = Loading_WindowProc;
  Loading_Window->AddAlias("%%", LanguageSuffix);
  Loading_Window->LoadFromFile(Mods_FindFile(Folders().InterfaceFolder + "Loading.ini"), "GUI",
                               Folders().InterfaceFolder + "Unknown.tga");
  if (TextsIni != nullptr)
    Window_SetLabelText(*Loading_Window, "c_Label", Text_Get(*TextsIni, "Loading_Label"));
  Screen_InitColors();
  // Has to come before the frame variables are read below, since the tip list takes its place from
  // the laid out frame.
  Loading_Window->Layout();

  TipsList = std::make_unique<TGUI_StringList>(&render, 64);
  LoadingTips = TipsList.get();
  // The list is inset by 20 pixels left and right and 10 at top and bottom, which is why the width
  // loses 40 and the height 20.
  LoadingTips->X = Loading_Window->GetVariable("frame.X") + 20;
  LoadingTips->Y = Loading_Window->GetVariable("frame.Y") + 10;
  LoadingTips->Width = Loading_Window->GetVariable("frame.Width") - 40;
  LoadingTips->SetHeight(Loading_Window->GetVariable("frame.Height") - 20);
  Loading_Window->AddObject(LoadingTips, "LoadingTips", 2);

  if (GUI_Processor != nullptr) {
    GUI_Processor->OnBeforeFrame = Frame_BeforeGui;
    GUI_Processor->OnAfterFrame = Frame_AfterGui;
    GUI_Processor->Clock = [](bool refresh) { return static_cast<int32_t>(TimeSource(refresh)); };
  }

  // Cursor kinds count from 1, so element 0 of both arrays is left alone here.
  for (int32_t kind = 1; kind <= 8; ++kind) {
    const TCursorFile& file = CursorFiles[static_cast<size_t>(kind)];
    int32_t& slot = CursorSprites[static_cast<size_t>(kind)];
    slot = Sprite_Load(CommonFolder() + "Cursors\\" + file.Name, false);
    // Shifts the picture against its hot spot so that this point lies on the mouse position: a hot
    // spot of 5, 3 moves the sprite by -5, -3.
    if (file.HotX != 0 || file.HotY != 0)
      Move(slot, static_cast<float>(-file.HotX), static_cast<float>(-file.HotY));
  }
  if (GUI_Processor != nullptr) GUI_Processor->SetCursor(CursorSprites[1]);

  render.Texture_SetDefaults(3, 8);
  Load_Fonts(CommonFolder() + "Fonts\\");
  ScreenFont = render.Font_Clone(SupportRender().Fonts.Candara[font15]);
  render.Texture_SetDefaults(0, 0);
  ScreenshotSurface = render.Texture_Create(0, ScreenWidth, ScreenHeight, 1, 21, 0);

  // Needs the tip list and the font loaded above, so it cannot move further up.
  Loading_ShowTip(*Loading_Window);

  if (render.Device != nullptr) {
    // Alpha is blended apart from colour and keeps the larger value: a sprite of alpha 100 over
    // 200 leaves 200. Translucent sprites thus do not thin out the GUI picture that is later laid
    // over other scenes.
    render.Device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, 1);
    render.Device->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ONE);
    render.Device->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_ONE);
    render.Device->SetRenderState(D3DRS_BLENDOPALPHA, D3DBLENDOP_MAX);
  }
}

// Handles two messages: show resets the measurement, and active draws one frame and moves the
// loading on by at most a few steps. It casts to TGUI_GraphicWindow, so it may be set only on
// windows of that type.
void Loading_WindowProc(int32_t code, TGUI_Window* window) {
  auto* loading = static_cast<TGUI_GraphicWindow*>(window);
  T3D_Render& render = Render();
  T3D_Sprite* bar = render.Sprite_Get(loading->FindSprite("s_Bar"));
  if (code == GUI_WND_SHOW) {
    LoadingBackground = Window_RandomBackground(*loading, LoadingBackground);
    OptionsIni->SelectSection("Main");
    // The byte total that an earlier run stored at the end of its loading; 0 keeps the bar from
    // growing.
    LoadingBarSize = OptionsIni->ReadInteger("Loading_ProgressBarSize", -1, 0);
    // The baseline: fonts, cursors and other things loaded before the show are not counted as
    // progress.
    LoadingStartBytes = static_cast<int64_t>(render.TextureBytes) + render.MeshBytes.load();
    LoadingProgress = 0;
    if (bar != nullptr) bar->SetSize(-1, 1, 15);
    return;
  }
  if (code != GUI_WND_ACTIVE) return;
  const int64_t bytes = static_cast<int64_t>(render.TextureBytes) + render.MeshBytes.load();
  LoadingProgress = bytes - LoadingStartBytes;
  const int32_t width = Loading_BarWidth(LoadingProgress, LoadingBarSize);
  // A width of 0 leaves the bar at the one pixel it was given on show.
  if (width > 0 && bar != nullptr) bar->SetSize(-1, static_cast<float>(width), 15);

  const int32_t background = loading->FindSprite("s_Background");
  // The background goes first, then the particles, then the window, so each lies over the one
  // before.
  Screen_DrawSprite(background, 0, 0, -1);
  if (BackgroundParticles.Active) {
    const T3D_Sprite* sprite = render.Sprite_Get(background);
    // The particles are laid out for a background 1280 wide; one 1920 wide scales them by 1.5.
    const float scale = sprite != nullptr ? sprite->Width / 1280.0f : 1.0f;
    Particles_Process(BackgroundParticles, GuiScene, Clock_GetTime(false), GuiWidth / 2.0f, GuiHeight / 2.0f,
                      scale, true);
  }
  DrawAndShow(code, window);

  // Starts the loader only after the first frame is drawn. The state is set before the thread
  // exists, so the next frame cannot start a second one.
  if (LoaderState == 0) {
    LoaderState = 1;
    LoaderThread = std::thread(Loading_LoaderThread);
  } else if (LoaderState == 3) {
    if (LoaderThread.joinable()) LoaderThread.join();
    LoaderState = 4;
  }
  // Creates queued device objects on this thread, in limited portions and also while the loader is
  // still running, so that the screen goes on drawing.
  if (!render.Deferred_IsEmpty()) render.Deferred_Process(10'000'000);
  // Both conditions are needed: the queue can run empty in the middle of the loading, and after
  // the join it can still hold work.
  if (LoaderState == 4 && render.Deferred_IsEmpty()) {
    // An options file without the section (an empty one) gets it.
    OptionsIni->AddSection("Main");
    // Stores the bytes of this run as the bar's full size for the next one.
    OptionsIni->WriteInteger("Loading_ProgressBarSize", bytes - LoadingStartBytes);
    OptionsIni->Save();
    CursorKind = 1;
    loading->SetState(GUI_WND_HIDE);
    if (TGUI_GraphicWindow* menu = MainMenu_Window()) menu->SetState(GUI_WND_SHOW);
  }
}

namespace {

void LoadTexts() {
  TextsIni->SelectSection("Texts");
  // The ini counts months from 1 and the array from 0, so month 1 goes to element 0.
  for (int32_t month = 1; month <= 12; ++month)
    MonthNames[static_cast<size_t>(month - 1)] = TextsIni->ReadWideString("Months" + LanguageSuffix, month);
  Console_Create();
  // Set before the options hook, so the hook already finds a player name.
  PlayerName = Engine_UserName;
  if (LoadingHooks.LoadOptions) LoadingHooks.LoadOptions();
}

void LoadRulesAndHints() {
  LoadRules();
  if (LoadingHooks.CreateHints) LoadingHooks.CreateHints();
}

void LoadWorld() {
  // The world's textures load under their own defaults, which are put back afterwards so that they
  // do not reach the next steps.
  Load_RavOzavOptions(GameLight());
  Render().Texture_SetDefaults(1, 32);
  Load_WorldResources(GameWorld(), MapHost(), &GameRules(), {});
  Render().Texture_SetDefaults(0, 0);
}

void LoadPictures() {
  // These defaults stay in force through the following "Windows" step, which resets them at its
  // end; the two steps belong together.
  Render().Texture_SetDefaults(3, 1);
  LoadSharedSprites();
}

void LoadWindows() {
  for (std::string_view name : ScreenWindowNames) {
    // A registered builder takes precedence over the description file of the same name.
    const auto builder = ScreenBuilders.find(LowerStr(name));
    if (builder != ScreenBuilders.end())
      BuiltWindows.push_back(builder->second());
    else
      Screen_LoadWindow(name);
  }
  if (LoadingHooks.CreateScreens) LoadingHooks.CreateScreens();
  Render().Texture_SetDefaults(0, 0);
}

void LoadSounds() {
  Sound_LoadAll();
  if (LoadingHooks.LoadEffectSounds) LoadingHooks.LoadEffectSounds();
  // Relies on the screens' controls, so it must stay behind the "Windows" step.
  if (LoadingHooks.UpdateOptionControls) LoadingHooks.UpdateOptionControls();
  OptionsIni->SelectSection("Main");
  BetaLog_Settings(DifficultyLevel, OptionsIni->ReadInteger("Music_MusicVolume", -1, 0),
                   OptionsIni->ReadInteger("Music_VolumeEffects", -1, 0));
}

}  // namespace

// The steps build on each other: the world takes the rules, and the option controls updated with
// the sounds need the windows. A new step belongs after everything it reads.
const std::array<TLoaderStep, 7> LoaderSteps = {{{"Texts", LoadTexts},
                                                 {"Rules", LoadRulesAndHints},
                                                 {"World", LoadWorld},
                                                 {"FieldMeshes", LoadFieldMeshes},
                                                 {"SharedSprites", LoadPictures},
                                                 {"Windows", LoadWindows},
                                                 {"Sounds", LoadSounds}}};

void Loading_LoaderThread() {
  T3D_Render& render = Render();
  LoaderState = 1;
  // Between Begin and End the renderer queues device work, which the window procedure then carries
  // out on its own thread.
  render.Deferred_Begin();
  for (const TLoaderStep& step : LoaderSteps) step.Run();
  render.Deferred_End();
  // Must remain the last write: on seeing 3 the window procedure joins this thread and takes the
  // loading as complete.
  LoaderState = 3;
}

// Does nothing if the thread was never started or is already joined, so it can be called
// repeatedly. LoaderState is not changed.
void Loading_JoinThread() {
  if (LoaderThread.joinable()) LoaderThread.join();
}

void Loading_Free() {
  // Comes first because a running loader still adds to the lists that are emptied below.
  Loading_JoinThread();
  Console_Free();
  // Drops only the pointers; these windows belong to their builders.
  BuiltWindows.clear();
  // Takes each window out of the GUI's own list before it is destroyed, so no dangling pointer
  // stays there.
  for (auto& window : Windows)
    GUI_Windows.erase(std::remove(GUI_Windows.begin(), GUI_Windows.end(), window.get()), GUI_Windows.end());
  Windows.clear();
  Loading_Window = nullptr;
  // Freed after the windows, because the loading window refers to this list as one of its objects.
  TipsList.reset();
  LoadingTips = nullptr;
  if (BackgroundParticles.Active) Particles_Free(BackgroundParticles);
}
