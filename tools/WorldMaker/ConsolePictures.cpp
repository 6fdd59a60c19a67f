// The developer console's panel background: a dark slate, a little lighter at the top, with a thin
// light rim, stretched by the console to each panel's size.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/WorldMaker/WorldMaker.h"

namespace {

TPicture ConsoleBackground() {
  constexpr int32_t kSize = 64;
  TPicture p(kSize, kSize);
  for (int32_t y = 0; y < kSize; ++y)
    for (int32_t x = 0; x < kSize; ++x) {
      const float t = float(y) / float(kSize - 1);
      const bool rim = x == 0 || y == 0 || x == kSize - 1 || y == kSize - 1;
      p.At(x, y) = rim ? Rgba(0x7A8A9A, 1) : Rgba_Mix(Rgba(0x1E2630), Rgba(0x0A0E14), t);
    }
  return p;
}

}  // namespace

void ConsolePictures_AddJobs(std::vector<TWorldJob>& jobs) {
  jobs.push_back({"console background", [](const std::string& out) {
                    return World_WritePicture(out, "Interface/Console/Bkg.tga", ConsoleBackground());
                  }});
}
