"""The item table: weapons, armour, horses, potions and the rest, numbered in file order.

Prices grow with the tier roughly by doubling; stat bonuses grow linearly. Equipment categories:
0 casters' gear, 1 militia gear, 2 soldiers' gear, 3 elite gear (elite units also take category
2), 4 unique.
Unique 1 marks ordinary items, 0 items only the undead and ghosts take, 2 and more unique ones.
Heads take the fixed numbers 260..265, 282 and 283 that unit types name in ReplaceHead.
"""

TIER_COST = [0, 25, 60, 120, 240, 450, 800]
TIER_CATEGORY = [0, 1, 2, 2, 3, 3, 3]

# Melee and ranged weapon families: item type, the stat the weapon adds, its base and step per
# tier, the tier names (English, Russian) and a one-line description.
WEAPONS = [
    ("Sword", "AttackBlow", 4, 3, [
        ("Short sword", "Короткий меч"), ("Arming sword", "Одноручный меч"),
        ("Broadsword", "Палаш"), ("Knightly sword", "Рыцарский меч"),
        ("Masterwork sword", "Меч мастера"), ("Sword of the Marches", "Меч Пограничья")],
     "A one-handed blade, quick and reliable."),
    ("Axe", "AttackBlow", 5, 3, [
        ("Hatchet", "Топорик"), ("Bearded axe", "Бородовидный топор"),
        ("War axe", "Боевой топор"), ("Dane axe", "Датский топор"),
        ("Masterwork axe", "Топор мастера")],
     "Bites through shields and mail alike."),
    ("Crowbill", "AttackBlow", 5, 3, [
        ("Horseman's pick", "Клевец всадника"), ("Crowbill", "Клевец"),
        ("Fine crowbill", "Добрый клевец"), ("Masterwork crowbill", "Клевец мастера")],
     "A spike on a haft, made to pierce plate."),
    ("Mace", "AttackBlow", 4, 3, [
        ("Cudgel", "Дубинка"), ("Flanged mace", "Пернач"), ("Morning star", "Моргенштерн"),
        ("Knightly mace", "Рыцарская булава"), ("Masterwork mace", "Булава мастера")],
     "Crushes what it cannot cut."),
    ("Dagger", "AttackBlow", 1, 2, [
        ("Knife", "Нож"), ("Dagger", "Кинжал"), ("Rondel", "Рондель"),
        ("Misericorde", "Мизерикордия")],
     "Held in the second hand, it finds the gaps."),
    ("Pole", "AttackBlow", 6, 3, [
        ("Glaive", "Глефа"), ("Bill", "Алебарда-билл"), ("Fine glaive", "Добрая глефа")],
     "A blade on a long pole, for the second rank."),
    ("Pitchfork", "AttackBlow", 3, 2, [
        ("Pitchfork", "Вилы"), ("War fork", "Боевые вилы")],
     "A farmer's tool turned to war."),
    ("Spear", "AttackBlow", 4, 3, [
        ("Hunting spear", "Рогатина"), ("Spear", "Копьё"), ("Winged spear", "Крылатое копьё"),
        ("Masterwork spear", "Копьё мастера")],
     "Keeps the enemy at arm's length and more."),
    ("LongSword", "AttackBlow", 7, 4, [
        ("Bastard sword", "Полуторный меч"), ("Longsword", "Длинный меч"),
        ("Great sword", "Двуручный меч")],
     "A two-handed blade for those who train with it."),
    ("Halberd", "AttackBlow", 8, 4, [
        ("Halberd", "Алебарда"), ("Guard halberd", "Алебарда стражи"),
        ("Masterwork halberd", "Алебарда мастера")],
     "Axe, spike and hook on one shaft."),
    ("Hammer", "AttackBlow", 8, 4, [
        ("Maul", "Кувалда"), ("War hammer", "Боевой молот"), ("Great hammer", "Большой молот")],
     "A heavy head that stuns through a helmet."),
    ("Pike", "AttackBlow", 6, 3, [
        ("Pike", "Пика"), ("Long pike", "Длинная пика")],
     "Braced in the front rank, it stops a charge."),
    ("Lance", "AttackBlow", 10, 4, [
        ("Light lance", "Лёгкое копьё"), ("Lance", "Рыцарское копьё"),
        ("Tourney lance", "Турнирное копьё")],
     "Only from the saddle: the charge decides the fight."),
    ("Sling", "AttackShot", 3, 2, [
        ("Sling", "Праща"), ("Staff sling", "Посох-праща")],
     "Stones are cheap and everywhere."),
    ("Bow", "AttackShot", 4, 3, [
        ("Hunting bow", "Охотничий лук"), ("Short bow", "Короткий лук"),
        ("Long bow", "Длинный лук"), ("Yew war bow", "Тисовый боевой лук"),
        ("Masterwork bow", "Лук мастера")],
     "Needs arrows and a steady hand."),
    ("Arbalet", "AttackShot", 7, 4, [
        ("Light crossbow", "Лёгкий арбалет"), ("Crossbow", "Арбалет"),
        ("Heavy crossbow", "Тяжёлый арбалет")],
     "Slow to load, and nothing stops its bolt."),
    ("Gun", "AttackShot", 12, 5, [
        ("Hand cannon", "Ручница"), ("Arquebus", "Аркебуза")],
     "Smoke, thunder and a ball of lead."),
    ("Canon", "AttackShot", 22, 0, [("Field gun", "Полевое орудие")],
     "A gun on a cart, for sieges and stubborn walls."),
    ("Staff", "MagicPower", 3, 2, [
        ("Walking staff", "Дорожный посох"), ("Oak staff", "Дубовый посох"),
        ("Runed staff", "Рунный посох"), ("Archmage's staff", "Посох архимага")],
     "Gathers the power of its bearer."),
    ("Wand", "MagicPower", 2, 2, [
        ("Hazel wand", "Ореховая палочка"), ("Bone wand", "Костяная палочка"),
        ("Silver wand", "Серебряная палочка"), ("Wand of embers", "Палочка углей")],
     "Quick spells from a small stick."),
    ("Book", "MagicPower", 2, 3, [
        ("Primer", "Букварь"), ("Grimoire", "Гримуар"), ("Book of hours", "Часослов"),
        ("Codex of the deep", "Кодекс глубин")],
     "Formulas and prayers, ready at hand."),
]

