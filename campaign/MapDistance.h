#pragma once
// The two small geometry rules of the campaign map: a position's packed map point and the
// integer octile distance between two packed points.
#include <cstdint>

struct TMapState;
struct TMapVertex;

// (2 max(dx, dy) + min(dx, dy)) div 2 of two packed map points.
int32_t Map_Distance(uint32_t p, uint32_t q);
// Round(x) in the low 16 bits, Round(z) in the high 16 bits.
uint32_t Vec3_ToMapPoint(const float (&position)[3]);
// The vertex of a packed map point; null outside the vertex grid.
const TMapVertex* Map_VertexAt(const TMapState& map, uint32_t point);
