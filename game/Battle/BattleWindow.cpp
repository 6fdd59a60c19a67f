/*
 * Builds the battle window and draws what lies over the field: the initiative bar, two unit cards,
 * the action slots and the log. BattleUi_Install connects the battle step's hooks to these parts,
 * and Battle_CreateWindow makes the widgets, which BattleWindow owns while the window holds plain
 * pointers to them. On each drawn frame BattleOverlay_Draw copies the current slots and cards into
 * the widgets, draws the window and puts the log's rows on top. Pictures are loaded when first
 * needed and kept in caches, which Battle_FreeWindow empties together with the sprites registered
 * by OwnSprite.
 */
#include "game/Battle/BattleWindow.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "battle/Hits.h"
#include "battle/HitsSupport.h"
#include "battle/Render/ArenaPipe.h"
#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/CheckBox.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Battle/BattleCards.h"
#include "game/Battle/BattleField.h"
#include "game/Battle/BattleLog.h"
#include "game/Battle/BattleMenu.h"
#include "game/Battle/BattleScene.h"
#include "game/Battle/BattleState.h"
#include "game/Battle/BattleStep.h"
#include "game/Battle/EffectsManager.h"
#include "game/Battle/StepSounds.h"
#include "game/Front/Tutorials.h"
#include "game/Shell/Console.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Widgets/ArmyPanel.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Support/Fonts.h"
#include "gamedata/Support/SupportRender.h"
#include "platform/System/CodePage.h"

void BattleLog_UseRules();

namespace {

// The rising texts of a played step: each line built into a sprite of its own in the stroked
// font, centred on its origin, the line's icon beside it.
void BindFloatTextPainter() {
  FloatTextPainter.NewSprite = [] { return Sprite_CreateDefault(); };
  // The returned width lets the caller place the icon beside the text; 0 means that nothing was
  // built because the renderer, font or sprite is missing.
  FloatTextPainter.PaintText = [](int32_t slot, const TFloatTextLine& line) {
    T3D_Render* render = SupportRender().Render.get();
    T3D_Font* font = render ? render->Font_Get(SupportRender().Fonts.Candara[font23Stroke]) : nullptr;
    T3D_Sprite* sprite = render ? render->Sprite_Get(slot) : nullptr;
    if (font == nullptr || sprite == nullptr) return 0;
    font->BuildTextW(line.Text, slot, line.Color, -1000);
    // The floor keeps the origin on whole pixels: a text 41 wide moves by -20, not by -20.5, which
    // could blur its strokes.
    sprite->MoveTo(-std::floor(sprite->Width / 2), -std::floor(sprite->Height / 2));
    return int32_t(sprite->Width);
  };
  FloatTextPainter.PaintIcon = [](int32_t slot, int32_t icon, int32_t x, int32_t y) {
    T3D_Render* render = SupportRender().Render.get();
    T3D_Sprite* sprite = render ? render->Sprite_Get(slot) : nullptr;
    const T3D_Sprite* picture = render ? render->Sprite_Get(icon) : nullptr;
    if (sprite == nullptr || picture == nullptr) return;
    // One quad, fitted to the picture's size, then put in place.
    sprite->Clear();
    sprite->AddQuad(255, 1, 1, 0, 0, 0, 0, 1, 1);
    sprite->SetImage(picture->ImageSlot, 0);
    sprite->MoveTo(float(x), float(y));
  };
  // Unit types run from -MaxUnitTypes to MaxUnitTypes, so a negative type is a valid index and
  // only the range is checked. 0 stands for no known scale.
  FloatTextPainter.ScalePercent = [](int32_t unitType) {
    const TBattleScreenModel& model = BattleModel();
    if (!model.UnitRules || unitType < -MaxUnitTypes || unitType > MaxUnitTypes) return 0;
    return model.UnitRules->Rules.UnitTypeTable[unitType].Material.Scale;
  };
}

std::u16string HintText(std::string_view key);

}  // namespace

