#pragma once
// The headless replayer of a decision log: the program folder's rules, the logged scenario started
// the way the game started it (the same generator state, seed, hero, difficulty and coat), then
// every logged step and window-free action run on the model alone, in the log's order. At each
// marker (save, load, ready) the replay's SavedTables_Hash is kept beside the one the game logged.
// The ground's move costs are made as the game's map makes them; the buildings' cells, which the
// game draws with the device, come from the grid file the game wrote where its log says "grid".
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "battle/BattleSides.h"
#include "campaign/AIRandom.h"
#include "campaign/BattleOutcome.h"
#include "campaign/CampaignDriver.h"
#include "campaign/MainAIOptions.h"
#include "campaign/SavedTables.h"
#include "campaign/StoryResults.h"
#include "campaign/StoryScan.h"
#include "campaign/StrategicPlan.h"
#include "campaign/UnitRecalc.h"
#include "engine/Tv6_GUI/Window.h"
#include "engine/Tv6_System/Random.h"
#include "game/Camp/CampModel.h"
#include "game/Camp/UpgradeTree.h"
#include "game/Events/EventMapResults.h"
#include "game/Events/EventWindow.h"
#include "game/Events/Victory.h"
#include "game/Map/MapCommands.h"
#include "game/Map/MapInput.h"
#include "game/Map/MapPassability.h"
#include "game/Map/MapScreen.h"
#include "game/Saves/SaveGame.h"
#include "game/Shell/Console.h"
#include "game/Shell/DecisionLog.h"
#include "game/Shell/GameSession.h"
#include "game/Town/BuildingRules.h"
#include "game/Town/BuildingWindow.h"
#include "game/Town/Hire.h"
#include "game/Town/Market.h"
#include "game/Widgets/ItemActions.h"
#include "game/Widgets/ItemLists.h"
#include "gamedata/Global/CoatsAchievements.h"
#include "landscape/Passability.h"
#include "landscape/Render/BridgeDecks.h"
#include "landscape/Terrain.h"
#include "landscape/TerrainGrid.h"
#include "tests/game_map/MapSampleGame.h"
#include "tests/game_saves/SavedTablesDiff.h"
#include "tests/sampleworld/SampleWorldTestSupport.h"

namespace decision_replay {

// A marker of the log: the game's hash there and the replay's at the same point.
struct TMark {
  std::string Verb;
  int32_t Line = 0;
  std::string Logged, Replayed;
  std::vector<game_saves::TSavedTableBytes> Tables;  // the replay's, for a field-by-field comparison
};

class TReplay {
 public:
  TGameData Data;
  std::unique_ptr<TRulesTables> Rules = std::make_unique<TRulesTables>();
  std::unique_ptr<TMapState> Map = std::make_unique<TMapState>();
  std::unique_ptr<TGameSession> Session;
  std::vector<TMark> Marks;
  std::vector<std::string> Verbs;  // the lines replayed, verb and words, in order
  std::string Error;               // the first line that could not be replayed

  // The rules as the game's loading makes them: the coats, and the AI options, which recompute the
  // unit types (their costs and upkeep among them).
  TReplay() {
    game_map::LoadProgramRules(Data, *Rules);
    Load_Coats(*Rules, Data);
    Load_MainAIOptions(AI, Data, *Rules, Unit_TypeRecalcHook(*Rules, AI));
  }
  ~TReplay() {
    Map_BindSession(nullptr);
    ItemScreen = TItemScreenHooks{};
    MapCommandQueue.clear();
  }

  // Replays the log's lines; false with Error at the first one that fails.
  bool Run(const std::vector<TDecisionLine>& lines) {
    for (const TDecisionLine& line : lines) {
      if (!Replay(line)) {
        if (Error.empty()) Error = "cannot replay";
        Error = "line " + std::to_string(line.Number) + " (" + line.Verb + "): " + Error;
        return false;
      }
      Verbs.push_back(line.Verb + (line.Words.empty() ? "" : " " + line.Rest(0)));
    }
    return true;
  }
  bool Run(const std::string& text) {
    std::vector<TDecisionLine> lines;
    if (!DecisionLog_Parse(text, lines, Error)) return false;
    return Run(lines);
  }
  // The log file; Error starts with its path.
  bool RunFile(const std::string& path) {
    std::string text;
    const bool ran = ReadSideFile(path, text) ? Run(text) : Fail("cannot be read");
    if (!ran) Error = path + ": " + Error;
    return ran;
  }
  std::string Hash() const { return Session ? std::to_string(SavedTables_Hash(Session->Campaign)) : "0"; }

