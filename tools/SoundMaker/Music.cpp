/*
 * Composes and renders the game's music from a table of pieces, each with a key, mode, style,
 * tempo and length. The table becomes a list of pieces with numbered file names, and a composer
 * object turns one piece into a wave. It picks two chord progressions, then goes bar by bar,
 * mixing harmony, melody and drums into one shared buffer, and finishes with a closing chord,
 * reverb, levelling and fades. A single random generator, seeded from the file name, serves all
 * these steps, so the order of the calls is part of the result.
 */
#include "tools/SoundMaker/Music.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace snd {

namespace {

using M = TMode;
using S = TStyle;

// The tonic is a MIDI note number, bpm counts quarter notes, beats is quarters to the bar, and
// seconds is the length of the finished wave, fade included.
struct TRow {
  int32_t index;
  const char* title;
  int32_t kind, building, time;
  int32_t tonic;
  TMode mode;
  TStyle style;
  int32_t bpm, beats;
  float seconds;
};

// Kinds: 0 map, 1 building, 2 battle, 3 event, 4 defeat, 5 triumph, 6 authors, 7 arena.
// Time: 0 any, 1 day, 2 night. Buildings as kBuildingWords.
constexpr TRow kRows[] = {
    {0, "Morning on the Border", 0, 0, 1, 60, M::Ionian, S::Pastoral, 104, 4, 24},
    {1, "The Salt Road", 0, 0, 1, 62, M::Mixolydian, S::Pastoral, 112, 4, 24},
    {2, "Meadows of Eastmarch", 0, 0, 1, 55, M::Ionian, S::Sea, 92, 3, 24},
    {3, "Riders at Noon", 0, 0, 1, 57, M::Dorian, S::Theme, 108, 4, 24},
    {4, "Lanterns in the Dark", 0, 0, 2, 57, M::Aeolian, S::Nocturne, 68, 4, 26},
    {5, "Owl Hour", 0, 0, 2, 62, M::Dorian, S::Nocturne, 72, 3, 24},
    {6, "The Barrow Fields", 0, 0, 2, 64, M::Aeolian, S::Drone, 64, 4, 26},
    {7, "Stars over Greywall", 0, 0, 2, 59, M::Aeolian, S::Nocturne, 76, 4, 24},
    {10, "Shields Up", 2, 0, 0, 57, M::Aeolian, S::March, 128, 4, 24},
    {11, "Iron and Thorn", 2, 0, 0, 64, M::Phrygian, S::March, 136, 4, 24},
    {12, "The Red Hand", 2, 0, 0, 62, M::Aeolian, S::March, 120, 4, 24},
    {13, "Hold the Line", 2, 0, 0, 55, M::Dorian, S::March, 132, 4, 24},
    {20, "Castle Hall", 1, 0, 1, 60, M::Ionian, S::Fanfare, 96, 4, 24},
    {21, "Castle Watch", 1, 0, 2, 60, M::Aeolian, S::Nocturne, 70, 4, 24},
    {22, "Evensong", 1, 1, 0, 62, M::Dorian, S::Hymn, 60, 4, 28},
    {23, "Market Day", 1, 2, 1, 62, M::Ionian, S::Dance, 132, 3, 24},
    {24, "Closing Stalls", 1, 2, 2, 62, M::Dorian, S::Nocturne, 80, 3, 24},
    {25, "Deep Seams", 1, 3, 1, 55, M::Dorian, S::Forge, 88, 4, 24},
    {26, "Under the Hill", 1, 3, 2, 55, M::Aeolian, S::Drone, 60, 4, 26},
    {27, "Old Stones", 1, 4, 1, 64, M::Phrygian, S::Drone, 66, 4, 24},
    {28, "Ghosts of the Keep", 1, 4, 2, 64, M::Aeolian, S::Drone, 58, 4, 26},
    {29, "The Crooked Tankard", 1, 5, 0, 60, M::Mixolydian, S::Dance, 144, 3, 24},
    {30, "Thornby Square", 1, 6, 1, 65, M::Ionian, S::Pastoral, 116, 4, 24},
    {31, "Night Watchmen", 1, 6, 2, 65, M::Aeolian, S::Nocturne, 74, 4, 24},
    {32, "Hay and Harvest", 1, 7, 1, 67, M::Ionian, S::Dance, 120, 3, 24},
    {33, "Hearth Smoke", 1, 7, 2, 57, M::Dorian, S::Nocturne, 70, 3, 24},
    {34, "Empty Doorways", 1, 8, 0, 59, M::Aeolian, S::Lament, 60, 4, 26},
    {35, "Standing Stones", 1, 9, 1, 62, M::Phrygian, S::Drone, 64, 4, 24},
    {36, "Blood Moon Rite", 1, 9, 2, 62, M::Phrygian, S::Drone, 56, 4, 26},
    {37, "Hammer and Bellows", 1, 10, 0, 57, M::Dorian, S::Forge, 100, 4, 24},
    {38, "Gulls over the Quay", 1, 11, 1, 60, M::Mixolydian, S::Sea, 96, 3, 24},
    {39, "Harbour Lights", 1, 11, 2, 57, M::Aeolian, S::Sea, 72, 3, 24},
    {40, "A Warm Fire", 1, 12, 1, 64, M::Ionian, S::Pastoral, 96, 3, 24},
    {41, "Shuttered Windows", 1, 12, 2, 64, M::Aeolian, S::Nocturne, 66, 3, 24},
    {50, "A Letter Arrives", 3, 0, 0, 60, M::Dorian, S::Theme, 92, 4, 24},
    {51, "Whispers in the Hall", 3, 0, 0, 57, M::Aeolian, S::Nocturne, 76, 4, 24},
    {52, "The Road Ahead", 3, 0, 0, 65, M::Mixolydian, S::Pastoral, 100, 4, 24},
    {60, "Court of the King", 3, 0, 0, 60, M::Ionian, S::Fanfare, 92, 4, 24},
    {61, "The Executioner", 3, 0, 0, 64, M::Phrygian, S::Lament, 56, 4, 24},
    {62, "Fire in the Night", 3, 0, 0, 62, M::Aeolian, S::March, 140, 4, 24},
    {63, "The Forest King", 3, 0, 0, 57, M::Dorian, S::Drone, 72, 3, 24},
    {64, "The Gallows Tree", 3, 0, 0, 59, M::Aeolian, S::Lament, 54, 4, 24},
    {65, "Saint Landary", 3, 0, 0, 62, M::Mixolydian, S::Hymn, 64, 4, 24},
    {66, "The White Swan", 3, 0, 0, 67, M::Ionian, S::Sea, 80, 3, 24},
    {67, "The Unsleeping Duke", 3, 0, 0, 55, M::Aeolian, S::Drone, 62, 4, 24},
    {68, "Old Tales", 3, 0, 0, 62, M::Dorian, S::Nocturne, 84, 3, 24},
    {70, "Fallen Banners", 4, 0, 0, 57, M::Aeolian, S::Lament, 58, 4, 24},
    {71, "Ashes", 4, 0, 0, 64, M::Phrygian, S::Lament, 54, 4, 24},
    {80, "Victory at Thornby", 5, 0, 0, 60, M::Ionian, S::Fanfare, 112, 4, 24},
    {81, "Home with Honour", 5, 0, 0, 65, M::Ionian, S::Fanfare, 104, 4, 24},
    {90, "The Raven", 6, 0, 0, 57, M::Aeolian, S::Theme, 84, 4, 36},
    {95, "Sand of the Arena", 7, 0, 1, 62, M::Dorian, S::Forge, 96, 4, 24},
    {96, "Torchlit Arena", 7, 0, 2, 57, M::Phrygian, S::Drone, 70, 4, 24},
    {-1, "The Thorn Vale", 6, 0, 0, 62, M::Dorian, S::Theme, 92, 4, 36},
};

// Chord roots as scale degrees, one chord a bar; the last bar of a piece is always the tonic.
constexpr int32_t kBright[][4] = {{0, 4, 5, 3}, {0, 3, 4, 0}, {0, 5, 3, 4}, {0, 3, 0, 4}};
// Degrees count from 0, so {0, 5, 2, 6} in Aeolian is i, VI, III, VII.
constexpr int32_t kDark[][4] = {{0, 5, 2, 6}, {0, 3, 4, 0}, {0, 6, 5, 6}, {0, 5, 3, 4}};
constexpr int32_t kModal[][4] = {{0, 1, 0, 6}, {0, 0, 1, 0}, {0, 6, 1, 0}, {0, 3, 1, 0}};

// Melody rhythms in eighths, one bar each.
constexpr int32_t kRhythm4[][5] = {{2, 2, 2, 2, 0}, {3, 1, 2, 2, 0}, {2, 1, 1, 4, 0}, {4, 2, 2, 0, 0},
                                   {1, 1, 2, 4, 0}, {6, 2, 0, 0, 0}, {2, 2, 4, 0, 0}, {1, 1, 1, 1, 4}};
// A zero ends a row early. The entries of a row add up to a full bar, 6 eighths here and 8 in the
// four-beat tables, and the row counts are repeated as plain numbers in MakeMotif, so a new row
// needs a change there too.
constexpr int32_t kRhythm3[][5] = {
    {2, 2, 2, 0, 0}, {3, 1, 2, 0, 0}, {4, 2, 0, 0, 0}, {2, 1, 1, 2, 0}, {6, 0, 0, 0, 0}};
constexpr int32_t kSlow4[][5] = {{4, 4, 0, 0, 0}, {6, 2, 0, 0, 0}, {8, 0, 0, 0, 0}, {2, 2, 4, 0, 0}};
constexpr int32_t kSlow3[][5] = {{4, 2, 0, 0, 0}, {6, 0, 0, 0, 0}, {2, 4, 0, 0, 0}};

enum class TLead { Flute, Pluck, Brass, Organ, Bell };
enum class TBassLine { Whole, Half, RootFifth, OomPah, Eighths };

// How a style is arranged, apart from its percussion, which Drums chooses from the style itself.
struct TStyleInfo {
  TLead lead;
  TBassLine bass;
  int32_t arp;  // eighths between arpeggio notes, 0 none
  bool slowMelody;
  float padGain;
  bool organPad;
};

TStyleInfo StyleInfo(TStyle style) {
  switch (style) {
    case S::Pastoral:
      return {TLead::Flute, TBassLine::Half, 1, false, 0.06f, false};
    case S::Nocturne:
      return {TLead::Flute, TBassLine::Whole, 2, true, 0.07f, false};
    case S::March:
      return {TLead::Brass, TBassLine::Eighths, 0, false, 0.05f, false};
    case S::Fanfare:
      return {TLead::Brass, TBassLine::RootFifth, 1, false, 0.05f, false};
    case S::Lament:
      return {TLead::Flute, TBassLine::Whole, 0, true, 0.08f, false};
    case S::Dance:
      return {TLead::Pluck, TBassLine::OomPah, 0, false, 0.03f, false};
    case S::Hymn:
      return {TLead::Organ, TBassLine::Whole, 0, true, 0.07f, true};
    case S::Drone:
      return {TLead::Bell, TBassLine::Whole, 0, true, 0.08f, false};
    case S::Forge:
      return {TLead::Pluck, TBassLine::Half, 0, false, 0.06f, false};
    case S::Sea:
      return {TLead::Flute, TBassLine::Whole, 1, false, 0.06f, false};
    case S::Theme:
      return {TLead::Flute, TBassLine::Half, 1, false, 0.07f, false};
  }
  // Reached only for a value outside the enum; it gives a flute over whole-bar bass, with no
  // arpeggio and a silent pad.
  return {};
}

struct TNote {
  int32_t start;   // in eighths from the bar's start
  int32_t length;  // in eighths
  int32_t offset;  // scale degrees above the chord root
  bool rest;
};

// Renders one piece. The random generator is shared by the progressions, motifs, accents, plucks,
// flute and drums, so one draw added or removed anywhere changes what follows it. Render moves the
// buffer out and leaves the generator advanced, so an object serves for one rendering.
class TComposer {
 public:
  explicit TComposer(const TPiece& piece)
      : p_(piece), info_(StyleInfo(piece.style)), rng_(NameSeed(piece.file)), steps_(Mode_Steps(piece.mode)) {
    // A quarter lasts 60 / bpm seconds and an eighth half of that: 0.25 s at 120 bpm.
    eighth_ = 30.0f / p_.bpm;
    barEighths_ = p_.beats * 2;
    bar_ = eighth_ * barEighths_;
    // Whole bars that fit once 3 seconds are kept back for the tail, but at least 4. At 104 bpm in
    // four, a bar is about 2.31 s, so a 24 s piece has 21 / 2.31, cut to 9 bars.
    bars_ = std::max(4, static_cast<int32_t>((p_.seconds - 3.0f) / bar_));
    ChooseProgressions();
  }

