/*
 * Turns a loaded scenario into two files: a language text file of its texts, and a binary
 * container of its tables. Map_WriteScenario checks the table counts, writes the language file,
 * stamps the header, then lets TScenarioWriter put blocks into a TDatFile that is saved last.
 * Blocks of one name may repeat, so block order and the counts inside the rows are what tie them
 * to their owners. EventTexts decides the text order for both outputs, which keeps the two in
 * step. Map tables are numbered from 1, with slot 0 passed over.
 */
#include "landscape/ScenarioWriter.h"

#include <chrono>
#include <ctime>
#include <utility>

#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/DateTime.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/TextConvert.h"
#include "gamedata/Global/Language.h"
#include "gamedata/Global/RulesNames.h"
#include "landscape/ScenarioBlocks.h"
#include "landscape/ScenarioLanguage.h"
#include "platform/System/CodePage.h"
#include "platform/System/FileSystem.h"

namespace {

// The milliseconds come from the same clock reading as the seconds, so the two cannot straddle a
// second. They need no time zone step, as zone offsets do not change the part below a second.
int64_t LocalNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return PackDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                      local.tm_sec, static_cast<int32_t>(millis));
}

// One text block and its wide twin, gathered whole: each entry is one element of its whole length.
class TTextBlock {
 public:
  // Callers add the texts in file order and then call WriteTo once. Each text goes into both
  // buffers, so the narrow and wide blocks hold the same number of texts in the same order.
  explicit TTextBlock(std::string_view name) : name_(name) {}
  void Add(std::u16string_view text) { AddBoth(Wide_ToNarrow(text), text); }
  void AddNarrow(std::string_view text) { AddBoth(text, Narrow_ToWide(text)); }
  bool WriteTo(TDatFile& file) const {
    return file.WriteBlock(name_, narrow_.data(), static_cast<int32_t>(narrow_.size()), 1) &&
           file.WriteBlock(name_ + std::string(kWideSuffix), wide_.data(), static_cast<int32_t>(wide_.size()),
                           1);
  }

 private:
  // A narrow text ends with a zero byte; a wide one has no terminator but starts with its length
  // in bytes, four bytes long. "Ab" takes 3 narrow bytes and 4 + 4 = 8 wide ones. An empty text
  // still adds one zero byte and a zero length, so the texts after it keep their positions.
  void AddBoth(std::string_view narrow, std::u16string_view wide) {
    narrow_.insert(narrow_.end(), narrow.begin(), narrow.end());
    narrow_.push_back(0);
    const int32_t bytes = static_cast<int32_t>(wide.size() * 2);
    const auto* length = reinterpret_cast<const uint8_t*>(&bytes);
    wide_.insert(wide_.end(), length, length + 4);
    const auto* units = reinterpret_cast<const uint8_t*>(wide.data());
    wide_.insert(wide_.end(), units, units + bytes);
  }
  std::string name_;
  std::vector<uint8_t> narrow_;
  std::vector<uint8_t> wide_;
};

// A choice has a journal text of its own when it names a quest or a journal action; both fields
// zero means no text is stored for it.
bool Flagged(const TSelect& choice) { return choice.Quest != 0 || choice.Journal != 0; }

