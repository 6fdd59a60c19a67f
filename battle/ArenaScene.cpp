/*
 * Turns a parsed scene script into a TSceneInfo and later answers which of its objects a tag list
 * shows and which pixel shader file they use. The section reader checks texts and numbers and
 * throws on the first fault; Arena_ReadScene catches that, logs the reason and returns false.
 * Section 0 holds the scene settings, and the sections after it describe one object apiece. The
 * script has a single current section that the readers share, so a section must be selected before
 * it is read.
 */
#include "battle/ArenaScene.h"

#include <algorithm>
#include <cmath>

#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/Script.h"
#include "engine/Tv6_System/TextConvert.h"

namespace {

// Limits of what a scene file may hold; anything past them is a broken or hostile file.
constexpr int32_t MaxSceneObjects = 4096;
constexpr size_t MaxTextLength = 260;
constexpr float MaxCoordinate = 100000.0f;
constexpr float MaxEmitterValue = 1.0e7f;
constexpr float MaxCameraDistance = 10000.0f;
constexpr float MaxAngle = 1000.0f;

// The ranges join end to end from the near plane to the far plane set in Arena_SetDefaults. The
// fourth starts and ends at 130, so it covers no depth.
constexpr float CascadeLimits[4][2] = {{0.1f, 15}, {15, 45}, {45, 130}, {130, 130}};

struct TSceneFileError {
  std::string reason;
};

// Reads one section's values, throwing the first fault with its reason.
class TSceneSectionReader {
 public:
  // Values come from whichever section the script has selected; the name given here only labels
  // errors, as in "Scene.Gamma: OUT OF RANGE". The script is held by reference and must outlive
  // the reader.
  TSceneSectionReader(const TScript& script, std::string section)
      : script_(script), section_(std::move(section)) {}

  std::string Text(std::string_view key, int32_t item = 0) const {
    std::string value = script_.ReadString(key, item);
    if (value.size() > MaxTextLength) Fail(key, "TOO LONG");
    // Reading bytes as unsigned char keeps those above 127 from turning negative and being taken
    // for control characters. The wildcards are refused because several of these texts become file
    // names.
    for (unsigned char c : value)
      if (c < 32 || c == '*' || c == '?') Fail(key, "BAD CHARACTER");
    return value;
  }
  bool Bool(std::string_view key) const { return script_.ReadBool(key, 0); }
  // Both ends of the range are allowed. The ranges used below include 0, which several callers
  // then take as not set and replace with a default.
  int32_t Int(std::string_view key, int32_t low, int32_t high, int32_t item = 0) const {
    int32_t value = script_.ReadInteger(key, item, 0);
    if (value < low || value > high) Fail(key, "OUT OF RANGE");
    return value;
  }
  int32_t Color(std::string_view key) const { return Int(key, 0, 0xFFFFFF); }
  float Real(std::string_view key, float limit, int32_t item = 0) const {
    float value = script_.ReadFloat(key, item, 0);
    // NaN compares false with the limit, so the size test alone would let it through; the finite
    // test is needed as well.
    if (!std::isfinite(value) || std::fabs(value) > limit) Fail(key, "OUT OF RANGE");
    return value;
  }

  [[noreturn]] void Fail(std::string_view key, std::string_view reason) const {
    throw TSceneFileError{section_ + "." + std::string(key) + ": " + std::string(reason)};
  }

