#pragma once
// The scenario's stored records. Scenario files hold them as raw bytes, so every layout here is a
// file format: little-endian, packed, fields at odd offsets where the format puts them. Sizes and
// every named offset are pinned below. "Carried" bytes have no meaning here but are kept, read and
// written unchanged. Reference slots held pointers in the format's first writer; their bytes mean
// nothing in a file, the reader clears them and the texts and rows live beside the records.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#pragma pack(push, 1)

// One unit of an army, a garrison or a hero class.
struct TUnitSlot {
  static constexpr bool IsMapRecord = true;
  int16_t UnitType;  // index into the unit types, 0 = empty
  uint8_t UnitCount;
  uint8_t RecruitKind;  // 0 militia, 1 mercenary, 2 professional, 3 follower, 4 friend
  int8_t WeaponChoice;  // -1 random
  uint8_t Medals[4];
  uint8_t Carried9[4];
};

struct THeroClassEntry {
  static constexpr bool IsMapRecord = true;
  uint16_t StartGold;
  uint8_t Upkeep;
  uint8_t Carried3[4];
  int16_t Items[8];    // item numbers, 0 = none
  TUnitSlot Units[7];  // slot 0 is the hero; no hero = class not offered
};

// The scenario header.
struct TMapStory {
  static constexpr bool IsMapRecord = true;
  uint8_t Carried0;
  uint8_t FormatVersion;
  uint8_t SizeCode;    // 0 = 512, 1 = 640, 2 = 768, 3 = 1024, 4 = 1280
  uint8_t GroupCount;  // G: groups 0..G
  uint32_t NameSlot;
  uint32_t DescriptionSlot;
  uint32_t GroupTableSlot;
  uint32_t GroupNamesSlot;
  uint8_t HeroClassOffered[6];
  THeroClassEntry HeroClasses[6];
  uint8_t Coat;
  uint8_t Campaign;
  uint32_t CampaignNameSlot;
  uint8_t NotFirstOfCampaign;
  uint8_t Carried717[3];
  int32_t VictoryEvent;
  int32_t DefeatEvent;
  int32_t NextMapEvents[3];  // > 0: the link is set
  uint32_t NextMapSlots[3];
  int32_t StartDate;  // game minutes since the start of year 1000
  uint8_t CarryMilitia;
  uint8_t CarryNamedCharacters;
  uint8_t CarryEquipment;
  uint8_t CarryInventory;
  uint8_t CarryHeroLevel;
  uint8_t CarryGold;
  uint8_t CarryFollowers;
  uint8_t CarryQuestItems;
  uint8_t Carried764[3];
  uint8_t DayDelay;
  int64_t SaveTime;
  int32_t SaveCounter;
  int32_t UIDCounters[6];  // last unique number given per kind 0..5
  uint8_t WitchLine;
  uint8_t HereticLine;
  uint8_t NecromancerLine;
  uint8_t Editable;
  uint8_t Carried808;
  uint8_t PersonalizationAllowed;
  uint8_t Tutorial;
  uint8_t Language;
  uint16_t HeroExperienceFactor;
  uint16_t ArmyAutoExperience;
  uint16_t GarrisonAutoExperience;
  uint16_t GarrisonHeroAutoExperience;
  uint8_t HeroEndLevel;
  uint8_t PersonalizationMode;
  uint8_t UnitEndLevel;
  uint8_t MaxUnitSupport;
  uint16_t CoatMapX;
  uint16_t CoatMapY;
  uint16_t HeroGold;
  uint8_t ManualIncome;
  uint8_t Carried831;
};

// Map settings. Bytes not named are the map generator's settings, carried.
struct TMapInit {
  static constexpr bool IsMapRecord = true;
  int32_t MapNumber;  // the editor's generator number
  int32_t MapSide;    // N: the grid has N + 1 x N + 1 vertices
  int32_t SizeCode;
  uint8_t Carried12[12];
  int32_t CliffAngle;  // degrees
  uint8_t Carried28[332];
  float ScatterHeight;
  uint8_t Carried364[20];
  float TerrainLevels[3];
  uint8_t Carried396[12];
};

