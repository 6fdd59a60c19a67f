#pragma once
// The camp's upgrade trees without their widgets: the hero's talents linked by their prerequisites,
// and a unit's line through the unit types' "NextUnit" links with the layout that stacks each
// level 115 pixels above the one below. The camp's window draws the nodes and routes clicks here.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

struct TRulesTables;
struct TUnit;
struct TUnitContext;

enum TTreeNodeState : uint8_t { NodeLearned = 0, NodeAvailable = 1, NodeLocked = 2 };
enum TTreeKind : uint8_t { TreeEmpty = 0, TreeTalents = 1, TreeUnitLine = 2 };

constexpr int32_t TreeLevelHeight = 115;
constexpr int32_t TreeNodeWidth = 70, TreeNodeHeight = 83;
// The hero levels up to this many times through talents.
constexpr int32_t HeroTalentLevels = 24;

struct TTreeNode {
  int32_t X = 0, Y = 0;
  uint8_t State = NodeLocked;
  std::array<int32_t, 3> Child{-1, -1, -1};
  int32_t Talent = 0, Group = 0, Place = 0;  // talent trees
  int32_t UnitType = 0, Depth = 0, Leaves = 0;
  int32_t Link = 0;  // 0 straight above the parent, -3..3 the side and width step
  int32_t Width = TreeNodeWidth, Height = TreeNodeHeight;
  int32_t ChildCount() const;
};

struct TUpgradeTree {
  uint8_t Kind = TreeEmpty;
  bool Shown = false;
  std::vector<TTreeNode> Nodes;

  void Init();
  void Clear();
  void Show() { Shown = true; }
  void Hide() { Shown = false; }

  // A talent node with the button's rectangle; group and place come from the bonus table.
  void AddTalent(const TRulesTables& rules, int32_t talent, int32_t x, int32_t y, int32_t width,
                 int32_t height);
  // The whole line of the unit type from its root; the leaf count.
  int32_t BuildForUnitType(const TRulesTables& rules, int32_t unitType);
  // A node of the type at the depth and, below it, its "NextUnit" types; its leaves. A type outside
  // the table adds nothing; a type met again below itself stops the walk (a cycle in mod data).
  int32_t AddUnitNode(const TRulesTables& rules, int32_t unitType, int32_t depth);
  // Talent trees: children by prerequisite. Unit-line trees: children by "NextUnit", then the nodes
  // placed from the root at (rootX, the bottom level of windowY).
  void Link(const TRulesTables& rules, int32_t rootX = 0, int32_t windowY = 0);
  // Unit-line trees: the type and its ancestors learned, its children available when mayLearn.
  void SetStates(const TRulesTables& rules, int32_t unitType, bool mayLearn);
  // Talent trees: the hero's talents learned; the open ones available when mayLearn.
  void SetTalentStates(const TRulesTables& rules, const TUnit& hero, bool mayLearn);

 private:
  std::vector<uint8_t> seen_;  // unit types on the path from the root to the current node
  bool cycleReported_ = false;
  void Place(int32_t node, int32_t link, int32_t windowY);
};

// The first type of the line: the highest-numbered type leading to it, and so on up. A type met
// twice stops the search with one error line.
int32_t UpgradeTree_FindRoot(const TRulesTables& rules, int32_t unitType);

// The glow of an available node: |((now mod 1200) x 2k / 1200) - k| + r, one swing per 1.2 s.
int32_t UpgradeTree_Pulse(int64_t now, int32_t k, int32_t r);
// The 120 ms fade of a node's selection glow as the pointer comes and goes: enteredAt is the time
// it came under the pointer (-1 not under it), leftAt the time it left (-1 never), clamped 0..255.
int32_t UpgradeTree_HoverFade(int64_t now, int64_t enteredAt, int64_t leftAt);
struct TArrowOffset {
  int32_t X, Y;
};
// Where the side arrow of a node hanging by link -3..3 (not 0) starts from the node's corner.
TArrowOffset UpgradeTree_ArrowOffset(int32_t link);

// The camp's talent buttons: name, talent and the hero type that sees it (0 every hero).
struct TTalentButton {
  const char* Name;
  uint8_t Talent;
  int32_t HeroType;
};
extern const std::array<TTalentButton, 26> TalentButtons;
// The buttons of the hero type: the eight common ones, then its own six.
std::vector<TTalentButton> Tent_TalentButtonsFor(int32_t heroType);

struct TButtonRect {
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
};
// The talent tree of a new scenario: emptied, then the hero type's talents at their buttons'
// places (a button the window lacks is left out), linked.
void Tent_BuildTalentTree(TUpgradeTree& tree, const TRulesTables& rules, int32_t heroType,
                          const std::function<bool(const char* name, TButtonRect& rect)>& buttonOf);

// The level-up of a left press on node `node` for roster place `place` of the player's army: the
// hero learns the node's talent, another unit becomes the node's type. Nothing for a node that is
// not available, for a tree of the other kind than the place's (talents for the hero in place 1)
// or for a hero whose next talent would pass the 24th. True when a level-up was spent. beforeChange,
// when given, runs once the level-up is sure, before the unit changes.
bool UpgradeTree_NodeClick(const TUpgradeTree& tree, const TUnitContext& context, int32_t node, int32_t place,
                           const std::function<void()>& beforeChange = {});
// The level-up itself, window-free (the node's press calls it, and the decision log's replay):
// roster place `place` of the player's army takes the choice (a talent as group x 100 + place, or
// a unit type) and the army's limits are recomputed.
void Tent_SpendLevelUp(const TUnitContext& context, int32_t place, int32_t choice);
