// The story-text tags: paragraphs and speakers, hero-kind passages, the hero's name, music and
// sound tags, pictures and asides.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "campaign/CampaignState.h"
#include "game/Events/EventMarkup.h"
#include "gamedata/Global/MapRecords.h"
#include "gamedata/Global/RulesTables.h"

namespace {

// A hero army (army 0) of a knight and the given followers, and a met army 1 led by a unit with a
// tag; unit types 7 and 8 are people, 9 is a beast.
struct TSpeakerWorld {
  std::unique_ptr<TRulesTables> Rules = std::make_unique<TRulesTables>();
  TCampaignState State;
  std::vector<TTextInfo> ArmyTexts{2};

  explicit TSpeakerWorld(const std::vector<int32_t>& followers) {
    Rules->UnitCount = 9;
    for (int32_t t : {7, 8}) Rules->UnitTypeTable[t].Nature = 1;
    Rules->UnitTypeTable[9].Nature = 2;
    Rules->UnitTypeTable[8].TagName.Set("Miller");
    Rules->UnitTypeTable[-2].TagName.Set("Abbot");
    State.ArmyTable.resize(2);
    State.ArmyUnitsTable.resize(2);
    State.ArmyUnitsTable[0].Place(1).TypeIndex = 1;
    int32_t place = 2;
    for (int32_t t : followers) State.ArmyUnitsTable[0].Place(place++).TypeIndex = t;
    State.ArmyTable[0].UnitCount = uint8_t(1 + followers.size());
    State.ArmyUnitsTable[1].Place(1).TypeIndex = 9;
    State.ArmyTable[1].UnitCount = 1;
  }
  TEventSpeakerSource Source(int32_t contact = 0) const {
    return TEventSpeakerSource{*Rules, State, ArmyTexts, contact, [](int32_t n) { return n - 1; }};
  }
};

struct TMarkupGuard {
  TEventMarkup Saved = EventMarkup;
  int32_t SavedMusic = Event_Music;
  ~TMarkupGuard() {
    EventMarkup = Saved;
    Event_Music = SavedMusic;
  }
};

}  // namespace

TEST(EventParagraphs, SpeakersSidesAndTagForms) {
  TSpeakerWorld world({7, 9});
  const std::u16string text =
      u"ignored<preamb>editor only</preamb>\r\n<P=Hero>: I came.\r\n< p=miller>Welcome\u2026\r\n"
      u"<p=Abbot>Pray.\r\n<p=author>Night falls.";
  const std::vector<TEventParagraph> list = Event_BuildParagraphs(text, world.Source());
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].Text, u"I came.");
  EXPECT_EQ(list[0].Speaker, 1);
  EXPECT_EQ(list[0].Side, 1);
  EXPECT_EQ(list[1].Text, u"Welcome...");
  EXPECT_EQ(list[1].Speaker, 8);
  EXPECT_EQ(list[1].Side, 2);
  EXPECT_EQ(list[2].Speaker, -2);  // a named character
  EXPECT_EQ(list[2].Side, 1);
  EXPECT_FALSE(list[3].HasSpeaker);
  EXPECT_TRUE(list[3].Name.empty());
  EXPECT_EQ(list[3].Text, u"Night falls.");
}

TEST(EventParagraphs, RandomSpeakerByArmy) {
  struct TCase {
    std::vector<int32_t> Followers;
    int32_t Expected;
  };
  const TCase cases[] = {
      {{}, EventRandomSpeakerDefault},   // the hero alone
      {{9}, EventRandomSpeakerDefault},  // no person among the followers
      {{9, 7}, 7},                       // the one person
      {{7, 8}, 8},                       // drawn: the test's generator gives the last
  };
  for (const TCase& c : cases) {
    TSpeakerWorld world(c.Followers);
    const auto list = Event_BuildParagraphs(u"<p=random>Hello there", world.Source());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Speaker, c.Expected) << c.Followers.size();
    EXPECT_TRUE(list[0].HasSpeaker);
  }
}

