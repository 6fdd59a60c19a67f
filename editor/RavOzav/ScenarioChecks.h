#pragma once
// The checks that find what makes a scenario unplayable or untranslatable, and the language test
// of its translations. Each check gives an empty text when it finds nothing.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gamedata/Global/MapTables.h"

// The reports' headings in the text language (the main window's texts "Check..."); the defaults
// are the Russian ones.
struct TCheckTexts {
  std::string Parameters = "Ошибка в параметрах сценария";
  std::string ArmyLeaders = "Отсутсвует предводитель армий";
  std::string BuildingOwners = "Неверный индекс владельца строения";
  std::string BuildingNames = "Отсутсвует название для целевого строения";
  std::string BuildingTrade = "Ошибки настройки торговли для строений";
  std::string StartPoints = "Не заданы стартовые точки героев";
  std::string TreeVertices = "Переполнение вершин для деревьев в ячейках";
  std::array<std::string, 3> TreeParts{"к", "c", "т"};  // foliage, trunk, grass
};

// A default name, no hero kind 1, 2 or 6 offered, or one of those kinds' settings naming another.
std::string Check_Parameters(const TMapScenario& map, const std::u16string& defaultName,
                             const TCheckTexts& texts = {});
std::string Check_ArmyLeaders(const TMapScenario& map, const TCheckTexts& texts = {});
std::string Check_Buildings(const TMapScenario& map, const TCheckTexts& texts = {});
std::string Check_StartPoints(const TMapScenario& map, const TCheckTexts& texts = {});

// The vertices of one plant model's parts of a kind (0 foliage, 1 trunk, 2 grass).
using TPlantVertexCount = std::function<int64_t(int32_t treeKind, int32_t variant, int32_t part)>;
struct TTreeOverflow {
  int32_t Chunk = 0, Part = 0;
  int32_t CentreX = 0, CentreZ = 0;  // where the view goes
};
std::string Check_TreeVertices(const TMapScenario& map, const TPlantVertexCount& vertices,
                               std::vector<TTreeOverflow>* overflows = nullptr, const TCheckTexts& texts = {});

// F5: all five joined by blanks and trimmed; the save: parameters, leaders and start points.
std::string Check_Report(const TMapScenario& map, const std::u16string& defaultName,
                         const TPlantVertexCount& vertices, const TCheckTexts& texts = {});
std::string Check_BeforeSave(const TMapScenario& map, const std::u16string& defaultName,
                             const TCheckTexts& texts = {});

// The translations beside a scenario: every file named like it whose extension is neither "Zvl",
// "BAK" nor its own language's, read into a scratch copy of the map (the open map's texts stay).
struct TLanguageTest {
  std::string File;
  std::string Missing;  // empty when the file is complete
};
std::vector<TLanguageTest> Language_Test(const TMapScenario& map, const std::string& scenarioPath);
