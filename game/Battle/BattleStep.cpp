/*
 * Runs a battle as a small state machine kept in BattleStepState: in 0 the rules are asked for the
 * next actor, in 1 the player's choice is awaited, and in 2 CurrentTurn is carried out and the
 * state returns to 0. Carrying out a turn gives a flat list of steps, which ComplexAction_Build
 * sorts by personage and ComplexAction_Play turns into timed tasks on BattleEffects. The battle
 * counts as over when the record has ended and its timeline is empty; the window's frame then
 * calls Battle_Finish once. Screen parts are reached through hooks in BattleCalls, tested before
 * use.
 */
#include "game/Battle/BattleStep.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "battle/AIChooseAction.h"
#include "battle/DoAction.h"
#include "battle/HitsSupport.h"
#include "battle/Render/ArenaPipe.h"
#include "battle/Simulate.h"
#include "campaign/BattleOutcome.h"
#include "campaign/Encounters.h"
#include "campaign/Relations.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Sound/Sound.h"
#include "game/Battle/BattleField.h"
#include "game/Battle/BattleLoading.h"
#include "game/Battle/BattleScene.h"
#include "game/Battle/BattleWindow.h"
#include "game/Battle/EffectPlay.h"
#include "game/Battle/EffectsManager.h"
#include "game/Battle/StepSounds.h"
#include "game/Front/PendingBattles.h"
#include "game/Saves/Telemetry.h"
#include "game/Shell/Console.h"
#include "game/Shell/DecisionLog.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Music.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ScriptDriver.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Shell/SoundTables.h"
#include "game/Widgets/Hints.h"

namespace {

bool IsDeath(uint8_t kind) {
  return kind == mDie || kind == mHorseDie || kind == mDieGhost || kind == mDieGhostHorse;
}
bool IsMove(uint8_t kind) { return kind == mMove || kind == mMoveTo || kind == mRetreat; }

void Call(const std::function<void()>& f) {
  if (f) f();
}

// d comes in as the length of the fall and leaves as the length of the whole sequence, which the
// caller stores as the step's duration. With base 10000 and d 1500, "up" starts at 11500, the
// rebuild comes at 13800 and d becomes 4500, so this personage's next step normally waits 3000 ms
// longer than for the fall alone.
void ScheduleHorseFall(int32_t entry, const TPersRenderAnimationData* model, int32_t base, int32_t& d) {
  const int32_t t = base + d;
  BattleEffects.AddEntryTask(etDetachHardPoint, t, "HP_horse", entry);
  BattleEffects.AddEntryTask(etDetachHardPoint, t, "HP_right", entry);
  if (!model || model->WeaponPrefix != "shield_")
    BattleEffects.AddEntryTask(etDetachHardPoint, t, "HP_shield", entry);
  BattleEffects.AddTask(etAnimatePersonage, t, entry, t, "up", 1, 0);
  BattleEffects.AddEntryTask(etRebuildPersonage, t + 2300, "", entry);
  BattleEffects.AddEntryTask(etWeaponPrefix, t + 2300, model ? model->WeaponPrefix : std::string(), entry);
  d = (t + 2300) - base + 700;
}

void ScheduleSounds(const TBattleStep& step) {
  const uint8_t kind = step.Kind;
  // The range test depends on the numeric order of the step kinds: a kind inserted between 4 and
  // 15 changes which ones are heard. A ScreenMark step is the first half of a split step and makes
  // no hit sound.
  if (((kind >= 4 && kind <= 15) || kind == mFightWill) && !step.ScreenMark) StepSound_Hit(step);
  if (kind == mDie || kind == mHorseDie) StepSound_Fall(step);
  // A voice needs a loss of at least 15: a HealthDelta of -14 stays silent, -15 is heard. Ghost
  // deaths can have a voice although they make no fall sound above.
  if ((kind == mDefense || IsDeath(kind)) && step.Change.HealthDelta < -14) StepSound_Voice(step);
  if (IsMove(kind)) StepSound_Footsteps(step);
}

}  // namespace

