/*
 * Turns the game's rules files and the built-in tables into a list of sound files, then renders,
 * encodes and writes them on several threads. SoundMaker_ReadInput gathers voice tags and spell
 * effect names; SoundMaker_Catalog joins them to the fixed lists and pairs each relative path with
 * a function that makes its bytes. Nothing is rendered until SoundMaker_Write calls those
 * functions. An empty byte vector means failed encoding all the way up to the writer.
 * SoundMaker_SfxEntries feeds both the ini text and the file list, which keeps the two in step.
 */
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/IniFile.h"
#include "platform/System/FileSystem.h"
#include "tools/SoundMaker/Effects.h"
#include "tools/SoundMaker/Encode.h"
#include "tools/SoundMaker/Music.h"
#include "tools/SoundMaker/SoundMaker.h"

namespace snd {

namespace {

constexpr float kMusicQuality = -0.1f;
constexpr float kLoopQuality = 0.0f;
// Lengths passed to Ambient_Loop, which renders 1.5 seconds more for its crossfade. The Ogg loops
// need more than 4 seconds, because start times are drawn from ranges such as 2.0 to seconds -
// 2.0, which is empty at 4. The town loop draws from 0.5 to seconds - 3.0 and so needs more than
// 3.5.
constexpr float kLoopSeconds = 12.0f;
constexpr float kWavLoopSeconds = 8.0f;

// Weapon groups by how they strike.
constexpr const char* kBlades = "bSword, bLongSword, bSwordDagger, bDagger, bAxe, bAxeDagger, bHalberd";
constexpr const char* kBlunt =
    "bMace, bMaceDagger, bHammer, bCrowbill, bCrowbillDagger, bPole, bStaff, bStaff1, "
    "bStaff2, bStaff3, bStaff4, bStaff5";
constexpr const char* kPierce = "bSpear, bPike, bLance, bPitchfork";
constexpr const char* kClaws = "bClaws, bPaw, bSpectral";
constexpr const char* kHands = "bHand, bHand1, bHand2, bHand3, bHand4, bHand5";
constexpr const char* kMagic =
    "bWand, bWand1, bWand2, bWand3, bWand4, bWand5, bBook, bBook1, bBook2, bBook3, "
    "bBook4, bBook5";
constexpr const char* kRanged = "bBow, bArbalet, bSling, bGun, bCanon";
constexpr const char* kFlesh = "None, Dress, Robe";
constexpr const char* kMail = "LightArmor, MediumArmor";
constexpr const char* kPlate = "HeavyArmor";
// Holds the same six words as kFlesh, kMail and kPlate together. A new armour word belongs here as
// well as in one of those, or the ghost, claw, punch, magic and shield entries will not list it.
constexpr const char* kAll = "None, Dress, Robe, LightArmor, MediumArmor, HeavyArmor";

// A part may itself be a list, so Join({kMail, kPlate}) gives "LightArmor, MediumArmor,
// HeavyArmor". The separator goes in front of a part once there is text, which leaves none at the
// start.
std::string Join(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const auto part : parts) {
    if (!out.empty()) out += ", ";
    out += part;
  }
  return out;
}

// Used for the loops, which must keep their full length: trimming a quiet end as Shot does would
// move the point where the loop closes.
std::vector<uint8_t> Wav(const TWave& w) { return Wav_Encode(w); }

// One-shot sounds end where they have died away (about -50 dB).
std::vector<uint8_t> Shot(TWave w) {
  TrimTail(w, 0.003f);
  return Wav_Encode(w);
}

// Clears the output on failure, so that a partly filled buffer is never taken for a finished file;
// SoundMaker_Write reports an empty result as an encoding error.
std::vector<uint8_t> Ogg(const TWave& w, float quality) {
  std::vector<uint8_t> out;
  if (!Ogg_Encode(w, quality, out)) out.clear();
  return out;
}

// Tags and effect names become parts of file paths, so only ASCII letters, digits and underscores
// pass. Dots, slashes, spaces and the empty string are refused.
bool IsFileNamePart(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// Every distinct value of key over the sections of a rules file, in file order.
bool ReadValues(const std::string& path, const char* key, std::vector<std::string>& values,
                std::string& reason) {
  const std::string enginePath = NativeToEnginePath(path);
  if (!Platform_FileExists(enginePath)) {
    reason = path + ": the file is missing";
    return false;
  }
  TIniFile ini;
  if (!ini.Load(enginePath)) {
    reason = path + ": the file cannot be read";
    return false;
  }
  // The search also covers what earlier calls put into values, so a tag found in both Units.Ini
  // and NPC_Units.Ini is kept once. The comparison respects case: "Fire" and "fire" both stay.
  for (int32_t s = 0; s < ini.SectionCount(); ++s) {
    ini.SelectSectionIndex(s);
    const std::string value = ini.ReadString(key);
    if (!value.empty() && std::find(values.begin(), values.end(), value) == values.end())
      values.push_back(value);
  }
  return true;
}

}  // namespace

// Clears input first and fills it only after the three files have been read, so a failure leaves
// it empty. The chain of tests stops at the first file that fails, and reason names that one.
bool SoundMaker_ReadInput(const std::string& dataFolder, TSoundMakerInput& input, std::string& reason) {
  input = {};
  std::vector<std::string> tags, effects;
  const std::string config = dataFolder + "/Config/";
  if (!ReadValues(config + "Units.Ini", "VoiceTag", tags, reason) ||
      !ReadValues(config + "NPC_Units.Ini", "VoiceTag", tags, reason) ||
      !ReadValues(config + "Spells.Ini", "VideoEffect", effects, reason))
    return false;
  for (const std::string& tag : tags) {
    // SoundMaker_Catalog appends "_var" itself for the second take of a voice. A tag "Male_var"
    // would give hurt_Male_var.wav, the same path as the variant of "Male", so such tags are left
    // out.
    const bool variantLike = tag.size() >= 4 && tag.compare(tag.size() - 4, 4, "_var") == 0;
    if (IsFileNamePart(tag) && !variantLike) input.voiceTags.push_back(tag);
  }
  for (std::string name : effects) {
    // Lower case suits the words Spell_Sound looks for. It can also make two names equal that
    // ReadValues saw as different, hence the second search for duplicates below.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    if (IsFileNamePart(name) &&
        std::find(input.effectNames.begin(), input.effectNames.end(), name) == input.effectNames.end())
      input.effectNames.push_back(name);
  }
  return true;
}

