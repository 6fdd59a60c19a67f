// The building window's choices without a window: place pictures by kind and day part, the
// camera's flight, the first folder, encounter scrolling and speakers, the action rows.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "campaign/EconomySupport.h"
#include "campaign/Prices.h"
#include "game/Town/BuildingRules.h"
#include "gamedata/Global/RulesNames.h"
#include "landscape/Render/MapPipe.h"
#include "tests/campaign/UnitRulesTestSupport.h"

namespace {

// Game time counts 10000 units to the minute, so a day is 1440 * Minute and whole minutes come
// from dividing by this.
constexpr int64_t Minute = 10000;

// Both ends of the day are inclusive: 406 is its first minute and 1209 its last. The cases sit on
// each side of both edges, plus midnight and noon.
TEST(BuildingScene, DayRunsFromMinute406To1209) {
  const struct {
    int32_t minute;
    bool day;
  } cases[] = {{405, false}, {406, true}, {1209, true}, {1210, false}, {0, false}, {720, true}};
  for (const auto& c : cases) {
    // Whole days before do not matter.
    EXPECT_EQ(Building_IsDay(c.minute * Minute), c.day) << c.minute;
    // Three whole days are added, then 9999 units, the last instant of the same minute. The minute
    // must therefore be rounded down: rounding up would turn 405 into 406 and make night into day.
    EXPECT_EQ(Building_IsDay((3 * 1440 + c.minute) * Minute + 9999), c.day) << c.minute;
  }
}

TEST(BuildingScene, PictureAndAmbienceByKindModelAndDayPart) {
  using K = TBuildingKind;
  // Kind alone does not settle the picture. A Farm shows the forge with model 6 but a house with
  // model 2, and categories 21 and 27 give the ruined village whatever the kind. DayPart is 2 with
  // a night picture, 1 by day where the place has a day and night pair, and 0 where one picture
  // serves both or none is set.
  const struct {
    K kind;
    int32_t model, category;
    bool day;
    std::string picture;
    int32_t ambience, dayPart;
  } cases[] = {
      {K::Town, 0, 1, false, "town_night", 6, 2},
      {K::Town, 0, 1, true, "town", 6, 1},
      {K::Church, 0, 8, false, "church", 1, 0},  // no night picture, ambience always
      {K::Farm, 6, 14, true, "Forge", 10, 0},
      {K::Farm, 2, 14, false, "house_night", 12, 2},
      {K::Tavern, 0, 13, false, "inn", 5, 0},
      {K::Fort, 0, 5, true, "tower", 0, 1},
      {K::House, 0, 24, true, "house", 12, 1},           // an abandoned house keeps its kind
      {K::Village, 0, 21, true, "village_ruins", 8, 0},  // an abandoned village never does
      {K::Castle, 0, 27, false, "village_ruins", 8, 0},  // nor a ruined one, whatever its kind
      {K::Bridge, 0, 31, true, "", -1, 0},               // keeps the previous picture
  };
  for (const auto& c : cases) {
    // Zeroed first, so the three fields set below are all that tells one case from another.
    TMapBuilding record{};
    record.BuildingType = uint8_t(c.kind);
    record.Model = c.model;
    record.Category = c.category;
    const TBuildingScene scene = Building_ChooseScene(record, c.day);
    SCOPED_TRACE(c.picture);
    // The scene holds only a picture choice. The name is built from it in a second step, which
    // needs the day flag again to pick the night variant.
    EXPECT_EQ(Building_PictureName(scene.Picture, c.day), c.picture);
    EXPECT_EQ(scene.Ambience, c.ambience);
    EXPECT_EQ(scene.DayPart, c.dayPart);
  }
}

// Going from turn 3 to -0.2 directly would sweep 3.2, more than half a circle. So
// Building_FlightTarget also rewrites the start it is given, to 3 - 2 pi = -3.283, the same
// direction, which leaves a sweep of about 3.083. Code that mixes the two views must use the
// rewritten start, or the camera goes the long way.
TEST(BuildingFlight, TheCameraTakesTheShortWayRound) {
  const float pi = std::numbers::pi_v<float>;
  TBuildingView current{100, 3, 1, {10, 2, 30}};
  const TBuildingView to = Building_FlightTarget(current, 0.2f, {40, 7, 60});
  EXPECT_NEAR(current.Turn, 3 - 2 * pi, 1e-5);
  EXPECT_FLOAT_EQ(to.Turn, -0.2f);
  EXPECT_FLOAT_EQ(to.Distance, 34);
  EXPECT_FLOAT_EQ(to.Tilt, 0.4f);
  EXPECT_EQ(to.LookAt, (std::array<float, 3>{40, 12, 60}));  // 5 above the building
  const TBuildingView half = Building_CameraMix(current, to, 0.5f);
  // Halfway is the plain average of each field: distance (100 + 34) / 2 = 67 and look-at z (30 +
  // 60) / 2 = 45.
  EXPECT_NEAR(half.Turn, (3 - 2 * pi - 0.2f) / 2, 1e-5);
  EXPECT_FLOAT_EQ(half.Distance, 67);
  EXPECT_FLOAT_EQ(half.LookAt[2], 45);
  // The mixing factor is clamped to 0..1, so a late or early frame stays on an end view instead of
  // overshooting it.
  EXPECT_FLOAT_EQ(Building_CameraMix(current, to, 1.5f).Turn, to.Turn);
  EXPECT_FLOAT_EQ(Building_CameraMix(current, to, -1).Turn, current.Turn);
  // Whole turns come off first, both ways.
  EXPECT_NEAR(Building_WrapTurn(7), 7 - 2 * pi, 1e-5);
  EXPECT_NEAR(Building_WrapTurn(-7), -7 + 2 * pi, 1e-5);
}

// The flight ends before the building as the map's camera draws it: with the last view on the map
// pipe, the building stands in the middle of the picture, a little below the point looked at. A
// look-at point in another convention than the pipe's flew the camera off the map, and the town's
// pop-ups showed an empty sky behind them.
TEST(BuildingFlight, TheFlightEndsWithTheBuildingInTheMiddleOfTheView) {
  for (const float angle : {0.0f, 0.7f, -2.5f}) {
    SCOPED_TRACE(angle);
    TBuildingView current{100, 0, 0.5236f, {300, 10, 200}};
    const std::array<float, 3> building{412, 18, 377};
    const TBuildingView to = Building_FlightTarget(current, angle, building);
    TMapPipe pipe;
    pipe.ViewWidth = 400, pipe.ViewHeight = 300;
    // The view has to be on the pipe before MapPipe_UpdateCamera, which works out the matrices
    // read below. Reading the view back must return the same look-at point.
    Building_PutView(pipe, to);
    EXPECT_EQ(Building_ViewOf(pipe).LookAt, to.LookAt);
    MapPipe_UpdateCamera(pipe);
    const TMatrix4 viewProjection =
        Matrix_Multiply(Matrix_Multiply(pipe.MapCameraMatrix, pipe.MapViewMatrix), pipe.MapProjMatrix);
    // This projects the building's own position, not the look-at point 5 above it, which is why it
    // lands below the centre.
    const TVec4 foot = Vec4_Transform({building[0], building[1], building[2], 1}, viewProjection);
    // Checked before the divisions by w: a point behind the eye would have its signs flipped and
    // could pass the later checks by accident.
    ASSERT_GT(foot.w, 0);  // in front of the eye
    EXPECT_NEAR(foot.x / foot.w, 0, 1e-3);
    EXPECT_LT(foot.y / foot.w, 0);
    // With the check above, y lies between the centre and the lower edge of the picture. The depth
    // checks that follow keep the point between the near and far planes, 0 to 1.
    EXPECT_GT(foot.y / foot.w, -1);
    EXPECT_GT(foot.z / foot.w, 0);
    EXPECT_LT(foot.z / foot.w, 1);
  }
}

TEST(BuildingFolders, TheFirstFolderFollowsTheKindsOrder) {
  using K = TBuildingKind;
  // Builds a tab set with only the listed folders on; all others start off.
  auto tabs = [](std::initializer_list<int32_t> on) {
    TBuildingTabs t{};
    for (const int32_t f : on) t[size_t(f)] = true;
    return t;
  };
  // Each kind has its own order of preference. A Town puts encounters before the market, a Castle
  // the market before the garrison. A Village opens on hire only while hiring is offered and
  // otherwise on the market, and a Mine opens on nothing even with tabs available.
  const struct {
    K kind;
    TBuildingTabs tabs;
    bool hireOffered;
    int32_t folder;
  } cases[] = {
      {K::Town, tabs({FolderHire, FolderMarket, FolderActions}), true, FolderMarket},
      {K::Town, tabs({FolderEncounters, FolderMarket}), true, FolderEncounters},
      {K::Castle, tabs({FolderMarket, FolderGarrison}), true, FolderMarket},
      {K::Castle, tabs({FolderGarrison}), true, FolderGarrison},
      {K::Village, tabs({FolderHire, FolderMarket}), true, FolderHire},
      {K::Village, tabs({FolderHire, FolderMarket}), false, FolderMarket},
      {K::Ruin, tabs({FolderHire, FolderActions}), true, FolderActions},
      {K::Mine, tabs({FolderHire, FolderMarket, FolderActions}), true, FolderNone},
      {K::Market, tabs({}), true, FolderNone},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Building_FirstFolder(uint8_t(c.kind), c.tabs, c.hireOffered), c.folder)
        << BuildingKindNames[size_t(c.kind)];
}

// The position is a fraction of the scrollable range, so 0.5 gives half of 320. Three entries or
// none leave nothing to scroll and must give 0, not a negative amount.
TEST(BuildingEncounters, FiveEntriesScrollThreeHundredTwentyPixels) {
  EXPECT_EQ(Encounter_ScrolledAmount(5, 1.0), 320);
  EXPECT_EQ(Encounter_ScrolledAmount(5, 0.5), 160);
  for (const double position : {0.0, 0.5, 1.0}) EXPECT_EQ(Encounter_ScrolledAmount(3, position), 0);
  EXPECT_EQ(Encounter_ScrolledAmount(0, 1.0), 0);
}

// The speaker is the tag's value in lower case, and the text ends at the closing tag, so the title
// before it and the rest after it are dropped. A missing tag gives empty text.
TEST(BuildingEncounters, SpeakersNameAPictureInsideTheFolderOnly) {
  TPreamble named = Encounter_Preamble(u"<title>x</title><preamb=Old Tom>Sit down.</preamb> rest");
  EXPECT_EQ(named.Speaker, "old tom");
  EXPECT_EQ(named.Text, u"Sit down.");
  TPreamble nobody = Encounter_Preamble(u"<preamb>Listen.</preamb>");
  EXPECT_EQ(nobody.Speaker, "");
  EXPECT_EQ(nobody.Text, u"Listen.");
  EXPECT_EQ(Encounter_Preamble(u"no preamble").Text, u"");

  // Every picture but one is reported as present, so the names with separators, a colon or ".."
  // fall back to Beer because of the name itself and not because a file is absent.
  const auto exists = [](const std::string& path) { return path != "Building\\missing"; };
  const struct {
    std::string speaker, picture, caption;
  } cases[] = {
      {"old tom", "Building\\old tom", "sEvent"},
      {"", "Building\\Beer", "sListen"},
      {"missing", "Building\\Beer", "sEvent"},
      {"beerhall", "Building\\beerhall", "sListen"},
      {"..\\..\\options", "Building\\Beer", "sEvent"},
      {"a/b", "Building\\Beer", "sEvent"},
      {"..", "Building\\Beer", "sEvent"},
      {"c:x", "Building\\Beer", "sEvent"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Encounter_SpeakerPicture(c.speaker, exists), c.picture) << c.speaker;
    // The caption depends on the speaker's name alone: "missing" shows the Beer picture yet keeps
    // sEvent, while an empty name and "beerhall" give sListen.
    EXPECT_EQ(Encounter_Caption(c.speaker), c.caption) << c.speaker;
  }
}

// Puts the hero's army, two soldiers of one type, inside building 1, which it owns and which
// offers healing. The accessors return references into the game's tables, so a test's writes are
// what the action functions see.
class BuildingActionsTest : public ::testing::Test, protected TUnitCampaignFixture {
 protected:
  void SetUp() override {
    Game.MakeArmies(1, 1);
    TMapBuilding& record = Game.Map.MapBuildings[1];
    record = TMapBuilding{};
    record.Services[0] = 1;  // fortified
    record.Healing = 5;
    Shop().HealingOffered = 1;
    Game.Rules.PeasantHealing = Game.Rules.RecruitHealing = Game.Rules.NobleHealing = 10;
    Game.Rules.HealingCostPercent = 100;
    Game.Rules.MinHealingCost = 1;
    Shop().OwnerArmy = HeroArmy;
    Army().Building = 1;
    Soldier = AddType(20);
    // The two enlisted soldiers take places 1 and 2; the tests address them by these numbers.
    Enlist(HeroArmy, Soldier);
    Enlist(HeroArmy, Soldier);
  }
  TGameArmy& Army() { return Game.State.ArmyTable[HeroArmy]; }
  TGameBuilding& Shop() { return Game.State.BuildingStateTable[1]; }
  TUnit& Unit(int32_t place) { return Game.State.ArmyUnitsTable[HeroArmy].Place(place); }
  int32_t Soldier = 0;
};

TEST_F(BuildingActionsTest, HealingRowsPriceTheWoundedAndPayOnlyWhatTheGoldCovers) {
  // Nobody wounded: the row shows, greyed, at no cost.
  TBuildingActions actions = Building_FillActions(Context, 1, 1);
  EXPECT_TRUE(actions.Records.empty());
  // With nothing to do, the row has state 2 and no record behind it, so its Tag must not be used
  // as an index.
  EXPECT_EQ(actions.Rows[0].State, 2);
  EXPECT_EQ(actions.Rows[0].Cost, u"0");

  Unit(1).Health = 5;
  Unit(2).Health = 10;
  const int32_t one = Unit_CalkHealingCost(Context, HeroArmy, 1, 0);
  const int32_t two = Unit_CalkHealingCost(Context, HeroArmy, 2, 0);
  ASSERT_GT(one, 0);
  ASSERT_GT(two, 0);
  // One coin short of healing both, yet enough for either alone: the row for all is refused while
  // the single row stays clickable.
  Army().Gold = one + two - 1;
  actions = Building_FillActions(Context, 1, 1);
  ASSERT_EQ(actions.Records.size(), 2u);
  const TActionRow& all = actions.Rows[0];
  EXPECT_EQ(all.State, 0);
  EXPECT_FALSE(all.Clickable);
  EXPECT_EQ(all.Warning, "BA_NoMoney");
  // A row's Tag is the index of its record in Records, and the record carries what Action_Run
  // needs.
  EXPECT_EQ(actions.Records[size_t(all.Tag)].Amount, one + two);
  const TActionRow& single = actions.Rows[1];
  EXPECT_TRUE(single.Clickable);
  EXPECT_EQ(actions.Records[size_t(single.Tag)].Kind, ActionHealOne);
  EXPECT_EQ(actions.Records[size_t(single.Tag)].Target, 1);

  // Healing everybody with too little gold heals only whom the gold covers, never below 0.
  EXPECT_TRUE(Action_Run(Context, 1, actions.Records[size_t(all.Tag)]));
  EXPECT_EQ(Unit(1).Health, Unit(1).CurrentStats.Hits);
  // Unit 1 is healed first, leaving one + two - 1 - one = two - 1. That is one coin short for unit
  // 2, who keeps health 10. Action_Run works through the units itself and does not depend on the
  // row being clickable.
  EXPECT_EQ(Army().Gold, two - 1);
  EXPECT_EQ(Unit(2).Health, 10);
  Army().Gold = two;
  // Gold equal to the price is enough and leaves exactly 0.
  EXPECT_TRUE(Action_Run(Context, 1, {2, two, ActionHealOne}));
  EXPECT_EQ(Army().Gold, 0);
  EXPECT_EQ(Unit(2).Health, Unit(2).CurrentStats.Hits);
  // A record with a kind that Action_Run does not carry out is answered with false.
  EXPECT_FALSE(Action_Run(Context, 1, {1, 0, 5}));
}

TEST_F(BuildingActionsTest, TheCoffersGiveTheirGoldOnce) {
  Game.Map.ScenarioHeader.ManualIncome = 1;
  Shop().Treasury = 250;
  Army().Gold = 7;
  TBuildingActions actions = Building_FillActions(Context, 1, 0);
  // The coffers keep a fixed place, row 3, whose state tells whether there is gold to take.
  const TActionRow& coffers = actions.Rows[3];
  ASSERT_EQ(coffers.State, 0);
  EXPECT_EQ(coffers.Cost, u"250");
  EXPECT_EQ(coffers.Keys, (std::vector<std::string>{"BA_Coffers", "BA_Take_Coffers"}));
  EXPECT_TRUE(Action_Run(Context, 1, actions.Records[size_t(coffers.Tag)]));
  // The treasury is added to the army's purse, 7 + 250 = 257, and emptied in the same action.
  EXPECT_EQ(Army().Gold, 257);
  EXPECT_EQ(Shop().Treasury, 0);
  // Rows are worked out afresh from the game state, so the emptied treasury turns the row from
  // state 0 to 1.
  EXPECT_EQ(Building_FillActions(Context, 1, 0).Rows[3].State, 1);
}

}  // namespace
