// The three information pop-ups built in code over a game built here: what each shows, where it
// opens, that it closes when the pointer leaves or the right button goes up, and a frame of each
// written to build/test-frames/info-*.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "game/Widgets/InfoPopups.h"
#include "tests/game_widgets/PanelTestSupport.h"
#include "tests/landscape_render/MapRenderTestSupport.h"

namespace {

// An opaque DXT1 picture of w x h (multiples of 4) in one colour.
std::string SolidPicture(int32_t w, int32_t h, uint32_t rgb) {
  // The 128 bytes are the 4-byte magic and a 124-byte header. They start as zeros, so only the
  // fields that differ from 0 are written below; height goes in before width, as the format orders
  // them.
  std::string f(128, '\0');
  std::memcpy(f.data(), "DDS ", 4);
  auto put = [&](size_t at, int32_t v) { std::memcpy(&f[at], &v, 4); };
  put(4, 124), put(8, 0x1007), put(12, h), put(16, w), put(28, 1), put(76, 32), put(80, 4);
  std::memcpy(&f[84], "DXT1", 4);
  const uint16_t c = maptest::Rgb565(rgb);
  // DXT1 treats a block as opaque four-colour only when the first colour is greater than the
  // second, so c1 is one less than c0. Black has nothing below it and would wrap to 65535; it is
  // stored as 1 and 0 instead, a shade off black.
  const uint16_t c0 = c == 0 ? 1 : c, c1 = c == 0 ? 0 : uint16_t(c - 1);
  // One 8-byte block covers 4 x 4 pixels: 680 x 320 takes 170 * 80 = 13600 blocks. The four zero
  // bytes are sixteen 2-bit indices, all choosing c0, so the second colour never shows.
  for (int32_t block = 0; block < (w / 4) * (h / 4); ++block) {
    f.append(reinterpret_cast<const char*>(&c0), 2).append(reinterpret_cast<const char*>(&c1), 2);
    f.append(4, '\0');
  }
  return f;
}

// Fixture that joins the pop-ups to the panel tests' session and screen. A test calls Build first,
// then MakeWorld if it needs armies and buildings, shows a pop-up and steps it with FrameCloses.
class InfoPopupWindows : public PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    // A plain pointer to what session_ owns, so it is set after the base set-up and cleared before
    // the base tears down.
    InfoPopups_Session = session_.get();
  }
  void TearDown() override {
    // The windows go first, while the session they were shown over still exists. The resume
    // callback is cleared as well, because a test may have stored a lambda holding a reference to
    // one of its own locals.
    Info_FreeWindows();
    InfoPopups_Session = nullptr;
    InfoPopups_MapResume = nullptr;
    PanelFixture::TearDown();
  }

  void Build() {
    StartScreen("Map_Window", 1024, 768, true);
    std::filesystem::create_directories(folder_.Path() / "Interface" / "Windows" / "Info");
    // Each background has its own colour so that FrameNear can tell which picture was drawn at a
    // point. The two army pictures are 340 and 360 high, which together make the 700 of a full
    // building or army pop-up.
    Write("Interface/Windows/Info/window_info.DDS", SolidPicture(680, 320, 0xC8B48C));
    Write("Interface/Windows/Info/window_info_horse.DDS", SolidPicture(120, 60, 0x6A4A2A));
    Write("Interface/Windows/Info/window_info_army_01.DDS", SolidPicture(640, 340, 0xD2C29A));
    Write("Interface/Windows/Info/window_info_army_02.DDS", SolidPicture(640, 360, 0xB8A47C));
    Write("Interface/Windows/Info/info_castle.DDS", SolidPicture(44, 44, 0x707070));
    Write("Interface/Common/info_gold.DDS", SolidPicture(44, 44, 0xE0B020));
    for (auto [name, rgb] : {std::pair{"info_icons_01", 0x2060C0},
                             {"info_icons_02", 0x20A040},
                             {"info_icons_03", 0xC02020},
                             {"info_icons_05", 0xE0C000}})
      Write(std::string("Interface/Windows/Info/") + name + ".DDS", SolidPicture(44, 44, uint32_t(rgb)));
    // Set before the three windows are created, so that the folder and its pictures are in place
    // by then.
    GameData().Folders.WindowsFolder = GameData().Folders.InterfaceFolder + "Windows\\";
    Info_CreatePersonageWindow();
    Info_CreateBuildingWindow();
    Info_CreateArmyWindow();
  }

  void Write(const std::string& name, const std::string& bytes) {
    // This Write hides the base one of the same name, so the base must be named; the call only
    // turns the string into the byte vector it takes.
    HintFixture::Write(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }

  // Three scenario armies and two buildings; building 1's garrison is army 4, building 2's army 5.
  void MakeWorld() {
    TCampaignState& state = session_->State;
    // Three armies and two buildings give garrisons 3 + 1 = 4 and 3 + 2 = 5. The unit and item
    // tables are then resized to match ArmyTable, so one army number indexes all of them.
    state.ArmyCount = 3;
    state.BuildingCount = 2;
    CampaignState_SizeTables(state);
    state.ArmyUnitsTable.resize(state.ArmyTable.size());
    state.ArmyItemsTable.resize(state.ArmyTable.size(), std::vector<int32_t>(1, 0));
    for (auto& building : state.BuildingStateTable) building.OwnerArmy = -1;
    // Buildings are numbered from 1, so two of them need three entries and entry 0 stays blank.
    map_->MapBuildings = TZeroedArray<TMapBuilding>(3);
    map_->MapBuildingCount = 2;
    map_->BuildingTexts.resize(3);
    // The title is expected to show only the part before the #: "Ravenhold#keep" reads as
    // "Ravenhold".
    map_->BuildingTexts[1] = {"Ravenhold#keep", "", "An old keep above the ford."};
    map_->BuildingTexts[2] = {"Millbrook", "", "A village of millers."};
    map_->ArmyTexts.resize(4);
    map_->ArmyTexts[2] = {"Grey Riders#band", "", "Horsemen of the northern moors."};
  }

  // One active frame of a pop-up with the pointer over one of its objects or none; whether it
  // asked to close.
  bool FrameCloses(TGUI_Window& window, int32_t hover, bool rightReleased = false) {
    // Requests left from an earlier step would count as a close, so the queue is emptied first.
    // Closing is only requested here, not carried out, which is why a test can step the same
    // window again after a true result. A hover of -1 means no object is under the pointer.
    Processor->Queue.clear();
    window.Hover = hover;
    GUI_Keys[GUI_KEY_RIGHT].Released = rightReleased ? 1 : 0;
    ClearDrawn();
    window.WindowProc(GUI_WND_ACTIVE, &window);
    // Released is put back at once so that the click belongs to this one step and does not close
    // the window in the next.
    GUI_Keys[GUI_KEY_RIGHT].Released = 0;
    for (const TGUI_StateRequest& request : Processor->Queue)
      if (request.Window == &window && request.Code == GUI_WND_HIDE) return true;
    return false;
  }

  // The frame the last window step rendered, written for a person to look at.
  void SaveFrame(const std::string& name) {
    // FrameNear reads this copy, so SaveFrame has to run after the step being checked and before
    // any FrameNear call.
    Frame = ReadBack(FrameWidth, FrameHeight);
    std::filesystem::create_directories(std::string(TV_BUILD_DIR) + "/test-frames");
    maptest::WritePng("test-frames/" + name, FrameWidth, FrameHeight, Frame);
  }
  // Whether the frame's pixel at a point of the virtual screen is near the colour.
  bool FrameNear(int32_t x, int32_t y, uint32_t rgb) const {
    // Scales a virtual point to frame pixels; in a frame half as wide as the virtual screen, x 20
    // reads pixel 10. Each pixel is three bytes in red, green, blue order. The tolerance of 12
    // covers the 5- and 6-bit channels of the pictures, where a 5-bit step is about 8.
    const int32_t px = x * FrameWidth / GuiWidth, py = y * FrameHeight / GuiHeight;
    const uint8_t* p = &Frame[(size_t(py) * size_t(FrameWidth) + size_t(px)) * 3];
    const int32_t want[3] = {int32_t(rgb >> 16) & 255, int32_t(rgb >> 8) & 255, int32_t(rgb) & 255};
    for (int32_t c = 0; c < 3; ++c)
      if (std::abs(p[c] - want[c]) > 12) return false;
    return true;
  }
  std::vector<uint8_t> Frame;
  int32_t FrameWidth = 0, FrameHeight = 0;
};