 private:
  static uint32_t& StartRandom() {
    static uint32_t state = 0;
    return state;
  }

  bool Fail(std::string reason) {
    Error = std::move(reason);
    return false;
  }

  // The scenario file of the program folder whose lower-cased base name the log gives.
  static std::string ScenarioPath(const std::string& baseName) {
    const std::filesystem::path folder = sampleworld::ProgramFolder() / "Scenarios";
    if (std::filesystem::is_directory(folder))
      for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (sampleworld::Lower(entry.path().stem().string()) == baseName &&
            sampleworld::Lower(entry.path().extension().string()) == ".zvl")
          return sampleworld::EnginePath("Scenarios") + "\\" + entry.path().filename().string();
    return {};
  }

  bool Start(const TDecisionLine& line) {
    // random, seed asked, seed drawn, hero type, difficulty, coat, personalization, scenario
    if (line.Words.size() < 8) return Fail("too few words");
    const std::string path = ScenarioPath(line.Rest(7));
    if (path.empty()) return Fail("no scenario \"" + line.Rest(7) + "\" in the program folder");
    Map_BindSession(nullptr);
    Session.reset();
    Map = std::make_unique<TMapState>();
    TScenarioReadContext read;
    read.Data = &Data;
    read.Rules = Rules.get();
    if (!Map_ReadScenario(*Map, path, read)) return Fail("scenario " + path + " refused");
    Session = std::make_unique<TGameSession>(*Map, *Rules);
    Session->Read = read;
    Session->AI = AI;
    Session->ProgramFolder = sampleworld::EnginePath("");
    // The armies turn on the milliseconds the game's AI read.
    Session->Strategic.Services.TimeSource = [this] { return Milliseconds; };
    // They stand where the game's map stands them: the ground, or the decks its scene holds, read
    // here from the same model files.
    Session->Strategic.Services.Land_PointOnSurface = Bridge_ModelFilesArmySurface(*Map, Data.Folders);
    // The ground as the game's map builds it before the start; a save of another scenario
    // rebuilds it the same way.
    Land_CalkTexturesAndNormals(*Map, Terrain);
    Session->Scene.BuildTerrain = [this] { Land_CalkTexturesAndNormals(*Map, Terrain); };
    // The start's pass runs off the device's thread in the game: the ground only. The pass the
    // game then runs with the buildings is the logged grid.
    Session->Hooks.Land_CalkPassability = [this] {
      if (Grid.empty())
        Land_CalkPassability(*Map, Terrain, {}, TPassabilitySources{});
      else
        InstallGrid(*Map, Grid);
    };
    TGameContext& context = Session->Context;
    context.HeroType = int32_t(line.Int(3));
    context.Campaign_Difficulty = int32_t(line.Int(4));
    context.ChosenCoat = int32_t(line.Int(5));
    context.PlayerPersonalization = line.Int(6) != 0;
    StartRandom() = uint32_t(line.Int(0));
    AI_SetRandomizeSource(+[] { Random_State() = StartRandom(); });
    GameSession_StartNew(*Session, int32_t(line.Int(1)));
    AI_SetRandomizeSource(nullptr);
    if (Session->State.GameSeed != line.Int(2))
      return Fail("game seed " + std::to_string(Session->State.GameSeed) + " drawn, the game drew " +
                  line.Words[2]);
    Map_BindSession(Session.get());
    // The hero's march to an army follows it as the game's step does.
    MapFrameLinks.RetargetHero = Map_RetargetHero;
    ItemScreen = TItemScreenHooks{};
    ItemScreen.Units = &Session->Units;
    ItemScreen.IndividualSort = 0;
    ItemScreen.SelectedPersonage = [this](int32_t& army, int32_t& place) {
      army = HeroArmy, place = SortPlace;
      return place > 0;
    };
    MarketLoaded = false;
    ListWindow = std::make_unique<TGUI_Window>(nullptr, "Building_Window");
    ArmyItems = std::make_unique<TInventoryList>();
    Goods = std::make_unique<TInventoryList>();
    CampItems = std::make_unique<TInventoryList>();
    CampItems->Init(ListWindow.get(), 1);
    CampOpened.reset();
    ArmyItems->Init(ListWindow.get(), 1);
    Goods->Init(ListWindow.get(), 2);
    MapCommandQueue.clear();
    HireBuilding = 0;
    return true;
  }

