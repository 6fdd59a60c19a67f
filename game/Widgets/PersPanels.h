#pragma once
// The selected personage's two panels of the camp window and the personage pop-up: the
// statistics panel (name, experience, level and six figures with their icons and hints) and the
// signs panel (rows of small icons for weapons, armour, bonuses, abilities and effects, each with
// a name label and a hint). Mode and layout 1 are the camp's, 0 the pop-up's.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gamedata/Global/UnitRecord.h"

class TGUI_Object;
class TGUI_Label;
class TGUI_StringList;
class TGUI_GraphicWindow;
struct TRulesTables;

// The hero's chosen name (set by the hero choice screen); empty: the unit's own name is shown.
extern std::function<std::u16string()> PersPanels_HeroName;
// Whether the camp's upgrade page is open (set by the camp window); empty: closed.
extern std::function<bool()> PersPanels_UpgradePageOpen;

class TPersStatsPanel {
 public:
  enum {
    TextExperience = 0,
    TextLevel,
    TextHealth,
    TextAttack,
    TextInitiative,
    TextMeleeDefence,
    TextDistanceDefence,
    TextWillpower
  };
  enum {
    HintHealth = 0,
    HintWeapon,
    HintInitiative,
    HintMeleeDefence,
    HintMagicDefence,
    HintDistanceDefence
  };

  bool Shown = false;
  int32_t X = 0, Y = 0;
  uint8_t Mode = 0;
  uint8_t Horse = 0;
  std::array<int32_t, 8> Texts{-1, -1, -1, -1, -1, -1, -1, -1};
  std::array<std::unique_ptr<TGUI_Object>, 6> Hints;
  TGUI_GraphicWindow* Window = nullptr;
  std::unique_ptr<TGUI_StringList> NameList;
  int32_t Caption = -1;
  // The rules the weapon icon is read from; nil: GameRules().
  const TRulesTables* Rules = nullptr;

  TPersStatsPanel();
  ~TPersStatsPanel();
  TPersStatsPanel(const TPersStatsPanel&) = delete;
  TPersStatsPanel& operator=(const TPersStatsPanel&) = delete;

  void Init(TGUI_GraphicWindow* window);
  void Fill(const TUnit& unit);
  void Place(int32_t x, int32_t y, uint8_t mode);
  void HideHints();
  void Draw();
  void Free();

  // The name the panel shows for a unit.
  static std::u16string ShownName(const TUnit& unit);
};

struct TPersSign {
  std::unique_ptr<TGUI_Object> Widget;
  std::unique_ptr<TGUI_Label> Label;
  uint8_t Kind = 0;  // 0 none, 1 weapon, armour or shield, 2 active bonus, 3 ability, 4 inactive bonus,
                     // 5 effect, 6 current spell effect
  int32_t Value = -1;
  int32_t Extra = -1;
  bool ExtraIsUnit = false;
  bool HasIcon() const;
};

class TPersSignsPanel {
 public:
  static constexpr int32_t SignCount = 24, EffectCount = 20;

  uint8_t ContentMode = 0;
  bool Shown = false;
  int32_t X = 0, Y = 0;
  TGUI_GraphicWindow* Window = nullptr;
  std::array<TPersSign, SignCount> Signs;
  std::array<TPersSign, EffectCount> Effects;
  int32_t SignsUsed = 0, EffectsUsed = 0;
  // The copy of the unit the signs' hints describe.
  TUnit Unit{};
  const TRulesTables* Rules = nullptr;  // nil: GameRules()

  TPersSignsPanel();
  ~TPersSignsPanel();
  TPersSignsPanel(const TPersSignsPanel&) = delete;
  TPersSignsPanel& operator=(const TPersSignsPanel&) = delete;

  void Init(TGUI_GraphicWindow* window);
  void SetPos(int32_t x, int32_t y);
  void Fill(const TUnit& unit, uint8_t contentMode, uint8_t layout);
  void AddSign(uint8_t kind, int32_t value, int32_t extra, bool extraIsUnit);
  void Show();
  void Hide();
  void Free();

 private:
  const TRulesTables& RulesTables() const;
  template <typename F>
  void ForEachSign(F&& f) {
    for (TPersSign& sign : Signs) f(sign);
    for (TPersSign& sign : Effects) f(sign);
  }
  void Layout(uint8_t layout);
};