  TWave Render() {
    out_.assign(Samples(p_.seconds), 0.0f);
    for (int32_t b = 0; b < bars_; ++b) {
      // These three draw from the same generator, so swapping them changes the piece even though
      // mixing is only addition.
      Harmony(b);
      Melody(b);
      Drums(b);
    }
    Ending();
    Reverb(out_, 0.22f, 1.1f);
    // Brings the wave back to the exact length of the piece, whatever the mixing and the reverb
    // did to it, so that the fade-out ends on the last sample.
    out_.resize(Samples(p_.seconds));
    Loudness(out_, -15.0f);
    FadeIn(out_, 0.02f);
    FadeOut(out_, 2.5f);
    return std::move(out_);
  }

 private:
  // MIDI note of a scale degree counted from base (a tonic).
  int32_t Pitch(int32_t degree, int32_t base) const {
    // Division rounded down, so that degrees below the tonic work: -1 gives octave -1 and step 6,
    // the note just under the base, while -7 gives octave -1 and step 0. Plain division would give
    // octave 0 and a negative index into the steps.
    const int32_t octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    return base + 12 * octave + steps_[degree - 7 * octave];
  }
  // The same pitch class placed in [low, low + 12).
  int32_t Place(int32_t degree, int32_t low) const {
    // Folding by octaves keeps a part in its register whatever the chord. With tonic 60 in Ionian,
    // degree 5 is 69; for low = 57 the top of the window is excluded, so it becomes 57.
    int32_t m = Pitch(degree, p_.tonic);
    while (m < low) m += 12;
    while (m >= low + 12) m -= 12;
    return m;
  }
  // Eighths may be fractional, as in the snare roll.
  float Time(int32_t bar, float eighths) const { return bar * bar_ + eighths * eighth_; }