// The pointer leads into HeroModels or EnemyModels, so it must not be kept across a change of
// those lists' size. Unit 1 is element 0; callers have to expect null.
TPersRenderAnimationData* Battle_Model(int32_t side, int32_t unit) {
  std::vector<TPersRenderAnimationData>* list = side == BattleSideA   ? &HeroModels
                                                : side == BattleSideB ? &EnemyModels
                                                                      : nullptr;
  if (!list || unit < 1 || size_t(unit) > list->size()) return nullptr;
  return &(*list)[size_t(unit - 1)];
}

TComplexActionList ComplexAction_Build(const TActionList& list) {
  TComplexActionList groups;
  int32_t lead = -1;
  for (const TBattleStep& step : list) {
    auto found = std::find_if(groups.begin(), groups.end(), [&](const TComplexAction& a) {
      return a.Side == step.Side && a.Unit == step.Unit;
    });
    if (found == groups.end()) {
      groups.push_back({step.Side, step.Unit, {}});
      found = groups.end() - 1;
    }
    // This reference and the iterator behind it hold until the next push_back on groups, so both
    // are found anew for each step.
    std::vector<TBattleStep>& steps = found->Steps;
    // A non-zero Value is the kind to play before the step's own. The first half takes that kind
    // and keeps the Change; the second keeps the original kind with an empty Change, so the same
    // loss is not carried twice. A step of Group -2 gives halves in groups -2 and 3, and the minus
    // is removed below.
    if (step.Value != 0) {
      TBattleStep first = step;
      first.Kind = step.Value;
      first.ScreenMark = 1;
      first.Value = 0;
      steps.push_back(first);
      TBattleStep second = step;
      second.Change = TUnitChange{};
      second.Value = 0;
      second.Group = std::abs(step.Group) + 1;
      steps.push_back(second);
    } else {
      steps.push_back(step);
    }
    // The minus sign only marks the lead personage. It has to go, because ComplexAction_Play
    // indexes GroupStartTimes with the number and passes over negative ones. If several personages
    // are marked, the last one met takes the lead.
    bool negative = false;
    for (TBattleStep& s : steps)
      if (s.Group < 0) {
        s.Group = -s.Group;
        negative = true;
      }
    if (negative) lead = int32_t(found - groups.begin());
    const auto death = std::find_if(steps.begin(), steps.end(), [](const TBattleStep& s) {
      return s.Kind == mDie || s.Kind == mHorseDie || s.Kind == mDieGhost || s.Kind == mDieGhostHorse;
    });
    // The search is repeated after each added step, so steps that come later for a dead personage
    // are cut off as well. mHorseFall is not among the deaths: a rider who lost his horse keeps
    // his following steps.
    if (death != steps.end()) steps.erase(death + 1, steps.end());
  }
  // The lead trades places with the first group: A, B, C with lead 2 becomes C, B, A. It must play
  // first because the first step to use a group number fixes the start time for the others.
  if (lead > 0) std::swap(groups[0], groups[size_t(lead)]);
  return groups;
}

std::string Step_AnimationName(int32_t side, int32_t unit, uint8_t kind,
                               const TPersRenderAnimationData* model, bool far) {
  switch (kind) {
    case mMove:
    case mMoveTo:
    case mRetreat:
      return "walk";
    case mFight:
      return far ? "attack_far" : "attack";
    case mFightLong:
      return "attack_far";
    case mFightGroup:
      return "attack_multi";
    case mShoot:
      return BattleCalls.Unit_ShootsDouble && BattleCalls.Unit_ShootsDouble(side, unit) ? "attack_double"
                                                                                        : "attack";
    case mFightCounter:
    case mFightBack:
    case mShootSlow:
    case mShootAimed:
    case mSpell:
    case mEnemy:
    case mAlly:
    case mEnemyInstantly:
    case mSpellSummon:
      return "attack";
    case mEnemyAll:
    case mAllyAll:
    case mQuake:
      return "attack02";
    case mDefense:
    case mCursed:
      return far ? "wound_far" : "wound";
    case mDie:
    case mHorseFall:
    case mHorseDie:
    case mDieGhost:
      return model && !model->DeathName.empty() ? model->DeathName : "death";
    case mAction: {
      const char c = BattleCalls.Unit_SpecialAction ? BattleCalls.Unit_SpecialAction(side, unit) : 0;
      return c == '_' || c == '^' ? "defend" : "idle01";
    }
    case mPotion:
      return "drink";
    case mSummon:
      return "stand";
    case mDieGhostHorse:
      return "runaway";
    default:
      return {};
  }
}

