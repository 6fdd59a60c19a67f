// Each play screen's own pictures: the ones its layout names and the ones its screen code loads by
// name (name plates, the day dial, the minimap scroll, the event selector, ...).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>

#include "tools/WorldMaker/InterfacePlay.h"

namespace {

// Kept as plain colour numbers because the picture functions take the tint as uint32_t; where a
// TRgba is needed the code wraps them in Rgba.
const uint32_t kGold = 0xE2C071, kRed = 0xC04030, kBlue = 0x6A9AD8, kGreen = 0x6AB04A;

// Like the other functions of this kind below, it only appends pairs of file name and drawing
// function. The drawing runs later in a job, so the lambdas have to capture copies and never
// references to locals.
void MapPictures(TPlayPictures& l) {
  // Name plates of the buildings, by the width of the name.
  const int32_t plates[] = {110, 152, 194, 236};
  // The index starts at 0 but the file names at 1, so the width 110 goes to Over_Title_1 and 236
  // to Over_Title_4. The index also changes the seed, which gives each plate its own paper.
  for (int32_t i = 0; i < 4; ++i)
    l.push_back({"Windows/Map/Over_Title_" + std::to_string(i + 1) + ".DDS", [w = plates[i], i] {
                   return PlayPicture_Plate(w, 30, TUiMaterial::Parchment, 0x0717e + uint32_t(i));
                 }});
  l.push_back({"Windows/Map/panel_resource.dds",
               [] { return PlayPicture_Plate(620, 54, TUiMaterial::DarkWood, 0x7e5); }});
  l.push_back({"Windows/Map/icon_gold.dds", [] { return PlayPicture_Icon(30, TPlaySignKind::Coin, kGold); }});
  l.push_back(
      {"Windows/Map/icon_income.dds", [] { return PlayPicture_Icon(30, TPlaySignKind::Up, kGreen); }});
  l.push_back(
      {"Windows/Map/icon_castle.dds", [] { return PlayPicture_Symbol(30, TSymbol::Tower, 0xC8C0B0); }});
  l.push_back(
      {"Windows/Map/icon_units.dds", [] { return PlayPicture_Icon(30, TPlaySignKind::People, 0xD8C8A8); }});
  l.push_back({"Windows/Map/day_dial.dds", [] { return PlayPicture_DayDial(186); }});
  // Sized to go with the dial above: the dial has a radius of 93 and the hole one of 92, so when
  // both are centred on one point the ring covers the dial's soft border.
  l.push_back({"Windows/Map/time_bezel.dds", [] { return PlayPicture_Bezel(214, 92); }});
  l.push_back({"Windows/Map/speed_plate.dds",
               [] { return PlayPicture_Plate(246, 84, TUiMaterial::DarkWood, 0x5eed); }});
  for (const auto& [name, kind] :
       {std::pair{"go", TPlaySignKind::Play}, std::pair{"pause", TPlaySignKind::Pause}}) {
    const std::string base = std::string("Windows/Map/") + name;
    // Taken out of the loop's pair so that the three lambdas below can each copy it.
    const TPlaySign sign = PlaySign_Of(kind);
    // These buttons are queued by hand because their suffixes are _simple, _light and _putted
    // rather than the names from Ui_ButtonStateName, and there is no disabled picture.
    l.push_back({base + "_simple.dds", [sign] {
                   TPicture p = Ui_Button(40, 40, TUiButtonState::Normal);
                   sign(p, 20, 20, 20, Rgba(0xB89858));
                   return p;
                 }});
    l.push_back({base + "_light.dds", [sign] {
                   TPicture p = Ui_Button(40, 40, TUiButtonState::Hover);
                   sign(p, 20, 20, 20, Rgba(0xFFE7A8));
                   return p;
                 }});
    l.push_back({base + "_putted.dds", [sign] {
                   TPicture p = Ui_Button(40, 40, TUiButtonState::Pressed);
                   // One pixel lower than in the other two looks, so that the sign moves with the
                   // pressed plate.
                   sign(p, 20, 21, 20, Rgba(0xFFD060));
                   return p;
                 }});
  }
  l.push_back({"Windows/Map/pause_shadow.dds", [] { return PlayPicture_TopShade(256, 100); }});
  l.push_back({"Windows/Map/pause_sign.dds", [] {
                 TPicture p = PlayPicture_Plate(180, 60, TUiMaterial::DarkWood, 0x9a05e);
                 // The centre of the 180 by 60 plate. The sign is drawn after the plate is
                 // finished, so it keeps its plain gold.
                 PlaySign_Of(TPlaySignKind::Pause)(p, 90, 30, 30, Rgba(kGold));
                 return p;
               }});
  PlayPictures_AddButton(l, "Windows/Map/btn_army", 68, 68, TUiMaterial::DarkWood,
                         PlaySign_Of(TPlaySignKind::Tent));
  PlayPictures_AddButton(l, "Windows/Map/btn_journal", 68, 68, TUiMaterial::DarkWood,
                         PlaySign_Of(TPlaySignKind::Book));
  PlayPictures_AddButton(l, "Windows/Map/btn_menu", 68, 68, TUiMaterial::DarkWood,
                         PlaySign_Of(TPlaySignKind::Menu));
  // The companions button carries its caption on the right of the sign.
  PlayPictures_AddButton(l, "Windows/Map/btn_companions", 176, 44, TUiMaterial::DarkWood,
                         [](TPicture& p, float, float cy, float size, const TRgba& c) {
                           // The horizontal centre passed in is ignored: the sign sits at x = 24
                           // rather than at 88. Its size is half of 44, so the two figures span
                           // about x = 12 to 36 and the rest of the width stays free for the
                           // caption.
                           PlaySign_Of(TPlaySignKind::People)(p, 24, cy, size, c);
                         });
  l.push_back({"Windows/Map/companion_slot.dds", [] { return PlayPicture_Cell(62, 62, 0xC8A050); }});
  l.push_back({"Windows/Map/companions_bar.dds", [] { return PlayPicture_Glass(648, 100, 0.7f); }});
  l.push_back({"Windows/Map/companions_glow.dds", [] { return PlayPicture_Band(196, 64, 0xFFD070, 0.5f); }});
  // Loaded by the map screen: the journal notice, the black sheets of the scripted fades, and
  // the minimap scroll around the journal minimap.
  l.push_back({"Common/Quest.DDS", [] { return PlayPicture_Symbol(32, TSymbol::Star, 0xFFD24A); }});
  l.push_back(
      {"Windows/_OldGraphics/Gold.tga", [] { return PlayPicture_Icon(20, TPlaySignKind::Coin, kGold); }});
  l.push_back({"Common/Black.DDS", [] { return TPicture(16, 16, Rgba(0x000000)); }});
  l.push_back({"Windows/Common/scroll_quest_up.DDS", [] { return PlayPicture_ScrollRoll(320, 53); }});
  l.push_back({"Windows/Common/scroll_quest_dawn.DDS", [] { return PlayPicture_ScrollRoll(326, 64); }});
  l.push_back({"Windows/Journal/quest_texture_paper512.DDS",
               [] { return Ui_Panel(512, 512, TUiMaterial::Parchment, 0x9a9e6, 2); }});
  // Makes four files, from button_turn_off.DDS to button_turn_on_click.DDS. The lambda keeps only
  // the pointers, which works because string literals live as long as the program.
  for (const char* state : {"off", "on"})
    for (const char* click : {"", "_click"})
      l.push_back({std::string("Windows/Journal/button_turn_") + state + click + ".DDS", [state, click] {
                     // The second letter tells the two apart: 'n' in "on", 'f' in "off". A new
                     // state name has to respect this test.
                     const bool on = state[1] == 'n';
                     TPicture p =
                         Ui_Button(32, 32, click[0] ? TUiButtonState::Pressed : TUiButtonState::Normal);
                     // The arrow points up for "on" and down for "off"; the click look changes
                     // just the plate under it.
                     PlaySign_Of(on ? TPlaySignKind::Up : TPlaySignKind::Down)(p, 16, 16, 16, Rgba(kGold));
                     return p;
                   }});
}

void EventPictures(TPlayPictures& l) {
  l.push_back({"Windows/Event/text_frame.dds", [] { return PlayPicture_Glass(512, 384); }});
  l.push_back({"Windows/Event/results_area.dds", [] { return PlayPicture_Glass(512, 256, 0.7f); }});
  l.push_back({"Windows/Event/image_frame.dds",
               [] { return PlayPicture_Backdrop(640, 400, 0xe7e47, TSymbol::Tree, 0x40506a); }});
  // The choice list's selection band (loaded by the event screen).
  l.push_back({"Common/Selector.DDS", [] { return PlayPicture_Band(512, 28, 0xE2B050, 0.45f); }});
}

void VictoryPictures(TPlayPictures& l) {
  // The gold trophy of the victory list and of the event results is one of the shared sprites.
  l.push_back(
      {"Windows/Victory/back.dds", [] { return Ui_Panel(760, 700, TUiMaterial::DarkWood, 0x71c70, 16); }});
  l.push_back({"Windows/Victory/skull.dds", [] { return PlayPicture_Symbol(96, TSymbol::Skull, 0xC8C0B0); }});
  l.push_back({"Windows/Victory/army_area.dds", [] { return PlayPicture_Glass(680, 320, 0.55f); }});
  l.push_back({"Windows/Victory/trophy_strip.dds", [] { return PlayPicture_Glass(512, 109, 0.75f); }});
  l.push_back({"Windows/Victory/reward_plate.dds",
               [] { return PlayPicture_Plate(300, 64, TUiMaterial::Parchment, 0x9e3a); }});
}

void BattleLoadingPictures(TPlayPictures& l) {
  l.push_back({"Windows/BattleLoading/background.dds",
               [] { return PlayPicture_Backdrop(1024, 720, 0xba771e, TSymbol::Sword, 0x502018); }});
  l.push_back({"Windows/BattleLoading/emblem.dds",
               [] { return PlayPicture_Shield(150, 180, 0x7A1E18, TSymbol::Sword); }});
  // A rim of 4 leaves an opening of 282 by 26. The back of 270 by 14 and the fill of 254 by 14
  // queued below both fit into it, so resizing one of the three means checking the others.
  l.push_back(
      {"Windows/BattleLoading/bar_frame.dds", [] { return Ui_Frame(290, 34, 4, Rgba(0x9C7A3C), 6); }});
  l.push_back({"Windows/BattleLoading/bar_back.dds", [] { return Ui_Bar(270, 14, Rgba(0x201410)); }});
  l.push_back({"Windows/BattleLoading/bar.dds", [] { return Ui_Bar(254, 14, Rgba(0xC05A20)); }});
  // The personages' bars the battle scene build loads.
  const std::pair<const char*, uint32_t> bars[] = {{"HealthBar2", 0x4AB04A},
                                                   {"HealthBar2_Red", 0xC83A2A},
                                                   {"HealthBar2_Gray", 0x8A8A8A},
                                                   {"ManaBar_Blue", 0x3A7AD8}};
  // The colour is copied into a new name because a structured binding cannot be captured directly
  // before C++20, and the table it comes from is a local that is gone when the picture is drawn.
  for (const auto& [name, colour] : bars)
    l.push_back(
        {std::string("Windows/Battle/") + name + ".DDS", [c = colour] { return Ui_Bar(64, 8, Rgba(c)); }});
  l.push_back({"Windows/BattleLoading/label_plate.dds", [] { return PlayPicture_Glass(520, 60, 0.6f); }});
}

// The seeds of the two parchment backs differ by one, so the map menu and the battle menu do not
// show the same paper pattern.
void MenuPictures(TPlayPictures& l) {
  l.push_back(
      {"Windows/MapMenu/back.dds", [] { return Ui_Panel(480, 560, TUiMaterial::Parchment, 0x3e1u, 14); }});
  l.push_back(
      {"Windows/BattleMenu/back.dds", [] { return Ui_Panel(480, 430, TUiMaterial::Parchment, 0x3e2u, 14); }});
  l.push_back(
      {"Windows/Assault/back.dds", [] { return Ui_Panel(1100, 560, TUiMaterial::DarkWood, 0xa55au, 16); }});
  l.push_back({"Windows/Assault/army_area.dds", [] { return PlayPicture_Glass(460, 200, 0.6f); }});
  l.push_back({"Windows/Assault/enemy_area.dds", [] { return PlayPicture_Glass(460, 200, 0.6f); }});
  l.push_back(
      {"Windows/Assault/versus.dds", [] { return PlayPicture_Shield(60, 72, 0x6A1A14, TSymbol::Sword); }});
}

// An open book: a leather cover with two parchment pages.
TPicture Book(int32_t w, int32_t h) {
  // The sizes below assume a large picture: w / 2 must be above 36 and h above 48, or a page would
  // have no area.
  TPicture p = Ui_Panel(w, h, TUiMaterial::DarkWood, 0xb00c, 18);
  const int32_t half = w / 2;
  // For w = 1400 the pages are 664 wide and cover x = 30 to 694 and 706 to 1370, which leaves 30
  // pixels of cover outside and 12 between them. They are pasted before the fold is shaded, since
  // its shadow spans 14 pixels to each side of the middle and so also darkens the inner page
  // edges.
  for (int32_t side = 0; side < 2; ++side) {
    // The side is added to the seed so that the two pages do not carry the same stains.
    TPicture page = Ui_Panel(half - 36, h - 48, TUiMaterial::Parchment, 0x9a9e0u + uint32_t(side), 6);
    p.Paste(page, side == 0 ? 30 : half + 6, 24);
  }
  // The fold between the pages.
  for (int32_t y = 24; y < h - 24; ++y)
    for (int32_t dx = -14; dx <= 14; ++dx)
      p.Blend(half + dx, y, Rgba(0x000000), 0.35f * (1.0f - float(std::abs(dx)) / 14.0f));
  return p;
}

// A parchment map stand-in: faint grid and a compass rose.
TPicture MapSheet(int32_t size) {
  TPicture p = Ui_Panel(size, size, TUiMaterial::Parchment, 0x3a9, 4);
  // Seven lines in each direction make eight by eight fields; for a size of 560 they are 70 pixels
  // wide. The ends stop 6 pixels from the border, clear of the panel's 4 pixel rim.
  for (int32_t k = 1; k < 8; ++k) {
    const float at = float(size) * float(k) / 8.0f;
    Draw_Line(p, at, 6, at, float(size) - 6, 1, Rgba(0x7a6040, 0.35f));
    Draw_Line(p, 6, at, float(size) - 6, at, 1, Rgba(0x7a6040, 0.35f));
  }
  // Placed at 85 percent of the width and 15 percent of the height, in the upper right field
  // corner. It comes after the grid, so the lines pass beneath it.
  Draw_Star(p, float(size) * 0.85f, float(size) * 0.15f, float(size) * 0.07f, float(size) * 0.02f, 4,
            Rgba(0x6a4a2a));
  return p;
}

// The minimap's marker icons: columns by relation (own, friendly, hostile, neutral), rows by
// building kind; the army icon of each column sits in its first row.
TPicture MapIcons() {
  // The order is the column order of the sheet: blue, green, red and grey for own, friendly,
  // hostile and neutral. Swapping two entries would give markers the wrong relation.
  const uint32_t colours[] = {0x3a7ad8, 0x4ab04a, 0xc83a2a, 0xb0a890};
  // Four columns and 22 rows of 32 pixel cells, 128 by 704 in all. The loop limits below repeat
  // these counts, so a new row has to be added in both places.
  TPicture p(128, 32 * 22);
  for (int32_t c = 0; c < 4; ++c)
    for (int32_t r = 0; r < 22; ++r) {
      // The centre of the cell: column 2 and row 3 give (80, 112).
      const float cx = float(c * 32 + 16), cy = float(r * 32 + 16);
      if (r == 0) {
        Draw_Disc(p, cx, cy, 10, Rgba(colours[c]));
        Draw_Disc(p, cx, cy, 5, Rgba(0xffffff, 0.8f));
      } else {
        // The row number modulo 3 picks the symbol: rows 3, 6 and 9 get a tower, rows 1, 4 and 7 a
        // crown, rows 2, 5 and 8 a cross. At size 26 a symbol is meant to leave 3 pixels on each
        // side of its 32 pixel cell.
        Symbol_Draw(p, r % 3 == 0 ? TSymbol::Tower : (r % 3 == 1 ? TSymbol::Crown : TSymbol::Cross), cx, cy,
                    26, Rgba(colours[c]));
      }
    }
  // One pass over the finished sheet outlines the icons of all cells together.
  Picture_Outline(p, Rgba(0x1a1008));
  return p;
}

// Besides the journal's book, tabs and lists, this queues the minimap's pieces and marker sheets.
// The spelling and extensions of the names vary (.dds, .DDS, .tga) and are part of the path handed
// to the writer.
void JournalPictures(TPlayPictures& l) {
  l.push_back({"Windows/Journal/book.dds", [] { return Book(1400, 900); }});
  PlayPictures_AddButton(l, "Windows/Journal/tab", 104, 34, TUiMaterial::Parchment, nullptr);
  l.push_back({"Windows/Journal/list_area.dds", [] { return PlayPicture_Band(512, 512, 0x5a4020, 0.12f); }});
  l.push_back({"Windows/Journal/map_back.dds", [] { return MapSheet(560); }});
  // The frame is 576 with a rim of 6, so its opening is 564 and the 560 map sheet above fits with
  // 2 pixels to spare on each side when centred.
  l.push_back({"Windows/Journal/map_frame.dds", [] { return Ui_Frame(576, 576, 6, Rgba(0x7a5a30), 6); }});
  const std::pair<const char*, TSymbol> filters[] = {{"castles", TSymbol::Tower},
                                                     {"armies", TSymbol::Sword},
                                                     {"coats", TSymbol::Crown},
                                                     {"tituls", TSymbol::Lozenge}};
  // Four filters in four states give sixteen files, such as filter_castles_off_click.dds.
  for (const auto& [name, symbol] : filters)
    for (const char* state : {"off", "on", "off_click", "on_click"})
      l.push_back(
          {std::string("Windows/Journal/filter_") + name + "_" + state + ".dds", [symbol = symbol, state] {
             // The second letter separates on from off for the click names as well: "on_click" has
             // 'n' there and "off_click" has 'f'. The click part is found by searching the whole
             // name.
             const bool on = state[1] == 'n', click = std::string(state).find("click") != std::string::npos;
             TPicture p = Ui_Button(44, 44, click ? TUiButtonState::Pressed : TUiButtonState::Normal,
                                    TUiMaterial::Parchment);
             // Being on changes the symbol's colour and being clicked changes the plate and moves
             // the symbol down by a pixel, so the four states are combinations of two independent
             // looks.
             Symbol_Draw(p, symbol, 22, click ? 23 : 22, 26, on ? Rgba(0x5a2a10) : Rgba(0x9a8a70, 0.6f));
             return p;
           }});
  // Loaded by the journal and its minimap.
  l.push_back(
      {"Windows/Journal/quest_done.DDS", [] { return PlayPicture_Symbol(32, TSymbol::Star, 0x4ab04a); }});
  l.push_back(
      {"Windows/Journal/quest_fail.DDS", [] { return PlayPicture_Symbol(32, TSymbol::Cross, 0xc83a2a); }});
  l.push_back({"Windows/Journal/separator_quest_part.DDS", [] { return PlayPicture_Separator(300, 14); }});
  for (const char* name : {"off", "on"})
    for (const char* click : {"", "_click"})
      l.push_back({std::string("Windows/Journal/button_track_") + name + click + ".tga", [name, click] {
                     TPicture p = PlayPicture_Cell(24, 24, 0x9c7a3c);
                     // The eye is drawn just for "on". The off picture is the empty cell, with or
                     // without the click suffix.
                     if (name[1] == 'n')
                       Symbol_Draw(p, TSymbol::Eye, 12, click[0] ? 13 : 12, 16, Rgba(0xE2C071));
                     return p;
                   }});
  l.push_back({"Windows/Journal/AllMapIcons.tga", [] { return MapIcons(); }});
  l.push_back({"Windows/Journal/Map_icon_bkg.tga", [] { return PlayPicture_Band(64, 24, 0x1a1008, 0.55f); }});
  l.push_back(
      {"Windows/Journal/Map_bkg.dds", [] { return Ui_Panel(256, 256, TUiMaterial::Parchment, 0x3aa, 2); }});
  // A corner of 0 makes the frame square. Ui_Frame draws its dark one pixel line over the outer
  // part of the 2 pixel rim, so the white shows on the inner side.
  l.push_back(
      {"Windows/Journal/minimap_trapezoid.tga", [] { return Ui_Frame(64, 64, 2, Rgba(0xffffff), 0); }});
  l.push_back({"Common/Hero.DDS", [] {
                 TPicture p(32, 32);
                 // An arrowhead pointing up: the tip is at (16, 2), the tails end at y = 28 and
                 // the point (16, 22) between them cuts the notch. The outline comes last so that
                 // it follows the finished shape.
                 Draw_Polygon(p, {{16, 2}, {27, 28}, {16, 22}, {5, 28}}, Rgba(0xffd24a));
                 Picture_Outline(p, Rgba(0x1a1008));
                 return p;
               }});
}

void BuildingPictures(TPlayPictures& l) {
  l.push_back({"Windows/Building/place.dds",
               [] { return PlayPicture_Backdrop(1024, 760, 0xb1d9, TSymbol::Tower, 0x6a5030); }});
  // A rim 26 pixels thick around a transparent middle of 1348 by 998, drawn over whatever the
  // screen shows there.
  l.push_back({"Windows/Building/frame.dds", [] { return Ui_Frame(1400, 1050, 26, Rgba(0x4a3018), 14); }});
  l.push_back({"Windows/Building/desc_back.dds",
               [] { return Ui_Panel(400, 160, TUiMaterial::Parchment, 0xdec, 8); }});
  l.push_back({"Windows/Building/tab_socket.dds", [] { return PlayPicture_Glow(76, 0xFFD070); }});
  // A 68 pixel button passes a size of 34 to its sign. The symbols are enlarged from that by their
  // own factor, for example the sword to 34 * 1.6 = 54.4, while the simple signs use the size as
  // it is.
  const std::pair<const char*, TPlaySign> tabs[] = {
      {"enc", PlaySign_Of(TPlaySignKind::People)},
      {"hire", [](TPicture& p, float cx, float cy, float s,
                  const TRgba& c) { Symbol_Draw(p, TSymbol::Sword, cx, cy, s * 1.6f, c); }},
      {"trade", PlaySign_Of(TPlaySignKind::Coin)},
      {"actions", [](TPicture& p, float cx, float cy, float s,
                     const TRgba& c) { Symbol_Draw(p, TSymbol::Heart, cx, cy, s * 1.4f, c); }},
      {"garrison", [](TPicture& p, float cx, float cy, float s, const TRgba& c) {
         Symbol_Draw(p, TSymbol::Tower, cx, cy, s * 1.5f, c);
       }}};
  // The sign is handed on by reference, and PlayPictures_AddButton copies it into each of its four
  // lambdas, so the local table may end with this function.
  for (const auto& [name, sign] : tabs)
    PlayPictures_AddButton(l, std::string("Windows/Building/tab_") + name, 68, 68, TUiMaterial::DarkWood,
                           sign);
  l.push_back({"Windows/Building/army_back.dds", [] { return PlayPicture_Glass(500, 322, 0.6f); }});
  l.push_back({"Windows/Building/garrison_back.dds", [] { return PlayPicture_Glass(420, 322, 0.6f); }});
  l.push_back({"Windows/Building/list_back.dds", [] { return PlayPicture_Glass(392, 496, 0.7f); }});
  l.push_back({"Windows/Building/hire_back.dds", [] { return PlayPicture_Glass(375, 444, 0.7f); }});
  l.push_back({"Windows/Building/action_row.dds", [] { return PlayPicture_Glass(400, 84, 0.72f); }});
  PlayPictures_AddButton(l, "Windows/Building/btn_action", 100, 56, TUiMaterial::DarkWood, nullptr);
  PlayPictures_AddButton(l, "Windows/Building/btn_dismiss", 44, 44, TUiMaterial::DarkWood,
                         PlaySign_Of(TPlaySignKind::Close));
  PlayPictures_AddButton(l, "Windows/Building/btn_exit", 180, 58, TUiMaterial::DarkWood,
                         [](TPicture& p, float cx, float cy, float s, const TRgba& c) {
                           // The arrowhead is moved left by half its size, which puts its base at
                           // cx - 0.2 s, exactly where the shaft on the next line begins. On the
                           // 180 by 58 button s is 29, so they meet at x = 84.2 and the shaft ends
                           // at x = 121.9.
                           PlaySign_Of(TPlaySignKind::Left)(p, cx - s * 0.5f, cy, s, c);
                           Draw_Rect(p, cx - s * 0.2f, cy - s * 0.12f, cx + s * 1.1f, cy + s * 0.12f, c);
                         });
  l.push_back({"Windows/Building/equip_back.dds", [] { return PlayPicture_Glass(400, 580, 0.6f); }});
  l.push_back({"Windows/Building/items_back.dds", [] { return PlayPicture_Glass(404, 436, 0.7f); }});
  const std::pair<const char*, TSymbol> filters[] = {{"all", TSymbol::Star},      {"weapon", TSymbol::Sword},
                                                     {"armor", TSymbol::Lozenge}, {"goods", TSymbol::Disc},
                                                     {"talismans", TSymbol::Eye}, {"potions", TSymbol::Drop},
                                                     {"horses", TSymbol::Arrow}};
  // Seven filters in four states give 28 files. The buttons are 54 by 44, which is why the symbols
  // are centred at x = 27.
  for (const auto& [name, symbol] : filters)
    for (const char* state : {"off", "on", "off_click", "on_click"})
      l.push_back(
          {std::string("Windows/Building/filter_") + name + "_" + state + ".dds", [symbol = symbol, state] {
             const bool on = state[1] == 'n', click = std::string(state).find("click") != std::string::npos;
             TPicture p = Ui_Button(54, 44, click ? TUiButtonState::Pressed : TUiButtonState::Normal);
             // The off colour is opaque on this dark wood, whereas the journal's parchment filters
             // use a translucent one. A clicked symbol moves down by a pixel.
             Symbol_Draw(p, symbol, 27, click ? 23 : 22, 26, on ? Rgba(0xFFE08A) : Rgba(0x9a8a70));
             return p;
           }});
  // Loaded by the building screen: the encounter frame and speaker, the hire rows and the talk button.
  l.push_back({"Windows/Building/slot_talk.DDS", [] { return PlayPicture_Glass(410, 150, 0.75f); }});
  l.push_back({"Windows/Building/Beer.DDS", [] { return PlayPicture_Symbol(90, TSymbol::Drop, 0xC89030); }});
  // A row's glass holds its recruit button (row y + 105, 36 high); rows stand 150 apart.
  l.push_back({"Windows/Building/slot_recruitment.tga", [] { return PlayPicture_Glass(375, 144, 0.75f); }});
  l.push_back({"Windows/Building/recruitment_cost.tga",
               [] { return PlayPicture_Plate(120, 34, TUiMaterial::Parchment, 0xc057); }});
  for (const char* state : {"inactive", "active", "click"}) {
    // The first letter decides: 'i' for inactive, 'a' for active, and the remaining "click" falls
    // through to pressed. The active look is the hover one. Another name added to the loop would
    // silently become pressed.
    const TUiButtonState look = state[0] == 'i'
                                    ? TUiButtonState::Normal
                                    : (state[0] == 'a' ? TUiButtonState::Hover : TUiButtonState::Pressed);
    // The talk and recruit captions are written in black: the plates are parchment so that they read.
    l.push_back({std::string("Windows/Common/button_talk1_") + state + ".DDS",
                 [look] { return Ui_Button(110, 36, look, TUiMaterial::Parchment); }});
    l.push_back({std::string("Windows/Common/button_recruit_") + state + ".DDS",
                 [look] { return Ui_Button(110, 36, look, TUiMaterial::Parchment); }});
  }
  const std::pair<const char*, TSymbol> stats[] = {{"Health", TSymbol::Heart},
                                                   {"Initiative", TSymbol::Bolt},
                                                   {"MeleeArmor", TSymbol::Lozenge},
                                                   {"DistantArmor", TSymbol::Arrow},
                                                   {"Willpower", TSymbol::Eye}};
  // The names are used unchanged in the file names, as in Charact_MeleeArmor.tga, so their
  // capitals matter wherever file names are case sensitive.
  for (const auto& [name, symbol] : stats)
    l.push_back({std::string("Windows/Common/Icons/Charact_") + name + ".tga",
                 [symbol = symbol] { return PlayPicture_Symbol(20, symbol, 0xE2C071); }});
  l.push_back(
      {"Common/Icons/Personages/Random.DDS", [] { return PlayPicture_Symbol(80, TSymbol::Star, 0xB0A890); }});
}

// A talent or unit-line arrow pointing up; wide ones lean to the right over k node columns.
TPicture TalentArrow(int32_t w, int32_t h, bool active) {
  TPicture p(w, h);
  const TRgba c = active ? Rgba(0xFFD060) : Rgba(0x9a8a70);
  // The shaft runs from the lower left to a point near the upper right corner. For 26 by 32 it
  // goes from (6, 30) to (18, 10), which is steep; at a width of 220 it ends at (212, 10) and is
  // almost flat.
  Draw_Line(p, 6, float(h) - 2, float(w) - 8, 10, 4, c);
  // The head has a fixed size measured from the right edge, so it looks the same on the short and
  // the long arrows. It is drawn after the shaft to cover its end.
  Draw_Polygon(p, {{float(w) - 14, 4}, {float(w) - 1, 8}, {float(w) - 10, 18}}, c);
  return p;
}

// Queues pictures for two folders: the ones under Windows/Tent and, further down, the ones under
// Tent.
void TentPictures(TPlayPictures& l) {
  PlayPictures_AddButton(l, "Windows/Tent/btn_payment", 44, 44, TUiMaterial::DarkWood,
                         PlaySign_Of(TPlaySignKind::Coin));
  // The unit's figures and sign names are written in dark ink, as on the pop-up's parchment.
  l.push_back(
      {"Windows/Tent/stats_back.dds", [] { return Ui_Panel(500, 500, TUiMaterial::Parchment, 0x7e8, 10); }});
  // The unit's name, level and experience are written in dark ink: a light plate under them.
  l.push_back(
      {"Windows/Tent/name_back.dds", [] { return Ui_Panel(420, 104, TUiMaterial::Parchment, 0x7e7, 8); }});
  l.push_back({"Windows/Tent/skills_back.dds", [] { return PlayPicture_Band(476, 140, 0x000000, 0.1f); }});
  l.push_back({"Windows/Tent/slot_equip.dds", [] { return PlayPicture_Cell(96, 96, 0xB89048); }});
  for (const char* state : {"off", "on", "off_click", "on_click"})
    l.push_back({std::string("Windows/Tent/take_horse_") + state + ".dds", [state] {
                   TPicture p = PlayPicture_Cell(30, 30, 0x9c7a3c);
                   // Only on and off change the picture. The click names get the same drawing, so
                   // that a file exists for each of the four states.
                   if (state[1] == 'n') Symbol_Draw(p, TSymbol::Arrow, 15, 15, 20, Rgba(0xFFD060));
                   return p;
                 }});
  l.push_back({"Windows/Tent/items_back.dds", [] { return PlayPicture_Glass(404, 776, 0.7f); }});
  l.push_back({"Windows/Tent/tree_back.dds", [] { return PlayPicture_Glass(420, 900, 0.85f); }});
  // The names become file names, and the position in this list picks the symbol, so inserting a
  // name in the middle changes the symbols of the talents after it. Add new ones at the end to
  // keep the rest as they are.
  const char* talents[] = {"commander",       "inspiration",         "front",
                           "leader",          "masterofsieges",      "merchant",
                           "wanderer",        "feudallord",          "ironconstitution",
                           "lancer",          "tournamentschampion", "rage",
                           "twohandedweapon", "powerfulstrike",      "pointblankshot",
                           "adjustmentfire",  "aimedshot",           "preparedshot",
                           "stunningshot",    "longrange",           "stream",
                           "necromancy",      "astrology",           "metaphysics",
                           "energyburst",     "punishingfire"};
  for (size_t i = 0; i < std::size(talents); ++i) {
    // The remainder wraps round when there are more talents than symbols, so symbols repeat but
    // the value always stays below TSymbol::Count.
    const TSymbol symbol = TSymbol(int32_t(i) % int32_t(TSymbol::Count));
    // Each talent gets the full set of four button pictures, on stone. The size passed for 64
    // pixels is 32, which the lambda enlarges to 41.6.
    PlayPictures_AddButton(l, std::string("Windows/Tent/talent_") + talents[i], 64, 64, TUiMaterial::Stone,
                           [symbol](TPicture& p, float cx, float cy, float s, const TRgba& c) {
                             Symbol_Draw(p, symbol, cx, cy, s * 1.3f, c);
                           });
  }
  // Loaded at start from the Tent folder: node frames, arrows and the selection glows.
  l.push_back({"Tent/slot_talent_inactive.DDS", [] { return PlayPicture_Cell(70, 83, 0x7a6a50); }});
  // The same cell as the inactive one with a brighter rim; keeping both at 70 by 83 lets one
  // replace the other without moving the node.
  l.push_back({"Tent/slot_talent_active.DDS", [] { return PlayPicture_Cell(70, 83, 0xFFD060); }});
  // The suffix stands for the width: the plain arrow is 26 wide, _02 is 120 and _03 is 220. With
  // the two states this makes six files, such as talent_arrow_active_02.DDS.
  const std::pair<const char*, int32_t> arrows[] = {{"", 26}, {"_02", 120}, {"_03", 220}};
  for (const auto& [suffix, width] : arrows)
    for (bool active : {false, true})
      l.push_back({std::string("Tent/talent_arrow_") + (active ? "active" : "inactive") + suffix + ".DDS",
                   [w = width, active] { return TalentArrow(w, 32, active); }});
  // Both glows are the same ring in different colours, gold for the army and blue for the
  // inventory.
  l.push_back({"Tent/Army_Selection.DDS", [] { return PlayPicture_Glow(96, 0xFFD070); }});
  l.push_back({"Tent/Invent_Selection.DDS", [] { return PlayPicture_Glow(96, 0x80C0FF); }});
}

}  // namespace

void InterfacePlay_AddScreenJobs(std::vector<TWorldJob>& jobs) {
  // Ties each fill function to a label. The label appears in the job names only and does not
  // affect the file paths. A new screen needs a function of this signature and a row here; the
  // rows also set the order in which jobs are appended.
  const std::pair<const char*, void (*)(TPlayPictures&)> screens[] = {
      {"map", MapPictures},
      {"event", EventPictures},
      {"victory", VictoryPictures},
      {"battle loading", BattleLoadingPictures},
      {"menus and the assault prompt", MenuPictures},
      {"journal", JournalPictures},
      {"building", BuildingPictures},
      {"camp", TentPictures},
  };
  for (const auto& [name, add] : screens) {
    // A fresh list for each screen, so that its pictures are queued under its own label and not a
    // second time with the next one. It may go at the end of the pass because the jobs hold
    // copies.
    TPlayPictures list;
    add(list);
    PlayPictures_AddJobs(jobs, std::string("play screen pictures: ") + name, list);
  }
}
