// Interface pictures: item icons, unit portraits, spell, bonus and achievement icons, coats of
// arms and cursors. Each picture is drawn from a few shapes chosen by what it shows, with its
// colours taken from a hash of its name, so every name gets its own picture on every run.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "tools/WorldMaker/IconDrawing.h"
#include "tools/WorldMaker/Symbols.h"
#include "tools/WorldMaker/WorldMaker.h"

namespace {

constexpr float kPi = 3.14159265f;

// This is the 32-bit FNV-1a hash: each byte is mixed in by exclusive or, then the product wraps
// modulo 2^32. Reading the characters as unsigned keeps bytes above 127 from being sign-extended,
// so the result does not depend on the platform's char. An empty name gives the starting value.
// Colours, beards and signs all hang on this number, so changing it redraws nearly everything
// under the same file names.
uint32_t NameSeed(const std::string& name) {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return h;
}

// The remainder of the seed is the index: seed 13 with four colours takes entry 1. The list must
// not be empty, since the remainder by zero is undefined. Reordering or extending a list changes
// the colours of existing names. Callers shift the seed by different amounts so that two choices
// for one picture do not move in step.
TRgba Pick(uint32_t seed, std::initializer_list<uint32_t> colours) {
  return Rgba(*(colours.begin() + seed % colours.size()));
}

const TRgba kSteel = Rgba(0xC8CDD4), kWood = Rgba(0x7A5430), kGold = Rgba(0xD8B040),
            kLeather = Rgba(0x6A4426);

// A weapon lying from lower left to upper right: shaft from (a) to (b) in a 64 x 64 box.
void Shaft(TPicture& p, float length, const TRgba& colour, float width = 4) {
  // y grows downwards, so the far end is up and to the right: length 1 ends at (54, 10), 0.9 at
  // (49.6, 14.4) and 0.8 at (45.2, 18.8). The weapon heads in DrawItem have fixed coordinates
  // placed around these ends, so a new length needs its head moved too.
  Draw_Line(p, 10, 54, 10 + 44 * length, 54 - 44 * length, width, colour);
}

void DrawItem(TPicture& p, const TRulesPictures::TItem& item) {
  // The seed comes from the icon name and not from the item, so the colours belong to the file.
  // The shape comes from MainType, and SubType matters just for shields.
  const uint32_t seed = NameSeed(item.Icon);
  const std::string& t = item.MainType;
  const TRgba metal = Rgba_Mix(kSteel, Pick(seed, {0xB0B8C8, 0xD8C8A0, 0xA0A8B0, 0xC0D0E0}), 0.5f);
  const TRgba accent = Pick(seed >> 4, {0xB03030, 0x3050B0, 0x30A050, 0xD8B040, 0x8040A0});
  if (t == "Sword" || t == "LongSword" || t == "Dagger" || t == "Spectral") {
    // l scales the blade along the diagonal from (16, 48): a dagger's tip is near (38, 26), a
    // sword's near (50, 14) and a long sword's near (56, 8). The hilt stays the same size for all
    // of them.
    const float l = t == "Dagger" ? 0.55f : (t == "LongSword" ? 1.0f : 0.85f);
    const TRgba blade = t == "Spectral" ? Rgba(0x90D0FF, 0.8f) : metal;
    const float x0 = 16, y0 = 48, x1 = 16 + 40 * l, y1 = 48 - 40 * l;
    Draw_Polygon(p, {{x0 - 2, y0 - 2}, {x1 - 3, y1}, {x1, y1 - 1}, {x1, y1 + 3}, {x0 + 2, y0 + 2}}, blade);
    // Guard, grip and pommel come after the blade so that they cover its blunt lower end. The
    // guard runs across the blade's direction, and the grip carries on along it, away from the
    // tip.
    Draw_Line(p, x0 - 7, y0 - 7, x0 + 7, y0 + 7, 4, kGold);
    Draw_Line(p, x0, y0, x0 - 8, y0 + 8, 4, kLeather);
    Draw_Disc(p, x0 - 9, y0 + 9, 3, accent);
  } else if (t == "Axe" || t == "Crowbill") {
    Shaft(p, 0.9f, kWood);
    if (t == "Axe")
      Draw_Polygon(p, {{40, 20}, {52, 6}, {60, 22}, {50, 34}, {44, 28}}, metal);
    else
      Draw_Polygon(p, {{42, 14}, {58, 4}, {48, 20}, {44, 24}}, metal);
  } else if (t == "Mace" || t == "Hammer") {
    Shaft(p, 0.8f, kWood);
    if (t == "Mace") {
      Draw_Star(p, 46, 18, 12, 7, 8, metal);
      Draw_Disc(p, 46, 18, 7, Rgba_Scale(metal, 0.8f));
    } else {
      Draw_Polygon(p, {{36, 14}, {48, 2}, {60, 14}, {48, 26}}, metal);
    }
  } else if (t == "Pole" || t == "Pitchfork" || t == "Spear" || t == "Pike" || t == "Halberd" ||
             t == "Lance") {
    Shaft(p, 1.0f, t == "Lance" ? accent : kWood, t == "Lance" ? 5.0f : 3.0f);
    if (t == "Pitchfork") {
      // The prongs continue the shaft's direction, and each is moved by (4, 4), which is square to
      // it. The middle one (k = 0) lies exactly on the shaft's line, where x + y = 64.
      for (int32_t k = -1; k <= 1; ++k)
        Draw_Line(p, 48 + float(k) * 4, 16 + float(k) * 4, 60 + float(k) * 4, 4 + float(k) * 4, 2, metal);
    } else if (t == "Halberd") {
      Draw_Polygon(p, {{46, 12}, {60, 2}, {56, 10}}, metal);
      Draw_Polygon(p, {{44, 14}, {40, 4}, {54, 8}, {50, 20}}, metal);
    } else if (t != "Pole") {
      Draw_Polygon(p, {{60, 2}, {50, 8}, {54, 12}}, metal);
    }
  } else if (t == "Bow" || t == "Arbalet") {
    std::vector<TPoint2> arc;
    // Seventeen points trace half an ellipse from -90 to +90 degrees. The first is (20, 6), the
    // middle one (44, 32) and the last (20, 58), so the bowstring drawn below from (20, 6) to (20,
    // 58) meets both tips.
    for (int32_t k = 0; k <= 16; ++k) {
      const float a = -kPi / 2 + float(k) * kPi / 16;
      arc.push_back({20 + std::cos(a) * 24, 32 + std::sin(a) * 26});
    }
    // Starts at 1 because each segment joins a point to the one before it: 17 points give 16
    // segments.
    for (size_t k = 1; k < arc.size(); ++k)
      Draw_Line(p, arc[k - 1].x, arc[k - 1].y, arc[k].x, arc[k].y, 4, kWood);
    Draw_Line(p, 20, 6, 20, 58, 1, Rgba(0xE8E0D0));
    if (t == "Arbalet") Draw_Rect(p, 8, 29, 58, 35, Rgba_Scale(kWood, 0.8f));
  } else if (t == "Sling") {
    Draw_Line(p, 12, 10, 30, 44, 2, kLeather);
    Draw_Line(p, 52, 10, 34, 44, 2, kLeather);
    Draw_Ellipse(p, 32, 46, 8, 5, kLeather);
    Draw_Disc(p, 32, 42, 4, Rgba(0x909088));
  } else if (t == "Gun" || t == "Canon") {
    Draw_Line(p, 12, 44, 56, 24, t == "Canon" ? 10.0f : 5.0f, Rgba(0x505458));
    Draw_Line(p, 12, 44, 24, 52, 6, kWood);
  } else if (t == "Staff" || t == "Wand") {
    Shaft(p, t == "Staff" ? 0.9f : 0.6f, kWood, t == "Staff" ? 4.0f : 3.0f);
    // Repeats the shaft length given to Shaft just above, so that the orb sits on its end: (49.6,
    // 14.4) for a staff, (36.4, 27.6) for a wand. The two values have to be changed together. The
    // white glint lies 2 pixels left of and above the orb's centre.
    const float e = t == "Staff" ? 0.9f : 0.6f;
    Draw_Disc(p, 10 + 44 * e, 54 - 44 * e, t == "Staff" ? 7.0f : 5.0f, accent);
    Draw_Disc(p, 8 + 44 * e, 52 - 44 * e, 2, Rgba(0xFFFFFF));
  } else if (t == "Book" || t == "SpellBook") {
    Draw_Rect(p, 14, 10, 50, 56, Rgba_Scale(accent, 0.7f));
    Draw_Rect(p, 46, 12, 52, 54, Rgba(0xE8E0C8));
    Symbol_Draw(p, t == "Book" ? TSymbol::Cross : TSymbol::Star, 31, 32, 20, kGold);
  } else if (t == "Arrow") {
    for (int32_t k = 0; k < 3; ++k) {
      // o is -6, 0 and 6, which sets three equal arrows side by side around the middle.
      const float o = float(k) * 6 - 6;
      Draw_Line(p, 12 + o, 54, 50 + o, 10, 2, kWood);
      Draw_Polygon(p, {{54 + o, 6}, {46 + o, 10}, {51 + o, 15}}, metal);
      Draw_Line(p, 12 + o, 54, 18 + o, 47, 4, accent);
    }
  } else if (t == "Shield") {
    const std::vector<TPoint2> shape = Shield_Outline(12, 6, 40, 52);
    Draw_Polygon(p, shape, item.SubType == 3 ? kWood : accent);
    Draw_Disc(p, 32, 26, 6, metal);
  } else if (t == "Helm") {
    Draw_Ellipse(p, 32, 32, 20, 20, metal);
    Draw_Rect(p, 12, 32, 52, 46, metal);
    Draw_Rect(p, 18, 30, 46, 34, Rgba(0x202020));
    Draw_Rect(p, 30, 34, 34, 46, Rgba_Scale(metal, 0.8f));
    Draw_Ellipse(p, 32, 10, 4, 6, accent);
  } else if (t == "Armor" || t == "Clothes") {
    const TRgba body = t == "Armor" ? metal : Pick(seed, {0x806040, 0x406080, 0x608040, 0x804060});
    Draw_Polygon(p,
                 {{18, 10},
                  {26, 8},
                  {32, 14},
                  {38, 8},
                  {46, 10},
                  {56, 22},
                  {48, 28},
                  {46, 56},
                  {18, 56},
                  {16, 28},
                  {8, 22}},
                 body);
    Draw_Rect(p, 18, 40, 46, 44, kLeather);
  } else if (t == "Amulet" || t == "Ring") {
    if (t == "Amulet") {
      Draw_Line(p, 16, 8, 32, 36, 2, kGold);
      Draw_Line(p, 48, 8, 32, 36, 2, kGold);
      Draw_Disc(p, 32, 42, 10, kGold);
      Draw_Disc(p, 32, 42, 6, accent);
    } else {
      Draw_Ellipse(p, 32, 38, 16, 14, kGold);
      // The hole is cut by writing clear pixels straight into the picture. Its radii of 11 and 9
      // inside the 16 x 14 ellipse leave a band 5 pixels wide, and the added 0.5 tests pixel
      // centres. The loops assume the 64 x 64 picture that the callers create.
      for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
          const float dx = (float(x) + 0.5f - 32) / 11, dy = (float(y) + 0.5f - 38) / 9;
          if (dx * dx + dy * dy < 1) p.At(x, y) = {0, 0, 0, 0};
        }
      // The stone comes after the hole is cut: its lower tip reaches y = 30 while the hole begins
      // at y = 29, so in the other order the tip would be erased.
      Draw_Polygon(p, {{32, 14}, {40, 22}, {32, 30}, {24, 22}}, accent);
    }
  } else if (t == "Potion") {
    Draw_Rect(p, 28, 6, 36, 16, Rgba(0x8A6A4A));
    Draw_Disc(p, 32, 38, 18, Rgba(0xD0E0E8, 0.7f));
    Draw_Ellipse(p, 32, 42, 15, 12, accent);
    Draw_Disc(p, 26, 32, 3, Rgba(0xFFFFFF, 0.8f));
  } else if (t == "Scroll") {
    Draw_Rect(p, 14, 14, 50, 50, Rgba(0xE8DDB8));
    Draw_Ellipse(p, 32, 14, 20, 5, Rgba(0xC8B890));
    Draw_Ellipse(p, 32, 50, 20, 5, Rgba(0xC8B890));
    for (int32_t k = 0; k < 4; ++k)
      Draw_Line(p, 20, 22 + float(k) * 7, 44, 22 + float(k) * 7, 1.5f, Rgba(0x504030));
    Draw_Disc(p, 40, 46, 4, Rgba(0xB02020));
  } else if (t == "Horse" || t == "HorseItem") {
    const TRgba coat = Pick(seed, {0x6A4428, 0x2A2220, 0xC8B8A0, 0x8A5A30});
    if (t == "Horse") {
      Draw_Polygon(
          p, {{20, 58}, {24, 30}, {30, 14}, {36, 6}, {40, 14}, {54, 36}, {52, 44}, {40, 38}, {38, 58}}, coat);
      Draw_Polygon(p, {{26, 30}, {32, 12}, {22, 20}}, Rgba(0x201810));
      Draw_Disc(p, 40, 22, 2, Rgba(0x101010));
    } else {
      Draw_Ellipse(p, 32, 30, 22, 12, kLeather);
      Draw_Rect(p, 28, 36, 36, 54, kLeather);
      Draw_Ellipse(p, 32, 56, 6, 3, metal);
    }
  } else if (t == "Head" || t == "NPC") {
    Draw_Ellipse(p, 32, 34, 16, 20, Rgba(0xE0B890));
    Draw_Disc(p, 26, 30, 2.5f, Rgba(0x202020));
    Draw_Disc(p, 38, 30, 2.5f, Rgba(0x202020));
    Draw_Ellipse(p, 32, 18, 17, 8, Pick(seed, {0x3A2A1A, 0x8A6A3A, 0x1A1A1A, 0xA08060}));
  } else {  // a purse
    // This branch also takes an empty MainType or one that no test above names, so an unknown type
    // still gets a picture instead of a blank icon.
    Draw_Ellipse(p, 32, 40, 18, 16, kLeather);
    Draw_Polygon(p, {{24, 26}, {40, 26}, {44, 16}, {20, 16}}, kLeather);
    Draw_Line(p, 22, 26, 42, 26, 3, kGold);
  }
  // These two passes work on the finished shape, so they stay after every branch. By now the
  // ring's hole is already cut and counts as clear ground for the outline.
  Picture_Outline(p, Rgba(0x101010));
  Picture_Shade(p, 0.5f);
}

