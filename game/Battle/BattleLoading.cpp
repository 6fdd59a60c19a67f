#include "game/Battle/BattleLoading.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <thread>

#include "battle/BattleSides.h"
#include "battle/Hits.h"
#include "campaign/CampaignClock.h"
#include "campaign/EquipmentOps.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Battle/BattleState.h"
#include "game/Shell/GameSession.h"
#include "gamedata/Global/RulesNames.h"
#include "platform/System/Clock.h"
#include "platform/System/FileSystem.h"

namespace {

struct TSceneOfKind {
  const char* Name;
  bool Siege;
};
// Kinds 1..15.
constexpr TSceneOfKind ScenesByKind[] = {
    {"Plain", false},  {"PlainTown", false}, {"PlainVillage", false}, {"PlainWild", false}, {"Castle", true},
    {"Tower", true},   {"Ruins", true},      {"PineForest", false},   {"Forest", false},    {"Swamp", false},
    {"Forest", false}, {"Lake", false},      {"Lake", false},         {"Lake", false},      {"Ruins", true},
};

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(uint8_t(c)));
  return text;
}

std::atomic<int64_t> MeasuredBytes{0};
std::thread LoadThread;

}  // namespace

bool Arena_NameForKind(uint8_t kind, std::string& name, bool& siege) {
  if (kind < 1 || kind > std::size(ScenesByKind)) return false;
  name = ScenesByKind[kind - 1].Name;
  siege = ScenesByKind[kind - 1].Siege;
  return true;
}

void Arena_ChooseScene(const TBattleTerrain& terrain) {
  ArenaIsSiege = false;
  std::string name;
  bool siege = false;
  if (Arena_NameForKind(terrain.SceneKind, name, siege)) {
    ArenaName = name;
    ArenaIsSiege = siege;
  } else if (ArenaName.empty()) {
    ArenaName = "Plain";
  }
}

std::string Arena_LightFileForTime(const std::string& folder, const std::string& name, int64_t time,
                                   const std::function<bool(const std::string&)>& exists) {
  int64_t minute = (time / 10000) % 1440;
  if (minute < 0) minute += 1440;
  const char* suffix = minute < 150    ? "_Night"
                       : minute < 375  ? "_Twilight"
                       : minute < 450  ? "_Dawn"
                       : minute < 1080 ? "_Day"
                       : minute < 1230 ? "_Sunset"
                       : minute < 1350 ? "_Nightfall"
                                       : "_Night";
  const std::string base =
      name.find("Plain") != std::string::npos ? folder + "Plain\\" + name : folder + name + "\\" + name;
  const std::string lit = base + suffix + ".aes";
  const bool present = exists ? exists(lit) : Platform_FileExists(lit);
  return present ? lit : base + ".aes";
}

std::string Arena_TagText(const TBattleTerrain& terrain, const std::string& name) {
  std::string tags;
  for (size_t i = 0; i < ArenaKindNames.size(); ++i)
    if (terrain.SceneFeatures & (1u << i)) tags += std::string(ArenaKindNames[i]) + " ";
  if (name == "Lake" && Lower(tags).find("island") == std::string::npos) tags += "island ";
  if (Lower(tags).find("collision") == std::string::npos) tags += "-collision";
  return tags;
}

const std::vector<TFieldCell>& BattleField_Cells() {
  static const std::vector<TFieldCell> cells = [] {
    std::vector<TFieldCell> list;
    for (int32_t x = -3; x <= 3; ++x) {
      const int32_t d = std::abs(x / 2);
      for (int32_t y = d + 1, row = 0; y <= d + 6 - std::abs(x); ++y, ++row) list.push_back({x, y, row});
    }
    return list;
  }();
  return cells;
}

std::string CellMarker_Name(const TFieldCell& cell) {
  return "HexCell[" + std::to_string(cell.Row) + "][" + std::to_string(cell.X) + "]";
}

int32_t BattleLoading_BarWidth(int64_t progress, int64_t arenaEstimate, int64_t modelsEstimate) {
  const int64_t estimate = arenaEstimate + modelsEstimate;
  if (progress <= 0 || estimate <= 0) return progress > 0 ? 254 : 0;
  const double width = std::nearbyint(double(progress) * 254.0 / double(estimate));
  return int32_t(std::clamp(width, 0.0, 254.0));
}

