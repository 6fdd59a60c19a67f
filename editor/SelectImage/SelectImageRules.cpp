/*
 * Divides a sheet into whole square cells and converts a point to a row-major cell number.
 */
#include "editor/SelectImage/SelectImageRules.h"

int32_t SelectImg_CellSize(int32_t mode) { return mode == 1 ? 66 : 32; }

int32_t SelectImg_Columns(int32_t sheetWidth, int32_t mode) {
  return sheetWidth > 0 ? sheetWidth / SelectImg_CellSize(mode) : 0;
}

int32_t SelectImg_IndexAt(int32_t x, int32_t y, int32_t sheetWidth, int32_t sheetHeight, int32_t mode) {
  const int32_t cell = SelectImg_CellSize(mode), columns = SelectImg_Columns(sheetWidth, mode);
  const int32_t rows = sheetHeight > 0 ? sheetHeight / cell : 0;
  // A 100-pixel-wide sheet has 3 columns of 32, so x from 96 to 99 yields -1.
  if (x < 0 || y < 0 || x / cell >= columns || y / cell >= rows) return -1;
  return y / cell * columns + x / cell;
}
