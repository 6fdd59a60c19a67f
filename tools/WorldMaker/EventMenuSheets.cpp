// The event editor's menu sheets: one badge row per entry of the menu each sheet serves (army
// groups, building groups, the value menu, the army, building, journal and hero actions, the unit
// states), 16 pixels a cell like the event icons they follow in the editor's image list. The army
// sheet has a column per army state after the menu's own: friendly, hostile, dead, defeated.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/WorldMaker/IconDrawing.h"
#include "tools/WorldMaker/Symbols.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kStroke = 1.3f;  // the width of drawn strokes, in pixels

const uint32_t kInk = 0xFFF4DC, kRed = 0xE03030, kGreen = 0x50D060, kGold = 0xF0C830;

// A badge: a dark rim and the ground, as the event icons have.
void Badge(TPicture& p, float cx, float cy, const TRgba& ground) {
  Draw_Disc(p, cx, cy, 7.6f, Rgba(0x101010));
  Draw_Disc(p, cx, cy, 6.6f, ground);
}

// A stroke with round ends, so joined strokes read as one line.
void Stroke(TPicture& p, float x0, float y0, float x1, float y1, const TRgba& ink, float width = kStroke) {
  Draw_Line(p, x0, y0, x1, y1, width, ink);
  Draw_Disc(p, x0, y0, width / 2, ink);
  Draw_Disc(p, x1, y1, width / 2, ink);
}

// The arc of the ellipse (rx, ry) from angle a0 to a1 (radians, clockwise on screen as y grows down).
void ArcXY(TPicture& p, float cx, float cy, float rx, float ry, float a0, float a1, const TRgba& ink,
           float width = kStroke) {
  const int32_t steps = std::max(2, int32_t(std::fabs(a1 - a0) * std::max(rx, ry) / 1.5f));
  for (int32_t k = 0; k < steps; ++k) {
    const float t0 = a0 + (a1 - a0) * float(k) / float(steps),
                t1 = a0 + (a1 - a0) * float(k + 1) / float(steps);
    Stroke(p, cx + rx * std::cos(t0), cy + ry * std::sin(t0), cx + rx * std::cos(t1), cy + ry * std::sin(t1),
           ink, width);
  }
}
void Arc(TPicture& p, float cx, float cy, float r, float a0, float a1, const TRgba& ink,
         float width = kStroke) {
  ArcXY(p, cx, cy, r, r, a0, a1, ink, width);
}

void Ring(TPicture& p, float cx, float cy, float r, const TRgba& ink, const TRgba& ground,
          float width = kStroke) {
  Draw_Disc(p, cx, cy, r + width / 2, ink);
  Draw_Disc(p, cx, cy, r - width / 2, ground);
}