TEST_F(InfoPopupWindows, PersonageShowsEquipmentInItsSlotsAndClosesWhenLeft) {
  Build();
  TGUI_GraphicWindow& window = *InfoPersonage->Window;
  ASSERT_EQ(window.Width, 680);
  ASSERT_EQ(window.Height, 320);
  TUnit unit{};
  unit.TypeIndex = 1;
  unit.Health = unit.FullHealth = 20;
  unit.Name.Set("Aldis");
  // Places 1, 3, 10 and 12 hold items; 11 (no slot) holds one too.
  unit.Equipment[0] = 5, unit.Equipment[2] = 7, unit.Equipment[9] = 8, unit.Equipment[10] = 6,
  unit.Equipment[11] = 9;
  // Centring 680 on GuiWidth - 20 would run 320 past the right edge, and 10 - 160 is above the
  // screen, so both limits apply in this one call.
  Info_ShowPersonage(*InfoPersonage, "2D", GuiWidth - 20, unit, 10);
  // At the right edge: moved left to end at the screen's edge; at the top: starts at 0.
  EXPECT_EQ(window.X, GuiWidth - 680);
  EXPECT_EQ(window.Y, 0);
  // Slots have an order of their own: equipment place 1 appears at index 5, place 3 at 6, place 10
  // at 9 and place 12 at 11. X and Y are offsets inside the window, and the widgets must have been
  // moved by the window's corner.
  const struct {
    size_t Slot;
    int32_t Item, X, Y;
    bool Shown;
  } slots[] = {
      {5, 5, 479, 129, true}, {6, 7, 541, 26, true},  {9, 8, 608, 196, true}, {11, 9, 541, 243, true},
      {0, 0, 482, 46, true},  {4, 0, 603, 129, true}, {10, 0, 1, 1, false},   {13, 0, 603, 243, true},
  };
  for (const auto& s : slots) {
    const TItemSlot& slot = InfoPersonage->Slots[s.Slot];
    EXPECT_EQ(slot.Item, s.Item) << "slot " << s.Slot + 1;
    EXPECT_EQ(slot.X, window.X + s.X) << "slot " << s.Slot + 1;
    EXPECT_EQ(slot.Y, window.Y + s.Y) << "slot " << s.Slot + 1;
    EXPECT_EQ(slot.Shown, s.Shown) << "slot " << s.Slot + 1;
  }
  EXPECT_EQ(InfoPersonage->Stats.X, window.X + 200);
  EXPECT_EQ(InfoPersonage->Signs.X, window.X + 450);
  EXPECT_TRUE(InfoPersonage->Signs.Shown);
  EXPECT_EQ(InfoPersonage->Portrait->X, window.X + 6);

  EXPECT_FALSE(FrameCloses(window, 0));
  SaveFrame("info-personage.png");
  EXPECT_TRUE(FrameNear(window.X + 20, window.Y + 300, 0xC8B48C));
  EXPECT_TRUE(FrameCloses(window, -1));
  // The signs are taken down in the same step that asks to close, before any hide message reaches
  // the window.
  EXPECT_FALSE(InfoPersonage->Signs.Shown);
  // The pointer is still on an object here, so the request can only come from the right button.
  EXPECT_TRUE(FrameCloses(window, 0, true));
}