  static uint32_t GridByte(const std::string& bytes, size_t i) { return uint8_t(bytes[i]); }

  // Whether the grid file's bytes are of a map of the side: the magic, the side and the size.
  static bool GridFits(const std::string& bytes, int32_t side) {
    return bytes.size() == MapPassability_GridSize(side) && bytes.size() >= 8 &&
           bytes.compare(0, 4, MapPassability_GridMagic, 4) == 0 &&
           (GridByte(bytes, 4) | GridByte(bytes, 5) << 8 | GridByte(bytes, 6) << 16 |
            GridByte(bytes, 7) << 24) == uint32_t(side);
  }

  // The fitting grid's vertices into the map.
  static void InstallGrid(TMapState& map, const std::string& bytes) {
    const int32_t n = Land_MapSide(map);
    size_t i = sizeof MapPassability_GridMagic + 4;
    for (int32_t x = 0; x <= n; ++x)
      for (int32_t z = 0; z <= n; ++z, i += MapPassability_GridVertexBytes) {
        TMapVertex& vertex = map.MapVertices(x, z);
        vertex.MoveCost = uint8_t(GridByte(bytes, i));
        vertex.Passability = uint8_t(GridByte(bytes, i + 1));
        vertex.PassabilityCopy = uint8_t(GridByte(bytes, i + 2));
        vertex.CoveringBuilding = uint16_t(GridByte(bytes, i + 3) | GridByte(bytes, i + 4) << 8);
      }
  }

  // A file the game wrote beside its log, whole.
  static bool ReadSideFile(const std::string& path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream text;
    text << file.rdbuf();
    bytes = text.str();
    return true;
  }

  // A battle's end on the campaign from the two sides the game logged as the rules left them: the
  // field's turns are not replayed, what they did to the rosters, the loser and the trophies is.
  bool ReplayBattle(const TDecisionLine& line) {
    // opponent, resolved fast, assault, the sides' file
    if (line.Words.size() < 4) return Fail("too few words");
    if (line.Int(2) != 0) return Fail("an assault's end is not replayed");
    std::string bytes;
    if (!ReadSideFile(line.Rest(3), bytes)) return Fail("no battle file " + line.Rest(3));
    if (bytes.size() != 2 * sizeof(TBattleArmy))
      return Fail("the battle file " + line.Rest(3) + " is not two sides");
    const auto sides = std::make_unique<TBattleArmy[]>(2);
    std::memcpy(static_cast<void*>(sides.get()), bytes.data(), bytes.size());
    const TBattleEnd end{sides[0], sides[1], uint8_t(line.Int(1))};
    AI_GetBattleResult(Session->Units, Session->Outcome, end);
    Session->State.ContactArmy = 0;
    return true;
  }

  // The game's pass with the buildings, where the log has it: its grid in place of the pass, then
  // what the game redid over it.
  bool InstallLoggedGrid(const std::string& path) {
    std::string bytes;
    if (!ReadSideFile(path, bytes)) return Fail("no grid file " + path);
    if (!GridFits(bytes, Land_MapSide(*Map))) return Fail("the grid " + path + " does not fit the map");
    Grid = bytes;
    MapPassability_Redo(*Session);
    Grid.clear();
    return true;
  }

  bool Mark(const TDecisionLine& line) {
    if (line.Words.empty()) return Fail("no hash");
    Marks.push_back(
        {line.Verb, line.Number, line.Words[0], Hash(), game_saves::SavedTables_Bytes(Session->Campaign)});
    return true;
  }

  void FillHire(int32_t building) {
    *Hire = THireFolder{};
    Hire_Fill(*Hire, Session->Units, building);
    Hire_Refresh(*Hire, Session->Units, true);
    HireBuilding = building;
  }

  void LoadList(TInventoryList& list, int32_t owner) {
    list.LoadFrom(owner);
    list.SetFilter(1);
  }