// The texts of one event in the order the readers take them.
std::vector<std::u16string> EventTexts(const TStoryEventStart& event, const TStoryEventRows& rows,
                                       const TStoryEventText& texts) {
  // A text list shorter than the choices yields empty strings instead of being cut off, because a
  // dropped entry would shift the texts that follow.
  auto at = [](const std::vector<std::u16string>& list, size_t i) {
    return i < list.size() ? list[i] : std::u16string();
  };
  const auto& choices = rows.Choices;
  std::vector<std::u16string> out{texts.Title, texts.Text};
  // In mode 2 the choice texts come directly after title and text, ahead of the captions added
  // further down.
  if (event.ChoiceMode == 2)
    for (size_t c = 0; c < choices.size(); ++c) out.push_back(at(texts.ChoiceTexts, c));
  // These modes have no captions, and only the first choice can bring a journal text.
  if (event.ChoiceMode == 0 || event.ChoiceMode > 6) {
    if (!choices.empty() && Flagged(choices[0].Select)) out.push_back(at(texts.JournalTexts, 0));
  } else if (event.OneCaption != 0) {
    // One caption serves all choices here, and one journal text at most: the first flagged choice
    // adds it and ends the loop.
    out.push_back(at(texts.Captions, 0));
    for (const TStoryChoice& choice : choices) {
      if (Flagged(choice.Select)) {
        out.push_back(at(texts.JournalTexts, 0));
        break;
      }
    }
  } else {
    // All captions come first, then the journal texts of the flagged choices only. With mode 1,
    // three choices and just the second flagged, the result is title, text, three captions and
    // JournalTexts[1], six strings in all.
    for (size_t c = 0; c < choices.size(); ++c) out.push_back(at(texts.Captions, c));
    for (size_t c = 0; c < choices.size(); ++c)
      if (Flagged(choices[c].Select)) out.push_back(at(texts.JournalTexts, c));
  }
  return out;
}

// The fallback is static because a reference is returned; a local object would be gone by the time
// the caller reads it.
const TStoryEventText& EventTextsOf(const TMapScenario& map, int32_t e) {
  static const TStoryEventText empty;
  return static_cast<size_t>(e) < map.StoryEventTexts.size() ? map.StoryEventTexts[e] : empty;
}

// Item numbers 1..n in ascending order of their unique numbers: a selection sort that keeps the
// first of equal numbers in front, as the format's first writer did.
std::vector<int32_t> ByUniqueNumber(int32_t count, const std::function<int32_t(int32_t)>& uidOf) {
  // Swapping can carry an item past others with the same number: numbers 2, 2, 1 give the order 3,
  // 2, 1. A stable sort would give 3, 1, 2 and so a different line order in the language file.
  std::vector<std::pair<int32_t, int32_t>> items;
  for (int32_t i = 1; i <= count; ++i) items.emplace_back(i, uidOf(i));
  for (size_t d = 0; d + 1 < items.size(); ++d) {
    size_t smallest = d;
    for (size_t j = d + 1; j < items.size(); ++j)
      if (items[j].second < items[smallest].second) smallest = j;
    std::swap(items[d], items[smallest]);
  }
  std::vector<int32_t> order;
  for (const auto& item : items) order.push_back(item.first);
  return order;
}

// Builds a section heading: prefix 'A' and number 12 give "[A#12]".
std::u16string Section(char prefix, int32_t uid) {
  return u"[" + Narrow_ToWide(std::string(1, prefix) + "#" + std::to_string(uid)) + u"]";
}

// "Name / Second name" and the description, for armies and buildings with a name.
void AddItemLines(std::vector<std::u16string>& lines, char prefix, int32_t uid, const TTextInfo& info) {
  // An item without a name gets no section at all, even when it has a second name or a
  // description.
  if (info.Name.empty()) return;
  lines.push_back(Section(prefix, uid));
  std::u16string name = Narrow_ToWide(info.Name);
  if (!info.SecondName.empty()) name += u" / " + Narrow_ToWide(info.SecondName);
  lines.push_back(LangText_EncodeLine(name));
  // An empty description leaves its line out, so a section has one or two lines after the heading.
  if (!info.Description.empty()) lines.push_back(LangText_EncodeLine(Narrow_ToWide(info.Description)));
}

// Puts the blocks of one map into one open container; it owns neither and both must outlive it.
// Each step returns false at the first block that fails, which ends the whole write. Counts that
// have to match their rows are corrected in copies, not in the map.
class TScenarioWriter {
 public:
  TScenarioWriter(TMapScenario& map, TDatFile& file) : map_(map), file_(file) {}
  bool Write();

