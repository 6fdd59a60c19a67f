/*
 * Plays sounds from a table of slots, each holding either a fully decoded buffer or a compressed
 * stream that is decoded piece by piece into one of a limited set of ring buffers. The load
 * functions fill a slot, Sound_Play starts it, and Sound_Update, which has to be called regularly,
 * tops up the rings, advances the fades and commits 3D changes. A slot and its ring refer to each
 * other by index, and a ring can pass to another stream, so both sides are checked. Stream
 * positions are running byte counts that don't wrap with the ring.
 */
#include "engine/Tv6_Sound/Sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "engine/Tv6_Sound/OggDecoder.h"
#include "engine/Tv6_Sound/WaveFile.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/GameClock.h"
#include "engine/Tv6_System/Random.h"
#include "platform/Audio/Audio.h"
#include "platform/System/FileSystem.h"

// The whole ".ogg" image of a stream and its decoder over it.
struct TSoundStream {
  // Declared before the decoder, so it is destroyed after it: the decoder is opened over these
  // bytes, which must stay in place while it is open.
  std::vector<uint8_t> image;
  TOggDecoder decoder;
  bool broken = false;  // the image did not decode: playing it does nothing
  int64_t samples = 0;
};

// Volumes run from 0 to 1000 and times are in milliseconds of the game clock. Fades sit in a list
// sorted by start; a std::list keeps its nodes in place, so TGlobalSound::currentFade can point at
// one while others come and go.
struct TSoundFade {
  int32_t start = 0;
  int32_t duration = 0;
  int32_t from = 0;
  int32_t target = 0;
  int32_t slot = 0;
};