const std::vector<TSfxEntry>& SoundMaker_SfxEntries() {
  // The battle screen takes the first entry that fits a hit, so the entries run from the most
  // particular to the most general: ghosts first, then plain blows, then blows on a shield (only
  // these fit a shielded target), then shots, whose entries carry "distance".
  static const std::vector<TSfxEntry> entries = [] {
    const std::string melee = Join({kBlades, kBlunt, kPierce, kClaws, kHands, kMagic});
    const std::string everything = Join({melee, kRanged});
    std::vector<TSfxEntry> e;
    // Interface sounds have no attacker or receiver list, so SoundMaker_SoundsIni writes a single
    // line for each of them, here "000_Info=gui_horn.wav, gui, 0".
    e.push_back({0, "gui_horn.wav", false, 0, "", ""});
    e.push_back({1, "gui_bell.wav", false, 0, "", ""});
    e.push_back({2, "gui_door.wav", false, 0, "", ""});
    e.push_back({3, "gui_thunder.wav", false, 0, "", ""});
    e.push_back({4, "gui_wolves.wav", false, 0, "", ""});
    e.push_back({10, "hit_ghost.wav", true, 400, everything, Join({kAll, "ghost"})});
    // The file names also choose the recipe: Sfx_Sound looks for parts such as "hit_blade" and
    // "plate" in them. A new name without a known part gets that function's plain thud.
    e.push_back({20, "hit_blade_flesh.wav", true, 420, kBlades, kFlesh});
    e.push_back({21, "hit_blade_mail.wav", true, 420, kBlades, kMail});
    e.push_back({22, "hit_blade_plate.wav", true, 420, kBlades, kPlate});
    e.push_back({23, "hit_blunt_flesh.wav", true, 450, kBlunt, kFlesh});
    e.push_back({24, "hit_blunt_mail.wav", true, 450, kBlunt, kMail});
    e.push_back({25, "hit_blunt_plate.wav", true, 450, kBlunt, kPlate});
    e.push_back({26, "hit_pierce_flesh.wav", true, 380, kPierce, kFlesh});
    e.push_back({27, "hit_pierce_mail.wav", true, 380, kPierce, Join({kMail, kPlate})});
    e.push_back({28, "hit_claw.wav", true, 350, kClaws, kAll});
    e.push_back({29, "hit_punch.wav", true, 350, kHands, kAll});
    e.push_back({30, "hit_magic.wav", true, 500, kMagic, kAll});
    e.push_back({40, "hit_shield.wav", true, 420, melee, Join({kAll, "shield"})});
    e.push_back({50, "hit_arrow_flesh.wav", true, 650, Join({kRanged, "distance"}), kFlesh});
    e.push_back({51, "hit_arrow_mail.wav", true, 650, Join({kRanged, "distance"}), Join({kMail, kPlate})});
    e.push_back({60, "hit_arrow_shield.wav", true, 650, Join({kRanged, "distance"}), Join({kAll, "shield"})});
    return e;
  }();
  return entries;
}