void ComplexAction_Play(TComplexAction& action, int32_t now) {
  TPersRenderAnimationData* model = Battle_Model(action.Side, action.Unit);
  const int32_t entry = BattleEffects.PersonageEntry(action.Side, action.Unit);
  const TUnit* unit = Battle_Unit(BattleModel().Record, action.Side, action.Unit);
  // A pike's far set (set 1 while it stands) plays the far attacks and wounds.
  const bool far =
      model && model->AnimationSet == 1 && unit && WeaponKind(*unit) == uint8_t(TBonusType::bPike);
  bool dying = false;
  int32_t previousS = now;
  for (size_t i = 0; i < action.Steps.size(); ++i) {
    TBattleStep& step = action.Steps[i];
    const TBattleStep* previous = i > 0 ? &action.Steps[i - 1] : nullptr;
    // The step follows the end of the one before it. A previous step that played no animation may
    // have no Start, and then its own s, kept in previousS, is used instead.
    int32_t s = !previous ? now : previous->Start > 0 ? previous->Start + previous->Duration : previousS;
    // Steps with the same group number start together across personages. If the lead's step in
    // group 1 starts at 5000, another personage's step in group 1 also starts at 5000, whatever
    // its own steps before it took. Zero means not yet set, hence the clearing in Battle_Step
    // before each turn is played.
    if (step.Group >= 0 && step.Group < BattleGroupCount) {
      int32_t& groupStart = GroupStartTimes[size_t(step.Group)];
      if (groupStart != 0)
        s = groupStart;
      else
        groupStart = s;
    }
    int32_t b = s;
    if (step.Kind == mDie || step.Kind == mHorseDie) dying = true;
    const std::string name = Step_AnimationName(action.Side, action.Unit, step.Kind, model, far);
    if (!name.empty()) {
      int32_t d = IsMove(step.Kind) ? StepMoveDuration : model ? Personage_AnimLength(*model, name) : 0;
      // The second half of a split step overlaps the first: with the first at 1000 lasting 900,
      // the animation starts at s = 1300 while its base b stays 1000. The start already stored for
      // the group is not moved.
      if (previous && previous->ScreenMark) {
        s = previous->Start + previous->Duration / 3;
        b = previous->Start;
      }
      BattleEffects.AddTask(etAnimatePersonage, s, entry, b, name, step.Kind == mMove ? 0 : 1, 0);
      if (step.Kind == mHorseFall) ScheduleHorseFall(entry, model, b, d);
      // The figure is set 2 below its place, moved up by 2 over one second, then set to exactly
      // zero so that no remainder of the movement stays.
      if (step.Kind == mSummon) {
        BattleEffects.AddMoveTask(etSetPosition, s, 0, {0, -2, 0}, entry);
        BattleEffects.AddMoveTask(etMovePosition, s, 1000, {0, 2, 0}, entry);
        BattleEffects.AddMoveTask(etSetPosition, s + 1000, 0, {0, 0, 0}, entry);
      }
      if (step.Kind == mSpellSummon && BattleCalls.Personage_Summoned)
        BattleCalls.Personage_Summoned(step.TargetSide, step.TargetUnit);
      if (step.Kind == mDieGhost || step.Kind == mDieGhostHorse)
        BattleEffects.AddShowTask(etShow, s + d, 0, entry);
      // The times go back into the action's own step, because the next round of the loop reads
      // them as previous. They must be set before Battle_ScheduleAction, which gets the step with
      // b as its start, whereas the sounds below get a copy starting at s.
      step.Start = b;
      step.Duration = d;
      Battle_ScheduleAction(BattleModel().Record, step);
      if (MusicEnabled) {
        TBattleStep timed = step;
        timed.Start = s;
        ScheduleSounds(timed);
      }
    }
    for (int32_t spell : step.Change.SlotDelta) Effect_Play(s + 800, entry, spell);
    for (int32_t spell : step.Change.InstantSpells) Effect_Play(s + 800, entry, spell);
    if (BattleCalls.BattleLog_Queue) BattleCalls.BattleLog_Queue(step, s + 800);
    FloatTexts_Show(step, s, entry, unit);
    previousS = s;
  }
  // These hooks run while the fall is merely scheduled, not when it has been seen. Ghost deaths do
  // not set dying and so reach neither of them.
  if (dying) {
    if (BattleCalls.Personage_Dying) BattleCalls.Personage_Dying(action.Side, action.Unit);
    if (BattleCalls.Personage_Fallen) BattleCalls.Personage_Fallen(action.Side, action.Unit);
  }
}