namespace {

struct TStreamRing {
  std::unique_ptr<TAudioRing> buffer;
  bool active = false;
  int32_t owner = 0;
};

// A whole sound decoded from a file may not exceed this (about 25 minutes of stereo at 44100 Hz).
constexpr size_t kMaxDecodedBytes = size_t(256) << 20;
// Well below the one second of sound at which RefillRing tops a ring up: a ring passed over with
// just over a second queued still has about 0.75 s at the next check, for a stream in the output's
// format.
constexpr int32_t kRefillIntervalMs = 250;

struct TSoundDevice {
  bool ready = false;
  bool use3D = false;
  int32_t channels = 0, rate = 0, bits = 0;
  int64_t oneSecond = 0;
  int64_t ringSize = 0;
  // Scratch space for FillRing, one ring in size. It stays empty until the first stream is opened,
  // so a game with static sounds only doesn't pay for it.
  std::vector<uint8_t> staging;
  int64_t lastRefill = 0;
  bool changed3D = false;
  std::vector<TGlobalSound> slots;  // index 0 unused
  TStreamRing rings[kSoundRings + 1];
  std::list<TSoundFade> fades;
};

// Sounds are loaded on the loader thread while the frame plays and fades on the main thread:
// every operation on the slot table holds this lock.
std::recursive_mutex& SoundLock() {
  // Recursive because public functions call each other with the lock held: Sound_SetGroupVolume
  // calls Sound_SetVolume, and Sound_Update calls Sound_Play and Sound_Stop.
  static std::recursive_mutex lock;
  return lock;
}

TSoundDevice& Device() {
  static TSoundDevice device;
  return device;
}

// Built first so the device outlives it; the output is released when the program ends.
struct TShutdown {
  TShutdown() { Device(); }
  ~TShutdown() { Sound_Done(); }
} gShutdown;

bool ValidSlot(int32_t slot) { return Device().ready && slot >= 1 && slot <= kSoundSlots; }

bool IsFree(const TGlobalSound& s) { return !s.buffer && !s.streamed; }

// Scans from slot 1 and gives 0 when the table is full. The caller keeps the lock until the slot
// is filled, or another load could pick the same one.
int32_t FirstFreeSlot() {
  auto& slots = Device().slots;
  for (int32_t i = 1; i <= kSoundSlots; ++i)
    if (IsFree(slots[i])) return i;
  return 0;
}

void ResetSlot(TGlobalSound& s) { s = TGlobalSound(); }

void DropFades(int32_t slot) {
  Device().fades.remove_if([slot](const TSoundFade& f) { return f.slot == slot; });
}

void DeviceError(std::string_view call, std::string_view what) {
  Engine_AppendErrorLine(std::string(call) + ": " + std::string(what) + " -> DIRECTSOUND INTERNAL ERROR");
}

bool ReadWholeFile(std::string_view path, std::vector<uint8_t>& image) {
  return Platform_ReadFile(path, image);
}

// Slot and ring have to agree. The slot's ring number can be stale, since an idle ring may be
// given to another stream without the old slot being told.
bool RingPlayingFor(int32_t slot) {
  const TGlobalSound& s = Device().slots[slot];
  if (!s.streamed || s.ring < 1 || s.ring > kSoundRings) return false;
  const TStreamRing& r = Device().rings[s.ring];
  return r.active && r.owner == slot;
}

// The stream position being heard. Counted from the bytes the ring has played rather than from its
// cursor against the write offset, which cannot tell a full ring from an empty one.
int64_t HeardPosition(const TGlobalSound& s, const TStreamRing& ring) {
  return s.heardBase + static_cast<int64_t>(ring.buffer->Played());
}

// Decodes n bytes of the slot's stream into the ring at offset o.
void FillRing(int32_t slot, int64_t o, int64_t n) {
  TSoundDevice& d = Device();
  TGlobalSound& s = d.slots[slot];
  TStreamRing& ring = d.rings[s.ring];
  if (!ring.buffer || !s.stream || n <= 0) return;
  n = std::min<int64_t>(n, static_cast<int64_t>(d.staging.size()));
  uint8_t* out = d.staging.data();
  int64_t filled = 0;
  // A stream that has been written to its end gets silence instead, so the ring doesn't repeat old
  // sound while its tail is still being heard.
  if (s.loop || s.produced < s.size) {
    bool rewoundWithoutData = false;
    while (filled < n) {
      long got = s.stream->decoder.Read(out + filled, static_cast<size_t>(n - filled));
      if (got < 0) break;
      if (got == 0) {
        if (s.loop && !rewoundWithoutData) {
          // A file that yields nothing after a rewind would spin here forever.
          rewoundWithoutData = true;
          if (!s.stream->decoder.SeekSample(0)) break;
          continue;
        }
        std::fill(out + filled, out + n, uint8_t(0));
        filled = n;
        break;
      }
      rewoundWithoutData = false;
      filled += got;
    }
  } else {
    std::fill(out, out + n, uint8_t(0));
    filled = n;
  }
  // Padding silence counts as produced too, so the count keeps matching the place in the ring
  // where the next write goes.
  s.produced += filled;
  ring.buffer->Write(static_cast<size_t>(o), out, static_cast<size_t>(filled));
}

// Tops up one ring from the gap between what was written and what was heard. With a 705600-byte
// ring (44100 Hz stereo), produced at 705600 and heard at 552000, 153600 bytes are queued; that is
// under the one-second mark of 176400, so 552000 bytes are decoded to offset 705600 % 705600 = 0.
void RefillRing(int32_t ringIndex) {
  TSoundDevice& d = Device();
  TStreamRing& ring = d.rings[ringIndex];
  if (!ring.buffer || !ring.active || ring.owner < 1 || ring.owner > kSoundSlots) return;
  int32_t slot = ring.owner;
  TGlobalSound& s = d.slots[slot];
  if (s.ring != ringIndex) return;
  int64_t heard = HeardPosition(s, ring);
  // The end is judged by what was heard, not by what was produced: the last decoded bytes may
  // still be seconds away from the listener when the decoder runs out.
  if (heard >= s.size && !s.loop) {
    Sound_Stop(slot);
    return;
  }
  int64_t queued = s.produced - heard;
  if (queued < 0) {
    // The output overtook the writer (a long stall): write on from where it is now.
    s.produced = heard;
    queued = 0;
  }
  int64_t free = d.ringSize - queued;
  int64_t w = s.produced % d.ringSize;
  if (free > 0 && queued < d.oneSecond) FillRing(slot, w, free);
}

// First play of a stream: the decoder is opened over the slot's image.
bool OpenStreamDecoder(TGlobalSound& s) {
  TSoundStream& st = *s.stream;
  if (st.decoder.IsOpen()) return true;
  if (st.broken) return false;
  if (!st.decoder.Open(st.image.data(), st.image.size())) {
    st.broken = true;
    Engine_AppendError("ov_open_callbacks", "", "OGG DECODING ERROR");
    return false;
  }
  if (st.decoder.Channels() < 1 || st.decoder.Channels() > 2 || st.decoder.Rate() <= 0) {
    st.broken = true;
    st.decoder.Close();
    Engine_AppendError("Sound_Play", s.fileName, "UNSUPPORTED CHANNEL COUNT OR RATE");
    return false;
  }
  s.channels = st.decoder.Channels();
  s.rate = st.decoder.Rate();
  s.bits = 16;
  st.samples = st.decoder.Samples();
  s.size = st.samples * s.channels * 2;
  return true;
}

// Prefers an idle ring that already has a buffer, then one without a buffer, and falls back on the
// last ring, which is taken even from a stream still playing on it. Gives 0 when the buffer can't
// be made.
int32_t ChooseRing(const TAudioFormat& format) {
  TSoundDevice& d = Device();
  int32_t chosen = 0;
  for (int32_t i = 1; i < kSoundRings && !chosen; ++i)
    if (d.rings[i].buffer && !d.rings[i].active) chosen = i;
  for (int32_t i = 1; i < kSoundRings && !chosen; ++i)
    if (!d.rings[i].buffer) chosen = i;
  if (!chosen) chosen = kSoundRings;
  TStreamRing& ring = d.rings[chosen];
  const bool sameFormat = ring.buffer && ring.buffer->Format().channels == format.channels &&
                          ring.buffer->Format().rate == format.rate &&
                          ring.buffer->Format().bits == format.bits;
  // A ring made for another format would play this stream at the wrong speed, so it is remade.
  if (!ring.buffer || chosen == kSoundRings || !sameFormat) {
    if (ring.active && ring.owner >= 1 && ring.owner <= kSoundSlots) {
      TGlobalSound& old = d.slots[ring.owner];
      if (old.ring == chosen) old.ring = 0;
    }
    ring.buffer.reset();
    ring.buffer = TAudioRing::Create(format, static_cast<size_t>(d.ringSize));
    ring.active = false;
    ring.owner = 0;
  }
  return ring.buffer ? chosen : 0;
}

// Starts a stream at s.start, which Sound_Stop set to where it was last heard, or from the
// beginning with restart. For a stream that is already playing, a call without restart only
// updates its loop flag.
void PlayStream(int32_t slot, bool restart, bool loop) {
  TSoundDevice& d = Device();
  TGlobalSound& s = d.slots[slot];
  if (!s.stream || !OpenStreamDecoder(s)) return;
  TAudioFormat format{s.channels, s.rate, 16};
  bool needRing = s.ring == 0;
  if (!needRing) {
    const TStreamRing& r = d.rings[s.ring];
    needRing = !r.buffer || (r.active && r.owner != slot);
  }
  if (needRing) {
    s.ring = ChooseRing(format);
    if (!s.ring) return;
  }
  TStreamRing& ring = d.rings[s.ring];
  s.loop = loop;
  if (restart) s.start = 0;
  if (ring.buffer->IsPlaying() && ring.active && ring.owner == slot && !restart) return;
  ring.buffer->Stop();
  s.produced = s.start;
  // The decoder goes to the sample the stream resumes at, so what is written matches produced.
  int64_t block = s.channels * 2;
  int64_t sample = s.start / block;
  // A looped stream's start keeps counting past its end: byte 1800000 of a 441000-sample stereo
  // stream is sample 450000, which wraps to 9000.
  if (s.loop && s.stream->samples > 0) sample %= s.stream->samples;
  sample = std::min(sample, s.stream->samples);
  s.stream->decoder.SeekSample(sample);
  // Byte p of the running position lives at p % ringSize, the same rule RefillRing uses for its
  // writes: 1800000 in a ring of 705600 gives 388800.
  int64_t o = s.produced % d.ringSize;
  ring.buffer->SetPlayCursor(static_cast<size_t>(o));
  // Taken before FillRing, which moves produced ahead by what it writes; the heard position counts
  // from here.
  s.heardBase = s.produced;
  FillRing(slot, o, d.ringSize);
  ring.active = true;
  ring.owner = slot;
  // A reused ring still carries the level of its last stream.
  ring.buffer->SetVolume(s.volumeSet ? -Sound_Attenuation(s.volume, s.groupMaster) : 0);
  ring.buffer->Play();
}

void PlayStatic(TGlobalSound& s, bool restart, bool loop) {
  if (!s.buffer) return;
  bool playing = s.buffer->IsPlaying();
  if (loop && s.has3D) {
    // Looped positional sounds start somewhere between 0.2 and 1.2 seconds in.
    int64_t n = std::lrint((RandomReal() + 0.2) * s.rate);
    s.buffer->SetPlayPosition(static_cast<size_t>(n * (s.bits / 8) * s.channels));
  }
  if (playing && restart) {
    s.buffer->SetPlayPosition(0);
    return;
  }
  s.buffer->Play(loop);
}

// Empties a slot and detaches what refers to it. The ring is stopped only if this slot still owns
// it, and the fades go with the slot because Sound_Update would otherwise apply them to the next
// sound placed there.
void ReleaseSlot(int32_t slot) {
  TSoundDevice& d = Device();
  TGlobalSound& s = d.slots[slot];
  if (s.streamed && s.ring >= 1 && s.ring <= kSoundRings) {
    TStreamRing& ring = d.rings[s.ring];
    if (ring.owner == slot) {
      if (ring.buffer) ring.buffer->Stop();
      ring.active = false;
      ring.owner = 0;
    }
  }
  DropFades(slot);
  ResetSlot(s);
  s.groupKey = 0;
  s.groupMaster = 0;
}

// Gives back a slot at its defaults, group master 1000 included. It still counts as free until the
// caller sets buffer or streamed.
TGlobalSound& TakeSlot(int32_t slot, int32_t groupKey, std::string_view name) {
  TGlobalSound& s = Device().slots[slot];
  ResetSlot(s);
  s.groupKey = groupKey;
  s.fileName = std::string(name);
  return s;
}

}  // namespace

