/*
 * Carries the scenario settings between the map and the dialog's working copy, converting the
 * start date and the story picture on the way. Story_Load fills a TStoryWork from the map, the
 * dialog edits it, and Story_Save checks it and writes it back. In between, Story_ShowHero swaps
 * the one hero form being edited against the six entries in Heroes, so the shown form has to be
 * stored before another replaces it. The date stays text until Save parses it, and a picture
 * reaches the map only while PicturePending is set.
 */
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/Edit_Story/StoryRules.h"

namespace {

constexpr int32_t MinutesPerYear = 518400, MinutesPerMonth = 43200, MinutesPerDay = 1440;

// The decimal number at 1-based positions from..to, leading blanks allowed; else the default.
int64_t Field(std::string_view text, size_t from, size_t to, int64_t fallback) {
  // A field that the text does not reach to its last position takes the default: "01.02.1400 12:5"
  // has 15 characters, so its minute is 0 and not 5.
  if (text.size() < to) return fallback;
  std::string_view part = text.substr(from - 1, to - from + 1);
  while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  // The number must fill the part to its end: " 7" gives 7, while "7 " and "7x" leave characters
  // over and take the default.
  if (ec != std::errc() || end != part.data() + part.size() || part.empty()) return fallback;
  return value;
}

// Low byte first, as TGA stores it: bytes B8 01 give 440. The caller must have checked that at + 1
// lies inside the array.
uint16_t Read16(const TByteArray& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// TGA header bytes: 0 image-ID length, 1 colour map type, 2 image type (2 = uncompressed true
// colour), 3..7 colour map, 8..11 origin, 12 width, 14 height, 16 bits per pixel, 17 descriptor.
constexpr size_t TgaHeader = 18;

}  // namespace

std::string Story_DateText(int32_t t) {
  char text[32];
  // Each remainder drops the larger units and the division counts the wanted one; days and months
  // count from 0, hence the + 1. 207467310 holds 400 years, 2 months, 14 days and 750 minutes,
  // which gives "15.03.1400 12:30".
  std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d", t % MinutesPerMonth / MinutesPerDay + 1,
                t % MinutesPerYear / MinutesPerMonth + 1, t / MinutesPerYear + 1000, t % MinutesPerDay / 60,
                t % 60);
  return text;
}

bool Story_ParseDate(std::string_view text, int32_t& startTime) {
  // The separators are not looked at, only the positions. A day or month past its end runs on
  // through the sum, so 31.01 is the same minute as 01.02.
  const int64_t day = Field(text, 1, 2, 1), month = Field(text, 4, 5, 1), year = Field(text, 7, 10, 1400),
                hours = Field(text, 12, 13, 12), minutes = Field(text, 15, 16, 0);
  // Summed in 64 bits so that the range check sees the true value before it is narrowed to the
  // field's 32 bits.
  const int64_t t = (year - 1000) * MinutesPerYear + (month - 1) * MinutesPerMonth +
                    (day - 1) * MinutesPerDay + hours * 60 + minutes;
  // Before year 1000 the minutes are negative and no date shows them; past 5142 they overflow.
  if (year < 1000 || t < 0 || t > INT32_MAX) return false;
  startTime = static_cast<int32_t>(t);
  return true;
}

TPictureCheck Story_CheckPicture(const TByteArray& file) {
  TPictureCheck check;
  // Verdict starts as Short, so this return and the one for missing pixels leave it unset.
  if (file.size() < TgaHeader) return check;
  const int32_t width = Read16(file, 12), height = Read16(file, 14), depth = file[16];
  // Judged before size and depth. Without a colour map nothing but the image-ID field lies between
  // header and pixels, which the offset below relies on.
  if (file[1] != 0 || file[2] != 2) {
    check.Verdict = TPictureVerdict::Unsupported;
    return check;
  }
  const bool size = width == Story_PictureWidth && height == Story_PictureHeight;
  if (!size || depth != 32) {
    check.Verdict = !size && depth != 32 ? TPictureVerdict::WrongSizeAndDepth
                    : !size              ? TPictureVerdict::WrongSize
                                         : TPictureVerdict::WrongDepth;
    return check;
  }
  // The image-ID field's length is in byte 0. The pixels take 440 x 220 x 4 = 387200 bytes, so a
  // taken picture is 387218 bytes long, and anything after the pixels in the file is dropped.
  const size_t pixels = TgaHeader + file[0], bytes = static_cast<size_t>(width) * height * 4;
  if (file.size() < pixels + bytes) return check;
  check.Verdict = TPictureVerdict::Taken;
  check.Picture.assign(file.begin(), file.begin() + TgaHeader);
  check.Picture[0] = 0;  // the image-ID field is left out: the pixels follow the header
  check.Picture.insert(check.Picture.end(), file.begin() + static_cast<ptrdiff_t>(pixels),
                       file.begin() + static_cast<ptrdiff_t>(pixels + bytes));
  return check;
}

