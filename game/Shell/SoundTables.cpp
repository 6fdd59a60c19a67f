/*
 * Loads the game's sounds and builds the tables through which the rest of the program finds them.
 * Sound_LoadAll empties the tables, then loads the fixed interface and ambient files, the music
 * and effects listed in Sounds.ini, and the voices and fall sounds found by searching folders.
 * Music, interface and ambient tables store the sound that Music_Load gives, while the hit, step
 * and voice tables store positions in SfxTable, where each entry has four playable voices. Those
 * positions hold until the next Sound_LoadAll. MusicEnabled must be set before, as nothing is
 * loaded without it.
 */
#include "game/Shell/SoundTables.h"

#include <charconv>
#include <cstdio>

#include "engine/Tv6_Sound/Sound.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/IniFile.h"
#include "engine/Tv6_System/TextConvert.h"
#include "game/Shell/Music.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/RulesNames.h"

std::array<TMusicEntry, MusicTableSize> MusicTable{};
std::vector<TSfxEntry> SfxTable;
std::vector<TVoiceSounds> DeathVoices;
std::vector<TVoiceSounds> HurtVoices;
std::vector<std::vector<TWeaponHitSound>> WeaponHitSounds;
std::array<std::vector<TArmourHitSound>, 6> ArmourHitSounds;
std::array<std::vector<TArmourStepSound>, 6> ArmourStepSounds;
std::array<int32_t, InterfaceSoundCount> InterfaceSounds{};
TMapAmbientLoops MapAmbientLoops;

// Entry i is loaded into InterfaceSounds[i], so inserting or moving a name changes which sound
// every later index plays.
const std::array<std::string_view, InterfaceSoundCount> InterfaceSoundFiles = {
    "UI\\btn_click.wav",       "UI\\btn_click_fail.wav",    "UI\\btn_point.wav",
    "UI\\castle_lost.wav",     "UI\\gold_earn.wav",         "UI\\gold_pay.wav",
    "UI\\inv_bottle.wav",      "UI\\inv_buy.wav",           "UI\\inv_char_kick.wav",
    "UI\\inv_item_drag.wav",   "UI\\inv_item_drop.wav",     "UI\\inv_item_equip.wav",
    "UI\\inv_item_remove.wav", "UI\\inv_sell.wav",          "UI\\map_point_battle.wav",
    "UI\\point.wav",           "UI\\window_m_appear.wav",   "UI\\window_m_disappear.wav",
    "UI\\window_p_appear.wav", "UI\\window_p_collapse.wav", "UI\\window_p_expand.wav",
};