// The curve follows the square root of volume * master / 1000. Both at 1000 give 35 (0.35 dB), 500
// with 500 makes f = 250 and gives 1955, and a volume of 0 gives 10000. The product is taken in 64
// bits so it can't overflow, and a negative one becomes 0 so sqrt stays defined.
int32_t Sound_Attenuation(int32_t volume, int32_t master) {
  double f = static_cast<double>(static_cast<int64_t>(volume) * master) / 1000.0;
  if (f < 0) f = 0;
  double s = std::sqrt(f);
  double a = 10000.0 - 10.0 * s / (s / 1309.0 + 1.0 / 132.0);
  long rounded = std::lrint(a);
  return static_cast<int32_t>(std::clamp<long>(rounded, 0, 10000));
}

bool Sound_Init(int32_t channels, int32_t rate, int32_t bits, bool use3D, intptr_t window) {
  const std::lock_guard<std::recursive_mutex> lock(SoundLock());
  Sound_Done();
  TSoundDevice& d = Device();
  std::string error;
  if (channels < 1 || channels > 2 || rate <= 0 || rate > 768000 || (bits != 8 && bits != 16)) {
    error = "unusable output format";
  } else if (Audio_Open(TAudioFormat{channels, rate, bits}, error)) {
    d.ready = true;
  }
  if (!d.ready) {
    std::fprintf(stderr, "Sound: %s; the game runs silent.\n", error.c_str());
    return false;
  }
  d.use3D = use3D;
  d.channels = channels;
  d.rate = rate;
  d.bits = bits;
  d.oneSecond = int64_t(rate) * channels * 2;
  // Four seconds of 16-bit sound in the output's format, whatever bits says, because streams
  // decode to 16 bits: 44100 Hz stereo gives 705600 bytes, with oneSecond at 176400.
  d.ringSize = int64_t(rate) * channels * 8;
  d.staging.clear();
  d.lastRefill = 0;
  d.changed3D = false;
  d.slots.clear();
  d.slots.resize(kSoundSlots + 1);
  for (auto& ring : d.rings) ring = TStreamRing();
  d.fades.clear();
  return true;
}