std::string Story_PictureMessage(TPictureVerdict verdict, const TStoryMessages& texts) {
  switch (verdict) {
    case TPictureVerdict::Taken:
      return {};
    case TPictureVerdict::WrongSize:
      return texts.ImageSize;
    case TPictureVerdict::WrongSizeAndDepth:
      return texts.ImageSize + texts.ImageDepthSuffix;
    case TPictureVerdict::WrongDepth:
      return texts.ImageDepth;
    case TPictureVerdict::Short:
    case TPictureVerdict::Unsupported:
      break;
  }
  return texts.ImageBroken;
}

std::vector<int32_t> Story_PicturePixels(const uint8_t* data, size_t size, int32_t& width, int32_t& height) {
  // Set first, so that a refused picture leaves both at 0.
  width = height = 0;
  if (!data || size < TgaHeader) return {};
  const int32_t w = data[12] | data[13] << 8, h = data[14] | data[15] << 8;
  const size_t first = TgaHeader + data[0];
  // size < first has to come before the subtraction, which would wrap around in unsigned
  // arithmetic. The rest divided by 4 is the number of whole pixels present.
  if (data[16] != 32 || size < first || (size - first) / 4 < static_cast<size_t>(w) * h) return {};
  width = w;
  height = h;
  std::vector<int32_t> pixels(static_cast<size_t>(w) * h);
  // The file's first row is the picture's bottom row.
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = data + first + 4 * (static_cast<size_t>(y) * w + x);
      // TGA stores blue, green, red, alpha. The value has red in the low byte and no alpha: bytes
      // 10 20 30 FF give 0x102030. With 220 rows, file row 0 lands in row 219.
      pixels[static_cast<size_t>(h - 1 - y) * w + x] = p[2] | p[1] << 8 | p[0] << 16;
    }
  return pixels;
}

void Story_ClearLostEvents(TMapStory& header, int32_t eventCount) {
  auto clear = [eventCount](int32_t& reference) {
    // The reference without its last digit and sign is the event's number: with 12 events, 129 and
    // -129 stay and 130 becomes 0. Widening first keeps the absolute value of the smallest int32_t
    // defined.
    if (std::abs(static_cast<int64_t>(reference)) / 10 > eventCount) reference = 0;
  };
  clear(header.VictoryEvent);
  clear(header.DefeatEvent);
  for (int32_t& e : header.NextMapEvents) clear(e);
}

TStoryWork Story_Load(TMapScenario& map, const std::vector<std::string>& defaultGroups, int32_t itemCount) {
  // Runs before the header is copied, so map and working copy agree; the map keeps the cleared
  // references even when nothing is saved.
  Story_ClearLostEvents(map.ScenarioHeader, map.StoryEventCount);
  TStoryWork work;
  const TMapStory& h = map.ScenarioHeader;
  work.Header = h;
  work.Name = map.ScenarioTexts.Name;
  work.Description = map.ScenarioTexts.Description;
  work.CompanyName = map.ScenarioTexts.CampaignName;
  for (int i = 0; i < 3; ++i) work.NextMap[i] = map.ScenarioTexts.NextMapNames[i];
  work.Groups = Groups_Load(h, map.ScenarioTexts, defaultGroups);
  std::copy(std::begin(h.HeroClasses), std::end(h.HeroClasses), work.Heroes.begin());
  work.ItemCount = itemCount;
  work.DateText = Story_DateText(h.StartDate);
  work.HeroGoldCount = h.HeroGold;
  work.VariationChecked = h.PersonalizationMode == 2;
  work.SpecialChecked = h.PersonalizationMode == 3;
  work.CoatX = h.CoatMapX;
  work.CoatY = h.CoatMapY;
  // Hero types count from 1 and Heroes from 0, so type 1 is entry 0.
  work.Hero = Hero_Show(work.Heroes[0], 1, itemCount);
  return work;
}

bool Story_ShowHero(TStoryWork& work, int32_t type, std::string& error) {
  if (type < 1 || type > 6) return false;
  // Type 0 means that no form is shown and there is nothing to store. When storing fails, the old
  // form stays shown with its edits.
  if (work.Hero.Type >= 1 && !Hero_Store(work.Hero, work.Heroes[work.Hero.Type - 1], error)) return false;
  work.Hero = Hero_Show(work.Heroes[type - 1], type, work.ItemCount);
  return true;
}

