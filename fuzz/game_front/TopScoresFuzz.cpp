// Reads arbitrary bytes as "topscore.dat" and writes back what was accepted.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/ErrorText.h"
#include "game/Front/TopScoresFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto table = std::make_unique<TTopScoresTable>();
  TopScores_Clear(*table);
  TDatFile file;
  file.Init();
  file.Workers = 1;
  if (file.OpenBytes("topscore.dat", TRawBytes(data, data + size)) && TopScores_ReadFile(file, *table))
    for (const TTopScoreRow& row : *table) {
      TTopScoreRow again;
      (void)TopScores_DecodeRow(TopScores_EncodeRow(row).data(), again);
      (void)TopScores_QuestsText(row);
    }
  file.Done();
  Engine_ClearErrorText();
  return 0;
}