// A bust before a coloured backdrop: shoulders and clothes by the unit's kind, a head by its
// nature (people, undead, animals, others), a helmet, hood or hat by its calling.
TPicture Portrait(const TRulesPictures::TUnit& unit, const std::string& name) {
  // The name is a separate argument because it seeds the colours, while the unit decides the
  // shapes. Two units of the same kind therefore differ in backdrop, clothes, skin and hair. The
  // shifts by 3, 7, 9 and 11 further down take these choices from different bits of the one seed.
  const uint32_t seed = NameSeed(name);
  TPicture p(230, 190);
  const TRgba back1 = Pick(seed, {0x5A6A8A, 0x7A6A5A, 0x5A7A6A, 0x6A5A7A, 0x8A7A5A});
  for (int32_t y = 0; y < 190; ++y)
    for (int32_t x = 0; x < 230; ++x) {
      // The backdrop darkens downwards, with up to almost 80 percent of the dark colour mixed in
      // at the bottom row. The noise then varies the brightness: a value of 0.5 gives the factor 1
      // and leaves the colour as it is.
      const float n = Noise_Fractal(seed, float(x) / 230 * 3, float(y) / 190 * 3, 3, 3);
      p.At(x, y) = Rgba_Scale(Rgba_Mix(back1, Rgba(0x202028), float(y) / 190 * 0.8f), 0.8f + 0.4f * n);
    }
  const std::string& k = unit.Kind;
  const bool female = unit.Sex == "Female";
  const TRgba clothes = k == "Military" || k == "Garrison" || k == "Hero" || k == "Leader"
                            ? Rgba_Mix(kSteel, Pick(seed >> 3, {0x9090A0, 0xB0B0B8}), 0.5f)
                            : Pick(seed >> 3, {0x7A3030, 0x30507A, 0x3A6A3A, 0x6A5A3A, 0x4A3A5A, 0x8A8070});
  const TRgba skin = Pick(seed >> 7, {0xE8C0A0, 0xD8A880, 0xC89870, 0xF0D0B8});
  // Nature is tested before Kind, so an animal gets just the wolf's head between backdrop and
  // frame. Clothes, headgear and the ghost tint belong to the other branch, whatever its Kind
  // says.
  if (unit.Nature == "Animal") {
    // A wolf's head: ears, long muzzle, yellow eyes.
    const TRgba fur = Pick(seed, {0x807868, 0x5A5248, 0xA09888});
    Draw_Ellipse(p, 115, 110, 62, 56, fur);
    Draw_Polygon(p, {{68, 80}, {78, 22}, {100, 66}}, fur);
    Draw_Polygon(p, {{162, 80}, {152, 22}, {130, 66}}, fur);
    Draw_Ellipse(p, 115, 148, 30, 34, Rgba_Scale(fur, 1.2f));
    Draw_Ellipse(p, 115, 172, 12, 8, Rgba(0x181818));
    Draw_Ellipse(p, 92, 102, 9, 6, Rgba(0xE0C030));
    Draw_Ellipse(p, 138, 102, 9, 6, Rgba(0xE0C030));
    Draw_Ellipse(p, 92, 102, 3, 5, Rgba(0x101010));
    Draw_Ellipse(p, 138, 102, 3, 5, Rgba(0x101010));
  } else {
    const bool undead = unit.Nature == "Undead" || k == "Lich";
    const bool stone = k == "Statue";
    const bool monster = k == "Monster" || k == "Beast";
    // The order settles overlaps: a statue is stone even if its nature is undead, and an undead
    // monster has a bone face, although it keeps the monster's wider head. Only a unit that is
    // none of these shows the skin colour.
    const TRgba face = stone ? Rgba(0x9A9890) : undead ? Rgba(0xE0DCC8) : monster ? Rgba(0x6A8A4A) : skin;
    // Shoulders and chest.
    Draw_Polygon(p, {{20, 190}, {40, 140}, {85, 125}, {145, 125}, {190, 140}, {210, 190}},
                 stone ? face : clothes);
    if (k == "Military" || k == "Garrison" || k == "Hero" || k == "Leader")
      Draw_Rect(p, 70, 150, 160, 158, kGold);
    // Neck and head.
    Draw_Rect(p, 100, 105, 130, 135, face);
    const float headW = monster ? 52.0f : 38.0f, headH = monster ? 50.0f : 48.0f;
    Draw_Ellipse(p, 115, 78, headW, headH, face);
    if (undead) {
      Draw_Ellipse(p, 100, 72, 10, 12, Rgba(0x181818));
      Draw_Ellipse(p, 130, 72, 10, 12, Rgba(0x181818));
      Draw_Polygon(p, {{115, 84}, {109, 98}, {121, 98}}, Rgba(0x282828));
      // Six teeth, each 4 pixels wide with gaps of 2: the first spans x = 98 to 102, the last 128
      // to 132.
      for (int32_t t = 0; t < 6; ++t)
        Draw_Rect(p, 98 + float(t) * 6, 108, 102 + float(t) * 6, 118, Rgba(0xF0ECD8));
    } else {
      const TRgba eye = k == "Vampire" ? Rgba(0xC02020) : Rgba(0x2A2A3A);
      Draw_Ellipse(p, 100, 74, 7, 4, Rgba(0xF8F8F0));
      Draw_Ellipse(p, 130, 74, 7, 4, Rgba(0xF8F8F0));
      Draw_Disc(p, 100, 74, 3.5f, eye);
      Draw_Disc(p, 130, 74, 3.5f, eye);
      Draw_Line(p, 92, 64, 108, 62, 3, Rgba(0x3A2A1A));
      Draw_Line(p, 122, 62, 138, 64, 3, Rgba(0x3A2A1A));
      Draw_Polygon(p, {{115, 78}, {109, 94}, {121, 94}}, Rgba_Scale(face, 0.85f));
      Draw_Line(p, 105, 106, 125, 106, 3, Rgba(0x8A4A3A));
      // The lowest bit of the seed decides, so about half of the men get a beard. The undead never
      // reach this test. The beard is drawn after the mouth and covers it.
      if (!female && (seed & 1) && !stone && !monster)
        Draw_Polygon(p, {{82, 90}, {148, 90}, {140, 118}, {115, 130}, {90, 118}},
                     Pick(seed >> 9, {0x3A2A1A, 0x6A4A2A, 0x8A8070}));
    }
    // Headgear by calling.
    const TRgba hair = Pick(seed >> 11, {0x2A1A10, 0x6A4020, 0xC0A060, 0x1A1A1A, 0x8A3A1A});
    // The first matching calling wins, and it goes by Kind alone, so an undead soldier wears the
    // same helmet as a living one. Recruits have no nose guard, and leaders and heroes add a plume
    // on top.
    if (k == "Military" || k == "Garrison" || k == "Hero" || k == "Leader" || k == "Recruit") {
      Draw_Ellipse(p, 115, 52, 44, 36, kSteel);
      Draw_Rect(p, 71, 50, 159, 62, Rgba_Scale(kSteel, 0.8f));
      if (k != "Recruit") Draw_Rect(p, 110, 56, 120, 96, Rgba_Scale(kSteel, 0.85f));
      if (k == "Leader" || k == "Hero")
        Draw_Ellipse(p, 115, 14, 8, 14, Pick(seed, {0xB02020, 0x2040B0, 0xD8B040}));
    } else if (k == "Chruchman" || k == "Hiler" || k == "Necromant" || k == "Lich" || k == "Heretic") {
      const TRgba hood = k == "Necromant" || k == "Lich" ? Rgba(0x202028) : clothes;
      // The outline is an arch with an opening from x = 80 to 150 that begins at y = 70. The eyes,
      // centred on y = 74 and 4 pixels high each way, just stay clear below its edge. Moving the
      // head or the hood alone would cover them.
      Draw_Polygon(
          p,
          {{115, 12}, {170, 60}, {165, 130}, {150, 130}, {150, 70}, {80, 70}, {80, 130}, {65, 130}, {60, 60}},
          hood);
    } else if (k == "Witch") {
      Draw_Polygon(p, {{115, 0}, {150, 40}, {80, 40}}, Rgba(0x202020));
      Draw_Ellipse(p, 115, 42, 60, 8, Rgba(0x202020));
      Draw_Polygon(p, {{77, 50}, {70, 150}, {86, 150}, {90, 60}}, hair);
      Draw_Polygon(p, {{153, 50}, {160, 150}, {144, 150}, {140, 60}}, hair);
    } else if (!undead && !stone) {
      // Loose hair is left to those without headgear; the undead and statues stay bald. The
      // women's locks are separate shapes on each side, so they frame the face and leave it free.
      Draw_Ellipse(p, 115, 42, 40, 20, hair);
      if (female) {
        Draw_Polygon(p, {{77, 45}, {66, 160}, {88, 160}, {90, 60}}, hair);
        Draw_Polygon(p, {{153, 45}, {164, 160}, {142, 160}, {140, 60}}, hair);
      }
    }
    // The tint goes over the whole picture, backdrop included, at 45 percent. It comes before the
    // frame, so a ghost's frame has the same colour as the others.
    if (k == "Ghost") {
      for (int32_t y = 0; y < 190; ++y)
        for (int32_t x = 0; x < 230; ++x) {
          TRgba& c = p.At(x, y);
          c = Rgba_Mix(c, Rgba(0xB0D8E8), 0.45f);
        }
    }
  }
  // A frame.
  for (int32_t y = 0; y < 190; ++y)
    for (int32_t x = 0; x < 230; ++x)
      if (x < 4 || y < 4 || x >= 226 || y >= 186) p.At(x, y) = Rgba(0x8A7040);
  return p;
}

