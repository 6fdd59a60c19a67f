/*
 * Shows a unit's figures and signs on the personage screens through two panels. The stats panel
 * builds name, level, experience and combat figures into text sprites, lays them out beside hint
 * widgets and draws the sprites itself. The signs panel fills fixed slots with icons and labels
 * for equipment, bonuses, spells and effects, which the window holds as widgets. In both, Init
 * comes first and Fill takes the unit; the stats panel then needs Place before Draw, while the
 * signs panel lays itself out in Fill and needs Show to appear. Free takes the widgets out of the
 * window before destroying them.
 */
#include "game/Widgets/PersPanels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "campaign/Descriptions.h"
#include "campaign/Equipment.h"
#include "campaign/EquipmentOps.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/Object.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/Window.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Widgets/Descriptions.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Global/RulesTables.h"
#include "gamedata/Support/Fonts.h"
#include "gamedata/Support/SupportRender.h"
#include "platform/System/CodePage.h"

// Asked for units of type 1 to 6; when it is unset or returns an empty text, the unit's own name
// is shown.
std::function<std::u16string()> PersPanels_HeroName;
// While it returns true, Place in mode 1 hides the figures and hint widgets; unset counts as a
// closed page.
std::function<bool()> PersPanels_UpgradePageOpen;

namespace {

using B = TBonusType;
// Opaque black: the alpha byte is the top one, so the value is written unsigned and then cast, as
// it does not fit a positive int32_t.
constexpr int32_t kBlack = static_cast<int32_t>(0xFF000000u);

T3D_Render* Render() { return SupportRender().Render.get(); }
// Resolves a sprite slot at the moment of use. A negative slot or a missing renderer gives
// nullptr, which the helpers below take as "nothing to move or measure".
T3D_Sprite* SpriteOf(int32_t slot) {
  return Render() != nullptr && slot >= 0 ? Render()->Sprite_Get(slot) : nullptr;
}
int32_t Font(TCandaraFont font) { return SupportRender().Fonts.Candara[font]; }

// Builds the text into the sprite (made when missing) in the font, black.
void BuildText(int32_t& sprite, const std::u16string& text, int32_t font) {
  // The slot is passed by reference, so a sprite made here is written back to the panel, whose
  // Free later releases it.
  T3D_Render* render = Render();
  if (render == nullptr) return;
  if (SpriteOf(sprite) == nullptr) sprite = Sprite_CreateDefault();
  if (T3D_Font* f = render->Font_Get(font)) f->BuildTextW(text, sprite, kBlack, 0);
}

// The width in whole pixels, 0 without a sprite, so that centring then falls back to the centre
// itself.
int32_t TextWidth(int32_t sprite) {
  const T3D_Sprite* s = SpriteOf(sprite);
  return s != nullptr ? static_cast<int32_t>(std::lrint(s->Width)) : 0;
}

// Moves the text so that its middle sits at centreX, relative to the draw point.
void CentreText(int32_t sprite, int32_t centreX, int32_t y) {
  // Stores an offset in the sprite and draws nothing: the position given at drawing time is added
  // later. A text 41 wide centred at 91 starts at 71.
  if (T3D_Sprite* s = SpriteOf(sprite)) s->MoveTo(float(centreX - TextWidth(sprite) / 2), float(y));
}

// The left edges of two texts side by side, the first centred at leftCentre and the second at
// rightCentre; texts too long for that (the longer languages' level and experience) move apart
// evenly until a gap of kTextGap pixels parts them.
constexpr int32_t kTextGap = 14;
// For widths 100 and 120 centred at 65 and 165 the edges start as 15 and 105. The overlap is 15 +
// 100 + 14 - 105 = 24, so they become 3 and 117, leaving 14 pixels between 103 and 117. With an
// odd overlap the left text moves the extra pixel, so the two shifts still add up to the whole
// overlap.
std::pair<int32_t, int32_t> TwoTextsApart(int32_t left, int32_t leftCentre, int32_t right, int32_t rightCentre) {
  int32_t leftX = leftCentre - TextWidth(left) / 2, rightX = rightCentre - TextWidth(right) / 2;
  const int32_t overlap = leftX + TextWidth(left) + kTextGap - rightX;
  if (overlap > 0) leftX -= (overlap + 1) / 2, rightX += overlap / 2;
  return {leftX, rightX};
}

// Copying char by char is enough here, because a decimal number holds nothing but ASCII digits and
// a minus sign.
std::u16string Digits(int64_t value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

// Decides in Fill whether a caster's current mana is shown in front of its magic power.
bool BattleWindowOpen() {
  for (const TGUI_Window* window : GUI_Windows)
    if (window != nullptr && window->IsOpen && window->Name == "Battle_Window") return true;
  return false;
}

// Drawing and mouse input are switched together, so a hidden widget does not go on catching the
// pointer. Null is accepted, which lets callers pass a widget that was not made.
void SetWidgetOn(TGUI_Object* object, bool on) {
  if (object == nullptr) return;
  object->Visible = on ? 1 : 0;
  object->Input = on ? 1 : 0;
}

}  // namespace

// ---- TPersStatsPanel -----------------------------------------------------------------------

TPersStatsPanel::TPersStatsPanel() = default;
// Screens live until the program ends, after their windows and the renderer are gone: only Free
// touches those; the destructor leaves the widgets' memory to their owners and nothing else.
TPersStatsPanel::~TPersStatsPanel() = default;

// Type 0 stands for no unit here and gives an empty name. The hook's name is returned as it is,
// whereas the unit's own name goes through Text_CutAtHash.
std::u16string TPersStatsPanel::ShownName(const TUnit& unit) {
  if (unit.TypeIndex == 0) return {};
  if (unit.TypeIndex >= 1 && unit.TypeIndex <= 6 && PersPanels_HeroName) {
    std::u16string hero = PersPanels_HeroName();
    if (!hero.empty()) return hero;
  }
  return Text_CutAtHash(Narrow_ToWide(unit.Name.Get()));
}

// Free must run before Window is replaced, since it takes the old widgets out of the window they
// were added to.
void TPersStatsPanel::Init(TGUI_GraphicWindow* window) {
  Free();
  Window = window;
  Shown = false;
  X = Y = 0;
  Mode = 0;
  T3D_Render* render = Render();
  // Without a renderer the slots hold -1, which SpriteOf and Free both treat as no sprite.
  for (int32_t& text : Texts) text = render != nullptr ? Sprite_CreateDefault() : -1;
  // The table's order has to match the Hint... indices used by Fill and Place. Fixed stats carry
  // negative tags; the weapon entry starts with tag 0 and no icon, and Fill gives it the weapon's
  // bonus number and picture.
  const TSharedSprites& s = SharedSprites;
  // StatIcons: sword, bow, spell power, health, wound heal, initiative, melee armour, distant
  // armour, willpower.
  const std::array<std::pair<int32_t, int32_t>, 6> hints = {{{-1, s.StatIcons[3]},
                                                             {0, s.NoIcon},
                                                             {-2, s.StatIcons[5]},
                                                             {-3, s.StatIcons[6]},
                                                             {-4, s.StatIcons[8]},
                                                             {-5, s.StatIcons[7]}}};
  for (size_t i = 0; i < Hints.size(); ++i) {
    auto object = std::make_unique<TGUI_Object>(render);
    object->Tag = hints[i].first;
    object->Sprite = hints[i].second;
    // The size used when the icon's sprite cannot be found; otherwise the icon's own size replaces
    // it.
    object->Width = object->Height = 32;
    if (const T3D_Sprite* icon = SpriteOf(object->Sprite))
      object->Width = int32_t(std::lrint(icon->Width)), object->Height = int32_t(std::lrint(icon->Height));
    SetWidgetOn(object.get(), false);
    object->OnEnter = [](TGUI_Object* sender) { StatHint_Show(sender); };
    // The window gets a raw pointer while the panel keeps ownership. Moving the unique_ptr into
    // Hints leaves the object's address unchanged, so that pointer stays valid until Free removes
    // it.
    if (window != nullptr) window->AddObject(object.get(), "pi_Object", 2);
    Hints[i] = std::move(object);
  }
  NameList = std::make_unique<TGUI_StringList>(render, 4);
  NameList->Width = 340;
  NameList->SetHeight(54);
  NameList->Input = 0;
  if (window != nullptr) window->AddObject(NameList.get(), "pi_SL_PersonageName", 2);
  // The caption does not depend on the unit, so it is built once here and Fill leaves it alone.
  if (render != nullptr) BuildText(Caption, Description_Text("Texts", "Tent_Skills"), Font(font19));
}

// Builds the texts but does not position the figures. Place centres them by their width, so it has
// to run after Fill whenever the texts may have changed.
void TPersStatsPanel::Fill(const TUnit& unit) {
  const TRulesTables& rules = Rules != nullptr ? *Rules : GameRules();
  Horse = unit.Horse;
  const std::u16string name = ShownName(unit);
  if (NameList) {
    NameList->Clear();
    NameList->AddText(name, Font(font25), -1, 2, kBlack, -1000);
    const std::u16string typeName = Narrow_ToWide(unit.TypeName.Get());
    // The type name gets a second, smaller line in brackets, left out when it would repeat the
    // name above it.
    if (!typeName.empty() && typeName != name) {
      NameList->SetLineSpacing(Font(font25), 0.85f);
      NameList->AddText(u"(" + typeName + u")", Font(font17), -1, 2, kBlack, -1000);
    }
    // Centres the lines vertically: a text 30 high in the 54-pixel list gets a margin of 12. A
    // text taller than the list gets 0 instead of a negative margin.
    NameList->MarginY = std::max(0, (NameList->Height - NameList->TextHeight()) / 2);
  }
  BuildText(Texts[TextExperience],
            Description_Text("Texts", "UnitExpirience") + u" " + Digits(unit.Experience) + u"/" +
                Digits(unit.NextLevelExperience),
            Font(font19));
  // Levels are stored from 0 and shown from 1.
  BuildText(Texts[TextLevel],
            Description_Text("Texts", "UnitLevel") + u" " + Digits(int64_t(unit.ExperienceLevel) + 1),
            Font(font19));

  const int32_t font = Font(font25);
  // This bonus number picks both the attack text's weapon kind and the hint widget's icon.
  const int32_t weaponKind = unit.CurrentBonus[2];
  const TUnitStats& stats = unit.CurrentStats;
  TGUI_Object* weapon = Hints[HintWeapon].get();
  // Attack classes outside these three get an empty attack text and the blank icon.
  const bool armed = unit.AttackClass == 16 || unit.AttackClass == 4 || unit.AttackClass == 13;
  if (unit.AttackClass == 16) {
    BuildText(
        Texts[TextAttack],
        BattleWindowOpen() ? Digits(unit.Mana) + u"/" + Digits(stats.MagicPower) : Digits(stats.MagicPower),
        font);
  } else if (unit.AttackClass == 4 || unit.AttackClass == 13) {
    // Class 4 shows the blow value, class 13 the shot value.
    AttackText_Build(font, unit.AttackClass == 4 ? stats.AttackBlow : stats.AttackShot, weaponKind, 0,
                     Texts[TextAttack]);
  } else {
    // An empty text is built on purpose: the sprite is reused between units and would otherwise
    // keep the previous unit's attack.
    BuildText(Texts[TextAttack], u"", font);
  }
  if (weapon != nullptr) {
    // A weapon kind without an icon is treated like no weapon: blank picture and tag 0.
    const int32_t icon = armed ? Bonus_Icon(rules, weaponKind) : 0;
    weapon->Sprite = icon > 0 ? icon : SharedSprites.NoIcon;
    weapon->Tag = armed && icon > 0 ? weaponKind : 0;
  }
  BuildText(Texts[TextHealth], Digits(unit.Health) + u"/" + Digits(stats.Hits), font);
  BuildText(Texts[TextInitiative], Digits(stats.Initiative), font);
  BuildText(Texts[TextMeleeDefence], Digits(stats.Defense), font);
  BuildText(Texts[TextDistanceDefence], Digits(stats.Protect), font);
  BuildText(Texts[TextWillpower], Digits(stats.Will), font);
}

// Mode 1 centres the name on the screen and leaves level and experience to Draw; other modes lay
// everything out around x, y. Widgets get screen positions, whereas text sprites get offsets from
// the point Draw passes.
void TPersStatsPanel::Place(int32_t x, int32_t y, uint8_t mode) {
  if (NameList) NameList->Visible = 1;
  TGUI_Window* top = GUI_Processor != nullptr ? GUI_Processor->TopWindow : nullptr;
  auto* camp =
      top != nullptr && top->Name == "Tent_Window" ? dynamic_cast<TGUI_GraphicWindow*>(top) : nullptr;
  // Comes before the s_PersonageName.Y variable is read below, so that the value is taken from a
  // window already laid out.
  if (camp != nullptr) camp->Layout();
  X = x, Y = y, Mode = mode;
  // Column and row offsets of the hint widgets, in the order health, weapon, initiative, melee,
  // distance and magic defence.
  std::array<int32_t, 2> columns{};
  std::array<int32_t, 3> rows{};
  bool hintsOn = true;
  if (mode == 1) {
    const bool upgrades = PersPanels_UpgradePageOpen && PersPanels_UpgradePageOpen();
    Shown = !upgrades;
    hintsOn = !upgrades;
    if (NameList) {
      NameList->X = (GuiWidth - NameList->Width) / 2;
      NameList->Y = (camp != nullptr ? camp->GetVariable("s_PersonageName.Y") : 0) + 15;
    }
    columns = {131, 248}, rows = {110, 152, 194};
    // Draw skips the caption in mode 1, and this offset would also put it off the screen: with x =
    // 300 it is -350, which lands at -50.
    if (T3D_Sprite* caption = SpriteOf(Caption)) caption->MoveTo(-50 - float(x), -50 - float(y));
    // Draw passes final screen positions for these two in mode 1, so an offset left from another
    // mode has to be cleared or it would be added.
    for (int32_t text : {Texts[TextExperience], Texts[TextLevel]})
      if (T3D_Sprite* s = SpriteOf(text)) s->MoveTo(0, 0);
  } else {
    Shown = true;
    if (NameList) NameList->X = x - 35, NameList->Y = y + 15;
    // Offsets relative to the panel; Draw adds X and Y to them.
    const auto [levelX, experienceX] = TwoTextsApart(Texts[TextLevel], 65, Texts[TextExperience], 165);
    if (T3D_Sprite* level = SpriteOf(Texts[TextLevel])) level->MoveTo(float(levelX), 60);
    if (T3D_Sprite* experience = SpriteOf(Texts[TextExperience])) experience->MoveTo(float(experienceX), 60);
    CentreText(Caption, 140, 203);
    columns = {19, 138}, rows = {103, 135, 168};
  }
  // Hint widget i and its figure: column i / 3, row i % 3.
  static constexpr int32_t kFigure[6] = {TextHealth,       TextAttack,          TextInitiative,
                                         TextMeleeDefence, TextDistanceDefence, TextWillpower};
  // Must stay in step with kFigure: entry i of both tables names the same stat.
  static constexpr int32_t kHint[6] = {HintHealth,       HintWeapon,          HintInitiative,
                                       HintMeleeDefence, HintDistanceDefence, HintMagicDefence};
  for (int32_t i = 0; i < 6; ++i) {
    // For i = 4, distance defence, outside mode 1: column 138 and row 135. The widget stands at x
    // + 138, y + 135 and the figure is centred at offset 210, 137.
    const int32_t column = columns[size_t(i / 3)], row = rows[size_t(i % 3)];
    if (TGUI_Object* hint = Hints[size_t(kHint[i])].get()) {
      hint->X = x + column, hint->Y = y + row;
      SetWidgetOn(hint, hintsOn);
    }
    CentreText(Texts[size_t(kFigure[i])], column + 72, row + 2);
  }
}

// Switches off the hint widgets alone; the name list stays visible and Shown is unchanged, so Draw
// goes on drawing the figures.
void TPersStatsPanel::HideHints() {
  for (auto& hint : Hints) SetWidgetOn(hint.get(), false);
}

// Level and experience are drawn even when Shown is false; that flag holds back the six figures
// below.
void TPersStatsPanel::Draw() {
  if (Mode == 1) {
    const int32_t nameY = NameList ? NameList->Y : 0;
    // Worked out at each drawing from the screen width and the current text widths, 50 pixels
    // below the name list's top.
    const auto [levelX, experienceX] =
        TwoTextsApart(Texts[TextLevel], GuiWidth / 2 - 70, Texts[TextExperience], GuiWidth / 2 + 30);
    Screen_DrawSprite(Texts[TextExperience], experienceX, nameY + 50, -1);
    Screen_DrawSprite(Texts[TextLevel], levelX, nameY + 50, -1);
  } else {
    Screen_DrawSprite(Texts[TextExperience], X, Y, -1);
    Screen_DrawSprite(Texts[TextLevel], X, Y, -1);
    Screen_DrawSprite(Caption, X, Y, -1);
  }
  if (!Shown) return;
  for (int32_t text : {Texts[TextHealth], Texts[TextAttack], Texts[TextInitiative], Texts[TextMeleeDefence],
                       Texts[TextDistanceDefence], Texts[TextWillpower]})
    Screen_DrawSprite(text, X, Y, -1);
}

// Widgets leave the window before they are destroyed, as it holds raw pointers to them. Cleared
// pointers and slots set to -1 let a second call find nothing to release twice.
void TPersStatsPanel::Free() {
  for (auto& hint : Hints)
    if (hint) {
      if (Window != nullptr) Window->RemoveObject(hint.get());
      hint.reset();
    }
  if (NameList) {
    if (Window != nullptr) Window->RemoveObject(NameList.get());
    NameList.reset();
  }
  if (T3D_Render* render = Render()) {
    for (int32_t& text : Texts)
      if (text >= 0) render->Sprite_Free(text), text = -1;
    if (Caption >= 0) render->Sprite_Free(Caption), Caption = -1;
  }
  Window = nullptr;
}

// ---- TPersSignsPanel -----------------------------------------------------------------------

bool TPersSign::HasIcon() const { return Widget && Widget->Sprite > 0; }

TPersSignsPanel::TPersSignsPanel() = default;
TPersSignsPanel::~TPersSignsPanel() = default;

const TRulesTables& TPersSignsPanel::RulesTables() const { return Rules != nullptr ? *Rules : GameRules(); }

void TPersSignsPanel::Init(TGUI_GraphicWindow* window) {
  Free();
  Window = window;
  ContentMode = 0;
  Shown = false;
  T3D_Render* render = Render();
  auto make = [&](TPersSign& sign, const std::string& widgetName, const std::string& labelName) {
    sign = TPersSign{};
    sign.Widget = std::make_unique<TGUI_Object>(render);
    sign.Widget->Sprite = -1;
    SetWidgetOn(sign.Widget.get(), false);
    // The handler keeps the addresses of the panel and the sign, so neither may move while the
    // widget lives. The sign's fields are read when the pointer enters, so a later Fill needs no
    // new handler.
    sign.Widget->OnEnter = [this, &sign](TGUI_Object* sender) {
      SignHint_Show(TSignView{sign.Kind, sign.Value, sign.Extra, sign.ExtraIsUnit ? &Unit : nullptr}, sender);
    };
    sign.Label = std::make_unique<TGUI_Label>(render);
    sign.Label->Width = 150, sign.Label->Height = 30;
    sign.Label->SetFont(Font(font15));
    sign.Label->SetColor(kBlack);
    sign.Label->SetBlending(2);  // black text: drawn over, not added
    sign.Label->Align = 2;
    sign.Label->SetSpacing(0);
    SetWidgetOn(sign.Label.get(), false);
    if (window != nullptr) {
      window->AddObject(sign.Widget.get(), widgetName, 2);
      window->AddObject(sign.Label.get(), labelName, 2);
    }
  };
  for (int32_t i = 0; i < SignCount; ++i)
    make(Signs[size_t(i)], "ps_Signs[" + std::to_string(i) + "].obj_Region",
         "ps_SignsText[" + std::to_string(i) + "]");
  for (int32_t i = 0; i < EffectCount; ++i)
    make(Effects[size_t(i)], "ps_SignEffects[" + std::to_string(i) + "].obj_Region",
         "ps_SignEffectsText[" + std::to_string(i) + "]");
}

// X and Y become the origin for the next Layout, which this does not call. Signs that already have
// a positive position stay where they are until then.
void TPersSignsPanel::SetPos(int32_t x, int32_t y) {
  ForEachSign([&](TPersSign& sign) {
    if (!sign.HasIcon()) return;
    if (sign.Widget->X <= 0) sign.Widget->X = x;
    if (sign.Widget->Y <= 0) sign.Widget->Y = y;
  });
  X = x, Y = y;
}

// Takes the next free slot: kinds 5 and 6 go to Effects, the others to Signs. Value is a spell
// number for kinds 3 and 6 and a bonus number otherwise. A sign without an icon, or one that finds
// its array full, is dropped silently.
void TPersSignsPanel::AddSign(uint8_t kind, int32_t value, int32_t extra, bool extraIsUnit) {
  const TRulesTables& rules = RulesTables();
  int32_t icon = 0;
  if (kind == 3 || kind == 6)
    icon = TRangeArray<TSpell, 1, MaxSpells>::InRange(value) ? rules.SpellTable[value].WindowIcon : 0;
  else
    icon = Bonus_Icon(rules, value);
  if (icon <= 0) return;
  const bool effect = kind == 5 || kind == 6;
  int32_t& used = effect ? EffectsUsed : SignsUsed;
  if (used >= (effect ? EffectCount : SignCount)) return;
  TPersSign& sign = effect ? Effects[size_t(used)] : Signs[size_t(used)];
  sign.Kind = kind, sign.Value = value, sign.Extra = extra, sign.ExtraIsUnit = extraIsUnit;
  if (sign.Widget) {
    sign.Widget->Sprite = icon;
    sign.Widget->Width = sign.Widget->Height = 32;
    // A provisional place, 68 for the third sign; the Layout at the end of Fill replaces it.
    sign.Widget->X = used * 34;
  }
  ++used;
}

// Content mode 2 adds inactive bonuses, and mode 3 adds those and the effects. All widgets are
// left switched off, so Show has to follow.
void TPersSignsPanel::Fill(const TUnit& unit, uint8_t contentMode, uint8_t layout) {
  ContentMode = contentMode;
  // The hints read this copy later, independent of the caller's unit. A bytewise copy requires
  // TUnit to stay trivially copyable.
  std::memcpy(&Unit, &unit, sizeof(TUnit));
  // A sprite of -1 makes HasIcon false, so slots the new unit does not fill are skipped by Layout
  // and Show.
  ForEachSign([](TPersSign& sign) {
    sign.Kind = 0, sign.Value = -1, sign.Extra = -1, sign.ExtraIsUnit = false;
    if (sign.Widget) sign.Widget->Sprite = -1, SetWidgetOn(sign.Widget.get(), false);
    SetWidgetOn(sign.Label.get(), false);
  });
  SignsUsed = EffectsUsed = 0;

  // Kinds for which ItemType_WeaponBonus returns 0 add no sign.
  const TItemKindSet kinds = Unit_WeaponKinds(unit);
  for (int32_t kind = 0; kind < int32_t(ItemTypeNames.size()); ++kind)
    if (ItemKindSet_Has(kinds, kind))
      if (const uint8_t bonus = ItemType_WeaponBonus(kind)) AddSign(1, bonus, -1, false);
  // Claws and paws are taken from the current weapon bonus, not from the item kinds above.
  const uint8_t weaponKind = unit.CurrentBonus[2];
  if (weaponKind == uint8_t(B::bClaws) || weaponKind == uint8_t(B::bPaw)) AddSign(1, weaponKind, -1, false);
  if (unit.Dagger != 0) AddSign(1, int32_t(B::bDagger), -1, false);
  static constexpr B kArmour[6] = {B::bClothes,    B::bClothes,     B::bClothes,
                                   B::bLightArmor, B::bMediumArmor, B::bHeavyArmor};
  // Armour 0 to 2 shows clothes, 3 light, 4 medium and 5 heavy armour; the bound keeps larger
  // values out of the table.
  if (unit.Armor < 6) AddSign(1, int32_t(kArmour[unit.Armor]), -1, false);
  if (unit.Shield == 1) AddSign(1, int32_t(B::SmallShield), -1, false);
  // A big shield adds the small shield's sign as well, while a pavise adds just its own.
  if (unit.Shield == 2)
    AddSign(1, int32_t(B::BigShield), -1, false), AddSign(1, int32_t(B::SmallShield), -1, false);
  if (unit.Shield == 3) AddSign(1, int32_t(B::Pavise), -1, false);

  const TRulesTables& rules = RulesTables();
  const std::vector<uint8_t> bonuses = Unit_BonusList(unit.BonusSet);
  auto active = [&](uint8_t bonus) {
    TBonusTTX ttx;
    Bonus_GetTTX(rules, bonus, ttx);
    return ttx.Active;
  };
  // Kinds are added in rising order. Layout 1 relies on that, since it starts a new block whenever
  // the group changes, and when slots run out it is the later kinds that are lost.
  for (uint8_t bonus : bonuses)
    if (active(bonus)) AddSign(2, bonus, -1, false);
  for (const TUnitSpell& spell : unit.SpellBook)
    if (spell.Spell > 0) AddSign(3, spell.Spell, -1, true);
  // Bonuses whose names begin with "e" are kept out here; mode 3 lists them among the effects as
  // kind 5.
  if (contentMode == 2 || contentMode == 3)
    for (uint8_t bonus : bonuses)
      if (BonusTypeNames[bonus].substr(0, 1) != "e" && !active(bonus) && !Bonus_Hidden(bonus))
        AddSign(4, bonus, -1, true);
  if (contentMode == 3) {
    for (uint8_t bonus : bonuses)
      if (BonusTypeNames[bonus].substr(0, 1) == "e" && !Bonus_Hidden(bonus)) AddSign(5, bonus, -1, true);
    // The effect's value travels as Extra, so the hint gets that number and no unit.
    for (const TUnitEffect& effect : unit.Effects)
      if (effect.Spell > 0) AddSign(6, effect.Spell, effect.Value, false);
  }
  Layout(layout);
}

// A sign's name is centred in a 150-pixel box right of its icon; a centred label stands at its middle.
constexpr int32_t kLabelBox = 150;
// 34 + 75 = 109 from the icon's left edge. The box thus spans 34 to 184 and ends just before the
// next column, 185 pixels on.
constexpr int32_t kLabelMiddle = 34 + kLabelBox / 2;

// Sets the label texts first, then the positions. Layout 1 gives named signs in two columns, other
// values compact icon rows without names. It can switch a label off but never on; that is left to
// Show.
void TPersSignsPanel::Layout(uint8_t layout) {
  const TRulesTables& rules = RulesTables();
  TGUI_Window* top = GUI_Processor != nullptr ? GUI_Processor->TopWindow : nullptr;
  auto label = [&](TPersSign& sign) {
    if (!sign.Label) return;
    if (!sign.HasIcon()) {
      SetWidgetOn(sign.Label.get(), false);
      return;
    }
    std::u16string text;
    // A spell or bonus number out of range leaves the text empty instead of indexing past a table.
    if (sign.Kind == 3 || sign.Kind == 6) {
      if (TRangeArray<TSpell, 1, MaxSpells>::InRange(sign.Value)) text = rules.SpellTable[sign.Value].Name;
    } else if (sign.Value > 0 && sign.Value < BonusTypeCount) {
      TBonusTTX ttx;
      Bonus_GetTTX(rules, uint8_t(sign.Value), ttx);
      text = ttx.Name;
    }
    sign.Label->SetSpacing(text.size() > 20 ? -1 : 0);
    // The name stays in its box right of the icon: a smaller letter for a long name, and only a
    // name too long even for that is squeezed.
    sign.Label->WidthLimit = 0;
    // The text is first set without a width limit, so that Width tells its natural length and the
    // smaller font is chosen by it; then it is set again with the limit on.
    sign.Label->SetFont(Font(font15));
    sign.Label->SetText(text);
    if (sign.Label->Width > kLabelBox) sign.Label->SetFont(Font(font13));
    sign.Label->WidthLimit = kLabelBox;
    sign.Label->SetText(u"");
    sign.Label->SetText(text);
    if (top != nullptr) top->SendToBack(sign.Label.get());
  };
  ForEachSign(label);

  auto place = [](TPersSign& sign, int32_t x, int32_t y, int32_t labelX, int32_t labelY) {
    sign.Widget->X = x, sign.Widget->Y = y;
    sign.Label->X = labelX, sign.Label->Y = labelY;
  };
  if (layout == 1) {
    // Signs in two columns, a half-row gap between the groups: weapons and armour; active
    // bonuses and abilities; inactive bonuses; effects.
    auto group = [](uint8_t kind) { return kind == 1 ? 0 : kind <= 3 ? 1 : kind == 4 ? 2 : 3; };
    // n counts signs within the current group from 1, rowTotal the rows of finished groups and
    // blocks the gaps between them. After a group of three, rowTotal is 2, so the next group
    // starts at Y + 2 * 34 + 17 = Y + 85.
    int32_t n = 0, rowTotal = 0, blocks = 0, previous = -1;
    for (TPersSign& sign : Signs) {
      if (!sign.HasIcon()) continue;
      const int32_t g = group(sign.Kind);
      if (previous >= 0 && g != previous) {
        rowTotal += (n - 1) / 2 + 1;
        ++blocks;
        n = 0;
      }
      previous = g;
      ++n;
      // Odd signs go to the left column at X - 185 and even ones to X, so the first two share row
      // 0 and the third opens row 1.
      const int32_t x = X - (n % 2) * 185, y = Y + ((n - 1) / 2 + rowTotal) * 34 + blocks * 17;
      place(sign, x, y, x + kLabelMiddle, y + 10);
    }
    n = 0;
    for (TPersSign& sign : Effects) {
      if (!sign.HasIcon()) continue;
      ++n;
      // Effects form their own pair of columns at X - 485 and X - 300, starting again from Y
      // however many signs there are.
      const int32_t x = X - (n % 2) * 185 - 300, y = Y + ((n - 1) / 2) * 34;
      place(sign, x, y, x + kLabelMiddle, y + 10);
    }
  } else {
    int32_t n = 0;
    for (TPersSign& sign : Signs) {
      if (!sign.HasIcon()) continue;
      // Eight icons to a row, counted from 0: sign 9 stands at X - 214, Y + 8. The label goes off
      // the screen, so its name stays unseen even after Show switches it on.
      place(sign, X + (n % 8) * 33 - 247, Y + (n / 8) * 33 - 25, -500, -50);
      ++n;
    }
    n = 0;
    for (TPersSign& sign : Effects) {
      if (!sign.HasIcon()) continue;
      ++n;
      // Here n counts from 1 and rows grow upwards: the first effect is at X - 444, the sixth at X
      // - 476 in the same row, and the seventh at X - 444, 32 pixels higher.
      place(sign, X + (n % 6) * 32 - 476, Y - ((n - 1) / 6) * 32 - 49, -500, -50);
    }
  }
}

// Switches on the slots that hold an icon, where the last Layout put them.
void TPersSignsPanel::Show() {
  Shown = true;
  ForEachSign([](TPersSign& sign) {
    SetWidgetOn(sign.Widget.get(), sign.HasIcon());
    SetWidgetOn(sign.Label.get(), sign.HasIcon());
  });
}

// The signs keep their contents and positions, so Show can bring them back without another Fill.
void TPersSignsPanel::Hide() {
  Shown = false;
  ForEachSign([](TPersSign& sign) {
    SetWidgetOn(sign.Widget.get(), false);
    SetWidgetOn(sign.Label.get(), false);
  });
}

// The icon sprites are not freed, as the signs merely refer to slots taken from the rules. Window
// is cleared last because the release above still needs it.
void TPersSignsPanel::Free() {
  auto release = [this](TPersSign& sign) {
    for (TGUI_Object* object :
         {static_cast<TGUI_Object*>(sign.Widget.get()), static_cast<TGUI_Object*>(sign.Label.get())})
      if (object != nullptr && Window != nullptr) Window->RemoveObject(object);
    sign.Widget.reset();
    sign.Label.reset();
  };
  ForEachSign(release);
  Window = nullptr;
}
