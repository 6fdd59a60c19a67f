#pragma once
// The game's music: every piece of the music table of "Sounds.ini" and the two start-up pieces,
// each composed from its key, mode, style and tempo: a melody over a chord progression, a bass
// line, a pad, arpeggios and drums.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/SoundMaker/Synth.h"

namespace snd {

enum class TMode : uint8_t { Ionian, Dorian, Phrygian, Mixolydian, Aeolian };
enum class TStyle : uint8_t {
  Pastoral,
  Nocturne,
  March,
  Fanfare,
  Lament,
  Dance,
  Hymn,
  Drone,
  Forge,
  Sea,
  Theme
};

// The kind and building words of the music table, by their table numbers.
inline constexpr std::array<const char*, 8> kMusicKindWords = {"map",    "building", "battle",  "event",
                                                               "defeat", "triumph",  "authors", "arena"};
inline constexpr std::array<const char*, 13> kBuildingWords = {
    "castle",  "church",      "market", "mine",  "ruin",   "tavern", "town",
    "village", "villageruin", "altar",  "forge", "harbor", "house"};
inline constexpr std::array<const char*, 3> kTimeWords = {"any", "day", "night"};

struct TPiece {
  std::string file;   // name in the Music folder
  int32_t index = 0;  // key of the music table, -1 for the start-up pieces
  int32_t kind = 0;   // kMusicKindWords
  int32_t building = 0;
  int32_t time = 0;    // kTimeWords
  int32_t tonic = 60;  // MIDI note of the key
  TMode mode = TMode::Ionian;
  TStyle style = TStyle::Pastoral;
  int32_t bpm = 100;
  int32_t beats = 4;  // per bar
  float seconds = 24;
};

// Semitones of the seven degrees above the tonic.
std::array<int32_t, 7> Mode_Steps(TMode mode);
// Whether the mode's third is minor.
bool Mode_IsMinor(TMode mode);

// Every piece: the table's pieces in key order, then the two start-up pieces.
const std::vector<TPiece>& Music_Pieces();

// Exactly Samples(piece.seconds) samples.
TWave Music_Render(const TPiece& piece);

}  // namespace snd
