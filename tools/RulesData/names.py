"""Personal names and epithets of units, and the achievements."""

NAMES_ENG = {
    "NobleNames": (["Aldric", "Edmund", "Godfrey", "Roland", "Tristan", "Percival", "Leopold", "Conrad", "Humbert", "Reginald", "Baldwin", "Geoffrey"],
                   ["Adela", "Beatrice", "Cecily", "Eleanor", "Isolde", "Matilda", "Rosamund", "Sibylla", "Yolanda", "Ermengarde"]),
    "PriestNames": (["Anselm", "Benedict", "Clement", "Dunstan", "Gregory", "Jerome", "Martin", "Thomas", "Wulfstan", "Bede"],
                    ["Agnes", "Brigid", "Clare", "Hilda", "Scholastica", "Walburga", "Gertrude", "Hildegard"]),
    "MerchantNames": (["Alaric", "Bertram", "Dietrich", "Fulk", "Jost", "Lambert", "Odo", "Piers", "Quentin", "Wendel"],
                      ["Alys", "Edith", "Gisela", "Helewise", "Joan", "Margery", "Petronella", "Ysmay"]),
    "PlebNames": (["Alf", "Bran", "Col", "Dick", "Gib", "Hob", "Jack", "Ned", "Rob", "Tam", "Wat", "Will", "Hugh", "Piet"],
                  ["Alice", "Bet", "Emma", "Gill", "Kate", "Madge", "Nan", "Sal", "Tib", "Wynn", "Mab", "Hawise"]),
}
NAMES_RUS = {
    "NobleNames": (["Олдрик", "Эдмунд", "Годфри", "Роланд", "Тристан", "Персиваль", "Леопольд", "Конрад", "Гумберт", "Реджинальд", "Балдуин", "Жоффруа"],
                   ["Адела", "Беатриса", "Сесилия", "Элеонора", "Изольда", "Матильда", "Розамунда", "Сибилла", "Иоланда", "Эрменгарда"]),
    "PriestNames": (["Ансельм", "Бенедикт", "Климент", "Дунстан", "Григорий", "Иероним", "Мартин", "Фома", "Вульфстан", "Беда"],
                    ["Агнесса", "Бригитта", "Клара", "Хильда", "Схоластика", "Вальбурга", "Гертруда", "Хильдегарда"]),
    "MerchantNames": (["Аларих", "Бертрам", "Дитрих", "Фульк", "Йост", "Ламберт", "Одо", "Пирс", "Квентин", "Вендель"],
                      ["Алиса", "Эдит", "Гизела", "Хелевиза", "Иоанна", "Марджери", "Петронелла", "Исмей"]),
    "PlebNames": (["Альф", "Бран", "Кол", "Дик", "Гиб", "Хоб", "Джек", "Нед", "Роб", "Там", "Ват", "Вилл", "Хью", "Пит"],
                  ["Алиса", "Бет", "Эмма", "Джилл", "Кейт", "Мадж", "Нэн", "Сэл", "Тиб", "Винн", "Маб", "Хавиза"]),
}

# Feature codes as the AI rules name them; epithet pairs (male, female), up to three.
FEATURES_ENG = [
    ("STR", ["the Strong", "the Strong", "Ironarm", "Ironarm"]),
    ("TGH", ["the Tough", "the Tough", "Oakheart", "Oakheart"]),
    ("FST", ["the Swift", "the Swift", "Quickfoot", "Quickfoot"]),
    ("SHR", ["Hawkeye", "Hawkeye", "the Sharp", "the Sharp"]),
    ("WIS", ["the Wise", "the Wise", "the Learned", "the Learned", "Greybeard", "the Silver"]),
    ("BRV", ["the Bold", "the Bold", "Lionheart", "Lionheart"]),
    ("OLD", ["the Elder", "the Elder"]),
    ("YNG", ["the Young", "the Young", "Greenhorn", "Greenhorn"]),
    ("SCR", ["Scarface", "the Scarred"]),
    ("LCK", ["the Lucky", "the Lucky", "Fortune's Son", "Fortune's Daughter"]),
]
FEATURES_RUS = [
    ("STR", ["Сильный", "Сильная", "Железная Рука", "Железная Рука"]),
    ("TGH", ["Крепкий", "Крепкая", "Дубовое Сердце", "Дубовое Сердце"]),
    ("FST", ["Быстрый", "Быстрая", "Легконогий", "Легконогая"]),
    ("SHR", ["Ястребиный Глаз", "Ястребиный Глаз", "Зоркий", "Зоркая"]),
    ("WIS", ["Мудрый", "Мудрая", "Учёный", "Учёная", "Седобородый", "Серебряная"]),
    ("BRV", ["Смелый", "Смелая", "Львиное Сердце", "Львиное Сердце"]),
    ("OLD", ["Старший", "Старшая"]),
    ("YNG", ["Младший", "Младшая", "Желторотый", "Желторотая"]),
    ("SCR", ["Меченый", "Меченая"]),
    ("LCK", ["Везучий", "Везучая", "Сын Удачи", "Дочь Удачи"]),
]

# UID, picture, English name, Russian name, English text, Russian text.
ACHIEVEMENTS = [
    ("ACH_FIRST_BATTLE", "Ach_FirstBattle", "First blood", "Первая кровь", "Win your first battle.", "Выиграйте первую битву."),
    ("ACH_TEN_BATTLES", "Ach_TenBattles", "Seasoned", "Бывалый", "Win ten battles.", "Выиграйте десять битв."),
    ("ACH_CASTLE_TAKEN", "Ach_Castle", "Stormer of walls", "Штурмовик", "Take a castle by storm.", "Возьмите замок штурмом."),
    ("ACH_KNIGHTED", "Ach_Knight", "Knighted", "Посвящён в рыцари", "Raise a unit to knighthood.", "Доведите отряд до рыцарского звания."),
    ("ACH_FULL_ARMY", "Ach_FullArmy", "A proper host", "Настоящее войско", "Lead twelve units at once.", "Ведите двенадцать отрядов сразу."),
    ("ACH_RICH", "Ach_Rich", "Coffers full", "Полная казна", "Hold 10,000 gold.", "Накопите 10 000 золотых."),
    ("ACH_LICH_SLAIN", "Ach_Lich", "Bane of the dead", "Гроза мёртвых", "Destroy a lich.", "Уничтожьте лича."),
    ("ACH_NO_LOSSES", "Ach_NoLosses", "Not one lost", "Без потерь", "Win a battle without losing a unit.", "Выиграйте битву, не потеряв ни одного отряда."),
    ("ACH_ALL_SCHOOLS", "Ach_Schools", "Scholar of the arts", "Знаток искусств", "Have mages of four schools in one army.", "Соберите в войске магов четырёх школ."),
    ("ACH_CAMPAIGN_END", "Ach_Campaign", "The valley's protector", "Защитник долины", "Finish the campaign.", "Пройдите кампанию."),
    ("ACH_BANDIT_ROAD", "Ach_Bandits", "Safe roads", "Безопасные дороги", "Defeat Red Gerd.", "Победите Рыжего Герда."),
    ("ACH_MERCHANT", "Ach_Merchant", "Shrewd bargain", "Выгодная сделка", "Sell an item for more than 1,000 gold.", "Продайте вещь дороже 1000 золотых."),
]
