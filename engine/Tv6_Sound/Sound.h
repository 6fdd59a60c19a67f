#pragma once
// The engine's sound unit: a fixed table of sound slots (1 .. 32768, 0 = none) holding static sounds
// (WAV, or Ogg Vorbis decoded whole) or streamed Ogg Vorbis music played through a pool of rings;
// group keys with per-group volumes and masters, timed fades, and 3D sounds around a listener.
// No thread of its own: the frame handler calls Sound_Update once per frame. Loading may run on
// another thread beside it: the operations share one lock.
// Without a sound device every operation does nothing and loads give slot 0.
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TAudioBuffer;
struct TSoundStream;
struct TSoundFade;

constexpr int32_t kSoundSlots = 32768;
constexpr int32_t kSoundRings = 128;

struct TSoundVector {
  float x = 0, y = 0, z = 0;
};

struct TGlobalSound {
  int32_t groupKey = -1;
  int64_t size = 0;  // bytes of PCM data; 0 for a stream until it is first played
  std::unique_ptr<TAudioBuffer> buffer;
  int32_t volume = 0;
  int32_t groupMaster = 1000;
  TSoundFade* currentFade = nullptr;
  std::string fileName;
  bool has3D = false;
  bool streamed = false;
  int32_t streamKind = 0;  // 2 = Ogg Vorbis
  bool loop = false;
  int32_t ring = 0;  // 1 .. 128, 0 = none
  int64_t produced = 0;
  int64_t start = 0;
  int64_t heardBase = 0;  // produced when the ring last started; heard = this + bytes played since
  int32_t channels = 0, rate = 0, bits = 0;
  bool volumeSet = false;  // a volume was applied since loading
  std::unique_ptr<TSoundStream> stream;
};

// Attenuation in hundredths of a decibel (0 .. 10000) for a volume and a group master (0 .. 1000).
int32_t Sound_Attenuation(int32_t volume, int32_t master);

// Opens the sound output (window -1 = the game window; it is not needed here). False, with one line
// logged, when no device opens: the game then runs silent.
bool Sound_Init(int32_t channels, int32_t rate, int32_t bits, bool use3D, intptr_t window = -1);
// Releases every slot, ring and the output.
void Sound_Done();
bool Sound_Ready();

int32_t Sound_LoadWAV(std::string_view path, int32_t& slot, int32_t groupKey, bool use3D);
int32_t Sound_LoadWAVFromMemory(std::string_view name, const uint8_t* data, size_t size, int32_t& slot,
                                int32_t groupKey, bool use3D);
int32_t OGG_LoadSound(std::string_view path, int32_t& slot, int32_t groupKey, bool use3D);
int32_t OGG_LoadSoundFromMemory(std::string_view name, const uint8_t* data, size_t size, int32_t& slot,
                                int32_t groupKey, bool use3D);
int32_t Sound_OpenStream(std::string_view path, int32_t& slot, int32_t groupKey);
int32_t Sound_OpenStreamFromMemory(std::string_view name, std::vector<uint8_t> image, int32_t& slot,
                                   int32_t groupKey);
// Each output may be null. False when the file is missing or not Ogg Vorbis.
bool OGG_GetInfo(std::string_view path, int32_t* size, int32_t* channels, int32_t* rate, int32_t* bits,
                 int32_t* lengthMs);
bool OGG_GetInfoFromMemory(const uint8_t* data, size_t size, int32_t* outSize, int32_t* channels,
                           int32_t* rate, int32_t* bits, int32_t* lengthMs);

void Sound_Play(int32_t slot, bool restart, bool loop);
void Sound_Stop(int32_t slot);
void Sound_SetVolume(int32_t slot, int32_t volume);
void Sound_SetGroupVolume(int32_t groupKey, int32_t volume);
void Sound_SetGroupMaster(int32_t groupKey, int32_t master);
int32_t Sound_Duplicate(int32_t slot);
void Sound_Free(int32_t slot);
void Sound_SetPosition3D(int32_t slot, float x, float y, float z);
void Sound_SetListener(const TSoundVector& position, const TSoundVector& front, const TSoundVector& top);
void Sound_Fade(int32_t startMs, int32_t durationMs, int32_t fromVolume, int32_t targetVolume, int32_t slot);
void Sound_Update();

// Read-only view of a slot (1 .. 32768), null outside the table or before Sound_Init.
const TGlobalSound* Sound_GetSlot(int32_t slot);
// True while the slot's sound is heard (a static buffer playing, or a stream's ring playing for it).
bool Sound_IsPlaying(int32_t slot);