namespace {

// Groups of the sounds loaded here.
constexpr int32_t kGroupMusic = 1, kGroupEvent = 2, kGroupBuilding = 3, kGroupAmbient = 4, kGroupSfx = 5,
                  kGroupHits = 6, kGroupSteps = 7, kGroupVoices = 8, kGroupEffects = 9, kGroupInterface = 10;
// The delay given to both takes of each death and hurt voice.
constexpr int32_t kVoiceDelayMs = 830;
// A delay beyond a minute is a typing error, not a sound that waits.
constexpr int64_t kMaxDelay = 60000;

// The position of a word becomes the entry's Kind and is compared with mkBuilding, mkArena and
// mkEvent, so the order here must follow those constants.
constexpr std::array<std::string_view, 8> kKindWords = {"map",    "building", "battle",  "event",
                                                        "defeat", "triumph",  "authors", "arena"};
// The position of a word is stored as BuildingType, so new words belong at the end.
constexpr std::array<std::string_view, 13> kBuildingWords = {
    "castle",  "church",      "market", "mine",  "ruin",   "tavern", "town",
    "village", "villageruin", "altar",  "forge", "harbor", "house"};

template <size_t N>
uint8_t WordIndex(const std::array<std::string_view, N>& words, std::string_view word) {
  // The comparison is exact, so callers lower-case the word first. An unknown or missing word
  // gives 0, the same as the first word: "map" for a kind, "castle" for a building.
  for (size_t i = 0; i < N; ++i)
    if (words[i] == word) return static_cast<uint8_t>(i);
  return 0;
}

// Any other word, an empty one included, means the music fits both day and night.
uint8_t TimeWord(std::string_view word) {
  if (word == "day") return mtDay;
  if (word == "night") return mtNight;
  return mtAny;
}

std::string Unquoted(std::string text) {
  // The size test keeps a lone quote character from being taken as both ends of a pair.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

// A delay of a file or key: a whole number 0..kMaxDelay; anything else is reported and read as 0.
int32_t ReadDelay(std::string_view text, std::string_view where) {
  // An absent delay is normal and gives 0 without a report.
  if (text.empty()) return 0;
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "250" passes, "250ms" stops early and is reported, and so are
  // "-5" and 60001. A number too large for 64 bits sets the error code.
  if (error == std::errc() && end == text.data() + text.size() && value >= 0 && value <= kMaxDelay)
    return static_cast<int32_t>(value);
  Engine_AppendError("Sound_LoadAll", std::string(where), "BAD SOUND DELAY \"" + std::string(text) + "\"");
  return 0;
}

// The format pads with zeros to match the keys of the file: 7 gives "07" with "%02d" and "007"
// with "%03d".
std::string Key(const char* format, int32_t n) {
  char key[16];
  std::snprintf(key, sizeof key, format, n);
  return key;
}

// Returns the position in SfxTable, or -1 when music is disabled.
int32_t LoadWithVoices(std::string_view fileName, int32_t group, int32_t delay) {
  int32_t index = -1;
  Sound_LoadWithVoices(fileName, index, group, delay);
  return index;
}

// The outer arrays keep their fixed size, so an index by armour kind stays valid and finds an
// empty list.
void ClearTables() {
  MusicTable.fill(TMusicEntry{});
  SfxTable.clear();
  DeathVoices.clear();
  HurtVoices.clear();
  WeaponHitSounds.clear();
  for (auto& list : ArmourHitSounds) list.clear();
  for (auto& list : ArmourStepSounds) list.clear();
  InterfaceSounds.fill(0);
  MapAmbientLoops = TMapAmbientLoops();
}

void LoadInterfaceAndLoops() {
  for (int32_t i = 0; i < InterfaceSoundCount; ++i)
    Music_Load(InterfaceSoundFiles[i], InterfaceSounds[i], false, kGroupInterface, false);
  TMapAmbientLoops& m = MapAmbientLoops;
  auto loop = [](std::string_view name, int32_t& slot) {
    Music_Load(name, slot, false, kGroupAmbient, true);
  };
  loop("plain_day_loop.ogg", m.PlainDay);
  loop("plain_night_loop.ogg", m.PlainNight);
  // Each slot gets a load of its own from the one file, as the town slots do below.
  for (int32_t& slot : m.LakeDay) loop("lake_day_loop.ogg", slot);
  loop("forest_day_loop.ogg", m.ForestDay);
  loop("forest_night_loop.ogg", m.ForestNight);
  loop("swamp_day_loop.ogg", m.SwampDay);
  loop("swamp_night_loop.ogg", m.SwampNight);
  loop("harbor_soundscape.ogg", m.Harbor);
  loop("harbor_night_soundscape.ogg", m.HarborNight);
  loop("market_soundscape1.ogg", m.Market);
  loop("market_night_soundscape.ogg", m.MarketNight);
  for (int32_t& slot : m.Town) loop("town_loop.wav", slot);
  // Not loaded through the helper, because its last argument is false where the helper passes
  // true.
  Music_Load("wind_loop.wav", m.Wind, false, kGroupAmbient, false);
}

void LoadMusicTable(TIniFile& ini) {
  if (!ini.SelectSection("Music")) return;
  for (int32_t n = 0; n < MusicTableSize; ++n) {
    const std::string key = Key("%02d", n);
    // A missing number leaves a blank entry, so the file may have gaps and the index in MusicTable
    // always equals the key's number.
    if (ini.ValueCount(key) < 1) continue;
    TMusicEntry& e = MusicTable[n];
    const std::string file = Unquoted(ini.ReadString(key, 1));
    e.Kind = WordIndex(kKindWords, LowerStr(ini.ReadString(key, 2)));
    // A building's line has one more value, which moves the time of day from the third place to
    // the fourth.
    if (e.Kind == mkBuilding) {
      e.BuildingType = WordIndex(kBuildingWords, LowerStr(ini.ReadString(key, 3)));
      e.TimeOfDay = TimeWord(LowerStr(ini.ReadString(key, 4)));
    } else {
      e.TimeOfDay = TimeWord(LowerStr(ini.ReadString(key, 3)));
    }
    int32_t length = 0;
    // When the file's information cannot be read, Duration keeps its default and the load below is
    // still tried.
    if (OGG_GetInfo(Music_Folder() + file, nullptr, nullptr, nullptr, nullptr, &length)) e.Duration = length;
    const int32_t group = e.Kind == mkBuilding ? kGroupBuilding
                          : e.Kind == mkArena  ? kGroupAmbient
                          : e.Kind == mkEvent  ? kGroupEvent
                                               : kGroupMusic;
    Music_Load(file, e.Sound, true, group, false);
  }
}

// Lower-cased names of TBonusType values 1..203, and of the armour kinds.
const std::vector<std::string>& LowerBonusNames() {
  // Built at the first use and kept, because every attacker word is compared with the whole list.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (std::string_view name : BonusTypeNames) out.push_back(LowerStr(name));
    return out;
  }();
  return names;
}

// Each word may add one more attacker, so one sound can serve several; a word that matches nothing
// is passed over without a report. The values of a key count from 1, and so do the bonus types
// here, index 0 being left out.
void ReadAttackers(TIniFile& ini, const std::string& key, TSfxEntry& e) {
  const auto& names = LowerBonusNames();
  const int32_t count = ini.ValueCount(key);
  for (int32_t i = 1; i <= count; ++i) {
    const std::string word = LowerStr(ini.ReadString(key, i));
    if (word == "distance") e.Flags |= SfxFlag_Distance;
    for (int32_t b = 1; b < BonusTypeCount; ++b)
      if (names[b] == word) e.Attacker.set(b);
  }
}

void ReadReceivers(TIniFile& ini, const std::string& key, TSfxEntry& e) {
  const int32_t count = ini.ValueCount(key);
  for (int32_t i = 1; i <= count; ++i) {
    const std::string word = LowerStr(ini.ReadString(key, i));
    if (word == "shield") e.Flags |= SfxFlag_Shield;
    if (word == "ghost") e.Flags |= SfxFlag_Ghost;
    // Bit a stands for armour kind a: a match at index 2 adds 4 to the mask. The mask is a single
    // byte, so it has room for eight kinds.
    for (size_t a = 0; a < ArmorNames.size(); ++a)
      if (LowerStr(ArmorNames[a]) == word) e.Receiver |= static_cast<uint8_t>(1u << a);
  }
}

// The number in the key only orders the loading: gaps are skipped, so an entry's position in
// SfxTable is not its number in the file.
void LoadSfxSection(TIniFile& ini) {
  if (!ini.SelectSection("SFX")) return;
  for (int32_t n = 0; n <= 999; ++n) {
    const std::string number = Key("%03d", n);
    const std::string info = number + "_Info";
    if (ini.ValueCount(info) < 1) continue;
    const std::string file = Unquoted(ini.ReadString(info, 1));
    const bool battle = LowerStr(ini.ReadString(info, 2)) == "battle";
    const int32_t delay = ReadDelay(ini.ReadString(info, 3), "Sounds.ini " + info);
    const int32_t index = LoadWithVoices("SFX\\" + file, kGroupSfx, delay);
    // The index cannot be -1 here, since Sound_LoadAll stops earlier when music is disabled. The
    // reference stays good because nothing is added to SfxTable before the reads below end.
    TSfxEntry& e = SfxTable[index];
    e.Battle = battle ? 1 : 0;
    // A sound not marked "battle" keeps its entry but gets no attackers or receivers.
    if (!battle) continue;
    ReadAttackers(ini, number + "_Attacker", e);
    ReadReceivers(ini, number + "_Receiver", e);
  }
}

void LoadVoices() {
  TStringArray files;
  FindFilesList(Music_Folder() + "Voices\\*.wav", files, false);
  struct TVoiceKind {
    std::string_view prefix;
    std::vector<TVoiceSounds>* table;
  };
  const TVoiceKind kinds[] = {{"death_", &DeathVoices}, {"hurt_", &HurtVoices}};
  for (const std::string& file : files) {
    const std::string lower = LowerStr(file);
    // A variant is loaded together with its plain file below; taken by itself it would make a
    // second voice named with "_var".
    if (lower.find("_var.wav") != std::string::npos) continue;
    for (const TVoiceKind& kind : kinds) {
      if (lower.rfind(kind.prefix, 0) != 0) continue;
      TVoiceSounds voice;
      // "death_Orc.wav" gives the name "Orc", with the letter case of the file kept, and loads
      // "death_Orc.wav" and "death_Orc_var.wav" into one record.
      voice.Name = ExtractBaseName(file).substr(kind.prefix.size());
      const std::string stem = "Voices\\" + std::string(kind.prefix) + voice.Name;
      voice.Plain = LoadWithVoices(stem + ".wav", kGroupVoices, kVoiceDelayMs);
      voice.Variant = LoadWithVoices(stem + "_var.wav", kGroupVoices, kVoiceDelayMs);
      kind.table->push_back(std::move(voice));
    }
  }
}

// The "_"-separated parts of a file name without its extension.
std::vector<std::string> NameParts(const std::string& file) {
  std::vector<std::string> parts;
  const std::string base = ExtractBaseName(file);
  size_t start = 0;
  for (size_t cut; (cut = base.find('_', start)) != std::string::npos; start = cut + 1)
    parts.push_back(base.substr(start, cut - start));
  parts.push_back(base.substr(start));
  return parts;
}

// The fall files of one kind: "fall_<kind>_<soil|stone>_<delay>.wav". The kind must be a whole
// part of the name, so a sword does not take the sword-and-dagger's sounds.
template <typename TRecord>
void LoadFallSounds(const TStringArray& files, std::string_view kindName, bool withDelay,
                    std::vector<TRecord>& records) {
  // The search is case-sensitive, so the caller must pass file names already in lower case.
  const std::string tag = "_" + LowerStr(kindName) + "_";
  for (const std::string& file : files) {
    if (file.find(tag) == std::string::npos) continue;
    const bool soil = file.find("_soil_") != std::string::npos;
    const bool stone = file.find("_stone_") != std::string::npos;
    int32_t delay = 0;
    if (withDelay) {
      const auto parts = NameParts(file);
      // The delay is the fourth part, which holds only while the kind's name has no "_" of its
      // own. A name with fewer parts keeps 0.
      if (parts.size() > 3) delay = ReadDelay(parts[3], "SFX\\" + file);
    }
    // All files of a kind share one record, so its soil and stone sounds end up together; a kind
    // without files keeps an empty list.
    if (records.empty()) records.emplace_back();
    TRecord& record = records.front();
    // Lets one template serve both record types: the assignment is compiled only for a type that
    // has a Delay member.
    if constexpr (requires { record.Delay; }) record.Delay = delay;
    if (soil) record.Soil = LoadWithVoices("SFX\\" + file, kGroupHits, delay);
    if (stone) record.Stone = LoadWithVoices("SFX\\" + file, kGroupHits, delay);
  }
}

void LoadHitSounds() {
  TStringArray files;
  FindFilesList(Music_Folder() + "SFX\\fall_*.wav", files, false);
  for (std::string& file : files) file = LowerStr(file);
  // One list for each bonus type, so the table can be indexed by the type's value even for types
  // that are no weapons.
  WeaponHitSounds.assign(BonusTypeCount, {});
  // Relies on the weapon types lying without a gap from bSword to bBook5. Their names are used
  // without the first letter, which the file names do not have.
  for (int32_t w = static_cast<int32_t>(TBonusType::bSword); w <= static_cast<int32_t>(TBonusType::bBook5);
       ++w)
    LoadFallSounds(files, BonusTypeNames[w].substr(1), true, WeaponHitSounds[w]);
  // Kinds 0 and 1 get no sounds. Kind 2 takes the soft footsteps and "shirt_", kind 5 the metal
  // ones and "breastplate_". A seventh armour name would run past kFoley and the six lists, so all
  // of them must grow together.
  for (size_t a = 2; a < ArmorNames.size(); ++a) {
    LoadFallSounds(files, ArmorNames[a], false, ArmourHitSounds[a]);
    TArmourStepSound steps;
    const std::string p = a < 5 ? "SFX\\steps\\footstep_soft_" : "SFX\\steps\\footstep_metal_";
    static constexpr std::string_view kFoley[] = {"shirt_", "leather_", "chainmail_", "breastplate_"};
    const std::string f = "SFX\\steps\\" + std::string(kFoley[a - 2]);
    // The files count from 1 and the slots from 0: slot 0 holds "grass1.wav".
    for (int32_t i = 0; i < 2; ++i)
      steps.Grass[i] = LoadWithVoices(p + "grass" + std::to_string(i + 1) + ".wav", kGroupSteps, 0);
    for (int32_t i = 0; i < 2; ++i)
      steps.StoneStep[i] = LoadWithVoices(p + "stone" + std::to_string(i + 1) + ".wav", kGroupSteps, 0);
    for (int32_t i = 0; i < 3; ++i)
      steps.Foley[i] = LoadWithVoices(f + "foley" + std::to_string(i + 1) + ".wav", kGroupSteps, 0);
    ArmourStepSounds[a].push_back(steps);
  }
}

}  // namespace

