#pragma once
// The scenario writer: the scenario file (a named-table container of the map tables, the story
// rows and every text, narrow and wide) and, before it, the scenario's language text file. Both
// are written to a temporary file and renamed over the target. The editor's scenario document
// calls these; its progress bar is an optional callback.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/Global/MapTables.h"

struct TScenarioWriteContext {
  // The scenario changed since it was last saved: the save counter grows by one.
  bool Modified = true;
  // The save time, a packed local date and time; the clock's when unset.
  std::function<int64_t()> Now;
  // The editor's progress bar: restarted with a maximum, stepped once per 10 KB piece written.
  std::function<void(int32_t maximum)> ProgressStart;
  std::function<void()> ProgressStep;
};

// Writes the scenario under fileName with the extension "Zvl" and its language text file under
// fileName with the extension of the scenario's own language. Sets the header's format version,
// size code, save time and save counter. False, with an error line, when the container could not
// be written or the map side does not fit the grid; a language file that cannot be written is
// skipped silently.
bool Map_WriteScenario(TMapScenario& map, std::string_view fileName,
                       const TScenarioWriteContext& context = {});

// The journal of a save of the scenario at path, which replaces its .Zvl and its language file as
// one set (platform/System/FileSet.h): ".saving_<name>.commit" beside them, dots of the name as
// "_". Readers recover the set first.
std::string Map_SaveJournal(std::string_view path);

// The lines of the language text file, in file order.
std::vector<std::u16string> Map_LanguageLines(const TMapScenario& map);
// Writes them as UTF-8 without a byte-order mark, every line ended by CR LF.
bool Map_WriteLanguageFile(const TMapScenario& map, std::string_view fileName);

// The size code of a map side: 512 -> 0, 640 -> 1, 768 -> 2, 1024 -> 3, 1280 -> 4, else -1.
int32_t Map_SizeCodeOfSide(int32_t side);
