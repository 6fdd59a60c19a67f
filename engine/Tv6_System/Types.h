#pragma once
// The engine's dynamic array and text types, passed between every unit.
#include <cstdint>
#include <string>
#include <vector>

using TIntArray = std::vector<int32_t>;
using TInt64Array = std::vector<int64_t>;
using TSingleArray = std::vector<float>;
using TWordArray = std::vector<uint16_t>;
using TByteArray = std::vector<uint8_t>;
using TBooleanArray = std::vector<bool>;
// Narrow texts are bytes in the current code page; wide texts are UTF-16.
using TStringArray = std::vector<std::string>;
using TWideStringArray = std::vector<std::u16string>;
using TPtrArray = std::vector<void*>;
using T2DArray = std::vector<std::vector<int32_t>>;