TEST(EventParagraphs, TwoTagsInARowMakeOneParagraph) {
  TSpeakerWorld world({});
  const auto list = Event_BuildParagraphs(u"<p=hero><p=miller>Both of us.", world.Source());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Speaker, 1);
  EXPECT_EQ(list[0].Text, u"<p=miller>Both of us.");
}

TEST(EventParagraphs, LeaderNameUnknownNamesAndNoTags) {
  TSpeakerWorld world({});
  world.ArmyTexts[1].SecondName = "Bran";
  auto list = Event_BuildParagraphs(u"<p=leader>Halt!\r\n<p=Stranger>Who?", world.Source(1));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Speaker, 9);
  EXPECT_EQ(list[0].Name, u"Bran");
  EXPECT_FALSE(list[1].HasSpeaker);
  EXPECT_EQ(list[1].Name, u"Stranger");  // as written
  // Without a met army "leader" is looked up as a tag and shows as a name.
  list = Event_BuildParagraphs(u"<p=leader>Halt!", world.Source(0));
  EXPECT_EQ(list[0].Name, u"leader");

  list = Event_BuildParagraphs(u"Just a story.", world.Source());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Side, 0);
  EXPECT_EQ(list[0].Text, u"Just a story.");
}

TEST(EventMarkup, HeroVariants) {
  TMarkupGuard guard;
  struct TCase {
    int32_t Kind;
    std::u16string Text, Expected;
  };
  const TCase cases[] = {
      {1, u"<kn>A</kn><my>B</my>", u"A"},
      {6, u"<kn>A</kn><my>B</my>", u""},
      {2, u"<knight>A</knight><Mystic>B</Mystic>", u"<Mystic>B</Mystic>"},  // only the listed long forms
      {2, u"<kn>A</kn><mystic>B</mystic>", u"B"},
      {1, u"x<f>lady</F>y<M>sir</m>", u"xysir"},
      {1, u"ab<f>lady and the rest", u"ab"},  // a missing end tag cuts to the end
      {6, u"ab<f>lady and the rest", u"ablady and the rest"},
      {3, u"<kn>A</kn>", u"<kn>A</kn>"},  // other kinds keep the tags
  };
  for (const TCase& c : cases) {
    EventMarkup.HeroKind = c.Kind;
    EXPECT_EQ(Event_ApplyMarkup(c.Text, false), c.Expected) << c.Kind;
  }
}

TEST(EventMarkup, HeroNameOnlyInTheFirstWrittenCase) {
  TMarkupGuard guard;
  EventMarkup.HeroName = u"Ayla";
  EXPECT_EQ(Event_ApplyMarkup(u"#HeroName, #HeroName and #heroname", false), u"Ayla, Ayla and #heroname");
  EXPECT_EQ(Event_ApplyMarkup(u"#1 then #heroname", false), u"#1 then #heroname");
  EXPECT_EQ(Event_ApplyMarkup(u"#heron", false), u"#heron");
}

TEST(EventMarkup, MusicAndSoundTags) {
  TMarkupGuard guard;
  std::vector<int32_t> music, sounds;
  EventMarkup.PlayMusic = [&](int32_t n) { music.push_back(n); };
  EventMarkup.PlaySfx = [&](int32_t n) { sounds.push_back(n); };
  EventMarkup.SoundOn = true;
  EventMarkup.SfxCount = 5;
  Event_Music = -1;
  EXPECT_EQ(Event_ApplyMarkup(u"Hi <music=12> there <music=13> end", true), u"Hi  there <music=13> end");
  EXPECT_EQ(music, std::vector<int32_t>{12});
  EXPECT_EQ(Event_Music, 12);
  // A tag ending the text is not read.
  EXPECT_EQ(Event_ApplyMarkup(u"The end<music=6>", true), u"The end<music=6>");
  // Without ">" within reach only the head goes.
  EXPECT_EQ(Event_ApplyMarkup(u"<music=1234567890123 tail", true), u"1234567890123 tail");
  // Picture tracks are the picture's own.
  EXPECT_EQ(Event_ApplyMarkup(u"A<music=61>..........", true), u"A..........");
  EXPECT_EQ(music, std::vector<int32_t>{12});
  // Sounds: only entries of the list play.
  EXPECT_EQ(Event_ApplyMarkup(u"A<sfx=3> and more text", true), u"A and more text");
  EXPECT_EQ(Event_ApplyMarkup(u"A<sfx=99> and more text", true), u"A and more text");
  EXPECT_EQ(Event_ApplyMarkup(u"A<sfx=-4> and more text", true), u"A and more text");
  EXPECT_EQ(Event_ApplyMarkup(u"A<sfx=2> and more text", false), u"A and more text");
  EXPECT_EQ(sounds, std::vector<int32_t>{3});
}