 private:
  // size is the size of one element, not of the whole data; count is the number of elements. Data
  // kept as a single piece passes its full length and a count of 1.
  bool Table(std::string_view block, const void* data, size_t size, int32_t count) {
    return file_.WriteBlock(block, data, static_cast<int32_t>(size), count);
  }
  bool WriteStory();
  bool WriteNamedCharacters();
  bool WriteTexts();

  TMapScenario& map_;
  TDatFile& file_;
};

// Goes level by level, not event by event: first all event rows, then the requirements of each
// event, then the choices of each event, then the results of each choice. RequireCount,
// ChoiceCount and ResultCount are the link between the levels.
bool TScenarioWriter::WriteStory() {
  const int32_t count = map_.StoryEventCount;
  // One element more than needed, so events keep their numbers 1..count; the write below starts at
  // the second element. It also keeps data() + 1 valid when there are no events.
  std::vector<TStoryEventStart> events(static_cast<size_t>(count) + 1, TStoryEventStart{});
  for (int32_t e = 1; e <= count; ++e) {
    events[e] = map_.StoryEvents[e];
    // The counts travel with the rows they count.
    events[e].RequireCount = static_cast<int32_t>(map_.StoryEventRows[e].Requires.size());
    events[e].ChoiceCount = static_cast<int32_t>(map_.StoryEventRows[e].Choices.size());
  }
  // The event block is written even with a count of zero; only the blocks below it are left out
  // then.
  if (!Table(kBlockEvent, events.data() + 1, sizeof(TStoryEventStart), count)) return false;
  if (count == 0) return true;
  for (int32_t e = 1; e <= count; ++e) {
    const auto& rows = map_.StoryEventRows[e].Requires;
    // An event without requirements still gets its block, with zero elements, so the n-th block of
    // this name belongs to event n. The choice blocks follow the same rule.
    if (!Table(kBlockRequire, rows.data(), sizeof(TStoryRequire), static_cast<int32_t>(rows.size())))
      return false;
  }
  for (int32_t e = 1; e <= count; ++e) {
    std::vector<TSelect> selects;
    for (const TStoryChoice& choice : map_.StoryEventRows[e].Choices) {
      selects.push_back(choice.Select);
      // The stored count is taken from the result rows themselves, so it agrees with the result
      // blocks even if the one in the map is out of date.
      selects.back().ResultCount = static_cast<int32_t>(choice.Results.size());
    }
    if (!Table(kBlockSelect, selects.data(), sizeof(TSelect), static_cast<int32_t>(selects.size())))
      return false;
  }
  // Unlike the two levels above, an empty list writes no block here. A ResultCount of 0 in the
  // choice row is what shows the gap, so the result blocks can only be matched by walking the
  // choices in the same order.
  for (int32_t e = 1; e <= count; ++e)
    for (const TStoryChoice& choice : map_.StoryEventRows[e].Choices)
      if (!choice.Results.empty() && !Table(kBlockResult, choice.Results.data(), sizeof(TStoryResult),
                                            static_cast<int32_t>(choice.Results.size())))
        return false;
  return true;
}

// All unit records come first, one block each, followed by one line of bonus names for each
// character in the same order.
bool TScenarioWriter::WriteNamedCharacters() {
  if (map_.NamedCharacterCount <= 0) return true;
  for (int32_t k = 1; k <= map_.NamedCharacterCount; ++k)
    if (!Table(kBlockNpc, &map_.NamedCharacters[k].Unit, kStoredUnitBytes, 1)) return false;
  for (int32_t k = 1; k <= map_.NamedCharacterCount; ++k) {
    const TUnit& unit = map_.NamedCharacters[k].Unit;
    std::string line;
    // The line runs through Bonus and then BonusAdd, always 2 * UnitBonusBytes names; the comma
    // goes before each name but the first.
    for (int i = 0; i < 2 * UnitBonusBytes; ++i) {
      const uint8_t bonus = i < UnitBonusBytes ? unit.Bonus[i] : unit.BonusAdd[i - UnitBonusBytes];
      if (i > 0) line += ",";
      // A bonus number outside the name table is written as name 0 rather than read past its end.
      line += BonusTypeNames[bonus < BonusTypeCount ? bonus : 0];
    }
    if (!file_.WriteStr(kBlockNpcBonus, line)) return false;
  }
  return true;
}