std::string Story_FileNameOnly(std::string_view path) {
  // Both kinds of slash count: "Maps\Act/two.map" gives "two.map". A path that ends in a separator
  // gives an empty name.
  const size_t at = path.find_last_of("\\/");
  return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

bool Story_Save(TStoryWork& work, TMapScenario& map, const TStoryMessages& texts, std::string& error) {
  // Every check first: a refused value leaves the scenario as it was.
  int32_t startTime = 0;
  if (!Story_ParseDate(work.DateText, startTime)) {
    error = texts.DateRange;
    return false;
  }
  if (work.HeroGoldCount < 0 || work.HeroGoldCount > Hero_MaxGold || work.Hero.Gold < 0 ||
      work.Hero.Gold > Hero_MaxGold) {
    error = texts.GoldRange;
    return false;
  }
  // Brings the shown form into work.Heroes, which is copied to the header below; without this the
  // edits of that type would be lost. It writes only the working copy, so a failure still leaves
  // the map alone.
  if (work.Hero.Type >= 1 && work.Hero.Type <= 6 &&
      !Hero_Store(work.Hero, work.Heroes[work.Hero.Type - 1], error))
    return false;

  // Copied field by field, because the start date, hero gold and hero classes come from members
  // beside work.Header. Assigning the whole struct would put Header's own values of them into the
  // map.
  TMapStory& h = map.ScenarioHeader;
  const TMapStory& w = work.Header;
  map.ScenarioTexts.Name = work.Name;
  map.ScenarioTexts.Description = work.Description;
  Groups_Store(work.Groups, h, map.ScenarioTexts);
  std::copy(work.Heroes.begin(), work.Heroes.end(), std::begin(h.HeroClasses));
  h.Tutorial = w.Tutorial;
  h.Editable = w.Editable;
  std::copy(std::begin(w.HeroClassOffered), std::end(w.HeroClassOffered), std::begin(h.HeroClassOffered));
  h.StartDate = startTime;
  h.Campaign = w.Campaign;
  h.NotFirstOfCampaign = w.NotFirstOfCampaign;
  map.ScenarioTexts.CampaignName = work.CompanyName;
  h.VictoryEvent = w.VictoryEvent;
  h.DefeatEvent = w.DefeatEvent;
  for (int i = 0; i < 3; ++i) {
    h.NextMapEvents[i] = w.NextMapEvents[i];
    map.ScenarioTexts.NextMapNames[i] = work.NextMap[i];
  }
  h.CarryMilitia = w.CarryMilitia;
  h.CarryNamedCharacters = w.CarryNamedCharacters;
  h.CarryEquipment = w.CarryEquipment;
  h.CarryInventory = w.CarryInventory;
  h.CarryHeroLevel = w.CarryHeroLevel;
  h.CarryGold = w.CarryGold;
  h.CarryFollowers = w.CarryFollowers;
  h.CarryQuestItems = w.CarryQuestItems;
  h.DayDelay = w.DayDelay;
  h.WitchLine = w.WitchLine;
  h.HereticLine = w.HereticLine;
  h.NecromancerLine = w.NecromancerLine;
  h.HeroExperienceFactor = w.HeroExperienceFactor;
  h.HeroEndLevel = w.HeroEndLevel;
  h.UnitEndLevel = w.UnitEndLevel;
  h.MaxUnitSupport = w.MaxUnitSupport;
  // The range check above makes this narrowing lossless.
  h.HeroGold = static_cast<uint16_t>(work.HeroGoldCount);
  h.ManualIncome = w.ManualIncome;
  h.ArmyAutoExperience = w.ArmyAutoExperience;
  h.GarrisonAutoExperience = w.GarrisonAutoExperience;
  h.GarrisonHeroAutoExperience = w.GarrisonHeroAutoExperience;
  h.PersonalizationAllowed = w.PersonalizationAllowed;
  // Special wins when both boxes are checked.
  if (work.SpecialChecked)
    h.PersonalizationMode = 3;
  else if (work.VariationChecked)
    h.PersonalizationMode = 2;
  else if (!w.PersonalizationAllowed)
    h.PersonalizationMode = 0;
  h.Coat = w.Coat;
  h.CoatMapX = static_cast<uint16_t>(work.CoatX);
  h.CoatMapY = static_cast<uint16_t>(work.CoatY);
  if (work.PicturePending) {
    map.ScenarioImage = std::move(work.Picture);
    // The size is read from the map's array after the move, since work.Picture no longer holds the
    // bytes.
    map.ScenarioImageSize = static_cast<int32_t>(map.ScenarioImage.size());
    work.PicturePending = false;
    work.Picture.clear();
  }
  return true;
}
