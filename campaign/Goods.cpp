/*
 * Hands out goods choices one at a time in the order a selection sort would leave them, by
 * tracking the smallest remaining key in a tree.
 */
#include "campaign/Goods.h"

#include <cstddef>
#include <limits>
#include <utility>

using std::size_t;

// Items A, B, C with keys 5, 5, 3 come out as C, B, A: swapping C to the front sends A behind its
// equal B.
void Goods_SelectionSort(std::vector<TGoodsChoice>& choices) {
  const size_t n = choices.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    size_t smallest = i;
    for (size_t j = i + 1; j < n; ++j)
      if (choices[j].Key < choices[smallest].Key) smallest = j;
    std::swap(choices[i], choices[smallest]);
  }
}

namespace {

constexpr int64_t TakenKey = std::numeric_limits<int64_t>::max();

}  // namespace

TGoodsSelectionOrder::TGoodsSelectionOrder(std::vector<TGoodsChoice> choices) : choices_(std::move(choices)) {
  const int32_t n = int32_t(choices_.size());
  while (leaves_ < n) leaves_ *= 2;
  tree_.assign(size_t(2 * leaves_), TNode{TakenKey, 0});
  for (int32_t i = 0; i < n; ++i) tree_[size_t(leaves_ + i)] = TNode{choices_[size_t(i)].Key, i};
  // The left child wins ties: its range lies before the right one's.
  for (int32_t node = leaves_ - 1; node >= 1; --node) {
    const TNode& left = tree_[size_t(2 * node)];
    const TNode& right = tree_[size_t(2 * node + 1)];
    tree_[size_t(node)] = right.Key < left.Key ? right : left;
  }
}

void TGoodsSelectionOrder::Update(int32_t position, int64_t key) {
  size_t node = size_t(leaves_ + position);
  tree_[node] = TNode{key, position};
  for (node /= 2; node >= 1; node /= 2) {
    const TNode& left = tree_[2 * node];
    const TNode& right = tree_[2 * node + 1];
    tree_[node] = right.Key < left.Key ? right : left;
  }
}

bool TGoodsSelectionOrder::Next(TGoodsChoice& choice) {
  if (next_ >= int32_t(choices_.size())) return false;
  // The untaken positions are exactly next_..n-1, so the root holds the first smallest of the rest.
  const int32_t smallest = tree_[1].Position;
  std::swap(choices_[size_t(next_)], choices_[size_t(smallest)]);
  choice = choices_[size_t(next_)];
  Update(next_, TakenKey);
  // The choice displaced by the swap now stands at smallest and needs its key there; when nothing
  // moved, this would undo the taken mark just set.
  if (smallest != next_) Update(smallest, choices_[size_t(smallest)].Key);
  ++next_;
  return true;
}