  void ChooseProgressions() {
    const bool modal = p_.mode == M::Phrygian || p_.style == S::Drone;
    // The reference can bind to any of the three tables only because they have the same shape,
    // four rows of four; the draws below rely on that row count as well.
    const auto& set = modal ? kModal : (Mode_IsMinor(p_.mode) ? kDark : kBright);
    const int32_t a = rng_.Below(4);
    // Adds 1 to 3 to a, modulo 4, so b is never the same row: for a = 3 it is 0, 1 or 2.
    const int32_t b = (a + 1 + rng_.Below(3)) % 4;
    for (int32_t k = 0; k < 4; ++k) progA_[k] = set[a][k], progB_[k] = set[b][k];
  }

  // Sections of four bars, A B A B ...: a short piece still gets its second tune.
  bool SectionB(int32_t bar) const { return (bar / 4) % 2 == 1; }
  // With 9 bars, bars 0 to 3 follow progression A, 4 to 7 follow B, and bar 8 is the tonic.
  int32_t Chord(int32_t bar) const {
    if (bar >= bars_ - 1) return 0;
    return SectionB(bar) ? progB_[bar % 4] : progA_[bar % 4];
  }

  void Harmony(int32_t b) {
    const int32_t root = Chord(b);
    const float start = Time(b, 0);
    // pad: the triad in the octave above the tonic, held over the bar
    for (int32_t k = 0; k < 3; ++k) {
      // Each tone is folded on its own into the window starting three semitones below the tonic,
      // which keeps the voices close together from chord to chord. In C major with tonic 60, the
      // chord on degree 3 becomes 65, 57 and 60.
      const float hz = MidiHz(static_cast<float>(Place(root + 2 * k, p_.tonic - 3)));
      // Held slightly past the bar line, so that it overlaps the next chord and leaves no gap.
      const TWave note = info_.organPad ? Organ(hz, bar_ + 0.1f) : Pad(hz, bar_ + 0.35f, 0.5f);
      MixAt(out_, note, start, info_.padGain * (info_.organPad ? 0.8f : 1.0f));
    }
    if (p_.style == S::Drone) {  // the tonic and its fifth under everything
      MixAt(out_, Pad(MidiHz(static_cast<float>(p_.tonic - 12)), bar_ + 0.4f, 0.3f), start, 0.12f);
      MixAt(out_, Pad(MidiHz(static_cast<float>(Pitch(4, p_.tonic - 12))), bar_ + 0.4f, 0.3f), start, 0.06f);
    }
    // bass
    const int32_t bassRoot = Place(root, p_.tonic - 17);
    // The window reaches from 17 to 6 semitones below the tonic, so the fifth may lie under the
    // root: with tonic 60 the tonic chord has its root at 48 and its fifth at 43.
    const int32_t bassFifth = Place(root + 4, p_.tonic - 17);
    auto bass = [&](int32_t midi, float at, float length, float gain) {
      MixAt(out_, Bass(MidiHz(static_cast<float>(midi)), length), at, gain);
    };
    switch (info_.bass) {
      case TBassLine::Whole:
        bass(bassRoot, start, bar_, 0.30f);
        break;
      case TBassLine::Half:
        bass(bassRoot, start, bar_ / 2, 0.30f);
        // Only odd bars move to the fifth, which makes a two-bar pattern.
        bass(b % 2 ? bassFifth : bassRoot, start + bar_ / 2, bar_ / 2, 0.26f);
        break;
      case TBassLine::RootFifth:
        for (int32_t k = 0; k < p_.beats; ++k)
          bass(k % 2 ? bassFifth : bassRoot, Time(b, 2.0f * k), eighth_ * 2, 0.28f);
        break;
      case TBassLine::OomPah:
        // The root sounds on the first beat, and each later beat has the third and fifth of the
        // chord plucked together.
        bass(bassRoot, start, eighth_ * 2, 0.32f);
        for (int32_t k = 1; k < p_.beats; ++k)
          for (int32_t t = 1; t < 3; ++t) {
            const float hz = MidiHz(static_cast<float>(Place(root + 2 * t, p_.tonic)));
            MixAt(out_, Pluck(hz, eighth_ * 1.5f, 0.4f, rng_), Time(b, 2.0f * k), 0.10f);
          }
        break;
      case TBassLine::Eighths:
        for (int32_t k = 0; k < barEighths_; ++k)
          bass(bassRoot, Time(b, static_cast<float>(k)), eighth_ * 0.9f, 0.24f);
        break;
    }
    // arpeggio: chord tones up and down, plucked
    if (info_.arp > 0) {
      // Tone 3 stands for the root an octave up. The pattern starts again with each bar: at one
      // note per eighth, a four-beat bar plays all 8 entries and a three-beat bar the first 6; at
      // one note per two eighths, a four-beat bar climbs 0, 1, 2, 3.
      static constexpr int32_t kShape[8] = {0, 1, 2, 3, 2, 1, 0, 1};
      for (int32_t k = 0, i = 0; k < barEighths_; k += info_.arp, ++i) {
        const int32_t tone = kShape[i % 8];
        const int32_t midi = tone == 3 ? Place(root, p_.tonic) + 12 : Place(root + 2 * tone, p_.tonic);
        MixAt(out_, Pluck(MidiHz(static_cast<float>(midi)), eighth_ * info_.arp * 2.5f, 0.55f, rng_),
              Time(b, static_cast<float>(k)), 0.09f);
      }
    }
  }