void BattleUi_Install() {
  // The battle step knows these parts only as hooks, which is how it can run without them. Install
  // them before the first battle is shown, or cards, markers and log stay still.
  BattleCalls.UnitCard_Show = UnitCard_Show;
  // A turn that ends the battle shows no card anew: the cards' numbers still follow its blows.
  BattleCalls.UnitCards_RebuildStats = [] {
    for (int32_t card = 1; card <= 2; ++card)
      if (UnitCards[size_t(card - 1)].Side > 0 && UnitCards[size_t(card - 1)].Unit > 0) UnitStats_Show(card);
  };
  BattleCalls.InitiativeBar_Refresh = [] {
    InitiativeBar_Update(BattleModel().Record, Clock_GetTime(false), GuiHeight);
  };
  BattleCalls.InitiativeBar_Clear = InitiativeBar_Clear;
  BattleCalls.UnitCards_Clear = [] {
    UnitCard_Show(1, -1, -1, true);
    UnitCard_Show(2, -1, -1, true);
    ActionBar_Empty(0);
  };
  BattleCalls.BattleLog_Queue = BattleLog_AddStep;
  BattleCalls.BattleMenu_Show = BattleMenu_Show;
  // F1 opens the book; a battle opening asks for its first unseen page.
  BattleCalls.Tutorials = [](int32_t page, int32_t book) {
    if (book != 0)
      Tutorials_Open();
    else
      Tutorials_ShowForEvent(page, false);
  };
  BattleCalls.Field_RefreshMarkers = [] { Markers_Refresh(Clock_GetTime(false)); };
  BattleCalls.Field_HoverUpdate = [] { return Markers_Expire(Clock_GetTime(false)); };
  BattleCalls.Personage_Dying = [](int32_t side, int32_t unit) { Marker_Show(side, unit, false, false, 0); };
  // The gold and the army the battle changed show on the map's bar at once.
  BattleCalls.Map_UpdateTopBar = [] {
    // Tested at the call rather than when installed, so the top bar may be connected later than
    // this function runs.
    if (Console_UpdateTopBar) Console_UpdateTopBar();
  };
  BattleLog_UseRules();
  BindFloatTextPainter();
  BattleSlotHint = [](int32_t slot, TGUI_Object* owner) { ActionButton_Hint(slot, owner, HintText); };
  // The field's portraits mark a unit whose statistics or effects changed since the battle began.
  ArmyPanelHooks.CompareStats = [](const TUnit& unit) {
    const TBattleScreenModel& model = BattleModel();
    return model.UnitRules ? Unit_CompareStats(model.UnitRules->Rules, unit) : 0;
  };
  BattleFieldHover = [](int32_t x, int32_t y) { Field_Hover(x, y, HintText); };
}

namespace {

// Null while the battle model has no unit rules. The name and card functions below check it before
// each use and then give an empty text or an empty card.
const TRulesTables* Rules() {
  const TBattleScreenModel& model = BattleModel();
  return model.UnitRules ? &model.UnitRules->Rules : nullptr;
}

std::u16string UnitName(int32_t side, int32_t unit) {
  const TRulesTables* rules = Rules();
  const TUnit* u = Battle_Unit(BattleModel().Record, side, unit);
  if (!rules || !u || u->TypeIndex < -MaxUnitTypes || u->TypeIndex > MaxUnitTypes) return {};
  return rules->UnitTypeNames[u->TypeIndex].Name;
}

// The weapon's bonus name for a blow, the spell's name for a cast.
std::u16string WhatText(const TBattleStep& step) {
  // The name comes from the unit as it stands in the record now, so the record must still hold the
  // battle the step belongs to. Kinds that are neither blow nor cast give an empty text.
  const TRulesTables* rules = Rules();
  const TUnit* u = Battle_Unit(BattleModel().Record, step.Side, step.Unit);
  if (!rules || !u) return {};
  switch (step.Kind) {
    case mFight:
    case mFightGroup:
    case mFightLong:
    case mFightCounter:
    case mFightBack:
    case mShoot:
    case mShootSlow:
    case mShootAimed:
    case mQuake: {
      const TBonusTTX* weapon = Bonus_Entry(*rules, WeaponKind(*u));
      return weapon ? weapon->Name : std::u16string();
    }
    case mSpell:
    case mEnemy:
    case mEnemyAll:
    case mAlly:
    case mAllyAll:
    case mBlessed:
    case mCursed:
    case mEnemyInstantly:
    case mSpellSummon: {
      // The first instant spell goes before the first slot change. A step with neither, or a
      // number unknown to Spell_Of, ends as an empty name.
      const int32_t spell =
          step.Change.InstantSpells[0] > 0 ? step.Change.InstantSpells[0] : step.Change.SlotDelta[0];
      const TSpell* s = Spell_Of(*rules, spell);
      return s ? s->Name : std::u16string();
    }
    default:
      return {};
  }
}

std::u16string IconBonusName(int32_t bonus) {
  const TRulesTables* rules = Rules();
  const TBonusTTX* b = rules ? Bonus_Entry(*rules, bonus) : nullptr;
  // A bonus without a picture has no icon to explain, so its name is held back.
  return b && b->Image > 0 ? b->Name : std::u16string();
}

// TextsIni has one selected section shared by its users. "Texts" is selected again after the
// lookup, as a later reader that relies on it would otherwise search among the hints.
std::u16string HintText(std::string_view key) {
  if (TextsIni == nullptr || !TextsIni->SelectSection("Hints")) return {};
  std::u16string text = Text_Get(*TextsIni, key);
  TextsIni->SelectSection("Texts");
  return text;
}

}  // namespace

