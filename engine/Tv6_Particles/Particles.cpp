/*
 * Simulates and draws 2D particle effects described by scripts, each effect being a set of systems
 * with a fixed pool of slots. Loading turns each script section into settings, slots and a sprite
 * whose quad v shows slot v. Starting clears the slots and sets the clocks; each processing call
 * then retires expired particles, emits those due and rewrites the vertices. A particle draws its
 * random values at birth, and its position, size, spin and colour follow from its age. Load comes
 * before Start and Start before Process, since the times and emitter position left by one call are
 * where the next begins.
 */
#include "engine/Tv6_Particles/Particles.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <utility>

#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_Render/Texture.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Random.h"
#include "engine/Tv6_System/Script.h"

namespace {

T3D_Render* g_render = nullptr;

constexpr double kPi = 3.14159265358979323846;
// Directions are used as (sin a, cos a), so a scripted 90 degrees becomes -pi/2 and points to -x.
constexpr double kDegrees = -0.017453292;  // degrees to radians, turned the screen's way

// Rounds halves to even; values that are no number or do not fit become INT_MIN, as the
// floating-point unit's integer conversion does, so that clamping afterwards gives 0.
int32_t RoundInt(double value) {
  if (!std::isfinite(value) || value >= 2147483647.5 || value < -2147483648.5) return INT_MIN;
  return static_cast<int32_t>(std::nearbyint(value));
}

// Key values come from mods: sums and doubled spreads wrap to 32 bits instead of overflowing.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }
int32_t R(int64_t n) { return Random(Wrap(n)); }
// A random value in [value - scatter, value + scatter).
int32_t Spread(int32_t value, int32_t scatter) {
  return Wrap(static_cast<int64_t>(R(2 * static_cast<int64_t>(scatter))) + value - scatter);
}
int32_t Between(int32_t low, int32_t high) {
  return Wrap(static_cast<int64_t>(R(static_cast<int64_t>(high) - low)) + low);
}

void ReadColor(const TScript& script, const char* key, int32_t (&color)[4]) {
  // Written red, green, blue, alpha; kept blue, green, red, alpha.
  color[2] = script.ReadInteger(key, 1, 0);
  color[1] = script.ReadInteger(key, 2, 0);
  color[0] = script.ReadInteger(key, 3, 0);
  color[3] = script.ReadInteger(key, 4, 0);
}

void Order(int32_t& low, int32_t& high) {
  if (low > high) std::swap(low, high);
}

int32_t Channel(int32_t value, int32_t factor) {
  const int32_t scaled = static_cast<int32_t>(static_cast<int64_t>(value) * factor / 100);
  return scaled >= 256 ? 255 : scaled;
}

// The value at age tau (percent) on a line from start through middle (at middle time m) to end.
double Interpolate(double start, double middle, double end, int32_t m, double tau) {
  // The age is compared after rounding, so with m = 50 an age of 50.4 still extends the first
  // line. With m = 100 and an age of at most 100 this branch is taken, which keeps 100 - m below
  // from being a zero divisor.
  if (m >= RoundInt(tau)) return start + tau * (middle - start) / m;
  return middle + (end - middle) * (tau - m) / (100.0 - m);
}

// Rounds the change since start or middle, adds it in 64 bits and clamps. From 0 to a middle of
// 255 at 50, age 25 gives RoundInt(127.5) = 128; on to an end of 0, age 75 gives 255 - 128 = 127.
// A change that is no number becomes INT_MIN, which the wide sum carries to a clamped 0 without
// overflow.
int32_t InterpolateByte(int32_t start, int32_t middle, int32_t end, int32_t m, double tau) {
  int64_t value;
  if (m < RoundInt(tau)) {
    value = static_cast<int64_t>(middle) +
            RoundInt((tau - m) * (static_cast<double>(end) - middle) / (100.0 - m));
  } else {
    value = static_cast<int64_t>(start) + RoundInt(tau * (static_cast<double>(middle) - start) / m);
  }
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, 255));
}

}  // namespace

void Particles_SetRender(T3D_Render* render) { g_render = render; }

// Gives the angle a for which (sin a, cos a) points along (dx, dy), measured from +y. The
// arctangent covers the half with positive y, so a half turn is added for negative y: (1, -1)
// gives -pi/4 + pi = 3 pi/4. A zero dy becomes a tiny positive one, so (1, 0) gives about pi/2 and
// (0, 0) gives 0.
float Particles_Angle(float dx, float dy) {
  double y = dy;
  if (y == 0) y = 1e-10;
  double result = std::atan(dx / y);
  if (y < 0) result += dx > 0 ? kPi : -kPi;
  return static_cast<float>(result);
}

