// The content of the sample scenarios: the hero classes, settlements with garrisons, hire slots
// and goods, armies of every behaviour with patrol zones, event points, and story events whose
// requirements and results together use every kind the story rules know.
#include <algorithm>
#include <cmath>

#include "gamedata/Global/Units.h"
#include "platform/System/CodePage.h"
#include "tools/ScenarioMaker/ScenarioMaker.h"

namespace {

constexpr float kPi = 3.14159265f;

// Pairs the two languages of one phrase. Every text made here stays bilingual in TScenarioTexts;
// Texts_Apply later picks one side through In(language), so the map itself can be written out once
// for each language.
TBiText T(const char16_t* eng, const char16_t* rus) { return {eng, rus}; }
// Appends a blank and two digits to both languages, padding with a zero: 7 gives " 07" and 42
// gives " 42". The tens and units are built as single characters, so n must lie between 0 and 99
// for both to be digits.
TBiText Numbered(const TBiText& text, int32_t n) {
  const std::u16string number = u" " + std::u16string(1, char16_t(u'0' + n / 10)) + char16_t(u'0' + n % 10);
  return {text.Eng + number, text.Rus + number};
}

// Raises a result below 1 to unit 1, so the callers can store the number in a slot without testing
// it. The price is that a misspelt tag shows up as unit 1 in the scenario and not as an error.
int32_t UnitByTag(const TRulesTables& rules, const char* tag) {
  return std::max(1, Unit_FindByTag(rules, tag));
}

// Items of one main type, in item order.
std::vector<int32_t> ItemsOfType(const TRulesTables& rules, const char* type) {
  // Items are numbered from 1 to ItemCount inclusive; entry 0 of the table is skipped.
  std::vector<int32_t> items;
  for (int32_t i = 1; i <= rules.ItemCount; ++i)
    if (ItemTypeNames[rules.ItemTable[i].MainType] == type) items.push_back(i);
  // Keeps the list from ever being empty. Callers take element 0 or an index modulo size(), and an
  // empty list would mean a bad read or a division by zero. Rules without a single item of the
  // type therefore yield item 1.
  if (items.empty()) items.push_back(1);
  return items;
}

// Starts from a zeroed slot, so fields not named here stay 0, and sets WeaponChoice to -1 because
// 0 could be taken for a real choice. The count is narrowed to a byte and must stay within 0 to
// 255. Leaders, heroes and garrison commanders are passed kind 5; ordinary troops use 0, 1 or the
// default 2.
TUnitSlot Slot(int32_t type, int32_t count, uint8_t kind = 2) {
  TUnitSlot s{};
  s.UnitType = int16_t(type), s.UnitCount = uint8_t(count), s.RecruitKind = kind, s.WeaponChoice = -1;
  return s;
}

// Numbers the 64 x 64 blocks of the map from 1, running along z first and then along x. On a side
// of 512 there are 8 blocks to a column, so x = 130, z = 70 gives 2 * 8 + 1 + 1 = 18. Coordinates
// are rounded before the division, so 63.6 already counts as block 1. A z that reaches the side
// would land in the next column's first block.
int32_t LandCell(int32_t side, float x, float z) {
  return int32_t(std::lround(x)) / 64 * (side / 64) + int32_t(std::lround(z)) / 64 + 1;
}

// A template that addBuilding turns into a map record. Hires and Trades decide whether the hire
// and shop fields are filled at all, while Type is compared with fixed numbers there to choose
// income, garrison commander, services, treasury and control distance. A new Type has to be
// checked against those comparisons.
struct TSettlementKind {
  int32_t Category, Type;
  TBiText Name;
  float EnterZ;  // the entrance pad's distance in front of the model's centre
  bool Hires, Trades;
  TBiText Description;  // kept where no story tells the place
};

// Packs one requirement or result. Params and the sub-kind are squeezed into bytes, so a negative
// one would wrap (-1 becomes 255), whereas Values keep their sign, which the -150 gold of "Pay
// them" relies on. What a kind means depends on the list it is put in: kind 2 is a date among
// requirements, but hands over or takes items among results.
TStoryRow Row(uint8_t kind, std::array<int8_t, 3> params, int8_t sub, std::array<int32_t, 3> values) {
  TStoryRow r{};
  r.Kind = kind;
  for (int k = 0; k < 3; ++k) r.Params[k] = uint8_t(params[size_t(k)]);
  r.SubKind = uint8_t(sub);
  for (int k = 0; k < 3; ++k) r.Values[k] = values[size_t(k)];
  return r;
}

}  // namespace

// Writes one language of the texts into the map. Running it again with another language replaces
// the first, since values are overwritten and growing lists are cleared beforehand. Entry i of a
// text list goes to slot i + 1 of the map, because map records count from 1. Apart from the group
// names and the lists inside an event nothing is resized, so Scenario_Make must have sized the
// arrays first.
void Texts_Apply(TMapScenario& map, const TScenarioTexts& texts, uint8_t language) {
  map.ScenarioTexts.Name = texts.Name.In(language);
  map.ScenarioTexts.Description = texts.Description.In(language);
  map.ScenarioTexts.CampaignName = texts.CampaignName.In(language);
  map.ScenarioTexts.GroupNames.clear();
  for (const TBiText& g : texts.GroupNames)
    map.ScenarioTexts.GroupNames.push_back(Wide_ToNarrow(g.In(language)));
  // The three texts of an army are its name, a text that Scenario_Make leaves empty, and its
  // description. Buildings below follow the same order.
  for (size_t a = 0; a < texts.Armies.size(); ++a)
    map.ArmyTexts[a + 1] = {Wide_ToNarrow(texts.Armies[a][0].In(language)),
                            Wide_ToNarrow(texts.Armies[a][1].In(language)),
                            Wide_ToNarrow(texts.Armies[a][2].In(language))};
  for (size_t b = 0; b < texts.Buildings.size(); ++b)
    map.BuildingTexts[b + 1] = {Wide_ToNarrow(texts.Buildings[b][0].In(language)),
                                Wide_ToNarrow(texts.Buildings[b][1].In(language)),
                                Wide_ToNarrow(texts.Buildings[b][2].In(language))};
  for (size_t p = 0; p < texts.Points.size(); ++p)
    map.PointTexts[p + 1] = Wide_ToNarrow(texts.Points[p].In(language));
  for (size_t e = 0; e < texts.Events.size(); ++e) {
    const TScenarioTexts::TEvent& from = texts.Events[e];
    TStoryEventText& to = map.StoryEventTexts[e + 1];
    to.Title = from.Title.In(language), to.Text = from.Text.In(language);
    // These lists are refilled with push_back, so without clearing them a second call would put
    // the new language behind the old one and each choice would still show its first text.
    to.ChoiceTexts.clear(), to.Captions.clear(), to.JournalTexts.clear();
    for (const TBiText& t : from.Choices) to.ChoiceTexts.push_back(t.In(language));
    for (const TBiText& t : from.Captions) to.Captions.push_back(t.In(language));
    for (const TBiText& t : from.Journal) to.JournalTexts.push_back(t.In(language));
  }
  for (size_t v = 0; v < texts.Variables.size(); ++v)
    map.EventVariableNames[v + 1] = texts.Variables[v].In(language);
  for (size_t k = 0; k < texts.Characters.size(); ++k) {
    // The name and description are held twice: wide in the character and narrowed inside its unit.
    // The wide fields must be assigned first, because the unit's copies are made from them. Slot k
    // + 1 has to exist already.
    TNamedCharacter& character = map.NamedCharacters[k + 1];
    character.Name = texts.Characters[k][0].In(language);
    character.Description = texts.Characters[k][1].In(language);
    character.Unit.Name.Set(Wide_ToNarrow(character.Name));
    character.Unit.Description.Set(Wide_ToNarrow(character.Description));
  }
}