// Glyphs as strokes on a grid 4 wide and 6 high: digits and the few marks the value menu needs.
void Glyph(TPicture& p, char c, float x, float y, float unit, const TRgba& ink) {
  struct TSeg {
    float x0, y0, x1, y1;
  };
  const auto draw = [&](std::initializer_list<TSeg> segments) {
    for (const TSeg& s : segments)
      Stroke(p, x + s.x0 * unit, y + s.y0 * unit, x + s.x1 * unit, y + s.y1 * unit, ink);
  };
  const float cx = x + 2 * unit;
  switch (c) {
    case '0':
      ArcXY(p, cx, y + 3 * unit, 1.9f * unit, 2.9f * unit, 0, 2 * kPi, ink);
      break;
    case '1':
      draw({{2, 0, 2, 6}, {2, 0, 0.8f, 1.2f}});
      break;
    case '2':
      Arc(p, cx, y + 1.8f * unit, 1.8f * unit, kPi, 2.1f * kPi, ink);
      draw({{3.6f, 2.6f, 0, 6}, {0, 6, 4, 6}});
      break;
    case '3':
      Arc(p, cx, y + 1.5f * unit, 1.6f * unit, 1.05f * kPi, 2.5f * kPi, ink);
      Arc(p, cx, y + 4.4f * unit, 1.6f * unit, 1.5f * kPi, 2.95f * kPi, ink);
      break;
    case '4':
      draw({{3, 0, 3, 6}, {3, 0, 0, 4}, {0, 4, 4, 4}});
      break;
    case '5':
      draw({{4, 0, 0.5f, 0}, {0.5f, 0, 0.3f, 2.8f}});
      Arc(p, cx, y + 4.1f * unit, 1.9f * unit, 1.25f * kPi, 2.8f * kPi, ink);
      break;
    case '6':
      Arc(p, cx, y + 4.1f * unit, 1.9f * unit, 0, 2 * kPi, ink);
      Arc(p, cx + 1.6f * unit, y + 4 * unit, 3.6f * unit, 1.05f * kPi, 1.45f * kPi, ink);
      break;
    case '7':
      draw({{0, 0, 4, 0}, {4, 0, 1.5f, 6}});
      break;
    case '8':
      Arc(p, cx, y + 1.5f * unit, 1.5f * unit, 0, 2 * kPi, ink);
      Arc(p, cx, y + 4.4f * unit, 1.8f * unit, 0, 2 * kPi, ink);
      break;
    case '9':
      Arc(p, cx, y + 1.9f * unit, 1.9f * unit, 0, 2 * kPi, ink);
      Arc(p, cx - 1.6f * unit, y + 2 * unit, 3.6f * unit, 0.05f * kPi, 0.45f * kPi, ink);
      break;
    case '<':
      draw({{4, 0.5f, 0, 3}, {0, 3, 4, 5.5f}});
      break;
    case 'C':
      Arc(p, cx, y + 3 * unit, 2.5f * unit, 0.3f * kPi, 1.7f * kPi, ink);
      break;
    default:  // '!'
      draw({{2, 0, 2, 3.8f}});
      Draw_Disc(p, cx, y + 5.6f * unit, kStroke * 0.6f, ink);
      break;
  }
}

// Text of glyphs 4 units wide with a unit between them, centred on (cx, cy).
void Glyphs(TPicture& p, const char* text, float cx, float cy, float unit, const TRgba& ink) {
  const int32_t n = int32_t(std::strlen(text));
  const float width = float(n) * 4 * unit + float(n - 1) * unit;
  for (int32_t i = 0; i < n; ++i)
    Glyph(p, text[i], cx - width / 2 + float(i) * 5 * unit, cy - 3 * unit, unit, ink);
}

// ---- shared small pictures, each about 10 pixels across, centred at (cx, cy)

void House(TPicture& p, float cx, float cy, float w, const TRgba& ink) {
  Draw_Rect(p, cx - w * 0.4f, cy - w * 0.05f, cx + w * 0.4f, cy + w * 0.5f, ink);
  Draw_Polygon(p, {{cx - w * 0.55f, cy}, {cx, cy - w * 0.5f}, {cx + w * 0.55f, cy}}, ink);
}

// A broad sword from lower left to upper right.
void Blade(TPicture& p, float cx, float cy, const TRgba& ink) {
  Stroke(p, cx - 1.5f, cy + 1.5f, cx + 4.2f, cy - 4.2f, ink, 2.2f);
  Stroke(p, cx - 4, cy - 0.5f, cx + 0.5f, cy + 4, ink, 1.4f);
  Stroke(p, cx - 2, cy + 2, cx - 4.5f, cy + 4.5f, Rgba_Scale(ink, 0.7f), 1.6f);
}

// A bold arrow to the upper right.
void Pointer(TPicture& p, float cx, float cy, const TRgba& ink) {
  Stroke(p, cx - 4.5f, cy + 4.5f, cx + 1.5f, cy - 1.5f, ink, 1.9f);
  Draw_Polygon(p, {{cx + 5, cy - 5}, {cx - 1, cy - 3.6f}, {cx + 3.6f, cy + 1}}, ink);
}

void Flag(TPicture& p, float cx, float cy, const TRgba& ink) {
  Stroke(p, cx - 3, cy - 5, cx - 3, cy + 5, ink, 1.1f);
  Draw_Polygon(p, {{cx - 2.5f, cy - 5}, {cx + 4.5f, cy - 3}, {cx - 2.5f, cy}}, ink);
}

void Target(TPicture& p, float cx, float cy, const TRgba& ink, const TRgba& ground) {
  Ring(p, cx, cy, 4.2f, ink, ground, 1.2f);
  Draw_Disc(p, cx, cy, 1.7f, ink);
}

