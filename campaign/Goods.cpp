#include "campaign/Goods.h"

#include <cstddef>
#include <utility>

using std::size_t;

void Goods_SelectionSort(std::vector<TGoodsChoice>& choices) {
  const size_t n = choices.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    size_t smallest = i;
    for (size_t j = i + 1; j < n; ++j)
      if (choices[j].Key < choices[smallest].Key) smallest = j;
    std::swap(choices[i], choices[smallest]);
  }
}

TGoodsSelectionOrder::TGoodsSelectionOrder(std::vector<TGoodsChoice> choices) : choices_(std::move(choices)) {
  const int32_t n = int32_t(choices_.size());
  while (leaves_ < n) leaves_ *= 2;
  tree_.assign(size_t(2 * leaves_), -1);
  taken_.assign(choices_.size(), false);
  for (int32_t i = 0; i < n; ++i) tree_[size_t(leaves_ + i)] = i;
  for (int32_t node = leaves_ - 1; node >= 1; --node)
    tree_[size_t(node)] = LeftmostMin(tree_[size_t(2 * node)], tree_[size_t(2 * node + 1)]);
}

// Of two positions (-1 none), the one with the smaller key; the left one on equal keys, since
// its range lies before the right one's.
int32_t TGoodsSelectionOrder::LeftmostMin(int32_t a, int32_t b) const {
  if (a < 0 || taken_[size_t(a)]) return (b < 0 || taken_[size_t(b)]) ? -1 : b;
  if (b < 0 || taken_[size_t(b)]) return a;
  return choices_[size_t(b)].Key < choices_[size_t(a)].Key ? b : a;
}

void TGoodsSelectionOrder::Update(int32_t position) {
  int32_t node = (leaves_ + position) / 2;
  tree_[size_t(leaves_ + position)] = position;
  for (; node >= 1; node /= 2)
    tree_[size_t(node)] = LeftmostMin(tree_[size_t(2 * node)], tree_[size_t(2 * node + 1)]);
}

bool TGoodsSelectionOrder::Next(TGoodsChoice& choice) {
  if (next_ >= int32_t(choices_.size())) return false;
  // The untaken positions are exactly next_..n-1, so the root holds the first smallest of the rest.
  const int32_t smallest = tree_[1];
  std::swap(choices_[size_t(next_)], choices_[size_t(smallest)]);
  choice = choices_[size_t(next_)];
  taken_[size_t(next_)] = true;
  Update(next_);
  if (smallest != next_) Update(smallest);
  ++next_;
  return true;
}
