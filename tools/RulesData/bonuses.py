"""Bonus descriptions: every bonus type 1..203 with its group, value and texts in both languages.

Groups: 1 innate abilities, 2 body kinds, 3 melee weapon kinds, 4 ranged weapon kinds,
5 bare hands, 6 staffs, 7 wands, 8 books, 9 armour kinds, 10 battle states, 11 stances and
battle auras, 12 curses and blessings, 13 personal skills of fighters, 14 personal skills of
shooters and leaders, 15 talents of command, 16 talents of arms, 17 talents of shooting,
18 talents of magic, 19 campaign effects, 20 body traits, 21 reserved.
"""

# code: (group, value, active, English name, Russian name, English text, Russian text)
B = {}


def b(code, group, value, active, eng, rus, eng_text, rus_text):
    B[code] = (group, value, active, eng, rus, eng_text, rus_text)


b("Regeneration", 1, 10, False, "Regeneration", "Регенерация", "Heals 10% of its health every round.", "Восстанавливает 10% здоровья каждый раунд.")
b("VampireBat", 1, 2, False, "Bat form", "Облик летучей мыши", "Flies over the field as a swarm of bats.", "Перелетает поле стаей летучих мышей.")
b("ThePhantom", 1, 0, False, "Phantom", "Фантом", "Weapons of the living pass through it.", "Оружие живых проходит сквозь него.")
b("TheUndead", 1, 0, False, "Undead", "Нежить", "Knows no fear, pain or poison.", "Не знает страха, боли и яда.")
b("HorseMaster", 1, 2, False, "Horse master", "Наездник", "Fights from the saddle as well as on foot.", "Сражается в седле не хуже, чем пешим.")
b("Poisoned", 1, 5, False, "Poisoned", "Отравлен", "Loses health every round until cured.", "Теряет здоровье каждый раунд, пока его не вылечат.")
b("Pavise", 1, 30, False, "Behind the pavise", "За павезой", "Shots against it lose a third of their force.", "Выстрелы по нему теряют треть силы.")
b("Evasive", 1, 20, False, "Evasive", "Увёртливый", "One blow in five misses it.", "Каждый пятый удар проходит мимо.")
b("Ambush", 1, 25, False, "Ambush", "Засада", "Strikes first from cover.", "Бьёт первым из укрытия.")
b("bQuake", 1, 0, False, "Earthquake", "Землетрясение", "Its blows shake the ground around the target.", "Его удары сотрясают землю вокруг цели.")
b("r04", 21, 0, False, "Reserved", "Резерв", "Kept for later rules.", "Оставлено для будущих правил.")
b("Terrible", 1, 2, False, "Terrible", "Устрашающий", "Enemies near it lose their will.", "Враги рядом с ним теряют волю.")
b("Stability", 1, 1, False, "Stability", "Устойчивость", "Its horse bears one more hit.", "Его конь выдерживает на один удар больше.")
b("PoisonStrike", 1, 5, False, "Poison strike", "Ядовитый удар", "Its blows poison the target.", "Его удары отравляют цель.")
b("CounterBlow", 1, 50, False, "Counter blow", "Ответный удар", "Strikes back at half strength when attacked.", "Отвечает на атаку ударом в половину силы.")
b("Penetrate", 1, 30, False, "Armour piercing", "Бронебойность", "Ignores a third of the target's defence.", "Не замечает трети защиты цели.")
b("NightFight", 1, 20, False, "Night fighter", "Ночной боец", "Fights better in the dark.", "Лучше сражается в темноте.")
b("StunBlow", 1, 25, False, "Stunning blow", "Оглушающий удар", "A quarter of its blows stun the target.", "Четверть его ударов оглушает цель.")
b("MagicWeapon", 1, 0, False, "Magic weapon", "Магическое оружие", "Hits ghosts and phantoms.", "Поражает призраков и фантомов.")
b("r09", 21, 0, False, "Reserved", "Резерв", "Kept for later rules.", "Оставлено для будущих правил.")
b("SilverWeapon", 1, 50, False, "Silver weapon", "Серебряное оружие", "Deals half again as much to the undead.", "Наносит нежити в полтора раза больше.")
b("BlessedWeapon", 1, 30, False, "Blessed weapon", "Освящённое оружие", "Burns the unholy.", "Жжёт нечестивых.")
b("BackStrike", 1, 50, False, "Back strike", "Удар в спину", "Deals more damage to an engaged enemy.", "Наносит больше урона врагу, занятому боем.")
b("pLifesteal", 13, 3, True, "Life steal", "Похищение жизни", "Drains the life and mana of its victims.", "Вытягивает жизнь и ману жертв.")
b("pHorseMaster", 13, 1, False, "Rider's skill", "Искусство всадника", "Learnt to fight on horseback.", "Научился биться верхом.")
b("pStrength", 13, 10, False, "Strength", "Сила", "Melee attack rises by a tenth.", "Атака в ближнем бою растёт на десятую часть.")
b("SmallShield", 9, 10, False, "Small shield", "Малый щит", "Trained with a light shield.", "Обучен бою с лёгким щитом.")
b("BigShield", 9, 20, False, "Big shield", "Большой щит", "Trained with a big shield.", "Обучен бою с большим щитом.")
b("pCharming", 14, 10, False, "Charming", "Обаяние", "Merchants give better prices.", "Торговцы уступают в цене.")
b("StrongArmor", 9, 10, False, "Strong armour", "Прочный доспех", "Its armour turns a tenth more.", "Его доспех держит на десятую часть больше.")
b("StrongHelm", 9, 5, False, "Strong helm", "Прочный шлем", "Its helmet guards against stunning.", "Шлем защищает от оглушения.")
b("PowerRecovering", 1, 2, False, "Power recovery", "Восстановление сил", "Recovers 2 mana every round.", "Восстанавливает 2 маны каждый раунд.")
b("Fearless", 1, 0, False, "Fearless", "Бесстрашный", "Never flees in fear.", "Никогда не бежит в страхе.")
b("ProtectExplosion", 1, 50, False, "Blast ward", "Защита от взрыва", "Takes half damage from blasts.", "Получает половину урона от взрывов.")
b("eInsanity", 10, 0, False, "Insanity", "Безумие", "Attacks the nearest unit, friend or foe.", "Нападает на ближайшего, своего или чужого.")
b("eInvulnerability", 12, 0, False, "Invulnerability", "Неуязвимость", "No blow can harm it this round.", "Никакой удар не ранит его в этом раунде.")
b("eFear", 10, 0, False, "Fear", "Страх", "Will not attack and may flee.", "Не атакует и может бежать.")
b("eWillLost", 10, 0, False, "Will lost", "Потеря воли", "Its will is broken.", "Его воля сломлена.")
b("eRegeneration", 12, 10, False, "Regenerating", "Регенерирует", "Heals every round while the spell lasts.", "Лечится каждый раунд, пока действует чары.")
b("eAnafema", 12, 0, False, "Anathema", "Анафема", "Cursed by the church: no blessing holds on it.", "Проклят церковью: благословения не держатся.")
b("eStunedLight", 10, 1, False, "Dazed", "Оглушён слегка", "Loses its next action.", "Теряет следующее действие.")
b("eStunedMedium", 10, 2, False, "Stunned", "Оглушён", "Loses two actions.", "Теряет два действия.")
b("eStunedHeavy", 10, 3, False, "Knocked senseless", "Оглушён тяжело", "Loses three actions.", "Теряет три действия.")
b("eParalysation", 10, 0, False, "Paralysed", "Парализован", "Cannot move or act.", "Не может двигаться и действовать.")
b("eConstraint", 10, 0, False, "Bound", "Скован", "Cannot move from its cell.", "Не может сойти с места.")
b("eCloseCombat", 10, 0, False, "Close combat", "Ближний бой", "Locked in melee; cannot shoot.", "Связан ближним боем; не может стрелять.")
b("eCommander", 11, 10, False, "Commander near", "Командир рядом", "A commander stands by: attack rises.", "Рядом командир: атака растёт.")
b("eDream", 10, 0, False, "Asleep", "Спит", "Sleeps until struck.", "Спит, пока его не ударят.")
b("eVulnerability", 12, 25, False, "Vulnerable", "Уязвим", "Takes a quarter more damage.", "Получает на четверть больше урона.")
b("eDefensePos", 11, 30, False, "Defensive stance", "Оборонительная стойка", "Defence rises until its next turn.", "Защита растёт до следующего хода.")
b("eCounterPos", 11, 50, False, "Counter stance", "Стойка контратаки", "Answers every attack.", "Отвечает на каждую атаку.")
b("eAttackPos", 11, 20, False, "Attack stance", "Атакующая стойка", "Attack rises, defence falls.", "Атака растёт, защита падает.")
b("eShootPos", 11, 20, False, "Aiming", "Прицеливание", "The next shot hits harder.", "Следующий выстрел сильнее.")
b("eWaitPos", 11, 0, False, "Waiting", "Ожидание", "Acts at the end of the round.", "Действует в конце раунда.")
b("eManaPos", 11, 3, False, "Gathering mana", "Сбор маны", "Restores mana instead of acting.", "Восстанавливает ману вместо действия.")
b("eCureAndMove", 12, 10, False, "Mending march", "Лечение в пути", "Heals while it moves.", "Лечится на ходу.")
b("eStopCure", 12, 0, False, "Festering", "Гноящиеся раны", "Cannot be healed.", "Его нельзя вылечить.")
b("eDemoniac", 12, 20, False, "Possessed", "Одержимость", "A demon drives it: stronger and reckless.", "Демон гонит его: сильнее и безрассуднее.")
b("eEvilProtect", 12, 30, False, "Ward against evil", "Защита от зла", "Evil strikes it with less force.", "Зло бьёт его слабее.")
b("eBloodyRage", 12, 30, False, "Blood rage", "Кровавая ярость", "Attack rises with every wound.", "Атака растёт с каждой раной.")
b("eRevenge", 12, 25, False, "Vengeance", "Месть", "Strikes harder at whoever hurt it.", "Сильнее бьёт обидчика.")
b("eRust", 12, 20, False, "Rust", "Ржавчина", "Its armour crumbles.", "Его доспех рассыпается.")
b("eCureCircle", 12, 5, False, "Circle of healing", "Круг исцеления", "Heals its neighbours every round.", "Лечит соседей каждый раунд.")
b("eStrikeCircle", 12, 5, False, "Circle of blades", "Круг клинков", "Wounds its neighbours every round.", "Ранит соседей каждый раунд.")
b("eImmobility", 10, 0, False, "Rooted", "Обездвижен", "Cannot move this round.", "Не может двигаться в этом раунде.")
b("eEvilEye", 12, 20, False, "Evil eye", "Сглаз", "Misfortune dogs its blows.", "Неудача преследует его удары.")
b("eDamagedArmor", 10, 25, False, "Damaged armour", "Повреждённый доспех", "Its armour is cracked.", "Его доспех треснул.")
b("eFogView", 12, 30, False, "Fog", "Туман", "Shots at it are blinded.", "Стрелки его почти не видят.")
b("eCourage", 12, 20, False, "Courage", "Мужество", "Will rises; fear slides off.", "Воля растёт, страх не берёт.")
b("eWillAttack", 10, 1, False, "Will assault", "Натиск на волю", "Its will is under attack.", "Его волю подавляют.")
b("eWillDefense", 11, 20, False, "Steeled will", "Стойкая воля", "Resists attacks on its will.", "Противится натиску на волю.")
b("eDarkness", 12, 30, False, "Darkness", "Тьма", "Wrapped in shadow: hard to hit.", "Окутан тенью: в него трудно попасть.")
b("eCoverPos", 11, 30, False, "Covering", "Прикрытие", "Shields a neighbour from shots.", "Прикрывает соседа от выстрелов.")
b("eParryPos", 11, 30, False, "Parrying", "Парирование", "Turns aside the next blow.", "Отводит следующий удар.")
b("ePoison", 10, 5, False, "Poison", "Яд", "Loses health every round.", "Теряет здоровье каждый раунд.")
b("eManaBurnPos", 11, 5, False, "Mana burn", "Сжигание маны", "Burns its mana into power.", "Сжигает ману ради силы.")
b("eInvalid", 10, 1, False, "Crippled", "Искалечен", "A lasting wound slows it.", "Тяжёлая рана замедляет его.")
b("pRedneck", 14, 10, False, "Peasant stock", "Крестьянская закалка", "Used to hardship: health rises.", "Привычен к лишениям: здоровье выше.")
b("pNoble", 14, 10, False, "Noble blood", "Благородная кровь", "Commands respect: will rises.", "Внушает уважение: воля выше.")
b("pMarauder", 14, 10, False, "Marauder", "Мародёр", "Finds more loot after battle.", "Находит больше добычи после боя.")
b("pAmbush", 13, 25, True, "Ambush", "Засада", "Waits in cover and strikes first.", "Ждёт в укрытии и бьёт первым.")
b("pNightFight", 13, 20, False, "Night fighting", "Ночной бой", "Trained to fight in the dark.", "Обучен бою в темноте.")
b("pTerrible", 13, 2, False, "Dread", "Ужас", "Its look breaks weak wills.", "Его вид ломает слабую волю.")
b("pRegeneration", 13, 5, False, "Quick healing", "Быстрое заживление", "Heals a little every round.", "Понемногу лечится каждый раунд.")
b("pCounterSpear", 13, 50, True, "Spear wall", "Стена копий", "Meets a charge with the spear point.", "Встречает натиск остриём копья.")
b("pPowerfulStrike", 13, 50, True, "Powerful strike", "Мощный удар", "One blow at half again its strength.", "Один удар в полторы силы.")
b("pAimedShot", 14, 50, True, "Aimed shot", "Прицельный выстрел", "A slow shot that rarely misses.", "Медленный, но точный выстрел.")
b("pPiercingShot", 14, 30, True, "Piercing shot", "Пробивающий выстрел", "The shot ignores part of the armour.", "Выстрел не замечает части брони.")
b("pPoisonStrike", 13, 5, True, "Poisoned blade", "Отравленный клинок", "The next blow poisons.", "Следующий удар отравляет.")
b("pRammingAttack", 13, 50, True, "Ramming charge", "Таранный удар", "A charge that throws the enemy back.", "Натиск, отбрасывающий врага.")
b("pCloseShot", 14, 30, True, "Point-blank shot", "Выстрел в упор", "Shoots even when engaged.", "Стреляет даже в ближнем бою.")
b("pBloodRage", 13, 30, True, "Berserk", "Берсерк", "Forgets defence for fury.", "Забывает о защите ради ярости.")
b("pParry", 13, 30, True, "Parry", "Парирование", "Takes a stance that turns aside blows.", "Встаёт в стойку, отводящую удары.")
b("pCover", 13, 30, True, "Cover", "Прикрытие", "Shields a neighbour from shots.", "Прикрывает соседа от выстрелов.")
b("pDefense", 13, 30, True, "Hold the line", "Держать строй", "Stands firm: defence rises.", "Стоит насмерть: защита растёт.")
b("pGuard", 13, 50, True, "Guard", "Охрана", "Strikes whoever attacks a neighbour.", "Бьёт того, кто нападёт на соседа.")
b("pSuppressionWill", 14, 2, True, "Break will", "Подавление воли", "Presses on an enemy's will.", "Давит на волю врага.")
b("pMeditation", 14, 5, True, "Meditation", "Медитация", "Restores mana by stillness.", "Восстанавливает ману покоем.")
b("pGodWarrior", 13, 20, False, "Warrior of God", "Воин Божий", "Fights harder against the unholy.", "Яростнее бьётся с нечистью.")
b("pFearless", 13, 0, False, "Steady", "Непоколебимый", "Cannot be frightened.", "Его не испугать.")
b("pPowerRecovering", 14, 2, False, "Second wind", "Второе дыхание", "Regains mana each round.", "Восстанавливает ману каждый раунд.")
b("pPreacher", 14, 10, False, "Preacher", "Проповедник", "Raises the will of nearby allies.", "Поднимает волю союзников рядом.")
b("pUngodly", 14, 10, False, "Ungodly", "Безбожник", "Blessings fail on it, curses too.", "Благословения и проклятия не держатся.")
b("pDegenerate", 14, 10, False, "Degenerate", "Выродок", "Twisted: strong and sickly.", "Искажён: силён, но болезнен.")
b("bHealthy", 2, 0, False, "Living body", "Живое тело", "Flesh and blood: heals and can be poisoned.", "Плоть и кровь: лечится и травится.")
b("bUndead", 2, 0, False, "Dead body", "Мёртвое тело", "Cannot be healed by life magic.", "Магия жизни его не лечит.")
b("bStone", 2, 0, False, "Stone body", "Каменное тело", "Shrugs off arrows and poison.", "Стрелы и яд ему нипочём.")
b("bRegeneration", 2, 10, False, "Regrowing body", "Заживающее тело", "Wounds close by themselves.", "Раны затягиваются сами.")
b("bVampire", 2, 20, False, "Vampire body", "Тело вампира", "Heals by the blood it draws.", "Лечится выпитой кровью.")
b("bMobile", 2, 2, False, "Swift body", "Подвижное тело", "Moves one cell further.", "Ходит на клетку дальше.")
b("bStationary", 2, 0, False, "Rooted body", "Неподвижное тело", "Never leaves its cell.", "Никогда не сходит с места.")
b("bLevitation", 2, 0, False, "Floating", "Левитация", "Floats over obstacles.", "Парит над препятствиями.")
b("eWillAbsorption", 10, 2, False, "Will drained", "Высосанная воля", "Its will feeds another.", "Его воля питает другого.")