// One grid vertex's stored terrain.
struct TMapCell {
  static constexpr bool IsMapRecord = true;
  int16_t Height;  // hundredths of a grid unit
  uint8_t Kind;    // terrain kind 0..12
  uint8_t Slope;   // degrees
  uint8_t Carried4[9];
  uint8_t ObjectHeight;        // baked height of what stands on the cell
  uint8_t SkyLight;            // baked sky visibility
  uint8_t TextureWeights[16];  // percent, textures 1..16
  int16_t WaterHeight;         // hundredths
  uint8_t LightFactor;         // second baked light factor
  uint8_t Carried34;
};

// One texture layer of a vertex.
struct TVertexLayer {
  static constexpr bool IsMapRecord = true;
  uint8_t Texture;  // 1..16
  uint8_t Weight;   // percent
};

// One grid vertex's computed terrain (memory only, rebuilt after each load).
struct TMapVertex {
  static constexpr bool IsMapRecord = true;
  float Position[3];        // x, height, z
  float Normal[3];          // sum of the adjacent triangles' unit normals
  int16_t WorkField;        // the editor's scratch (normalised height, slope)
  uint8_t MoveCost;         // 0 = impassable
  uint8_t Passability;      // move cost after obstacles, 0 = blocked
  uint8_t PassabilityCopy;  // what the path grid copies
  int16_t GroupField;       // the editor's lake group or forest region
  uint16_t Tree;
  uint16_t Building;
  uint16_t Object;
  uint8_t LayerCount;  // 0..3
  TVertexLayer Layers[4];
  int32_t TextureCode;  // t1 + 17 t2 + 289 t3
  uint8_t Spare50[2];
  uint8_t FaceNormal;
  uint8_t CliffBorder;
  float WaterHeight;
  uint16_t CoveringBuilding;
  uint8_t VertexKind;
  uint8_t Spare61[2];
};

struct TMapTree {
  static constexpr bool IsMapRecord = true;
  uint8_t Carried0;
  float X, Y, Z;
  uint8_t Carried13[3];
  float Scale;
  float Angle;
  uint32_t Tint;  // 0xAARRGGBB, alpha = strength
  int32_t Kind;   // 1..13
  int32_t Variant;
  int32_t Block;  // the forest cell holding the tree
};

// A hire slot's unit code 250 + p draws a random type from unit pool p.
constexpr int32_t UnitTypePoolCount = 9;
constexpr int32_t UnitPoolCodeBase = 250;

struct THireEntry {
  static constexpr bool IsMapRecord = true;
  int16_t UnitType;  // 0 = none; UnitPoolCodeBase + p: a type from pool p
  uint8_t MaxCount;
  uint8_t StartCount;
  uint8_t Days;
  uint8_t RecruitMode;
  uint8_t Carried6;
  uint8_t HeroMayHire;
  uint8_t OthersMayHire;
  uint8_t GarrisonEntry;  // never offered for hire
  uint8_t Carried10[4];
};

struct TMapBuilding {
  static constexpr bool IsMapRecord = true;
  uint8_t Carried0;
  float X, Y, Z;
  uint8_t Carried13[3];
  float Scale;
  float Angle;
  int32_t Category;  // 1..32, 31 = bridge
  int32_t Model;
  int32_t LandCell;
  uint8_t BuildingType;  // 0..4 have a control distance
  uint8_t Carried37[2];
  uint8_t UnitSupport;
  uint8_t GoldIncome;
  uint8_t CoatByte;  // low byte of Coat
  uint8_t GarrisonSupport;
  uint8_t Percentage;
  int16_t GarrisonItems[8];
  TUnitSlot Garrison[7];
  THireEntry Hire[9];
  uint8_t Carried277;
  int16_t DefenderAttack;
  int16_t GateDurability;
  uint8_t BattleDefence;
  uint8_t Carried283;
  uint16_t ShopItems[8];
  uint8_t TradesGood;
  uint8_t TradesNeutral;
  uint8_t TradesEvil;
  uint8_t GoodsGroups[15];
  uint8_t OfferCounts[4];  // weapons, armour, amulets, potions
  uint16_t MinPrices[4];
  uint16_t MaxPrices[4];
  uint8_t PriceMargins[4];  // percent
  uint8_t Services[8];      // castle, garrison, recruiting, trade, village, port, altar, ruin
  uint8_t GarrisonHidden;
  uint8_t Carried351;
  int32_t GarrisonGold;
  uint8_t EntranceInactive;
  uint8_t Carried357;
  int16_t Owner;  // army number, -1 = none
  uint8_t HeroClassAllowed[6];
  uint8_t Carried366[2];
  int32_t Group;  // -1 = none
  uint8_t Healing;
  uint8_t Rest;
  uint8_t Carried374[2];
  int32_t ControlDistance;
  int32_t Coat;
  int16_t CellX;
  int16_t CellZ;
  uint8_t Unknown;  // shown as not yet known
  uint8_t Carried389[3];
  int32_t UID;
  uint8_t SellsHorses;
  uint8_t SellsHorseItems;
  uint8_t HorseOffers;
  uint8_t Carried399;
  uint16_t HorseMinPrice;
  uint16_t HorseMaxPrice;
  uint8_t HorseMargin;
  uint8_t BlackMarket;
  uint8_t Carried406[2];
};