void BattleLog_UseRules() {
  BattleLog.UnitName = UnitName;
  BattleLog.WhatText = WhatText;
  BattleLog.IconBonusName = IconBonusName;
  BattleLog.HintText = HintText;
}

TBattleWindowParts BattleWindow;

namespace {

// The slots' look sprites made here (the rules' icons are not ours to free).
std::map<std::tuple<std::string, int32_t, uint32_t>, int32_t> LookSprites;
// Slots to free with the window. LookSprites may also hold slots owned by the rules, so it cannot
// serve as the list of what to free.
std::vector<int32_t> OwnSprites;
int32_t ItemFrame = -1;

// Passes the slot through, so it can wrap a load or clone call directly. A negative slot, from a
// failed load, is returned but not noted for freeing.
int32_t OwnSprite(int32_t slot) {
  if (slot >= 0) OwnSprites.push_back(slot);
  return slot;
}

// The initiative bar's portraits by side and unit, made as their units first show.
std::map<std::pair<int32_t, int32_t>, std::unique_ptr<TPersIcon>> BarIcons;

// A unit card's pictures and texts: the frames by side, the portrait and its unit type, the bars.
struct TCardView {
  // -1 until DrawCard first fills the card, which then creates the portrait sprite and both labels
  // together.
  int32_t Portrait = -1, PortraitType = 0;
  std::unique_ptr<TGUI_Label> Health, Second;
};
std::array<TCardView, 2> CardViews;
// Indexed by the unit's side, unlike CardViews, which is indexed by the card. The first frame's
// slot also tells DrawCard whether the frames and bars have been loaded.
std::array<int32_t, 2> CardFrames{-1, -1};
std::array<int32_t, 3> CardBars{-1, -1, -1};  // health, lost, wound

}  // namespace

// The icons go before BattleWindow is reset, because their widgets were made for the window which
// that reset destroys. The sprites follow once no widget is left to show them. The caches must be
// emptied in the same call: a slot number kept past this point would name a freed sprite, while -1
// makes the next window load it again.
void Battle_FreeWindow() {
  BarIcons.clear();
  for (TCardView& view : CardViews) view = TCardView{};
  CardFrames.fill(-1);
  CardBars.fill(-1);
  BattleWindow = {};
  if (T3D_Render* render = SupportRender().Render.get())
    for (const int32_t slot : OwnSprites) render->Sprite_Free(slot);
  OwnSprites.clear();
  LookSprites.clear();
  ItemFrame = -1;
}