void Particles_ReadSystem(const TScript& script, TParticleSystem& s) {
  auto i = [&script](const char* key) { return script.ReadInteger(key, 0, 0); };
  auto b = [&script](const char* key) -> uint8_t { return script.ReadBool(key, 0) ? 1 : 0; };
  s.MinTime = i("MinTime");
  s.MaxTime = i("MaxTime");
  Order(s.MinTime, s.MaxTime);
  s.TimeSys = i("TimeSys");
  s.TimeSpeed = i("TimeSpeed");
  s.TimeSpeedInvert = b("TimeSpeedInvert");
  s.TimeDelay = i("TimeDelay");
  s.TimeInfinity = b("TimeInfinity");
  s.Visible = b("Visible");
  s.Animation = i("Animation");
  s.SpriteScatter = b("SpriteScatter");
  s.UseAlpha = b("UseAlpha");
  s.SpriteOrientation = i("SpriteOrientation");
  s.SpriteSizeX = i("SpriteSizeX");
  s.SpriteSizeY = i("SpriteSizeY");
  s.FrameCount = i("FrameCount");
  s.AnimationCount = i("AnimationCount");
  s.StartSizeX = i("StartSizeX");
  s.StartSizeY = i("StartSizeY");
  s.StartDirection = i("StartDirection");
  s.StartAngle = i("StartAngle");
  s.StartCenterX = i("StartCenterX");
  s.StartCenterY = i("StartCenterY");
  s.StartRectangle = b("StartRectangle");
  s.StartBorder = b("StartBorder");
  s.StartScatter = i("StartScatter");
  s.SpeedMin = i("SpeedMin");
  s.SpeedMax = i("SpeedMax");
  Order(s.SpeedMin, s.SpeedMax);
  s.SpeedDirection = i("SpeedDirection");
  s.SpeedAngle = i("SpeedAngle");
  s.SpeedScatter = i("SpeedScatter");
  s.SpeedAngleScatter = i("SpeedAngleScatter");
  s.AccelerationMin = i("AccelerationMin");
  s.AccelerationMax = i("AccelerationMax");
  Order(s.AccelerationMin, s.AccelerationMax);
  s.AccelerationScatter = i("AccelerationScatter");
  s.GravitationMin = i("GravitationMin");
  s.GravitationMax = i("GravitationMax");
  Order(s.GravitationMin, s.GravitationMax);
  s.WindDirection = i("WindDirection");
  s.WindSpeed = i("WindSpeed");
  s.AngleSpeed = i("AngleSpeed");
  s.AngleScatter = i("AngleScatter");
  s.AngleCenter = b("AngleCenter");
  s.WaveAmplitude = i("WaveAmplitude");
  s.WaveLength = i("WaveLength");
  s.WaveScatter = i("WaveScatter");
  s.WaveRandomPhase = b("WaveRandomPhase");
  s.WaveTransverse = b("WaveTransverse");
  s.WaveLongitudinal = b("WaveLongitudinal");
  s.WaveInvert = b("WaveInvert");
  s.WaveCalcType = i("WaveCalcType");
  s.SizeStart = i("SizeStart");
  s.SizeMiddle = i("SizeMiddle");
  s.SizeEnd = i("SizeEnd");
  s.SizeScatter = i("SizeScatter");
  s.UseSizeMid = b("UseSizeMid");
  s.SizeMiddleTime = i("SizeMiddleTime");
  s.RotateStart = i("RotateStart");
  s.RotateMiddle = i("RotateMiddle");
  s.RotateEnd = i("RotateEnd");
  s.RotateScatter = i("RotateScatter");
  s.UseRotateMid = b("UseRotateMid");
  s.RotateMiddleTime = i("RotateMiddleTime");
  s.AlphaScatter = i("AlphaScatter");
  s.UseAlphaMid = b("UseAlphaMid");
  s.AlphaMiddleTime = i("AlphaMiddleTime");
  ReadColor(script, "ColorStart", s.ColorStart);
  ReadColor(script, "ColorMiddle", s.ColorMiddle);
  ReadColor(script, "ColorEnd", s.ColorEnd);
  s.ColorScatter = i("ColorScatter");
  s.UseColorMid = b("UseColorMid");
  s.ColorMiddleTime = i("ColorMiddleTime");
}