bool Battle_IsOver() {
  const TBattleState& record = BattleModel().Record;
  return record.Ended && record.TimelineCount == 0;
}

bool Battle_Step(int32_t now) {
  TBattleScreenModel& model = BattleModel();
  if (Battle_IsOver()) return false;
  TBattle battle = Battle_Current();
  TBattleState& record = model.Record;
  bool changed = false;
  if (BattleStepState == 0) {
    const TBattleDecide& decide = model.Decide;
    // A decision function set in the model replaces the computer's AI_ChooseAction. When no turn
    // is ready the state stays 0 and the rules are asked again on the next call.
    const bool ready = decide ? Battle_NextTurn(battle, CurrentTurn, decide)
                              : Battle_NextTurn(battle, CurrentTurn, AI_ChooseAction);
    if (ready) {
      // A player's unit with AutoSkip goes straight to state 2 with mSkip and never waits for
      // input. If the record has ended, the state stays 0 and no choice is asked for.
      if (CurrentTurn.PlayerDecides) {
        if (!record.Ended) {
          if (CurrentTurn.AutoSkip) {
            CurrentTurn.Action = mSkip;
            BattleStepState = 2;
          } else {
            BattleStepState = 1;
            AwaitingSide = CurrentTurn.Side;
            AwaitingUnit = CurrentTurn.Unit;
            Call(BattleCalls.Field_RefreshMarkers);
            if (BattleCalls.UnitCard_Show)
              BattleCalls.UnitCard_Show(1, CurrentTurn.Side, CurrentTurn.Unit, true);
          }
        }
      } else {
        BattleStepState = 2;
        if (BattleCalls.UnitCard_Show)
          BattleCalls.UnitCard_Show(1, CurrentTurn.Side, CurrentTurn.Unit, false);
      }
      Call(BattleCalls.InitiativeBar_Refresh);
      changed = true;
    }
  }
  if (BattleStepState == 1 || BattleStepState == 2) Battle_AnimateUnits(record);
  // A computer's turn gets here in the same call that chose it, a player's on the first call after
  // Battle_CompleteTurn.
  if (BattleStepState == 2) {
    TActionList list;
    Battle_DoAction(battle, CurrentTurn, list);
    ComplexActionList = ComplexAction_Build(list);
    ++BattleTurnsPlayed;
    BattleLastSide = CurrentTurn.Side, BattleLastUnit = CurrentTurn.Unit;
    // Cleared once for the turn and not between its personages: the start times shared by a group
    // have to last through the whole loop below.
    GroupStartTimes.fill(0);
    for (TComplexAction& action : ComplexActionList) ComplexAction_Play(action, now);
    BattleStepState = 0;
    AwaitingSide = AwaitingUnit = 0;
    if (BattleCalls.UnitCard_Show) {
      BattleCalls.UnitCard_Show(1, CurrentTurn.Side, CurrentTurn.Unit, true);
      BattleCalls.UnitCard_Show(2, CurrentTurn.TargetSide, CurrentTurn.TargetUnit, true);
    }
    Call(BattleCalls.UnitCards_RebuildStats);
    Call(BattleCalls.Field_RefreshMarkers);
    changed = true;
  }
  if (!changed && BattleCalls.Field_HoverUpdate) changed = BattleCalls.Field_HoverUpdate();
  // The latch makes the markers refresh once after the animations end: the first idle call moves
  // it to 1, the second refreshes and moves it to 2, where it rests until the timeline fills
  // again.
  if (record.TimelineCount != 0) {
    AnimationsDoneLatch = 0;
  } else if (AnimationsDoneLatch == 0) {
    AnimationsDoneLatch = 1;
  } else if (AnimationsDoneLatch == 1) {
    Call(BattleCalls.Field_RefreshMarkers);
    AnimationsDoneLatch = 2;
  }
  if (changed) Call(BattleCalls.Scene_MarkChanged);
  return changed;
}

