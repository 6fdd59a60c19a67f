/*
 * Plays sounds through OpenAL on one output that the functions and both classes share.
 * TAudioBuffer plays a whole loaded sound through a source of its own; TAudioRing streams from a
 * ring in memory that is fed to its source piece by piece. Both are made only while a device is
 * open and are entered in the Buffers() and Rings() sets, which Audio_Close, Audio_Commit3D and
 * Audio_Update walk through. Audio_Update has to be called regularly, or the rings run dry.
 * Listener and 3D settings are only stored when set and reach OpenAL at Audio_Commit3D.
 * Audio_SetLoopback acts on the next Audio_Open.
 */
#include "platform/Audio/Audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace {

ALCdevice* gDevice = nullptr;
ALCcontext* gContext = nullptr;
bool gLoopbackWanted = false;
bool gLoopback = false;
TAudioFormat gFormat;
LPALCRENDERSAMPLESSOFT gRenderSamples = nullptr;

TAudioVector gListenerPosition;
TAudioVector gListenerFront{0, 0, 1};
TAudioVector gListenerTop{0, 1, 0};
float gRolloff = 1.0f;
bool gDirectChannels = false;
bool gSpatialize = false;

// Never destroyed: buffers may be released by other units' shut-down after this one's.
std::set<TAudioBuffer*>& Buffers() {
  static auto* buffers = new std::set<TAudioBuffer*>;
  return *buffers;
}
std::set<TAudioRing*>& Rings() {
  static auto* rings = new std::set<TAudioRing*>;
  return *rings;
}

// Left-handed engine frame to OpenAL's right-handed one.
void ToAL(const TAudioVector& v, ALfloat out[3]) {
  // The two frames differ only in the direction of z, so negating it is enough: (1, 2, 3) becomes
  // (1, 2, -3).
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

ALenum ALFormat(const TAudioFormat& f) {
  if (f.channels == 1 && f.bits == 8) return AL_FORMAT_MONO8;
  if (f.channels == 1 && f.bits == 16) return AL_FORMAT_MONO16;
  if (f.channels == 2 && f.bits == 8) return AL_FORMAT_STEREO8;
  if (f.channels == 2 && f.bits == 16) return AL_FORMAT_STEREO16;
  return 0;
}

bool Usable(const TAudioFormat& f) { return ALFormat(f) != 0 && f.rate > 0 && f.rate <= 768000; }

// OpenAL keeps an error until it is read. Emptying it before a checked call makes the next
// alGetError tell of that call alone.
void ClearErrors() {
  while (alGetError() != AL_NO_ERROR) {
  }
}

// A non-positional source plays like a plain buffer: centred, no distance fade, channels as stored.
void SetupSource(ALuint source, bool positional) {
  if (positional) {
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    if (gSpatialize) alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, AL_TRUE);
  } else {
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0);
    if (gSpatialize) alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, AL_FALSE);
    if (gDirectChannels) alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
  }
}

// A plain (not positional) mono buffer plays at full level on both sides. OpenAL pans a mono source
// down by the pan law, so such sound is handed over as stereo.
TAudioFormat Widened(const TAudioFormat& f) { return TAudioFormat{2, f.rate, f.bits}; }

// Writes each mono sample twice, left then right, so the output has twice the bytes: 8 bytes of
// 16-bit sound are 4 frames and become 16. A partial last sample is dropped.
void Widen(const TAudioFormat& f, const uint8_t* data, size_t bytes, std::vector<uint8_t>& out) {
  size_t sample = f.bits / 8;
  size_t frames = bytes / sample;
  out.resize(frames * sample * 2);
  for (size_t i = 0; i < frames; ++i) {
    std::memcpy(&out[i * sample * 2], data + i * sample, sample);
    std::memcpy(&out[i * sample * 2 + sample], data + i * sample, sample);
  }
}

