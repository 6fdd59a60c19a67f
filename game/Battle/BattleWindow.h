#pragma once
// The battle screen's flat parts joined to the battle step: the cards, the action bar, the
// initiative bar, the log and the menu answer the step's calls.
void BattleUi_Install();
// The log's names and texts from the battle's rules tables and "Texts.ini".
void BattleLog_UseRules();
