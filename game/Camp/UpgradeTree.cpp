/*
 * Builds and lays out the trees of unit upgrades and hero talents, marks which nodes are learned
 * or open to choice, and turns a press on a node into a spent level-up. A unit line grows from its
 * root type by a recursive walk over NextUnit, while talent nodes come from a table of window
 * buttons that already have their places. Nodes refer to each other by index, so Link has to run
 * once they are all added. The state methods follow the Child links and so come after Link. A
 * click goes by those states, so they must be set anew after each change of the unit.
 */
#include "game/Camp/UpgradeTree.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "campaign/EquipmentOps.h"
#include "campaign/Experience.h"
#include "campaign/Hiring.h"
#include "engine/Tv6_System/ErrorText.h"
#include "game/Shell/DecisionLog.h"
#include "gamedata/Global/RulesNames.h"
#include "gamedata/Global/RulesTables.h"

namespace {

int32_t TypeCount(const TRulesTables& rules) { return std::min(rules.UnitCount, MaxUnitTypes); }

// Types count from 1; the 0 that stands for "no follow-up" in NextUnit fails here.
bool InTable(const TRulesTables& rules, int32_t type) { return type >= 1 && type <= TypeCount(rules); }

// `from` indexes the table unchecked, so callers pass only a type that InTable accepts.
bool LeadsTo(const TRulesTables& rules, int32_t from, int32_t to) {
  const auto& next = rules.UnitTypeTable[from].NextUnit;
  return std::find(std::begin(next), std::end(next), to) != std::end(next);
}

void AddChild(TTreeNode& parent, int32_t child) {
  for (int32_t& slot : parent.Child)
    if (slot < 0) {
      slot = child;
      return;
    }  // a fourth follow-up is dropped
}

void ReportCycle(int32_t type) { Engine_AppendError("TUpgradeTree", std::to_string(type), "NEXTUNIT CYCLE"); }

// Width steps of a link: narrow, medium, wide.
int32_t StepOf(int32_t link) {
  // A link runs from -3 to 3: its size picks the step and its sign the side, so -2 gives 97 to the
  // left. A larger size would read past the table.
  static constexpr int32_t steps[4] = {0, 50, 97, 145};
  return link < 0 ? -steps[-link] : steps[link];
}

// The links of two children with leaf counts l1 and l2 under a tree of `leaves` leaves.
std::pair<int32_t, int32_t> TwoLinks(int32_t l1, int32_t l2, int32_t leaves) {
  if (l1 == l2) {
    // Two leaves that are the whole tree stand at -97 and 97; in a larger tree such a pair closes
    // up to -50 and 50. In a four-leaf tree of two pairs the parents stand at -97 and 97, which
    // puts the leaves at -147, -47, 47 and 147.
    const int32_t d = l1 == 1 ? (leaves == 2 ? 2 : 1) : (leaves == 4 ? 2 : 3);
    return {-d, d};
  }
  // A leaf beside a pair gets links -2 and 1: the leaf stands at -97, the pair's parent at 50 and
  // its leaves at 0 and 100. The next line mirrors this.
  if (l1 == 1) return {l2 == 2 ? -2 : -3, 1};
  if (l2 == 1) return {-1, l1 == 2 ? 2 : 3};
  if (l1 == 2) return {-2, 3};
  return {-3, 2};
}

}  // namespace

int32_t TTreeNode::ChildCount() const {
  return int32_t(std::count_if(Child.begin(), Child.end(), [](int32_t c) { return c >= 0; }));
}

// Unlike Clear, which drops the nodes alone, this also resets the kind and hides the tree.
void TUpgradeTree::Init() {
  Kind = TreeEmpty;
  Shown = false;
  Nodes.clear();
}

void TUpgradeTree::Clear() { Nodes.clear(); }

void TUpgradeTree::AddTalent(const TRulesTables& rules, int32_t talent, int32_t x, int32_t y, int32_t width,
                             int32_t height) {
  Kind = TreeTalents;
  TTreeNode node;
  node.X = x, node.Y = y, node.Width = width, node.Height = height;
  node.Talent = talent;
  // Group and Place are the talent's row in BonusTTXTable, by which Link and SetTalentStates find
  // what it follows.
  if (talent >= 0 && size_t(talent) < rules.BonusTypeIndex.size()) {
    node.Group = rules.BonusTypeIndex[size_t(talent)].Group;
    node.Place = rules.BonusTypeIndex[size_t(talent)].Place;
  }
  Nodes.push_back(node);
}