 private:
  const TScript& script_;
  std::string section_;
};

constexpr int32_t MaxPercent = 100000;
constexpr int32_t MaxMilliseconds = 1 << 30;

// With camera false the camera fields keep what s already held, so s must come in filled with the
// current scene. A fault throws with s partly written, which is why the caller passes a copy.
void ReadSettings(const TSceneSectionReader& r, bool camera, TSceneInfo& s) {
  s.UseShadow = r.Bool("UseShadow");
  s.UseTestMode = r.Bool("UseTestMode");
  s.UseAlfaTestATOC = r.Bool("UseAlfaTestATOC");
  s.FixCamera = r.Bool("FixCamera");
  s.SunPower = r.Int("SunPower", -MaxPercent, MaxPercent);
  s.Gamma = r.Int("Gamma", -MaxPercent, MaxPercent);
  s.Ambient = r.Int("Ambient", -MaxPercent, MaxPercent);
  s.LightRotate = r.Int("LightRotate", -3600, 3600);
  s.LightHeight = r.Int("LightHeight", -3600, 3600);
  s.ShadowBlur = r.Int("ShadowBlur", 0, MaxPercent);
  s.SkyLight = r.Int("SkyLight", -MaxPercent, MaxPercent);
  s.Occlusion = r.Int("Occlusion", -MaxPercent, MaxPercent);
  s.Fog = r.Bool("Fog");
  // A fog distance of 0 would make the fog factor's exponent infinite.
  s.FogDistance = static_cast<float>(r.Int("FogDistance", 0, 1000000));
  // A distance of 0 is accepted while fog is off, so Fog has to be read before this test.
  if (s.Fog && s.FogDistance <= 0) r.Fail("FogDistance", "NOT POSITIVE");
  s.FogStrength = r.Real("FogStrength", 1000);
  s.DepthField = r.Bool("DepthField");
  s.DOFDistance = r.Int("DOFDistance", -MaxPercent, MaxPercent);
  s.DOFWidth = r.Int("DOFWidth", -MaxPercent, MaxPercent);
  s.LightColor = r.Color("LightColor");
  s.ShadowColor = r.Color("ShadowColor");
  s.FogColor = r.Color("FogColor");
  s.BkgColor = r.Color("BkgColor");
  s.Colorize_Color = r.Color("Colorize_Color");
  // A tint of 0 means not set and becomes white, so a scene cannot ask for a black tint. The fog
  // tint and the object tint follow the same rule.
  if (s.Colorize_Color == 0) s.Colorize_Color = 0xFFFFFF;
  s.ColorizeFog_Color = r.Color("ColorizeFog_Color");
  if (s.ColorizeFog_Color == 0) s.ColorizeFog_Color = 0xFFFFFF;
  s.Colorize_Strength = r.Int("Colorize_Strength", -MaxPercent, MaxPercent);
  s.ColorizeFog_Strength = r.Int("ColorizeFog_Strength", -MaxPercent, MaxPercent);
  // The vectors are derived from the packed colours and must be set again when those change.
  s.FogColorV = Arena_ColorVector(s.FogColor);
  s.LightColorV = Arena_ColorVector(s.LightColor);
  s.ShadowColorV = Arena_ColorVector(s.ShadowColor);
  if (!camera) return;
  s.Angle_X = r.Real("Angle_X", MaxAngle);
  s.Angle_Y = r.Real("Angle_Y", MaxAngle);
  s.Distance = r.Real("Distance", MaxCameraDistance);
  s.Target_pos = {r.Real("Target_pos", MaxCoordinate, 1), r.Real("Target_pos", MaxCoordinate, 2),
                  r.Real("Target_pos", MaxCoordinate, 3)};
}

// The match is exact, including case. "Emitter" is not in the table because ReadObjects handles
// that type before it gets here.
TArenaObjectKind KindOf(std::string_view meshType) {
  static constexpr std::pair<const char*, TArenaObjectKind> kinds[] = {
      {"BillBoard", akBillBoard}, {"Textured", akTextured}, {"NormalMapped", akNormalMapped},
      {"Grass", akGrass},         {"TreeComa", akTreeComa}, {"Water", akWater},
      {"Skinned", akSkinned}};
  for (const auto& [name, kind] : kinds)
    if (meshType == name) return kind;
  return akUnknown;
}

// Returns the position of value in names, and callers cast it straight to an enum, so the order of
// names must match the enum's values. "alpha-blend" gives 2 in the alpha list; an unknown word
// gives 0, the same as the first name.
int32_t ChoiceOf(std::string_view value, std::initializer_list<const char*> names) {
  int32_t index = 0;
  for (const char* name : names) {
    if (value == name) return index;
    ++index;
  }
  return 0;
}

void ReadEmitter(const TSceneSectionReader& r, TObjectInfo& o) {
  TArenaEmitterValues& e = o.Emitter;
  o.Kind = akEmitter;
  o.MeshName = r.Text("MeshName");
  // The table points into o.Emitter, so the values land in the object itself. A new real-valued
  // field needs only a row here to be read and range-checked.
  const std::pair<const char*, float*> reals[] = {
      {"MinTime", &e.MinTime},
      {"MaxTime", &e.MaxTime},
      {"TimeSys", &e.TimeSys},
      {"TimeSpeed", &e.TimeSpeed},
      {"TimeDelay", &e.TimeDelay},
      {"StartSizeX", &e.StartSizeX},
      {"StartSizeY", &e.StartSizeY},
      {"StartSizeZ", &e.StartSizeZ},
      {"Speed", &e.Speed},
      {"SpeedVar", &e.SpeedVar},
      {"SpeedScatter", &e.SpeedScatter},
      {"SpeedDirection", &e.SpeedDirection},
      {"SpeedAngle", &e.SpeedAngle},
      {"SpeedDirectionVar", &e.SpeedDirectionVar},
      {"SpeedDirectionScatter", &e.SpeedDirectionScatter},
      {"Acceleration", &e.Acceleration},
      {"AccelerationVar", &e.AccelerationVar},
      {"AccelerationScatter", &e.AccelerationScatter},
      {"Rotate", &e.Rotate},
      {"RotateVar", &e.RotateVar},
      {"RotateScatter", &e.RotateScatter},
      {"WaveAmplitude", &e.WaveAmplitude},
      {"WaveLength", &e.WaveLength},
      {"WaveVar", &e.WaveVar},
      {"WaveScatter", &e.WaveScatter},
      {"Gravitation", &e.Gravitation},
      {"GravitationVar", &e.GravitationVar},
      {"GravitationScatter", &e.GravitationScatter},
      {"Wind", &e.Wind},
      {"WindVar", &e.WindVar},
      {"WindScatter", &e.WindScatter},
      {"WindDirection", &e.WindDirection},
      {"WindAngle", &e.WindAngle},
  };
  for (const auto& [key, field] : reals) *field = r.Real(key, MaxEmitterValue);
  e.WaveTransverse = r.Bool("WaveTransverse");
  e.WaveLongitudinal = r.Bool("WaveLongitudinal");
  e.WaveInvert = r.Bool("WaveInvert");
  e.WaveRandomPhase = r.Bool("WaveRandomPhase");
}

// Reads a mesh object; false when its mesh file is missing (the object is dropped).
bool ReadMeshObject(const TSceneSectionReader& r, const TScript& script, const std::string& folder,
                    const TArenaFileFolders& folders, TObjectInfo& o, bool& isHexField) {
  o.Kind = KindOf(r.Text("Mesh_Type"));
  o.MeshName = r.Text("MeshName");
  isHexField = LowerStr(o.MeshName) == "hexbattlefield";
  // Only the base name from the file is used, so the texture is looked for in the scene folder as
  // a DDS whatever path the scene gives. A missing texture is replaced by the error picture and
  // does not drop the object, unlike a missing mesh.
  std::string texture = folder + ExtractBaseName(r.Text("Texture")) + ".DDS";
  o.Texture = FileFound(texture) ? texture : folders.ProgramFolder + "Error.tga";
  o.Visible = r.Bool("Visible");
  o.Ambient = r.Int("Ambient", -MaxPercent, MaxPercent);
  o.Occlusion = r.Int("Occlusion", -MaxPercent, MaxPercent);
  o.Gamma = r.Int("Gamma", -MaxPercent, MaxPercent);
  o.Colorization_Color = r.Color("Colorization_Color");
  if (o.Colorization_Color == 0) o.Colorization_Color = 0xFFFFFF;
  o.Colorization_Strength = r.Int("Colorization_Strength", -MaxPercent, MaxPercent);
  o.Specular_SRE = r.Int("Specular_SRE", -MaxPercent, MaxPercent);
  if (o.Specular_SRE == 0) o.Specular_SRE = 100;
  // A negative size would turn the object inside out; the file cannot mean that.
  o.Scale = r.Int("Scale", 0, MaxPercent);
  if (o.Scale == 0) o.Scale = 100;
  o.OffsetIgnoration = r.Bool("OffsetIgnoration");
  o.Shadow = r.Bool("Shadow");
  o.WaterMirrored = r.Bool("WaterMirrored");
  o.Tags = r.Text("Tags");
  o.UseSpecular = r.Bool("UseSpecular");
  o.UseNormal = r.Bool("UseNormal");
  o.Specular = r.Int("Specular", -MaxPercent, MaxPercent);
  o.Normal = r.Int("Normal", -MaxPercent, MaxPercent);
  std::string specularType = r.Text("SpecularType");
  // The spelling "Kook-Torrance" is the word compared with the scene file, so it must stay as it
  // is. An unknown word means no specular type.
  o.SpecularType = specularType == "Phong"           ? stPhong
                   : specularType == "Kook-Torrance" ? stCookTorrance
                                                     : stNone;
  o.Sides = static_cast<TArenaSides>(ChoiceOf(r.Text("Sides"), {"convex", "two sided", "concave"}));
  o.Alpha = static_cast<TArenaAlphaMode>(
      ChoiceOf(r.Text("Alpha"), {"none", "alpha-test", "alpha-blend", "linear-add"}));
  o.Animation = r.Text("Animation");
  o.TransparencyShowFrom = r.Int("TransparencyShowFrom", -MaxMilliseconds, MaxMilliseconds);
  o.TransparencyShowTo = r.Int("TransparencyShowTo", -MaxMilliseconds, MaxMilliseconds);
  o.TransparencyHideFrom = r.Int("TransparencyHideFrom", -MaxMilliseconds, MaxMilliseconds);
  o.TransparencyHideTo = r.Int("TransparencyHideTo", -MaxMilliseconds, MaxMilliseconds);
  o.TextureModification = r.Text("TextureModification");
  o.TextureShowFrom = r.Int("TextureShowFrom", -MaxMilliseconds, MaxMilliseconds);
  o.TextureHideFrom = r.Int("TextureHideFrom", -MaxMilliseconds, MaxMilliseconds);
  o.TextureShowTo = r.Int("TextureShowTo", -MaxMilliseconds, MaxMilliseconds);
  o.TextureHideTo = r.Int("TextureHideTo", -MaxMilliseconds, MaxMilliseconds);
  o.BorderHardPercent = r.Int("BorderHardPercent", -MaxPercent, MaxPercent);
  o.GlowBorder = r.Bool("GlowBorder");
  o.LightSource = r.Bool("LightSource");
  o.LightDropShadow = r.Bool("LightDropShadow");
  o.GlowBorderStrength = r.Int("GlowBorderStrength", -MaxPercent, MaxPercent);
  o.LightSourcePercent = r.Int("LightSourcePercent", -MaxPercent, MaxPercent);
  o.LightSourceColor = r.Color("LightSourceColor");
  o.LightSourceStrength = r.Int("LightSourceStrength", -MaxPercent, MaxPercent);
  o.TextureAnimationGridCol = r.Int("TextureAnimationGridCol", 0, 1024);
  o.TextureAnimationGridRow = r.Int("TextureAnimationGridRow", 0, 1024);
  o.TextureAnimationFrequency = r.Int("TextureAnimationFrequency", 0, 1000);
  // Each attachment key holds two items, the name first and the UID second. The UID is read past
  // the range check, so its full integer range is accepted.
  for (int32_t n = 0; n < ArenaAttachCount; ++n) {
    std::string key = "AnimationAddObj" + std::to_string(n);
    o.Attach[n].ObjectName = r.Text(key, 1);
    o.Attach[n].ObjectUID = script.ReadInteger(key, 2, 0);
  }
  o.RotateV = r.Int("RotateV", -36000, 36000);
  o.RotateG = r.Int("RotateG", -36000, 36000);
  o.X = r.Real("X", MaxCoordinate);
  o.Y = r.Real("Y", MaxCoordinate);
  o.Z = r.Real("Z", MaxCoordinate);
  TVec3 facing{r.Real("Orientation", MaxCoordinate, 1), r.Real("Orientation", MaxCoordinate, 2),
               r.Real("Orientation", MaxCoordinate, 3)};
  // A facing close to zero has no usable direction, and normalizing (0, 0, 0) would divide by
  // zero. Setting y to 1 turns it into (0, 1, 0).
  if (std::fabs(facing.x) < 0.01f && std::fabs(facing.y) < 0.01f && std::fabs(facing.z) < 0.01f) facing.y = 1;
  o.Orientation = Vec3_Normalize(facing);

  // The mesh file is named after the object's Name, not its MeshName. Path is overwritten with the
  // scene folder, so the value ReadObjects took from the file lasts only for emitters.
  std::string meshFile = folder + ExtractBaseName(o.Name) + ".D3D";
  o.Path = folder;
  // The hex field returns before the mesh test, so it is kept even without a mesh file, and its
  // texture from the scene is replaced by the common grid.
  if (isHexField) {
    std::string common = folders.InterfaceFolder + "Common\\";
    o.Texture = common + "HEX_grid.DDS";
    return true;
  }
  // An animation not found at its given path is tried in the scene folder. If it is not there
  // either, the given path stays and the object can still load.
  if (o.Kind == akSkinned && !o.Animation.empty() && !FileFound(o.Animation)) {
    std::string local = folder + ExtractName(o.Animation);
    if (FileFound(local)) o.Animation = local;
  }
  return FileFound(meshFile);
}

void ReadObjects(const TScript& script, const std::string& folder, const TArenaFileFolders& folders,
                 TSceneInfo& s) {
  int32_t last = script.LastSectionIndex();
  if (last > MaxSceneObjects) throw TSceneFileError{"TOO MANY OBJECTS"};
  std::vector<TObjectInfo> objects;
  objects.reserve(static_cast<size_t>(std::max(last, 0)));
  for (int32_t i = 1; i <= last; ++i) {
    // Selecting a section changes the script although the parameter is const, so callers must pass
    // an object that was not itself declared const. The selection is left on the last section when
    // this returns.
    TScript& selecting = const_cast<TScript&>(script);
    selecting.SelectIndex(i);
    TSceneSectionReader r(script, script.SectionName(i));
    TObjectInfo o;
    o.UID = script.ReadInteger("UID", 0, 0);
    o.Name = r.Text("Name");
    o.Path = r.Text("Path");
    if (o.Path.empty()) o.Path = folder;
    if (r.Text("Mesh_Type") == "Emitter") {
      ReadEmitter(r, o);
      objects.push_back(std::move(o));
      continue;
    }
    bool isHexField = false;
    if (!ReadMeshObject(r, script, folder, folders, o, isHexField)) continue;
    // The index is taken before the push and counts kept objects, not sections. If section 2 was
    // dropped for lack of a mesh, a hex field in section 4 gets index 2. With several hex fields
    // the last one wins.
    if (isHexField) s.HexObject = static_cast<int32_t>(objects.size());
    objects.push_back(std::move(o));
  }
  s.Objects = std::move(objects);
}

}  // namespace