void Particles_ReadScript(TScript& script, const std::string& fileName, TParticles& particles) {
  particles = TParticles{};
  script.SelectSection("Main");
  int32_t count = script.ReadInteger("SystemsCount", 0, 0);
  if (count > kParticlesMaxSystems) {
    Engine_AppendError("Particles_Load", fileName, "TOO MANY SYSTEMS");
    count = kParticlesMaxSystems;
  }
  count = std::max(count, 0);
  particles.SystemsCount = count;
  particles.Systems.assign(static_cast<size_t>(count), TParticleSystem{});
  int64_t slotsLeft = kParticlesMaxSlotsPerEffect;
  for (int32_t n = 1; n <= count; ++n) {
    TParticleSystem& system = particles.Systems[static_cast<size_t>(n - 1)];
    // A missing section leaves the previous one selected: its keys are read again.
    script.SelectSection("System" + std::to_string(n));
    Particles_ReadSystem(script, system);
    // The slots needed are the emission rate times the longest span over which particles pile up,
    // ended by their life or by the system's: 200 per second, MaxTime 1500 and TimeSys 5000 give
    // 200 x 1500 / 1000 = 300.
    int64_t slots = static_cast<int64_t>(system.TimeSpeed) * std::min(system.MaxTime, system.TimeSys) / 1000;
    const int64_t allowed = std::min<int64_t>(kParticlesMaxSlots, slotsLeft);
    if (slots > allowed) {
      Engine_AppendError("Particles_Load", fileName, "TOO MANY PARTICLES");
      slots = allowed;
    }
    system.SlotCount = static_cast<int32_t>(std::max<int64_t>(slots, 0));
    slotsLeft -= system.SlotCount;
    system.Slots.assign(static_cast<size_t>(system.SlotCount), TParticle{});
  }
}

void Particles_Load(const std::string& fileName, const std::string& vertexShaderFile,
                    const std::string& pixelShaderFile, const std::string& passName, TParticles& particles) {
  // Releases the sprites of the effect held so far, before Particles_ReadScript overwrites the
  // records that hold their numbers.
  Particles_Free(particles);
  TScript script(fileName, true);
  Particles_ReadScript(script, fileName, particles);
  if (g_render == nullptr) return;
  const std::string base = fileName.size() >= 4 ? fileName.substr(0, fileName.size() - 4) : std::string();
  for (int32_t n = 1; n <= particles.SystemsCount; ++n) {
    TParticleSystem& system = particles.Systems[static_cast<size_t>(n - 1)];
    system.Sprite = g_render->Sprite_Create(0, 0, 0);
    T3D_Sprite* sprite = g_render->Sprite_Get(system.Sprite);
    if (sprite == nullptr) continue;
    sprite->SetShader(vertexShaderFile, passName, 1);
    sprite->SetShader(pixelShaderFile, passName, 0);
    sprite->SetState(0x300, 1);                                                   // stage 0 filter linear
    sprite->SetState(0x0E000000, 0x02000000);                                     // blending
    sprite->SetState(0x30000000, 2);                                              // source SRCALPHA
    sprite->SetState(static_cast<int32_t>(0xC0000000), system.UseAlpha ? 2 : 0);  // INVSRCALPHA, else ONE
    sprite->SetState(0x0C, 4);                                                    // cull clockwise
    sprite->LoadImage(base + std::to_string(n) + ".TGA", 0);
    for (auto& texture : sprite->Textures)
      if (texture.Stage == 0) texture.Clamp = 1;
    if (const T3D_Texture* texture = g_render->Texture_Get(sprite->ImageSlot)) {
      system.TextureWidth = texture->AllocWidth;
      system.TextureHeight = texture->AllocHeight;
    }
    // Starts at 1 because loading the image already gave the sprite its first quad; the total then
    // matches SlotCount, as Particles_ProcessSystem expects.
    for (int32_t k = 1; k < system.SlotCount; ++k) sprite->AddQuad(255, 0, 0, 0, 0, 0, 0, 1, 1);
  }
}

