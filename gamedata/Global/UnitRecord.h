#pragma once
// The unit record: one soldier, hero, monster or named character. The same 1,712 bytes sit in
// the unit type table, in every army roster, in garrisons and in both battle sides, and rosters
// and battle sides are written whole into saved games and battle dumps, so every field below
// keeps its byte place. Bytes 0..623 are the type part (copied from the unit's type), the rest is
// the unit's own state. Little-endian, no padding other than the reserved bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#pragma pack(push, 1)

// A length byte and room for N characters in the system code page. Characters past the length
// are kept as they are, so a record read and written back keeps every byte.
template <size_t N>
struct TShortString {
  uint8_t Length;
  char Chars[N];

  std::string Get() const { return std::string(Chars, Length <= N ? Length : N); }
  // Every byte counts, the unused characters too: a record compares as it is stored.
  bool operator==(const TShortString& other) const { return std::memcmp(this, &other, sizeof other) == 0; }

  // Cuts the text to N characters; leaves the bytes behind the new length alone.
  void Set(std::string_view text) {
    const size_t count = text.size() < N ? text.size() : N;
    if (count > 0) std::memcpy(Chars, text.data(), count);
    Length = static_cast<uint8_t>(count);
  }
};

// Health, initiative, melee attack, ranged attack, magic power, melee defence, ranged defence,
// willpower ("Options_AI.ini" codes HP IN AT SH MP DF DS WP).
struct TUnitStats {
  int16_t Hits;
  int16_t Initiative;
  int16_t AttackBlow;
  int16_t AttackShot;
  int16_t MagicPower;
  int16_t Defense;
  int16_t Protect;
  int16_t Will;

  bool operator==(const TUnitStats& other) const { return std::memcmp(this, &other, sizeof other) == 0; }
  int16_t& operator[](int stat) { return (&Hits)[stat]; }  // stat 0..7 in the order above
  const int16_t& operator[](int stat) const { return (&Hits)[stat]; }
};
static_assert(sizeof(TUnitStats) == 16);
inline constexpr int UnitStatCount = 8;

// Rendering settings of one model, as stored in the unit record (from "Personages.aes" or
// "Weapons.aes"). Colour components are 0..1.
struct TMaterialSettings {
  int32_t Gamma;
  int32_t Ambient;
  int32_t Occlusion;
  float ColorRed;
  float ColorGreen;
  float ColorBlue;
  float ColorAlpha;
  int32_t ColorizationStrength;
  int32_t Specular;
  int32_t SpecularSRE;
  uint8_t SpecularType;  // 0 none, 1 "Phong", 2 "Kook-Torrance"
  uint8_t Reserved41[3];
  int32_t Normal;
  uint8_t Shadow;
  uint8_t Reserved49[3];
  int32_t Scale;  // percent

  bool operator==(const TMaterialSettings& other) const {
    return std::memcmp(this, &other, sizeof other) == 0;
  }
};
static_assert(sizeof(TMaterialSettings) == 56);
static_assert(offsetof(TMaterialSettings, Gamma) == 0);
static_assert(offsetof(TMaterialSettings, Ambient) == 4);
static_assert(offsetof(TMaterialSettings, Occlusion) == 8);
static_assert(offsetof(TMaterialSettings, ColorRed) == 12);
static_assert(offsetof(TMaterialSettings, ColorAlpha) == 24);
static_assert(offsetof(TMaterialSettings, ColorizationStrength) == 28);
static_assert(offsetof(TMaterialSettings, Specular) == 32);
static_assert(offsetof(TMaterialSettings, SpecularSRE) == 36);
static_assert(offsetof(TMaterialSettings, SpecularType) == 40);
static_assert(offsetof(TMaterialSettings, Normal) == 44);
static_assert(offsetof(TMaterialSettings, Shadow) == 48);
static_assert(offsetof(TMaterialSettings, Scale) == 52);

// A spell book entry: spell number into the spell table (0 empty) and its value (1 when learnt;
// the battle rules keep the spell's power in the low 16 bits).
struct TUnitSpell {
  int32_t Spell;
  int32_t Value;
};

