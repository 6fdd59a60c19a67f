// The story-text markup over a text of 1 MB (texts have no cap): the paragraph stage, then each
// page's picture tag, markup and asides, as the event window runs them. The story text mixes every
// tag; the others repeat one tag that each cost a search from the start or a move of the rest of
// the text when it was handled in place. Linear work: 1 MB should take well under a second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "campaign/CampaignState.h"
#include "game/Events/EventMarkup.h"
#include "gamedata/Global/MapRecords.h"
#include "gamedata/Global/RulesTables.h"

namespace {

constexpr size_t TextLength = size_t(1) << 20;

struct TMarkupWorld {
  std::unique_ptr<TRulesTables> Rules = std::make_unique<TRulesTables>();
  TCampaignState State;
  std::vector<TTextInfo> ArmyTexts{2};
  TMarkupWorld() {
    Rules->UnitCount = 9;
    for (int32_t t : {7, 8}) Rules->UnitTypeTable[t].Nature = 1;
    Rules->UnitTypeTable[8].TagName.Set("Miller");
    State.ArmyTable.resize(2);
    State.ArmyUnitsTable.resize(2);
    State.ArmyUnitsTable[0].Place(1).TypeIndex = 1;
    State.ArmyUnitsTable[0].Place(2).TypeIndex = 7;
    State.ArmyUnitsTable[0].Place(3).TypeIndex = 8;
    State.ArmyTable[0].UnitCount = 3;
    EventMarkup.HeroKind = 1;
    EventMarkup.HeroName = u"Sir Gawain";
  }
  TEventSpeakerSource Source() const {
    return TEventSpeakerSource{*Rules, State, ArmyTexts, 0, [](int32_t n) { return n - 1; }};
  }
};

std::u16string Repeated(std::u16string_view unit) {
  std::u16string text;
  text.reserve(TextLength + unit.size());
  while (text.size() < TextLength) text += unit;
  return text;
}

void RunMarkup(benchmark::State& bench, std::u16string_view unit) {
  static TMarkupWorld world;
  const std::u16string text = Repeated(unit);
  for (auto _ : bench) {
    size_t pieces = 0;
    for (TEventParagraph& page : Event_BuildParagraphs(text, world.Source())) {
      std::string picture;
      Event_TakeImageTag(page.Text, picture);
      pieces += Event_SplitAsides(Event_ApplyMarkup(page.Text, false)).size();
    }
    pieces += Event_SplitAsides(Event_ApplyMarkup(text, false)).size();
    benchmark::DoNotOptimize(pieces);
  }
  bench.SetBytesProcessed(int64_t(bench.iterations()) * int64_t(text.size() * sizeof(char16_t)));
}

void BM_EventMarkupStory1MB(benchmark::State& bench) {
  RunMarkup(bench,
            u"<p=hero>: We ride at dawn, #heroname.<m> You are a man.</m><f> A lady!</f>\r\n"
            u"<P=miller><image=court>The <kn>knight</kn><my>mystic</my> waits <a>quietly</a>.\u2026\r\n");
}
void BM_EventMarkupCutPassages1MB(benchmark::State& bench) { RunMarkup(bench, u"<f>x</f>"); }
void BM_EventMarkupRemovedTags1MB(benchmark::State& bench) { RunMarkup(bench, u"<m>x"); }
void BM_EventMarkupSpeakerForms1MB(benchmark::State& bench) { RunMarkup(bench, u"< P"); }
void BM_EventMarkupOpenAsides1MB(benchmark::State& bench) { RunMarkup(bench, u"<a>x"); }
void BM_EventMarkupHeroNames1MB(benchmark::State& bench) { RunMarkup(bench, u"#heroname "); }
void BM_EventMarkupSpeakers1MB(benchmark::State& bench) { RunMarkup(bench, u"<p=miller>Hello.\r\n"); }

BENCHMARK(BM_EventMarkupStory1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventMarkupCutPassages1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventMarkupRemovedTags1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventMarkupSpeakerForms1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventMarkupOpenAsides1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventMarkupHeroNames1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventMarkupSpeakers1MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
