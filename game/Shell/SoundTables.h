#pragma once
// The sound tables Sound_LoadAll builds from the program's "Music\" folder: the music table of
// "Sounds.ini", the interface sounds, the map's ambient loops and the battle sound effects with
// the voices, hit sounds and footsteps that name them. Built once on the loader thread; read by
// the screens on the main thread.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Kinds of music pieces.
enum TMusicKind : uint8_t {
  mkMap = 0,
  mkBuilding = 1,
  mkBattle = 2,
  mkEvent = 3,
  mkDefeat = 4,
  mkTriumph = 5,
  mkAuthors = 6,
  mkArena = 7,
};
// Time of day of a piece.
enum TMusicTime : uint8_t { mtAny = 0, mtDay = 1, mtNight = 2 };

struct TMusicEntry {
  uint8_t Kind = mkMap;
  uint8_t BuildingType = 0;  // kind 1 only: 0 castle .. 12 house
  uint8_t TimeOfDay = mtAny;
  int32_t Sound = 0;     // sound slot, 0 = none
  int32_t Duration = 0;  // ms, from the file
};
constexpr int32_t MusicTableSize = 100;
// Keys "00" .. "99" of section "Music"; unfilled entries stay zero.
extern std::array<TMusicEntry, MusicTableSize> MusicTable;

// One copy of an effect sound; the player of the sound owns the state word.
struct TSfxVoice {
  int32_t State = 0;
  int32_t Sound = 0;
};
constexpr uint8_t SfxFlag_Ghost = 1;
constexpr uint8_t SfxFlag_Shield = 2;
constexpr uint8_t SfxFlag_Distance = 4;
struct TSfxEntry {
  int32_t Delay = 0;                  // ms from the start of the action
  std::bitset<208> Attacker;          // TBonusType values
  uint8_t Receiver = 0;               // armour kinds 0..5 as bits
  uint8_t Flags = 0;                  // SfxFlag_*
  uint8_t Battle = 0;                 // 1 battle, 0 interface
  std::array<TSfxVoice, 4> Voices{};  // the sound and three duplicates, so four copies overlap
};
// Section "SFX" in key order, then voices, hit sounds, footsteps and effect sounds as loaded.
extern std::vector<TSfxEntry> SfxTable;

// SfxTable indices below; -1 = none (no fall file of that ground). A named file that is missing
// or unreadable still has its entry, with sound slots 0.
struct TVoiceSounds {
  std::string Name;
  int32_t Plain = -1;
  int32_t Variant = -1;  // the "_var" file
};
extern std::vector<TVoiceSounds> DeathVoices;
extern std::vector<TVoiceSounds> HurtVoices;

struct TWeaponHitSound {
  int32_t Delay = 0;  // the number in the file name (the battle screen counts it in frames)
  int32_t Stone = -1;
  int32_t Soil = -1;
};
struct TArmourHitSound {
  int32_t Stone = -1;
  int32_t Soil = -1;
};
struct TArmourStepSound {
  std::array<int32_t, 2> Grass{-1, -1};
  std::array<int32_t, 2> StoneStep{-1, -1};
  std::array<int32_t, 3> Foley{-1, -1, -1};
};
// Indexed by TBonusType value (BonusTypeCount lists); a weapon kind with fall sounds has one record.
extern std::vector<std::vector<TWeaponHitSound>> WeaponHitSounds;
// Indexed by armour kind 0..5; kinds 2..5 may have one record.
extern std::array<std::vector<TArmourHitSound>, 6> ArmourHitSounds;
extern std::array<std::vector<TArmourStepSound>, 6> ArmourStepSounds;

// Interface sounds (group 10), in loading order.
enum TInterfaceSound : int32_t {
  isBtnClick,
  isBtnClickFail,
  isBtnPoint,
  isCastleLost,
  isGoldEarn,
  isGoldPay,
  isInvBottle,
  isInvBuy,
  isInvCharKick,
  isInvItemDrag,
  isInvItemDrop,
  isInvItemEquip,
  isInvItemRemove,
  isInvSell,
  isMapPointBattle,
  isPoint,
  isWindowMAppear,
  isWindowMDisappear,
  isWindowPAppear,
  isWindowPCollapse,
  isWindowPExpand,
  InterfaceSoundCount
};
extern std::array<int32_t, InterfaceSoundCount> InterfaceSounds;
// The file of each interface sound, relative to the "Music\" folder.
extern const std::array<std::string_view, InterfaceSoundCount> InterfaceSoundFiles;

// The map's ambient loops (group 4; 3D except the wind), sound slots.
struct TMapAmbientLoops {
  int32_t PlainDay = 0, PlainNight = 0;
  std::array<int32_t, 4> LakeDay{};
  int32_t ForestDay = 0, ForestNight = 0;
  int32_t SwampDay = 0, SwampNight = 0;
  int32_t Harbor = 0, HarborNight = 0;
  int32_t Market = 0, MarketNight = 0;
  std::array<int32_t, 2> Town{};
  int32_t Wind = 0;
};
extern TMapAmbientLoops MapAmbientLoops;

// Appends an SfxTable entry with the delay, loads the file (not streamed, no 3D) in the group
// with three duplicates, and gives the entry's index (-1 while MusicEnabled is off).
void Sound_LoadWithVoices(std::string_view fileName, int32_t& index, int32_t group, int32_t delay);
// The sounds of the battle effect definitions: "VFX\m_" + name + ".wav" (group 9) for each
// name, in order; the SfxTable index of each. Run after Sound_LoadAll once the definitions are read.
std::vector<int32_t> Sound_LoadEffectSounds(const std::vector<std::string>& effectNames);
