#pragma once
// The goods roll's order: its choices sorted by key, smallest first, by a selection sort that
// swaps the first smallest of the rest into each position. That sort is not stable, and the roll
// keeps its tie order, so the order is reproduced exactly, but one position at a time in
// O(log n) from a tree of leftmost minima instead of O(n) per position.
#include <cstddef>
#include <cstdint>
#include <vector>

struct TGoodsChoice {
  int32_t Item = 0;
  int64_t Key = 0;
  bool operator==(const TGoodsChoice&) const = default;
};

class TGoodsSelectionOrder {
 public:
  explicit TGoodsSelectionOrder(std::vector<TGoodsChoice> choices);
  // The choice the selection sort puts at the next position; false when all are taken.
  bool Next(TGoodsChoice& choice);

 private:
  // A node's first smallest key of its range and where it stands; taken and padding positions
  // hold the largest key, so they lose to every choice.
  struct TNode {
    int64_t Key;
    int32_t Position;
  };
  void Update(int32_t position, int64_t key);

  std::vector<TGoodsChoice> choices_;
  std::vector<TNode> tree_;
  int32_t leaves_ = 1;
  int32_t next_ = 0;
};

// The plain selection sort, as the order above must come out.
void Goods_SelectionSort(std::vector<TGoodsChoice>& choices);