// A circle of arrows: the patrol and the re-arming.
void Circling(TPicture& p, float cx, float cy, const TRgba& ink) {
  Arc(p, cx, cy, 3.8f, -0.6f * kPi, 0.9f * kPi, ink);
  Draw_Polygon(p, {{cx - 5.8f, cy}, {cx - 1.8f, cy}, {cx - 3.9f, cy + 3}}, ink);
  Arc(p, cx, cy, 3.8f, 1.15f * kPi, 1.25f * kPi, ink);
}

void Coin(TPicture& p, float cx, float cy) {
  Draw_Disc(p, cx, cy, 4.3f, Rgba(kGold));
  Ring(p, cx, cy, 2.6f, Rgba(0xA07818), Rgba(kGold), 0.9f);
}

void Scales(TPicture& p, float cx, float cy, const TRgba& ink) {
  Stroke(p, cx, cy - 5, cx, cy + 4, ink, 1.1f);
  Stroke(p, cx - 4.5f, cy - 3, cx + 4.5f, cy - 3, ink, 1.1f);
  Stroke(p, cx - 3, cy + 4.5f, cx + 3, cy + 4.5f, ink, 1.1f);
  for (float side : {-1.0f, 1.0f})
    Draw_Polygon(
        p, {{cx + side * 4.5f, cy - 2.5f}, {cx + side * 6.5f, cy + 1.5f}, {cx + side * 2.5f, cy + 1.5f}},
        ink);
}

void Person(TPicture& p, float cx, float cy, const TRgba& ink) {
  Draw_Disc(p, cx, cy - 2.6f, 2.2f, ink);
  Draw_Polygon(p, {{cx - 4, cy + 4.5f}, {cx - 3, cy + 0.2f}, {cx + 3, cy + 0.2f}, {cx + 4, cy + 4.5f}}, ink);
}

void Check(TPicture& p, float cx, float cy, const TRgba& ink) {
  Stroke(p, cx - 3.8f, cy, cx - 1.2f, cy + 3, ink, 1.8f);
  Stroke(p, cx - 1.2f, cy + 3, cx + 3.8f, cy - 3.5f, ink, 1.8f);
}

void Cross(TPicture& p, float cx, float cy, float r, const TRgba& ink, float width = 1.8f) {
  Stroke(p, cx - r, cy - r, cx + r, cy + r, ink, width);
  Stroke(p, cx - r, cy + r, cx + r, cy - r, ink, width);
}

// ---- the sheets: the sign of each row

// The army groups: the hero's, the kind groups 1..9 (lords, guards, clergy, bandits, peasants,
// heretics, monsters, travellers, couriers), the current army.
void ArmySign(TPicture& p, int32_t row, float cx, float cy, const TRgba& ink, const TRgba& ground) {
  switch (row) {
    case 0:
      Symbol_Draw(p, TSymbol::Star, cx, cy, 11, ink);
      break;
    case 1:
      Symbol_Draw(p, TSymbol::Crown, cx, cy + 0.5f, 10, ink);
      break;
    case 2:
      Draw_Polygon(p, Shield_Outline(cx - 4, cy - 5, 8, 10), ink);
      Draw_Rect(p, cx - 0.6f, cy - 4, cx + 0.6f, cy + 3.5f, ground);
      break;
    case 3:
      Draw_Rect(p, cx - 0.9f, cy - 5, cx + 0.9f, cy + 5, ink);
      Draw_Rect(p, cx - 3.8f, cy - 2.4f, cx + 3.8f, cy - 0.6f, ink);
      break;
    case 4:  // crossed daggers
      Stroke(p, cx - 4, cy + 4, cx + 3.5f, cy - 3.5f, ink);
      Stroke(p, cx + 4, cy + 4, cx - 3.5f, cy - 3.5f, ink);
      Stroke(p, cx - 4, cy + 1.2f, cx - 1.2f, cy + 4, ink);
      Stroke(p, cx + 4, cy + 1.2f, cx + 1.2f, cy + 4, ink);
      break;
    case 5:  // a pitchfork
      Stroke(p, cx, cy - 1, cx, cy + 5, ink);
      Stroke(p, cx - 3, cy - 1, cx + 3, cy - 1, ink);
      for (float x : {-3.0f, 0.0f, 3.0f}) Stroke(p, cx + x, cy - 1, cx + x, cy - 5, ink, 1.1f);
      break;
    case 6:
      Symbol_Draw(p, TSymbol::Flame, cx, cy, 11, ink);
      break;
    case 7:
      Symbol_Draw(p, TSymbol::Skull, cx, cy, 11, ink);
      break;
    case 8:  // a cart wheel
      Ring(p, cx, cy, 4.2f, ink, ground, 1.3f);
      for (int32_t k = 0; k < 3; ++k) {
        const float a = float(k) * kPi / 3;
        Stroke(p, cx - 4 * std::cos(a), cy - 4 * std::sin(a), cx + 4 * std::cos(a), cy + 4 * std::sin(a), ink,
               0.9f);
      }
      break;
    case 9:  // a letter
      Draw_Rect(p, cx - 4.8f, cy - 3.2f, cx + 4.8f, cy + 3.4f, ink);
      Stroke(p, cx - 4.3f, cy - 2.6f, cx, cy + 0.6f, ground, 1);
      Stroke(p, cx + 4.3f, cy - 2.6f, cx, cy + 0.6f, ground, 1);
      break;
    default:  // the army met
      Target(p, cx, cy, ink, ground);
      break;
  }
}