// Rings and slots release their buffers before the output closes under them. A second call finds
// nothing left to release, and ready keeps Audio_Close from running twice.
void Sound_Done() {
  const std::lock_guard<std::recursive_mutex> lock(SoundLock());
  TSoundDevice& d = Device();
  d.fades.clear();
  for (auto& ring : d.rings) ring = TStreamRing();
  d.slots.clear();
  d.slots.shrink_to_fit();
  d.staging.clear();
  d.staging.shrink_to_fit();
  if (d.ready) Audio_Close();
  d.ready = false;
}

bool Sound_Ready() { return Device().ready; }

const TGlobalSound* Sound_GetSlot(int32_t slot) { return ValidSlot(slot) ? &Device().slots[slot] : nullptr; }

bool Sound_IsPlaying(int32_t slot) {
  const std::lock_guard<std::recursive_mutex> lock(SoundLock());
  if (!ValidSlot(slot)) return false;
  const TGlobalSound& s = Device().slots[slot];
  if (s.buffer) return s.buffer->IsPlaying();
  return RingPlayingFor(slot) && Device().rings[s.ring].buffer->IsPlaying();
}

// Returns the size in bytes and puts the slot number in slot; both are 0 on failure. The buffer is
// made before the slot is taken, so a failure leaves the table as it was.
int32_t Sound_LoadWAVFromMemory(std::string_view name, const uint8_t* data, size_t size, int32_t& slot,
                                int32_t groupKey, bool use3D) {
  const std::lock_guard<std::recursive_mutex> lock(SoundLock());
  slot = 0;
  if (!Device().ready) return 0;
  TWaveInfo info;
  std::string reason;
  if (!Sound_ReadWAVHeader(data, size, info, reason)) {
    if (!Sound_WAVRefusalIsQuiet(reason)) Engine_AppendError("Sound_LoadWAV", name, reason);
    return 0;
  }
  int32_t free = FirstFreeSlot();
  if (!free) return 0;
  bool positional = use3D && Device().use3D;
  TAudioFormat format{info.channels, info.rate, info.bits};
  auto buffer = TAudioBuffer::Create(format, data + info.dataOffset, info.dataSize, positional);
  if (!buffer) {
    DeviceError("DirectSound.CreateSoundBuffer \"" + std::string(name) + "\"",
                "The sound output could not make a buffer for this sound.");
    return 0;
  }
  TGlobalSound& s = TakeSlot(free, groupKey, name);
  s.buffer = std::move(buffer);
  s.size = static_cast<int64_t>(info.dataSize);
  s.channels = info.channels;
  s.rate = info.rate;
  s.bits = info.bits;
  s.has3D = positional;
  slot = free;
  return static_cast<int32_t>(s.size);
}