  bool Replay(const TDecisionLine& line) {
    const std::string& verb = line.Verb;
    if (verb == "start") return Start(line);
    if (verb == "ms") {
      Milliseconds = uint32_t(line.Int(0));
      return true;
    }
    if (verb == "load") {
      if (!Session) return Fail("a load before any start");
      float speed = 0;
      std::u16string hero;
      if (!SaveGame_Read(*Session, line.Rest(1), speed, hero))
        return Fail("save " + line.Rest(1) + " refused");
      MapCommandQueue.clear();
      HireBuilding = 0;
      return Mark(line);
    }
    if (!Session) return Fail("no game started");
    TGameSession& game = *Session;
    TCampaignState& state = game.State;
    if (verb == "save") {
      // What the save does to the running game before it writes the tables.
      SavedTables_RefreshCopies(state, *Map);
      return Mark(line);
    }
    if (verb == "grid") return InstallLoggedGrid(line.Rest(0));
    if (verb == "battle") return ReplayBattle(line);
    if (verb == "ready") {
      // What the map's reset does to the campaign: the hero is shown.
      if (!state.ArmyTable.empty()) state.ArmyTable[0].Alive = 1;
      return Mark(line);
    }
    if (verb == "step") {
      const bool waiting = line.Int(1) != 0;
      // A game-time wait that ended sets the clock when the step is computed.
      if (waiting) state.GameClock = line.Clock;
      if (state.GameClock != line.Clock)
        return Fail("clock " + std::to_string(state.GameClock) + ", the game's " +
                    std::to_string(line.Clock));
      Map_CampaignStepBy(game, line.Int(0), waiting);
      return true;
    }
    if (verb == "march") {
      game.Context.PlayerTargetArmy = int32_t(line.Int(5));
      Map_StartMarch({float(line.Real(0)), float(line.Real(1)), float(line.Real(2))}, int32_t(line.Int(3)),
                     int32_t(line.Int(4)));
      return true;
    }
    if (verb == "stop") {
      ArmyPath_StopArmy(line.Int(0) != 0);
      return true;
    }
    if (verb == "alive") {
      if (!state.ArmyTable.empty()) state.ArmyTable[0].Alive = line.Int(0) != 0 ? 1 : 0;
      return true;
    }
    if (verb == "hire") {
      const int32_t building = int32_t(line.Int(0)), row = int32_t(line.Int(1));
      if (HireBuilding != building) FillHire(building);
      if (row < 1 || row > HireRows) return Fail("no row " + std::to_string(row));
      Hire_Buy(*Hire, game.Units, row);
      return true;
    }
    if (verb == "lists") {
      // The hire folder's rows are filled when it opens and stay while it is open, as the
      // window keeps them: a slot hired empty keeps its row.
      if (line.Int(0) == FolderHire) FillHire(int32_t(line.Int(1)));
      LoadList(*ArmyItems, HeroArmy);
      MarketLoaded = line.Int(0) == FolderMarket;
      if (MarketLoaded) {
        LoadList(*Goods, int32_t(line.Int(1)));
        Market_Refresh(*ArmyItems, *Goods);
      }
      return true;
    }
    if (verb == "relations") {
      // A roster changed in a window: the armies weigh it anew.
      Relation_MarkChanged(state, int32_t(line.Int(0)));
      return true;
    }
    if (verb == "itemsort") {
      // The market window orders its lists anew by the option and the selected personage.
      ItemScreen.IndividualSort = int8_t(line.Int(0) != 0);
      SortPlace = int32_t(line.Int(1));
      if (MarketLoaded) Market_Refresh(*ArmyItems, *Goods);
      return true;
    }
    if (verb == "trade") {
      const bool sell = line.Int(0) != 0;
      TInventoryList& list = sell ? *ArmyItems : *Goods;
      if (list.FilterType != line.Int(3)) list.SetFilter(int32_t(line.Int(3)));
      list.CurrentPage = int32_t(line.Int(4));
      const int32_t index = int32_t(line.Int(2));
      if (sell)
        Market_Sell(*ArmyItems, *Goods, index);
      else
        Market_Buy(*ArmyItems, *Goods, index);
      Market_Refresh(*ArmyItems, *Goods);
      return true;
    }
    if (verb == "store") {
      ArmyItems->StoreTo(HeroArmy);
      if (line.Int(0) == FolderMarket) Goods->StoreTo(int32_t(line.Int(1)));
      return true;
    }
    if (verb == "action") {
      const int32_t building = int32_t(line.Int(0)), tag = int32_t(line.Int(2));
      const TBuildingActions actions = Building_FillActions(game.Units, building, int32_t(line.Int(1)));
      if (tag < 0 || size_t(tag) >= actions.Records.size()) return Fail("no action " + std::to_string(tag));
      Action_Run(game.Units, building, actions.Records[size_t(tag)]);
      return true;
    }
    if (verb == "eventstart") {
      const int32_t e = int32_t(line.Int(0));
      StoryEvent_PickVariant(game.Campaign, e);
      StoryEvent_CollectNext(game.Campaign, e);
      return true;
    }
    if (verb == "scan") {
      const int32_t e = StoryEvent_ScanAll(game.Campaign);
      return e == line.Int(0) ||
             Fail("the scan found event " + std::to_string(e) + ", the game's " + line.Words[0]);
    }
    if (verb == "answer") {
      StoryEvent_Execute(Event_StoryContext(game), int32_t(line.Int(0)), int32_t(line.Int(1)));
      return true;
    }
    if (verb == "addgold") {
      if (!line.Ints(2)) return Fail("not an army and an amount");
      return Console_AddGold(game, int32_t(line.Int(0)), int32_t(line.Int(1))) ||
             Fail("no army " + line.Words[0]);
    }
    if (verb == "addexp") {
      if (!line.Ints(3)) return Fail("not an army, a place and an amount");
      return Console_AddExperience(game, int32_t(line.Int(0)), int32_t(line.Int(1)), int32_t(line.Int(2))) ||
             Fail("no army " + line.Words[0] + " or no amount");
    }
    if (verb == "varset") {
      if (!line.Ints(2)) return Fail("not a variable and a value");
      return Console_SetVariable(game, int32_t(line.Int(0)), int32_t(line.Int(1))) ||
             Fail("no variable " + line.Words[0]);
    }
    if (verb == "setlevel") {
      if (!line.Ints(1)) return Fail("not a difficulty");
      return Console_SetDifficulty(game, int32_t(line.Int(0))) || Fail("no difficulty " + line.Words[0]);
    }
    if (verb == "levelup") {
      if (!line.Ints(2)) return Fail("not a place and a choice");
      const TUnit* unit = game.Units.Place(HeroArmy, int32_t(line.Int(0)));
      if (unit == nullptr || unit->TypeIndex == 0) return Fail("no unit in place " + line.Words[0]);
      Tent_SpendLevelUp(game.Units, int32_t(line.Int(0)), int32_t(line.Int(1)));
      return true;
    }
    if (verb == "takehorse") {
      if (!line.Ints(2)) return Fail("not an army and a place");
      return Tent_TakeHorse(game.Units, int32_t(line.Int(0)), int32_t(line.Int(1))) ||
             Fail("no horse in place " + line.Words[1]);
    }
    if (verb == "levelsseen") {
      if (!line.Words.empty()) return Fail("words after the clock");
      Victory_LevelsSeen(game);
      return true;
    }
    if (verb == "campopen") {
      if (!line.Words.empty()) return Fail("words after the clock");
      if (state.ArmyUnitsTable.empty()) return Fail("no hero's army");
      CampOpened = std::make_unique<TArmyUnits>(state.ArmyUnitsTable[HeroArmy]);
      return true;
    }
    if (verb == "campclose") {
      // The camp's inventory list, ordered as the window left it, goes back to the army; then
      // the roster is compared with the one at opening.
      if (!line.Ints(3)) return Fail("not a filter, a place and a sort");
      if (!CampOpened) return Fail("a camp closed that was not opened");
      const int32_t sortPlace = SortPlace;
      const int8_t sort = ItemScreen.IndividualSort;
      SortPlace = int32_t(line.Int(1));
      ItemScreen.IndividualSort = int8_t(line.Int(2) != 0);
      CampItems->LoadFrom(HeroArmy);
      CampItems->SetFilter(int32_t(line.Int(0)));
      CampItems->StoreTo(HeroArmy);
      SortPlace = sortPlace;
      ItemScreen.IndividualSort = sort;
      Tent_CloseArmy(state, HeroArmy, *CampOpened);
      CampOpened.reset();
      return true;
    }
    if (verb == "equip") {
      if (!line.Ints(5) || !FactorFits(line, 4))
        return Fail("not an army, a place, an item, a slot and a factor");
      const uint8_t reason = Army_EquipFromInventory(game.Units, Word(line, 0), Word(line, 1), Word(line, 2),
                                                     Word(line, 3), Factor(line, 4));
      return ItemsChanged(reason == EquipAllowed, "refused with reason " + std::to_string(reason));
    }
    if (verb == "unequip") {
      if (!line.Ints(3)) return Fail("not an army, a place and a slot");
      return ItemsChanged(Army_UnequipToInventory(game.Units, Word(line, 0), Word(line, 1), Word(line, 2)),
                          "nothing comes off slot " + line.Words[2]);
    }
    if (verb == "moveequipped") {
      if (!line.Ints(6) || !FactorFits(line, 5))
        return Fail("not an army, two places and slots and a factor");
      const uint8_t reason = Army_MoveEquipped(game.Units, Word(line, 0), Word(line, 1), Word(line, 2),
                                               Word(line, 3), Word(line, 4), Factor(line, 5));
      return ItemsChanged(reason == EquipAllowed, "refused with reason " + std::to_string(reason));
    }
    if (verb == "moveunit") {
      if (!line.Ints(4)) return Fail("not two armies, a roster place and a panel place");
      return Army_MoveUnit(game.Units, Word(line, 0), Word(line, 1), Word(line, 2), Word(line, 3)) ||
             Fail("the unit of place " + line.Words[1] + " stays");
    }
    if (verb == "banish") {
      if (!line.Ints(2)) return Fail("not an army and a place");
      return ItemsChanged(Army_BanishUnit(game.Units, Word(line, 0), Word(line, 1)),
                          "no unit to banish in place " + line.Words[1]);
    }
    if (verb == "pay") {
      if (!line.Ints(2)) return Fail("not an army and a place");
      return Army_PayUpkeep(game.Units, Word(line, 0), Word(line, 1)) ||
             Fail("no debt the gold pays in place " + line.Words[1]);
    }
    if (verb == "arrange") {
      if (!line.Ints(1)) return Fail("not an army");
      if (line.Int(0) < 0 || line.Int(0) >= int64_t(state.ArmyTable.size()))
        return Fail("no army " + line.Words[0]);
      Army_ArrangeFormation(state, Word(line, 0));
      return true;
    }
    if (verb == "mapresults") {
      Event_ApplyMapResults();
      // The queued map commands' campaign changes are logged lines of their own.
      MapCommandQueue.clear();
      return true;
    }
    return Fail("unknown action");
  }