TEST(EventMarkup, CutVariantRunsToTheEnd) {
  EXPECT_EQ(Event_CutVariant(u"<f>", u"</f>", u"a<f>b</f>c<f>d"), u"ac");
  EXPECT_EQ(Event_CutVariant(u"<f>", u"</f>", u"no tags"), u"no tags");
}

TEST(EventMarkup, PictureNamesStayInThePicturesFolder) {
  struct TCase {
    std::u16string Text;
    bool Found;
    std::string Name;
    std::u16string Rest;
  };
  const TCase cases[] = {
      {u"<image= Court >The hall.", true, "court", u"The hall."},
      {u"<image=..\\..\\saves\\x>Text after", true, "book_candle", u"Text after"},
      {u"<image=a/b>Text after", true, "book_candle", u"Text after"},
      {u"<image=c:evil>Text after", true, "book_candle", u"Text after"},
      {u"<image=up..x>Text after", true, "book_candle", u"Text after"},
      {u"Text<image=x>", false, "", u"Text<image=x>"},  // too near the end
  };
  for (const TCase& c : cases) {
    std::u16string text = c.Text;
    std::string name;
    EXPECT_EQ(Event_TakeImageTag(text, name), c.Found);
    EXPECT_EQ(name, c.Name);
    EXPECT_EQ(text, c.Rest);
  }
  EXPECT_EQ(Event_ImageTrack("Court"), 60);
  EXPECT_EQ(Event_ImageTrack("book_candle"), -1);
}

TEST(EventMarkup, AsidesAreGrey) {
  const std::vector<TEventTextPiece> expected = {
      {u"Said aloud.", false}, {u"whispered", true}, {u"Aloud again.", false}};
  EXPECT_EQ(Event_SplitAsides(u"Said aloud. <a>whispered</a> Aloud again.</a>"), expected);
  const std::vector<TEventTextPiece> open = {{u"Start", false}, {u"grey to the end", true}};
  EXPECT_EQ(Event_SplitAsides(u"Start<a>grey to the end</a>"), open);
}

namespace {

// The cut as written in the rules: search both tags from the start after every cut.
std::u16string CutVariantByTheRule(std::u16string_view startTag, std::u16string_view endTag,
                                   std::u16string_view source) {
  std::u16string text(source);
  for (size_t a = text.find(startTag); a != std::u16string::npos; a = text.find(startTag)) {
    size_t e = text.find(endTag);
    if (e == std::u16string::npos || endTag.empty()) e = text.size();
    const size_t from = std::min(a, e);
    const size_t to = std::max(std::max(a, e) + endTag.size(), a + startTag.size());
    text.erase(from, std::min(to, text.size()) - from);
  }
  return text;
}

std::vector<TEventTextPiece> SplitAsidesByTheRule(std::u16string_view source) {
  std::vector<TEventTextPiece> pieces;
  std::u16string text(source);
  bool aside = false;
  auto add = [&](std::u16string piece, bool grey) {
    while (!piece.empty() && piece.back() < 33) piece.pop_back();
    while (!piece.empty() && piece.front() < 33) piece.erase(0, 1);
    if (!piece.empty()) pieces.push_back({piece, grey});
  };
  for (;;) {
    const size_t open = text.find(u"<a>");
    size_t shut = text.find(u"</a>");
    if (shut != std::u16string::npos && shut + 4 >= text.size()) shut = std::u16string::npos;
    const size_t at = std::min(open, shut);
    if (at == std::u16string::npos) break;
    add(text.substr(0, at), aside);
    aside = at == open;
    text.erase(0, at + (at == open ? 3 : 4));
  }
  for (size_t at = text.find(u"</a>"); at != std::u16string::npos; at = text.find(u"</a>", at))
    text.erase(at, 4);
  add(text, aside);
  return pieces;
}

// Short texts of tag pieces, so that cuts join pieces into new tags.
std::u16string RandomTagText(std::mt19937& random) {
  static const std::u16string_view Pieces[] = {u"<", u">",   u"/",    u"f", u"<f>", u"</f>", u"<f", u"</",
                                               u"a", u"<a>", u"</a>", u"x", u" ",   u"f>",   u"/f>"};
  std::u16string text;
  const int length = int(random() % 12);
  for (int i = 0; i < length; ++i) text += Pieces[random() % std::size(Pieces)];
  return text;
}

}  // namespace

