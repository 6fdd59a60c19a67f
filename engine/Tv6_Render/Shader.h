#pragma once
// T3D_Shader: a vertex or pixel shader read from a file. The files are named in pairs after the
// shader's role ("Sprite_VS.bin", "Sprite_PS.bin"); the program reads the GLSL text shipped
// under the same base name ("Sprite_VS.glsl") and keeps it to make the shader again after a reset.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Tv6_Render/Resource.h"

class TVideoShader;

enum : uint8_t { SHADER_PIXEL = 0, SHADER_VERTEX = 1 };

class T3D_Shader : public T3D_UniversalResource {
 public:
  uint8_t Kind = SHADER_PIXEL;
  std::vector<uint8_t> Bytecode;
  TVideoShader* VertexShader = nullptr;
  TVideoShader* PixelShader = nullptr;

  T3D_Shader(T3D_Render* owner, uint8_t kind, bool keepData);
  // Reads the whole file; a missing file writes the error line and halts.
  void Load(const std::string& path);
  void Update(bool recreate);
  void Release(bool freeBytecode);
};

// The file a shader name is read from: the ".glsl" file of the same base name when there is one.
std::string Shader_SourcePath(const std::string& path);
// The same with the file test given (readers that run without files replace it).
std::string Shader_SourcePath(const std::string& path, bool (*exists)(std::string_view));
// Whether a shader of that name can be loaded: its file, or the GLSL text under its base name.
bool Shader_FileExists(const std::string& path, bool (*exists)(std::string_view));
// Replaces each line `#include "name"` of a GLSL source by the file of that plain name beside the
// source (one level); false, with an error line, when a named file cannot be read.
bool Shader_ExpandIncludes(const std::string& sourcePath, std::vector<uint8_t>& text);
