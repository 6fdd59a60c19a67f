/*
 * Turns a battle step into timed tasks on BattleEffects: sounds for hits, footsteps, falls and
 * voices, and texts that rise over a personage. Nothing is heard or shown at once. Each sound
 * function picks an index of SfxTable from the unit's weapon, armour or voice and hands it to
 * PlayAt with a time counted from the step's start. For texts, FloatText_Lines collects what
 * changed, and FloatTexts_Show paints each line into a pooled sprite and schedules its rise and
 * release. The sound functions do nothing while MusicEnabled is off.
 */
#include "game/Battle/StepSounds.h"

#include <cmath>
#include <cstring>
#include <random>

#include "battle/HitsSupport.h"
#include "campaign/Descriptions.h"
#include "campaign/Equipment.h"
#include "campaign/EquipmentOps.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Battle/BattleState.h"
#include "game/Battle/EffectsManager.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Shell/SoundTables.h"
#include "gamedata/Global/RulesNames.h"

// At 0 the health line has no icon, since only icons above 0 get a sprite.
int32_t FloatTextHealthIcon = 0;

namespace {

using B = TBonusType;
constexpr int32_t FrameMs = 33;
constexpr int32_t BodySlot = 3;  // the armour place of the equipment
constexpr uint8_t KindGhost = 16;
constexpr uint8_t SexFemale = 1;

// The fixed seed gives the same sequence in every run. Footsteps and voices draw from it together,
// so an extra draw in one changes the later picks of the other.
std::minstd_rand& Random() {
  static std::minstd_rand random(1);
  return random;
}

const TRulesTables* Rules() {
  const TBattleScreenModel& model = BattleModel();
  return model.UnitRules ? &model.UnitRules->Rules : nullptr;
}

const TUnit* UnitOf(int32_t side, int32_t unit) { return Battle_Unit(BattleModel().Record, side, unit); }

// One bit per bonus, lowest bit first: bonus 19 is bit 3 of byte 2. Numbers outside the set count
// as not held.
bool HasBonus(const TUnit& u, int32_t bonus) {
  return bonus >= 0 && bonus < BonusSetBytes * 8 && (u.BonusSet[bonus / 8] >> (bonus % 8)) & 1;
}

// Indices outside the table are dropped here, so callers may pass a table's "no sound" value such
// as -1 unchecked.
void PlayAt(int32_t sfx, int32_t time) {
  if (sfx < 0 || size_t(sfx) >= SfxTable.size()) return;
  BattleEffects.AddEntryTask(etSound, time, std::string(), sfx);
}

// Falls by weapon kind: {weapon, armour} delays in frames; armour -1 by sex (female, other).
struct TFallDelay {
  int32_t First, Last, Weapon, Armour, Female, Other;
};
// The sword row must stay first, because FallDelayOf falls back on row 0. Delays are in frames of
// 33 ms: 45 is 1485 ms.
constexpr TFallDelay FallDelays[] = {
    {int32_t(B::bSword), int32_t(B::bSword), 45, 66, 66, 66},
    {int32_t(B::bAxe), int32_t(B::bMace), 43, 39, 39, 39},
    {int32_t(B::bSpear), int32_t(B::bSpear), 43, 42, 42, 42},
    {int32_t(B::bPike), int32_t(B::bPike), 36, 42, 42, 42},
    {int32_t(B::bLongSword), int32_t(B::bLongSword), 55, 58, 58, 58},
    {int32_t(B::bHalberd), int32_t(B::bHalberd), 54, 56, 56, 56},
    {int32_t(B::bHammer), int32_t(B::bHammer), 55, 55, 55, 55},
    {int32_t(B::bLance), int32_t(B::bLance), 49, 51, 51, 51},
    {int32_t(B::bBow), int32_t(B::bBow), 50, 50, 50, 50},
    {int32_t(B::bArbalet), int32_t(B::bArbalet), 54, 73, 73, 73},
    {int32_t(B::bStaff), int32_t(B::bStaff5), 0, -1, 56, 55},
    {int32_t(B::bWand), int32_t(B::bWand5), 0, -1, 49, 62},
    {int32_t(B::bHand), int32_t(B::bHand5), 0, -1, 48, 66},
    {int32_t(B::bBook), int32_t(B::bBook5), 0, -1, 0, 52},
};
// A weapon kind the table leaves out falls like a sword.
const TFallDelay& FallDelayOf(int32_t weapon) {
  for (const TFallDelay& d : FallDelays)
    if (weapon >= d.First && weapon <= d.Last) return d;
  return FallDelays[0];
}

}  // namespace

