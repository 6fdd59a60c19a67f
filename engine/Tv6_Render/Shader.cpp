#include "engine/Tv6_Render/Shader.h"

#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_System/ErrorText.h"
#include "platform/System/FileSystem.h"

T3D_Shader::T3D_Shader(T3D_Render* owner, uint8_t kind, bool keepData)
    : T3D_UniversalResource(owner, keepData), Kind(kind) {}

std::string Shader_SourcePath(const std::string& path, bool (*exists)(std::string_view)) {
  size_t dot = path.rfind('.');
  size_t slash = path.find_last_of("\\/");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = path.size();
  std::string glsl = path.substr(0, dot) + ".glsl";
  return exists(glsl) ? glsl : path;
}

std::string Shader_SourcePath(const std::string& path) {
  return Shader_SourcePath(path, Platform_FileExists);
}

bool Shader_FileExists(const std::string& path, bool (*exists)(std::string_view)) {
  return !path.empty() && exists(Shader_SourcePath(path, exists));
}

void T3D_Shader::Load(const std::string& path) {
  SetFile(path);
  if (!Platform_ReadFile(Shader_SourcePath(path), Bytecode)) {
    Engine_AppendError("T3D_Shader.Load", path, "FILE NOT FOUND");
    D3D_HaltProc();
    return;
  }
  FileSize = int32_t(Bytecode.size());
}

void T3D_Shader::Update(bool recreate) {
  T3D_Render* owner = Owner;
  if (owner && owner->Deferred_Required()) {
    owner->Deferred_Queue(DEFERRED_SHADER, FileSize, this);
    return;
  }
  if (!owner || !owner->Device) return;
  if (State == RESOURCE_MADE && recreate) Release(false);
  if (Bytecode.empty()) return;
  TVideoDevice* d = owner->Device;
  bool reported = false;
  for (;;) {
    TVideoResult r = Kind == SHADER_VERTEX
                         ? d->CreateVertexShader(Bytecode.data(), Bytecode.size(), &VertexShader)
                         : d->CreatePixelShader(Bytecode.data(), Bytecode.size(), &PixelShader);
    if (D3D_Check(r)) break;
    // The compiler's own words name the line at fault; once is enough.
    if (!reported && !d->ShaderLog().empty()) Engine_AppendError("T3D_Shader.Update", Name, d->ShaderLog());
    reported = true;
    D3D_Error(Kind == SHADER_VERTEX ? OP_CREATEVERTEXSHADER : OP_CREATEPIXELSHADER);
  }
  owner->LiveShaders += 1;
  State = RESOURCE_MADE;
}

void T3D_Shader::Release(bool freeBytecode) {
  if (State == RESOURCE_MADE) {
    TVideoDevice* d = Owner ? Owner->Device : nullptr;
    if (d) {
      d->Release(VertexShader);
      d->Release(PixelShader);
    }
    VertexShader = PixelShader = nullptr;
    if (Owner) {
      Owner->LiveShaders -= 1;
      // The renderer's notion of the bound shaders must not outlive them.
      if (Owner->CurrentVertexShader == Slot) Owner->CurrentVertexShader = -1;
      if (Owner->CurrentPixelShader == Slot) Owner->CurrentPixelShader = -1;
    }
  }
  if (freeBytecode) Bytecode.clear();
  State = RESOURCE_RELEASED;
}
