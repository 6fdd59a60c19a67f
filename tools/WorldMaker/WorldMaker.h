#pragma once
// The world maker's parts. Each part adds jobs; a job makes one or a few files under the output
// folder (the program folder) and is a pure function of its fixed seed.
#include <functional>
#include <string>
#include <vector>

#include "tools/WorldMaker/Picture.h"

struct TWorldJob {
  std::string Name;
  std::function<bool(const std::string& outFolder)> Run;
};

// The picture names the rules data refers to, read from its files.
struct TRulesPictures {
  struct TItem {
    int32_t Number = 0;
    std::string Name, MainType, Model, Icon;
    int32_t SubType = 0;
  };
  struct TUnit {
    std::string Portrait, Model, Nature, Kind, Sex;
    bool Rides = false;
  };
  struct TNamed {
    std::string File;   // base name
    std::string Group;  // spell school or bonus group, for the picture's colour
    bool Active = true;
  };
  std::vector<TItem> Items;
  std::vector<TUnit> Units;
  std::vector<TNamed> Spells, Bonuses;
  std::vector<std::string> Achievements;  // file names with extension
  std::vector<std::string> VideoEffects;  // the spells' effect names, lower-case, each once
};

// Reads the rules files of the configuration folder (native path). False when one is missing.
bool Rules_ReadPictures(const std::string& configFolder, TRulesPictures& out, std::string& error);

void Textures_AddJobs(std::vector<TWorldJob>& jobs);
void Icons_AddJobs(std::vector<TWorldJob>& jobs, const TRulesPictures& rules);
// Models need the textures they name on disk: their textures go with the pictures, the models
// themselves into a later phase.
void Models_AddJobs(std::vector<TWorldJob>& pictures, std::vector<TWorldJob>& models,
                    const TRulesPictures& rules);
// The unit figures (skinned, with hard points and animations) and the item models.
void Figures_AddJobs(std::vector<TWorldJob>& pictures, std::vector<TWorldJob>& models,
                     const TRulesPictures& rules);

// The arena scenes (one scene file per arena kind) with their pieces and textures.
void Arenas_AddJobs(std::vector<TWorldJob>& pictures, std::vector<TWorldJob>& models);
void BattleEffects_AddJobs(std::vector<TWorldJob>& models, const TRulesPictures& rules);

// The pictures and marker models the game loads once at start for every screen.
void SharedSprites_AddJobs(std::vector<TWorldJob>& pictures, std::vector<TWorldJob>& models);

// The tutorials book's pages in each language, for the pages the data folder's tutorials file
// lists; false when that file cannot be read.
bool Tutorials_AddJobs(std::vector<TWorldJob>& jobs, const std::string& dataFolder);

// The pictures of the play screens (map, menus, events, journal, buildings, camp, battle screens).
void InterfacePlay_AddJobs(std::vector<TWorldJob>& jobs);
// The army panels' bars, the victory window's experience plate and the battle place frames.
void PanelsPictures_AddJobs(std::vector<TWorldJob>& jobs);

// The front screens' window pictures and the painted scenes behind them.
void InterfaceFront_AddJobs(std::vector<TWorldJob>& jobs);
void WindowBackgrounds_AddJobs(std::vector<TWorldJob>& jobs);

// The developer console's panel background.
void ConsolePictures_AddJobs(std::vector<TWorldJob>& jobs);
void BattleScreenPictures_AddJobs(std::vector<TWorldJob>& jobs);  // the battle screen
void InfoPictures_AddJobs(std::vector<TWorldJob>& jobs);          // the information pop-ups
void EditorPictures_AddJobs(std::vector<TWorldJob>& jobs);        // the map editor's pictures
// The map editor's icon sheets: item, unit, unit group, coat and event icons, and the event
// editor's menu sheets.
void EditorSheets_AddJobs(std::vector<TWorldJob>& jobs, const TRulesPictures& rules);
// The map editor's palette sheets (the ground textures from the settings file of the data folder)
// and its campaign map.
void PaletteSheets_AddJobs(std::vector<TWorldJob>& jobs, const TRulesPictures& rules,
                           const std::string& dataFolder);
// The map editor's event point markers.
void EditorMarkers_AddJobs(std::vector<TWorldJob>& pictures, std::vector<TWorldJob>& models);
void BrushSheet_AddJobs(std::vector<TWorldJob>& jobs);            // the relief brush's stamp sheet
void JournalMapPictures_AddJobs(std::vector<TWorldJob>& jobs);     // the journal minimap's quest glow

// Writes one picture as a DDS (or TGA when the name ends in ".tga").
bool World_WritePicture(const std::string& outFolder, const std::string& relative, const TPicture& picture,
                        TDxt kind = TDxt::Dxt1, bool normalMap = false);