// Red sits in the low byte, then green, then blue, and alpha is fixed at 1. The default fog colour
// of 153, 229, 255 becomes about (0.6, 0.9, 1, 1).
TVec4 Arena_ColorVector(int32_t color) {
  return {static_cast<float>(color & 255) / 255.0f, static_cast<float>((color >> 8) & 255) / 255.0f,
          static_cast<float>((color >> 16) & 255) / 255.0f, 1.0f};
}

// Divides by the largest channel, so the hue stays and the brightest channel becomes 1: (0.5,
// 0.25, 0) turns into (1, 0.5, 0). w is passed through unscaled.
TVec4 Arena_NormalizeColor(const TVec4& color) {
  float largest = std::max({color.x, color.y, color.z});
  if (largest <= 0) return color;  // black stays black rather than dividing by zero
  return {color.x / largest, color.y / largest, color.z / largest, color.w};
}

// Leaves Objects and Folder alone, so a caller that wants an empty scene must clear them itself.
// HexObject -1 means there is no hex field.
void Arena_SetDefaults(TSceneInfo& s, float heightByWidth) {
  s.HexObject = -1;
  s.Gamma = 100;
  s.Ambient = 10;
  s.SkyLight = 100;
  s.Occlusion = 100;
  s.WheelAmount = 0;
  s.Angle_X = s.Angle_Y = s.Distance = 0;
  s.Target_pos = {0, 0, 0};
  s.Eye = {-5, 0, 0};
  s.NearPlane = 0.1f;
  s.FarPlane = 130;
  s.FogFactor = 1;
  s.FogConstant = 15;
  s.FogDistance = 130;
  s.FogStrength = 1;
  for (int i = 0; i < 4; ++i) {
    s.Cascades[i].Near = CascadeLimits[i][0];
    s.Cascades[i].Far = CascadeLimits[i][1];
  }
  s.LightRotate = 45;
  s.LightHeight = 45;
  s.CameraMatrix = Matrix_Identity();
  s.ViewMatrix = Matrix_Identity();
  Matrix_LookAt(s.Eye, {0, 0, 0}, {0, 1, 0}, s.ViewMatrix);
  s.ProjMatrix = Matrix_Identity();
  // The first argument is a quarter of pi, a 45 degree view angle. The near and far planes must
  // already be set, as they go into the matrix.
  Matrix_Perspective(0.7853982f, heightByWidth, s.NearPlane, s.FarPlane, s.ProjMatrix);
  s.FogColor = 153 | (229 << 8) | (255 << 16);
  s.LightColor = 156 | (212 << 8) | (255 << 16);
  s.ShadowColor = 255 | (194 << 8) | (170 << 16);
  s.FogColorV = Arena_ColorVector(s.FogColor);
  s.LightColorV = Arena_ColorVector(s.LightColor);
  s.ShadowColorV = Arena_ColorVector(s.ShadowColor);
}

