#pragma once
// The game-wide values that the campaign, the battle rules and the screens all read: the hero's
// type and coat, the difficulty, the player's march target, the option switches. One object per
// game; tests and benchmarks build their own.
#include <cstdint>
#include <string>

struct TGameContext {
  int32_t HeroType = 0;             // 1..6; 0 before a hero is chosen
  int32_t ChosenCoat = 0;           // above 0: the coat of arms the player chose
  int32_t Campaign_Difficulty = 2;  // 1..4
  int32_t SaveVersion = 0;          // of the saved game being loaded
  uint32_t PlayerDestination = 0;   // packed map point of the hero's march target
  int32_t PlayerTargetArmy = 0;     // above 0: the army the hero marches to
  int64_t HeroLastMoveTime = 0;     // GameClock of the hero's last step on the map
  std::string AIErrorText;          // the last failure of a guarded strategic step
  bool CrowdAvoidance = false;
  bool CascadeBattle = false;
  bool PlayerPersonalization = false;

  bool operator==(const TGameContext&) const = default;
};
