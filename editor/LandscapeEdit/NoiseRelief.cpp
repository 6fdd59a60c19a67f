/*
 * Fills a square work layer with random relief, optionally smooths it and stretches the result to
 * 0..999. The amplitude table and the layer pointer are put into one shared call record, which the
 * recursive displacement reads, so they must be set before it starts. Smoothing works on the raw
 * noise, and the normalising comes last because it needs the final lowest and highest value. The
 * random draws follow the order of the recursion, so reordering its steps changes the relief a
 * seed gives.
 */
#include "editor/LandscapeEdit/NoiseRelief.h"

#include <algorithm>
#include <cmath>

#include "editor/LandscapeEdit/EditorRandom.h"
#include "editor/LandscapeEdit/ToolData.h"
#include "engine/Tv6_System/DebugLog.h"
#include "landscape/TerrainGrid.h"

namespace {
// The call in progress; the displacement reads these instead of carrying them down.
struct TNoiseCall {
  std::array<int32_t, 11> Amp{};
  int16_t* Layer = nullptr;
  int32_t Depth = 0;
  TGenContext* Context = nullptr;
};
TNoiseCall g_call;

// Round(log2(span)) by span, made once: every square asks for it.
int32_t Level(int32_t span) {
  static const auto levels = [] {
    std::array<int8_t, kWorkLayerSide> table{};
    // Spans that are no power of two go to the nearest level: 3 gives log2 = 1.58 and so level 2,
    // while 1 gives level 0.
    for (int32_t s = 1; s < kWorkLayerSide; ++s) table[s] = int8_t(std::nearbyint(std::log2((long double)s)));
    return table;
  }();
  return span > 0 && span < kWorkLayerSide ? levels[span] : 0;
}

int16_t& At(int32_t i, int32_t j) { return g_call.Layer[i * kWorkLayerSide + j]; }

// Noise far outside the heights' range (amplitude mode 4) is held to the layer's type.
int16_t Clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

// Zero means a point not yet set. Neighbouring squares share edge midpoints, and the first one to
// reach such a point fixes it unless the value came out as 0.
void Displace(int32_t i, int32_t j, int32_t level, int32_t average) {
  int16_t& point = At(i, j);
  if (point != 0) return;
  const int32_t offset = Gen_NoiseOffset(level);
  point = Clamp16(offset + average);
}
}  // namespace

// Level 10 is the widest span, level 1 the finest. Mode 0 doubles from 5 up to 2560 at level 10;
// mode 1 with complexity 0 stops growing at 40 from level 4 on; mode 2 has 80 at level 5 and
// nothing above it.
std::array<int32_t, 11> Gen_Amplitudes(int32_t mode, int32_t complexity) {
  std::array<int32_t, 11> amp{};
  amp[1] = 5;
  for (int32_t k = 2; k <= 10; ++k) {
    switch (mode) {
      case 0:
        amp[k] = 2 * amp[k - 1];
        break;
      case 1:
        amp[k] = k <= complexity + 4 ? 2 * amp[k - 1] : amp[k - 1];
        break;
      case 2:
        amp[k] = k <= 5 ? 2 * amp[k - 1] : 0;
        break;
      case 3:
        amp[k] = k <= 5 ? 2 * amp[k - 1] : amp[k - 1];
        break;
      case 4:
        amp[k] = 4 * amp[k - 1];
        break;
      default:
        break;
    }
  }
  return amp;
}

int32_t Gen_NoiseOffset(int32_t level) {
  if (level < 1) return 0;
  const int32_t amp = g_call.Amp[std::min(level, 10)];
  // Taking off half the amplitude centres the draw around zero: at amplitude 5 the draw is lowered
  // by 2.
  return EdRandom(amp) - amp / 2;
}

