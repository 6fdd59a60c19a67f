// The battle step's grouping of a turn's steps, their timing on the effects manager, and the
// sounds and floating texts of played steps.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/HitsSupport.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Battle/BattleScene.h"
#include "game/Battle/BattleStep.h"
#include "game/Battle/EffectsManager.h"
#include "game/Battle/StepSounds.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Shell/SoundTables.h"

namespace {

// Checks how a turn's flat list of steps becomes one action per personage, and how playing those
// actions queues animations, sounds and floating texts. ComplexAction_Build groups the list,
// ComplexAction_Play gives the steps their start times and adds tasks to BattleEffects, and the
// tests read those tasks back. The effects queue, battle record, hooks and sound tables are
// globals, so the fixtures reset what they use around a test. The text and ambience tests at the
// end work without a fixture.
TBattleStep Step(int32_t side, int32_t unit, uint8_t kind, int32_t group, uint8_t second = 0) {
  TBattleStep s;
  s.Side = side;
  s.Unit = unit;
  s.Kind = kind;
  s.Group = group;
  s.Value = second;
  return s;
}

std::vector<uint8_t> Kinds(const TComplexAction& a) {
  std::vector<uint8_t> kinds;
  for (const TBattleStep& s : a.Steps) kinds.push_back(s.Kind);
  return kinds;
}

TEST(ComplexActionBuild, GroupsByPersonageCutsAtDeathSplitsSecondKindsAndLeadsFirst) {
  // The fifth argument lands in Value and names a second kind, so this one step stands for both a
  // defence and a fight back.
  TBattleStep hit = Step(1, 2, mDefense, 3, mFightBack);
  hit.Change.HealthDelta = -7;
  const TActionList list = {Step(1, 1, mMove, 2), Step(1, 1, mFight, 3),   hit,
                            Step(2, 4, mDie, -3), Step(2, 4, mDefense, 4), Step(1, 1, mMove, 5)};
  const TComplexActionList groups = ComplexAction_Build(list);
  ASSERT_EQ(groups.size(), 3u);
  // The lead group (a negative group number) was swapped to the front.
  EXPECT_EQ(groups[0].Side, 2);
  // Personages first appear in the order unit 1, unit 2, unit 4. The lead group trades places with
  // the first one, so unit 1 lands at index 2 and unit 2 stays at 1.
  EXPECT_EQ(groups[0].Unit, 4);
  EXPECT_EQ(Kinds(groups[0]), std::vector<uint8_t>{mDie});  // cut after the death
  // The minus sign only marks the lead: -3 is stored as plain 3.
  EXPECT_EQ(groups[0].Steps[0].Group, 3);
  EXPECT_EQ(groups[2].Unit, 1);
  // Unit 1's last step comes after other personages' steps in the list, yet joins the same group
  // in list order.
  EXPECT_EQ(Kinds(groups[2]), (std::vector<uint8_t>{mMove, mFight, mMove}));
  // A step of two kinds: the second kind first, marked as followed, then the step itself
  // without its change, one group later.
  ASSERT_EQ(groups[1].Steps.size(), 2u);
  EXPECT_EQ(groups[1].Steps[0].Kind, mFightBack);
  EXPECT_EQ(groups[1].Steps[0].ScreenMark, 1);
  EXPECT_EQ(groups[1].Steps[0].Change.HealthDelta, -7);
  EXPECT_EQ(groups[1].Steps[1].Kind, mDefense);
  EXPECT_EQ(groups[1].Steps[1].Group, 4);
  // The change travels with the step played first; kept on both, the loss of 7 would count twice.
  EXPECT_EQ(groups[1].Steps[1].Change.HealthDelta, 0);
  // The second kind is used up by the split, so the new step carries none of its own.
  EXPECT_EQ(groups[1].Steps[0].Value, 0);
}

// Fixture for playing steps against empty queues and blank models. What it resets is global and
// outlives a test, so leftovers would otherwise show up in the next test's task counts and start
// times.
class StepPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    BattleEffects.Clear();
    BattleModel().Record = TBattleState{};
    HeroModels.assign(2, TPersRenderAnimationData{});
    EnemyModels.assign(2, TPersRenderAnimationData{});
    GroupStartTimes.fill(0);
    // With music off no footstep sounds are queued, which keeps the task list to animations and
    // texts.
    MusicEnabled = false;
  }
  void TearDown() override {
    BattleEffects.Clear();
    HeroModels.clear();
    EnemyModels.clear();
    MusicEnabled = false;
  }
  // The pointers lead into BattleEffects.Tasks, so use them before tasks are added or cleared.
  static std::vector<const TEffectTask*> Animations() {
    std::vector<const TEffectTask*> out;
    for (const TEffectTask& t : BattleEffects.Tasks)
      if (t.Type == etAnimatePersonage) out.push_back(&t);
    return out;
  }
};