// Both columns end up in file names: {"sword", 45} gives fall_sword_soil_45.wav and
// fall_sword_stone_45.wav. The frame count does not reach Fall_Sound, so changing it renames the
// file and leaves the sound as it was.
const std::vector<TFallSound>& SoundMaker_Falls() {
  // Weapon delays are the frames after which the weapon lands; the armour's body fall has none.
  static const std::vector<TFallSound> falls = {
      {"sword", 45},     {"axe", 43},        {"crowbill", 43},  {"mace", 43},    {"dagger", 45},
      {"spear", 43},     {"pike", 36},       {"longsword", 55}, {"halberd", 54}, {"hammer", 55},
      {"lance", 49},     {"bow", 50},        {"arbalet", 54},   {"staff", 40},   {"robe", 0},
      {"lightarmor", 0}, {"mediumarmor", 0}, {"heavyarmor", 0}};
  return falls;
}

std::string SoundMaker_SoundsIni() {
  std::string text = "; The music table and the sound effects of the game.\r\n[Music]\r\n";
  char line[256];
  for (const TPiece& p : Music_Pieces()) {
    // A piece with a negative index gets no row in the table, but SoundMaker_Catalog still renders
    // its file.
    if (p.index < 0) continue;
    if (p.kind == 1)
      std::snprintf(line, sizeof line, "%02d=\"%s\", %s, %s, %s\r\n", p.index, p.file.c_str(),
                    kMusicKindWords[p.kind], kBuildingWords[p.building], kTimeWords[p.time]);
    else
      std::snprintf(line, sizeof line, "%02d=\"%s\", %s, %s\r\n", p.index, p.file.c_str(),
                    kMusicKindWords[p.kind], kTimeWords[p.time]);
    text += line;
  }
  text += "\r\n[SFX]\r\n";
  for (const TSfxEntry& e : SoundMaker_SfxEntries()) {
    // The key is padded to three digits so that the first four characters of the line, such as
    // "010_", can serve as the prefix of the Attacker and Receiver lines below. This holds for
    // keys from 0 to 999, and line must not be reused before those two are written.
    std::snprintf(line, sizeof line, "%03d_Info=%s, %s, %d\r\n", e.key, e.file.c_str(),
                  e.battle ? "battle" : "gui", e.delayMs);
    text += line;
    if (!e.attacker.empty()) text += std::string(line, 4) + "Attacker=" + e.attacker + "\r\n";
    if (!e.receiver.empty()) text += std::string(line, 4) + "Receiver=" + e.receiver + "\r\n";
  }
  return text;
}

