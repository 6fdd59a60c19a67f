#include "game/Battle/BattleWindow.h"

#include "game/Battle/BattleCards.h"
#include "game/Battle/BattleLog.h"
#include "game/Battle/BattleMenu.h"
#include "game/Battle/BattleState.h"
#include "game/Shell/ScreenText.h"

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
}