void Particles_InitParticle(const TParticleSystem& s, TParticle& p, int32_t birth, int32_t lifetime, float x,
                            float y) {
  p = TParticle{};
  p.StartRotation = s.SpriteOrientation == 2 ? static_cast<float>(R(360) * kDegrees) : 0.0f;

  // Percent divided by 200 is half the size factor, because the corners lie that far either side
  // of the centre: 100 on a texture 64 wide gives 0.5 x 64 = 32 each way.
  p.SizeStart = static_cast<float>(Spread(s.SizeStart, s.SizeScatter) / 200.0);
  p.SizeEnd = static_cast<float>(Spread(s.SizeEnd, s.SizeScatter) / 200.0);
  if (s.UseSizeMid) {
    p.SizeMiddle = static_cast<float>(Spread(s.SizeMiddle, s.SizeScatter) / 200.0);
    p.SizeMiddleTime = s.SizeMiddleTime;
  } else {
    // An average placed at 50 percent turns the two-part curve into one straight line: 0.2 to 0.6
    // gets 0.4 in the middle, and age 25 gives 0.3. Spin, alpha and colour do the same below.
    p.SizeMiddle = (p.SizeStart + p.SizeEnd) / 2;
    p.SizeMiddleTime = 50;
  }

  p.Birth = birth;
  p.Lifetime = lifetime;
  p.EmitterX = x;
  p.EmitterY = y;

  if (s.StartRectangle) {
    const int32_t rx = R(s.StartSizeX);
    const int32_t ry = R(s.StartSizeY);
    p.StartX = static_cast<float>(x + rx - s.StartSizeX / 2.0);
    p.StartY = static_cast<float>(y + ry - s.StartSizeY / 2.0);
  } else {
    double g;
    // The start sizes are diameters, so g = 0.5 lies on the outline. With StartBorder and a
    // scatter of 20, g runs from 0.405 to 0.595, a band around the outline; otherwise it runs from
    // 0 to 0.495, from the centre to just inside.
    if (s.StartBorder) {
      const int32_t scatter = R(s.StartScatter);
      const int32_t sign = 2 * R(2) - 1;
      g = static_cast<double>(static_cast<int64_t>(scatter) * sign) / 200.0 + 0.5;
    } else {
      g = R(100) / 200.0;
    }
    const double a =
        (static_cast<double>(s.StartDirection) + s.StartAngle - R(2 * static_cast<int64_t>(s.StartAngle))) *
        kDegrees;
    p.StartX = static_cast<float>(x + std::sin(a) * s.StartSizeX * g);
    p.StartY = static_cast<float>(y + std::cos(a) * s.StartSizeY * g);
  }

  const float dx = p.StartX - x, dy = p.StartY - y;
  p.Distance = std::sqrt(dx * dx + dy * dy);
  p.Angle = Particles_Angle(dx, dy);
  p.LastX = p.PreviousX = p.StartX;
  p.LastY = p.PreviousY = p.StartY;

  p.Speed = Between(s.SpeedMin, s.SpeedMax);
  p.Direction = static_cast<float>(
      (static_cast<double>(R(2 * static_cast<int64_t>(s.SpeedAngle))) + s.SpeedDirection - s.SpeedAngle) *
      kDegrees);
  p.Acceleration = Between(s.AccelerationMin, s.AccelerationMax);
  p.Gravity = Between(s.GravitationMin, s.GravitationMax);
  p.WindDirection = static_cast<float>(s.WindDirection * kDegrees);
  p.WindSpeed = s.WindSpeed;
  p.TurnRate = static_cast<float>(
      (static_cast<double>(R(2 * static_cast<int64_t>(s.AngleScatter))) + s.AngleSpeed - s.AngleScatter) *
      kDegrees);

  // Scatter counts tenths of the base value: 5 gives factors from 0.5 to 1.4, so an amplitude of
  // 20 becomes 10 to 28. Above 10 it can turn a value negative, and such a particle gets no wave.
  p.WaveAmplitude = static_cast<float>((Spread(0, s.WaveScatter) / 10.0 + 1) * s.WaveAmplitude);
  p.WaveLength = static_cast<float>((Spread(0, s.WaveScatter) / 10.0 + 1) * s.WaveLength);
  p.WavePhase = s.WaveRandomPhase ? static_cast<float>(R(360) * kPi / 180) : 0.0f;
  p.WaveTransverse = s.WaveTransverse;
  p.WaveLongitudinal = s.WaveLongitudinal;
  p.WaveInvert = s.WaveInvert;
  p.WaveType = s.WaveCalcType;

  p.SpinStart = static_cast<float>(Spread(s.RotateStart, s.RotateScatter) * kDegrees);
  p.SpinEnd = static_cast<float>(Spread(s.RotateEnd, s.RotateScatter) * kDegrees);
  if (s.UseRotateMid) {
    p.SpinMiddle = static_cast<float>(Spread(s.RotateMiddle, s.RotateScatter) * kDegrees);
    p.SpinMiddleTime = s.RotateMiddleTime;
  } else {
    p.SpinMiddle = (p.SpinStart + p.SpinEnd) / 2;
    p.SpinMiddleTime = 50;
  }

  // One offset for start, middle and end shifts the whole fade: with -20, 255 to 0 becomes 235 to
  // -20. Values outside 0 to 255 stay until InterpolateByte clamps the result.
  const int32_t d = Spread(0, s.AlphaScatter);
  p.ColorStart[3] = Wrap(static_cast<int64_t>(d) + s.ColorStart[3]);
  p.ColorEnd[3] = Wrap(static_cast<int64_t>(d) + s.ColorEnd[3]);
  if (s.UseAlphaMid) {
    p.ColorMiddle[3] = Wrap(static_cast<int64_t>(d) + s.ColorMiddle[3]);
    p.AlphaMiddleTime = s.AlphaMiddleTime;
  } else {
    p.ColorMiddle[3] = static_cast<int32_t>((static_cast<int64_t>(p.ColorStart[3]) + p.ColorEnd[3]) / 2);
    p.AlphaMiddleTime = 50;
  }

  const int32_t f = Spread(100, s.ColorScatter);
  for (int c = 0; c < 3; ++c) {
    p.ColorStart[c] = Channel(s.ColorStart[c], f);
    p.ColorEnd[c] = Channel(s.ColorEnd[c], f);
  }
  if (s.UseColorMid) {
    for (int c = 0; c < 3; ++c) p.ColorMiddle[c] = Channel(s.ColorMiddle[c], f);
    p.ColorMiddleTime = s.ColorMiddleTime;
  } else {
    for (int c = 0; c < 3; ++c)
      p.ColorMiddle[c] = static_cast<int32_t>((static_cast<int64_t>(p.ColorStart[c]) + p.ColorEnd[c]) / 2);
    p.ColorMiddleTime = 50;
  }
}

