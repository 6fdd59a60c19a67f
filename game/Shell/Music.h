#pragma once
// The music director and the sound tables of the screens: the music table of "Sounds.ini" with
// crossfades by kind and time of day, building ambience, interface sounds, the map's ambient loops
// and the battle sound effects. Every call does nothing while MusicEnabled is off.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "game/Shell/SoundTables.h"

// The playing piece (table index and sound slot, 0 = none), and the screens' clock time at which
// the after-frame hook draws a new map piece.
extern int32_t CurrentMusicEntry;
extern int32_t CurrentMusicSlot;
extern int32_t NextMusicChange;
// The building ambience laid over the music; -1 = none.
extern int32_t AmbientEntry;
extern int32_t AmbientSlot;

// The campaign's GameClock (ten-thousandths of a game minute) that tells day from night; the
// screens point it at the running campaign. Unset: midnight.
extern std::function<int64_t()> MusicGameClock;
// The screens' own generator for the choice of music: cosmetic, never the rules' generator.
// Music_PlayRandom seeds it from the screens' clock.
extern uint32_t MusicRandSeed;
// 0 .. n-1 from MusicRandSeed (n > 0).
int32_t Music_Random(int32_t n);
// Day (1) when 405 < minute of the day < 1210, else night (2).
uint8_t Music_TimeOfDay(int64_t gameClock);

// The program's "Music\" folder (engine form, trailing backslash): every sound file name is
// relative to it; the mod folders are not consulted.
std::string Music_Folder();

// Loads every sound table (loader thread).
void Sound_LoadAll();
// Loads a file of the program's "Music\" folder; slot is 0 when nothing was loaded.
void Music_Load(std::string_view fileName, int32_t& slot, bool streamed, int32_t group, bool use3D);
// The ten group master volumes from the music and effects volumes (0..1000).
void Sound_SetVolumes(int32_t musicVolume, int32_t effectsVolume);
// Fades the playing piece out and the slot in over 2000 ms; the slot becomes the playing one.
void Music_Crossfade(int32_t slot);
// Crossfades to a music table entry (0..99; anything else writes one error line and does
// nothing); the next map piece comes after the delay, or after the piece when it is 0.
void Music_PlayTrack(int32_t index, int32_t delayMs);
// A random piece of the kind for the time of day (after 500 refused draws the 501st is taken);
// returns its index.
int32_t Music_PlayRandom(int32_t kind, int32_t delayMs);
// Lays the first entry with exactly these values over the music, which drops to 333.
void Music_PlayAmbient(int32_t kind, int32_t buildingType, int32_t timeOfDay);
// Fades the ambience out and the music back to 1000.
void Music_StopAmbient();