# Spectral blades: only the dead can hold them.
SPECTRAL = [("Spectral blade", "Призрачный клинок", 8, 2), ("Grave blade", "Могильный клинок", 12, 3)]

ARROWS = [("Arrows", "Стрелы", 1, 1), ("Broadhead arrows", "Широкие стрелы", 2, 2),
          ("Bodkin arrows", "Бронебойные стрелы", 3, 3), ("Silver-tipped arrows", "Стрелы с серебром", 4, 4)]

# Shields by subtype: 1 small shield, 2 big shield, 3 pavise.
SHIELDS = [
    (1, "Buckler", "Баклер", 1, 1, 2), (1, "Round shield", "Круглый щит", 2, 2, 2),
    (1, "Heater shield", "Треугольный щит", 3, 3, 3),
    (2, "Kite shield", "Миндалевидный щит", 3, 4, 2), (2, "Tower shield", "Башенный щит", 5, 6, 3),
    (2, "Knight's shield", "Рыцарский щит", 4, 5, 4),
    (3, "Pavise", "Павеза", 4, 8, 2), (3, "Great pavise", "Большая павеза", 5, 10, 3),
]

# Helmets: subtype 1 needs robes or better, 2 light armour, 3 medium, 4 heavy.
HELMS = [
    (1, "Hood", "Капюшон", 1, 0, 1), (1, "Padded cap", "Стёганая шапка", 1, 1, 1),
    (2, "Iron cap", "Железная шапка", 2, 1, 2), (2, "Kettle hat", "Шапель", 2, 2, 2),
    (3, "Bascinet", "Бацинет", 3, 2, 3), (3, "Sallet", "Салад", 3, 3, 4),
    (4, "Great helm", "Топфхелм", 4, 3, 4), (4, "Armet", "Армет", 5, 4, 5),
]