  // Builds a two-bar tune as offsets from whatever chord is sounding, not as fixed pitches. Each
  // bar draws its own rhythm and starts afresh on the root, third or fifth, then walks by small
  // random moves.
  std::vector<TNote> MakeMotif() {
    std::vector<TNote> notes;
    const bool three = p_.beats == 3;
    for (int32_t bar = 0; bar < 2; ++bar) {
      const int32_t* rhythm = nullptr;
      if (info_.slowMelody)
        rhythm = three ? kSlow3[rng_.Below(3)] : kSlow4[rng_.Below(4)];
      else
        rhythm = three ? kRhythm3[rng_.Below(5)] : kRhythm4[rng_.Below(8)];
      int32_t offset = 2 * rng_.Below(3);
      int32_t at = 0;
      for (int32_t k = 0; k < 5 && rhythm[k] > 0; ++k) {
        static constexpr int32_t kStep[] = {-2, -1, -1, 1, 1, 2, -3, 3, 0, 1, -1};
        // Six of the eleven moves are single steps and all of them add up to zero, so the line has
        // no built-in drift; the clamp keeps it between 3 degrees below the root and 8 above. The
        // draw limit must match the size of the table.
        if (k > 0) offset = std::clamp(offset + kStep[rng_.Below(11)], -3, 8);
        // The start counts from the motif's first bar, so the second bar's notes begin at
        // barEighths_. About one note in ten is a rest, but never the first of a bar.
        notes.push_back({bar * barEighths_ + at, rhythm[k], offset, k > 0 && rng_.Below(10) == 0});
        at += rhythm[k];
      }
    }
    return notes;
  }

