/*
 * Turns battle steps into coloured text pages once their time has come. BattleLog_AddStep queues a
 * step with a due time, and BattleLog_Update writes the due ones as a page for the action and
 * another for its effects. Both work on the global BattleLog, whose callbacks supply names and
 * texts; a callback that is not set yields empty text, and empty parts are left out.
 */
#include "game/Battle/BattleLog.h"

#include <string>
#include <utility>

#include "game/Battle/BattleField.h"
#include "game/Battle/BattleState.h"

TBattleLog BattleLog;

namespace {

constexpr uint32_t ColourSideA = 0x008000, ColourSideB = 0x800000, ColourText = 0x000000;

bool KindIn(uint8_t kind, std::initializer_list<uint8_t> kinds) {
  for (uint8_t k : kinds)
    if (k == kind) return true;
  return false;
}

std::u16string Signed(int32_t v) {
  // std::to_string already writes the minus, so only the plus is added; zero gets no sign.
  const std::string s = (v > 0 ? "+" : "") + std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

std::u16string Hint(std::string_view key) {
  return BattleLog.HintText ? BattleLog.HintText(key) : std::u16string();
}

std::u16string Name(int32_t side, int32_t unit) {
  return BattleLog.UnitName ? BattleLog.UnitName(side, unit) : std::u16string();
}

uint32_t SideColour(int32_t side) {
  return side == BattleSideA ? ColourSideA : side == BattleSideB ? ColourSideB : ColourText;
}

// Bonus b is bit b % 8 of byte b / 8, so bonus 10 is bit 2 of byte 1. Bonuses without an icon name
// are skipped. Every part ends in " / ", the last one too.
std::u16string EffectsText(const TUnitChange& change) {
  std::u16string out;
  for (const TBonusBits* set : {&change.BonusesGained, &change.Marks})
    for (int32_t b = 0; b < int32_t(set->size()) * 8; ++b)
      if (((*set)[size_t(b / 8)] >> (b % 8)) & 1) {
        const std::u16string name = BattleLog.IconBonusName ? BattleLog.IconBonusName(b) : std::u16string();
        if (!name.empty()) out += name + u" / ";
      }
  if (change.HealthDelta != 0)
    out += Hint(change.HealthDelta < 0 ? "Health_Dec" : "Health_Inc") + u" " + Signed(change.HealthDelta) +
           u" / ";
  for (int32_t i = 0; i < UnitStatCount; ++i) {
    const int32_t delta = change.StatDelta[size_t(i)];
    // A change of spell power is not listed.
    if (i == 4 || delta == 0) continue;
    out += Hint(std::string(Stat_TitleKey(i)) + "_Title") + u" " + Signed(delta) + u" / ";
  }
  return out;
}

}  // namespace

void BattleLog_AddStep(const TBattleStep& step, int32_t due) {
  if (KindIn(step.Kind, {mMove, mMoveTo, mRetreat})) return;
  TBattleStep copy = step;
  // Zeroes the target for kinds that act on nobody else. Numbers start at 1, so the update then
  // writes no target.
  if (KindIn(step.Kind, {mSkip, mDefense, mDie, mWait, mHorseFall, mHorseDie, mDieGhost, mDieGhostHorse}))
    copy.TargetSide = copy.TargetUnit = 0;
  // Written entries are reused before the queue grows. A due time must be positive, since 0 marks
  // a free entry.
  for (TBattleLog::TEntry& e : BattleLog.Queue)
    if (e.Due == 0) {
      e = {copy, due};
      return;
    }
  BattleLog.Queue.push_back({copy, due});
}

void BattleLog_Update(int32_t now) {
  for (TBattleLog::TEntry& e : BattleLog.Queue) {
    if (e.Due <= 0 || e.Due > now) continue;
    const TBattleStep& s = e.Step;
    // The space keeps the name apart from the arrow, and it is why a line of one space counts as
    // empty below.
    const TBattleLogLine actor{Name(s.Side, s.Unit) + u" ", SideColour(s.Side)};
    TBattleLogLine target;
    if (s.TargetSide >= 1 && s.TargetUnit >= 1)
      target = {Name(s.TargetSide, s.TargetUnit), SideColour(s.TargetSide)};
    const std::u16string what = BattleLog.WhatText ? BattleLog.WhatText(s) : std::u16string();
    if (!what.empty()) {
      const TBattleLogLine middle{u"-> " + what + u" -> ", ColourText};
      TBattleLogPage page;
      // For a blessing or curse the target is written first and the acting unit last.
      const bool reversed = s.Kind == mBlessed || s.Kind == mCursed;
      const TBattleLogLine* lines[3] = {&actor, &middle, &target};
      if (reversed) std::swap(lines[0], lines[2]);
      for (const TBattleLogLine* line : lines)
        if (!line->Text.empty() && line->Text != u" ") page.push_back(*line);
      BattleLog.Pages.push_back(page);
    }
    const std::u16string effects = EffectsText(s.Change);
    if (!effects.empty()) BattleLog.Pages.push_back({actor, {u"-> " + effects, ColourText}});
    // Frees the entry for a later step, also when neither page was written.
    e.Due = 0;
  }
}

// The panel's open state and the callbacks are kept.
void BattleLog_Clear() {
  BattleLog.Queue.clear();
  BattleLog.Pages.clear();
}

// Closed, the top roll (53 high) stands on the screen's foot rather than running past it.
int32_t BattleLog_Top(int32_t screenHeight) { return screenHeight - (BattleLog.Open ? 335 : 53); }
void BattleLog_Open() { BattleLog.Open = true; }
void BattleLog_Close() { BattleLog.Open = false; }
void BattleLog_Toggle(bool checked) { checked ? BattleLog_Open() : BattleLog_Close(); }
