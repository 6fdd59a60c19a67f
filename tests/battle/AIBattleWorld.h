#pragma once
// Whole battles fought by the battle AI over the project's own rules data: armies of chosen unit
// types built as the campaign builds them and handed to the battle through Battle_PrepareSide.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/AIChooseAction.h"
#include "battle/BattleSides.h"
#include "battle/Hits.h"
#include "battle/Simulate.h"
#include "campaign/Campaign.h"
#include "campaign/MainAIOptions.h"
#include "campaign/UnitRecalc.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/Random.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/TimeSource.h"
#include "gamedata/Global/Units.h"

// The tests' own draws, 0..32767.
struct TDraw {
  uint32_t Seed;
  uint32_t operator()() {
    Seed = Seed * 214013u + 2531011u;
    return (Seed >> 16) & 0x7fff;
  }
  // n units drawn from the types.
  std::vector<int32_t> Army(const std::vector<int32_t>& types, size_t n) {
    std::vector<int32_t> units;
    for (size_t i = 0; i < n; ++i) units.push_back(types[(*this)() % types.size()]);
    return units;
  }
};

struct TAIBattleWorld {
  std::unique_ptr<TRulesTables> Tables = std::make_unique<TRulesTables>();
  std::unique_ptr<TMainAIOptions> AI = std::make_unique<TMainAIOptions>();
  std::unique_ptr<TUnitRules> UnitRules;
  std::unique_ptr<TMapState> Map = std::make_unique<TMapState>();
  std::unique_ptr<TCampaignState> Campaign = std::make_unique<TCampaignState>();
  TGameContext Context;
  TCampaignHooks CampaignHooks;
  TBattleRules Rules;
  TSiegeInfo Siege{SiegeInfo_NoAssault, SiegeInfo_NoAssault, 0, 0, 0, {0, 0, 0}};
  TBattleHooks Hooks;
  std::unique_ptr<TBattleState> State = std::make_unique<TBattleState>();
  std::unique_ptr<TBattleSides> Sides = std::make_unique<TBattleSides>();

  TAIBattleWorld() {
    TimeSource = [](bool) { return 1000u; };
    TGameData data;
    GameData_Init(data, NativeToEnginePath(std::string(TV_SOURCE_DIR) + "/data") + "\\");
    Language_Switch(data, langEng);
    Load_Bonuses(*Tables, data, false);
    Load_Spells(*Tables, data, false);
    Load_Items(*Tables, data, false);
    Load_Units(*Tables, data, false, false);
    Load_MainAIOptions(*AI, data, *Tables, Unit_TypeRecalcHook(*Tables, *AI));
    UnitRules = std::make_unique<TUnitRules>(TUnitRules{*Tables, *AI});
    Hooks = Battle_StandardHooks(*UnitRules);
  }
  ~TAIBattleWorld() { TimeSource_Reset(); }

  TBattle Battle() { return TBattle{*State, *UnitRules, Rules, Siege, Hooks}; }

  // The first used type whose weapon (or, for weapon 0, attack class) is the one asked for.
  int32_t FindType(TBonusType weapon, uint8_t attackClass = 0, int32_t skip = 0) const {
    for (int32_t t = 1; t <= Tables->UnitCount; ++t) {
      const TUnit& type = Tables->UnitTypeTable[t];
      if (!type.Used || type.CurrentStats.Hits <= 0) continue;
      const bool fits = attackClass != 0 ? type.AttackClass == attackClass : type.Bonus[2] == uint8_t(weapon);
      if (fits && skip-- == 0) return t;
    }
    return 0;
  }

  // Seven battle spells for a mage: a mass spell, a summon and a will-loss spell first.
  std::vector<int32_t> SpellBookFor(int32_t offset) const {
    std::vector<int32_t> book;
    auto add = [&](auto&& fits) {
      int32_t seen = 0;
      for (int32_t sp = 1; sp <= Tables->SpellCount && book.size() < 7; ++sp) {
        const TSpell& spell = Tables->SpellTable[sp];
        if (spell.Kind != 9 || std::find(book.begin(), book.end(), sp) != book.end() || !fits(spell))
          continue;
        if (seen++ < offset) continue;
        book.push_back(sp);
        return;
      }
    };
    add([](const TSpell& s) { return s.MassEffect; });
    add([](const TSpell& s) { return s.Summons != 0; });
    add([](const TSpell& s) { return s.WillLoss != 0; });
    for (int32_t k = 0; k < 4; ++k) add([](const TSpell&) { return true; });
    return book;
  }