namespace {

std::string InterfacePicture(const std::string& name) {
  return Mods_FindFile(GameData().Folders.InterfaceFolder + name);
}

void ShowHint(const char* key, TGUI_Object* owner) { Hint_ShowText(HintText(key), owner); }

// A corner button: its three looks below "Windows\Battle\", faded 100, 100, 70 and 70 ms.
std::unique_ptr<TGUI_Button> CornerButton(TGUI_GraphicWindow& window, const std::string& name, int32_t x,
                                          int32_t y, std::function<void()> click, const char* hint) {
  auto button = std::make_unique<TGUI_Button>(window.Render);
  const std::string base = "Windows\\Battle\\" + name;
  // The disabled look shares the normal picture, so switching the button off does not change its
  // appearance.
  button->Normal = button->DisabledLook =
      window.LoadImageSprite(InterfacePicture(base + "_inactive.DDS"), 1, -1);
  button->Pressed = window.LoadImageSprite(InterfacePicture(base + "_click.DDS"), 1, -1);
  button->Hover = window.LoadImageSprite(InterfacePicture(base + "_active.DDS"), 1, -1);
  button->Current = button->Normal;
  // The button takes its size from its picture. Without a renderer or sprite the size it was
  // created with stays.
  if (const T3D_Sprite* s = window.Render ? window.Render->Sprite_Get(button->Normal) : nullptr)
    button->Width = int32_t(s->Width), button->Height = int32_t(s->Height);
  button->X = x, button->Y = y;
  button->EnterFade = 100, button->LeaveFade = 100, button->ReleaseFade = 70, button->PressFade = 70;
  button->OnLeftUp = [click = std::move(click)](TGUI_Object*) { click(); };
  // The hint key is kept as a plain pointer, so it must outlive the button; the callers pass
  // string literals.
  button->OnEnter = [hint](TGUI_Object* sender) { ShowHint(hint, sender); };
  // The window gets a bare pointer. The caller has to keep the returned owner for as long as the
  // window uses the button.
  window.AddObject(button.get(), name, 3);
  return button;
}

std::unique_ptr<TGUI_Object> LogPiece(TGUI_GraphicWindow& window, const std::string& file, int32_t x,
                                      int32_t w, int32_t h, const std::string& name) {
  auto piece = std::make_unique<TGUI_Object>(window.Render);
  piece->Sprite = window.LoadImageSprite(InterfacePicture(file), 1, -1);
  // With Input 0 the piece takes no mouse, so clicks on the scroll go on to the field. Y is not
  // set here: BattleLog_PlaceWidgets gives it.
  piece->X = x, piece->Width = w, piece->Height = h, piece->Input = 0;
  if (T3D_Sprite* s = window.Render ? window.Render->Sprite_Get(piece->Sprite) : nullptr)
    s->SetSize(-1, float(w), float(h));
  window.AddObject(piece.get(), name, 3);
  return piece;
}

void CreateLogWidgets(TGUI_GraphicWindow& window) {
  TBattleWindowParts& p = BattleWindow;
  p.LogTop = LogPiece(window, "Windows\\Common\\scroll_quest_up.DDS", 110, 482, 53, "BattleLogTop");
  p.LogTitle = std::make_unique<TGUI_Label>(window.Render);
  p.LogTitle->Font = SupportRender().Fonts.Candara[font17];
  // 351 is the middle of the top piece: 110 + 482 / 2.
  p.LogTitle->X = 351, p.LogTitle->Width = 482, p.LogTitle->Input = 0;
  if (TextsIni != nullptr && TextsIni->SelectSection("Texts"))
    p.LogTitle->SetText(Text_Get(*TextsIni, "BattleLogTitle"));
  window.AddObject(p.LogTitle.get(), "BattleLogTitle", 3);
  p.LogPaper =
      LogPiece(window, "Windows\\Journal\\quest_texture_paper512.DDS", 116, 470, 280, "BattleLogPaper");
  p.LogBottom = LogPiece(window, "Windows\\Common\\scroll_quest_dawn.DDS", 105, 492, 64, "BattleLogBottom");
  p.LogToggle = std::make_unique<TGUI_CheckBox>(window.Render);
  TGUI_CheckBox& box = *p.LogToggle;
  const std::string base = "Windows\\Journal\\button_turn_";
  box.Unchecked = box.UncheckedDisabled = window.LoadImageSprite(InterfacePicture(base + "off.DDS"), 1, -1);
  box.UncheckedPressed = window.LoadImageSprite(InterfacePicture(base + "off_click.DDS"), 1, -1);
  box.Checked = box.CheckedDisabled = window.LoadImageSprite(InterfacePicture(base + "on.DDS"), 1, -1);
  box.CheckedPressed = window.LoadImageSprite(InterfacePicture(base + "on_click.DDS"), 1, -1);
  if (const T3D_Sprite* s = window.Render ? window.Render->Sprite_Get(box.Unchecked) : nullptr)
    box.Width = int32_t(s->Width), box.Height = int32_t(s->Height);
  box.X = 552;
  // The box starts from the log's own state, so a window built anew shows the log open or closed
  // as it was left.
  box.IsChecked = BattleLog.Open ? 1 : 0;
  box.OnLeftUp = [](TGUI_Object* sender) {
    BattleLog_Toggle(static_cast<TGUI_CheckBox*>(sender)->IsChecked != 0);
    BattleLog_PlaceWidgets();
  };
  window.AddObject(p.LogToggle.get(), "BattleLogToggle", 3);
  const auto& fonts = SupportRender().Fonts;
  p.LogConsole =
      std::make_unique<TGUI_ConsoleHelper>(window.Render, fonts.Candara[font15], fonts.Candara[font15]);
  // Inside the paper's margins: a long line is cut at the paper's edge rather than run past it.
  p.LogConsole->X = p.LogPaper->X + 13;
  p.LogConsole->Width = p.LogPaper->Width - 26;
  // Its rows end above the bottom scroll, which lies over the paper's last rows.
  p.LogConsole->Height = p.LogPaper->Height - 40;
  // The new console is empty, so counting from zero makes BattleLog_Draw write the whole log into
  // it again.
  p.LogRowsWritten = 0;
  BattleLog_PlaceWidgets();
}

void CreateActionSlots(TGUI_GraphicWindow& window) {
  // Each slot gets two widgets on the same spot: a button that can be chosen and a plain object
  // that only shows the hint. Both start without input, and BattleOverlay_Draw decides per frame
  // which of them takes the mouse. Tag carries the slot number, since the handlers receive just
  // the sender.
  for (int32_t i = 0; i < ActionSlotCount; ++i) {
    auto button = std::make_unique<TGUI_Button>(window.Render);
    auto plain = std::make_unique<TGUI_Object>(window.Render);
    for (TGUI_Object* w : {static_cast<TGUI_Object*>(button.get()), plain.get()}) {
      w->X = ActionSlot_X(i), w->Y = 0, w->Width = 76, w->Height = 76, w->Input = 0, w->Tag = i;
      w->OnEnter = [](TGUI_Object* sender) {
        if (BattleSlotHint) BattleSlotHint(sender->Tag, sender);
      };
    }
    button->Visible = 0;
    button->EnterFade = 200, button->LeaveFade = 200, button->ReleaseFade = 100, button->PressFade = 70;
    button->OnLeftUp = [](TGUI_Object* sender) { ActionButton_Select(sender->Tag); };
    window.AddObject(plain.get(), "ActionSlot" + std::to_string(i), 3);
    window.AddObject(button.get(), "ActionButton" + std::to_string(i), 3);
    BattleWindow.SlotButtons[size_t(i)] = std::move(button);
    BattleWindow.SlotPlain[size_t(i)] = std::move(plain);
  }
}

void CreateField(TGUI_GraphicWindow& window) {
  // A widget as large as the screen that has no picture and turns mouse events into field actions.
  // Its handlers read the arena when they run, so they hold no reference to it.
  auto field = std::make_unique<TGUI_Object>(window.Render);
  field->Width = GuiWidth, field->Height = GuiHeight;
  field->OnLeftDown = [](TGUI_Object*) { Field_Click(GUI_MouseX, GUI_MouseY); };
  field->OnRightDown = [](TGUI_Object*) {
    const TSceneInfo& info = GameArena().Info;
    Field_RightDown(GUI_MouseX, GUI_MouseY, info.Angle_X, info.Angle_Y);
  };
  field->OnRightUp = [](TGUI_Object*) { Field_RightUp(); };
  field->OnDrag = [](TGUI_Object*) {
    TArena& arena = GameArena();
    // The passes are marked for redrawing only when Field_Drag reports a change; moving the mouse
    // without turning the camera leaves them as they are.
    if (Field_Drag(GUI_MouseX, GUI_MouseY, arena.Info.Angle_X, arena.Info.Angle_Y)) arena.PassesDirty = true;
  };
  field->OnMove = [](TGUI_Object*) {
    if (BattleFieldHover) BattleFieldHover(GUI_MouseX, GUI_MouseY);
  };
  window.AddObject(field.get(), "BattleField", 3);
  BattleWindow.Field = std::move(field);
}

}  // namespace