struct TMapObject {
  static constexpr bool IsMapRecord = true;
  uint8_t Carried0;
  float X, Y, Z;
  uint8_t Carried13[3];
  float Scale;
  float Angle;
  uint8_t Carried24[4];
  int32_t Kind;  // 1..6
  int32_t Model;
  int32_t Block;
  int32_t SceneValues[2];
  uint8_t Carried48[4];
};

struct TPatrolPoint {
  static constexpr bool IsMapRecord = true;
  int16_t X;
  int16_t Z;
  uint8_t Stay[2];
};

struct TMapArmy {
  static constexpr bool IsMapRecord = true;
  float X, Y, Z;
  uint8_t Avatar;  // unit type shown on the map
  int16_t LandCell;
  uint8_t ArmyType;  // 0..14
  uint8_t Group;
  int16_t Gold;
  uint8_t Support;
  uint8_t GoldIncome;
  uint8_t CoatByte;  // low byte of Coat
  uint8_t Carried22;
  uint8_t ExperienceModifier;
  int16_t Items[8];    // the sign is the editor's mark
  TUnitSlot Units[7];  // slot 0 the leader
  uint8_t Behaviour;
  uint8_t PatrolCount;  // 0..4
  TPatrolPoint Patrol[4];
  uint8_t Carried157[2];
  uint8_t RandomTargets;
  uint8_t TargetsAllies;
  uint8_t TargetsCastles;
  uint8_t Carried162[2];
  uint8_t Active;
  uint8_t Carried165[2];
  int8_t Aggression;
  uint8_t Independent;
  uint8_t Hierarchy;  // 0 overlord, 1 vassal, 2 servant
  int16_t Owner;      // army number, -1 = none
  uint8_t Vanguard;
  uint8_t Reserve;
  int16_t HomeBuilding;
  uint8_t Speed;  // percent
  uint8_t TargetsEnemies;
  uint8_t Defends;
  uint8_t Bypasses;
  uint8_t Guards;
  uint8_t Waits;
  uint8_t RespawnCount;
  uint8_t RespawnTime;
  uint8_t PresentAtStart;
  uint8_t MayStayHome;
  uint8_t MayStayGroup;
  uint8_t MayStayNeutral;
  int32_t Coat;
  int32_t UID;
  float Facing;
  uint8_t LimitedLifetime;
};

// An event point, hero start point or light.
struct TMapPoint {
  static constexpr bool IsMapRecord = true;
  float X, Y, Z;
  uint8_t Carried12[12];
  int32_t Kind;  // 1 hero start, 2 event area, 3 light
  uint8_t Carried28[4];
  int32_t LightColour;  // 0x00BBGGRR
  uint8_t Radius;
  uint8_t Impassable;
  int16_t CellX;
  int16_t CellZ;
  uint8_t Carried42[2];
  int32_t UID;
  uint8_t HeroClass;  // 0 all
  uint8_t ObjectsHidden;
  uint8_t LightRadius;
  uint8_t LightShadows;
  uint8_t LightSwitched;
  uint8_t LightOn;
  uint8_t Carried54[2];
};

// Ambient sound of one 64 x 64 chunk.
struct TMapSound {
  static constexpr bool IsMapRecord = true;
  int16_t X;
  int16_t Z;
  float Strength;
  uint8_t Kind;
};

