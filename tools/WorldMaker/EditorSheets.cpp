// The map editor's picture sheets: the small item and unit icons of its list cards (light for a
// plain card, dark for a selected one), the unit group strip, the coats of arms and the event
// icons. The item, unit and coat cells are the game's own pictures made small, so the editor shows
// what the game shows; the event icons are badges in the style of the editor's cursors, and so are
// the event editor's menu sheets (EventMenuSheets.cpp).
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "tools/WorldMaker/IconDrawing.h"
#include "tools/WorldMaker/Symbols.h"

std::vector<std::pair<std::string, int32_t>> ItemIcon_Numbers(const std::vector<TRulesPictures::TItem>& items) {
  // The game lists the icon files and sorts their names byte by byte; the numbers are positions.
  std::set<std::string> files = {std::string(BlankItemIcon) + ".DDS", std::string(TrophyItemIcon) + ".DDS"};
  for (const TRulesPictures::TItem& item : items)
    if (!item.Icon.empty()) files.insert(item.Icon + ".DDS");
  std::vector<std::pair<std::string, int32_t>> numbers;
  int32_t position = 0;
  for (const std::string& file : files) numbers.push_back({file.substr(0, file.size() - 4), position++});
  return numbers;
}

// The square (x0, y0, side) of the source, averaged down to out x out pixels (alpha-weighted).
TPicture Icon_Shrink(const TPicture& source, float x0, float y0, float side, int32_t out) {
  TPicture p(out, out);
  const int32_t n = std::max(2, int32_t(std::ceil(side / float(out))) * 2);  // samples per pixel side
  for (int32_t y = 0; y < out; ++y)
    for (int32_t x = 0; x < out; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < n; ++i) {
          const int32_t sx = int32_t(x0 + (float(x) + (float(i) + 0.5f) / float(n)) * side / float(out));
          const int32_t sy = int32_t(y0 + (float(y) + (float(j) + 0.5f) / float(n)) * side / float(out));
          if (sx < 0 || sy < 0 || sx >= source.Width() || sy >= source.Height()) continue;
          const TRgba& c = source.At(sx, sy);
          r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
        }
      if (a > 0) p.At(x, y) = {r / a, g / a, b / a, a / float(n * n)};
    }
  return p;
}

void Icon_Over(TPicture& target, const TPicture& picture, int32_t x0, int32_t y0) {
  for (int32_t y = 0; y < picture.Height(); ++y)
    for (int32_t x = 0; x < picture.Width(); ++x)
      if (x0 + x < target.Width() && y0 + y < target.Height()) target.Blend(x0 + x, y0 + y, picture.At(x, y), 1);
}

TPicture Icon_UnitBust(const TRulesPictures::TUnit& unit, int32_t side) {
  // The head and shoulders of the portrait, where it tells one unit from another.
  const bool drawn = !unit.Portrait.empty();
  TRulesPictures::TUnit plain;
  plain.Nature = "Other", plain.Kind = "Statue";
  return Icon_Shrink(Icon_Portrait(drawn ? unit : plain, drawn ? unit.Portrait : "NotModel"), 40, 12, 150,
                     side);
}

