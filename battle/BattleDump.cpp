/*
 * Turns a battle's two armies into a fixed-size byte image and writes it to a ".Bgd" file.
 * BattleDump_Image leaves the leading BattleDumpMapsSize bytes zero and puts side 1 and then side
 * 2 behind them. Save_BattleDump checks the folder before building that image, and closes the file
 * only after a successful write.
 */
#include <cstring>

#include "battle/Simulate.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/ZipFile.h"
#include "platform/System/FileSystem.h"

// The two armies must end exactly at the image's end, so a changed TBattleArmy size stops the
// build here.
static_assert(BattleDumpMapsSize + 2 * int32_t(sizeof(TBattleArmy)) == BattleDumpSize);

std::vector<uint8_t> BattleDump_Image(const TBattleArmy& side1, const TBattleArmy& side2,
                                      const TSiegeInfo& siege) {
  std::vector<uint8_t> image(BattleDumpSize, 0);
  // Working on copies keeps the siege values out of the caller's armies.
  TBattleArmy sides[2] = {side1, side2};
  for (TBattleArmy& side : sides)
    if (siege.Attacker != SiegeInfo_NoAssault && side.ArmyId == siege.Attacker) {
      side.SiegeValue = siege.SiegeValue;
      side.SiegeVolley = siege.Volley;
      side.SiegeLevel = siege.SiegeLevel;
    }
  std::memcpy(image.data() + BattleDumpMapsSize, &sides[0], sizeof(TBattleArmy));
  std::memcpy(image.data() + BattleDumpMapsSize + sizeof(TBattleArmy), &sides[1], sizeof(TBattleArmy));
  return image;
}

bool Save_BattleDump(const TBattleArmy& side1, const TBattleArmy& side2, const TSiegeInfo& siege,
                     const std::string& folder, const std::string& name, bool error) {
  // No separator is added, so folder must bring its own.
  const std::string path = folder + (error ? "Error! " : "") + name + ".Bgd";
  if (folder.empty() || !Platform_DirExists(folder)) {
    Engine_AppendError("Save_BattleDump", path, "NO SAVES FOLDER");
    return false;
  }
  const std::vector<uint8_t> image = BattleDump_Image(side1, side2, siege);
  TZipFile file;
  file.Init();
  file.OpenBytes(path, {}, BattleDumpSize);
  if (!file.Write(image.data(), BattleDumpSize, 0)) {
    file.Done();
    Engine_AppendError("Save_BattleDump", path, "DUMP NOT WRITTEN");
    return false;
  }
  // The file writer reports a failed write itself.
  return file.Close(0x10, path);
}
