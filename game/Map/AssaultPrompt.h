#pragma once
// The prompt before the hero storms a defended building whose defenders shoot first
// ("Assault.ini"): both armies as the opening volley leaves them, begin or retreat. The rosters
// shown are a simulation's; closing the prompt in any way puts the saved rosters back.
#include <cstdint>
#include <functional>

#include "gamedata/Global/UnitRecord.h"

class TGUI_GraphicWindow;
class TGUI_Window;

extern TGUI_GraphicWindow* Assault_Window;

// What the prompt needs of screens built elsewhere; empty does nothing.
struct TAssaultHooks {
  // Writes the opening volley's outcome into the two rosters (side 0 the hero's, side 1 the enemy's).
  std::function<void(TArmyUnits& hero, TArmyUnits& enemy)> Simulate;
  std::function<void()> RenderBackdrop;
};
extern TAssaultHooks AssaultHooks;

TGUI_GraphicWindow* Assault_CreateWindow();
// Frees the panels and the prompt's own window (program end, tests).
void Assault_Free();
void Assault_Show();
void Assault_WindowProc(int32_t code, TGUI_Window* window);
// b_Yes: on to the battle loading screen; b_No: back to the last free point.
void Assault_Begin();
void Assault_Retreat();
// The rosters of the hero and the enemy saved, then the opening volley written into them; and the
// saved rosters put back (every close of the prompt does).
void Assault_SaveAndSimulate();
void Assault_RestoreRosters();
// The two sides' strengths as the battle results count them after the opening volley.
struct TAssaultForecast {
  int32_t Strength[2] = {0, 0};      // side 0 the hero's, side 1 the enemy's
  int32_t StrengthLeft[2] = {0, 0};  // what stands after the volley
};
// The defenders' opening volley of the battle between the hero and enemy, simulated on copies of
// both sides: each living unit's health, hit points and standing (its fate) afterwards written into
// the rosters given (the hero's, the enemy's), its stun and fear cleared; then the sides' battle
// results. The game's Simulate hook.
struct TGameSession;
TAssaultForecast Assault_OpeningVolley(TGameSession& session, int32_t enemy, TArmyUnits& hero,
                                       TArmyUnits& foe);
// The enemy army of the prepared battle (side 1); 0 when none.
int32_t Assault_EnemyArmy();