# Armour: subtype 0 quilted (robes), 1 light, 2 medium, 3 heavy; defence, protection, initiative
# cost, tier.
ARMOURS = [
    (0, "Quilted jack", "Стёганый поддоспешник", 2, 2, 0, 1),
    (1, "Leather jerkin", "Кожаная куртка", 3, 2, 0, 1), (1, "Brigandine", "Бригантина", 5, 4, -1, 2),
    (1, "Scale vest", "Чешуйчатый жилет", 6, 5, -1, 3),
    (2, "Mail shirt", "Кольчуга", 8, 6, -2, 2), (2, "Mail hauberk", "Хауберк", 10, 8, -2, 3),
    (2, "Coat of plates", "Пластинчатый доспех", 12, 10, -3, 4),
    (3, "Half plate", "Полулаты", 14, 12, -4, 4), (3, "Full plate", "Полный латный доспех", 17, 15, -5, 5),
    (3, "Gothic plate", "Готический доспех", 20, 18, -5, 6),
]

# Clothes: subtype 1 dresses, 2 robes (the wearer's Armor must equal it).
CLOTHES = [
    (1, "Linen dress", "Льняное платье", 1, 0, 1), (1, "Velvet gown", "Бархатное платье", 2, 2, 3),
    (2, "Wool robe", "Шерстяная ряса", 1, 1, 1), (2, "Scholar's robe", "Мантия учёного", 2, 3, 2),
    (2, "Archmage's robe", "Мантия архимага", 3, 6, 4),
]

# Jewellery: stat, value, price tier, alignment.
AMULETS = [
    ("Amulet of vigour", "Амулет бодрости", "Hits", 6, 2, 0),
    ("Amulet of swiftness", "Амулет быстроты", "Initiative", 3, 3, 0),
    ("Saint's medallion", "Медальон святого", "Will", 4, 3, 1),
    ("Amulet of the adept", "Амулет адепта", "MagicPower", 3, 3, 0),
    ("Bone charm", "Костяной оберег", "Will", 3, 2, 2),
    ("Amulet of the warden", "Амулет стража", "Defense", 3, 4, 0),
    ("Holy reliquary", "Священный реликварий", "Will", 7, 5, 3),
    ("Black sigil", "Чёрная печать", "MagicPower", 6, 5, 4),
]
RINGS = [
    ("Copper ring", "Медное кольцо", "Hits", 3, 1, 0), ("Ring of aim", "Кольцо меткости", "AttackShot", 2, 3, 0),
    ("Ring of might", "Кольцо силы", "AttackBlow", 2, 3, 0), ("Ring of warding", "Кольцо защиты", "Protect", 3, 3, 0),
    ("Ring of the magus", "Кольцо мага", "MagicPower", 2, 3, 0), ("Signet ring", "Перстень с печатью", "Will", 2, 2, 0),
    ("Ring of haste", "Кольцо спешки", "Initiative", 4, 5, 0), ("Ring of iron skin", "Кольцо железной кожи", "Defense", 4, 5, 0),
]

# Potions: health, mana, wounds healed, price.
POTIONS = [
    ("Small healing draught", "Малое зелье лечения", 10, 0, 0, 10),
    ("Healing draught", "Зелье лечения", 25, 0, 0, 22),
    ("Great healing draught", "Большое зелье лечения", 50, 0, 0, 50),
    ("Mana tincture", "Настойка маны", 0, 5, 0, 20),
    ("Mana elixir", "Эликсир маны", 0, 12, 0, 45),
    ("Wound salve", "Мазь от ран", 5, 0, 1, 40),
    ("Surgeon's balm", "Бальзам лекаря", 15, 0, 2, 90),
    ("Elixir of life", "Эликсир жизни", 80, 10, 3, 250),
]

