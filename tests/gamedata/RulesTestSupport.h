/*
 * Lets the rules loaders run without a renderer and makes their requests and error lines available
 * to the tests. TScopedGraphics installs the recorder for as long as it lives, the loaders call it
 * through the TRulesGraphics interface, and the test then reads the recorded lists. TErrorLines
 * works on the engine's global error text, so it has to be created before the loading it is meant
 * to observe.
 */
#pragma once
// Fixtures of the rules loader tests: a renderer stand-in that records what the loaders ask of
// it, and the error lines written since the test began.
#include <string>
#include <vector>

#include "engine/Tv6_System/ErrorText.h"
#include "gamedata/Global/RulesGraphics.h"
#include "tests/gamedata/GameDataTestSupport.h"

// Sprite and mesh handles are positions in the recorded lists, starting at 0, so a handle stored
// by a loader leads straight back to its record.
class TRecordingGraphics : public TRulesGraphics {
 public:
  struct TSprite {
    std::string Path;  // the picture, or "clone of N"
    int32_t Width = 0;
    int32_t Height = 0;
    uint32_t State = 0;
  };

  void Texture_SetDefaults(int32_t mipLevels, int32_t filter) override {
    // Both arguments go into one number: 3 levels with filter 2 are recorded as 32.
    Defaults.push_back(mipLevels * 10 + filter);
  }
  int32_t Sprite_Load(const std::string& path) override {
    Sprites.push_back({path});
    return static_cast<int32_t>(Sprites.size()) - 1;
  }
  int32_t Sprite_Clone(int32_t sprite) override {
    // The clone gets a record of its own with size and state at zero; those of its source are not
    // copied.
    Sprites.push_back({"clone of " + std::to_string(sprite)});
    return static_cast<int32_t>(Sprites.size()) - 1;
  }
  void Sprite_SetSize(int32_t sprite, int32_t width, int32_t height) override {
    // The checked access throws on an unknown handle, so a wrong one fails the test instead of
    // writing outside the list.
    Sprites.at(static_cast<size_t>(sprite)).Width = width;
    Sprites.at(static_cast<size_t>(sprite)).Height = height;
  }
  void Sprite_SetState(int32_t sprite, uint32_t field, uint32_t value) override {
    // Each call replaces the previous state, so the record shows the last one.
    Sprites.at(static_cast<size_t>(sprite)).State = field | value;
  }
  void Sprite_MoveTo(int32_t, int32_t, int32_t) override {}
  int32_t Mesh_Create(const std::string& name, int32_t) override {
    Meshes.push_back(name);
    return static_cast<int32_t>(Meshes.size()) - 1;
  }
  TStringArray Mesh_FindNames(const std::string& path) override {
    // A path containing "\Empty" plays a model without meshes; other paths report the same two
    // names.
    return path.find("\\Empty") != std::string::npos ? TStringArray{} : TStringArray{"Blade", "Hilt"};
  }
  TStringArray Mesh_FindTextures(const std::string&, const std::string&) override { return ModelTextures; }
  bool Mesh_Load(int32_t slot, const std::string&, const std::string& mesh, int32_t) override {
    LoadedMeshes.push_back(std::to_string(slot) + ":" + mesh);
    return true;
  }
  void Mesh_SetTexture(int32_t, int32_t, const std::string& path) override { MeshTextures.push_back(path); }
  // The numbers start at 101, which sets them apart from the sprite and mesh handles that start at
  // 0.
  int32_t Texture_Load(const std::string&) override { return ++textureCount_; }

  std::vector<int32_t> Defaults;
  std::vector<TSprite> Sprites;
  std::vector<std::string> Meshes;
  std::vector<std::string> LoadedMeshes;
  std::vector<std::string> MeshTextures;
  TStringArray ModelTextures{"Textures\\Steel.dds"};

 private:
  int32_t textureCount_ = 100;
};

// Installs a recording renderer for one test.
class TScopedGraphics {
 public:
  TScopedGraphics() { RulesGraphics_Set(&Graphics); }
  // The destructor's body runs before its members are destroyed, so the loaders lose the pointer
  // while the recorder still exists.
  ~TScopedGraphics() { RulesGraphics_Set(nullptr); }
  TRecordingGraphics Graphics;
};

// The error lines appended since construction.
class TErrorLines {
 public:
  // The error text is shared, so creating or destroying a second instance also wipes the lines
  // that the first one would report.
  TErrorLines() { Engine_ClearErrorText(); }
  ~TErrorLines() { Engine_ClearErrorText(); }
  // Splits at line feeds and drops empty lines: "\r\nA\r\nB" gives two lines, the first still
  // ending in its carriage return.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    const std::string text = Engine_ErrorText();
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      // The last line may lack a line feed. It then ends with the text, and the next start lies
      // past the end, which stops the loop.
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      while (!line.empty() && (line.front() == '\r' || line.front() == '\n')) line.erase(0, 1);
      if (!line.empty()) lines.push_back(line);
      start = end + 1;
    }
    return lines;
  }
  size_t Count() const { return Lines().size(); }
  std::string Text() const { return Engine_ErrorText(); }
};