// With whole false only the settings are read, and folder, objects and camera stay as they are; a
// failure then leaves the scene as it was. With whole true a failure gives an empty default scene,
// so the caller does not go on with the previous one.
bool Arena_ReadScene(const TScript& script, std::string_view fileName, const TArenaFileFolders& folders,
                     bool whole, TSceneInfo& scene, float heightByWidth) {
  // Everything is read into a copy first, so a refused file changes nothing half-way.
  TSceneInfo read = scene;
  try {
    TScript& selecting = const_cast<TScript&>(script);
    // The tests run left to right, and the last one also selects section 0, which ReadSettings
    // then reads from.
    if (script.LastSectionIndex() < 0 || script.SectionName(0) != "Scene" || !selecting.SelectIndex(0))
      throw TSceneFileError{"NO SCENE SECTION"};
    ReadSettings(TSceneSectionReader(script, "Scene"), whole, read);
    if (whole) {
      read.Folder = ExtractDir(fileName);
      // The copy still carries the old scene's index, which would point into the new object list
      // if no hex field is found.
      read.HexObject = -1;
      ReadObjects(script, read.Folder, folders, read);
    }
  } catch (const TSceneFileError& error) {
    Engine_AppendError(whole ? "Arena_LoadScene" : "Arena_LoadSceneSettings", fileName, error.reason);
    if (whole) {
      Arena_SetDefaults(scene, heightByWidth);
      // The folder is set even for a refused file, while the object list and the hex index are
      // emptied together so that the index cannot outlive its object.
      scene.Folder = ExtractDir(fileName);
      scene.Objects.clear();
      scene.HexObject = -1;
    }
    return false;
  }
  scene = std::move(read);
  return true;
}

