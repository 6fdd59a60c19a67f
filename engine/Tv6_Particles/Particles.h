#pragma once
// 2D particle effects drawn in screen space over the game's windows (candle flames, embers, the
// journal map's marks). An effect is a description file of one or more particle systems; each
// system emits particles at a rate, moves them (speed, acceleration, gravity, wind, turning,
// rotation about the emitter, waves), changes their size, spin, colour and alpha over their
// lifetime, and draws them as the quads of one sprite queued in a scene's 2D overlay. Everything
// runs on the caller's millisecond clock, on the main thread.
//
// Description file (line script, sections "Main" with "SystemsCount" and "System1".."SystemN");
// system n draws with the texture named like the file without its last four characters,
// followed by n and ".TGA" (Fire.psi: Fire1.TGA, Fire2.TGA, ...).
#include <cstdint>
#include <string>
#include <vector>

class T3D_Render;
class T3D_Sprite;

struct TParticle {
  int32_t Birth = 0;
  int32_t Lifetime = 0;  // 0 or less: the slot is free
  float StartX = 0, StartY = 0;
  float LastX = 0, LastY = 0;          // for orientation along the path
  float PreviousX = 0, PreviousY = 0;  // for waves along the path
  float EmitterX = 0, EmitterY = 0;
  float Distance = 0, Angle = 0;  // from the emission centre
  float StartRotation = 0;        // radians
  int32_t Speed = 0, Acceleration = 0, Gravity = 0, WindSpeed = 0;
  float Direction = 0, TurnRate = 0, WindDirection = 0;  // radians, radians per second
  float WaveAmplitude = 0, WaveLength = 0, WavePhase = 0;
  uint8_t WaveTransverse = 0, WaveLongitudinal = 0, WaveInvert = 0;
  int32_t WaveType = 0;
  float SizeStart = 0, SizeMiddle = 0, SizeEnd = 0;  // fractions of the texture size, halved
  int32_t SizeMiddleTime = 50;
  float SpinStart = 0, SpinMiddle = 0, SpinEnd = 0;  // radians per second
  int32_t SpinMiddleTime = 50;
  int32_t AlphaMiddleTime = 50;
  int32_t ColorStart[4] = {0, 0, 0, 0};  // blue, green, red, alpha
  int32_t ColorMiddle[4] = {0, 0, 0, 0};
  int32_t ColorEnd[4] = {0, 0, 0, 0};
  int32_t ColorMiddleTime = 50;
};

struct TParticleSystem {
  // The keys of the system's section.
  int32_t MinTime = 0, MaxTime = 0, TimeSys = 0, TimeSpeed = 0, TimeDelay = 0;
  uint8_t TimeSpeedInvert = 0, TimeInfinity = 0, Visible = 0;
  int32_t Animation = 0;
  uint8_t SpriteScatter = 0, UseAlpha = 0;
  int32_t SpriteOrientation = 0, SpriteSizeX = 0, SpriteSizeY = 0, FrameCount = 0, AnimationCount = 0;
  int32_t StartSizeX = 0, StartSizeY = 0, StartDirection = 0, StartAngle = 0, StartCenterX = 0,
          StartCenterY = 0;
  uint8_t StartRectangle = 0, StartBorder = 0;
  int32_t StartScatter = 0;
  int32_t SpeedMin = 0, SpeedMax = 0, SpeedDirection = 0, SpeedAngle = 0, SpeedScatter = 0,
          SpeedAngleScatter = 0;
  int32_t AccelerationMin = 0, AccelerationMax = 0, AccelerationScatter = 0;
  int32_t GravitationMin = 0, GravitationMax = 0;
  int32_t WindDirection = 0, WindSpeed = 0;
  int32_t AngleSpeed = 0, AngleScatter = 0;
  uint8_t AngleCenter = 0;
  int32_t WaveAmplitude = 0, WaveLength = 0, WaveScatter = 0;
  uint8_t WaveRandomPhase = 0, WaveTransverse = 0, WaveLongitudinal = 0, WaveInvert = 0;
  int32_t WaveCalcType = 0;
  int32_t SizeStart = 0, SizeMiddle = 0, SizeEnd = 0, SizeScatter = 0;
  uint8_t UseSizeMid = 0;
  int32_t SizeMiddleTime = 0;
  int32_t RotateStart = 0, RotateMiddle = 0, RotateEnd = 0, RotateScatter = 0;
  uint8_t UseRotateMid = 0;
  int32_t RotateMiddleTime = 0;
  int32_t AlphaScatter = 0;
  uint8_t UseAlphaMid = 0;
  int32_t AlphaMiddleTime = 0;
  int32_t ColorStart[4] = {0, 0, 0, 0};  // blue, green, red, alpha
  int32_t ColorMiddle[4] = {0, 0, 0, 0};
  int32_t ColorEnd[4] = {0, 0, 0, 0};
  int32_t ColorScatter = 0;
  uint8_t UseColorMid = 0;
  int32_t ColorMiddleTime = 0;

  int32_t TextureWidth = 0, TextureHeight = 0;  // allocated size
  int32_t SlotCount = 0;
  std::vector<TParticle> Slots;
  int32_t StartTime = 0;
  int32_t Sprite = -1;
  int32_t LastProcess = 0;
  int32_t LastEmission = 0;
};

struct TParticles {
  int32_t SystemsCount = 0;
  uint8_t Active = 0;
  float X = 0, Y = 0;
  std::vector<TParticleSystem> Systems;
};

// Limits a hostile file cannot pass: systems per effect, particles per system (a sprite's 16-bit
// indices hold at most 16384 quads) and particles per effect (the later systems get what is left).
// A frame makes at most one particle per slot, however high the rate or long the pause, so the
// slots bound the work of a frame.
constexpr int32_t kParticlesMaxSystems = 64;
constexpr int32_t kParticlesMaxSlots = 4096;
constexpr int32_t kParticlesMaxSlotsPerEffect = 8192;

void Particles_SetRender(T3D_Render* render);
void Particles_Load(const std::string& fileName, const std::string& vertexShaderFile,
                    const std::string& pixelShaderFile, const std::string& passName, TParticles& particles);
int32_t Particles_Start(TParticles& particles, int32_t time, float x, float y);
bool Particles_Process(TParticles& particles, int32_t scene, int32_t time, float x, float y, float scale,
                       bool move);
void Particles_Free(TParticles& particles);

// Angle of a vector whose sine follows dx and cosine follows dy.
float Particles_Angle(float dx, float dy);
// Fills a cleared slot for a particle born at birth time at (x, y).
void Particles_InitParticle(const TParticleSystem& system, TParticle& particle, int32_t birth,
                            int32_t lifetime, float x, float y);
class TScript;
// Reads one system's keys from the selected section of a line script (min/max pairs put in order).
void Particles_ReadSystem(const TScript& script, TParticleSystem& system);
// The device-free half of Particles_Load: every system's keys and its particle slots.
void Particles_ReadScript(TScript& script, const std::string& fileName, TParticles& particles);
// Advances one system to time and writes its quads into the sprite; the emitter moves from the
// record's position (rx, ry) towards (x, y). Returns whether the system emits or has a living
// particle.
bool Particles_ProcessSystem(TParticleSystem& system, T3D_Sprite& sprite, int32_t time, float x, float y,
                             float rx, float ry, float scale);
