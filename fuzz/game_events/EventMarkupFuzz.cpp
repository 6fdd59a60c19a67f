// Hostile story texts through the paragraph stage and the markup: no crash, no sound outside the
// SFX list, no picture name that leaves the pictures folder, and a long text in linear time (the
// run's -timeout catches a text that takes seconds).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "campaign/CampaignState.h"
#include "game/Events/EventMarkup.h"
#include "gamedata/Global/MapRecords.h"
#include "gamedata/Global/RulesTables.h"
#include "platform/System/CodePage.h"

namespace {

struct TWorld {
  std::unique_ptr<TRulesTables> Rules = std::make_unique<TRulesTables>();
  TCampaignState State;
  std::vector<TTextInfo> ArmyTexts{3};
  TWorld() {
    Rules->UnitCount = 8;
    Rules->UnitTypeTable[7].Nature = 1;
    Rules->UnitTypeTable[8].Nature = 1;
    Rules->UnitTypeTable[8].TagName.Set("Miller");
    State.ArmyTable.resize(2);
    State.ArmyUnitsTable.resize(2);
    State.ArmyUnitsTable[0].Place(1).TypeIndex = 1;
    State.ArmyUnitsTable[0].Place(2).TypeIndex = 7;
    State.ArmyUnitsTable[0].Place(3).TypeIndex = 8;
    State.ArmyTable[0].UnitCount = 3;
    ArmyTexts[1].SecondName = "Bran";
  }
};

}  // namespace

// Texts have no cap, so the fuzzer tries long ones too (up to 2 MB instead of libFuzzer's 4 KB);
// a -max_len on the command line wins.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i)
    if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) return 0;
  static std::vector<char*> args;
  static char maxLen[] = "-max_len=2097152";
  args.assign(*argv, *argv + *argc);
  args.push_back(maxLen);
  args.push_back(nullptr);
  *argc += 1;
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TWorld world;
  if (size < 1) return 0;
  const int32_t kinds[] = {0, 1, 2, 6};
  EventMarkup.HeroKind = kinds[data[0] % 4];
  EventMarkup.HeroName = u"#HeroName";  // a name holding the tag must not loop
  EventMarkup.SoundOn = true;
  EventMarkup.SfxCount = 4;
  EventMarkup.PlaySfx = [](int32_t n) {
    if (n < 1 || n > 4) __builtin_trap();
  };
  // The first byte picks the hero kind and the met army; the rest is the text in UTF-8.
  const std::u16string text =
      Utf8_ToWide(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  const TEventSpeakerSource source{*world.Rules, world.State, world.ArmyTexts, int32_t(data[0] % 3),
                                   [](int32_t n) { return n - 1; }};
  for (TEventParagraph& page : Event_BuildParagraphs(text, source)) {
    if (page.Side < 0 || page.Side > 2) __builtin_trap();
    std::string name;
    if (Event_TakeImageTag(page.Text, name) &&
        (name.empty() || name.find_first_of("\\/:") != std::string::npos ||
         name.find("..") != std::string::npos))
      __builtin_trap();
    const std::u16string shown = Event_ApplyMarkup(page.Text, true);
    if (shown.size() > page.Text.size() * 10 + 64) __builtin_trap();
    Event_SplitAsides(shown);
  }
  Event_ApplyMarkup(text, false);
  return 0;
}
