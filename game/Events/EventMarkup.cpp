#include "game/Events/EventMarkup.h"

#include <algorithm>
#include <cstdio>

#include "campaign/CampaignState.h"
#include "engine/Tv6_System/Random.h"
#include "engine/Tv6_System/TextConvert.h"
#include "gamedata/Global/MapRecords.h"
#include "gamedata/Global/RulesTables.h"
#include "platform/System/CodePage.h"

TEventMarkup EventMarkup;
int32_t Event_Music = -1;

namespace {

constexpr size_t npos = std::u16string::npos;

// Every occurrence replaced once, left to right (a replacement holding the text is not searched).
void ReplaceEach(std::u16string& text, std::u16string_view search, std::u16string_view replacement) {
  if (search.empty()) return;
  size_t at = text.find(search);
  while (at != npos) {
    text.replace(at, search.size(), replacement);
    at = text.find(search, at + replacement.size());
  }
}

bool IsBlank(char16_t c) { return c < 33; }

std::u16string Trimmed(std::u16string_view text) {
  size_t a = 0, b = text.size();
  while (a < b && IsBlank(text[a])) ++a;
  while (b > a && IsBlank(text[b - 1])) --b;
  return std::u16string(text.substr(a, b - a));
}

std::string Narrow(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) out.push_back(c < 128 ? char(c) : '?');
  return out;
}

// "не определено": an army leader without a name of its own.
constexpr std::u16string_view NoLeaderName =
    u"\u043d\u0435 \u043e\u043f\u0440\u0435\u0434\u0435\u043b\u0435\u043d\u043e";

bool ArmyKnown(const TCampaignState& state, int32_t army) {
  return army >= 0 && size_t(army) < state.ArmyTable.size() && size_t(army) < state.ArmyUnitsTable.size();
}

int32_t FirstUnitType(const TCampaignState& state, int32_t army) {
  return ArmyKnown(state, army) ? state.ArmyUnitsTable[size_t(army)].Place(1).TypeIndex : 0;
}

int32_t RandomSpeaker(const TEventSpeakerSource& source) {
  const TCampaignState& state = source.State;
  if (!ArmyKnown(state, 0)) return EventRandomSpeakerDefault;
  const int32_t n = std::min<int32_t>(state.ArmyTable[0].UnitCount, RosterPlaces);
  if (n < 2) return EventRandomSpeakerDefault;
  std::vector<int32_t> found;
  for (int32_t place = 1; place <= n; ++place) {
    const int32_t type = state.ArmyUnitsTable[0].Place(place).TypeIndex;
    if (type > 6 && TRangeArray<TUnit, -MaxUnitTypes, MaxUnitTypes>::InRange(type) &&
        source.Rules.UnitTypeTable[type].Nature == 1)
      found.push_back(type);
  }
  if (found.empty()) return EventRandomSpeakerDefault;
  if (found.size() == 1) return found[0];
  const int32_t count = int32_t(found.size());
  int32_t pick = source.Random ? source.Random(count) : Random(count);
  return found[size_t(std::clamp(pick, 0, count - 1))];
}

// The unit type with this TagName, searched from the last unit type down through the named
// characters; 0 when none.
int32_t SpeakerByTag(const TRulesTables& rules, std::u16string_view lowerName) {
  const int32_t last = std::clamp(std::max(rules.UnitCount, rules.UnitCountLoaded), 0, MaxUnitTypes);
  for (int32_t t = last; t >= -MaxUnitTypes; --t) {
    const TUnit& unit = rules.UnitTypeTable[t];
    if (unit.TagName.Length == 0) continue;
    if (LowerWideStr(Narrow_ToWide(unit.TagName.Get())) == lowerName) return t;
  }
  return 0;
}

void SetSpeaker(TEventParagraph& paragraph, std::u16string_view name, const TEventSpeakerSource& source) {
  const std::u16string lower = LowerWideStr(name);
  paragraph.Side = 2;
  if (lower == u"hero") {
    paragraph.Side = 1;
    paragraph.Speaker = FirstUnitType(source.State, 0);
  } else if (lower == u"random") {
    paragraph.Speaker = RandomSpeaker(source);
  } else if (lower == u"leader" && source.ContactArmy > 0) {
    paragraph.Speaker = FirstUnitType(source.State, source.ContactArmy);
    if (size_t(source.ContactArmy) < source.ArmyTexts.size()) {
      const std::u16string leader = Narrow_ToWide(source.ArmyTexts[size_t(source.ContactArmy)].SecondName);
      if (!leader.empty() && leader != NoLeaderName) paragraph.Name = leader;
    }
  } else if (lower == u"author") {
    paragraph.Side = 1;
    return;
  } else {
    paragraph.Speaker = SpeakerByTag(source.Rules, lower);
  }
  paragraph.HasSpeaker = paragraph.Speaker != 0;
  if (!paragraph.HasSpeaker && paragraph.Name.empty()) paragraph.Name = std::u16string(name);
}

