// The pictures the army panels and portraits load beside the shared sprites: the health bars of
// the army places, the battle screen and the victory window, the victory window's experience
// plate, and the battle window's side frames and pulse frame.
#include <string>
#include <vector>

#include "tools/WorldMaker/InterfaceKit.h"
#include "tools/WorldMaker/WorldMaker.h"

namespace {

const std::string kWindows = "Interface/Windows/";

bool Write(const std::string& out, const std::string& relative, const TPicture& picture) {
  return World_WritePicture(out, relative, picture, TDxt::Dxt5);
}

}  // namespace

void PanelsPictures_AddJobs(std::vector<TWorldJob>& jobs) {
  jobs.push_back({"army panel bars", [](const std::string& out) {
                    // Health green, lost health red, wounds grey; the selected copies are lighter.
                    const std::pair<const char*, uint32_t> bars[] = {
                        {"HealthBar", 0x3AA040},     {"HealthBar_Selected", 0x60D060},
                        {"HealthBarRed", 0xB83020},  {"HealthBarRed_Selected", 0xE05040},
                        {"HealthBarGray", 0x7A7A7A}, {"HealthBarGray_Selected", 0xA8A8A8}};
                    for (const auto& [name, colour] : bars)
                      if (!Write(out, kWindows + "Common/" + name + ".DDS", Ui_Bar(64, 8, Rgba(colour))))
                        return false;
                    const std::pair<const char*, uint32_t> battle[] = {{"HealthBar1", 0x3AA040},
                                                                       {"HealthBar1_Red", 0xB83020},
                                                                       {"HealthBar1_Gray", 0x7A7A7A}};
                    for (const auto& [name, colour] : battle)
                      if (!Write(out, kWindows + "Battle/" + name + ".DDS", Ui_Bar(64, 8, Rgba(colour))))
                        return false;
                    return Write(out, kWindows + "Common/Exp_Place.DDS",
                                 Ui_Panel(78, 22, TUiMaterial::Parchment, 0x5e7a, 4));
                  }});
  jobs.push_back(
      {"battle place frames", [](const std::string& out) {
         return Write(out, kWindows + "Siege/slot_army_assault_01.DDS", Ui_Slot(82, 97, Rgba(0x3C6A9C))) &&
                Write(out, kWindows + "Siege/slot_army_assault_02.DDS", Ui_Slot(82, 97, Rgba(0x9C3C3C))) &&
                Write(out, kWindows + "Battle/slot_army_ini_selection.DDS",
                      Ui_Frame(76, 91, 4, Rgba(0xFFFFFF), 6));
       }});
}
