/*
 * Converts a hero class's start values between the stored entry and the dialog's form, and applies
 * the edits made to the form. Slot 0 is the hero and slots 1 to 6 are the units. A medal place in
 * the form holds 0 for nothing, 1 for the place where a medal can be added and 2 to 5 for a medal,
 * while the entry stores 0 or 1 to 4. The edits that touch medals or the unit type end in
 * Hero_NormalizeMedals, which restores that layout.
 */
#include <algorithm>
#include <cstdlib>

#include "editor/Edit_Story/StoryRules.h"

namespace {

bool ValidUnitSlot(int32_t s) { return s >= 1 && s <= 6; }
bool ValidItem(int32_t k) { return k >= 1 && k <= 8; }

}  // namespace

THeroForm Hero_Show(const THeroClassEntry& entry, int32_t type, int32_t itemCount) {
  THeroForm form;
  form.Type = type;
  form.Gold = entry.StartGold;
  form.Upkeep = entry.Upkeep;
  for (int32_t s = 0; s < 7; ++s) {
    const TUnitSlot& stored = entry.Units[s];
    THeroSlotForm& slot = form.Slots[s];
    // A hero slot with no stored type shows the hero type itself.
    slot.UnitType = s == 0 && stored.UnitType == 0 ? type : stored.UnitType;
    slot.Class = s == 0 ? 5 : stored.RecruitKind;
    slot.Weapon = stored.WeaponChoice;
    slot.Count = stored.UnitCount;
    for (int32_t m = 0; m < 4; ++m)
      slot.Medals[m] = stored.Medals[m] >= 1 && stored.Medals[m] <= 4 ? stored.Medals[m] + 1 : 0;
    Hero_NormalizeMedals(slot);
  }
  // The sign of an item is its mark, so the range check uses the absolute value. A number past the
  // last item shows as empty.
  for (int32_t k = 0; k < 8; ++k) form.Items[k] = std::abs(entry.Items[k]) > itemCount ? 0 : entry.Items[k];
  return form;
}

bool Hero_Store(const THeroForm& form, THeroClassEntry& entry, std::string& error) {
  // Gold is checked before the first write, so a refusal leaves the entry unchanged. The other
  // numbers are clamped or cast instead.
  if (form.Gold < 0 || form.Gold > Hero_MaxGold) {
    error = "StartGold";
    return false;
  }
  entry.StartGold = static_cast<uint16_t>(form.Gold);
  entry.Upkeep = static_cast<uint8_t>(std::clamp(form.Upkeep, 0, 12));
  for (int32_t s = 0; s < 7; ++s) {
    const THeroSlotForm& slot = form.Slots[s];
    TUnitSlot& stored = entry.Units[s];
    stored.UnitType = static_cast<int16_t>(slot.UnitType);
    stored.RecruitKind = static_cast<uint8_t>(slot.Class);
    stored.WeaponChoice = static_cast<int8_t>(std::clamp(slot.Weapon, -128, 127));
    // The hero is stored with a count of at least 1.
    stored.UnitCount = static_cast<uint8_t>(s == 0 && slot.Count == 0 ? 1 : std::clamp(slot.Count, 0, 255));
    // The add place (1) is stored as 0, and form medal 5 as 4.
    for (int32_t m = 0; m < 4; ++m)
      stored.Medals[m] = static_cast<uint8_t>(slot.Medals[m] < 2 ? 0 : std::min(slot.Medals[m], 5) - 1);
  }
  for (int32_t k = 0; k < 8; ++k) entry.Items[k] = static_cast<int16_t>(form.Items[k]);
  return true;
}

void Hero_NormalizeMedals(THeroSlotForm& slot) {
  auto& m = slot.Medals;
  // Medals close up towards place 1.
  for (int32_t i = 0; i < 3; ++i) {
    const bool later = std::any_of(m.begin() + i + 1, m.end(), [](int32_t v) { return v > 1; });
    if (m[i] < 2 && later) {
      // The gap moves to the end and is cleared, then the same place is tested again because the
      // next value may also be a gap. {0, 3, 0, 2} becomes {3, 0, 2, 0} and then {3, 2, 0, 0}.
      std::rotate(m.begin() + i, m.begin() + i + 1, m.end());
      m[3] = 0;
      --i;
    }
  }
  if (slot.UnitType == 0) return;
  // A unit gets one place to add a medal after its last one.
  bool added = false;
  // {3, 2, 0, 0} becomes {3, 2, 1, 0}: the first free place takes the 1 and the rest are 0.
  for (int32_t& v : m)
    if (v < 2) {
      v = added ? 0 : 1;
      added = true;
    }
}

void Hero_RemoveSlot(THeroForm& form, int32_t s) {
  if (!ValidUnitSlot(s)) return;
  // Later units move down so the row has no hole: removing 3 puts 4 to 6 into 3 to 5 and empties
  // 6.
  std::move(form.Slots.begin() + s + 1, form.Slots.end(), form.Slots.begin() + s);
  form.Slots[6] = THeroSlotForm{};
}

void Hero_SetCount(THeroForm& form, int32_t s, int32_t count) {
  if (s < 0 || s > 6) return;
  if (count > 0 || s == 0)
    form.Slots[s].Count = std::max(count, 0);
  else
    Hero_RemoveSlot(form, s);
}

int32_t Hero_ClassOfUnit(int32_t kind, int32_t level) {
  if (kind == 5) return 0;
  if (kind == 7 || kind == 8) return 2;
  return level >= 6 ? 2 : 1;
}

void Hero_ChooseUnit(THeroForm& form, int32_t s, int32_t type, int32_t weapon, int32_t kind, int32_t level) {
  if (s < 0 || s > 6) return;
  // Hero_RemoveSlot ignores slot 0, so the hero cannot be cleared this way.
  if (type == 0) {
    Hero_RemoveSlot(form, s);
    return;
  }
  THeroSlotForm& slot = form.Slots[s];
  slot.UnitType = type;
  slot.Weapon = weapon;
  // Only a slot without a count gets a count and a class here; replacing an existing unit keeps
  // both.
  if (slot.Count == 0) {
    slot.Count = 1;
    slot.Class = Hero_ClassOfUnit(kind, level);
  }
  Hero_NormalizeMedals(slot);
}

// Setting a place to 1 or 0 removes its medal, and normalizing then closes the gap.
void Hero_SetMedal(THeroForm& form, int32_t s, int32_t place, int32_t value) {
  if (s < 0 || s > 6 || place < 1 || place > 4 || value < 0 || value > 5) return;
  form.Slots[s].Medals[place - 1] = value;
  Hero_NormalizeMedals(form.Slots[s]);
}

void Hero_ToggleItemMark(THeroForm& form, int32_t k) {
  if (ValidItem(k)) form.Items[k - 1] = -form.Items[k - 1];
}

void Hero_ChooseItem(THeroForm& form, int32_t k, int32_t picked) {
  if (!ValidItem(k)) return;
  // The new item takes over the place's mark, and the sign of picked is ignored: -12 with 30
  // picked gives -30.
  form.Items[k - 1] = form.Items[k - 1] < 0 ? -std::abs(picked) : std::abs(picked);
}