float Distance(const TAudioVector& a, const TAudioVector& b) {
  float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

void Audio_SetLoopback(bool loopback) { gLoopbackWanted = loopback; }

// On failure no device stays open. An output that was open before is closed first, even when the
// new format is then refused, and existing buffers lose their sources.
bool Audio_Open(const TAudioFormat& format, std::string& error) {
  error.clear();
  if (gDevice) Audio_Close();
  if (format.channels < 1 || format.channels > 2 || format.rate <= 0) {
    error = "unusable output format";
    return false;
  }
  gFormat = format;
  // The longest list takes 15 of the 16 places: seven pairs, two of them for loopback, and the
  // closing 0. Another pair needs a larger array.
  ALCint attributes[16];
  int n = 0;
  if (gLoopbackWanted) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
      error = "no loopback device";
      return false;
    }
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    gRenderSamples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !gRenderSamples) {
      error = "no loopback device";
      return false;
    }
    gDevice = open(nullptr);
    attributes[n++] = ALC_FORMAT_CHANNELS_SOFT;
    attributes[n++] = format.channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT;
    attributes[n++] = ALC_FORMAT_TYPE_SOFT;
    attributes[n++] = ALC_SHORT_SOFT;
    gLoopback = true;
  } else {
    gDevice = alcOpenDevice(nullptr);
    gLoopback = false;
  }
  if (!gDevice) {
    error = "no sound device could be opened";
    return false;
  }
  attributes[n++] = ALC_FREQUENCY;
  attributes[n++] = format.rate;
  // Every loaded sound and each of its duplicates keeps a source, as every sound buffer did: the
  // game loads several hundred, well past the device's default of 256.
  attributes[n++] = ALC_MONO_SOURCES;
  attributes[n++] = Audio_MonoSources;
  attributes[n++] = ALC_STEREO_SOURCES;
  attributes[n++] = Audio_StereoSources;
  if (alcIsExtensionPresent(gDevice, "ALC_SOFT_HRTF")) {
    attributes[n++] = ALC_HRTF_SOFT;
    attributes[n++] = ALC_FALSE;
  }
  if (alcIsExtensionPresent(gDevice, "ALC_SOFT_output_limiter")) {
    attributes[n++] = ALC_OUTPUT_LIMITER_SOFT;
    attributes[n++] = ALC_FALSE;
  }
  attributes[n++] = 0;
  gContext = alcCreateContext(gDevice, attributes);
  if (!gContext || !alcMakeContextCurrent(gContext)) {
    if (gContext) alcDestroyContext(gContext);
    alcCloseDevice(gDevice);
    gContext = nullptr;
    gDevice = nullptr;
    error = "the sound device refused the output format";
    return false;
  }
  gDirectChannels = alIsExtensionPresent("AL_SOFT_direct_channels");
  gSpatialize = alIsExtensionPresent("AL_SOFT_source_spatialize");
  // Within the minimum distance a sound is at full level, then it fades: with rolloff 1 and
  // minimum 10 it has 10 / (10 + 10) = 0.5 of its level at distance 20.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alDopplerFactor(1.0f);
  gListenerPosition = {};
  gListenerFront = {0, 0, 1};
  gListenerTop = {0, 1, 0};
  gRolloff = 1.0f;
  Audio_Commit3D();
  ClearErrors();
  return true;
}

// The order matters: rings and sources are released while the context is current and gDevice is
// set, because DropQueue makes its OpenAL calls only then. The objects stay registered with
// source_ 0, which turns their output calls into no-ops.
void Audio_Close() {
  if (!gDevice) return;
  // Whatever is still alive loses its output objects; it stays harmless to use.
  for (TAudioRing* ring : Rings()) ring->DropQueue();
  for (TAudioBuffer* buffer : Buffers()) {
    if (buffer->source_) {
      alSourceStop(buffer->source_);
      alDeleteSources(1, &buffer->source_);
      buffer->source_ = 0;
    }
  }
  alcMakeContextCurrent(nullptr);
  if (gContext) alcDestroyContext(gContext);
  alcCloseDevice(gDevice);
  gContext = nullptr;
  gDevice = nullptr;
  gLoopback = false;
}

