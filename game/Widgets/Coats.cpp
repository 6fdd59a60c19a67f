#include "game/Widgets/Coats.h"

#include <cstdio>
#include <set>

namespace {

// Main thread only: every screen draws there.
std::set<int32_t> Reported;

}  // namespace

int32_t Coat_Sprite(const std::vector<TCoatSprites>& coats, int32_t coat, TCoatSize size, const char* owner,
                    int32_t number) {
  if (coat < 0 || size_t(coat) >= coats.size()) {
    if (Reported.insert(coat).second)
      std::fprintf(stderr, "Coat of arms %d of %s %d is not in the coat list (%zu coats): not drawn\n", coat,
                   owner, number, coats.size());
    return -1;
  }
  const TCoatSprites& sprites = coats[size_t(coat)];
  switch (size) {
    case TCoatSize::Large:
      return sprites.Main;
    case TCoatSize::Medium:
      return sprites.Size26;
    default:
      return sprites.Size16;
  }
}

void Coat_ForgetReports() { Reported.clear(); }
