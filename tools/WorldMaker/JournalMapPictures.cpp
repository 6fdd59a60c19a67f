// The journal minimap's glow round the places of a tracked quest: one particle set of soft golden
// sparks rising from the marker, with its dot texture.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/WorldMaker/Picture.h"
#include "tools/WorldMaker/WorldMaker.h"

namespace {

// Writes three files under one base name: the same dot picture twice, then the particle
// description as text. The dot is computed texel by texel, while the settings of the two particle
// systems are held ready here with their CRLF line ends. The registered job runs the whole
// sequence, and the first failed write ends it with false.
constexpr char kQuestMap[] =
    "[Main]\r\nSystemsCount=2\r\n"
    "[System1]\r\nMinTime=900\r\nMaxTime=900\r\nTimeInfinity=Yes\r\nTimeSys=3600000\r\nTimeSpeed=3\r\n"
    "UseAlpha=No\r\nStartSizeX=2\r\nStartSizeY=2\r\nStartCenterX=0\r\nStartCenterY=0\r\n"
    "SizeStart=20\r\nSizeEnd=58\r\nSizeScatter=4\r\n"
    "ColorStart=255,210,90,150\r\nColorEnd=255,170,40,0\r\n"
    "[System2]\r\nMinTime=700\r\nMaxTime=1200\r\nTimeInfinity=Yes\r\nTimeSys=3600000\r\nTimeSpeed=8\r\n"
    "UseAlpha=No\r\nStartSizeX=10\r\nStartSizeY=6\r\nStartCenterX=0\r\nStartCenterY=0\r\n"
    "SpeedMin=14\r\nSpeedMax=26\r\nSpeedDirection=180\r\nSpeedAngle=25\r\n"
    "SizeStart=9\r\nSizeEnd=3\r\nColorStart=255,230,140,230\r\nColorEnd=255,140,30,0\r\n";

TPicture Dot(int32_t size) {
  TPicture p(size, size);
  const float c = float(size) * 0.5f;
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) {
      const float d = std::hypot(float(x) + 0.5f - c, float(y) + 0.5f - c) / c;
      // Without the clamp the corners, which lie further than c from the centre, would give a
      // negative a that squares back to a visible value. At size 32 a corner has d near 1.37.
      const float a = std::clamp(1 - d, 0.0f, 1.0f);
      p.At(x, y) = {1, 1, 1, a * a};
    }
  return p;
}

bool MakeQuestMap(const std::string& out) {
  const std::string base = "Interface/Windows/Journal/2DEffects/QuestMap";
  for (const char* n : {"1", "2"})
    if (!World_WritePicture(out, base + n + ".TGA", Dot(32))) return false;
  // Going through a string leaves out the literal's closing zero byte, so the file ends with the
  // last CRLF.
  const std::string text = kQuestMap;
  return World_WriteFile(out, base + ".Psi", std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace

void JournalMapPictures_AddJobs(std::vector<TWorldJob>& jobs) {
  jobs.push_back({"journal quest glow", MakeQuestMap});
}