int64_t BattleLoading_ModelsEstimate(const std::vector<int32_t>& modelTypes,
                                     const std::function<bool(int32_t)>& meshLoaded) {
  std::vector<int32_t> types = modelTypes;
  std::sort(types.begin(), types.end());
  types.erase(std::unique(types.begin(), types.end()), types.end());
  int64_t total = 0;
  for (int32_t type : types) total += 2'796'640 + ((meshLoaded && meshLoaded(type)) ? 0 : 299'461);
  return total;
}

int32_t Arena_ReadEstimate(TIniFile& ini, const std::string& name) {
  int32_t value = 0;
  if (ini.SelectSection("Arenas")) value = std::max(0, ini.ReadInteger(name, -1, 0));
  ini.SelectSection("Main");
  return value;
}

bool Arena_WriteEstimate(TIniFile& ini, const std::string& name, int64_t bytes) {
  ini.AddSection("Arenas");
  ini.WriteInteger(name, std::clamp<int64_t>(bytes, 0, INT32_MAX));
  const bool saved = ini.Save();
  ini.AddSection("Main");
  return saved;
}

void BattleLoading_Thread(const TBattleLoadSteps& steps) {
  BattleLoadState = 1;
  if (steps.SaveWriterState) {
    while (steps.SaveWriterState() == 1) Platform_SleepMs(10);
    if (steps.SaveWriterState() == 3 && steps.SaveWriterClose) steps.SaveWriterClose();
  }
  if (steps.Begin) steps.Begin();
  const std::string file =
      Arena_LightFileForTime(steps.ArenasFolder, ArenaName, steps.GameClock, steps.FileExists);
  if (steps.LoadScene) steps.LoadScene(file, Arena_TagText(ArenaKind, ArenaName));
  MeasuredBytes = steps.LoadedBytes ? steps.LoadedBytes() - LoadCounterStart : 0;
  if (steps.BuildScene) steps.BuildScene();
  if (steps.End) steps.End();
  BattleLoadState = 3;
}

int64_t BattleLoading_MeasuredBytes() { return MeasuredBytes; }

bool BattleLoading_Poll(const TBattleLoadSteps& steps, TIniFile* ini) {
  if (BattleLoadState == 0) {
    BattleLoadState = 1;
    LoadThread = std::thread([steps] { BattleLoading_Thread(steps); });
  } else if (BattleLoadState == 3) {
    if (LoadThread.joinable()) LoadThread.join();
    // The options file is the main thread's: the thread only measured.
    if (ini) Arena_WriteEstimate(*ini, ArenaName, MeasuredBytes);
    BattleLoadState = 4;
  }
  const bool empty = !steps.QueueEmpty || steps.QueueEmpty();
  if (!empty && steps.ProcessQueue) steps.ProcessQueue();
  return BattleLoadState == 4 && (!steps.QueueEmpty || steps.QueueEmpty());
}

void BattleLoading_Wait() {
  if (LoadThread.joinable()) LoadThread.join();
}

bool BattleLoading_Prepare(TGameSession& session, int32_t opponent) {
  TCampaignState& state = session.State;
  const int32_t player = HeroArmy;
  if (opponent <= player || size_t(opponent) >= state.ArmyTable.size() || state.ArmyTable.empty() ||
      size_t(opponent) >= state.ArmyUnitsTable.size())
    return false;
  BattleOpponent = opponent;
  const TGameArmy& hero = state.ArmyTable[size_t(player)];
  ArenaKind = TBattleTerrain{0, 0};
  Battle_SampleTerrain(session.Map, hero.CellX, hero.CellY, ArenaKind);
  Arena_ChooseScene(ArenaKind);
  Army_ArrangeFormation(state, player);
  Army_ArrangeFormation(state, opponent);
  TBattleScreenModel& model = BattleModel();
  Battle_PrepareSide(session.Campaign, session.Rules, player, false, model.Sides[0]);
  Battle_PrepareSide(session.Campaign, session.Rules, opponent, true, model.Sides[1]);
  BattleSideA = 1;
  BattleSideB = 2;
  model.Session = &session;
  model.UnitRules.emplace(session.Units.UnitRules());
  model.Rules = &session.Battles.BattleRules;
  model.Hooks = Battle_StandardHooks(*model.UnitRules);
  model.Siege = state.SiegeInfo;
  model.Assault = state.SiegeInfo.Attacker != SiegeInfo_NoAssault;
  model.Record = TBattleState{};
  TBattle battle = Battle_Current();
  TBattleSimContext context = session.Battles.SimContext;
  context.SavesFolder.clear();
  Battle_Simulate(battle, model.Sides[0], model.Sides[1], ArenaKind.SceneKind,
                  DayPart_Shift(0, state.GameClock), 0, context);
  BattleStepState = 0;
  CurrentTurn = TBattleTurn{};
  AwaitingSide = AwaitingUnit = 0;
  FastResolveRequested = false;
  AnimationsDoneLatch = 0;
  BattleDecisions.clear();
  return true;
}