// The building groups (towns, castles, villages, temples, markets, taverns, ports, mines, camps,
// houses, ruins, caves, altars, cemeteries), then the event points.
void BuildingSign(TPicture& p, int32_t row, float cx, float cy, const TRgba& ink, const TRgba& ground) {
  switch (row) {
    case 0:  // a spire over a house
      Draw_Rect(p, cx - 5, cy - 2.5f, cx - 1.8f, cy + 4.8f, ink);
      Draw_Polygon(p, {{cx - 5.6f, cy - 2.5f}, {cx - 3.4f, cy - 6.5f}, {cx - 1.2f, cy - 2.5f}}, ink);
      Draw_Rect(p, cx - 1.8f, cy + 0.5f, cx + 4.8f, cy + 4.8f, ink);
      Draw_Polygon(p, {{cx - 1.8f, cy + 0.8f}, {cx + 1.5f, cy - 3}, {cx + 5.6f, cy + 0.8f}}, ink);
      Draw_Rect(p, cx - 1.8f, cy - 1, cx - 1, cy + 4.8f, ground);
      Draw_Rect(p, cx + 0.8f, cy + 2.2f, cx + 2.2f, cy + 4.8f, ground);
      break;
    case 1:
      Symbol_Draw(p, TSymbol::Tower, cx, cy, 11, ink);
      break;
    case 2:  // two cottages
      House(p, cx - 2.6f, cy + 0.2f, 6, ink);
      Draw_Rect(p, cx, cy - 1, cx + 1.2f, cy + 5, ground);
      House(p, cx + 3.2f, cy + 1.6f, 5, ink);
      break;
    case 3:  // a church
      House(p, cx, cy + 1.5f, 8, ink);
      Stroke(p, cx, cy - 5.2f, cx, cy - 1.5f, ink, 1);
      Stroke(p, cx - 1.5f, cy - 4, cx + 1.5f, cy - 4, ink, 1);
      break;
    case 4:  // a purse
      Draw_Disc(p, cx, cy + 1.2f, 4, ink);
      Draw_Polygon(p, {{cx - 2.5f, cy - 4.5f}, {cx + 2.5f, cy - 4.5f}, {cx + 1, cy - 2}, {cx - 1, cy - 2}},
                   ink);
      Draw_Disc(p, cx, cy + 1.2f, 1.5f, Rgba(kGold));
      break;
    case 5:  // a mug
      Draw_Rect(p, cx - 3.5f, cy - 3, cx + 1.8f, cy + 4.5f, ink);
      Ring(p, cx + 2.3f, cy + 0.8f, 1.8f, ink, ground, 1.1f);
      Draw_Rect(p, cx - 3.5f, cy - 3, cx + 1.8f, cy + 4.5f, ink);
      Draw_Ellipse(p, cx - 0.85f, cy - 3.5f, 3.2f, 1.4f, Rgba(0xFFFFFF));
      break;
    case 6:  // an anchor
      Stroke(p, cx, cy - 3, cx, cy + 4.5f, ink);
      Ring(p, cx, cy - 4, 1.3f, ink, ground, 1);
      Stroke(p, cx - 2.5f, cy - 1.5f, cx + 2.5f, cy - 1.5f, ink, 1);
      Arc(p, cx, cy + 0.5f, 4, 0.15f * kPi, 0.85f * kPi, ink);
      break;
    case 7:  // a pick
      Stroke(p, cx - 4, cy + 4.8f, cx + 2, cy - 2.2f, Rgba_Scale(ink, 0.75f), 1.6f);
      Stroke(p, cx - 2.2f, cy - 5, cx + 2.6f, cy - 3, ink, 1.7f);
      Stroke(p, cx + 2.6f, cy - 3, cx + 5.2f, cy + 1.6f, ink, 1.7f);
      break;
    case 8:  // a tent
      Draw_Polygon(p, {{cx, cy - 5}, {cx + 5.5f, cy + 4.5f}, {cx - 5.5f, cy + 4.5f}}, ink);
      Draw_Polygon(p, {{cx, cy - 0.5f}, {cx + 1.8f, cy + 4.5f}, {cx - 1.8f, cy + 4.5f}}, ground);
      break;
    case 9:
      House(p, cx, cy + 0.5f, 9, ink);
      Draw_Rect(p, cx - 1, cy + 2, cx + 1, cy + 5, ground);
      break;
    case 10:  // a broken wall
      Draw_Polygon(p,
                   {{cx - 5, cy + 4.5f},
                    {cx - 5, cy - 3},
                    {cx - 2.5f, cy - 1},
                    {cx - 1, cy - 4.5f},
                    {cx + 1.5f, cy},
                    {cx + 3, cy - 1.5f},
                    {cx + 5, cy + 1},
                    {cx + 5, cy + 4.5f}},
                   ink);
      Draw_Rect(p, cx - 3, cy + 1.2f, cx - 1.2f, cy + 2.6f, ground);
      Draw_Rect(p, cx + 1, cy + 2.2f, cx + 3, cy + 3.6f, ground);
      break;
    case 11:  // a cave mouth in a hill
      Draw_Polygon(p, {{cx - 6, cy + 4.5f}, {cx - 3, cy - 3}, {cx + 1, cy - 4.5f}, {cx + 6, cy + 4.5f}}, ink);
      Draw_Ellipse(p, cx, cy + 3, 2.4f, 3.4f, Rgba(0x101010));
      Draw_Rect(p, cx - 2.4f, cy + 3, cx + 2.4f, cy + 4.6f, Rgba(0x101010));
      break;
    case 12:  // an altar stone with its flame
      Draw_Rect(p, cx - 4.5f, cy + 1, cx + 4.5f, cy + 2.6f, ink);
      Draw_Rect(p, cx - 3, cy + 2.6f, cx + 3, cy + 4.8f, ink);
      Symbol_Draw(p, TSymbol::Flame, cx, cy - 2.5f, 6.5f, Rgba(0xF08030));
      break;
    case 13:  // a gravestone
      Draw_Disc(p, cx, cy - 1.5f, 3.5f, ink);
      Draw_Rect(p, cx - 3.5f, cy - 1.5f, cx + 3.5f, cy + 4.8f, ink);
      Stroke(p, cx, cy - 3, cx, cy + 2, ground, 1);
      Stroke(p, cx - 1.6f, cy - 1.3f, cx + 1.6f, cy - 1.3f, ground, 1);
      break;
    default:  // the event points
      Symbol_Draw(p, TSymbol::Drop, cx, cy, 11, ink);
      break;
  }
}

