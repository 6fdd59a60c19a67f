// "The Thornvale Border": the king's envoy lost on the Salt Road (first map), and Count Malric of
// Blackwater across the river (second map). Sir Aldric rides with the hero through both; the
// variables of the first map, kept by name, shape the second.
#include "tools/ScenarioMaker/Story.h"
#include "tools/ScenarioMaker/StoryNumbers.h"

namespace story {
namespace {

// Both maps start from this one list, so the names that tie a value to its variable are spelled
// alike on each. The second map appends its own variable behind these three, which keeps their
// positions equal too. The events reach them as Regard, Spared and Proof, so keep the order in
// step with those names.
std::vector<TBiText> CampaignVariables() {
  return {T(u"Sir Aldric's regard", u"Уважение сэра Олдрика"),
          T(u"Smugglers spared", u"Контрабандисты пощажены"), T(u"The envoy's proof", u"Улика посланника")};
}

// One function serves both maps, so Aldric has the same tag and texts on each. The tag SirAldric
// also stands in the event texts, where it opens his spoken lines; whoever renames it must change
// it there as well.
TCharacter Aldric() {
  return {"SirAldric", T(u"Sir Aldric", u"Сэр Олдрик"),
          T(u"A knight of the Ash who rode with the king's envoy and lost him on the Salt Road.",
            u"Рыцарь ордена Ясеня; он сопровождал королевского посланника и потерял его на Соляном пути."),
          0};
}

// ---- The Salt Road -------------------------------------------------------------------------------
using namespace saltroad;

// The position in this list ties a text to a building. The order is town, castle, three villages,
// mill and bridge, in step with Town, Castle, FirstVillage, SecondVillage, ThirdVillage, Mill and
// Bridge in the events: InBuilding(FirstVillage), for example, goes with Fernhollow. Swapping two
// entries would make the events happen at places with the wrong names.
std::vector<TPlace> SaltRoadPlaces() {
  return {
      {T(u"Saltmere", u"Соляная Заводь"),
       T(u"A harbour town of salt pans and tar sheds, where the Salt Road begins.",
         u"Портовый городок с солеварнями и дегтярными сараями; отсюда начинается Соляной путь.")},
      {T(u"Ravenhold", u"Вороний Оплот"),
       T(u"Lord Corwen's castle on a black crag; the ravens of its towers are older than its walls.",
         u"Замок лорда Корвена на чёрной скале; вороны на его башнях старше его стен.")},
      {T(u"Fernhollow", u"Папоротниковая Лощина"),
       T(u"A village deep in bracken, where people have learned to see nothing.",
         u"Деревня в густом папоротнике, где люди привыкли ничего не видеть.")},
      {T(u"Elderbrook", u"Бузинный Ручей"), T(u"Elder hedges and bee gardens along a clear stream.",
                                              u"Бузинные изгороди и пасеки вдоль чистого ручья.")},
      {T(u"Wolfden", u"Волчье Логово"), T(u"A hill village named for the pack that hunts above it.",
                                          u"Деревня на холмах, названная по стае, что охотится над ней.")},
      {T(u"Fernhollow Mill", u"Мельница в Лощине"),
       T(u"A water mill gone quiet since the Salt Brothers moved in.",
         u"Водяная мельница, что притихла с тех пор, как в ней засели Соляные братья.")},
      {T(u"Kingsbridge", u"Королевский мост"),
       T(u"Three grey arches over the river, and Blackwater on the far bank.",
         u"Три серые арки над рекой, а на том берегу уже Черноводье.")},
  };
}

// An entry holds the army's name, its leader's name and a description, and its place in the list
// ties it to an army of the map. The events of this map use two of the fifteen: the Salt Brothers
// as Smugglers and the Wolfden Pack as WolfPack. Moving either entry would give its name to an
// army that plays another part.
std::vector<TArmy> SaltRoadArmies() {
  return {
      {T(u"Ravenhold Riders", u"Всадники Вороньего Оплота"), T(u"Sir Osric", u"Сэр Осрик"),
       T(u"Lord Corwen's patrol, which somehow never patrols the ford.",
         u"Дозор лорда Корвена, который почему-то никогда не заглядывает к броду.")},
      {T(u"Lord Corwen's Lances", u"Копья лорда Корвена"), T(u"Lord Corwen", u"Лорд Корвен"),
       T(u"The castellan of Ravenhold and his household knights.",
         u"Кастелян Вороньего Оплота и его рыцари.")},
      {T(u"Kingsbridge Guard", u"Стража Королевского моста"), T(u"Sergeant Tullo", u"Сержант Тулло"),
       T(u"Halberdiers who wave the salt wagons through without looking.",
         u"Алебардщики, что пропускают соляные возы, не глядя.")},
      {T(u"Saltmere Watch", u"Стража Соляной Заводи"), T(u"Captain Maud", u"Капитан Мод"),
       T(u"Crossbowmen of the harbour, more used to drunk sailors than to war.",
         u"Портовые арбалетчики, привычные больше к пьяным матросам, чем к войне.")},
      {T(u"Brothers of the Ash", u"Братья Ясеня"), T(u"Prior Benet", u"Приор Бенет"),
       T(u"Sir Aldric's order, searching the river banks for the envoy.",
         u"Орден сэра Олдрика обыскивает берега реки в поисках посланника.")},
      {T(u"Wandering Friars", u"Странствующие монахи"), T(u"Brother Cuthbert", u"Брат Катберт"),
       T(u"Friars who beg their way from village to village.",
         u"Монахи, что кормятся подаянием от деревни к деревне.")},
      {T(u"Salt Wagons", u"Соляные возы"), T(u"Master Pell", u"Мастер Пелл"),
       T(u"Honest salt, mostly. Master Pell does not ask where the rest comes from.",
         u"Соль по большей части честная. Откуда остальная, мастер Пелл не спрашивает.")},
      {T(u"Fernhollow Trappers", u"Звероловы Лощины"), T(u"Long Tom", u"Долговязый Том"),
       T(u"Trappers who sell pelts in Saltmere and keep their eyes down.",
         u"Звероловы, что продают шкуры в Соляной Заводи и не поднимают глаз.")},
      {T(u"The Envoy's Outrider", u"Вестовой посланника"), T(u"Squire Perrin", u"Оруженосец Перрен"),
       T(u"The last rider of Crane's escort, still carrying letters nobody reads.",
         u"Последний всадник из охраны Крейна, всё ещё возящий письма, которых никто не читает.")},
      {T(u"Salt Brothers", u"Соляные братья"), T(u"Hask the Salter", u"Хаск Солевар"),
       T(u"Smugglers with salt-white faces and better swords than smugglers can afford.",
         u"Контрабандисты с белыми от соли лицами и мечами лучше, чем по карману контрабандистам.")},
      {T(u"Blackwater Agents", u"Черноводские лазутчики"), T(u"Master Vell", u"Мастер Велл"),
       T(u"Count Malric's eyes on this side of the river.", u"Глаза графа Малрика на этом берегу реки.")},
      {T(u"Elderbrook Levy", u"Ополчение Бузинного Ручья"), T(u"Old Jory", u"Старый Джори"),
       T(u"Bee-keepers with spears, tired of the smugglers' wagons trampling their hedges.",
         u"Пасечники с копьями, уставшие от контрабандных возов, что топчут их изгороди.")},
      {T(u"Wolfden Pack", u"Стая Волчьего Логова"), T(u"The Grey Mother", u"Серая Мать"),
       T(u"Big hill wolves that have learned the smell of salt wagons.",
         u"Крупные горные волки, выучившие запах соляных возов.")},
      {T(u"The Drowned Escort", u"Утопленная охрана"), T(u"A Pale Rider", u"Бледный всадник"),
       T(u"The envoy's guards, drowned at the ford, still riding at night.",
         u"Охранники посланника, утонувшие у брода; по ночам они всё ещё скачут.")},
      {T(u"Barrow of the Salt Kings", u"Курган соляных королей"), T(u"The Salt Wight", u"Соляное умертвие"),
       T(u"Something old that the smugglers woke when they dug their cellars.",
         u"Нечто древнее, что контрабандисты разбудили, когда рыли свои погреба.")},
  };
}

// The events form a chain, mostly linked by Done conditions on earlier ones. It runs from SaltRoad
// through KnightAtTheAnchor, BrokenCart and FernhollowQuiet to SaltBrothers, splits there into
// MillTaken (fight) or BoughtFreedom (payment), and joins again in EnvoysTale. RavenholdsAnswer,
// Wolves, ByTheFire and Kingsbridge follow. An event that cannot fire therefore blocks what comes
// after it, up to the victory event.
std::vector<TEvent> SaltRoadEvents(const TRulesTables& rules) {
  // The archer is looked up by name, so its index follows the rules tables instead of being fixed
  // here. Aldric is a named character, not a unit type: the negative number stands for him where
  // JoinHero otherwise takes a type such as archer. He is the first entry of story.Characters on
  // both maps.
  const int32_t archer = Story_Unit(rules, "Archer"), aldric = -1;
  // The ring runs through the whole plot: BrokenCart gives it, EnvoysTale requires it, and the
  // first answer of RavenholdsAnswer takes it away. The pelts are a plain reward, three of them
  // for either answer in ByTheFire.
  const int32_t ring = Story_Item(rules, "Signet ring"), pelt = Story_Item(rules, "Wolf pelt");
  const int32_t banditRoad = 10;  // ACH_BANDIT_ROAD
  // One slot for each of the twelve events below. Event numbers start at 1 and the vector at 0,
  // hence the "- 1" in each assignment. A new event needs a larger size here, or its assignment
  // would write past the end.
  std::vector<TEvent> events(12);
  // The opening event has FromDay(0) as its sole condition, so it needs no earlier event. The
  // second of its two flags is true on just those events, here and on the river map, that later
  // serve as the target of QuestLine or QuestDone. This one is closed by QuestDone(SaltRoad) in
  // Kingsbridge. Marking Town sends the player to the next step.
  events[SaltRoad - 1] = {
      T(u"The Salt Road", u"Соляной путь"),
      T(u"<p=author>Saltmere smells of brine and tar. Ten days ago the king's envoy, Master Aldous Crane, "
        u"left "
        u"here for Ravenhold with a strongbox and an escort. Neither reached the castle. The reeve says only "
        u"that "
        u"one knight of the escort came back alone, and now drinks at the Anchor.",
        u"<p=author>Соляная Заводь пахнет рассолом и дёгтем. Десять дней назад отсюда выехал в Вороний Оплот "
        u"королевский посланник, мастер Олдос Крейн, с ларцом и охраной. До замка не добрался ни он, ни "
        u"ларец. "
        u"Староста говорит лишь, что один рыцарь из охраны вернулся назад один и теперь пьёт в «Якоре»."),
      T(u"The king's envoy Aldous Crane vanished on the Salt Road. A knight of his escort drinks at the "
        u"Anchor "
        u"in Saltmere.",
        u"Королевский посланник Олдос Крейн пропал на Соляном пути. Рыцарь из его охраны пьёт в «Якоре» в "
        u"Соляной Заводи."),
      OneOutcome,
      false,
      true,
      0,
      {FromDay(0)},
      {{{}, {}, {Gold(300), MarkBuilding(Town)}}}};
  // Both answers bring Aldric along with the same JoinHero arguments, so the story cannot go on
  // without him having been offered a place. What differs is Regard, which is set here rather than
  // added to: 2 for a warm welcome, 1 for a stern one. Later answers add to or subtract from that
  // start. The first flag is true on exactly the events, on both maps, that have an InBuilding
  // condition.
  events[KnightAtTheAnchor - 1] = {
      T(u"A Knight at the Anchor", u"Рыцарь в «Якоре»"),
      T(u"<p=author>In a corner of the Anchor sits a knight with an untouched cup and a dented "
        u"shield.\r\n<p=SirAldric>I am Aldric of the Ash. They fell on us at the ford below Fernhollow, men "
        u"with "
        u"salt-white faces and good swords. I was thrown into the river and woke on a sandbank, and Crane "
        u"was "
        u"gone. I will ride with you, if you will have me. I owe him that.",
        u"<p=author>В углу «Якоря» сидит рыцарь с нетронутой кружкой и помятым щитом.\r\n<p=SirAldric>Я "
        u"Олдрик из ордена Ясеня. На нас напали у брода ниже Папоротниковой Лощины: люди с лицами, белыми от "
        u"соли, и с добрыми мечами. Меня сбросили в реку, очнулся я на отмели, а Крейна уже не было. Я поеду "
        u"с "
        u"вами, если возьмёте. Я ему это должен."),
      T(u"Sir Aldric of the Ash, who lost the envoy at the ford below Fernhollow, rides with me.",
        u"Со мной едет сэр Олдрик из ордена Ясеня, потерявший посланника у брода ниже Папоротниковой "
        u"Лощины."),
      List,
      true,
      false,
      0,
      {Done(SaltRoad), InBuilding(Town)},
      {{T(u"Ride with me, Sir Aldric.", u"Едем со мной, сэр Олдрик."),
        T(u"Aldric stands, leaves a coin for the cup he never drank, and follows you out.",
          u"Олдрик встаёт, оставляет монету за так и не выпитую кружку и идёт за вами."),
        {JoinHero(aldric, 1, 3), SetVariable(Regard, 2)}},
       {T(u"Ride with me, but if we fail, you answer for the envoy.",
          u"Едем, но если мы не найдём посланника, отвечать будете вы."),
        T(u"\"That is fair,\" Aldric says, though his jaw tightens.",
          u"«Справедливо», — отвечает Олдрик, хотя желваки у него так и ходят."),
        {JoinHero(aldric, 1, 3), SetVariable(Regard, 1)}}}};
  // The place is a map point, not a building, so the condition is nearness to Ford. The previous
  // event puts no mark on the map; its text names the ford below Fernhollow instead. The ring
  // given here must stay with the hero until EnvoysTale, which tests Carries(ring).
  events[BrokenCart - 1] = {
      T(u"The Broken Cart", u"Разбитая повозка"),
      T(u"<p=author>In the shallows lies the envoy's cart, its wheels smashed. The strongbox is gone, but "
        u"under "
        u"the seat you find a signet ring with the king's falcon.\r\n<p=SirAldric>Crane's ring. He would "
        u"never "
        u"have left it. Look, the tracks go up towards Fernhollow.",
        u"<p=author>На мелководье лежит повозка посланника с разбитыми колёсами. Ларца нет, но под сиденьем "
        u"вы находите перстень-печатку с королевским соколом.\r\n<p=SirAldric>Перстень Крейна. Он ни за что "
        u"не оставил бы его. Смотрите, следы ведут вверх, к Папоротниковой Лощине."),
      T(u"At the ford lay the envoy's cart and his signet ring. The tracks lead to Fernhollow.",
        u"У брода нашлась повозка посланника и его перстень. Следы ведут к Папоротниковой Лощине."),
      OneOutcome,
      false,
      false,
      0,
      {Done(KnightAtTheAnchor), NearPoint(Ford, 12)},
      {{{}, {}, {GiveItem(ring), Experience(100), MarkBuilding(FirstVillage), QuestLine(SaltRoad)}}}};
  // ArmyGuards posts the smugglers at the mill, and the two marks show the player the mill and the
  // army. The next event waits for Meets(Smugglers), so the army has to be where the player is
  // being sent.
  events[FernhollowQuiet - 1] = {
      T(u"Fernhollow Keeps Quiet", u"Лощина молчит"),
      T(u"<p=author>Doors close as you ride in. Only the miller's widow will speak, and only in "
        u"whispers.\r\n<p=Villager>The Salt Brothers took the mill a week ago. They keep a man in chains in "
        u"the "
        u"grain loft, a fine gentleman. They pay us in salt to keep our mouths shut, and in worse if we open "
        u"them.",
        u"<p=author>При вашем появлении двери захлопываются. Говорить решается лишь вдова мельника, да и то "
        u"шёпотом.\r\n<p=Villager>Соляные братья неделю назад заняли мельницу. На чердаке амбара у них сидит "
        u"на цепи человек, знатный господин. Нам платят солью, чтобы мы молчали, а если заговорим, то "
        u"кое-чем "
        u"похуже."),
      T(u"The Salt Brothers hold a prisoner in the Fernhollow mill.",
        u"Соляные братья держат пленника на мельнице в Лощине."),
      OneOutcome,
      true,
      false,
      0,
      {Done(BrokenCart), InBuilding(FirstVillage)},
      {{{}, {}, {ArmyGuards(Smugglers, Mill), MarkBuilding(Mill), MarkArmy(Smugglers), Experience(50)}}}};
  // The order of the answers matters, because BoughtFreedom tests for answer 2. Answer 1 starts a
  // fight, and the story goes on in MillTaken once the smugglers are beaten. Answer 2 costs 300
  // gold, as much as the opening event gave, sets Spared to 1 and makes the smugglers leave, so
  // there is no battle to wait for. Regard moves by one in either case: up for the fight, down for
  // the payment.
  events[SaltBrothers - 1] = {
      T(u"The Salt Brothers", u"Соляные братья"),
      T(u"<p=author>The smugglers' leader, a broad man with salt-cracked hands, holds a knife to the throat "
        u"of a "
        u"grey-haired prisoner.\r\n<p=BanditChief>This gentleman is worth a lot to somebody across the "
        u"river. "
        u"More to you? Make me an offer, or make a move.\r\n<p=SirAldric>Say the word and I go through that "
        u"door.",
        u"<p=author>Главарь контрабандистов, широкоплечий, с растрескавшимися от соли руками, держит нож у "
        u"горла седого пленника.\r\n<p=BanditChief>Кое-кто за рекой дорого даст за этого господина. Вы "
        u"дадите "
        u"больше? Предлагайте цену или действуйте.\r\n<p=SirAldric>Скажите слово, и я войду в эту дверь."),
      T(u"The Salt Brothers hold Aldous Crane at the mill.",
        u"Соляные братья держат Олдоса Крейна на мельнице."),
      List,
      false,
      false,
      0,
      {Done(FernhollowQuiet), Meets(Smugglers)},
      {{T(u"Go, Aldric!", u"Вперёд, Олдрик!"),
        T(u"Aldric is through the door before the smuggler can blink.",
          u"Олдрик влетает в дверь прежде, чем контрабандист успевает моргнуть."),
        {AttacksHero(Smugglers), AddVariable(Regard, 1)}},
       {T(u"Three hundred in gold, and you leave the road.", u"Триста золотом, и вы уходите с дороги."),
        T(u"The smuggler counts the coins twice, then shoves the prisoner towards you.",
          u"Контрабандист дважды пересчитывает монеты, потом толкает пленника к вам."),
        {Gold(-300), SetVariable(Spared, 1), ArmyLeaves(Smugglers), AddVariable(Regard, -1)}}}};
  // The sole condition is the defeat of the smugglers, so it holds however the fight began. Spared
  // is written as 0 explicitly, since the first event of the second map picks its outcome by that
  // value. The mill passes to the hero here, which the payment does not achieve; the fight also
  // pays 200 experience and 150 gold against 100 experience.
  events[MillTaken - 1] = {
      T(u"The Mill Is Taken", u"Мельница взята"),
      T(u"<p=author>The smugglers are beaten. In the grain loft you find Aldous Crane, thin and filthy but "
        u"alive, and beside him the king's strongbox, empty.",
        u"<p=author>Контрабандисты разбиты. На чердаке амбара вы находите Олдоса Крейна, исхудавшего и "
        u"грязного, но живого, а рядом с ним пустой королевский ларец."),
      T(u"I freed Aldous Crane from the smugglers' mill.",
        u"Олдос Крейн освобождён с мельницы контрабандистов."),
      OneOutcome,
      false,
      false,
      0,
      {BeatenByHero(Smugglers)},
      {{{},
        {},
        {Experience(200), Gold(150), SetVariable(Spared, 0), BuildingTo(Mill, 0), QuestLine(SaltRoad)}}}};
  // The 2 in Done is the number of the answer, counted from 1: the payment in SaltBrothers.
  // Reordering those answers without changing this number would show this scene after the choice
  // to fight. Spared was already set by the answer itself, so it is not touched here.
  events[BoughtFreedom - 1] = {
      T(u"A Bought Freedom", u"Купленная свобода"),
      T(u"<p=author>The Salt Brothers melt into the reeds with your gold. Aldous Crane leans on Sir Aldric's "
        u"arm, blinking at the daylight.\r\n<p=SirAldric>They will be back on this road within the month. "
        u"But "
        u"he lives.",
        u"<p=author>Соляные братья растворяются в камышах вместе с вашим золотом. Олдос Крейн опирается на "
        u"руку сэра Олдрика и щурится на дневной свет.\r\n<p=SirAldric>Через месяц они снова будут на этой "
        u"дороге. Но он жив."),
      T(u"I paid the Salt Brothers for Crane's life, and they went free.",
        u"Жизнь Крейна выкуплена у Соляных братьев, и они ушли безнаказанными."),
      OneOutcome,
      false,
      false,
      0,
      {Done(SaltBrothers, 2)},
      {{{}, {}, {Experience(100), QuestLine(SaltRoad)}}}};
  // The two branches meet again here. The fight leads to MillTaken and the payment to
  // BoughtFreedom, so a game normally sees one of them; both Done conditions carry the same last
  // argument, 1, which sets the pair apart from Carries(ring). Their middle argument is 0 because
  // no particular answer is asked for.
  events[EnvoysTale - 1] = {
      T(u"The Envoy's Tale", u"Рассказ посланника"),
      T(u"<p=author>By the fire Aldous Crane turns the signet ring in his fingers. \"They were no common "
        u"smugglers. They carried the king's silver across the river to Blackwater. Count Malric buys salt, "
        u"swords and men with the crown's own coin. This ring is my proof. Take it to Ravenhold.\"",
        u"<p=author>У костра Олдос Крейн вертит в пальцах перстень. «Это были не простые контрабандисты. Они "
        u"переправили королевское серебро за реку, в Черноводье. Граф Малрик скупает соль, мечи и людей на "
        u"деньги самой короны. Этот перстень — моё доказательство. Отвезите его в Вороний Оплот»."),
      T(u"Crane says Count Malric of Blackwater pays the smugglers with the king's own silver.",
        u"Крейн говорит, что граф Малрик Черноводский платит контрабандистам королевским же серебром."),
      OneOutcome,
      false,
      false,
      0,
      {Done(MillTaken, 0, 1), Done(BoughtFreedom, 0, 1), Carries(ring)},
      {{{}, {}, {Experience(150), MarkBuilding(Castle)}}}};
  // The answer decides what Proof holds for the second map. Leaving the ring sets 1, removes the
  // item and pays 400 gold. Carrying it on sets 2, leaves the item with the hero, adds two archers
  // and raises Regard by one. Only the value 2 opens the Warrant event at the witch's hut. The
  // Russian answer carries a male and a female form of one word, which the English does not need.
  events[RavenholdsAnswer - 1] = {
      T(u"Ravenhold's Answer", u"Ответ Вороньего Оплота"),
      T(u"<p=author>Lord Corwen of Ravenhold hears Crane out, looking at the ring rather than at "
        u"him.\r\n<p=Knight>Malric is a count, and I am a castellan. Leave the ring with me, and I shall "
        u"write to "
        u"the king. Or carry it to the king yourself, across Malric's own river. Your choice, warden.",
        u"<p=author>Лорд Корвен, владетель Вороньего Оплота, выслушивает Крейна, глядя не на него, а на "
        u"перстень.\r\n<p=Knight>Малрик граф, а я всего лишь кастелян. Оставьте перстень мне, и я напишу "
        u"королю. Или везите его королю сами, через реку самого Малрика. Выбор за вами, смотритель."),
      T(u"Lord Corwen of Ravenhold wants no quarrel with Count Malric.",
        u"Лорд Корвен из Вороньего Оплота не хочет ссориться с графом Малриком."),
      List,
      true,
      false,
      0,
      {Done(EnvoysTale), InBuilding(Castle)},
      {{T(u"Keep it safe, my lord.", u"Сберегите его, милорд."),
        T(u"Corwen locks the ring away and pays you for your trouble. He does not meet your eyes.",
          u"Корвен запирает перстень в сундук и платит вам за труды, не глядя в глаза."),
        {TakeItem(ring), Gold(400), SetVariable(Proof, 1)}},
       {T(u"I will carry it myself.", u"Я отвезу его <m>сам</m><f>сама</f>."),
        T(u"Corwen shrugs. \"Then may the river be kind to you.\" He lends you two of his archers.",
          u"Корвен пожимает плечами: «Тогда пусть река будет к вам милостива». Он даёт вам двух своих "
          u"лучников."),
        {JoinHero(archer, 2, 0), SetVariable(Proof, 2), AddVariable(Regard, 1)}}}};
  // Day 0 asks for no waiting; what counts is Night and the finished talk at Ravenhold. No
  // condition ties the event to a place, although the text speaks of the road to Kingsbridge:
  // AttacksHero sets the pack on the hero wherever he is.
  events[Wolves - 1] = {
      T(u"Wolves on the Salt Road", u"Волки на Соляном пути"),
      T(u"<p=author>On the road to Kingsbridge the night fills with howling. Eyes shine in the bracken on "
        u"both "
        u"sides of the road: the Wolfden pack has come down from the hills, and it is hungry.",
        u"<p=author>По дороге к Королевскому мосту ночь наполняется воем. По обе стороны дороги в "
        u"папоротнике "
        u"светятся глаза: стая из Волчьего Логова спустилась с холмов, и она голодна."),
      T(u"Wolves fell on us on the road to Kingsbridge.",
        u"По дороге к Королевскому мосту на нас напали волки."),
      OneOutcome,
      false,
      false,
      0,
      {Done(RavenholdsAnswer), FromDay(0, Night)},
      {{{}, {}, {AttacksHero(WolfPack), MarkArmy(WolfPack)}}}};
  // Beating the pack is not enough: Done(Wolves) keeps this scene back if the hero defeats the
  // wolves before their own event, which would otherwise put it ahead of Ravenhold. Both answers
  // give three pelts; the first trades 50 experience for a point of Regard. With the kindest
  // answers Regard ends this map at 2 + 1 + 1 + 1 = 5, with the harshest at 1 - 1 = 0.
  events[ByTheFire - 1] = {
      T(u"By the Fire", u"У костра"),
      T(u"<p=author>When the last wolf is dead, Sir Aldric sits by the fire and cleans his sword for a long "
        u"time.\r\n<p=SirAldric>My mother's farm stood on the far bank, below Blackwater Keep. Malric's men "
        u"burned it over a debt of salt. I took the oath of the Ash so that I would never go back there with "
        u"a "
        u"torch of my own. Now I am going back.",
        u"<p=author>Когда последний волк убит, сэр Олдрик садится у костра и долго чистит "
        u"меч.\r\n<p=SirAldric>"
        u"Хутор моей матери стоял на том берегу, под Черноводским замком. Люди Малрика сожгли его за соляной "
        u"долг. Я принёс клятву Ясеня, чтобы никогда не вернуться туда с собственным факелом. А теперь я "
        u"возвращаюсь."),
      T(u"Sir Aldric told me that Malric's men burned his mother's farm.",
        u"Сэр Олдрик рассказал, что люди Малрика сожгли хутор его матери."),
      List,
      false,
      false,
      0,
      {BeatenByHero(WolfPack), Done(Wolves)},
      {{T(u"Then we go back with the king's law, not a torch.",
          u"Тогда мы вернёмся с королевским законом, а не с факелом."),
        T(u"Aldric looks at you for a long moment, then nods.",
          u"Олдрик долго смотрит на вас, потом кивает."),
        {AddVariable(Regard, 1), Experience(100), GiveItem(pelt, 3)}},
       {T(u"Vengeance is a poor guide, Aldric.", u"Месть — плохой проводник, Олдрик."),
        T(u"\"So my abbot used to say,\" Aldric answers. \"He never saw the farm.\"",
          u"«Так говорил мой аббат, — отвечает Олдрик. — Он не видел того хутора»."),
        {Experience(150), GiveItem(pelt, 3)}}}};
  // This is the event that CampaignAStory names as the victory event. It asks for nearness to the
  // bridge, not a visit, and requires ByTheFire, so the plot cannot be skipped by riding straight
  // to the river. QuestDone closes the quest that the opening event began.
  events[Kingsbridge - 1] = {
      T(u"Kingsbridge", u"Королевский мост"),
      T(u"<p=author>Kingsbridge spans the river in three grey arches. On the far bank fly the black and "
        u"silver "
        u"banners of Blackwater. Aldous Crane turns back to Saltmere to send word to the king; you, Sir "
        u"Aldric "
        u"and your company ride on, into Count Malric's land.",
        u"<p=author>Королевский мост тремя серыми арками перекинут через реку. На том берегу реют "
        u"чёрно-серебряные знамёна Черноводья. Олдос Крейн поворачивает назад, в Соляную Заводь, чтобы "
        u"отправить весть королю, а вы, сэр Олдрик и ваш отряд едете дальше, в земли графа Малрика."),
      T(u"We crossed Kingsbridge into Blackwater.", u"Мы перешли Королевский мост и вступили в Черноводье."),
      OneOutcome,
      false,
      false,
      0,
      {Done(ByTheFire), NearBuilding(Bridge, 16)},
      {{{}, {}, {Gold(300), Experience(200), Achievement(banditRoad), QuestDone(SaltRoad)}}}};
  // Sums for whoever changes the rewards: the events give 800 experience along the fighting branch
  // with the first answer by the fire, or 850 with the second, and 100 less along the paying
  // branch. Gold comes to 750 after the fight and 300 after the payment, plus 400 if the ring is
  // left with Lord Corwen.
  return events;
}

// ---- Beyond the River ----------------------------------------------------------------------------
using namespace river;

// The order of kinds is the same as on the first map, so Town is now Thornvale, Castle is
// Blackwater Keep and the villages are Oakhurst, Hollowmere and Lastwatch. From here on the names
// of both saltroad and river are in scope: a name declared in both would have to be qualified in
// the code below.
std::vector<TPlace> RiverPlaces() {
  return {
      {T(u"Thornvale", u"Терновая Долина"),
       T(u"The king's border town on the Blackwater bank, ringed with thorn hedges older than its walls.",
         u"Королевский пограничный город на черноводском берегу, окружённый терновыми изгородями старше его "
         u"стен.")},
      {T(u"Blackwater Keep", u"Черноводский замок"),
       T(u"Count Malric's seat, black stone above black water.",
         u"Родовое гнездо графа Малрика: чёрный камень над чёрной водой.")},
      {T(u"Oakhurst", u"Дубрава"), T(u"A village of charcoal-burners in the old oak wood.",
                                     u"Деревня угольщиков в старом дубовом лесу.")},
      {T(u"Hollowmere", u"Пустозерье"), T(u"Stilt huts over a dark mere, where the witch Morwenna lives.",
                                          u"Хижины на сваях над тёмным озером, где живёт ведьма Морвенна.")},
      {T(u"Lastwatch", u"Последний Дозор"),
       T(u"An old royal watchtower with a village at its foot; the king's colours still fly here.",
         u"Старая королевская сторожевая башня с деревней у подножия; здесь ещё реет королевский стяг.")},
      {T(u"Oakhurst Mill", u"Мельница Дубравы"),
       T(u"The mill where Oakhurst's grain is ground, when the count leaves it any.",
         u"Мельница, где мелют зерно Дубравы, если граф его оставляет.")},
      {T(u"The Drowned Bridge", u"Утопленный мост"),
       T(u"An old causeway that the river covers in spring; only the locals know its stones.",
         u"Старая гать, которую весной заливает река; её камни знают только местные.")},
  };
}

// Fifteen armies again, tied to the map by position. The events use Malric's Host, the Tax-Men and
// the Undercroft Dead (as OldCount), and CampaignBStory also changes the group of the bridge
// guard. Keep these four in their places when editing the list.
std::vector<TArmy> RiverArmies() {
  return {
      {T(u"Thornvale Riders", u"Всадники Терновой Долины"), T(u"Sir Godwin", u"Сэр Годвин"),
       T(u"The king's few riders on this bank, keeping the roads to Thornvale open.",
         u"Немногие королевские всадники на этом берегу; они держат открытыми дороги к Терновой Долине.")},
      {T(u"Malric's Host", u"Войско Малрика"), T(u"Count Malric", u"Граф Малрик"),
       T(u"The count's knights in black and silver, paid with the king's own silver.",
         u"Графские рыцари в чёрном и серебре, оплаченные королевским же серебром.")},
      {T(u"Drowned Bridge Guard", u"Стража Утопленного моста"), T(u"Sergeant Varro", u"Сержант Варро"),
       T(u"Malric's halberdiers on the causeway, turning back anyone without a salt pass.",
         u"Алебардщики Малрика на гати; они заворачивают всех, у кого нет соляной грамоты.")},
      {T(u"Lastwatch Guard", u"Стража Последнего Дозора"), T(u"Captain Edda", u"Капитан Эдда"),
       T(u"A dozen crossbowmen who still answer to the king.",
         u"Дюжина арбалетчиков, что всё ещё подчиняются королю.")},
      {T(u"Witch-Hunters", u"Охотники на ведьм"), T(u"Inquisitor Corvus", u"Инквизитор Корвус"),
       T(u"They have come for the witch of Hollowmere, and they are in no hurry.",
         u"Они пришли за ведьмой из Пустозерья и никуда не спешат.")},
      {T(u"Refugees from Blackwater", u"Беженцы из Черноводья"), T(u"Mother Hild", u"Мать Хильд"),
       T(u"Families who fled the count's tithes with what they could carry.",
         u"Семьи, бежавшие от графской десятины с тем, что смогли унести.")},
      {T(u"Blackwater Salt Train", u"Черноводский соляной обоз"), T(u"Factor Grise", u"Приказчик Гриз"),
       T(u"The count's salt, going one way; the king's silver, coming the other.",
         u"Графская соль едет в одну сторону, королевское серебро — в другую.")},
      {T(u"Oakhurst Charcoal-Burners", u"Угольщики Дубравы"), T(u"Black Wenn", u"Чёрный Венн"),
       T(u"Soot-faced woodsmen who know every path through the oak wood.",
         u"Чумазые лесовики, знающие каждую тропу в дубраве.")},
      {T(u"Malric's Tax-Men", u"Сборщики Малрика"), T(u"Bailiff Rusk", u"Бейлиф Раск"),
       T(u"They collect the count's tithe, and a little more for themselves.",
         u"Собирают графскую десятину и ещё немного для себя.")},
      {T(u"Deserters", u"Дезертиры"), T(u"Corporal Flint", u"Капрал Флинт"),
       T(u"Malric's soldiers who ran when the pay stopped, and took to the road.",
         u"Солдаты Малрика, сбежавшие, когда перестали платить, и ушедшие на большую дорогу.")},
      {T(u"Coven of Hollowmere", u"Ковен Пустозерья"), T(u"Sister Nettle", u"Сестра Крапива"),
       T(u"Morwenna's sisters, who trust no lord on either bank.",
         u"Сёстры Морвенны, не доверяющие ни одному владетелю по обе стороны реки.")},
      {T(u"Hollowmere Folk", u"Жители Пустозерья"), T(u"Reeve Cobb", u"Староста Кобб"),
       T(u"Eel-fishers with spears, who fear the witch less than the count.",
         u"Ловцы угрей с острогами, что боятся ведьмы меньше, чем графа.")},
      {T(u"Marsh Wolves", u"Болотные волки"), T(u"Old Scar", u"Старый Шрам"),
       T(u"Lean wolves of the reed beds.", u"Поджарые волки камышовых зарослей.")},
      {T(u"Lights of the Drowned", u"Огни утопленников"), T(u"A Cold Lantern", u"Холодный фонарь"),
       T(u"Those the river took, looking for a way home.", u"Те, кого забрала река, ищут дорогу домой.")},
      {T(u"The Undercroft Dead", u"Мертвецы подземелья"), T(u"The Old Count", u"Старый граф"),
       T(u"Malric's grandfather, who bargained with something under the keep and never quite died.",
         u"Дед Малрика, что заключил сделку с чем-то под замком и так до конца и не умер.")},
  };
}

// The main line runs from AcrossTheRiver through Lastwatch to OakhurstBanner, splits into
// OakhurstFree (fight) or BoughtGrain (payment), and joins again in Witch. Undercroft,
// OldCountRests, CountMalric, CountFalls, BlackwaterKeep and BorderHolds follow. AldricReturns and
// Warrant hang off the side: no other event waits for them, so a hero who misses both can still
// finish the map.
std::vector<TEvent> RiverEvents(const TRulesTables& rules) {
  // As on the first map, the negative number stands for the named character, here in Lacks as well
  // as in JoinHero.
  const int32_t spearman = Story_Unit(rules, "Spearman"), aldric = -1;
  // The relic comes from Warrant alone, so just the hero who kept the ring can get it from the
  // story. The aegis is the reward of the last event.
  const int32_t relic = Story_Item(rules, "Relic of Saint Verna"),
                aegis = Story_Item(rules, "Aegis of Thornvale");
  const int32_t castleTaken = 2, campaignEnd = 9;  // ACH_CASTLE_TAKEN, ACH_CAMPAIGN_END
  // Fourteen slots, filled by event number minus one as on the first map; the size must grow with
  // the highest number.
  std::vector<TEvent> events(14);
  // The player makes no choice here. ByVariable names Spared, and the number that closes each
  // outcome is the value it belongs to. A hero who paid the smugglers arrives with Spared at 1 and
  // gets the second outcome: 400 gold, and the Outlaws and FreeFolk factions drawn closer by 20.
  // At 0 the first applies, with 200 gold. Both mark the third village, Lastwatch, where the main
  // line goes on.
  events[AcrossTheRiver - 1] = {
      T(u"Across the River", u"За рекой"),
      T(u"<p=author>Dawn finds you on the far bank, in the country of Blackwater. The river mist hides the "
        u"road "
        u"behind you, and the road ahead belongs to Count Malric.",
        u"<p=author>Рассвет застаёт вас на том берегу, в Черноводье. Речной туман скрывает дорогу позади, а "
        u"дорога впереди принадлежит графу Малрику."),
      T(u"We have crossed into Blackwater, Count Malric's land.",
        u"Мы вступили в Черноводье, земли графа Малрика."),
      ByVariable,
      false,
      true,
      Spared,
      {FromDay(0)},
      {{T(u"No smuggler lived to tell", u"Ни один контрабандист не выжил"),
        T(u"Nobody knows you are here yet. Malric's patrols ride past without a second look.",
          u"Никто ещё не знает, что вы здесь. Разъезды Малрика проезжают мимо, даже не оглянувшись."),
        {Gold(200), MarkBuilding(ThirdVillage)},
        0},
       {T(u"The spared smugglers remember", u"Пощажённые контрабандисты помнят"),
        T(u"A salt barge waits in the reeds. Its skipper, one of the Salt Brothers you let go, grins: \"We "
          u"pay "
          u"our debts, warden.\" He leaves you a sack of Blackwater silver.",
          u"В камышах ждёт соляная баржа. Её хозяин, один из отпущенных вами Соляных братьев, ухмыляется: "
          u"«Мы "
          u"платим по долгам, смотритель». Он оставляет вам мешок черноводского серебра."),
        {Gold(400), FactionsCloser(Outlaws, FreeFolk, 20), MarkBuilding(ThirdVillage)},
        1}}};
  // A safety net for a hero who has no Aldric with him, whether he was lost or did not come along;
  // with Aldric in the company, Lacks(aldric) fails and the scene stays away. Regard is set to 1,
  // not added to, so whatever was earned earlier is replaced. The scene takes place in Town, which
  // the main line does not require until the last event.
  events[AldricReturns - 1] = {
      T(u"Sir Aldric Returns", u"Сэр Олдрик возвращается"),
      T(u"<p=author>A knight with a dented shield rises from a bench by the inn door.\r\n<p=SirAldric>I "
        u"heard a "
        u"warden of the king had crossed the river, so I waited here three days. Malric owes me a farm. Let "
        u"me "
        u"ride with you.",
        u"<p=author>Со скамьи у дверей трактира поднимается рыцарь с помятым щитом.\r\n<p=SirAldric>Я "
        u"слышал, "
        u"что королевский смотритель перешёл реку, и ждал здесь три дня. Малрик должен мне хутор. Позвольте "
        u"ехать с вами."),
      T(u"Sir Aldric of the Ash rides with me again.", u"Сэр Олдрик из ордена Ясеня снова едет со мной."),
      OneOutcome,
      true,
      false,
      0,
      {Done(AcrossTheRiver), InBuilding(Town), Lacks(aldric)},
      {{{}, {}, {JoinHero(aldric, 1, 3), SetVariable(Regard, 1)}}}};
  // Lastwatch is the first stop of the main line although it is ThirdVillage: the village names
  // follow the order of RiverPlaces, not the order of the story. The hero gets three spearmen
  // here, in time for a possible fight with the tax-men at the village marked next.
  events[Lastwatch - 1] = {
      T(u"Lastwatch", u"Последний Дозор"),
      T(u"<p=author>The old tower of Lastwatch still flies the king's colours, though its garrison is down "
        u"to a "
        u"dozen men.\r\n<p=TownGuard>Malric closed the roads a month ago. His tax-men strip Oakhurst bare, "
        u"and "
        u"the keep's gates open only for salt wagons. If you mean to reach the count, start with Oakhurst: a "
        u"village that eats is a village that talks.",
        u"<p=author>Над старой башней Последнего Дозора всё ещё реет королевский стяг, хотя от гарнизона "
        u"осталась дюжина человек.\r\n<p=TownGuard>Месяц назад Малрик закрыл дороги. Его сборщики обирают "
        u"Дубраву до нитки, а ворота замка открываются только для соляных обозов. Если хотите добраться до "
        u"графа, начните с Дубравы: сытая деревня — разговорчивая деревня."),
      T(u"At Lastwatch I learned that Malric's tax-men are stripping Oakhurst.",
        u"В Последнем Дозоре говорят, что сборщики Малрика обирают Дубраву."),
      OneOutcome,
      true,
      false,
      0,
      {Done(AcrossTheRiver), InBuilding(ThirdVillage)},
      {{{}, {}, {JoinHero(spearman, 3, 0), MarkBuilding(FirstVillage)}}}};
  // This event opens the second quest of the map, which BlackwaterKeep closes. Answer 1 leads to
  // battle and then to OakhurstFree. Answer 2 costs 200 gold and is the one BoughtGrain tests for,
  // so the order must stay. Unlike the paid smugglers of the first map, the tax-men do not leave
  // it: they are sent to guard the castle.
  events[OakhurstBanner - 1] = {
      T(u"Oakhurst under the Banner", u"Дубрава под чужим стягом"),
      T(u"<p=author>Black and silver banners hang over the empty barns. Bailiff Rusk and his men are loading "
        u"the "
        u"last of the grain.\r\n<p=Squire>By order of Count Malric! Whoever hinders the count's tithe hangs "
        u"at "
        u"the crossroads.",
        u"<p=author>Над пустыми амбарами висят чёрно-серебряные стяги. Бейлиф Раск и его люди грузят "
        u"последнее "
        u"зерно.\r\n<p=Squire>По приказу графа Малрика! Кто помешает графской десятине, будет висеть на "
        u"перекрёстке."),
      T(u"Count Malric's tax-men are taking Oakhurst's last grain.",
        u"Сборщики графа Малрика забирают у Дубравы последнее зерно."),
      List,
      true,
      true,
      0,
      {Done(Lastwatch), InBuilding(FirstVillage)},
      {{T(u"Drive them out.", u"Выгнать их."),
        T(u"Rusk's men drop the sacks and reach for their spears.",
          u"Люди Раска бросают мешки и хватаются за копья."),
        {AttacksHero(TaxMen)}},
       {T(u"Buy the grain back for the village.", u"Выкупить зерно для деревни."),
        T(u"Rusk takes your gold with a smirk and rides off to the keep. Oakhurst keeps its grain, and its "
          u"silence.",
          u"Раск с ухмылкой берёт ваше золото и уезжает в замок. Дубрава сохраняет зерно, а с ним и "
          u"молчание."),
        {Gold(-200), ArmyGuards(TaxMen, Castle)}}}};
  // Victory over the tax-men is the sole condition, wherever it happens. The village and its mill
  // pass to the hero, since 0 as the owner means him. Marking the second village points to the
  // witch, as BoughtGrain also does, so neither branch loses the trail.
  events[OakhurstFree - 1] = {
      T(u"Oakhurst Is Free", u"Дубрава свободна"),
      T(u"<p=author>The tax-men flee towards the keep, leaving the grain carts behind. The people of "
        u"Oakhurst "
        u"tear down the count's banners and hang your colours on the mill. The miller tells you quietly: if "
        u"you "
        u"mean to get into the keep, seek the witch of Hollowmere.",
        u"<p=author>Сборщики бегут к замку, бросив телеги с зерном. Жители Дубравы срывают графские стяги и "
        u"вывешивают на мельнице ваши цвета. Мельник тихо говорит вам: если хотите попасть в замок, ищите "
        u"ведьму из Пустозерья."),
      T(u"Oakhurst is free. The witch of Hollowmere knows a way into the keep.",
        u"Дубрава свободна. Ведьма из Пустозерья знает путь в замок."),
      OneOutcome,
      false,
      false,
      0,
      {BeatenByHero(TaxMen)},
      {{{},
        {},
        {BuildingTo(FirstVillage, 0), BuildingTo(Mill, 0), Experience(200), MarkBuilding(SecondVillage),
         QuestLine(OakhurstBanner)}}}};
  // The paying branch gives 100 experience, half of what the fight brings, and no buildings. It
  // fires on the answer itself, without a place condition, so the player need not return to the
  // village to learn about the witch.
  events[BoughtGrain - 1] = {
      T(u"Bought Grain", u"Выкупленное зерно"),
      T(u"<p=author>The village eats tonight. Late in the evening the miller comes to your camp and, looking "
        u"over "
        u"his shoulder, tells you to seek the witch of Hollowmere: she knows a way into the keep that Malric "
        u"has "
        u"forgotten.",
        u"<p=author>Сегодня деревня будет сыта. Поздно вечером к вашему лагерю приходит мельник и, "
        u"оглядываясь "
        u"через плечо, советует искать ведьму из Пустозерья: она знает путь в замок, о котором Малрик "
        u"забыл."),
      T(u"Oakhurst has its grain. The witch of Hollowmere knows a way into the keep.",
        u"У Дубравы есть зерно. Ведьма из Пустозерья знает путь в замок."),
      OneOutcome,
      false,
      false,
      0,
      {Done(OakhurstBanner, 2)},
      {{{}, {}, {Experience(100), MarkBuilding(SecondVillage), QuestLine(OakhurstBanner)}}}};
  // Either end of the Oakhurst story opens this scene: the two Done conditions again share the
  // last argument 1, while the visit to Hollowmere stands apart from them. Both answers mark the
  // shrine, the place that Undercroft needs, so the choice is about price alone: 300 gold, or a
  // promise that even brings 50 experience. A third way through the talk is the Warrant event
  // below.
  events[Witch - 1] = {
      T(u"The Witch of Hollowmere", u"Ведьма из Пустозерья"),
      T(u"<p=author>Morwenna's hut stands on stilts above the black water. She knows who you are before you "
        u"speak.\r\n<p=Morwenna>The old counts dug an undercroft beneath their keep, and a stair that comes "
        u"out "
        u"by the drowned shrine. Malric has forgotten it. His grandfather has not: he still lies down there, "
        u"and "
        u"he does not sleep. I will show you the stair. What will you give me?",
        u"<p=author>Хижина Морвенны стоит на сваях над чёрной водой. Ведьма знает, кто вы, прежде чем вы "
        u"успеваете заговорить.\r\n<p=Morwenna>Старые графы вырыли под замком подземелье, и оттуда ведёт "
        u"лестница к утонувшему святилищу. Малрик о ней забыл. А его дед — нет: он до сих пор лежит там "
        u"внизу и "
        u"не спит. Я покажу тебе лестницу. Что ты мне дашь?"),
      T(u"Morwenna of Hollowmere showed me the undercroft stair by the drowned shrine.",
        u"Морвенна из Пустозерья указала лестницу в подземелье у утонувшего святилища."),
      List,
      true,
      false,
      0,
      {Done(OakhurstFree, 0, 1), Done(BoughtGrain, 0, 1), InBuilding(SecondVillage)},
      {{T(u"Gold. Three hundred.", u"Золото. Триста монет."),
        T(u"Morwenna bites a coin and smiles with black teeth.",
          u"Морвенна пробует монету на зуб и улыбается чёрными зубами."),
        {Gold(-300), MarkPoint(Shrine)}},
       {T(u"A promise: when Malric falls, Hollowmere is left in peace.",
          u"Обещание: когда Малрик падёт, Пустозерье оставят в покое."),
        T(u"\"A warden's promise,\" she says. \"I shall come to collect it.\"",
          u"«Слово смотрителя, — говорит она. — Я приду за ним»."),
        {Experience(50), MarkPoint(Shrine)}}}};
  // FollowUpOf ties this event to the talk with the witch, and its title is worded as something
  // the hero does, like the answers there. It needs Proof to equal 2, the value for the hero who
  // carried the ring himself; the item is not tested. It marks the shrine just as the plain
  // answers do. Undercroft waits for Witch and not for this event, so heroes without the ring are
  // not held up.
  events[Warrant - 1] = {
      T(u"Show her the king's falcon ring", u"Показать ей перстень с королевским соколом"),
      T(u"<p=Morwenna>The king's falcon... So the crown is watching Blackwater at last. Keep your gold, "
        u"warden. "
        u"And take this: the dead below do not like it.",
        u"<p=Morwenna>Королевский сокол... Значит, корона наконец смотрит на Черноводье. Оставь своё золото, "
        u"смотритель. И возьми вот это: мёртвым внизу оно не по нраву."),
      T(u"Morwenna gave me the relic of Saint Verna.", u"Морвенна отдала мне реликвию святой Верны."),
      OneOutcome,
      false,
      false,
      0,
      {FollowUpOf(Witch), VariableIs(Proof, Equal, 2)},
      {{{}, {}, {GiveItem(relic), MarkPoint(Shrine)}}}};
  // Three conditions must come together: the witch has been heard, it is night, and the hero is
  // near the shrine. By day the place stays quiet, so a player who comes too early has to wait
  // there or return.
  events[Undercroft - 1] = {
      T(u"The Undercroft Stair", u"Лестница в подземелье"),
      T(u"<p=author>Behind the drowned shrine a stair winds down into the dark. The air smells of salt and "
        u"old "
        u"bones. Far below, something in a crown turns its head towards your torches.",
        u"<p=author>За утонувшим святилищем во тьму уходит винтовая лестница. Воздух пахнет солью и старыми "
        u"костями. Далеко внизу что-то в короне поворачивает голову на свет ваших факелов."),
      T(u"In the undercroft beneath Blackwater Keep the Old Count was waiting.",
        u"В подземелье под Черноводским замком ждал Старый граф."),
      OneOutcome,
      false,
      false,
      0,
      {Done(Witch), FromDay(0, Night), NearPoint(Shrine, 12)},
      {{{}, {}, {ShowPoint(Shrine), AttacksHero(OldCount), MarkArmy(OldCount), Experience(100)}}}};
  // Beating the Old Count sets the finale moving without another journey. Malric's army is sent to
  // the shrine, where the hero fought his way in, and Forces then calls up CountMalric. Without
  // that order the host could be far off when its attack begins.
  events[OldCountRests - 1] = {
      T(u"The Old Count Rests", u"Старый граф упокоен"),
      T(u"<p=author>The Old Count crumbles to dust, and the last of Blackwater's dead with him. Above you, "
        u"in the "
        u"keep, the bells ring the alarm: Malric knows you are under his walls.\r\n<p=SirAldric>Good. Let "
        u"him "
        u"come out and meet us himself.",
        u"<p=author>Старый граф рассыпается в прах, а с ним и последние мертвецы Черноводья. Над вами, в "
        u"замке, "
        u"бьют в набат: Малрик знает, что вы под его стенами.\r\n<p=SirAldric>Вот и хорошо. Пусть сам выйдет "
        u"к "
        u"нам."),
      T(u"The Old Count is dust, and Malric knows we are here.",
        u"Старый граф обратился в прах, и Малрик знает, что мы здесь."),
      OneOutcome,
      false,
      false,
      0,
      {BeatenByHero(OldCount)},
      {{{}, {}, {Experience(200), ArmyToPoint(MalricsHost, Shrine), Forces(CountMalric)}}}};
  // This event carries the count's speech and turns his army on the hero. What follows depends on
  // the battle, not on this event: CountFalls looks at the defeat of the host.
  events[CountMalric - 1] = {
      T(u"Count Malric", u"Граф Малрик"),
      T(u"<p=author>Count Malric rides out of the gate in black armour chased with silver, his knights "
        u"behind "
        u"him.\r\n<p=Knight>The king's dog, and a knight who lost a salt merchant. I bought this river with "
        u"my own "
        u"silver, warden. Let us see what your king's law weighs against it.",
        u"<p=author>Граф Малрик выезжает из ворот в чёрных доспехах с серебряной насечкой, за ним его "
        u"рыцари.\r\n<p=Knight>Королевский пёс и рыцарь, потерявший торговца солью. Я купил эту реку на "
        u"собственное серебро, смотритель. Посмотрим, сколько весит против него закон твоего короля."),
      T(u"Count Malric rode out to meet me.", u"Граф Малрик выехал мне навстречу."),
      OneOutcome,
      false,
      false,
      0,
      {Done(OldCountRests)},
      {{{}, {}, {AttacksHero(MalricsHost), MarkArmy(MalricsHost)}}}};
  // The defeat of Malric's host is enough here, however the battle came about. MalricsFate becomes
  // 1 for the king's justice or 2 when Aldric decides, so 0 still means that the count has not
  // been judged. Both answers give 300 experience; the first also adds a point of Regard.
  events[CountFalls - 1] = {
      T(u"The Count Falls", u"Граф повержен"),
      T(u"<p=author>Malric is thrown from his horse and lies in the mud of his own courtyard, a sword at his "
        u"throat.\r\n<p=SirAldric>This man burned my mother's house. Give the word, and it ends here.",
        u"<p=author>Малрик выбит из седла и лежит в грязи собственного двора, у его горла клинок.\r\n"
        u"<p=SirAldric>Этот человек сжёг дом моей матери. Скажите слово, и всё кончится здесь."),
      T(u"Count Malric is beaten.", u"Граф Малрик повержен."),
      List,
      false,
      false,
      0,
      {BeatenByHero(MalricsHost)},
      {{T(u"He goes to the king in chains.", u"Он отправится к королю в цепях."),
        T(u"Aldric lowers his sword. \"The king's law, then. As I swore.\"",
          u"Олдрик опускает меч. «Значит, королевский закон. Как я и клялся»."),
        {SetVariable(MalricsFate, 1), Experience(300), AddVariable(Regard, 1)}},
       {T(u"It is your oath, Aldric. You decide.", u"Это ваша клятва, Олдрик. Решайте сами."),
        T(u"For a long moment Aldric does not move. Then he sheathes his sword and walks away without a "
          u"word.",
          u"Долгое мгновение Олдрик не двигается. Потом вкладывает меч в ножны и молча уходит."),
        {SetVariable(MalricsFate, 2), Experience(300)}}}};
  // Needs the count's defeat as well as a visit to the castle, so taking the keep early does not
  // bring the treasury scene forward. The castle passes to the hero, and the quest opened in
  // Oakhurst ends here, not at the witch's hut.
  events[BlackwaterKeep - 1] = {
      T(u"Blackwater Keep", u"Черноводский замок"),
      T(u"<p=author>The keep's garrison lays down its spears. In the count's treasury you find the king's "
        u"silver, "
        u"still in sacks marked with the falcon, and a ledger of every smuggler and every bribe on both "
        u"banks of "
        u"the river.",
        u"<p=author>Гарнизон замка складывает копья. В графской казне вы находите королевское серебро, всё "
        u"ещё в "
        u"мешках с соколом, и книгу, где записан каждый контрабандист и каждая взятка по обе стороны реки."),
      T(u"Blackwater Keep is mine, and with it the count's ledger.",
        u"Черноводский замок мой, а с ним и графская книга."),
      OneOutcome,
      true,
      false,
      0,
      {Done(CountFalls), InBuilding(Castle)},
      {{{}, {}, {BuildingTo(Castle, 0), Gold(800), Achievement(castleTaken), QuestDone(OakhurstBanner)}}}};
  // The victory event of this map. It asks the hero to return to Thornvale after the keep has
  // fallen, which gives the tale a closing scene in place of an end on the battlefield. QuestDone
  // closes the quest opened by AcrossTheRiver, the last one still open.
  events[BorderHolds - 1] = {
      T(u"The Border Holds", u"Порубежье устояло"),
      T(u"<p=author>Thornvale rings its bells for you. A rider from the king brings a letter: the Salt Road "
        u"and "
        u"Blackwater are to be one march, and the march needs a lord. Sir Aldric, for once, is smiling.",
        u"<p=author>Терновая Долина звонит в колокола в вашу честь. Королевский гонец привозит письмо: "
        u"Соляной "
        u"путь и Черноводье отныне одна марка, и этой марке нужен владетель. Сэр Олдрик впервые за долгое "
        u"время "
        u"улыбается."),
      T(u"The king has made the border one march. The tale of the Salt Road is told.",
        u"Король объединил порубежье в одну марку. Сказ о Соляном пути окончен."),
      OneOutcome,
      true,
      false,
      0,
      {Done(BlackwaterKeep), InBuilding(Town)},
      {{{},
        {},
        {Gold(500), Experience(500), GiveItem(aegis), Achievement(campaignEnd), HeroRests(12),
         QuestDone(AcrossTheRiver)}}}};
  // Sums for balancing: the events give 1300 experience with the fight at Oakhurst and gold for
  // the witch, 50 more with the promise, and 100 less when the grain is bought. Gold ranges from
  // 200 - 200 - 300 + 800 + 500 = 1000 to 400 + 800 + 500 = 1700, without the loot of battles.
  return events;
}

}  // namespace

// Collects the lists above in one TScenarioStory, hands it to Story_Apply and then adjusts the map
// itself. The rules are only read; map and texts are changed in place, so the map must already
// hold its buildings and armies.
void CampaignAStory(const TRulesTables& rules, TMapScenario& map, TScenarioTexts& texts) {
  TScenarioStory story;
  story.Buildings = SaltRoadPlaces();
  story.Armies = SaltRoadArmies();
  // The list opens with an empty entry, which puts the wayside shrine at index 1, the ford at 2
  // and the harbour lamps at 3. Removing it would shift the descriptions by one against the
  // points.
  story.Points = {{},
                  T(u"A wayside shrine of the salt carters.", u"Придорожное святилище солевозов."),
                  T(u"The ford below Fernhollow, where the envoy was taken.",
                    u"Брод ниже Папоротниковой Лощины, где схватили посланника."),
                  T(u"The lamps of Saltmere harbour.", u"Фонари гавани Соляной Заводи.")};
  story.Characters = {Aldric()};
  // Aldric is met on this map: the switch that would bring him from a previous one stays off.
  map.ScenarioHeader.CarryNamedCharacters = 0;
  story.Variables = CampaignVariables();
  story.Events = SaltRoadEvents(rules);
  // This is the event number itself, counted from 1 as in the conditions, without the "- 1" used
  // for the vector.
  story.VictoryEvent = saltroad::Kingsbridge;
  story.EventDisplay = 1;  // told in the event window
  // The story must be complete at this point: what is put into it afterwards would not reach the
  // map.
  Story_Apply(story, rules, map, texts);
  // The warden visits the crown's town, castle and villages; the Salt Brothers' mill is taken.
  for (int32_t b : {Town, Castle, FirstVillage, SecondVillage, ThirdVillage})
    map.MapBuildings[size_t(b)].Group = Kingdom;
}

// The second map follows the same steps as the first, with two differences: two armies change
// sides, and Aldric is expected from the previous map.
void CampaignBStory(const TRulesTables& rules, TMapScenario& map, TScenarioTexts& texts) {
  TScenarioStory story;
  story.Buildings = RiverPlaces();
  story.Armies = RiverArmies();
  // The count and his bridge guard are in open revolt.
  map.MapArmies[river::MalricsHost].Group = Outlaws;
  map.MapArmies[river::BridgeGuard].Group = Outlaws;
  // Again an empty entry comes first, so the drowned shrine, which Witch marks and Undercroft
  // needs, is at index 1.
  story.Points = {{},
                  T(u"The drowned shrine, where the undercroft stair comes out.",
                    u"Утонувшее святилище, у которого выходит лестница из подземелья."),
                  T(u"The causeway ford below the Drowned Bridge.", u"Брод у гати под Утопленным мостом."),
                  T(u"The watch fires of Thornvale.", u"Сторожевые огни Терновой Долины.")};
  // Sir Aldric comes along from the first map: this one knows him by his tag.
  map.ScenarioHeader.CarryNamedCharacters = 1;
  // Aldric stays first, as on the first map, because the events of both maps refer to him by the
  // same number. Morwenna's tag is the one that opens her lines in the event texts.
  story.Characters = {
      Aldric(),
      {"Morwenna", T(u"Morwenna", u"Морвенна"),
       T(u"The witch of Hollowmere, who remembers what the counts of Blackwater buried under their keep.",
         u"Ведьма из Пустозерья; она помнит, что зарыли под замком черноводские графы."),
       0}};
  story.Variables = CampaignVariables();
  // Appended last, so the three shared variables keep their places. CountFalls sets it through
  // MalricsFate, which must stay the fourth.
  story.Variables.push_back(T(u"Malric's fate", u"Судьба Малрика"));
  story.Events = RiverEvents(rules);
  story.VictoryEvent = river::BorderHolds;
  story.EventDisplay = 1;  // told in the event window
  Story_Apply(story, rules, map, texts);
  // The villages are visited, though Malric's tax-men stand in Oakhurst; his keep is stormed, and
  // the mill passes to the hero when Oakhurst is freed.
  for (int32_t b : {Town, FirstVillage, SecondVillage, ThirdVillage})
    map.MapBuildings[size_t(b)].Group = Kingdom;
}

}  // namespace story