bool TScenarioWriter::WriteTexts() {
  const TMapStory& header = map_.ScenarioHeader;
  const TMapStoryTexts& texts = map_.ScenarioTexts;
  TTextBlock names(kBlockNames);
  names.Add(texts.Name);
  names.Add(texts.Description);
  // Groups are numbered from 0 to GroupCount inclusive, so a count of 3 stores four names. Missing
  // ones are stored empty.
  if (header.GroupCount > 0)
    for (int32_t g = 0; g <= header.GroupCount; ++g)
      names.AddNarrow(static_cast<size_t>(g) < texts.GroupNames.size() ? texts.GroupNames[g] : std::string());
  if (header.Campaign != 0) {
    names.Add(texts.CampaignName);
    // Only slots with an event store a name: NextMapEvents of 5, 0, 7 write names 0 and 2. The
    // header holds the three numbers, which tell the slots of the names that follow.
    for (int k = 0; k < 3; ++k)
      if (header.NextMapEvents[k] > 0) names.AddNarrow(texts.NextMapNames[k]);
  }
  if (!names.WriteTo(file_)) return false;

  // Each item takes exactly three texts, empty ones included, so item i starts at text 3 * (i -
  // 1). With no items the block is left out.
  auto infoBlock = [&](std::string_view name, const std::vector<TTextInfo>& infos, int32_t count) {
    if (count <= 0) return true;
    TTextBlock block(name);
    for (int32_t i = 1; i <= count; ++i) {
      block.AddNarrow(infos[i].Name);
      block.AddNarrow(infos[i].SecondName);
      block.AddNarrow(infos[i].Description);
    }
    return block.WriteTo(file_);
  };
  if (!infoBlock(kBlockArmyText, map_.ArmyTexts, map_.MapArmyCount)) return false;
  if (!infoBlock(kBlockBuildingText, map_.BuildingTexts, map_.MapBuildingCount)) return false;
  if (map_.MapPointCount > 0) {
    TTextBlock points(kBlockPointText);
    for (int32_t p = 1; p <= map_.MapPointCount; ++p) points.AddNarrow(map_.PointTexts[p]);
    if (!points.WriteTo(file_)) return false;
  }
  if (map_.StoryEventCount > 0) {
    TTextBlock events(kBlockEventText);
    for (int32_t e = 1; e <= map_.StoryEventCount; ++e)
      for (const std::u16string& text :
           EventTexts(map_.StoryEvents[e], map_.StoryEventRows[e], EventTextsOf(map_, e)))
        events.Add(text);
    if (!events.WriteTo(file_)) return false;
  }
  if (map_.NamedCharacterCount > 0) {
    TTextBlock characters(kBlockNpcText);
    for (int32_t k = 1; k <= map_.NamedCharacterCount; ++k) {
      characters.Add(map_.NamedCharacters[k].Name);
      characters.Add(map_.NamedCharacters[k].Description);
    }
    if (!characters.WriteTo(file_)) return false;
  }
  return true;
}

