// Opens arbitrary bytes as a saved game's container and reads the campaign tables from it; a table
// that is accepted is written back and read again, which must give the same tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "campaign/CampaignState.h"
#include "campaign/SavedTables.h"
#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/ErrorText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDatFile file;
  file.Init();
  file.Workers = 1;
  auto state = std::make_unique<TCampaignState>();
  std::vector<int32_t> variables;
  if (file.OpenBytes("fuzz.sav", TRawBytes(data, data + size)) && SavedTables_Read(file, *state, variables)) {
    state->StoryEventStates = state->SavedEventStates;
    TDatFile again;
    again.Init();
    if (!SavedTables_Write(again, *state, variables)) std::abort();
    auto reread = std::make_unique<TCampaignState>();
    std::vector<int32_t> rereadVariables;
    if (!SavedTables_Read(again, *reread, rereadVariables)) std::abort();
    if (!(reread->ArmyTable == state->ArmyTable) || !(reread->ArmyUnitsTable == state->ArmyUnitsTable) ||
        reread->ArmyItemsTable != state->ArmyItemsTable || rereadVariables != variables)
      std::abort();
    again.Done();
  }
  file.Done();
  Engine_ClearErrorText();
  return 0;
}
