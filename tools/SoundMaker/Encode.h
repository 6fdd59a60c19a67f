#pragma once
// The file formats the game's sound loader reads: 16-bit PCM WAV and Ogg Vorbis, mono 22,050 Hz.
#include <cstdint>
#include <vector>

#include "tools/SoundMaker/Synth.h"

namespace snd {

// Canonical 44-byte header; samples are clipped to [-1, 1] and rounded halves to even.
std::vector<uint8_t> Wav_Encode(const TWave& wave);

// Variable bit rate at the given quality (-0.1 .. 1), one logical stream with a fixed serial
// number and no comments beyond the encoder's vendor string, so the bytes depend on the samples
// alone. False when the encoder refuses the settings.
bool Ogg_Encode(const TWave& wave, float quality, std::vector<uint8_t>& out);

}  // namespace snd
