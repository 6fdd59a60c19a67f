// The "Music" folder the build made holds every sound the game's screens ask for by name, and its
// "Sounds.ini" reads as the game's loader reads it: every piece decodes to its length, every
// hit a battle can produce finds its sound, and the fall sounds are found by the loader's rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <map>
#include <set>

#include "engine/Tv6_Sound/WaveFile.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/IniFile.h"
#include "gamedata/Global/RulesNames.h"
#include "tests/soundmaker/SoundMakerTestSupport.h"
#include "tools/SoundMaker/Music.h"
#include "tools/SoundMaker/SoundMaker.h"

namespace soundmaker_test {
namespace {

std::string Lower(std::string text) {
  // The lambda takes unsigned char because tolower is undefined for negative values, which a plain
  // char above 127 may become.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// A WAV the engine's reader takes, mono 16-bit 22,050 Hz, short and not silent.
void ExpectGoodWav(const fs::path& path, float maxSeconds) {
  // Names the file in each failure below. A failed ASSERT leaves only this function, so the
  // calling test goes on to its next sound.
  SCOPED_TRACE(path.string());
  const std::vector<uint8_t> bytes = ReadBytes(path);
  ASSERT_FALSE(bytes.empty()) << "missing";
  TWaveInfo info;
  std::string reason;
  ASSERT_TRUE(Sound_ReadWAVHeader(bytes.data(), bytes.size(), info, reason)) << reason;
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.rate, 22050);
  EXPECT_EQ(info.bits, 16);
  EXPECT_GT(info.dataSize, 0u);
  // Two bytes a sample hold only for the mono 16-bit layout checked above: 44,100 bytes are 22,050
  // samples, or one second.
  EXPECT_LE(info.dataSize / 2.0 / info.rate, maxSeconds);
  int32_t peak = 0;
  // Joins low and high byte, then goes through int16_t to get the sign back: 0x18, 0xFC make
  // 0xFC18, which is -1000 and counts as 1000. Widening before abs lets -32768 become 32768. The
  // test on i + 1 keeps an odd last byte from being paired with one outside the data.
  for (size_t i = info.dataOffset; i + 1 < info.dataOffset + info.dataSize; i += 2)
    peak = std::max(peak, std::abs(int32_t(int16_t(bytes[i] | (bytes[i + 1] << 8)))));
  EXPECT_GT(peak, 3000) << "nearly silent";
}

TEST(SoundMakerOutput, EverySoundTheScreensNameExists) {
  const fs::path music = MusicFolder();
  // Interface sounds, in the loader's order.
  const char* ui[] = {"btn_click",       "btn_click_fail",     "btn_point",        "castle_lost",
                      "gold_earn",       "gold_pay",           "inv_bottle",       "inv_buy",
                      "inv_char_kick",   "inv_item_drag",      "inv_item_drop",    "inv_item_equip",
                      "inv_item_remove", "inv_sell",           "map_point_battle", "point",
                      "window_m_appear", "window_m_disappear", "window_p_appear",  "window_p_collapse",
                      "window_p_expand"};
  // Holds whole file contents, so two names with the same bytes shrink the set and fail the count
  // below.
  std::set<std::vector<uint8_t>> distinct;
  for (const char* name : ui) {
    const fs::path path = music / "UI" / (std::string(name) + ".wav");
    ExpectGoodWav(path, 3.0f);
    distinct.insert(ReadBytes(path));
  }
  EXPECT_EQ(distinct.size(), std::size(ui));

  // Ambient loops: whole seconds of seamless sound.
  for (const char* name :
       {"plain_day_loop.ogg", "plain_night_loop.ogg", "lake_day_loop.ogg", "forest_day_loop.ogg",
        "forest_night_loop.ogg", "swamp_day_loop.ogg", "swamp_night_loop.ogg", "harbor_soundscape.ogg",
        "harbor_night_soundscape.ogg", "market_soundscape1.ogg", "market_night_soundscape.ogg"}) {
    TOggInfo info;
    const std::vector<float> samples = DecodeOgg(music / name, info);
    EXPECT_EQ(info.channels, 1) << name;
    // The length must be exact, 264,600 samples, as a loop a little longer or shorter would not be
    // whole seconds.
    EXPECT_EQ(samples.size(), 12u * 22050) << name;
  }
  ExpectGoodWav(music / "town_loop.wav", 8.0f);
  ExpectGoodWav(music / "wind_loop.wav", 8.0f);

  // The start-up pieces.
  for (const char* name : {"01 The Thorn Vale.ogg", "28 The Raven.ogg"}) {
    TOggInfo info;
    EXPECT_GE(DecodeOgg(music / name, info).size(), 20u * 22050) << name;
  }

  // Footsteps and foley of the armour kinds.
  for (const char* p : {"footstep_soft_", "footstep_metal_"})
    for (const char* s : {"grass1", "grass2", "stone1", "stone2"})
      ExpectGoodWav(music / "SFX" / "steps" / (std::string(p) + s + ".wav"), 1.0f);
  for (const char* f : {"shirt_", "leather_", "chainmail_", "breastplate_"})
    for (const char* s : {"foley1", "foley2", "foley3"})
      ExpectGoodWav(music / "SFX" / "steps" / (std::string(f) + s + ".wav"), 1.0f);

  // A death and a hurt voice, each with its variant, for every voice tag of the units.
  snd::TSoundMakerInput input;
  std::string reason;
  // The tags and effects come from the game's own rules files, so a new voice tag or visual effect
  // there makes this test ask for its sounds.
  ASSERT_TRUE(snd::SoundMaker_ReadInput(std::string(TV_SOURCE_DIR) + "/data", input, reason)) << reason;
  const std::vector<std::string>& tags = input.voiceTags;
  EXPECT_GE(tags.size(), 5u);
  // Four files a tag: "Male" needs death_Male, death_Male_var, hurt_Male and hurt_Male_var.
  for (const std::string& tag : tags)
    for (const char* kind : {"death_", "hurt_"})
      for (const char* variant : {"", "_var"})
        ExpectGoodWav(music / "Voices" / (kind + tag + variant + ".wav"), 2.5f);

  // A sound for every spell's visual effect.
  EXPECT_GE(input.effectNames.size(), 20u);
  for (const std::string& effect : input.effectNames)
    ExpectGoodWav(music / "VFX" / ("m_" + effect + ".wav"), 4.0f);
}

// The engine's INI reader over the made Sounds.ini.
class SoundsIni : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test reads from an unloaded
    // file.
    ASSERT_TRUE(ini_.Load(NativeToEnginePath((MusicFolder() / "Sounds.ini").string())));
  }
  // Gives value n of a key, counted from 1, without leading spaces and one pair of quotes. The
  // spaces must go first, or the opening quote would not be at the front. Spaces inside the quotes
  // stay, and the size check keeps a lone quote from being taken as both ends.
  std::string Item(const std::string& key, int32_t n) {
    std::string item = ini_.ReadString(key, n);
    while (!item.empty() && item.front() == ' ') item.erase(0, 1);
    if (item.size() >= 2 && item.front() == '"' && item.back() == '"') item = item.substr(1, item.size() - 2);
    return item;
  }
  // Remembers the section chosen by SelectSection, so each test selects its own before calling
  // Item. Google Test builds a new fixture for each test, and the choice does not carry over.
  TIniFile ini_;
};

