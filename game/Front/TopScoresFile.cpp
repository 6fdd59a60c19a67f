/*
 * Converts the score table and the achievement records between memory and the tables of a packed
 * data file. Each score row becomes one fixed-size element of the main table; its feats, which
 * vary in number, go to a second table as one run of 4-byte values in row order, with only their
 * count kept in the row. Both readers check sizes and counts before decoding and replace the
 * caller's data only once everything has passed. Updating the achievements rebuilds the whole
 * file, carrying the other tables over.
 */
#include "game/Front/TopScoresFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "platform/System/CodePage.h"

namespace {

constexpr char kMain[] = "TopScoresMain";
constexpr char kVariable[] = "TopScoresVariable";
constexpr uint8_t kPackedSave = 48;

// The short-string fields: offset and the most characters they hold.
struct TField {
  int32_t Offset, Capacity;
};
// Offset is that of the length byte and the characters follow it, so a field takes Capacity + 1
// bytes: the user name fills 4..132, the scenario 133..261 and the time 262..294.
constexpr TField kUserName{4, 128}, kScenario{133, 128}, kTime{262, 32};
constexpr int32_t kFeatCountOffset = 321;

template <typename T>
void Put(uint8_t* element, int32_t offset, T value) {
  // The value's type sets how many bytes are written, so widening a row field would overwrite its
  // neighbour in the file. Copying bytes also allows unaligned offsets, such as the double at 5 in
  // an achievement record.
  std::memcpy(element + offset, &value, sizeof(T));  // the game runs little-endian only
}
template <typename T>
T Get(const uint8_t* element, int32_t offset) {
  T value;
  std::memcpy(&value, element + offset, sizeof(T));
  return value;
}

// Text beyond the field's capacity is cut off, counted in bytes.
void PutText(uint8_t* element, TField field, const std::string& text) {
  const size_t length = std::min(text.size(), size_t(field.Capacity));
  element[field.Offset] = uint8_t(length);
  std::memcpy(element + field.Offset + 1, text.data(), length);
}
// A length above the capacity is refused, because reading it would run into the following fields;
// the text is then left as it was.
bool GetText(const uint8_t* element, TField field, std::string& text) {
  const uint8_t length = element[field.Offset];
  if (length > field.Capacity) return false;
  text.assign(reinterpret_cast<const char*>(element + field.Offset + 1), length);
  return true;
}

// Returns false in every case, so a reader can report the reason and leave in one statement.
bool Refuse(TDatFile& file, std::string_view reason) {
  Engine_AppendError("TopScores_Read", file.FileName, reason);
  return false;
}

}  // namespace

void TopScores_Clear(TTopScoresTable& table) {
  for (TTopScoreRow& row : table) {
    row = TTopScoreRow{};
    row.Time = "0:00";
  }
}

// The element starts zeroed, so unused text space and the bytes no field covers are written as
// zeros. Of the feats only the count is stored here; TopScores_Write adds their values to the
// other table.
std::array<uint8_t, TopScores_RowSize> TopScores_EncodeRow(const TTopScoreRow& row) {
  std::array<uint8_t, TopScores_RowSize> element{};
  uint8_t* e = element.data();
  Put(e, 0, row.Reserved0);
  PutText(e, kUserName, row.UserName);
  PutText(e, kScenario, row.Scenario);
  PutText(e, kTime, row.Time);
  Put(e, 296, row.Scores);
  Put(e, 300, row.Experience);
  Put(e, 304, row.Reserved304);
  Put(e, 308, row.WoundsTaken);
  Put(e, 310, row.WoundsTotal);
  Put(e, 312, row.Battles);
  Put(e, 314, row.Reserved314);
  Put(e, 316, row.QuestsDone);
  Put(e, 318, row.QuestsTotal);
  e[320] = row.Difficulty;
  e[kFeatCountOffset] = uint8_t(std::min<size_t>(row.Feats.size(), 255));
  return element;
}

// On failure the row may already hold some of the texts, so callers should decode into a row they
// can throw away.
bool TopScores_DecodeRow(const uint8_t* e, TTopScoreRow& row) {
  if (!GetText(e, kUserName, row.UserName) || !GetText(e, kScenario, row.Scenario) ||
      !GetText(e, kTime, row.Time))
    return false;
  row.Reserved0 = Get<int32_t>(e, 0);
  row.Scores = Get<int32_t>(e, 296);
  row.Experience = Get<int32_t>(e, 300);
  row.Reserved304 = Get<int32_t>(e, 304);
  row.WoundsTaken = Get<int16_t>(e, 308);
  row.WoundsTotal = Get<int16_t>(e, 310);
  row.Battles = Get<int16_t>(e, 312);
  row.Reserved314 = Get<int16_t>(e, 314);
  row.QuestsDone = Get<int16_t>(e, 316);
  row.QuestsTotal = Get<int16_t>(e, 318);
  row.Difficulty = e[320];
  // Only makes room: TopScores_ReadFile puts the values in after all rows are decoded and the
  // total is known.
  row.Feats.assign(e[kFeatCountOffset], 0);
  return true;
}