bool Battle_CompleteTurn(const TBattleTurn& decision) {
  // A choice made for another unit than the awaited one, or a second choice in the same turn, is
  // refused and leaves CurrentTurn and BattleDecisions as they were.
  if (BattleStepState != 1 || decision.Side != AwaitingSide || decision.Unit != AwaitingUnit) return false;
  CurrentTurn = decision;
  BattleDecisions.push_back(decision);
  BattleStepState = 2;
  return true;
}

void Battle_ResolveFast() {
  TBattleScreenModel& model = BattleModel();
  TBattleState& record = model.Record;
  record.Timeline.fill(TTimelineEntry{});
  record.TimelineCount = 0;
  record.TimelineEnd = record.HoldTime = 0;
  // The loop below has no branch for a player's choice, so side 0 gives up its PlayerFlag before
  // the first turn is asked for.
  record.Sides[0].PlayerFlag = 0;
  // The outcome's boss rule reads it: a boss army is not beaten without being watched.
  record.ResolvedFast = 1;
  TBattle battle = Battle_Current();
  const TBattleDecide decide = model.Decide ? model.Decide : TBattleDecide(AI_ChooseAction);
  TBattleTurn turn;
  TActionList list;
  // A battle that no rule ends stops where the simulation would stop it.
  for (int64_t turns = 0; !record.Ended && turns < 100000; ++turns) {
    Battle_NextTurn(battle, turn, decide);
    // Skipped turns count towards the 100000 as well, so a rule that keeps answering mError or
    // mBusy cannot hold the loop forever.
    if (turn.Action == mError || turn.Action == mBusy) continue;
    Battle_DoAction(battle, turn, list);
    Battle_ScheduleActions(record, list, 0);
  }
  // A choice still awaited is dropped: Battle_CompleteTurn accepts nothing outside state 1.
  BattleStepState = 0;
}

// The finished sides as the rules left them, kept beside the decision log: what the battle did to
// the campaign replays from them without the field.
static void LogBattleEnd(const TGameSession& session, const TBattleEnd& end, bool assault) {
  // The sides are written as raw memory, Side1 then Side2, so the layout of TBattleArmy is the
  // file's format: a changed field changes what a reader of the file must expect.
  static_assert(std::is_trivially_copyable_v<TBattleArmy>);
  if (!DecisionLog_On()) return;
  std::string bytes(reinterpret_cast<const char*>(&end.Side1), sizeof(TBattleArmy));
  bytes.append(reinterpret_cast<const char*>(&end.Side2), sizeof(TBattleArmy));
  const std::string path = DecisionLog_SideFile("battle", bytes);
  DecisionLog_Line("battle", session.State.GameClock, BattleOpponent, int32_t(end.ResolvedFast), int32_t(assault),
                   path);
}

