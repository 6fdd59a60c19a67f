#pragma once
// The rules tables: unit types, items, bonuses, spells, coats of arms and achievements, as the
// loaders fill them from the configuration folder. One object holds them all so a test or a
// benchmark can build, copy, reset and compare its own; the game keeps one (GameRules).
// Index ranges follow the rules files: unit types -255..255 (negative: named characters),
// items 1..600, spells 1..100, bonus groups 1..21 with places 1..203.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/Tv6_System/Types.h"
#include "gamedata/Global/RulesNames.h"
#include "gamedata/Global/UnitRecord.h"

inline constexpr int32_t MaxUnitTypes = 255;  // on each side of 0
inline constexpr int32_t MaxItems = 600;
inline constexpr int32_t MaxSpells = 100;
inline constexpr int32_t BonusGroups = 21;
inline constexpr int32_t BonusPlaces = 203;
inline constexpr int32_t MaxSchoolBattleSpells = 20;
inline constexpr int32_t SpellPresetSchools = 9;  // NoMagic..GhostForce
inline constexpr int32_t SpellPresetsPerSchool = 5;
inline constexpr int32_t SpellPresetValueCount = 9;
inline constexpr int32_t ItemModelTextures = 6;

// A name and a description in the text language.
struct TNamesLang {
  std::u16string Name;
  std::u16string Descript;
  bool operator==(const TNamesLang&) const = default;
};

// An array indexed from First to Last inclusive, as the rules tables are numbered.
template <typename T, int32_t First, int32_t Last>
struct TRangeArray {
  std::array<T, static_cast<size_t>(Last - First + 1)> Items{};

  static constexpr bool InRange(int32_t index) { return index >= First && index <= Last; }
  void Clear() { Items.fill(T{}); }  // in place: the unit table is too big for a stack temporary
  T& operator[](int32_t index) { return Items[static_cast<size_t>(index - First)]; }
  const T& operator[](int32_t index) const { return Items[static_cast<size_t>(index - First)]; }
  bool operator==(const TRangeArray&) const = default;
};

struct TUnitFallSound {
  TShortString<50> FallSound;
  int32_t FallSoundDelay;
  bool operator==(const TUnitFallSound&) const = default;
};

#pragma pack(push, 1)
// One item of "Items.Ini". The record keeps the layout the editor's item sheets address; its two
// file name texts live beside the table (ItemFiles), their slots here stay 0.
struct TItems {
  uint8_t MainType;  // ItemTypeNames
  uint8_t Reserved1[3];
  int32_t SubType;
  int32_t Image;     // position in ItemIconFiles, 0 none
  int32_t MeshSlot;  // -1 none
  int32_t TextureSlots[ItemModelTextures];
  TMaterialSettings Material;
  TShortString<50> Name;       // system code page
  TShortString<250> Descript;  // system code page
  uint8_t Reserved398[2];
  uint32_t FileNameSlot;
  uint32_t IconFileNameSlot;
  int32_t Cost;
  int32_t Unique;
  int32_t EquipmentType;  // 4 when Unique is 2 or more
  TUnitStats Max;
  TUnitStats Abs;
  TUnitStats Prc;
  uint8_t Bonus[8];  // BnsLive 1, 2, BnsAttack 1, 2, BnsDefense 1, 2, BnsSpirit 1, 2
  uint8_t Alignment;
  uint8_t Reserved477[3];
  int32_t dHit;
  int32_t dMana;
  int32_t dWound;
  int32_t Strength;

  bool operator==(const TItems& other) const { return std::memcmp(this, &other, sizeof other) == 0; }
};
#pragma pack(pop)
static_assert(sizeof(TItems) == 496);
static_assert(offsetof(TItems, SubType) == 4);
static_assert(offsetof(TItems, Image) == 8);
static_assert(offsetof(TItems, MeshSlot) == 12);
static_assert(offsetof(TItems, TextureSlots) == 16);
static_assert(offsetof(TItems, Material) == 40);
static_assert(offsetof(TItems, Name) == 96);
static_assert(offsetof(TItems, Descript) == 147);
static_assert(offsetof(TItems, Cost) == 408);
static_assert(offsetof(TItems, Unique) == 412);
static_assert(offsetof(TItems, EquipmentType) == 416);
static_assert(offsetof(TItems, Max) == 420);
static_assert(offsetof(TItems, Abs) == 436);
static_assert(offsetof(TItems, Prc) == 452);
static_assert(offsetof(TItems, Bonus) == 468);
static_assert(offsetof(TItems, Alignment) == 476);
static_assert(offsetof(TItems, dHit) == 480);
static_assert(offsetof(TItems, dMana) == 484);
static_assert(offsetof(TItems, dWound) == 488);
static_assert(offsetof(TItems, Strength) == 492);

struct TItemFiles {
  std::string FileName;      // model base name
  std::string IconFileName;  // as written; matched by lower-cased base name
  bool operator==(const TItemFiles&) const = default;
};

// One bonus description of "Bonuses.Ini".
struct TBonusTTX {
  uint8_t Type = 0;  // TBonusType
  int32_t Image = 0;
  int32_t WindowIcon = -1;
  int32_t IconSimple = 0;
  int32_t IconLighten = 0;
  int32_t IconPutted = 0;
  std::u16string Name;
  std::u16string Descript;
  std::string FileName;
  int32_t Value = 0;
  int32_t Previous = 0;  // place of the prerequisite bonus
  bool Active = false;
  bool operator==(const TBonusTTX&) const = default;
};

struct TBonusPlace {
  int32_t Group = 0;
  int32_t Place = 0;
  bool operator==(const TBonusPlace&) const = default;
};