  static int32_t Word(const TDecisionLine& line, size_t i) { return int32_t(line.Int(i)); }
  // A potion factor is written as its bits.
  static bool FactorFits(const TDecisionLine& line, size_t i) {
    return line.Int(i) >= 0 && line.Int(i) <= int64_t(UINT32_MAX);
  }
  static float Factor(const TDecisionLine& line, size_t i) {
    return std::bit_cast<float>(uint32_t(line.Int(i)));
  }

  // An inventory changed under the building's army list: the window shows it anew from the
  // campaign, as the list its next store writes back.
  bool ItemsChanged(bool changed, const std::string& refusal) {
    if (!changed) return Fail(refusal);
    if (ArmyItems && ArmyItems->Owner == HeroArmy) {
      ArmyItems->LoadFrom(HeroArmy);
      ArmyItems->PreviousPage = ArmyItems->CurrentPage;
      ArmyItems->Rebuild();
    }
    return true;
  }

  TMainAIOptions AI;
  TTerrainState Terrain;
  std::string Grid;           // the logged grid while its pass runs
  uint32_t Milliseconds = 0;  // the last logged
  std::unique_ptr<THireFolder> Hire = std::make_unique<THireFolder>();
  int32_t HireBuilding = 0;                // whose rows Hire holds; 0: none
  int32_t SortPlace = 0;                   // the selected personage's roster place the lists are ordered by
  bool MarketLoaded = false;               // the market's two lists are loaded
  std::unique_ptr<TArmyUnits> CampOpened;  // the hero's roster when the camp opened; null: closed
  std::unique_ptr<TGUI_Window> ListWindow;
  std::unique_ptr<TInventoryList> ArmyItems, Goods, CampItems;
};

}  // namespace decision_replay
