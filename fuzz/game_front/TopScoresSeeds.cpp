// Writes the seeds of fuzz_topscores into a folder (the repository holds no binary seeds): a
// table with feats in several rows, an empty table, and a table whose rows name more feats than
// it stores.
//   topscore_seeds <folder>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/Files.h"
#include "game/Front/TopScoresFile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = NativeToEnginePath(argv[1]) + "\\";
  auto table = std::make_unique<TTopScoresTable>();
  TopScores_Clear(*table);
  bool ok = TopScores_Write(folder + "empty.dat", *table);
  (*table)[0].UserName = "Aldric";
  (*table)[0].Scenario = "The Border March";
  (*table)[0].QuestsDone = 3, (*table)[0].QuestsTotal = 4;
  (*table)[0].Feats = {1, 2, 15};
  (*table)[3].Feats = {7};
  (*table)[100].Feats = {16, -1};
  ok = ok && TopScores_Write(folder + "feats.dat", *table);
  // Row 0 says three feats, but no values are stored.
  TDatFile file;
  file.Init();
  for (int32_t i = 0; i < TopScores_RowCount; ++i) {
    auto element = TopScores_EncodeRow((*table)[size_t(i)]);
    file.WriteBlock("TopScoresMain", element.data(), TopScores_RowSize, 1);
  }
  ok = ok && file.Save(0x10, folder + "missing_feats.dat");
  file.Done();
  return ok ? 0 : 1;
}
