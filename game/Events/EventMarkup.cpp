#include "game/Events/EventMarkup.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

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
// Built anew rather than replaced in place: a long text with many occurrences stays linear.
void ReplaceEach(std::u16string& text, std::u16string_view search, std::u16string_view replacement) {
  if (search.empty()) return;
  size_t at = text.find(search);
  if (at == npos) return;
  std::u16string out;
  out.reserve(text.size());
  size_t from = 0;
  for (; at != npos; at = text.find(search, from)) {
    out.append(text, from, at - from);
    out.append(replacement);
    from = at + search.size();
  }
  out.append(text, from);
  text = std::move(out);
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

// The unit types by lower-cased TagName, each name taking the first type of the search from the
// last unit type down through the named characters. Made once per text on its first speaker name:
// a text of many speakers does not search every unit type per paragraph.
class TSpeakerTags {
 public:
  explicit TSpeakerTags(const TRulesTables& rules) : rules_(rules) {}
  // 0 when no unit type has the name.
  int32_t Find(const std::u16string& lowerName) {
    if (!made_) Make();
    const auto found = types_.find(lowerName);
    return found == types_.end() ? 0 : found->second;
  }

 private:
  void Make() {
    made_ = true;
    const int32_t last = std::clamp(std::max(rules_.UnitCount, rules_.UnitCountLoaded), 0, MaxUnitTypes);
    for (int32_t t = last; t >= -MaxUnitTypes; --t) {
      const TUnit& unit = rules_.UnitTypeTable[t];
      if (unit.TagName.Length == 0) continue;
      types_.emplace(LowerWideStr(Narrow_ToWide(unit.TagName.Get())), t);
    }
  }
  const TRulesTables& rules_;
  bool made_ = false;
  std::unordered_map<std::u16string, int32_t> types_;
};

void SetSpeaker(TEventParagraph& paragraph, std::u16string_view name, const TEventSpeakerSource& source,
                TSpeakerTags& tags) {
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
    paragraph.Speaker = tags.Find(lower);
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
  TSpeakerTags tags(source.Rules);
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
    SetSpeaker(paragraph, std::u16string_view(text).substr(k + 3, nameEnd - (k + 3)), source, tags);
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
                                std::u16string_view text) {
  if (startTag.empty()) return std::u16string(text);
  // The text as it stands is kept + text[rest..]: kept holds neither tag, though one may start in
  // its last characters where a cut joined two pieces. Each search goes on from rest, never from
  // the start, so a long text with many passages is cut in one pass.
  std::u16string kept;
  size_t rest = 0;
  auto first = [&](std::u16string_view tag) -> size_t {
    if (tag.empty()) return npos;
    for (size_t at = kept.size() - std::min(kept.size(), tag.size() - 1); at < kept.size(); ++at) {
      const size_t head = kept.size() - at;
      if (std::u16string_view(kept).substr(at) == tag.substr(0, head) &&
          text.substr(rest).starts_with(tag.substr(head)))
        return at;
    }
    const size_t found = text.find(tag, rest);
    return found == npos ? npos : kept.size() + (found - rest);
  };
  for (size_t a = first(startTag); a != npos; a = first(startTag)) {
    const size_t length = kept.size() + (text.size() - rest);
    size_t e = first(endTag);
    if (e == npos) e = length;
    const size_t from = std::min(a, e);
    // At least the start tag goes, so the loop always ends.
    const size_t to = std::min(std::max(std::max(a, e) + endTag.size(), a + startTag.size()), length);
    const size_t keptBefore = kept.size();
    if (from <= keptBefore)
      kept.resize(from);
    else
      kept.append(text, rest, from - keptBefore);
    rest += to - keptBefore;
  }
  kept.append(text, rest);
  return kept;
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
  size_t base = 0;  // start of the text not yet split
  bool aside = false;
  auto add = [&](std::u16string_view piece, bool grey) {
    std::u16string trimmed = Trimmed(piece);
    if (!trimmed.empty()) pieces.push_back({std::move(trimmed), grey});
  };
  // The next tags found are kept until passed, so the text is searched once, not once per piece.
  size_t nextOpen = source.find(u"<a>"), nextShut = source.find(u"</a>");
  for (;;) {
    if (nextOpen != npos && nextOpen < base) nextOpen = source.find(u"<a>", base);
    if (nextShut != npos && nextShut < base) nextShut = source.find(u"</a>", base);
    // An end tag counts only when it ends before the last character.
    const size_t shut = nextShut != npos && nextShut + 4 >= source.size() ? npos : nextShut;
    const size_t at = std::min(nextOpen, shut);
    if (at == npos) break;
    add(source.substr(base, at - base), aside);
    aside = at == nextOpen;
    base = at + (aside ? 3 : 4);
  }
  const std::u16string_view text = source.substr(base);
  std::u16string last(text);
  ReplaceEach(last, u"</a>", u"");
  add(last, aside);
  return pieces;
}