// The remainder stays below Count, so Count itself is never drawn. Adding a symbol changes the
// divisor and so gives many existing names and coats another sign.
TSymbol SymbolFor(uint32_t seed) { return TSymbol(int32_t(seed % uint32_t(TSymbol::Count))); }

// A round sign on a coloured ground, for spells, bonuses and achievements.
TPicture Sign(const std::string& name, const TRgba& ground, TSymbol symbol, int32_t size = 64) {
  TPicture p(size, size);
  const float c = float(size) / 2;
  // The rim is 3 pixels wide at every size, as the radii are c - 1 and c - 4: 31 and 28 at size
  // 64, 15 and 12 at size 32. The symbol scales with the size instead, so a size must stay well
  // above 8 for the ground to show.
  Draw_Disc(p, c, c, c - 1, Rgba(0x2A2418));
  Draw_Disc(p, c, c, c - 4, ground);
  const uint32_t seed = NameSeed(name);
  Symbol_Draw(p, symbol, c, c, float(size) * 0.55f, Pick(seed >> 5, {0xF8F0D0, 0xFFE080, 0xF0F8FF}));
  Picture_Shade(p, 0.6f);
  return p;
}

TRgba SchoolColour(const std::string& school) {
  static const std::pair<const char*, uint32_t> colours[] = {
      {"Alchemy", 0xC07020},    {"Thaumaturgy", 0x3060C0}, {"Healing", 0x30A050},
      {"Witchcraft", 0x7040A0}, {"Demonology", 0xA02020},  {"Necromancy", 0x304030},
      {"BloodMagic", 0x801020}, {"GhostForce", 0x6090B0}};
  // The match is exact, including case. A school that is not in the table falls through to the
  // brown below and is not treated as an error.
  for (const auto& [name, rgb] : colours)
    if (school == name) return Rgba(rgb);
  return Rgba(0x806040);
}