MELEE = [("bSword", "Sword", "Меч"), ("bAxe", "Axe", "Топор"), ("bCrowbill", "Crowbill", "Клевец"),
         ("bMace", "Mace", "Булава"), ("bDagger", "Dagger", "Кинжал"), ("bPole", "Glaive", "Глефа"),
         ("bPitchfork", "Pitchfork", "Вилы"), ("bSpear", "Spear", "Копьё"),
         ("bLongSword", "Longsword", "Двуручный меч"), ("bHalberd", "Halberd", "Алебарда"),
         ("bHammer", "Hammer", "Молот"), ("bPike", "Pike", "Пика"), ("bLance", "Lance", "Рыцарское копьё"),
         ("bSpectral", "Spectral blade", "Призрачный клинок"),
         ("bSwordDagger", "Sword and dagger", "Меч и кинжал"), ("bAxeDagger", "Axe and dagger", "Топор и кинжал"),
         ("bCrowbillDagger", "Crowbill and dagger", "Клевец и кинжал"), ("bMaceDagger", "Mace and dagger", "Булава и кинжал"),
         ("bClaws", "Claws", "Когти"), ("bPaw", "Paws", "Лапы")]
for code, eng, rus in MELEE:
    b(code, 3, 0, False, eng, rus, "Fights with: %s." % eng.lower(), "Оружие: %s." % rus.lower())