// Empties the slots and sets the three clocks of each system to time, so the next
// Particles_Process call emits for the time since then. x and y serve that call as the previous
// emitter position.
int32_t Particles_Start(TParticles& particles, int32_t time, float x, float y) {
  particles.X = x;
  particles.Y = y;
  particles.Active = 1;
  for (auto& system : particles.Systems) {
    std::fill(system.Slots.begin(), system.Slots.end(), TParticle{});
    system.StartTime = system.LastProcess = system.LastEmission = time;
    if (!system.Slots.empty())
      Particles_InitParticle(system, system.Slots[0], time, Between(system.MinTime, system.MaxTime), x, y);
  }
  return time;
}

namespace {

bool Dead(const TParticle& p, int32_t time) {
  return p.Lifetime <= 0 || static_cast<int64_t>(p.Birth) + p.Lifetime < time;
}

// Picks the slot of each new particle: the first free slot in slot order, else the one with the
// least life left (the first of equal ones). Free slots are found by one pass that only moves on
// (no slot frees up while emitting); once none is left the slots go into a heap by end time, so a
// frame that refills every slot costs n log n instead of n squared.
class TSlotChooser {
 public:
  explicit TSlotChooser(std::vector<TParticle>& slots) : slots_(slots) {}

  // Needs at least one slot, and a call to Filled before the next Take: a slot taken from the heap
  // is missing there until Filled puts it back.
  size_t Take() {
    if (heap_.empty()) {
      while (freeFrom_ < slots_.size() && slots_[freeFrom_].Lifetime > 0) ++freeFrom_;
      if (freeFrom_ < slots_.size()) return freeFrom_;
      for (size_t k = 0; k < slots_.size(); ++k) heap_.push_back(Entry(k));
      std::make_heap(heap_.begin(), heap_.end(), std::greater<>());
    }
    std::pop_heap(heap_.begin(), heap_.end(), std::greater<>());
    const size_t chosen = heap_.back().second;
    heap_.pop_back();
    return chosen;
  }

