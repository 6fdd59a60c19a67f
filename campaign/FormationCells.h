#pragma once
// Two small helpers of the editor's test windows: the free places beside a battle side's formation,
// and the weapon item kinds a unit type can wield.
#include <array>
#include <cstdint>

#include "campaign/Equipment.h"
#include "gamedata/Global/RulesTables.h"
#include "gamedata/Global/UnitRecord.h"

// [row from the middle 1..3 - 1][column 1..6 - 1]; 1 = a free place next to the formation.
using TFormationMarks = std::array<std::array<uint8_t, 6>, 3>;

// Marks the middle cell of the front row, the free cells beside the front row and the two cells
// behind every living unit, then clears the cells the living units stand on. Only the distance of
// a unit's row from the middle counts, so both sides use it. A living unit on the middle row
// belongs to neither side's rows and is passed over. False (marks cleared) when a living unit
// stands outside the 7 x 6 grid.
bool Army_FormationCells(const TBattleArmy& army, TFormationMarks& marks);

// Unit_WeaponKinds of the unit type; false (empty set) for an index outside the type table.
bool Unit_WeaponKindsByIndex(const TRulesTables& rules, int32_t typeIndex, TItemKindSet& kinds);