// The text of a paragraph as it is closed; empty when fewer than two characters are left.
std::u16string CloseText(std::u16string_view raw) {
  std::u16string text(raw);
  if (text.starts_with(u": ")) text.erase(0, 2);
  if (text.starts_with(u":")) text.erase(0, 1);
  if (text.size() < 2) return {};
  if (text.back() == u'\r') text.pop_back();
  ReplaceEach(text, u"\u2026", u"...");
  return Trimmed(text);
}

}  // namespace

std::vector<TEventParagraph> Event_BuildParagraphs(std::u16string_view source_text,
                                                   const TEventSpeakerSource& source) {
  std::u16string text(source_text);
  const size_t p = text.find(u"<preamb");
  const size_t q = text.find(u"</preamb>");
  if (p != npos && q != npos && q > p) text.erase(p, q - p + 9);
  text = ReplaceAllW(text, u"<P", u"<p");
  text = ReplaceAllW(text, u"< P", u"<p");
  text = ReplaceAllW(text, u"< p", u"<p");

  std::vector<TEventParagraph> list;
  bool open = false;
  size_t start = 0;  // first character of the open paragraph's text
  auto close = [&](size_t end) -> bool {
    const std::u16string closed =
        CloseText(std::u16string_view(text).substr(start, end > start ? end - start : 0));
    list.back().Text = closed;
    return !closed.empty();
  };
  for (size_t k = 0; k + 3 <= text.size(); ++k) {
    if (text.compare(k, 3, u"<p=") != 0) continue;
    // The open paragraph ends two characters before the tag (the LF of the line end is dropped).
    if (open && !close(k >= 1 ? k - 1 : 0)) continue;
    size_t nameEnd = text.find(u'>', k + 3);
    size_t next = nameEnd == npos ? text.size() : nameEnd + 1;
    if (nameEnd == npos) nameEnd = text.size() > k + 3 ? text.size() - 1 : k + 3;
    TEventParagraph paragraph;
    SetSpeaker(paragraph, std::u16string_view(text).substr(k + 3, nameEnd - (k + 3)), source);
    list.push_back(std::move(paragraph));
    open = true;
    start = next;
  }
  if (open) close(text.size());
  if (list.empty()) {
    TEventParagraph whole;
    whole.Text = text;
    whole.Side = 0;
    list.push_back(std::move(whole));
    return list;
  }
  for (size_t i = 1; i < list.size(); ++i) {
    const TEventParagraph& previous = list[i - 1];
    TEventParagraph& paragraph = list[i];
    if (paragraph.Speaker == previous.Speaker)
      paragraph.Side = previous.Side;
    else if (previous.Side == 1)
      paragraph.Side = 2;
    else if (previous.Side == 2)
      paragraph.Side = 1;
  }
  return list;
}

std::u16string Event_CutVariant(std::u16string_view startTag, std::u16string_view endTag,
                                std::u16string_view source) {
  std::u16string text(source);
  if (startTag.empty()) return text;
  for (size_t a = text.find(startTag); a != npos; a = text.find(startTag)) {
    size_t e = text.find(endTag);
    if (e == npos || endTag.empty()) e = text.size();
    const size_t from = std::min(a, e);
    // At least the start tag goes, so the loop always ends.
    const size_t to = std::max(std::max(a, e) + endTag.size(), a + startTag.size());
    text.erase(from, std::min(to, text.size()) - from);
  }
  return text;
}

namespace {

// The first tag "<name=N>" with N within 11 characters: removed; its number, or nothing when the
// tag is not interpreted. A tag without ">" within reach loses only its head.
bool TakeNumberTag(std::u16string& text, std::u16string_view head, int32_t& number) {
  // A tag that starts less than 9 characters before the end stays as it is.
  const size_t p = text.find(head);
  if (p == npos || p + 10 > text.size()) return false;
  const size_t after = p + head.size();
  const std::u16string_view reach = std::u16string_view(text).substr(after, 11);
  const size_t q = reach.find(u'>');
  if (q == npos || q < 1) {
    text.erase(p, head.size());
    return false;
  }
  number = ParseInt64(Narrow(reach.substr(0, q)));
  text.erase(p, head.size() + q + 1);
  return true;
}

}  // namespace

