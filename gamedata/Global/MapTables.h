#pragma once
// The map tables: everything a scenario holds in memory, and the terrain grids. The game keeps one
// TMapState; tests and benchmarks make their own, copy, reset and compare them. Item tables are
// 1-based with fixed capacities (slot 0 unused); the story tables grow with the event count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Tv6_System/Types.h"
#include "gamedata/Global/MapRecords.h"
#include "gamedata/Global/UnitRecord.h"

#ifdef TV_FUZZING
// A fuzz target reads a scenario into a fresh set of tables per input: the tables are kept small
// there, so an input costs a few hundred KB of them instead of 41 MB.
constexpr int32_t Map_GridSide = 65;
constexpr int32_t Map_MaxTrees = 1023;
constexpr int32_t Map_MaxBuildings = 255;
constexpr int32_t Map_MaxObjects = 255;
constexpr int32_t Map_MaxNamedCharacters = 15;
#else
constexpr int32_t Map_GridSide = 1025;  // records per grid row, whatever the map size
constexpr int32_t Map_MaxTrees = 65535;
constexpr int32_t Map_MaxBuildings = 1500;
constexpr int32_t Map_MaxObjects = 3000;
constexpr int32_t Map_MaxNamedCharacters = 255;
#endif
constexpr int32_t Map_MaxSide = Map_GridSide - 1;  // largest N: the grid holds N + 1 vertices a side
constexpr int32_t Map_MaxArmies = 250;
constexpr int32_t Map_MaxPoints = 250;

// Unique-number kinds of the header's counters.
constexpr uint8_t Map_UIDEvent = 0;
constexpr uint8_t Map_UIDBuilding = 1;
constexpr uint8_t Map_UIDArmy = 2;
constexpr uint8_t Map_UIDPoint = 3;
constexpr uint8_t Map_UIDNamedCharacter = 5;

// A fixed run of records that comes zeroed from the system: a fresh table costs nothing until its
// records are used, so a reader can afford a fresh set of tables for every file.
template <class T>
class TZeroedArray {
 public:
  explicit TZeroedArray(size_t count) : count_(count), records_(Allocate(count)) {}
  TZeroedArray(const TZeroedArray& other) : count_(other.count_), records_(Allocate(other.count_)) {
    std::memcpy(data(), other.data(), ByteSize());
  }
  TZeroedArray(TZeroedArray&& other) noexcept = default;
  TZeroedArray& operator=(const TZeroedArray& other) {
    if (this != &other) *this = TZeroedArray(other);
    return *this;
  }
  TZeroedArray& operator=(TZeroedArray&& other) noexcept = default;

  T& operator[](size_t index) { return records_[index]; }
  const T& operator[](size_t index) const { return records_[index]; }
  T* data() { return records_.get(); }
  const T* data() const { return records_.get(); }
  T* begin() { return data(); }
  T* end() { return data() + count_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + count_; }
  size_t size() const { return count_; }
  size_t ByteSize() const { return count_ * sizeof(T); }
  void Clear() { std::memset(static_cast<void*>(data()), 0, ByteSize()); }

  bool operator==(const TZeroedArray& other) const {
    return count_ == other.count_ && std::memcmp(data(), other.data(), ByteSize()) == 0;
  }

 private:
  struct TFree {
    void operator()(T* records) const { std::free(records); }
  };
  static std::unique_ptr<T[], TFree> Allocate(size_t count) {
    static_assert(std::is_trivially_copyable_v<T>);
    T* records = static_cast<T*>(std::calloc(count == 0 ? 1 : count, sizeof(T)));
    if (!records) throw std::bad_alloc();
    return std::unique_ptr<T[], TFree>(records);
  }
  size_t count_;
  std::unique_ptr<T[], TFree> records_;
};

// A 1025 x 1025 grid indexed [x][z], x selecting the row; one flat block, row stride 1025 records.
template <class T>
class TMapGrid {
 public:
  TMapGrid() : records_(Count()) {}

  T& operator()(int32_t x, int32_t z) { return records_[Index(x, z)]; }
  const T& operator()(int32_t x, int32_t z) const { return records_[Index(x, z)]; }
  T* Row(int32_t x) { return records_.data() + Index(x, 0); }
  const T* Row(int32_t x) const { return records_.data() + Index(x, 0); }
  T* Data() { return records_.data(); }
  const T* Data() const { return records_.data(); }
  static constexpr size_t Count() { return static_cast<size_t>(Map_GridSide) * Map_GridSide; }
  static constexpr size_t ByteSize() { return Count() * sizeof(T); }
  void Clear() { records_.Clear(); }

