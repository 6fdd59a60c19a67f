// The layouts of the play screens, built by the engine from the generated program folder: every
// widget, picture and switch the screens use is there in both languages, every picture named is
// a file, the switches show and hide what they should, buttons do not overlap, and each window
// is drawn once into build/test-frames/layout-<Name>.png for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/CheckBox.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/ScrollBar.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_Render/SpriteOverlay.h"
#include "engine/Tv6_Render/Texture.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/TextConvert.h"
#include "platform/System/CodePage.h"
#include "platform/System/FileSystem.h"

namespace {

// The render, its target texture, the surface read back in Frame and the first placement check
// share this size. The wider screens tried later only change the layout, not the render.
constexpr int32_t kScreenWidth = 1500, kScreenHeight = 1050;

// The test program lies in build/tests/game_shell; the program folder is build/bin.
std::filesystem::path BuildFolder() {
  // The link to the running program is resolved first, then three steps go up: from
  // build/tests/game_shell/program to game_shell, to tests and to build. Moving the test program
  // to another depth breaks every path built from here.
  return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().parent_path();
}
std::string InterfaceFolder() {
  // Engine paths use backslashes, and the closing one lets callers append a file name directly.
  return NativeToEnginePath((BuildFolder() / "bin").string()) + "\\Interface\\";
}

// What a screen's code finds in its layout.
struct TLayout {
  // One name serves three uses: "Event" loads Interface\Event.ini, makes the window "Event_Window"
  // and names the picture layout-Event.png.
  const char* Name;
  std::vector<const char*> Objects;    // widgets; the kind follows the prefix (b_, cb_, c_, sb_)
  std::vector<const char*> Sprites;    // layout pictures
  std::vector<const char*> Variables;  // values the code reads or sets
  // Sample texts for the drawn frame, as the screen's code would set them.
  std::vector<std::pair<const char*, const char*>> Texts;
  // Switches set before the frame is drawn (as the code sets them: fixed).
  std::vector<std::pair<const char*, const char*>> FrameSwitches;
};

const std::vector<TLayout>& Layouts() {
  // Built on the first call and shared by the tests that walk it. The braces are filled by
  // position in the order of TLayout's fields, so an empty pair holds the place of a list with
  // nothing in it and cannot be dropped from the middle.
  static const std::vector<TLayout> layouts = {
      {"Map",
       {"cb_Go", "cb_Pause", "b_Minus", "b_Plus", "b_Army", "b_Journal", "b_Menu", "b_Companions",
        "b_Companions_Close", "c_Companions", "c_Speed", "c_Time", "c_Date", "c_Gold", "c_Income",
        "c_Castles", "c_Units", "c_Units2"},
       {"s_Go_simple",    "s_Go_light",    "s_Go_putted",  "s_Pause_simple", "s_Pause_light",
        "s_Pause_putted", "s_PauseShadow", "s_Pause",      "s_time",         "s_Panel_resource",
        "s_TimePanel",    "s_Companion1",  "s_Companion2", "s_Companion3",   "s_Companion4",
        "s_Companion5",   "s_Companion6",  "s_Companion7", "s_Companion8",   "s_Companion9"},
       {"s_Time.X", "s_Time.Y", "s_Time.Visible", "c_Gold.X", "c_Gold.Y", "s_Companion1.X", "s_Companion2.X",
        "frame.Visible", "b_Companions.Visible", "s_Companion1.Visible", "s_Companion9.Visible",
        "s_Panel_resource.X", "s_Panel_resource.Width", "s_TimePanel.X", "s_TimePanel.Height"},
       {{"c_Companions", "Companions"},
        {"c_Speed", "1.5"},
        {"c_Gold", "12 480"},
        {"c_Income", "+340"},
        {"c_Castles", "3"},
        {"c_Units", "11/15"},
        {"c_Units2", "-120"}},
       {}},
      {"Event",
       {"b_Close", "c_Close", "b_Yes", "c_Yes", "b_No", "c_No", "sb_Bar", "c_1", "c_2", "c_3", "c_4"},
       {"s_Image", "tex", "s_Area"},
       {"Dialogue.mode", "Image.mode", "YesNo.vis", "Scroll.vis", "tex.X", "tex.Y", "tex.Width", "tex.Height",
        "Items.vis", "c_1.Visible", "c_2.Visible", "c_3.Visible", "c_4.Visible", "c_1.Y", "c_4.Y",
        "s_Area.Width", "s_Area.Height", "s_Area.Y"},
       {{"c_Close", "Next"},
        {"c_Yes", "Yes"},
        {"c_No", "No"},
        {"c_1", "Items received"},
        {"c_2", "Items lost"},
        {"c_3", "Units joined"},
        {"c_4", "Units left"}},
       {{"Dialogue.mode", "1"},
        {"YesNo.vis", "1"},
        {"Scroll.vis", "1"},
        {"tex.Width", "760"},
        {"tex.Height", "300"},
        {"Items.vis", "1"},
        {"s_Area.Width", "420"},
        {"s_Area.Height", "140"},
        {"s_Area.Y", "70"},
        {"c_1.Visible", "1"},
        {"c_1.Y", "83"}}},
      {"Victory",
       {"b_Close", "c_Close", "b_LoadBefore", "c_LoadBefore", "b_ExitToWin", "c_ExitToWin", "b_ResetBattle",
        "c_ResetBattle", "b_ExitToMenu", "c_ExitToMenu", "b_ArrowLeft", "b_ArrowRight", "c_Trophies",
        "c_Title", "c_Text", "c_RewardGold"},
       {"s_List", "s_Back"},
       {"Defeat.mode", "Reward.vis", "Items.vis", "LoadGame.vis", "s_List.X", "s_List.Y", "s_List.Width",
        "s_List.Height", "s_Back.X", "s_Back.Y"},
       {{"c_Close", "Continue"},
        {"c_Title", "Victory!"},
        {"c_Text", "The enemy retreated from the field"},
        {"c_RewardGold", "1 250"},
        {"c_Trophies", "Trophies"},
        {"c_LoadBefore", "Load the last save"},
        {"c_ResetBattle", "Start over"},
        {"c_ExitToMenu", "Main menu"},
        {"c_ExitToWin", "Quit the game"}},
       {{"Reward.vis", "1"}, {"Items.vis", "1"}, {"s_List.Width", "416"}, {"s_List.Height", "109"}}},
      {"MapMenu",
       {"c_Title", "b_LoadGame", "c_LoadGame", "b_SaveGame", "c_SaveGame", "b_RestartScenario",
        "c_RestartScenario", "b_Options", "c_Options", "b_ExitToMenu", "c_ExitToMenu", "b_ExitToDesktop",
        "c_ExitToDesktop", "b_Close", "c_Close"},
       {},
       {},
       {{"c_Title", "Menu"},
        {"c_LoadGame", "Load"},
        {"c_SaveGame", "Save"},
        {"c_RestartScenario", "Restart the scenario"},
        {"c_Options", "Options"},
        {"c_ExitToMenu", "Main menu"},
        {"c_ExitToDesktop", "Quit the game"},
        {"c_Close", "Continue"}},
       {}},
      {"Assault",
       {"c_Title", "c_Info", "c_Ask", "c_Army", "c_ArmyEnemy", "b_Yes", "c_Yes", "b_No", "c_No"},
       {"s_Army", "s_Enemy"},
       {"s_Army.X", "s_Army.Y", "s_Enemy.X", "s_Enemy.Y"},
       {{"c_Title", "Assault"},
        {"c_Info", "The defenders shoot first: this is how your army would stand after their volley."},
        {"c_Ask", "Begin the assault?"},
        {"c_Army", "Your army"},
        {"c_ArmyEnemy", "The defenders"},
        {"c_Yes", "Begin"},
        {"c_No", "Retreat"}},
       {}},
      {"BattleMenu",
       {"c_Title", "b_LoadGame", "c_LoadGame", "b_Restart", "c_Restart", "b_Options", "c_Options",
        "b_ExitToMenu", "c_ExitToMenu", "b_Close", "c_Close"},
       {},
       {},
       {{"c_Title", "Battle"},
        {"c_LoadGame", "Load"},
        {"c_Restart", "Restart the battle"},
        {"c_Options", "Options"},
        {"c_ExitToMenu", "Main menu"},
        {"c_Close", "Continue"}},
       {}},
      {"Journal",
       {"b_Close", "b_Main", "b_Other", "b_Done", "b_All", "b_Plus", "b_Minus", "c_Title", "c_Zoom",
        "c_MapName", "sb_Bar", "cb_Castles", "cb_Armies", "cb_Coats", "cb_Tituls"},
       {"s_Map", "s_List"},
       {"s_List.X", "s_List.Y", "s_List.Width", "s_List.Height", "s_Map.X", "s_Map.Y", "s_Map.Width",
        "s_Map.Height", "c_MapName.X", "c_MapName.Y"},
       {{"c_Title", "Journal"}, {"c_Zoom", "x1.5"}, {"c_MapName", "The Vale of Thorns"}},
       {}},
      {"Building",
       {"c_Name",      "c_Army",        "c_Description",   "c_Title",         "c_ActTitle",     "c_Character",
        "c_Inventory", "c_Marketplace", "c_HireCharacter", "c_Garrison",      "b_Exit",         "b_Enc",
        "b_Hire",      "b_Trade",       "b_Actions",       "b_Garrison",      "b_Dismiss",      "b_gDismiss",
        "sb_BarHire",  "sb_eBar",       "sb_Bar",          "sb_tBar",         "cb_All",         "cb_Weapon",
        "cb_Armor",    "cb_Goods",      "cb_Talismans",    "cb_Potions",      "cb_Horses",      "cb_tAll",
        "cb_tWeapon",  "cb_tArmor",     "cb_tGoods",       "cb_tTalismans",   "cb_tPotions",    "cb_tHorses",
        "b_acAction1", "b_acAction4",   "b_acAction7",     "c_acActionCost1", "c_acActionCost7"},
       {"s_Background", "s_SBBody", "s_tSBBody", "s_BodyHire", "s_acSubstrate1", "s_acSubstrate7"},
       {"Window.X",
        "Enc.vis",
        "Hire.vis",
        "Hire.count",
        "Trade.vis",
        "Actions.vis",
        "Garrison.vis",
        "Folder_Enc.vis",
        "Folder_Hire.vis",
        "Folder_Trade.vis",
        "Folder_Actions.vis",
        "Folder_Garrison.vis",
        "Actions1.vis",
        "Actions3.vis",
        "Actions3.Enable",
        "Actions7.Enable",
        "c_Description.X",
        "c_Description.Y",
        "c_Description.SizeX",
        "c_Gold.X",
        "c_Gold.Y",
        "_Enc_List.X",
        "_Enc_List.Y",
        "_Enc_List.Width",
        "_Enc_List.Height",
        "_Army_Items.X",
        "_Army_Items.Y",
        "_Army_Items.Width",
        "_Army_Items.Height",
        "_Market_Items.X",
        "_Market_Items.Y",
        "_Market_Items.Width",
        "_Market_Items.Height",
        "Hire.X",
        "Hire.Height1",
        "Hire._interval",
        "_Pers.Y",
        "s_BodyHire.X",
        "s_BodyHire.Y",
        "s_BodyHire.Width",
        "s_BodyHire.Height",
        "s_acSubstrate1.X",
        "s_acSubstrate1.Y"},
       {{"c_Name", "Castle Greywatch"},
        {"c_Army", "Your army"},
        {"c_Character", "Character"},
        {"c_Inventory", "Inventory"},
        {"c_Marketplace", "Marketplace"},
        {"c_Garrison", "Garrison"},
        {"c_Title", "Encounters"},
        {"c_ActTitle", "Actions"},
        {"c_HireCharacter", "Recruits"}},
       {{"Trade.vis", "1"}, {"Folder_Enc.vis", "0"}}},
      {"Tent",
       {"b_Dismiss",        "b_Equip",
        "b_Exit",           "b_Payment",
        "b_Tree",           "c_Character",
        "c_Equip",          "c_Inventory",
        "c_Skills",         "c_Upgrade",
        "cb_All",           "cb_Armor",
        "cb_Goods",         "cb_Horses",
        "cb_Potions",       "cb_TakeHorse",
        "cb_Talismans",     "cb_Weapon",
        "sb_Bar",           "b_Commander",
        "b_Inspiration",    "b_Front",
        "b_Leader",         "b_MasterOfSieges",
        "b_Merchant",       "b_Wanderer",
        "b_FeudalLord",     "b_IronConstitution",
        "b_Lancer",         "b_TournamentsChampion",
        "b_Rage",           "b_TwoHandedWeapon",
        "b_PowerfulStrike", "b_PointBlankShot",
        "b_AdjustmentFire", "b_AimedShot",
        "b_PreparedShot",   "b_StunningShot",
        "b_LongRange",      "b_Stream",
        "b_Necromancy",     "b_Astrology",
        "b_Metaphysics",    "b_EnergyBurst",
        "b_PunishingFire"},
       {"s_Armor", "s_Helmet", "s_Horse", "s_Pike", "s_SBBody", "s_Skills", "s_b1", "s_b2", "s_b3", "s_b4",
        "s_t1", "s_t2", "s_t3", "s_t4", "s_w1", "s_w2"},
       {"Window.X",          "Window.Y",           "Upg.vis",    "UpgHero.vis",      "UpgKnight.vis",
        "UpgBaroness.vis",   "UpgMystic.vis",      "Horse.vis",  "TreeDownCenter.X", "c_Gold.X",
        "c_Gold.Y",          "s_Skills.X",         "s_Skills.Y", "_Army_Items.X",    "_Army_Items.Y",
        "_Army_Items.Width", "_Army_Items.Height", "s_w1.X",     "s_w2.Y",           "s_t4.X",
        "s_Pike.Y"},
       {{"c_Character", "Character"},
        {"c_Equip", "Army"},
        {"c_Inventory", "Inventory"},
        {"c_Skills", "Skills"},
        {"c_Upgrade", "Upgrade"}},
       {}},
      {"BattleLoading", {"c_Label"}, {"s_Bar"}, {}, {{"c_Label", "The armies take their places..."}}, {}},
  };
  return layouts;
}

// Object names are compared in lower case, so "b_Menu" is looked up as "b_menu". The first object
// with that name decides the answer, and a name that is not there gives false.
bool IsKind(const TGUI_GraphicWindow& w, const std::string& name, uint8_t kind) {
  const std::string lower = LowerStr(name);
  for (const TGUI_ObjectName& n : w.ObjectNames)
    if (n.Name == lower) return n.Kind == kind;
  return false;
}

// rfind with position 0 matches only at the start of the name, so "cb_All" is a check box and
// cannot be taken for a "c_" caption. Whatever has none of the three prefixes is expected to be a
// button, so a new kind of widget needs its own line here.
uint8_t KindOf(const std::string& name) {
  if (name.rfind("cb_", 0) == 0) return GUI_KIND_CHECKBOX;
  if (name.rfind("sb_", 0) == 0) return GUI_KIND_SCROLLBAR;
  if (name.rfind("c_", 0) == 0) return GUI_KIND_CAPTION;
  return GUI_KIND_BUTTON;
}

// A name the layout carries: a formula of that name, or one that uses it.
bool UsesVariable(const TGUI_GraphicWindow& w, const std::string& name) {
  const std::string lower = LowerStr(name);
  // Replacing the word by "#" changes the formula only if the word occurs in it, so a difference
  // means the variable is used. With "s_time.x + 4" and the name "s_Time.X" the result is "# + 4",
  // which counts as a use.
  for (const TGUI_LayoutFormula& f : w.Formulas)
    if (f.Name == lower || GUI_ReplaceWord(f.Formula, lower, "#") != f.Formula) return true;
  return false;
}

// Load names Unknown.tga as the stand-by picture, so a sprite whose texture carries that name did
// not get its own file. A slot for which the render has no sprite or no texture counts as unknown
// too.
bool IsUnknownPicture(T3D_Render& render, int32_t spriteSlot) {
  const T3D_Sprite* s = render.Sprite_Get(spriteSlot);
  const T3D_Texture* t = s ? render.Texture_Get(s->ImageSlot) : nullptr;
  return t == nullptr || t->Name == "unknown.tga";
}

// ---- A PNG writer of stored (unpacked) deflate blocks: no library needed for a test picture ----
uint32_t Crc(const std::string& bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    // The subtraction turns the low bit into a mask: 1 becomes all ones and lets the polynomial
    // through, 0 stays 0 and leaves a plain shift.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}
// Writes the highest byte first, as PNG numbers and the zlib checksum need: 1500 becomes 00 00 05
// DC.
void Put32(std::string& out, uint32_t v) {
  for (int k = 3; k >= 0; --k) out.push_back(char(v >> (8 * k)));
}
// The pixels must be w * h * 3 bytes with the top row first. The size is not checked here, so the
// caller has to make sure of it before the call.
void WritePng(const std::filesystem::path& file, int32_t w, int32_t h, const std::vector<uint8_t>& rgb) {
  std::string raw;
  for (int32_t y = 0; y < h; ++y) {
    // A PNG row starts with its filter number, and 0 means the bytes are stored as they are. A row
    // of 1500 pixels therefore takes 4501 bytes in raw.
    raw.push_back('\0');
    raw.append(reinterpret_cast<const char*>(rgb.data() + size_t(y) * size_t(w) * 3), size_t(w) * 3);
  }
  // The two-byte zlib header. Read as one number it must divide by 31: 0x7801 is 30721, or 31 *
  // 991.
  std::string z = "\x78\x01";
  uint32_t a = 1, b = 0;
  // The Adler-32 checksum that closes a zlib stream: a sums the bytes starting from 1, b sums the
  // successive values of a. It covers the unpacked rows, filter bytes included, and not the block
  // headers added below.
  for (unsigned char c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
  // A stored block gives its length in 16 bits, so the data is cut at 65535 bytes. A 1500 by 1050
  // picture has 4726050 raw bytes and makes 72 full blocks and a last one of 7530.
  for (size_t at = 0; at < raw.size(); at += 65535) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    // The lowest bit marks the last block, and the zero bits after it mean "stored". Without the
    // mark a decoder would go on looking for another block after the data ends.
    z.push_back(at + n == raw.size() ? '\1' : '\0');
    // The length goes in low byte first, followed by its complement, which decoders check. For
    // 7530, or 0x1D6A, the four bytes are 6A 1D 95 E2.
    z.push_back(char(n & 0xFF)), z.push_back(char(n >> 8));
    z.push_back(char(~n & 0xFF)), z.push_back(char((~n >> 8) & 0xFF));
    z.append(raw, at, n);
  }
  // Unlike the block lengths, the checksum is stored with its highest byte first.
  Put32(z, (b << 16) | a);
  std::string out("\x89PNG\r\n\x1a\n", 8);
  // A chunk's length counts its data alone, while the CRC covers the four letters of the type and
  // the data. IEND therefore has length 0 but still a CRC over its name.
  auto chunk = [&](const char* type, const std::string& data) {
    Put32(out, uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    Put32(out, Crc(body));
  };
  std::string header;
  Put32(header, uint32_t(w));
  Put32(header, uint32_t(h));
  // Eight bits per channel, colour type 2 for RGB, then the default compression, filter and no
  // interlacing. The length 5 is given because the text holds zero bytes, at which a plain
  // conversion from a literal would stop.
  header += std::string("\x08\x02\x00\x00\x00", 5);
  chunk("IHDR", header);
  chunk("IDAT", z);
  chunk("IEND", "");
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << out;
}

class PlayLayoutsTest : public ::testing::Test {
 protected:
  // One render without a window serves the whole suite. It must be initialised before the scene
  // and the texture are created in it, and both are kept as slot numbers that mean something only
  // while this render lives.
  static void SetUpTestSuite() {
    render_ = new T3D_Render();
    ASSERT_TRUE(render_->Init(nullptr, kScreenWidth, kScreenHeight, false, 0, 0, 75));
    layer_ = render_->Scene_Create("2D");
    // The same format number 21 is used for the surface in Frame. GetRenderTargetData copies only
    // between surfaces of equal size and format, so the two calls have to change together.
    target_ = render_->Texture_Create(1, kScreenWidth, kScreenHeight, 1, 21, 75);
  }
  static void TearDownTestSuite() {
    delete render_;
    render_ = nullptr;
  }
  // The error text outlives a single test, so it is emptied first; otherwise the checks for an
  // empty text would see messages from an earlier test.
  void SetUp() override { Engine_ClearErrorText(); }

  // The layer and the "%%" alias are set before loading, because the file's names depend on the
  // language suffix. The window comes back laid out once; a caller that sets variables afterwards
  // has to call Layout again.
  std::unique_ptr<TGUI_GraphicWindow> Load(const std::string& name, const std::string& suffix) {
    auto w = std::make_unique<TGUI_GraphicWindow>(render_, name + "_Window");
    w->Layer = layer_;
    w->AddAlias("%%", suffix);
    w->LoadFromFile(InterfaceFolder() + name + ".ini", "GUI", InterfaceFolder() + "Unknown.tga");
    w->Layout();
    return w;
  }

  // Draws the window's overlay over a dark map-like ground and reads the frame back as RGB.
  std::vector<uint8_t> Frame(TGUI_GraphicWindow& w) {
    // The windows of this suite share one layer, so anything still queued from another window
    // would be drawn into this picture.
    render_->Scene_Get(layer_)->Overlay.Items.clear();
    // Draw only queues the window's pictures and texts in the overlay. They reach the target when
    // Sprite_DrawOverlay runs, after the target, viewport and background have been set.
    w.Draw();
    TVideoDevice* device = render_->Device;
    T3D_Texture* target = render_->Texture_Get(target_);
    device->SetRenderTarget(0, target->Surface);
    device->SetDepthStencilSurface(target->DepthSurface);
    device->SetViewport(0, 0, kScreenWidth, kScreenHeight, 0, 1);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF304028, 1, 0);
    T3D_ConstantTemplate constants;
    T3D_Overlay& overlay = render_->Scene_Get(layer_)->Overlay;
    Sprite_DrawOverlay(*render_, overlay, "GUI", constants);
    // The overlay and the device are shared, so the queue, the clipping depth and the scissor test
    // are reset here. A clip left over from this window would cut the next one.
    overlay.Items.clear();
    overlay.ClipDepth = 0;
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
    // Stays empty if the surface cannot be made, filled or locked, and the caller tells failure
    // from the size.
    std::vector<uint8_t> rgb;
    TVideoSurface* copy = nullptr;
    if (device->CreateOffscreenPlainSurface(kScreenWidth, kScreenHeight, 21, D3DPOOL_SYSTEMMEM, &copy) !=
        D3D_OK)
      return rgb;
    TVideoLockedRect locked{};
    if (device->GetRenderTargetData(target->Surface, copy) == D3D_OK &&
        device->LockRect(copy, &locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
      rgb.reserve(size_t(kScreenWidth) * kScreenHeight * 3);
      for (int32_t y = 0; y < kScreenHeight; ++y) {
        // Rows are found through the pitch, since the driver may pad a row to more than width * 4
        // bytes.
        const uint8_t* row = static_cast<const uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch);
        // The surface keeps a pixel as blue, green, red, alpha. Taking bytes 2, 1 and 0 turns it
        // into the RGB order of the PNG and drops the alpha.
        for (int32_t x = 0; x < kScreenWidth; ++x)
          rgb.insert(rgb.end(), {row[x * 4 + 2], row[x * 4 + 1], row[x * 4]});
      }
      device->UnlockRect(copy);
    }
    // Released whether or not the copy and the lock worked; the unlock above belongs only to a
    // successful lock.
    device->Release(copy);
    return rgb;
  }

  static T3D_Render* render_;
  static int32_t layer_, target_;
};

T3D_Render* PlayLayoutsTest::render_ = nullptr;
int32_t PlayLayoutsTest::layer_ = -1;
int32_t PlayLayoutsTest::target_ = -1;

// The lists in Layouts say what the code needs, and the loops over the window's own contents then
// check the rest of the file. A widget the lists do not name still has to have real pictures or a
// font.
TEST_F(PlayLayoutsTest, EveryWindowHasItsWidgetsPicturesAndSwitchesInBothLanguages) {
  for (const TLayout& layout : Layouts())
    for (const char* suffix : {"_Eng", "_Rus"}) {
      SCOPED_TRACE(std::string(layout.Name) + suffix);
      // SetUp clears the text only once per test, while this loop loads many windows. Clearing it
      // here ties the check at the end of the round to one window and one language.
      Engine_ClearErrorText();
      auto w = Load(layout.Name, suffix);
      // An empty section name is the sign that no layout was loaded. The assertion leaves the
      // whole test, because the remaining checks would only repeat that one failure.
      ASSERT_FALSE(w->SectionName.empty()) << "no layout file";
      for (const char* name : layout.Objects) {
        EXPECT_NE(w->FindObject(name), nullptr) << name;
        // The kind is checked as well as the presence: a caption declared under a "b_" name would
        // be found by FindObject and still be wrong for the screen.
        EXPECT_TRUE(IsKind(*w, name, KindOf(name))) << name;
      }
      for (const char* name : layout.Sprites) {
        EXPECT_NE(w->FindSprite(name), -1) << name;
        EXPECT_FALSE(IsUnknownPicture(*render_, w->FindSprite(name))) << name;
      }
      for (const char* name : layout.Variables) EXPECT_TRUE(UsesVariable(*w, name)) << name;
      // Every picture the window holds came from its own file.
      for (const TGUI_WindowSprite& s : w->Sprites)
        EXPECT_FALSE(IsUnknownPicture(*render_, s.Slot)) << s.Name;
      // Objects and ObjectNames run in step, so the same index gives the widget and its name.
      for (size_t i = 0; i < w->Objects.size(); ++i) {
        const std::string& name = w->ObjectNames[i].Name;
        std::vector<int32_t> pictures;
        // The pictures of all states are gathered, since a missing pressed or disabled look would
        // not show in a window at rest. A label has no pictures; it must have a font instead, and
        // its list stays empty.
        if (auto* b = dynamic_cast<TGUI_Button*>(w->Objects[i])) {
          pictures = {b->Normal, b->Hover, b->Pressed, b->DisabledLook};
        } else if (auto* c = dynamic_cast<TGUI_CheckBox*>(w->Objects[i])) {
          pictures = {c->Unchecked, c->Checked, c->UncheckedPressed, c->CheckedPressed};
        } else if (auto* s = dynamic_cast<TGUI_ScrollBar*>(w->Objects[i])) {
          pictures = {s->FirstArrow, s->SecondArrow, s->Slider};
        } else if (auto* l = dynamic_cast<TGUI_Label*>(w->Objects[i])) {
          EXPECT_NE(l->Font, -1) << name;
        }
        for (int32_t slot : pictures) EXPECT_FALSE(IsUnknownPicture(*render_, slot)) << name;
      }
      // Every file the layout names is there.
      for (int32_t n = 0; n < w->Script->LineCount(); ++n) {
        const std::string line = w->Script->Line(n);
        const size_t equals = line.find('=');
        if (equals == std::string::npos ||
            LowerStr(line.substr(0, equals)).find(".file") == std::string::npos)
          continue;
        // The raw line still holds "%%", so the suffix is put in by hand before the path is looked
        // up.
        std::string value = ReplaceAll(TrimStr(line.substr(equals + 1)), "%%", suffix);
        // Walks a comma-separated list. For "a,b" the items start at 0 and 2; after the last one,
        // start becomes size + 1 and the loop ends. The comparison with <= lets an empty value
        // pass once as an empty item.
        for (size_t start = 0; start <= value.size();) {
          const size_t comma = std::min(value.find(',', start), value.size());
          const std::string item = value.substr(start, comma - start);
          std::string path;
          // Only an item with both a dot and a backslash is taken for a path, so numbers and plain
          // words in the list are passed over.
          if (item.find('.') != std::string::npos && item.find('\\') != std::string::npos) {
            EXPECT_TRUE(w->ResolveFile(item, path)) << item;
          }
          start = comma + 1;
        }
      }
      EXPECT_EQ(Engine_ErrorText(), "");
    }
}

// The switches the screens set show and hide the right parts.
TEST_F(PlayLayoutsTest, SwitchesShowAndHideTheirGroups) {
  struct TCase {
    const char* window;
    // Variables to set after loading. An empty list tests the state that the layout file itself
    // starts with.
    std::vector<std::pair<const char*, const char*>> set;
    std::vector<const char*> shown, hidden;
  };
  // Most switches are tried both ways, so a widget that ignores its switch fails in one of the two
  // cases. Hire.count is a number: with 5 the recruits' scroll bar is shown, with 3 it is hidden.
  const TCase cases[] = {
      {"Map", {}, {"b_Companions", "cb_Pause", "b_Army"}, {"b_Companions_Close", "c_Time", "c_Date"}},
      {"Map",
       {{"b_Companions.Visible", "0"}, {"frame.Visible", "0"}, {"s_Companion1.Visible", "1"}},
       {"b_Companions_Close"},
       {"b_Companions", "c_Companions"}},
      {"Event", {{"YesNo.vis", "0"}}, {"b_Close", "c_Close"}, {"b_Yes", "b_No", "c_Yes", "c_No"}},
      {"Event", {{"YesNo.vis", "1"}}, {"b_Yes", "b_No", "c_Yes", "c_No"}, {"b_Close", "c_Close"}},
      {"Event", {{"Scroll.vis", "0"}}, {}, {"sb_Bar"}},
      {"Event", {{"Scroll.vis", "1"}}, {"sb_Bar"}, {}},
      {"Event", {{"Items.vis", "0"}}, {}, {"c_1", "c_2", "c_3", "c_4"}},
      // The army panel shows in every folder but the encounters, which hide its portraits.
      {"Building",
       {},
       {"b_Exit", "b_Enc", "b_Hire"},
       {"sb_eBar", "c_Title", "cb_All", "sb_Bar", "cb_tAll", "b_acAction1", "b_gDismiss", "c_Army"}},
      {"Building",
       {{"Enc.vis", "1"}},
       {"sb_eBar", "c_Title"},
       {"cb_All", "sb_tBar", "c_ActTitle", "c_Army", "b_Dismiss"}},
      {"Building",
       {{"Trade.vis", "1"}},
       {"cb_All", "sb_Bar", "cb_tHorses", "sb_tBar", "c_Marketplace", "c_Army", "b_Dismiss"},
       {"sb_eBar", "sb_BarHire"}},
      {"Building",
       {{"Hire.vis", "1"}, {"Hire.count", "5"}},
       {"sb_BarHire", "cb_All", "c_HireCharacter"},
       {"cb_tAll"}},
      {"Building", {{"Hire.vis", "1"}, {"Hire.count", "3"}}, {"cb_All"}, {"sb_BarHire"}},
      {"Building",
       {{"Actions.vis", "1"},
        {"Actions1.vis", "1"},
        {"Actions1.Enable", "1"},
        {"Actions3.vis", "1"},
        {"Garrison.vis", "1"}},
       {"b_acAction1", "c_acActionCost1", "c_ActTitle", "b_gDismiss", "c_Garrison"},
       {"b_acAction3", "b_acAction2", "cb_All"}},
      {"Tent", {}, {"b_Equip", "b_Tree", "cb_TakeHorse", "cb_All"}, {"b_Commander", "b_Rage", "b_Stream"}},
      {"Tent", {{"Horse.vis", "0"}}, {"cb_All"}, {"cb_TakeHorse"}},
      {"Tent",
       {{"Upg.vis", "1"}, {"UpgHero.vis", "1"}, {"UpgKnight.vis", "1"}},
       {"b_Commander", "b_FeudalLord", "b_Rage", "b_PowerfulStrike"},
       {"b_Stream", "b_LongRange", "cb_TakeHorse"}},
      {"Tent",
       {{"Upg.vis", "1"}, {"UpgHero.vis", "1"}, {"UpgMystic.vis", "1"}},
       {"b_Stream", "b_Merchant"},
       {"b_Rage"}},
      {"Victory",
       {{"Defeat.mode", "0"}, {"Reward.vis", "1"}, {"Items.vis", "1"}},
       {"b_Close", "c_Close", "c_RewardGold", "b_ArrowLeft", "b_ArrowRight", "c_Trophies"},
       {"b_LoadBefore", "b_ExitToWin", "b_ResetBattle", "b_ExitToMenu", "c_ExitToMenu"}},
      {"Victory",
       {{"Defeat.mode", "0"}, {"Reward.vis", "1"}, {"Items.vis", "0"}},
       {"c_RewardGold"},
       {"b_ArrowLeft", "b_ArrowRight", "c_Trophies"}},
      {"Victory",
       {{"Defeat.mode", "1"}, {"Reward.vis", "0"}, {"Items.vis", "0"}, {"LoadGame.vis", "1"}},
       {"b_LoadBefore", "c_LoadBefore", "b_ExitToWin", "b_ResetBattle", "b_ExitToMenu"},
       {"b_Close", "c_Close", "c_RewardGold", "b_ArrowLeft"}},
      {"Victory",
       {{"Defeat.mode", "1"}, {"LoadGame.vis", "0"}},
       {"b_ExitToMenu"},
       {"b_LoadBefore", "c_LoadBefore"}},
  };
  for (const TCase& c : cases) {
    // A fresh window for each case, so switches set by the case before cannot leak into this one.
    auto w = Load(c.window, "_Eng");
    for (const auto& [name, value] : c.set) w->SetVariable(name, value, true);
    // Load has already laid the window out with the file's own values. Visible follows the new
    // ones only after this second pass.
    w->Layout();
    std::string trace = c.window;
    for (const auto& [name, value] : c.set) trace += std::string(" ") + name + "=" + value;
    SCOPED_TRACE(trace);
    for (const char* name : c.shown) {
      ASSERT_NE(w->FindObject(name), nullptr) << name;
      EXPECT_TRUE(w->FindObject(name)->Visible) << name;
    }
    for (const char* name : c.hidden) {
      // A widget that is missing altogether must fail here and not pass as hidden; the assertion
      // also guards the pointer used on the next line.
      ASSERT_NE(w->FindObject(name), nullptr) << name;
      EXPECT_FALSE(w->FindObject(name)->Visible) << name;
    }
  }
}

// Laid out on the screen: everything on it, captions on their buttons, no two buttons over each
// other.
void ExpectPlacedOnScreen(const TGUI_GraphicWindow& w, int32_t screenWidth, int32_t screenHeight) {
  std::vector<const TGUI_Object*> buttons;
  for (size_t i = 0; i < w.Objects.size(); ++i) {
    const TGUI_Object* o = w.Objects[i];
    // Hidden widgets are left out of both the bounds and the overlap check, because alternatives
    // such as "b_Close" and "b_Yes" are not on the screen together.
    if (o == nullptr || !o->Visible) continue;
    // A caption's X is its left edge, centre or right edge by its alignment.
    int32_t left = o->X;
    // With X 750 and width 200 a centred caption (2) starts at 650 and a right-aligned one (3) at
    // 550; other alignments start at X itself.
    if (auto* label = dynamic_cast<const TGUI_Label*>(o))
      left -= label->Align == 2 ? o->Width / 2 : (label->Align == 3 ? o->Width : 0);
    EXPECT_TRUE(left >= 0 && o->Y >= 0 && left + o->Width <= screenWidth && o->Y + o->Height <= screenHeight)
        << w.ObjectNames[i].Name << " at " << o->X << "," << o->Y;
    const uint8_t kind = w.ObjectNames[i].Kind;
    // Check boxes are collected with the buttons because both take clicks, and an overlap would
    // make it unclear which one gets them.
    if (kind == GUI_KIND_BUTTON || kind == GUI_KIND_CHECKBOX) buttons.push_back(o);
    // A button's caption sits on its button.
    const std::string& name = w.ObjectNames[i].Name;
    // Drops the two letters of "c_" and looks for the button of the same name, so "c_Close" is
    // matched with "b_Close". A caption without such a button, or whose button is hidden, is not
    // held to this rule.
    if (kind == GUI_KIND_CAPTION && name.size() > 2) {
      const TGUI_Object* button = w.FindObject("b_" + name.substr(2));
      if (button != nullptr && button->Visible) {
        // This compares the caption's anchor X and not its left edge, so a centred caption passes
        // by its middle. Vertically it may begin up to three pixels above the button's top.
        EXPECT_GT(o->X, button->X) << name;
        EXPECT_LT(o->X, button->X + button->Width) << name;
        EXPECT_GT(o->Y, button->Y - 4) << name;
        EXPECT_LT(o->Y, button->Y + button->Height) << name;
      }
    }
  }
  // Starting b after a compares each pair once and no button with itself.
  for (size_t a = 0; a < buttons.size(); ++a)
    for (size_t b = a + 1; b < buttons.size(); ++b) {
      const TGUI_Object &p = *buttons[a], &q = *buttons[b];
      // Two rectangles are apart if one ends before the other begins on either axis. Touching
      // edges are allowed: a button at X 100 with width 50 and one at X 150 do not overlap.
      const bool apart =
          p.X + p.Width <= q.X || q.X + q.Width <= p.X || p.Y + p.Height <= q.Y || q.Y + q.Height <= p.Y;
      EXPECT_TRUE(apart) << "buttons at " << p.X << "," << p.Y << " and " << q.X << "," << q.Y;
    }
}

// Drawn once as the screen would show it, and laid out again on wider screens.
TEST_F(PlayLayoutsTest, WindowsDrawOnTheScreenWithoutOverlaps) {
  for (const TLayout& layout : Layouts()) {
    SCOPED_TRACE(layout.Name);
    auto w = Load(layout.Name, "_Eng");
    // The switches come before the layout, since they decide what is visible and where it stands,
    // and both the placement check and the frame depend on that.
    for (const auto& [name, value] : layout.FrameSwitches) w->SetVariable(name, value, true);
    w->Layout();
    // A name that does not belong to a label is passed over here; the widget test is the one that
    // reports it.
    for (const auto& [name, text] : layout.Texts)
      if (auto* label = dynamic_cast<TGUI_Label*>(w->FindObject(name))) label->SetText(Narrow_ToWide(text));
    ExpectPlacedOnScreen(*w, kScreenWidth, kScreenHeight);
    const std::vector<uint8_t> rgb = Frame(*w);
    // Frame returns an empty list on failure. Stopping here keeps WritePng from reading rows that
    // do not exist.
    ASSERT_EQ(rgb.size(), size_t(kScreenWidth) * kScreenHeight * 3);
    WritePng(BuildFolder() / "test-frames" / ("layout-" + std::string(layout.Name) + ".png"), kScreenWidth,
             kScreenHeight, rgb);
    EXPECT_EQ(Engine_ErrorText(), "");

    // The layout asks this replaceable function for the screen size. It is kept so that it can be
    // put back after the loop, as it is shared with the tests that follow.
    const auto saved = GUI_ScreenSize;
    for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{2560, 1440}}) {
      SCOPED_TRACE(width);
      // The replacement function below captures nothing and reads the size from these statics, so
      // they are filled in before Layout calls it.
      static int32_t screenWidth, screenHeight;
      screenWidth = width, screenHeight = height;
      GUI_ScreenSize = [](T3D_Render*, int32_t, const std::string&, int32_t& w, int32_t& h) {
        w = screenWidth, h = screenHeight;
        return true;
      };
      // The same window is laid out again on the larger screen, which also checks that a second
      // pass does not depend on positions left by the first. Nothing is drawn at these sizes.
      w->Layout();
      ExpectPlacedOnScreen(*w, width, height);
    }
    // The checks in the loop note failures without leaving the test, so this line is reached even
    // when a widget is misplaced.
    GUI_ScreenSize = saved;
  }
}