// A battle effect on a unit.
struct TUnitEffect {
  int32_t Spell;
  int32_t Value;
  int32_t Power;
  int32_t TurnsLeft;
};

inline constexpr int UnitEquipSlots = 14;
inline constexpr int UnitBonusBytes = 8;
inline constexpr int BonusSetBytes = 26;  // 204 bonus types, one bit each
inline constexpr int UnitSpellBookSize = 7;

struct TUnit {
  // ---- type part (0..623) ----
  int32_t BaseType;   // own index for a type of "Units.Ini"; a named character's base type
  int32_t TypeIndex;  // index into UnitTypeTable; 0 marks an empty roster place
  uint8_t Reserved8;
  uint8_t Used;  // takes part in random recruitment
  uint8_t Reserved10[2];
  int32_t Level;                  // tier 1..9
  TShortString<40> Name;          // display or personal name
  TShortString<20> TypeName;      // first 20 characters of the name at load
  TShortString<156> Description;  // named characters only
  TShortString<32> VoiceTag;
  TShortString<50> FileName;  // model file, also names the portrait
  uint8_t Nature;             // UnitKindNames
  uint8_t Kind;               // UnitKindNames
  uint8_t LevelUp;            // LevelUpNames
  uint8_t UseAllWeapon;
  uint8_t UseAllDefence;
  uint8_t MagicSchool;  // LevelUp - 1 for the magic paths, else 0
  uint8_t SpellPreset;  // 0..5
  uint8_t Reserved326[2];
  int32_t EquipmentType;
  uint8_t Weapon[3];  // WeaponKindNames
  uint8_t Dagger;
  uint8_t Armor;      // ArmorNames
  uint8_t Sex;        // SexNames
  uint8_t Shield;     // ShieldNames
  uint8_t Alignment;  // AlignmentNames
  uint8_t Horse;
  uint8_t Reserved341[7];
  int32_t Cost;
  int32_t StrengthMultipler;  // percent; 0 in the file is kept as 100
  int32_t StartExpirience;
  int32_t NextLevelExperience;
  int32_t Reserved364;
  int32_t LevelMultipler;  // hundredths
  TUnitStats BaseStats;
  uint8_t Bonus[UnitBonusBytes];             // TBonusType
  uint8_t BonusAdd[UnitBonusBytes];          // TBonusType
  TUnitStats GrowthWhole;                    // per level, whole part
  TUnitStats GrowthTenths;                   // per level, tenths
  int32_t DefaultEquipment[UnitEquipSlots];  // slot s at [s - 1]; item numbers
  uint8_t Surrender;
  uint8_t LevelUpName;  // UnitKindNames
  uint8_t UseQuiver;
  uint8_t Reserved495;
  int32_t NextUnit[3];  // NextUnit1..3
  uint8_t ImportantNPC;
  uint8_t Reserved509;
  int16_t ReplaceHead;
  int32_t UniqueId;   // named characters
  uint8_t SortGroup;  // SortGroupNames
  uint8_t Reserved517[7];
  TShortString<32> TagName;
  uint8_t Reserved557[3];
  int32_t WoundCapacity;  // 4 when the type leaves it 0
  uint8_t GarrisonUnit;   // GarrisonRoleNames
  uint8_t Reserved565[59];