// The header block goes first, so its fields must be final before this is called. Story rows,
// variable names and sounds follow the map tables, and the text blocks come last.
bool TScenarioWriter::Write() {
  TMapStory& header = map_.ScenarioHeader;
  const int32_t n = map_.MapSide();
  if (!Table(kBlockStory, &header, sizeof(TMapStory), 1)) return false;
  // The image is left out when its buffer holds fewer bytes than the stated size, which avoids
  // reading past its end.
  if (map_.ScenarioImageSize > 0 &&
      map_.ScenarioImage.size() >= static_cast<size_t>(map_.ScenarioImageSize) &&
      !Table(kBlockStoryImage, map_.ScenarioImage.data(), static_cast<size_t>(map_.ScenarioImageSize), 1))
    return false;
  // The relations form a square table of GroupCount + 1 rows, each written as one element: 3
  // groups give four blocks of 16 bytes. Rows or cells the map does not have are written as 0.
  if (header.GroupCount > 0) {
    const size_t side = static_cast<size_t>(header.GroupCount) + 1;
    for (size_t g = 0; g < side; ++g) {
      std::vector<int32_t> row(side, 0);
      if (g < map_.ScenarioTexts.GroupTable.size())
        for (size_t i = 0; i < side && i < map_.ScenarioTexts.GroupTable[g].size(); ++i)
          row[i] = map_.ScenarioTexts.GroupTable[g][i];
      if (!Table(kBlockGroup, row.data(), side * 4, 1)) return false;
    }
  }
  if (!Table(kBlockInit, &map_.MapInitRecord, sizeof(TMapInit), 1)) return false;
  // Only at the full side are the used cells taken as one run of (n + 1) * (n + 1). On a smaller
  // map the used part of a row is its first n + 1 cells, so each row becomes its own block.
  if (n >= Map_MaxSide) {
    if (!Table(kBlockLandscape, map_.MapCells.Data(), sizeof(TMapCell), (n + 1) * (n + 1))) return false;
  } else {
    for (int32_t x = 0; x <= n; ++x)
      if (!Table(kBlockLandscape, map_.MapCells.Row(x), sizeof(TMapCell), n + 1)) return false;
  }
  if (!Table(kBlockTree, &map_.MapTrees[1], sizeof(TMapTree), map_.MapTreeCount) ||
      !Table(kBlockBuilding, &map_.MapBuildings[1], sizeof(TMapBuilding), map_.MapBuildingCount) ||
      !Table(kBlockObject, &map_.MapObjects[1], sizeof(TMapObject), map_.MapObjectCount) ||
      !Table(kBlockArmy, &map_.MapArmies[1], sizeof(TMapArmy), map_.MapArmyCount) ||
      !Table(kBlockPoint, &map_.MapPoints[1], sizeof(TMapPoint), map_.MapPointCount) || !WriteStory())
    return false;
  // Slot 0 is no variable and is skipped. The names are joined into one element, each ended by a
  // zero byte.
  if (map_.EventVariableNames.size() > 1) {
    std::vector<uint8_t> names;
    for (size_t v = 1; v < map_.EventVariableNames.size(); ++v) {
      const std::string name = Wide_ToNarrow(map_.EventVariableNames[v]);
      names.insert(names.end(), name.begin(), name.end());
      names.push_back(0);
    }
    if (!Table(kBlockEventVar, names.data(), names.size(), 1)) return false;
  }
  if (!map_.SoundMap.empty() && !Table(kBlockSounds, map_.SoundMap.data(), sizeof(TMapSound),
                                       static_cast<int32_t>(map_.SoundMap.size())))
    return false;
  return WriteNamedCharacters() && WriteTexts();
}

