/*
 * Builds, loads, edits and stores the square table of attitudes between groups, together with the
 * group names. G is the highest group index, so a table has G + 1 rows and columns, and row r
 * towards column c is a separate value from c towards r. Loading falls back to the twelve built-in
 * groups when the header counts none. Inserting and deleting build a fresh table with shifted
 * indices and then replace the old one. The last functions turn a single value into its cell
 * colour and text.
 */
#include <algorithm>
#include <cstdlib>

#include "editor/Colors/Colors.h"
#include "editor/Edit_Story/StoryRules.h"

namespace {

// Tens of percent: the attitudes of a new map's twelve groups.
constexpr int8_t DefaultRelations[12][12] = {
    {9, 6, -4, 6, 4, 4, 4, -4, -6, -6, -4, -7},  {3, 9, -4, 6, 4, 4, 4, -4, -6, -6, -4, -7},
    {-4, -4, 9, 4, 4, 4, 4, -4, -4, -4, -4, -6}, {4, 4, 4, 9, 4, 4, 4, -4, -6, -6, -4, -6},
    {4, 4, 4, 6, 4, 4, 4, -4, -6, -6, -4, -6},   {4, 4, 4, 6, 4, 6, 4, -6, -3, -3, -3, -4},
    {3, 3, 3, 6, 3, 4, 9, -4, -4, -4, -9, -9},   {-2, -2, -2, 2, -2, 2, 2, 3, -2, 4, 3, -2},
    {-2, -2, -2, -6, -4, 4, 3, -3, 6, 3, 3, 2},  {-2, -2, -2, -3, -6, -3, -3, 3, 3, 3, 3, 2},
    {-2, -2, -2, -2, -2, 4, -7, 2, 4, 3, 6, 3},  {-3, -3, -3, -4, -3, 3, -4, 2, 2, 2, 4, 6}};

// Takes the highest index, not a count: g = 11 gives 12 names and 144 values, all zero or empty.
TGroupTable Empty(int32_t g) {
  TGroupTable t;
  t.G = g;
  t.R.assign(static_cast<size_t>(g + 1) * (g + 1), 0);
  t.Names.assign(static_cast<size_t>(g) + 1, std::string());
  return t;
}

}  // namespace

TGroupTable Groups_Default(const std::vector<std::string>& names) {
  TGroupTable t = Empty(11);
  for (int32_t r = 0; r < 12; ++r) {
    if (static_cast<size_t>(r) < names.size()) t.Names[r] = names[r];
    // The constants are tens of percent, so -4 becomes -40. Missing names stay empty.
    for (int32_t c = 0; c < 12; ++c) t.At(r, c) = 10 * DefaultRelations[r][c];
  }
  return t;
}

TGroupTable Groups_Load(const TMapStory& header, const TMapStoryTexts& texts,
                        const std::vector<std::string>& defaults) {
  if (header.GroupCount == 0) return Groups_Default(defaults);
  TGroupTable t = Empty(header.GroupCount);
  // The reader makes the table whole; anything short stays 0 rather than reading past it.
  for (int32_t r = 0; r < t.Side() && static_cast<size_t>(r) < texts.GroupTable.size(); ++r)
    for (int32_t c = 0; c < t.Side() && static_cast<size_t>(c) < texts.GroupTable[r].size(); ++c)
      t.At(r, c) = texts.GroupTable[r][c];
  for (int32_t g = 0; g < t.Side() && static_cast<size_t>(g) < texts.GroupNames.size(); ++g)
    t.Names[g] = texts.GroupNames[g];
  return t;
}

void Groups_Store(const TGroupTable& groups, TMapStory& header, TMapStoryTexts& texts) {
  // Stores the highest index, which is what Groups_Load passes back to Empty.
  header.GroupCount = static_cast<uint8_t>(groups.G);
  texts.GroupTable.clear();
  texts.GroupNames.clear();
  // A single group is stored as none: the next opening shows the defaults.
  if (groups.G == 0) return;
  for (int32_t r = 0; r < groups.Side(); ++r)
    texts.GroupTable.emplace_back(groups.R.begin() + static_cast<ptrdiff_t>(r) * groups.Side(),
                                  groups.R.begin() + static_cast<ptrdiff_t>(r + 1) * groups.Side());
  texts.GroupNames = groups.Names;
}

bool Groups_Step(TGroupTable& groups, int32_t r, int32_t c, int32_t tag) {
  if (!groups.Valid(r) || !groups.Valid(c)) return false;
  // One tag unit is ten percent and the result stops at the ends: 95 with tag 1 gives 100. The
  // opposite cell (c, r) is left as it is.
  groups.At(r, c) = std::clamp(groups.At(r, c) + 10 * tag, -100, 100);
  return true;
}

// The new group goes directly after s. With s = 1, groups 0 and 1 keep their places, the new one
// is 2 and the old 2 becomes 3. Its attitudes to and from the others start at 0; only its own
// diagonal cell gets a value.
bool Groups_Add(TGroupTable& groups, int32_t s, const std::string& name) {
  if (!groups.Valid(s) || groups.G >= Groups_MaxG) return false;
  TGroupTable t = Empty(groups.G + 1);
  // Old group g is new group g, or g + 1 past the inserted one.
  auto moved = [s](int32_t g) { return g <= s ? g : g + 1; };
  for (int32_t r = 0; r < groups.Side(); ++r) {
    for (int32_t c = 0; c < groups.Side(); ++c) t.At(moved(r), moved(c)) = groups.At(r, c);
    t.Names[moved(r)] = groups.Names[r];
  }
  t.At(s + 1, s + 1) = Groups_OwnRelation;
  t.Names[s + 1] = name;
  groups = std::move(t);
  return true;
}

// The last remaining group cannot be deleted, so the table never becomes empty.
bool Groups_Delete(TGroupTable& groups, int32_t s) {
  if (!groups.Valid(s) || groups.G == 0) return false;
  TGroupTable t = Empty(groups.G - 1);
  // Both loops skip s itself, so two old groups never land on the same index.
  auto kept = [s](int32_t g) { return g < s ? g : g - 1; };
  for (int32_t r = 0; r < groups.Side(); ++r) {
    if (r == s) continue;
    for (int32_t c = 0; c < groups.Side(); ++c)
      if (c != s) t.At(kept(r), kept(c)) = groups.At(r, c);
    t.Names[kept(r)] = groups.Names[r];
  }
  groups = std::move(t);
  return true;
}

// Negative values raise the first channel and positive ones the second, while the third fades out
// as the value moves away from 0. 0 gives (128, 128, 208), 10 gives (128, 138, 168) and -60 gives
// (188, 128, 128). At 20 the third channel's formula reaches 128, so there is no jump.
int32_t Group_Colour(int32_t v) {
  const int32_t a = std::abs(v);
  const auto channel = [](int32_t c) { return static_cast<uint16_t>(std::clamp(c, 0, 255)); };
  return Color_Make(channel(128 + std::max(0, -v)), channel(128 + std::max(0, v)),
                    channel(a <= 20 ? 128 + 4 * (20 - a) : 128));
}

std::string Group_ValueText(int32_t v) {
  // to_string already writes the minus, so only the plus is added: 0 reads " +0%".
  return " " + std::string(v >= 0 ? "+" : "") + std::to_string(v) + "%";
}