namespace {

// A card cell's plate: the light sheet on the plain card's tone, the dark one on the selected's.
void Plate(TPicture& sheet, int32_t x, int32_t y, int32_t side, bool dark) {
  Draw_Rect(sheet, float(x), float(y), float(x + side), float(y + side), Rgba(dark ? 0x6E747C : 0xA4AAB2));
  Draw_Rect(sheet, float(x + 1), float(y + 1), float(x + side - 1), float(y + side - 1),
            Rgba(dark ? 0xB4BAC2 : 0xE2E6EA));
}

// Cell 0 of the item sheets heads the lists: a small chest.
void HeaderIcon(TPicture& sheet, float x, float y) {
  Draw_Rect(sheet, x + 4, y + 9, x + 21, y + 20, Rgba(0x7A5430));
  Draw_Rect(sheet, x + 4, y + 6, x + 21, y + 10, Rgba(0x946A3E));
  Draw_Rect(sheet, x + 4, y + 10, x + 21, y + 11.5f, Rgba(0xD8B040));
  Draw_Rect(sheet, x + 11, y + 9, x + 14, y + 14, Rgba(0xD8B040));
}

// The item icons at side pixels a cell (the list cards' small ones, the item window's large ones).
TPicture ItemSheet(const std::vector<TRulesPictures::TItem>& items, int32_t side, bool dark) {
  const int32_t rows = int32_t(items.size()) / ItemSheetColumns + 1;
  TPicture sheet(ItemSheetColumns * side, rows * side);
  std::map<std::string, const TRulesPictures::TItem*> firstOf;  // the item whose drawing made the icon
  for (const TRulesPictures::TItem& item : items)
    if (!item.Icon.empty()) firstOf.emplace(item.Icon, &item);
  for (int32_t cell = 0; cell < ItemSheetColumns * rows; ++cell)
    Plate(sheet, cell % ItemSheetColumns * side, cell / ItemSheetColumns * side, side, dark);
  if (side == SmallIconSide) HeaderIcon(sheet, 0, 0);
  for (const auto& [icon, number] : ItemIcon_Numbers(items)) {
    const auto item = firstOf.find(icon);
    if (number < 1 || number >= ItemSheetColumns * rows || item == firstOf.end()) continue;
    Icon_Over(sheet, Icon_Shrink(Icon_Item(*item->second), 0, 0, 64, side - 2),
              number % ItemSheetColumns * side + 1, number / ItemSheetColumns * side + 1);
  }
  return sheet;
}

TPicture Portrait(const TRulesPictures::TUnit& unit, bool dark, int32_t side) {
  TPicture p = Icon_UnitBust(unit, side - 2);
  if (dark)
    for (int32_t y = 0; y < p.Height(); ++y)
      for (int32_t x = 0; x < p.Width(); ++x) p.At(x, y) = Rgba_Scale(p.At(x, y), 0.8f);
  return p;
}

// The unit portraits at side pixels a cell (the list cards' small ones, the army dialog's large).
TPicture UnitSheet(const std::vector<TRulesPictures::TUnit>& units, bool dark, int32_t side) {
  const int32_t rows = int32_t(units.size()) / UnitSheetColumns + 1;
  TPicture sheet(UnitSheetColumns * side, rows * side);
  for (int32_t cell = 0; cell < UnitSheetColumns * rows; ++cell)
    Plate(sheet, cell % UnitSheetColumns * side, cell / UnitSheetColumns * side, side, dark);
  // A portrait file is drawn from the first unit that names it.
  std::map<std::string, const TRulesPictures::TUnit*> firstOf;
  for (const TRulesPictures::TUnit& unit : units) firstOf.emplace(unit.Portrait, &unit);
  // Unit i of the rules has type index i: its cell.
  for (size_t i = 0; i < units.size(); ++i) {
    const int32_t cell = int32_t(i) + 1;
    Icon_Over(sheet, Portrait(*firstOf[units[i].Portrait], dark, side), cell % UnitSheetColumns * side + 1,
              cell / UnitSheetColumns * side + 1);
  }
  return sheet;
}

// The unit groups 250..258 (peasants, recruits, bandits, warriors, shooters, wizards, nobles,
// adventurers, garrisons), one badge each.
TPicture UnitGroupStrip() {
  static const TSymbol symbols[UnitGroupCells] = {TSymbol::Leaf,  TSymbol::Cross, TSymbol::Skull,
                                                  TSymbol::Sword, TSymbol::Arrow, TSymbol::Star,
                                                  TSymbol::Crown, TSymbol::Eye,   TSymbol::Tower};
  static const uint32_t grounds[UnitGroupCells] = {0x5A7A3A, 0x8A6A3A, 0x6A2A2A, 0x4A5A7A, 0x3A6A4A,
                                                   0x5A3A7A, 0x8A7A2A, 0x2A6A6A, 0x5A5A5A};
  const int32_t side = SmallIconSide;
  TPicture p(side * UnitGroupCells, side);
  for (int32_t c = 0; c < UnitGroupCells; ++c) {
    const float cx = float(c * side) + side / 2.0f, cy = side / 2.0f;
    Plate(p, c * side, 0, side, false);
    Draw_Disc(p, cx, cy, 11, Rgba(0x202020));
    Draw_Disc(p, cx, cy, 10, Rgba(grounds[c]));
    Symbol_Draw(p, symbols[c], cx, cy, 14, Rgba(0xF4ECD0));
  }
  return p;
}

// Cell k is the game's coat k (the k-th coat file); cell 0, no coat, stays empty.
TPicture CoatSheet() {
  const int32_t rows = (CoatCount + CoatColumns - 1) / CoatColumns;
  TPicture sheet(CoatColumns * CoatCellSide, rows * CoatCellSide, Rgba(0xD8D4C8));
  for (int32_t k = 1; k < CoatCount; ++k)
    Icon_Over(sheet, Icon_Coat(k + 1, 64), k % CoatColumns * CoatCellSide + 1,
              k / CoatColumns * CoatCellSide + 1);
  return sheet;
}

// ---- the event icons: 12 colours across, 18 modes (shapes) down

const uint32_t kEventColours[EventColours] = {0x7A8A9A, 0xF0F0F0, 0x8A5A2A, 0xD02828, 0xE8801C, 0xE8C820,
                                              0xE070B0, 0x8040C0, 0x3060D0, 0x30A040, 0x30B0C0, 0x303030};

// The sign of mode m, centred at (cx, cy), about 10 pixels across.
void EventSign(TPicture& p, int32_t mode, float cx, float cy, const TRgba& ink) {
  const auto at = [&](float u, float v) { return TPoint2{cx + u, cy + v}; };
  switch (mode) {
    case 0:  // follows an event
      Symbol_Draw(p, TSymbol::Arrow, cx, cy, 10, ink);
      break;
    case 1:  // starts an event
      Draw_Polygon(p, {at(-3, -4.5f), at(4.5f, 0), at(-3, 4.5f)}, ink);
      break;
    case 2:  // date and time
      Draw_Disc(p, cx, cy, 4.8f, ink);
      Draw_Disc(p, cx, cy, 3.6f, Rgba_Scale(ink, 0.25f));
      Draw_Line(p, cx, cy, cx, cy - 3, 1, ink);
      Draw_Line(p, cx, cy, cx + 2.2f, cy, 1, ink);
      break;
    case 3:
      Symbol_Draw(p, TSymbol::Lozenge, cx, cy, 10, ink);
      break;
    case 4:
      Symbol_Draw(p, TSymbol::Star, cx, cy, 11, ink);
      break;
    case 5:  // the mark
      Draw_Line(p, cx - 3, cy - 5, cx - 3, cy + 5, 1.2f, ink);
      Draw_Polygon(p, {at(-2.5f, -5), at(4.5f, -3), at(-2.5f, 0)}, ink);
      break;
    case 6:
      Symbol_Draw(p, TSymbol::Sword, cx, cy, 11, ink);
      break;
    case 7:
      Symbol_Draw(p, TSymbol::Crown, cx, cy, 10, ink);
      break;
    case 8:
      Draw_Polygon(p, Shield_Outline(cx - 4, cy - 5, 8, 10), ink);
      break;
    case 9:
      Symbol_Draw(p, TSymbol::Tower, cx, cy, 10, ink);
      break;
    case 10:  // reckoning
      Draw_Line(p, cx - 4, cy - 2, cx + 4, cy - 2, 1.3f, ink);
      Draw_Line(p, cx, cy - 6, cx, cy + 2, 1.3f, ink);
      Draw_Line(p, cx - 4, cy + 3.5f, cx + 4, cy + 3.5f, 1.3f, ink);
      break;
    case 11:  // gold
      Draw_Disc(p, cx, cy, 4.5f, ink);
      Draw_Disc(p, cx, cy, 2.5f, Rgba_Scale(ink, 0.6f));
      break;
    case 12:  // units
      Draw_Disc(p, cx, cy - 3, 2.3f, ink);
      Draw_Polygon(p, {at(-4, 5), at(-3, 0), at(3, 0), at(4, 5)}, ink);
      break;
    case 13:  // journal
      Draw_Rect(p, cx - 4, cy - 5, cx + 4, cy + 5, ink);
      Draw_Line(p, cx - 2, cy - 2, cx + 2.5f, cy - 2, 0.8f, Rgba_Scale(ink, 0.3f));
      Draw_Line(p, cx - 2, cy + 1, cx + 2.5f, cy + 1, 0.8f, Rgba_Scale(ink, 0.3f));
      break;
    case 14:
      Symbol_Draw(p, TSymbol::Eye, cx, cy, 11, ink);
      break;
    case 15:  // an event point
      Symbol_Draw(p, TSymbol::Drop, cx, cy, 10, ink);
      break;
    case 16:  // quest log: a scroll
      Draw_Rect(p, cx - 3, cy - 4, cx + 3, cy + 4, ink);
      Draw_Disc(p, cx - 3, cy - 4, 1.6f, ink);
      Draw_Disc(p, cx + 3, cy + 4, 1.6f, ink);
      break;
    default:  // diplomacy
      Symbol_Draw(p, TSymbol::Heart, cx, cy, 10, ink);
      break;
  }
}

TPicture EventSheet() {
  const int32_t side = EventIconSide;
  TPicture p(EventColours * side, EventModes * side);
  for (int32_t m = 0; m < EventModes; ++m)
    for (int32_t c = 0; c < EventColours; ++c) {
      const float cx = float(c * side) + side / 2.0f, cy = float(m * side) + side / 2.0f;
      const TRgba ground = Rgba(kEventColours[c]);
      const bool light = ground.r * 0.3f + ground.g * 0.59f + ground.b * 0.11f > 0.6f;
      Draw_Disc(p, cx, cy, 7.6f, Rgba(0x101010));
      Draw_Disc(p, cx, cy, 6.6f, ground);
      EventSign(p, m, cx, cy, Rgba(light ? 0x202020 : 0xFFF4DC));
    }
  return p;
}

}  // namespace

