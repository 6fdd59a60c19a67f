#pragma once
// Screenshots: a rectangle of a texture written as an uncompressed 24-bit TGA file.
#include <cstdint>
#include <string>

class T3D_Render;

// Writes the rectangle [left, right) x [top, bottom) of the texture (an off-screen texture, or a
// render target read through an off-screen copy; 32-bit formats) as a TGA: the 18-byte header
// (type 2, 24 bits a pixel, origin top left) and the B, G, R bytes, top row first. The file is
// written whole through a temporary file. False, with an error line naming the file, when the
// texture cannot be read, the rectangle is not inside it, or the file cannot be written.
bool RenderTarget_SaveTGA(T3D_Render& render, int32_t slot, const std::string& fileName, int32_t left,
                          int32_t top, int32_t right, int32_t bottom);
bool RenderTarget_SaveTGA(int32_t slot, const std::string& fileName, int32_t left, int32_t top, int32_t right,
                          int32_t bottom);