TEST_F(StepPlay, EqualGroupsStartTogetherAndMovesTake933Ms) {
  TComplexActionList groups = ComplexAction_Build(
      {Step(1, 1, mMove, 1), Step(1, 1, mMoveTo, 2), Step(2, 1, mMove, 2), Step(2, 2, mPotion, 0)});
  // Every action is given the same base time of 5000. The later start of group 2 is worked out
  // while the first action plays: 5000 + 933 = 5933.
  for (TComplexAction& a : groups) ComplexAction_Play(a, 5000);
  const auto anims = Animations();
  ASSERT_EQ(anims.size(), 4u);
  EXPECT_EQ(anims[0]->Start, 5000);
  EXPECT_EQ(anims[0]->Animation, "walk");
  EXPECT_EQ(anims[0]->ByteA, 0);     // a move's animation does not restart
  EXPECT_EQ(anims[1]->Start, 5933);  // after the first move
  EXPECT_EQ(anims[1]->ByteA, 1);
  // This personage has no earlier step of its own; the wait comes purely from sharing the group
  // number.
  EXPECT_EQ(anims[2]->Start, 5933);  // group 2 of another personage starts with it
  EXPECT_EQ(anims[3]->Animation, "drink");
  EXPECT_EQ(groups[0].Steps[0].Duration, 933);
  EXPECT_EQ(groups[0].Steps[1].Start, 5933);
  // The moves are on the timeline; the potion's animation has no length, so it is not.
  EXPECT_EQ(BattleModel().Record.TimelineCount, 3);
}

TEST_F(StepPlay, AnimationNamesByKind) {
  TPersRenderAnimationData model;
  // The death animation is named by the model, not by the step's kind, so it comes back unchanged
  // although the far flag is false.
  model.DeathName = "death_far";
  EXPECT_EQ(Step_AnimationName(1, 1, mFight, &model, false), "attack");
  EXPECT_EQ(Step_AnimationName(1, 1, mFight, &model, true), "attack_far");
  EXPECT_EQ(Step_AnimationName(1, 1, mDefense, &model, true), "wound_far");
  EXPECT_EQ(Step_AnimationName(1, 1, mDie, &model, false), "death_far");
  EXPECT_EQ(Step_AnimationName(1, 1, mQuake, &model, false), "attack02");
  EXPECT_EQ(Step_AnimationName(1, 1, mDieGhostHorse, &model, false), "runaway");
  EXPECT_EQ(Step_AnimationName(1, 1, mAction, &model, false), "idle01");
  EXPECT_EQ(Step_AnimationName(1, 1, mSkip, &model, false), "");
  // An action step asks this hook for its look: '^' turns the idle into a defence.
  BattleCalls.Unit_SpecialAction = [](int32_t, int32_t) { return '^'; };
  EXPECT_EQ(Step_AnimationName(1, 1, mAction, &model, false), "defend");
  BattleCalls.Unit_SpecialAction = nullptr;
}