  // The slot was given its new particle.
  void Filled(size_t k) {
    if (freeFrom_ < slots_.size()) return;  // still in the pass over free slots
    heap_.push_back(Entry(k));
    std::push_heap(heap_.begin(), heap_.end(), std::greater<>());
  }

 private:
  // A free slot comes before any living one.
  std::pair<int64_t, size_t> Entry(size_t k) const {
    const TParticle& p = slots_[k];
    return {p.Lifetime <= 0 ? INT64_MIN : static_cast<int64_t>(p.Birth) + p.Lifetime, k};
  }

  std::vector<TParticle>& slots_;
  size_t freeFrom_ = 0;
  std::vector<std::pair<int64_t, size_t>> heap_;
};

// Makes the particles due since the last emission; rx, ry is the emitter's position at the
// previous frame and x, y the present one. TimeSpeed is particles per second, or seconds per
// particle when inverted: over 5000 ms an inverted 2 gives two, at 2000 and 4000 ms.
void Emit(TParticleSystem& s, int32_t time, float x, float y, float rx, float ry) {
  const int64_t gap = static_cast<int64_t>(time) - s.LastEmission;
  int64_t count = 0;
  if (s.TimeSpeedInvert) {
    // A rate of no seconds between particles emits nothing rather than dividing by zero.
    if (s.TimeSpeed > 0) count = gap / (static_cast<int64_t>(s.TimeSpeed) * 1000);
  } else {
    count = static_cast<int64_t>(static_cast<__int128>(gap) * s.TimeSpeed / 1000);
  }
  // LastEmission stays as it is here, so gaps too short for one particle add up over the frames.
  // Past this point TimeSpeed is not zero, which emissionTime needs for its division.
  if (count <= 0) return;
  auto emissionTime = [&s](int64_t i) {
    return s.TimeSpeedInvert
               ? s.LastEmission + i * s.TimeSpeed * 1000
               : s.LastEmission + static_cast<int64_t>(static_cast<__int128>(i) * 1000 / s.TimeSpeed);
  };
  // More emissions in one frame than there are slots would only replace each other: a hostile rate
  // or a long pause makes the newest ones, at most one per slot.
  const int64_t first = std::max<int64_t>(1, count - static_cast<int64_t>(s.Slots.size()) + 1);
  // With 8 slots and a count of 100 the loop runs from 93 to 100. With no slots, first is count +
  // 1, so the loop does not run and Take is not called on an empty pool.
  TSlotChooser chooser(s.Slots);
  for (int64_t i = first; i <= count; ++i) {
    const int64_t emission = emissionTime(i);
    const int32_t lifetime = Between(s.MinTime, s.MaxTime);
    // A particle whose whole life fell within the gap is dropped before a slot is taken, so it
    // cannot push out a living one.
    if (emission + lifetime < time) continue;
    const size_t chosen = chooser.Take();
    float ex = rx, ey = ry;
    if (x != rx || y != ry) {
      const double span = static_cast<double>(time) - s.LastProcess;
      // Spreads births along the emitter's path: moving from 0 to 100 in a 40 ms frame, a particle
      // due after 10 ms starts at 25. A second call at the same time has no span and uses the
      // present position.
      const double fraction = span != 0 ? static_cast<double>(emission - s.LastProcess) / span : 1.0;
      ex = static_cast<float>(rx + (x - rx) * fraction);
      ey = static_cast<float>(ry + (y - ry) * fraction);
    }
    Particles_InitParticle(s, s.Slots[chosen], static_cast<int32_t>(emission), lifetime, ex + s.StartCenterX,
                           ey + s.StartCenterY);
    chooser.Filled(chosen);
  }
  // Advances to the last due emission, not to time, so the remainder carries over: at 30 per
  // second a 50 ms gap makes one particle at 33 ms and leaves 17 ms for the next frame.
  s.LastEmission = static_cast<int32_t>(emissionTime(count));
}

}  // namespace