struct TStoryEventStart {
  static constexpr bool IsMapRecord = true;
  int32_t PictureBase;
  uint8_t Mode;
  uint8_t PlayerSelects;
  uint8_t OncePerDay;
  uint8_t ChoiceMode;  // 0 none, 1..6 choices (2 own texts, 3..6 automatic)
  uint8_t OneCaption;
  uint8_t Carried9[3];
  int32_t RequireCount;
  uint32_t RequireSlot;
  int32_t ChoiceCount;
  uint32_t ChoiceSlot;
  int32_t Repetitions;  // -1 unlimited
  uint8_t Parent;
  uint8_t HasText;
  uint8_t Carried34[2];
  int32_t UID;
  uint8_t Carried40[4];
};

// A requirement or result row; the kinds belong to the story rules.
struct TStoryRow {
  static constexpr bool IsMapRecord = true;
  uint8_t Kind;
  uint8_t Params[3];
  uint8_t SubKind;
  uint8_t Carried5[3];
  int32_t Values[3];
};
using TStoryRequire = TStoryRow;
using TStoryResult = TStoryRow;

// One choice of an event.
struct TSelect {
  static constexpr bool IsMapRecord = true;
  uint8_t Quest;
  uint8_t Journal;
  uint8_t Carried2[2];
  int32_t ResultCount;
  int32_t Value;
  uint32_t ResultSlot;
};

#pragma pack(pop)

template <class T>
concept TMapRecordType = requires {
  T::IsMapRecord;
};

