#pragma once
// The arena's scene record and its scene files (".aes"): one "[Scene]" section of light, fog,
// colour and camera settings, then one section per object (a mesh with its material, or a
// particle emitter). Reading and the tag filter are headless; the render side (battle/Render)
// turns the objects into scene meshes. Scene files come from mods, so every count, name and
// number is checked before anything is taken over.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Tv6_Math/Tv6_Math.h"

class TScript;

enum TArenaObjectKind : uint8_t {
  akUnknown = 0,
  akBillBoard = 1,
  akTextured = 2,
  akNormalMapped = 3,
  akGrass = 4,
  akTreeComa = 5,
  akWater = 6,
  akSkinned = 7,
  akEmitter = 8,
};

enum TArenaAlphaMode : int32_t { amNone = 0, amAlphaTest = 1, amAlphaBlend = 2, amLinearAdd = 3 };
enum TArenaSides : int32_t { sdConvex = 0, sdTwoSided = 1, sdConcave = 2 };
enum TArenaSpecularType : int32_t { stNone = 0, stPhong = 1, stCookTorrance = 2 };

inline constexpr char ArenaTextureExtension[] = ".DDS";
constexpr int32_t ArenaAttachCount = 6;
// Bones the attachment entries 0..5 hang their objects on.
inline constexpr std::array<const char*, ArenaAttachCount> ArenaHardPoints = {
    "HP_right", "HP_left", "HP_back", "HP_shield", "RightHand", "LeftHand"};

struct TArenaAttachEntry {
  std::string ObjectName;
  std::string AttachedName;
  int32_t ObjectUID = 0;
};

struct TArenaEmitterValues {
  float MinTime = 0, MaxTime = 0, TimeSys = 0, TimeSpeed = 0, TimeDelay = 0;
  float StartSizeX = 0, StartSizeY = 0, StartSizeZ = 0;
  float Speed = 0, SpeedVar = 0, SpeedScatter = 0, SpeedDirection = 0, SpeedAngle = 0;
  float SpeedDirectionVar = 0, SpeedDirectionScatter = 0;
  float Acceleration = 0, AccelerationVar = 0, AccelerationScatter = 0;
  float Rotate = 0, RotateVar = 0, RotateScatter = 0;
  float WaveAmplitude = 0, WaveLength = 0, WaveVar = 0, WaveScatter = 0;
  bool WaveTransverse = false, WaveLongitudinal = false, WaveInvert = false, WaveRandomPhase = false;
  float Gravitation = 0, GravitationVar = 0, GravitationScatter = 0;
  float Wind = 0, WindVar = 0, WindScatter = 0, WindDirection = 0, WindAngle = 0;
};

struct TObjectInfo {
  TArenaObjectKind Kind = akUnknown;
  int32_t UID = 0;
  std::string Name;
  std::string AttachName;  // what attachment entries of other objects look for
  std::string MeshName;
  std::string Path;
  std::string Texture;
  std::string Tags;
  std::array<TArenaAttachEntry, ArenaAttachCount> Attach;
  std::vector<std::pair<std::string, std::string>> Animations;  // (file, animation name)
  std::string CurrentAnimation;
  std::string Animation;
  int32_t Specular_SRE = 100;
  int32_t Scale = 100;
  bool OffsetIgnoration = false;
  bool WaterMirrored = false;
  int32_t TransparencyShowFrom = 0, TransparencyShowTo = 0;
  int32_t TransparencyHideFrom = 0, TransparencyHideTo = 0;
  std::string TextureModification;
  int32_t TextureShowFrom = 0, TextureHideFrom = 0, TextureShowTo = 0, TextureHideTo = 0;
  int32_t BorderHardPercent = 0;
  bool GlowBorder = false;
  int32_t GlowBorderStrength = 0;
  bool LightSource = false;
  int32_t LightSourcePercent = 0, LightSourceColor = 0;
  bool LightDropShadow = false;
  int32_t LightSourceStrength = 0;
  int32_t TextureAnimationGridCol = 0, TextureAnimationGridRow = 0, TextureAnimationFrequency = 0;
  int32_t MeshSlot = -1;
  int32_t SceneMesh = -1;
  float X = 0, Y = 0, Z = 0;
  TVec3 Orientation{0, 1, 0};
  int32_t Ambient = 0, Occlusion = 0, Gamma = 0, Specular = 0, Normal = 0;
  int32_t RotateG = 0, RotateV = 0;
  TArenaAlphaMode Alpha = amNone;
  TArenaSides Sides = sdConvex;
  TArenaSpecularType SpecularType = stNone;
  bool Visible = false, UseNormal = false, UseSpecular = false, Shadow = false;
  int32_t Colorization_Color = 0xFFFFFF;
  TVec3 ColorizationNormalized{1, 1, 1};
  int32_t Colorization_Strength = 0;
  TArenaEmitterValues Emitter;
};

