/*
 * Checks the header of a WAVE image held in memory and finds its sample data, reading the fixed
 * RIFF and format fields first and then walking the chunks until "data" turns up. info is filled
 * in only on success; a refusal leaves it at its defaults and sets reason. That text can be passed
 * to Sound_WAVRefusalIsQuiet, which compares it with the shared constants.
 */
#include "engine/Tv6_Sound/WaveFile.h"

#include <cstring>

#include "engine/Tv6_System/ByteReader.h"

namespace {

constexpr const char* kNotWave = "NOT A WAVE FILE";
constexpr const char* kBadFormatChunk = "BAD WAVE FORMAT CHUNK";
constexpr const char* kNoData = "NO WAVE DATA";

}  // namespace

bool Sound_WAVRefusalIsQuiet(const std::string& reason) {
  return reason == kNotWave || reason == kBadFormatChunk || reason == kNoData;
}

bool Sound_ReadWAVHeader(const uint8_t* data, size_t size, TWaveInfo& info, std::string& reason) {
  info = TWaveInfo();
  reason.clear();
  TByteReader r(data, size);
  std::string riff = r.Text(4);
  r.U32();  // the RIFF size is not trusted; the file's own size bounds every read
  std::string wave = r.Text(4);
  std::string fmt = r.Text(4);
  uint32_t fmtSize = r.U32();
  if (r.Failed() || riff != "RIFF" || wave != "WAVE" || fmt != "fmt ") {
    reason = kNotWave;
    return false;
  }
  if (fmtSize < 16 || !r.CanRead(fmtSize)) {
    reason = kBadFormatChunk;
    return false;
  }
  size_t fmtStart = r.Position();
  uint16_t tag = r.U16();
  uint16_t channels = r.U16();
  uint32_t rate = r.U32();
  uint32_t bytesPerSecond = r.U32();
  uint16_t blockAlign = r.U16();
  uint16_t bits = r.U16();
  // The blockAlign test also rules out 0, by which the data size is divided later.
  if (tag != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate == 0 ||
      rate > 768000 || blockAlign != channels * bits / 8) {
    reason = "UNSUPPORTED WAVE FORMAT";
    return false;
  }
  // Chunks are padded to even sizes.
  r.Seek(fmtStart + fmtSize + (fmtSize & 1));
  for (;;) {
    std::string id = r.Text(4);
    uint32_t chunkSize = r.U32();
    if (r.Failed()) {
      reason = kNoData;
      return false;
    }
    if (id == "data") {
      if (!r.CanRead(chunkSize)) {
        reason = "WAVE DATA BEYOND THE END OF THE FILE";
        return false;
      }
      // Drops a cut-off last frame: 1003 bytes of 16-bit stereo become 1000.
      size_t whole = chunkSize - chunkSize % blockAlign;
      if (whole == 0 || whole > 0x7FFFFFFF) {
        reason = kNoData;
        return false;
      }
      info.channels = channels;
      info.rate = static_cast<int32_t>(rate);
      info.bytesPerSecond = static_cast<int32_t>(bytesPerSecond & 0x7FFFFFFF);
      info.blockAlign = blockAlign;
      info.bits = bits;
      info.dataOffset = r.Position();
      info.dataSize = whole;
      return true;
    }
    // Summed in 64 bits, since a size of 0xFFFFFFFF plus its padding byte would wrap to 0 in 32
    // bits and the chunk would seem empty.
    uint64_t skip = static_cast<uint64_t>(chunkSize) + (chunkSize & 1);
    if (!r.CanRead(skip)) {
      reason = kNoData;
      return false;
    }
    r.Skip(static_cast<size_t>(skip));
  }
}
