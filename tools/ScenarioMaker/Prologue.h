#pragma once
// The prologue: a short tale that teaches marching, a town, a story event and a battle, and
// leads into the first map of "The Thornvale Border".
#include <cstdint>

#include "tools/ScenarioMaker/ScenarioMaker.h"
#include "tools/ScenarioMaker/StoryNumbers.h"

namespace story {

namespace prologue {
// Buildings and points keep the order every made map has; the two armies are the prologue's own.
enum : int32_t { Hearthwick = Town, Stonewatch = Castle, Applegarth = FirstVillage };
enum : int32_t { Pilgrims = 1, Cutpurses = 2 };
enum : int32_t { FirstSteps = 1, MarketDay, WaysideShrine, Ambush, RoadIsClear };
}  // namespace prologue

// The prologue's file, map and links, with its story.
TScenarioSpec PrologueSpec();
void PrologueStory(const TRulesTables& rules, TMapScenario& map, TScenarioTexts& texts);

}  // namespace story
