/*
 * Carries the map generator's settings between the options file, the panel, the map's init record
 * and the labels, and runs a generation through to its acceptance or cancellation. Loaded options
 * land in the panel's settings; GenerateMap copies these into the init record, runs the stages and
 * enables OK if they finish. Accepting saves the settings when the options ask for it, rebuilds
 * the map and starts a blank story, while cancelling puts the snapshot back. The mode layers are
 * derived from the map number, so they are made again after a load or a cancel. The terrain tools
 * reach the same texturing through a hook bound here.
 */
#include "editor/RavOzav/GeneratorPanel.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <numeric>

#include "editor/Edit_Story/StoryRules.h"
#include "editor/LandscapeEdit/Texturing.h"
#include "editor/LandscapeEdit/ToolContext.h"
#include "engine/Tv6_System/DebugLog.h"
#include "engine/Tv6_System/TextConvert.h"
#include "landscape/ScenarioReader.h"

namespace {

// Keys and widths are paired by index, so the order must follow ZoneWidths; the shared template
// parameter K makes a differing count fail to compile.
constexpr const char* ZoneKeys[6] = {"WaterSize",  "BeachSize",    "LoLandSize",
                                     "HiLandSize", "MountainSize", "RockSize"};
constexpr const char* ModeKeys[3] = {"ModeLo", "ModeMi", "ModeHi"};

// Pairs an options key with the setting it holds, so that loading and saving walk one table and
// cannot drift apart.
struct TUpDownKey {
  const char* Key;
  int32_t TGenSettings::*Value;
};
constexpr TUpDownKey UpDownKeys[6] = {
    {"Smoothing", &TGenSettings::Smoothing},  {"Complexity", &TGenSettings::Complexity},
    {"Hills", &TGenSettings::Hills},          {"BreakAngle", &TGenSettings::BreakAngle},
    {"LowLandHight", &TGenSettings::LowLand}, {"HighLandHight", &TGenSettings::HighLand}};

// A key that is missing keeps the control's value: an options file from before the generator
// would otherwise give six zero-width zones.
int32_t ReadKept(TIniFile& ini, const char* key, int32_t current) {
  return ini.KeyExists(key) ? ini.ReadInteger(key, -1, 0) : current;
}

// Shares in percent become pixels of the panels' present total, and back.
template <size_t K>
void LoadShares(TIniFile& ini, const char* const (&keys)[K], std::array<int32_t, K>& widths) {
  // The total is taken before any width changes, so each share refers to the same whole: with 300
  // pixels in total, 25 percent becomes 75. Rounding may leave the new sum a few pixels off.
  const int64_t total = std::accumulate(widths.begin(), widths.end(), int64_t(0));
  for (size_t i = 0; i < K; ++i)
    if (ini.KeyExists(keys[i]))
      widths[i] = int32_t(std::lrint((long double)ini.ReadInteger(keys[i], -1, 0) * total / 100));
}
template <size_t K>
void WriteShares(TIniFile& ini, const char* const (&keys)[K], const std::array<int32_t, K>& widths) {
  // The lower bound of 1 avoids a division by zero when the widths are all zero. Shares are
  // rounded to whole percents: three widths of 100 are written as 33 each, which load as 99 pixels
  // each at the same total.
  const int64_t total = std::max<int64_t>(1, std::accumulate(widths.begin(), widths.end(), int64_t(0)));
  for (size_t i = 0; i < K; ++i)
    ini.WriteFloat(keys[i], float(std::nearbyint((long double)widths[i] * 100 / total)), -1);
}

// The labels' decimal comma, as the panel's time shows it.
std::string OneDecimal(long double v) {
  // Rounding comes before the split, so a carry reaches the whole part: 9.96 gives 100 tenths and
  // "10,0". The sign is put on separately, or -0.5 would lose it with its whole part of 0.
  const long tenths = std::lrint(v * 10);
  const long whole = std::labs(tenths) / 10;
  return (tenths < 0 ? "-" : "") + std::to_string(whole) + "," + std::to_string(std::labs(tenths) % 10);
}

}  // namespace

