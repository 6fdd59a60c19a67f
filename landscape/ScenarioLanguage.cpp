/*
 * Finds and reads the language text file beside a scenario and puts its lines in place of the
 * scenario's texts. Sections are picked by an item's letter and unique number, but the lines
 * inside one are told apart only by their order, so the reading code must ask for exactly the
 * lines that the item's fields call for. Missing items and differing markup tags are gathered on
 * the way into one report. The line helpers decode and encode breaks and empty texts.
 */
#include "landscape/ScenarioLanguage.h"

#include <algorithm>

#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/TextConvert.h"
#include "platform/System/CodePage.h"

namespace {

constexpr std::u16string_view kLineBreak = u"\r\n";

// A missing section gives empty lines.
std::u16string NextLine(TIniFile& ini, bool present) {
  return present ? LangText_ReadLine(ini) : std::u16string();
}

// Without a "Name" section the name and description become empty. The campaign name is a third
// line that only a campaign scenario has, and otherwise keeps its value.
void ReadNameSection(TIniFile& ini, const TMapStory& header, TMapStoryTexts& texts) {
  const bool present = ini.SelectSection("Name");
  texts.Name = NextLine(ini, present);
  texts.Description = NextLine(ini, present);
  if (header.Campaign != 0) texts.CampaignName = NextLine(ini, present);
}

std::string SectionName(char prefix, int32_t uid) {
  return std::string(1, prefix) + "#" + std::to_string(uid);
}

// Collects the missing items, grouped by category in the order reported.
class TLanguageReport {
 public:
  // Categories must arrive in rising order, as only a higher one opens a new labelled line. Armies
  // 5 and 9 and then point 2 give "Armys UID 5, 9" and, below it, "Points UID 2".
  void Add(int32_t category, std::string_view label, int32_t uid) {
    if (last_ >= category) {
      text_ += ", " + std::to_string(uid);
    } else {
      text_ += "\n" + std::string(label) + std::to_string(uid);
      last_ = category;
    }
  }
  // Kept apart from text_, because the event loop finds missing events and differing tags in turn
  // and both lists must stay unbroken.
  void AddTag(int32_t uid) {
    tags_ += tags_.empty() ? "\nEvents tag UID " + std::to_string(uid) : ", " + std::to_string(uid);
  }
  // Has to run after the last event and before Finish, which does not look at tags_. Setting last_
  // to 4 still lets the characters of category 5 start their own line.
  void FlushTags() {
    if (tags_.empty()) return;
    last_ = 4;
    text_ += tags_;
    tags_.clear();
  }
  std::string Finish(std::string_view fileName) const {
    return text_.empty() ? std::string() : "Errors in localisation file - " + ExtractName(fileName) + text_;
  }

 private:
  std::string text_;
  std::string tags_;
  int32_t last_ = 0;
};

bool Flagged(const TSelect& choice) { return choice.Quest != 0 || choice.Journal != 0; }

// The event's texts from its section; true when its tags differ from those of the scenario file.
bool ReadEventSection(TIniFile& ini, const TStoryEventStart& event, const TStoryEventRows& rows,
                      TStoryEventText& texts) {
  const size_t choices = rows.Choices.size();
  bool tagsDiffer = false;
  texts.Title = LangText_ReadLine(ini);
  std::u16string text = LangText_ReadLine(ini);
  // The tags are compared before the old text is overwritten; after the move there would be
  // nothing left to compare with.
  tagsDiffer |= LangText_Tags(texts.Text) != LangText_Tags(text);
  texts.Text = std::move(text);
  if (event.ChoiceMode == 2) {
    texts.ChoiceTexts.resize(choices);
    for (auto& choiceText : texts.ChoiceTexts) choiceText = LangText_ReadLine(ini);
  }
  // Events of these modes have no captions. Their only further line is the journal text of choice
  // 0, present when that choice is flagged.
  if (event.ChoiceMode == 0 || event.ChoiceMode > 6) {
    if (choices > 0 && Flagged(rows.Choices[0].Select)) {
      texts.JournalTexts.resize(std::max<size_t>(texts.JournalTexts.size(), 1));
      texts.JournalTexts[0] = LangText_ReadLine(ini);
    }
  } else if (event.OneCaption != 0) {
    texts.Captions.resize(std::max<size_t>(texts.Captions.size(), 1));
    std::u16string caption = LangText_ReadLine(ini);
    tagsDiffer |= LangText_Tags(texts.Captions[0]) != LangText_Tags(caption);
    texts.Captions[0] = std::move(caption);
    // With one caption for all choices there is also one journal line, and a single flagged choice
    // is enough for it to be in the file.
    const bool anyFlagged = std::any_of(rows.Choices.begin(), rows.Choices.end(),
                                        [](const TStoryChoice& choice) { return Flagged(choice.Select); });
    if (anyFlagged) {
      texts.JournalTexts.resize(std::max<size_t>(texts.JournalTexts.size(), 1));
      texts.JournalTexts[0] = LangText_ReadLine(ini);
    }
  } else {
    texts.Captions.resize(choices);
    for (auto& caption : texts.Captions) {
      std::u16string line = LangText_ReadLine(ini);
      tagsDiffer |= LangText_Tags(caption) != LangText_Tags(line);
      caption = std::move(line);
    }
    // Journal texts are indexed by choice, but the file has lines for flagged choices only. Flags
    // 1, 0, 1 take two lines, which go to entries 0 and 2, while entry 1 becomes empty.
    texts.JournalTexts.resize(choices);
    for (size_t c = 0; c < choices; ++c)
      texts.JournalTexts[c] = Flagged(rows.Choices[c].Select) ? LangText_ReadLine(ini) : std::u16string();
  }
  return tagsDiffer;
}

// The first line may hold two names parted by a slash, so it is split before the description is
// read from the next line.
void ReadItemTexts(TIniFile& ini, TTextInfo& info) {
  info.Name = Wide_ToNarrow(LangText_ReadLine(ini));
  LangText_SplitName(info);
  info.Description = Wide_ToNarrow(LangText_ReadLine(ini));
}

}  // namespace

