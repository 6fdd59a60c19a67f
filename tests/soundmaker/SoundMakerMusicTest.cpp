// The pieces are music in their keys, the maker gives the same bytes every run, and its loops
// run on from their end into their start.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "tests/soundmaker/SoundMakerTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/SoundMaker/Music.h"
#include "tools/SoundMaker/SoundMaker.h"
#include "tools/SoundMaker/Synth.h"

namespace soundmaker_test {
namespace {

// Energy per pitch class over three octaves from C3, by Goertzel filters on Hann-windowed
// blocks whose bins are narrower than a semitone at C3.
std::array<double, 12> Chroma(const std::vector<float>& samples, int32_t rate) {
  constexpr size_t kBlock = 8192;
  std::vector<float> window(kBlock);
  for (size_t i = 0; i < kBlock; ++i) window[i] = 0.5f - 0.5f * std::cos(2 * 3.14159265f * i / (kBlock - 1));
  std::array<double, 12> chroma{};
  for (size_t start = 0; start + kBlock <= samples.size(); start += 2 * kBlock) {
    for (int32_t midi = 48; midi < 84; ++midi) {
      const double hz = 440.0 * std::exp2((midi - 69) / 12.0);
      const double c = 2 * std::cos(2 * 3.141592653589793 * hz / rate);
      double s1 = 0, s2 = 0;
      for (size_t i = 0; i < kBlock; ++i) {
        const double s = samples[start + i] * window[i] + c * s1 - s2;
        s2 = s1, s1 = s;
      }
      chroma[midi % 12] += s1 * s1 + s2 * s2 - c * s1 * s2;
    }
  }
  return chroma;
}

TEST(SoundMakerMusic, EveryPieceSoundsInItsKeyAndMode) {
  for (const snd::TPiece& piece : snd::Music_Pieces()) {
    SCOPED_TRACE(piece.file);
    TOggInfo info;
    const std::vector<float> samples = DecodeOgg(MusicFolder() / piece.file, info);
    ASSERT_EQ(samples.size(), snd::Samples(piece.seconds));
    const std::array<double, 12> chroma = Chroma(samples, info.rate);
    const std::array<int32_t, 7> steps = snd::Mode_Steps(piece.mode);
    auto at = [&](int32_t semitones) { return chroma[(piece.tonic + semitones) % 12]; };
    double total = 0, inKey = 0;
    for (int32_t pc = 0; pc < 12; ++pc) total += chroma[pc];
    for (const int32_t step : steps) inKey += chroma[(piece.tonic + step) % 12];
    // Noise spreads evenly (7/12 in key); tunes in the key keep nearly all of it there.
    EXPECT_GT(inKey / total, 0.95);

    // The tonic is among the strongest pitch classes, and the third says major or minor.
    int32_t stronger = 0;
    for (int32_t pc = 0; pc < 12; ++pc) stronger += chroma[pc] > at(0);
    EXPECT_LE(stronger, 3);
    if (snd::Mode_IsMinor(piece.mode)) {
      EXPECT_GT(at(3), 5 * at(4));
    } else {
      EXPECT_GT(at(4), 5 * at(3));
    }
  }
}

// The strongest repetition of the onsets, in seconds between 0.2 and 2.5 s: a piece with a beat
// repeats at its beat or a multiple of its eighth notes.
double OnsetPeriod(const std::vector<float>& samples, int32_t rate) {
  const size_t frame = size_t(rate) / 100;
  std::vector<double> energy;
  for (size_t at = 0; at + frame <= samples.size(); at += frame) {
    double e = 0;
    for (size_t i = at; i < at + frame; ++i) e += samples[i] * samples[i];
    energy.push_back(std::log(e + 1e-6));
  }
  std::vector<double> onset(energy.size(), 0.0);
  for (size_t i = 1; i < energy.size(); ++i) onset[i] = std::max(0.0, energy[i] - energy[i - 1]);
  size_t best = 0;
  double bestScore = -1;
  for (size_t lag = 20; lag <= 250; ++lag) {
    double score = 0;
    for (size_t i = lag; i < onset.size(); ++i) score += onset[i] * onset[i - lag];
    if (score > bestScore) bestScore = score, best = lag;
  }
  return best / 100.0;
}

TEST(SoundMakerMusic, PiecesWithABeatKeepTheirTempo) {
  using S = snd::TStyle;
  int32_t checked = 0;
  for (const snd::TPiece& piece : snd::Music_Pieces()) {
    // The slow styles float over held chords and bells; the others are driven by their beat.
    if (piece.style == S::Nocturne || piece.style == S::Lament || piece.style == S::Hymn ||
        piece.style == S::Drone)
      continue;
    SCOPED_TRACE(piece.file);
    TOggInfo info;
    const std::vector<float> samples = DecodeOgg(MusicFolder() / piece.file, info);
    const double eighths = OnsetPeriod(samples, info.rate) / (30.0 / piece.bpm);
    EXPECT_GE(std::lrint(eighths), 1);
    EXPECT_NEAR(eighths, std::nearbyint(eighths), 0.1);
    ++checked;
  }
  EXPECT_GT(checked, 25);
}

TEST(SoundMakerMusic, MoodsFollowTheKinds) {
  for (const snd::TPiece& piece : snd::Music_Pieces()) {
    SCOPED_TRACE(piece.file);
    if (piece.kind == 4 || piece.time == 2) {  // defeat and every night piece
      EXPECT_TRUE(snd::Mode_IsMinor(piece.mode));
    }
    if (piece.kind == 5) {
      EXPECT_FALSE(snd::Mode_IsMinor(piece.mode));
    }
    if (piece.kind == 2) {
      EXPECT_EQ(piece.style, snd::TStyle::March);
    }
  }
}

TEST(SoundMakerFiles, TwoRunsGiveTheSameBytesAsTheBuild) {
  snd::TSoundMakerInput input;
  input.voiceTags = {"Male"};
  input.effectNames = {"fire_burst"};
  std::vector<snd::TSoundFile> files = snd::SoundMaker_Catalog(input);
  // A sample of each kind of file, kept small.
  std::erase_if(files, [](const snd::TSoundFile& f) {
    for (const char* keep : {"Sounds.ini", "10 Shields Up.ogg", "swamp_night_loop.ogg", "UI/gold_earn.wav",
                             "Voices/death_Male_var.wav", "SFX/hit_shield.wav",
                             "SFX/steps/chainmail_foley2.wav", "VFX/m_fire_burst.wav"})
      if (f.path == keep) return false;
    return true;
  });
  ASSERT_EQ(files.size(), 8u);
  TTestFolder folder("soundmaker");
  std::string reason;
  ASSERT_TRUE(snd::SoundMaker_Write(files, folder.File("a"), 3, reason)) << reason;
  ASSERT_TRUE(snd::SoundMaker_Write(files, folder.File("b"), 1, reason)) << reason;
  for (const snd::TSoundFile& f : files) {
    const std::vector<uint8_t> a = ReadBytes(folder.Path() / "a" / f.path);
    EXPECT_FALSE(a.empty()) << f.path;
    EXPECT_EQ(a, ReadBytes(folder.Path() / "b" / f.path)) << f.path;
    EXPECT_EQ(a, ReadBytes(MusicFolder() / f.path)) << f.path;
  }
}

TEST(SoundMakerFiles, AnUnwritableFolderIsReportedByName) {
  TTestFolder folder("soundmaker");
  const std::string blocked = folder.File("blocked");
  { std::ofstream(blocked) << "a file where the folder should go"; }
  std::vector<snd::TSoundFile> files = {{"UI/x.wav", [] { return std::vector<uint8_t>{1}; }}};
  std::string reason;
  EXPECT_FALSE(snd::SoundMaker_Write(files, blocked, 1, reason));
  EXPECT_NE(reason.find(blocked), std::string::npos) << reason;
}

TEST(SoundMakerFiles, MissingRulesFilesAreNamedAndOddNamesLeftOut) {
  TTestFolder folder("soundmaker");
  fs::create_directories(folder.Path() / "Config");
  snd::TSoundMakerInput input;
  std::string reason;
  EXPECT_FALSE(snd::SoundMaker_ReadInput(folder.Path().string(), input, reason));
  EXPECT_NE(reason.find("Units.Ini"), std::string::npos) << reason;
  std::ofstream(folder.Path() / "Config" / "Units.Ini")
      << "[A]\r\nVoiceTag=Male\r\n[B]\r\nVoiceTag=../../"
         "etc\r\n[C]\r\nVoiceTag=Male\r\n[D]\r\nVoiceTag=Odd_var\r\n"
         "[E]\r\nVoiceTag=Hero_Female\r\n";
  std::ofstream(folder.Path() / "Config" / "NPC_Units.Ini") << "[A]\r\nName=x\r\n";
  EXPECT_FALSE(snd::SoundMaker_ReadInput(folder.Path().string(), input, reason));
  EXPECT_NE(reason.find("Spells.Ini"), std::string::npos) << reason;
  std::ofstream(folder.Path() / "Config" / "Spells.Ini")
      << "[A]\r\nVideoEffect=Fire_Burst\r\n[B]\r\nVideoEffect=fire_burst\r\n[C]\r\nVideoEffect=a b\r\n";
  ASSERT_TRUE(snd::SoundMaker_ReadInput(folder.Path().string(), input, reason)) << reason;
  EXPECT_EQ(input.voiceTags, (std::vector<std::string>{"Male", "Hero_Female"}));
  EXPECT_EQ(input.effectNames, (std::vector<std::string>{"fire_burst"}));
}

TEST(SoundMakerSynth, ALoopRunsOnFromItsEndIntoItsStart) {
  // A tone whose period does not divide the loop: cut plainly, the seam would jump.
  snd::TWave tone(snd::Samples(3.0f));
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = std::sin(2 * snd::kPi * 330.7f * i / snd::kRate);
  const snd::TWave loop = snd::MakeLoop(tone, 0.5f);
  ASSERT_EQ(loop.size(), snd::Samples(2.5f));
  float largestStep = 0;
  for (size_t i = 1; i < loop.size(); ++i)
    largestStep = std::max(largestStep, std::fabs(loop[i] - loop[i - 1]));
  EXPECT_LE(std::fabs(loop.front() - loop.back()), largestStep);
  EXPECT_NEAR(loop.front(), tone[loop.size()], 1e-6f);  // the start is what followed the end
}

}  // namespace
}  // namespace soundmaker_test