// Coats of arms: a shield with a field division and a charge. The number picks them, so the
// set is fixed.
TPicture Coat(int32_t number, int32_t size) {
  const uint32_t seed = Hash_U32(uint32_t(number), 77);
  static const uint32_t tinctures[] = {0xC02020, 0x2040A0, 0x208040, 0x202020, 0x803080};
  static const uint32_t metals[] = {0xE8C840, 0xE8E8E8};
  // Three digits of the number choose the look: the remainder by 5 the field, the next step of 5
  // the metal, and the tens the division. Number 23 gives field 3, metal 0 and division 2. The
  // scheme repeats after 5 x 2 x 7 = 70, so coat 71 has the field, metal and division of coat 1,
  // and its charge is picked separately through the hash.
  const TRgba field = Rgba(tinctures[uint32_t(number) % 5]);
  const TRgba metal = Rgba(metals[(uint32_t(number) / 5) % 2]);
  // All coordinates below are written for a 64 x 64 box and multiplied by s, so at size 32 they
  // are halved and the same number shows the same arms.
  const float s = float(size) / 64;
  TPicture shield(size, size);
  Draw_Polygon(shield, Shield_Outline(6 * s, 4 * s, 52 * s, 56 * s), field);
  // Field divisions, drawn over the whole box and then kept inside the shield.
  TPicture division(size, size);
  switch ((number / 10) % 7) {
    case 1:
      Draw_Rect(division, 32 * s, 0, 64 * s, 64 * s, metal);
      break;  // per pale
    case 2:
      Draw_Rect(division, 0, 30 * s, 64 * s, 64 * s, metal);
      break;  // per fess
    case 3:
      Draw_Line(division, 0, 0, 64 * s, 64 * s, 14 * s, metal);
      break;  // bend
    case 4:
      Draw_Rect(division, 0, 4 * s, 64 * s, 18 * s, metal);
      break;  // chief
    case 5:   // quarterly
      Draw_Rect(division, 32 * s, 0, 64 * s, 30 * s, metal);
      Draw_Rect(division, 0, 30 * s, 32 * s, 64 * s, metal);
      break;
    case 6:
      Draw_Polygon(division,
                   {{6 * s, 50 * s},
                    {32 * s, 24 * s},
                    {58 * s, 50 * s},
                    {58 * s, 62 * s},
                    {32 * s, 36 * s},
                    {6 * s, 62 * s}},
                   metal);
      break;
    default:
      break;
  }
  // The division lies in its own picture because its shapes ignore the shield's outline. Pixels
  // where the shield is clear are skipped, and elsewhere the shield's alpha is passed along with
  // the division's colour.
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x)
      if (shield.At(x, y).a > 0) shield.Blend(x, y, division.At(x, y), shield.At(x, y).a);
  const bool onMetal = (number / 10) % 7 == 4;
  // An undivided shield bears its charge in the coat's own metal. Over divisions 1, 2, 3, 5 and 6
  // it takes the other metal, so that it stands out from the division: number 23 has metal 0 in
  // its division and metal 1 in its charge.
  const TRgba chargeColour =
      onMetal ? field : ((number / 10) % 7 == 0 ? metal : Rgba(metals[(uint32_t(number) / 5 + 1) % 2]));
  Symbol_Draw(shield, SymbolFor(seed), 32 * s, 34 * s, 26 * s, chargeColour);
  // Charges drawn past the shield's edge are cut back to it.
  TPicture outline(size, size);
  // The mask must be the same outline as the shield's first polygon. Taking the smaller alpha can
  // only remove coverage, so pixels inside keep what they had. The dark outline follows after the
  // cut, as the mask would otherwise trim it too.
  Draw_Polygon(outline, Shield_Outline(6 * s, 4 * s, 52 * s, 56 * s), {1, 1, 1, 1});
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) shield.At(x, y).a = std::min(shield.At(x, y).a, outline.At(x, y).a);
  Picture_Outline(shield, Rgba(0x181410));
  Picture_Shade(shield, 0.5f);
  return shield;
}

