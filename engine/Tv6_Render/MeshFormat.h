#pragma once
// The ".D3D" model file: a chain of mesh records from offset 0, little-endian.
//
//   int32 next            bytes from this record's start to the next one; 0 in the last
//   text  name            int32 n, then n bytes (n <= 0: empty)
//   int32 textures        then per texture: text file name, uint8 clamp, int32 stage
//   int32 mask, value     render-state pair
//   int32 vertices, indices, primitives, vertex size, vertex format (1..10)
//   uint16 x indices
//   vertex size x vertices bytes, packed by the format
//   int32 sub-meshes      then 105 bytes each
//   skin (format 5 only): int32 root, 16 floats bind shape, int32 bones, per bone: text joint,
//     text node, int32 parent, 16 floats inverse bind, int32 tracks, per track: int32 keys,
//     keys floats, int32 matrices, 16 floats each, 16 floats default; int32 animations, per
//     animation: text name, int32 duration.
//
// Model files come from mods and the Workshop: every count is checked against the bytes present
// before anything is allocated, every index against the vertex count and every range against
// the index list; a refused record loads nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Tv6_Render/Meshes.h"

struct T3D_MeshFileTexture {
  std::string File;
  uint8_t Clamp = 0;
  int32_t Stage = 0;
};

// One record as stored.
struct T3D_MeshRecord {
  std::string Name;
  std::vector<T3D_MeshFileTexture> Textures;
  T3D_RenderStates States{};
  int32_t VertexCount = 0, IndexCount = 0, PrimitiveCount = 0, VertexSize = 0, VertexFormat = 0;
  TWordArray Indices;
  std::vector<uint8_t> Vertices;
  std::vector<T3D_SubMesh> SubMeshes;
  T3D_Skin Skin;
};

enum : int32_t { MESHFILE_FOUND = 0, MESHFILE_ABSENT = 1, MESHFILE_REFUSED = 2 };

// Walks the chain to the first record named Name (exact) and reads it. MESHFILE_REFUSED leaves
// the reason ("TRUNCATED RECORD" and the like) in Reason.
int32_t MeshFile_Read(const uint8_t* Data, size_t Size, const std::string& Name, T3D_MeshRecord& Out,
                      std::string& Reason);
// The names of all records in chain order. MESHFILE_REFUSED for a broken chain.
int32_t MeshFile_Names(const uint8_t* Data, size_t Size, TStringArray& Names, std::string& Reason);
// Appends one record with "next" 0; returns the offset of its start in Out.
size_t MeshFile_WriteRecord(const T3D_MeshRecord& Record, std::vector<uint8_t>& Out);
