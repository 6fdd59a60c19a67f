#include "game/Battle/BattleWindow.h"

#include "battle/HitsSupport.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Battle/BattleCards.h"
#include "game/Battle/BattleField.h"
#include "game/Battle/BattleLog.h"
#include "game/Battle/BattleMenu.h"
#include "game/Battle/BattleState.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"

void BattleLog_UseRules();

void BattleUi_Install() {
  BattleCalls.UnitCard_Show = UnitCard_Show;
  BattleCalls.InitiativeBar_Refresh = [] {
    InitiativeBar_Update(BattleModel().Record, Clock_GetTime(false));
  };
  BattleCalls.InitiativeBar_Clear = InitiativeBar_Clear;
  BattleCalls.UnitCards_Clear = [] {
    UnitCard_Show(1, -1, -1, true);
    UnitCard_Show(2, -1, -1, true);
    ActionBar_Empty(0);
  };
  BattleCalls.BattleLog_Queue = BattleLog_AddStep;
  BattleCalls.BattleMenu_Show = BattleMenu_Show;
  BattleCalls.Field_RefreshMarkers = [] { Markers_Refresh(Clock_GetTime(false)); };
  BattleCalls.Field_HoverUpdate = [] { return Markers_Expire(Clock_GetTime(false)); };
  BattleCalls.Personage_Dying = [](int32_t side, int32_t unit) { Marker_Show(side, unit, false, false, 0); };
  BattleLog_UseRules();
}

namespace {

const TRulesTables* Rules() {
  const TBattleScreenModel& model = BattleModel();
  return model.UnitRules ? &model.UnitRules->Rules : nullptr;
}

std::u16string UnitName(int32_t side, int32_t unit) {
  const TRulesTables* rules = Rules();
  const TUnit* u = Battle_Unit(BattleModel().Record, side, unit);
  if (!rules || !u || u->TypeIndex < -MaxUnitTypes || u->TypeIndex > MaxUnitTypes) return {};
  return rules->UnitTypeNames[u->TypeIndex].Name;
}

// The weapon's bonus name for a blow, the spell's name for a cast.
std::u16string WhatText(const TBattleStep& step) {
  const TRulesTables* rules = Rules();
  const TUnit* u = Battle_Unit(BattleModel().Record, step.Side, step.Unit);
  if (!rules || !u) return {};
  switch (step.Kind) {
    case mFight:
    case mFightGroup:
    case mFightLong:
    case mFightCounter:
    case mFightBack:
    case mShoot:
    case mShootSlow:
    case mShootAimed:
    case mQuake: {
      const TBonusTTX* weapon = Bonus_Entry(*rules, WeaponKind(*u));
      return weapon ? weapon->Name : std::u16string();
    }
    case mSpell:
    case mEnemy:
    case mEnemyAll:
    case mAlly:
    case mAllyAll:
    case mBlessed:
    case mCursed:
    case mEnemyInstantly:
    case mSpellSummon: {
      const int32_t spell =
          step.Change.InstantSpells[0] > 0 ? step.Change.InstantSpells[0] : step.Change.SlotDelta[0];
      const TSpell* s = Spell_Of(*rules, spell);
      return s ? s->Name : std::u16string();
    }
    default:
      return {};
  }
}

std::u16string IconBonusName(int32_t bonus) {
  const TRulesTables* rules = Rules();
  const TBonusTTX* b = rules ? Bonus_Entry(*rules, bonus) : nullptr;
  return b && b->Image > 0 ? b->Name : std::u16string();
}

std::u16string HintText(std::string_view key) {
  if (TextsIni == nullptr || !TextsIni->SelectSection("Hints")) return {};
  std::u16string text = Text_Get(*TextsIni, key);
  TextsIni->SelectSection("Texts");
  return text;
}

}  // namespace

void BattleLog_UseRules() {
  BattleLog.UnitName = UnitName;
  BattleLog.WhatText = WhatText;
  BattleLog.IconBonusName = IconBonusName;
  BattleLog.HintText = HintText;
}