  TUnit MakeUnit(int32_t type, int32_t seed) const {
    TUnit unit{};
    unit.TypeIndex = type;
    unit.PersonalSeed = seed;
    RandomSeed = uint32_t(seed * 7919 + 13);
    std::vector<int32_t> removed;
    Unit_Recalc(*UnitRules, unit, RecalcNewDefault, -1, removed);
    return unit;
  }

  // Army a (1 or 2) of the given units; mages get seven spells each. The units take their start
  // cells as the game gives them (the first free cells of the field, column by column); past the
  // 12 cells of the three columns a unit has none.
  void FillArmy(int32_t a, const std::vector<int32_t>& types, int32_t seed) {
    TGameArmy& army = Campaign->ArmyTable[size_t(a)];
    TArmyUnits& roster = Campaign->ArmyUnitsTable[size_t(a)];
    army.Alive = 1;
    army.UnitCount = 0;
    std::memset(army.Formation, 0, sizeof army.Formation);
    for (int32_t p = 1; p <= RosterPlaces; ++p) std::memset(&roster.Place(p), 0, sizeof(TUnit));
    for (size_t i = 0; i < types.size() && i < 15; ++i) {
      const int32_t p = int32_t(i) + 1;
      TUnit& unit = roster.Place(p);
      unit = MakeUnit(types[i], seed + p);
      if (unit.AttackClass == 16) {
        const std::vector<int32_t> book = SpellBookFor(int32_t(i % 3));
        for (size_t k = 0; k < book.size(); ++k) unit.SpellBook[k] = TUnitSpell{book[k], 3};
        unit.Mana = unit.CurrentStats.MagicPower;
      }
      unit.FormationColumn = unit.FormationRow = 0;
    }
    Army_ArrangeFormation(*Campaign, a);
  }

  void Prepare(const std::vector<int32_t>& first, const std::vector<int32_t>& second, int32_t seed) {
    Campaign->ArmyCount = 2;
    Campaign->BuildingCount = 1;
    CampaignState_SizeTables(*Campaign);
    FillArmy(1, first, seed);
    FillArmy(2, second, seed + 100);
    TCampaign campaign{*Campaign, Context, *AI, *Map, CampaignHooks};
    Battle_PrepareSide(campaign, *Tables, 1, false, (*Sides)[0]);
    Battle_PrepareSide(campaign, *Tables, 2, true, (*Sides)[1]);
  }

  // Fights the prepared sides to the end in mode 2.
  void Fight(const TBattleDecide& decide = AI_ChooseAction) {
    TBattle battle = Battle();
    TBattleSimContext context;
    context.Decide = decide;
    Battle_Simulate(battle, (*Sides)[0], (*Sides)[1], 0, 0, 2, context);
  }

  // The project's unit types that can fight.
  std::vector<int32_t> FightingTypes() const {
    std::vector<int32_t> types;
    for (int32_t t = 1; t <= Tables->UnitCount; ++t) {
      const TUnit& type = Tables->UnitTypeTable[t];
      if (type.Used && type.CurrentStats.Hits > 0) types.push_back(t);
    }
    return types;
  }

  // FNV-1a over both sides' records, their totals included.
  uint64_t Hash() const {
    uint64_t h = 1469598103934665603ull;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&State->Sides);
    for (size_t i = 0; i < sizeof(TBattleSides); ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
  }

  // The 12 units of the golden battle: four kinds of melee, two of shooters, three mages.
  std::vector<int32_t> GoldenArmy(int32_t variant) const {
    using B = TBonusType;
    const int32_t sword = FindType(B::bSword, 0, variant), pike = FindType(B::bPike);
    const int32_t lance = FindType(B::bLance), longSword = FindType(B::bLongSword);
    const int32_t bow = FindType(B::bBow), arbalest = FindType(B::bArbalet);
    return {sword,
            pike,
            lance,
            longSword,
            bow,
            arbalest,
            FindType(B{}, 16, 0),
            sword,
            pike,
            FindType(B{}, 16, 1),
            bow,
            FindType(B{}, 16, 2 + variant)};
  }
};