void Battle_Finish(int32_t result) {
  TBattleScreenModel& model = BattleModel();
  Call(BattleCalls.UnitCards_Clear);
  Call(BattleCalls.InitiativeBar_Clear);
  if (model.Session) {
    TGameSession& session = *model.Session;
    TBattleState& record = model.Record;
    // Who won and what each unit learnt: until then both sides stand undecided.
    if (model.UnitRules) {
      TBattle battle = Battle_Current();
      Battle_CalkResults(battle, record.Sides[0], record.Sides[1], false);
    }
    // Copied after the results are worked out, so that the log and the campaign both get the final
    // sides.
    TBattleEnd end{record.Sides[0], record.Sides[1], record.ResolvedFast};
    (void)result;  // the rules take the outcome from the record
    LogBattleEnd(session, end, model.Assault);
    AI_GetBattleResult(session.Units, session.Outcome, end);
    if (!PendingBattleQueue.empty()) {
      PendingBattleQueue.front() = 0;
      BattleQueue_Compact(session.State);
    }
    if (!model.Assault && BattleCalls.Army_UpdateOnMap) BattleCalls.Army_UpdateOnMap(BattleOpponent);
    // Tested after the finished battle has left the queue. While further battles of the assault
    // wait, Assault stays set and the building keeps its owner.
    if (PendingBattleQueue.empty() && model.Assault) {
      Battle_AssaultFinish(session, record.Sides[0].Outcome);
      model.Assault = false;
    }
    session.State.ContactArmy = 0;
  }
  Call(BattleCalls.Map_UpdateTopBar);
  BattleEffects.Clear();
  BetaLog_GuiEvent("Battle_Window", GUI_WND_HIDE);
  BetaLog_HeroAfterBattle();
}

void Battle_AssaultFinish(TGameSession& session, uint8_t playerOutcome) {
  TCampaignState& state = session.State;
  // The defenders fight as the building's garrison, numbered after the armies.
  const int32_t building = BattleOpponent - state.ArmyCount;
  // With 40 armies, opponent 43 is building 3. An opponent of 40 or less is an army and changes no
  // building.
  if (building <= 0 || size_t(building) >= state.BuildingStateTable.size()) return;
  // A beaten attacker takes nothing, though he stays hostile to the walls he failed at.
  if (playerOutcome != 0) return;
  if (Relation_Get(state, HeroArmy, -building, 0) < 0)
    Building_ChangeOwner(session.Units, session.Outcome.Notices, HeroArmy, building, 0);
}

int32_t Battle_AmbienceEntry(const std::string& arenaName, int64_t gameClock) {
  // 10000 clock units make a minute, and the day has 1440. A clock of 18460000 gives 1846, so
  // minute 406, the first one of day; minute 1210 is night again. A negative clock leaves a
  // negative remainder, which is lifted back into the day: -1 becomes 1439.
  int64_t minute = (gameClock / 10000) % 1440;
  if (minute < 0) minute += 1440;
  const bool day = minute > 405 && minute < 1210;
  struct TAmbience {
    const char* Name;
    int32_t Day, Night;
  };
  static constexpr TAmbience table[] = {{"Castle", 80, 81}, {"Tower", 93, 94},      {"Ruins", 89, 90},
                                        {"Forest", 82, 83}, {"PineForest", 82, 83}, {"Swamp", 91, 92},
                                        {"Lake", 84, 85}};
  // Names that merely begin with "Plain" match here, whereas the table needs the whole name.
  if (arenaName.rfind("Plain", 0) == 0) return day ? 86 : 87;
  for (const TAmbience& a : table)
    if (arenaName == a.Name) return day ? a.Day : a.Night;
  return 0;
}

