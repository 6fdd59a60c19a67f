// The developer console's panel background: a dark slate, a little lighter at the top. The console
// stretches it to each panel's size, so it has no rim that would stretch with it.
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
      p.At(x, y) = Rgba_Mix(Rgba(0x262E38), Rgba(0x0A0E14), t);
    }
  return p;
}

}  // namespace

void ConsolePictures_AddJobs(std::vector<TWorldJob>& jobs) {
  jobs.push_back({"console background", [](const std::string& out) {
                    return World_WritePicture(out, "Interface/Console/Bkg.tga", ConsoleBackground());
                  }});
}