int32_t Sound_LoadWAV(std::string_view path, int32_t& slot, int32_t groupKey, bool use3D) {
  slot = 0;
  if (!Device().ready) return 0;
  std::vector<uint8_t> image;
  if (!ReadWholeFile(path, image)) return 0;
  return Sound_LoadWAVFromMemory(path, image.data(), image.size(), slot, groupKey, use3D);
}

int32_t OGG_LoadSoundFromMemory(std::string_view name, const uint8_t* data, size_t size, int32_t& slot,
                                int32_t groupKey, bool use3D) {
  slot = 0;
  if (!Device().ready) return 0;
  TOggInfo info;
  std::vector<uint8_t> pcm;
  std::string reason;
  if (!OGG_DecodeWhole(data, size, kMaxDecodedBytes, info, pcm, reason)) {
    if (reason == "OGG DECODING ERROR")
      Engine_AppendError("ov_open_callbacks", "", reason);
    else
      Engine_AppendError("OGG_LoadSound", name, reason);
    return 0;
  }
  if (pcm.size() < size_t(info.channels) * 2) {
    Engine_AppendError("OGG_LoadSound", name, "NO SOUND DATA");
    return 0;
  }
  // Decoded outside the lock: the loader thread must not hold up the frame's sound work.
  const std::lock_guard<std::recursive_mutex> lock(SoundLock());
  int32_t free = FirstFreeSlot();
  if (!free) return 0;
  bool positional = use3D && Device().use3D;
  TAudioFormat format{info.channels, info.rate, 16};
  auto buffer = TAudioBuffer::Create(format, pcm.data(), pcm.size(), positional);
  if (!buffer) return 0;
  TGlobalSound& s = TakeSlot(free, groupKey, name);
  s.buffer = std::move(buffer);
  s.size = static_cast<int64_t>(pcm.size());
  s.channels = info.channels;
  s.rate = info.rate;
  s.bits = 16;
  s.has3D = positional;
  slot = free;
  return static_cast<int32_t>(s.size);
}