namespace {

// Climbs to a type that nothing leads to. The search runs from the highest type down, so if 5 and
// 9 both lead to 12, the climb goes on from 9. A type outside the table comes back unchanged.
int32_t FindRoot(const TRulesTables& rules, int32_t unitType, bool& reported) {
  if (!InTable(rules, unitType)) return unitType;
  std::vector<uint8_t> seen(size_t(TypeCount(rules)) + 1, 0);
  int32_t current = unitType;
  seen[size_t(current)] = 1;
  for (;;) {
    int32_t parent = 0;
    for (int32_t t = TypeCount(rules); t >= 1 && parent == 0; --t)
      if (LeadsTo(rules, t, current)) parent = t;
    if (parent == 0) return current;
    // A parent met before means NextUnit loops. The climb ends at the last new type, so a root is
    // found even then.
    if (seen[size_t(parent)]) {
      if (!reported) ReportCycle(parent);
      reported = true;
      return current;
    }
    seen[size_t(parent)] = 1;
    current = parent;
  }
}

}  // namespace

int32_t UpgradeTree_FindRoot(const TRulesTables& rules, int32_t unitType) {
  bool reported = false;
  return FindRoot(rules, unitType, reported);
}

// Returns the leaf count, 0 for a type outside the table. Nodes are appended, so the tree must be
// empty before: Link takes Nodes[0] as the root. The walk shares cycleReported_ with the climb, so
// one build reports a cycle once.
int32_t TUpgradeTree::BuildForUnitType(const TRulesTables& rules, int32_t unitType) {
  Kind = TreeUnitLine;
  seen_.assign(size_t(TypeCount(rules)) + 1, 0);
  cycleReported_ = false;
  const int32_t root = FindRoot(rules, unitType, cycleReported_);
  return AddUnitNode(rules, root, 0);
}

int32_t TUpgradeTree::AddUnitNode(const TRulesTables& rules, int32_t unitType, int32_t depth) {
  if (!InTable(rules, unitType)) return 0;
  if (seen_.size() <= size_t(unitType)) seen_.resize(size_t(TypeCount(rules)) + 1, 0);
  if (seen_[size_t(unitType)]) {
    if (!cycleReported_) ReportCycle(unitType);
    cycleReported_ = true;
    return 0;
  }
  seen_[size_t(unitType)] = 1;
  // An index, not a reference: the recursive calls below push more nodes and may move the vector's
  // storage.
  const size_t index = Nodes.size();
  TTreeNode node;
  node.UnitType = unitType;
  node.Depth = depth;
  Nodes.push_back(node);
  int32_t leaves = 0;
  for (const int32_t next : rules.UnitTypeTable[unitType].NextUnit)
    if (next > 0) leaves += AddUnitNode(rules, next, depth + 1);
  // Only the path from the root counts: two types may lead to one type without a cycle.
  seen_[size_t(unitType)] = 0;
  // A node without follow-ups, or with all of them cut off, is itself one leaf.
  Nodes[index].Leaves = std::max(leaves, 1);
  return Nodes[index].Leaves;
}

void TUpgradeTree::Link(const TRulesTables& rules, int32_t rootX, int32_t windowY) {
  // Emptied first so that linking again does not add the same children twice.
  for (auto& node : Nodes) node.Child = {-1, -1, -1};
  if (Kind == TreeTalents) {
    for (size_t i = 0; i < Nodes.size(); ++i)
      for (size_t j = 0; j < Nodes.size(); ++j) {
        const TTreeNode &a = Nodes[i], &b = Nodes[j];
        if (i == j || a.Group != b.Group || a.Group < 1 || a.Group > BonusGroups || b.Place < 1 ||
            b.Place > BonusPlaces)
          continue;
        // Previous names a place within the same group, hence the group comparison above. Talent
        // nodes keep their buttons' positions and are not placed.
        if (rules.BonusTTXTable[b.Group][b.Place].Previous == a.Place) AddChild(Nodes[i], int32_t(j));
      }
    return;
  }
  if (Kind != TreeUnitLine || Nodes.empty()) return;
  for (size_t i = 0; i < Nodes.size(); ++i)
    for (const int32_t next : rules.UnitTypeTable[Nodes[i].UnitType].NextUnit) {
      if (next <= 0) continue;
      // Only one level down: a cycle cut by the walk must not link back up.
      for (size_t j = 0; j < Nodes.size(); ++j)
        if (Nodes[j].UnitType == next && Nodes[j].Depth == Nodes[i].Depth + 1) AddChild(Nodes[i], int32_t(j));
    }
  Nodes[0].X = rootX;
  Place(0, 0, windowY);
}