namespace {

constexpr int32_t KeyEscape = 0x1B, KeyF1 = 0x70, KeyF3 = 0x72, KeyF7 = 0x76;
constexpr int32_t MapTextureGroup = 32;

bool Released(int32_t key) { return GUI_Keys[key].Released != 0; }

// The battle is finished once, though its window stays on top until the victory screen covers it.
bool Finished = false;

void BattleShow() {
  FastResolveRequested = false;
  Finished = false;
  if (BattleCalls.Tutorials) BattleCalls.Tutorials(-1, 0);
  // Cleared before the music test, so that with music off BattleHide finds no sound to stop.
  BattleAmbience = 0;
  if (!MusicEnabled) return;
  const TBattleScreenModel& model = BattleModel();
  const int64_t clock = model.Session ? model.Session->State.GameClock : 0;
  const int32_t entry = Battle_AmbienceEntry(ArenaName, clock);
  if (entry > 0 && MusicTable[size_t(entry)].Sound > 0) {
    Sound_Play(MusicTable[size_t(entry)].Sound, true, true);
    BattleAmbience = entry;
  }
}

// The wheel zooms and a right-drag turns the camera: both reach the view, with its clamps, before
// the frame is drawn.
void BattleCamera(TArena& arena) {
  if (GUI_MouseWheel != 0) {
    arena.Info.WheelAmount = GUI_MouseWheel * 3;
    CameraDrag.Changed = true;
  }
  if (!CameraDrag.Changed) return;
  Arena_UpdateView(arena, true, false);
  CameraDrag.Changed = false;
  arena.PassesDirty = true;
}

void BattleFrame(TGUI_GraphicWindow& window) {
  TArena& arena = GameArena();
  BattleCamera(arena);
  // One time serves both the step and the scene pass, so tasks scheduled in this frame are
  // measured against the same clock reading they were given.
  const int32_t now = Clock_GetTime(true);
  Battle_Step(now);
  // The field is picked only while the player chooses and the camera stands still.
  const bool pick = BattleStepState == 1 && !CameraDrag.Dragging;
  BattleScene_EnablePick(arena, pick);
  BattleScene_Pass(arena, now);
  BattleOverlay_Draw(window);
  Hints_DrawAll();
  Console_Draw();
  if (T3D_Scene* scene = Arena_Scene(arena)) scene->Render(true);
  if (pick) BattleScene_CopyPick(arena);
  if (!Console_IsOpen()) {
    if (Released(KeyF1) && BattleCalls.Tutorials) BattleCalls.Tutorials(0, 1);
    if ((Released(KeyEscape) || Released(KeyF7)) && BattleCalls.BattleMenu_Show)
      BattleCalls.BattleMenu_Show();
    if (Released(KeyF3)) FastResolveRequested = true;
  }
  // F3 only leaves a request, which waits through the running animations until the player is next
  // asked for a choice. The check below can then finish the battle in the same frame.
  if (FastResolveRequested && BattleStepState == 1) Battle_ResolveFast();
  if (Battle_IsOver() && !Finished) {
    Finished = true;
    if (Script_Running()) {
      std::printf("battle decided %zu player turns%s\n", BattleDecisions.size(),
                  FastResolveRequested ? ", then resolved at once" : "");
      std::fflush(stdout);
    }
    Battle_Finish(0);
    if (BattleCalls.Victory_Show) {
      BattleCalls.Victory_Show();
    } else if (BattleCalls.Map_Show) {
      window.SetState(GUI_WND_HIDE);
      BattleCalls.Map_Show();
    }
  }
}

void BattleHide(TGUI_GraphicWindow& window) {
  NextMusicChange = 0;
  if (MusicEnabled && BattleAmbience > 0) Sound_Stop(MusicTable[size_t(BattleAmbience)].Sound);
  BattleAmbience = 0;
  if (ArenaScene_Clear) ArenaScene_Clear();
  if (window.Render) window.Render->Texture_ReloadGroup(MapTextureGroup);
  Call(BattleCalls.Map_Refresh);
}

}  // namespace

void Battle_WindowProc(int32_t code, TGUI_Window* window) {
  auto& graphic = *static_cast<TGUI_GraphicWindow*>(window);
  if (code == GUI_WND_SHOW) BattleShow();
  if (code == GUI_WND_ACTIVE) BattleFrame(graphic);
  // Covered, nothing of the field is drawn over the window on top: the timeline's tasks and the
  // figures' animations keep their times and catch up when the battle is on top again.
  if (code == GUI_WND_COVERED && !Battle_IsOver()) BattleOverlay_Draw(graphic);
  if (code == GUI_WND_HIDE) BattleHide(graphic);
}