bool TopScores_ReadFile(TDatFile& file, TTopScoresTable& table) {
  std::vector<uint8_t> rows, feats;
  if (!file.FindEntry(kMain)) return Refuse(file, "no table \"TopScoresMain\"");
  const TDatFileEntry& main = *file.CurrentEntry();
  // Checked before the entry is read, so a wrong size or count is refused without unpacking its
  // data.
  if (main.ElementSize != TopScores_RowSize || main.ElementCount != TopScores_RowCount)
    return Refuse(file, "\"TopScoresMain\" does not hold 101 rows of 324 bytes");
  if (!file.ReadEntry(file.Current, rows) || rows.size() != size_t(TopScores_RowSize) * TopScores_RowCount)
    return Refuse(file, "\"TopScoresMain\" is damaged");

  // Rows are decoded into a separate table, so a refusal halfway leaves the caller's table
  // unchanged.
  auto fresh = std::make_unique<TTopScoresTable>();
  size_t featTotal = 0;
  for (int32_t i = 0; i < TopScores_RowCount; ++i) {
    TTopScoreRow& row = (*fresh)[size_t(i)];
    if (!TopScores_DecodeRow(rows.data() + size_t(i) * TopScores_RowSize, row))
      return Refuse(file, "row " + std::to_string(i) + " has a text longer than its field");
    featTotal += row.Feats.size();
  }
  if (file.FindEntry(kVariable)) {
    const TDatFileEntry& variable = *file.CurrentEntry();
    if (variable.ElementCount > 0 && variable.ElementSize != 4)
      return Refuse(file, "\"TopScoresVariable\" does not hold 4-byte values");
    // The run of feats has no row markers, so its length must match the sum of the rows' counts
    // exactly. A negative count turns into a huge size_t here and fails as well.
    if (size_t(variable.ElementCount) != featTotal)
      return Refuse(file, "\"TopScoresVariable\" holds " + std::to_string(variable.ElementCount) +
                              " feats where the rows name " + std::to_string(featTotal));
    if (featTotal > 0 && (!file.ReadEntry(file.Current, feats) || feats.size() != featTotal * 4))
      return Refuse(file, "\"TopScoresVariable\" is damaged");
  } else if (featTotal > 0) {
    return Refuse(file, "no table \"TopScoresVariable\" for the rows' feats");
  }
  size_t at = 0;
  // Rows with 2, 0 and 3 feats take values 0..1, none and 2..4 of the run, which are bytes 0..7
  // and 8..19.
  for (TTopScoreRow& row : *fresh)
    for (int32_t& feat : row.Feats) feat = Get<int32_t>(feats.data(), int32_t(4 * at++));
  table = std::move(*fresh);
  return true;
}

bool TopScores_Read(std::string_view path, TTopScoresTable& table) {
  TDatFile file;
  file.Init();
  const bool read = file.Open(path) && TopScores_ReadFile(file, table);
  // Runs whether or not the reading succeeded, which is why the result is held in a variable
  // first.
  file.Done();
  return read;
}

bool TopScores_Write(std::string_view path, const TTopScoresTable& table) {
  TDatFile file;
  file.Init();
  file.AddEntry(kMain);
  // Added even when no row has feats, so the file names both tables.
  file.AddEntry(kVariable);
  bool written = true;
  for (const TTopScoreRow& row : table) {
    const auto element = TopScores_EncodeRow(row);
    written = written && file.WriteBlock(kMain, element.data(), TopScores_RowSize, 1);
    // Taken from the encoded byte and not from the list's size, so that both tables agree: of 300
    // feats, 255 are counted and 255 written.
    const int32_t feats = element[kFeatCountOffset];
    if (feats > 0) written = written && file.WriteBlock(kVariable, row.Feats.data(), 4, feats);
  }
  written = written && file.Save(kPackedSave, path);
  file.Done();
  return written;
}