std::string Map_FindLanguageFile(const TGameData& data, std::string_view scenarioPath, int32_t ownLanguage) {
  for (int32_t language : {int32_t{data.TextLanguage}, int32_t{data.MapTextSecondLanguage}, ownLanguage}) {
    // A language setting without a valid code is passed over, and the next one in the order of
    // preference is tried.
    if (!Language_Valid(language)) continue;
    std::string candidate = ChangeExt(scenarioPath, Language_Code(language));
    if (FileFound(candidate)) return candidate;
  }
  return std::string();
}

std::string Map_FindLanguageFile(const TMapState& state, std::string_view scenarioPath) {
  return Map_FindLanguageFile(GameData(), scenarioPath, state.ScenarioHeader.Language);
}

std::u16string LangText_ReadLine(TIniFile& ini) {
  std::u16string line = ini.NextLineW();
  // The markers with a leading blank go first. If "<br>" were replaced before " <br>", the blank
  // that the writer puts in front would stay at the end of the line.
  for (std::u16string_view marker : {u" <br>", u"<br>", u" %/", u"%/"})
    if (line.find(marker) != std::u16string::npos) line = ReplaceAllW(line, marker, kLineBreak);
  // The placeholder keeps an empty text as a line of its own, so the texts behind it do not move
  // up.
  if (line == u"-//-") line.clear();
  return line;
}

void LangText_SplitName(TTextInfo& info) {
  const size_t slash = info.Name.find('/');
  if (slash == std::string::npos) {
    info.SecondName.clear();
    return;
  }
  // The second name is cut out first, since the next statement shortens Name. "Fort / Old Keep"
  // gives "Fort" and "Old Keep".
  info.SecondName = TrimStr(std::string_view(info.Name).substr(slash + 1));
  info.Name = TrimStr(std::string_view(info.Name).substr(0, slash));
}

std::u16string LangText_Tags(std::u16string_view text) {
  if (text.empty()) return std::u16string();
  std::u16string plain(text);
  for (std::u16string_view tag : {u"<m>", u"</m>", u"<f>", u"</f>"})
    if (plain.find(tag) != std::u16string::npos) plain = ReplaceAllW(plain, tag, u"");
  std::u16string tags;
  bool copying = false;
  // Copying starts before the "<" is stored and stops after the ">", so both brackets are kept:
  // "Go <b>now</b>" gives "<b></b>". A "<" that is never closed copies the rest of the text.
  for (char16_t c : plain) {
    if (c == u'<') copying = true;
    if (copying) tags.push_back(c);
    if (c == u'>') copying = false;
  }
  return tags;
}

std::u16string LangText_EncodeLine(std::u16string_view text) {
  std::u16string line = ReplaceAllW(text, kLineBreak, u" <br>");
  if (line.empty()) line = u"-//-";
  return line;
}

