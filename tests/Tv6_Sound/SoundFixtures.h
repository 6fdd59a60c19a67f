/*
 * Builds sound input in memory: Tone computes interleaved 16-bit samples, and MakeWav or MakeOgg
 * wraps them into a file image. The samples carry no format, so the channel count and rate given
 * to the wrapper must be the ones given to Tone. The functions are inline, which lets several test
 * sources include them, and they keep nothing between calls.
 */
#pragma once
// Sound files made in code for the tests: canonical WAV images and Ogg Vorbis images encoded here.
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace sound_fixtures {

// Interleaved 16-bit frames of a sine; amplitude(t) gives the level (0..1) at t seconds.
inline std::vector<int16_t> Tone(int channels, int rate, double seconds, double hz,
                                 const std::function<double(double)>& amplitude) {
  size_t frames = static_cast<size_t>(seconds * rate);
  std::vector<int16_t> pcm(frames * channels);
  for (size_t i = 0; i < frames; ++i) {
    double t = double(i) / rate;
    // Scaling by 32767 keeps amplitude 1 inside int16_t; a larger amplitude would not fit.
    double v = amplitude(t) * std::sin(2 * M_PI * hz * t) * 32767.0;
    for (int c = 0; c < channels; ++c) pcm[i * channels + c] = int16_t(std::lrint(v));
  }
  return pcm;
}

// A canonical 44-byte-header WAV of the samples; dataSizeField overrides the stored data size.
inline std::vector<uint8_t> MakeWav(const std::vector<int16_t>& pcm, int channels, int rate,
                                    int64_t dataSizeField = -1) {
  uint32_t bytes = uint32_t(pcm.size() * 2);
  std::vector<uint8_t> out(44 + size_t(bytes));
  auto text = [&](size_t at, const char* t) { std::memcpy(&out[at], t, 4); };
  auto u32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
  };
  auto u16 = [&](size_t at, uint16_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
  };
  text(0, "RIFF");
  // The RIFF size leaves out the first 8 bytes: 44 - 8 = 36, plus the samples.
  u32(4, 36 + bytes);
  text(8, "WAVE");
  text(12, "fmt ");
  u32(16, 16);
  u16(20, 1);
  u16(22, uint16_t(channels));
  u32(24, uint32_t(rate));
  u32(28, uint32_t(rate * channels * 2));
  u16(32, uint16_t(channels * 2));
  u16(34, 16);
  text(36, "data");
  // Just this field can differ from the content; the RIFF size and the samples stay true. 0 counts
  // as an override too, since a negative value stands for the real size.
  u32(40, dataSizeField >= 0 ? uint32_t(dataSizeField) : bytes);
  // Without samples out has 44 bytes, and out[44] would be past its end.
  if (bytes) std::memcpy(&out[44], pcm.data(), bytes);
  return out;
}

// Encodes interleaved 16-bit frames as an Ogg Vorbis file image.
inline std::vector<uint8_t> MakeOgg(const std::vector<int16_t>& pcm, int channels, int rate,
                                    float quality = 0.4f) {
  std::vector<uint8_t> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) std::abort();
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 12345);
  ogg_packet header, comment, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &code);
  ogg_page og;
  // The flush below pushes the three header packets out at once, so that audio starts on a new
  // page as Vorbis in Ogg requires.
  auto put = [&](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  while (ogg_stream_flush(&os, &og)) put(og);
  size_t frames = pcm.size() / channels;
  size_t done = 0;
  bool eos = false;
  while (!eos) {
    size_t n = std::min<size_t>(1024, frames - done);
    if (n == 0) {
      // Zero samples tell the encoder that the input is over, so it gives out its remaining blocks
      // and marks the last packet.
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, int(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buffer[c][i] = pcm[(done + i) * channels + c] / 32768.0f;
      vorbis_analysis_wrote(&vd, int(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) {
          put(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
    if (n == 0 && !eos) {
      while (ogg_stream_flush(&os, &og)) {
        put(og);
        if (ogg_page_eos(&og)) eos = true;
      }
      // Ends the loop even if no page carried the end flag; with n at 0 it would otherwise go
      // round for ever.
      eos = true;
    }
  }
  // Teardown runs backwards: vb refers to vd and vd to vi, so vi goes last.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace sound_fixtures