bool Arena_ReadSceneFile(std::string_view fileName, const TArenaFileFolders& folders, bool whole,
                         TSceneInfo& scene, float heightByWidth) {
  if (!FileFound(fileName)) {
    Engine_AppendError(whole ? "Arena_LoadScene" : "Arena_LoadSceneSettings", fileName, "FILE NOT FOUND");
    if (whole) {
      Arena_SetDefaults(scene, heightByWidth);
      scene.Objects.clear();
      scene.HexObject = -1;
    }
    return false;
  }
  TScript script(fileName, false);
  return Arena_ReadScene(script, fileName, folders, whole, scene, heightByWidth);
}

namespace {

// The words of a list up to the first empty one (two blanks in a row end it); "-" alone is no word.
std::vector<std::string> SplitTagWords(const std::string& list) {
  std::vector<std::string> words;
  for (int32_t n = 1;; ++n) {
    std::string word = ExtractField(list, n, ' ');
    if (word.empty()) break;
    if (word != "-") words.push_back(std::move(word));
  }
  return words;
}

// Looks for a word anywhere in the text, not for whole words, so "tree" also matches an object
// tagged "bigtree". An empty word list matches nothing.
bool AnyOccurs(const std::vector<std::string>& words, const std::string& text) {
  return std::any_of(words.begin(), words.end(),
                     [&](const std::string& w) { return text.find(w) != std::string::npos; });
}

}  // namespace