  void Melody(int32_t b) {
    if (b >= bars_ - 1) return;
    // Two-bar motifs: section A has motifs 0 and 1, section B 2 and 3, made once and repeated
    // over whatever chords come, so the tune recurs and moves with the harmony.
    const int32_t id = (SectionB(b) ? 2 : 0) + (b / 2) % 2;
    // Made in the first bar that calls for it, before the return below, so even a bar that keeps
    // the tune silent takes its motif's random draws.
    if (motifs_[id].empty()) motifs_[id] = MakeMotif();
    // The theme and the drone let the tune in after the first phrase.
    if ((p_.style == S::Theme || p_.style == S::Drone) && b < 2) return;
    const int32_t half = b % 2;
    const int32_t root = Chord(b);
    // Brass and organ play an octave lower than the other leads. Ending works out the same base
    // for its last note, so the two must change together.
    const int32_t leadBase =
        p_.tonic + 12 - (info_.lead == TLead::Brass || info_.lead == TLead::Organ ? 12 : 0);
    for (const TNote& n : motifs_[id]) {
      // The motif spans two bars and the division picks the notes of the current one. Rests are
      // skipped before the accent is drawn, so they use no random number there.
      if (n.start / barEighths_ != half || n.rest) continue;
      // Adding in scale degrees moves the tune within the mode: in C major with base 72, offset 2
      // is 76 over the tonic chord and 81 over the chord on degree 3. Unlike the chord tones, the
      // result isn't folded back into a fixed octave.
      int32_t degree = root + n.offset;
      const int32_t inBar = n.start % barEighths_;
      if (inBar == 0) {  // strong beat: the nearest chord tone
        const int32_t rel = ((n.offset % 7) + 7) % 7;
        if (rel % 2 == 1) degree -= 1;
        if (rel == 6) degree += 1;
      }
      // the first beat of the bar leans a little harder
      const float accent = inBar == 0 ? 1.1f : rng_.Range(0.85f, 1.0f);
      Note(Pitch(degree, leadBase), Time(b, static_cast<float>(inBar)), n.length * eighth_, 0.32f * accent);
    }
  }