// The screen reads the looks from the units: a bow shoots twice, a unit in a defensive stance
// defends; a sling shoots once, a meditating unit idles.
TEST_F(StepPlay, TheSceneGivesTheDoubleShotAndTheDefenceFromTheUnit) {
  // Installing the scene replaces the global hooks, so the old set is kept and put back at the
  // end. The checks between are EXPECTs, which do not leave the test early, so the restore is
  // reached.
  const TBattleScreenCalls saved = BattleCalls;
  BattleScene_Install();
  // Sides and units are numbered from 1 in steps but stored from 0: this is the unit asked for
  // below as side 1, unit 1.
  TUnit& unit = BattleModel().Record.Sides[0].Units[0];
  unit.TypeIndex = 1;
  unit.AttackClass = AttackRanged;
  struct TCase {
    TBonusType Weapon, Stance;
    const char *Shot, *Action;
  };
  for (const TCase& c : {TCase{TBonusType::bBow, TBonusType::pParry, "attack_double", "defend"},
                         TCase{TBonusType::bSling, TBonusType::pMeditation, "attack", "idle01"},
                         TCase{TBonusType::bArbalet, TBonusType::pCover, "attack", "defend"},
                         TCase{TBonusType::bBow, TBonusType::pDefense, "attack_double", "defend"},
                         TCase{TBonusType::bBow, TBonusType::NoBonus, "attack_double", "idle01"}}) {
    // One number tells both values of a failing case: the weapon in the thousands, the stance
    // below.
    SCOPED_TRACE(int(c.Weapon) * 1000 + int(c.Stance));
    // Place 2 of the bonuses is where the weapon is looked up.
    unit.CurrentBonus[2] = uint8_t(c.Weapon);
    unit.Stance = uint8_t(c.Stance);
    EXPECT_EQ(Step_AnimationName(1, 1, mShoot, nullptr, false), c.Shot);
    EXPECT_EQ(Step_AnimationName(1, 1, mAction, nullptr, false), c.Action);
  }
  // No unit there: the plain looks.
  EXPECT_EQ(Step_AnimationName(1, 9, mShoot, nullptr, false), "attack");
  BattleCalls = saved;
}

TEST_F(StepPlay, StepsWithoutAnimationStillGetTheirTextsButNoTimeline) {
  TBattleStep step = Step(1, 1, mSkip, 0);
  step.Change.HealthDelta = -5;
  TComplexAction action{1, 1, {step}};
  ComplexAction_Play(action, 100);
  EXPECT_EQ(BattleModel().Record.TimelineCount, 0);
  EXPECT_TRUE(Animations().empty());
  // One text line: shown at 700 ms, hidden and released 2 s later.
  const auto shows = std::count_if(BattleEffects.Tasks.begin(), BattleEffects.Tasks.end(),
                                   [](const TEffectTask& t) { return t.Type == etShow; });
  EXPECT_EQ(shows, 2);
  // The delay counts from the time passed to the play call: 100 + 700 = 800.
  EXPECT_EQ(BattleEffects.Tasks.front().Start, 800);
}

// Sounds: a unit's sounds over small tables made here.
class StepSoundTest : public StepPlay {
 protected:
  void SetUp() override {
    StepPlay::SetUp();
    // This must follow the base SetUp, which switches music off.
    MusicEnabled = true;
    ArenaIsSiege = false;
    SfxTable.assign(20, TSfxEntry{});
    TBattleArmy& side = BattleModel().Record.Sides[0];
    side.Units[0].TypeIndex = 1;
    side.Units[0].Health = 10;
    // The last three entries are all 5, so the expected foley is the same whichever of them is
    // picked.
    ArmourStepSounds[2] = {TArmourStepSound{{1, 2}, {3, 4}, {5, 5, 5}}};
    ArmourHitSounds[2] = {TArmourHitSound{6, 7}};
    // One row per bonus type, so a weapon's type can index the table directly.
    WeaponHitSounds.assign(BonusTypeCount, {});
  }
  void TearDown() override {
    SfxTable.clear();
    ArmourStepSounds[2].clear();
    ArmourHitSounds[2].clear();
    WeaponHitSounds.clear();
    StepPlay::TearDown();
  }
  // Pairs of sound entry and start time, in the order of the task list rather than of time.
  static std::vector<std::pair<int32_t, int32_t>> Sounds() {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const TEffectTask& t : BattleEffects.Tasks)
      if (t.Type == etSound) out.push_back({t.Entry, t.Start});
    return out;
  }
};

