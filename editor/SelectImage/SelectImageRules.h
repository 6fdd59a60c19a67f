#pragma once
// The image sheet picker's arithmetic without a window: sheets of equal square cells numbered row
// by row from 0.
#include <cstdint>

// Sheet mode 0: the medium item icons (32-pixel cells); 1: the coats of arms (66).
int32_t SelectImg_CellSize(int32_t mode);
int32_t SelectImg_Columns(int32_t sheetWidth, int32_t mode);
// The cell under a point of the sheet, or -1 where no whole cell lies (past the last column or
// row, or outside the picture), so a point off the cells never names a cell of the next row.
int32_t SelectImg_IndexAt(int32_t x, int32_t y, int32_t sheetWidth, int32_t sheetHeight, int32_t mode);
