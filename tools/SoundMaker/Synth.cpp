/*
 * Builds sounds in memory as buffers of float samples at kRate. An oscillator, a plucked delay
 * line or random noise gives the raw signal, filters and envelopes shape it, and the mixing and
 * levelling helpers join and finish the result. The instruments, drums and voice at the end are
 * put together from these parts. Random numbers come from a generator the caller passes by
 * reference, so the order and number of draws is part of the sound: one more draw changes
 * everything made after it from the same generator. The only shared state is the constant sine
 * table.
 */
#include "tools/SoundMaker/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace snd {

namespace {

// A sine table read with linear interpolation: the instruments run many oscillators at once and
// std::sin would dominate the tool's run time.
constexpr int kTableBits = 12;
constexpr int kTableSize = 1 << kTableBits;

// Entry kTableSize repeats the start of the cycle, so the interpolation in Sin1 can read t[i + 1]
// at the last index without wrapping. The static local is filled on first use, and C++ makes that
// initialisation safe when several threads arrive together.
const std::array<float, kTableSize + 1>& SineTable() {
  static const std::array<float, kTableSize + 1> table = [] {
    std::array<float, kTableSize + 1> t{};
    for (int i = 0; i <= kTableSize; ++i)
      t[i] = static_cast<float>(std::sin(2.0 * 3.141592653589793 * i / kTableSize));
    return t;
  }();
  return table;
}

// phase in cycles, any sign
inline float Sin1(double phase) {
  // Subtracting the floor also brings negative phases into the cycle: -0.25 becomes 0.75, which
  // reads the table at 3072 of 4096.
  const double wrapped = phase - std::floor(phase);
  const double x = wrapped * kTableSize;
  const int i = static_cast<int>(x);
  const float f = static_cast<float>(x - i);
  const auto& t = SineTable();
  return t[i] + f * (t[i + 1] - t[i]);
}

// Band-limited saw step correction.
inline float PolyBlep(float t, float dt) {
  // t is the phase from 0 to 1 and dt its step per sample. Only the samples within one step of the
  // wrap are corrected: the value runs from 0 to 1 just before it and from -1 back to 0 just
  // after, which rounds off the jump that would alias.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

// Attack-sustain-release envelope value at sample i of n.
inline float Asr(size_t i, size_t n, float attack, float release) {
  const float t = static_cast<float>(i) / kRate;
  // At the last sample n - i is 1, so the release ends one step above zero. Taking the smaller of
  // the two ramps lets them overlap in short notes: with 0.1 s each in a 0.1 s note the level
  // peaks at 0.5.
  const float left = static_cast<float>(n - i) / kRate;
  float e = 1.0f;
  if (attack > 0 && t < attack) e = t / attack;
  if (release > 0 && left < release) e = std::min(e, left / release);
  return e;
}

}  // namespace

// Rounds to the nearest sample; a negative length gives 0.
size_t Samples(float seconds) { return static_cast<size_t>(std::max(0.0f, seconds) * kRate + 0.5f); }

TRng::TRng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {
  // An xorshift state of zero would stay zero for good. The four discarded draws then spread the
  // seed's bits, so that close seeds soon diverge.
  if (state_ == 0) state_ = 1;
  for (int i = 0; i < 4; ++i) Next();
}

uint32_t TRng::Next() {
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  // The multiplication scrambles only the output, not the stored state, and the upper half is
  // returned because its bits are the better mixed ones.
  return static_cast<uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
}

// 24 bits fit a float exactly, so the largest result is 16777215 / 16777216 and 1.0 is never
// reached.
float TRng::Uniform() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
float TRng::Signed() { return Uniform() * 2.0f - 1.0f; }
// For n of 1 or less nothing is drawn, so the generator does not advance.
int TRng::Below(int n) { return n <= 1 ? 0 : static_cast<int>(Next() % static_cast<uint32_t>(n)); }

uint64_t NameSeed(std::string_view name) {
  uint64_t h = 1469598103934665603ull;
  for (const char c : name) {
    // The cast keeps the hash the same whether char is signed or not. An empty name gives the
    // start value.
    h ^= static_cast<uint8_t>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// Note 69 is 440 Hz and 12 notes make an octave, so 57 gives 220 Hz. Fractions of a note work too.
float MidiHz(float midi) { return 440.0f * std::exp2((midi - 69.0f) / 12.0f); }

// The three setters replace only the coefficients and keep the past samples, so a filter can be
// retuned while it runs, as Brass does. The clamp keeps the frequency above zero and below half
// the rate, where the formulas hold. Dividing by a0 here spares Run a division per sample.
TBiquad& TBiquad::LowPass(float hz, float q) {
  const float w = 2 * kPi * std::clamp(hz, 10.0f, kRate * 0.45f) / kRate;
  const float alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
  b0 = (1 - c) / 2 / a0, b1 = (1 - c) / a0, b2 = b0, a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
  return *this;
}

TBiquad& TBiquad::HighPass(float hz, float q) {
  const float w = 2 * kPi * std::clamp(hz, 10.0f, kRate * 0.45f) / kRate;
  const float alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
  b0 = (1 + c) / 2 / a0, b1 = -(1 + c) / a0, b2 = b0, a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
  return *this;
}

// The gain is 1 at the centre frequency whatever q is, so a higher q narrows the band and lets
// less noise through.
TBiquad& TBiquad::BandPass(float hz, float q) {
  const float w = 2 * kPi * std::clamp(hz, 10.0f, kRate * 0.45f) / kRate;
  const float alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
  b0 = alpha / a0, b1 = 0, b2 = -alpha / a0, a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
  return *this;
}

float TBiquad::Run(float x) {
  const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
  // The older values must be shifted before the newer ones overwrite them.
  x2 = x1, x1 = x, y2 = y1, y1 = y;
  return y;
}

void TOnePole::Set(float hz) { a = 1.0f - std::exp(-2 * kPi * hz / kRate); }

void MixInto(TWave& dst, const TWave& src, size_t at, float gain) {
  // The destination grows to hold the whole source and is never cut; a gap before the start is
  // filled with silence.
  if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.0f);
  for (size_t i = 0; i < src.size(); ++i) dst[at + i] += src[i] * gain;
}

void MixAt(TWave& dst, const TWave& src, float seconds, float gain) {
  MixInto(dst, src, Samples(seconds), gain);
}

void Scale(TWave& w, float gain) {
  for (float& s : w) s *= gain;
}

void Normalize(TWave& w, float peak) {
  float m = 0;
  for (const float s : w) m = std::max(m, std::fabs(s));
  // A silent or nearly silent wave stays as it is, which avoids dividing by zero.
  if (m > 1e-9f) Scale(w, peak / m);
}

void Loudness(TWave& w, float rmsDb) {
  double energy = 0;
  for (const float s : w) energy += double(s) * s;
  if (w.empty() || energy <= 0) return;
  // Scales the measured RMS to the target: -20 dB is an amplitude of 0.1, so a wave with an RMS of
  // 0.05 is doubled.
  Scale(w, std::pow(10.0f, rmsDb / 20) / static_cast<float>(std::sqrt(energy / w.size())));
  constexpr float kKnee = 0.7f;
  for (float& s : w) {
    const float m = std::fabs(s);
    if (m > kKnee) s = std::copysign(kKnee + (1 - kKnee) * std::tanh((m - kKnee) / (1 - kKnee)), s) * 0.9f;
  }
}

void FadeIn(TWave& w, float seconds) {
  const size_t n = std::min(w.size(), Samples(seconds));
  for (size_t i = 0; i < n; ++i) w[i] *= static_cast<float>(i) / n;
}

void FadeOut(TWave& w, float seconds) {
  const size_t n = std::min(w.size(), Samples(seconds));
  // Counts back from the end, so the last sample becomes exactly 0. With n of 0 the loop does not
  // run and nothing is divided.
  for (size_t i = 0; i < n; ++i) w[w.size() - 1 - i] *= static_cast<float>(i) / n;
}

void TrimTail(TWave& w, float level) {
  size_t last = w.size();
  while (last > 0 && std::fabs(w[last - 1]) < level) --last;
  // Keeps 20 ms after the last sample that reaches the level and fades over them. If the wave ends
  // sooner than that it is left untouched, without a fade; a wholly quiet wave keeps at most its
  // first 20 ms.
  const size_t keep = std::min(w.size(), last + Samples(0.02f));
  if (keep == w.size()) return;
  w.resize(keep);
  FadeOut(w, 0.02f);
}

TWave MakeLoop(const TWave& w, float overlapSeconds) {
  // The result is shorter than the input by the overlap: 10 s with 2 s gives 8 s. The limit of
  // half the wave keeps the tail no longer than the part it is blended into.
  const size_t x = std::min(Samples(overlapSeconds), w.size() / 2);
  const size_t length = w.size() - x;
  TWave out(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(length));
  // Equal-power crossfade: the tail that followed sample length-1 becomes the start.
  for (size_t i = 0; i < x; ++i) {
    const float t = static_cast<float>(i) / x;
    // At i = 0 only w[length] sounds, the sample that followed the last one kept, so the jump back
    // to the start is continuous.
    out[i] = w[i] * std::sin(t * kPi / 2) + w[length + i] * std::cos(t * kPi / 2);
  }
  return out;
}

// Four damped combs side by side build the echoes and two allpasses in a row thicken them. size
// scales the delays, which are in samples; it must leave each at least 1 long, because the
// positions wrap by % d.
void Reverb(TWave& w, float wet, float size, bool wrap) {
  static constexpr int kComb[4] = {558, 594, 638, 678};
  static constexpr int kAllpass[2] = {112, 170};
  const size_t tail = Samples(1.0f);
  const size_t n = w.size();
  TWave in = w;
  // The added second of silence lets the echoes ring on past the end, where the wrap step picks
  // them up.
  in.resize(n + tail, 0.0f);
  TWave sum(in.size(), 0.0f);
  for (const int base : kComb) {
    const size_t d = static_cast<size_t>(base * size);
    std::vector<float> line(d, 0.0f);
    float damp = 0;
    for (size_t i = 0, p = 0; i < in.size(); ++i, p = (p + 1) % d) {
      const float out = line[p];
      // Smoothing the fed-back signal makes high tones die sooner. The feedback of 0.8 must stay
      // below 1 or the echoes would grow.
      damp = out * 0.6f + damp * 0.4f;
      line[p] = in[i] + damp * 0.8f;
      sum[i] += out * 0.25f;
    }
  }
  for (const int base : kAllpass) {
    const size_t d = static_cast<size_t>(base * size);
    std::vector<float> line(d, 0.0f);
    for (size_t i = 0, p = 0; i < sum.size(); ++i, p = (p + 1) % d) {
      const float buffered = line[p];
      const float out = buffered - sum[i];
      line[p] = sum[i] + buffered * 0.5f;
      sum[i] = out;
    }
  }
  // A loop gets the tail that rings on past its end at its start, so it stays seamless; other
  // sounds keep their length and lose the tail.
  for (size_t i = 0; i < n; ++i) w[i] += sum[i] * wet;
  // A loop shorter than the tail takes only the first n samples of it.
  if (wrap)
    for (size_t i = 0; i < tail && i < n; ++i) w[i] += sum[n + i] * wet;
}

TWave Noise(float seconds, TRng& rng) {
  TWave w(Samples(seconds));
  for (float& s : w) s = rng.Signed();
  return w;
}

TWave DecayEnvelope(float seconds, float attack, float decay) {
  TWave w(Samples(seconds));
  for (size_t i = 0; i < w.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    // After the attack the level falls to about 0.37 in each decay time. An attack of 0 never
    // reaches the division, since t < 0 is false.
    w[i] = t < attack ? t / attack : std::exp(-(t - attack) / decay);
  }
  return w;
}

void Multiply(TWave& w, const TWave& env) {
  // Samples beyond the end of the envelope are silenced.
  for (size_t i = 0; i < w.size(); ++i) w[i] *= i < env.size() ? env[i] : 0.0f;
}

// The filter is taken by value, so running it leaves the caller's copy and its history unchanged.
TWave Filtered(const TWave& w, TBiquad f) {
  TWave out(w.size());
  for (size_t i = 0; i < w.size(); ++i) out[i] = f.Run(w[i]);
  return out;
}

TWave NoiseBurst(float seconds, TBiquad filter, float attack, float decay, TRng& rng) {
  TWave w = Filtered(Noise(seconds, rng), filter);
  Multiply(w, DecayEnvelope(seconds, attack, decay));
  return w;
}

TWave ToneBurst(float hz0, float hz1, float seconds, float attack, float decay) {
  TWave w = Glide(hz0, hz1, seconds);
  Multiply(w, DecayEnvelope(seconds, attack, decay));
  return w;
}

TWave Glide(float hz0, float hz1, float seconds) {
  TWave w(Samples(seconds));
  double phase = 0;
  const float ratio = hz1 / hz0;
  for (size_t i = 0; i < w.size(); ++i) {
    const float t = static_cast<float>(i) / std::max<size_t>(1, w.size());
    w[i] = Sin1(phase);
    // The pitch moves by equal ratios: from 100 to 400 Hz it is 200 Hz halfway. Adding up the
    // phase keeps the wave continuous while the frequency changes; both frequencies must be above
    // zero.
    phase += hz0 * std::pow(ratio, t) / kRate;
  }
  return w;
}

TWave Pluck(float hz, float seconds, float brightness, TRng& rng) {
  TWave w(Samples(seconds));
  // Delay line plus the averaging filter's half sample; a first-order allpass takes the
  // fraction so that high notes stay in tune.
  const float period = kRate / hz - 0.5f;
  const size_t n = std::max<size_t>(2, static_cast<size_t>(period));
  // With a period of 100.25 the line holds 100 samples, frac is 0.25 and c is 0.75 / 1.25 = 0.6.
  const float frac = period - n;
  const float c = (1 - frac) / (1 + frac);
  std::vector<float> line(n);
  TOnePole shape;
  shape.Set(200.0f + 6000.0f * brightness);
  for (float& s : line) s = shape.Run(rng.Signed());
  float mean = 0;
  for (const float s : line) mean += s;
  mean /= n;
  // The averaging filter passes a constant offset almost unchanged, so one left in the noise would
  // circulate with the note.
  for (float& s : line) s -= mean;
  float prev = line[n - 1], apX = 0, apY = 0;
  // The line is passed hz times a second, so this factor alone halves the level in 0.6 s at
  // brightness 1 and in 1.8 s at brightness 0. The averaging takes more from the high partials.
  const float decay = std::pow(0.5f, 1.0f / (hz * (0.6f + 1.2f * (1 - brightness))));
  for (size_t i = 0, p = 0; i < w.size(); ++i, p = (p + 1) % n) {
    const float cur = line[p];
    const float avg = 0.5f * (cur + prev) * decay;
    prev = cur;
    const float ap = c * avg + apX - c * apY;
    apX = avg, apY = ap;
    line[p] = ap;
    w[i] = cur;
  }
  Multiply(w, [&] {
    TWave env(w.size());
    for (size_t i = 0; i < env.size(); ++i) env[i] = Asr(i, env.size(), 0.002f, 0.05f);
    return env;
  }());
  Scale(w, 1.6f);
  return w;
}

TWave Flute(float hz, float seconds, float vibrato, TRng& rng) {
  TWave w(Samples(seconds));
  double phase = 0, vib = 0;
  TBiquad breath;
  breath.BandPass(hz * 2, 2.0f);
  const float vibRate = 4.8f + rng.Uniform() * 0.8f;
  for (size_t i = 0; i < w.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    // Vibrato starts after 0.15 s and is full at 0.45 s, where a vibrato of 1 bends the pitch by
    // 0.6 % each way.
    const float depth = vibrato * std::min(1.0f, std::max(0.0f, (t - 0.15f) / 0.3f));
    const float f = hz * (1 + depth * 0.006f * Sin1(vib));
    vib += vibRate / kRate;
    phase += f / kRate;
    const float tone = Sin1(phase) + 0.22f * Sin1(2 * phase) + 0.06f * Sin1(3 * phase);
    const float env = Asr(i, w.size(), 0.06f, 0.12f);
    // The comparison counts as 1 or 0, so the breath noise is at full strength for the first 80 ms
    // and at 0.4 after that.
    w[i] = env * (tone * 0.85f + 0.25f * breath.Run(rng.Signed()) * (0.4f + 0.6f * (t < 0.08f)));
  }
  return w;
}

TWave Pad(float hz, float seconds, float brightness) {
  TWave w(Samples(seconds));
  static constexpr float kDetune[3] = {-0.0035f, 0.0f, 0.0041f};
  // Unequal start phases keep the three detuned voices from beginning as one loud, aligned wave.
  double phase[3] = {0.0, 0.31, 0.67};
  for (size_t i = 0; i < w.size(); ++i) {
    float s = 0;
    for (int k = 0; k < 3; ++k) {
      const double p = phase[k];
      s += Sin1(p) + brightness * (0.35f * Sin1(2 * p) + 0.12f * Sin1(3 * p));
      phase[k] += hz * (1 + kDetune[k]) / kRate;
    }
    // The ramps take at most 30 % and 40 % of the note, so even a short one reaches full level.
    w[i] =
        s * (1.0f / 3.0f) * Asr(i, w.size(), std::min(0.5f, seconds * 0.3f), std::min(0.6f, seconds * 0.4f));
  }
  return w;
}

TWave Organ(float hz, float seconds) {
  TWave w(Samples(seconds));
  double phase = 0;
  for (size_t i = 0; i < w.size(); ++i) {
    w[i] = (Sin1(phase) + 0.5f * Sin1(2 * phase) + 0.25f * Sin1(4 * phase) + 0.12f * Sin1(3 * phase)) * 0.6f *
           Asr(i, w.size(), 0.08f, 0.25f);
    phase += hz / kRate;
  }
  return w;
}

TWave Brass(float hz, float seconds) {
  TWave w(Samples(seconds));
  float phase = 0;
  const float dt = hz / kRate;
  TBiquad filter;
  for (size_t i = 0; i < w.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    // Retuning every 32 samples saves most of the sine and cosine work. The cutoff opens from 1.5
    // times the pitch to about 6.3 times in 80 ms, then settles towards 5.5.
    if (i % 32 == 0) {
      const float open = std::min(1.0f, t / 0.08f) * (0.8f + 0.2f * std::exp(-t * 3));
      filter.LowPass(hz * (1.5f + 5.0f * open), 0.9f);
    }
    const float saw = 2 * phase - 1 - PolyBlep(phase, dt);
    phase += dt;
    if (phase >= 1) phase -= 1;
    w[i] = filter.Run(saw) * 0.8f * Asr(i, w.size(), 0.03f, 0.1f);
  }
  return w;
}

TWave Bell(float hz, float seconds, float partialSpread) {
  static constexpr float kRatio[5] = {1.0f, 2.0f, 3.0f, 4.2f, 5.4f};
  static constexpr float kGain[5] = {1.0f, 0.55f, 0.35f, 0.25f, 0.18f};
  TWave w(Samples(seconds));
  for (int k = 0; k < 5; ++k) {
    // The first three partials stretch in proportion to k, the last two by a common factor. A
    // spread of 3 gives ratios of 1, 2.12, 3.36, 5.46 and 7.02.
    const float ratio =
        k < 3 ? kRatio[k] * (1 + partialSpread * 0.02f * k) : kRatio[k] * (1 + partialSpread * 0.1f);
    const float f = hz * ratio;
    // Partials this near half the sample rate are dropped, as they could alias.
    if (f > kRate * 0.45f) continue;
    const float decay = seconds * 0.35f / (1 + k * 0.8f);
    double phase = 0;
    for (size_t i = 0; i < w.size(); ++i) {
      const float t = static_cast<float>(i) / kRate;
      w[i] += kGain[k] * Sin1(phase) * std::exp(-t / decay) * std::min(1.0f, t / 0.002f);
      phase += f / kRate;
    }
  }
  // The lowest partial still has about 6 % of its level at the end, which would click if cut off.
  FadeOut(w, 0.05f);
  Scale(w, 0.5f);
  return w;
}

TWave Bass(float hz, float seconds) {
  TWave w(Samples(seconds));
  double phase = 0;
  for (size_t i = 0; i < w.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float body = 0.55f + 0.45f * std::exp(-t * 4);
    w[i] = (Sin1(phase) + 0.3f * Sin1(2 * phase) * std::exp(-t * 6)) * body * Asr(i, w.size(), 0.01f, 0.08f);
    phase += hz / kRate;
  }
  return w;
}

TWave Drum(TDrum kind, TRng& rng, float pitch) {
  TWave w;
  // The filter is copied in with its history still clear, so f can be set again for each layer.
  // pitch scales the tones here, but a noise filter only where its case multiplies by it; lengths
  // do not change.
  auto noisy = [&](float seconds, float decay, TBiquad filter) {
    return NoiseBurst(seconds, filter, 0.001f, decay, rng);
  };
  auto tone = [&](float hz0, float hz1, float seconds, float decay) {
    return ToneBurst(hz0 * pitch, hz1 * pitch, seconds, 0.002f, decay);
  };
  TBiquad f;
  switch (kind) {
    case TDrum::Kick:
      w = tone(120, 42, 0.4f, 0.12f);
      f.LowPass(3000, 0.7f);
      MixInto(w, noisy(0.01f, 0.003f, f), 0, 0.3f);
      break;
    case TDrum::Snare:
      f.BandPass(1800 * pitch, 0.7f);
      w = noisy(0.25f, 0.07f, f);
      Scale(w, 2.5f);
      MixInto(w, tone(200, 180, 0.15f, 0.04f), 0, 0.5f);
      break;
    case TDrum::Tom:
      w = tone(170, 120, 0.45f, 0.16f);
      f.BandPass(400 * pitch, 1.0f);
      MixInto(w, noisy(0.05f, 0.02f, f), 0, 0.5f);
      break;
    case TDrum::Frame:
      w = tone(130, 95, 0.4f, 0.14f);
      f.BandPass(700 * pitch, 0.8f);
      MixInto(w, noisy(0.12f, 0.03f, f), 0, 0.9f);
      break;
    case TDrum::Shaker:
      f.HighPass(5000 * pitch, 0.7f);
      w = noisy(0.09f, 0.03f, f);
      Scale(w, 1.2f);
      break;
    case TDrum::Anvil:
      w = Bell(1250 * pitch, 0.9f, 3.0f);
      Scale(w, 1.4f);
      f.HighPass(2000, 0.7f);
      MixInto(w, noisy(0.02f, 0.004f, f), 0, 0.6f);
      break;
    case TDrum::Timpani:
      w = tone(92, 86, 1.2f, 0.45f);
      f.LowPass(500 * pitch, 0.8f);
      MixInto(w, noisy(0.08f, 0.03f, f), 0, 0.7f);
      break;
    case TDrum::Crash:
      f.HighPass(3000 * pitch, 0.6f);
      w = noisy(1.2f, 0.35f, f);
      break;
  }
  return w;
}

TWave Voice(const TVoiceShape& shape, TRng& rng) {
  static constexpr float kFormant[5][3] = {
      {730, 1090, 2440}, {570, 840, 2410}, {300, 870, 2240}, {530, 1840, 2480}, {390, 1990, 2550}};
  static constexpr float kGain[3] = {1.0f, 0.5f, 0.22f};
  TWave src(Samples(shape.seconds));
  float phase = 0, jitter = 0;
  TOnePole growl;
  growl.Set(30.0f);
  const float ratio = shape.f0End / shape.f0Start;
  for (size_t i = 0; i < src.size(); ++i) {
    const float t = static_cast<float>(i) / src.size();
    // The pitch offset is held for 64 samples and reaches 8 % either way at a roughness of 1.
    if (i % 64 == 0) jitter = rng.Signed() * shape.roughness * 0.08f;
    const float f0 = shape.f0Start * std::pow(ratio, t) * (1 + jitter);
    const float dt = f0 / kRate;
    // a falling saw is close enough to the glottal flow's derivative
    const float pulse = 1 - 2 * phase + PolyBlep(phase, dt);
    phase += dt;
    if (phase >= 1) phase -= 1;
    // Noise smoothed at 30 Hz varies slowly, so it makes the loudness waver instead of adding
    // hiss.
    const float am = 1 + shape.roughness * 1.5f * growl.Run(rng.Signed() * 3);
    src[i] = pulse * am + shape.breath * rng.Signed();
  }
  TWave out(src.size(), 0.0f);
  for (int k = 0; k < 3; ++k) {
    TBiquad f;
    const float hz = kFormant[shape.vowel % 5][k] * shape.formantShift;
    // Dividing by the wanted width gives q, so the three bands are about 70, 100 and 130 Hz wide
    // wherever formantShift moves them.
    f.BandPass(hz, hz / (70.0f + 30.0f * k));
    const TWave band = Filtered(src, f);
    for (size_t i = 0; i < out.size(); ++i) out[i] += band[i] * kGain[k];
  }
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float left = shape.seconds - t;
    float e = std::min(1.0f, t / shape.attack);
    // The fade covers the last 45 % of the length and is multiplied with the attack, so the two
    // can overlap.
    e *= std::min(1.0f, left / (shape.seconds * 0.45f));
    out[i] *= e;
  }
  // How much passes the narrow bands depends on pitch and vowel, so the peak is levelled last.
  Normalize(out, 0.9f);
  return out;
}

}  // namespace snd