// Runs one frame of a system: expired slots are cleared first so that Emit finds them free, then
// each slot writes its quad. Returns true while the system is within its emission time or has a
// living particle, which tells the caller when the effect is over.
bool Particles_ProcessSystem(TParticleSystem& s, T3D_Sprite& sprite, int32_t time, float x, float y, float rx,
                             float ry, float scale) {
  bool active = false;
  for (auto& p : s.Slots)
    if (p.Lifetime > 0 && static_cast<int64_t>(p.Birth) + p.Lifetime < time) p = TParticle{};

  if (static_cast<int64_t>(time) - s.StartTime <= s.TimeSys || s.TimeInfinity) {
    Emit(s, time, x, y, rx, ry);
    active = true;
  }

  for (size_t v = 0; v < s.Slots.size() && v * 4 + 3 < sprite.Vertices.size(); ++v) {
    TParticle& p = s.Slots[v];
    T3D_VertexSprite* q = &sprite.Vertices[v * 4];
    if (Dead(p, time)) {
      // A slot without a living particle keeps its quad, collapsed to a transparent point, because
      // slots and quads are matched by position.
      for (int k = 0; k < 4; ++k) q[k].X = q[k].Y = 0, q[k].Color = 0;
      continue;
    }
    active = true;
    const double tau = (static_cast<double>(time) - p.Birth) * 100 / p.Lifetime;
    const double t = (static_cast<double>(time) - p.Birth) / 1000;

    double size = Interpolate(p.SizeStart, p.SizeMiddle, p.SizeEnd, p.SizeMiddleTime, tau);
    // The negated test also catches a non-number, which a middle time of 0 gives at age 0 (0 / 0).
    if (!(size >= 0)) size = 0;

    double u = p.TurnRate * t + p.Direction;
    const double uBefore = u;
    // Distance comes straight from the age rather than from adding up frames: speed 100 and
    // acceleration 50 give 50 x 4 / 2 + 200 = 300 after 2 seconds at whatever frame rate.
    double r = p.Acceleration * t * t / 2 + p.Speed * t;
    const double w = p.WindSpeed * t;
    double bx = p.StartX, by = p.StartY;
    if (s.AngleCenter) {
      // Moves the start offset into radius and angle about the emitter position at birth, so that
      // a turn rate carries the particle round that point. uBefore stays without this angle for
      // the wave.
      r += p.Distance;
      u += p.Angle;
      bx = p.EmitterX;
      by = p.EmitterY;
    }
    double px = bx + std::sin(u) * r + std::sin(p.WindDirection) * w;
    double py = by + p.Gravity * t * t / 2 + std::cos(u) * r + std::cos(p.WindDirection) * w;

    if (p.WaveLength > 0 && p.WaveAmplitude > 0) {
      double L, sDist;
      // L is the wave's axis and sDist the distance that drives its phase. Type 0 follows the
      // combined motion between frames, stored before the wave is added so that the wave does not
      // disturb its own axis; type 2 follows the wind, and the rest the particle's own direction.
      if (p.WaveType == 0) {
        L = Particles_Angle(static_cast<float>(p.PreviousX - px), static_cast<float>(p.PreviousY - py));
        p.PreviousX = static_cast<float>(px);
        p.PreviousY = static_cast<float>(py);
        sDist = r + w;
      } else if (p.WaveType == 2) {
        L = p.WindDirection;
        sDist = w;
      } else {
        L = uBefore;
        sDist = r;
      }
      // One wave length of travel is one full turn: with length 40 and no start phase, 10 units
      // give pi/2, the peak of a single-axis wave.
      const double phase = sDist * 2 * kPi / p.WaveLength + p.WavePhase;
      const double P = L + kPi / 2;
      // Both flags together trace a circle of radius WaveAmplitude around the moving point, and
      // WaveInvert reverses its sense. One flag gives a sine along one axis; with neither, the
      // lengthwise axis is used.
      if (p.WaveTransverse && p.WaveLongitudinal) {
        const double sign = p.WaveInvert ? -1 : 1;
        px += (std::sin(L) * std::cos(phase) + sign * std::sin(P) * std::sin(phase)) * p.WaveAmplitude;
        py += (std::cos(L) * std::cos(phase) + sign * std::cos(P) * std::sin(phase)) * p.WaveAmplitude;
      } else {
        const double A = p.WaveTransverse ? P : L;
        px += std::sin(A) * p.WaveAmplitude * std::sin(phase);
        py += std::cos(A) * p.WaveAmplitude * std::sin(phase);
      }
    }

    double angle = 0;
    if (s.SpriteOrientation == 0 || s.SpriteOrientation == 2) {
      const int32_t m = p.SpinMiddleTime;
      // The angle is the spin rate summed over time, as average rate times duration. A 2000 ms
      // life with m = 50 gives T0 = 1 second; spinning up from 0 to 90 degrees per second, the
      // sprite has turned 45 degrees by then. The second formula starts from those 45, so the
      // angle does not jump at the middle.
      const double T0 = static_cast<double>(p.Lifetime) * m / 100000;
      if (m >= RoundInt(tau)) {
        angle = p.StartRotation + t * (p.SpinStart + tau * (p.SpinMiddle - p.SpinStart) / m / 2);
      } else {
        angle = p.StartRotation + (p.SpinStart + p.SpinMiddle) * T0 / 2 +
                (t - T0) * ((p.SpinEnd - p.SpinMiddle) * (tau - m) / (100 - m) / 2 + p.SpinMiddle);
      }
    } else if (s.SpriteOrientation == 1) {
      angle = Particles_Angle(static_cast<float>(p.LastX - px), static_cast<float>(p.LastY - py));
    } else if (s.SpriteOrientation == 3) {
      angle = Particles_Angle(static_cast<float>(p.EmitterX - px), static_cast<float>(p.EmitterY - py));
    }
    // Stored with the wave included, unlike PreviousX and PreviousY, so orientation 1 follows the
    // path as drawn.
    p.LastX = static_cast<float>(px);
    p.LastY = static_cast<float>(py);

    const uint32_t alpha = static_cast<uint32_t>(
        InterpolateByte(p.ColorStart[3], p.ColorMiddle[3], p.ColorEnd[3], p.AlphaMiddleTime, tau));
    uint32_t channel[3];
    for (int c = 0; c < 3; ++c)
      channel[c] = static_cast<uint32_t>(
          InterpolateByte(p.ColorStart[c], p.ColorMiddle[c], p.ColorEnd[c], p.ColorMiddleTime, tau));
    const uint32_t color = (alpha << 24) | (channel[2] << 16) | (channel[1] << 8) | channel[0];

    const double W = s.TextureWidth * size, H = s.TextureHeight * size;
    const double c = std::cos(angle), sn = std::sin(angle);
    const double cW = c * W, cH = c * H, sW = sn * W, sH = sn * H;
    // Rotates the half sizes about the centre so that the quad's own +y axis points to (sin angle,
    // cos angle), matching Particles_Angle. At angle 0 the corners are (-W, -H), (W, -H), (W, H),
    // (-W, H) from the centre.
    const double corners[4][2] = {{px - cW - sH, py + sW - cH},
                                  {px + cW - sH, py - cH - sW},
                                  {px + cW + sH, py + cH - sW},
                                  {px - cW + sH, py + cH + sW}};
    for (int k = 0; k < 4; ++k) {
      q[k].X = static_cast<float>(corners[k][0] * scale);
      q[k].Y = static_cast<float>(corners[k][1] * scale);
      q[k].Color = color;
    }
  }
  sprite.VerticesMoved();
  // Set last, because Emit needs the previous frame's time to place births along the emitter's
  // path.
  s.LastProcess = time;
  return active;
}

