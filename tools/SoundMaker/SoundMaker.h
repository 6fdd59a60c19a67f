#pragma once
// SoundMaker: every file of the program's "Music" folder: "Sounds.ini", the music pieces, the
// interface sounds, the map's ambient loops, the voices, hit, fall and step sounds and the
// sounds of the spell effects. Each file is made from its own seed, so any subset can be made
// alone and gives the same bytes as the whole run.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace snd {

// What the rules data decides about the sounds: the voice tags of the units and the names of
// the spells' visual effects (lower case).
struct TSoundMakerInput {
  std::vector<std::string> voiceTags;
  std::vector<std::string> effectNames;
};

// Reads Units.Ini, NPC_Units.Ini and Spells.Ini of dataFolder + "/Config". False, with the
// reason naming the file, when one is missing or unreadable. Names that cannot be file names
// (anything but letters, digits and "_", or a voice tag ending in "_var") are left out.
bool SoundMaker_ReadInput(const std::string& dataFolder, TSoundMakerInput& input, std::string& reason);

// A battle or interface entry of the "SFX" section.
struct TSfxEntry {
  int32_t key = 0;
  std::string file;  // under "SFX\"
  bool battle = false;
  int32_t delayMs = 0;
  std::string attacker;  // the "_Attacker" list, empty for none
  std::string receiver;  // the "_Receiver" list
};
const std::vector<TSfxEntry>& SoundMaker_SfxEntries();

// A weapon's or an armour's fall sound: the name part and the delay in frames of the file name.
struct TFallSound {
  const char* what;
  int32_t frames;
};
const std::vector<TFallSound>& SoundMaker_Falls();

// The text of "Sounds.ini".
std::string SoundMaker_SoundsIni();

struct TSoundFile {
  std::string path;  // relative to the Music folder, "/" between its parts
  std::function<std::vector<uint8_t>()> make;
};

// Every file, in a fixed order.
std::vector<TSoundFile> SoundMaker_Catalog(const TSoundMakerInput& input);

// Makes the files into musicFolder on up to threads threads, each written through a temporary
// file and a rename. False, with the reason naming the file, when one cannot be made or written.
bool SoundMaker_Write(const std::vector<TSoundFile>& files, const std::string& musicFolder, int32_t threads,
                      std::string& reason);

}  // namespace snd
