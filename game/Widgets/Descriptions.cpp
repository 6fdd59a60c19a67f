#include "game/Widgets/Descriptions.h"

#include <array>
#include <cmath>

#include "campaign/Descriptions.h"
#include "campaign/EquipmentOps.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/Object.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Saves/Telemetry.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Widgets/Hints.h"
#include "game/Widgets/ItemLists.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Global/RulesTables.h"
#include "gamedata/Support/SupportRender.h"

namespace {

using B = TBonusType;
constexpr int32_t Bt(B b) { return static_cast<int32_t>(b); }

std::u16string Digits(int64_t value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

THint* GeneralHint() { return HintTable.empty() ? nullptr : &HintTable.front(); }

// A text line: the last line's list gets the text word-wrapped in the hint font and colour.
void AddTextLine(THint& hint, const std::u16string& text, uint8_t align = 1) {
  if (TGUI_StringList* list = hint.LineList())
    list->AddText(text, Hint_Font(), -1, align, HintTextColor, -1000);
}

// The weapon bonus of item main types 0..21 (Sword .. Book).
constexpr std::array<B, 22> kWeaponBonus = {
    B::bSword,     B::bAxe,     B::bCrowbill, B::bMace,  B::bDagger, B::bPole,     B::bPitchfork, B::bSpear,
    B::bLongSword, B::bHalberd, B::bHammer,   B::bPike,  B::bLance,  B::bSpectral, B::bSling,     B::bBow,
    B::bArbalet,   B::bGun,     B::bCanon,    B::bStaff, B::bWand,   B::bBook};

// Unique 0..4: grey, the font's own, green, blue, purple.
constexpr std::array<int32_t, 5> kUniqueColors = {
    static_cast<int32_t>(0xFF7F7F7Fu), 0, static_cast<int32_t>(0xFF00C000u),
    static_cast<int32_t>(0xFF3F5FFFu), static_cast<int32_t>(0xFF7F3FF0u)};

// The stat lines' titles, the stat each reads (TUnitStats order) and its icon (SharedSprites
// StatIcons order: sword, bow, spell power, health, wound heal, initiative, melee armour,
// distant armour, willpower).
struct TStatLine {
  const char* Title;
  int Stat;
  int Icon;
};
constexpr std::array<TStatLine, 8> kStatLines = {{{"Health_Title", 0, 3},
                                                  {"Initiative_Title", 1, 5},
                                                  {"AttackMelee_Title", 2, 0},
                                                  {"AttackBow_Title", 3, 1},
                                                  {"MeleeDefense_Title", 5, 6},
                                                  {"DistanceDefense_Title", 6, 7},
                                                  {"SpellPower_Title", 4, 2},
                                                  {"MagicDefense_Title", 7, 8}}};

enum class TStatForm { Set, Plain, Percent };

std::u16string StatText(TStatForm form, const std::u16string& title, int32_t v) {
  switch (form) {
    case TStatForm::Set:
      return title + (v > 0 ? u" = +" : u" = ") + Digits(v) + u" ";
    case TStatForm::Plain:
      return (v > 0 ? u"+" : u"") + Digits(v) + u" " + title;
    case TStatForm::Percent:
      break;
  }
  return (v > 0 ? u"+" : u"") + Digits(v) + u"%" + u" " + title;
}

// The kind text key of an item: "s" + main type name, some replaced by the sub type.
std::string ItemKindKey(const TItems& item) {
  const std::string_view type = item.MainType < ItemTypeNames.size() ? ItemTypeNames[item.MainType] : "";
  if (type == "Shield" && item.SubType == 2) return "sBigShield";
  if (type == "Shield" && item.SubType == 3) return "sPavise";
  if (type == "Helm" && item.SubType >= 1 && item.SubType <= 4) {
    constexpr const char* helm[] = {"sClothes", "sLightArmor", "sMediumArmor", "sHeavyArmor"};
    return helm[item.SubType - 1];
  }
  if (type == "Armor" && item.SubType >= 1 && item.SubType <= 3) {
    constexpr const char* armor[] = {"sLightArmor", "sMediumArmor", "sHeavyArmor"};
    return armor[item.SubType - 1];
  }
  return type.empty() ? std::string() : "s" + std::string(type);
}

TUnitRules GameUnitRules() { return TUnitRules{GameRules(), GameSession().AI}; }

// The text before the first separator and where the rest starts (npos: no rest).
std::u16string_view SplitFirst(std::u16string_view text, std::u16string_view& rest) {
  static constexpr std::u16string_view kBr = u"<br>----------------<br>", kHash = u"#\\----------------#\\";
  const size_t br = text.find(kBr), hashMark = text.find(u"#\\");
  if (br != std::u16string_view::npos && (hashMark == std::u16string_view::npos || br < hashMark)) {
    const size_t after = text.find(u"-<br>", br);
    rest = text.substr(after + 5);
    return text.substr(0, br);
  }
  if (const size_t hash = text.find(kHash); hash != std::u16string_view::npos) {
    const size_t after = text.find(u"-#\\", hash);
    rest = text.substr(after + 3);
    return text.substr(0, hash);
  }
  rest = {};
  return text;
}

}  // namespace

int32_t Bonus_Icon(const TRulesTables& rules, int32_t bonus) {
  if (bonus <= 0 || bonus >= BonusTypeCount) return 0;
  TBonusTTX ttx;
  Bonus_GetTTX(rules, uint8_t(bonus), ttx);
  return ttx.WindowIcon > 0 ? ttx.WindowIcon : 0;
}

uint8_t ItemType_WeaponBonus(int32_t mainType) {
  return mainType >= 0 && mainType < int32_t(kWeaponBonus.size()) ? uint8_t(kWeaponBonus[size_t(mainType)])
                                                                  : 0;
}

bool Bonus_Hidden(int32_t bonus) {
  return bonus == int32_t(B::bHealthy) || (bonus >= int32_t(B::bSword) && bonus <= int32_t(B::bHeavyArmor));
}

std::u16string Description_Text(std::string_view section, std::string_view key) {
  if (!TextsIni) return {};
  TextsIni->SelectSection(section);
  return Text_Get(*TextsIni, key);
}

void Item_Description(THint& hint, const TRulesTables& rules, int32_t item, int32_t capturedGold) {
  const int32_t titleFont = SupportRender().Fonts.Candara[font19];
  if (item == CapturedGoldItem) {
    if (TGUI_Label* label = hint.LineLabel()) {
      label->SetFont(titleFont);
      label->SetText(
          Text_ReplaceNoCase(Description_Text("Texts", "CapturedGold"), u"%%", Digits(capturedGold)));
    }
    return;
  }
  if (!TRangeArray<TItems, 1, MaxItems>::InRange(item)) return;
  const TItems& record = rules.ItemTable[item];
  if (TGUI_Label* label = hint.LineLabel()) {
    label->SetFont(titleFont);
    label->SetColor(record.Unique >= 0 && record.Unique <= 4 ? kUniqueColors[size_t(record.Unique)] : 0);
    label->SetText(Text_CutAtHash(rules.ItemNames[item].Name));
  }
  hint.AddLine();
  const std::u16string kind = Description_Text("Texts", ItemKindKey(record));
  if (!kind.empty())
    if (TGUI_Label* label = hint.LineLabel()) {
      label->SetFont(Hint_Font());
      label->SetText(u"(" + kind + u")");
    }
  hint.AddLine();

  std::array<int32_t, 8> icons{};
  for (size_t i = 0; i < icons.size(); ++i) icons[i] = SharedSprites.StatIcons[size_t(kStatLines[i].Icon)];
  if (const int32_t icon = Bonus_Icon(rules, ItemType_WeaponBonus(record.MainType));
      icon != 0 && record.MainType <= 18)
    icons[record.MainType <= 13 ? 2 : 3] = icon;

  int32_t lines = 0;
  auto statLine = [&](int32_t value, const std::u16string& text, int32_t icon) {
    if (value == 0) return;
    hint.SetLineIcon(icon);
    AddTextLine(hint, text);
    hint.AddLine();
    ++lines;
  };
  const std::pair<TStatForm, const TUnitStats*> forms[] = {
      {TStatForm::Set, &record.Max}, {TStatForm::Plain, &record.Abs}, {TStatForm::Percent, &record.Prc}};
  for (const auto& [form, stats] : forms)
    for (size_t i = 0; i < kStatLines.size(); ++i) {
      const int32_t v = (*stats)[kStatLines[i].Stat];
      if (v != 0) statLine(v, StatText(form, Description_Text("Hints", kStatLines[i].Title), v), icons[i]);
    }
  const TSharedSprites& s = SharedSprites;
  const std::tuple<const char*, int32_t, int32_t> potions[] = {
      {"PotionHealth", record.dHit, s.StatIcons[3]},
      {"PotionWoundHeal", record.dWound, s.StatIcons[4]},
      {"PotionMana", record.dMana, s.StatIcons[2]}};
  for (const auto& [key, v, icon] : potions)
    if (v != 0) statLine(v, StatText(TStatForm::Plain, Description_Text("Hints", key), v), icon);

  for (uint8_t bonus : record.Bonus) {
    if (bonus == 0) continue;
    TBonusTTX ttx;
    Bonus_GetTTX(rules, bonus, ttx);
    hint.SetLineIcon(ttx.WindowIcon > 0 ? ttx.WindowIcon : 0);
    AddTextLine(hint, ttx.Name);
    hint.AddLine();
    ++lines;
  }

  if (lines == 0) {
    hint.AddLine();
    if (TGUI_StringList* list = hint.LineList()) {
      list->Width = 280;
      list->AddText(Description_Text("Texts", "sItemNoSpecial"), Hint_Font(), -1, 2, HintTextColor, -1000);
    }
  }
}

void Item_Description(int32_t item) {
  if (THint* hint = GeneralHint())
    Item_Description(*hint, GameRules(), item, GameSession().Outcome.BattleTrophyGold);
}

void ItemHint_Show(THint& hint, const TRulesTables& rules, const TItemSlotView& slot) {
  if (!slot.Shown) return;
  if (slot.Item != 0) {
    hint.Setup(HintNotHovered, HintHovered, slot.Widget, true, nullptr);
    hint.Clear();
    hint.AddLine();
    if (slot.Kind == 4) {
      if (TGUI_Label* label = hint.LineLabel()) {
        label->SetFont(Hint_LabelFont());
        label->SetText(Description_Text("Texts", "icPersonalItem"));
      }
      hint.AddLine();
      hint.AddSeparator();
      hint.AddLine();
    }
    Item_Description(hint, rules, slot.Item, GameSession().Outcome.BattleTrophyGold);
    const bool priced =
        slot.Kind == 0 || (slot.Kind >= 4 && slot.Kind <= 16) || (slot.Kind >= 19 && slot.Kind <= 21);
    if (priced && TRangeArray<TItems, 1, MaxItems>::InRange(slot.Item)) {
      hint.AddLine();
      AddTextLine(hint, Text_ReplaceNoCase(Description_Text("Texts", "BA_Cost"), u"%%",
                                           Digits(rules.ItemTable[slot.Item].Cost)));
    }
    hint.Layout(0);
    return;
  }
  // Every empty slot shows its text: the pop-up position test of the original layout served no
  // purpose that the slots' own kinds do not.
  if (slot.EmptyText.empty()) return;
  Hint_ShowText(slot.EmptyText + u" " + Description_Text("Texts", "sNoItem"), slot.Widget);
}

void ItemHint_Show(const TItemSlotView& slot) {
  if (THint* hint = GeneralHint()) ItemHint_Show(*hint, GameRules(), slot);
}

void ItemScreen_UseDescriptions() {
  ItemScreen.ShowItemHint = [](int32_t item, int32_t kind, TGUI_Object* owner) {
    TItemSlotView view;
    // A trade cell shows its own trading price; its hint tells no list price beside it.
    view.Item = item, view.Kind = kind, view.Widget = owner;
    ItemHint_Show(view);
  };
  ItemScreen.EquipRefusalText = [](uint8_t reason) { return EquipRefusal_Text(reason); };
  // The testers' record of what the player does with items and units here.
  ItemScreen.ItemAction = [](int32_t action, int32_t item) { BetaLog_ItemAction(item, uint8_t(action)); };
  ItemScreen.UnitAction = [](int32_t code, int32_t army, int32_t slot) {
    const TCampaignState& state = GameSession().State;
    BetaLog_UnitAction(army, slot, state.ArmyTable.empty() ? 0 : state.ArmyTable[0].Building, uint8_t(code));
  };
}

void InventoryButton_Hint(TGUI_Object* button) {
  if (button == nullptr) return;
  const int32_t tag = button->Tag;
  if (!((tag >= 1 && tag <= 6) || tag == 8)) return;
  const std::u16string text = Description_Text("Hints", "InventoryButtonHint" + std::to_string(tag));
  if (text.size() < 2) return;
  Hint_ShowText(text, button);
}

std::string_view EquipRefusal_Key(int32_t reason) {
  switch (reason) {
    case 1:
      return "ItemEquip_NotUsed";
    case 2:
      return "ItemEquip_NotSkill";
    case 3:
      return "ItemEquip_NotSimple";
    case 4:
      return "ItemEquip_NotAligment";
    case 5:
      return "ItemEquip_NotNow";
    case 6:
      return "ItemEquip_NotAgry";
    case 7:
      return "ItemEquip_NotCursed";
    case 8:
      return "ItemEquip_NoNeed";
    case 9:
      return "ItemEquip_NoPlace";
    case 11:
      return "ItemEquip_BadPlace";
    case 12:
      return "ItemEquip_AlwaysUsed";
    default:
      return {};
  }
}

std::u16string EquipRefusal_Text(int32_t reason) {
  const std::string_view key = EquipRefusal_Key(reason);
  return key.empty() ? std::u16string() : Description_Text("Hints", key);
}

void Hint_ShowKey(std::string_view key, TGUI_Object* owner) {
  Hint_ShowText(Description_Text("Hints", key), owner);
}

std::u16string Bonus_ExpandDescript(std::u16string_view descript, int32_t value, char16_t divisionMark) {
  std::u16string out;
  size_t at = 0;
  while (at < descript.size()) {
    const size_t open = descript.find(u'[', at);
    const size_t close = open == std::u16string_view::npos ? open : descript.find(u']', open);
    if (close == std::u16string_view::npos) break;  // an unclosed "[" stays as written
    out += descript.substr(at, open - at);
    const std::u16string_view content = descript.substr(open + 1, close - open - 1);
    int64_t n = 0;
    for (char16_t c : content)
      if (c >= u'0' && c <= u'9' && n < 100000000) n = n * 10 + (c - u'0');
    const bool divide = !content.empty() && content.front() == divisionMark;
    const double result = divide ? double(value) / double(n == 0 ? 1 : n) : double(value) * double(n);
    out += Digits(static_cast<int64_t>(std::nearbyint(result)));
    at = close + 1;
  }
  out += descript.substr(at);
  return out;
}

void BonusHint_Lines(THint& hint, const TRulesTables& rules, int32_t bonus) {
  if (bonus <= 0 || bonus >= BonusTypeCount) return;
  const TBonusPlace& place = rules.BonusTypeIndex[size_t(bonus)];
  if (place.Group < 1 || place.Group > BonusGroups || place.Place < 1 || place.Place > BonusPlaces) return;
  const TBonusTTX& ttx = rules.BonusTTXTable[place.Group][place.Place];
  const std::u16string text = Bonus_ExpandDescript(ttx.Descript, ttx.Value, u'%');
  if (text.empty()) return;
  hint.AddSeparator();
  hint.AddLine();
  hint.SetLineIcon(ttx.WindowIcon > 0 ? ttx.WindowIcon : 0);
  AddTextLine(hint, ttx.Name);
  hint.AddLine();
  AddTextLine(hint, text);
  hint.Layout(0);
}

void StatHint_Show(THint& hint, const TRulesTables& rules, TGUI_Object* widget) {
  if (widget == nullptr) return;
  hint.Setup(HintNotHovered, HintHovered, widget, true, nullptr);
  hint.Clear();
  hint.AddLine();
  const int32_t tag = widget->Tag;
  static constexpr const char* kStats[] = {"Health", "Initiative", "MeleeDefense", "MagicDefense",
                                           "DistanceDefense"};
  if (tag >= -5 && tag <= -1) {
    AddTextLine(hint, Description_Text("Hints", kStats[-tag - 1]));
  } else if (tag == 0) {
    AddTextLine(hint, u"");
  } else if (tag > 0) {
    // The claw and the paw (132, 133) are no weapons a personage holds: they carry no title.
    const bool attack =
        (tag >= Bt(B::bSword) && tag < Bt(B::bClaws)) || (tag >= Bt(B::bSling) && tag <= Bt(B::bCanon));
    const bool spell = tag >= Bt(B::bHand) && tag <= Bt(B::bBook5);
    AddTextLine(hint, attack  ? Description_Text("Hints", "Attack")
                      : spell ? Description_Text("Hints", "Spell")
                              : u"");
    BonusHint_Lines(hint, rules, tag);
  }
  hint.Layout(0);
}

void StatHint_Show(TGUI_Object* widget) {
  if (THint* hint = GeneralHint()) StatHint_Show(*hint, GameRules(), widget);
}

void SignHint_Show(THint& hint, const TUnitRules& rules, const TSignView& sign, TGUI_Object* owner) {
  hint.Setup(HintNotHovered, HintHovered, owner, true, nullptr);
  hint.Clear();
  hint.AddLine();
  std::u16string text;
  const uint8_t bonus = sign.Value > 0 && sign.Value < BonusTypeCount ? uint8_t(sign.Value) : 0;
  switch (sign.Kind) {
    case 1:
    case 2:
      text = Bonus_Description(rules, bonus);
      break;
    case 3:
      if (sign.Unit != nullptr) text = Unit_AbilityDescription(rules, sign.Value, *sign.Unit, true);
      break;
    case 4:
    case 5:
      text = sign.Unit == nullptr ? Bonus_Description(rules, bonus)
                                  : Bonus_DescriptionPercent(rules, bonus, *sign.Unit);
      break;
    case 6:
      text = Text_ScaleNumbers(rules.Rules, sign.Value, sign.Extra);
      break;
    default:
      return;
  }
  Hint_AddSeparatedText(hint, text);
  hint.Layout(0);
}

void SignHint_Show(const TSignView& sign, TGUI_Object* owner) {
  if (THint* hint = GeneralHint()) SignHint_Show(*hint, GameUnitRules(), sign, owner);
}

void Hint_AddSeparatedText(THint& hint, std::u16string_view text) {
  if (text.empty()) return;
  std::u16string_view rest;
  AddTextLine(hint, std::u16string(SplitFirst(text, rest)));
  // Each pass consumes at least the separator, so the loop ends.
  while (!rest.empty()) {
    hint.AddSeparator();
    hint.AddLine();
    const std::u16string_view part = SplitFirst(rest, rest);
    AddTextLine(hint, std::u16string(part));
  }
}