int32_t OGG_LoadSound(std::string_view path, int32_t& slot, int32_t groupKey, bool use3D) {
  slot = 0;
  if (!Device().ready) return 0;
  std::vector<uint8_t> image;
  if (!ReadWholeFile(path, image)) {
    Engine_AppendError("OGG_LoadSound", path, "FILE NOT FOUND");
    return 0;
  }
  return OGG_LoadSoundFromMemory(path, image.data(), image.size(), slot, groupKey, use3D);
}

// Returns 0 even on success; the result is slot. Nothing is decoded here: the image is kept as it
// is, and errors in it show up at the first play.
int32_t Sound_OpenStreamFromMemory(std::string_view name, std::vector<uint8_t> image, int32_t& slot,
                                   int32_t groupKey) {
  const std::lock_guard<std::recursive_mutex> lock(SoundLock());
  slot = 0;
  TSoundDevice& d = Device();
  if (!d.ready) return 0;
  // The same music opened again replaces its earlier slot, unless that one is being heard.
  int32_t target = 0;
  for (int32_t i = 1; i <= kSoundSlots && !target; ++i) {
    const TGlobalSound& s = d.slots[i];
    if (s.streamed && s.groupKey == groupKey && s.fileName == name && !RingPlayingFor(i)) target = i;
  }
  if (target)
    ReleaseSlot(target);
  else
    target = FirstFreeSlot();
  if (!target) return 0;
  TGlobalSound& s = TakeSlot(target, groupKey, name);
  s.streamed = true;
  s.streamKind = 2;
  s.stream = std::make_unique<TSoundStream>();
  s.stream->image = std::move(image);
  if (d.staging.empty()) d.staging.resize(static_cast<size_t>(d.ringSize));
  slot = target;
  return 0;
}

int32_t Sound_OpenStream(std::string_view path, int32_t& slot, int32_t groupKey) {
  slot = 0;
  if (!Device().ready) return 0;
  std::vector<uint8_t> image;
  if (!ReadWholeFile(path, image)) return 0;
  return Sound_OpenStreamFromMemory(path, std::move(image), slot, groupKey);
}

// Outputs are written on failure too, with bits at 0. Size and length are clamped to what int32_t
// holds; the size of 16-bit stereo at 44100 Hz reaches that after about 3 h 23 min.
bool OGG_GetInfoFromMemory(const uint8_t* data, size_t size, int32_t* outSize, int32_t* channels,
                           int32_t* rate, int32_t* bits, int32_t* lengthMs) {
  TOggInfo info;
  bool ok = OGG_ReadInfo(data, size, info);
  int64_t bytes = info.samples * info.channels * 2;
  if (outSize) *outSize = static_cast<int32_t>(std::clamp<int64_t>(bytes, 0, INT32_MAX));
  if (channels) *channels = info.channels;
  if (rate) *rate = info.rate;
  if (bits) *bits = ok ? 16 : 0;
  if (lengthMs) {
    double ms = info.rate > 0 ? static_cast<double>(info.samples) / info.rate * 1000.0 : 0.0;
    *lengthMs = static_cast<int32_t>(std::clamp<double>(std::nearbyint(ms), 0, INT32_MAX));
  }
  return ok;
}

bool OGG_GetInfo(std::string_view path, int32_t* size, int32_t* channels, int32_t* rate, int32_t* bits,
                 int32_t* lengthMs) {
  std::vector<uint8_t> image;
  if (!ReadWholeFile(path, image)) image.clear();
  return OGG_GetInfoFromMemory(image.data(), image.size(), size, channels, rate, bits, lengthMs);
}

void Sound_Play(int32_t slot, bool restart, bool loop) {
  const std::lock_guard<std::recursive_mutex> lock(SoundLock());
  if (!ValidSlot(slot)) return;
  TGlobalSound& s = Device().slots[slot];
  if (s.streamed)
    PlayStream(slot, restart, loop);
  else
    PlayStatic(s, restart, loop);
}

