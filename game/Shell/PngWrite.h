#pragma once
// PNG pictures of 8-bit RGB rows, top row first (the scripted runs' frame pictures).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The whole file's bytes: signature, IHDR (8-bit RGB), one zlib IDAT, IEND. Empty when the
// size is not positive or rgb holds fewer than width * height * 3 bytes.
std::string Png_Encode(int32_t width, int32_t height, const std::vector<uint8_t>& rgb);
// Writes it through a temporary file; false when there is nothing to write or the file fails.
bool Png_Write(std::string_view enginePath, int32_t width, int32_t height, const std::vector<uint8_t>& rgb);
