// Damaged scenarios and saves chosen where a player chooses them: the scenario list, and the load
// screen over the main menu and over the map in play. Each file is made here from a good one (cut,
// a count or a size patched, a name bent). A file is listed or left out as its header reads; once
// chosen it is refused with one message naming it, on screen, in a message box and on standard
// error; the game stays where it was with its tables untouched, and no file is written or deleted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "campaign/CampaignDriver.h"
#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Front/MainMenu.h"
#include "game/Front/ScenarioStart.h"
#include "game/Front/SelectHero.h"
#include "game/Front/SelectScenario.h"
#include "game/Saves/SaveGame.h"
#include "game/Saves/SaveLoad.h"
#include "game/Saves/SaveLoadScreen.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Widgets/Hints.h"
#include "gamedata/Support/SupportRender.h"
#include "landscape/ScenarioHeader.h"
#include "platform/System/CodePage.h"
#include "platform/System/FileSystem.h"
#include "platform/System/MessageBox.h"
#include "tests/game_front/StartTestSupport.h"
#include "tests/game_saves/SaveWorld.h"
#include "tests/game_widgets/HintTestSupport.h"

namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

std::vector<std::string> Boxes;
void RecordBox(std::string_view caption, std::string_view text, bool error) {
  Boxes.push_back(std::string(caption) + "|" + std::string(text) + (error ? "|error" : "|info"));
}

TBytes ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return TBytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}
void WriteBytes(const fs::path& path, const TBytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                 std::streamsize(bytes.size()));
}

// Every file below the folder by name, with its size and a hash of its bytes.
std::map<std::string, std::pair<size_t, size_t>> Snapshot(const fs::path& root) {
  std::map<std::string, std::pair<size_t, size_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) {
      const TBytes bytes = ReadBytes(entry.path());
      files[fs::relative(entry.path(), root).string()] = {
          bytes.size(), std::hash<std::string_view>()({reinterpret_cast<const char*>(bytes.data()), bytes.size()})};
    }
  return files;
}

// A copy of a container written unpacked, each entry passed through edit first (its bytes and
// element size; the count follows from them).
using TEdit = std::function<void(const std::string& name, TBytes& bytes, int32_t& size)>;
void Rewrite(const std::string& from, const std::string& to, const TEdit& edit) {
  TDatFile in, out;
  in.Init(), out.Init();
  ASSERT_TRUE(in.Open(from)) << Engine_ErrorText();
  for (int32_t i = 0; i < in.EntryCount(); ++i) {
    TBytes bytes;
    ASSERT_TRUE(in.ReadEntry(i, bytes));
    const std::string name = in.Entry(i).NameText();
    int32_t size = std::max(in.Entry(i).ElementSize, 1);
    if (edit) edit(name, bytes, size);
    out.WriteBlock(name, bytes.data(), size, int32_t(bytes.size()) / size);
  }
  in.Done();
  ASSERT_TRUE(out.Save(0x10, to)) << Engine_ErrorText();
  out.Done();
}

// The directory record of the named entry claims count elements.
void PatchCount(const fs::path& path, std::string_view name, int32_t count) {
  TBytes bytes = ReadBytes(path);
  int32_t directory = 0, entries = 0;
  std::memcpy(&directory, &bytes[7], 4);
  std::memcpy(&entries, &bytes[11], 4);
  for (int32_t i = 0; i < entries; ++i) {
    uint8_t* record = &bytes[size_t(directory + i * DatFile_EntrySize)];
    if (std::string_view(reinterpret_cast<char*>(record + 1), record[0]) != name) continue;
    std::memcpy(record + 77, &count, 4);
    return WriteBytes(path, bytes);
  }
  FAIL() << name << " not in " << path;
}

void PutInt(TBytes& bytes, size_t offset, int32_t value) { std::memcpy(&bytes[offset], &value, 4); }

