#pragma once
// The map generator's panel without a window: its settings to and from the options file, the
// value labels, one generation, the scenario header of a new map, and what "Готово" and
// "Отмена" do to the map. The form shows these and lays out its widgets.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/LandscapeEdit/MapGenerator.h"
#include "editor/RavOzav/ScenarioDocument.h"
#include "engine/Tv6_System/IniFile.h"

struct TToolContext;

// What the panel's controls hold.
struct TGeneratorPanel {
  TGenSettings Settings;  // zone and mode panel widths, the six up-downs
  int32_t SizeCode = 0, ReliefType = 0, Compass = 0;
  std::string MapNumberText = "774691862";
  bool Terracing = true, Forest = true, Borders = false, HighMountains = false;
  bool OkEnabled = false;
  int32_t PreviousSide = 0;  // the map side before the last generation
  std::string TimeText = "00,0";
};

// The six value labels.
struct TGeneratorLabels {
  std::string Complexity, Smoothing, Hills, BreakAngle, LowLand, HighLand;
};

// Loads the generator keys of [Option] into the panel and holds them to the controls' ranges. A
// key that is missing keeps the control's value. Returns the repair text, empty when none.
std::string LoadGeneratorOptions(TIniFile& options, TGeneratorPanel& panel);
// Copies the up-downs into the map settings and the level heights; returns the label texts.
TGeneratorLabels UpdateGeneratorLabels(const TGeneratorPanel& panel, TMapInit& init, TGenLevels& levels);

struct TGenerateResult {
  bool Done = false;
  std::string Error;  // why nothing was generated
  int32_t ProgressMaximum = 0;
};
// One generation of the size code and map number; code 4 and unknown codes are refused and leave
// the map as it was. progressStart, when given, gets the bar's maximum before the stages run.
TGenerateResult GenerateMap(TGeneratorPanel& panel, TGenContext& context, TGenRun run, int32_t sizeCode,
                            int32_t mapNumber, const std::string& heightFile, int32_t reliefType,
                            const std::function<void(int32_t maximum)>& progressStart = {});
// The map number typed into the panel: its digits, other characters skipped.
int32_t Generator_MapNumber(const TGeneratorPanel& panel);

// The scenario header of a new map: twelve default groups named by groupNames, hero types 1, 2
// and 6 offered with 500 gold, the scenario named name, editable, in the text language.
struct TStoryDefaults {
  std::vector<std::string> GroupNames;
  std::u16string Name;
  int32_t Language = 0;
  std::function<int32_t(int32_t unitType)> DefaultWeapon;  // none: 0
};
void ResetStory(TMapScenario& map, const TStoryDefaults& defaults);

// "Готово": writes the generator keys when the options say so (true when something was written;
// the caller then saves the file), rebuilds the map's derived state through rebuild (the tools'
// rebuild and the path grid), then gives the map the header of a new scenario.
bool sbOkMapClick(TGeneratorPanel& panel, TIniFile& options, TMapScenario& map, const TStoryDefaults& story,
                  const std::function<void()>& rebuild);
// "Отмена": the map as the snapshot holds it, texts and all, with the mode layers of its number.
void sbCancelMapClick(TGeneratorPanel& panel, TGenContext& context, const TMapSnapshot& snapshot);

// A scenario just read: the generator's mode layers of its map number, which texturing reads.
void Generator_MapLoaded(TMapState& map);

// The tools' chunk retexturing: levels and cliffs, then the automatic texture of one chunk.
// levels, when given, must outlive the tools (the window's); without them the panel's defaults.
void Generator_BindTools(TToolContext& tools, const TGenLevels* levels = nullptr);