// A file without the table is no error and leaves the records as they were, while an empty table
// clears them. On a refusal the records are also unchanged.
bool TopScores_ReadAchievements(TDatFile& file, int32_t placeCount,
                                std::vector<TAchievementRecord>& records) {
  if (!file.FindEntry(TopScores_AchievementsTable)) return true;
  const TDatFileEntry& entry = *file.CurrentEntry();
  if (entry.ElementCount == 0) {
    records.clear();
    return true;
  }
  if (entry.ElementSize != TopScores_AchievementRecordSize)
    return Refuse(file, "\"AchievementsEarned\" does not hold 13-byte records");
  if (entry.ElementCount < 0 || entry.ElementCount > placeCount)
    return Refuse(file, "\"AchievementsEarned\" holds more records than there are places");
  std::vector<uint8_t> bytes;
  if (!file.ReadEntry(file.Current, bytes) ||
      bytes.size() != size_t(entry.ElementCount) * TopScores_AchievementRecordSize)
    return Refuse(file, "\"AchievementsEarned\" is damaged");
  std::vector<TAchievementRecord> read(size_t(entry.ElementCount));
  for (size_t i = 0; i < read.size(); ++i) {
    const uint8_t* e = bytes.data() + i * TopScores_AchievementRecordSize;
    TAchievementRecord& record = read[i];
    record.Place = Get<int32_t>(e, 0);
    record.Earned = e[4];
    // The record is packed without padding: 4 bytes of place, 1 of earned and 8 of time make the
    // 13.
    record.Time = Get<double>(e, 5);
    if (record.Place < 1 || record.Place > placeCount || !std::isfinite(record.Time))
      return Refuse(file, "\"AchievementsEarned\" record " + std::to_string(i) + " is out of range");
  }
  records = std::move(read);
  return true;
}

// Builds the new file in memory beside the opened old one and saves it under the same path. The
// given records replace the stored ones as a whole; they are not merged.
bool TopScores_WriteAchievements(std::string_view path, const std::vector<TAchievementRecord>& records) {
  // A missing file starts as the top scores would make it, so that their window can read it.
  if (!FileFound(path)) {
    auto table = std::make_unique<TTopScoresTable>();
    TopScores_Clear(*table);
    if (!TopScores_Write(path, *table)) return false;
  }
  TDatFile in, out;
  in.Init();
  out.Init();
  bool written = in.Open(path);
  // Every other table goes over as it was stored, still packed: a few packed bytes may stand
  // for any amount of data. Only a file packed otherwise is unpacked, within the bounds.
  const bool asStored = written && in.Header.Level != 0;
  out.ChunkSize = in.Header.ChunkSizeKB;
  std::vector<uint8_t> bytes;
  for (int32_t i = 0; written && i < in.EntryCount(); ++i) {
    const TDatFileEntry& entry = in.Entry(i);
    const std::string name(entry.Name, entry.NameLength);
    // The old achievements are left out here, and the new table is added after the loop.
    if (name == TopScores_AchievementsTable) continue;
    if (asStored) {
      written = out.CopyStoredEntry(in, i);
      continue;
    }
    // Multiplied in 64 bits: 70000 elements of 70000 bytes would overflow 32 bits and could slip
    // under the limit.
    const int64_t size = int64_t{entry.ElementSize} * entry.ElementCount;
    if (entry.ElementSize < 0 || entry.ElementCount < 0 || size > TopScores_MaxTableBytes) {
      Engine_AppendError("TopScores_WriteAchievements", path,
                         "table \"" + name + "\" is larger than its rows can hold");
      written = false;
      break;
    }
    out.AddEntry(name);
    written = in.ReadEntry(i, bytes) && bytes.size() == size_t(size);
    if (written && !bytes.empty())
      written = out.WriteBlock(name, bytes.data(), entry.ElementSize, entry.ElementCount);
  }
  // The source is closed before the save, which writes to the same path.
  in.Done();
  if (written) {
    // With no records the table is still added, so a later read finds it empty and clears its
    // list.
    out.AddEntry(TopScores_AchievementsTable);
    for (const TAchievementRecord& record : records) {
      uint8_t e[TopScores_AchievementRecordSize];
      Put(e, 0, record.Place);
      e[4] = record.Earned;
      Put(e, 5, record.Time);
      written = written && out.WriteBlock(TopScores_AchievementsTable, e, TopScores_AchievementRecordSize, 1);
    }
    // Reached with a true flag only if every table was carried over and every record added;
    // otherwise nothing is saved and the existing file stays.
    written = written && out.Save(kPackedSave, path);
  }
  out.Done();
  return written;
}

std::u16string TopScores_WoundsText(const TTopScoreRow& row) {
  return Narrow_ToWide(std::to_string(row.WoundsTaken) + " / " + std::to_string(row.WoundsTotal));
}

std::u16string TopScores_QuestsText(const TTopScoreRow& row) {
  // A game without quests would divide by zero: it shows none done.
  const double share = row.QuestsTotal > 0 ? double(row.QuestsDone) / row.QuestsTotal * 100.0 : 0.0;
  // Rounded to a whole percent: 2 of 3 quests give 66.67 and show as "67%".
  return Narrow_ToWide(std::to_string(std::lrint(share)) + "%");
}
