#pragma once
// The hero's companions (items of main type "NPC") as up to nine portraits at the top of the map,
// opened by b_Companions and closed by b_Companions_Close.
#include <array>
#include <cstdint>
#include <string>

class TGUI_Object;
class TGUI_StringList;
class TGUI_GraphicWindow;

inline constexpr int32_t CompanionSlotCount = 9;
inline constexpr int32_t ItemMainTypeNpc = 36;

class TAdditionalPersonage {
 public:
  std::array<TGUI_Object*, CompanionSlotCount> Slots{};
  std::array<TGUI_StringList*, CompanionSlotCount> Labels{};
  std::array<std::u16string, CompanionSlotCount> Names{};
  std::array<bool, CompanionSlotCount> Used{};
  TGUI_GraphicWindow* Window = nullptr;

  void Init(TGUI_GraphicWindow* window);
  // Fills the slots from the hero's NPC items and opens the panel.
  void Update();
  void Close();
  void Free();
};
extern TAdditionalPersonage Companions;
