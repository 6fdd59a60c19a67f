#pragma once
// The sounds and floating texts of one played battle step, scheduled as tasks on the battle
// effects manager from the step's start: hits, footsteps, falls, cries, and the spell, bonus and
// health lines that rise over the personage.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "battle/BattleState.h"

void StepSound_Hit(const TBattleStep& step);
void StepSound_Footsteps(const TBattleStep& step);
void StepSound_Fall(const TBattleStep& step);
void StepSound_Voice(const TBattleStep& step);

// Armour kind (0 none .. 5 heavy) of a unit for its hit sounds; footsteps and falls raise it to 2.
int32_t Unit_ArmourKind(const TUnit& unit);

struct TFloatTextLine {
  std::u16string Text;
  uint32_t Color = 0xFFFFFFFF;  // ARGB
  int32_t Icon = 0;             // sprite, 0 none
};
void FloatText_AddLine(std::vector<TFloatTextLine>& lines, const std::u16string& text, int32_t value,
                       int32_t icon);
// The lines of a step, in their order.
std::vector<TFloatTextLine> FloatText_Lines(const TBattleStep& step);
// What draws the lines into sprites; the battle screen fills it, empty draws nothing (the tasks
// are scheduled all the same).
struct TFloatTextPainter {
  std::function<int32_t()> NewSprite;
  // Builds the line's text into the sprite, centred on its origin; returns the text's width.
  std::function<int32_t(int32_t sprite, const TFloatTextLine& line)> PaintText;
  std::function<void(int32_t sprite, int32_t icon, int32_t x, int32_t y)> PaintIcon;
  std::function<int32_t(int32_t unitType)> ScalePercent;
};
extern TFloatTextPainter FloatTextPainter;
// The sprite of the health lines' icon ("Charact_Health"), set by the game.
extern int32_t FloatTextHealthIcon;
// The height over the unit's point where its lines start.
float FloatText_Height(const TUnit* unit, int32_t scalePercent);
// Shows the step's lines over the personage entry from s.
void FloatTexts_Show(const TBattleStep& step, int32_t s, int32_t entry, const TUnit* unit);