std::vector<TSoundFile> SoundMaker_Catalog(const TSoundMakerInput& input) {
  std::vector<TSoundFile> files;
  // The functions run later and on other threads, when the loop variables here are gone. They
  // therefore capture by value; the bare pointers among the captures point to string literals,
  // which live as long as the program.
  auto add = [&](std::string path, std::function<std::vector<uint8_t>()> make) {
    files.push_back({std::move(path), std::move(make)});
  };
  add("Sounds.ini", [] {
    const std::string text = SoundMaker_SoundsIni();
    return std::vector<uint8_t>(text.begin(), text.end());
  });
  for (const TPiece& p : Music_Pieces()) add(p.file, [p] { return Ogg(Music_Render(p), kMusicQuality); });

  static constexpr const char* kUi[] = {"btn_click",       "btn_click_fail",    "btn_point",
                                        "castle_lost",     "gold_earn",         "gold_pay",
                                        "inv_bottle",      "inv_buy",           "inv_char_kick",
                                        "inv_item_drag",   "inv_item_drop",     "inv_item_equip",
                                        "inv_item_remove", "inv_sell",          "map_point_battle",
                                        "point",           "window_m_appear",   "window_m_disappear",
                                        "window_p_appear", "window_p_collapse", "window_p_expand"};
  for (const char* name : kUi)
    add(std::string("UI/") + name + ".wav", [name] { return Shot(Ui_Sound(name)); });

  static constexpr const char* kLoops[][2] = {{"plain_day_loop.ogg", "plain_day"},
                                              {"plain_night_loop.ogg", "plain_night"},
                                              {"lake_day_loop.ogg", "lake_day"},
                                              {"forest_day_loop.ogg", "forest_day"},
                                              {"forest_night_loop.ogg", "forest_night"},
                                              {"swamp_day_loop.ogg", "swamp_day"},
                                              {"swamp_night_loop.ogg", "swamp_night"},
                                              {"harbor_soundscape.ogg", "harbor_day"},
                                              {"harbor_night_soundscape.ogg", "harbor_night"},
                                              {"market_soundscape1.ogg", "market_day"},
                                              {"market_night_soundscape.ogg", "market_night"},
                                              {"town_loop.wav", "town"},
                                              {"wind_loop.wav", "wind"}};
  for (const auto& loop : kLoops) {
    const std::string file = loop[0], name = loop[1];
    // The extension alone picks the encoder and the length, so the file name in kLoops must end in
    // ".wav" for a WAV loop.
    if (file.ends_with(".wav"))
      add(file, [name] { return Wav(Ambient_Loop(name, kWavLoopSeconds)); });
    else
      add(file, [name] { return Ogg(Ambient_Loop(name, kLoopSeconds), kLoopQuality); });
  }

  // Four files per tag: for "Male" these are death_Male.wav, death_Male_var.wav, hurt_Male.wav and
  // hurt_Male_var.wav. The tag keeps its case, since Voice_Sound compares it exactly.
  for (const std::string& tag : input.voiceTags)
    for (const bool death : {true, false})
      for (const bool variant : {false, true})
        add("Voices/" + std::string(death ? "death_" : "hurt_") + tag + (variant ? "_var" : "") + ".wav",
            [tag, death, variant] { return Shot(Voice_Sound(tag, death, variant)); });

  for (const TSfxEntry& e : SoundMaker_SfxEntries()) {
    // Drops the four characters of ".wav", so an entry's file name must have an extension of that
    // length.
    const std::string base = e.file.substr(0, e.file.size() - 4);
    add("SFX/" + e.file, [base] { return Shot(Sfx_Sound(base)); });
  }
  for (const TFallSound& f : SoundMaker_Falls())
    for (const bool stone : {false, true}) {
      const std::string what = f.what;
      add("SFX/fall_" + what + (stone ? "_stone_" : "_soil_") + std::to_string(f.frames) + ".wav",
          [what, stone] { return Shot(Fall_Sound(what, stone)); });
    }
  for (const bool metal : {false, true})
    for (const bool stone : {false, true})
      for (const int take : {1, 2})
        add("SFX/steps/footstep_" + std::string(metal ? "metal_" : "soft_") + (stone ? "stone" : "grass") +
                std::to_string(take) + ".wav",
            [metal, stone, take] { return Shot(Step_Sound(metal, stone, take)); });
  for (const char* kind : {"shirt", "leather", "chainmail", "breastplate"})
    for (const int take : {1, 2, 3})
      add("SFX/steps/" + std::string(kind) + "_foley" + std::to_string(take) + ".wav",
          [kind, take] { return Shot(Foley_Sound(kind, take)); });
  for (const std::string& effect : input.effectNames)
    add("VFX/m_" + effect + ".wav", [effect] { return Shot(Spell_Sound(effect)); });
  return files;
}

bool SoundMaker_Write(const std::vector<TSoundFile>& files, const std::string& musicFolder, int32_t threads,
                      std::string& reason) {
  // Each subfolder used by a path in SoundMaker_Catalog has to be listed here, because the workers
  // only write files. The empty string stands for the music folder itself.
  for (const char* folder : {"", "/UI", "/Voices", "/SFX", "/SFX/steps", "/VFX"})
    if (!Platform_CreateDirs(NativeToEnginePath(musicFolder + folder))) {
      reason = musicFolder + folder + ": the folder cannot be made";
      return false;
    }
  std::atomic<size_t> next{0};
  std::mutex failure;
  auto work = [&] {
    // The atomic counter hands each index to exactly one worker, so the file list needs no lock. A
    // failed file does not stop the others; the first failure to take the lock is the one kept in
    // reason.
    for (size_t i = next++; i < files.size(); i = next++) {
      const std::vector<uint8_t> bytes = files[i].make();
      const std::string path = musicFolder + "/" + files[i].path;
      const bool written =
          !bytes.empty() && Platform_WriteFileAtomic(NativeToEnginePath(path), bytes.data(), bytes.size());
      if (!written) {
        std::lock_guard<std::mutex> lock(failure);
        if (reason.empty())
          reason = path + (bytes.empty() ? ": the sound could not be encoded" : ": cannot be written");
      }
    }
  };
  // Must come before the threads start: an empty reason is both the sign that no failure has been
  // recorded yet and the result returned after the joins.
  reason.clear();
  std::vector<std::thread> pool;
  // Counts from 1 because the calling thread works too: 4 gives three extra threads, while 1, 0 or
  // a negative number gives none.
  for (int32_t t = 1; t < std::max(1, threads); ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  return reason.empty();
}

}  // namespace snd
