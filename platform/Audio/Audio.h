#pragma once
// The sound output under the engine's sound unit, shaped like the buffers, 3D buffers, listener and
// looping ring buffers the unit was written for, made of OpenAL sources and buffers. Volumes are given
// in hundredths of a decibel (0 = full level, -10000 = silence). Positions use a left-handed frame
// (x right, y up, z forward); they are turned into OpenAL's right-handed frame here.
// One caller at a time: the engine's sound unit holds its lock around every call.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TAudioFormat {
  int channels = 2;  // 1 or 2
  int rate = 44100;
  int bits = 16;  // 8 (unsigned) or 16 (signed little-endian)
  int BlockAlign() const { return channels * bits / 8; }
};

struct TAudioVector {
  float x = 0, y = 0, z = 0;
};

// Sources the output is opened with: every buffer and duplicate holds one, as a sound buffer did.
constexpr int Audio_MonoSources = 4000;
constexpr int Audio_StereoSources = 96;

// Opens the output: the default device, or (after Audio_SetLoopback(true)) a loopback device that
// mixes only when asked, for tests. False with error set when no device opens.
bool Audio_Open(const TAudioFormat& format, std::string& error);
void Audio_Close();
bool Audio_IsOpen();
void Audio_SetLoopback(bool loopback);
// Mixes frames of interleaved 16-bit output from the loopback device (channels of the opened format).
bool Audio_RenderLoopback(int16_t* out, int frames);

// Hundredths of a decibel to a linear gain.
float Audio_VolumeToGain(int32_t hundredthsDb);

// The listener and its 3D settings; like every 3D setting they take effect at Audio_Commit3D.
void Audio_SetListener(const TAudioVector& position, const TAudioVector& front, const TAudioVector& top,
                       float rolloffFactor);
void Audio_Commit3D();

// Moves queued ring data into the output; call once per frame.
void Audio_Update();

// A whole sound held in the output (a static buffer). Duplicates share the sound data.
class TAudioBuffer {
 public:
  ~TAudioBuffer();
  TAudioBuffer(const TAudioBuffer&) = delete;
  TAudioBuffer& operator=(const TAudioBuffer&) = delete;

  // Null when the output is closed, the format is unusable or the output refuses the data.
  static std::unique_ptr<TAudioBuffer> Create(const TAudioFormat& format, const void* data, size_t bytes,
                                              bool positional);
  std::unique_ptr<TAudioBuffer> Duplicate(bool positional) const;

  void Play(bool loop);
  void Stop();
  bool IsPlaying() const;
  void SetPlayPosition(size_t bytes);
  size_t PlayPosition() const;
  void SetVolume(int32_t hundredthsDb);
  bool Positional() const { return positional_; }
  // Deferred: position, the distance at which it starts to fade and the distance beyond which it is muted.
  void Set3D(const TAudioVector& position, float minDistance, float maxDistance);

  const TAudioFormat& Format() const { return format_; }
  size_t Bytes() const { return bytes_; }

 private:
  struct TShared;
  TAudioBuffer() = default;
  void Apply3D();
  friend void Audio_Commit3D();
  friend void Audio_Close();

  std::shared_ptr<TShared> shared_;
  unsigned source_ = 0;
  TAudioFormat format_;
  size_t bytes_ = 0;
  bool positional_ = false;
  size_t scale_ = 1;  // 2 when mono is held as stereo
  float gain_ = 1.0f;
  TAudioVector position_;
  float minDistance_ = 1.0f;
  float maxDistance_ = 1e30f;
  bool pending3D_ = false;
  bool muted_ = false;
};

// A looping ring of sound bytes, written by its owner ahead of the play cursor as a streaming
// buffer is. The output reads a short stretch ahead of the cursor at a time.
class TAudioRing {
 public:
  ~TAudioRing();
  TAudioRing(const TAudioRing&) = delete;
  TAudioRing& operator=(const TAudioRing&) = delete;

  static std::unique_ptr<TAudioRing> Create(const TAudioFormat& format, size_t bytes);

  // Copies n bytes into the ring at offset, wrapping at its end.
  void Write(size_t offset, const uint8_t* data, size_t n);
  size_t PlayCursor() const;
  // Only while stopped; rounded down to a whole sample frame. Also restarts the Played count.
  void SetPlayCursor(size_t offset);
  // Bytes played since the cursor was last set: unlike the cursor it does not wrap, so a full ring
  // and an empty one can be told apart.
  uint64_t Played() const;
  void Play();
  void Stop();
  bool IsPlaying() const { return playing_; }
  void SetVolume(int32_t hundredthsDb);
  void Pump();

  const TAudioFormat& Format() const { return format_; }
  size_t Bytes() const { return ring_.size(); }

 private:
  TAudioRing() = default;
  friend void Audio_Close();
  void QueueAhead();
  void DropQueue();
  size_t OutputScale() const { return format_.channels == 1 ? 2 : 1; }

  unsigned source_ = 0;
  std::vector<unsigned> freeBuffers_;
  std::vector<unsigned> allBuffers_;
  struct TPiece {
    unsigned buffer;
    size_t offset;
    size_t bytes;
  };
  std::vector<TPiece> queued_;    // oldest first
  std::vector<uint8_t> widened_;  // one piece of mono widened to stereo
  std::vector<uint8_t> ring_;
  TAudioFormat format_;
  size_t pieceBytes_ = 0;
  size_t cursor_ = 0;      // play cursor while stopped
  uint64_t played_ = 0;    // bytes of pieces finished (or, while stopped, heard) since the cursor was set
  size_t nextOffset_ = 0;  // ring offset of the next piece to queue
  bool playing_ = false;
};