// What the tables hold must fit their capacities before anything is read from them.
std::string CheckTables(const TMapScenario& map) {
  // The limits protect the writer's unchecked indexing, so this has to run before any table is
  // touched. The text returned is empty when all is well, otherwise the reason for the error line.
  const int32_t n = map.MapSide();
  if (n < 0 || n > Map_MaxSide) return "MAP SIDE " + std::to_string(n) + " DOES NOT FIT THE GRID";
  struct TLimit {
    const char* Name;
    int32_t Count;
    int32_t Capacity;
  };
  // The story tables have no fixed capacity, so the shorter of the two sets it, less slot 0. Sizes
  // 11 and 9 allow 8 events; if either is empty the limit is -1 and even a count of 0 is refused.
  const int32_t events =
      static_cast<int32_t>(std::min(map.StoryEvents.size(), map.StoryEventRows.size())) - 1;
  for (const TLimit& limit :
       {TLimit{"TREES", map.MapTreeCount, Map_MaxTrees},
        TLimit{"BUILDINGS", map.MapBuildingCount, Map_MaxBuildings},
        TLimit{"OBJECTS", map.MapObjectCount, Map_MaxObjects},
        TLimit{"ARMIES", map.MapArmyCount, Map_MaxArmies}, TLimit{"POINTS", map.MapPointCount, Map_MaxPoints},
        TLimit{"STORY EVENTS", map.StoryEventCount, events},
        TLimit{"NAMED CHARACTERS", map.NamedCharacterCount, Map_MaxNamedCharacters}})
    if (limit.Count < 0 || limit.Count > limit.Capacity)
      return std::to_string(limit.Count) + " " + limit.Name + " DO NOT FIT THEIR TABLE";
  return std::string();
}

}  // namespace

int32_t Map_SizeCodeOfSide(int32_t side) {
  switch (side) {
    case 512:
      return 0;
    case 640:
      return 1;
    case 768:
      return 2;
    case 1024:
      return 3;
    case 1280:
      return 4;
    default:
      return -1;
  }
}

std::vector<std::u16string> Map_LanguageLines(const TMapScenario& map) {
  const TMapStory& header = map.ScenarioHeader;
  const TMapStoryTexts& texts = map.ScenarioTexts;
  // Name and description lines are present even when empty; the campaign name and the groups
  // depend on the header.
  std::vector<std::u16string> lines{u"[UIDmode]", u"[Name]", LangText_EncodeLine(texts.Name),
                                    LangText_EncodeLine(texts.Description)};
  if (header.Campaign != 0) lines.push_back(LangText_EncodeLine(texts.CampaignName));
  if (header.GroupCount > 0) {
    lines.push_back(u"[Group]");
    for (int32_t g = 0; g <= header.GroupCount; ++g)
      lines.push_back(LangText_EncodeLine(Narrow_ToWide(
          static_cast<size_t>(g) < texts.GroupNames.size() ? texts.GroupNames[g] : std::string())));
  }
  // Sections are ordered by unique number, not by table position, so moving items within a table
  // does not reorder the file as long as their numbers differ.
  for (int32_t a : ByUniqueNumber(map.MapArmyCount, [&](int32_t i) { return map.MapArmies[i].UID; }))
    AddItemLines(lines, 'A', map.MapArmies[a].UID, map.ArmyTexts[a]);
  for (int32_t b : ByUniqueNumber(map.MapBuildingCount, [&](int32_t i) { return map.MapBuildings[i].UID; }))
    AddItemLines(lines, 'B', map.MapBuildings[b].UID, map.BuildingTexts[b]);
  for (int32_t p : ByUniqueNumber(map.MapPointCount, [&](int32_t i) { return map.MapPoints[i].UID; })) {
    if (map.PointTexts[p].empty()) continue;
    lines.push_back(Section('P', map.MapPoints[p].UID));
    lines.push_back(LangText_EncodeLine(Narrow_ToWide(map.PointTexts[p])));
  }
  for (int32_t e : ByUniqueNumber(map.StoryEventCount, [&](int32_t i) { return map.StoryEvents[i].UID; })) {
    // An event gets its section even when its texts are empty, with one line for each text, since
    // the position of a line is what tells the texts apart.
    lines.push_back(Section('E', map.StoryEvents[e].UID));
    for (const std::u16string& text :
         EventTexts(map.StoryEvents[e], map.StoryEventRows[e], EventTextsOf(map, e)))
      lines.push_back(LangText_EncodeLine(text));
  }
  for (int32_t k : ByUniqueNumber(map.NamedCharacterCount,
                                  [&](int32_t i) { return map.NamedCharacters[i].Unit.UniqueId; })) {
    const TNamedCharacter& character = map.NamedCharacters[k];
    lines.push_back(Section('U', character.Unit.UniqueId));
    lines.push_back(LangText_EncodeLine(character.Name));
    // The length in the unit record decides whether the line is there, not the text itself.
    if (character.Unit.Description.Length > 0) lines.push_back(LangText_EncodeLine(character.Description));
  }
  return lines;
}