TEST(EventMarkup, CutsAndAsidesInOnePassMatchTheRule) {
  std::mt19937 random(81);
  for (int round = 0; round < 200000; ++round) {
    const std::u16string text = RandomTagText(random);
    ASSERT_EQ(Event_CutVariant(u"<f>", u"</f>", text), CutVariantByTheRule(u"<f>", u"</f>", text))
        << std::string(text.begin(), text.end());
    ASSERT_EQ(Event_CutVariant(u"</f>", u"<f>", text), CutVariantByTheRule(u"</f>", u"<f>", text))
        << std::string(text.begin(), text.end());
    ASSERT_EQ(Event_CutVariant(u"<f>", u"", text), CutVariantByTheRule(u"<f>", u"", text));
    ASSERT_EQ(Event_SplitAsides(text), SplitAsidesByTheRule(text)) << std::string(text.begin(), text.end());
  }
}

// Texts have no cap, so the markup must not be quadratic: each of these texts of 1 MB took from
// seconds to a minute when every tag was cut or replaced in place and searched from the start.
// The thread's processor time of a 1 MB text against a quarter of it: a linear markup takes about
// four times as long (up to ten as its pieces outgrow the caches), a quadratic one sixteen; a busy
// machine slows both alike.
TEST(EventMarkup, LongHostileTextsTakeLinearTime) {
  TMarkupGuard guard;
  TSpeakerWorld world({7, 8});
  EventMarkup.HeroKind = 1;
  EventMarkup.HeroName = u"Sir Gawain of the Long Name";
  const std::u16string_view Units[] = {
      u"< P",   u"<m>x",       u"<f>x</f>",      u"<my>ab</my>",          u"<a>x",
      u"</a>x", u"#heroname ", u"<p=hero>x\r\n", u"<p=miller>\u2026\r\n", u"F>M>knight>",
  };
  const auto threadSeconds = [] {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
  };
  for (std::u16string_view unit : Units) {
    double seconds[2] = {};
    size_t shown = 0;
    for (int size = 0; size < 2; ++size) {
      std::u16string text;
      while (text.size() < (size == 0 ? 1u << 18 : 1u << 20)) text += unit;
      const double start = threadSeconds();
      for (TEventParagraph& page : Event_BuildParagraphs(text, world.Source())) {
        std::string name;
        Event_TakeImageTag(page.Text, name);
        shown += Event_SplitAsides(Event_ApplyMarkup(page.Text, false)).size();
      }
      shown += Event_SplitAsides(Event_ApplyMarkup(text, false)).size();
      seconds[size] = threadSeconds() - start;
    }
    // A 1 MB text done within a second is linear whatever its quarter took: quadratic ones took
    // seconds to a minute.
    EXPECT_TRUE(seconds[1] < 1.0 || seconds[1] < 10 * seconds[0])
        << std::string(unit.begin(), unit.end()) << " (" << shown << " pieces): " << seconds[0]
        << " s for 256 KB, " << seconds[1] << " s for 1 MB";
  }
}