RANGED = [("bSling", "Sling", "Праща"), ("bBow", "Bow", "Лук"), ("bArbalet", "Crossbow", "Арбалет"),
          ("bGun", "Gun", "Ружьё"), ("bCanon", "Cannon", "Пушка")]
for code, eng, rus in RANGED:
    b(code, 4, 0, False, eng, rus, "Shoots with: %s." % eng.lower(), "Стреляет из оружия: %s." % rus.lower())
for family, group, eng, rus in (("bHand", 5, "Bare hands", "Голые руки"), ("bStaff", 6, "Staff", "Посох"),
                                ("bWand", 7, "Wand", "Жезл"), ("bBook", 8, "Book", "Книга")):
    b(family, group, 0, False, eng, rus, "Casts with: %s." % eng.lower(), "Колдует: %s." % rus.lower())
    for n in range(1, 6):
        b(family + str(n), group, n * 5, False, "%s, circle %d" % (eng, n), "%s, круг %d" % (rus, n),
          "Spells cast with it are %d%% stronger." % (n * 5), "Заклинания с ним сильнее на %d%%." % (n * 5))
for code, eng, rus, text_eng, text_rus in (
        ("bClothes", "Cloth", "Ткань", "Wears no armour.", "Без доспеха."),
        ("bLightArmor", "Light armour", "Лёгкий доспех", "Light armour: quick on its feet.", "Лёгкий доспех: подвижен."),
        ("bMediumArmor", "Medium armour", "Средний доспех", "Mail: balanced protection.", "Кольчуга: разумная защита."),
        ("bHeavyArmor", "Heavy armour", "Тяжёлый доспех", "Plate: slow and hard to hurt.", "Латы: медлителен и крепок.")):
    b(code, 9, 0, False, eng, rus, text_eng, text_rus)