TEST_F(SoundsIni, EveryMusicEntryNamesAKnownKindAndDecodesToItsLength) {
  ASSERT_TRUE(ini_.SelectSection("Music"));
  const std::vector<std::string> kinds(snd::kMusicKindWords.begin(), snd::kMusicKindWords.end());
  const std::vector<std::string> buildings(snd::kBuildingWords.begin(), snd::kBuildingWords.end());
  // Keyed by position in kMusicKindWords. A kind without entries reads as 0 in the check after the
  // loop and fails there.
  std::map<int32_t, int32_t> perKind;
  std::set<std::pair<int32_t, std::string>> buildingEntries;  // (type, time word)
  std::set<std::string> mapTimes;
  for (int32_t n = 0; n < 100; ++n) {
    // Room for two digits and the terminator, enough because n stays below 100.
    char key[3];
    std::snprintf(key, sizeof key, "%02d", n);
    // Numbers may have gaps; an unused one is passed over.
    if (ini_.ValueCount(key) == 0) continue;
    SCOPED_TRACE(key);
    const std::string file = Item(key, 1);
    const auto kind = std::find(kinds.begin(), kinds.end(), Lower(Item(key, 2)));
    // Has to stop the test, since kind is dereferenced from here on. The same goes for type below.
    ASSERT_NE(kind, kinds.end());
    ++perKind[int32_t(kind - kinds.begin())];
    // Most kinds carry their time word third. A building has its type there and the time moves to
    // fourth place, so time is read again in that case.
    std::string time = Item(key, 3);
    if (*kind == "building") {
      const auto type = std::find(buildings.begin(), buildings.end(), Lower(Item(key, 3)));
      ASSERT_NE(type, buildings.end());
      time = Item(key, 4);
      buildingEntries.insert({int32_t(type - buildings.begin()), time});
    }
    if (*kind == "map") mapTimes.insert(time);
    if (n >= 60 && n <= 68) {
      EXPECT_EQ(*kind, "event");  // the pictures' own tracks
    }
    TOggInfo info;
    const std::vector<float> samples = DecodeOgg(MusicFolder() / file, info);
    ASSERT_FALSE(samples.empty()) << file;
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.rate, 22050);
    EXPECT_EQ(int64_t(samples.size()), info.samples);
    // Between 20 and 40 seconds, or 441,000 to 882,000 samples.
    EXPECT_GE(samples.size(), 20u * 22050);
    EXPECT_LE(samples.size(), 40u * 22050);
  }
  for (int32_t kind = 0; kind < 8; ++kind) EXPECT_GT(perKind[kind], 0) << snd::kMusicKindWords[kind];
  // Equality of the sets works both ways: each time must occur, and no map entry may carry another
  // word, not even "any".
  EXPECT_EQ(mapTimes, (std::set<std::string>{"day", "night"}));
  // The building window asks for church, tavern, the ruined village and the forge at any time,
  // for the others by day and by night.
  for (int32_t type = 0; type < 13; ++type) {
    // These are positions in kBuildingWords, so adding or moving a word there shifts them and the
    // loop's bound of 13 has to follow.
    const bool always = type == 1 || type == 5 || type == 8 || type == 10;
    for (const char* time :
         always ? std::vector<const char*>{"any"} : std::vector<const char*>{"day", "night"})
      EXPECT_TRUE(buildingEntries.count({type, time})) << snd::kBuildingWords[type] << " " << time;
  }
}