// Records compare byte for byte: carried bytes count.
template <TMapRecordType T>
bool operator==(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

#define TV_MAP_AT(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "." #field)

static_assert(sizeof(TUnitSlot) == 13);
TV_MAP_AT(TUnitSlot, UnitCount, 2);
TV_MAP_AT(TUnitSlot, RecruitKind, 3);
TV_MAP_AT(TUnitSlot, WeaponChoice, 4);
TV_MAP_AT(TUnitSlot, Medals, 5);
TV_MAP_AT(TUnitSlot, Carried9, 9);

static_assert(sizeof(THeroClassEntry) == 114);
TV_MAP_AT(THeroClassEntry, Upkeep, 2);
TV_MAP_AT(THeroClassEntry, Items, 7);
TV_MAP_AT(THeroClassEntry, Units, 23);

static_assert(sizeof(TMapStory) == 832);
TV_MAP_AT(TMapStory, FormatVersion, 1);
TV_MAP_AT(TMapStory, SizeCode, 2);
TV_MAP_AT(TMapStory, GroupCount, 3);
TV_MAP_AT(TMapStory, NameSlot, 4);
TV_MAP_AT(TMapStory, DescriptionSlot, 8);
TV_MAP_AT(TMapStory, GroupTableSlot, 12);
TV_MAP_AT(TMapStory, GroupNamesSlot, 16);
TV_MAP_AT(TMapStory, HeroClassOffered, 20);
TV_MAP_AT(TMapStory, HeroClasses, 26);
TV_MAP_AT(TMapStory, HeroClasses[1], 140);
TV_MAP_AT(TMapStory, HeroClasses[0].Units[0].UnitType, 49);
TV_MAP_AT(TMapStory, Coat, 710);
TV_MAP_AT(TMapStory, Campaign, 711);
TV_MAP_AT(TMapStory, CampaignNameSlot, 712);
TV_MAP_AT(TMapStory, NotFirstOfCampaign, 716);
TV_MAP_AT(TMapStory, Carried717, 717);
TV_MAP_AT(TMapStory, VictoryEvent, 720);
TV_MAP_AT(TMapStory, DefeatEvent, 724);
TV_MAP_AT(TMapStory, NextMapEvents, 728);
TV_MAP_AT(TMapStory, NextMapSlots, 740);
TV_MAP_AT(TMapStory, StartDate, 752);
TV_MAP_AT(TMapStory, CarryMilitia, 756);
TV_MAP_AT(TMapStory, CarryNamedCharacters, 757);
TV_MAP_AT(TMapStory, CarryEquipment, 758);
TV_MAP_AT(TMapStory, CarryInventory, 759);
TV_MAP_AT(TMapStory, CarryHeroLevel, 760);
TV_MAP_AT(TMapStory, CarryGold, 761);
TV_MAP_AT(TMapStory, CarryFollowers, 762);
TV_MAP_AT(TMapStory, CarryQuestItems, 763);
TV_MAP_AT(TMapStory, Carried764, 764);
TV_MAP_AT(TMapStory, DayDelay, 767);
TV_MAP_AT(TMapStory, SaveTime, 768);
TV_MAP_AT(TMapStory, SaveCounter, 776);
TV_MAP_AT(TMapStory, UIDCounters, 780);
TV_MAP_AT(TMapStory, UIDCounters[5], 800);
TV_MAP_AT(TMapStory, WitchLine, 804);
TV_MAP_AT(TMapStory, HereticLine, 805);
TV_MAP_AT(TMapStory, NecromancerLine, 806);
TV_MAP_AT(TMapStory, Editable, 807);
TV_MAP_AT(TMapStory, Carried808, 808);
TV_MAP_AT(TMapStory, PersonalizationAllowed, 809);
TV_MAP_AT(TMapStory, Tutorial, 810);
TV_MAP_AT(TMapStory, Language, 811);
TV_MAP_AT(TMapStory, HeroExperienceFactor, 812);
TV_MAP_AT(TMapStory, ArmyAutoExperience, 814);
TV_MAP_AT(TMapStory, GarrisonAutoExperience, 816);
TV_MAP_AT(TMapStory, GarrisonHeroAutoExperience, 818);
TV_MAP_AT(TMapStory, HeroEndLevel, 820);
TV_MAP_AT(TMapStory, PersonalizationMode, 821);
TV_MAP_AT(TMapStory, UnitEndLevel, 822);
TV_MAP_AT(TMapStory, MaxUnitSupport, 823);
TV_MAP_AT(TMapStory, CoatMapX, 824);
TV_MAP_AT(TMapStory, CoatMapY, 826);
TV_MAP_AT(TMapStory, HeroGold, 828);
TV_MAP_AT(TMapStory, ManualIncome, 830);
TV_MAP_AT(TMapStory, Carried831, 831);

static_assert(sizeof(TMapInit) == 408);
TV_MAP_AT(TMapInit, MapSide, 4);
TV_MAP_AT(TMapInit, SizeCode, 8);
TV_MAP_AT(TMapInit, CliffAngle, 24);
TV_MAP_AT(TMapInit, ScatterHeight, 360);
TV_MAP_AT(TMapInit, TerrainLevels, 384);
TV_MAP_AT(TMapInit, TerrainLevels[2], 392);
TV_MAP_AT(TMapInit, Carried396, 396);

static_assert(sizeof(TMapCell) == 35);
TV_MAP_AT(TMapCell, Kind, 2);
TV_MAP_AT(TMapCell, Slope, 3);
TV_MAP_AT(TMapCell, Carried4, 4);
TV_MAP_AT(TMapCell, ObjectHeight, 13);
TV_MAP_AT(TMapCell, SkyLight, 14);
TV_MAP_AT(TMapCell, TextureWeights, 15);
TV_MAP_AT(TMapCell, WaterHeight, 31);
TV_MAP_AT(TMapCell, LightFactor, 33);
TV_MAP_AT(TMapCell, Carried34, 34);

static_assert(sizeof(TVertexLayer) == 2);
static_assert(sizeof(TMapVertex) == 63);
TV_MAP_AT(TMapVertex, Normal, 12);
TV_MAP_AT(TMapVertex, WorkField, 24);
TV_MAP_AT(TMapVertex, MoveCost, 26);
TV_MAP_AT(TMapVertex, Passability, 27);
TV_MAP_AT(TMapVertex, PassabilityCopy, 28);
TV_MAP_AT(TMapVertex, GroupField, 29);
TV_MAP_AT(TMapVertex, Tree, 31);
TV_MAP_AT(TMapVertex, Building, 33);
TV_MAP_AT(TMapVertex, Object, 35);
TV_MAP_AT(TMapVertex, LayerCount, 37);
TV_MAP_AT(TMapVertex, Layers, 38);
TV_MAP_AT(TMapVertex, TextureCode, 46);
TV_MAP_AT(TMapVertex, FaceNormal, 52);
TV_MAP_AT(TMapVertex, CliffBorder, 53);
TV_MAP_AT(TMapVertex, WaterHeight, 54);
TV_MAP_AT(TMapVertex, CoveringBuilding, 58);
TV_MAP_AT(TMapVertex, VertexKind, 60);

static_assert(sizeof(TMapTree) == 40);
TV_MAP_AT(TMapTree, X, 1);
TV_MAP_AT(TMapTree, Y, 5);
TV_MAP_AT(TMapTree, Z, 9);
TV_MAP_AT(TMapTree, Scale, 16);
TV_MAP_AT(TMapTree, Angle, 20);
TV_MAP_AT(TMapTree, Tint, 24);
TV_MAP_AT(TMapTree, Kind, 28);
TV_MAP_AT(TMapTree, Variant, 32);
TV_MAP_AT(TMapTree, Block, 36);

static_assert(sizeof(THireEntry) == 14);
TV_MAP_AT(THireEntry, MaxCount, 2);
TV_MAP_AT(THireEntry, StartCount, 3);
TV_MAP_AT(THireEntry, Days, 4);
TV_MAP_AT(THireEntry, RecruitMode, 5);
TV_MAP_AT(THireEntry, HeroMayHire, 7);
TV_MAP_AT(THireEntry, OthersMayHire, 8);
TV_MAP_AT(THireEntry, GarrisonEntry, 9);
TV_MAP_AT(THireEntry, Carried10, 10);

static_assert(sizeof(TMapBuilding) == 408);
TV_MAP_AT(TMapBuilding, X, 1);
TV_MAP_AT(TMapBuilding, Y, 5);
TV_MAP_AT(TMapBuilding, Z, 9);
TV_MAP_AT(TMapBuilding, Scale, 16);
TV_MAP_AT(TMapBuilding, Angle, 20);
TV_MAP_AT(TMapBuilding, Category, 24);
TV_MAP_AT(TMapBuilding, Model, 28);
TV_MAP_AT(TMapBuilding, LandCell, 32);
TV_MAP_AT(TMapBuilding, BuildingType, 36);
TV_MAP_AT(TMapBuilding, UnitSupport, 39);
TV_MAP_AT(TMapBuilding, GoldIncome, 40);
TV_MAP_AT(TMapBuilding, CoatByte, 41);
TV_MAP_AT(TMapBuilding, GarrisonSupport, 42);
TV_MAP_AT(TMapBuilding, Percentage, 43);
TV_MAP_AT(TMapBuilding, GarrisonItems, 44);
TV_MAP_AT(TMapBuilding, Garrison, 60);
TV_MAP_AT(TMapBuilding, Hire, 151);
TV_MAP_AT(TMapBuilding, Hire[8], 263);
TV_MAP_AT(TMapBuilding, Carried277, 277);
TV_MAP_AT(TMapBuilding, DefenderAttack, 278);
TV_MAP_AT(TMapBuilding, GateDurability, 280);
TV_MAP_AT(TMapBuilding, BattleDefence, 282);
TV_MAP_AT(TMapBuilding, ShopItems, 284);
TV_MAP_AT(TMapBuilding, TradesGood, 300);
TV_MAP_AT(TMapBuilding, TradesNeutral, 301);
TV_MAP_AT(TMapBuilding, TradesEvil, 302);
TV_MAP_AT(TMapBuilding, GoodsGroups, 303);
TV_MAP_AT(TMapBuilding, OfferCounts, 318);
TV_MAP_AT(TMapBuilding, MinPrices, 322);
TV_MAP_AT(TMapBuilding, MaxPrices, 330);
TV_MAP_AT(TMapBuilding, PriceMargins, 338);
TV_MAP_AT(TMapBuilding, Services, 342);
TV_MAP_AT(TMapBuilding, GarrisonHidden, 350);
TV_MAP_AT(TMapBuilding, GarrisonGold, 352);
TV_MAP_AT(TMapBuilding, EntranceInactive, 356);
TV_MAP_AT(TMapBuilding, Owner, 358);
TV_MAP_AT(TMapBuilding, HeroClassAllowed, 360);
TV_MAP_AT(TMapBuilding, Group, 368);
TV_MAP_AT(TMapBuilding, Healing, 372);
TV_MAP_AT(TMapBuilding, Rest, 373);
TV_MAP_AT(TMapBuilding, ControlDistance, 376);
TV_MAP_AT(TMapBuilding, Coat, 380);
TV_MAP_AT(TMapBuilding, CellX, 384);
TV_MAP_AT(TMapBuilding, CellZ, 386);
TV_MAP_AT(TMapBuilding, Unknown, 388);
TV_MAP_AT(TMapBuilding, UID, 392);
TV_MAP_AT(TMapBuilding, SellsHorses, 396);
TV_MAP_AT(TMapBuilding, SellsHorseItems, 397);
TV_MAP_AT(TMapBuilding, HorseOffers, 398);
TV_MAP_AT(TMapBuilding, HorseMinPrice, 400);
TV_MAP_AT(TMapBuilding, HorseMaxPrice, 402);
TV_MAP_AT(TMapBuilding, HorseMargin, 404);
TV_MAP_AT(TMapBuilding, BlackMarket, 405);
TV_MAP_AT(TMapBuilding, Carried406, 406);

static_assert(sizeof(TMapObject) == 52);
TV_MAP_AT(TMapObject, X, 1);
TV_MAP_AT(TMapObject, Scale, 16);
TV_MAP_AT(TMapObject, Angle, 20);
TV_MAP_AT(TMapObject, Kind, 28);
TV_MAP_AT(TMapObject, Model, 32);
TV_MAP_AT(TMapObject, Block, 36);
TV_MAP_AT(TMapObject, SceneValues, 40);
TV_MAP_AT(TMapObject, Carried48, 48);

static_assert(sizeof(TPatrolPoint) == 6);
static_assert(sizeof(TMapArmy) == 201);
TV_MAP_AT(TMapArmy, Y, 4);
TV_MAP_AT(TMapArmy, Z, 8);
TV_MAP_AT(TMapArmy, Avatar, 12);
TV_MAP_AT(TMapArmy, LandCell, 13);
TV_MAP_AT(TMapArmy, ArmyType, 15);
TV_MAP_AT(TMapArmy, Group, 16);
TV_MAP_AT(TMapArmy, Gold, 17);
TV_MAP_AT(TMapArmy, Support, 19);
TV_MAP_AT(TMapArmy, GoldIncome, 20);
TV_MAP_AT(TMapArmy, CoatByte, 21);
TV_MAP_AT(TMapArmy, ExperienceModifier, 23);
TV_MAP_AT(TMapArmy, Items, 24);
TV_MAP_AT(TMapArmy, Units, 40);
TV_MAP_AT(TMapArmy, Behaviour, 131);
TV_MAP_AT(TMapArmy, PatrolCount, 132);
TV_MAP_AT(TMapArmy, Patrol, 133);
TV_MAP_AT(TMapArmy, Patrol[3], 151);
TV_MAP_AT(TMapArmy, RandomTargets, 159);
TV_MAP_AT(TMapArmy, TargetsAllies, 160);
TV_MAP_AT(TMapArmy, TargetsCastles, 161);
TV_MAP_AT(TMapArmy, Active, 164);
TV_MAP_AT(TMapArmy, Aggression, 167);
TV_MAP_AT(TMapArmy, Independent, 168);
TV_MAP_AT(TMapArmy, Hierarchy, 169);
TV_MAP_AT(TMapArmy, Owner, 170);
TV_MAP_AT(TMapArmy, Vanguard, 172);
TV_MAP_AT(TMapArmy, Reserve, 173);
TV_MAP_AT(TMapArmy, HomeBuilding, 174);
TV_MAP_AT(TMapArmy, Speed, 176);
TV_MAP_AT(TMapArmy, TargetsEnemies, 177);
TV_MAP_AT(TMapArmy, Waits, 181);
TV_MAP_AT(TMapArmy, RespawnCount, 182);
TV_MAP_AT(TMapArmy, RespawnTime, 183);
TV_MAP_AT(TMapArmy, PresentAtStart, 184);
TV_MAP_AT(TMapArmy, MayStayHome, 185);
TV_MAP_AT(TMapArmy, MayStayNeutral, 187);
TV_MAP_AT(TMapArmy, Coat, 188);
TV_MAP_AT(TMapArmy, UID, 192);
TV_MAP_AT(TMapArmy, Facing, 196);
TV_MAP_AT(TMapArmy, LimitedLifetime, 200);

static_assert(sizeof(TMapPoint) == 56);
TV_MAP_AT(TMapPoint, Kind, 24);
TV_MAP_AT(TMapPoint, LightColour, 32);
TV_MAP_AT(TMapPoint, Radius, 36);
TV_MAP_AT(TMapPoint, Impassable, 37);
TV_MAP_AT(TMapPoint, CellX, 38);
TV_MAP_AT(TMapPoint, CellZ, 40);
TV_MAP_AT(TMapPoint, UID, 44);
TV_MAP_AT(TMapPoint, HeroClass, 48);
TV_MAP_AT(TMapPoint, ObjectsHidden, 49);
TV_MAP_AT(TMapPoint, LightRadius, 50);
TV_MAP_AT(TMapPoint, LightShadows, 51);
TV_MAP_AT(TMapPoint, LightSwitched, 52);
TV_MAP_AT(TMapPoint, LightOn, 53);
TV_MAP_AT(TMapPoint, Carried54, 54);

static_assert(sizeof(TMapSound) == 9);
TV_MAP_AT(TMapSound, Z, 2);
TV_MAP_AT(TMapSound, Strength, 4);
TV_MAP_AT(TMapSound, Kind, 8);

static_assert(sizeof(TStoryEventStart) == 44);
TV_MAP_AT(TStoryEventStart, Mode, 4);
TV_MAP_AT(TStoryEventStart, PlayerSelects, 5);
TV_MAP_AT(TStoryEventStart, OncePerDay, 6);
TV_MAP_AT(TStoryEventStart, ChoiceMode, 7);
TV_MAP_AT(TStoryEventStart, OneCaption, 8);
TV_MAP_AT(TStoryEventStart, RequireCount, 12);
TV_MAP_AT(TStoryEventStart, RequireSlot, 16);
TV_MAP_AT(TStoryEventStart, ChoiceCount, 20);
TV_MAP_AT(TStoryEventStart, ChoiceSlot, 24);
TV_MAP_AT(TStoryEventStart, Repetitions, 28);
TV_MAP_AT(TStoryEventStart, Parent, 32);
TV_MAP_AT(TStoryEventStart, HasText, 33);
TV_MAP_AT(TStoryEventStart, UID, 36);
TV_MAP_AT(TStoryEventStart, Carried40, 40);

static_assert(sizeof(TStoryRow) == 20);
TV_MAP_AT(TStoryRow, Params, 1);
TV_MAP_AT(TStoryRow, SubKind, 4);
TV_MAP_AT(TStoryRow, Values, 8);
TV_MAP_AT(TStoryRow, Values[2], 16);

static_assert(sizeof(TSelect) == 16);
TV_MAP_AT(TSelect, Journal, 1);
TV_MAP_AT(TSelect, ResultCount, 4);
TV_MAP_AT(TSelect, Value, 8);
TV_MAP_AT(TSelect, ResultSlot, 12);

#undef TV_MAP_AT

// Memory-only companions of the records.

// Name, second name, description of a building or an army (narrow texts).
struct TTextInfo {
  std::string Name;
  std::string SecondName;
  std::string Description;
  bool operator==(const TTextInfo&) const = default;
};

struct TStoryEventText {
  std::u16string Title;
  std::u16string Text;
  std::vector<std::u16string> ChoiceTexts;   // choice mode 2 only
  std::vector<std::u16string> Captions;      // per choice, or one for all
  std::vector<std::u16string> JournalTexts;  // per choice, or one
  bool operator==(const TStoryEventText&) const = default;
};

struct TStoryEventCalkData {
  int32_t GroupCount = 0;
  std::vector<int32_t> Index;  // per requirement: 0 or its 1-based calculation group
  bool operator==(const TStoryEventCalkData&) const = default;
};

// The rows that an event's reference slots name.
struct TStoryChoice {
  TSelect Select{};
  std::vector<TStoryResult> Results;
  bool operator==(const TStoryChoice&) const = default;
};
struct TStoryEventRows {
  std::vector<TStoryRequire> Requires;
  std::vector<TStoryChoice> Choices;
  bool operator==(const TStoryEventRows&) const = default;
};

// The unit type whose model shows an army of each army type 0..14 on the map. Types of the
// project's rules data: the caravan, outlaw, pack, ghost and barrow types show the merchant, the
// bandit chief, the dire wolf, the ghost and the lich.
constexpr int16_t ArmyTypeAvatarUnits[15] = {63, 62, 12, 17, 35, 38, 64, 60, 57, 46, 42, 8, 53, 49, 51};
