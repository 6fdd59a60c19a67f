#include "battle/BattleRules.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>

#include "engine/Tv6_System/Script.h"
#include "gamedata/Global/Config.h"
#include "platform/System/FileSystem.h"

namespace {

// Reals are kept x 10000, rounded half to even; values past int64 saturate.
int64_t ScaleReal(float value) {
  const double scaled = std::nearbyint(static_cast<double>(value) * 10000.0);
  if (std::isnan(scaled)) return 0;
  return static_cast<int64_t>(std::clamp(scaled, -9.0e18, 9.0e18));
}

TBattleRules ReadDefaultRules(TScript& script) {
  TBattleRules rules;
  // Without the section every key is missing: the script would otherwise answer from whichever
  // section it stands in.
  const TScript empty = TScript::FromBuffer("", true);
  if (!script.SelectSection("DefaultRules")) script = empty;
  rules.UseRetreat = script.ReadBool("UseRetreat", 1);
  rules.FriendlyFear = script.ReadBool("FriendlyFear", 1);
  rules.BattleEndTurn = script.ReadInteger("BattleEndTurn", 1, 25);
  rules.MinDamage = script.ReadInteger("MinDamage", 1, 5);
  rules.MinManaCost = script.ReadInteger("MinManaCost", 1, 5);
  constexpr float ExpCorrectionDefaults[6] = {1, 4, 1, 3, 1, 3};
  for (int32_t i = 0; i < 6; ++i)
    rules.ExpCorrection[size_t(i)] =
        ScaleReal(script.ReadFloat("ExpCorrection", i + 1, ExpCorrectionDefaults[i]));
  rules.BadWound = -ScaleReal(script.ReadFloat("BadWound", 1, 0.25f));
  return rules;
}

// What tells a rewritten file from the one read: its path, size, write time and inode.
struct TFileStamp {
  std::string Path;
  int64_t Size = 0;
  int64_t WriteSeconds = 0;
  int64_t WriteNanoseconds = 0;
  uint64_t Inode = 0;
  bool operator==(const TFileStamp&) const = default;
};

std::optional<TFileStamp> StampOf(const std::string& path) {
  struct stat info {};
  if (::stat(Platform_NativePath(path).c_str(), &info) != 0) return std::nullopt;
  return TFileStamp{path, int64_t(info.st_size), int64_t(info.st_mtim.tv_sec), int64_t(info.st_mtim.tv_nsec),
                    uint64_t(info.st_ino)};
}

// File systems keep write times in coarse ticks, so a file rewritten within one tick of the last
// read can keep its stamp: a file written in the last two seconds is not trusted to the cache.
bool StampIsSettled(const TFileStamp& stamp) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const int64_t age = int64_t(now.tv_sec) - stamp.WriteSeconds;
  return age >= 2;
}

struct TRulesCache {
  std::mutex Lock;
  std::optional<TFileStamp> Stamp;
  TBattleRules Rules;
};

TRulesCache& Cache() {
  static TRulesCache cache;
  return cache;
}

}  // namespace

void Load_BattleAIOptions(TBattleRules& rules, const TGameData& data) {
  const std::string path = Config_GetPath(data, "Options_AI.ini", CONFIG_FIND);
  if (path.empty()) return;
  const std::optional<TFileStamp> stamp = StampOf(path);
  TRulesCache& cache = Cache();
  std::lock_guard<std::mutex> guard(cache.Lock);
  if (!stamp || !cache.Stamp || !(*cache.Stamp == *stamp)) {
    TScript script(path, true);
    cache.Rules = ReadDefaultRules(script);
    // A file without a stamp, or one written just now, is read again next time.
    cache.Stamp = stamp && StampIsSettled(*stamp) ? stamp : std::nullopt;
  }
  rules = cache.Rules;
}

void Load_BattleAIOptions(TBattleRules& rules) { Load_BattleAIOptions(rules, GameData()); }

void BattleAIOptions_ClearCache() {
  TRulesCache& cache = Cache();
  std::lock_guard<std::mutex> guard(cache.Lock);
  cache.Stamp.reset();
}