struct TShadowCascade {
  float Near = 0, Far = 0;
  TMatrix4 Frustum{};
  TMatrix4 LightViewProj{};
  TMatrix4 TextureMatrix{};
};

struct TSceneInfo {
  std::string Folder;
  std::vector<TObjectInfo> Objects;
  int32_t HexObject = -1;
  bool UseShadow = false, UseTestMode = false, UseAlfaTestATOC = false, FixCamera = false;
  bool Fog = false, DepthField = false;
  int32_t Gamma = 0, Ambient = 0, SkyLight = 0, Occlusion = 0;
  int32_t DOFDistance = 0, DOFWidth = 0;
  int32_t WheelAmount = 0;
  float Angle_X = 0, Angle_Y = 0, Distance = 0;
  TVec3 Target_pos{};
  TVec3 Eye{};
  float NearPlane = 0, FarPlane = 0;
  TVec3 Sky{};
  TVec3 CameraPosition{};
  TMatrix4 CameraMatrix{}, ViewMatrix{}, ProjMatrix{}, InvCameraMatrix{}, ScreenBiasMatrix{};
  int32_t ShadowBlur = 0, SunPower = 0, LightRotate = 0, LightHeight = 0;
  TVec3 SunPos{}, SunPosView{};
  float SunNear = 0, SunFar = 0;
  TMatrix4 SunView{}, SunProj{};
  std::array<TShadowCascade, 4> Cascades{};
  float FogFactor = 0, FogConstant = 0, FogDistance = 0, FogStrength = 0;
  int32_t LightColor = 0, ShadowColor = 0, BkgColor = 0, FogColor = 0;
  int32_t Colorize_Color = 0, ColorizeFog_Color = 0;
  TVec4 FogColorV{}, LightColorV{}, ShadowColorV{}, ColorizeColorV{}, ColorizeFogColorV{};
  int32_t Colorize_Strength = 0, ColorizeFog_Strength = 0;
};

// Where the reader looks for shared files: the program folder ("Error.tga") and the interface
// folder (the hex battle field's mesh and grid texture under "Common\").
struct TArenaFileFolders {
  std::string ProgramFolder;
  std::string InterfaceFolder;
};

// The colour value's bytes as (low, second, third) / 255 with alpha 1.
TVec4 Arena_ColorVector(int32_t color);
// The three colour components divided by the largest of them; the fourth is left as it is.
TVec4 Arena_NormalizeColor(const TVec4& color);

// Resets the settings to the arena's defaults; the object list is left alone. heightByWidth is the
// screen's height / width.
void Arena_SetDefaults(TSceneInfo& scene, float heightByWidth);

// Reads the scene file into scene. whole: the "[Scene]" section with the camera keys and every
// object section; otherwise only the settings, without the camera. Mesh objects whose ".D3D" file
// is missing are dropped (the hex battle field object always stays). A missing or malformed file
// adds one error line naming it and leaves the scene at its defaults with no objects (a whole
// read) or untouched (settings only); the result is then false.
bool Arena_ReadSceneFile(std::string_view fileName, const TArenaFileFolders& folders, bool whole,
                         TSceneInfo& scene, float heightByWidth);
// The same over a script already read; the file name only names the file in error lines.
bool Arena_ReadScene(const TScript& script, std::string_view fileName, const TArenaFileFolders& folders,
                     bool whole, TSceneInfo& scene, float heightByWidth);

// Shows or hides tagged objects by the tag list (space-separated words, "-word" hides; two
// spaces end the list; words match as substrings). Objects without tags keep their visibility;
// an empty list shows every object.
void Arena_SetTags(TSceneInfo& scene, std::string_view tagList);

// The pixel shader file of the object in the pass "MAIN"; empty for kinds with none.
std::string Arena_MainPixelShader(const TObjectInfo& object, bool testMode);