// The value menu: operators, logic groups, the digits, off and on, now and again, the distances.
void MathSign(TPicture& p, int32_t row, float cx, float cy, const TRgba& ink, const TRgba& ground) {
  if (row >= 9 && row <= 18) {
    const char digit[2] = {char('0' + row - 9), 0};
    Glyphs(p, digit, cx, cy, 1.35f, ink);
    return;
  }
  switch (row) {
    case 0:
      Stroke(p, cx - 4, cy, cx + 4, cy, ink, 1.8f);
      Stroke(p, cx, cy - 4, cx, cy + 4, ink, 1.8f);
      break;
    case 1:
      Stroke(p, cx - 4, cy, cx + 4, cy, ink, 1.8f);
      break;
    case 2:
    case 3:
      Stroke(p, cx - 4, cy - 2, cx + 4, cy - 2, ink, 1.5f);
      Stroke(p, cx - 4, cy + 2, cx + 4, cy + 2, ink, 1.5f);
      if (row == 3) Stroke(p, cx + 2.5f, cy - 5, cx - 2.5f, cy + 5, ink, 1.3f);
      break;
    case 4:
      Stroke(p, cx + 3.5f, cy - 4, cx - 3.5f, cy, ink, 1.6f);
      Stroke(p, cx - 3.5f, cy, cx + 3.5f, cy + 4, ink, 1.6f);
      break;
    case 5:
      Stroke(p, cx - 3.5f, cy - 4, cx + 3.5f, cy, ink, 1.6f);
      Stroke(p, cx + 3.5f, cy, cx - 3.5f, cy + 4, ink, 1.6f);
      break;
    case 6:  // all of the group: three dots, all full
    case 7:  // any: one full
    case 8:  // one: one full, the others struck out
      for (int32_t k = 0; k < 3; ++k) {
        const float x = cx + (float(k) - 1) * 3.8f, y = cy + (k == 1 ? -2.2f : 2.2f);
        if (row == 6 || k == 1)
          Draw_Disc(p, x, y, 1.9f, ink);
        else
          Ring(p, x, y, 1.4f, ink, ground, 0.9f);
      }
      if (row == 8) {
        Stroke(p, cx - 5.5f, cy + 4.2f, cx - 2, cy + 0.2f, Rgba(kRed), 1);
        Stroke(p, cx + 2, cy + 4.2f, cx + 5.5f, cy + 0.2f, Rgba(kRed), 1);
      }
      break;
    case 19:  // off: an empty ring
      Ring(p, cx, cy, 3.6f, Rgba(0xB0B0B0), ground, 1.6f);
      break;
    case 20:  // on: a lit lamp
      Draw_Disc(p, cx, cy, 4.2f, Rgba(kGreen));
      Draw_Disc(p, cx - 1.2f, cy - 1.2f, 1.4f, Rgba(0xE0FFE0));
      break;
    case 21:
      Symbol_Draw(p, TSymbol::Bolt, cx, cy, 11, Rgba(kGold));
      break;
    case 22:
      Circling(p, cx, cy, ink);
      break;
    case 23:
      Glyphs(p, "<C", cx, cy, 1.05f, ink);
      break;
    case 24:
      Glyphs(p, "C<", cx, cy, 1.05f, ink);
      break;
    default:  // at the building
      House(p, cx, cy + 0.5f, 9, ink);
      break;
  }
}

