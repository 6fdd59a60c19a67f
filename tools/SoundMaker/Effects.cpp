/*
 * Synthesizes the game's effects, voices and ambient loops from noise, sines, bells and filters.
 * Small builders make single layers, mostly brought to a common level, and the public functions
 * choose a recipe by name, mix layers at given times and gains, and normalize the result. Each
 * public function seeds its own generator from its arguments, so calls share no state and can run
 * on different threads. Within a recipe the layers draw from that one generator in turn, so
 * adding, removing or reordering a draw changes the random details of what follows.
 */
#include "tools/SoundMaker/Effects.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace snd {

namespace {

bool Has(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

// Noise through a band-pass whose centre glides from hz0 to hz1, swelling up and down.
TWave Whoosh(float hz0, float hz1, float seconds, float q, TRng& rng) {
  // The centre moves by equal ratios, not equal steps: from 400 to 1600 Hz it stands at 800
  // halfway, so both frequencies must be above zero. It is set again every 16 samples, starting
  // with sample 0, so the filter is ready before its first use. The power of 0.7 puts the loudest
  // moment about 37 percent of the way in.
  TWave w(Samples(seconds));
  TBiquad f;
  for (size_t i = 0; i < w.size(); ++i) {
    const float t = static_cast<float>(i) / w.size();
    if (i % 16 == 0) f.BandPass(hz0 * std::pow(hz1 / hz0, t), q);
    w[i] = f.Run(rng.Signed()) * std::sin(kPi * std::pow(t, 0.7f));
  }
  Normalize(w, 1.0f);
  return w;
}

// A low body blow: a falling sine with a burst of dark noise.
TWave Thud(float hz, float decay, TRng& rng) {
  // The pitch falls from 1.6 times hz to hz: Thud(90, 0.06) slides from 144 to 90 Hz over 0.24
  // seconds. The noise stays below six times hz and dies away faster than the tone, so it marks
  // the impact and the sine carries the body.
  TWave w = ToneBurst(hz * 1.6f, hz, decay * 4, 0.002f, decay);
  TWave n = NoiseBurst(decay * 2, TBiquad().LowPass(hz * 6, 0.7f), 0.001f, decay * 0.4f, rng);
  MixInto(w, n, 0, 1.2f);
  Normalize(w, 1.0f);
  return w;
}

// Struck metal: strongly inharmonic partials.
TWave Clang(float hz, float seconds, TRng& rng) {
  // The random part of the third argument makes repeated strikes differ. A second bell at 1.47
  // times the pitch, no simple ratio, keeps the sound from settling into a musical note, and 10
  // milliseconds of high noise give the contact click.
  TWave w = Bell(hz, seconds, 2.5f + rng.Uniform());
  MixInto(w, Bell(hz * 1.47f, seconds * 0.6f, 3.0f), 0, 0.5f);
  MixInto(w, Filtered(Noise(0.01f, rng), TBiquad().HighPass(1500, 0.7f)), 0, 0.5f);
  Normalize(w, 1.0f);
  return w;
}

// A hollow knock of wood.
TWave Knock(float hz, float decay, TRng& rng) {
  // The narrow band makes short noise ring near hz, and a softer sine at about half that pitch
  // adds the hollow body. Knock(1500, 0.008) lasts 40 milliseconds.
  TWave w = NoiseBurst(decay * 5, TBiquad().BandPass(hz, 8.0f), 0.001f, decay, rng);
  MixInto(w, ToneBurst(hz * 0.5f, hz * 0.45f, decay * 4, 0.001f, decay), 0, 0.3f);
  Normalize(w, 1.0f);
  return w;
}

// Crackle of paper or dry leaves: sparse clicks through a band.
TWave Crackle(float seconds, float density, float hz, TRng& rng) {
  // density is the chance of a click per sample at the middle of the sound, and it falls to zero
  // at both ends. With 0.03 that is about one click in 33 samples at the densest point.
  TWave w(Samples(seconds), 0.0f);
  for (size_t i = 0; i < w.size(); ++i) {
    const float t = static_cast<float>(i) / w.size();
    if (rng.Uniform() < density * std::sin(kPi * t)) w[i] = rng.Signed();
  }
  TBiquad f;
  f.BandPass(hz, 0.8f);
  w = Filtered(w, f);
  TBiquad f2;
  f2.HighPass(hz * 0.5f, 0.7f);
  w = Filtered(w, f2);
  Normalize(w, 1.0f);
  return w;
}

// Cloth and straps: band noise with a ragged swell.
TWave Rustle(float seconds, float hz, TRng& rng) {
  // Slow noise, smoothed at 25 Hz, drives the loudness. Where it drops below -0.16 the gain would
  // turn negative and is held at zero, which breaks the rustle into separate strokes.
  TWave w(Samples(seconds));
  TBiquad f;
  f.BandPass(hz, 0.9f);
  TOnePole ragged;
  ragged.Set(25.0f);
  for (size_t i = 0; i < w.size(); ++i) {
    const float t = static_cast<float>(i) / w.size();
    const float swell = std::sin(kPi * t);
    w[i] = f.Run(rng.Signed()) * swell * std::max(0.0f, 0.4f + 2.5f * ragged.Run(rng.Signed()));
  }
  Normalize(w, 1.0f);
  return w;
}

// A handful of small metal rings at random moments: coins, mail, buckles.
TWave Jingle(float seconds, int count, float hz, TRng& rng) {
  // Multiplying two random numbers crowds the rings towards the start. Start times are capped at
  // seconds, so a ring of 0.25 seconds still fits into the extra 0.3 at the end.
  TWave w(Samples(seconds + 0.3f), 0.0f);
  for (int k = 0; k < count; ++k) {
    const float at = seconds * rng.Uniform() * rng.Uniform() * 1.2f;
    MixAt(w, Bell(hz * rng.Range(0.8f, 1.3f), 0.25f, 3.0f), std::min(at, seconds), rng.Range(0.3f, 1.0f));
  }
  Normalize(w, 1.0f);
  return w;
}

// The short fade brings the end to silence, since a decaying sine cut off before it has died away
// would click.
TWave Tone(float hz, float seconds, float decay) {
  TWave w = ToneBurst(hz, hz, seconds, 0.004f, decay);
  FadeOut(w, 0.02f);
  return w;
}

// A creak: a slow, irregular pulse train through a wooden resonance.
TWave Creak(float seconds, float hz, TRng& rng) {
  TWave w(Samples(seconds), 0.0f);
  float phase = 0;
  for (size_t i = 0; i < w.size(); ++i) {
    const float t = static_cast<float>(i) / w.size();
    // The pulse rate climbs from about 18 to 68 per second, with jitter on each sample. A pulse
    // falls when phase passes 1, and subtracting 1 instead of resetting to zero carries the
    // remainder into the next interval.
    phase += (18.0f + 50.0f * t + 8.0f * rng.Signed()) / kRate;
    if (phase >= 1) phase -= 1, w[i] = 1.0f;
  }
  TBiquad f;
  f.BandPass(hz, 6.0f);
  w = Filtered(w, f);
  Multiply(w, [&] {
    TWave e(w.size());
    for (size_t i = 0; i < e.size(); ++i) e[i] = std::sin(kPi * static_cast<float>(i) / e.size());
    return e;
  }());
  Normalize(w, 1.0f);
  return w;
}

// Takes a start time in seconds. The destination may be empty or too short, as in recipes that
// begin with a bare TWave, and grows to hold the sound.
void Place(TWave& dst, const TWave& src, float at, float gain) { MixAt(dst, src, at, gain); }

// ---- ambient pieces ----

TWave WindBed(float seconds, float hz, float gustiness, TRng& rng) {
  TWave w(Samples(seconds));
  TBiquad f;
  // Two slow waves with periods of roughly 8 to 20 and 3 to 8 seconds are multiplied, so the gusts
  // do not come at an even beat. gust stays between 0 and 1.
  const float lfoA = rng.Range(0.05f, 0.12f), lfoB = rng.Range(0.13f, 0.3f);
  for (size_t i = 0; i < w.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float gust = 0.5f + 0.5f * std::sin(2 * kPi * lfoA * t) * std::sin(2 * kPi * lfoB * t + 1.0f);
    if (i % 32 == 0) f.BandPass(hz * (0.7f + 0.6f * gust * gustiness + 0.3f), 1.2f);
    // gustiness sets how far the level follows the gusts: at 1 it moves between 0.35 and 1.0, at 0
    // it stays at 0.75.
    w[i] = f.Run(rng.Signed()) * (0.35f + 0.65f * gust * gustiness + (1 - gustiness) * 0.4f);
  }
  Normalize(w, 1.0f);
  return w;
}

TWave Chirp(TRng& rng, float baseHz) {
  // A phrase of two to six short glides. Each note is shaped by half a sine so that it starts and
  // ends at zero, and the next begins after a random gap, so notes never overlap.
  const int notes = 2 + rng.Below(5);
  TWave w;
  float at = 0;
  for (int k = 0; k < notes; ++k) {
    const float len = rng.Range(0.04f, 0.12f);
    const float hz = baseHz * rng.Range(0.8f, 1.4f);
    TWave n = Glide(hz, hz * rng.Range(0.7f, 1.5f), len);
    for (size_t i = 0; i < n.size(); ++i) n[i] *= std::sin(kPi * static_cast<float>(i) / n.size());
    MixAt(w, n, at, rng.Range(0.5f, 1.0f));
    at += len + rng.Range(0.02f, 0.08f);
  }
  return w;
}

void Birds(TWave& w, float seconds, int count, float gain, TRng& rng) {
  for (int k = 0; k < count; ++k)
    Place(w, Chirp(rng, rng.Range(2200.0f, 4200.0f)), rng.Uniform() * seconds, gain * rng.Range(0.4f, 1.0f));
}

void Crickets(TWave& w, float seconds, int count, float gain, TRng& rng) {
  // Each cricket keeps its own pitch, pace and level for the whole stretch. A call is three pulses
  // of 18 milliseconds placed 32 apart, and the pause between calls varies by a tenth either way.
  for (int c = 0; c < count; ++c) {
    const float hz = rng.Range(3800.0f, 5200.0f);
    const float every = rng.Range(0.35f, 0.8f);
    const float level = gain * rng.Range(0.4f, 1.0f);
    for (float at = rng.Uniform() * every; at < seconds; at += every * rng.Range(0.9f, 1.1f))
      for (int p = 0; p < 3; ++p) {
        TWave pulse = Glide(hz, hz, 0.018f);
        for (size_t i = 0; i < pulse.size(); ++i)
          pulse[i] *= std::sin(kPi * static_cast<float>(i) / pulse.size());
        Place(w, pulse, at + p * 0.032f, level);
      }
  }
}

TWave WaterBed(float seconds, float hz, float period, TRng& rng) {
  TWave w(Samples(seconds));
  TBiquad f;
  f.BandPass(hz, 0.7f);
  TBiquad low;
  low.LowPass(hz * 2.5f, 0.7f);
  const float phase = rng.Uniform() * 2 * kPi;
  for (size_t i = 0; i < w.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    // Squaring the wave makes the lulls longer than the crests: the level runs from 0.3 to 1.0 but
    // is only 0.475 at the midpoint. The random phase lets the bed start anywhere in its swell.
    const float swell = 0.3f + 0.7f * std::pow(0.5f + 0.5f * std::sin(2 * kPi * t / period + phase), 2.0f);
    w[i] = low.Run(f.Run(rng.Signed())) * swell;
  }
  Normalize(w, 1.0f);
  return w;
}

void Plinks(TWave& w, float seconds, int count, float gain, TRng& rng) {
  for (int k = 0; k < count; ++k) {
    const float hz = rng.Range(500.0f, 1100.0f);
    // The pitch rises by 1.8 within 50 milliseconds, as a bubble or drop does.
    TWave b = ToneBurst(hz, hz * 1.8f, 0.05f, 0.002f, 0.015f);
    Place(w, b, rng.Uniform() * seconds, gain * rng.Range(0.4f, 1.0f));
  }
}

void Frogs(TWave& w, float seconds, int count, float gain, TRng& rng) {
  for (int k = 0; k < count; ++k) {
    TVoiceShape v;
    // At 20 to 32 Hz the voice is heard as separate pulses, not as a pitch. One croak is rendered
    // and placed up to three times with 0.08 seconds between, so a frog repeats itself and only
    // its loudness changes.
    v.f0Start = rng.Range(20.0f, 32.0f), v.f0End = v.f0Start * 0.9f;
    v.seconds = rng.Range(0.15f, 0.35f), v.roughness = 0.3f, v.breath = 0.05f;
    v.formantShift = rng.Range(0.6f, 0.9f), v.vowel = 2, v.attack = 0.01f;
    TWave croak = Voice(v, rng);
    const float at = rng.Uniform() * seconds;
    const int repeats = 1 + rng.Below(3);
    for (int r = 0; r < repeats; ++r)
      Place(w, croak, at + r * (v.seconds + 0.08f), gain * rng.Range(0.4f, 1.0f));
  }
}

void Owl(TWave& w, float at, float gain, TRng& rng) {
  const float hz = rng.Range(360.0f, 440.0f);
  // Long, short, long. The hoots start 0.6 seconds apart, so the last ends 1.65 seconds after at;
  // callers leave 2 seconds before the end of the loop for this.
  for (int k = 0; k < 3; ++k) {
    const float len = k == 1 ? 0.15f : 0.45f;
    TWave hoot = Glide(hz * 1.05f, hz * 0.95f, len);
    for (size_t i = 0; i < hoot.size(); ++i) hoot[i] *= std::sin(kPi * static_cast<float>(i) / hoot.size());
    Place(w, hoot, at + k * 0.6f, gain);
  }
}

void Gulls(TWave& w, float seconds, int count, float gain, TRng& rng) {
  for (int k = 0; k < count; ++k) {
    const float at = rng.Uniform() * seconds;
    // Two to four falling cries, 0.35 seconds apart. A cry lasts at most that long, so cries of
    // one gull do not overlap.
    const int calls = 2 + rng.Below(3);
    for (int c = 0; c < calls; ++c) {
      TVoiceShape v;
      v.f0Start = rng.Range(900.0f, 1200.0f), v.f0End = v.f0Start * 0.7f;
      v.seconds = rng.Range(0.2f, 0.35f), v.roughness = 0.15f, v.breath = 0.05f, v.formantShift = 2.2f,
      v.vowel = 3;
      Place(w, Voice(v, rng), at + c * 0.35f, gain);
    }
  }
}

void Murmur(TWave& w, float seconds, int syllables, float gain, TRng& rng) {
  // The syllables gather in a wave of their own, so the low-pass and the normalizing leave the
  // sounds already in w alone. It also means that gain sets the peak level of the crowd, while the
  // number of syllables only makes it denser.
  TWave crowd;
  for (int k = 0; k < syllables; ++k) {
    TVoiceShape v;
    const bool woman = rng.Below(3) == 0;
    v.f0Start = woman ? rng.Range(190.0f, 250.0f) : rng.Range(95.0f, 150.0f);
    v.f0End = v.f0Start * rng.Range(0.85f, 1.15f);
    v.seconds = rng.Range(0.12f, 0.3f), v.roughness = 0.1f, v.breath = 0.15f;
    v.formantShift = woman ? 1.15f : 1.0f, v.vowel = rng.Below(5), v.attack = 0.02f;
    Place(crowd, Voice(v, rng), rng.Uniform() * seconds, rng.Range(0.3f, 1.0f));
  }
  TBiquad f;
  f.LowPass(1800, 0.7f);  // voices from across the square
  crowd = Filtered(crowd, f);
  Normalize(crowd, 1.0f);
  MixInto(w, crowd, 0, gain);
}

}  // namespace

TWave Ui_Sound(std::string_view name) {
  TRng rng(NameSeed(name));
  TWave w;
  // Plays MIDI notes spacing seconds apart, each ringing for length. With a spacing shorter than
  // the length they overlap: 69, 65, 62, 57 at 0.28 starts notes at 0, 0.28, 0.56 and 0.84, a
  // falling D minor chord.
  auto chime = [&](std::initializer_list<float> midis, float spacing, float gain, float length) {
    float at = 0;
    for (const float m : midis) {
      Place(w, Bell(MidiHz(m), length, 0.1f), at, gain);
      at += spacing;
    }
  };
  if (name == "btn_click") {
    w = NoiseBurst(0.03f, TBiquad().BandPass(2400, 1.5f), 0.0005f, 0.004f, rng);
    Place(w, Tone(1800, 0.04f, 0.008f), 0, 0.4f);
  } else if (name == "btn_click_fail") {
    // The first buzz slides from 170 to 150 Hz and the second from 140 to 120. They last 0.12
    // seconds and start 0.14 apart, which leaves a short gap between them.
    for (int k = 0; k < 2; ++k) {
      TWave b = Glide(170.0f - 30 * k, 150.0f - 30 * k, 0.12f);
      for (float& s : b) s = s > 0 ? 0.6f : -0.6f;  // a dull square buzz
      TBiquad f;
      f.LowPass(900, 0.7f);
      b = Filtered(b, f);
      FadeOut(b, 0.03f);
      Place(w, b, k * 0.14f, 1.0f);
    }
  } else if (name == "btn_point") {
    w = Tone(2600, 0.05f, 0.01f);
    Scale(w, 0.4f);
  } else if (name == "castle_lost") {
    w = Bell(MidiHz(45), 2.5f, 0.6f);
    chime({69, 65, 62, 57}, 0.28f, 0.5f, 1.2f);
  } else if (name == "gold_earn") {
    // Coins coming in rise from 2400 to 3900 Hz and get louder; gold_pay below falls from 3000 to
    // 2250 and gets softer.
    for (int k = 0; k < 6; ++k) Place(w, Clang(2400.0f + 300 * k, 0.3f, rng), k * 0.06f, 0.5f + 0.05f * k);
  } else if (name == "gold_pay") {
    for (int k = 0; k < 4; ++k) Place(w, Clang(3000.0f - 250 * k, 0.25f, rng), k * 0.07f, 0.7f - 0.1f * k);
    Place(w, Thud(180, 0.03f, rng), 0.3f, 0.3f);
  } else if (name == "inv_bottle") {
    Place(w, Clang(3200, 0.4f, rng), 0, 0.6f);
    // The water is faded on its own before it is mixed, because a bed of noise starts and stops
    // abruptly and the fades must not touch the glass.
    TWave slosh = WaterBed(0.6f, 500, 0.3f, rng);
    FadeIn(slosh, 0.1f);
    FadeOut(slosh, 0.2f);
    Place(w, slosh, 0.08f, 0.5f);
    Plinks(w, 0.5f, 4, 0.3f, rng);
  } else if (name == "inv_buy") {
    Place(w, Clang(2800, 0.3f, rng), 0, 0.6f);
    chime({76, 81}, 0.1f, 0.5f, 0.6f);
  } else if (name == "inv_char_kick") {
    w = Whoosh(400, 1600, 0.25f, 1.5f, rng);
    Place(w, Thud(90, 0.06f, rng), 0.2f, 1.0f);
  } else if (name == "inv_item_drag") {
    w = Rustle(0.18f, 1800, rng);
    Scale(w, 0.6f);
  } else if (name == "inv_item_drop") {
    w = Thud(140, 0.035f, rng);
    Place(w, Rustle(0.08f, 1500, rng), 0, 0.3f);
  } else if (name == "inv_item_equip") {
    w = Rustle(0.12f, 1400, rng);
    Place(w, Clang(1700, 0.3f, rng), 0.1f, 0.6f);
    Place(w, Clang(2300, 0.2f, rng), 0.16f, 0.3f);
  } else if (name == "inv_item_remove") {
    w = Clang(2000, 0.15f, rng);
    Scale(w, 0.4f);
    Place(w, Rustle(0.2f, 2200, rng), 0.03f, 0.6f);
  } else if (name == "inv_sell") {
    w = Jingle(0.35f, 9, 2800, rng);
    Place(w, Thud(160, 0.04f, rng), 0.38f, 0.4f);
  } else if (name == "map_point_battle") {
    w = Drum(TDrum::Timpani, rng, 1.0f);
    const TWave horn = Brass(MidiHz(50), 0.7f);
    Place(w, horn, 0.1f, 0.6f);
    Place(w, Brass(MidiHz(57), 0.5f), 0.45f, 0.5f);
  } else if (name == "point") {
    chime({84}, 0, 0.5f, 0.25f);
  } else if (name == "window_m_appear") {
    // Opening sweeps upwards and closing, below, runs the same band downwards.
    w = Whoosh(300, 2500, 0.35f, 1.2f, rng);
    Scale(w, 0.6f);
    chime({79}, 0, 0.15f, 0.5f);
  } else if (name == "window_m_disappear") {
    w = Whoosh(2500, 300, 0.3f, 1.2f, rng);
    Scale(w, 0.6f);
  } else if (name == "window_p_appear") {
    w = Crackle(0.45f, 0.03f, 3000, rng);
    Place(w, Rustle(0.4f, 1200, rng), 0, 0.4f);
  } else if (name == "window_p_collapse") {
    w = Crackle(0.2f, 0.05f, 2500, rng);
    Place(w, Thud(200, 0.02f, rng), 0.18f, 0.3f);
  } else if (name == "window_p_expand") {
    w = Crackle(0.25f, 0.04f, 3500, rng);
    Place(w, Rustle(0.25f, 2000, rng), 0, 0.3f);
  } else {
    // An unknown name still gives a plain tone, so its file is never empty.
    w = Tone(1000, 0.1f, 0.03f);
  }
  // Sets the final level, so the gains above matter only in relation to each other.
  Normalize(w, 0.8f);
  return w;
}

TWave Ambient_Loop(std::string_view name, float seconds) {
  TRng rng(NameSeed(name));
  constexpr float kOverlap = 1.5f;
  // The extra 1.5 seconds give MakeLoop material to blend the end into the start: a 12 second loop
  // is built from 13.5. Beds and scattered sounds use s, while single events are placed within
  // seconds to stay clear of the overlap.
  const float s = seconds + kOverlap;
  TWave w(Samples(s), 0.0f);
  const bool night = Has(name, "night");
  if (Has(name, "plain")) {
    MixInto(w, WindBed(s, 500, 0.7f, rng), 0, 0.35f);
    if (night) {
      Crickets(w, s, 5, 0.12f, rng);
      Owl(w, rng.Range(2.0f, seconds - 2.0f), 0.15f, rng);
    } else {
      Birds(w, s, 10, 0.2f, rng);
    }
  } else if (Has(name, "lake")) {
    MixInto(w, WaterBed(s, 450, 2.8f, rng), 0, 0.35f);
    Plinks(w, s, 12, 0.12f, rng);
    Birds(w, s, 5, 0.12f, rng);
  } else if (Has(name, "forest")) {
    MixInto(w, WindBed(s, 2600, 0.8f, rng), 0, 0.18f);  // leaves
    if (night) {
      Crickets(w, s, 4, 0.1f, rng);
      Owl(w, rng.Range(1.0f, seconds * 0.5f), 0.2f, rng);
      // One owl calls in each half. For 12 seconds the first starts between 1 and 6 and the second
      // between 6 and 10, so the farther one, at lower gain, follows the nearer.
      Owl(w, rng.Range(seconds * 0.5f, seconds - 2.0f), 0.12f, rng);
    } else {
      Birds(w, s, 18, 0.22f, rng);
      const float at = rng.Range(1.0f, seconds - 2.0f);  // a woodpecker
      for (int k = 0; k < 12; ++k) Place(w, Knock(1500, 0.008f, rng), at + k * 0.055f, 0.15f);
    }
  } else if (Has(name, "swamp")) {
    MixInto(w, WaterBed(s, 300, 4.0f, rng), 0, 0.2f);
    Frogs(w, s, night ? 16 : 6, 0.25f, rng);
    if (night) {
      Crickets(w, s, 6, 0.1f, rng);
    } else {
      TWave buzz = Glide(210, 190, s);  // insects
      TBiquad f;
      f.BandPass(1200, 1.0f);
      // Clipping the glide to a square wave gives it the overtones that the band around 1200 Hz
      // then picks out; the bare tone near 200 Hz has next to nothing there. The loudness swings
      // once in about 4.3 seconds.
      for (float& x : buzz) x = x > 0 ? 1.0f : -1.0f;
      buzz = Filtered(buzz, f);
      for (size_t i = 0; i < buzz.size(); ++i)
        buzz[i] *= 0.5f + 0.5f * std::sin(2 * kPi * 0.23f * static_cast<float>(i) / kRate);
      MixInto(w, buzz, 0, 0.03f);
      Birds(w, s, 4, 0.1f, rng);
    }
  } else if (Has(name, "harbor")) {
    MixInto(w, WaterBed(s, 350, 5.5f, rng), 0, 0.4f);
    for (int k = 0; k < 3; ++k)
      Place(w, Creak(0.7f, rng.Range(600.0f, 900.0f), rng), rng.Uniform() * s, 0.12f);
    if (night) {
      // The bell rings for 3 seconds and starts at least 3 before the loop's nominal end.
      Place(w, Bell(MidiHz(67), 3.0f, 0.3f), rng.Range(1.0f, seconds - 3.0f), 0.12f);
    } else {
      Gulls(w, s, 4, 0.12f, rng);
      Murmur(w, s, 25, 0.12f, rng);
    }
  } else if (Has(name, "market")) {
    Murmur(w, s, night ? 25 : 120, night ? 0.2f : 0.45f, rng);
    for (int k = 0; k < (night ? 1 : 4); ++k) Place(w, Jingle(0.3f, 5, 2800, rng), rng.Uniform() * s, 0.12f);
    if (night) Crickets(w, s, 3, 0.08f, rng);
  } else if (Has(name, "town")) {
    Murmur(w, s, 60, 0.3f, rng);
    MixInto(w, WindBed(s, 600, 0.4f, rng), 0, 0.1f);
    const float at = rng.Range(0.5f, seconds - 3.0f);  // a smith down the street
    for (int k = 0; k < 4; ++k) Place(w, Drum(TDrum::Anvil, rng, 0.9f), at + k * 0.45f, 0.06f);
    Place(w, Creak(0.6f, 700, rng), rng.Uniform() * seconds, 0.08f);
  } else {  // wind
    MixInto(w, WindBed(s, 380, 1.0f, rng), 0, 0.6f);
    MixInto(w, WindBed(s, 900, 0.9f, rng), 0, 0.25f);
  }
  // Sounds that ran on past the end are cut where the crossfade has faded them out already.
  w.resize(Samples(s));
  // The reverb is applied before the loop is closed, so the crossfade blends its sound as well.
  Reverb(w, 0.15f, 1.3f, true);
  Normalize(w, 0.6f);
  return MakeLoop(w, kOverlap);
}

TWave Voice_Sound(std::string_view tag, bool death, bool variant) {
  // Event and variant become part of the seed, as in "Male:death:var", so the four files of a tag
  // get different random details.
  std::string key(tag);
  key += death ? ":death" : ":hurt";
  if (variant) key += ":var";
  TRng rng(NameSeed(key));
  TVoiceShape v;
  v.seconds = death ? rng.Range(0.9f, 1.3f) : rng.Range(0.25f, 0.4f);
  v.vowel = variant ? 1 + rng.Below(2) : (death ? 0 : 3);
  const float take = variant ? 0.92f : 1.0f;
  // Variants sit 8 percent lower, and a death cry falls much farther than a cry of pain: at 120 Hz
  // it drops from 150 to 84, against 132 to 108. This sets roughness and breath too, so tags with
  // their own values must assign them after the call.
  auto human = [&](float f0, float shift) {
    v.f0Start = f0 * take * (death ? 1.25f : 1.1f);
    v.f0End = f0 * take * (death ? 0.7f : 0.9f);
    v.formantShift = shift;
    v.roughness = death ? 0.25f : 0.15f;
    v.breath = 0.12f;
  };
  // Returns before Voice is reached; of the voice shape only the duration is used.
  if (tag == "Stone") {  // no throat: grinding and crumbling rock
    TWave w = NoiseBurst(v.seconds, TBiquad().LowPass(400, 0.8f), 0.02f, v.seconds * 0.4f, rng);
    Normalize(w, 1.0f);
    for (int k = 0; k < (death ? 12 : 4); ++k)
      Place(w, Knock(rng.Range(300.0f, 900.0f), 0.02f, rng), rng.Uniform() * v.seconds, 0.6f);
    Normalize(w, 0.9f);
    return w;
  }
  if (tag == "Female" || tag == "Hero_Female") {
    human(tag == "Female" ? 240.0f : 215.0f, 1.17f);
  } else if (tag == "Hero_Male") {
    human(105.0f, 0.97f);
  } else if (tag == "Monk") {
    human(112.0f, 1.0f);
    v.vowel = variant ? 2 : 1;
    v.breath = 0.2f;
  } else if (tag == "Undead") {
    human(78.0f, 0.9f);
    v.roughness = 0.6f, v.breath = 0.45f, v.vowel = variant ? 1 : 2;
    v.seconds *= 1.3f;
  } else if (tag == "Troll") {
    human(68.0f, 0.75f);
    v.roughness = 0.7f, v.breath = 0.25f;
  } else if (tag == "Bear") {
    human(85.0f, 0.7f);
    v.roughness = 0.9f, v.breath = 0.45f, v.vowel = 1;
  } else if (tag == "Wolf") {
    // Sets the pitches directly instead of calling human: a long fall for death, a yelp of 0.2
    // seconds for a hurt.
    v.formantShift = 1.5f, v.vowel = 2, v.roughness = 0.15f, v.breath = 0.1f;
    v.f0Start = death ? 560.0f * take : 820.0f * take;
    v.f0End = death ? 330.0f * take : 620.0f * take;
    if (!death) v.seconds = 0.2f;
  } else if (tag == "Male") {
    human(120.0f, 1.0f);
  } else {
    // A tag without a recipe gets a pitch between 100 and 159 Hz derived from its name, so unknown
    // tags tend to differ but each keeps its own pitch.
    human(100.0f + static_cast<float>(NameSeed(tag) % 60), 1.0f);
  }
  TWave w = Voice(v, rng);
  if (tag == "Undead") Reverb(w, 0.4f, 1.6f);
  Normalize(w, 0.9f);
  return w;
}

// Matches parts of the name, so "gui_door" finds "door" and one branch serves the flesh, mail and
// plate files. Spell_Sound also calls it with plain "thunder", which differs from "gui_thunder" in
// its seed.
TWave Sfx_Sound(std::string_view name) {
  TRng rng(NameSeed(name));
  TWave w;
  const bool flesh = Has(name, "flesh");
  const bool plate = Has(name, "plate");
  if (Has(name, "hit_blade")) {
    // The swing lasts 0.12 seconds and the impact comes at 0.1, in its dying end. Plate rings
    // higher and longer than mail, 1500 Hz for 0.6 seconds against 950 for 0.35, and flesh gets no
    // metal at all.
    w = Whoosh(3000, 1500, 0.12f, 2.0f, rng);
    Scale(w, 0.5f);
    if (flesh) {
      Place(w, Thud(110, 0.04f, rng), 0.1f, 0.9f);
    } else {
      Place(w, Clang(plate ? 1500.0f : 950.0f, plate ? 0.6f : 0.35f, rng), 0.1f, 1.0f);
      Place(w, Thud(130, 0.03f, rng), 0.1f, 0.5f);
    }
  } else if (Has(name, "hit_blunt")) {
    w = Thud(80, 0.07f, rng);
    if (!flesh) Place(w, Clang(plate ? 700.0f : 520.0f, 0.4f, rng), 0, plate ? 0.8f : 0.5f);
  } else if (Has(name, "hit_pierce")) {
    w = NoiseBurst(0.05f, TBiquad().BandPass(2200, 1.5f), 0.002f, 0.012f, rng);
    if (flesh)
      Place(w, Thud(150, 0.03f, rng), 0.02f, 0.8f);
    else
      Place(w, Whoosh(3200, 1400, 0.2f, 4.0f, rng), 0, 0.4f), Place(w, Clang(2100, 0.3f, rng), 0.02f, 0.6f);
  } else if (Has(name, "hit_claw")) {
    // Three swipes of 70 milliseconds start 50 apart, so they run into each other; the blow lands
    // with the second.
    for (int k = 0; k < 3; ++k) Place(w, Whoosh(4000, 2000, 0.07f, 1.5f, rng), k * 0.05f, 0.7f);
    Place(w, Thud(120, 0.03f, rng), 0.05f, 0.6f);
  } else if (Has(name, "hit_punch")) {
    w = Thud(100, 0.04f, rng);
    TWave slap = NoiseBurst(0.02f, TBiquad().BandPass(1200, 1.0f), 0.001f, 0.005f, rng);
    Place(w, slap, 0, 0.8f);
  } else if (Has(name, "hit_magic")) {
    w = ToneBurst(1400, 300, 0.35f, 0.005f, 0.1f);
    Place(w, Bell(MidiHz(88), 0.6f, 0.5f), 0.02f, 0.4f);
  } else if (Has(name, "hit_ghost")) {
    w = Whoosh(600, 2400, 0.5f, 3.0f, rng);
    TWave hollow = ToneBurst(220, 150, 0.6f, 0.1f, 0.2f);
    Place(w, hollow, 0.05f, 0.5f);
    Reverb(w, 0.5f, 1.5f);
  } else if (Has(name, "hit_shield")) {
    w = Thud(150, 0.05f, rng);
    Place(w, Knock(800, 0.03f, rng), 0, 0.8f);
    Place(w, Clang(700, 0.3f, rng), 0, 0.3f);
  } else if (Has(name, "hit_arrow")) {
    w = Whoosh(2500, 4000, 0.08f, 3.0f, rng);
    Scale(w, 0.4f);
    // Arrows that meet neither flesh nor a shield share one metal sound, which serves mail and
    // plate together.
    if (flesh)
      Place(w, Thud(180, 0.025f, rng), 0.07f, 0.9f);
    else if (Has(name, "shield"))
      Place(w, Knock(700, 0.03f, rng), 0.07f, 1.0f);
    else
      Place(w, Clang(2600, 0.25f, rng), 0.07f, 0.7f);
  } else if (Has(name, "horn")) {
    // The second call is a fifth higher and begins at 1.3 seconds, just before the first ends at
    // 1.4, so the horn does not break off between them.
    w = Brass(MidiHz(45), 1.4f);
    Place(w, Brass(MidiHz(52), 1.8f), 1.3f, 1.0f);
    Reverb(w, 0.35f, 1.5f);
  } else if (Has(name, "bell")) {
    for (int k = 0; k < 2; ++k) Place(w, Bell(MidiHz(50), 3.0f, 0.8f), k * 1.4f, 1.0f);
  } else if (Has(name, "door")) {
    w = Creak(0.9f, 650, rng);
    Place(w, Thud(70, 0.08f, rng), 0.95f, 1.0f);
  } else if (Has(name, "thunder")) {
    w = NoiseBurst(3.0f, TBiquad().LowPass(300, 0.7f), 0.05f, 0.9f, rng);
    // Levels the rumble first, so that the gain of 0.7 sets the crack in proportion to it.
    Normalize(w, 1.0f);
    TWave c = NoiseBurst(0.3f, TBiquad().HighPass(1500, 0.7f), 0.002f, 0.06f, rng);
    Place(w, c, 0, 0.7f);
  } else if (Has(name, "wolves")) {
    for (int k = 0; k < 2; ++k) {
      TVoiceShape v;
      v.f0Start = 420.0f + 60 * k, v.f0End = 520.0f + 40 * k, v.seconds = 1.8f, v.formantShift = 1.5f,
      v.vowel = 2;
      v.roughness = 0.05f, v.breath = 0.05f, v.attack = 0.3f;
      Place(w, Voice(v, rng), k * 0.7f, 0.8f);
    }
    Reverb(w, 0.4f, 1.6f);
  } else {
    w = Thud(120, 0.05f, rng);
  }
  Normalize(w, 0.85f);
  return w;
}

TWave Fall_Sound(std::string_view what, bool stone) {
  std::string key(what);
  key += stone ? ":stone" : ":soil";
  TRng rng(NameSeed(key));
  TWave w;
  // Weapons named here sound of wood. A name that is neither in this list nor armour is treated as
  // metal, which covers the blades, axes and hammers.
  const bool wooden = what == "spear" || what == "pike" || what == "lance" || what == "bow" ||
                      what == "arbalet" || what == "staff";
  const bool armour = what == "robe" || Has(what, "armor");
  if (armour) {
    w = Thud(stone ? 90.0f : 65.0f, stone ? 0.06f : 0.09f, rng);  // the body
    if (what == "robe") {
      Place(w, Rustle(0.4f, 1000, rng), 0, 0.5f);
    } else if (what == "lightarmor") {
      Place(w, Rustle(0.3f, 800, rng), 0, 0.4f);
      Place(w, Jingle(0.2f, 3, 2500, rng), 0.02f, 0.25f);
    } else if (what == "mediumarmor") {
      Place(w, Jingle(0.45f, 24, 3000, rng), 0.01f, stone ? 0.7f : 0.45f);
    } else {
      for (int k = 0; k < (stone ? 4 : 2); ++k)
        Place(w, Clang(rng.Range(500.0f, 900.0f), 0.5f, rng), k * rng.Range(0.06f, 0.12f),
              (stone ? 0.8f : 0.45f) / (1 + k));
    }
  } else if (wooden) {
    if (stone) {
      // The bounces come closer and softer: knocks at 0, 0.09 and 0.12 seconds with gains 1, 1/2
      // and 1/3. The formula serves three bounces; a fourth would land at 0.09 again.
      for (int k = 0; k < 3; ++k)
        Place(w, Knock(rng.Range(900.0f, 1400.0f), 0.015f, rng), k * (0.12f - 0.03f * k), 1.0f / (1 + k));
    } else {
      w = Thud(160, 0.03f, rng);
      Place(w, Knock(500, 0.02f, rng), 0, 0.3f);
    }
  } else {
    const float hz = what == "hammer" || what == "mace" ? 900.0f : (what == "dagger" ? 2600.0f : 1700.0f);
    if (stone) {
      for (int k = 0; k < 3; ++k)
        Place(w, Clang(hz * rng.Range(0.9f, 1.1f), 0.5f, rng), k * (0.11f - 0.03f * k), 1.0f / (1 + k));
    } else {
      w = Thud(140, 0.035f, rng);
      // Soil damps the ring, so the clang is shorter, filtered above its own pitch and kept faint
      // under the thud.
      TWave muted = Clang(hz, 0.2f, rng);
      TBiquad f;
      f.LowPass(hz, 0.7f);
      Place(w, Filtered(muted, f), 0, 0.25f);
    }
  }
  Normalize(w, 0.8f);
  return w;
}

TWave Step_Sound(bool metal, bool stone, int take) {
  TRng rng(
      NameSeed(std::string(metal ? "metal" : "soft") + (stone ? "stone" : "grass") + std::to_string(take)));
  TWave w;
  if (stone) {
    w = NoiseBurst(0.04f, TBiquad().BandPass(1800, 1.2f), 0.001f, 0.008f, rng);
    Place(w, Thud(120, 0.02f, rng), 0, 0.6f);
    // Copied because Place changes w while it reads its source; the toe is the same tap 50
    // milliseconds later at half the level.
    const TWave heel = w;
    Place(w, heel, 0.05f, 0.5f);  // then the toe
  } else {
    w = Crackle(0.14f, 0.08f, 2200, rng);
    Place(w, Thud(90, 0.03f, rng), 0, 0.7f);
  }
  // The comma keeps both metal layers under the one condition.
  if (metal) Place(w, Jingle(0.08f, 3, 2200, rng), 0.01f, 0.35f), Place(w, Clang(900, 0.2f, rng), 0.0f, 0.2f);
  Normalize(w, 0.7f);
  return w;
}

TWave Foley_Sound(std::string_view kind, int take) {
  TRng rng(NameSeed(std::string(kind) + std::to_string(take)));
  TWave w;
  // The take number changes the sound's settings as well as the seed: shirts rustle at 1700, 1900
  // and 2100 Hz, and mail has 17, 20 or 23 rings. A kind without a branch is treated as plate.
  if (kind == "shirt") {
    w = Rustle(0.25f, 1500 + 200.0f * take, rng);
  } else if (kind == "leather") {
    w = Creak(0.25f, 420 + 60.0f * take, rng);
    Place(w, Rustle(0.2f, 900, rng), 0, 0.4f);
  } else if (kind == "chainmail") {
    w = Jingle(0.3f, 14 + 3 * take, 3200, rng);
  } else {
    w = Clang(650 + 90.0f * take, 0.3f, rng);
    Place(w, Clang(820, 0.25f, rng), 0.09f, 0.5f);
    TBiquad f;
    f.LowPass(2500, 0.7f);
    w = Filtered(w, f);
  }
  Normalize(w, 0.5f);
  return w;
}

TWave Spell_Sound(std::string_view effect) {
  TRng rng(NameSeed(effect));
  TWave w;
  const float pitch = rng.Range(0.85f, 1.2f);
  // Words match anywhere in the name. The groups below are tested in order and the first match
  // decides, so the order of the branches is part of the result.
  auto any = [&](std::initializer_list<std::string_view> words) {
    for (const auto word : words)
      if (Has(effect, word)) return true;
    return false;
  };
  if (any({"fire", "hell", "brimstone", "rage"})) {  // roar and crackle
    w = NoiseBurst(1.4f, TBiquad().LowPass(900 * pitch, 0.8f), 0.15f, 0.5f, rng);
    Normalize(w, 1.0f);
    Place(w, Crackle(1.2f, 0.02f, 3000, rng), 0.1f, 0.5f);
  } else if (any({"holy", "bless", "heal", "purify", "ward", "spirit", "calm", "command", "bargain"})) {
    const int third = 4;
    // Builds a major chord upwards from MIDI note 72, 77 or 82: from 72 the bells play 72, 76, 79
    // and 84, starting 0.09 seconds apart. The pads sound an octave lower and start together.
    const float base = 72 + 5 * rng.Below(3);
    for (int k = 0; k < 4; ++k) {
      const float m = base + (k == 0 ? 0 : k == 1 ? third : k == 2 ? 7 : 12);
      Place(w, Bell(MidiHz(m), 1.4f, 0.1f), k * 0.09f, 0.5f);
      Place(w, Pad(MidiHz(m - 12), 1.3f, 0.4f), 0, 0.15f);
    }
  } else if (any({"unholy", "drain", "soul", "possession", "bones", "raise", "wail", "terror", "hex", "evil",
                  "unbless", "banish", "phantom", "summon"})) {
    // Three tones start about 1.2 percent apart, 110, 111.3 and 112.6 Hz before the pitch factor.
    // They beat slowly against each other as they converge on the same end pitch.
    for (int k = 0; k < 3; ++k) {
      TWave d = ToneBurst(110 * pitch * (1 + 0.012f * k), 70 * pitch, 1.5f, 0.3f, 0.5f);
      Place(w, d, 0, 0.5f);
    }
    Place(w, Whoosh(1800, 300, 1.2f, 2.0f, rng), 0.1f, 0.5f);
    Reverb(w, 0.4f, 1.6f);
  } else if (any({"bark", "roots", "thorns", "venom", "acid", "hawk", "steed", "goad"})) {
    w = Rustle(0.9f, 1200 * pitch, rng);
    for (int k = 0; k < 5; ++k)
      Place(w, Knock(rng.Range(300.0f, 700.0f), 0.03f, rng), rng.Uniform() * 0.7f, 0.6f);
    if (any({"venom", "acid"})) Place(w, WaterBed(0.8f, 600, 0.25f, rng), 0.1f, 0.6f);
    if (effect == "hawk") Place(w, Glide(2400, 1800, 0.4f), 0.2f, 0.3f);
  } else if (any({"thunder", "spark", "surge", "haste", "quicksilver"})) {
    TWave zap = NoiseBurst(0.3f, TBiquad().HighPass(2000, 0.7f), 0.002f, 0.1f, rng);
    // Integer division splits the noise into runs of 220 samples, soft and loud in turn, beginning
    // with a soft one; this gives the electric flutter.
    for (size_t i = 0; i < zap.size(); ++i) zap[i] *= (i / 220) % 2 ? 1.0f : 0.2f;
    w = zap;
    if (effect == "thunder")
      Place(w, Sfx_Sound("thunder"), 0.1f, 0.8f);
    else
      Place(w, Glide(600 * pitch, 2400 * pitch, 0.4f), 0, 0.3f);
  } else if (any({"mist", "fog", "chill", "ironskin", "arcane"})) {
    w = Whoosh(500, 3000, 1.2f, 1.5f, rng);
    // Six bells at random moments on whole-tone steps from MIDI note 84 to 98, a scale with no
    // clear home note.
    for (int k = 0; k < 6; ++k)
      Place(w, Bell(MidiHz(84.0f + 2 * rng.Below(8)), 0.8f, 0.4f), rng.Uniform() * 0.8f, 0.25f);
  } else {
    // Effects that match no word still differ, through the drawn pitch factor and the noise of the
    // seed.
    w = ToneBurst(300 * pitch, 1200 * pitch, 0.8f, 0.05f, 0.3f);
    Place(w, Whoosh(800, 2400, 0.8f, 2.0f, rng), 0, 0.5f);
  }
  Normalize(w, 0.8f);
  return w;
}

}  // namespace snd