// A stream's ring is given up but keeps its buffer, ready for ChooseRing to lend again; the slot
// keeps its position for the next play.
void Sound_Stop(int32_t slot) {
  const std::lock_guard<std::recursive_mutex> lock(SoundLock());
  if (!ValidSlot(slot)) return;
  TSoundDevice& d = Device();
  TGlobalSound& s = d.slots[slot];
  if (!s.streamed) {
    if (s.buffer) s.buffer->Stop();
    return;
  }
  if (!RingPlayingFor(slot)) return;
  TStreamRing& ring = d.rings[s.ring];
  // Resume where the listener stopped hearing it, on a whole sample frame.
  int64_t heard = std::max<int64_t>(0, HeardPosition(s, ring));
  int64_t block = std::max(1, s.channels * 2);
  // Rounding down avoids resuming inside a frame: 176403 bytes heard in stereo become 176400.
  s.start = heard - heard % block;
  ring.buffer->Stop();
  ring.active = false;
}

// The volume is stored even when a stream has no ring playing; PlayStream applies it once one
// starts.
void Sound_SetVolume(int32_t slot, int32_t volume) {
  const std::lock_guard<std::recursive_mutex> lock(SoundLock());
  if (!ValidSlot(slot)) return;
  TSoundDevice& d = Device();
  TGlobalSound& s = d.slots[slot];
  s.volume = std::clamp(volume, 0, 1000);
  s.volumeSet = true;
  int32_t level = -Sound_Attenuation(s.volume, s.groupMaster);
  if (s.buffer)
    s.buffer->SetVolume(level);
  else if (RingPlayingFor(slot))
    d.rings[s.ring].buffer->SetVolume(level);
}

void Sound_SetGroupVolume(int32_t groupKey, int32_t volume) {
  const std::lock_guard<std::recursive_mutex> lock(SoundLock());
  if (!Device().ready) return;
  for (int32_t i = 1; i <= kSoundSlots; ++i) {
    const TGlobalSound& s = Device().slots[i];
    // Slots with a running fade are left alone, since the next Sound_Update would overwrite the
    // volume. A fade that is queued but not yet begun doesn't hold the change off.
    if (s.groupKey == groupKey && !s.currentFade && !IsFree(s)) Sound_SetVolume(i, volume);
  }
}

// The master is stored in each slot, not per group, so it reaches only the sounds loaded now; one
// loaded later starts at 1000.
void Sound_SetGroupMaster(int32_t groupKey, int32_t master) {
  const std::lock_guard<std::recursive_mutex> lock(SoundLock());
  if (!Device().ready) return;
  for (int32_t i = 1; i <= kSoundSlots; ++i) {
    TGlobalSound& s = Device().slots[i];
    if (s.groupKey != groupKey || IsFree(s)) continue;
    s.groupMaster = std::clamp(master, 0, 1000);
    Sound_SetVolume(i, s.volume);
  }
}

// Works for static sounds only; a stream has no buffer and gives 0. Fades are not carried over.
// The copy takes the source's volume and master, applied to its buffer only if a volume was set
// before.
int32_t Sound_Duplicate(int32_t slot) {
  const std::lock_guard<std::recursive_mutex> lock(SoundLock());
  if (!ValidSlot(slot)) return 0;
  TSoundDevice& d = Device();
  if (!d.slots[slot].buffer) return 0;
  int32_t free = FirstFreeSlot();
  if (!free) return 0;
  TGlobalSound& src = d.slots[slot];
  bool positional = src.has3D && d.use3D;
  auto buffer = src.buffer->Duplicate(positional);
  if (!buffer) {
    DeviceError("DirectSound.DuplicateSoundBuffer", "The sound output could not duplicate the buffer.");
    return 0;
  }
  TGlobalSound& s = d.slots[free];
  ResetSlot(s);
  s.groupKey = src.groupKey;
  s.size = src.size;
  s.buffer = std::move(buffer);
  s.volume = src.volume;
  s.groupMaster = src.groupMaster;
  s.fileName = src.fileName;
  s.has3D = positional;
  s.channels = src.channels;
  s.rate = src.rate;
  s.bits = src.bits;
  s.volumeSet = src.volumeSet;
  if (s.volumeSet) s.buffer->SetVolume(-Sound_Attenuation(s.volume, s.groupMaster));
  return free;
}

void Sound_Free(int32_t slot) {
  const std::lock_guard<std::recursive_mutex> lock(SoundLock());
  if (!ValidSlot(slot)) return;
  if (IsFree(Device().slots[slot])) return;
  ReleaseSlot(slot);
}