std::u16string Event_ApplyMarkup(std::u16string_view source, bool play) {
  std::u16string text(source);
  text = ReplaceAllW(text, u"F>", u"f>");
  text = ReplaceAllW(text, u"M>", u"m>");
  text = ReplaceAllW(text, u"knight>", u"kn>");
  text = ReplaceAllW(text, u"mystic>", u"my>");
  text = ReplaceAllW(text, u"baroness>", u"ba>");

  // Per hero kind: the kept sex, the cut sex, the kept class, the two cut classes.
  struct TVariantRule {
    int32_t Kind;
    std::u16string_view KeepSex, CutSex, KeepClass, CutClass1, CutClass2;
  };
  static constexpr TVariantRule Rules[] = {
      {1, u"m", u"f", u"kn", u"my", u"ba"},
      {2, u"m", u"f", u"my", u"kn", u"ba"},
      {6, u"f", u"m", u"ba", u"kn", u"my"},
  };
  for (const TVariantRule& rule : Rules) {
    if (rule.Kind != EventMarkup.HeroKind) continue;
    auto open = [](std::u16string_view tag) { return u"<" + std::u16string(tag) + u">"; };
    auto close = [](std::u16string_view tag) { return u"</" + std::u16string(tag) + u">"; };
    ReplaceEach(text, open(rule.KeepSex), u"");
    ReplaceEach(text, close(rule.KeepSex), u"");
    text = Event_CutVariant(open(rule.CutSex), close(rule.CutSex), text);
    ReplaceEach(text, open(rule.KeepClass), u"");
    ReplaceEach(text, close(rule.KeepClass), u"");
    text = Event_CutVariant(open(rule.CutClass1), close(rule.CutClass1), text);
    text = Event_CutVariant(open(rule.CutClass2), close(rule.CutClass2), text);
  }

  const size_t hash = text.find(u'#');
  if (hash != npos && hash + 9 <= text.size()) {
    const std::u16string written = text.substr(hash, 9);
    if (LowerWideStr(written) == u"#heroname") ReplaceEach(text, written, EventMarkup.HeroName);
  }

  int32_t n = 0;
  if (TakeNumberTag(text, u"<music=", n) && play && (n < 60 || n > 68)) {
    if (EventMarkup.PlayMusic) EventMarkup.PlayMusic(n);
    Event_Music = n;
  }
  if (TakeNumberTag(text, u"<sfx=", n) && play && EventMarkup.SoundOn) {
    // The number comes from scenario text: only entries of the list play.
    if (n < 1 || n > EventMarkup.SfxCount)
      std::fprintf(stderr, "Event text: sound %d is not in the SFX list (1..%d), ignored\n", n,
                   EventMarkup.SfxCount);
    else if (EventMarkup.PlaySfx)
      EventMarkup.PlaySfx(n);
  }
  return text;
}

bool Event_TakeImageTag(std::u16string& text, std::string& name) {
  const size_t p = text.find(u"<image=");
  if (p == npos || p + 10 > text.size()) return false;
  const size_t end = text.find(u'>', p + 7);
  if (end == npos) return false;
  const std::u16string raw = LowerWideStr(Trimmed(std::u16string_view(text).substr(p + 7, end - p - 7)));
  text.erase(p, end - p + 1);
  // The name comes from scenario text: a folder, a parent or a drive would lead out of the pictures.
  const bool safe = !raw.empty() && raw.find_first_of(u"\\/:") == npos && raw.find(u"..") == npos &&
                    std::all_of(raw.begin(), raw.end(), [](char16_t c) { return c >= 32 && c < 128; });
  name = safe ? Narrow(raw) : LowerStr(EventImageFallback);
  return true;
}

int32_t Event_ImageTrack(std::string_view name) {
  static constexpr std::pair<std::string_view, int32_t> Tracks[] = {
      {"court", 60},     {"execution", 61}, {"fire", 62},           {"forestking", 63}, {"hanged", 64},
      {"stlandary", 65}, {"swan", 66},      {"unsleepingduke", 67}, {"shipwreck", 68},
  };
  const std::string lower = LowerStr(name);
  for (auto [picture, track] : Tracks)
    if (picture == lower) return track;
  return -1;
}

std::vector<TEventTextPiece> Event_SplitAsides(std::u16string_view source) {
  std::vector<TEventTextPiece> pieces;
  std::u16string_view text = source;
  bool aside = false;
  auto add = [&](std::u16string_view piece, bool grey) {
    std::u16string trimmed = Trimmed(piece);
    if (!trimmed.empty()) pieces.push_back({std::move(trimmed), grey});
  };
  for (;;) {
    const size_t open = text.find(u"<a>");
    size_t shut = text.find(u"</a>");
    // An end tag counts only when it ends before the last character.
    if (shut != npos && shut + 4 >= text.size()) shut = npos;
    const size_t at = std::min(open, shut);
    if (at == npos) break;
    add(text.substr(0, at), aside);
    aside = at == open;
    text.remove_prefix(at + (at == open ? 3 : 4));
  }
  std::u16string last(text);
  ReplaceEach(last, u"</a>", u"");
  add(last, aside);
  return pieces;
}