// The army actions: on the map, off it, a goal, a patrol, attack the hero, move, heal, wound.
void ArmyActionSign(TPicture& p, int32_t row, float cx, float cy, const TRgba& ink, const TRgba& ground) {
  switch (row) {
    case 0:
      Flag(p, cx, cy, ink);
      break;
    case 1:
      Flag(p, cx, cy, Rgba_Scale(ink, 0.6f));
      Cross(p, cx, cy, 4, Rgba(kRed));
      break;
    case 2:
      Target(p, cx, cy, ink, ground);
      break;
    case 3:
      Circling(p, cx, cy, ink);
      break;
    case 4:
      Blade(p, cx, cy, ink);
      break;
    case 5:
      Pointer(p, cx, cy, ink);
      break;
    case 6:
      Symbol_Draw(p, TSymbol::Heart, cx, cy, 10, Rgba(kGreen));
      break;
    default:
      Symbol_Draw(p, TSymbol::Drop, cx, cy, 10, Rgba(kRed));
      break;
  }
}

// The building actions: entrance closed, garrison, hiring, trade, healing, the fourth service,
// income, given to an army.
void BuildingActionSign(TPicture& p, int32_t row, float cx, float cy, const TRgba& ink, const TRgba& ground) {
  switch (row) {
    case 0:  // a padlock
      Arc(p, cx, cy - 1.5f, 2.6f, kPi, 2 * kPi, ink, 1.4f);
      Stroke(p, cx - 2.6f, cy - 1.5f, cx - 2.6f, cy, ink, 1.4f);
      Stroke(p, cx + 2.6f, cy - 1.5f, cx + 2.6f, cy, ink, 1.4f);
      Draw_Rect(p, cx - 4.2f, cy - 0.5f, cx + 4.2f, cy + 5, ink);
      Draw_Disc(p, cx, cy + 1.8f, 1, ground);
      break;
    case 1:
      Draw_Polygon(p, Shield_Outline(cx - 4, cy - 5, 8, 10), ink);
      break;
    case 2:  // a person and a plus
      Person(p, cx - 1.2f, cy + 0.4f, ink);
      Stroke(p, cx + 2.5f, cy - 3, cx + 5.5f, cy - 3, Rgba(kGreen), 1.3f);
      Stroke(p, cx + 4, cy - 4.5f, cx + 4, cy - 1.5f, Rgba(kGreen), 1.3f);
      break;
    case 3:
      Scales(p, cx, cy, ink);
      break;
    case 4:
      Symbol_Draw(p, TSymbol::Cross, cx, cy, 9.5f, Rgba(kRed));
      break;
    case 5:
      Symbol_Draw(p, TSymbol::Star, cx, cy, 11, ink);
      break;
    case 6:
      Coin(p, cx, cy);
      break;
    default:
      Flag(p, cx, cy, ink);
      break;
  }
}