void Arena_SetTags(TSceneInfo& scene, std::string_view tagList) {
  std::string list = LowerStr(TrimStr(tagList));
  // An empty list shows everything, even objects the scene file had marked as not visible. With a
  // list, untagged objects keep the visibility they had.
  if (list.empty()) {
    for (TObjectInfo& o : scene.Objects) o.Visible = true;
    return;
  }
  std::vector<std::string> show, hide;
  // A leading minus moves a word to the hide list without the sign: "night -rain" shows "night"
  // and hides "rain".
  for (std::string& word : SplitTagWords(list))
    (word[0] == '-' ? hide : show).push_back(word[0] == '-' ? word.substr(1) : word);

  for (TObjectInfo& o : scene.Objects) {
    if (o.Tags.empty()) continue;
    std::string positive, negative;
    for (const std::string& word : SplitTagWords(LowerStr(o.Tags)))
      (word[0] == '-' ? negative : positive) += " " + (word[0] == '-' ? word.substr(1) : word);
    // Without show words an object starts visible, so a list such as "-rain" only takes objects
    // away. With show words it starts hidden and has to earn its place.
    bool visible = show.empty();
    bool matched = false;
    if (!positive.empty()) {
      if (AnyOccurs(show, positive)) visible = true, matched = true;
      // Tested after the show words, so hiding wins: for "night -rain" an object tagged "night
      // rain" is hidden.
      if (AnyOccurs(hide, positive)) visible = false, matched = true;
    }
    if (!negative.empty()) {
      if (AnyOccurs(show, negative)) visible = false, matched = true;
      // An object's own minus tag hides it when that word is shown and otherwise lets it appear.
      // For the list "night", an object tagged "-night" is hidden, while one tagged "-day" matches
      // nothing and becomes visible although show words exist.
      if (!matched) visible = true;
    }
    o.Visible = visible;
  }
}