int32_t SlotLook_Sprite(const TSlotLook& look) {
  // The key is what the look asks for, not the slot that results, so equal looks share one sprite.
  // BattleOverlay_Draw asks four times per slot on each frame, which without this cache would load
  // files constantly.
  const auto key = std::make_tuple(look.Picture, look.Sprite, look.Tint);
  if (const auto found = LookSprites.find(key); found != LookSprites.end()) return found->second;
  int32_t base = look.Sprite;
  // A named picture goes before a sprite number. With neither, a number of 0 or less, the NoIcon
  // picture stands in.
  if (!look.Picture.empty())
    base =
        OwnSprite(Sprite_Load(InterfacePicture("Common\\Icons\\Abilities\\" + look.Picture + ".tga"), true));
  else if (base <= 0)
    base = OwnSprite(Sprite_Load(InterfacePicture("Windows\\Common\\Icons\\NoIcon.tga"), true));
  int32_t slot = base;
  // White means no tint, and then the sprite itself is returned. Any other tint is put on a clone,
  // because the base may be a rules' icon that is shown elsewhere in its own colours.
  if (look.Tint != 0xFFFFFF && base >= 0) {
    slot = OwnSprite(Sprite_Clone(base));
    if (T3D_Sprite* sprite = SupportRender().Render ? SupportRender().Render->Sprite_Get(slot) : nullptr)
      sprite->SetColor(look.Tint, -1);
  }
  // A failed load is remembered too, so a missing picture is not searched for again on each frame.
  LookSprites.emplace(key, slot);
  return slot;
}