// The pictures the screens' code loads by name (not through a layout) are in the interface folder;
// a name without an extension is looked for as ".TGA", then ".DDS", as the sprite loader does.
TEST_F(PlayLayoutsTest, PicturesTheScreensLoadByNameAreThere) {
  const char* const names[] = {
      // map: name plates, journal notice, fades, minimap scroll, resource hint
      "Windows\\Map\\Over_Title_1.DDS", "Windows\\Map\\Over_Title_2.DDS", "Windows\\Map\\Over_Title_3.DDS",
      "Windows\\Map\\Over_Title_4.DDS", "Common\\Quest.DDS", "Common\\Black.DDS",
      "Windows\\_OldGraphics\\Gold.tga", "Windows\\Common\\scroll_quest_up.DDS",
      "Windows\\Common\\scroll_quest_dawn.DDS", "Windows\\Journal\\quest_texture_paper512.DDS",
      "Windows\\Journal\\button_turn_off.DDS", "Windows\\Journal\\button_turn_on.DDS",
      "Windows\\Journal\\button_turn_off_click.DDS", "Windows\\Journal\\button_turn_on_click.DDS",
      // events and victory; the event picture's fall-back
      "Common\\Selector.DDS", "Common\\Icons\\Items\\Trophy_04.DDS", "Common\\Images\\Book_Candle.dds",
      // battle loading: the personages' bars
      "Windows\\Battle\\HealthBar2", "Windows\\Battle\\HealthBar2_Red", "Windows\\Battle\\HealthBar2_Gray",
      "Windows\\Battle\\ManaBar_Blue",
      // journal list and minimap
      "Windows\\Journal\\quest_done", "Windows\\Journal\\quest_fail",
      "Windows\\Journal\\separator_quest_part.DDS", "Windows\\Journal\\button_track_off.tga",
      "Windows\\Journal\\button_track_off_click.tga", "Windows\\Journal\\button_track_on.tga",
      "Windows\\Journal\\button_track_on_click.tga", "Windows\\Journal\\AllMapIcons.tga",
      "Windows\\Journal\\Map_icon_bkg.tga", "Windows\\Journal\\Map_bkg.dds",
      "Windows\\Journal\\minimap_trapezoid.tga", "Common\\Hero.DDS",
      // building: encounters and hire rows
      "Windows\\Building\\slot_talk.DDS", "Windows\\Building\\Beer.DDS",
      "Windows\\Building\\slot_recruitment.tga", "Windows\\Building\\recruitment_cost.tga",
      "Windows\\Common\\button_talk1_inactive.DDS", "Windows\\Common\\button_talk1_active.DDS",
      "Windows\\Common\\button_talk1_click.DDS", "Windows\\Common\\button_recruit_inactive",
      "Windows\\Common\\button_recruit_active", "Windows\\Common\\button_recruit_click",
      "Windows\\Common\\button_trade_disabled", "Windows\\Common\\Icons\\Charact_Health.tga",
      "Windows\\Common\\Icons\\Charact_Initiative.tga", "Windows\\Common\\Icons\\Charact_MeleeArmor.tga",
      "Windows\\Common\\Icons\\Charact_DistantArmor.tga", "Windows\\Common\\Icons\\Charact_Willpower.tga",
      "Common\\Icons\\Personages\\Random.DDS",
      // camp: tree nodes, arrows and glows
      "Tent\\slot_talent_inactive.DDS", "Tent\\slot_talent_active.DDS", "Tent\\talent_arrow_inactive.DDS",
      "Tent\\talent_arrow_inactive_02.DDS", "Tent\\talent_arrow_inactive_03.DDS",
      "Tent\\talent_arrow_active.DDS", "Tent\\talent_arrow_active_02.DDS", "Tent\\talent_arrow_active_03.DDS",
      "Tent\\Army_Selection.DDS", "Tent\\Invent_Selection.DDS"};
  for (const std::string name : names) {
    const std::string path = InterfaceFolder() + name;
    // The dot is looked for in the whole name. "Common\Quest.DDS" is checked as written, while
    // "Windows\Battle\HealthBar2" passes if either the ".TGA" or the ".DDS" file exists.
    const bool found = name.find('.') != std::string::npos
                           ? Platform_FileExists(path)
                           : Platform_FileExists(path + ".TGA") || Platform_FileExists(path + ".DDS");
    EXPECT_TRUE(found) << name;
  }
}