// The head's scenario name bent to another text.
TEdit ScenarioNamed(std::string name) {
  return [name](const std::string& entry, TBytes& bytes, int32_t&) {
    if (entry != "GameHead") return;
    bytes[offsetof(TSaveGameHead, ScenarioNameLength)] = uint8_t(name.size());
    std::memcpy(&bytes[offsetof(TSaveGameHead, ScenarioName)], name.data(), name.size());
  };
}

class HostileFiles : public HintFixture {
 protected:
  game_saves::TSaveWorld World{"hostile"};
  std::string SavedProgram;
  TGUI_GraphicWindow *List = nullptr, *Loading = nullptr, *Screen = nullptr, *Map = nullptr;
  std::unique_ptr<TGUI_Window> Menu;
  TMessageBoxHook OldHook = nullptr;

  void SetUp() override {
    HintFixture::SetUp();
    auto scenario = game_saves::MakeScenario(3, 2);
    World.WriteScenario(*scenario, "Valley");
    World.StartNew("Valley");
    fs::create_directories(World.Root / "User");
    SavedProgram = Engine_ProgramFolder;
    Engine_ProgramFolder = World.Program;
    World.Session->ProgramFolder = World.Program;
    Start(1500, 1050, true);
    GameData_Init(GameData(), NativeToEnginePath(TV_PROGRAM_DIR));
    LanguageSuffix = "_Eng";
    UserFolder = World.Path("User\\");
    PlayerName = "tester";
    ChosenHero = 1;
    std::ifstream file(std::string(TV_PROGRAM_DIR) + "/Config/Texts.Ini", std::ios::binary);
    const std::string texts((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    TextsIni = std::make_unique<TIniFile>();
    ASSERT_TRUE(TextsIni->LoadFromBuffer(texts.data(), texts.size()));
    World.Save(World.Path("User\\Good.sav"));
    Screen_LoadWindow("ScenarioLoading");
    Map = Screen_LoadWindow("Map");
    ASSERT_NE(Map, nullptr);
    Menu = std::make_unique<TGUI_Window>(Render, "MainMenu_Window");
    Loading = ScenarioLoading_CreateWindow();
    const std::string rows = NativeToEnginePath(std::string(TV_PROGRAM_DIR) + "/Interface/Windows/SaveLoad") + "\\";
    SharedSprites.SaveSlots[0] = Sprite_Load(rows + "slot_save2.DDS", true);
    SharedSprites.SaveSlots[1] = Sprite_Load(rows + "slot_save_glow2.DDS", true);
    ASSERT_NE(Loading, nullptr);
    ScenarioStart_Session = World.Session.get();
    ScenarioStartHooks = {};
    ScenarioStartHooks.MapWindow = Map;
    ScenarioStartHooks.MenuWindow = Menu.get();
    OldHook = Platform_SetMessageBoxHook(RecordBox);
    Processor->Queue.clear();
  }

  void TearDown() override {
    Platform_SetMessageBoxHook(OldHook);
    Boxes.clear();
    SaveLoad_FreeWindow();
    SharedSprites.SaveSlots = {-1, -1, -1, -1};
    Processor->Queue.clear();
    Processor->TopWindow = nullptr;
    ScenarioStart_FreeScreens();
    Loading_Free();
    bool quit = false;
    while (Window_PumpOne(quit)) {
    }
    ScenarioStart_Session = nullptr;
    ScenarioStartHooks = {};
    // The loading screen's link names the window freed above.
    MainMenuLinks.StartLoad = nullptr;
    SaveLoad_Place.Session = nullptr;
    MainScenarioList = {};
    TextsIni.reset();
    UserFolder.clear();
    PlayerName.clear();
    SaveLoad_PendingLoad.clear();
    SaveLoad_Mode = 0;
    ChosenHero = 0;
    Engine_ProgramFolder = SavedProgram;
    Engine_ClearErrorText();
    HintFixture::TearDown();
  }

  std::vector<TRequest> Requests() const { return QueuedRequests(*Processor); }

  std::vector<TRequest> RunLoading() { return RunLoadingScreen(*Processor, Loading); }

  // The one message box of a refusal names the file; so do standard error and the screen's notice.
  void ExpectRefusalNamed(const std::string& file, const std::string& errors) {
    ASSERT_EQ(Boxes.size(), 1u) << file;
    EXPECT_NE(Boxes[0].find(file), std::string::npos) << Boxes[0];
    EXPECT_NE(Boxes[0].find("cannot be"), std::string::npos) << Boxes[0];
    EXPECT_NE(Boxes[0].find("->"), std::string::npos) << "no reason given: " << Boxes[0];
    EXPECT_NE(errors.find(file), std::string::npos) << errors;
    bool notice = false;
    for (const THint& hint : HintTable)
      if (hint.State != hsOff && hint.Lines.size() == 1 && hint.Lines[0].List)
        for (const std::u16string& text : hint.Lines[0].List->Texts)
          notice |= text.find(Narrow_ToWide(file)) != std::u16string::npos;
    EXPECT_TRUE(notice) << "no notice names " << file;
    Boxes.clear();
  }

  // The tabs look the same under the refusal's notice as once it has closed.
  void ExpectNoticeClearOfTheTabs() {
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> shown = ReadBack(width, height);
    for (int32_t frame = 0; frame < 4; ++frame) {
      Now += 3000;
      Hints_DrawAll();
    }
    for (const THint& hint : HintTable) ASSERT_EQ(hint.State, hsOff) << "the notice stays";
    List->WindowProc(GUI_WND_ACTIVE, List);
    const std::vector<uint8_t> closed = ReadBack(width, height);
    for (const char* name : {"b_Main", "b_Users", "c_Main", "c_Users"}) {
      const TGUI_Object* tab = List->FindObject(name);
      ASSERT_NE(tab, nullptr) << name;
      int64_t changed = 0;
      for (int32_t y = std::max(tab->Y, 0); y < std::min(tab->Y + tab->Height, height); ++y)
        for (int32_t x = std::max(tab->X, 0); x < std::min(tab->X + tab->Width, width); ++x) {
          const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
          changed += shown[at] != closed[at] || shown[at + 1] != closed[at + 1] || shown[at + 2] != closed[at + 2];
        }
      EXPECT_EQ(changed, 0) << name << " covered by the notice";
    }
  }

  // The chosen row's description lies between its row picture and the roll that closes it, and
  // the roll above the next row.
  void ExpectDescriptionInItsPanel() {
    const TScenarioList& list = SelectScenario_ShownList();
    const size_t row = size_t(ChosenScenarioRow);
    ASSERT_LT(row, list.Descriptions.size());
    const TGUI_StringList& text = *list.Descriptions[row];
    const TGUI_Object& picture = *list.Backgrounds[row];
    ASSERT_TRUE(text.Visible);
    EXPECT_GE(text.TextHeight(), 10);
    EXPECT_EQ(text.Height, text.TextHeight());
    const TScenarioUnfold unfold = ScenarioList_Unfold(picture.Y + picture.Height, text.Height);
    EXPECT_GE(text.Y, picture.Y + picture.Height);
    EXPECT_LE(text.Y + text.Height, unfold.RollY);
    EXPECT_LE(unfold.PaperY + unfold.PaperHeight, unfold.RollY + ScenarioUnfold_RollHeight);
    if (row + 1 < list.Backgrounds.size()) {
      EXPECT_LE(unfold.RollY + ScenarioUnfold_RollHeight, list.Backgrounds[row + 1]->Y);
    }
  }

  // The scenario screen, which lists the scenarios folder as it is built, as the game builds it
  // while loading.
  void OpenList() {
    List = SelectScenario_CreateWindow();
    ASSERT_NE(List, nullptr);
    ScenarioStartHooks.ListWindow = List;
  }

  // The load screen, which lists the user folder as it is built.
  void OpenLoadScreen() {
    Screen = SaveLoad_CreateWindow();
    ASSERT_NE(Screen, nullptr);
    SaveLoad_Place.Session = World.Session.get();
  }

  fs::path Scenarios() const { return World.Root / "Scenarios"; }
  uint64_t Hash() const { return SavedTables_Hash(World.Session->Campaign); }
};

// Rows of the list are the files whose header reads; one chosen and refused leads back to the
// list with the message.
TEST_F(HostileFiles, ScenariosChosenFromTheListAreRefusedWithTheirName) {
  const std::string good = World.Path("Scenarios\\Valley.Zvl");
  struct TCase {
    const char* Name;
    bool Listed;
    std::function<void(const std::string& path)> Make;
  };
  const TCase cases[] = {
      // The terrain cut short after a header that reads.
      {"ShortLand", true, [&](const std::string& path) { WriteRefusedBody(good, path); }},
      // The raw file cut in half: the container no longer opens, so neither does its header.
      {"Halved", false,
       [&](const std::string& path) {
         Rewrite(good, path, nullptr);
         TBytes bytes = ReadBytes(Platform_NativePath(path));
         bytes.resize(bytes.size() / 2);
         WriteBytes(Platform_NativePath(path), bytes);
       }},
      {"Side4096", true,
       [&](const std::string& path) {
         Rewrite(good, path, [](const std::string& name, TBytes& bytes, int32_t&) {
           if (name == "MapInit") PutInt(bytes, offsetof(TMapInit, MapSide), 4096);
         });
       }},
      {"ArmyCount", false,
       [&](const std::string& path) {
         Rewrite(good, path, nullptr);
         PatchCount(Platform_NativePath(path), "MapArmy", 1 << 20);
       }},
      {"LandCount", false,
       [&](const std::string& path) {
         Rewrite(good, path, nullptr);
         PatchCount(Platform_NativePath(path), "MapLandscape", 1 << 24);
       }},
      // A garrison of a unit type past the rules' table, an army past the rules' types.
      {"FarUnit", true,
       [&](const std::string&) {
         auto map = game_saves::MakeScenario(3, 2);
         map->MapBuildings[1].Garrison[1].UnitType = 999;
         World.WriteScenario(*map, "FarUnit");
       }},
      {"NoSuchUnit", true,
       [&](const std::string&) {
         auto map = game_saves::MakeScenario(3, 2);
         map->MapArmies[3].Units[2].UnitType = 5;
         World.WriteScenario(*map, "NoSuchUnit");
       }},
      // An army placed past the map's grid.
      {"OffMap", true,
       [&](const std::string&) {
         auto map = game_saves::MakeScenario(3, 2);
         map->MapArmies[2].X = 1.0e6f;
         World.WriteScenario(*map, "OffMap");
       }},
  };
  for (const TCase& c : cases) c.Make(World.Path("Scenarios\\" + std::string(c.Name) + ".Zvl"));
  // The scenario whole beside language files of noise.
  Rewrite(good, World.Path("Scenarios\\Babel.Zvl"), nullptr);
  TBytes noise(4000);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t((i * 2654435761u) >> 13);
  for (const char* language : {"Babel.Eng", "Babel.Rus"}) WriteBytes(Scenarios() / language, noise);
  OpenList();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = std::string(c.Name) + ".Zvl";
    const auto folders = Snapshot(World.Root);
    const uint64_t before = Hash();
    Engine_ClearErrorText();
    List->WindowProc(GUI_WND_SHOW, List);
    size_t row = MainScenarioList.Data.Rows.size();
    for (size_t i = 0; i < MainScenarioList.Data.Rows.size(); ++i)
      if (MainScenarioList.Data.Rows[i].FileName == file) row = i;
    EXPECT_EQ(row < MainScenarioList.Data.Rows.size(), c.Listed);
    TMapState probe;
    EXPECT_EQ(Map_ReadHeader(probe, World.Path("Scenarios\\" + file)), c.Listed);
    Boxes.clear();
    if (row < MainScenarioList.Data.Rows.size()) {
      MainScenarioList.Backgrounds[row]->OnLeftUp(MainScenarioList.Backgrounds[row].get());
      ASSERT_EQ(SelectScenario_ChosenRow()->FileName, file);
      testing::internal::CaptureStderr();
      const std::vector<TRequest> requests = RunLoading();
      const std::string errors = testing::internal::GetCapturedStderr();
      EXPECT_FALSE(ScenarioStart_Succeeded);
      ASSERT_FALSE(requests.empty());
      EXPECT_EQ(requests.back(), (TRequest{"SelectScenario_Window", GUI_WND_SHOW}));
      for (const TRequest& request : requests) EXPECT_NE(request.first, "Map_Window");
      ExpectRefusalNamed(file, errors);
      if (c.Name == std::string("ShortLand")) {
        // The list again with the notice naming the file over it.
        Processor->TopWindow = List;
        for (int32_t frame = 0; frame < 3; ++frame) {
          Now += 25;
          Hints_DrawAll();
          List->WindowProc(GUI_WND_ACTIVE, List);
        }
        WriteLitFrame(std::string(TV_BUILD_DIR) + "/test-frames", "HostileFiles-refused-scenario");
        ExpectNoticeClearOfTheTabs();
        ExpectDescriptionInItsPanel();
      }
    }
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Hash(), before);
    EXPECT_EQ(World.Session->Map.ScenarioBaseName, "valley");
    EXPECT_EQ(Snapshot(World.Root), folders);
    List->WindowProc(GUI_WND_HIDE, List);
    Processor->Queue.clear();
  }