void EditorSheets_AddJobs(std::vector<TWorldJob>& jobs, const TRulesPictures& rules) {
  const std::vector<TRulesPictures::TItem> items = rules.Items;
  const std::vector<TRulesPictures::TUnit> units = rules.Units;
  for (const bool dark : {false, true}) {
    const std::string tone = dark ? "Dark" : "Light";
    jobs.push_back({"editor item sheet " + tone, [items, dark, tone](const std::string& out) {
                      return EditorPicture_WritePng(out, "IconItemsSmall" + tone + ".Png",
                                                    ItemSheet(items, SmallIconSide, dark), false);
                    }});
    jobs.push_back({"editor unit sheet " + tone, [units, dark, tone](const std::string& out) {
                      return EditorPicture_WritePng(out, "IconUnitsSmall" + tone + ".Png",
                                                    UnitSheet(units, dark, SmallIconSide), false);
                    }});
  }
  jobs.push_back({"editor large item sheet", [items](const std::string& out) {
                    return EditorPicture_WritePng(out, "IconItemsLarge.Png", ItemSheet(items, LargeIconSide, false),
                                                  false);
                  }});
  jobs.push_back({"editor medium item sheet", [items](const std::string& out) {
                    return EditorPicture_WritePng(out, "IconItemsMedium.Png",
                                                  ItemSheet(items, MediumIconSide, false), false);
                  }});
  jobs.push_back({"editor large unit sheet", [units](const std::string& out) {
                    return EditorPicture_WritePng(out, "IconUnitsLarge.Png", UnitSheet(units, false, LargeIconSide),
                                                  false);
                  }});
  jobs.push_back({"editor event icons and groups", [](const std::string& out) {
                    return EditorPicture_WritePng(out, "IconEvents.Png", EventSheet(), true) &&
                           EditorPicture_WritePng(out, "IconMercenarySkills.Png", UnitGroupStrip(), false);
                  }});
  jobs.push_back(
      {"editor event menu sheets", [](const std::string& out) {
         for (int32_t sheet = 0; sheet < EventMenuSheetCount; ++sheet)
           if (!EditorPicture_WritePng(out, EventMenuSheets[sheet].File, EventMenuSheet(sheet), true))
             return false;
         return true;
       }});
  jobs.push_back({"editor coats", [](const std::string& out) {
                    return EditorPicture_WritePng(out, "IconCoats.Png", CoatSheet(), false);
                  }});
}