TEST_F(InfoPopupWindows, PersonageRequestedNearTheTopLeftStartsAtTheCorner) {
  Build();
  TUnit unit{};
  Info_ShowPersonage(*InfoPersonage, "2D", 20, unit, 30);
  EXPECT_EQ(InfoPersonage->Window->X, 0);
  EXPECT_EQ(InfoPersonage->Window->Y, 0);
  // With the window at 0 the slot's screen position equals its offset inside the window, 482.
  EXPECT_EQ(InfoPersonage->Slots[0].X, 482);
}

TEST_F(InfoPopupWindows, BuildingShowsItsTextsRelationServicesAndGarrison) {
  Build();
  MakeWorld();
  TMapBuilding& keep = map_->MapBuildings[1];
  keep.Services[1] = 1;  // garrison
  keep.Services[3] = 1;  // trade
  keep.Healing = 1;
  keep.GoldIncome = 0;
  session_->State.BuildingStateTable[1].HealingOffered = 1;
  session_->State.BuildingStateTable[1].TradeOpen = 1;
  session_->State.BuildingStateTable[1].OwnerArmy = 0;
  // A manned garrison is preferred as the building's army, so the panel must show army 4.
  AddUnit(4, 1, 2, 3);  // the garrison holds a unit
  bool resumed = false;
  InfoPopups_MapResume = [&] { resumed = true; };

  TInfoBuilding& info = *InfoBuilding;
  // A building is passed as a negative number: -1 is building 1, while the army pop-up takes a
  // positive army number.
  Info_ShowBuilding(info, "2D", 512, -1, 384);
  TGUI_GraphicWindow& window = *info.Window;
  EXPECT_EQ(window.Height, 700);
  EXPECT_EQ(window.X, 512 - 320);
  EXPECT_EQ(window.Y, 384 - 350);
  EXPECT_EQ(info.Title->GetText(), u"Ravenhold");
  EXPECT_EQ(info.Title->X, window.X + 320);
  EXPECT_EQ(info.Panel.Army, 4);
  EXPECT_TRUE(info.Panel.Shown);
  EXPECT_EQ(info.Caption->Visible, 1);
  EXPECT_EQ(info.Relation->Color, Info_RelationColor(irOwn));
  EXPECT_GE(info.Description->Count, 1);
  EXPECT_EQ(info.Description->X, window.X + 50);
  const std::array<int, InfoIconCount> icons = {info.Icons[0]->Visible, info.Icons[1]->Visible,
                                                info.Icons[2]->Visible, info.Icons[3]->Visible};
  EXPECT_EQ(icons, (std::array<int, InfoIconCount>{1, 0, 1, 0}));
  EXPECT_EQ(info.Icons[InfoIconTrade]->X, window.X + 280);
  EXPECT_EQ(info.Icons[InfoIconTrade]->Y, window.Y + 245);

  window.WindowProc(GUI_WND_SHOW, &window);
  EXPECT_EQ(CursorKind, 1);
  // The last object in the window must hold it open just as the first does.
  EXPECT_FALSE(FrameCloses(window, int32_t(window.Objects.size()) - 1));
  SaveFrame("info-building.png");
  // The upper picture covers rows 0 to 339 and the lower one 340 to 699, so 200 and 600 sample one
  // each.
  EXPECT_TRUE(FrameNear(window.X + 10, window.Y + 200, 0xD2C29A));
  EXPECT_TRUE(FrameNear(window.X + 10, window.Y + 600, 0xB8A47C));
  EXPECT_TRUE(FrameCloses(window, -1));
  // FrameCloses only looks for the request in the queue, so the hide message is sent by hand; the
  // map's resume callback is expected to have run after it.
  window.WindowProc(GUI_WND_HIDE, &window);
  EXPECT_TRUE(resumed);
}

