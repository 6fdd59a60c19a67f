// The information pop-ups' pictures: the personage pop-up's parchment with its horse plate, the
// building and army pop-ups' two halves, the gold and castle marks beside their numbers, and the
// four service icons of a building (healing, hiring, trade, income).
#include <string>
#include <vector>

#include "tools/WorldMaker/InterfaceKit.h"
#include "tools/WorldMaker/Symbols.h"
#include "tools/WorldMaker/WorldMaker.h"

namespace {

const std::string kInfo = "Interface/Windows/Info/";

bool Write(const std::string& out, const std::string& relative, const TPicture& picture) {
  return World_WritePicture(out, relative, picture, TDxt::Dxt5);
}

// A round plate of the given colour with a light emblem on it.
TPicture Mark(int32_t side, TSymbol symbol, uint32_t plate) {
  TPicture picture = Ui_Slot(side, side, Rgba(plate));
  Symbol_Draw(picture, symbol, float(side) / 2, float(side) / 2, float(side) * 0.62f, Rgba(0xF4E8C8));
  return picture;
}

}  // namespace

void InfoPictures_AddJobs(std::vector<TWorldJob>& jobs) {
  jobs.push_back({"information pop-ups", [](const std::string& out) {
                    return Write(out, kInfo + "window_info.DDS",
                                 Ui_Panel(680, 320, TUiMaterial::Parchment, 0x1f0, 10)) &&
                           Write(out, kInfo + "window_info_horse.DDS", Ui_Slot(120, 64, Rgba(0x6A4A2A))) &&
                           Write(out, kInfo + "window_info_army_01.DDS",
                                 Ui_Panel(640, 340, TUiMaterial::Parchment, 0x1f1, 10)) &&
                           Write(out, kInfo + "window_info_army_02.DDS",
                                 Ui_Panel(640, 360, TUiMaterial::Parchment, 0x1f2, 10)) &&
                           Write(out, kInfo + "info_castle.DDS", Mark(44, TSymbol::Tower, 0x5A5A62)) &&
                           Write(out, "Interface/Common/info_gold.DDS", Mark(44, TSymbol::Disc, 0xB08A20));
                  }});
  jobs.push_back({"building service icons", [](const std::string& out) {
                    return Write(out, kInfo + "info_icons_01.DDS", Mark(43, TSymbol::Lozenge, 0x2A5A9C)) &&
                           Write(out, kInfo + "info_icons_02.DDS", Mark(43, TSymbol::Sword, 0x2E7A3A)) &&
                           Write(out, kInfo + "info_icons_03.DDS", Mark(43, TSymbol::Cross, 0x9C2A2A)) &&
                           Write(out, kInfo + "info_icons_05.DDS", Mark(43, TSymbol::Sun, 0xA88A18));
                  }});
}