void Map_ReadLanguageHeader(const TMapStory& header, TMapStoryTexts& texts, std::string_view fileName) {
  if (fileName.empty()) return;
  TIniFile ini;
  ini.Load(fileName);
  ReadNameSection(ini, header, texts);
}

// Goes through the items in the category order that TLanguageReport needs: armies, buildings,
// points, events, characters. An item without its section keeps the texts it had, apart from the
// scenario's own names and the group names, which become empty.
std::string Map_ReadLanguageFile(TMapScenario& scenario, std::string_view fileName) {
  if (fileName.empty()) return std::string();
  TIniFile ini;
  ini.Load(fileName);
  TLanguageReport report;

  ReadNameSection(ini, scenario.ScenarioHeader, scenario.ScenarioTexts);
  const int32_t groups = scenario.ScenarioHeader.GroupCount;
  if (groups > 0) {
    const bool present = ini.SelectSection("Group");
    scenario.ScenarioTexts.GroupNames.resize(static_cast<size_t>(groups) + 1);
    for (auto& name : scenario.ScenarioTexts.GroupNames) name = Wide_ToNarrow(NextLine(ini, present));
  }

  for (int32_t a = 1; a <= scenario.MapArmyCount; ++a) {
    const int32_t uid = scenario.MapArmies[a].UID;
    if (ini.SelectSection(SectionName('A', uid)))
      ReadItemTexts(ini, scenario.ArmyTexts[a]);
    else
      report.Add(1, "Armys UID ", uid);
  }
  for (int32_t b = 1; b <= scenario.MapBuildingCount; ++b) {
    const int32_t uid = scenario.MapBuildings[b].UID;
    // A missing section is reported only for a building that already has a name, and points below
    // are treated alike. Armies, events and characters are reported in either case.
    if (ini.SelectSection(SectionName('B', uid)))
      ReadItemTexts(ini, scenario.BuildingTexts[b]);
    else if (!scenario.BuildingTexts[b].Name.empty())
      report.Add(2, "Buildings UID ", uid);
  }
  for (int32_t p = 1; p <= scenario.MapPointCount; ++p) {
    const int32_t uid = scenario.MapPoints[p].UID;
    if (ini.SelectSection(SectionName('P', uid)))
      scenario.PointTexts[p] = Wide_ToNarrow(LangText_ReadLine(ini));
    else if (!scenario.PointTexts[p].empty())
      report.Add(3, "Points UID ", uid);
  }
  // Entry 0 is unused, hence one more than the count. The list only grows here, so texts already
  // read stay for the tag comparison.
  if (scenario.StoryEventTexts.size() < static_cast<size_t>(scenario.StoryEventCount) + 1)
    scenario.StoryEventTexts.resize(static_cast<size_t>(scenario.StoryEventCount) + 1);
  for (int32_t e = 1; e <= scenario.StoryEventCount; ++e) {
    const int32_t uid = scenario.StoryEvents[e].UID;
    if (!ini.SelectSection(SectionName('E', uid))) {
      report.Add(4, "Events UID ", uid);
      continue;
    }
    const bool tagsDiffer = ReadEventSection(ini, scenario.StoryEvents[e], scenario.StoryEventRows[e],
                                             scenario.StoryEventTexts[e]);
    // If reading does not end at the section's last key, its lines do not match the event's
    // choices and flags. The event is then listed like a missing one, although its texts have been
    // replaced.
    if (ini.KeyIndex() != ini.KeyCount()) report.Add(4, "Events UID ", uid);
    if (tagsDiffer) report.AddTag(uid);
  }
  report.FlushTags();
  for (int32_t k = 1; k <= scenario.NamedCharacterCount; ++k) {
    TNamedCharacter& character = scenario.NamedCharacters[k];
    const int32_t uid = character.Unit.UniqueId;
    if (!ini.SelectSection(SectionName('U', uid))) {
      report.Add(5, "NPC units UID ", uid);
      continue;
    }
    character.Name = LangText_ReadLine(ini);
    character.Description = LangText_ReadLine(ini);
    // The unit record holds a narrow copy of both texts, which has to follow the wide ones.
    character.Unit.Name.Set(Wide_ToNarrow(character.Name));
    character.Unit.Description.Set(Wide_ToNarrow(character.Description));
  }
  return report.Finish(fileName);
}

std::string Map_ReadLanguageFile(TMapState& state, std::string_view fileName, bool headerMode) {
  if (!headerMode) return Map_ReadLanguageFile(static_cast<TMapScenario&>(state), fileName);
  Map_ReadLanguageHeader(state.ScenarioListHeader, state.ScenarioListTexts, fileName);
  return std::string();
}
