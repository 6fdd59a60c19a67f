#pragma once
// The sample layout of the editor's battle test ("Battles\Sample.bsd"): two small mixed armies
// of the project's unit types, front rows of fighters with shooters and a mage behind.
#include "editor/AIBattle_Test/BattleTestSetup.h"
#include "gamedata/Global/RulesTables.h"

// Fills the set-up's four cell maps (the layout file's content); false when the rules hold too
// few unit types of a kind.
bool BattleLayout_MakeSample(const TRulesTables& rules, TBattleTestSetup& setup);
