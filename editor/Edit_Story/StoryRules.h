#pragma once
// The scenario settings dialog's work without a window: its working copy of the scenario header,
// the start date text, the story picture checks, the groups and their relations, and the start
// armies of the hero types. The form shows and edits these; Save writes them back in one pass.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/Global/MapTables.h"

// ---- Groups --------------------------------------------------------------------------------------

// Groups 0..G; R[r][c] is the attitude of group r towards group c.
struct TGroupTable {
  int32_t G = 0;
  std::vector<int32_t> R;          // (G + 1) x (G + 1), row by row
  std::vector<std::string> Names;  // G + 1, as stored (narrow)
  int32_t Side() const { return G + 1; }
  int32_t& At(int32_t r, int32_t c) { return R[static_cast<size_t>(r) * Side() + c]; }
  int32_t At(int32_t r, int32_t c) const { return R[static_cast<size_t>(r) * Side() + c]; }
  bool Valid(int32_t g) const { return g >= 0 && g <= G; }
};

// The stored count is one byte.
constexpr int32_t Groups_MaxG = 255;
// The relation a new group has with itself, beyond what the buttons keep.
constexpr int32_t Groups_OwnRelation = 600;

// The twelve default groups, named by names (missing names empty).
TGroupTable Groups_Default(const std::vector<std::string>& names);
// The scenario's groups, or the defaults when it has none.
TGroupTable Groups_Load(const TMapStory& header, const TMapStoryTexts& texts,
                        const std::vector<std::string>& defaults);
void Groups_Store(const TGroupTable& groups, TMapStory& header, TMapStoryTexts& texts);
// R[r][c] += 10 x tag, held to -100..100. False for groups outside the table.
bool Groups_Step(TGroupTable& groups, int32_t r, int32_t c, int32_t tag);
// A group named name after group s; its relations 0, its own 600. False at the largest count.
bool Groups_Add(TGroupTable& groups, int32_t s, const std::string& name);
// Removes group s; false when it is the last one.
bool Groups_Delete(TGroupTable& groups, int32_t s);
// The list entry's background for relation v, and its text at the right: " +70%".
int32_t Group_Colour(int32_t v);
std::string Group_ValueText(int32_t v);

// ---- Hero start armies ---------------------------------------------------------------------------

// Medal form values: 0 no place, 1 an empty place, 2..5 the medals 1..4.
struct THeroSlotForm {
  int32_t UnitType = 0, Class = 0, Count = 0, Weapon = 0;
  std::array<int32_t, 4> Medals{};
};
struct THeroForm {
  int32_t Type = 0;  // 1..6
  int32_t Gold = 0, Upkeep = 0;
  std::array<THeroSlotForm, 7> Slots{};  // slot 0 the hero
  std::array<int32_t, 8> Items{};        // item references, negative = marked
};

constexpr int32_t Hero_MaxGold = 65535;

THeroForm Hero_Show(const THeroClassEntry& entry, int32_t type, int32_t itemCount);
// False, with the reason, for gold that the record cannot hold; nothing is written then.
bool Hero_Store(const THeroForm& form, THeroClassEntry& entry, std::string& error);
void Hero_NormalizeMedals(THeroSlotForm& slot);
// Slots s + 1..6 move up one place; slot 6 is emptied (s in 1..6).
void Hero_RemoveSlot(THeroForm& form, int32_t s);
// A count above 0 is the count; 0 removes a unit slot, the hero's stays.
void Hero_SetCount(THeroForm& form, int32_t s, int32_t count);
// The class a newly chosen unit gets by its kind and level.
int32_t Hero_ClassOfUnit(int32_t kind, int32_t level);
// The picked unit type for slot s: 0 removes the slot; weapon is the type's default choice.
void Hero_ChooseUnit(THeroForm& form, int32_t s, int32_t type, int32_t weapon, int32_t kind, int32_t level);
// Medal place 1..4 of slot s takes form value 0..5.
void Hero_SetMedal(THeroForm& form, int32_t s, int32_t place, int32_t value);
// Item k (1..8): marking toggles the sign; a picked item keeps the old reference's sign.
void Hero_ToggleItemMark(THeroForm& form, int32_t k);
void Hero_ChooseItem(THeroForm& form, int32_t k, int32_t picked);

// ---- Settings ------------------------------------------------------------------------------------

// Texts of the messages; the form takes them from the text file.
struct TStoryMessages {
  std::string ImageSize = "Размер изображения должен быть 440х220 пикселей";
  std::string ImageDepthSuffix = " с 32 битной глубиной цвета";
  std::string ImageDepth = "Изображение должно быть с 32 битной глубиной цвета";
  std::string ImageBroken = "Изображение должно быть несжатым TGA без палитры";
  std::string DateRange = "Дата начала должна лежать между 1000 и 5142 годом";
  std::string GoldRange = "Золото не может превышать 65535";
};

// "dd.mm.yyyy hh:mm" of game minutes in twelve months of thirty days from year 1000.
std::string Story_DateText(int32_t startTime);
// The text back to minutes (a part that is no number takes its default; month 13 is the next
// year's first). False for a year before 1000 or minutes that do not fit the field.
bool Story_ParseDate(std::string_view text, int32_t& startTime);

constexpr int32_t Story_PictureWidth = 440, Story_PictureHeight = 220;
enum class TPictureVerdict { Taken, Short, Unsupported, WrongSize, WrongDepth, WrongSizeAndDepth };
struct TPictureCheck {
  TPictureVerdict Verdict = TPictureVerdict::Short;
  TByteArray Picture;  // taken: the header without its image-ID field and the pixels
};
// A story picture file: an uncompressed 32-bit true-colour TGA of 440 x 220.
TPictureCheck Story_CheckPicture(const TByteArray& file);
// Empty for a taken picture.
std::string Story_PictureMessage(TPictureVerdict verdict, const TStoryMessages& texts);
// The picture's pixels as colour values, top row first; empty when the bytes do not hold them.
std::vector<int32_t> Story_PicturePixels(const uint8_t* data, size_t size, int32_t& width, int32_t& height);

// The event references that name no event of the scenario become 0.
void Story_ClearLostEvents(TMapStory& header, int32_t eventCount);

// The dialog's working copy. Header holds the edited header fields; the others the values whose
// controls hold more than the field can (the date text, the gold count) or live beside it.
struct TStoryWork {
  TMapStory Header{};
  std::u16string Name, Description, CompanyName;
  std::string NextMap[3];
  TGroupTable Groups;
  std::array<THeroClassEntry, 6> Heroes{};
  THeroForm Hero;  // the shown type; Type 0 none
  std::string DateText;
  int32_t HeroGoldCount = 0;
  bool VariationChecked = false, SpecialChecked = false;
  bool PicturePending = false;
  TByteArray Picture;
  int32_t CoatX = 0, CoatY = 0;
  int32_t ItemCount = 0;
};

// Clears the lost event references in the scenario itself, then copies what the dialog shows.
TStoryWork Story_Load(TMapScenario& map, const std::vector<std::string>& defaultGroups, int32_t itemCount);
// Shows hero type t after storing the shown one.
bool Story_ShowHero(TStoryWork& work, int32_t type, std::string& error);
// Writes everything back; false, with the message, before anything is written when a value does
// not fit its field.
bool Story_Save(TStoryWork& work, TMapScenario& map, const TStoryMessages& texts, std::string& error);
// A chosen next scenario keeps only its file name: the text after the last separator.
std::string Story_FileNameOnly(std::string_view path);