void Sound_SetPosition3D(int32_t slot, float x, float y, float z) {
  const std::lock_guard<std::recursive_mutex> lock(SoundLock());
  if (!ValidSlot(slot)) return;
  TSoundDevice& d = Device();
  TGlobalSound& s = d.slots[slot];
  if (!s.has3D || !d.use3D || !s.buffer) return;
  s.buffer->Set3D(TAudioVector{x, y, z}, 30.0f, 180.0f);
  // Only noted here; Sound_Update commits the 3D changes gathered since its last call together.
  d.changed3D = true;
}

void Sound_SetListener(const TSoundVector& position, const TSoundVector& front, const TSoundVector& top) {
  const std::lock_guard<std::recursive_mutex> lock(SoundLock());
  TSoundDevice& d = Device();
  if (!d.ready || !d.use3D) return;
  Audio_SetListener(TAudioVector{position.x, position.y, position.z}, TAudioVector{front.x, front.y, front.z},
                    TAudioVector{top.x, top.y, top.z}, 4.0f);
  d.changed3D = true;
}

// Only queues the fade; Sound_Update starts it. The list stays sorted by start, with equal starts
// in call order, because Sound_Update stops at the first fade whose time hasn't come.
void Sound_Fade(int32_t startMs, int32_t durationMs, int32_t fromVolume, int32_t targetVolume, int32_t slot) {
  const std::lock_guard<std::recursive_mutex> lock(SoundLock());
  if (!ValidSlot(slot)) return;
  auto& fades = Device().fades;
  auto at =
      std::find_if(fades.begin(), fades.end(), [startMs](const TSoundFade& f) { return f.start > startMs; });
  fades.insert(at, TSoundFade{startMs, durationMs, fromVolume, targetVolume, slot});
}

void Sound_Update() {
  const std::lock_guard<std::recursive_mutex> lock(SoundLock());
  TSoundDevice& d = Device();
  if (!d.ready) return;
  const uint32_t clock = GetGameTime(true);
  int64_t now = static_cast<int64_t>(clock);
  // If the clock has gone back, waiting for it to pass the old mark would leave the rings to run
  // dry.
  if (now < d.lastRefill) d.lastRefill = 0;
  if (now - d.lastRefill > kRefillIntervalMs) {
    for (int32_t i = 1; i <= kSoundRings; ++i)
      if (d.rings[i].active) RefillRing(i);
    d.lastRefill = now;
  }
  Audio_Update();

  // Fade times are compared as wrapping differences, so the clock passing 2^31 ms changes nothing.
  auto elapsed = [clock](const TSoundFade& f) {
    return static_cast<int64_t>(static_cast<int32_t>(clock - static_cast<uint32_t>(f.start)));
  };
  for (auto it = d.fades.begin(); it != d.fades.end() && elapsed(*it) > 0;) {
    TSoundFade& f = *it;
    TGlobalSound& s = d.slots[f.slot];
    // A fade of duration 0 ends here too, so the division below never sees a zero.
    if (elapsed(f) > f.duration) {
      Sound_SetVolume(f.slot, f.target);
      if (f.target == 0) Sound_Stop(f.slot);
      s.currentFade = nullptr;
      it = d.fades.erase(it);
      continue;
    }
    // When two fades of one slot overlap, the newcomer takes over: the older one's target becomes
    // the volume reached, and this one starts from that volume instead of its own. If the slot
    // stands at 400, a fade given from 1000 goes on from 400, without a jump.
    if (s.currentFade && s.currentFade != &f) {
      s.currentFade->start = 0;
      s.currentFade->duration = 0;
      s.currentFade->target = s.volume;
      f.from = s.volume;
    }
    // A fade from 0 starts the sound itself, from its beginning and looped. Setting from to 1
    // keeps that from happening again on the next update.
    if (f.from == 0) {
      f.from = 1;
      Sound_SetVolume(f.slot, 1);
      Sound_Play(f.slot, true, true);
    }
    // Fading from 1 to 1000 over 2000 ms, 500 ms in: 500 * 999 / 2000 truncates to 249, plus 1
    // gives 250.
    int64_t volume = elapsed(f) * (int64_t(f.target) - f.from) / f.duration + f.from;
    Sound_SetVolume(f.slot, static_cast<int32_t>(volume));
    if (volume == 0) Sound_Stop(f.slot);
    s.currentFade = &f;
    ++it;
  }

  if (d.changed3D) {
    Audio_Commit3D();
    d.changed3D = false;
  }
}