void TUpgradeTree::Place(int32_t index, int32_t link, int32_t windowY) {
  TTreeNode& node = Nodes[size_t(index)];
  node.Link = link;
  // Screen y grows downwards, so each level stands TreeLevelHeight higher than its parent's.
  node.Y = windowY - node.Depth * TreeLevelHeight + 905;
  std::vector<int32_t> children;
  for (const int32_t c : node.Child)
    if (c >= 0) children.push_back(c);
  // An only child keeps link 0 and stands straight above.
  std::vector<int32_t> links(children.size(), 0);
  auto leavesOf = [&](size_t k) { return Nodes[size_t(children[k])].Leaves; };
  if (children.size() == 2) {
    std::tie(links[0], links[1]) = TwoLinks(leavesOf(0), leavesOf(1), Nodes[0].Leaves);
  } else if (children.size() == 3) {
    // The first single leaf stands straight above, the other two at either side; with no single
    // leaf the first child does.
    size_t straight = 0;
    for (size_t k = 0; k < 3; ++k)
      if (leavesOf(k) == 1) {
        straight = k;
        break;
      }
    // With leaf counts 2, 1, 1 the second child is straight and the links are -2, 0, 2; with 1, 2,
    // 1 the first is, giving 0, -2, 2.
    int32_t side = -2;
    for (size_t k = 0; k < 3; ++k)
      if (k != straight) links[k] = side, side = 2;
  }
  for (size_t k = 0; k < children.size(); ++k) {
    Nodes[size_t(children[k])].X = node.X + StepOf(links[k]);
    Place(children[k], links[k], windowY);
  }
}

void TUpgradeTree::SetStates(const TRulesTables& rules, int32_t unitType, bool mayLearn) {
  for (auto& node : Nodes) node.State = NodeLocked;
  for (auto& node : Nodes) {
    if (node.UnitType != unitType) continue;
    node.State = NodeLearned;
    if (mayLearn)
      for (const int32_t c : node.Child)
        if (c >= 0) Nodes[size_t(c)].State = NodeAvailable;
  }
  // Climbs from the unit's type through the nodes and marks the types it came through as learned.
  // Siblings off that path stay locked.
  int32_t t = unitType;
  for (;;) {
    TTreeNode* parent = nullptr;
    for (auto& node : Nodes)
      if (InTable(rules, node.UnitType) && LeadsTo(rules, node.UnitType, t)) parent = &node;
    if (!parent || parent->State == NodeLearned) return;  // the root, or a cycle come round
    parent->State = NodeLearned;
    t = parent->UnitType;
  }
}

void TUpgradeTree::SetTalentStates(const TRulesTables& rules, const TUnit& hero, bool mayLearn) {
  // Learned states are settled for the whole tree first, since the second pass asks whether a
  // child is learned and must not depend on node order.
  for (auto& node : Nodes)
    node.State =
        node.Talent >= 0 && node.Talent < BonusSetBytes * 8 && BonusSet_Has(hero.BonusSet, node.Talent)
            ? NodeLearned
            : NodeLocked;
  if (!mayLearn) return;
  for (auto& node : Nodes) {
    if (node.State != NodeLearned) {
      const bool valid =
          node.Group >= 1 && node.Group <= BonusGroups && node.Place >= 1 && node.Place <= BonusPlaces;
      // A talent with no predecessor is open from the start; the others open only through a
      // learned parent.
      if (valid && rules.BonusTTXTable[node.Group][node.Place].Previous == 0) node.State = NodeAvailable;
      continue;
    }
    for (const int32_t c : node.Child)
      if (c >= 0 && Nodes[size_t(c)].State != NodeLearned) Nodes[size_t(c)].State = NodeAvailable;
  }
}

// Swings between r + k and r over a period of 1200. With k = 100 and r = 155 it gives 255 at 0,
// 205 at 300 and 155 at 600. The double modulo keeps the phase from 0 to 1199 for a negative time
// too.
int32_t UpgradeTree_Pulse(int64_t now, int32_t k, int32_t r) {
  const int64_t phase = ((now % 1200) + 1200) % 1200;
  return int32_t(std::llabs(phase * 2 * k / 1200 - k)) + r;
}

// A negative time means "not set", and entering wins over leaving. 60 after entering the alpha is
// 127, 60 after leaving 128; with neither set it is 0.
int32_t UpgradeTree_HoverFade(int64_t now, int64_t enteredAt, int64_t leftAt) {
  int64_t alpha = 0;
  if (enteredAt >= 0)
    alpha = (now - enteredAt) * 255 / 120;
  else if (leftAt >= 0)
    alpha = 255 - (now - leftAt) * 255 / 120;
  return int32_t(std::clamp<int64_t>(alpha, 0, 255));
}

