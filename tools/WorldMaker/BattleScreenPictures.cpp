// The battle screen's flat pieces: the corner buttons, the unit card and portrait frames, the item
// slot of the action bar and the field markers' rings in their kinds (with the shadow under each).
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/WorldMaker/InterfaceKit.h"
#include "tools/WorldMaker/WorldMaker.h"

namespace {

const std::string kBattle = "Interface/Windows/Battle/";

// A ring for a field marker: bright for an aimed marker, faint for one that can be aimed.
TPicture MarkerRing(uint32_t colour, float alpha) {
  constexpr int32_t kSize = 128;
  TPicture p(kSize, kSize);
  for (int32_t y = 0; y < kSize; ++y)
    for (int32_t x = 0; x < kSize; ++x) {
      const float dx = float(x) - 63.5f, dy = float(y) - 63.5f;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float edge = 1.0f - std::fabs(r - 54.0f) / 8.0f;
      p.At(x, y) = edge > 0 ? Rgba(colour, alpha * edge) : TRgba{0, 0, 0, 0};
    }
  return p;
}

bool WriteAll(const std::string& out) {
  auto dds = [&out](const std::string& path, const TPicture& p) {
    return World_WritePicture(out, path, p, TDxt::Dxt5);
  };
  bool ok = true;
  // "_inactive", "_click", "_active" of the fast-battle and menu buttons.
  const std::pair<const char*, TUiButtonState> states[] = {{"_inactive", TUiButtonState::Normal},
                                                           {"_click", TUiButtonState::Pressed},
                                                           {"_active", TUiButtonState::Hover}};
  for (const char* button : {"button_battle_02", "button_battle_03"})
    for (const auto& [suffix, state] : states)
      ok = ok && dds(kBattle + button + suffix + ".DDS", Ui_Button(70, 70, state));
  ok = ok && dds(kBattle + "Slot_Item.DDS", Ui_Slot(76, 76, Rgba(0x9C7A3C)));
  ok = ok && dds(kBattle + "slot_unit_large_01.DDS", Ui_Frame(132, 200, 6, Rgba(0xC8A050), 8));
  ok = ok && dds(kBattle + "slot_unit_large_02.DDS", Ui_Frame(132, 200, 6, Rgba(0xA03428), 8));
  const std::pair<const char*, TPicture> rings[] = {{"Enemy_Aimed", MarkerRing(0xE03020, 1.0f)},
                                                    {"Enemy_can_be_Aimed", MarkerRing(0xE03020, 0.5f)},
                                                    {"Unit_Active", MarkerRing(0xF0D060, 1.0f)},
                                                    {"Friend_Aimed", MarkerRing(0x40C040, 1.0f)},
                                                    {"Friend_can_be_Aimed", MarkerRing(0x40C040, 0.5f)}};
  const TPicture shadow = MarkerRing(0x000000, 0.45f);
  for (const auto& [name, ring] : rings)
    ok = ok && dds(std::string("Interface/Common/Selections/") + name + ".DDS", ring) &&
         dds(std::string("Interface/Common/Selections/") + name + "-darken.DDS", shadow);
  return ok;
}

}  // namespace

void BattleScreenPictures_AddJobs(std::vector<TWorldJob>& jobs) {
  jobs.push_back({"battle screen pictures", WriteAll});
}
