#pragma once
// The journal's quest list: rows of paper scrolls, a quest's lines hanging under it. The rows'
// order, shapes, marks and geometry are window-free; the window gives each row its text and title
// heights and draws the widgets where the layout puts them.
#include <cstddef>
#include <cstdint>
#include <vector>

struct TEventStructure;

constexpr int32_t QuestList_TextGap = 25;  // title to text, and the list's margins when scrolling
constexpr int32_t QuestList_RowGap = 35;
constexpr int32_t QuestList_HiddenY = -700;
constexpr int32_t QuestList_BottomRoll = 56;
constexpr uint8_t QuestShape_Single = 0, QuestShape_Head = 1, QuestShape_Middle = 2, QuestShape_Last = 3;
constexpr uint8_t QuestRowKind_Quest = 1, QuestRowKind_Other = 2;

struct QuestRow {
  bool Visible = false;
  int32_t Top = 0;
  int32_t Height = 0;
  uint8_t Shape = QuestShape_Single;
  float WrittenAt = 0.0f;  // game minute of the entry's last run
  uint8_t Mark = 0;        // bit 0 done, bit 1 failed, at most one
  uint8_t RowKind = QuestRowKind_Other;
  // Measured by the window from the row's fonts; 0 headless.
  int32_t TextHeight = 0;
  int32_t TitleHeight = 0;
  bool ExpandChecked = false;
  bool TrackVisible = false;
  bool Open = false;  // drawn with its paper at the last layout
  int32_t PaperHeight = 0;
};

struct TQuestList {
  // The list area "s_List".
  int32_t AreaX = 0, AreaY = 0, AreaWidth = 0, AreaHeight = 0;
  int32_t RowX = 0;
  std::vector<int32_t> Events{0};
  std::vector<int32_t> RowOfEvent;  // by event number, 0 none
  std::vector<QuestRow> Rows{QuestRow{}};
  int32_t Count = 0;
  int32_t LastVisibleRow = 0;
  int32_t RowCounters[2] = {0, 0};
  float ScrollPosition = 0.0f;
  std::vector<TEventStructure>* Entries = nullptr;

  void Init(std::vector<TEventStructure>& entries);
  // The new row's index, 0 when the event has a row already.
  int32_t AddRow(int32_t event);
  void Clear();
  // row -1: every row.
  void LayoutRow(int32_t row);
  void SizePaper(int32_t row);
  void SizeAllPapers();
  void SetShapes();
  bool ChildExpanded(int32_t row) const;
  // Tops and heights of every row, the last visible row; the window draws what it marks open.
  void Layout();
  // The paper's width: the rows' width less its margin.
  int32_t PaperWidth() const { return AreaWidth - 7 - 13; }

  TEventStructure& EntryOf(int32_t row) const;
  int32_t ParentOf(int32_t row) const;
  int32_t ExpandedHeight(int32_t row) const {
    return Rows[size_t(row)].TextHeight + Rows[size_t(row)].TitleHeight + QuestList_RowGap;
  }

 private:
  void PlaceRow(int32_t row, int32_t last);
  // A quest's lines follow their quest's row: the first row after the group.
  int32_t GroupEnd(int32_t row) const;
};