// The settings are clamped even when the section is missing, and the text returned is the one the
// clamping gives.
std::string LoadGeneratorOptions(TIniFile& options, TGeneratorPanel& panel) {
  if (options.SelectSection("Option")) {
    if (options.KeyExists("LastMapNumber"))
      panel.MapNumberText = std::to_string(options.ReadInteger("LastMapNumber", -1, 0));
    LoadShares(options, ZoneKeys, panel.Settings.ZoneWidths);
    LoadShares(options, ModeKeys, panel.Settings.ModeWidths);
    for (const TUpDownKey& k : UpDownKeys)
      panel.Settings.*k.Value = ReadKept(options, k.Key, panel.Settings.*k.Value);
  }
  return Gen_ClampSettings(panel.Settings);
}

// Besides making the texts, this pushes the settings into the init record and the level heights.
// Smoothing 2 reads "50%", Hills 3 reads "30%" and a LowLand of 150 reads "1,5".
TGeneratorLabels UpdateGeneratorLabels(const TGeneratorPanel& panel, TMapInit& init, TGenLevels& levels) {
  const TGenSettings& s = panel.Settings;
  GenInit_SetInt(init, GenInit_Smoothing, s.Smoothing);
  GenInit_SetInt(init, GenInit_Complexity, s.Complexity);
  GenInit_SetInt(init, GenInit_Hills, s.Hills);
  init.CliffAngle = s.BreakAngle;
  levels = GenLevels_Make(s.LowLand, s.HighLand);
  TGeneratorLabels labels;
  labels.Complexity = std::to_string(s.Complexity * 20) + "%";
  labels.Smoothing = std::to_string(s.Smoothing * 25) + "%";
  labels.Hills = std::to_string(s.Hills * 10) + "%";
  labels.BreakAngle = std::to_string(s.BreakAngle) + "°";
  labels.LowLand = OneDecimal((long double)s.LowLand / 100);
  labels.HighLand = OneDecimal((long double)s.HighLand / 100);
  return labels;
}

int32_t Generator_MapNumber(const TGeneratorPanel& panel) { return ParseInt64(panel.MapNumberText); }

TGenerateResult GenerateMap(TGeneratorPanel& panel, TGenContext& context, TGenRun run, int32_t sizeCode,
                            int32_t mapNumber, const std::string& heightFile, int32_t reliefType,
                            const std::function<void(int32_t)>& progressStart) {
  TGenerateResult result;
  const int32_t side = Gen_SizeCodeSide(sizeCode);
  // A refused size returns before the init record or the panel is touched, so the present map
  // stays as it was.
  if (side == 0) {
    result.Error =
        "ERROR map size code " + std::to_string(sizeCode) + " refused: the map grids hold at most 1024 steps";
    return result;
  }
  TMapInit& init = context.Map.MapInitRecord;
  // The old side has to be saved before the next line overwrites it.
  panel.PreviousSide = init.MapSide;
  init.MapSide = side;
  init.SizeCode = sizeCode;
  init.MapNumber = mapNumber;
  Gen_StoreSettings(init, panel.Settings, panel.Terracing, panel.Borders, panel.HighMountains);
  context.Levels = GenLevels_Make(panel.Settings.LowLand, panel.Settings.HighLand);
  // The run was passed by value, so filling it from the panel leaves the caller's copy alone.
  run.ZoneWidths = panel.Settings.ZoneWidths;
  run.Forest = panel.Forest;

  // The maximum is announced before the stages start, so a progress display can be set up in time.
  result.ProgressMaximum = Gen_ProgressMaximum(sizeCode, mapNumber, reliefType, side);
  if (progressStart) progressStart(result.ProgressMaximum);
  const auto start = std::chrono::steady_clock::now();
  result.Done = Gen_RunStages(context, run, reliefType, panel.Compass, heightFile);
  // Heights are measured even after an unfinished run, and the time shown includes this step.
  Map_MeasureHeights(context.Map);
  const std::chrono::duration<long double> took = std::chrono::steady_clock::now() - start;
  panel.TimeText = OneDecimal(took.count());
  panel.OkEnabled = result.Done;
  return result;
}