// Builds the shader's file name from the object's kind and its options. Emitters and unknown kinds
// have no main shader and give an empty string, which callers must expect.
std::string Arena_MainPixelShader(const TObjectInfo& o, bool testMode) {
  std::string name;
  switch (o.Kind) {
    case akBillBoard:
      name = "Flat";
      break;
    case akTextured:
      name = "Textured";
      break;
    case akNormalMapped:
    case akSkinned:
      name = "Normaled";
      break;
    case akGrass:
      name = "Grass";
      break;
    case akTreeComa:
      name = "TreeComa";
      break;
    case akWater:
      name = "Water";
      break;
    default:
      return {};
  }
  bool material = o.Kind == akTextured || o.Kind == akNormalMapped || o.Kind == akSkinned;
  if (material && o.Sides == sdTwoSided) name += "_DS";
  // The suffixes are joined in a fixed order, which has to agree with the file names. A two-sided
  // skinned object with Phong gives "Normaled_DS_Phong_PS.bin"; in test mode the specular part is
  // left out and it becomes "Normaled_DS_Test_PS.bin".
  if ((o.Kind == akNormalMapped || o.Kind == akSkinned) && o.UseSpecular && !testMode) {
    if (o.SpecularType == stCookTorrance)
      name += "_Cook";
    else if (o.SpecularType == stPhong)
      name += "_Phong";
  }
  if (testMode) name += "_Test";
  return name + "_PS.bin";
}