// The result is between 0 and 5 and is used as a table index and a bit number. Main type 25 is
// shifted by 2, so sub type 1 gives 3, while sub type 4 would give 6 and falls back to 1. No
// armour, no rules or an unknown item give 1 too.
int32_t Unit_ArmourKind(const TUnit& unit) {
  const int32_t body = unit.Equipment[BodySlot];
  const TRulesTables* rules = Rules();
  if (body <= 0 || !rules) return 1;
  const TItems* item = Item_Of(*rules, body);
  if (!item) return 1;
  int32_t kind = 1;
  if (item->MainType == 25) kind = item->SubType + 2;
  if (item->MainType == 26) kind = item->SubType;
  // Other main types, and sub types outside the table, count as dress.
  return kind >= 0 && kind <= 5 ? kind : 1;
}

void StepSound_Hit(const TBattleStep& step) {
  if (!MusicEnabled) return;
  const TUnit* actor = UnitOf(step.Side, step.Unit);
  const TUnit* target = UnitOf(step.TargetSide, step.TargetUnit);
  if (!actor || !target) return;
  const int32_t w = WeaponKind(*actor);
  const int32_t a = Unit_ArmourKind(*target);
  const bool ghostly = target->Kind == KindGhost || HasBonus(*target, int32_t(B::ThePhantom)) ||
                       HasBonus(*target, int32_t(B::bInvincible));
  const bool distance = step.Kind == mShoot && HasBonus(*actor, int32_t(B::bBow));
  // The first row that fits is played and ends the search, so the order of SfxTable matters:
  // special rows have to stand before general ones.
  for (size_t i = 0; i < SfxTable.size(); ++i) {
    const TSfxEntry& e = SfxTable[i];
    if (e.Battle != 1 || w > 207 || !e.Attacker.test(size_t(w)) || a > 7 || !((e.Receiver >> a) & 1))
      continue;
    // The flags work in opposite ways. A ghost row is only for ghostly targets, who may still
    // match a plain row. A shielded target or a bow shot demands its flag, but a row with that
    // flag also serves other hits.
    if ((e.Flags & SfxFlag_Ghost) && !ghostly) continue;
    if (target->HasShield && !(e.Flags & SfxFlag_Shield)) continue;
    if (distance && !(e.Flags & SfxFlag_Distance)) continue;
    // This delay is added as milliseconds, unlike the frame counts used for falls.
    PlayAt(int32_t(i), step.Start + e.Delay);
    return;
  }
}

void StepSound_Footsteps(const TBattleStep& step) {
  if (!MusicEnabled || step.Extra == 0) return;
  const TUnit* unit = UnitOf(step.Side, step.Unit);
  if (!unit || HasBonus(*unit, int32_t(B::bLevitation))) return;
  // Kinds 0 and 1 share the sounds of kind 2.
  const int32_t a = std::max(2, Unit_ArmourKind(*unit));
  if (ArmourStepSounds[size_t(a)].empty()) return;
  const TArmourStepSound& sounds = ArmourStepSounds[size_t(a)].front();
  const std::array<int32_t, 2>& steps = ArenaIsSiege ? sounds.StoneStep : sounds.Grass;
  const double total = double(step.Extra) * 933.0;
  // A footfall every 466.67 ms within 933 ms per unit of Extra. Extra 2 gives 1866 ms and steps at
  // 467, 933 and 1400; the fourth, at 1866.67, just misses the end.
  for (int32_t k = 1; k * 1400.0 / 3.0 <= total; ++k) {
    const int32_t t = step.Start + int32_t(std::nearbyint(k * 1400.0 / 3.0));
    // Odd and even steps alternate between the two sounds, and odd ones add one of three Foley
    // sounds.
    PlayAt(k % 2 == 1 ? steps[1] : steps[0], t);
    if (k % 2 == 1) PlayAt(sounds.Foley[size_t(Random()() % 3)], t);
  }
}

