#pragma once
// The music director and the sound tables of the screens: the music table of "Sounds.ini" with
// crossfades by kind and time of day, building ambience, interface sounds, the map's ambient loops
// and the battle sound effects. Every call does nothing while MusicEnabled is off.
#include <cstdint>
#include <string_view>

// The playing piece (table index and sound slot, 0 = none), and the screens' clock time at which
// the after-frame hook draws a new map piece.
extern int32_t CurrentMusicEntry;
extern int32_t CurrentMusicSlot;
extern int32_t NextMusicChange;
// The building ambience laid over the music; -1 = none.
extern int32_t AmbientEntry;
extern int32_t AmbientSlot;

// Loads every sound table (loader thread).
void Sound_LoadAll();
// Loads a file of the program's "Music\" folder; slot is 0 when nothing was loaded.
void Music_Load(std::string_view fileName, int32_t& slot, bool streamed, int32_t group, bool use3D);
// The ten group master volumes from the music and effects volumes (0..1000).
void Sound_SetVolumes(int32_t musicVolume, int32_t effectsVolume);
void Music_Crossfade(int32_t slot);
void Music_PlayTrack(int32_t index, int32_t delayMs);
int32_t Music_PlayRandom(int32_t kind, int32_t delayMs);
void Music_PlayAmbient(int32_t kind, int32_t buildingType, int32_t timeOfDay);
void Music_StopAmbient();