  // ---- unit state (624..1711) ----
  uint16_t Strength;
  uint16_t StrengthWithItems;
  int32_t Experience;
  uint8_t AttackClass;  // 4 melee, 13 ranged, 16 magic, 0 none
  uint8_t Reserved633;
  int16_t Health;
  int16_t Mana;
  uint8_t Reserved638[2];
  TUnitSpell SpellBook[UnitSpellBookSize];
  uint8_t BattleStatsCopy[32];  // 728..759 taken at battle entry
  TUnitStats CurrentStats;
  uint8_t CurrentBonus[UnitBonusBytes];
  uint8_t CurrentBonusAdd[UnitBonusBytes];
  int32_t Equipment[UnitEquipSlots];  // slot s at [s - 1]; horse negated when lost in battle
  int32_t ExperienceLevel;
  int16_t UnpaidUpkeep;
  int16_t HealthDebt;
  int32_t PersonalSeed;
  uint8_t Talents[24];              // TBonusType
  uint8_t BonusSet[BonusSetBytes];  // bit b of byte b div 8 is bonus b
  uint8_t BattleBonusSet[BonusSetBytes];
  uint8_t CohesionAllies;
  uint8_t NameGroup;  // UnitKindNames; Kind when 0
  uint8_t Reserved906[10];
  int16_t HireClass;
  uint8_t SiegeDefence;
  uint8_t SideKills;
  uint8_t GroupOptions[4];
  uint8_t Reserved924[4];
  int64_t LastWoundHealTime;
  int32_t ModelSlot;        // renderer slot of the type's model, -1 until loaded
  int32_t SecondModelSlot;  // -1 until loaded
  int32_t PortraitSmall;    // 104 x 88
  int32_t PortraitMedium;   // 174 x 146
  int32_t PortraitLarge;    // 230 x 190
  int32_t FormationColumn;
  int32_t FormationRow;
  uint8_t SpellCastable[UnitSpellBookSize];
  uint8_t HasShield;
  uint8_t HasSpearWeapon;
  uint8_t HasWaited;
  uint8_t WillHitsTaken;
  uint8_t SilverStruck;
  uint8_t CommanderNear;
  uint8_t Mounted;
  uint8_t Stance;  // TBonusType of the ability in use
  uint8_t Reserved979[5];
  uint8_t Forecast[108];  // battle forecast; first field int64 experience value x 10000
  uint8_t Reserved1092[4];
  int32_t PreviewHealth;
  uint8_t Reserved1100;
  uint8_t PreviewStats[32];
  uint8_t PreviewBonusSet[BonusSetBytes];
  uint8_t Reserved1159;
  uint8_t PreviewForecast[108];
  uint8_t Reserved1268[4];
  int32_t HorseHitsInBattle;
  int32_t ActionsPerRound;
  int32_t ActionsLeft;
  int32_t MovesMade;
  int32_t TurnEndedRound;
  int32_t ExperienceAwards[2];
  int32_t StunLevel;
  int32_t FearLevel;
  uint8_t Reserved1308[8];
  int32_t BattleStartHealth;
  uint8_t Reserved1320[24];
  int32_t BattleExperience;
  uint8_t Fate;  // 0 standing, 2 wounded, 3 and 4 routed, 5 knocked out, 6 dead
  uint8_t Reserved1349[3];
  uint8_t EffectSlot0[16];  // int32, 4 reserved bytes, armour damage int64 x 10000
  TUnitEffect Effects[5];
  uint8_t Engaged;
  uint8_t PikeBraced;
  uint8_t Reserved1450;
  float Position[3];
  float Movement[3];
  uint8_t Reserved1475[5];
  int64_t Facing;
  int64_t TurnStartFacing;
  int64_t TurnDelta;
  uint8_t ExtraAction;
  uint8_t Reserved1505[7];
  int64_t Merit;
  int32_t HeavyWounds;
  int32_t HeavyWoundsTotal;
  int32_t FullHealth;
  int32_t PendingUpgrades;
  uint8_t NewLevelUnseen;
  uint8_t Reserved1537[7];
  int32_t FullInitiative;
  uint8_t Reserved1548[8];
  uint8_t ParalysisTurns;
  uint8_t Reserved1557[3];
  TMaterialSettings Material;
  int32_t AbilityCount;
  uint8_t Abilities[5];
  uint8_t Reserved1625;
  int16_t PotionSlotCount;
  int16_t PotionsUsed;
  int16_t PotionBeltSlot[2];
  uint8_t Reserved1634[2];
  int16_t PotionItemsUsed[5];
  uint8_t WoundedInBattle;
  uint8_t Reserved1647;
  int32_t HitsSinceActed;
  int32_t Reserved1652;
  int32_t LastEnemy;
  int32_t AttacksOnLastEnemy;
  int32_t SameSpellCasts;
  uint8_t Reserved1668[8];
  int32_t LastSpellEntry;
  uint8_t InvalidCount;
  uint8_t HorseHits;
  uint8_t ExtraActionUsed;
  uint8_t Reserved1683[13];
  int64_t RetreatValue;
  uint8_t PoisonCount;
  uint8_t Reserved1705[7];

