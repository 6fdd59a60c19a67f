#pragma once
// Texts made from the rules data: spell and bonus descriptions with their numbers filled in, a
// unit's bonus list, and the captions of armies and buildings.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "campaign/EquipmentOps.h"

// The name, a separator line and the filled template.
std::u16string Text_Compose(std::u16string_view name, std::u16string_view text);
// A template token read as an integer: its decimal digits, a leading "-" negates, the rest is
// skipped; empty reads 0.
int64_t Text_TokenValue(std::u16string_view token);

std::u16string Text_ScaleNumbers(const TRulesTables& rules, int32_t spell, int32_t percent);
// A spell-book entry 1..7 (or a spell with bySpell) described as the unit would cast it; both
// are scaled by the unit's MP.
std::u16string Unit_AbilityDescription(const TUnitRules& rules, int32_t entryOrSpell, const TUnit& unit,
                                       bool bySpell);
std::u16string Bonus_Description(const TUnitRules& rules, uint8_t bonus);
std::u16string Bonus_DescriptionPercent(const TUnitRules& rules, uint8_t bonus, const TUnit& unit);
// The bonuses 1..203 of the set in increasing order.
std::vector<uint8_t> Unit_BonusList(const uint8_t (&set)[BonusSetBytes]);

// Captions in the system code page; language 0 (Russian) gives the first two in Russian.
std::string Army_Caption(const TCampaign& campaign, int32_t index, uint8_t textLanguage);
std::string Building_Caption(const TCampaign& campaign, int32_t building);