// The eight pointers, 32 x 32, hot spot at the top left unless the game moves it.
TPicture Cursor(const std::string& name) {
  TPicture p(32, 32);
  const TRgba white = Rgba(0xF8F4E8), dark = Rgba(0x201810);
  // One shape serves three pointers that differ just in colour. Its tip is at (1, 1), next to the
  // hot spot, which leaves a pixel free for the outline.
  auto arrow = [&](const TRgba& fill) {
    Draw_Polygon(p, {{1, 1}, {1, 24}, {7, 18}, {12, 29}, {16, 27}, {11, 17}, {19, 17}}, fill);
  };
  if (name == "Cursor")
    arrow(white);
  else if (name == "Cursor_move")
    arrow(Rgba(0x90D070));
  else if (name == "Cursor_action")
    arrow(Rgba(0x70A0E0));
  else if (name == "Loading") {
    Draw_Polygon(p, {{8, 2}, {24, 2}, {17, 16}, {24, 30}, {8, 30}, {15, 16}}, Rgba(0xD8B050));
    Draw_Polygon(p, {{11, 24}, {21, 24}, {24, 30}, {8, 30}}, Rgba(0xE8D8A0));
  } else if (name == "Cursor_battle") {
    Draw_Line(p, 4, 4, 28, 28, 3, Rgba(0xD0D4D8));
    Draw_Line(p, 28, 4, 4, 28, 3, Rgba(0xD0D4D8));
    Draw_Line(p, 6, 20, 12, 26, 3, kGold);
    Draw_Line(p, 26, 20, 20, 26, 3, kGold);
  } else if (name == "Cursor_enter") {
    Draw_Rect(p, 8, 10, 24, 30, Rgba(0x8A6A4A));
    Draw_Polygon(p, {{4, 12}, {16, 2}, {28, 12}}, Rgba(0xB04030));
    Draw_Rect(p, 13, 20, 19, 30, dark);
  } else if (name == "Inspect") {
    Draw_Disc(p, 13, 13, 10, Rgba(0xC0C8D0));
    Draw_Disc(p, 13, 13, 7, Rgba(0x90C0E0, 0.6f));
    Draw_Line(p, 20, 20, 29, 29, 4, kWood);
  } else {  // Cursor_stop
    Draw_Disc(p, 16, 16, 14, Rgba(0xC02020));
    // Clearing a radius of 10 out of the disc of 14 leaves a ring 4 pixels wide. The bar has to
    // follow, since it crosses the cleared middle; its ends lie about 11.3 pixels from the centre
    // and so meet the ring.
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 32; ++x) {
        const float dx = float(x) + 0.5f - 16, dy = float(y) + 0.5f - 16;
        if (dx * dx + dy * dy < 100) p.At(x, y) = {0, 0, 0, 0};
      }
    Draw_Line(p, 8, 8, 24, 24, 4, Rgba(0xC02020));
  }
  Picture_Outline(p, dark);
  return p;
}