  // Byte for byte, reserved bytes included.
  bool operator==(const TUnit& other) const { return std::memcmp(this, &other, sizeof other) == 0; }
};

// The part of a unit that comes from its type; a scenario stores named characters this long.
inline constexpr size_t UnitTypePartSize = 624;

static_assert(sizeof(TUnit) == 1712);
static_assert(offsetof(TUnit, BaseType) == 0);
static_assert(offsetof(TUnit, TypeIndex) == 4);
static_assert(offsetof(TUnit, Used) == 9);
static_assert(offsetof(TUnit, Level) == 12);
static_assert(offsetof(TUnit, Name) == 16);
static_assert(offsetof(TUnit, TypeName) == 57);
static_assert(offsetof(TUnit, Description) == 78);
static_assert(offsetof(TUnit, VoiceTag) == 235);
static_assert(offsetof(TUnit, FileName) == 268);
static_assert(offsetof(TUnit, Nature) == 319);
static_assert(offsetof(TUnit, Kind) == 320);
static_assert(offsetof(TUnit, LevelUp) == 321);
static_assert(offsetof(TUnit, UseAllWeapon) == 322);
static_assert(offsetof(TUnit, UseAllDefence) == 323);
static_assert(offsetof(TUnit, MagicSchool) == 324);
static_assert(offsetof(TUnit, SpellPreset) == 325);
static_assert(offsetof(TUnit, EquipmentType) == 328);
static_assert(offsetof(TUnit, Weapon) == 332);
static_assert(offsetof(TUnit, Dagger) == 335);
static_assert(offsetof(TUnit, Armor) == 336);
static_assert(offsetof(TUnit, Sex) == 337);
static_assert(offsetof(TUnit, Shield) == 338);
static_assert(offsetof(TUnit, Alignment) == 339);
static_assert(offsetof(TUnit, Horse) == 340);
static_assert(offsetof(TUnit, Cost) == 348);
static_assert(offsetof(TUnit, StrengthMultipler) == 352);
static_assert(offsetof(TUnit, StartExpirience) == 356);
static_assert(offsetof(TUnit, NextLevelExperience) == 360);
static_assert(offsetof(TUnit, LevelMultipler) == 368);
static_assert(offsetof(TUnit, BaseStats) == 372);
static_assert(offsetof(TUnit, Bonus) == 388);
static_assert(offsetof(TUnit, BonusAdd) == 396);
static_assert(offsetof(TUnit, GrowthWhole) == 404);
static_assert(offsetof(TUnit, GrowthTenths) == 420);
static_assert(offsetof(TUnit, DefaultEquipment) == 436);
static_assert(offsetof(TUnit, Surrender) == 492);
static_assert(offsetof(TUnit, LevelUpName) == 493);
static_assert(offsetof(TUnit, UseQuiver) == 494);
static_assert(offsetof(TUnit, NextUnit) == 496);
static_assert(offsetof(TUnit, ImportantNPC) == 508);
static_assert(offsetof(TUnit, ReplaceHead) == 510);
static_assert(offsetof(TUnit, UniqueId) == 512);
static_assert(offsetof(TUnit, SortGroup) == 516);
static_assert(offsetof(TUnit, TagName) == 524);
static_assert(offsetof(TUnit, WoundCapacity) == 560);
static_assert(offsetof(TUnit, GarrisonUnit) == 564);
static_assert(offsetof(TUnit, Strength) == UnitTypePartSize);
static_assert(offsetof(TUnit, StrengthWithItems) == 626);
static_assert(offsetof(TUnit, Experience) == 628);
static_assert(offsetof(TUnit, AttackClass) == 632);
static_assert(offsetof(TUnit, Health) == 634);
static_assert(offsetof(TUnit, Mana) == 636);
static_assert(offsetof(TUnit, SpellBook) == 640);
static_assert(offsetof(TUnit, BattleStatsCopy) == 696);
static_assert(offsetof(TUnit, CurrentStats) == 728);
static_assert(offsetof(TUnit, CurrentBonus) == 744);
static_assert(offsetof(TUnit, CurrentBonusAdd) == 752);
static_assert(offsetof(TUnit, Equipment) == 760);
static_assert(offsetof(TUnit, ExperienceLevel) == 816);
static_assert(offsetof(TUnit, UnpaidUpkeep) == 820);
static_assert(offsetof(TUnit, HealthDebt) == 822);
static_assert(offsetof(TUnit, PersonalSeed) == 824);
static_assert(offsetof(TUnit, Talents) == 828);
static_assert(offsetof(TUnit, BonusSet) == 852);
static_assert(offsetof(TUnit, BattleBonusSet) == 878);
static_assert(offsetof(TUnit, CohesionAllies) == 904);
static_assert(offsetof(TUnit, NameGroup) == 905);
static_assert(offsetof(TUnit, HireClass) == 916);
static_assert(offsetof(TUnit, SiegeDefence) == 918);
static_assert(offsetof(TUnit, SideKills) == 919);
static_assert(offsetof(TUnit, GroupOptions) == 920);
static_assert(offsetof(TUnit, LastWoundHealTime) == 928);
static_assert(offsetof(TUnit, ModelSlot) == 936);
static_assert(offsetof(TUnit, SecondModelSlot) == 940);
static_assert(offsetof(TUnit, PortraitSmall) == 944);
static_assert(offsetof(TUnit, PortraitMedium) == 948);
static_assert(offsetof(TUnit, PortraitLarge) == 952);
static_assert(offsetof(TUnit, FormationColumn) == 956);
static_assert(offsetof(TUnit, FormationRow) == 960);
static_assert(offsetof(TUnit, SpellCastable) == 964);
static_assert(offsetof(TUnit, HasShield) == 971);
static_assert(offsetof(TUnit, HasSpearWeapon) == 972);
static_assert(offsetof(TUnit, HasWaited) == 973);
static_assert(offsetof(TUnit, WillHitsTaken) == 974);
static_assert(offsetof(TUnit, SilverStruck) == 975);
static_assert(offsetof(TUnit, CommanderNear) == 976);
static_assert(offsetof(TUnit, Mounted) == 977);
static_assert(offsetof(TUnit, Stance) == 978);
static_assert(offsetof(TUnit, Forecast) == 984);
static_assert(offsetof(TUnit, PreviewHealth) == 1096);
static_assert(offsetof(TUnit, PreviewStats) == 1101);
static_assert(offsetof(TUnit, PreviewBonusSet) == 1133);
static_assert(offsetof(TUnit, PreviewForecast) == 1160);
static_assert(offsetof(TUnit, HorseHitsInBattle) == 1272);
static_assert(offsetof(TUnit, ActionsPerRound) == 1276);
static_assert(offsetof(TUnit, ActionsLeft) == 1280);
static_assert(offsetof(TUnit, MovesMade) == 1284);
static_assert(offsetof(TUnit, TurnEndedRound) == 1288);
static_assert(offsetof(TUnit, ExperienceAwards) == 1292);
static_assert(offsetof(TUnit, StunLevel) == 1300);
static_assert(offsetof(TUnit, FearLevel) == 1304);
static_assert(offsetof(TUnit, BattleStartHealth) == 1316);
static_assert(offsetof(TUnit, BattleExperience) == 1344);
static_assert(offsetof(TUnit, Fate) == 1348);
static_assert(offsetof(TUnit, EffectSlot0) == 1352);
static_assert(offsetof(TUnit, Effects) == 1368);
static_assert(offsetof(TUnit, Engaged) == 1448);
static_assert(offsetof(TUnit, PikeBraced) == 1449);
static_assert(offsetof(TUnit, Position) == 1451);
static_assert(offsetof(TUnit, Movement) == 1463);
static_assert(offsetof(TUnit, Facing) == 1480);
static_assert(offsetof(TUnit, TurnStartFacing) == 1488);
static_assert(offsetof(TUnit, TurnDelta) == 1496);
static_assert(offsetof(TUnit, ExtraAction) == 1504);
static_assert(offsetof(TUnit, Merit) == 1512);
static_assert(offsetof(TUnit, HeavyWounds) == 1520);
static_assert(offsetof(TUnit, HeavyWoundsTotal) == 1524);
static_assert(offsetof(TUnit, FullHealth) == 1528);
static_assert(offsetof(TUnit, PendingUpgrades) == 1532);
static_assert(offsetof(TUnit, NewLevelUnseen) == 1536);
static_assert(offsetof(TUnit, FullInitiative) == 1544);
static_assert(offsetof(TUnit, ParalysisTurns) == 1556);
static_assert(offsetof(TUnit, Material) == 1560);
static_assert(offsetof(TUnit, AbilityCount) == 1616);
static_assert(offsetof(TUnit, Abilities) == 1620);
static_assert(offsetof(TUnit, PotionSlotCount) == 1626);
static_assert(offsetof(TUnit, PotionsUsed) == 1628);
static_assert(offsetof(TUnit, PotionBeltSlot) == 1630);
static_assert(offsetof(TUnit, PotionItemsUsed) == 1636);
static_assert(offsetof(TUnit, WoundedInBattle) == 1646);
static_assert(offsetof(TUnit, HitsSinceActed) == 1648);
static_assert(offsetof(TUnit, LastEnemy) == 1656);
static_assert(offsetof(TUnit, AttacksOnLastEnemy) == 1660);
static_assert(offsetof(TUnit, SameSpellCasts) == 1664);
static_assert(offsetof(TUnit, LastSpellEntry) == 1676);
static_assert(offsetof(TUnit, InvalidCount) == 1680);
static_assert(offsetof(TUnit, HorseHits) == 1681);
static_assert(offsetof(TUnit, ExtraActionUsed) == 1682);
static_assert(offsetof(TUnit, RetreatValue) == 1696);
static_assert(offsetof(TUnit, PoisonCount) == 1704);

