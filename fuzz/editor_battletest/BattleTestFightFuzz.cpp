// Arbitrary bytes as a battle dump, and a dump the battle test takes is fought to its end by the AI
// on both sides, as the window's battle mode does: nothing may crash or overflow while it is
// fought. Each input's battle is cut after a number of turns, so an input costs a bounded time.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "battle/AIChooseAction.h"
#include "battle/BattleField.h"
#include "battle/Hits.h"
#include "battle/Simulate.h"
#include "campaign/MainAIOptions.h"
#include "editor/AIBattle_Test/BattleTest.h"
#include "editor/AIBattle_Test/BattleTestFiles.h"
#include "engine/Tv6_System/ErrorText.h"

namespace {

constexpr int32_t TurnsPerInput = 600;

struct TFightWorld {
  std::unique_ptr<TRulesTables> Rules = std::make_unique<TRulesTables>();
  TMainAIOptions AI;
  TUnitRules UnitRules{*Rules, AI};
  TBattleRules BattleRules;
  TSiegeInfo Siege{};
  TBattleHooks Hooks;
  TFightWorld() {
    for (int32_t t : {1, 2, -1}) {
      TUnit& type = Rules->UnitTypeTable[t];
      type.TypeIndex = t;
      type.Name.Set("Type");
      type.WoundCapacity = 4;
    }
    for (int32_t b = 0; b < BonusTypeCount; ++b) Rules->BonusValueByType[size_t(b)] = (b * 37) % 60 - 10;
    Rules->UnitCount = 2;
    Rules->ItemCount = 3;
    Rules->ItemTable[1].MainType = 29;
    Rules->ItemTable[2].MainType = 12;
    Rules->ItemTable[3].MainType = 7;
    Rules->SpellCount = 2;
    Rules->SpellTable[1].Effect[0] = uint8_t(TSpellEffect::eKnockOut);
    Rules->SpellTable[2].Effect[0] = uint8_t(TSpellEffect::eDamage);
    Siege.Attacker = Siege.AttackerSide = SiegeInfo_NoAssault;
    Hooks = Battle_StandardHooks(UnitRules);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFightWorld world;
  // A dump brings its units whole: none is made.
  const TBattleTestMakeUnit maker = [](int32_t, int32_t, int32_t) { return TUnit{}; };
  auto setup = std::make_unique<TBattleTestSetup>();
  BattleTest_Clear(*setup);
  const TBattleTestLoad result = BattleTest_LoadBytes(
      *setup, "fuzz.Bgd", std::vector<uint8_t>(data, data + size), world.UnitRules, maker);
  Engine_ClearErrorText();
  if (!result.Taken || !BattleTest_CanStart(*setup)) return 0;
  BattleTest_PrepareSides(*setup);
  auto state = std::make_unique<TBattleState>();
  TBattle battle{*state, world.UnitRules, world.BattleRules, world.Siege, world.Hooks};
  TBattleSimContext context;
  context.Decide = AI_ChooseAction;
  context.BeforeTurn = [](int32_t turn) {
    if (turn >= TurnsPerInput) throw std::runtime_error("turns per input");
  };
  // The field's kind and the day part from the last bytes, as the window's switches choose them.
  const uint8_t kind = uint8_t(1 + (size ? data[size - 1] % 4 : 0));
  const uint8_t dayPart = uint8_t(1 + (size > 1 ? data[size - 2] % 4 : 0));
  Battle_Simulate(battle, setup->Side1, setup->Side2, kind, dayPart, 2, context);
  Engine_ClearErrorText();
  return 0;
}
