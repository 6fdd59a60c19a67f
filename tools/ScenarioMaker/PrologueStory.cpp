// "The Warden's First Day": the new warden walks into Hearthwick, hears of cutpurses at the
// wayside shrine, answers the shrine's choice and fights the band; beating it opens the Salt Road.
#include <algorithm>
#include <cmath>

#include "tools/ScenarioMaker/Prologue.h"
#include "tools/ScenarioMaker/Story.h"

namespace story {
namespace {

using namespace prologue;

// Builds the prologue: its settings, and the story written over a finished map. PrologueSpec fills
// the settings and hands over PrologueStory as a function to be run later. PrologueStory shrinks
// and stations the outlaw band, gathers places, armies, points and events into one TScenarioStory,
// passes it to Story_Apply, then sets the groups of the settlements. The first four events form a
// chain in which a later one waits for the one before it, and the last waits for the band to be
// beaten. Event, army and point numbers from Prologue.h and StoryNumbers.h tie the parts together.
std::vector<TPlace> Places() {
  // The rows carry no building number, so their order is what links them to the map: town, castle,
  // three villages, mill, bridge. Moving a row would give its name and text to another building.
  return {
      {T(u"Hearthwick", u"Очажье"),
       T(u"A snug market town of smiths and bakers. Its hall hires out spearmen, its stalls sell what a "
         u"young warden needs.",
         u"Уютный торговый городок кузнецов и пекарей. В ратуше нанимают копейщиков, на рынке продают всё, "
         u"что нужно молодому смотрителю.")},
      {T(u"Stonewatch Castle", u"Замок Каменный Дозор"),
       T(u"The old warden's castle on the ridge, empty since he rode to the king's war.",
         u"Замок старого смотрителя на гребне холма; пустует с тех пор, как тот ушёл на королевскую войну.")},
      {T(u"Applegarth", u"Яблоневый Сад"),
       T(u"Orchards and cider presses; the village pays its dues in apples.",
         u"Сады и сидровые давильни; деревня платит подать яблоками.")},
      {T(u"Reedmoor", u"Камышовая Топь"),
       T(u"Stilt houses at the edge of the reed beds, where eel fishers live.",
         u"Дома на сваях у края камышей, где живут ловцы угрей.")},
      {T(u"Hollin", u"Остролист"),
       T(u"A holly-hedged hamlet at the foot of the hills, the last before the Salt Road.",
         u"Деревушка за остролистовой изгородью у подножия холмов, последняя перед Соляным путём.")},
      {T(u"Applegarth Mill", u"Мельница Яблоневого Сада"),
       T(u"A windmill above the orchards; the miller sees every traveller on the road.",
         u"Ветряная мельница над садами; мельник видит с неё каждого путника на дороге.")},
      {T(u"Greenstone Bridge", u"Зеленокаменный мост"),
       T(u"A mossy bridge of green stone, the only dry way over the river.",
         u"Мшистый мост из зелёного камня, единственный сухой путь через реку.")},
  };
}

// Row order follows the army numbers, Pilgrims = 1 and then Cutpurses = 2, and must also agree
// with the two ArmyKinds in PrologueSpec.
std::vector<TArmy> Armies() {
  return {
      {T(u"Pilgrims of the Wayside", u"Паломники Придорожья"), T(u"Sister Maelis", u"Сестра Маэлис"),
       T(u"Pilgrims walking from shrine to shrine, who pray for every soldier they meet.",
         u"Паломники, что бредут от святыни к святыне и молятся за каждого встречного воина.")},
      {T(u"The Cutpurses", u"Шайка Срезал"), T(u"Nettle Jack", u"Крапивный Джек"),
       T(u"A ragged band that waits by the wayside shrine for pilgrims with full purses.",
         u"Оборванная шайка, что поджидает у придорожной святыни паломников с полными кошелями.")},
  };
}

// The numbers in Done, QuestLine and QuestDone are event numbers counted from 1, while the vector
// counts from 0, so an event is stored at its number minus one.
std::vector<TEvent> Events(const TRulesTables& rules) {
  const int32_t draught = Story_Item(rules, "Small healing draught");
  // Sized up front because the entries are assigned by index: RoadIsClear = 5 lands in events[4].
  // A sixth event needs a new enum value, a larger size here and a larger spec.Events.
  std::vector<TEvent> events(5);
  // The opening depends on no earlier event, just on day 0. It marks Hearthwick because the next
  // event happens inside that town.
  events[FirstSteps - 1] = {
      T(u"The Warden's First Day", u"Первый день смотрителя"),
      T(u"<p=author>Spring sun lies on the valley. The old warden rode to the king's war and left you his "
        u"seal, his horse and a handful of militia.\r\n<p=hero>The valley is mine to keep. Where do I "
        u"begin?\r\n<p=author>Hearthwick's bells are ringing for market day. Click the ground to march "
        u"there, or click the town itself to ride straight in.",
        u"<p=author>Весеннее солнце лежит на долине. Старый смотритель ушёл на королевскую войну и оставил "
        u"вам свою печать, коня и горстку ополченцев.\r\n<p=hero>Теперь долина под моей охраной. С чего "
        u"начать?\r\n<p=author>В Очажье звонят колокола: торговый день. Щёлкните по земле, чтобы идти "
        u"туда, или щёлкните по самому городу, чтобы сразу въехать в него."),
      T(u"I am the warden of the valley now. First I must visit Hearthwick on its market day.",
        u"Теперь я смотритель долины. Сначала нужно побывать в Очажье в торговый день."),
      OneOutcome,
      false,
      true,
      0,
      {FromDay(0)},
      {{{}, {}, {Gold(100), MarkBuilding(Hearthwick)}}}};
  // Both conditions must hold, so entering the town counts once FirstSteps is done. With the first
  // 100 gold, the guild's 200 brings the hero's story money to 300 before the fight.
  events[MarketDay - 1] = {
      T(u"Market Day in Hearthwick", u"Торговый день в Очажье"),
      T(u"<p=author>Stalls fill the square. In a town you can hire soldiers, buy and sell goods and let "
        u"your men rest.\r\n<p=Villager>Warden! Cutpurses lie in wait by the wayside shrine and rob the "
        u"pilgrims. Take this purse from the guild and hire what you need.",
        u"<p=author>Площадь заставлена лотками. В городе можно нанять солдат, купить и продать товары и дать "
        u"людям отдых.\r\n<p=Villager>Смотритель! У придорожной святыни засели срезалы и грабят паломников. "
        u"Возьмите кошель от гильдии и наймите кого нужно."),
      T(u"The guild of Hearthwick paid me to deal with the cutpurses at the wayside shrine.",
        u"Гильдия Очажья заплатила мне, чтобы я разобрался со срезалами у придорожной святыни."),
      OneOutcome,
      false,
      false,
      0,
      {Done(FirstSteps), InBuilding(Hearthwick)},
      {{{}, {}, {Gold(200), MarkPoint(Shrine), QuestLine(FirstSteps)}}}};
  // The two answers differ in reward: healing and experience, or a draught for 10 gold. Either one
  // leads on to Ambush, whose Done(WaysideShrine) names no particular answer.
  events[WaysideShrine - 1] = {
      T(u"The Wayside Shrine", u"Придорожная святыня"),
      T(u"<p=author>A moss-grown saint watches over the road. Coins of the pilgrims glint in the offering "
        u"bowl, and the grass around is trampled by many boots.\r\n<p=author>Some events let you choose "
        u"what to do. Pick an answer from the list.",
        u"<p=author>Замшелый святой смотрит на дорогу. В чаше для подношений блестят монеты паломников, а "
        u"трава вокруг вытоптана множеством сапог.\r\n<p=author>В некоторых событиях можно выбрать, как "
        u"поступить. Выберите ответ из списка."),
      T(u"At the wayside shrine I found the cutpurses' tracks.",
        u"У придорожной святыни я нашёл следы срезал."),
      List,
      false,
      false,
      0,
      {Done(MarketDay), NearPoint(Shrine, 12)},
      {{T(u"Kneel and pray", u"Преклонить колени и помолиться"),
        T(u"A quiet strength fills you and your men.", u"Тихая сила наполняет вас и ваших людей."),
        {HeroHealed(20), Experience(50), QuestLine(FirstSteps)}},
       {T(u"Leave a coin in the bowl", u"Оставить монету в чаше"),
        T(u"Under the bowl lies a flask some pilgrim left behind.",
          u"Под чашей лежит фляжка, забытая кем-то из паломников."),
        {Gold(-10), GiveItem(draught), QuestLine(FirstSteps)}}}};
  // It asks for no place or time of its own, so the shrine's answer is enough to bring it on.
  // AttacksHero is what turns the band loose after PlaceTheCutpurses has told it to wait.
  events[Ambush - 1] = {
      T(u"Knives in the Bracken", u"Ножи в папоротнике"),
      T(u"<p=author>Figures rise from the bracken with knives and cudgels.\r\n<p=Bandit>Your purse, "
        u"warden, and your boots too!\r\n<p=author>A battle begins. On the field, click one of your units "
        u"and then the ground or an enemy: move them, shoot, strike.",
        u"<p=author>Из папоротника поднимаются люди с ножами и дубинками.\r\n<p=Bandit>Кошель, смотритель, "
        u"да и сапоги тоже!\r\n<p=author>Начинается бой. На поле щёлкните по своему отряду, а затем по "
        u"земле или по врагу: двигайтесь, стреляйте, рубите."),
      T(u"Nettle Jack's cutpurses ambushed me at the shrine.",
        u"Шайка Крапивного Джека напала на меня у святыни."),
      OneOutcome,
      false,
      false,
      0,
      {Done(WaysideShrine)},
      {{{}, {}, {AttacksHero(Cutpurses), MarkArmy(Cutpurses), QuestLine(FirstSteps)}}}};
  // The condition looks at the beaten band and not at Ambush, so the victory counts however the
  // fight came about. QuestDone closes the quest that the earlier events added lines to under
  // FirstSteps.
  events[RoadIsClear - 1] = {
      T(u"The Road Is Clear", u"Дорога свободна"),
      T(u"<p=author>The cutpurses scatter into the hills. Pilgrims come out of hiding and bless your "
        u"name.\r\n<p=author>A rider in the king's colours waits at the bridge: the Salt Road needs a "
        u"warden too. Your first chapter begins.",
        u"<p=author>Срезалы разбегаются по холмам. Паломники выходят из укрытий и благословляют ваше "
        u"имя.\r\n<p=author>У моста ждёт всадник в королевских цветах: Соляному пути тоже нужен смотритель. "
        u"Начинается ваша первая глава."),
      T(u"The cutpurses are beaten and the valley is safe. The king calls me to the Salt Road.",
        u"Срезалы разбиты, и в долине спокойно. Король зовёт меня на Соляной путь."),
      OneOutcome,
      false,
      false,
      0,
      {BeatenByHero(Cutpurses)},
      {{{}, {}, {Gold(300), Experience(300), QuestDone(FirstSteps)}}}};
  return events;
}

// The band is small enough for a first battle and waits by the shrine, seeking no fight, until
// the ambush sends it at the hero.
void PlaceTheCutpurses(TMapScenario& map) {
  // A reference, so the changes below land in the map itself. The army number is used as the index
  // directly, without the minus one that the event vector needs.
  TMapArmy& band = map.MapArmies[size_t(Cutpurses)];
  band.Units[1].UnitCount = 2;
  // Puts a default slot in place of the second stack, so that the two fighters left in slot 1 are
  // not joined by it.
  band.Units[2] = TUnitSlot{};
  band.TargetsCastles = 0, band.TargetsEnemies = 0, band.RandomTargets = 0;
  band.Aggression = 0;
  band.Waits = 1;
  // The shrine's position is read from the map, so the points must already be placed when the
  // story function runs.
  const TMapPoint& shrine = map.MapPoints[size_t(Shrine)];
  // A patrol of one stop keeps the band at the shrine. Patrol stops count from 0, unlike the unit
  // slots above, which are filled from 1.
  band.PatrolCount = 1;
  // Rounds to the nearest whole cell where a plain cast would cut the fraction off: 57.6 becomes
  // 58, not 57.
  band.Patrol[0].X = int16_t(std::lround(shrine.X)), band.Patrol[0].Z = int16_t(std::lround(shrine.Z));
}

}  // namespace

// The counts here must agree with the story: Armies with the rows of Armies() and the entries of
// ArmyKinds, Events with the size of the vector in Events().
TScenarioSpec PrologueSpec() {
  TScenarioSpec spec;
  spec.File = "Scenario01_Prologue";
  spec.Seed = 41;
  spec.Armies = 2;
  spec.ArmyKinds = {5, 9};  // pilgrims, a band of outlaws
  spec.Events = 5;
  spec.Campaign = 1;
  spec.NextMap = "CampaignA.Zvl";
  spec.ListKind = 0;
  spec.Tutorial = true;
  spec.Name = {u"Prologue: The Warden's First Day", u"Пролог: Первый день смотрителя"};
  spec.Description = {
      u"A short tale for a new warden: march across the valley, visit a town, answer a story event and "
      u"win your first battle. Then the Salt Road awaits.",
      u"Короткая история для нового смотрителя: пройдите по долине, загляните в город, ответьте на "
      u"событие и выиграйте первый бой. А затем вас ждёт Соляной путь."};
  // Stores the function without calling it; the map it will change is handed to it later.
  spec.Story = PrologueStory;
  return spec;
}

// The settlement groups are set after Story_Apply, so this value stands whatever that call wrote
// there. The loop ends at Mill, which leaves the bridge with its own group, and the building count
// keeps it inside the map's list.
void PrologueStory(const TRulesTables& rules, TMapScenario& map, TScenarioTexts& texts) {
  PlaceTheCutpurses(map);
  TScenarioStory story;
  story.Buildings = Places();
  story.Armies = Armies();
  // The empty first entry makes a text's index equal to its point number, the same numbering that
  // map.MapPoints uses. Without it the shrine's text would move to index 0.
  story.Points = {{},
                  T(u"A moss-grown wayside shrine.", u"Замшелая придорожная святыня."),
                  T(u"The reedy ford below Reedmoor.", u"Заросший камышом брод у Камышовой Топи."),
                  T(u"The lanterns of Hearthwick.", u"Фонари Очажья.")};
  story.Events = Events(rules);
  // Takes the event number, 5, not the vector index, 4.
  story.VictoryEvent = RoadIsClear;
  story.EventDisplay = 1;
  // The story must be complete by this call, since it is a local object and nothing reads it
  // afterwards.
  Story_Apply(story, rules, map, texts);
  // The valley is the crown's: the warden enters its settlements as a friend.
  for (int32_t b = Town; b <= Mill && b <= map.MapBuildingCount; ++b)
    map.MapBuildings[size_t(b)].Group = Kingdom;
}

}  // namespace story
