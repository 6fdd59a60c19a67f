#pragma once
// Small emblems drawn into a box: the charges of coats of arms and the signs of spells and
// bonuses.
#include <cstdint>

#include "tools/WorldMaker/Picture.h"

enum class TSymbol : int32_t {
  Star,
  Cross,
  Disc,
  Lozenge,
  Crescent,
  Tower,
  Flame,
  Drop,
  Skull,
  Eye,
  Leaf,
  Bolt,
  Sword,
  Crown,
  Tree,
  Heart,
  Arrow,
  Sun,
  Count
};

// Draws the symbol centred at (cx, cy) filling a square of the given size.
void Symbol_Draw(TPicture& picture, TSymbol symbol, float cx, float cy, float size, const TRgba& colour);

// The shield outline used by coats of arms and shield icons, in a box (x, y, w, h).
std::vector<TPoint2> Shield_Outline(float x, float y, float w, float h);
// Desaturated and darker (a "put away" icon) or brighter (a highlighted one).
TPicture Picture_Greyed(const TPicture& picture);
TPicture Picture_Lightened(const TPicture& picture);
