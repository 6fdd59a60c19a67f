#pragma once
// The synthesiser's building blocks: a seeded random source, filters, envelopes and the
// instruments the music and the sound effects are made of. Everything is mono at 22,050 Hz and
// depends only on its arguments and seeds, so the same call gives the same samples every run.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace snd {

inline constexpr int kRate = 22050;
inline constexpr float kPi = 3.14159265358979f;

using TWave = std::vector<float>;

size_t Samples(float seconds);

// xorshift64*: small, fast and the same everywhere.
class TRng {
 public:
  explicit TRng(uint64_t seed);
  uint32_t Next();
  float Uniform();   // [0, 1)
  float Signed();    // [-1, 1)
  int Below(int n);  // [0, n)
  float Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }

 private:
  uint64_t state_;
};

// FNV-1a of a name: the seed of each file, so files do not depend on the order they are made in.
uint64_t NameSeed(std::string_view name);

float MidiHz(float midi);

// RBJ biquad; the coefficients may be changed between samples for sweeps.
struct TBiquad {
  float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  TBiquad& LowPass(float hz, float q);
  TBiquad& HighPass(float hz, float q);
  TBiquad& BandPass(float hz, float q);  // peak gain 1
  float Run(float x);
};

struct TOnePole {
  float a = 0, y = 0;
  void Set(float hz);
  float Run(float x) { return y += a * (x - y); }
};

// Adds src into dst from sample at (growing dst when needed).
void MixInto(TWave& dst, const TWave& src, size_t at, float gain);
void MixAt(TWave& dst, const TWave& src, float seconds, float gain);
void Scale(TWave& w, float gain);
// Scales so that the largest magnitude is peak (silence stays silent).
void Normalize(TWave& w, float peak);
// Scales to the given RMS level (dB below full scale) and rounds off the peaks that rise above
// 0.7 so that nothing reaches 1.
void Loudness(TWave& w, float rmsDb);
void FadeIn(TWave& w, float seconds);
void FadeOut(TWave& w, float seconds);
// Cuts a one-shot sound after it has died away below level, with a short fade.
void TrimTail(TWave& w, float level);
// Wraps the last overlap seconds of w over its start so that its end runs on into its start.
TWave MakeLoop(const TWave& w, float overlapSeconds);
// A small Schroeder room; wrap feeds the tail past the end back into the start (for loops).
void Reverb(TWave& w, float wet, float size, bool wrap = false);

TWave Noise(float seconds, TRng& rng);
// Exponential decay from 1 with the given time constant, after a linear attack.
TWave DecayEnvelope(float seconds, float attack, float decay);
void Multiply(TWave& w, const TWave& env);
TWave Filtered(const TWave& w, TBiquad f);
// Filtered noise under an attack and an exponential decay.
TWave NoiseBurst(float seconds, TBiquad filter, float attack, float decay, TRng& rng);

// Sine whose frequency glides exponentially from hz0 to hz1 over the sound.
TWave Glide(float hz0, float hz1, float seconds);
// The same under an attack and an exponential decay.
TWave ToneBurst(float hz0, float hz1, float seconds, float attack, float decay);

// Instruments: one note each, level about 1 at their loudest.
TWave Pluck(float hz, float seconds, float brightness, TRng& rng);  // Karplus-Strong string
TWave Flute(float hz, float seconds, float vibrato, TRng& rng);     // sine with breath and vibrato
TWave Pad(float hz, float seconds, float brightness);               // soft detuned chorus
TWave Organ(float hz, float seconds);
TWave Brass(float hz, float seconds);                      // saw through an opening filter
TWave Bell(float hz, float seconds, float partialSpread);  // inharmonic partials
TWave Bass(float hz, float seconds);

enum class TDrum { Kick, Snare, Tom, Frame, Shaker, Anvil, Timpani, Crash };
TWave Drum(TDrum kind, TRng& rng, float pitch = 1.0f);

// A voice: a glottal pulse train through vowel formants. f0 glides from f0Start to f0End;
// roughness adds jitter and noise (growls), vowel picks the formants.
struct TVoiceShape {
  float f0Start = 120, f0End = 90;
  float seconds = 0.5f;
  float roughness = 0.1f;
  float breath = 0.1f;
  float formantShift = 1.0f;  // >1 for smaller throats
  int vowel = 0;              // 0 a, 1 o, 2 u, 3 e, 4 i
  float attack = 0.03f;
};
TWave Voice(const TVoiceShape& shape, TRng& rng);

}  // namespace snd