TEST_F(StepSoundTest, AOneCellMovePlaysStepTwoAndAFoleyOnce) {
  TBattleStep step = Step(1, 1, mMove, 0);
  step.Start = 1000;
  // Extra is the number of cells walked. One cell gives one step and one foley, both 467 ms after
  // the start, about half of a 933 ms move.
  step.Extra = 1;
  StepSound_Footsteps(step);
  EXPECT_EQ(Sounds(), (std::vector<std::pair<int32_t, int32_t>>{{2, 1467}, {5, 1467}}));
  BattleEffects.Clear();
  step.Extra = 2;
  StepSound_Footsteps(step);
  EXPECT_EQ(Sounds().size(), 5u);  // three steps, two foleys
  BattleEffects.Clear();
  MusicEnabled = false;
  StepSound_Footsteps(step);
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(StepSoundTest, AShieldedUnitsFallSoundsItsWeaponAndArmourLater) {
  TUnit& unit = BattleModel().Record.Sides[0].Units[0];
  unit.CurrentBonus[2] = uint8_t(TBonusType::bSword);
  WeaponHitSounds[size_t(TBonusType::bSword)] = {TWeaponHitSound{0, 8, 9}};
  TBattleStep step = Step(1, 1, mDie, 0);
  step.Start = 0;
  unit.HasShield = 1;
  StepSound_Fall(step);
  // Times are multiples of 33 ms: the weapon at 70 * 33 = 2310, the armour at 58 * 33 = 1914. The
  // weapon's task is queued first although it sounds last.
  EXPECT_EQ(Sounds(), (std::vector<std::pair<int32_t, int32_t>>{{9, 2310}, {7, 1914}}));
  BattleEffects.Clear();
  unit.HasShield = 0;
  ArenaIsSiege = true;
  StepSound_Fall(step);
  // With no shield, and in a siege, the other entry of each table sounds; the weapon comes sooner
  // (45 instead of 70) and the armour later (66 instead of 58).
  EXPECT_EQ(Sounds(), (std::vector<std::pair<int32_t, int32_t>>{{8, 45 * 33}, {6, 66 * 33}}));
}

TEST(FloatTexts, HealthLinesCarryTheSignedDeltaInTheirColour) {
  std::vector<TFloatTextLine> lines;
  // Both health lines pass the same last argument, so their different colours can only come from
  // the sign of the delta.
  FloatText_AddLine(lines, u"Health", -5, 0);
  FloatText_AddLine(lines, u"Health", 5, 0);
  FloatText_AddLine(lines, u"Bless", 0, 3);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].Text, u"Health -5");
  EXPECT_EQ(lines[0].Color, 0xFFFF4000u);
  EXPECT_EQ(lines[1].Text, u"Health +5");
  EXPECT_EQ(lines[1].Color, 0xFF40FF40u);
  EXPECT_EQ(lines[2].Color, 0xFFFFFFFFu);

  TextsIni = std::make_unique<TIniFile>();
  const std::string texts = "[Texts]\r\n[Hints]\r\nHealth_Dec=Wounded\r\nHealth_Inc=Healed\r\n";
  ASSERT_TRUE(TextsIni->LoadFromBuffer(texts.data(), texts.size()));
  TBattleStep step;
  // A step that changes nothing gives no lines at all.
  EXPECT_TRUE(FloatText_Lines(step).empty());
  step.Change.HealthDelta = -5;
  const auto health = FloatText_Lines(step);
  ASSERT_EQ(health.size(), 1u);
  // The sign also picks the caption: -5 reads Health_Dec, and the signed number is appended to it.
  EXPECT_EQ(health[0].Text, u"Wounded -5");
  EXPECT_EQ(health[0].Color, 0xFFFF4000u);
  TextsIni.reset();
}

}  // namespace

namespace {

TEST(BattleAmbience, ByArenaAndTimeOfDay) {
  // Battle time runs at 10000 units a minute, so minute 406 (06:46) is 4060000.
  constexpr int64_t Minute = 10000;
  EXPECT_EQ(Battle_AmbienceEntry("PlainTown", 406 * Minute), 86);
  // Day covers minutes 406 to 1209, both included; 405 and 1210 on either side already give the
  // night entry.
  EXPECT_EQ(Battle_AmbienceEntry("Plain", 405 * Minute), 87);
  EXPECT_EQ(Battle_AmbienceEntry("Plain", 1209 * Minute), 86);
  EXPECT_EQ(Battle_AmbienceEntry("Plain", 1210 * Minute), 87);
  EXPECT_EQ(Battle_AmbienceEntry("PineForest", 600 * Minute), 82);
  EXPECT_EQ(Battle_AmbienceEntry("Tower", 0), 94);
  EXPECT_EQ(Battle_AmbienceEntry("Lake", 600 * Minute), 84);
  EXPECT_EQ(Battle_AmbienceEntry("Event", 600 * Minute), 0);
}

}  // namespace
