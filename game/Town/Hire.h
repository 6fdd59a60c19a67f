#pragma once
// The hire folder of the building window without its widgets: the nine display rows bound to the
// building's offered hire slots, their scrolling band, the reason a recruit button refuses and the
// hire itself. The window's handlers call these and draw what the rows hold; so do the tests.
#include <array>
#include <cstdint>

struct TRulesTables;
struct TUnit;
struct TUnitContext;

constexpr int32_t HireRows = 9;
constexpr int32_t HireRowStep = 150;  // rows always step by this, whatever the layout's row height
constexpr int32_t HireVisibleRows = 3;
constexpr int32_t HireAbilities = 24;
// The ability icons a row's 150 pixels hold (four rows of three); the others have no place.
constexpr int32_t HireAbilitiesShown = 12;

// Why a recruit button does nothing; 0 it hires.
enum THireState : int32_t {
  HireAvailable = 0,
  HireNothingLeft = 1,
  HireNoGold = 2,
  HireLimitReached = 3,
  HireNoPlace = 4,
};

// One ability icon of a row: kind 1 a weapon, armour or shield bonus, 3 a spell, 4 another bonus;
// the bonus type or spell; its picture.
struct THireAbility {
  uint8_t Kind = 0;
  int32_t Id = -1;
  int32_t Picture = -1;
};

// One display row; rows follow the order of the building's offered slots, not the slot numbers.
struct THireUnit {
  int32_t Template = -1;  // the unit type the slot offers
  int32_t Slot = 0;       // the display index given at creation
  bool Active = false;    // inside the visible band and drawn
  bool Shown = false;     // recruit button and caption drawn
  int32_t Count = 0, Price = 0;
  int32_t X = -1, Y = -1;
  bool RandomPicture = false;  // a sold-out slot of a random pool shows only the "Random" portrait
  // What the row's portrait is bound to; 0 while the row is unbound.
  int32_t Building = 0, HireSlot = 0;
  int32_t PortraitX = 0, PortraitY = 0;
  std::array<THireAbility, HireAbilities> Abilities{};
  int32_t AbilityCount = 0;

  void Init(int32_t row);
  void ClearAbilities();
  // The next icon, when the ability has a picture and a place is free.
  void AddAbility(const TRulesTables& rules, int32_t id, uint8_t kind);
  // Mode 1: the bonus of each weapon kind the unit's equipment gives, its dagger, armour and
  // shields, then its spells; mode 2: its other bonuses that the screens list.
  void ShowAbilities(const TRulesTables& rules, const TUnit& unit, int32_t mode);
  void SetActive(bool on);
  void MoveTo(int32_t x, int32_t y, bool on);
  // Active inside the band (y0 + 380, y0 + 980) of the window at y offset y0.
  void SetRowY(int32_t y, int32_t y0);
  // Near the band's edges a stat or ability icon shows only when its own y lies in the inner band.
  bool Clipped(int32_t y0) const;
  static bool IconShown(int32_t iconY, int32_t y0);
};

struct THireFolder {
  std::array<THireUnit, HireRows> Rows{};
  std::array<int32_t, HireRows> SlotState{};
  int32_t Offered = 0;      // offered slots, counted when the window opened
  int32_t ScrollRange = 0;  // pixels
  int32_t RowHeight = 0;    // "Hire.Height1" + "Hire._interval"
  double BarPosition = 0;   // 0..1
  bool BarVisible = false;
  int32_t WindowY = 0, HireX = 0;

  THireFolder();
  // The opening of the window: the range covers the rows beyond the first three, the bar at 0.
  void Open(int32_t offered, int32_t rowHeight);
};

// A row's six stat values: health, attack (melee, ranged and spell power together), initiative,
// melee defence, ranged defence and willpower.
std::array<int32_t, 6> Hire_RowStats(const TUnit& unit);
// Where a row at (x, y) puts stat icon i (0..5): two columns of three.
std::array<int32_t, 2> Hire_StatIconAt(int32_t x, int32_t y, int32_t i);
// The stat-line picture a row's attack shows, as an index of the shared stat icons: 0 the sword for
// a melee weapon, 1 the bow for a ranged one, 2 spell power for a staff, wand or book, by the item
// type the unit's weapon kind stands for; a kind no item type names (claws, none) goes by the
// attack class. The weapon's own bonus icon is a round 32-pixel one that covered the number.
int32_t Hire_AttackIcon(const TUnit& unit);
// The side of the stat pictures of a row: the value label begins 25 pixels right of its icon.
constexpr int32_t HireStatIconSide = 20;

// Where a row at (x, y) puts ability icon n (0..23): rows of three right of the stats.
std::array<int32_t, 2> Hire_AbilityAt(int32_t x, int32_t y, int32_t n);

// The y of offered row k (1..n) after scrolling; k = 0 gives row 1 unscrolled.
int32_t Hire_RowY(const THireFolder& folder, int32_t k);
// Places the offered rows by the scroll bar. True when the folder display must be cleared (the
// window opened with no slot offered).
bool Hire_LayoutRows(THireFolder& folder);
// A wheel step over the rows (negative delta is down); only with more rows than fit.
void Hire_WheelScroll(THireFolder& folder, int32_t delta);
// Binds the rows to building b's offered slots (sold-out ones counted) with their template, price
// and count, and places them; the number of rows bound.
int32_t Hire_Fill(THireFolder& folder, const TUnitContext& context, int32_t building);
// Each visible row's state for the player's army. True when no offered slot has a unit left and
// keep is false: the building window then chooses its folder again.
bool Hire_Refresh(THireFolder& folder, const TUnitContext& context, bool keep);
// The state slot s of building b would have for the player's army.
int32_t Hire_SlotStateFor(const TUnitContext& context, int32_t building, int32_t slot);

enum THireResult : int32_t {
  HireRefused = 0,  // closed, no gold, no place or the recruit limit: nothing changed
  HireChecked = 1,  // the checks passed but the slot had nothing to give: counts recomputed
  HireDone = 2,     // the unit joined: gold, roster and slot count changed
};
struct THireOutcome {
  THireResult Result = HireRefused;
  int32_t Place = 0;  // the roster place the unit took
};
// The recruit button of row `row` (1..9): pays the price, takes the slot's unit into the player's
// army and lowers the slot's count, then recomputes the army's counts and limits.
THireOutcome Hire_Buy(THireFolder& folder, const TUnitContext& context, int32_t row);
