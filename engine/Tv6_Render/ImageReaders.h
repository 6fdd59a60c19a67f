#pragma once
// The two picture readers: ".TGA" (uncompressed true-colour, grey and 24-bit colour-mapped) and
// ".DDS" (DXT1, DXT3, DXT5 with their mip levels). Pictures come from mods and Workshop packages,
// so every size in a header is checked against the bytes present and the device's size limit
// before anything is allocated. Parsing runs without a device.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Tv6_System/PixelBuffer.h"

// Largest width or height a picture may have (the device's limit once a device exists).
extern int32_t Image_MaxDimension;

// Reads a TGA file into one pixel buffer (top row first) and its format. A missing file writes
// "Load_TGA(file) -> FILE NOT FOUND!"; a damaged one its own reason; both give false.
bool Load_TGA(const std::string& FileName, int32_t& Format, TPixelBuffer*& Level0);
// Reads a DDS file into its levels of 4x4 block rows, with the picture's size. False (and no
// levels) when the file is missing or damaged, with an error line.
bool Load_DDS(const std::string& FileName, int32_t& Format, std::vector<TPixelBuffer*>& Levels,
              int32_t& Width, int32_t& Height);

// The same from bytes in memory. False with Reason set (empty when the picture is merely of a kind
// the reader does not take, which is not reported).
bool TGA_Parse(const uint8_t* Data, size_t Size, int32_t& Format, TPixelBuffer*& Level0, std::string& Reason);
bool DDS_Parse(const uint8_t* Data, size_t Size, int32_t& Format, std::vector<TPixelBuffer*>& Levels,
               int32_t& Width, int32_t& Height, std::string& Reason);

// The top level of a DDS picture decoded into 32-bit B, G, R, A texels, top row first, without a
// device (the editor's previews). Sides above MaxSide are refused as IMAGE TOO LARGE.
bool DDS_Decode(const uint8_t* Data, size_t Size, int32_t MaxSide, TPixelBuffer*& Picture,
                std::string& Reason);
// A DDS (told by its magic) or a TGA picture as 32-bit B, G, R, A texels, top row first, at most
// MaxSide a side. False with Reason set, and no picture, for anything else.
bool Image_DecodePicture(const uint8_t* Data, size_t Size, int32_t MaxSide, TPixelBuffer*& Picture,
                         std::string& Reason);
// The same from a file; a missing or refused file writes "Image_LoadPicture(file) -> reason!".
bool Image_LoadPicture(const std::string& FileName, int32_t MaxSide, TPixelBuffer*& Picture);

void Image_FreeLevels(std::vector<TPixelBuffer*>& Levels);
