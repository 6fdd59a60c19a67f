#pragma once
// What the building window decides without a window: the place picture and ambience by the
// building's kind and the part of the day, the camera's flight in front of the building, which
// folder tabs the player may choose and which folder opens first, the encounter list's scrolling
// and speakers, and the action rows with the actions themselves. The window draws what these say.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TCampaign;
struct TMapBuilding;
struct TUnitContext;

// ---- Picture and ambience ----
// The whole minute of the day of a game clock; day runs from minute 406 to 1209.
int32_t Building_DayMinute(int64_t gameClock);
bool Building_IsDay(int64_t gameClock);

// Place pictures 1..14; 0 keeps the previous visit's picture.
enum : int32_t {
  PictureKeep = 0,
  PictureAltar = 1,
  PictureCastle = 2,
  PictureChurch = 3,
  PictureForge = 4,
  PictureHarbor = 5,
  PictureHouse = 6,
  PictureInn = 7,
  PictureMarket = 8,
  PictureMine = 9,
  PictureRuins = 10,
  PictureTower = 11,
  PictureTown = 12,
  PictureVillage = 13,
  PictureVillageRuins = 14,
};
struct TBuildingScene {
  int32_t Picture = PictureKeep;
  int32_t Ambience = -1;  // the building entry of the sound table; -1 none
  int32_t DayPart = 0;    // 0 always, 1 day, 2 night
};
TBuildingScene Building_ChooseScene(const TMapBuilding& record, bool day);
// The picture's file name without folder and extension ("town_night"); empty for PictureKeep.
std::string Building_PictureName(int32_t picture, bool day);

struct TMapPipe;

// ---- The camera's flight ----
struct TBuildingView {
  float Distance = 0, Turn = 0, Tilt = 0;
  // The point the camera turns about, as the map pipe holds it (MapCameraPos): not negated.
  std::array<float, 3> LookAt{};
};
// The turn brought into (-2 pi, 2 pi) by whole turns.
float Building_WrapTurn(float turn);
// The view in front of the building at (x, y, z) turned by angle, and the current view's turn
// moved by a whole turn where that makes the flight take the short way.
TBuildingView Building_FlightTarget(TBuildingView& current, float angle,
                                    const std::array<float, 3>& position);
// a for f < 0, b for f > 1, the straight mix between.
TBuildingView Building_CameraMix(const TBuildingView& a, const TBuildingView& b, float f);
// The map camera's view as the flight takes it, and a view put back on the map camera (marked
// changed): one place for the look-at point's convention.
TBuildingView Building_ViewOf(const TMapPipe& pipe);
void Building_PutView(TMapPipe& pipe, const TBuildingView& view);

// ---- Folders ----
enum TBuildingFolder : int32_t {
  FolderNone = 0,
  FolderEncounters = 1,
  FolderHire = 2,
  FolderMarket = 3,
  FolderActions = 4,
  FolderGarrison = 5,
};
// Which tabs 1..5 may be chosen (index 0 unused).
using TBuildingTabs = std::array<bool, 6>;
// encounters: the building lists story events or holds armies with one.
TBuildingTabs Building_TabsFor(const TUnitContext& context, int32_t building, bool encounters);
// The folder a visit opens with: encounters when offered, else the first enabled tab in the order
// of the building's kind; FolderNone when none.
int32_t Building_FirstFolder(uint8_t kind, const TBuildingTabs& tabs, bool hireOffered);

// ---- Encounters ----
constexpr int32_t EncounterHeight = 160;
constexpr int32_t EncounterView = 480;
// Pixels the list is scrolled at bar position 0..1 with that many entries.
int32_t Encounter_ScrolledAmount(int32_t entries, double position);
struct TPreamble {
  std::string Speaker;  // lower case; empty: nobody speaks
  std::u16string Text;
};
// The "<preamb...>...</preamb>" part of an event's text.
TPreamble Encounter_Preamble(std::u16string_view text);
// The speaker's picture under the interface windows folder: "Building\<name>" when the name is a
// plain file name that exists, else "Building\Beer". A name with a separator or ".." never becomes
// a path.
std::string Encounter_SpeakerPicture(const std::string& speaker,
                                     const std::function<bool(const std::string&)>& exists);
// The talk button's caption key for a speaker who is not a named character.
std::string_view Encounter_Caption(const std::string& speaker);

// One entry of the encounters folder: a listed story event of the building (army 0) or an army
// inside it with an event. Texts still hold their markup.
struct TEncounter {
  int32_t Event = 0, Army = 0;
  std::u16string Title, Text;
  std::string Caption;       // Texts key of the talk button
  std::string Picture;       // under the interface windows folder, when no portrait shows
  int32_t PortraitType = 0;  // the unit type whose portrait shows, 0 none
};
// The listed events first, then the armies; text(key) reads the "Texts" section.
std::vector<TEncounter> Encounter_List(const TCampaign& campaign, const std::vector<int32_t>& events,
                                       const std::vector<std::pair<int32_t, int32_t>>& armies,
                                       const std::function<std::u16string(std::string_view)>& text,
                                       const std::function<bool(const std::string&)>& exists);

// ---- Actions ----
enum : uint8_t { ActionHealOne = 0, ActionHealAll = 1, ActionServage = 7, ActionCoffers = 8 };
struct TBuildingAction {
  int32_t Target = 0;  // the roster place, or the building
  int32_t Amount = 0;
  uint8_t Kind = 0;
};
struct TActionRow {
  uint8_t State = 1;  // 0 shown and clickable, 1 hidden, 2 shown without its button
  bool Clickable = false;
  int32_t Tag = 0;  // the action record's index
  std::u16string Cost;
  // Text keys of the "Texts" section: title and instruction ("%%" in "BA_Treatment_One" is the
  // personage's name), and the warning when there is one.
  std::vector<std::string> Keys;
  std::string Warning;
};
struct TBuildingActions {
  std::vector<TBuildingAction> Records;
  std::array<TActionRow, 7> Rows{};
};
// The action rows of building b for the player's army; selected is the selected roster place
// (0 none).
TBuildingActions Building_FillActions(const TUnitContext& context, int32_t building, int32_t selected);
// Runs one action record for the player's army; true when it was one of the known kinds.
bool Action_Run(const TUnitContext& context, int32_t building, const TBuildingAction& action);