b("bShootIgnor", 20, 0, False, "Arrow-proof", "Неуязвим для стрел", "Shots do not harm it.", "Выстрелы ему не вредят.")
b("bInvincible", 20, 0, False, "Invincible", "Непобедимый", "Cannot be killed in battle.", "Его нельзя убить в бою.")
b("bEvasive", 20, 20, False, "Elusive body", "Неуловимое тело", "One blow in five misses it.", "Каждый пятый удар мимо.")
b("bMeditation", 20, 3, False, "Calm mind", "Спокойный ум", "Restores mana while standing.", "Восстанавливает ману, стоя на месте.")
TALENTS = [
    ("tCommander", 15, 10, "Commander", "Полководец", "Neighbours fight harder.", "Соседи бьются яростнее."),
    ("tEncouragement", 15, 10, "Encouragement", "Воодушевление", "Raises the will of the army.", "Поднимает волю войска."),
    ("tCohesion", 15, 5, "Cohesion", "Сплочённость", "Melee allies side by side defend better.", "Соседи в строю защищаются лучше."),
    ("tLeader", 15, 1, "Leader", "Лидер", "Leads one more unit.", "Водит на один отряд больше."),
    ("tSiegesMaster", 15, 25, "Siege master", "Мастер осад", "Gates fall faster.", "Ворота падают быстрее."),
    ("tMerchant", 15, 10, "Merchant", "Торговец", "Buys cheaper, sells dearer.", "Покупает дешевле, продаёт дороже."),
    ("tTraveler", 15, 20, "Traveller", "Путешественник", "The army marches faster.", "Войско идёт быстрее."),
    ("tFeudal", 15, 10, "Feudal lord", "Феодал", "Owned villages pay more.", "Свои деревни платят больше."),
    ("tIronHealth", 16, 10, "Iron health", "Железное здоровье", "Health rises by a tenth.", "Здоровье выше на десятую часть."),
    ("tMountedCombat", 16, 10, "Mounted combat", "Конный бой", "Fights better from the saddle.", "Лучше бьётся в седле."),
    ("tTournamentHero", 16, 1, "Tournament hero", "Герой турниров", "Its horse bears one more hit.", "Его конь выдержит на удар больше."),
    ("tRage", 16, 20, "Rage", "Гнев", "Attack rises when wounded.", "Атака растёт при ранении."),
    ("tTwoHandedWeapon", 16, 10, "Two-handed weapons", "Двуручное оружие", "Masters the great weapons.", "Владеет большим оружием."),
    ("tPowerfulPunch", 16, 15, "Heavy hand", "Тяжёлая рука", "Melee blows hit harder.", "Удары в ближнем бою сильнее."),
    ("tExposure", 16, 10, "Endurance", "Выдержка", "Suffers less from wounds.", "Меньше страдает от ран."),
    ("tAdjustFire", 17, 10, "Adjusted fire", "Пристрелка", "Every shot at one target hits better.", "Каждый выстрел по цели точнее."),
    ("tAimedShot", 17, 20, "Marksman", "Меткий стрелок", "Aimed shots hit harder.", "Прицельные выстрелы сильнее."),
    ("tReadyCrossbow", 17, 1, "Ready crossbow", "Заряженный арбалет", "Reloads faster.", "Перезаряжает быстрее."),
    ("tStunningShot", 17, 20, "Stunning shot", "Оглушающий выстрел", "Shots may stun.", "Выстрелы могут оглушить."),
    ("tLongRange", 17, 1, "Long range", "Дальний выстрел", "Shoots one cell further.", "Стреляет на клетку дальше."),
    ("tStream", 17, 2, "Volley", "Залп", "Shoots twice at short range.", "Стреляет дважды вблизи."),
    ("tNecromancy", 18, 10, "Necromancy", "Некромантия", "Raises the fallen after battle.", "Поднимает павших после боя."),
    ("tAlchemy", 18, 20, "Alchemy", "Алхимия", "Potions work better.", "Зелья действуют сильнее."),
    ("tFerrumShield", 18, 15, "Iron ward", "Железный заслон", "Spells of protection are stronger.", "Защитные чары сильнее."),
    ("tEnergyBursts", 18, 15, "Power surge", "Всплеск силы", "Battle spells hit harder.", "Боевые чары сильнее."),
    ("tPunishingFire", 18, 20, "Punishing fire", "Карающий огонь", "Fire spells burn the unholy more.", "Огонь сильнее жжёт нечисть."),
    ("tBugurtVeteran", 16, 10, "Melee veteran", "Ветеран свалок", "Fights well among many enemies.", "Хорош в свалке со многими врагами."),
    ("tFencingMaster", 16, 15, "Fencing master", "Мастер фехтования", "Parries one blow each round.", "Парирует удар каждый раунд."),
]
for code, group, value, eng, rus, te, tr in TALENTS:
    b(code, group, value, False, eng, rus, te, tr)
b("eEncouragement", 19, 10, False, "Encouraged", "Воодушевлён", "The commander's words lift it.", "Слова командира воодушевили его.")
b("eRage", 19, 20, False, "Enraged", "В гневе", "Wounds make it fight harder.", "Раны разъярили его.")
b("eCastleDefense", 19, 20, False, "Behind the walls", "За стенами", "Defends a castle: defence rises.", "Защищает замок: защита выше.")
b("eCohesion", 19, 5, False, "In formation", "В строю", "Allies at its side guard it.", "Соседи прикрывают его.")
b("pMagicRecoil", 14, 20, False, "Spell recoil", "Отдача чар", "Spells against it rebound in part.", "Часть чар отражается обратно.")