// One "SFX" entry as the loader reads it.
struct THitEntry {
  std::string file;
  bool battle = false;
  // One bit for each bonus type number; the size covers the numbers 1 to 203 that are looked up
  // below.
  std::bitset<208> attacker;
  // Bit a stands for armour a, so armour 3 is the value 8.
  uint8_t receiver = 0;
  uint8_t flags = 0;  // 1 ghost, 2 shield, 4 distance
};

TEST_F(SoundsIni, EveryHitOfABattleFindsTheSoundMeantForIt) {
  ASSERT_TRUE(ini_.SelectSection("SFX"));
  // Filled in rising number order, which choose depends on: it takes the first entry that fits.
  std::vector<THitEntry> table;
  for (int32_t n = 0; n < 1000; ++n) {
    char key[8];
    // Three digits and an underscore, so entry 7 is spread over "007_Info", "007_Attacker" and
    // "007_Receiver".
    std::snprintf(key, sizeof key, "%03d_", n);
    const std::string base = key;
    if (ini_.ValueCount(base + "Info") == 0) continue;
    SCOPED_TRACE(base);
    THitEntry e;
    e.file = Item(base + "Info", 1);
    const std::string kind = Item(base + "Info", 2);
    ASSERT_TRUE(kind == "gui" || kind == "battle");
    e.battle = kind == "battle";
    // The fallback of -1 makes a missing third value fail.
    EXPECT_GE(ini_.ReadInteger(base + "Info", 3, -1), 0);
    ExpectGoodWav(MusicFolder() / "SFX" / e.file, 8.0f);
    for (int32_t i = 1; i <= ini_.ValueCount(base + "Attacker"); ++i) {
      const std::string word = Lower(Item(base + "Attacker", i));
      bool known = word == "distance";
      // "distance" sets a flag and no weapon bit, so an entry for shots must name its weapons as
      // well.
      if (known) e.flags |= 4;
      // Runs on after a match, so bonus types that share a name all get their bit.
      for (int32_t b = 1; b < 204; ++b)
        if (Lower(std::string(BonusTypeNames[b])) == word) e.attacker.set(b), known = true;
      EXPECT_TRUE(known) << word;  // a misspelt ability would silently never match
    }
    for (int32_t i = 1; i <= ini_.ValueCount(base + "Receiver"); ++i) {
      const std::string word = Lower(Item(base + "Receiver", i));
      // Like "distance", these two words only set flags. An entry that names no armour has an
      // empty receiver mask and can never be chosen.
      bool known = word == "shield" || word == "ghost";
      if (word == "shield") e.flags |= 2;
      if (word == "ghost") e.flags |= 1;
      for (int32_t a = 0; a < 6; ++a)
        if (Lower(std::string(ArmorNames[a])) == word) e.receiver |= uint8_t(1 << a), known = true;
      EXPECT_TRUE(known) << word;
    }
    table.push_back(e);
  }
  // The battle screen's choice: the first battle entry that fits.
  auto choose = [&](TBonusType weapon, int32_t armour, bool ghost, bool shield, bool bowShot) -> std::string {
    for (const THitEntry& e : table) {
      // Weapon and armour must both be named by the entry; "gui" entries are left out of the
      // choice.
      if (!e.battle || !e.attacker.test(size_t(weapon)) || !(e.receiver & (1 << armour))) continue;
      // The flags work in opposite directions. A ghost entry is refused to living targets, but a
      // plain entry also fits a ghost, so the ghost entry must come earlier to be heard.
      if ((e.flags & 1) && !ghost) continue;
      // Here the blow makes the demand: a shielded one needs an entry with the shield flag, while
      // such an entry may also serve an unshielded blow. The bow shot below follows the same
      // pattern. A sword on a shielded ghost in armour 4 is therefore expected to give
      // hit_shield.wav.
      if (shield && !(e.flags & 2)) continue;
      if (bowShot && !(e.flags & 4)) continue;
      return e.file;
    }
    // An empty name means that nothing fits; the sweep over all weapons at the end looks for it.
    return "";
  };
  using B = TBonusType;
  // Each case gives one blow and the file it must pick. They cover order as well as matching,
  // since a wrong entry placed earlier would win. The arbalet case leaves bowShot false and so is
  // found by weapon and armour alone.
  struct TCase {
    B weapon;
    int32_t armour;
    bool ghost, shield, bowShot;
    const char* file;
  } const cases[] = {
      {B::bSword, 0, false, false, false, "hit_blade_flesh.wav"},
      {B::bSword, 5, false, false, false, "hit_blade_plate.wav"},
      {B::bAxe, 3, false, false, false, "hit_blade_mail.wav"},
      {B::bMace, 4, false, false, false, "hit_blunt_mail.wav"},
      {B::bHammer, 5, false, false, false, "hit_blunt_plate.wav"},
      {B::bSpear, 1, false, false, false, "hit_pierce_flesh.wav"},
      {B::bClaws, 5, false, false, false, "hit_claw.wav"},
      {B::bHand, 1, false, false, false, "hit_punch.wav"},
      {B::bWand3, 2, false, false, false, "hit_magic.wav"},
      {B::bSword, 3, true, false, false, "hit_ghost.wav"},
      {B::bAxe, 2, false, true, false, "hit_shield.wav"},
      {B::bSword, 4, true, true, false, "hit_shield.wav"},
      {B::bBow, 1, false, false, true, "hit_arrow_flesh.wav"},
      {B::bBow, 0, true, false, true, "hit_arrow_flesh.wav"},
      {B::bBow, 5, false, true, true, "hit_arrow_shield.wav"},
      {B::bArbalet, 3, false, false, false, "hit_arrow_mail.wav"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(choose(c.weapon, c.armour, c.ghost, c.shield, c.bowShot), c.file)
        << BonusTypeNames[size_t(c.weapon)] << " on armour " << c.armour;
  // Whatever the weapon, the armour, the ghost and the shield, a blow makes a sound.
  for (int32_t w = int32_t(B::bSword); w <= int32_t(B::bBook5); ++w)
    for (int32_t armour = 0; armour < 6; ++armour)
      for (const bool ghost : {false, true})
        for (const bool shield : {false, true})
          EXPECT_NE(choose(B(w), armour, ghost, shield, B(w) == B::bBow), "")
              << BonusTypeNames[w] << " on armour " << armour << (ghost ? " ghost" : "")
              << (shield ? " shield" : "");
}

TEST(SoundMakerOutput, FallSoundsAreFoundByTheLoadersRule) {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(MusicFolder() / "SFX")) {
    // Lowered so that the search below does not depend on the case of the names on disk.
    const std::string name = Lower(entry.path().filename().string());
    if (name.rfind("fall_", 0) == 0 && name.ends_with(".wav")) files.push_back(name);
  }
  // A directory is listed in no fixed order, and the result of find depends on which file comes
  // last.
  std::sort(files.begin(), files.end());
  // The loader: every file containing "_" + the kind; the delay is the fourth "_" part; later
  // files replace earlier ones.
  struct TFound {
    std::string soil, stone;
    // Shared by soil and stone: each matching file overwrites it, and -1 means the last one had no
    // fourth part.
    int32_t delay = -1;
  };
  // The leading "_" in t keeps kinds apart that end alike: "_sword" is not found in
  // "fall_longsword_soil_55.wav".
  auto find = [&](const std::string& t) {
    TFound found;
    for (const std::string& name : files) {
      if (name.find(t) == std::string::npos) continue;
      size_t at = 0;
      // Finds the third underscore. In "fall_sword_soil_45.wav" the stops are 4, 10 and 15. The
      // first search starts at 0, later ones a step past the last hit, or they would find the same
      // one again. The loop ends at npos, because npos + 1 would wrap to 0 and begin the name
      // anew.
      for (int32_t part = 0; part < 3 && at != std::string::npos; ++part)
        at = name.find('_', at + (part ? 1 : 0));
      // atoi stops at the dot, so "45.wav" gives 45.
      found.delay = at == std::string::npos ? -1 : std::atoi(name.c_str() + at + 1);
      if (name.find("_soil_") != std::string::npos) found.soil = name;
      if (name.find("_stone_") != std::string::npos) found.stone = name;
    }
    return found;
  };
  // The weapon sound's frames of the battle screen's table, which the files' own numbers give.
  const std::map<std::string, int32_t> weapons = {
      {"sword", 45},     {"axe", 43},     {"crowbill", 43}, {"mace", 43},  {"spear", 43}, {"pike", 36},
      {"longsword", 55}, {"halberd", 54}, {"hammer", 55},   {"lance", 49}, {"bow", 50},   {"arbalet", 54}};
  for (const auto& [weapon, frames] : weapons) {
    const TFound found = find("_" + weapon);
    // Comparing the whole name also catches a stray file of the same kind that sorts later and
    // replaces the expected one.
    EXPECT_EQ(found.soil, "fall_" + weapon + "_soil_" + std::to_string(frames) + ".wav") << weapon;
    EXPECT_EQ(found.stone, "fall_" + weapon + "_stone_" + std::to_string(frames) + ".wav") << weapon;
    // The stone file sorts after the soil file, so this delay is the stone's; the soil's number is
    // covered by its name above.
    EXPECT_EQ(found.delay, frames) << weapon;
  }
  for (const char* armour : {"robe", "lightarmor", "mediumarmor", "heavyarmor"}) {
    // For armour the frame number is left open, and a file for each ground is enough.
    const TFound found = find(std::string("_") + armour);
    EXPECT_FALSE(found.soil.empty()) << armour;
    EXPECT_FALSE(found.stone.empty()) << armour;
  }
  // Goes over the full list, so fall sounds that no kind above matched are checked too.
  for (const std::string& name : files) ExpectGoodWav(MusicFolder() / "SFX" / name, 2.0f);
}

}  // namespace
}  // namespace soundmaker_test
