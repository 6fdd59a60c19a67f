#pragma once
// The light panel's values without a window: one light set of [MapLight] as the panel's 42
// controls hold it, read, written and applied to the map's live light.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TIniFile;
struct TLightState;

inline constexpr int32_t LightValueCount = 42;
// Item k of the set at index k - 1.
using TLightValues = std::array<int32_t, LightValueCount>;
extern const TLightValues LightValueDefaults;
// The five colour items (sun, shadow, sky colourisation, fog, fog colourisation), 1-based.
inline constexpr std::array<int32_t, 5> LightColourItems = {1, 6, 7, 13, 14};
bool LightValue_IsColour(int32_t item);

// Apply groups: 0 all, 1 sun position, 2 scene, 3 relief, 4 objects, 5 trees, 6 armies.
enum : int32_t { LightAll = 0, LightSun, LightScene, LightRelief, LightObjects, LightTrees, LightArmies };

// The key of the set edited by chooser entry (0-based): item entry + 1 of [MapLight] "Mode".
std::string LightSet_KeyOf(TIniFile& ini, int32_t entry);
// Reads the chosen set. A missing item takes its default; an item other than a colour outside
// -32768..32767 cannot be held by its control: it takes its default and adds one error line
// naming the key and the value. Returns the key (empty when "Mode" has no such item: the values
// are the defaults then).
std::string LoadLightSet(TIniFile& ini, int32_t entry, TLightValues& values,
                         std::vector<std::string>& errors);
// Writes the 42 values as decimal integers joined by "," under the chosen set's key (in memory:
// the file is written by whoever saves the settings). False when "Mode" has no such entry.
bool StoreLightSet(TIniFile& ini, int32_t entry, const TLightValues& values);

// The sun vector x 2,000,000 for the panel's height and direction in degrees.
struct TVec3;
TVec3 LightPanel_SunVector(int32_t heightDegrees, int32_t directionDegrees);

// Sends the values into the live light of the map: the sun, the scene values, the fog colour as
// the clear colour of "MAIN", and the per-kind factors of the group; raises the pipe's refresh
// flags of the group. Returns whether the camera-dependent view must be refreshed.
bool ApplyLight(const TLightValues& values, int32_t group, TLightState& light);