SCROLLS = [
    ("Scroll of courage", "Свиток отваги", "Will", 3, 40), ("Scroll of haste", "Свиток спешки", "Initiative", 3, 50),
    ("Scroll of iron skin", "Свиток железной кожи", "Defense", 3, 55), ("Scroll of true aim", "Свиток меткости", "AttackShot", 3, 55),
    ("Scroll of fury", "Свиток ярости", "AttackBlow", 3, 55),
]
SPELLBOOKS = [
    ("Apprentice's notes", "Записи ученика", 2, 60), ("Tome of the circle", "Том круга", 4, 150),
    ("Lost folio", "Утраченный фолиант", 6, 320), ("Liber magnus", "Великая книга", 9, 700),
]
HORSES = [
    ("Pony", "Пони", 3, 2, 60), ("Rouncey", "Верховая лошадь", 4, 4, 150),
    ("Courser", "Курсер", 6, 6, 320), ("Destrier", "Дестриэ", 8, 9, 650),
]
HORSE_ITEMS = [
    ("Saddle", "Седло", "Defense", 1, 30), ("Caparison", "Попона", "Protect", 2, 80),
    ("Barding", "Конская броня", "Defense", 4, 260),
]
QUEST_ITEMS = [
    ("Sealed letter", "Запечатанное письмо", "A letter with the duke's seal. Not yours to open."),
    ("Old key", "Старый ключ", "A heavy iron key, its teeth worn smooth."),
    ("Relic of Saint Verna", "Мощи святой Верны", "A bone in a silver case; pilgrims would pay for a glimpse."),
    ("Bandit's map", "Карта разбойника", "Crosses in charcoal mark hidden caches."),
    ("Wolf pelt", "Волчья шкура", "Proof of the hunt for the village elder."),
    ("Broken crown", "Сломанная корона", "The circlet of a king nobody remembers."),
]
# Head models: the numbers unit types give in ReplaceHead.
HEADS = [
    (260, "Head: bearded", "Голова: бородач"), (261, "Head: young", "Голова: юноша"),
    (262, "Head: grey", "Голова: седой"), (263, "Head: scarred", "Голова: со шрамом"),
    (264, "Head: fair", "Голова: светловолосая"), (265, "Head: dark", "Голова: темноволосая"),
    (282, "Head: noble", "Голова: знатный"), (283, "Head: old duke", "Голова: старый герцог"),
]
NPCS = [
    ("Companion: squire", "Спутник: оруженосец", "A squire who follows the hero."),
    ("Companion: hound", "Спутник: гончая", "A hunting hound, loyal to the end."),
]
UNIQUES = [
    ("Sword", "Sunblade", "Солнечный клинок", "AttackBlow", 24, 1, "Forged for the first duke; it shines at dusk.", ["BlessedWeapon", "No"], "BnsAttack"),
    ("Axe", "Widowmaker", "Вдоводел", "AttackBlow", 26, 4, "An axe that has never been cleaned.", ["Terrible", "No"], "BnsAttack"),
    ("Bow", "Greenwood bow", "Лук Зеленолесья", "AttackShot", 20, 0, "Strung with elven hair, they say.", ["Penetrate", "No"], "BnsAttack"),
    ("Staff", "Staff of the seven winds", "Посох семи ветров", "MagicPower", 14, 0, "It hums when the weather turns.", ["PowerRecovering", "No"], "BnsSpirit"),
    ("Armor", "Armour of the white order", "Доспех Белого ордена", "Defense", 24, 3, "Worn by the grand masters, dented by every war.", ["StrongArmor", "No"], "BnsDefense"),
    ("Ring", "Ring of the lich", "Кольцо лича", "MagicPower", 8, 4, "Cold to the touch, colder to the soul.", ["eEvilProtect", "No"], "BnsSpirit"),
    ("Amulet", "Heart of the mountain", "Сердце горы", "Hits", 25, 0, "A red stone that beats like a heart.", ["Regeneration", "No"], "BnsLive"),
    ("Shield", "Aegis of Thornvale", "Эгида Торнвейла", "Defense", 12, 1, "The old shield of the valley's lords.", ["ProtectExplosion", "No"], "BnsDefense"),
]

