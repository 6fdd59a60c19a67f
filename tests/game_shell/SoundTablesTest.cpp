// Sound_LoadAll over a "Music\" folder written by the test: the music and effect sections of
// "Sounds.ini", the voices, fall sounds and footsteps found by name, the interface sounds and the
// map's loops, with hostile files among them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/TextConvert.h"
#include "gamedata/Global/RulesNames.h"
#include "tests/game_shell/MusicTestFixture.h"

using namespace music_test;
using namespace sound_fixtures;
namespace fs = std::filesystem;

namespace {

constexpr int kRate = 22050;

std::vector<uint8_t> Wav() {
  return MakeWav(Tone(1, kRate, 0.05, 440, [](double) { return 0.3; }), 1, kRate);
}
// The length is a parameter because the music test compares it with the duration the table
// reports.
std::vector<uint8_t> Ogg(double seconds) {
  return MakeOgg(Tone(1, kRate, seconds, 440, [](double) { return 0.3; }), 1, kRate);
}
std::vector<uint8_t> Text(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }
// The bytes follow a fixed formula (7, 138, 13, ...), so a failure on a garbage file repeats
// exactly from run to run.
std::vector<uint8_t> Garbage() {
  std::vector<uint8_t> bytes(777);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 131 + 7);
  return bytes;
}