  // Plays one lead note, with a gain factor for each instrument. Flute and brass stop a little
  // short, which separates the notes, while pluck and bell have a minimum length, so short notes
  // ring on over the next ones.
  void Note(int32_t midi, float at, float length, float gain) {
    const float hz = MidiHz(static_cast<float>(midi));
    switch (info_.lead) {
      case TLead::Flute:
        MixAt(out_, Flute(hz, length * 0.95f, 1.0f, rng_), at, gain);
        break;
      case TLead::Pluck:
        MixAt(out_, Pluck(hz, std::max(length, 0.6f), 0.7f, rng_), at, gain * 0.9f);
        break;
      case TLead::Brass:
        MixAt(out_, Brass(hz, length * 0.9f), at, gain * 0.8f);
        break;
      case TLead::Organ:
        MixAt(out_, Organ(hz, length), at, gain * 0.6f);
        break;
      case TLead::Bell:
        MixAt(out_, Bell(hz, std::max(length, 1.5f), 0.2f), at, gain * 0.9f);
        break;
    }
  }

  void Hit(TDrum kind, int32_t bar, float eighths, float gain, float pitch = 1.0f) {
    MixAt(out_, Drum(kind, rng_, pitch), Time(bar, eighths), gain);
  }

  // Phrases are four bars long, like the sections, so the accents on a phrase start also mark the
  // change of progression.
  void Drums(int32_t b) {
    const bool phraseStart = b % 4 == 0;
    const bool last = b >= bars_ - 1;
    switch (p_.style) {
      case S::Pastoral:
      case S::Sea:
        Hit(TDrum::Frame, b, 0, 0.25f);
        if (p_.beats == 4) Hit(TDrum::Frame, b, 4, 0.16f, 1.1f);
        if (p_.style == S::Pastoral && !last)
          for (int32_t k = 1; k < barEighths_; k += 2) Hit(TDrum::Shaker, b, static_cast<float>(k), 0.06f);
        break;
      case S::March:
        for (int32_t k = 0; k < p_.beats; ++k)
          Hit(k % 2 ? TDrum::Snare : TDrum::Kick, b, 2.0f * k, k % 2 ? 0.22f : 0.4f);
        if (phraseStart) Hit(TDrum::Timpani, b, 0, 0.35f);
        // Four strokes half an eighth apart fill the last beat: in four they fall at eighths 6,
        // 6.5, 7 and 7.5, with the gain rising from 0.12 to 0.21.
        if (b % 4 == 3 && !last)  // a roll into the next phrase
          for (int32_t k = 0; k < 4; ++k) Hit(TDrum::Snare, b, barEighths_ - 2 + 0.5f * k, 0.12f + 0.03f * k);
        break;
      case S::Fanfare:
        for (int32_t k = 0; k < p_.beats; ++k)
          Hit(k % 2 ? TDrum::Snare : TDrum::Kick, b, 2.0f * k, k % 2 ? 0.16f : 0.3f);
        if (phraseStart) Hit(TDrum::Crash, b, 0, 0.12f);
        break;
      case S::Lament:
        if (b % 2 == 0)
          MixAt(out_, Bell(MidiHz(static_cast<float>(p_.tonic - 12)), 3.0f, 0.4f), Time(b, 0), 0.18f);
        break;
      case S::Dance:
        Hit(TDrum::Frame, b, 0, 0.2f);
        for (int32_t k = 1; k < p_.beats; ++k) Hit(TDrum::Shaker, b, 2.0f * k, 0.10f);
        break;
      case S::Drone:
        if (b % 2 == 0) Hit(TDrum::Tom, b, 0, 0.22f, 0.7f);
        break;
      case S::Forge:
        Hit(TDrum::Kick, b, 0, 0.3f);
        Hit(TDrum::Anvil, b, 0, 0.10f);
        // The strokes at eighths 4 and 6 count on a four-beat bar, which all the rows of this
        // style have; in three, eighth 6 would be the next bar's first beat.
        Hit(TDrum::Anvil, b, 4, 0.08f);
        if (b % 2) Hit(TDrum::Anvil, b, 6, 0.05f);
        break;
      case S::Theme:
        // The theme builds up in layers: harmony alone for two bars, then the tune, then
        // percussion from bar 4.
        if (b >= 4) {
          Hit(TDrum::Frame, b, 0, 0.24f);
          Hit(TDrum::Frame, b, 3, 0.12f, 1.1f);
          if (p_.beats == 4) Hit(TDrum::Frame, b, 4, 0.16f);
        }
        if (phraseStart && b > 0) Hit(TDrum::Timpani, b, 0, 0.22f);
        break;
      case S::Nocturne:
      case S::Hymn:
        break;
    }
  }