// The journal actions: quest done, failed, a place marked, a quest opened, a variable shown.
void LogSign(TPicture& p, int32_t row, float cx, float cy, const TRgba& ink, const TRgba&) {
  switch (row) {
    case 0:
      Check(p, cx, cy, Rgba(kGreen));
      break;
    case 1:
      Cross(p, cx, cy, 3.3f, Rgba(kRed));
      break;
    case 2:
      Symbol_Draw(p, TSymbol::Drop, cx, cy, 11, ink);
      break;
    case 3:
      Glyphs(p, "!", cx - 1, cy, 1.4f, Rgba(kGold));
      break;
    default:
      Symbol_Draw(p, TSymbol::Eye, cx, cy, 11, ink);
      break;
  }
}

// The unit states: unhurt, alive, down at one hit, dead.
void UnitStateSign(TPicture& p, int32_t row, float cx, float cy, const TRgba& ink, const TRgba& ground) {
  if (row == 3) {
    Symbol_Draw(p, TSymbol::Skull, cx, cy, 11, ink);
    return;
  }
  Symbol_Draw(p, TSymbol::Heart, cx, cy + 0.5f, 10.5f, Rgba(kRed));
  if (row == 1) {  // half full
    TPicture half(16, 16);
    Symbol_Draw(half, TSymbol::Heart, 8, 8.5f, 10.5f, Rgba_Scale(Rgba(kRed), 0.35f));
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 9; x < 16; ++x) p.Blend(int32_t(cx) - 8 + x, int32_t(cy) - 8 + y, half.At(x, y), 1);
  }
  if (row == 2) {  // cracked
    Stroke(p, cx - 0.5f, cy - 3, cx + 1, cy, ground, 1);
    Stroke(p, cx + 1, cy, cx - 1, cy + 2, ground, 1);
  }
}

