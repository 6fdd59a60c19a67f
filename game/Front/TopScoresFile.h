#pragma once
// "topscore.dat": the table of finished games, a named-table container of two entries. Each of
// the 101 rows is one 324-byte element of "TopScoresMain"; the feat numbers of all rows follow one
// another in "TopScoresVariable", row i owning as many as its byte 321 says. Window-free, so that
// the fuzz build takes it alone.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TDatFile;

constexpr int32_t TopScores_RowCount = 101;
constexpr int32_t TopScores_RowSize = 324;
constexpr int32_t TopScores_FeatCount = 15;  // feat values 1..15 have icons
constexpr char TopScores_FileName[] = "topscore.dat";

struct TTopScoreRow {
  int32_t Reserved0 = 0;
  std::string UserName;  // code page of the game, up to 128 bytes
  std::string Scenario;  // up to 128 bytes
  std::string Time;      // play time as text, up to 32 bytes
  int32_t Scores = 0, Experience = 0, Reserved304 = 0;
  int16_t WoundsTaken = 0, WoundsTotal = 0, Battles = 0, Reserved314 = 0;
  int16_t QuestsDone = 0, QuestsTotal = 0;
  uint8_t Difficulty = 2;  // 1..3
  std::vector<int32_t> Feats;

  bool operator==(const TTopScoreRow&) const = default;
};

using TTopScoresTable = std::array<TTopScoreRow, TopScores_RowCount>;

// The achievements board's earned list lives in the same container as a table of its own, one
// packed 13-byte element a record (place, earned byte, time in days since 30 December 1899).
struct TAchievementRecord {
  int32_t Place = 0;
  uint8_t Earned = 0;
  double Time = 0;  // days

  bool operator==(const TAchievementRecord&) const = default;
};
constexpr int32_t TopScores_AchievementRecordSize = 13;
constexpr char TopScores_AchievementsTable[] = "AchievementsEarned";
// The most bytes any table of the file holds unpacked: the rows with every feat they can name.
constexpr int64_t TopScores_MaxTableBytes = int64_t{TopScores_RowCount} * (TopScores_RowSize + 255 * 4);

// Every row cleared (difficulty 2, play time "0:00"): what a missing file is replaced by.
void TopScores_Clear(TTopScoresTable& table);
// A row's element; texts longer than their field are cut, and at most 255 feats are kept.
std::array<uint8_t, TopScores_RowSize> TopScores_EncodeRow(const TTopScoreRow& row);
// The row of an element, its feat list sized by byte 321 and left empty; false when a text's
// length byte exceeds its field.
bool TopScores_DecodeRow(const uint8_t* element, TTopScoreRow& row);
// Reads the table from an open container. The whole file is checked before the table changes: a
// refused file leaves it as it was and adds one error line naming the file.
bool TopScores_ReadFile(TDatFile& file, TTopScoresTable& table);
// Reads the file at path (engine form); false without an error line when it does not exist.
bool TopScores_Read(std::string_view path, TTopScoresTable& table);
// Writes the table packed to path through a temporary file.
bool TopScores_Write(std::string_view path, const TTopScoresTable& table);

// The earned records of an open container (none when it holds no such table). A table of another
// element size, more records than places, a place outside 1..placeCount or a time that is not a
// number refuses it: records left as they were, one error line naming the file.
bool TopScores_ReadAchievements(TDatFile& file, int32_t placeCount, std::vector<TAchievementRecord>& records);
// Puts the records into the container at path, keeping its other tables as they were stored
// (still packed; a file stored unpacked is copied table by table, each within
// TopScores_MaxTableBytes); a missing file is made with the top scores' placeholder rows first.
// An existing file that cannot be read is refused and left as it was (false).
bool TopScores_WriteAchievements(std::string_view path, const std::vector<TAchievementRecord>& records);

// The columns' texts: "a / b", p / q x 100 to the nearest integer and "%" (0% without quests).
std::u16string TopScores_WoundsText(const TTopScoreRow& row);
std::u16string TopScores_QuestsText(const TTopScoreRow& row);