TArrowOffset UpgradeTree_ArrowOffset(int32_t link) {
  static constexpr TArrowOffset offsets[7] = {{47, 86}, {46, 86},  {43, 85}, {0, 0},
                                              {-1, 85}, {-24, 86}, {-70, 86}};
  return link >= -3 && link <= 3 ? offsets[link + 3] : TArrowOffset{0, 0};
}

// Window button, talent number and hero type; type 0 is offered to every hero.
const std::array<TTalentButton, 26> TalentButtons = {{
    {"b_Commander", 171, 0},       {"b_Inspiration", 172, 0},         {"b_Front", 173, 0},
    {"b_Leader", 174, 0},          {"b_MasterOfSieges", 175, 0},      {"b_Merchant", 176, 0},
    {"b_Wanderer", 177, 0},        {"b_FeudalLord", 178, 0},          {"b_IronConstitution", 179, 1},
    {"b_Lancer", 180, 1},          {"b_TournamentsChampion", 181, 1}, {"b_Rage", 182, 1},
    {"b_TwoHandedWeapon", 183, 1}, {"b_PowerfulStrike", 184, 1},      {"b_PointBlankShot", 185, 6},
    {"b_AdjustmentFire", 186, 6},  {"b_AimedShot", 187, 6},           {"b_PreparedShot", 188, 6},
    {"b_StunningShot", 189, 6},    {"b_LongRange", 190, 6},           {"b_Stream", 191, 2},
    {"b_Necromancy", 192, 2},      {"b_Astrology", 193, 2},           {"b_Metaphysics", 194, 2},
    {"b_EnergyBurst", 195, 2},     {"b_PunishingFire", 196, 2},
}};

std::vector<TTalentButton> Tent_TalentButtonsFor(int32_t heroType) {
  std::vector<TTalentButton> buttons;
  for (const auto& button : TalentButtons)
    if (button.HeroType == 0 || button.HeroType == heroType) buttons.push_back(button);
  return buttons;
}

void Tent_BuildTalentTree(TUpgradeTree& tree, const TRulesTables& rules, int32_t heroType,
                          const std::function<bool(const char* name, TButtonRect& rect)>& buttonOf) {
  // Clear rather than Init, so a tree that is shown stays shown when rebuilt.
  tree.Clear();
  tree.Kind = TreeTalents;
  for (const auto& button : Tent_TalentButtonsFor(heroType)) {
    TButtonRect rect;
    // A button the window lacks gets no node, so node numbers need not match rows of the button
    // table.
    if (buttonOf(button.Name, rect))
      tree.AddTalent(rules, button.Talent, rect.X, rect.Y, rect.Width, rect.Height);
  }
  tree.Link(rules);
}

bool UpgradeTree_NodeClick(const TUpgradeTree& tree, const TUnitContext& context, int32_t node, int32_t place,
                           const std::function<void()>& beforeChange) {
  TUnit* unit = context.Place(HeroArmy, place);
  if (!unit || node < 0 || size_t(node) >= tree.Nodes.size()) return false;
  // A talent choice read as a unit type (or back) would spend the level-up on something else.
  if ((place == 1) != (tree.Kind == TreeTalents)) return false;
  // The level this choice belongs to: at level 7 with 3 level-ups pending it is level 5. Levels
  // beyond HeroTalentLevels give no talent.
  if (place == 1 && unit->ExperienceLevel - unit->PendingUpgrades + 1 > HeroTalentLevels) return false;
  const TTreeNode& target = tree.Nodes[size_t(node)];
  if (target.State != NodeAvailable) return false;
  // The hero's choice packs group and place into one number, so group 3, place 7 becomes 307;
  // other units pass the type to become.
  const int32_t choice = place == 1 ? target.Group * 100 + target.Place : target.UnitType;
  const int32_t pending = unit->PendingUpgrades, type = unit->TypeIndex;
  if (beforeChange) beforeChange();
  Tent_SpendLevelUp(context, place, choice);
  // Tent_SpendLevelUp returns nothing, so success is read from what it changed in the unit.
  return unit->PendingUpgrades != pending || unit->TypeIndex != type;
}

// The choice is logged before it is applied, even if nothing comes of it. The army's limits are
// recalculated last, from the unit as the level-up left it.
void Tent_SpendLevelUp(const TUnitContext& context, int32_t place, int32_t choice) {
  DecisionLog_Line("levelup", context.Campaign.State.GameClock, place, choice);
  std::vector<int32_t> removed;
  Unit_LevelUp(context, HeroArmy, place, choice, removed);
  Army_RecalcLimits(context, HeroArmy, -1);
}
