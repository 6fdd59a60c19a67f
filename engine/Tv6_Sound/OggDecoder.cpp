/*
 * Decodes Ogg Vorbis by giving vorbisfile four callbacks that treat a block of memory as a file.
 * TOggDecoder owns the vorbisfile state and the read position, but not the bytes. Open has to
 * succeed before Read or SeekSample can work, and Close or the destructor ends the session. The
 * two free functions at the end each run a decoder of their own, one for the format alone and one
 * for the whole sound.
 */
#include "engine/Tv6_Sound/OggDecoder.h"

#include <algorithm>
#include <climits>
#include <cstring>

size_t OGG_MemoryRead(void* buffer, size_t size, size_t count, void* source) {
  auto* m = static_cast<TOggMemorySource*>(source);
  if (size == 0 || count == 0) return 0;
  if (m->position < 0 || m->position > m->length) return 0;
  uint64_t left = static_cast<uint64_t>(m->length - m->position);
  // Dividing avoids an overflow in size * count. With 10 bytes left, size 4 and count 5, two items
  // are copied and the last 2 bytes stay unread, since only whole items count.
  if (count > left / size) {
    count = static_cast<size_t>(left / size);
    if (count == 0) return 0;
  }
  size_t bytes = size * count;
  std::memcpy(buffer, m->data + m->position, bytes);
  m->position += static_cast<int64_t>(bytes);
  return count;
}

int OGG_MemorySeek(void* source, ogg_int64_t offset, int origin) {
  auto* m = static_cast<TOggMemorySource*>(source);
  int64_t base;
  switch (origin) {
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = m->position;
      break;
    case SEEK_END:
      base = m->length;
      break;
    default:
      return -1;
  }
  // Checked so a huge offset cannot wrap back into the buffer.
  if (offset < -base || offset > m->length - base) return -1;
  // Reached only for targets from 0 to length inclusive; a refused seek leaves the position alone.
  // With length 100 and position 40, SEEK_CUR accepts offsets from -40 to 60.
  m->position = base + offset;
  return 0;
}

// The bytes belong to the caller, so closing only rewinds.
int OGG_MemoryClose(void* source) {
  static_cast<TOggMemorySource*>(source)->position = 0;
  return 0;
}

long OGG_MemoryTell(void* source) {
  return static_cast<long>(static_cast<TOggMemorySource*>(source)->position);
}

bool TOggDecoder::Open(const uint8_t* data, size_t size) {
  Close();
  source_.data = data;
  source_.length = static_cast<int64_t>(size);
  source_.position = 0;
  ov_callbacks callbacks{OGG_MemoryRead, OGG_MemorySeek, OGG_MemoryClose, OGG_MemoryTell};
  // vorbisfile keeps the pointer to source_, which is why a decoder must stay at one address.
  // After a failure open_ is still false, so Close will not call ov_clear on the reset state.
  if (ov_open_callbacks(&source_, &file_, nullptr, 0, callbacks) != 0) {
    file_ = OggVorbis_File{};
    return false;
  }
  open_ = true;
  vorbis_info* vi = ov_info(&file_, -1);
  channels_ = vi ? vi->channels : 0;
  // A missing or unrepresentable rate becomes 0, which OGG_DecodeWhole refuses.
  rate_ = vi && vi->rate > 0 && vi->rate <= INT32_MAX ? static_cast<int32_t>(vi->rate) : 0;
  ogg_int64_t total = ov_pcm_total(&file_, -1);
  samples_ = total > 0 ? total : 0;
  return true;
}

void TOggDecoder::Close() {
  if (open_) ov_clear(&file_);
  open_ = false;
  channels_ = rate_ = 0;
  samples_ = 0;
}

// May return fewer bytes than asked for, so callers loop until 0.
long TOggDecoder::Read(uint8_t* out, size_t bytes) {
  if (!open_) return OV_EINVAL;
  int length = static_cast<int>(std::min<size_t>(bytes, INT_MAX));
  int link = 0;
  return ov_read(&file_, reinterpret_cast<char*>(out), length, 0, 2, 1, &link);
}

bool TOggDecoder::SeekSample(int64_t sample) { return open_ && ov_pcm_seek(&file_, sample) == 0; }

// On failure info holds zeros, not values from an earlier call.
bool OGG_ReadInfo(const uint8_t* data, size_t size, TOggInfo& info) {
  info = TOggInfo();
  TOggDecoder decoder;
  if (!decoder.Open(data, size)) return false;
  info.channels = decoder.Channels();
  info.rate = decoder.Rate();
  info.samples = decoder.Samples();
  return true;
}

bool OGG_DecodeWhole(const uint8_t* data, size_t size, size_t maxBytes, TOggInfo& info,
                     std::vector<uint8_t>& pcm, std::string& reason) {
  pcm.clear();
  reason.clear();
  info = TOggInfo();
  TOggDecoder decoder;
  if (!decoder.Open(data, size)) {
    reason = "OGG DECODING ERROR";
    return false;
  }
  info.channels = decoder.Channels();
  info.rate = decoder.Rate();
  info.samples = decoder.Samples();
  if (info.channels < 1 || info.channels > 2 || info.rate <= 0) {
    reason = "UNSUPPORTED CHANNEL COUNT OR RATE";
    return false;
  }
  // Two bytes per sample and channel: 44100 stereo samples claim 176400 bytes. An unknown length
  // of 0 claims nothing, so the result is true with empty pcm.
  uint64_t claimed = static_cast<uint64_t>(info.samples) * static_cast<uint64_t>(info.channels) * 2;
  if (claimed > maxBytes) {
    reason = "SOUND TOO LONG";
    return false;
  }
  // The claimed length comes from the file: grow with what really decodes instead of trusting it.
  size_t want = static_cast<size_t>(claimed);
  // Reserves at most 4 MiB ahead, however long the file says it is.
  pcm.reserve(std::min<size_t>(want, 1 << 22));
  std::vector<uint8_t> chunk(8192);
  int failures = 0;
  while (pcm.size() < want) {
    // Asking for no more than the remainder keeps pcm from growing past want.
    long got = decoder.Read(chunk.data(), std::min(chunk.size(), want - pcm.size()));
    if (got == 0) break;
    if (got < 0) {
      // Counts failures in a row, as a successful read resets it; the 65th ends the loop.
      if (++failures > 64) break;  // a file that keeps failing ends here
      continue;
    }
    failures = 0;
    pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + got);
  }
  // Also true after an early end, so pcm.size() gives the decoded length while info.samples keeps
  // the claimed one.
  return true;
}