// Dxt5 stores graded alpha, which the clear ground and soft edges of these icons need. Portraits,
// window icons and cursors call World_WritePicture directly and leave the format to its default.
bool Write(const std::string& out, const std::string& relative, const TPicture& picture) {
  return World_WritePicture(out, relative, picture, TDxt::Dxt5);
}

}  // namespace

// Nothing is drawn here: the function only queues jobs that draw and write when they are run with
// the output folder. Each lambda holds its data by value, so the rules may be gone by then and no
// job depends on another. A job stops with false at its first failed write and leaves the files
// already written in place.
void Icons_AddJobs(std::vector<TWorldJob>& jobs, const TRulesPictures& rules) {
  // Item icons, several per job.
  std::set<std::string> icons;
  // Several items can share an icon, but the file is written once: the first item in the rules
  // that names it decides the type drawn. Items without an icon are left out.
  std::vector<TRulesPictures::TItem> items;
  for (const TRulesPictures::TItem& item : rules.Items)
    if (!item.Icon.empty() && icons.insert(item.Icon).second) items.push_back(item);
  // Forty icons make jobs of 16, 16 and 8. The minimum keeps the last slice inside the list, and
  // an empty list makes no job.
  for (size_t first = 0; first < items.size(); first += 16) {
    std::vector<TRulesPictures::TItem> part(
        items.begin() + std::ptrdiff_t(first),
        items.begin() + std::ptrdiff_t(std::min(items.size(), first + 16)));
    jobs.push_back({"item icons", [part](const std::string& out) {
                      for (const TRulesPictures::TItem& item : part) {
                        TPicture p(64, 64);
                        DrawItem(p, item);
                        if (!Write(out, "Interface/Common/Icons/Items/" + item.Icon + ".DDS", p))
                          return false;
                      }
                      return true;
                    }});
  }
  // The item icon list is sorted and its first entry is never shown: a blank slot sorts first so
  // that every item's own icon is shown.
  jobs.push_back({"blank item icon", [](const std::string& out) {
                    TPicture p(64, 64);
                    Draw_Rect(p, 4, 4, 60, 60, Rgba(0x3A342A, 0.5f));
                    return Write(out, std::string("Interface/Common/Icons/Items/") + BlankItemIcon + ".DDS", p);
                  }});
  // Portraits, with the two pictures for units without a model or picture.
  std::vector<std::pair<std::string, TRulesPictures::TUnit>> portraits;
  // As with the items, the first unit that names a portrait sets its look, and the portrait's name
  // seeds the colours.
  std::set<std::string> names;
  for (const TRulesPictures::TUnit& unit : rules.Units)
    if (!unit.Portrait.empty() && names.insert(unit.Portrait).second)
      portraits.push_back({unit.Portrait, unit});
  // One unit is filled in twice; the list takes a copy each time, so the second change does not
  // touch the first entry. Kind "Statue" turns the second one into a grey stone bust.
  TRulesPictures::TUnit plain;
  plain.Nature = "People", plain.Kind = "People", plain.Sex = "Male";
  portraits.push_back({"Empty", plain});
  plain.Nature = "Other", plain.Kind = "Statue";
  portraits.push_back({"NotModel", plain});
  for (size_t first = 0; first < portraits.size(); first += 8) {
    std::vector<std::pair<std::string, TRulesPictures::TUnit>> part(
        portraits.begin() + std::ptrdiff_t(first),
        portraits.begin() + std::ptrdiff_t(std::min(portraits.size(), first + 8)));
    jobs.push_back({"portraits", [part](const std::string& out) {
                      for (const auto& [name, unit] : part)
                        if (!World_WritePicture(out, "Interface/Common/Icons/Personages/" + name + ".DDS",
                                                Portrait(unit, name)))
                          return false;
                      return true;
                    }});
  }
  // Spells: plain, put away and highlighted.
  const std::vector<TRulesPictures::TNamed> spells = rules.Spells;
  jobs.push_back(
      {"spell icons", [spells](const std::string& out) {
         for (const TRulesPictures::TNamed& spell : spells) {
           // The sign is drawn once and the other two files are made from it, so the three states
           // differ in tone alone. The school sets the ground, and the file name sets the symbol
           // and its colour.
           const TPicture p = Sign(spell.File, SchoolColour(spell.Group), SymbolFor(NameSeed(spell.File)));
           const std::string base = "Interface/Common/Icons/Spells/" + spell.File;
           if (!Write(out, base + ".DDS", p) || !Write(out, base + "_putted.DDS", Picture_Greyed(p)) ||
               !Write(out, base + "_lighten.DDS", Picture_Lightened(p)))
             return false;
         }
         return true;
       }});
  // Bonuses: the three icons of active ones, the window icon of the others.
  const std::vector<TRulesPictures::TNamed> bonuses = rules.Bonuses;
  jobs.push_back({"bonus icons", [bonuses](const std::string& out) {
                    for (const TRulesPictures::TNamed& bonus : bonuses) {
                      const uint32_t seed = NameSeed(bonus.File);
                      // The group is a number held as text: "8" takes colour 8 % 6 = 2. Text that
                      // does not start with a number counts as 0 and gets the first colour. The
                      // cast to unsigned keeps a negative group from giving a negative index.
                      const TRgba ground = Pick(uint32_t(std::atoi(bonus.Group.c_str())),
                                                {0x5A4A3A, 0x3A5A4A, 0x4A3A5A, 0x6A4A2A, 0x2A4A6A, 0x5A2A2A});
                      if (bonus.Active) {
                        const TPicture p = Sign(bonus.File, ground, SymbolFor(seed));
                        const std::string base = "Interface/Common/Icons/Abilities/" + bonus.File;
                        if (!Write(out, base + "_Simple.DDS", p) ||
                            !Write(out, base + "_Lighten.DDS", Picture_Lightened(p)) ||
                            !Write(out, base + "_Putted.DDS", Picture_Greyed(p)))
                          return false;
                      } else if (!World_WritePicture(out,
                                                     "Interface/Windows/Common/Icons/" + bonus.File + ".TGA",
                                                     Sign(bonus.File, ground, SymbolFor(seed), 32))) {
                        return false;
                      }
                    }
                    return true;
                  }});
  // Achievements: the earned picture in colour, the other in grey.
  const std::vector<std::string> achievements = rules.Achievements;
  jobs.push_back(
      {"achievements", [achievements](const std::string& out) {
         for (const std::string& file : achievements) {
           const bool grey = file.find("_grey") != std::string::npos;
           // Extension and "_grey" are dropped before seeding, so both pictures of an achievement
           // show the same sign: "Name_grey.DDS" and "Name.DDS" both become "Name". The file is
           // still written under its full name.
           std::string base = file.substr(0, file.rfind('.'));
           if (grey) base = base.substr(0, base.find("_grey"));
           TPicture p = Sign(base, Rgba(0x6A3A1A), SymbolFor(NameSeed(base)));
           // The centre (32, 32) relies on Sign's default size of 64. The star is half
           // transparent, so the sign shows through it.
           Draw_Star(p, 32, 32, 31, 26, 12, Rgba(0xD8B040, 0.5f));
           if (!Write(out, "Interface/Common/Icons/Achievements/" + file, grey ? Picture_Greyed(p) : p))
             return false;
         }
         return true;
       }});
  // Coats of arms: 84, each at 64 x 64 and in the "32" folder at 32 x 32.
  for (int32_t first = 1; first <= 84; first += 12)
    jobs.push_back({"coats", [first](const std::string& out) {
                      // Seven jobs of twelve, the last from 73 to 84. The inner loop has no check
                      // against the total, so the total has to stay a multiple of twelve.
                      for (int32_t n = first; n < first + 12; ++n) {
                        char name[16];
                        std::snprintf(name, sizeof name, "Coat%02d.DDS", n);
                        // The small coat is drawn anew at its own size and not shrunk from the
                        // large one, so its outline is made for 32 pixels.
                        if (!Write(out, std::string("Interface/Common/Icons/Coats/") + name, Coat(n, 64)) ||
                            !Write(out, std::string("Interface/Common/Icons/Coats/32/") + name, Coat(n, 32)))
                          return false;
                      }
                      return true;
                    }});
  jobs.push_back({"cursors", [](const std::string& out) {
                    // Each name is both the file name and the key that Cursor tests. A name added
                    // here without a branch there would get the stop sign, which is its last case.
                    for (const char* name : {"Cursor", "Loading", "Cursor_battle", "Cursor_action",
                                             "Cursor_enter", "Cursor_move", "Inspect", "Cursor_stop"})
                      if (!World_WritePicture(out, std::string("Interface/Common/Cursors/") + name + ".tga",
                                              Cursor(name)))
                        return false;
                    return true;
                  }});
}

// Runs the same drawing as the item icon job, so the editor's picture matches the game's file as
// long as the item passed is the first one with that icon.
TPicture Icon_Item(const TRulesPictures::TItem& item) {
  TPicture p(64, 64);
  DrawItem(p, item);
  return p;
}
// To match the game's file, pass the unit's Portrait as the name, as the portrait job does;
// another name gives the same shapes in other colours.
TPicture Icon_Portrait(const TRulesPictures::TUnit& unit, const std::string& name) { return Portrait(unit, name); }
TPicture Icon_Coat(int32_t number, int32_t size) { return Coat(number, size); }