  bool operator==(const TMapGrid& other) const = default;

 private:
  static size_t Index(int32_t x, int32_t z) {
    return static_cast<size_t>(x) * Map_GridSide + static_cast<size_t>(z);
  }
  TZeroedArray<T> records_;
};

#ifndef TV_FUZZING
static_assert(TMapGrid<TMapCell>::ByteSize() == 36'771'875);
static_assert(TMapGrid<TMapVertex>::ByteSize() == 66'189'375);
#endif

// The texts and the group table that the header's reference slots name.
struct TMapStoryTexts {
  std::u16string Name;
  std::u16string Description;
  std::vector<std::vector<int32_t>> GroupTable;  // G + 1 rows of G + 1, empty when G = 0
  std::vector<std::string> GroupNames;           // G + 1 narrow names
  std::u16string CampaignName;
  std::string NextMapNames[3];
  void Clear() { *this = TMapStoryTexts(); }
  bool operator==(const TMapStoryTexts&) const = default;
};

// A named character: a whole unit record (the unit type table's entry -k for character k) with
// its wide name and description.
struct TNamedCharacter {
  TUnit Unit{};
  std::u16string Name;
  std::u16string Description;
  bool operator==(const TNamedCharacter& other) const {
    return std::memcmp(&Unit, &other.Unit, sizeof(TUnit)) == 0 && Name == other.Name &&
           Description == other.Description;
  }
};

// Everything a scenario file fills. A reader builds a fresh one and swaps it in when accepted.
struct TMapScenario {
  TMapScenario();

  TMapStory ScenarioHeader{};
  TMapStoryTexts ScenarioTexts;
  TByteArray ScenarioImage;
  int32_t ScenarioImageSize = 0;

  TMapInit MapInitRecord{};
  TMapGrid<TMapCell> MapCells;

  TZeroedArray<TMapTree> MapTrees;  // 1..MapTreeCount
  int32_t MapTreeCount = 0;
  TZeroedArray<TMapBuilding> MapBuildings;
  std::vector<TTextInfo> BuildingTexts;
  int32_t MapBuildingCount = 0;
  TZeroedArray<TMapObject> MapObjects;
  int32_t MapObjectCount = 0;
  TZeroedArray<TMapArmy> MapArmies;
  std::vector<TTextInfo> ArmyTexts;
  int32_t MapArmyCount = 0;
  TZeroedArray<TMapPoint> MapPoints;
  std::vector<std::string> PointTexts;
  int32_t MapPointCount = 0;

  // Length StoryEventCount + 1; event 0 unused.
  std::vector<TStoryEventStart> StoryEvents;
  std::vector<TStoryEventRows> StoryEventRows;   // what each event's reference slots name
  std::vector<TStoryEventText> StoryEventTexts;  // or empty
  std::vector<TStoryEventCalkData> StoryEventCalk;
  int32_t StoryEventCount = 0;

  std::vector<std::u16string> EventVariableNames;  // index 0 unused
  std::vector<int32_t> EventVariableValues;        // set by the campaign rules
  int32_t EventVariableCount = 0;

  std::vector<TMapSound> SoundMap;  // 0-based

  std::vector<TNamedCharacter> NamedCharacters;  // 1..NamedCharacterCount
  int32_t NamedCharacterCount = 0;

  // Lowest and highest cell height of the map, widened by 0.5.
  float MapLowestHeight = 0.0f;
  float MapHighestHeight = 0.0f;

  int32_t MapSide() const { return MapInitRecord.MapSide; }
  bool operator==(const TMapScenario&) const = default;
};

// The map state: the loaded scenario's tables, the computed vertex grid, the scenario-list header
// and what the reader remembers between reads.
struct TMapState : TMapScenario {
  TMapGrid<TMapVertex> MapVertices;

  // The header reader's copy for scenario lists.
  TMapStory ScenarioListHeader{};
  TMapStoryTexts ScenarioListTexts;
  int32_t ScenarioListArmyCount = 0;

  std::string ScenarioBaseName;  // lower-cased name without folder and extension
  std::string ScenarioFolder;
  bool ScenarioFileChanged = false;
  bool MapSizeChanged = false;

  // Empties every table, the vertices and the remembered names.
  void Reset();
  bool operator==(const TMapState&) const = default;
};

// The game's own map state, made on first use.
TMapState& GameMap();

// Adds 1 to the header's unique-number counter of the kind (0..5) and returns it.
int32_t Map_NextUID(TMapStory& header, uint8_t kind);
