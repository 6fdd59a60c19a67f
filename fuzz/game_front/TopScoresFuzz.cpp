// Reads arbitrary bytes as "topscore.dat" (the rows and the earned achievements) and writes back
// what was accepted.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/ErrorText.h"
#include "game/Front/TopScoresFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto table = std::make_unique<TTopScoresTable>();
  TopScores_Clear(*table);
  TDatFile file;
  file.Init();
  file.Workers = 1;
  const bool opened = file.OpenBytes("topscore.dat", TRawBytes(data, data + size));
  if (opened && TopScores_ReadFile(file, *table))
    for (const TTopScoreRow& row : *table) {
      TTopScoreRow again;
      (void)TopScores_DecodeRow(TopScores_EncodeRow(row).data(), again);
      (void)TopScores_QuestsText(row);
    }
  // The achievements' earned table of the same container.
  std::vector<TAchievementRecord> earned;
  if (opened) (void)TopScores_ReadAchievements(file, 50, earned);
  file.Done();
  Engine_ClearErrorText();
  return 0;
}