namespace {

void DrawInitiativeBar(TGUI_GraphicWindow& window) {
  // Hidden first, so that a unit which has left the bar neither shows nor takes the mouse. Its
  // icon stays in the map for later use.
  for (auto& [key, icon] : BarIcons)
    if (icon->Widget) icon->Widget->Visible = icon->Widget->Input = 0;
  TBattleState& record = BattleModel().Record;
  // From the foot up: on a low screen, where the places close up, each portrait's health bar lies
  // over the top of the frame below it.
  const std::vector<const TInitiativeEntry*> drawn = InitiativeBar_Animate(Clock_GetTime(false), GuiHeight);
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
    const TInitiativeEntry* e = *it;
    TUnit* unit = Battle_Unit(record, e->Side, e->Unit);
    if (unit == nullptr) continue;
    std::unique_ptr<TPersIcon>& icon = BarIcons[{e->Side, e->Unit}];
    if (!icon) {
      icon = std::make_unique<TPersIcon>();
      icon->Init(&window, "InitiativeIcon" + std::to_string(e->Side) + "_" + std::to_string(e->Unit),
                 PersIconBattle);
      // Copied into the handler by value, because the entry belongs to the list of this frame and
      // the handler runs long after it.
      const int32_t side = e->Side, number = e->Unit;
      if (icon->Widget)
        icon->Widget->OnEnter = [side, number](TGUI_Object*) { Hover_Highlight(side, number); };
      // The field stays the last object: it takes what no other widget takes.
      window.BringToFront(BattleWindow.Field.get());
    }
    // Compared by address, so the icon is set up again only when the record holds the unit at
    // another place.
    if (icon->Unit != unit) icon->SetUnit(unit, e->Side, e->Unit, 0, 0);
    icon->MoveTo(e->X, e->Y);
    icon->Draw(0, 0);
  }
}

int32_t InterfaceSprite(const std::string& file) {
  return OwnSprite(Sprite_Load(InterfacePicture(file), true));
}

// These labels are never added to the window: DrawCard places and draws them itself, after the
// card's frame.
std::unique_ptr<TGUI_Label> CardLabel(T3D_Render* render) {
  auto label = std::make_unique<TGUI_Label>(render);
  label->SetFont(SupportRender().Fonts.Candara[font17]);
  label->Input = 0;
  return label;
}

// A card: its frame, the portrait (mirrored on card 2), the health and attack icons, the health
// bar and the two numbers. An empty card shows its frame only.
void DrawCard(TGUI_GraphicWindow& window, int32_t card) {
  T3D_Render* render = window.Render;
  if (render == nullptr) return;
  if (CardFrames[0] < 0) {
    CardFrames[0] = InterfaceSprite("Windows\\Battle\\slot_unit_large_01.DDS");
    CardFrames[1] = InterfaceSprite("Windows\\Battle\\slot_unit_large_02.DDS");
    CardBars = {InterfaceSprite("Windows\\Battle\\HealthBar2.DDS"),
                InterfaceSprite("Windows\\Battle\\HealthBar2_Red.DDS"),
                InterfaceSprite("Windows\\Battle\\HealthBar2_Gray.DDS")};
  }
  const TUnitCard& c = UnitCards[size_t(card)];
  // Card 0 stands at the left edge, card 1 at the right: a screen 1024 wide puts it at 892.
  const int32_t x0 = card == 0 ? 0 : GuiWidth - 132;
  const TUnit* unit = c.Side > 0 && c.Unit > 0 ? Battle_Unit(BattleModel().Record, c.Side, c.Unit) : nullptr;
  const TRulesTables* rules = Rules();
  // The type is checked before it indexes the table. Whatever the reason for an empty card, it
  // gets the first side's frame.
  if (unit == nullptr || rules == nullptr || unit->TypeIndex < -MaxUnitTypes ||
      unit->TypeIndex > MaxUnitTypes) {
    render->Scene_DrawSprite(window.Layer, CardFrames[0], x0, 0, -1);
    return;
  }
  TCardView& view = CardViews[size_t(card)];
  if (view.Portrait < 0) {
    view.Portrait = OwnSprite(Sprite_CreateDefault());
    view.Health = CardLabel(render);
    view.Second = CardLabel(render);
  }
  // The portrait is set up again only when the unit type changes, so two units of one type in
  // succession share it without any work.
  if (view.PortraitType != unit->TypeIndex) {
    view.PortraitType = unit->TypeIndex;
    T3D_Sprite* portrait = render->Sprite_Get(view.Portrait);
    const T3D_Sprite* picture = render->Sprite_Get(rules->UnitTypeTable[unit->TypeIndex].PortraitLarge);
    if (portrait != nullptr) {
      // Vertices 0 and 2 are read below as opposite corners, so a picture without a full quad or
      // texture leaves the portrait untextured.
      const bool textured = picture != nullptr && !picture->Textures.empty() && picture->Vertices.size() >= 4;
      portrait->SetTexture(textured ? picture->Textures[0].Slot : -1, 0, 0);
      if (textured) {
        // Mirroring swaps the horizontal coordinates alone: a picture from 0 to 0.75 runs from
        // 0.75 to 0 on card 1. The portrait has a sprite of its own, so the rules' picture stays
        // unturned for its other users.
        const float u0 = picture->Vertices[0].U, u1 = picture->Vertices[2].U;
        portrait->SetQuadTexCoords(0, card == 0 ? u0 : u1, picture->Vertices[0].V, card == 0 ? u1 : u0,
                                   picture->Vertices[2].V);
      }
      portrait->SetState(0x300, 2);
      portrait->SetSize(-1, 120, 138);
    }
  }
  render->Scene_DrawSprite(window.Layer, view.Portrait, x0 + 6, 6, -1);
  // Drawn after the portrait, so its border lies over the picture's edges. It follows the unit's
  // side, not the card: a unit of side 1 keeps its frame on the right card too.
  render->Scene_DrawSprite(window.Layer, CardFrames[c.Side == 1 ? 0 : 1], x0, 0, -1);
  const std::array<int32_t, 9>& stats = SharedSprites.StatIcons;
  const int32_t attackIcon = unit->AttackClass == 16   ? stats[2]
                             : unit->AttackClass == 13 ? stats[1]
                                                       : stats[0];
  render->Scene_DrawSprite(window.Layer, attackIcon, x0 + 62, 146, -1);
  render->Scene_DrawSprite(window.Layer, stats[3], x0 + 4, 146, -1);
  TPersIcon::DrawBars(2, *unit, CardBars[0], CardBars[1], CardBars[2], x0 + 6, 182, 255, -1, -1);
  // The numbers as the card's stats were last built: the battle step rebuilds them after a turn.
  const auto number = [](int32_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
  };
  view.Health->SetText(number(c.Health));
  view.Second->SetText(number(c.Second));
  view.Health->X = x0 + 32, view.Second->X = x0 + 92;
  view.Health->Y = view.Second->Y = 148;
  view.Health->Draw(window.Layer);
  view.Second->Draw(window.Layer);
}

}  // namespace