void StepSound_Fall(const TBattleStep& step) {
  if (!MusicEnabled) return;
  const TUnit* unit = UnitOf(step.Side, step.Unit);
  if (!unit) return;
  const int32_t w = WeaponKind(*unit);
  const int32_t a = std::max(2, Unit_ArmourKind(*unit));
  const TFallDelay& delay = FallDelayOf(w);
  if (size_t(w) < WeaponHitSounds.size() && !WeaponHitSounds[size_t(w)].empty()) {
    const TWeaponHitSound& hit = WeaponHitSounds[size_t(w)].front();
    // A shield overrides everything, then the sound's own delay if positive, then the weapon
    // kind's. An unshielded sword without its own delay lands after 45 frames, its armour after 66
    // (2178 ms).
    const int32_t frames = unit->HasShield ? 70 : hit.Delay > 0 ? hit.Delay : delay.Weapon;
    PlayAt(ArenaIsSiege ? hit.Stone : hit.Soil, step.Start + frames * FrameMs);
  }
  if (!ArmourHitSounds[size_t(a)].empty()) {
    const TArmourHitSound& hit = ArmourHitSounds[size_t(a)].front();
    const int32_t bySex = unit->Sex == SexFemale ? delay.Female : delay.Other;
    const int32_t frames = unit->HasShield ? 58 : delay.Armour >= 0 ? delay.Armour : bySex;
    PlayAt(ArenaIsSiege ? hit.Stone : hit.Soil, step.Start + frames * FrameMs);
  }
}

void StepSound_Voice(const TBattleStep& step) {
  if (!MusicEnabled) return;
  const bool death =
      step.Kind == mDie || step.Kind == mHorseDie || step.Kind == mDieGhost || step.Kind == mDieGhostHorse;
  if (!death && step.Kind != mDefense) return;
  const TUnit* unit = UnitOf(step.Side, step.Unit);
  if (!unit) return;
  const std::string tag = unit->VoiceTag.Get();
  // The first voice with the unit's tag decides, even if its sound turns out to be missing.
  for (const TVoiceSounds& voice : death ? DeathVoices : HurtVoices) {
    if (voice.Name != tag) continue;
    const int32_t sfx = Random()() % 2 == 0 ? voice.Plain : voice.Variant;
    // The index is checked before PlayAt does so because the delay is read from the same table.
    if (sfx >= 0 && size_t(sfx) < SfxTable.size()) PlayAt(sfx, step.Start + SfxTable[size_t(sfx)].Delay);
    return;
  }
}

void FloatText_AddLine(std::vector<TFloatTextLine>& lines, const std::u16string& text, int32_t value,
                       int32_t icon) {
  TFloatTextLine line{text, 0xFFFFFFFFu, icon};
  // A zero value leaves the bare text in the default colour. Otherwise the signed number follows,
  // as in "+5" or "-12"; the minus comes from to_string.
  if (value != 0) {
    const std::string number = (value > 0 ? "+" : "") + std::to_string(value);
    line.Text += u" " + std::u16string(number.begin(), number.end());
    line.Color = value < 0 ? 0xFFFF4000u : 0xFF40FF40u;
  }
  lines.push_back(std::move(line));
}

std::vector<TFloatTextLine> FloatText_Lines(const TBattleStep& step) {
  std::vector<TFloatTextLine> lines;
  const TRulesTables* rules = Rules();
  const TUnitChange& change = step.Change;
  for (const auto* list : {&change.SlotDelta, &change.InstantSpells})
    for (int32_t spell : *list) {
      if (spell <= 0) continue;
      // A spell number outside the table shows nothing.
      const TSpell* s = rules ? Spell_Of(*rules, spell) : nullptr;
      if (s) FloatText_AddLine(lines, s->Name, 0, std::max(0, s->Icon));
    }
  // Bonuses are listed only when neither spell list has a spell in its first place; later places
  // are not looked at.
  if (change.SlotDelta[0] <= 0 && change.InstantSpells[0] <= 0 && rules) {
    for (const TBonusBits* set : {&change.BonusesGained, &change.Marks}) {
      uint8_t bytes[BonusSetBytes] = {};
      std::memcpy(bytes, set, std::min(sizeof bytes, sizeof *set));
      for (uint8_t bonus : Unit_BonusList(bytes)) {
        TBonusTTX ttx;
        Bonus_GetTTX(*rules, bonus, ttx);
        if (ttx.Image > 0) FloatText_AddLine(lines, ttx.Name, 0, ttx.Image);
      }
    }
  }
  if (change.HealthDelta != 0 && TextsIni) {
    TextsIni->SelectSection("Hints");
    FloatText_AddLine(lines, Text_Get(*TextsIni, change.HealthDelta < 0 ? "Health_Dec" : "Health_Inc"),
                      change.HealthDelta, FloatTextHealthIcon);
    // The selected section is state of the shared TextsIni, so "Texts" is selected again for later
    // lookups.
    TextsIni->SelectSection("Texts");
  } else if (change.HealthDelta != 0) {
    FloatText_AddLine(lines, change.HealthDelta < 0 ? u"Health_Dec" : u"Health_Inc", change.HealthDelta,
                      FloatTextHealthIcon);
  }
  return lines;
}