bool Map_WriteLanguageFile(const TMapScenario& map, std::string_view fileName) {
  std::string bytes;
  for (const std::u16string& line : Map_LanguageLines(map)) {
    bytes += Wide_ToUtf8(line);
    bytes += "\r\n";
  }
  return Platform_WriteFileAtomic(fileName, bytes.data(), bytes.size());
}

std::string Map_SaveJournal(std::string_view path) {
  // For "maps/My.Map.Zvl" the directory part is "maps/" and the stem "My.Map.Zvl". The last dot
  // and what follows go, the remaining dot becomes "_", and the result is
  // "maps/.saving_My_Map.commit". Without a slash the directory part is empty.
  const size_t slash = path.find_last_of("/\\");
  const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  std::string stem(path.substr(start));
  if (const size_t dot = stem.rfind('.'); dot != std::string::npos) stem.resize(dot);
  for (char& c : stem)
    if (c == '.') c = '_';
  return std::string(path.substr(0, start)) + ".saving_" + stem + ".commit";
}

bool Map_WriteScenario(TMapScenario& map, std::string_view fileName, const TScenarioWriteContext& context) {
  // Runs before the language file is written, so a refused map leaves the files on disk and the
  // header as they were.
  if (const std::string bad = CheckTables(map); !bad.empty()) {
    Engine_AppendError("Map_WriteScenario", fileName, bad);
    return false;
  }
  TMapStory& header = map.ScenarioHeader;
  const std::string languageFile = ChangeExt(fileName, Language_Code(header.Language));
  const std::string scenarioFile = ChangeExt(fileName, "Zvl");
  // A language file that cannot be written leaves the older one; the scenario is still saved.
  if (Language_Valid(header.Language)) Map_WriteLanguageFile(map, languageFile);
  if (context.ProgressStart) context.ProgressStart(1);

  TDatFile file;
  file.Init();
  const int32_t code = Map_SizeCodeOfSide(map.MapSide());
  // A side without a code of its own keeps the size code already in the init record; the header
  // then takes its copy from there, so the two agree.
  if (code >= 0) map.MapInitRecord.SizeCode = code;
  header.SizeCode = static_cast<uint8_t>(map.MapInitRecord.SizeCode);
  // The header is stamped before the writer runs, because it is the first block handed over.
  header.FormatVersion = 4;
  if (context.Modified) ++header.SaveCounter;
  header.SaveTime = context.Now ? context.Now() : LocalNow();

  TScenarioWriter writer(map, file);
  bool written = writer.Write();
  if (written) {
    file.ChunkSize = 10;
    if (context.ProgressStep) file.OnProgress = context.ProgressStep;
    // Summed in 64 bits, since size times count over all blocks may pass the 32-bit range. The
    // bar's maximum is the number of whole 10 KB pieces: 1,048,576 bytes give 102.
    int64_t total = 0;
    for (int32_t i = 0; i < file.EntryCount(); ++i)
      total += int64_t{file.Entry(i).ElementSize} * file.Entry(i).ElementCount;
    if (context.ProgressStart) context.ProgressStart(static_cast<int32_t>(total / 10240));
    if (context.ProgressStep) context.ProgressStep();
    written = file.Save(0x30, scenarioFile);
    if (context.ProgressStep) context.ProgressStep();
  }
  // Runs after success and failure alike, to pair with Init above.
  file.Done();
  if (!written)
    Engine_AppendError("Map_WriteScenario", scenarioFile, "THE SCENARIO FILE COULD NOT BE WRITTEN");
  return written;
}