// The hero actions: time passes, moved, walks to, sleeps, the map, an achievement, loses the
// valuables, revives, heals the army, wounds the army.
void HeroSign(TPicture& p, int32_t row, float cx, float cy, const TRgba& ink, const TRgba& ground) {
  switch (row) {
    case 0:  // an hourglass
      Draw_Polygon(p, {{cx - 3.8f, cy - 5}, {cx + 3.8f, cy - 5}, {cx, cy}}, ink);
      Draw_Polygon(p, {{cx, cy}, {cx + 3.8f, cy + 5}, {cx - 3.8f, cy + 5}}, ink);
      Draw_Polygon(p, {{cx - 1.8f, cy - 3.5f}, {cx + 1.8f, cy - 3.5f}, {cx, cy - 1}}, Rgba(kGold));
      break;
    case 1:  // a portal
      Draw_Ellipse(p, cx, cy, 3.4f, 5.2f, ink);
      Draw_Ellipse(p, cx, cy, 2, 3.8f, Rgba(0x60A0F0));
      break;
    case 2:
      Pointer(p, cx, cy, ink);
      break;
    case 3:
      Symbol_Draw(p, TSymbol::Crescent, cx, cy, 11, ink);
      break;
    case 4:  // a map with a route to a cross
      Draw_Rect(p, cx - 5, cy - 3.8f, cx + 5, cy + 3.8f, ink);
      for (float x : {-1.7f, 1.7f})
        Draw_Rect(p, cx + x - 0.4f, cy - 3.8f, cx + x + 0.4f, cy + 3.8f, Rgba_Scale(ink, 0.7f));
      for (int32_t k = 0; k < 3; ++k)
        Draw_Disc(p, cx - 3.6f + float(k) * 1.9f, cy + 2 - float(k) * 1.1f, 0.7f, Rgba(kRed));
      Cross(p, cx + 2.9f, cy - 1.3f, 1.3f, Rgba(kRed), 1);
      break;
    case 5:  // a cup
      Draw_Polygon(p, {{cx - 4, cy - 5}, {cx + 4, cy - 5}, {cx + 2.5f, cy}, {cx - 2.5f, cy}}, Rgba(kGold));
      Draw_Disc(p, cx, cy - 1, 2.6f, Rgba(kGold));
      Draw_Rect(p, cx - 0.7f, cy + 1, cx + 0.7f, cy + 3.5f, Rgba(kGold));
      Draw_Rect(p, cx - 3, cy + 3.5f, cx + 3, cy + 5, Rgba(kGold));
      break;
    case 6:  // gold and a minus
      Coin(p, cx - 1, cy + 1.2f);
      Stroke(p, cx + 1.5f, cy - 3.8f, cx + 4.5f, cy - 3.8f, Rgba(kRed), 1.6f);
      break;
    case 7:  // an ankh
      Ring(p, cx, cy - 2.8f, 1.9f, ink, ground, 1.3f);
      Stroke(p, cx, cy - 0.8f, cx, cy + 5, ink, 1.5f);
      Stroke(p, cx - 3.5f, cy + 0.8f, cx + 3.5f, cy + 0.8f, ink, 1.5f);
      break;
    case 8:
      Symbol_Draw(p, TSymbol::Heart, cx, cy, 10, Rgba(kGreen));
      break;
    default:
      Symbol_Draw(p, TSymbol::Drop, cx, cy, 10, Rgba(kRed));
      break;
  }
}

using TSign = void (*)(TPicture&, int32_t, float, float, const TRgba&, const TRgba&);

// One column of badges on the ground colour, one row per menu entry.
TPicture StripSheet(int32_t rows, uint32_t ground, TSign sign) {
  const int32_t side = EventIconSide;
  TPicture p(side, rows * side);
  for (int32_t r = 0; r < rows; ++r) {
    const float cx = side / 2.0f, cy = float(r * side) + side / 2.0f;
    Badge(p, cx, cy, Rgba(ground));
    sign(p, r, cx, cy, Rgba(kInk), Rgba(ground));
  }
  return p;
}

// The army groups: column 0 for the menus, then the states by ground colour.
TPicture ArmySheet() {
  static const uint32_t grounds[EventArmyStates] = {0x4A5A7A, 0x2E8A3A, 0xB02828, 0x505050, 0xC08020};
  const int32_t side = EventIconSide;
  TPicture p(EventArmyStates * side, EventSubArmyRows * side);
  for (int32_t r = 0; r < EventSubArmyRows; ++r)
    for (int32_t c = 0; c < EventArmyStates; ++c) {
      const float cx = float(c * side) + side / 2.0f, cy = float(r * side) + side / 2.0f;
      const TRgba ground = Rgba(grounds[c]);
      Badge(p, cx, cy, ground);
      ArmySign(p, r, cx, cy, Rgba(c == 3 ? 0x9A9A9A : kInk), ground);
    }
  return p;
}

}  // namespace

TPicture EventMenuSheet(int32_t sheet) {
  switch (sheet) {
    case 0:
      return ArmySheet();
    case 1:
      return StripSheet(EventMenuSheets[1].Rows, 0x7A5A3A, BuildingSign);
    case 2:
      return StripSheet(EventMenuSheets[2].Rows, 0x34506A, MathSign);
    case 3:
      return StripSheet(EventMenuSheets[3].Rows, 0x3A6A5A, ArmyActionSign);
    case 4:
      return StripSheet(EventMenuSheets[4].Rows, 0x6A4A3A, BuildingActionSign);
    case 5:
      return StripSheet(EventMenuSheets[5].Rows, 0x6A5A30, LogSign);
    case 6:
      return StripSheet(EventMenuSheets[6].Rows, 0x4A4A5A, UnitStateSign);
    default:
      return StripSheet(EventMenuSheets[7].Rows, 0x5A3A6A, HeroSign);
  }
}
