#pragma once
// Ogg Vorbis decoding from a whole file held in memory, through the engine's own read, seek, close
// and tell callbacks. Nothing here touches the sound output, so it can be fuzzed on its own.
#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The decoder's view of the file image: it reads and seeks only inside [0, length].
struct TOggMemorySource {
  int64_t length = 0;
  int64_t position = 0;
  const uint8_t* data = nullptr;
};

size_t OGG_MemoryRead(void* buffer, size_t size, size_t count, void* source);
int OGG_MemorySeek(void* source, ogg_int64_t offset, int origin);
int OGG_MemoryClose(void* source);
long OGG_MemoryTell(void* source);

// One open decoder over a memory source. The bytes must outlive it.
class TOggDecoder {
 public:
  TOggDecoder() = default;
  ~TOggDecoder() { Close(); }
  TOggDecoder(const TOggDecoder&) = delete;
  TOggDecoder& operator=(const TOggDecoder&) = delete;

  // ov_open_callbacks over the bytes; false when they are not an Ogg Vorbis stream.
  bool Open(const uint8_t* data, size_t size);
  void Close();
  bool IsOpen() const { return open_; }

  int32_t Channels() const { return channels_; }
  int32_t Rate() const { return rate_; }
  int64_t Samples() const { return samples_; }  // per channel; 0 when unknown

  // ov_read as 16-bit signed little-endian: bytes read, 0 at the end, negative for a gap or error.
  long Read(uint8_t* out, size_t bytes);
  bool SeekSample(int64_t sample);

 private:
  TOggMemorySource source_;
  OggVorbis_File file_{};
  bool open_ = false;
  int32_t channels_ = 0;
  int32_t rate_ = 0;
  int64_t samples_ = 0;
};

struct TOggInfo {
  int32_t channels = 0;
  int32_t rate = 0;
  int64_t samples = 0;  // per channel
};

// Reads the stream's format and length without decoding it.
bool OGG_ReadInfo(const uint8_t* data, size_t size, TOggInfo& info);

// Decodes a whole file into 16-bit PCM, at most maxBytes and never more than the length the file
// claims. A file whose decoding keeps failing ends early with what was decoded. False with reason
// set when it cannot be decoded at all.
bool OGG_DecodeWhole(const uint8_t* data, size_t size, size_t maxBytes, TOggInfo& info,
                     std::vector<uint8_t>& pcm, std::string& reason);