// Builds the whole map in an order that later steps depend on. Terrain comes first, since
// buildings, points and armies read heights, slopes and trees from it; buildings precede armies,
// which look for the nearest one and choose a home among them; points precede events, which name
// them by number. Buildings and points are counted up from the values found in map, and their
// texts are appended in step, so both map and texts must arrive empty or the numbering drifts
// apart.
void Scenario_Make(const TScenarioSpec& spec, const TRulesTables& rules, TMapScenario& map,
                   TScenarioTexts& texts) {
  const int32_t n = spec.Side;
  TMapStory& header = map.ScenarioHeader;
  texts.Name = spec.Name, texts.Description = spec.Description;

  // ---- Settlements and the roads between them -----------------------------------------------
  // Sites west and east of the river; the first five are the sample's town, castle and three
  // villages, the rest (Bench) spread over the inner square.
  TTerrainPlan plan;
  // Maps with a side above 512 get 0.6 of the tree density; a side of exactly 512 still has the
  // full 1.0.
  plan.Side = n, plan.Seed = spec.Seed, plan.TreeDensity = n > 512 ? 0.6f : 1.0f;
  // The campaign maps' river runs between high hills: without a gentler fall their banks are
  // cliffs, and the bridge leads nowhere. Sample and Bench keep the relief their tests know.
  if (spec.Campaign > 0) plan.RiverBankGrade = 0.6f;
  const float inner = plan.InnerSide();
  // Takes a position as fractions of the inner square, 0 at one edge and 1 at the other, so the
  // same layout fits every map side. The radius is not scaled.
  auto at = [&plan](float u, float v, float radius) {
    return TSite{plan.Inner(u), plan.Inner(v), radius};
  };
  const std::vector<TSettlementKind> kinds = {
      {1, 0, T(u"Eastmarch", u"Восточная Марка"), 7.2f + 1, true, true,
       T(u"A walled market town; its guilds hire out spearmen and sell what the caravans bring.",
         u"Торговый город за стеной; его гильдии нанимают копейщиков и продают привезённое обозами.")},
      {2, 1, T(u"Greywall Castle", u"Замок Серостен"), 6.2f + 1, true, true,
       T(u"A grey keep on a hill; its lord's taxes feed the garrison and the smiths below the walls.",
         u"Серая твердыня на холме; подати её лорда кормят гарнизон и кузнецов под стенами.")},
      {10, 6, T(u"Millbrook", u"Мельничный Ручей"), 6 + 1, true, true,
       T(u"Millers and bee-keepers along a brook; they trade flour for news.",
         u"Мельники и пасечники вдоль ручья; меняют муку на новости.")},
      {11, 6, T(u"Ashford", u"Ясеньброд"), 5 + 1, true, false,
       T(u"Ferrymen's huts under the ash trees by a shallow ford.",
         u"Хижины перевозчиков под ясенями у мелкого брода.")},
      {12, 6, T(u"Thornby", u"Терновка"), 4 + 1, true, false,
       T(u"A hedged hamlet of shepherds who bar their doors at dusk.",
         u"Деревушка пастухов за живой изгородью; на закате здесь запирают двери.")},
      {8, 4, T(u"Chapel Hill Church", u"Церковь на холме"), 3.5f + 1, true, false,
       T(u"A white church on a hill; its priests tend the wounded for a prayer.",
         u"Белая церковь на холме; её священники лечат раненых за молитву.")},
      {13, 8, T(u"The Crooked Boar", u"Кривой Кабан"), 2.3f + 1, false, true,
       T(u"A tavern where drovers trade rumours, and sometimes goods nobody asks about.",
         u"Трактир, где гуртовщики меняются слухами, а порой и товаром, о котором не спрашивают.")},
      {5, 2, T(u"Oakfort", u"Дубовый Острог"), 4.2f + 1, true, false,
       T(u"A timber fort of oak logs that guards the woodcutters' road.",
         u"Бревенчатый острог из дуба; стережёт дорогу лесорубов.")},
      {6, 3, T(u"Saint Alder Abbey", u"Обитель святого Ольха"), 5.2f + 1, true, true,
       T(u"An abbey of brewing monks; its cellars are deep and its gates open to travellers.",
         u"Обитель монахов-пивоваров; погреба её глубоки, а ворота открыты путникам.")},
      {15, 10, T(u"Crossroads Market", u"Торг на перекрёстке"), 4.2f + 1, false, true,
       T(u"Stalls where four roads meet; every pedlar of the border passes here once a week.",
         u"Лотки там, где сходятся четыре дороги; каждый коробейник порубежья бывает здесь раз в неделю.")},
      {30, 16, T(u"Border Camp", u"Пограничный лагерь"), 4.7f + 1, true, false,
       T(u"Tents and a palisade where the border levy drills between harvests.",
         u"Шатры и частокол, где порубежное ополчение учится между жатвами.")},
      {17, 13, T(u"Old Keep Ruins", u"Руины старой крепости"), 0, false, false,
       T(u"Fallen walls of a keep nobody remembers building.",
         u"Рухнувшие стены крепости; никто уже не помнит, кто её строил.")},
      {28, 14, T(u"Quiet Graves", u"Тихое кладбище"), 3 + 1, false, false,
       T(u"Leaning stones under yew trees; the villagers leave bread here at midwinter.",
         u"Покосившиеся камни под тисами; в середине зимы сельчане оставляют здесь хлеб.")},
      {29, 15, T(u"Stone Circle", u"Каменный круг"), 1 + 1, false, false,
       T(u"Standing stones older than the kingdom; the grass inside never grows tall.",
         u"Стоячие камни старше королевства; трава внутри круга никогда не вырастает высокой.")},
      {3, 1, T(u"Hawk Tower Castle", u"Замок Ястребиная Башня"), 4.7f + 1, true, true,
       T(u"A castle with one tall tower where the falconers of the march keep their birds.",
         u"Замок с одной высокой башней, где сокольники марки держат своих птиц.")},
      {9, 5, T(u"Wayside Chapel", u"Придорожная часовня"), 1.4f + 1, false, false,
       T(u"A roofed shrine by the road where carters stop to light a candle.",
         u"Крытая часовня у дороги, где возчики останавливаются зажечь свечу.")}};
  // Order matters: site k belongs to entry k of kinds, and the road list below names sites by the
  // same index.
  const TSite sampleSites[] = {at(0.25f, 0.3f, 12), at(0.76f, 0.32f, 10), at(0.2f, 0.72f, 9),
                               at(0.72f, 0.74f, 8), at(0.42f, 0.88f, 7)};
  for (const TSite& site : sampleSites) plan.Sites.push_back(site);
  const int32_t extra = spec.ExtraBuildings;
  for (int32_t k = 0; k < extra; ++k) {
    // A grid of further sites, jittered, away from the river.
    const int32_t cols = 6;
    // Places site k at the centre of its grid cell, inside a margin of 0.08 on each edge. The
    // number of rows is extra / 6 rounded up. With 14 extra sites there are 3 rows, and k = 8
    // falls in column 2, row 1: u = 0.08 + 0.84 * 2.5 / 6 = 0.43 and v = 0.08 + 0.84 * 1.5 / 3 =
    // 0.50.
    float x = plan.Inner(0.08f + 0.84f * (float(k % cols) + 0.5f) / float(cols));
    float z = plan.Inner(0.08f + 0.84f * (float(k / cols) + 0.5f) / float((extra + cols - 1) / cols));
    // The shift depends on the seed and k alone, so a scenario comes out the same each time it is
    // made. For hash values from 0 to 1 it reaches at most 2.5% of the inner side either way. The
    // last arguments, 11 and 12, give the two axes different draws; with equal ones all sites
    // would shift along a diagonal.
    x += (Hash_Unit(spec.Seed, uint32_t(k), 11) - 0.5f) * inner * 0.05f;
    z += (Hash_Unit(spec.Seed, uint32_t(k), 12) - 0.5f) * inner * 0.05f;
    // The river's x changes with z, so it has to be asked for after z has been shifted.
    const float river = Terrain_RiverX(plan, z);
    // Moves the site a further 30 away on the side where it already stands: 5 east of the river
    // becomes 35 east. A site exactly on the river goes east.
    if (std::fabs(x - river) < 30) x += x < river ? -30.0f : 30.0f;
    // Holds the site 20 inside the inner square, as the shift and the push from the river can both
    // carry it outwards.
    plan.Sites.push_back({std::clamp(x, plan.Inner(0) + 20, plan.Inner(1) - 20),
                          std::clamp(z, plan.Inner(0) + 20, plan.Inner(1) - 20), 6});
  }
  // Pairs of indices into plan.Sites, counted from 0, unlike the building numbers, which start at
  // 1. The five sites form a closed ring, 0-1-3-4-2-0.
  plan.Roads = {{0, 1}, {0, 2}, {1, 3}, {3, 4}, {2, 4}};
  // Each extra site is joined to the one before it, and site 5 to site 4, so the whole chain hangs
  // on the ring and no settlement is left without a road.
  for (int32_t k = 5; k < int32_t(plan.Sites.size()); ++k) plan.Roads.push_back({k, k - 1});
  // The mill beside the first village stands in a clearing that meets the village's, so that no
  // wood shuts it in.
  const TSite& millbrook = plan.Sites[2];
  // The mill lies 17.2 from the village centre, about the sum of the two radii, 9 and 8, which is
  // what makes the clearings meet. millbrook is a reference into plan.Sites, so no site may be
  // added between taking it and this use.
  const TSite mill{millbrook.X + 14, millbrook.Z - 10, 8};
  plan.Clearings.push_back(mill);
  // The plan has to be complete here, as sites, roads and clearings added afterwards would not
  // shape the ground. The returned crossing places the bridge, the ford and the bridge guards'
  // patrols; its y is the map's z.
  const TPoint2 crossing = Terrain_Make(map, plan);

  // ---- Buildings ----------------------------------------------------------------------------
  const int32_t hero = UnitByTag(rules, "HeroKnight");
  const std::vector<int32_t> swords = ItemsOfType(rules, "Sword"), potions = ItemsOfType(rules, "Potion");
  const std::vector<int32_t> shields = ItemsOfType(rules, "Shield"), rings = ItemsOfType(rules, "Ring");
  const std::vector<int32_t> horses = ItemsOfType(rules, "Horse");
  const char* recruits[] = {"Militia", "Spearman",    "Archer", "Swordsman",
                            "Pikeman", "Crossbowman", "Monk",   "Priest"};
  // Adds one building with its text and returns its number, counted from 1. number is only a
  // source of variety: it turns the coat, troops, hires and goods through their lists. For the
  // castle, number 1, it gives coat 2, four Spearmen in the garrison, and Spearman, Archer and
  // Swordsman for hire.
  auto addBuilding = [&](const TSettlementKind& kind, float x, float z, float angle, const TBiText& name,
                         int32_t number) {
    const int32_t b = ++map.MapBuildingCount;
    TMapBuilding& r = map.MapBuildings[size_t(b)];
    // Category 31 is the bridge. It is set at the water level, because the height of the ground
    // under the crossing says nothing about where the deck belongs.
    r.X = x, r.Z = z, r.Y = kind.Category == 31 ? plan.WaterLevel : Terrain_Height(map, x, z);
    r.Scale = 1, r.Angle = angle, r.Category = kind.Category, r.Model = 0;
    r.LandCell = LandCell(n, x, z);
    r.BuildingType = uint8_t(kind.Type);
    r.UnitSupport = kind.Hires ? 3 : 0;
    r.GoldIncome = uint8_t(kind.Type <= 1 ? 40 : 10);
    r.Coat = r.CoatByte = uint8_t(1 + number % 84);
    r.GarrisonSupport = 5;
    r.Percentage = 100;
    // Every building gets these three garrison slots, the mill, the bridge and the ruins included.
    // Types 0 to 2 are led by a Castellan, the others by a TownGuard.
    r.Garrison[0] = Slot(UnitByTag(rules, kind.Type <= 2 ? "Castellan" : "TownGuard"), 1, 5);
    r.Garrison[1] = Slot(UnitByTag(rules, recruits[number % 8]), 3 + number % 3);
    r.Garrison[2] = Slot(UnitByTag(rules, "Archer"), 2);
    if (kind.Hires)
      for (int32_t h = 0; h < 3; ++h) {
        THireEntry& e = r.Hire[h];
        // The three offers are neighbours in recruits and wrap at its end: number 7 offers Priest,
        // Militia and Spearman. The 8 must match the length of the list.
        e.UnitType = int16_t(UnitByTag(rules, recruits[(number + h) % 8]));
        e.MaxCount = uint8_t(4 + h), e.StartCount = 2, e.Days = uint8_t(3 + h),
        e.RecruitMode = uint8_t(h % 3);
        e.HeroMayHire = 1, e.OthersMayHire = 1;
      }
    if (kind.Trades) {
      // Settlements with different numbers start at different goods, and the modulo lets a short
      // list repeat. It relies on ItemsOfType never returning an empty list.
      r.ShopItems[0] = uint16_t(swords[size_t(number) % swords.size()]);
      r.ShopItems[1] = uint16_t(potions[size_t(number) % potions.size()]);
      r.ShopItems[2] = uint16_t(shields[size_t(number) % shields.size()]);
      r.ShopItems[3] = uint16_t(rings[size_t(number) % rings.size()]);
      r.TradesGood = r.TradesNeutral = 1;
      r.TradesEvil = uint8_t(number % 2);
      for (int32_t g = 0; g < 4; ++g) {
        // Four neighbouring groups out of 1 to 5, wrapping round: number 3 yields 4, 5, 1, 2. As
        // there are four offers and five groups, no group comes twice in one shop.
        r.GoodsGroups[g] = uint8_t(1 + (number + g) % 5);
        r.OfferCounts[g] = uint8_t(2 + g);
        r.MinPrices[g] = uint16_t(20 * (g + 1)), r.MaxPrices[g] = uint16_t(400 * (g + 1));
        r.PriceMargins[g] = 15;
      }
      if (kind.Type == 0 || kind.Type == 10)
        r.SellsHorses = 1, r.HorseOffers = 2, r.HorseMinPrice = 200, r.HorseMaxPrice = 900;
    }
    r.Services[0] = kind.Type <= 2;
    r.Services[1] = kind.Type <= 2 || kind.Type == 6;
    r.Services[2] = kind.Hires;
    r.Services[3] = kind.Trades;
    r.Services[4] = kind.Type == 6;
    r.Services[6] = kind.Type == 15;
    r.Services[7] = kind.Type == 13;
    r.GarrisonGold = kind.Type <= 2 ? 500 : 100;  // the treasury
    r.Owner = -1;
    // Not 0, because 0 is a real group, the Free folk.
    r.Group = -1;
    r.Healing = kind.Type == 3 || kind.Type == 4 ? 20 : 5;
    r.Rest = 1;
    r.ControlDistance = kind.Type <= 2 ? 40 : 0;
    // The entrance lies EnterZ in front of the centre, turned with the building. At angle 0 that
    // is straight along +z, so the town's 8.2 is added to z alone; the bridge has 0 and is entered
    // at the crossing itself. Armies aim their second patrol zone at this cell, not at the centre.
    r.CellX = int16_t(std::lround(x + std::sin(angle) * kind.EnterZ));
    r.CellZ = int16_t(std::lround(z + std::cos(angle) * kind.EnterZ));
    r.UID = Map_NextUID(header, Map_UIDBuilding);
    // Must happen once for each building counted above, as a text finds its building purely by
    // position.
    texts.Buildings.push_back({name, TBiText{}, kind.Description});
    return b;
  };
  // These must be the first buildings added: they receive numbers 1 to 5, and the story below
  // refers to the castle as 2 and the village as 3. The mill then becomes 6, the bridge 7, and the
  // extra settlements start at 8.
  for (int32_t k = 0; k < 5; ++k)
    addBuilding(kinds[size_t(k)], plan.Sites[size_t(k)].X, plan.Sites[size_t(k)].Z, 0, kinds[size_t(k)].Name,
                k);
  // The mill beside the first village, the bridge where the road crosses the river.
  addBuilding({32, 19, T(u"Windmill", u"Ветряная мельница"), 2.3f, false, false,
               T(u"A windmill that grinds the village's corn; its sails can be seen for miles.",
                 u"Ветряная мельница, что мелет деревенское зерно; её крылья видны за много вёрст.")},
              mill.X, mill.Z, 0.4f, T(u"Millbrook Windmill", u"Мельница Мельничного Ручья"), 5);
  addBuilding({31, 18, T(u"Bridge", u"Мост"), 0, false, false,
               T(u"A stone bridge of the old kings; whoever holds it holds the road across the river.",
                 u"Каменный мост древних королей; кто держит его, тот держит дорогу через реку.")},
              crossing.x, crossing.y, kPi / 2, T(u"Old Bridge", u"Старый мост"), 6);
  for (int32_t k = 0; k < extra; ++k) {
    // Walks through the kinds after the first five and starts over. There are 11 of them, so k =
    // 11 is a church again, told apart from the first by its number: "Chapel Hill Church 12".
    const TSettlementKind& kind = kinds[size_t(5 + k % (int32_t(kinds.size()) - 5))];
    const TSite& site = plan.Sites[size_t(5 + k)];
    addBuilding(kind, site.X, site.Z, 0, Numbered(kind.Name, k + 1), 7 + k);
  }

  // ---- Factions, hero classes, the header -----------------------------------------------------
  header.GroupCount = 3;
  texts.GroupNames = {T(u"Free folk", u"Вольный люд"), T(u"Kingdom", u"Королевство"),
                      T(u"Outlaws", u"Разбойники"), T(u"The Restless Dead", u"Неупокоенные")};
  map.ScenarioTexts.GroupTable.assign(4, std::vector<int32_t>(4, 0));
  // Rows and columns follow the order of GroupNames, which is also the Group number the armies
  // carry. The table is symmetric and has to be edited in pairs: Kingdom and Outlaws are -60 at
  // both [1][2] and [2][1].
  const int32_t relations[4][4] = {
      {100, 20, -20, -100}, {20, 100, -60, -100}, {-20, -60, 100, -50}, {-100, -100, -50, 100}};
  for (int32_t a = 0; a < 4; ++a)
    for (int32_t b = 0; b < 4; ++b) map.ScenarioTexts.GroupTable[size_t(a)][size_t(b)] = relations[a][b];
  for (int32_t c = 0; c < 3; ++c) {
    header.HeroClassOffered[c] = 1;
    THeroClassEntry& e = header.HeroClasses[c];
    e.StartGold = 600, e.Upkeep = 1;
    e.Units[0] = Slot(hero + c, 1, 5);
    e.Units[1] = Slot(UnitByTag(rules, "Militia"), 4, 0);
    e.Units[2] = Slot(UnitByTag(rules, "Archer"), 2, 1);
    e.Items[0] = int16_t(potions[0]);
  }
  header.Coat = 12;
  // Minutes: 90 days of 1440 plus 9 hours, 130140 in all, so the clock starts at nine in the
  // morning. Story dates do not include these 90 days.
  header.StartDate = 90 * 1440 + 9 * 60;
  header.Editable = spec.ListKind;
  header.Tutorial = spec.Tutorial;
  header.Language = langEng;
  header.HeroExperienceFactor = 100, header.ArmyAutoExperience = 100, header.GarrisonAutoExperience = 100;
  header.GarrisonHeroAutoExperience = 100;
  header.HeroEndLevel = 30, header.UnitEndLevel = 20, header.MaxUnitSupport = 12, header.HeroGold = 600;
  header.CoatMapX = uint16_t(plan.Sites[0].X), header.CoatMapY = uint16_t(plan.Sites[0].Z);
  // Without a campaign this whole block is passed over, and the campaign and carry fields keep
  // what the map came with.
  if (spec.Campaign > 0) {
    header.Campaign = 1;
    texts.CampaignName = spec.CampaignName;
    header.NotFirstOfCampaign = spec.Campaign == 2;
    // A first map carries everything over (from the prologue, when it follows one); a later one
    // lets the hero keep level, gold and equipment only, so both ways of every switch are played.
    const uint8_t all = spec.Campaign == 1;
    header.CarryMilitia = all, header.CarryNamedCharacters = all, header.CarryEquipment = 1;
    header.CarryInventory = all, header.CarryHeroLevel = 1, header.CarryGold = 1;
    header.CarryFollowers = all, header.CarryQuestItems = all;
  }

  // ---- Event points --------------------------------------------------------------------------
  auto addPoint = [&](int32_t kind, float x, float z, const TBiText& text) {
    const int32_t p = ++map.MapPointCount;
    TMapPoint& r = map.MapPoints[size_t(p)];
    r.X = x, r.Z = z, r.Y = Terrain_Height(map, x, z);
    r.Kind = kind, r.Radius = 6;
    r.CellX = int16_t(std::lround(x)), r.CellZ = int16_t(std::lround(z));
    r.UID = Map_NextUID(header, Map_UIDPoint);
    if (kind == 3) r.LightColour = 0x0060A0FF, r.LightRadius = 12, r.LightOn = 1, r.LightSwitched = 1;
    texts.Points.push_back(text);
    return p;
  };
  // Point 1, beside the town. Its empty text is still appended, so that the shrine's text stays
  // second and matches point 2.
  addPoint(1, plan.Sites[0].X + 16, plan.Sites[0].Z + 4, TBiText{});
  const int32_t shrine =
      addPoint(2, plan.Inner(0.35f), plan.Inner(0.55f),
               T(u"An old shrine in the grass.", u"Старое святилище в траве."));
  // Terrain_RiverX gives the river's x for a z, so the river runs along z, and adding 40 to the
  // crossing's z moves along it and not away from the bank.
  const int32_t ford = addPoint(2, crossing.x, crossing.y + 40, T(u"The ford.", u"Брод."));
  addPoint(3, plan.Sites[0].X, plan.Sites[0].Z, T(u"Town lights.", u"Огни города."));

  // ---- Armies: every behaviour at least once --------------------------------------------------
  struct TArmyKind {
    const char* Leader;
    const char* Troops;
    TBiText Name;
    uint8_t Group;
    TBiText Description;  // kept where no story tells the army
  };
  // The index is the behaviour number, stored as ArmyType and tested by value in the army loop: 1
  // is the baron who rides at castles, 2 the bridge guard, 6 the caravan, 9 and above the hostile
  // bands, 12 and above the beasts and the dead. Reordering the table without those tests would
  // hand traits to the wrong army. The cycle length 15 is written out there too.
  const TArmyKind armyKinds[15] = {
      {"Captain", "ManAtArms", T(u"Sir Aldren", u"Сэр Альдрен"), 1,
       T(u"A captain of the road watch with his men-at-arms, riding from post to post.",
         u"Капитан дорожной стражи со своими латниками объезжает заставы.")},
      {"Knight", "Lancer", T(u"Baron Hollis", u"Барон Холлис"), 1,
       T(u"A baron and his lancers, always the first to ride at a castle that defies the king.",
         u"Барон и его копейщики, что первыми скачут на замок, восставший против короля.")},
      {"Guardsman", "Halberdier", T(u"Bridge Guard", u"Стража моста"), 1,
       T(u"Halberdiers who hold the bridge and take its toll.",
         u"Алебардщики, что держат мост и берут мостовую пошлину.")},
      {"TownGuard", "Crossbowman", T(u"Town Watch", u"Городская стража"), 1,
       T(u"Crossbowmen of the town, kept back to defend the walls.",
         u"Городские арбалетчики, которых берегут для обороны стен.")},
      {"Inquisitor", "Monk", T(u"Brother Anselm", u"Брат Ансельм"), 1,
       T(u"An inquisitor and his monks, looking for heresy in every village.",
         u"Инквизитор и его монахи ищут ересь в каждой деревне.")},
      {"Monk", "Priest", T(u"Pilgrims", u"Паломники"), 0,
       T(u"Pilgrims who wait at the shrines for a blessing and a safe escort.",
         u"Паломники ждут у святынь благословения и надёжного провожатого.")},
      {"Merchant", "Militia", T(u"Merchant Caravan", u"Купеческий обоз"), 0,
       T(u"Wagons of cloth and salt that turn aside from any fight.",
         u"Возы с сукном и солью; от любой драки сворачивают в сторону.")},
      {"Huntsman", "Poacher", T(u"Travellers", u"Путники"), 0,
       T(u"Hunters and wanderers who go wherever the game leads them.",
         u"Охотники и бродяги, идущие туда, куда ведёт их дичь.")},
      {"Squire", "Militia", T(u"King's Courier", u"Королевский гонец"), 1,
       T(u"A fast rider with letters for the king's friends, escorted by a few militia.",
         u"Быстрый всадник с письмами для друзей короля под охраной нескольких ополченцев.")},
      {"BanditChief", "Bandit", T(u"Red Hand Gang", u"Шайка Красной Руки"), 2,
       T(u"Highwaymen who rob the road and raid poorly guarded walls.",
         u"Разбойники, что грабят на дороге и налетают на плохо охраняемые стены.")},
      {"HereticPreacher", "CovenWitch", T(u"Heretic Sermon", u"Еретики"), 2,
       T(u"A preacher and his witches, gathering followers in the woods.",
         u"Проповедник и его ведьмы собирают последователей в лесах.")},
      {"Villager", "Militia", T(u"Angry Peasants", u"Рассерженные крестьяне"), 0,
       T(u"Villagers with pitchforks, tired of paying every lord who rides past.",
         u"Крестьяне с вилами, уставшие платить каждому проезжему лорду.")},
      {"DireWolf", "Wolf", T(u"Wolf Pack", u"Волчья стая"), 3,
       T(u"A hungry pack from the hills that comes back however often it is driven off.",
         u"Голодная стая с холмов; возвращается, сколько её ни прогоняй.")},
      {"Ghost", "Ghost", T(u"Marsh Lights", u"Болотные огни"), 3,
       T(u"Cold lights over the marsh that lead travellers astray.",
         u"Холодные огни над болотом, сбивающие путников с дороги.")},
      {"Lich", "Skeleton", T(u"The Barrow King", u"Курганный король"), 3,
       T(u"A dead king risen from his barrow with warriors of bone.",
         u"Мёртвый король, восставший из кургана с костяными воинами.")}};
  // Trees block the ground round them: armies start in the open, or they could never move.
  std::vector<uint8_t> wooded(size_t(n + 1) * size_t(n + 1), 0);
  // Marks the 5 x 5 cells round every tree: one at (100.4, 50) closes x 98 to 102 and z 48 to 52.
  // The grid has n + 1 cells to a side because rounded coordinates run from 0 to n inclusive, and
  // the limits keep trees at the edge from writing outside it.
  for (int32_t t = 1; t <= map.MapTreeCount; ++t) {
    const int32_t tx = int32_t(std::lround(map.MapTrees[size_t(t)].X));
    const int32_t tz = int32_t(std::lround(map.MapTrees[size_t(t)].Z));
    for (int32_t x = std::max(tx - 2, 0); x <= std::min(tx + 2, n); ++x)
      for (int32_t z = std::max(tz - 2, 0); z <= std::min(tz + 2, n); ++z)
        wooded[size_t(x) * size_t(n + 1) + size_t(z)] = 1;
  }
  // Rounds the way the trees were rounded, so both speak of the same cell. Clamping makes a place
  // outside the map read the edge cell and not memory beyond the grid.
  const auto inTheOpen = [&](float x, float z) {
    const int32_t ix = std::clamp(int32_t(std::lround(x)), 0, n);
    const int32_t iz = std::clamp(int32_t(std::lround(z)), 0, n);
    return wooded[size_t(ix) * size_t(n + 1) + size_t(iz)] == 0;
  };
  for (int32_t a = 1; a <= spec.Armies; ++a) {
    // Army 1 takes behaviour 0, army 15 behaviour 14, and army 16 begins again at 0. A list in the
    // spec replaces this cycle and is itself repeated; its values index armyKinds and must lie
    // between 0 and 14.
    const int32_t behaviour =
        spec.ArmyKinds.empty() ? (a - 1) % 15 : spec.ArmyKinds[size_t(a - 1) % spec.ArmyKinds.size()];
    const TArmyKind& kind = armyKinds[behaviour];
    // Spread over the inner square, on dry ground.
    float x = 0, z = 0;
    // Draws places until one is above the water, not steep and clear of trees. Army number and try
    // both enter the hash, so adding armies does not move the earlier ones. After 64 misses the
    // last place drawn is kept, whatever it is like.
    for (int32_t tries = 0; tries < 64; ++tries) {
      x = plan.Inner(0.1f + 0.8f * Hash_Unit(spec.Seed, uint32_t(a), uint32_t(tries), 21));
      z = plan.Inner(0.1f + 0.8f * Hash_Unit(spec.Seed, uint32_t(a), uint32_t(tries), 22));
      if (Terrain_Height(map, x, z) > plan.WaterLevel + 1 &&
          map.MapCells(int32_t(x), int32_t(z)).Slope < 30 && inTheOpen(x, z))
        break;
    }
    // Written by index while MapArmyCount is still unset; the count follows at the end. MapArmies
    // therefore needs room for spec.Armies + 1 entries beforehand.
    TMapArmy& r = map.MapArmies[size_t(a)];
    r.X = x, r.Z = z, r.Y = Terrain_Height(map, x, z);
    const int32_t leader = UnitByTag(rules, kind.Leader);
    r.Avatar = uint8_t(leader);
    r.LandCell = int16_t(LandCell(n, x, z));
    r.ArmyType = uint8_t(behaviour);
    r.Group = kind.Group;
    r.Gold = int16_t(100 + 50 * behaviour);
    r.Support = 8, r.GoldIncome = 5;
    r.Coat = r.CoatByte = uint8_t(20 + a % 60);
    r.ExperienceModifier = 100;
    r.Items[0] = int16_t(potions[size_t(a) % potions.size()]);
    if (behaviour == 1) r.Items[1] = int16_t(horses[0]);
    r.Units[0] = Slot(leader, 1, 5);
    r.Units[1] = Slot(UnitByTag(rules, kind.Troops), 2 + a % 4);
    // Wolves, ghosts and the barrow's dead, behaviours 12 to 14, get no archers. For the others
    // the numbers vary with a: army 5 has three of its own troops and three Archers.
    if (behaviour < 12) r.Units[2] = Slot(UnitByTag(rules, "Archer"), 1 + a % 3, 1);
    r.Behaviour = uint8_t(a % 3);
    // Patrol zones round the army's start, and for the guards round the bridge; a second zone
    // takes in the nearest settlement, where the army can trade, hire and rest.
    int32_t nearest = 1;
    // The search starts from building 1 and so needs at least one, which the fixed settlements
    // provide. The mill and the bridge count as candidates too, and on equal distance the lower
    // number wins.
    for (int32_t b = 2; b <= map.MapBuildingCount; ++b) {
      const TMapBuilding& here = map.MapBuildings[size_t(b)];
      const TMapBuilding& best = map.MapBuildings[size_t(nearest)];
      if (std::hypot(here.X - x, here.Z - z) < std::hypot(best.X - x, best.Z - z)) nearest = b;
    }
    r.PatrolCount = uint8_t(1 + a % 4);
    for (int32_t p = 0; p < r.PatrolCount; ++p) {
      // The zones lie 30 from the centre, a quarter turn apart: +x, +z, -x, -z. An army with fewer
      // than four uses the first ones of this order.
      const float angle = float(p) * kPi / 2;
      float cx = behaviour == 2 ? crossing.x : x, cz = behaviour == 2 ? crossing.y : z;
      // The offset is taken off here because it is added again below, which puts the zone exactly
      // on the building's entrance. The guards are left out so that all their zones stay at the
      // bridge. An army whose number divides by 4 has a single zone and never reaches this case.
      if (p == 1 && behaviour != 2)
        cx = map.MapBuildings[size_t(nearest)].CellX - std::cos(angle) * 30,
        cz = map.MapBuildings[size_t(nearest)].CellZ - std::sin(angle) * 30;
      // Zones are kept 8 inside the inner square, since a start near its edge plus 30 could point
      // beyond it.
      const float low = plan.Inner(0) + 8, high = plan.Inner(1) - 8;
      r.Patrol[p].X = int16_t(std::clamp(cx + std::cos(angle) * 30, low, high));
      r.Patrol[p].Z = int16_t(std::clamp(cz + std::sin(angle) * 30, low, high));
      r.Patrol[p].Stay[0] = uint8_t(p % 2), r.Patrol[p].Stay[1] = uint8_t(20 + 10 * p);
    }
    r.RandomTargets = uint8_t(behaviour == 7 ? 3 : 1 + a % 2);
    r.TargetsAllies = behaviour == 8, r.TargetsCastles = behaviour == 1 || behaviour == 9;
    r.Active = 1;
    r.Aggression = int8_t(behaviour >= 9 ? 40 : (behaviour == 6 ? -30 : 0));
    r.Independent = behaviour >= 9;
    // Armies 4, 7, 10 and so on serve under army 1, which Owner then names; the rest have Owner
    // -1. Army 1 also satisfies a % 3 == 1, and the test a > 1 stops it from becoming its own
    // subordinate.
    r.Hierarchy = uint8_t(a % 3 == 1 && a > 1 ? 1 : 0);
    r.Owner = int16_t(r.Hierarchy == 1 ? 1 : -1);
    r.Vanguard = behaviour == 1, r.Reserve = behaviour == 3;
    // Stays within 1 and the building count: with 7 buildings army 6 lives in building 7 and army
    // 7 in building 1.
    r.HomeBuilding = int16_t(1 + a % map.MapBuildingCount);
    r.Speed = uint8_t(behaviour == 8 ? 130 : 100);
    r.TargetsEnemies = behaviour <= 3 || behaviour >= 9, r.Defends = behaviour <= 3,
    r.Bypasses = behaviour == 6;
    r.Guards = behaviour == 2, r.Waits = behaviour == 5;
    r.RespawnCount = uint8_t(behaviour >= 12 ? 2 : 0), r.RespawnTime = 5;
    r.PresentAtStart = 1;
    r.MayStayHome = 1, r.MayStayGroup = 1, r.MayStayNeutral = behaviour >= 6;
    r.UID = Map_NextUID(header, Map_UIDArmy);
    r.Facing = float(a) * 0.7f;
    // The first 15 keep their plain names; later ones repeat a kind and take their army number, so
    // army 16 in the usual cycle is "Sir Aldren 16".
    texts.Armies.push_back({a <= 15 ? kind.Name : Numbered(kind.Name, a), TBiText{}, kind.Description});
  }

  // ---- Story events ---------------------------------------------------------------------------
  texts.Variables = {T(u"Favour", u"Расположение"), T(u"Bandit debt", u"Долг разбойникам"),
                     T(u"Shrine visited", u"Святилище посещено")};
  map.EventVariableCount = int32_t(texts.Variables.size());
  // Slot 0 is a spare, as with the other map lists. The names stay blank until Texts_Apply writes
  // them in one language.
  map.EventVariableNames.assign(texts.Variables.size() + 1, u"");
  map.EventVariableValues.assign(texts.Variables.size() + 1, 0);
  // Event days count from the scenario's first day, as the campaign clock does.
  const int32_t startDay = 0;
  // In the usual cycle army 10 is the Red Hand Gang and army 15 the Barrow King. The minimum keeps
  // the numbers on existing armies in a small scenario: with 8 armies both stand for army 8. A
  // list of ArmyKinds may put other bands behind these numbers.
  const int32_t bandits = std::min(10, spec.Armies), undead = std::min(15, spec.Armies);
  const int32_t castle = 2, village = 3;
  // A working form of one event, holding both languages and the rows together. The loop at the end
  // splits it into the map's separate start, row and text lists. ChoiceMode also decides there
  // which Value each choice gets and whether its text is offered for picking.
  struct TEventPlan {
    TBiText Title, Text;
    uint8_t ChoiceMode = 2, PlayerSelects = 0;
    std::vector<TStoryRow> Requires;
    std::vector<std::pair<TBiText, std::vector<TStoryRow>>> Choices;
  };
  // Rows name other events by their place in this list, counted from 1: event 1 opens 8, 8 hastens
  // 9, 9 forces 10, and 12 waits for 2. Victory is taken to be the sixteenth. An event inserted in
  // the middle shifts all of these numbers, so new ones belong at the end.
  std::vector<TEventPlan> events;
  auto choice = [](const char16_t* eng, const char16_t* rus, std::vector<TStoryRow> rows) {
    return std::make_pair(T(eng, rus), std::move(rows));
  };
  const int32_t potion = potions[0], sword = swords[0];
  const int32_t militia = UnitByTag(rules, "Militia"), archer = UnitByTag(rules, "Archer");
  // 1: the start: date; gold, a variable, the journal.
  events.push_back({T(u"The Border", u"Порубежье"),
                    T(u"The road east is yours to guard.", u"Восточная дорога под вашей охраной."),
                    1,
                    0,
                    {Row(2, {0, 0, 0}, 0, {startDay, 0, 0})},
                    {choice(u"Set out", u"В путь",
                            {Row(0, {0, 0, 0}, 0, {300, 0, 0}), Row(6, {0, 2, 0}, 0, {0, 1, 0}),
                             Row(8, {0, 0, 0}, 0, {1, 0, 0}),
                             // The vigil's date counts from a result: this one opens it now.
                             Row(10, {0, 0, 0}, 0, {8, 0, 0})})}});
  // 2: in the village, offered to the player: a quest with items and units.
  events.push_back({T(u"The Elder", u"Староста"),
                    T(u"The elder asks for help against the gang.", u"Староста просит помочь против шайки."),
                    2,
                    1,
                    {Row(8, {0, 0, 0}, 2, {0, village, 0})},
                    {choice(u"We will help", u"Поможем",
                            {Row(2, {0, 0, 2}, 0, {potion, 0, 0}), Row(3, {0, 0, 3}, 0, {militia, 0, 0}),
                             Row(7, {0, 0, 0}, 0, {2, 0, 0})}),
                     choice(u"Not now", u"Не сейчас", {Row(6, {0, 1, 0}, 0, {0, 1, 0})})}});
  // 3: meeting the bandits: fight or pay.
  events.push_back({T(u"Highwaymen", u"Разбойники"),
                    T(u"The gang blocks the road.", u"Шайка перегородила дорогу."),
                    2,
                    0,
                    {Row(3, {0, 0, 0}, 0, {bandits, 0, 0})},
                    {choice(u"Fight", u"В бой", {Row(4, {4, 0, 0}, 0, {bandits, 0, 0})}),
                     choice(u"Pay them", u"Заплатить",
                            {Row(0, {0, 0, 0}, 0, {-150, 0, 0}), Row(6, {0, 0, 0}, 0, {1, 150, 0}),
                             Row(9, {3, 0, 0}, 0, {bandits, 0, 20})})}});
  // 4: the gang defeated by the hero: experience, goodwill, the village's owner.
  events.push_back({T(u"The Road Is Safe", u"Дорога свободна"),
                    T(u"The gang is broken.", u"Шайка разбита."),
                    1,
                    0,
                    {Row(4, {0, 0, 0}, 0, {bandits, 0, 0})},
                    {choice(u"Onward", u"Дальше",
                            {Row(1, {0, 0, 0}, 0, {200, 0, 0}), Row(9, {0, 0, 0}, 0, {1, 0, 25}),
                             Row(5, {7, 0, 0}, 0, {village, 0, 0})})}});
  // 5: the castle held by the hero: units and an achievement.
  events.push_back({T(u"Lord of Greywall", u"Владетель Серостена"),
                    T(u"The castle opens its gates to you.", u"Замок открывает вам ворота."),
                    1,
                    0,
                    {Row(5, {0, 0, 0}, 0, {castle, 0, 0})},
                    {choice(u"Take command", u"Принять командование",
                            {Row(3,
                                 {
                                     0,
                                     0,
                                     2,
                                 },
                                 2, {archer, 0, 0}),
                             Row(13, {5, 0, 0}, 0, {0, 0, 0})})}});
  // 6: carrying the relic: items taken, gold given.
  events.push_back({T(u"The Relic", u"Реликвия"),
                    T(u"A monk asks for the sword you carry.", u"Монах просит отдать ваш меч."),
                    2,
                    0,
                    {Row(6, {0, 1, 0}, 0, {sword, 0, 0})},
                    {choice(u"Give it", u"Отдать",
                            {Row(2, {0, 1, 1}, 0, {sword, 0, 0}), Row(0, {0, 0, 0}, 0, {250, 0, 0})}),
                     choice(u"Keep it", u"Оставить", {Row(6, {0, 1, 0}, 0, {0, 1, 0})})}});
  // 7: too many militia: some go home.
  events.push_back({T(u"Harvest Time", u"Страда"),
                    T(u"Your militia want to go home for the harvest.", u"Ополченцы хотят домой на жатву."),
                    1,
                    0,
                    {Row(7, {0, 3, 0}, 1, {militia, 0, 0})},
                    {choice(u"Let them go", u"Отпустить", {Row(3, {0, 1, 1}, 0, {militia, 0, 0})})}});
  // 8: at night, with favour: another event comes sooner, the shrine opens.
  events.push_back({T(u"Night Vigil", u"Ночное бдение"),
                    T(u"Candles burn at the shrine.", u"У святилища горят свечи."),
                    1,
                    0,
                    {Row(2, {2, 0, 0}, 0, {startDay, 1, 6}), Row(1, {0, 1, 0}, 0, {0, 0, 0})},
                    {choice(u"Pray", u"Молиться",
                            {Row(10, {0, 0, 2}, 0, {9, 1, 0}), Row(11, {0, 0, 0}, 0, {shrine, 0, 0})})}});
  // 9: a seasoned hero is called: the next event is forced.
  events.push_back(
      {T(u"A Summons", u"Призыв"),
       T(u"A rider brings a letter with the baron's seal.", u"Гонец привёз письмо с печатью барона."),
       1,
       0,
       {Row(9, {0, 1, 0}, 0, {1, 2, 0})},
       {choice(u"Read it", u"Прочесть", {Row(12, {0, 0, 0}, 0, {10, 0, 0})})}});
  // 10: after the summons: an army comes back, the hero rests.
  events.push_back(
      {T(u"The Baron's Men", u"Люди барона"),
       T(u"The baron's riders join the road watch.", u"Всадники барона встают на дорогу."),
       1,
       0,
       {Row(0, {0, 0, 0}, 0, {9, 0, 0})},
       {choice(u"Rest a while", u"Отдохнуть",
               {Row(4, {0, 0, 0}, 0, {std::min(2, spec.Armies), 0, 0}), Row(13, {0, 6, 0}, 0, {1, 0, 0})})}});
  // 11: strained relations between the kingdom and the outlaws.
  events.push_back({T(u"Uneasy Truce", u"Шаткое перемирие"),
                    T(u"The outlaws send an envoy.", u"Разбойники присылают посланца."),
                    2,
                    0,
                    {Row(10, {0, 0, 0}, 0, {1, 2, 0})},
                    {choice(u"Talk", u"Говорить", {Row(9, {3, 0, 0}, 0, {0, bandits, 30})}),
                     choice(u"Refuse", u"Отказать", {Row(9, {0, 0, 0}, 1, {1, 2, 20})})}});
  // 12: the elder's follow-up.
  events.push_back({T(u"The Elder's Thanks", u"Благодарность старосты"),
                    T(u"The village will remember.", u"Деревня не забудет."),
                    1,
                    0,
                    {Row(11, {0, 0, 0}, 0, {2, 0, 0})},
                    {choice(u"Good", u"Хорошо", {Row(6, {0, 0, 0}, 0, {0, 2, 0})})}});
  // 13: the hero meets the courier at the ford: new tasks and patrols.
  const int32_t courier = std::min(9, spec.Armies);
  // The courier is army 9 of the usual cycle; armies 3 and 4, the bridge guard and the town watch,
  // get new orders in the same choice. Each number is capped at spec.Armies, so with three armies
  // all three rows address army 3.
  events.push_back({T(u"Courier at the Ford", u"Гонец у брода"),
                    T(u"At the ford you meet the king's courier.", u"У брода вы встречаете королевского гонца."),
                    1,
                    0,
                    {Row(8, {1, 0, 0}, 0, {0, ford, 12})},
                    {choice(u"Let him pass", u"Пропустить",
                            {Row(4, {2, 0, 1}, 0, {courier, castle, 0}),
                             Row(4, {3, 0, 1}, 0, {std::min(3, spec.Armies), 2, 0}),
                             Row(4, {5, 0, 1}, 0, {std::min(4, spec.Armies), 1, 0})})}});
  // 14: a fever, by chance.
  events.push_back({T(u"Marsh Fever", u"Болотная лихорадка"),
                    T(u"A fever goes round the camp.", u"По лагерю ходит лихорадка."),
                    3,
                    0,
                    {Row(2, {0, 0, 0}, 0, {startDay + 3, 5, 0})},
                    {choice(u"It passes", u"Обошлось", {Row(13, {8, 0, 0}, 0, {0, 10, 0})}),
                     choice(u"Many fall ill", u"Многие слегли",
                            {Row(13, {9, 0, 1}, 0, {0, 20, 0}), Row(4, {7, 0, 0}, 0, {1, 15, 0})})}});
  // 15: the treasury, by the hero's gold.
  events.push_back({T(u"The Tax Collector", u"Сборщик податей"),
                    T(u"The collector counts your purse.", u"Сборщик пересчитывает ваш кошель."),
                    6,
                    0,
                    {Row(8, {0, 0, 0}, 2, {0, 1, 0})},
                    {choice(u"A poor purse", u"Тощий кошель", {Row(5, {6, 0, 0}, 0, {1, 0, 0})}),
                     choice(u"A fat purse", u"Толстый кошель",
                            {Row(5, {0, 1, 0}, 0, {castle, 0, 0}), Row(13, {1, 2, 0}, 0, {shrine, 0, 0})})}});
  // 16: the Barrow King falls: victory.
  events.push_back({T(u"Victory", u"Победа"),
                    T(u"The barrow is quiet at last.", u"Курган наконец затих."),
                    1,
                    0,
                    {Row(4, {0, 0, 0}, 0, {undead, 0, 0})},
                    {choice(u"The end", u"Конец",
                            {Row(13, {7, 0, 0}, 0, {0, 0, 0}), Row(12, {0, 1, 0}, 0, {16, 0, 0})})}});
  // Bench: more events of the same kinds, each asking for a day of its own.
  for (int32_t e = int32_t(events.size()); e < spec.Events; ++e) {
    // Copied by value, as the push_back below may move the vector's storage. The source is one of
    // the first 16, whose titles are untouched, so numbers do not pile up: e = 32 gives "The
    // Border 33".
    TEventPlan plan2 = events[size_t(e % 16)];
    plan2.Title = Numbered(plan2.Title, e + 1);
    // Replaces the copied requirements, so that the copy does not fire together with its model: e
    // = 16 waits for day 16.
    plan2.Requires = {Row(2, {0, 0, 0}, 0, {startDay + e, 0, 0})};
    events.push_back(plan2);
  }
  // A spec asking for fewer events cuts the list from the end, but event 1 remains. That keeps the
  // victory event valid: with 5 events it is the fifth, stored as 50.
  events.resize(size_t(std::max(1, spec.Events)));
  map.StoryEventCount = int32_t(events.size());
  // The four lists run in parallel and must have the same size; slot 0 of each is a spare, so
  // event e of the plan is e + 1 everywhere in the map.
  map.StoryEvents.assign(events.size() + 1, TStoryEventStart{});
  map.StoryEventRows.assign(events.size() + 1, TStoryEventRows{});
  map.StoryEventTexts.assign(events.size() + 1, TStoryEventText{});
  map.StoryEventCalk.assign(events.size() + 1, TStoryEventCalkData{});
  for (size_t e = 0; e < events.size(); ++e) {
    const TEventPlan& p = events[e];
    TStoryEventStart& start = map.StoryEvents[e + 1];
    start.ChoiceMode = p.ChoiceMode;
    start.PlayerSelects = p.PlayerSelects;
    start.Repetitions = 0;
    start.HasText = 1;
    start.RequireCount = int32_t(p.Requires.size());
    start.ChoiceCount = int32_t(p.Choices.size());
    start.UID = Map_NextUID(header, Map_UIDEvent);
    TStoryEventRows& rows = map.StoryEventRows[e + 1];
    rows.Requires = p.Requires;
    TScenarioTexts::TEvent eventTexts{p.Title, p.Text, {}, {}, {}};
    int32_t value = 0;
    for (const auto& [text, results] : p.Choices) {
      TStoryChoice c;
      c.Select.Journal = 1;
      c.Select.ResultCount = int32_t(results.size());
      // In mode 3 each choice weighs 50, which adds up to 100 for the two outcomes of the fever.
      // In mode 6 the values are steps of 400: the poor purse starts at 0 and the fat one at 400.
      // Other modes store 0. A third choice in a mode 3 event would need another share than 50.
      c.Select.Value = p.ChoiceMode == 3 ? 50 : (p.ChoiceMode == 6 ? value : 0);
      value += 400;
      c.Results = results;
      rows.Choices.push_back(c);
      // Mode 2 alone has the player pick, so other events leave this list empty, while captions
      // and journal lines are made for every choice. Code that pairs Choices with Captions by
      // index has to allow for that.
      if (p.ChoiceMode == 2) eventTexts.Choices.push_back(text);
      eventTexts.Captions.push_back(text);
      // The journal line joins title and choice, for example "The Elder: We will help", in both
      // languages.
      eventTexts.Journal.push_back({p.Title.Eng + u": " + text.Eng, p.Title.Rus + u": " + text.Rus});
    }
    texts.Events.push_back(eventTexts);
  }
  // The header keeps story events as number x 10.
  header.VictoryEvent = std::min(16, map.StoryEventCount) * 10;
  // Slot 0 pairs the event that ends this map with the name of the one to follow. It copies
  // VictoryEvent, already multiplied by 10, so it has to come after that assignment.
  if (!spec.NextMap.empty()) {
    header.NextMapEvents[0] = header.VictoryEvent;
    map.ScenarioTexts.NextMapNames[0] = spec.NextMap;
  }
  map.MapArmyCount = spec.Armies;
  // Makes room for Texts_Apply, which writes these by index. It has to wait until the last
  // building and point have been added, or their texts would fall outside.
  map.ArmyTexts.assign(size_t(map.MapArmyCount) + 1, TTextInfo{});
  map.BuildingTexts.assign(size_t(map.MapBuildingCount) + 1, TTextInfo{});
  map.PointTexts.assign(size_t(map.MapPointCount) + 1, std::string());
  // Runs last, so the hook finds a complete map and may change any of it. If it adds records, it
  // must raise the counts, enlarge the text arrays and append to texts in step, since the sizes
  // were fixed just above.
  if (spec.Story) spec.Story(rules, map, texts);
}