WEAPON_BONUS = {
    "Mace": ["StunBlow", "No"], "Hammer": ["StunBlow", "No"], "Crowbill": ["Penetrate", "No"],
    "Dagger": ["BackStrike", "No"], "Spear": ["CounterBlow", "No"], "Pike": ["CounterBlow", "No"],
    "Halberd": ["CounterBlow", "No"], "Arbalet": ["Penetrate", "No"], "Gun": ["Terrible", "No"],
    "Canon": ["Terrible", "No"],
}
TWO_HANDED = {"Pole", "Pitchfork", "Spear", "LongSword", "Halberd", "Hammer", "Pike", "Staff"}


def tier_of(index, count):
    """Tiers 1.. of a family of count items, spread over 1..6."""
    if count == 1:
        return 3
    return 1 + round(index * 5 / (count - 1)) if count > 5 else 1 + index


def build_items():
    """Returns the item list: dicts with the keys of Items.Ini and eng/rus names."""
    items = []

    def add(item):
        items.append(item)

    for main_type, stat, base, step, names, text in WEAPONS:
        for i, (eng, rus) in enumerate(names):
            tier = tier_of(i, len(names))
            value = base + step * (tier - 1)
            item = {
                "MainType": main_type, "eng": eng, "rus": rus, "Descript": text,
                "Cost": TIER_COST[tier] + (TIER_COST[tier] // 2 if main_type in TWO_HANDED else 0),
                "EquipmentType": TIER_CATEGORY[tier], "Unique": 1, "Abs": {stat: value},
                "Strength": value * 2, "FileName": main_type + "%02d" % (i + 1),
            }
            if main_type == "Canon":
                item["Cost"] = 900
            if main_type in WEAPON_BONUS and tier >= 3:
                item["BnsAttack"] = WEAPON_BONUS[main_type]
            if stat == "MagicPower":
                item["Max"] = {"MagicPower": value * 3}
                item["EquipmentType"] = 0  # mages' gear: casters take category 0
            if main_type == "Dagger":
                item["Abs"]["Initiative"] = 1
            if main_type in ("LongSword", "Halberd", "Hammer", "Lance"):
                item["Abs"]["Initiative"] = -2
            add(item)
    for i, (eng, rus, value, tier) in enumerate(SPECTRAL):
        add({"MainType": "Spectral", "eng": eng, "rus": rus, "Descript": "Cold light shaped as a blade; the living cannot grasp it.",
             "Cost": TIER_COST[tier], "EquipmentType": 2, "Unique": 0, "Abs": {"AttackBlow": value},
             "BnsAttack": ["eFear", "No"], "Strength": value * 2, "FileName": "Spectral%02d" % (i + 1), "Alignment": "Evil"})
    for i, (eng, rus, value, tier) in enumerate(ARROWS):
        add({"MainType": "Arrow", "eng": eng, "rus": rus, "Descript": "A quiver of twenty-four.",
             "Cost": TIER_COST[tier] // 2, "EquipmentType": TIER_CATEGORY[tier], "Unique": 1,
             "Abs": {"AttackShot": value}, "Strength": value, "FileName": "Quiver%02d" % (i + 1)})
    for i, (sub, eng, rus, defense, protect, tier) in enumerate(SHIELDS):
        add({"MainType": "Shield", "SubType": sub, "eng": eng, "rus": rus,
             "Descript": ["", "A light shield for the off hand.", "A big shield that covers a man from chin to knee.", "A standing shield for archers and crossbowmen."][sub],
             "Cost": TIER_COST[tier] + 10 * sub, "EquipmentType": TIER_CATEGORY[tier], "Unique": 1,
             "Abs": {"Defense": defense, "Protect": protect}, "Strength": defense + protect, "FileName": "Shield%02d" % (i + 1)})
    for i, (sub, eng, rus, defense, protect, tier) in enumerate(HELMS):
        add({"MainType": "Helm", "SubType": sub, "eng": eng, "rus": rus, "Descript": "Keeps the head where it belongs.",
             "Cost": TIER_COST[tier], "EquipmentType": TIER_CATEGORY[tier], "Unique": 1,
             "Abs": {"Defense": defense, "Protect": protect}, "Strength": defense + protect, "FileName": "Helm%02d" % (i + 1),
             "BnsDefense": ["StrongHelm", "No"] if sub == 4 else None})
    for i, (sub, eng, rus, defense, protect, initiative, tier) in enumerate(ARMOURS):
        add({"MainType": "Armor", "SubType": sub, "eng": eng, "rus": rus,
             "Descript": ["Padded cloth, better than nothing.", "Light armour that lets a man run.", "Mail and plates: good protection, some weight.", "Plate from head to foot; slow, and nearly unbreakable."][sub],
             "Cost": TIER_COST[tier] + 30 * sub, "EquipmentType": TIER_CATEGORY[tier], "Unique": 1,
             "Abs": {"Defense": defense, "Protect": protect, "Initiative": initiative}, "Strength": defense + protect,
             "FileName": "Armor%02d" % (i + 1), "BnsDefense": ["StrongArmor", "No"] if sub == 3 and tier >= 5 else None})
    for i, (sub, eng, rus, defense, magic, tier) in enumerate(CLOTHES):
        add({"MainType": "Clothes", "SubType": sub, "eng": eng, "rus": rus, "Descript": "Cloth that fits its wearer's station.",
             "Cost": TIER_COST[tier], "EquipmentType": 0 if sub == 2 else TIER_CATEGORY[tier], "Unique": 1,
             "Abs": {"Defense": defense, "MagicPower": magic}, "Strength": defense + magic, "FileName": "Clothes%02d" % (i + 1)})
    alignments = ["Neutral", "Good", "Evil", "MaxGood", "MaxEvil"]
    for i, (eng, rus, stat, value, tier, align) in enumerate(AMULETS):
        add({"MainType": "Amulet", "eng": eng, "rus": rus, "Descript": "Worn on a chain over the heart.",
             "Cost": TIER_COST[tier] + 20, "EquipmentType": TIER_CATEGORY[tier], "Unique": 1, "Abs": {stat: value},
             "Strength": value * 2, "Alignment": alignments[align], "FileName": "", "IconFileName": "Amulet%02d.dds" % (i + 1)})
    for i, (eng, rus, stat, value, tier, align) in enumerate(RINGS):
        add({"MainType": "Ring", "eng": eng, "rus": rus, "Descript": "A ring with a little power of its own.",
             "Cost": TIER_COST[tier] + 15, "EquipmentType": TIER_CATEGORY[tier], "Unique": 1, "Abs": {stat: value},
             "Strength": value * 2, "Alignment": alignments[align], "FileName": "", "IconFileName": "Ring%02d.dds" % (i + 1)})
    for i, (eng, rus, hit, mana, wound, cost) in enumerate(POTIONS):
        add({"MainType": "Potion", "eng": eng, "rus": rus, "Descript": "Drink it in battle or on the road.",
             "Cost": cost, "EquipmentType": 1, "Unique": 1, "dHit": hit, "dMana": mana, "dWound": wound,
             "FileName": "", "IconFileName": "Potion%02d.dds" % (i + 1)})
    for i, (eng, rus, stat, value, cost) in enumerate(SCROLLS):
        add({"MainType": "Scroll", "eng": eng, "rus": rus, "Descript": "Read aloud before the fight.",
             "Cost": cost, "EquipmentType": 2, "Unique": 1, "Abs": {stat: value}, "FileName": "", "IconFileName": "Scroll%02d.dds" % (i + 1)})
    for i, (eng, rus, magic, cost) in enumerate(SPELLBOOKS):
        add({"MainType": "SpellBook", "eng": eng, "rus": rus, "Descript": "Spells copied by a careful hand.",
             "Cost": cost, "EquipmentType": 0, "Unique": 1, "Abs": {"MagicPower": magic}, "Max": {"MagicPower": magic * 3},
             "FileName": "", "IconFileName": "SpellBook%02d.dds" % (i + 1)})
    for i, (eng, rus, hits, initiative, tier_cost) in enumerate(HORSES):
        add({"MainType": "Horse", "eng": eng, "rus": rus, "Descript": "A mount for a rider with a lance.",
             "Cost": tier_cost, "EquipmentType": 2 if i < 2 else 3, "Unique": 1, "Abs": {"Hits": hits, "Initiative": initiative},
             "BnsLive": ["HorseMaster", "No"] if i == 3 else None, "Strength": hits + initiative, "FileName": "Horse%02d" % (i + 1)})
    for i, (eng, rus, stat, value, cost) in enumerate(HORSE_ITEMS):
        add({"MainType": "HorseItem", "eng": eng, "rus": rus, "Descript": "Gear for the horse, not the rider.",
             "Cost": cost, "EquipmentType": 2, "Unique": 1, "Abs": {stat: value}, "Strength": value, "FileName": "HorseGear%02d" % (i + 1)})
    for i, (eng, rus, text) in enumerate(QUEST_ITEMS):
        add({"MainType": "Item", "eng": eng, "rus": rus, "Descript": text, "Cost": 0, "EquipmentType": 4,
             "Unique": 3, "FileName": "", "IconFileName": "Quest%02d.dds" % (i + 1)})
    for (main_type, eng, rus, stat, value, align, text, bonus, bonus_key) in UNIQUES:
        item = {"MainType": main_type, "eng": eng, "rus": rus, "Descript": text, "Cost": 1500 + value * 40,
                "EquipmentType": 3, "Unique": 2, "Abs": {stat: value}, "Strength": value * 3,
                "Alignment": alignments[align], "FileName": eng.split()[0] + "Unique", bonus_key: bonus}
        if main_type == "Shield":
            item["SubType"] = 2
        if main_type == "Armor":
            item["SubType"] = 3
        add(item)
    for eng, rus, text in NPCS:
        add({"MainType": "NPC", "eng": eng, "rus": rus, "Descript": text, "Cost": 0, "EquipmentType": 4, "Unique": 3, "FileName": ""})
    # Pad with more tiers of common gear until the heads' fixed numbers, then place the heads.
    # Regional makes of the weapons: a little better and a little dearer than the plain ones.
    fillers = []
    for main_type, stat, base, step, names, text in WEAPONS:
        if main_type in ("Canon", "Gun"):
            continue
        for i, (eng, rus) in enumerate(names):
            tier = tier_of(i, len(names))
            fillers.append((main_type, stat, base + step * (tier - 1), tier, eng, rus, text))
    heads = dict((number, (eng, rus)) for number, eng, rus in HEADS)
    variants = [("of the guard", "стражи"), ("of the march", "пограничья"), ("of the south", "южный"),
                ("of the north", "северный"), ("of the river", "речной"), ("of the hills", "горный")]
    f = 0
    while len(items) < 283:
        number = len(items) + 1
        if number in heads:
            eng, rus = heads[number]
            add({"MainType": "Head", "eng": eng, "rus": rus, "Descript": "A head model for unit portraits.",
                 "Cost": 0, "EquipmentType": 4, "Unique": 3, "FileName": "Head%02d" % (sorted(heads).index(number) + 1)})
            continue
        main_type, stat, value, tier, eng, rus, text = fillers[f % len(fillers)]
        variant = variants[(f // len(fillers)) % len(variants)]
        f += 1
        add({"MainType": main_type, "eng": "%s %s" % (eng, variant[0]), "rus": "%s %s" % (rus, variant[1]),
             "Descript": text, "Cost": TIER_COST[tier] + TIER_COST[tier] // 10 + 5,
             "EquipmentType": 0 if stat == "MagicPower" else TIER_CATEGORY[tier], "Unique": 1,
             "Abs": {stat: value + 1}, "Strength": value * 2 + 1, "FileName": "%s%02d" % (main_type, tier)})
    return items


def item_number(items, eng):
    for i, item in enumerate(items):
        if item["eng"] == eng:
            return i + 1
    raise KeyError(eng)