bool Audio_IsOpen() { return gDevice != nullptr; }

bool Audio_RenderLoopback(int16_t* out, int frames) {
  if (!gDevice || !gLoopback || !gRenderSamples || frames < 0) return false;
  gRenderSamples(gDevice, out, frames);
  return true;
}

// Turns hundredths of a decibel into a linear factor: -2000 gives 0.1 and -600 about 0.5. Values
// above 0 are cut to 0, so nothing is amplified.
float Audio_VolumeToGain(int32_t hundredthsDb) {
  if (hundredthsDb > 0) hundredthsDb = 0;
  return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

void Audio_SetListener(const TAudioVector& position, const TAudioVector& front, const TAudioVector& top,
                       float rolloffFactor) {
  gListenerPosition = position;
  gListenerFront = front;
  gListenerTop = top;
  gRolloff = rolloffFactor;
}

void Audio_Commit3D() {
  if (!gDevice) return;
  ALfloat position[3];
  ToAL(gListenerPosition, position);
  ALfloat orientation[6];
  ToAL(gListenerFront, orientation);
  ToAL(gListenerTop, orientation + 3);
  alListenerfv(AL_POSITION, position);
  alListener3f(AL_VELOCITY, 0, 0, 0);
  alListenerfv(AL_ORIENTATION, orientation);
  // Each positional buffer is visited, not just the changed ones, since a moved listener or a new
  // rolloff also alters its fade and mute.
  for (TAudioBuffer* buffer : Buffers())
    if (buffer->positional_) buffer->Apply3D();
  ClearErrors();
}

void Audio_Update() {
  if (!gDevice) return;
  for (TAudioRing* ring : Rings()) ring->Pump();
}

// ---- static buffers ----

struct TAudioBuffer::TShared {
  ALuint buffer = 0;
  ~TShared() {
    if (buffer && gDevice) alDeleteBuffers(1, &buffer);
  }
};

// Leaves the set first, so that Audio_Close and Audio_Commit3D cannot meet a dead pointer.
TAudioBuffer::~TAudioBuffer() {
  Buffers().erase(this);
  if (source_ && gDevice) {
    alSourceStop(source_);
    alDeleteSources(1, &source_);
  }
}

std::unique_ptr<TAudioBuffer> TAudioBuffer::Create(const TAudioFormat& format, const void* data, size_t bytes,
                                                   bool positional) {
  if (!gDevice || !Usable(format) || bytes == 0) return nullptr;
  size_t whole = bytes - bytes % format.BlockAlign();
  if (whole == 0 || whole > 0x7FFFFFFF) return nullptr;
  ClearErrors();
  auto shared = std::make_shared<TShared>();
  alGenBuffers(1, &shared->buffer);
  if (alGetError() != AL_NO_ERROR) {
    shared->buffer = 0;
    return nullptr;
  }
  // Bytes held by OpenAL per byte of the caller's sound: 2 after widening, otherwise 1. Positions
  // are multiplied by it going in and divided by it coming out.
  size_t scale = 1;
  if (!positional && format.channels == 1) {
    std::vector<uint8_t> wide;
    Widen(format, static_cast<const uint8_t*>(data), whole, wide);
    if (wide.size() > 0x7FFFFFFF) return nullptr;
    alBufferData(shared->buffer, ALFormat(Widened(format)), wide.data(), static_cast<ALsizei>(wide.size()),
                 format.rate);
    scale = 2;
  } else {
    alBufferData(shared->buffer, ALFormat(format), data, static_cast<ALsizei>(whole), format.rate);
  }
  if (alGetError() != AL_NO_ERROR) return nullptr;
  std::unique_ptr<TAudioBuffer> result(new TAudioBuffer());
  result->shared_ = std::move(shared);
  result->format_ = format;
  result->bytes_ = bytes;
  result->positional_ = positional;
  result->scale_ = scale;
  alGenSources(1, &result->source_);
  if (alGetError() != AL_NO_ERROR) {
    result->source_ = 0;
    return nullptr;
  }
  Buffers().insert(result.get());
  SetupSource(result->source_, positional);
  alSourcei(result->source_, AL_BUFFER, static_cast<ALint>(result->shared_->buffer));
  ClearErrors();
  return result;
}

// The duplicate shares the sample data but has its own source. It takes over no volume, loop flag,
// play position or 3D setting.
std::unique_ptr<TAudioBuffer> TAudioBuffer::Duplicate(bool positional) const {
  if (!gDevice || !shared_ || !source_) return nullptr;
  ClearErrors();
  std::unique_ptr<TAudioBuffer> result(new TAudioBuffer());
  result->shared_ = shared_;
  result->format_ = format_;
  result->bytes_ = bytes_;
  // Data that was widened at creation is stereo, so a duplicate of it is not made positional even
  // when that is asked for.
  result->positional_ = positional && scale_ == 1;
  result->scale_ = scale_;
  alGenSources(1, &result->source_);
  if (alGetError() != AL_NO_ERROR) {
    result->source_ = 0;
    return nullptr;
  }
  Buffers().insert(result.get());
  SetupSource(result->source_, result->positional_);
  alSourcei(result->source_, AL_BUFFER, static_cast<ALint>(shared_->buffer));
  ClearErrors();
  return result;
}

void TAudioBuffer::Play(bool loop) {
  if (!source_) return;
  // Set even while playing, so a call can change the looping of a running sound. The test below
  // keeps alSourcePlay from starting it over; a paused source goes on where it was.
  alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  if (!IsPlaying()) alSourcePlay(source_);
}

void TAudioBuffer::Stop() {
  if (!source_) return;
  // A stopped buffer keeps its position, so pause rather than rewind.
  if (IsPlaying()) alSourcePause(source_);
}

bool TAudioBuffer::IsPlaying() const {
  if (!source_) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void TAudioBuffer::SetPlayPosition(size_t bytes) {
  if (!source_) return;
  size_t block = format_.BlockAlign();
  if (bytes >= bytes_) return;  // refused, as a position past the end is
  bytes -= bytes % block;
  ALint state = AL_STOPPED;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  if (state == AL_STOPPED) {
    // A stopped source forgets its offset; start it paused at the position instead.
    alSourceRewind(source_);
  }
  // bytes counts the caller's sound, so byte 1000 of a widened one is offset 2000 in OpenAL.
  alSourcei(source_, AL_BYTE_OFFSET, static_cast<ALint>(bytes * scale_));
  ClearErrors();
}

size_t TAudioBuffer::PlayPosition() const {
  if (!source_) return 0;
  ALint offset = 0;
  alGetSourcei(source_, AL_BYTE_OFFSET, &offset);
  return offset > 0 ? static_cast<size_t>(offset) / scale_ : 0;
}

void TAudioBuffer::SetVolume(int32_t hundredthsDb) {
  gain_ = Audio_VolumeToGain(hundredthsDb);
  if (source_) alSourcef(source_, AL_GAIN, muted_ ? 0.0f : gain_);
}

void TAudioBuffer::Set3D(const TAudioVector& position, float minDistance, float maxDistance) {
  position_ = position;
  minDistance_ = minDistance;
  maxDistance_ = maxDistance;
  pending3D_ = true;
}

void TAudioBuffer::Apply3D() {
  if (!source_ || !positional_) return;
  if (pending3D_) {
    ALfloat p[3];
    ToAL(position_, p);
    alSourcefv(source_, AL_POSITION, p);
    alSource3f(source_, AL_VELOCITY, 0, 0, 0);
    alSourcef(source_, AL_REFERENCE_DISTANCE, minDistance_);
    alSourcef(source_, AL_MAX_DISTANCE, maxDistance_);
    pending3D_ = false;
  }
  // Outside the pending block because gRolloff can change without a new Set3D.
  alSourcef(source_, AL_ROLLOFF_FACTOR, gRolloff);
  // Silent beyond the far distance rather than held at the level there.
  muted_ = Distance(position_, gListenerPosition) > maxDistance_;
  alSourcef(source_, AL_GAIN, muted_ ? 0.0f : gain_);
}

// ---- streaming rings ----

namespace {
constexpr int kRingPieces = 16;   // a piece is a sixteenth of the ring
// This sets how long a ring lasts without Audio_Update: for 64000 bytes two pieces are 8000, about
// 181 ms of 22050 Hz mono 16-bit sound.
constexpr int kQueuedPieces = 2;  // pieces handed to the output ahead of the cursor
}  // namespace

TAudioRing::~TAudioRing() {
  Rings().erase(this);
  DropQueue();
}

std::unique_ptr<TAudioRing> TAudioRing::Create(const TAudioFormat& format, size_t bytes) {
  if (!gDevice || !Usable(format)) return nullptr;
  size_t block = format.BlockAlign();
  bytes -= bytes % block;
  // At least sixteen blocks, so that a piece is never smaller than one block; with pieces of 0
  // bytes the queue would not advance through the ring.
  if (bytes < block * kRingPieces || bytes > 0x7FFFFFFF) return nullptr;
  std::unique_ptr<TAudioRing> ring(new TAudioRing());
  ring->format_ = format;
  // Starts as silence: 8-bit samples are unsigned with 0x80 as the middle, 16-bit ones are signed
  // around 0.
  ring->ring_.assign(bytes, format.bits == 8 ? 0x80 : 0);
  ring->pieceBytes_ = bytes / kRingPieces;
  // Cutting pieces to whole blocks can leave a remainder: 1000 bytes at block 4 give 62, cut to
  // 60, so sixteen pieces cover 960 and a last one of 40 closes the ring.
  ring->pieceBytes_ -= ring->pieceBytes_ % block;
  ClearErrors();
  alGenSources(1, &ring->source_);
  if (alGetError() != AL_NO_ERROR) {
    ring->source_ = 0;
    return nullptr;
  }
  ring->allBuffers_.resize(kQueuedPieces + 1);
  alGenBuffers(static_cast<ALsizei>(ring->allBuffers_.size()), ring->allBuffers_.data());
  if (alGetError() != AL_NO_ERROR) {
    ring->allBuffers_.clear();
    return nullptr;
  }
  ring->freeBuffers_ = ring->allBuffers_;
  Rings().insert(ring.get());
  SetupSource(ring->source_, false);
  ClearErrors();
  return ring;
}

// The source goes before the buffers, because OpenAL refuses to delete a buffer still attached to
// a source. With source_ 0 afterwards a second call does no OpenAL work, and the sound data in
// ring_ stays.
void TAudioRing::DropQueue() {
  if (source_ && gDevice) {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
    if (!allBuffers_.empty()) alDeleteBuffers(static_cast<ALsizei>(allBuffers_.size()), allBuffers_.data());
  }
  source_ = 0;
  allBuffers_.clear();
  freeBuffers_.clear();
  queued_.clear();
  playing_ = false;
}

// Wraps at the end: in a ring of 1000, 200 bytes at 900 go to 900-999 and 0-99. Anything beyond
// one ring length is dropped. Queued pieces are copies, so new data written over them is not heard
// until the cursor comes round again.
void TAudioRing::Write(size_t offset, const uint8_t* data, size_t n) {
  size_t size = ring_.size();
  if (size == 0) return;
  offset %= size;
  n = std::min(n, size);
  size_t first = std::min(n, size - offset);
  std::memcpy(ring_.data() + offset, data, first);
  if (n > first) std::memcpy(ring_.data(), data + first, n - first);
}

size_t TAudioRing::PlayCursor() const {
  if (!playing_ || queued_.empty() || !source_) return cursor_;
  ALint processed = 0, offset = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  alGetSourcei(source_, AL_BYTE_OFFSET, &offset);
  // The offset counts from the oldest buffer still queued, processed ones included.
  size_t at = queued_.front().offset + static_cast<size_t>(std::max(offset, 0)) / OutputScale();
  // With all pieces processed the source has stopped and its offset no longer tells the position,
  // so the end of the last piece is used.
  if (processed >= static_cast<ALint>(queued_.size())) {
    const TPiece& last = queued_.back();
    at = last.offset + last.bytes;
  }
  // Queued pieces may lie on both sides of the ring's end: with the oldest at 960, offset 50 gives
  // 1010, which is 10 in a ring of 1000.
  return at % ring_.size();
}

void TAudioRing::SetPlayCursor(size_t offset) {
  if (playing_ || ring_.empty()) return;
  offset %= ring_.size();
  cursor_ = offset - offset % format_.BlockAlign();
  played_ = 0;
}

// Keeps counting where PlayCursor wraps: played_ holds the pieces that Pump has retired, and the
// source offset adds the part since.
uint64_t TAudioRing::Played() const {
  if (!playing_ || queued_.empty() || !source_) return played_;
  ALint processed = 0, offset = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  alGetSourcei(source_, AL_BYTE_OFFSET, &offset);
  if (processed >= static_cast<ALint>(queued_.size())) {
    uint64_t all = played_;
    for (const TPiece& piece : queued_) all += piece.bytes;
    return all;
  }
  return played_ + static_cast<uint64_t>(std::max(offset, 0)) / OutputScale();
}

void TAudioRing::QueueAhead() {
  while (!freeBuffers_.empty() && queued_.size() < static_cast<size_t>(kQueuedPieces)) {
    size_t offset = nextOffset_;
    // A piece stops at the ring's end at the latest, so its bytes are contiguous.
    size_t bytes = std::min(pieceBytes_, ring_.size() - offset);
    unsigned buffer = freeBuffers_.back();
    freeBuffers_.pop_back();
    if (OutputScale() == 2) {
      Widen(format_, ring_.data() + offset, bytes, widened_);
      alBufferData(buffer, ALFormat(Widened(format_)), widened_.data(), static_cast<ALsizei>(widened_.size()),
                   format_.rate);
    } else {
      alBufferData(buffer, ALFormat(format_), ring_.data() + offset, static_cast<ALsizei>(bytes),
                   format_.rate);
    }
    alSourceQueueBuffers(source_, 1, &buffer);
    queued_.push_back({buffer, offset, bytes});
    nextOffset_ = (offset + bytes) % ring_.size();
  }
}

void TAudioRing::Play() {
  if (playing_ || !source_) return;
  nextOffset_ = cursor_;
  playing_ = true;
  QueueAhead();
  alSourcePlay(source_);
  ClearErrors();
}

void TAudioRing::Stop() {
  if (!playing_ || !source_) return;
  // Both are read before the source stops, since they need its offset, the queue and playing_
  // still true.
  played_ = Played();
  cursor_ = PlayCursor();
  alSourceStop(source_);
  alSourcei(source_, AL_BUFFER, 0);  // unqueues everything
  for (const TPiece& piece : queued_) freeBuffers_.push_back(piece.buffer);
  queued_.clear();
  playing_ = false;
  ClearErrors();
}

void TAudioRing::SetVolume(int32_t hundredthsDb) {
  if (source_) alSourcef(source_, AL_GAIN, Audio_VolumeToGain(hundredthsDb));
}

void TAudioRing::Pump() {
  if (!playing_ || !source_) return;
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  // The queue is first in, first out, so the buffer OpenAL gives back is the one at the front of
  // queued_. Its bytes move into played_, which keeps Played steady as the source offset drops by
  // the same amount.
  while (processed-- > 0 && !queued_.empty()) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(source_, 1, &buffer);
    played_ += queued_.front().bytes;
    freeBuffers_.push_back(queued_.front().buffer);
    queued_.erase(queued_.begin());
  }
  // Refilled before the state check, so that a source that ran dry has new pieces to play when it
  // is restarted.
  QueueAhead();
  ALint state = AL_STOPPED;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  // Ran dry between two frames: go on from where the output stopped.
  if (state != AL_PLAYING) alSourcePlay(source_);
  ClearErrors();
}
