#include "game/Shell/Music.h"

int32_t CurrentMusicEntry = 0;
int32_t CurrentMusicSlot = 0;
int32_t NextMusicChange = 0;
int32_t AmbientEntry = -1;
int32_t AmbientSlot = -1;

void Sound_LoadAll() {}
void Music_Load(std::string_view, int32_t& slot, bool, int32_t, bool) { slot = 0; }
void Sound_SetVolumes(int32_t, int32_t) {}
void Music_Crossfade(int32_t) {}
void Music_PlayTrack(int32_t, int32_t) {}
int32_t Music_PlayRandom(int32_t, int32_t) { return 0; }
void Music_PlayAmbient(int32_t, int32_t, int32_t) {}
void Music_StopAmbient() {}