  // Noise holds none of the language file's sections: the scenario is whole and starts, its texts
  // empty lines, and nothing is written but the new game's restart copy.
  const auto folders = Snapshot(Scenarios());
  List->WindowProc(GUI_WND_SHOW, List);
  bool found = false;
  for (size_t i = 0; i < MainScenarioList.Data.Rows.size(); ++i)
    if (MainScenarioList.Data.Rows[i].FileName == "Babel.Zvl") {
      MainScenarioList.Backgrounds[i]->OnLeftUp(MainScenarioList.Backgrounds[i].get());
      found = true;
    }
  ASSERT_TRUE(found);
  EXPECT_EQ(RunLoading().back(), (TRequest{"Map_Window", GUI_WND_SHOW}));
  EXPECT_TRUE(ScenarioStart_Succeeded) << Engine_ErrorText();
  EXPECT_EQ(World.Session->Map.ScenarioBaseName, "babel");
  EXPECT_TRUE(World.Session->Map.ScenarioTexts.Name.empty());
  EXPECT_TRUE(Boxes.empty());
  EXPECT_EQ(Snapshot(Scenarios()), folders);
}

// Every save is a row of the load screen, a damaged one marked so; one that cannot be loaded is
// refused when chosen, over the main menu and over the map in play, with the game where it was.
TEST_F(HostileFiles, SavesChosenFromTheLoadScreenAreRefusedWithTheirName) {
  const std::string good = World.Path("User\\Good.sav");
  const fs::path user = World.Root / "User";
  struct TCase {
    const char* Name;
    bool Readable;  // the row's head reads: the load starts and is refused by the loading screen
    std::function<void(const std::string& path)> Make;
  };
  const TCase cases[] = {
      {"Zero", false, [&](const std::string& path) { WriteBytes(Platform_NativePath(path), {}); }},
      {"Cut", false,
       [&](const std::string& path) {
         TBytes bytes = ReadBytes(Platform_NativePath(good));
         bytes.resize(bytes.size() * 2 / 3);
         WriteBytes(Platform_NativePath(path), bytes);
       }},
      // The armies' records four bytes short: the table no longer divides into armies.
      {"ArmySize", true,
       [&](const std::string& path) {
         Rewrite(good, path, [](const std::string& name, TBytes& bytes, int32_t& size) {
           if (name != "GameArmy") return;
           const size_t count = bytes.size() / size_t(size);
           size -= 4;
           bytes.resize(count * size_t(size));
         });
       }},
      {"UnitsCount", false,
       [&](const std::string& path) {
         Rewrite(good, path, nullptr);
         PatchCount(Platform_NativePath(path), "GameArmyUnits", 1 << 20);
       }},
      {"DotDot", false, [&](const std::string& path) { Rewrite(good, path, ScenarioNamed("..\\scenarios\\valley")); }},
      {"Missing", false, [&](const std::string& path) { Rewrite(good, path, ScenarioNamed("nowhere")); }},
      {"FolderUp", false,
       [&](const std::string& path) {
         Rewrite(good, path, [](const std::string& name, TBytes& bytes, int32_t& size) {
           if (name != "GameScenarioFolder") return;
           const std::string up = "..\\..\\\r\n";
           bytes.assign(up.begin(), up.end());
           size = int32_t(bytes.size());
         });
       }},
  };
  for (const TCase& c : cases) c.Make(World.Path("User\\" + std::string(c.Name) + ".sav"));
  OpenLoadScreen();
  for (const bool inPlay : {false, true}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (inPlay ? " over the map" : " over the menu"));
      const std::string file = std::string(c.Name) + ".sav";
      const auto folders = Snapshot(World.Root);
      const uint64_t before = Hash();
      Engine_ClearErrorText();
      Boxes.clear();
      Map->State = inPlay ? GUI_WND_COVERED : GUI_WND_HIDE;
      SaveLoad_SetMenuMode(inPlay ? 0 : 1);
      SaveLoad_SetMode(1);
      SaveLoad_WindowProc(GUI_WND_SHOW, Screen);
      Processor->Queue.clear();
      size_t row = SaveLoad_ManualList.size();
      for (size_t i = 0; i < SaveLoad_ManualList.size(); ++i)
        if (SaveLoad_ManualList[i].FileName == file) row = i;
      ASSERT_LT(row, SaveLoad_ManualList.size());
      EXPECT_EQ(SaveLoad_ManualList[row].UnitCount >= 0, c.Readable);
      TGUI_Button* button = SaveLoad_ManualList[row].Button;
      ASSERT_NE(button, nullptr);
      button->OnLeftDown(button);
      testing::internal::CaptureStderr();
      SaveLoad_Confirm();
      std::vector<TRequest> requests = Requests();
      if (c.Readable) {
        EXPECT_EQ(SaveLoad_PendingLoad, file);
        requests = RunLoading();
        EXPECT_FALSE(ScenarioStart_Succeeded);
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back(),
                  (TRequest{inPlay ? "Map_Window" : "MainMenu_Window", GUI_WND_SHOW}));
        for (const TRequest& request : requests)
          EXPECT_NE(request.first, inPlay ? "MainMenu_Window" : "Map_Window");
      } else {
        // Nothing starts: the load screen stays open where it was.
        EXPECT_TRUE(SaveLoad_PendingLoad.empty());
        EXPECT_TRUE(requests.empty());
      }
      const std::string errors = testing::internal::GetCapturedStderr();
      ExpectRefusalNamed(file, errors);
      EXPECT_EQ(Hash(), before);
      EXPECT_EQ(World.Session->Map.ScenarioBaseName, "valley");
      EXPECT_EQ(Snapshot(World.Root), folders);
      SaveLoad_WindowProc(GUI_WND_HIDE, Screen);
      Processor->Queue.clear();
    }
  }
  // The good save still loads from the same screen.
  Map->State = GUI_WND_COVERED;
  SaveLoad_SetMode(1);
  SaveLoad_WindowProc(GUI_WND_SHOW, Screen);
  for (const TSavedGameEntry& entry : SaveLoad_ManualList)
    if (entry.FileName == "Good.sav") entry.Button->OnLeftDown(entry.Button);
  SaveLoad_Confirm();
  EXPECT_EQ(RunLoading().back(), (TRequest{"Map_Window", GUI_WND_SHOW}));
  EXPECT_TRUE(ScenarioStart_Succeeded);
  EXPECT_TRUE(Boxes.empty());
}

}  // namespace