// The bar, cards and item frames are drawn directly, then window.Draw paints the widgets over
// them, and the log's rows come last so that the paper does not hide them. The slot widgets are
// brought up to date before window.Draw, or they would show the previous frame's actions.
void BattleOverlay_Draw(TGUI_GraphicWindow& window) {
  T3D_Render* render = window.Render;
  DrawInitiativeBar(window);
  DrawCard(window, 0);
  DrawCard(window, 1);
  for (int32_t i = 0; i < ActionSlotCount; ++i) {
    const TActionSlot& slot = ActionSlots[size_t(i)];
    TGUI_Button* button = BattleWindow.SlotButtons[size_t(i)].get();
    TGUI_Object* plain = BattleWindow.SlotPlain[size_t(i)].get();
    if (button == nullptr || plain == nullptr) continue;
    button->Visible = slot.InLayout ? 1 : 0;
    button->Input = slot.InLayout && slot.ButtonInput ? 1 : 0;
    plain->Input = slot.InLayout && slot.PlainInput ? 1 : 0;
    if (!slot.InLayout) continue;
    button->Normal = SlotLook_Sprite(slot.Looks[0]);
    button->Pressed = SlotLook_Sprite(slot.Looks[1]);
    button->Hover = SlotLook_Sprite(slot.Looks[2]);
    button->DisabledLook = SlotLook_Sprite(slot.Looks[3]);
    // Current holds a sprite number, which goes stale when the slot gets another action. If it was
    // the old hover look 57 and the looks are now 60, 61 and 62, it is put back to 60; a press or
    // hover under way on an unchanged slot is kept.
    if (button->Current != button->Normal && button->Current != button->Pressed &&
        button->Current != button->Hover)
      button->Current = button->Normal;
    if (slot.Kind == SlotItem && render != nullptr) {
      if (ItemFrame < 0)
        ItemFrame = OwnSprite(Sprite_Load(InterfacePicture("Windows\\Battle\\Slot_Item.DDS"), true));
      render->Scene_DrawSprite(window.Layer, ItemFrame, button->X, button->Y, -1);
    }
  }
  window.Draw();
  BattleLog_Draw(window);
}

// Empty until BattleUi_Install sets them, so the widgets' handlers test them before each call.
std::function<void(int32_t slot, TGUI_Object* owner)> BattleSlotHint;
std::function<void(int32_t x, int32_t y)> BattleFieldHover;

void BattleLog_PlaceWidgets() {
  TBattleWindowParts& p = BattleWindow;
  // Nothing to place before the widgets exist. The toggle's handler comes here too, because the
  // log's top is asked for again after opening or closing.
  if (!p.LogTop) return;
  const int32_t top = BattleLog_Top(GuiHeight);
  p.LogTop->Y = top;
  p.LogTitle->Y = top + 5;
  p.LogToggle->Y = top + 5;
  p.LogPaper->Y = top + 20;
  p.LogBottom->Y = top + 265;
  // A closed log hides its paper and bottom, while the top, title and toggle stay so that it can
  // be opened again.
  p.LogPaper->Visible = p.LogBottom->Visible = BattleLog.Open ? 1 : 0;
  // With top at 400 the paper starts at 420 and the rows at 425; their 240 pixels end at 665,
  // exactly where the bottom scroll begins. Changing one of these offsets means checking the
  // others.
  if (p.LogConsole) p.LogConsole->Y = p.LogPaper->Y + 5;
}