bool Particles_Process(TParticles& particles, int32_t scene, int32_t time, float x, float y, float scale,
                       bool move) {
  bool active = false;
  float offsetX = 0, offsetY = 0;
  // Without move the simulation stays at the stored position and the difference becomes a drawing
  // offset, so all particles shift together: stored 100 and x = 130 draw at +30, and 100 remains
  // stored for the next call.
  if (!move) {
    offsetX = x - particles.X;
    offsetY = y - particles.Y;
    x = particles.X;
    y = particles.Y;
  }
  for (auto& system : particles.Systems) {
    T3D_Sprite* sprite = g_render != nullptr ? g_render->Sprite_Get(system.Sprite) : nullptr;
    if (sprite == nullptr) continue;
    if (Particles_ProcessSystem(system, *sprite, time, x, y, particles.X, particles.Y, scale)) active = true;
    // A system without slots still holds the quad its texture was loaded into: nothing to show.
    if (system.SlotCount > 0)
      g_render->Scene_DrawSprite(scene, system.Sprite, RoundInt(offsetX), RoundInt(offsetY), -1);
  }
  // Updated after the loop, because each system needs the old position for its births.
  particles.X = x;
  particles.Y = y;
  particles.Active = active ? 1 : 0;
  return active;
}

// Sprites are released while the records still hold their numbers. The reset then leaves no
// systems, so a second call frees nothing.
void Particles_Free(TParticles& particles) {
  particles.Active = 0;
  for (auto& system : particles.Systems)
    if (g_render != nullptr) g_render->Sprite_Free(system.Sprite);
  particles = TParticles{};
}