void ResetStory(TMapScenario& map, const TStoryDefaults& defaults) {
  map.ScenarioTexts.Clear();
  TMapStory& h = map.ScenarioHeader;
  // Zeroes the whole header, so every value the new story needs is set below this line.
  std::memset(&h, 0, sizeof h);
  // The caption names the size before the writer sets it from the side.
  h.SizeCode = uint8_t(map.MapInitRecord.SizeCode);
  // Hero types count from 1 and the arrays from 0: these three fill slots 0, 1 and 5.
  for (const int32_t type : {1, 2, 6}) {
    h.HeroClassOffered[type - 1] = 1;
    THeroClassEntry& entry = h.HeroClasses[type - 1];
    entry.StartGold = 500;
    entry.Upkeep = 3;
    entry.Units[0].UnitType = int16_t(type);
    entry.Units[0].RecruitKind = 5;
    entry.Units[0].WeaponChoice = int8_t(defaults.DefaultWeapon ? defaults.DefaultWeapon(type) : 0);
  }
  // Writes into both the header and the texts, so it must follow their clearing.
  Groups_Store(Groups_Default(defaults.GroupNames), h, map.ScenarioTexts);
  map.ScenarioTexts.Name = defaults.Name;
  h.Editable = 1;
  // Kept from the generation: the zeroed header would otherwise lose the language.
  h.Language = uint8_t(defaults.Language);
}

// Returns whether the settings went into the options object, which happens only with
// LastMapNumberAutoSave on; the rebuild and the story reset follow either way.
bool sbOkMapClick(TGeneratorPanel& panel, TIniFile& options, TMapScenario& map, const TStoryDefaults& story,
                  const std::function<void()>& rebuild) {
  bool written = false;
  if (options.SelectSection("Option") && options.ReadBool("LastMapNumberAutoSave", -1, false)) {
    WriteShares(options, ZoneKeys, panel.Settings.ZoneWidths);
    WriteShares(options, ModeKeys, panel.Settings.ModeWidths);
    for (const TUpDownKey& k : UpDownKeys) options.WriteInteger(k.Key, panel.Settings.*k.Value, -1);
    options.WriteInteger("LastMapNumber", Generator_MapNumber(panel), -1);
    written = true;
  }
  panel.OkEnabled = false;
  if (rebuild) rebuild();
  ResetStory(map, story);
  return written;
}

// The restore comes first: the heights and the map number used afterwards must be those of the
// restored map.
void sbCancelMapClick(TGeneratorPanel& panel, TGenContext& context, const TMapSnapshot& snapshot) {
  Map_RestoreSnapshot(context.Map, snapshot);
  Map_MeasureHeights(context.Map);
  // The mode layers are not in the snapshot: the texturing of the restored map reads them.
  Gen_ModeLayers(context, context.Map.MapInitRecord.MapNumber);
  panel.OkEnabled = false;
}

// Makes the mode layers of a loaded map from the number in its own init record.
void Generator_MapLoaded(TMapState& map) {
  TGenContext context(map);
  Gen_ModeLayers(context, map.MapInitRecord.MapNumber);
  Log_App("Генерация шумовых карт", 6);
}

// The levels pointer is kept and read at each call, so later changes to the heights take effect;
// what it points to must outlive the hook. A null pointer gives default levels.
void Generator_BindTools(TToolContext& tools, const TGenLevels* levels) {
  // The tools outlive their own hook; copies of them must bind again.
  tools.RetextureChunk = [&tools, levels](int32_t chunk) {
    if (!tools.View.Map) return;
    TGenContext context(tools.Map());
    context.Levels = levels ? *levels : TGenLevels{};
    // Levels and cliffs are worked out for the chunk before it is textured.
    Gen_LevelsAndCliffs(context, chunk);
    Gen_TextureLandscape(context, chunk, 0, 0, 0, 0);
  };
}
