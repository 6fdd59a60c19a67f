#pragma once
// The COLLADA subset the engine reads: one named geometry (positions, normals, one set of texture
// coordinates) with its skin controller and joint hierarchy, matrix animations of the joints, the
// geometry names of a file and the image file of a geometry's material.
//
// Model files come from mods and the Workshop: indices are checked against their arrays, bone
// counts against the 128 a skin can hold, and a refused file loads nothing (with an error line).
#include <cstdint>
#include <string>

#include "engine/Tv6_Render/Meshes.h"

class TXML;

// Reads the file; a missing file writes the error line and halts (through D3D_HaltProc).
// False with an error line when the file is refused; vertices and indices are then empty.
bool Load_Geometry_XML(const std::string& Path, const std::string& Name, int32_t VertexFormat,
                       uint8_t TangentMode, T3D_Skin* Skin, T3D_VertexArray& Vertices, TIntArray& Indices);
bool Load_Animation_XML(const std::string& Path, const std::string& AnimationName, T3D_Skin& Skin);
void Find_Names_XML(const std::string& Path, TStringArray& Names);
std::string Find_Texture_XML(const std::string& Path, const std::string& Name);

// The same over a tree already read; Reason names what was refused.
bool Collada_ReadGeometry(const TXML& Root, const std::string& Name, int32_t VertexFormat,
                          uint8_t TangentMode, T3D_Skin* Skin, T3D_VertexArray& Vertices, TIntArray& Indices,
                          std::string& Reason);
bool Collada_ReadAnimation(const TXML& Root, const std::string& AnimationName, T3D_Skin& Skin,
                           std::string& Reason);
void Collada_FindNames(const TXML& Root, TStringArray& Names);
std::string Collada_FindTexture(const TXML& Root, const std::string& Name);