// One spell of "Spells.Ini".
struct TSpell {
  uint8_t School = 0;  // Mode, SpellSchoolNames
  uint8_t Kind = 0;    // Global: 9 BattleSpell, 10 RitualSpell
  bool Tested = false;
  bool BonusOk = false;
  int32_t Image = 0;
  int32_t Icon = -1;
  int32_t WindowIcon = -1;
  int32_t IconPlain = 0;
  int32_t IconPutted = 0;
  int32_t IconLighten = 0;
  std::u16string Name;
  std::u16string Descript;
  std::string File;
  bool MassEffect = false;
  int32_t Time = 0;
  int32_t Level = 0;
  int32_t CostGold = 0;
  int32_t CostMana = 0;
  int32_t CostManaDecrease = 0;
  int32_t ResultMultiply = 0;
  uint8_t Effect[3] = {};         // SpellEffectNames
  int16_t EffectValue[3] = {};    // item 2: fixed value
  int16_t EffectAdd[3] = {};      // item 3: addition
  int16_t EffectPercent[3] = {};  // item 4: percent
  uint8_t EffectBonus[3] = {};    // item 5: TBonusType
  uint8_t Condition[3] = {};      // SpellConditionNames
  uint8_t TargetSide = 0;         // 19 allies, 17 enemies, 31 any
  int32_t SpellPower[4] = {};
  int32_t SpellStrength[4] = {};
  int32_t Previous = 0;
  bool CurseSpell = false;
  bool BlessSpell = false;
  uint8_t NeedsNearby = 0;     // condition 2 or 3 is cNearby
  uint8_t Summons = 0;         // an effect is eSummonGhost
  uint8_t WillLoss = 0;        // an effect is eWill with the bonus eWillLost
  uint8_t WillLossEffect = 0;  // 1..3, that effect
  std::string VideoEffect;     // lower-cased
  int32_t EffectDefinition = -1;
  bool operator==(const TSpell&) const = default;
};

struct TSchoolBattleSpells {
  int32_t Count = 0;
  int32_t Spells[MaxSchoolBattleSpells] = {};  // entries 1..Count at [0..]
  bool operator==(const TSchoolBattleSpells&) const = default;
};

// Sprite slots of one coat of arms: its small picture, 26 x 26 and 16 x 16 copies of it, and the
// main picture at 54 x 54.
struct TCoatSprites {
  int32_t Small = -1;
  int32_t Size26 = -1;
  int32_t Size16 = -1;
  int32_t Main = -1;
  bool operator==(const TCoatSprites&) const = default;
};

struct TAchievement {
  std::string UID;
  std::string Picture1;
  std::string Picture2;
  std::u16string Name;
  std::u16string Text;
  bool operator==(const TAchievement&) const = default;
};

struct TRulesTables {
  // Units.Ini (1..UnitCount) and named characters (-1, -2, ...).
  TRangeArray<TUnit, -MaxUnitTypes, MaxUnitTypes> UnitTypeTable;
  TRangeArray<TNamesLang, -MaxUnitTypes, MaxUnitTypes> UnitTypeNames;
  TRangeArray<TUnitFallSound, -MaxUnitTypes, MaxUnitTypes> UnitFallSounds;
  int32_t UnitCount = 0;
  int32_t UnitCountLoaded = 0;
  int64_t UnitIconsNewestTime = 0;

  TRangeArray<TItems, 1, MaxItems> ItemTable;
  TRangeArray<TItemFiles, 1, MaxItems> ItemFiles;
  TRangeArray<TNamesLang, 1, MaxItems> ItemNames;
  int32_t ItemCount = 0;
  int32_t ItemCountLoaded = 0;
  int32_t ItemMaxCost = 0;
  TStringArray ItemIconFiles;  // sorted; position 0 is cleared after loading
  TIntArray ItemIconSprites;
  int32_t ItemIconLast = -1;
  int64_t ItemIconsNewestTime = 0;

  TRangeArray<TRangeArray<TBonusTTX, 1, BonusPlaces>, 1, BonusGroups> BonusTTXTable;
  TRangeArray<int32_t, 1, BonusGroups> BonusGroupCounts;
  std::array<TBonusPlace, BonusTypeCount> BonusTypeIndex{};
  std::array<int32_t, BonusTypeCount> BonusValueByType{};
  // Per weapon and armour kind bonus (bSword..bHand, bStaff, bWand, bBook, bClothes..bHeavyArmor):
  // the type itself when "Bonuses.Ini" describes it, else 0.
  std::array<uint8_t, BonusTypeCount> WeaponBonusTable{};

  TRangeArray<TSpell, 1, MaxSpells> SpellTable;
  int32_t SpellCount = 0;
  int32_t SpellCountLoaded = 0;
  std::array<TSchoolBattleSpells, 11> SchoolBattleSpells{};
  std::array<std::array<std::u16string, SpellPresetsPerSchool + 1>, SpellPresetSchools>
      SpellPresetNames{};  // [school][1..5]
  std::array<std::array<std::array<int32_t, SpellPresetValueCount + 1>, SpellPresetsPerSchool + 1>,
             SpellPresetSchools>
      SpellPresetValues{};  // [school][1..5][1..9]
  TStringArray EffectFiles;

  TStringArray CoatIcons;
  std::vector<TCoatSprites> CoatSprites;
  int32_t CoatLastIndex = 0;
  int64_t CoatIconsNewestTime = 0;

  std::vector<TAchievement> AchievementList;

  bool operator==(const TRulesTables&) const = default;
  // Back to the state of a new object, in place.
  void Clear();
};

// The game's own tables, made on first use.
TRulesTables& GameRules();

// Whether the bonus type is one that the weapon and armour kind markers track.
bool BonusType_IsKindMarker(int32_t bonus);