TEST_F(InfoPopupWindows, VillagesAndBuildingsWithoutGarrisonShowTheTopHalfOnly) {
  Build();
  MakeWorld();
  // Two ways to have no garrison part: no garrison service, or a garrison service in a village,
  // where the village flag wins.
  const struct { uint8_t Garrison, Village; } cases[] = {{0, 0}, {1, 1}};
  for (const auto& c : cases) {
    map_->MapBuildings[2].Services[1] = c.Garrison;
    map_->MapBuildings[2].Services[4] = c.Village;
    Info_ShowBuilding(*InfoBuilding, "2D", 512, -2, 384);
    EXPECT_EQ(InfoBuilding->Window->Height, 340);
    EXPECT_FALSE(InfoBuilding->Panel.Shown);
    EXPECT_EQ(InfoBuilding->Caption->Visible, 0);
    EXPECT_FALSE(FrameCloses(*InfoBuilding->Window, 0));
    SaveFrame("info-village.png");
    EXPECT_TRUE(FrameNear(InfoBuilding->Window->X + 10, InfoBuilding->Window->Y + 200, 0xD2C29A));
    // 440 lies 100 below the 340-high window, where the lower picture would be if it were still
    // drawn.
    EXPECT_FALSE(FrameNear(InfoBuilding->Window->X + 10, InfoBuilding->Window->Y + 440, 0xB8A47C));
  }
}

TEST_F(InfoPopupWindows, ArmyShowsItsNameRelationAndUnits) {
  Build();
  MakeWorld();
  AddUnit(2, 1, 1, 2);
  AddUnit(2, 2, 2, 4);
  session_->State.ArmyRelationTable[0][2].Value = -100;
  session_->State.ArmyRelationTable[2][0].Value = -100;
  TInfoArmy& info = *InfoArmy;
  Info_ShowArmy(info, "2D", 100, 2, GuiHeight - 60);
  TGUI_GraphicWindow& window = *info.Window;
  // Centring gives 100 - 320 = -220, limited to 0. Downwards, GuiHeight - 60 + 350 ends 290 below
  // the screen, so the window is moved up to end at the edge.
  EXPECT_EQ(window.X, 0);
  EXPECT_EQ(window.Y, GuiHeight - 700);
  EXPECT_EQ(info.Title->GetText(), u"Grey Riders");
  EXPECT_EQ(info.Relation->Color, Info_RelationColor(irHostile));
  EXPECT_EQ(info.Panel.Army, 2);
  EXPECT_EQ(info.Panel.Places[0].Widget->X, window.X + 50);
  EXPECT_FALSE(FrameCloses(window, int32_t(window.Objects.size()) - 1));
  SaveFrame("info-army.png");
  EXPECT_TRUE(FrameNear(window.X + 10, window.Y + 600, 0xB8A47C));
  EXPECT_TRUE(FrameCloses(window, 0, true));
  EXPECT_TRUE(FrameCloses(window, -1));
}

}  // namespace
