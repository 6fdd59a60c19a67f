/*
 * Moves a point's settings between its map record and a plain form, without any window. Point_Load
 * chooses the panel and fills the form by kind; Point_Store checks the form and writes it back.
 * Both rely on Point_Valid before they index the map's tables.
 */
#include "editor/Edit_Point/PointRules.h"

std::string Point_Caption(const std::string& caption, int32_t index) {
  return caption + " \xE2\x84\x96 " + std::to_string(index);
}

// Indexes start at 1, so a map with 3 points needs at least 4 entries in both tables; the size
// checks cover tables shorter than the count says.
bool Point_Valid(const TMapScenario& map, int32_t index) {
  return index >= 1 && index <= map.MapPointCount && index <= Point_MaxIndex &&
         static_cast<size_t>(index) < map.MapPoints.size() &&
         static_cast<size_t>(index) < map.PointTexts.size();
}

TPointForm Point_Load(const TMapScenario& map, int32_t index, const std::string& startCaption) {
  TPointForm form;
  if (!Point_Valid(map, index)) return form;
  const TMapPoint& p = map.MapPoints[index];
  form.Kind = p.Kind;
  form.Uid = p.UID;
  form.Name = map.PointTexts[index];
  const auto impassable = [&] {
    form.Radius = p.Radius;
    form.StartBlocked = p.Impassable != 0;
    form.StartHidden = p.ObjectsHidden != 0;
  };
  const auto light = [&] {
    form.LightColor = p.LightColour;
    form.LightRadius = p.LightRadius;
    form.Shadows = p.LightShadows != 0;
    form.Manual = p.LightSwitched != 0;
    form.LightOn = p.LightOn != 0;
  };
  switch (p.Kind) {
    case 1:
      form.Panel = TPointPanel::StartHero;
      form.Name = startCaption;
      form.NameEnabled = false;
      form.StartHero = p.HeroClass;
      break;
    case 2:
      form.Panel = TPointPanel::Impassable;
      impassable();
      break;
    case 3:
      form.Panel = TPointPanel::Light;
      light();
      break;
    default:
      form.Panel = TPointPanel::All;
      impassable();
      light();
      form.StartHero = p.HeroClass;
      break;
  }
  return form;
}

bool Point_Store(const TPointForm& form, TMapScenario& map, int32_t index, std::string& error) {
  if (!Point_Valid(map, index)) {
    error = "Point " + std::to_string(index);
    return false;
  }
  const struct {
    const char* Field;
    int32_t Value;
  } bytes[] = {
      {"BlockRadius", form.Radius}, {"LightRadius", form.LightRadius}, {"StartHero", form.StartHero}};
  // All values are checked before the first write, so a refusal leaves the record untouched. 255
  // passes; 256 would become 0 in the byte casts below.
  for (const auto& b : bytes)
    if (b.Value < 0 || b.Value > 255) {
      error = b.Field;
      return false;
    }
  TMapPoint& p = map.MapPoints[index];
  // The kind comes from the record, not the form. For kind 1 Point_Load put the caption in Name,
  // and writing it would replace the point's stored text.
  if (p.Kind != 1) map.PointTexts[index] = form.Name;
  p.Radius = static_cast<uint8_t>(form.Radius);
  p.Impassable = form.StartBlocked;
  p.ObjectsHidden = form.StartHidden;
  p.LightColour = form.LightColor;
  p.LightRadius = static_cast<uint8_t>(form.LightRadius);
  p.LightShadows = form.Shadows;
  p.LightSwitched = form.Manual;
  p.LightOn = form.LightOn;
  p.HeroClass = static_cast<uint8_t>(form.StartHero);
  return true;
}