// Edge midpoints are set before the centre, and the quarters after both, because each quarter
// takes its corners from them. The level comes from the j span alone; halving keeps the two spans
// within one of each other.
void Gen_MidpointDisplace(int32_t j0, int32_t i0, int32_t j1, int32_t i1) {
  const int32_t span = j1 - j0;
  const int32_t level = Level(span);
  const int32_t jm = (j0 + j1) / 2, im = (i0 + i1) / 2;
  Displace(i0, jm, level, (At(i0, j0) + At(i0, j1)) / 2);
  Displace(im, j0, level, (At(i0, j0) + At(i1, j0)) / 2);
  Displace(i1, jm, level, (At(i1, j0) + At(i1, j1)) / 2);
  Displace(im, j1, level, (At(i0, j1) + At(i1, j1)) / 2);
  Displace(im, jm, level, (At(i0, j0) + At(i0, j1) + At(i1, j0) + At(i1, j1)) / 4);
  // A span of 0 (a side below 2) has nothing to split either.
  if (span <= 1 || i1 - i0 <= 1) return;
  ++g_call.Depth;
  Gen_MidpointDisplace(j0, i0, jm, im);
  --g_call.Depth;
  ++g_call.Depth;
  Gen_MidpointDisplace(jm, im, j1, i1);
  --g_call.Depth;
  ++g_call.Depth;
  Gen_MidpointDisplace(j0, im, jm, i1);
  --g_call.Depth;
  ++g_call.Depth;
  Gen_MidpointDisplace(jm, i0, j1, im);
  --g_call.Depth;
  // Depth is 2 in the four quarters of the whole square, so progress moves once as each of them
  // ends.
  if (g_call.Depth == 2 && g_call.Context) g_call.Context->Step();
}

void Gen_NoiseRelief(TGenContext& context, int16_t* layer, int32_t seed, int32_t n, int32_t amplitudeMode,
                     int32_t smoothPasses) {
  if (!layer) return;
  n = std::clamp(n, 0, kWorkLayerSide - 1);
  EdRandom_SetSeed(uint32_t(seed));
  g_call.Amp = Gen_Amplitudes(amplitudeMode, GenInit_Int(context.Map.MapInitRecord, GenInit_Complexity));
  g_call.Layer = layer;
  g_call.Context = &context;
  // The layer must start at zero, or Displace would take old values for points already set.
  for (int32_t i = 0; i <= n; ++i) std::fill_n(layer + i * kWorkLayerSide, n + 1, int16_t(0));

  g_call.Depth = 1;
  Gen_MidpointDisplace(0, 0, n, n);
  Log_App("Генерация шумового рельефа", 6);

  if (smoothPasses > 0) {
    context.StartProgress((n + 1) * 8 / 50);
    for (int32_t pass = 1; pass <= smoothPasses; ++pass) {
      for (int32_t i = 0; i <= n; ++i) {
        for (int32_t j = 0; j <= n; ++j) {
          int32_t sum = 0, count = 0;
          for (int32_t k = 0; k <= 8; ++k) {
            const int32_t ni = i + NeighbourDX[k], nj = j + NeighbourDZ[k];
            if (ni < 0 || ni > n || nj < 0 || nj > n) continue;
            sum += layer[ni * kWorkLayerSide + nj];
            ++count;
          }
          // The average is written in place, so later points mix in neighbours already smoothed in
          // this pass. Splitting the rows among workers would change the result.
          layer[i * kWorkLayerSide + j] = int16_t(sum / count);
        }
        context.ShowProgress((pass - 1) * (n + 1) + i);
      }
    }
    Log_App("Сглаживание шумового рельефа", 6);
  }

  int32_t low = 30000, high = -30000;
  for (int32_t i = 0; i <= n; ++i)
    for (int32_t j = 0; j <= n; ++j) {
      const int32_t v = layer[i * kWorkLayerSide + j];
      low = std::min(low, v);
      high = std::max(high, v);
    }
  // Each value depends just on itself and the fixed limits, so row blocks do not affect each
  // other. With low -200 and high 300, a value of 0 becomes 200 * 999 / 500 = 399.6, stored as
  // 400.
  Gen_ForRowBlocks(context, 0, n, [&](int32_t first, int32_t last) {
    for (int32_t i = first; i <= last; ++i)
      for (int32_t j = 0; j <= n; ++j) {
        int16_t& v = layer[i * kWorkLayerSide + j];
        // A layer of one value has no span: it becomes 0 throughout.
        v = high > low ? int16_t(std::lrint((long double)((v - low) * 999) / (high - low))) : 0;
      }
  });
  context.Step();
  Log_App("Нормирование шумового рельефа", 6);
  // The context belongs to the caller, so the shared record must not keep pointing at it after the
  // call.
  g_call.Context = nullptr;
}