// Broken files load without a crash: what is missing stays missing and the rest still works.
TEST_F(PlayLayoutsTest, HostileLayoutsLoadWithoutCrash) {
  std::ifstream in(BuildFolder() / "bin" / "Interface" / "Map.ini", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  // Only the declaration of the button is taken out. Lines elsewhere in the file that refer to
  // b_Menu stay and now point at a widget that does not exist.
  const std::string noMenu = ReplaceAll(text, "b_Menu : button", "");
  // The damage comes in different forms: a lost declaration, a file cut in half, brackets left
  // open, pictures in a missing folder, junk between the lines, and a formula nested 5000 deep
  // beside one that divides its own value by zero.
  const std::string cases[] = {
      noMenu,
      text.substr(0, text.size() / 2),
      ReplaceAll(text, "=", "= ((("),
      ReplaceAll(text, "Windows\\Map\\", "Nowhere\\"),
      ReplaceAll(text, "\n", "\n:::\n.=.\n") + "\0\xff\xfe garbage",
      "[Map]\n" + std::string(5000, '(') + "\nb_x : button\nb_x.x = b_x.x / 0\n",
  };
  // There is nothing to expect for these windows; getting through load, layout and drawing is the
  // test.
  for (const std::string& c : cases) {
    TGUI_GraphicWindow w(render_, "Map_Window");
    w.Layer = layer_;
    w.LoadFromBuffer(c, InterfaceFolder(), "GUI", InterfaceFolder() + "Unknown.tga");
    w.Layout();
    w.Draw();
    // The window is destroyed at the end of the round while the overlay lives on, so what it
    // queued is removed first.
    render_->Scene_Get(layer_)->Overlay.Items.clear();
  }
  TGUI_GraphicWindow w(render_, "Map_Window");
  w.Layer = layer_;
  w.LoadFromBuffer(noMenu, InterfaceFolder(), "GUI", InterfaceFolder() + "Unknown.tga");
  w.Layout();
  EXPECT_EQ(w.FindObject("b_Menu"), nullptr);
  // The neighbouring button must still be found and have a place, which shows that one lost
  // declaration does not stop the rest of the file from being read.
  ASSERT_NE(w.FindObject("b_Journal"), nullptr);
  EXPECT_GT(w.FindObject("b_Journal")->X, 0);
}

}  // namespace