void BattleLog_Draw(TGUI_GraphicWindow& window) {
  TBattleWindowParts& p = BattleWindow;
  if (!p.LogConsole || !p.LogPaper) return;
  TGUI_ConsoleHelper& console = *p.LogConsole;
  // A new battle's log starts empty.
  if (BattleLog.Pages.size() < p.LogRowsWritten) {
    console.Clear();
    p.LogRowsWritten = 0;
  }
  // Only pages added since the last call are written, and the counter keeps the place between
  // frames. This happens before the visibility test, so a log opened late already has its earlier
  // rows.
  for (; p.LogRowsWritten < BattleLog.Pages.size(); ++p.LogRowsWritten) {
    console.NewLine();
    // The line colours are given full opacity here, whatever their top byte holds.
    for (const TBattleLogLine& line : BattleLog.Pages[p.LogRowsWritten])
      console.Write(Wide_ToNarrow(line.Text), int32_t(0xFF000000u | line.Colour));
  }
  // The line height is a divisor below, so a console without a usable font height stops here.
  if (p.LogPaper->Visible == 0 || window.Render == nullptr || console.LineHeight <= 0) return;
  // The rows that fit on the paper, newest at the bottom. Drawn without a clip rectangle: the
  // arena's windows' pass draws into a target of its own size, where the virtual screen's
  // rectangle would cut every row away.
  T3D_Render& render = *window.Render;
  const int32_t n = int32_t(console.Rows.size());
  // With 240 pixels, rows of 20 and 30 rows in all, 12 fit and drawing starts at row 18. With
  // fewer rows than fit it starts at 0.
  const int32_t first = std::max(0, n - console.Height / console.LineHeight);
  for (int32_t i = first; i < n; ++i) {
    // Counted from the bottom: the last row starts one line height above the lower edge, so a
    // short log leaves its free space at the top.
    const int32_t y = console.Y + console.Height - (n - i) * console.LineHeight;
    int32_t x = console.X;
    for (TGUI_ConsoleSegment& segment : console.Rows[size_t(i)].Segments) {
      // A segment's text is built once and afterwards just drawn. A segment whose text or colour
      // changed later would need Built set back to 0.
      if (segment.Built == 0) {
        // With the default sprite shaders: the arena's windows' pass has none of its own.
        if (segment.Sprite < 0) segment.Sprite = Sprite_CreateDefault();
        if (T3D_Font* font = render.Font_Get(segment.Font))
          font->BuildText(segment.Text, segment.Sprite, 0, -1000);
        if (T3D_Sprite* sprite = render.Sprite_Get(segment.Sprite))
          sprite->SetColor(uint32_t(segment.Color), -1);
        segment.Built = 1;
      }
      render.Scene_DrawSprite(window.Layer, segment.Sprite, x, y, -1);
      // Segments of a row follow one another by their drawn width, rounded to whole pixels.
      if (const T3D_Sprite* sprite = render.Sprite_Get(segment.Sprite))
        x += int32_t(std::lrint(sprite->Width));
    }
  }
}

TGUI_GraphicWindow* Battle_CreateWindow() {
  // The shared pictures are loaded by now: the health lines' icon.
  FloatTextHealthIcon = SharedSprites.StatIcons[3];
  TBattleWindowParts& p = BattleWindow;
  // Resets the parts first, which destroys a window left from before together with its widgets.
  p = TBattleWindowParts{};
  p.Window = std::make_unique<TGUI_GraphicWindow>(SupportRender().Render.get(), "Battle_Window");
  TGUI_GraphicWindow& window = *p.Window;
  window.Layer = GameArena().Scene;
  window.WindowProc = Battle_WindowProc;
  // The click calls Battle_ResolveFast directly, without the request that F3 leaves for the
  // player's next choice. The end is then noticed by the next frame.
  p.Corner[0] = CornerButton(window, "button_battle_02", GuiWidth - 170, GuiHeight - 80, Battle_ResolveFast,
                             "Battle_FastBattle");
  p.Corner[1] =
      CornerButton(window, "button_battle_03", GuiWidth - 80, GuiHeight - 80, BattleMenu_Show, "Battle_Menu");
  CreateActionSlots(window);
  CreateField(window);
  CreateLogWidgets(window);
  // The last object is hit-tested last: the field takes what no other widget takes.
  window.BringToFront(p.Field.get());
  BattleEffects.Init();
  BattleScene_Install();
  // BattleWindow keeps ownership: the pointer is good until Battle_FreeWindow or the next call of
  // this function.
  return &window;
}