  // The last bar: the tonic chord held into the fade, the tune closing on the tonic.
  void Ending() {
    // Adds to the last bar instead of replacing it: Harmony and Drums have already written there,
    // and only Melody left it out. The length runs to the end of the piece, so the chord also
    // covers the time kept back when the bars were counted.
    const float at = Time(bars_ - 1, 0);
    const float length = p_.seconds - at;
    for (int32_t k = 0; k < 3; ++k) {
      const float hz = MidiHz(static_cast<float>(Place(2 * k, p_.tonic - 3)));
      MixAt(out_, info_.organPad ? Organ(hz, length) : Pad(hz, length, 0.5f), at, info_.padGain * 1.2f);
    }
    MixAt(out_, Bass(MidiHz(static_cast<float>(Place(0, p_.tonic - 17))), length), at, 0.3f);
    const int32_t leadBase =
        p_.tonic + 12 - (info_.lead == TLead::Brass || info_.lead == TLead::Organ ? 12 : 0);
    // The base is itself the tonic. The note may last a bar and a half but not past the end of the
    // piece.
    Note(leadBase, at, std::min(length, bar_ * 1.5f), 0.3f);
    if (p_.style == S::March || p_.style == S::Fanfare) Hit(TDrum::Timpani, bars_ - 1, 0, 0.4f);
  }

