/*
 * Turns a mono float wave into a complete file image in memory, either PCM WAV or Ogg Vorbis. The
 * WAV path sizes its buffer first and fills it through a moving pointer. The Ogg path feeds the
 * samples to libvorbis in chunks, and packets become pages that are appended to the output as they
 * fill.
 */
#include "tools/SoundMaker/Encode.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace snd {

namespace {

constexpr int kSerial = 0x54564D53;

// Little-endian writer into a buffer sized beforehand.
struct TPut {
  // Moves past each byte written with no check for the end, so the buffer must be sized for all
  // the writes.
  uint8_t* at;
  void U16(uint32_t v) {
    *at++ = static_cast<uint8_t>(v);
    *at++ = static_cast<uint8_t>(v >> 8);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Tag(const char* tag) {
    std::memcpy(at, tag, 4);
    at += 4;
  }
};

// The page points into the stream's own memory, so its bytes are copied before the next libogg
// call.
void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> Wav_Encode(const TWave& wave) {
  const uint32_t dataSize = static_cast<uint32_t>(wave.size() * 2);
  std::vector<uint8_t> out(44 + dataSize);
  TPut put{out.data()};
  put.Tag("RIFF");
  // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 header bytes plus the
  // samples.
  put.U32(36 + dataSize);
  put.Tag("WAVE");
  put.Tag("fmt ");
  put.U32(16);
  put.U16(1);  // PCM
  put.U16(1);  // mono
  put.U32(kRate);
  put.U32(kRate * 2);
  put.U16(2);
  put.U16(16);
  put.Tag("data");
  put.U32(dataSize);
  for (const float s : wave) {
    // Scaling by 32767 keeps both ends in range: 1.0 gives 32767 and -1.0 gives -32767.
    const long v = std::lrint(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    put.U16(static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
  return out;
}

bool Ogg_Encode(const TWave& wave, float quality, std::vector<uint8_t>& out) {
  out.clear();
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, kRate, quality) != 0) {
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, kSerial);
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  // The audio starts on a page of its own, as decoders expect.
  while (ogg_stream_flush(&os, &page) != 0) AppendPage(out, page);

  constexpr size_t kChunk = 4096;
  size_t done = 0;
  bool ended = false;
  while (!ended) {
    const size_t n = std::min(kChunk, wave.size() - done);
    // Writing zero samples tells the encoder that the input is over; an empty wave gets here on
    // the first pass.
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      std::memcpy(buffer[0], wave.data() + done, n * sizeof(float));
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    }
    // A chunk may complete several blocks or none, so everything ready is drained before more is
    // fed.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) {
          AppendPage(out, page);
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
    if (n == 0) ended = true;
  }
  while (ogg_stream_flush(&os, &page) != 0) AppendPage(out, page);
  // The block and the encoder state refer to the info, which is therefore cleared last.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return true;
}

}  // namespace snd