TFloatTextPainter FloatTextPainter;

namespace {

// A sprite entry for a line: a free one, else a new one with the painter's new sprite.
int32_t LineEntry(const char* name) {
  // Reusing released sprites keeps the pool as large as the most lines ever held at once.
  const int32_t free = BattleEffects.ClaimSprite();
  if (free >= 0) return free;
  const int32_t sprite = FloatTextPainter.NewSprite ? FloatTextPainter.NewSprite() : -1;
  return BattleEffects.AddEntry(ekSprite, name, sprite);
}

// A reused sprite keeps its old state, so place and offset are set before the move adds to them.
// The text rises 300 pixels in 2000 ms, is hidden, and only then released. Being hidden, it can be
// claimed and repainted early without showing before its new start.
void ScheduleLine(int32_t entry, int32_t personage, int32_t t, float height) {
  BattleEffects.AddShowTask(etShow, t, 1, entry);
  BattleEffects.AddTask(etAttach, t, personage, entry, std::string(), 0, 0);
  BattleEffects.AddMoveTask(etSetPosition, t, 0, {0, height, 0}, entry);
  BattleEffects.AddMoveTask(etSetOffset, t, 0, {0, 0, 0}, entry);
  BattleEffects.AddMoveTask(etMoveOffset, t, 2000, {0, -300, 0}, entry);
  BattleEffects.AddShowTask(etShow, t + 2000, 0, entry);
  BattleEffects.AddEntryTask(etRelease, t + 2000, std::string(), entry);
}

}  // namespace

// The margin of 0.2 is not scaled: an unmounted unit at 150 percent gives 1.8 * 1.5 + 0.2 = 2.9. A
// scale of 0 or less means unscaled.
float FloatText_Height(const TUnit* unit, int32_t scalePercent) {
  float h = unit && unit->Mounted ? 2.7f : 1.8f;
  if (scalePercent > 0 && scalePercent != 100) h = h * float(scalePercent) / 100.0f;
  return h + 0.2f;
}

void FloatTexts_Show(const TBattleStep& step, int32_t s, int32_t entry, const TUnit* unit) {
  const std::vector<TFloatTextLine> lines = FloatText_Lines(step);
  if (lines.empty()) return;
  const int32_t scale =
      unit && FloatTextPainter.ScalePercent ? FloatTextPainter.ScalePercent(unit->TypeIndex) : 0;
  const float height = FloatText_Height(unit, scale);
  for (size_t i = 0; i < lines.size(); ++i) {
    // With s at 1000 the lines start at 1700, 1900 and so on. At 150 pixels a second, 200 ms keeps
    // them 30 pixels apart.
    const int32_t t = s + 700 + 200 * int32_t(i);
    const int32_t text = LineEntry("Sprite_Text");
    int32_t width = 0;
    if (FloatTextPainter.PaintText)
      width = FloatTextPainter.PaintText(BattleEffects.Entries[size_t(text)].Value, lines[i]);
    ScheduleLine(text, entry, t, height);
    if (lines[i].Icon > 0) {
      const int32_t icon = LineEntry("Sprite_Icon");
      // The icon sprite moves exactly like the text, so its place to the left is painted in: a
      // text 100 wide puts it at -90.
      if (FloatTextPainter.PaintIcon)
        FloatTextPainter.PaintIcon(BattleEffects.Entries[size_t(icon)].Value, lines[i].Icon, -width / 2 - 40,
                                   -16);
      ScheduleLine(icon, entry, t, height);
    }
  }
}