// An army's roster: places 1..15, place 1 the leader; hiring fills at most 12.
inline constexpr int RosterPlaces = 15;
struct TArmyUnits {
  TUnit Places[RosterPlaces];

  TUnit& Place(int place) { return Places[place - 1]; }  // place 1..15
  const TUnit& Place(int place) const { return Places[place - 1]; }
};
static_assert(sizeof(TArmyUnits) == 25680);

// One side of a battle: a working copy of an army, a garrison or a scenario army, written whole
// into the battle dump.
struct TBattleArmy {
  int32_t ArmyId;
  int32_t LiveCount;
  int32_t StartCount;
  int32_t UnitCount;
  uint8_t Outcome;  // 1 undecided, 0 won, 2 fled, 3 lost, 4 surrendered
  uint8_t Reserved17[3];
  int32_t LiveUnits[RosterPlaces];    // entries 1..LiveCount at [0..]
  int32_t RosterSlots[RosterPlaces];  // battle unit k at [k - 1]
  uint8_t Reserved140[4];
  TUnit Units[RosterPlaces];  // battle unit k at [k - 1]
  int32_t Strength;
  int32_t StrengthLeft;
  int32_t ExpTotal;
  uint8_t PlayerFlag;
  uint8_t Reserved25837[3];
  int32_t Formation[3][6];  // [column - 1][row - 1]
  uint8_t KillTarget;
  uint8_t CureTarget;
  uint8_t AIControlled;
  uint8_t AIAction;
  uint8_t Reserved25916[8];
  int32_t SiegeValue;
  int32_t SiegeLevel;
  int32_t SiegeVolley;
  uint8_t HeroLevelCap;
  uint8_t UnitLevelCap;
  uint8_t Reserved25938[2];
  float HeroExpFactor;
  float ExpFactor;
  int32_t HeroExpBonus;
  int32_t ExpBonus;
  float StrengthFactor;
  float ExpScale;
  uint8_t Reserved25964[8];
  int32_t EndTotals[6];
  int32_t StartHealth;
  int32_t HealthPool;
  int32_t DamageTaken;
  int32_t WorstRound;
  int32_t ActionCount;
  int32_t AwardCount;
  uint8_t Reserved26020[4];
};
static_assert(sizeof(TBattleArmy) == 26024);
static_assert(offsetof(TBattleArmy, LiveCount) == 4);
static_assert(offsetof(TBattleArmy, StartCount) == 8);
static_assert(offsetof(TBattleArmy, UnitCount) == 12);
static_assert(offsetof(TBattleArmy, Outcome) == 16);
static_assert(offsetof(TBattleArmy, LiveUnits) == 20);
static_assert(offsetof(TBattleArmy, RosterSlots) == 80);
static_assert(offsetof(TBattleArmy, Units) == 144);
static_assert(offsetof(TBattleArmy, Strength) == 25824);
static_assert(offsetof(TBattleArmy, StrengthLeft) == 25828);
static_assert(offsetof(TBattleArmy, ExpTotal) == 25832);
static_assert(offsetof(TBattleArmy, PlayerFlag) == 25836);
static_assert(offsetof(TBattleArmy, Formation) == 25840);
static_assert(offsetof(TBattleArmy, KillTarget) == 25912);
static_assert(offsetof(TBattleArmy, CureTarget) == 25913);
static_assert(offsetof(TBattleArmy, AIControlled) == 25914);
static_assert(offsetof(TBattleArmy, AIAction) == 25915);
static_assert(offsetof(TBattleArmy, SiegeValue) == 25924);
static_assert(offsetof(TBattleArmy, SiegeLevel) == 25928);
static_assert(offsetof(TBattleArmy, SiegeVolley) == 25932);
static_assert(offsetof(TBattleArmy, HeroLevelCap) == 25936);
static_assert(offsetof(TBattleArmy, UnitLevelCap) == 25937);
static_assert(offsetof(TBattleArmy, HeroExpFactor) == 25940);
static_assert(offsetof(TBattleArmy, ExpFactor) == 25944);
static_assert(offsetof(TBattleArmy, HeroExpBonus) == 25948);
static_assert(offsetof(TBattleArmy, ExpBonus) == 25952);
static_assert(offsetof(TBattleArmy, StrengthFactor) == 25956);
static_assert(offsetof(TBattleArmy, ExpScale) == 25960);
static_assert(offsetof(TBattleArmy, EndTotals) == 25972);
static_assert(offsetof(TBattleArmy, StartHealth) == 25996);
static_assert(offsetof(TBattleArmy, HealthPool) == 26000);
static_assert(offsetof(TBattleArmy, DamageTaken) == 26004);
static_assert(offsetof(TBattleArmy, WorstRound) == 26008);
static_assert(offsetof(TBattleArmy, ActionCount) == 26012);
static_assert(offsetof(TBattleArmy, AwardCount) == 26016);

#pragma pack(pop)

// Bonus set queries over the 26-byte sets of the record.
inline bool BonusSet_Has(const uint8_t (&set)[BonusSetBytes], int bonus) {
  return bonus >= 0 && bonus < BonusSetBytes * 8 && (set[bonus / 8] >> (bonus % 8)) & 1;
}
inline void BonusSet_Include(uint8_t (&set)[BonusSetBytes], int bonus) {
  if (bonus >= 0 && bonus < BonusSetBytes * 8) set[bonus / 8] |= static_cast<uint8_t>(1u << (bonus % 8));
}
inline void BonusSet_Exclude(uint8_t (&set)[BonusSetBytes], int bonus) {
  if (bonus >= 0 && bonus < BonusSetBytes * 8) set[bonus / 8] &= static_cast<uint8_t>(~(1u << (bonus % 8)));
}
