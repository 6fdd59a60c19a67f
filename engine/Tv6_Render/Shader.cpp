/*
 * Reads shader text from a file, has the device make a vertex or pixel shader from it, and
 * releases that again. Load fills Bytecode, preferring a .glsl file beside the named one and
 * expanding its includes; Update creates the device object from that buffer, or queues the work
 * when the renderer defers it. State ties creation and release together, along with the renderer's
 * count of live shaders. Load has to come before Update, and again after a release that frees the
 * buffer.
 */
#include "engine/Tv6_Render/Shader.h"

#include <algorithm>

#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_System/ErrorText.h"
#include "platform/System/FileSystem.h"

T3D_Shader::T3D_Shader(T3D_Render* owner, uint8_t kind, bool keepData)
    : T3D_UniversalResource(owner, keepData), Kind(kind) {}

std::string Shader_SourcePath(const std::string& path, bool (*exists)(std::string_view)) {
  size_t dot = path.rfind('.');
  size_t slash = path.find_last_of("\\/");
  // A dot before the last separator belongs to a folder, so "a.b/sky" becomes "a.b/sky.glsl",
  // while "fx/sky.bin" becomes "fx/sky.glsl".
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

// Copies the text line by line, putting a file's content in place of each directive that starts a
// line. Included text is not searched for further directives. On failure the caller's text is left
// as it was.
bool Shader_ExpandIncludes(const std::string& sourcePath, std::vector<uint8_t>& text) {
  constexpr std::string_view directive = "#include \"";
  const size_t slash = sourcePath.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? std::string() : sourcePath.substr(0, slash + 1);
  std::vector<uint8_t> out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    size_t end = at;
    while (end < text.size() && text[end] != '\n') ++end;
    const std::string_view line(reinterpret_cast<const char*>(text.data()) + at, end - at);
    const size_t close = line.find('"', directive.size());
    if (line.substr(0, directive.size()) == directive && close != std::string_view::npos) {
      // Only a plain name beside the shader: a shader file never reaches outside its folder.
      const std::string name(line.substr(directive.size(), close - directive.size()));
      std::vector<uint8_t> included;
      if (name.empty() || name.find_first_of("\\/") != std::string::npos || name == ".." ||
          !Platform_ReadFile(folder + name, included)) {
        Engine_AppendError("T3D_Shader.Load", folder + name, "FILE NOT FOUND");
        return false;
      }
      out.insert(out.end(), included.begin(), included.end());
      // Stands in for the directive's own line end, so an included file without a final newline
      // cannot run into the next line.
      out.push_back('\n');
    } else {
      // The last line may lack a newline, and the min keeps the copy from running past the end.
      out.insert(out.end(), text.begin() + ptrdiff_t(at), text.begin() + ptrdiff_t(std::min(end + 1, text.size())));
    }
    at = end + 1;
  }
  text = std::move(out);
  return true;
}

void T3D_Shader::Load(const std::string& path) {
  SetFile(path);
  const std::string source = Shader_SourcePath(path);
  if (!Platform_ReadFile(source, Bytecode)) {
    Engine_AppendError("T3D_Shader.Load", path, "FILE NOT FOUND");
    D3D_HaltProc();
    return;
  }
  // GLSL sources share their common parts through "#include", one level deep.
  if (source != path && !Shader_ExpandIncludes(source, Bytecode)) {
    D3D_HaltProc();
    return;
  }
  // Replaces the size stored by SetFile with that of the expanded text, which is the size Update
  // passes on when it queues the shader.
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
  // Release(false) above keeps the bytecode, so a recreated shader needs no second read from disk.
  if (Bytecode.empty()) return;
  TVideoDevice* d = owner->Device;
  bool reported = false;
  // A failed creation is reported through D3D_Error and tried again; only a result that D3D_Check
  // accepts leaves the loop.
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
  // Only a made shader was counted, so releasing twice does not lower LiveShaders twice.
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
