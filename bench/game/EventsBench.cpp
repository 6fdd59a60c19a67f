// The event window's speakers: an opening after 3 and after 30 speakers were met, the opening's
// speaker pass and two pages of frames showing two of them. A model's load stands in as 2 ms of
// work; the models stay loaded from one window to the next, so the opening should cost about the
// same whatever the number met (at most 1.5 times).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "game/Events/EventWindow.h"

namespace {

void Busy(std::chrono::microseconds length) {
  const auto end = std::chrono::steady_clock::now() + length;
  while (std::chrono::steady_clock::now() < end) {
  }
}

void BM_EventOpenAfterSpeakersMet(benchmark::State& bench) {
  const int32_t met = int32_t(bench.range(0));
  Event_Personages.clear();
  EventLinks.LoadSpeaker = [](int32_t, int32_t) { Busy(std::chrono::microseconds(2000)); };
  EventLinks.ShowSpeakerModel = [](int32_t, int32_t) {};
  for (int32_t i = 0; i < met; ++i) Event_AddPersonage(100 + i);
  // The earlier windows loaded them.
  Event_LoadPersonages();
  const int32_t loadsBefore = Event_SpeakerLoads();
  for (auto _ : bench) {
    // A dialogue of two speakers met before.
    Event_AddPersonage(100);
    Event_AddPersonage(101);
    Event_LoadPersonages();
    // Two pages of twenty frames each.
    for (int32_t frame = 0; frame < 40; ++frame) Event_ShowSpeaker(100 + frame / 20, 1 + frame / 20);
    Event_ShowSpeaker(0, 0);
  }
  bench.counters["loads_per_opening"] =
      double(Event_SpeakerLoads() - loadsBefore) / double(std::max<int64_t>(1, bench.iterations()));
  EventLinks = {};
  Event_Personages.clear();
}
BENCHMARK(BM_EventOpenAfterSpeakersMet)->Arg(3)->Arg(30);

}  // namespace

BENCHMARK_MAIN();
