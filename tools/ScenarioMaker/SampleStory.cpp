// "The Border Road": a new warden, the Red Hand gang and the Barrow King beyond Thornby.
#include <cmath>

#include "tools/ScenarioMaker/Story.h"
#include "tools/ScenarioMaker/StoryNumbers.h"

namespace story {
namespace {

using namespace sample;

// Writes the larger tale over a finished map. SampleStory collects the texts from Places and
// Armies and the sixteen events from Events, adjusts some armies, calls Story_Apply, then sets the
// settlement groups and lets SoundMap place the ambient sounds. The events run from the commission
// through the Red Hand to the Barrow King, with side events that open along the way. They are
// joined by Done conditions, by OpenAfter paired with WhenDue, by Forces, and by the Trust
// variable that choices raise or lower.
std::vector<TPlace> Places() {
  // Seven rows in the same fixed order as the prologue's: town, castle, three villages, mill,
  // bridge. The rows hold no number, so constants such as Millbrook and Ashford are right just as
  // long as this order stays.
  return {
      {T(u"Eastmarch", u"Восточная Марка"),
       T(u"A walled market town at the western end of the Border Road; its toll house pays the road watch.",
         u"Город за крепкой стеной на западном конце Пограничной дороги; его мытня платит дорожной страже.")},
      {T(u"Greywall Castle", u"Замок Серостен"),
       T(u"Baron Hollis's grey keep above the eastern fields, the last royal stronghold before the barrows.",
         u"Серая твердыня барона Холлиса над восточными полями, последний королевский оплот перед "
         u"курганами.")},
      {T(u"Millbrook", u"Мельничный Ручей"),
       T(u"A village of millers and bee-keepers. The Red Hand burned its granary this spring.",
         u"Деревня мельников и пасечников. Этой весной Красная Рука сожгла здесь амбар.")},
      {T(u"Ashford", u"Ясеньброд"),
       T(u"Ferrymen's huts under the ash trees, where the old ford crosses the river.",
         u"Хижины перевозчиков под ясенями, там, где реку пересекает старый брод.")},
      {T(u"Thornby", u"Терновка"),
       T(u"The last village before the barrows. Its folk bar their doors at sunset.",
         u"Последняя деревня перед курганами. Здешние жители запирают двери на закате.")},
      {T(u"Millbrook Windmill", u"Мельница Мельничного Ручья"),
       T(u"The mill that grinds for three villages; its sails have turned for a hundred years.",
         u"Мельница, что мелет зерно для трёх деревень; её крылья вертятся уже сто лет.")},
      {T(u"Old Bridge", u"Старый мост"),
       T(u"A bridge of the old kings, narrow and steep. Whoever holds it holds the road.",
         u"Мост древних королей, узкий и крутой. Кто держит мост, тот держит дорогу.")},
  };
}

// Twenty rows, matched to armies by position. The last five, from Greywall Pikes to Order of the
// Vigil, are armies 16 to 20, whose first stack SampleStory gives a troop type; a row inserted
// higher up would part those names from their troops.
std::vector<TArmy> Armies() {
  return {
      {T(u"Road Watch", u"Дорожная стража"), T(u"Sir Aldren", u"Сэр Альдрен"),
       T(u"Eastmarch's mounted watch; they ride the road from dawn to dusk.",
         u"Конная стража Восточной Марки объезжает дорогу от зари до заката.")},
      {T(u"Greywall Lances", u"Копья Серостена"), T(u"Baron Hollis", u"Барон Холлис"),
       T(u"The baron's own riders, heavy in armour and slow to anger.",
         u"Личные всадники барона, тяжёлые в доспехах и неторопливые во гневе.")},
      {T(u"Bridge Guard", u"Стража моста"), T(u"Sergeant Brock", u"Сержант Брок"),
       T(u"Halberdiers who take the bridge toll and trust nobody.",
         u"Алебардщики, что берут мостовую пошлину и никому не верят.")},
      {T(u"Eastmarch Watch", u"Стража Восточной Марки"), T(u"Captain Ilsa", u"Капитан Ильза"),
       T(u"Crossbowmen who keep the peace on market days.",
         u"Арбалетчики, хранящие порядок в торговые дни.")},
      {T(u"Brother Anselm's Company", u"Отряд брата Ансельма"), T(u"Brother Anselm", u"Брат Ансельм"),
       T(u"An inquisitor and his monks, hunting for the source of the marsh lights.",
         u"Инквизитор и его монахи ищут, откуда берутся болотные огни.")},
      {T(u"Pilgrims of Saint Verna", u"Паломники святой Верны"), T(u"Mother Agna", u"Мать Агна"),
       T(u"Pilgrims on their way to the shrine in the grass.", u"Паломники идут к святилищу в траве.")},
      {T(u"Salt Merchants", u"Соляной обоз"), T(u"Master Dunstan", u"Мастер Дунстан"),
       T(u"Wagons of salt and cloth, always hurrying to reach a town before dark.",
         u"Возы с солью и сукном; вечно торопятся добраться до города засветло.")},
      {T(u"Deer Hunters", u"Оленьи охотники"), T(u"Old Wat", u"Старый Ват"),
       T(u"Hunters who know every path in the woods, and a few they should not.",
         u"Охотники знают в лесу каждую тропу, и кое-какие лишние.")},
      {T(u"King's Courier", u"Королевский гонец"), T(u"Squire Tam", u"Оруженосец Там"),
       T(u"A young rider with letters for Greywall; he never stops for long.",
         u"Юный всадник с письмами в Серостен; нигде не задерживается надолго.")},
      {T(u"Red Hand Gang", u"Шайка Красной Руки"), T(u"Red Gerd", u"Рыжий Герд"),
       T(u"Highwaymen who dye their hands red before a raid.",
         u"Разбойники, что красят руки красным перед набегом.")},
      {T(u"Heretic Preachers", u"Еретики-проповедники"), T(u"Preacher Mordaunt", u"Проповедник Мордонт"),
       T(u"They preach that the Barrow King will return, and some listen.",
         u"Проповедуют, что Курганный король вернётся, и кое-кто их слушает.")},
      {T(u"Angry Peasants", u"Рассерженные крестьяне"), T(u"Hob the Carter", u"Хоб-возчик"),
       T(u"Villagers with pitchforks, tired of paying both the baron and the gang.",
         u"Крестьяне с вилами, уставшие платить и барону, и шайке.")},
      {T(u"Grey Wolves", u"Серые волки"), T(u"Old Greymuzzle", u"Старый Сивомордый"),
       T(u"A pack that comes down from the hills in hungry years.",
         u"Стая, что спускается с холмов в голодные годы.")},
      {T(u"Marsh Lights", u"Болотные огни"), T(u"A Pale Flame", u"Бледное пламя"),
       T(u"Cold lights over the wet meadows; travellers who follow them are not seen again.",
         u"Холодные огни над мокрыми лугами; путников, что идут за ними, больше не видят.")},
      {T(u"The Barrow King", u"Курганный король"), T(u"Hrodgar the Unburied", u"Хродгар Непогребённый"),
       T(u"An old king who would not stay in his grave, with his warriors of bone.",
         u"Древний король, что не пожелал лежать в могиле, и его костяные воины.")},
      {T(u"Greywall Pikes", u"Пикинёры Серостена"), T(u"Captain Rowan", u"Капитан Роуэн"),
       T(u"Pikemen of the castle garrison, marching to the fords.",
         u"Пикинёры из гарнизона замка на марше к бродам.")},
      {T(u"Knights of the Ash", u"Рыцари Ясеня"), T(u"Sir Edric Vane", u"Сэр Эдрик Вейн"),
       T(u"Errant knights sworn to guard travellers on the border.",
         u"Странствующие рыцари, поклявшиеся охранять путников на границе.")},
      {T(u"Toll Archers", u"Лучники мытни"), T(u"Sergeant Hale", u"Сержант Хейл"),
       T(u"Longbowmen who watch the road from the toll towers.",
         u"Лучники, что следят за дорогой с мытных башен.")},
      {T(u"Thornby Militia", u"Ополчение Терновки"), T(u"Reeve Ottar", u"Староста Оттар"),
       T(u"Slingers from Thornby who keep the night watch.",
         u"Пращники из Терновки, что несут ночной дозор.")},
      {T(u"Order of the Vigil", u"Орден Бдения"), T(u"Inquisitor Sabine", u"Инквизитор Сабина"),
       T(u"Priests and an inquisitor sent to seal the barrows.",
         u"Священники и инквизитор, посланные запечатать курганы.")},
  };
}

// The main line goes Commission, Smoke, Tracks, Gerd, GangBroken, SeedCorn, Letter, Court,
// MarshLights, TheBarrowKing, Dawn. TollNotEnough is a detour between Gerd and GangBroken for a
// hero who pays. FerrymansDaughter and Harvest open after Smoke, Bounty hangs on Court, and
// VillagesStand depends on Trust.
std::vector<TEvent> Events(const TRulesTables& rules) {
  // Units and items are looked up by their English names in the rules tables, so the story does
  // not rely on their row numbers. The names must match the tables' spelling.
  const int32_t militia = Story_Unit(rules, "Militia"), archer = Story_Unit(rules, "Archer");
  const int32_t lancer = Story_Unit(rules, "Lancer"), slinger = Story_Unit(rules, "Slinger");
  // Here map is the number of an item, the scrap found at the ford, and not the scenario map that
  // the other functions take under that name.
  const int32_t draught = Story_Item(rules, "Small healing draught"), map = Story_Item(rules, "Bandit's map");
  const int32_t letter = Story_Item(rules, "Sealed letter"), crown = Story_Item(rules, "Broken crown");
  const int32_t lichSlain = 6;  // ACH_LICH_SLAIN
  // One entry for each event number, stored at the number minus one. The assignments below can
  // stand in any order, but a number above 16 would need a larger vector.
  std::vector<TEvent> events(16);
  // Sets Trust to 1 outright, while later events add to it or take from it, so this is the base
  // for the VillagesStand test. The closing 0 is given here and on VillagesStand and left out
  // elsewhere; those are the two events said to come unseen where SampleStory sets EventDisplay.
  // The kn, my and ba tags wrap alternative lines for the hero's reply, and both languages need
  // the same set.
  events[Commission - 1] = {
      T(u"The Warden's Commission", u"Грамота смотрителя"),
      T(u"<p=author>Rain drums on the roof of the Eastmarch toll house. Sir Aldren of the road watch slides "
        u"a "
        u"sealed commission across the table: from this day you are Warden of the Border Road, from "
        u"Eastmarch to Greywall.\r\n<p=hero><kn>A knight keeps his word.</kn><my>The stars said the "
        u"road would call "
        u"me.</my><ba>My family has guarded worse roads than this.</ba> Where do I start?\r\n<p=author>\"At "
        u"Millbrook,\" says Sir Aldren. \"They sent up smoke at dawn.\"",
        u"<p=author>Дождь барабанит по крыше мытни в Восточной Марке. Сэр Альдрен из дорожной стражи "
        u"придвигает к вам запечатанную грамоту: отныне вы смотритель Пограничной дороги от "
        u"Восточной Марки "
        u"до Серостена.\r\n<p=hero><kn>Рыцарь держит слово.</kn><my>Звёзды говорили, что дорога меня "
        u"позовёт.</my><ba>Мой род стерёг дороги и похуже этой.</ba> С чего начнём?\r\n<p=author>— С "
        u"Мельничного Ручья, — отвечает сэр Альдрен. — Оттуда на рассвете поднимали дым."),
      T(u"Sir Aldren made me Warden of the Border Road. Millbrook has sent up smoke.",
        u"Сэр Альдрен назначил меня смотрителем Пограничной дороги. Над Мельничным Ручьём поднимали дым."),
      OneOutcome,
      false,
      true,
      0,
      {FromDay(0)},
      {{{}, {}, {Gold(300), SetVariable(Trust, 1), MarkBuilding(Millbrook)}}},
      0};
  // Both answers mark the ford, because Tracks happens there and accepts Smoke with either answer.
  // Promising help brings two militia and raises Trust from 1 to 2; paying costs 100 gold and
  // leaves Trust at 1. The two militia also count towards the three that Harvest asks for.
  events[Smoke - 1] = {
      T(u"Smoke over Millbrook", u"Дым над Мельничным Ручьём"),
      T(u"<p=author>The granary is a heap of black beams. Elder Wenna meets you at the well, her apron still "
        u"grey with ash.\r\n<p=Villager>Red hands on the door, warden, same as last spring. They took the "
        u"seed "
        u"corn. Without it there is no harvest next year, and no taxes either.",
        u"<p=author>От амбара осталась груда чёрных балок. Староста Венна встречает вас у колодца, её "
        u"передник "
        u"ещё серый от пепла.\r\n<p=Villager>На двери красные ладони, <m>господин</m><f>госпожа</f> "
        u"смотритель, как и прошлой весной. Забрали семенное зерно. Без него не будет урожая на тот год, да "
        u"и "
        u"податей тоже."),
      T(u"The Red Hand stole Millbrook's seed corn. The tracks lead to the ford below Ashford.",
        u"Красная Рука украла семенное зерно Мельничного Ручья. Следы ведут к броду ниже Ясеньброда."),
      List,
      true,
      true,
      0,
      {Done(Commission), InBuilding(Millbrook)},
      {{T(u"We will find the thieves and your seed corn.", u"Мы найдём и воров, и ваше зерно."),
        T(u"Wenna sends her two sons with you. \"They know the reeds by the ford better than any thief.\"",
          u"Венна отправляет с вами двух сыновей. «Они знают камыши у брода лучше любого вора»."),
        {JoinHero(militia, 2, 0), AddVariable(Trust, 1), MarkPoint(Ford)}},
       {T(u"The road comes first. Take this silver for new seed.",
          u"Сначала дорога. Вот серебро на новое зерно."),
        T(u"Wenna takes the purse without a word. The village will remember that you paid, and that you did "
          u"not come yourself.",
          u"Венна молча берёт кошель. Деревня запомнит, что вы заплатили, но сами не пошли."),
        {Gold(-100), MarkPoint(Ford)}}}};
  // ArmyToPoint sends the gang to the ford, where the hero already is, so that the Meets(RedHand)
  // condition of the next event can come true. The QuestLine goes under Smoke, the quest about the
  // stolen corn, and not under Tracks.
  events[Tracks - 1] = {
      T(u"Tracks at the Ford", u"Следы у брода"),
      T(u"<p=author>In the mud of the ford lie spilt grain, the prints of many boots and a rag dyed the "
        u"colour "
        u"of old blood. Rolled inside the rag is a scrap of map with three crosses on it. Across the water a "
        u"campfire smokes among the willows: the Red Hand is not hiding. It is waiting for you.<a> The "
        u"crosses are drawn in the same red as the rag.</a>",
        u"<p=author>В грязи у брода рассыпано зерно, видны следы множества сапог и валяется тряпица цвета "
        u"запёкшейся крови. В тряпицу завёрнут клочок карты с тремя крестами. За рекой среди ив дымит "
        u"костёр: "
        u"Красная Рука не прячется. Она ждёт вас.<a> Кресты нарисованы той же красной краской, что и на "
        u"тряпице.</a>"),
      T(u"At the ford I found the Red Hand's trail and a map of their hideouts.",
        u"У брода нашёлся след Красной Руки и карта её схронов."),
      OneOutcome,
      false,
      false,
      0,
      {Done(Smoke), NearPoint(Ford, 12)},
      {{{},
        {},
        {Experience(100), GiveItem(map), ArmyToPoint(RedHand, Ford), MarkArmy(RedHand), QuestLine(Smoke)}}}};
  // The order of the answers matters: TollNotEnough asks for Done(Gerd, 2), the second one. Paying
  // takes 200 gold and a point of Trust, and its OpenAfter sets the time that the WhenDue
  // condition of TollNotEnough waits for. Fighting needs no follow-up event, since a beaten gang
  // opens GangBroken by itself.
  events[Gerd - 1] = {
      T(u"Red Gerd", u"Рыжий Герд"),
      T(u"<p=RedGerd>So the new warden comes to count my sacks. The corn is sold, friend, and the silver is "
        u"drunk. But I am a fair man: pay the road toll, two hundred, and my lads leave your villages alone "
        u"till "
        u"winter.\r\n<p=hero>And if I say no?\r\n<p=RedGerd>Then we see whose hands are redder by sundown.",
        u"<p=RedGerd>Значит, новый смотритель пришёл пересчитать мои мешки. Зерно продано, приятель, а "
        u"серебро пропито. Но я человек честный: заплати дорожную пошлину, двести монет, и мои ребята не "
        u"тронут твоих деревень до зимы.\r\n<p=hero>А если я откажусь?\r\n<p=RedGerd>Тогда к закату "
        u"посмотрим, чьи руки краснее."),
      T(u"I met Red Gerd, chief of the Red Hand, at the ford.",
        u"У брода меня ждал Рыжий Герд, главарь Красной Руки."),
      List,
      false,
      false,
      0,
      {Done(Tracks), Meets(RedHand)},
      {{T(u"Draw steel.", u"Обнажить клинок."),
        T(u"Gerd grins and whistles; his men come out of the willows.",
          u"Герд ухмыляется и свистит; из ив выходят его люди."),
        {AttacksHero(RedHand)}},
       {T(u"Pay the two hundred.", u"Заплатить двести."),
        T(u"Gerd weighs the purse and bows like a courtier. \"Till winter, warden.\"",
          u"Герд взвешивает кошель на ладони и кланяется, как придворный. «До зимы, смотритель»."),
        {Gold(-200), SetVariable(Toll, 200), AddVariable(Trust, -1), OpenAfter(TollNotEnough, 1, 0)}}}};
  // It waits for the gang's defeat and names no earlier event, so the fight at the ford and the
  // later one after the toll both end here. Trust rises by 2, the largest single gain in the
  // story. Millbrook is marked again because the corn has to be carried back there.
  events[GangBroken - 1] = {
      T(u"The Red Hand Broken", u"Красная Рука разбита"),
      T(u"<p=author>The last of the gang scatter into the reeds. In their packs you find Millbrook's seed "
        u"corn, "
        u"barely touched, and a purse of stolen tolls. Red Gerd himself is gone, leaving only a red "
        u"handprint "
        u"on a willow trunk.",
        u"<p=author>Последние разбойники разбегаются по камышам. В их тюках находится семенное зерно "
        u"Мельничного Ручья, почти нетронутое, и кошель с награбленными пошлинами. Сам Рыжий Герд исчез, "
        u"оставив лишь красный отпечаток ладони на стволе ивы."),
      T(u"The Red Hand is broken and the seed corn is found. Millbrook is waiting for it.",
        u"Красная Рука разбита, семенное зерно найдено. Его ждут в Мельничном Ручье."),
      OneOutcome,
      false,
      false,
      0,
      {BeatenByHero(RedHand)},
      {{{},
        {},
        {Gold(250), Experience(200), AddVariable(Trust, 2), FactionsCloser(FreeFolk, Kingdom, 20),
         MarkBuilding(Millbrook), QuestLine(Smoke)}}}};
  // Giving Millbrook to the hero is more than a reward: Letter checks HeroOwns(Millbrook).
  // OpenAfter likewise sets the time that Letter's WhenDue waits for. Taking either effect out
  // would stop the main line here. QuestDone closes the quest opened under Smoke.
  events[SeedCorn - 1] = {
      T(u"Seed Corn for Millbrook", u"Зерно для Мельничного Ручья"),
      T(u"<p=author>The whole village turns out to watch the sacks unloaded. Elder Wenna grips your "
        u"hand.\r\n<p=Villager>Millbrook has had many lords and paid them all. You are the first who ever "
        u"brought something back. From today the mill and the village answer to you.",
        u"<p=author>Посмотреть, как разгружают мешки, выходит вся деревня. Староста Венна крепко жмёт вам "
        u"руку.\r\n<p=Villager>Много было у Мельничного Ручья господ, и всем мы платили. <m>Вы "
        u"первый</m><f>Вы "
        u"первая</f>, кто хоть что-то вернул. С этого дня мельница и деревня отвечают перед вами."),
      T(u"Millbrook swore to me. Its seed corn is home.",
        u"Мельничный Ручей присягнул мне. Зерно вернулось домой."),
      OneOutcome,
      true,
      false,
      0,
      {Done(GangBroken), InBuilding(Millbrook)},
      {{{},
        {},
        {BuildingTo(Millbrook, 0), BuildingTo(Windmill, 0), IncomeDue(Millbrook), JoinHero(archer, 2, 0),
         AddVariable(Trust, 1), OpenAfter(Letter, 1, 0), QuestDone(Smoke)}}}};
  // Three things must hold together: SeedCorn is done, the delay set there has run out in daytime,
  // and the hero still owns Millbrook. The #HeroName mark must be spelled alike in both languages.
  // The letter given here is taken back by both answers at the baron's court.
  events[Letter - 1] = {
      T(u"A Letter from Greywall", u"Письмо из Серостена"),
      T(u"<p=author>Squire Tam, the king's courier, reins in beside you, his horse white with foam. He hands "
        u"you a letter under Baron Hollis's seal: \"Warden #HeroName, come to Greywall at once. The dead no "
        u"longer "
        u"keep "
        u"to their barrows.\"",
        u"<p=author>Рядом с вами осаживает взмыленного коня оруженосец Там, королевский гонец. Он "
        u"протягивает "
        u"письмо с печатью барона Холлиса: «Смотритель #HeroName, немедленно прибудьте в Серостен. Мертвецы "
        u"больше не "
        u"лежат в своих курганах»."),
      T(u"Baron Hollis summons me to Greywall: the dead are walking.",
        u"Барон Холлис зовёт меня в Серостен: мертвецы встают из могил."),
      OneOutcome,
      false,
      false,
      0,
      {Done(SeedCorn), WhenDue(Daytime), HeroOwns(Millbrook)},
      {{{}, {}, {GiveItem(letter), HeroSentTo(Greywall), MarkBuilding(Greywall)}}}};
  // Either answer takes the letter and marks the shrine, so the choice decides the help, two
  // lancers or 400 gold, and not the road ahead. Bounty is tied to this event as a follow-up, and
  // QuestDone(Court) comes as late as Dawn.
  events[Court - 1] = {
      T(u"The Baron's Court", u"Совет у барона"),
      T(u"<p=author><image=castle>Baron Hollis receives you in a hall hung with old banners. Brother Anselm "
        u"stands at his "
        u"side, grey with weariness.\r\n<p=Knight>Three nights ago the Barrow King's lights were seen above "
        u"Thornby. Brother Anselm believes the shrine of Saint Verna still holds him back, but it will not "
        u"hold "
        u"for long. Go there by night and see what walks. The crown will pay.\r\n<p=hero>And my men?",
        u"<p=author><image=castle>Барон Холлис принимает вас в зале, увешанном старыми знамёнами. Рядом с "
        u"ним стоит брат "
        u"Ансельм, серый от усталости.\r\n<p=Knight>Три ночи назад над Терновкой видели огни Курганного "
        u"короля. Брат Ансельм полагает, что святилище святой Верны ещё сдерживает его, но долго оно не "
        u"выстоит. Ступайте туда ночью и посмотрите, что там бродит. Корона заплатит.\r\n<p=hero>А мои "
        u"люди?"),
      T(u"The Barrow King is stirring. I must go to the shrine of Saint Verna by night.",
        u"Курганный король пробуждается. Ночью мне нужно идти к святилищу святой Верны."),
      List,
      true,
      true,
      0,
      {Done(Letter), InBuilding(Greywall), HeroArmyAbove(1)},
      {{T(u"Lend me your lances, baron.", u"Одолжите мне своих всадников, барон."),
        T(u"Hollis nods. Two of his lancers ride with you.",
          u"Холлис кивает. С вами едут двое его всадников."),
        {JoinHero(lancer, 2, 0), TakeItem(letter), MarkPoint(Shrine)}},
       {T(u"Pay my men first; they have not seen silver since spring.",
          u"Сначала заплатите моим людям: они с весны не видели серебра."),
        T(u"The baron frowns, but opens his strongbox.", u"Барон хмурится, но открывает сундук."),
        {Gold(400), TakeItem(letter), MarkPoint(Shrine)}}}};
  // Chance picks the outcome here, not the player. The number closing each outcome is its weight:
  // 50 and 50 make the two equally likely, and changing one means changing the other to keep the
  // sum at 100. Both outcomes force TheBarrowKing, so the draw affects the hero's health, 10 up or
  // 10 down, and not the course of the story. Day 0 sets no real lower limit, which leaves Night
  // as the part of FromDay that counts.
  events[MarshLights - 1] = {
      T(u"Lights over the Meadow", u"Огни над лугом"),
      T(u"<p=author>At midnight the meadow round the shrine fills with pale flames. They drift towards your "
        u"camp, and the horses scream. Brother Anselm lifts his lantern and begins the old prayer.",
        u"<p=author>В полночь луг вокруг святилища заполняется бледным пламенем. Огни плывут к вашему "
        u"лагерю, "
        u"и кони бьются в испуге. Брат Ансельм поднимает фонарь и начинает древнюю молитву."),
      T(u"At the shrine the marsh lights came for us. The barrow beyond Thornby is open.",
        u"У святилища на нас вышли болотные огни. Курган за Терновкой раскрыт."),
      ByChance,
      false,
      false,
      0,
      {Done(Court), FromDay(0, Night), NearPoint(Shrine, 12)},
      {{T(u"The prayer holds", u"Молитва устояла"),
        T(u"The lights falter and go out one by one. In the dark beyond Thornby the barrow groans open.",
          u"Огни дрожат и гаснут один за другим. Во тьме за Терновкой со стоном раскрывается курган."),
        {HeroHealed(10), ShowPoint(Shrine), Forces(TheBarrowKing)},
        50},
       {T(u"The lights break through", u"Огни прорвались"),
        T(u"Cold fire runs through the camp, and men fall with frost on their lips before the prayer is "
          u"done. "
          u"Beyond Thornby the barrow groans open.",
          u"Холодный огонь проносится по лагерю, и прежде чем молитва окончена, люди падают с инеем на "
          u"губах. "
          u"За Терновкой со стоном раскрывается курган."),
        {HeroWounded(10), ShowPoint(Shrine), Forces(TheBarrowKing)},
        50}}};
  // Needs nothing beyond MarshLights, so no new place or hour stands between the opened barrow and
  // the last battle. The attack is the single way on: Dawn waits for this army to be beaten by the
  // hero.
  events[TheBarrowKing - 1] = {
      T(u"The Barrow King", u"Курганный король"),
      T(u"<p=author><music=4>Out of the barrow walks a king in rusted mail, a crown of green bronze on his "
        u"skull, and "
        u"his "
        u"dead warriors behind him.\r\n<p=Lich>Who keeps my road? Kneel, or lie down beside "
        u"me.\r\n<p=hero><kn>I "
        u"kneel to my king, and you are not he.</kn><my>I have read of you, Hrodgar. The book ends badly for "
        u"you.</my><ba>My grandmother warned me about men like you.</ba>",
        u"<p=author><music=4>Из кургана выходит король в ржавой кольчуге, с венцом из позеленевшей бронзы на "
        u"черепе, "
        u"а "
        u"за ним его мёртвые воины.\r\n<p=Lich>Кто стережёт мою дорогу? Преклони колено или ложись рядом со "
        u"мной.\r\n<p=hero><kn>Я преклоняю колено перед своим королём, а ты не он.</kn><my>Я читал о тебе, "
        u"Хродгар. Для тебя эта книга кончается плохо.</my><ba>Бабушка предупреждала меня о таких, как "
        u"ты.</ba>"),
      T(u"The Barrow King has risen. It ends tonight.", u"Курганный король восстал. Этой ночью всё решится."),
      OneOutcome,
      false,
      false,
      0,
      {Done(MarshLights)},
      {{{}, {}, {AttacksHero(BarrowKing), MarkArmy(BarrowKing), QuestLine(Court)}}}};
  // This is the story's VictoryEvent. It closes two quests at once, the baron's task under Court
  // and the whole commission under Commission; the one under Smoke was closed in SeedCorn. A new
  // quest on the main line would need its own QuestDone by this point.
  events[Dawn - 1] = {
      T(u"Dawn over the Barrows", u"Рассвет над курганами"),
      T(u"<p=author>The bronze crown rolls into the grass and the dead fall where they stand. At dawn the "
        u"people "
        u"of Thornby come out with spades to close the barrow for good. Baron Hollis sends word: the Border "
        u"Road has a warden worthy of the name.",
        u"<p=author>Бронзовый венец катится в траву, и мертвецы падают там, где стояли. На рассвете жители "
        u"Терновки выходят с лопатами, чтобы навсегда засыпать курган. Барон Холлис шлёт весть: у "
        u"Пограничной "
        u"дороги наконец есть настоящий смотритель."),
      T(u"The Barrow King is dust. The Border Road is at peace.",
        u"Курганный король обратился в прах. На Пограничной дороге мир."),
      OneOutcome,
      false,
      false,
      0,
      {BeatenByHero(BarrowKing)},
      {{{},
        {},
        {Gold(500), Experience(400), GiveItem(crown), Achievement(lichSlain), QuestDone(Court),
         QuestDone(Commission), HeroRests(8)}}}};
  // Opens just for a hero who chose the second answer, once the delay set there has passed and
  // while relations between Outlaws and Kingdom are below 0. It launches the same attack that the
  // first answer would have, so the story rejoins the main line at GangBroken. The point of Trust
  // lost by paying is not given back.
  events[TollNotEnough - 1] = {
      T(u"The Toll Is Not Enough", u"Пошлины мало"),
      T(u"<p=author>A day later smoke rises over Thornby. A boy runs all the way to your camp: the Red Hand "
        u"came "
        u"back for a second toll, and then a third.\r\n<p=RedGerd>Winter came early this year, "
        u"warden!\r\n<p=author>Gerd's men ride out of the smoke to meet you.",
        u"<p=author>Через день над Терновкой поднимается дым. В лагерь прибегает запыхавшийся мальчишка: "
        u"Красная Рука вернулась за второй пошлиной, а потом и за третьей.\r\n<p=RedGerd>Зима в этом году "
        u"пришла рано, смотритель!\r\n<p=author>Из дыма навстречу вам выезжают люди Герда."),
      T(u"Red Gerd broke his word. There is no paying off the Red Hand.",
        u"Рыжий Герд нарушил слово. От Красной Руки не откупиться."),
      OneOutcome,
      false,
      false,
      0,
      {Done(Gerd, 2), WhenDue(), FactionsBelow(Outlaws, Kingdom, 0)},
      {{{}, {}, {AttacksHero(RedHand), SetVariable(Toll, 0)}}}};
  // Carries(draught) is required because the first answer takes the draught away. No event of this
  // tale hands one out, so the hero must come by it in some other way. The quest bears this
  // event's own number and is settled inside it, done or failed, so nothing later has to close it.
  events[FerrymansDaughter - 1] = {
      T(u"The Ferryman's Daughter", u"Дочь перевозчика"),
      T(u"<p=author>In the ferryman's hut a girl lies burning with marsh fever. Her father twists his cap in "
        u"his "
        u"hands.\r\n<p=Villager>The herb-wife is two days away. You carry a healing draught, I saw it. I "
        u"have "
        u"nothing to pay with but my boat.",
        u"<p=author>В хижине перевозчика мечется в болотной лихорадке девочка. Отец мнёт в руках "
        u"шапку.\r\n<p=Villager>До знахарки два дня пути. А у вас есть целебное питьё, я видел. Мне нечем "
        u"заплатить, кроме лодки."),
      T(u"A sick girl in Ashford needed my healing draught.",
        u"Больной девочке в Ясеньброде понадобилось моё целебное питьё."),
      List,
      true,
      true,
      0,
      {Done(Smoke), InBuilding(Ashford), Carries(draught)},
      {{T(u"Give her the draught.", u"Отдать ей питьё."),
        T(u"By evening the fever breaks. All Ashford has heard of it by morning.",
          u"К вечеру жар спадает. Наутро об этом знает весь Ясеньброд."),
        {TakeItem(draught), AddVariable(Trust, 1), Experience(100), QuestDone(FerrymansDaughter)}},
       {T(u"I may need it myself.", u"Оно может понадобиться мне <m>самому</m><f>самой</f>."),
        T(u"The ferryman says nothing, and does not look at you again.",
          u"Перевозчик молчит и больше не смотрит в вашу сторону."),
        {AddVariable(Trust, -1), QuestFailed(FerrymansDaughter)}}}};
  // The test for three militia keeps the request believable and the army supplied: two leave, so
  // at least one stays. The outcomes of a YesNo event are listed yes first, then no. The diary
  // text is left empty, so this event has no line there in either language.
  events[Harvest - 1] = {
      T(u"Harvest Time", u"Страда"),
      T(u"<p=author>The barley stands ripe in every field along the road, and your militia keep looking at "
        u"it.\r\n<p=random>Warden, our families cannot bring in the harvest alone. Will you let some of us "
        u"go "
        u"home for a week?",
        u"<p=author>Ячмень созрел на всех полях вдоль дороги, и ваши ополченцы то и дело на него "
        u"поглядывают.\r\n<p=random>Смотритель, нашим семьям одним урожай не собрать. Отпустите кого-нибудь "
        u"из "
        u"нас домой на недельку?"),
      {},
      YesNo,
      false,
      false,
      0,
      {Done(Smoke), HasUnits(militia, 3), FromDay(3, Daytime)},
      {{T(u"Let them go.", u"Отпустить."),
        T(u"Two of them run off singing. The villages will not forget it.",
          u"Двое убегают с песней. Деревни этого не забудут."),
        {LeaveHero(militia, 2), AddVariable(Trust, 1)}},
       {T(u"Nobody leaves.", u"Никто не уйдёт."),
        T(u"They stay, and grumble.", u"Они остаются и ворчат."),
        {AddVariable(Trust, -1)}}}};
  // The title is worded as the hero's question because the event is a follow-up of Court and not a
  // scene of its own. The reward stands apart from the 250 gold found when the gang was beaten.
  events[Bounty - 1] = {
      T(u"Ask for the bounty on the Red Hand", u"Спросить о награде за Красную Руку"),
      T(u"<p=Knight>The Red Hand? Broken, you say? Then the bounty is yours, and well earned.",
        u"<p=Knight>Красная Рука? Разбита, говорите? Тогда награда ваша, и по заслугам."),
      T(u"Baron Hollis paid me the bounty on the Red Hand.",
        u"Барон Холлис выплатил мне награду за Красную Руку."),
      OneOutcome,
      false,
      false,
      0,
      {FollowUpOf(Court), Done(GangBroken)},
      {{{}, {}, {Gold(300), Experience(100)}}}};
  // Trust must be above 3. Helping Millbrook and fighting Gerd gives 1 + 1 + 2 + 1 = 5 by
  // SeedCorn, which passes. Paying off both the village and Gerd gives 1 - 1 + 2 + 1 = 3, which
  // does not, until a kind answer in FerrymansDaughter or Harvest lifts it to 4. Any change to a
  // Trust effect elsewhere shifts this balance.
  events[VillagesStand - 1] = {
      T(u"The Villages Stand with You", u"Деревни за вас"),
      T(u"<p=author>Reeve Ottar of Thornby comes to your camp with a dozen young men, slings in their "
        u"belts.\r\n<p=Villager>Word travels along the road, warden. You kept your promises. Now we keep "
        u"ours.",
        u"<p=author>Староста Терновки Оттар приходит в ваш лагерь с дюжиной парней, у каждого за поясом "
        u"праща.\r\n<p=Villager>Вести по дороге бегут быстро, смотритель. Вы держали слово. Теперь наш "
        u"черёд."),
      T(u"The villages trust me. Thornby sent me its slingers.",
        u"Деревни мне доверяют. Терновка прислала своих пращников."),
      OneOutcome,
      false,
      false,
      0,
      {Done(SeedCorn), VariableIs(Trust, Above, 3)},
      {{{}, {}, {JoinHero(slinger, 3, 0)}}},
      0};
  return events;
}

// The ambient sounds: the town and the market at their places, the villages' fields, the forest
// and the river nearest the middle of the map.
void SoundMap(TMapScenario& map) {
  // Starts from an empty list, so sounds already in the map are dropped and a second run does not
  // double them.
  map.SoundMap.clear();
  // Shared by the searches below so that all sounds are rounded and stored in one way, at the same
  // 1.0 setting. lrint rounds to the nearest whole number, and in the default mode a half goes to
  // the even one: 10.5 gives 10 and 11.5 gives 12. The results must fit 16 bits.
  auto add = [&map](float x, float z, uint8_t kind) {
    map.SoundMap.push_back(TMapSound{int16_t(std::lrint(x)), int16_t(std::lrint(z)), 1.0f, kind});
  };
  // Buildings are numbered from 1, so the loop runs up to and including the count and leaves entry
  // 0 alone.
  for (int32_t b = 1; b <= map.MapBuildingCount; ++b) {
    const TMapBuilding& building = map.MapBuildings[size_t(b)];
    const int32_t kind = building.Category;
    // The three tests cover separate categories, so a building gets one sound at most, and a
    // category outside them stays silent.
    if (kind == 1 || kind == 2) add(building.X, building.Z, 7);
    if (kind >= 10 && kind <= 12) add(building.X, building.Z, 5);
    if (kind == 15) add(building.X, building.Z, 9);
  }
  // One value serves both axes because the map is square, with MapSide as its length in x and in
  // z.
  const float middle = float(map.MapSide()) / 2;
  // Compares squared distances and skips the square root, which would not change which is nearer.
  // With the middle at 64, the point (60, 64) gives 16 and (64, 70) gives 36, so the first wins.
  // The result is for comparing, not a length in cells.
  auto far = [middle](float x, float z) { return (x - middle) * (x - middle) + (z - middle) * (z - middle); };
  // Trees are numbered from 1, so 0 can mean that none has been found yet.
  int32_t tree = 0;
  // The test for 0 comes first so that the first tree is accepted without measuring entry 0, which
  // is no tree. The comparison is strict, so of two trees equally near the middle the one with the
  // lower number is kept.
  for (int32_t t = 1; t <= map.MapTreeCount; ++t)
    if (tree == 0 || far(map.MapTrees[size_t(t)].X, map.MapTrees[size_t(t)].Z) <
                         far(map.MapTrees[size_t(tree)].X, map.MapTrees[size_t(tree)].Z))
      tree = t;
  // A map without trees gets no forest sound, since tree is then still 0.
  if (tree > 0) add(map.MapTrees[size_t(tree)].X, map.MapTrees[size_t(tree)].Z, 1);
  // Here -1 means nothing found, because 0 is a real cell coordinate. Testing wx alone is enough,
  // as both values are set together.
  int32_t wx = -1, wz = -1;
  // Looks at every fourth cell along both axes, about one in sixteen: a side of 128 needs 1024
  // looks instead of 16384. A cell counts as water when its water level lies above its ground. The
  // sound therefore falls on a multiple of 4 near the true nearest cell, and a stream narrower
  // than the step can slip through unseen.
  for (int32_t x = 0; x < map.MapSide(); x += 4)
    for (int32_t z = 0; z < map.MapSide(); z += 4)
      if (map.MapCells(x, z).WaterHeight > map.MapCells(x, z).Height &&
          (wx < 0 || far(float(x), float(z)) < far(float(wx), float(wz))))
        wx = x, wz = z;
  // On a dry map wx is still -1 and no water sound is added.
  if (wx >= 0) add(float(wx), float(wz), 2);
}

}  // namespace

// The armies are changed in the map directly, while names, points, characters and events travel
// through the story object to Story_Apply. The settlement groups come after that call, so they
// stand whatever it wrote there.
void SampleStory(const TRulesTables& rules, TMapScenario& map, TScenarioTexts& texts) {
  TScenarioStory story;
  story.Buildings = Places();
  story.Armies = Armies();
  // The armies past the fifteen kinds march with troops of their own.
  const char* troops[5] = {"Pikeman", "Squire", "Longbowman", "Slinger", "Priest"};
  // The index a - 16 turns army 16 into troops[0], Pikeman, and army 20 into troops[4], Priest.
  // The second bound keeps a map with fewer armies from being written past its count. Just the
  // type of the first stack changes; its number of men stays as it was made.
  for (int32_t a = 16; a <= 20 && a <= map.MapArmyCount; ++a)
    map.MapArmies[size_t(a)].Units[1].UnitType = int16_t(Story_Unit(rules, troops[a - 16]));
  // Red Gerd's gang is the warden's first fight, met with the army he sets out with: a few
  // cutthroats round their chief, not a company.
  TMapArmy& gang = map.MapArmies[RedHand];
  gang.Units[1].UnitCount = 2;
  // Replaces the second stack with a default slot, leaving the two men of slot 1 set above.
  // Raising either would make the first battle harder, whether the hero fights at the ford or
  // after paying the toll.
  gang.Units[2] = TUnitSlot{};
  // As in the prologue, the empty first entry keeps index and point number equal. The shrine, the
  // ford and the lights must stay in the order of the point numbers that NearPoint and MarkPoint
  // use.
  story.Points = {{},
                  T(u"The shrine of Saint Verna, half sunk in the grass.",
                    u"Святилище святой Верны, наполовину утонувшее в траве."),
                  T(u"The old ford below Ashford.", u"Старый брод ниже Ясеньброда."),
                  T(u"The lights of Eastmarch.", u"Огни Восточной Марки.")};
  // The key RedGerd is the name used by the p=RedGerd tags in the texts of Gerd and TollNotEnough,
  // in both languages, so a change here must be made there too. The last field ties him to the
  // army he leads.
  story.Characters = {
      {"RedGerd", T(u"Red Gerd", u"Рыжий Герд"),
       T(u"Chief of the Red Hand, a ferryman's son who found the road pays better than the river.",
         u"Главарь Красной Руки, сын перевозчика: он смекнул, что дорога кормит лучше реки."),
       sample::RedHand}};
  // Names for the two counters, in order: Trust first, Toll second. The events refer to them by
  // number, so swapping the rows would show each under the other's name.
  story.Variables = {T(u"Trust of the villages", u"Доверие деревень"),
                     T(u"Toll paid to the Red Hand", u"Дань Красной Руке")};
  story.Events = Events(rules);
  // Given as the event number, not the vector index, so the story is won when Dawn happens and not
  // at the moment of the battle.
  story.VictoryEvent = sample::Dawn;
  // The story is told in the event window; the commission and the villages' slingers come unseen, so
  // that the warden starts on the open road.
  story.EventDisplay = 1;
  // Everything in story has to be filled in before this line; a field set later would not reach
  // the map or the texts.
  Story_Apply(story, rules, map, texts);
  // The settlements are the crown's: the warden enters them as a friend, he does not take them.
  for (int32_t b = Town; b <= Mill && b <= map.MapBuildingCount; ++b)
    map.MapBuildings[size_t(b)].Group = Kingdom;
  // Reads the buildings, trees and water already in the map and writes nothing but the sound list,
  // so the story set above is left as it is.
  SoundMap(map);
}

}  // namespace story