  // A reference, not a copy, so the piece must outlive the composer.
  const TPiece& p_;
  TStyleInfo info_;
  TRng rng_;
  std::array<int32_t, 7> steps_;
  float eighth_ = 0, bar_ = 0;
  int32_t barEighths_ = 8, bars_ = 8;
  int32_t progA_[4] = {}, progB_[4] = {};
  // Indexed by section and half: 0 and 1 for section A, 2 and 3 for B. An empty entry means not
  // made yet.
  std::vector<TNote> motifs_[4];
  TWave out_;
};

}  // namespace

// Reads the major scale starting from another of its degrees and measures from there. Dorian
// starts at degree 1: the steps less 2 are 0, 2, 3, 5, 7, 9, and the wrapped last one is 0 - 2 +
// 12 = 10. Any mode not named falls to Aeolian.
std::array<int32_t, 7> Mode_Steps(TMode mode) {
  static constexpr std::array<int32_t, 7> kIonian = {0, 2, 4, 5, 7, 9, 11};
  const int32_t rotate = mode == M::Ionian       ? 0
                         : mode == M::Dorian     ? 1
                         : mode == M::Phrygian   ? 2
                         : mode == M::Mixolydian ? 4
                                                 : 5;
  std::array<int32_t, 7> steps{};
  for (int32_t k = 0; k < 7; ++k) steps[k] = (kIonian[(k + rotate) % 7] - kIonian[rotate] + 12) % 12;
  return steps;
}

// A third of three semitones counts as minor, which holds for Dorian, Phrygian and Aeolian.
bool Mode_IsMinor(TMode mode) { return Mode_Steps(mode)[2] == 3; }

// The list is built on the first call and shared afterwards. Track numbers follow the order of the
// rows, and the file name seeds the composer, so a row inserted in the middle renames the numbered
// pieces after it and changes how they sound.
const std::vector<TPiece>& Music_Pieces() {
  static const std::vector<TPiece> pieces = [] {
    std::vector<TPiece> list;
    int32_t track = 2;
    for (const TRow& r : kRows) {
      TPiece p;
      // The start-up pieces keep the track numbers the game asks for by name.
      int32_t number = 0;
      // Tested before the kind, because the row with the negative index is also of kind 6 and
      // would otherwise get 28 as well.
      if (r.index < 0) {
        number = 1;
      } else if (r.kind == 6) {
        number = 28;
      } else {
        // Leaves 28 free for the piece above: the 26th counted row gets 27 and the next one 29.
        if (track == 28) ++track;
        number = track++;
      }
      char name[96];
      std::snprintf(name, sizeof name, "%02d %s.ogg", number, r.title);
      p.file = name;
      p.index = r.index, p.kind = r.kind, p.building = r.building, p.time = r.time;
      p.tonic = r.tonic, p.mode = r.mode, p.style = r.style, p.bpm = r.bpm, p.beats = r.beats;
      p.seconds = r.seconds;
      list.push_back(p);
    }
    return list;
  }();
  return pieces;
}

// Each call makes a new composer, so the generator starts again from the piece's own seed.
TWave Music_Render(const TPiece& piece) { return TComposer(piece).Render(); }

}  // namespace snd
