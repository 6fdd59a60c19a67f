/*
 * Turns campaign records into what a building visit shows: the scene, the camera's path, the open
 * tabs, the encounter entries and the action rows. Building_TabsFor yields the flags from which
 * Building_FirstFolder picks the opening folder. Building_FlightTarget must prepare both ends of a
 * flight before Building_CameraMix blends them, because the blend knows nothing of whole turns.
 * Building_FillActions stores an index into its Records in the Tag of each clickable row, and
 * Action_Run later carries out the record found there. No state is kept here between calls;
 * everything comes from the arguments.
 */
#include "game/Town/BuildingRules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <utility>

#include "campaign/ArmiesInBuildings.h"
#include "campaign/Buildings.h"
#include "campaign/Campaign.h"
#include "campaign/Descriptions.h"
#include "campaign/Economy.h"
#include "campaign/EconomySupport.h"
#include "campaign/EquipmentOps.h"
#include "campaign/Prices.h"
#include "game/Shell/ScreenText.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Global/Language.h"
#include "gamedata/Global/RulesNames.h"
#include "landscape/Render/MapPipe.h"
#include "platform/System/CodePage.h"

namespace {

constexpr float TwoPi = 2 * std::numbers::pi_v<float>;

// Ambience entries of the sound table's building list.
enum : int32_t {
  AmbCastle = 0,
  AmbChurch = 1,
  AmbMarket = 2,
  AmbMine = 3,
  AmbRuin = 4,
  AmbTavern = 5,
  AmbTown = 6,
  AmbVillage = 7,
  AmbVillageRuin = 8,
  AmbAltar = 9,
  AmbForge = 10,
  AmbHarbor = 11,
  AmbHouse = 12,
};

// An out-of-range category gives an empty name, which fails the prefix test, so it counts as not
// ruined. Only the start of the name is compared, so names that go on after the prefix match too.
bool RuinedVillage(int32_t category) {
  const std::string_view name = category >= 0 && size_t(category) < BuildingCategoryNames.size()
                                    ? BuildingCategoryNames[size_t(category)]
                                    : "";
  return name.starts_with("RuinVillage");
}

// Builds a whole row with an empty Warning. Assigning the result therefore replaces everything the
// row held before, its preset Tag and any warning included.
TActionRow Row(uint8_t state, bool clickable, int32_t tag, std::u16string cost,
               std::vector<std::string> keys) {
  TActionRow row;
  row.State = state, row.Clickable = clickable, row.Tag = tag;
  row.Cost = std::move(cost), row.Keys = std::move(keys);
  return row;
}

// Widening char by char is enough because the digits and the minus sign are plain ASCII.
std::u16string Decimal(int64_t value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

}  // namespace

// A minute is 10000 clock units and a day 1440 minutes: clock 4060000 gives 406, and 14400000
// wraps to 0. The remainder is taken in 64 bits before the cast, so a long-running clock does not
// overflow.
int32_t Building_DayMinute(int64_t gameClock) { return int32_t((gameClock / 10000) % 1440); }

// Both bounds are exclusive, so day runs from 06:46 to 20:09, and minutes 405 and 1210 are already
// night.
bool Building_IsDay(int64_t gameClock) {
  const int32_t minute = Building_DayMinute(gameClock);
  return minute > 405 && minute < 1210;
}

// A kind without a case leaves the scene at its defaults, which keep the previous picture and name
// no ambience. Scenes given day part 0 are the ones whose pictures Building_PictureName lists as
// having no night version; change both places together.
TBuildingScene Building_ChooseScene(const TMapBuilding& record, bool day) {
  using K = TBuildingKind;
  const int32_t part = day ? 1 : 2;
  TBuildingScene scene;
  auto set = [&scene](int32_t picture, int32_t ambience, int32_t dayPart) {
    scene = TBuildingScene{picture, ambience, dayPart};
  };
  switch (K(record.BuildingType)) {
    case K::Town:
      set(PictureTown, AmbTown, part);
      break;
    case K::Castle:
      set(PictureCastle, AmbCastle, part);
      break;
    case K::Fort:
      set(PictureTower, AmbCastle, part);
      break;
    case K::Monastery:
    case K::Church:
    case K::Chapel:
      set(PictureChurch, AmbChurch, 0);
      break;
    case K::Village:
      set(PictureVillage, AmbVillage, part);
      break;
    case K::Farm:
    case K::House:
      // Model 6 alone separates a forge from the other farms and houses; the kind does not tell
      // them apart.
      if (record.Model == 6)
        set(PictureForge, AmbForge, 0);
      else
        set(PictureHouse, AmbHouse, part);
      break;
    case K::Tavern:
      set(PictureInn, AmbTavern, 0);
      break;
    case K::Market:
    case K::Camp:
      set(PictureMarket, AmbMarket, part);
      break;
    case K::Mine:
    case K::Cave:
      set(PictureMine, AmbMine, part);
      break;
    case K::Port:
      set(PictureHarbor, AmbHarbor, part);
      break;
    case K::Ruin:
      set(PictureRuins, AmbRuin, part);
      break;
    case K::Cementry:
    case K::Altar:
      set(PictureAltar, AmbAltar, part);
      break;
    default:
      break;
  }
  // Comes after the switch so that a ruined village overrides the scene its building kind has just
  // chosen.
  if (RuinedVillage(record.Category)) set(PictureVillageRuins, AmbVillageRuin, 0);
  return scene;
}

std::string Building_PictureName(int32_t picture, bool day) {
  // Indexed by the Picture constants, so the order must follow them; the empty first name stands
  // for PictureKeep.
  static constexpr std::array<std::string_view, 15> kNames = {
      "",       "altar", "castle", "church", "Forge", "harbor",  "house",        "inn",
      "market", "mine",  "rhuins", "tower",  "town",  "village", "village_ruins"};
  if (picture < 1 || picture > PictureVillageRuins) return {};
  std::string name(kNames[size_t(picture)]);
  // These four pictures keep their plain name at night: the inn stays "inn", while the house
  // becomes "house_night".
  const bool noNight = picture == PictureChurch || picture == PictureForge || picture == PictureInn ||
                       picture == PictureVillageRuins;
  if (!day && !noNight) name += "_night";
  return name;
}

// Keeps the sign of the turn: 7.0 becomes about 0.72, but -1.0 stays -1.0. Two equal directions
// can thus still differ by a whole turn, which Building_FlightTarget has to allow for. Each pass
// removes one turn, so the input must be finite and of moderate size.
float Building_WrapTurn(float turn) {
  while (turn >= TwoPi) turn -= TwoPi;
  while (turn <= -TwoPi) turn += TwoPi;
  return turn;
}

// Changes the caller's current view as well as returning the target. The flight must start from
// that changed view, or the mix loses the correction.
TBuildingView Building_FlightTarget(TBuildingView& current, float angle,
                                    const std::array<float, 3>& position) {
  current.Turn = Building_WrapTurn(current.Turn);
  const float target = Building_WrapTurn(-angle);
  const float pi = std::numbers::pi_v<float>;
  // With current 6.0 and target 0.5 the gap of 5.5 exceeds pi, so current becomes about -0.28. The
  // camera looks the same there, but now turns by 0.78 instead of 5.5.
  if (current.Turn - target > pi) current.Turn -= TwoPi;
  if (current.Turn - target < -pi) current.Turn += TwoPi;
  TBuildingView to;
  to.Distance = 34;
  to.Turn = target;
  to.Tilt = 0.4f;
  to.LookAt = {position[0], position[1] + 5, position[2]};  // 5 above the building
  return to;
}

// The braces fill TBuildingView by position, so the values must stay in the order of its fields:
// distance, turn, tilt, look-at point.
TBuildingView Building_ViewOf(const TMapPipe& pipe) {
  return {pipe.MapCameraDistance,
          pipe.MapCameraYaw,
          pipe.MapCameraPitch,
          {pipe.MapCameraPos.x, pipe.MapCameraPos.y, pipe.MapCameraPos.z}};
}

void Building_PutView(TMapPipe& pipe, const TBuildingView& view) {
  pipe.MapCameraDistance = view.Distance;
  pipe.MapCameraYaw = view.Turn;
  pipe.MapCameraPitch = view.Tilt;
  pipe.MapCameraPos = {view.LookAt[0], view.LookAt[1], view.LookAt[2]};
  // Set after the new values are in place; this mark is what tells the map pipe that its camera
  // has moved.
  pipe.MapCameraChanged = 1;
}

TBuildingView Building_CameraMix(const TBuildingView& a, const TBuildingView& b, float f) {
  if (f < 0) return a;
  if (f > 1) return b;
  auto mix = [f](float x, float y) { return x + f * (y - x); };
  TBuildingView view;
  view.Distance = mix(a.Distance, b.Distance);
  view.Turn = mix(a.Turn, b.Turn);
  view.Tilt = mix(a.Tilt, b.Tilt);
  for (size_t i = 0; i < 3; ++i) view.LookAt[i] = mix(a.LookAt[i], b.LookAt[i]);
  return view;
}

TBuildingTabs Building_TabsFor(const TUnitContext& context, int32_t building, bool encounters) {
  TBuildingTabs tabs{};
  const TMapBuilding* record = Economy_ScenarioBuilding(context.Campaign, building);
  const TGameBuilding* state = Economy_BuildingState(context.Campaign.State, building);
  // Without the scenario record or the campaign state every tab stays closed, even encounters.
  if (!record || !state) return tabs;
  tabs[FolderEncounters] = encounters;
  // Four conditions must hold together: the building has the service, hiring is open, something is
  // on offer, and the player's army has at least one slot to hire.
  tabs[FolderHire] = record->Services[2] && state->HiringOpen &&
                     Building_CountOfferedSlots(context.Campaign, building, false) > 0 &&
                     Building_CountHireSlots(context, building, HeroArmy) > 0;
  tabs[FolderMarket] = record->Services[3] && state->TradeOpen;
  // Flags for nothing to heal and for income due later open the tab too, since
  // Building_FillActions shows a row without a button for them.
  tabs[FolderActions] =
      (Building_ServiceFlags(context, building, HeroArmy) &
       (ServiceHealing | ServiceNothingToHeal | ServiceIncomeDue | ServiceIncomeLater | ServiceTreasury)) !=
      0;
  // The garrison is an army of its own, found through the building's index; its tab needs that
  // army to exist and be alive, besides the ownership and service tests.
  const int32_t garrison = Target_Index(context.Campaign.State, building);
  const TGameArmy* army = context.Army(garrison);
  tabs[FolderGarrison] = state->OwnerArmy == HeroArmy && record->Services[1] && !record->Services[4] &&
                         !record->Services[7] && army && army->Alive;
  return tabs;
}

// Only the castle and church group has the garrison in its order. For other kinds an enabled
// garrison tab can be chosen but never opens first, and the result is FolderNone if nothing else
// is enabled.
int32_t Building_FirstFolder(uint8_t kind, const TBuildingTabs& tabs, bool hireOffered) {
  if (tabs[FolderEncounters]) return FolderEncounters;
  using K = TBuildingKind;
  std::vector<int32_t> order;
  switch (K(kind)) {
    case K::Castle:
    case K::Fort:
    case K::Monastery:
    case K::Church:
    case K::Chapel:
      order = {FolderHire, FolderActions, FolderMarket, FolderGarrison};
      break;
    case K::Village:
    case K::Farm:
    case K::Tavern:
    case K::House:
      order = {FolderActions, FolderMarket};
      // Gives actions, hire, market. When hireOffered is false the hire folder is passed over here
      // even if its tab is enabled.
      if (hireOffered) order.insert(order.begin() + 1, FolderHire);
      break;
    case K::Port:
    case K::Ruin:
    case K::Cementry:
    case K::Altar:
    case K::Camp:
      order = {FolderActions, FolderHire, FolderMarket};
      break;
    case K::Town:
    case K::Market:
      order = {FolderMarket, FolderHire, FolderActions};
      break;
    default:
      break;
  }
  for (const int32_t folder : order)
    if (tabs[size_t(folder)]) return folder;
  return FolderNone;
}

// Five entries are 800 pixels high, 320 more than the view, so position 0.5 scrolls by 160. Two
// entries fit, the product is negative or zero, and the result is held at 0.
int32_t Encounter_ScrolledAmount(int32_t entries, double position) {
  return std::max(0, int32_t(std::lrint((entries * EncounterHeight - EncounterView) * position)));
}

// Only the text inside the preamble is returned; what stands before or after it is dropped. With
// "=Old Man" in the opening tag and "Hello" behind it, Speaker is "old man" and Text is "Hello".
TPreamble Encounter_Preamble(std::u16string_view text) {
  TPreamble out;
  const size_t open = text.find(u"<preamb");
  if (open == std::u16string_view::npos) return out;
  // Seven is the length of the opening marker, which stops before the tag's closing bracket so
  // that the speaker can follow. If the end marker is absent, everything up to the end of the text
  // counts as inside.
  const size_t tagStart = open + 7;
  const size_t close = text.find(u"</preamb>", tagStart);
  std::u16string_view inside =
      text.substr(tagStart, close == std::u16string_view::npos ? text.npos : close - tagStart);
  const size_t end = inside.find(u'>');
  // An opening tag that is never closed names no speaker, and all that follows the marker becomes
  // the text.
  if (end == std::u16string_view::npos) {
    out.Text = std::u16string(inside);
    return out;
  }
  // A name needs at least one character after the "=".
  if (end >= 2) {
    std::u16string_view tag = inside.substr(0, end);
    if (!tag.empty() && tag.front() == u'=') tag.remove_prefix(1);
    // Non-ASCII characters become underscores, so the name stays one byte per character and
    // tolower gets only values it accepts.
    for (const char16_t c : tag) out.Speaker += char(c < 128 ? std::tolower(int(c)) : '_');
  }
  out.Text = std::u16string(inside.substr(end + 1));
  return out;
}

std::string Encounter_SpeakerPicture(const std::string& speaker,
                                     const std::function<bool(const std::string&)>& exists) {
  const std::string fallback = "Building\\Beer";
  if (speaker.empty()) return fallback;
  // Scenario text names the file: nothing in it may leave the folder.
  if (speaker.find_first_of("\\/:") != std::string::npos || speaker.find("..") != std::string::npos)
    return fallback;
  const std::string path = "Building\\" + speaker;
  // The test for an empty function comes first because calling an empty std::function throws. The
  // fallback path is returned without asking whether it exists.
  return exists && exists(path) ? path : fallback;
}

// Searches for lower-case "beer", relying on Encounter_Preamble having lowered the name. A named
// speaker whose picture is missing still gets "sEvent", since the picture plays no part here.
std::string_view Encounter_Caption(const std::string& speaker) {
  return !speaker.empty() && speaker.find("beer") == std::string::npos ? "sEvent" : "sListen";
}

// Each input gives exactly one entry, in input order, so the first army stands at index
// events.size().
std::vector<TEncounter> Encounter_List(const TCampaign& campaign, const std::vector<int32_t>& events,
                                       const std::vector<std::pair<int32_t, int32_t>>& armies,
                                       const std::function<std::u16string(std::string_view)>& text,
                                       const std::function<bool(const std::string&)>& exists) {
  const TMapState& map = campaign.Map;
  std::vector<TEncounter> out;
  for (const int32_t e : events) {
    TEncounter& entry = out.emplace_back();
    entry.Event = e;
    // Index 0 and indices past the table have no text, yet the entry is kept with its event
    // number, the default picture and an empty title.
    if (e <= 0 || size_t(e) >= map.StoryEventTexts.size()) {
      entry.Picture = Encounter_SpeakerPicture({}, exists);
      entry.Caption = "sListen";
      continue;
    }
    const TStoryEventText& texts = map.StoryEventTexts[size_t(e)];
    entry.Title = Text_CutAtHash(texts.Title);
    const TPreamble preamble = Encounter_Preamble(texts.Text);
    entry.Text = preamble.Text;
    entry.Picture = Encounter_SpeakerPicture(preamble.Speaker, exists);
    entry.Caption = Encounter_Caption(preamble.Speaker);
  }
  for (const auto& [army, event] : armies) {
    TEncounter& entry = out.emplace_back();
    entry.Event = event, entry.Army = army;
    const TTextInfo* texts =
        army >= 0 && size_t(army) < map.ArmyTexts.size() ? &map.ArmyTexts[size_t(army)] : nullptr;
    if (texts) entry.Title = Text_CutAtHash(Narrow_ToWide(texts->Name));
    // The unit in place 1 of the army lends its portrait. Without a valid type there, the entry
    // falls back to the default picture and "sListen".
    const TUnit* leader = army >= 0 && size_t(army) < campaign.State.ArmyUnitsTable.size()
                              ? &campaign.State.ArmyUnitsTable[size_t(army)].Place(1)
                              : nullptr;
    entry.PortraitType = leader && leader->TypeIndex > 0 ? leader->TypeIndex : 0;
    entry.Caption = entry.PortraitType > 0 ? "sTalk" : "sListen";
    if (entry.PortraitType == 0) entry.Picture = Encounter_SpeakerPicture({}, exists);
    // An army with a second name is greeted by it; otherwise the caption from Army_Caption goes
    // into a different sentence.
    if (texts && !texts->SecondName.empty())
      entry.Text = Text_ReplaceNoCase(text("sTalkWith"), u"<MetArmy>", Narrow_ToWide(texts->SecondName));
    else
      entry.Text = Text_ReplaceNoCase(text("sTalkWithLeader"), u"<MetArmy>",
                                      Narrow_ToWide(Army_Caption(campaign, army, langEng)));
  }
  return out;
}

// Rows start hidden and only those whose service flag is set are filled: 0 and 1 healing, 2
// income, 3 treasury. Without the player's army or the building's state, all stay hidden and
// Records is empty.
TBuildingActions Building_FillActions(const TUnitContext& context, int32_t building, int32_t selected) {
  TBuildingActions out;
  for (int32_t n = 0; n < 7; ++n) out.Rows[size_t(n)].Tag = n + 1;
  const TGameArmy* army = context.Army(HeroArmy);
  const TGameBuilding* state = Economy_BuildingState(context.Campaign.State, building);
  if (!army || !state) return out;
  const uint16_t flags = Building_ServiceFlags(context, building, HeroArmy);
  // Returns the index of the new record, which Row stores as the Tag, so records must not be
  // reordered or removed afterwards.
  auto add = [&out](const TBuildingAction& action) {
    out.Records.push_back(action);
    return int32_t(out.Records.size()) - 1;
  };
  if (flags & ServiceHealing) {
    int32_t sum = 0;
    for (int32_t place = 1; place <= RosterPlaces; ++place)
      if (context.Place(HeroArmy, place)) sum += Unit_CalkHealingCost(context, HeroArmy, place, 0);
    TActionRow& all = out.Rows[0];
    if (sum > 0) {
      // The cost is shown negative because the player pays it. With a sum of 120 and 100 gold the
      // row shows "-120", cannot be clicked and carries the "BA_NoMoney" warning.
      all = Row(0, army->Gold >= sum, add({0, sum, ActionHealAll}), Decimal(-sum),
                {"BA_Treatment", "BA_Treatment_All"});
      if (!all.Clickable) all.Warning = "BA_NoMoney";
    } else {
      // Sets only the warning; the row keeps its hidden state and has no record.
      all.Warning = "BA_NoTreatment";
    }
    const int32_t price = selected > 0 && context.Place(HeroArmy, selected)
                              ? Unit_CalkHealingCost(context, HeroArmy, selected, 0)
                              : 0;
    // A selected unit that costs nothing to heal, or no selection at all, leaves the second row
    // hidden.
    if (price >= 1) {
      TActionRow& one = out.Rows[1];
      one = Row(0, army->Gold >= price, add({selected, price, ActionHealOne}), Decimal(-price),
                {"BA_Treatment", "BA_Treatment_One"});
      if (!one.Clickable) one.Warning = "BA_NoMoney";
    }
  }
  if (flags & ServiceNothingToHeal)
    out.Rows[0] = Row(2, false, 0, u"0", {"BA_Treatment", "BA_Treatment_All"});
  if (flags & ServiceIncomeDue) {
    const int64_t v = context.UnitRules().BV(TBonusType::tFeudal);
    const TMapBuilding* record = Economy_ScenarioBuilding(context.Campaign, building);
    const int32_t amount = record ? int32_t(record->GoldIncome * v) : 0;
    // The displayed sum is the calculated income times v plus the treasury, whereas the record's
    // Amount holds just the building's GoldIncome times v. With v = 2, income 150 and treasury 30,
    // the row shows 330.
    const int64_t cost =
        int64_t(Building_CalkIncome(context.Campaign, HeroArmy, building)) * v + state->Treasury;
    out.Rows[2] = Row(0, true, add({building, amount, ActionServage}), Decimal(cost),
                      {"BA_Servage", "BA_Collect_Servage"});
  }
  // State 2 keeps the row visible without a button; its Tag of 0 refers to no record.
  if (flags & ServiceIncomeLater)
    out.Rows[2] = Row(2, false, 0, u"0", {"BA_Servage", "BA_Impossible_Collect_Servage"});
  if (flags & ServiceTreasury)
    out.Rows[3] = Row(0, true, add({building, state->Treasury, ActionCoffers}), Decimal(state->Treasury),
                      {"BA_Coffers", "BA_Take_Coffers"});
  return out;
}

// Amount is not read here: it serves the display, and the called functions get only the army and
// the place or building. The result tells that the kind was known, not that anything was healed or
// collected.
bool Action_Run(const TUnitContext& context, int32_t building, const TBuildingAction& action) {
  switch (action.Kind) {
    case ActionHealOne:
      // The last argument is 3 here, where Building_FillActions passes 0 to the same function to
      // ask the price.
      Unit_CalkHealingCost(context, HeroArmy, action.Target, 3);
      return true;
    case ActionHealAll:
      // Heals place by place in roster order and skips empty places, the same walk that added up
      // the price of the row.
      for (int32_t place = 1; place <= RosterPlaces; ++place)
        if (context.Place(HeroArmy, place)) Unit_CalkHealingCost(context, HeroArmy, place, 3);
      return true;
    case ActionServage:
      Building_CollectIncome(context, HeroArmy, building);
      return true;
    case ActionCoffers:
      Building_CollectTreasury(context.Campaign, HeroArmy, building);
      return true;
    default:
      return false;
  }
}