// Gives each test an empty program folder with only a "Music" folder in it. Tests write their
// files with Put, call Sound_LoadAll once, and then read the global sound tables through FileOf
// and GroupOf.
class SoundTables : public MusicFixture {
 protected:
  void SetUp() override {
    MusicFixture::SetUp();
    // The process id keeps test programs running at the same time out of each other's files. The
    // removal below clears what an ended process with the same id may have left behind.
    root_ = fs::temp_directory_path() / ("tv_music_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "Music");
    savedFolder_ = Engine_ProgramFolder;
    // The engine's folder is a global in the engine's own path form, ending in a backslash. The
    // old value is saved just above and put back in TearDown, before the base fixture is taken
    // down.
    Engine_ProgramFolder = NativeToEnginePath(root_.string()) + "\\";
  }
  void TearDown() override {
    Engine_ProgramFolder = savedFolder_;
    fs::remove_all(root_);
    MusicFixture::TearDown();
  }

  // Writes a file of the "Music\" folder; the name uses backslashes.
  void Put(std::string name, const std::vector<uint8_t>& bytes) {
    // On this platform a backslash is an ordinary character of a file name, so without the change
    // "SFX\\hit.wav" would become one oddly named file instead of a file in a subfolder.
    std::replace(name.begin(), name.end(), '\\', '/');
    fs::path path = root_ / "Music" / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

  // The file an SfxTable entry's first voice was loaded from, "" when it has no sound.
  static std::string FileOf(int32_t index) {
    // An index outside the table gives a text of its own, so a check for "" passes only when the
    // entry exists and merely has no sound.
    if (index < 0 || index >= int32_t(SfxTable.size())) return "<no entry>";
    const TGlobalSound* s = Sound_GetSlot(SfxTable[index].Voices[0].Sound);
    return s ? ExtractName(s->fileName) : "";
  }
  // Returns -1 when the slot has no sound behind it, which matches none of the groups expected in
  // this file.
  static int32_t GroupOf(int32_t slot) {
    const TGlobalSound* s = Sound_GetSlot(slot);
    return s ? s->groupKey : -1;
  }

  fs::path root_;
  std::string savedFolder_;
};

TEST_F(SoundTables, MusicEntriesTakeKindBuildingAndTimeWords) {
  Put("01 The Thorn Vale.ogg", Ogg(1.0));
  Put("ev.ogg", Ogg(0.5));
  Put("ar.ogg", Ogg(0.5));
  Put("bu.ogg", Ogg(0.5));
  Put("w.wav", Wav());
  Put("garbage.ogg", Garbage());
  // Words count in any letter case (TAVERN, DAY). An unknown time such as "dusk" reads as mtAny,
  // and an unknown kind such as "bogus" as mkMap with its "night" still taken. The key "7" has
  // only one digit and must not fill entry 7, which therefore keeps its defaults.
  Put("Sounds.ini", Text("[Music]\r\n"
                         "00=\"01 The Thorn Vale.ogg\", map\r\n"
                         "03=bu.ogg, Building, TAVERN, Night\r\n"
                         "04=x.ogg, building, palace, day\r\n"
                         "05=x.ogg, building, house\r\n"
                         "10=ev.ogg, event, DAY\r\n"
                         "11=b.ogg, battle, dusk\r\n"
                         "12=ar.ogg, arena, night\r\n"
                         "13=w.wav, authors\r\n"
                         "14=g.ogg, bogus, night\r\n"
                         "15=garbage.ogg, triumph\r\n"
                         "16=x.ogg, defeat, day\r\n"
                         "17=\r\n"
                         "100=x.ogg, battle\r\n"
                         "7=x.ogg, battle\r\n"));
  Sound_LoadAll();
  struct Case {
    int32_t index;
    uint8_t kind, building, time;
    int32_t group;  // of the loaded piece; 0 when nothing loads
  };
  // The group follows from the kind: map 1, event 2, building 3, arena 4. Entry 13 expects no
  // sound although w.wav exists, because music is loaded streamed and a WAV file is refused that
  // way.
  const Case cases[] = {
      {0, mkMap, 0, mtAny, 1},       {3, mkBuilding, 5, mtNight, 3}, {4, mkBuilding, 0, mtDay, 0},
      {5, mkBuilding, 12, mtAny, 0}, {10, mkEvent, 0, mtDay, 2},     {11, mkBattle, 0, mtAny, 0},
      {12, mkArena, 0, mtNight, 4},  {13, mkAuthors, 0, mtAny, 0},   {14, mkMap, 0, mtNight, 0},
      {15, mkTriumph, 0, mtAny, 0},  {16, mkDefeat, 0, mtDay, 0},    {7, mkMap, 0, mtAny, 0},
      {17, mkMap, 0, mtAny, 0},
  };
  for (const Case& c : cases) {
    const TMusicEntry& e = MusicTable[c.index];
    // Kind, building and time are checked for entries without a sound too: a file that does not
    // load must not cost the entry its words.
    EXPECT_EQ(e.Kind, c.kind) << c.index;
    EXPECT_EQ(e.BuildingType, c.building) << c.index;
    EXPECT_EQ(e.TimeOfDay, c.time) << c.index;
    if (c.group == 0) {
      EXPECT_EQ(e.Sound, 0) << c.index;
    } else {
      // Has to stop the test on failure, since the streamed check below dereferences the slot.
      ASSERT_NE(e.Sound, 0) << c.index;
      EXPECT_EQ(GroupOf(e.Sound), c.group) << c.index;
      EXPECT_TRUE(Sound_GetSlot(e.Sound)->streamed) << c.index;
    }
  }
  // Durations are in milliseconds: the 1.0 second file gives about 1000 and the 0.5 second one
  // about 500, with 30 of leeway. A piece that did not load has 0.
  EXPECT_NEAR(MusicTable[0].Duration, 1000, 30);
  EXPECT_NEAR(MusicTable[10].Duration, 500, 30);
  EXPECT_EQ(MusicTable[15].Duration, 0);
  // The refused garbage file is named among the error lines.
  EXPECT_NE(Engine_ErrorText().find("garbage.ogg"), std::string::npos);
}

TEST_F(SoundTables, EffectKeysAreAppendedInKeyOrderWithTheirSets) {
  Put("SFX\\hit.wav", Wav());
  Put("SFX\\click.wav", Wav());
  Put("SFX\\garbage.wav", Garbage());
  // The lines stand out of order on purpose: 005 has to become entry 0 and 010 entry 1. The empty
  // 011_Info and the one-digit 5_Info make no entry, so 012, 013 and 014 land at 2, 3 and 4.
  Put("Sounds.ini", Text("[SFX]\r\n"
                         "010_Info=click.wav, gui, 40\r\n"
                         "010_Attacker=bSword\r\n"
                         "005_Info=\"hit.wav\", Battle, 120\r\n"
                         "005_Attacker=bsword, BAXE, Distance, nonsense, No\r\n"
                         "005_Receiver=lightarmor, HeavyArmor, shield, GHOST, plate\r\n"
                         "011_Info=\r\n"
                         "5_Info=hit.wav, gui, 1\r\n"
                         "012_Info=missing.wav, battle, 99999999999\r\n"
                         "013_Info=garbage.wav, gui, -4\r\n"
                         "014_Info=hit.wav, battle, soon\r\n"));
  Sound_LoadAll();
  // A lower bound, because the footstep entries are appended to the same table after the effects.
  ASSERT_GE(SfxTable.size(), 5u);
  const TSfxEntry& hit = SfxTable[0];
  EXPECT_EQ(FileOf(0), "hit.wav");
  EXPECT_EQ(hit.Delay, 120);
  EXPECT_EQ(hit.Battle, 1);
  // Five words but two bits: "bsword" and "BAXE" match in any letter case, "Distance" becomes a
  // flag, and "nonsense" and "No" set nothing.
  EXPECT_EQ(hit.Attacker.count(), 2u);
  EXPECT_TRUE(hit.Attacker.test(size_t(TBonusType::bSword)));
  EXPECT_TRUE(hit.Attacker.test(size_t(TBonusType::bAxe)));
  // One flags field collects words from both lines: Distance comes from the attacker's, shield and
  // GHOST from the receiver's.
  EXPECT_EQ(hit.Flags, SfxFlag_Distance | SfxFlag_Shield | SfxFlag_Ghost);
  // The receiver is a bit mask over armour kinds: light armour is bit 3 and heavy armour bit 5, so
  // 8 + 32 = 40. The unknown "plate" adds no bit.
  EXPECT_EQ(hit.Receiver, (1 << 3) | (1 << 5));
  std::set<int32_t> copies;
  for (const TSfxVoice& v : hit.Voices) {
    EXPECT_EQ(v.State, 0);
    EXPECT_EQ(GroupOf(v.Sound), 5);
    copies.insert(v.Sound);
  }
  // Four different slots: the voices of an entry must not share one, although they were loaded
  // from the same file.
  EXPECT_EQ(copies.size(), 4u);

  const TSfxEntry& click = SfxTable[1];
  EXPECT_EQ(FileOf(1), "click.wav");
  EXPECT_EQ(click.Delay, 40);
  EXPECT_EQ(click.Battle, 0);
  EXPECT_TRUE(click.Attacker.none());  // an interface sound reads no sets

  // Absurd delays read as 0 with an error line; missing and garbage files leave their slots 0.
  for (int32_t i : {2, 3, 4}) EXPECT_EQ(SfxTable[i].Delay, 0) << i;
  for (int32_t i : {2, 3})
    for (const TSfxVoice& v : SfxTable[i].Voices) EXPECT_EQ(v.Sound, 0) << i;
  // Entry 4 had an unreadable delay ("soon") but a good file: the delay drops to 0 and the sound
  // is kept.
  EXPECT_EQ(FileOf(4), "hit.wav");
  const std::string errors = Engine_ErrorText();
  for (const char* key : {"012_Info", "013_Info", "014_Info"})
    EXPECT_NE(errors.find(key), std::string::npos) << key;
}

TEST_F(SoundTables, VoicesFallSoundsAndFootstepsAreFoundByName) {
  for (const char* name :
       {"Voices\\death_Elf.wav", "Voices\\death_orc.wav", "Voices\\death_orc_var.wav", "Voices\\hurt_orc.wav",
        "SFX\\fall_sword_soil_350.wav", "SFX\\fall_sword_stone_350.wav", "SFX\\fall_sworddagger_soil_300.wav",
        "SFX\\FALL_Axe_Soil_99999999.wav", "SFX\\fall_bow_stone_abc.wav", "SFX\\fall_lightarmor_stone_0.wav",
        "SFX\\fall_heavyarmor_soil_0.wav", "SFX\\steps\\footstep_soft_grass1.wav",
        "SFX\\steps\\footstep_metal_stone2.wav", "SFX\\steps\\shirt_foley1.wav",
        "SFX\\steps\\breastplate_foley3.wav"})
    Put(name, Wav());
  // Neither this text file nor the "_var" file may count as a voice, so DeathVoices ends with two
  // names. The garbage hurt_troll.wav does count: its voice is listed, but without a sound.
  Put("Voices\\readme.txt", Text("not a voice"));
  Put("Voices\\hurt_troll.wav", Garbage());
  Sound_LoadAll();

  // An empty string means the entry exists in SfxTable but has no sound. FileOf would answer "<no
  // entry>" for a bad index, so Plain and Variant have to be valid indices even when no file was
  // found.
  struct Voice {
    const std::vector<TVoiceSounds>* table;
    size_t at;
    const char *name, *plain, *variant;
  };
  const Voice voices[] = {{&DeathVoices, 0, "Elf", "death_Elf.wav", ""},
                          {&DeathVoices, 1, "orc", "death_orc.wav", "death_orc_var.wav"},
                          {&HurtVoices, 0, "orc", "hurt_orc.wav", ""},
                          {&HurtVoices, 1, "troll", "", ""}};
  EXPECT_EQ(DeathVoices.size(), 2u);
  ASSERT_EQ(HurtVoices.size(), 2u);
  for (const Voice& v : voices) {
    const TVoiceSounds& voice = (*v.table)[v.at];
    EXPECT_EQ(voice.Name, v.name);
    EXPECT_EQ(FileOf(voice.Plain), v.plain) << v.name;
    EXPECT_EQ(FileOf(voice.Variant), v.variant) << v.name;
    // Holds for the troll as well, whose file was refused: the delay does not depend on the sound.
    EXPECT_EQ(SfxTable[voice.Plain].Delay, 830);
  }
  EXPECT_EQ(GroupOf(SfxTable[DeathVoices[0].Plain].Voices[0].Sound), 8);

  // The delay is the number that ends the file name: 350 from "fall_sword_soil_350.wav". Both
  // "99999999" and "abc" give 0, yet the sound itself is kept. A null name means there is no file
  // for that ground.
  struct Weapon {
    TBonusType kind;
    int32_t delay;
    const char *stone, *soil;
  };
  // The sword keeps its own files although "_sword" begins the sword-and-dagger's names too.
  const Weapon weapons[] = {
      {TBonusType::bSword, 350, "fall_sword_stone_350.wav", "fall_sword_soil_350.wav"},
      {TBonusType::bSwordDagger, 300, nullptr, "fall_sworddagger_soil_300.wav"},
      {TBonusType::bAxe, 0, nullptr, "fall_axe_soil_99999999.wav"},
      {TBonusType::bBow, 0, "fall_bow_stone_abc.wav", nullptr},
  };
  for (const Weapon& w : weapons) {
    const auto& records = WeaponHitSounds[size_t(w.kind)];
    // The sword's stone and soil files carry the same delay and share one record; a weapon with a
    // single file has one record as well.
    ASSERT_EQ(records.size(), 1u) << int(w.kind);
    EXPECT_EQ(records[0].Delay, w.delay) << int(w.kind);
    if (w.stone)
      EXPECT_EQ(LowerStr(FileOf(records[0].Stone)), w.stone);
    else
      EXPECT_EQ(records[0].Stone, -1);
    if (w.soil)
      EXPECT_EQ(LowerStr(FileOf(records[0].Soil)), w.soil);
    else
      EXPECT_EQ(records[0].Soil, -1);
    // Takes whichever ground has a file. Each row above names at least one; a row with neither
    // would index the table with -1.
    const int32_t any = w.soil ? records[0].Soil : records[0].Stone;
    EXPECT_EQ(SfxTable[any].Delay, w.delay);
    EXPECT_EQ(GroupOf(SfxTable[any].Voices[0].Sound), 6);
  }
  EXPECT_TRUE(WeaponHitSounds[size_t(TBonusType::bMace)].empty());
  EXPECT_TRUE(WeaponHitSounds[size_t(TBonusType::bClaws)].empty());

  // Armour lists use the same kind numbers as the receiver mask: 3 for light and 5 for heavy. Kind
  // 2 has no fall file here, so its list stays empty.
  EXPECT_TRUE(ArmourHitSounds[2].empty());
  ASSERT_EQ(ArmourHitSounds[3].size(), 1u);
  EXPECT_EQ(FileOf(ArmourHitSounds[3][0].Stone), "fall_lightarmor_stone_0.wav");
  EXPECT_EQ(ArmourHitSounds[3][0].Soil, -1);
  ASSERT_EQ(ArmourHitSounds[5].size(), 1u);
  EXPECT_EQ(FileOf(ArmourHitSounds[5][0].Soil), "fall_heavyarmor_soil_0.wav");

  // Every armour kind 2..5 has its seven step entries; files that are missing leave slot 0.
  for (size_t a : {0u, 1u}) EXPECT_TRUE(ArmourStepSounds[a].empty());
  for (size_t a = 2; a <= 5; ++a) ASSERT_EQ(ArmourStepSounds[a].size(), 1u) << a;
  // File numbers start at 1 and the arrays at 0, so "stone2" is StoneStep[1] and "foley3" is
  // Foley[2]. Kinds 2 and 4 share the soft footsteps, while kind 5 takes the metal ones.
  EXPECT_EQ(FileOf(ArmourStepSounds[2][0].Grass[0]), "footstep_soft_grass1.wav");
  EXPECT_EQ(FileOf(ArmourStepSounds[2][0].Foley[0]), "shirt_foley1.wav");
  EXPECT_EQ(FileOf(ArmourStepSounds[4][0].Grass[0]), "footstep_soft_grass1.wav");
  EXPECT_EQ(FileOf(ArmourStepSounds[5][0].StoneStep[1]), "footstep_metal_stone2.wav");
  EXPECT_EQ(FileOf(ArmourStepSounds[5][0].Foley[2]), "breastplate_foley3.wav");
  EXPECT_EQ(FileOf(ArmourStepSounds[5][0].Grass[0]), "");
  EXPECT_EQ(FileOf(ArmourStepSounds[3][0].Foley[0]), "");
  EXPECT_EQ(GroupOf(SfxTable[ArmourStepSounds[2][0].Grass[0]].Voices[0].Sound), 7);
  // The step entries follow one another: two grass, two stone, three foley.
  const TArmourStepSound& s = ArmourStepSounds[3][0];
  // Kind 3 is the strictest case, as none of its foley files exist: a missing file must still take
  // up its entry, or the later indices would shift. The last foley has to sit at the first grass
  // index plus 6.
  const int32_t order[] = {s.Grass[0], s.Grass[1], s.StoneStep[0], s.StoneStep[1],
                           s.Foley[0], s.Foley[1], s.Foley[2]};
  for (int32_t i = 1; i < 7; ++i) EXPECT_EQ(order[i], order[0] + i);
}

TEST_F(SoundTables, InterfaceSoundsLoopsAndEffectSounds) {
  Put("UI\\btn_click.wav", Wav());
  Put("UI\\window_p_expand.wav", Wav());
  Put("UI\\gold_pay.wav", Garbage());
  Put("lake_day_loop.ogg", Ogg(0.3));
  Put("town_loop.wav", Wav());
  Put("wind_loop.wav", Wav());
  Put("VFX\\m_fire.wav", Wav());
  Put("Sounds.ini", Garbage());
  Sound_LoadAll();

  // Goes through the whole table, so a sound loaded into the wrong place is caught too.
  // gold_pay.wav is present but garbage and has to stay 0 like the files that were never written.
  for (int32_t i = 0; i < InterfaceSoundCount; ++i) {
    const bool present = i == isBtnClick || i == isWindowPExpand;
    EXPECT_EQ(InterfaceSounds[i] != 0, present) << InterfaceSoundFiles[i];
    if (present) {
      EXPECT_EQ(GroupOf(InterfaceSounds[i]), 10);
    }
  }
  // One lake file fills four different slots. The set drops duplicates, so a size of 4 without a 0
  // proves that each was loaded separately.
  std::set<int32_t> lake(MapAmbientLoops.LakeDay.begin(), MapAmbientLoops.LakeDay.end());
  EXPECT_EQ(lake.size(), 4u);
  EXPECT_EQ(lake.count(0), 0u);
  for (int32_t slot : {MapAmbientLoops.LakeDay[0], MapAmbientLoops.Town[0], MapAmbientLoops.Town[1]}) {
    EXPECT_EQ(GroupOf(slot), 4);
    EXPECT_TRUE(Sound_GetSlot(slot)->has3D);
  }
  // The wind shares group 4 with the other loops but is a single sound without a 3D position.
  EXPECT_EQ(GroupOf(MapAmbientLoops.Wind), 4);
  EXPECT_FALSE(Sound_GetSlot(MapAmbientLoops.Wind)->has3D);
  EXPECT_EQ(MapAmbientLoops.PlainDay, 0);
  EXPECT_EQ(MapAmbientLoops.MarketNight, 0);

  // A garbage Sounds.ini gives no music and no effect entries; only the step entries follow.
  for (const TMusicEntry& e : MusicTable) EXPECT_EQ(e.Sound, 0);
  const size_t before = SfxTable.size();
  // Four armour kinds with seven step entries each give 28. Entries made by the call below
  // therefore start at index 28.
  EXPECT_EQ(before, 4u * 7u);

  // The name "fire" finds "VFX\\m_fire.wav". "ice" has no file but still gets an entry, 29, so the
  // returned indices stay in step with the names asked for.
  const std::vector<int32_t> effects = Sound_LoadEffectSounds({"fire", "ice"});
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(effects[0], int32_t(before));
  EXPECT_EQ(effects[1], int32_t(before) + 1);
  EXPECT_EQ(FileOf(effects[0]), "m_fire.wav");
  EXPECT_EQ(GroupOf(SfxTable[effects[0]].Voices[0].Sound), 9);
  EXPECT_EQ(FileOf(effects[1]), "");
}

TEST_F(SoundTables, CutAndMalformedFilesLoadSilentlyOrNotAtAllAndPlayWithoutHarm) {
  const auto ogg = Ogg(1.0);
  const auto wav = Wav();
  // The half file and cut.wav may load in part or not at all; neither result is checked, only that
  // loading and playing them does no harm. The 60 bytes of head.ogg and the 30 of btn_click.wav
  // are too few and have to give 0.
  Put("half.ogg", std::vector<uint8_t>(ogg.begin(), ogg.begin() + ogg.size() / 2));
  Put("head.ogg", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 60));
  Put("SFX\\cut.wav", std::vector<uint8_t>(wav.begin(), wav.begin() + 60));
  Put("UI\\btn_click.wav", std::vector<uint8_t>(wav.begin(), wav.begin() + 30));
  Put("UI\\btn_point.wav", wav);
  Put("Sounds.ini", Text("[Music]\r\n00=half.ogg, map\r\n01=head.ogg, map\r\n02=\"unclosed.ogg, map\r\n"
                         "03=,,,\r\n04=\"\"\r\n[SFX]\r\n000_Info=cut.wav, gui, 0\r\n001_Info=\"\", battle\r\n"
                         "001_Attacker=,,\r\n001_Receiver=\r\n"));
  Sound_LoadAll();
  EXPECT_EQ(MusicTable[1].Sound, 0);
  for (int32_t i : {2, 3, 4}) EXPECT_EQ(MusicTable[i].Sound, 0) << i;
  EXPECT_EQ(InterfaceSounds[isBtnClick], 0);
  EXPECT_NE(InterfaceSounds[isBtnPoint], 0);
  // Two effects plus 28 step entries. Key 001 counts although its file name is an empty pair of
  // quotes, whereas a key with nothing after the equals sign makes no entry.
  ASSERT_EQ(SfxTable.size(), 2u + 4u * 7u);
  EXPECT_TRUE(SfxTable[1].Attacker.none());
  EXPECT_EQ(SfxTable[1].Receiver, 0);

  // Whatever loaded plays through the output for a while.
  std::vector<int16_t> block(441 * 2);
  for (int32_t i = 0; i < 5; ++i) Music_PlayTrack(i, 0);
  // Most of these entries have no file, so this also plays slot 0, which has to be harmless.
  for (const TSfxEntry& e : SfxTable) Sound_Play(e.Voices[0].Sound, false, false);
  for (int32_t step = 0; step < 300; ++step) {
    Run(10);
    Audio_RenderLoopback(block.data(), 441);
  }
  // The last track asked for stays the current one, even though entry 4 has no sound to play.
  EXPECT_EQ(CurrentMusicEntry, 4);
}

TEST_F(SoundTables, MusicLoadGoesByTheExtension) {
  Put("a.ogg", Ogg(0.2));
  Put("B.OGG", Ogg(0.2));
  Put("c.wav", Wav());
  Put("d.mp3", Wav());
  Put("e.ogg.wav", Wav());
  Put("Sub\\f.ogg", Ogg(0.2));
  struct Case {
    const char* name;
    bool streamed, loads;
  };
  // Ogg files load either way, WAV files only when not streamed. The last extension decides, not
  // the content: d.mp3 holds valid WAV data and is refused, and "e.ogg.wav" is treated as WAV.
  const Case cases[] = {{"a.ogg", true, true},        {"a.ogg", false, true},
                        {"B.OGG", true, true},        {"c.wav", true, false},
                        {"c.wav", false, true},       {"d.mp3", false, false},
                        {"e.ogg.wav", false, true},   {"Sub\\f.ogg", true, true},
                        {"missing.ogg", true, false}, {"noextension", false, false}};
  for (const Case& c : cases) {
    // Starts at -1 so that a refused load has to write 0 itself. A slot left untouched would count
    // as loaded and fail the check below.
    int32_t slot = -1;
    Music_Load(c.name, slot, c.streamed, 6, false);
    EXPECT_EQ(slot != 0, c.loads) << c.name << " " << c.streamed;
    if (slot) {
      EXPECT_EQ(Sound_GetSlot(slot)->streamed, c.streamed) << c.name;
      EXPECT_EQ(GroupOf(slot), 6);
    }
  }
}

TEST_F(SoundTables, NothingLoadsWithMusicOff) {
  Put("UI\\btn_click.wav", Wav());
  Put("SFX\\click.wav", Wav());
  Put("ev.ogg", Ogg(0.2));
  Put("Sounds.ini", Text("[Music]\r\n00=ev.ogg, event\r\n[SFX]\r\n000_Info=click.wav, gui, 0\r\n"));
  // Switched off after the files are written, so the empty tables below are due to the switch and
  // not to missing files.
  MusicEnabled = false;
  Sound_LoadAll();
  // The file says "event", so the default kind shows that Sounds.ini was not applied at all.
  EXPECT_EQ(MusicTable[0].Kind, mkMap);
  EXPECT_EQ(MusicTable[0].Sound, 0);
  EXPECT_TRUE(SfxTable.empty());
  // The outer table itself is empty here, so with music off it must not be indexed by weapon kind.
  EXPECT_TRUE(WeaponHitSounds.empty());
  EXPECT_EQ(InterfaceSounds[isBtnClick], 0);
  // With music off an effect gets -1 instead of an entry without sound, so a caller has to check
  // the index before using it on SfxTable.
  EXPECT_TRUE(Sound_LoadEffectSounds({"fire"}) == std::vector<int32_t>{-1});
  for (int32_t slot = 1; slot <= 64; ++slot) EXPECT_EQ(Sound_GetSlot(slot)->buffer, nullptr);
}

}  // namespace