// Adds one entry to SfxTable and gives its position, which is not a sound handle. The vector may
// move its entries as it grows, so callers should keep the index and not a reference across calls.
void Sound_LoadWithVoices(std::string_view fileName, int32_t& index, int32_t group, int32_t delay) {
  index = -1;
  if (!MusicEnabled) return;
  TSfxEntry entry;
  entry.Delay = delay;
  int32_t slot = 0;
  Music_Load(fileName, slot, false, group, false);
  entry.Voices[0].Sound = slot;
  // The other three voices are duplicates of the first rather than new loads. When the file gave
  // no sound all four are 0, but the entry is still added, so the index is valid either way.
  for (int32_t i = 1; i < 4; ++i) entry.Voices[i].Sound = slot ? Sound_Duplicate(slot) : 0;
  SfxTable.push_back(entry);
  index = static_cast<int32_t>(SfxTable.size()) - 1;
}

// The result has one index for each name, in the same order: "fire" loads "VFX\m_fire.wav". Call
// it after Sound_LoadAll, which would empty the table again; with music disabled each index is -1.
std::vector<int32_t> Sound_LoadEffectSounds(const std::vector<std::string>& effectNames) {
  std::vector<int32_t> indices;
  indices.reserve(effectNames.size());
  for (const std::string& name : effectNames)
    indices.push_back(LoadWithVoices("VFX\\m_" + name + ".wav", kGroupEffects, 0));
  return indices;
}

void Sound_LoadAll() {
  // Done before the test, so that with music disabled the tables are empty and hold nothing of an
  // earlier load.
  ClearTables();
  if (!MusicEnabled) return;
  LoadInterfaceAndLoops();
  TIniFile ini;
  ini.Load(Music_Folder() + "Sounds.ini");
  LoadMusicTable(ini);
  LoadSfxSection(ini);
  LoadVoices();
  LoadHitSounds();
}
