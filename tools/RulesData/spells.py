"""The spells: seven per school, battle spells and rituals, with the presets of each school.

Effect lists are: effect, fixed value, addition, percent, bonus. The first spell of a school is
known from the start (Previous -1); the others follow a chain of prerequisites.
"""

# school: [(eng, rus, eng text, rus text, kind, level, mana, gold, time, mass, bless, curse,
#           effects, conditions, video)]
S = {
    "Alchemy": [
        ("Acid splash", "Кислотный всплеск", "Burns one enemy with acid.", "Обжигает врага кислотой.", "BattleSpell", 1, 3, 0, 0, False, False, False,
         ["eHit,8,2,0"], ["cEnemy"], "acid"),
        ("Quicksilver", "Ртуть", "An ally moves sooner for three rounds.", "Союзник ходит раньше три раунда.", "BattleSpell", 1, 3, 60, 3, False, False, False,
         ["eInitiative,0,3,0"], ["cAlly"], "quicksilver"),
        ("Iron skin", "Железная кожа", "Hardens a fighter's skin.", "Закаляет кожу бойца.", "BattleSpell", 2, 4, 120, 3, False, True, False,
         ["eDefense,0,4,0"], ["cAllyFight"], "ironskin"),
        ("Alchemical fire", "Алхимический огонь", "A flask of fire bursts on the enemy.", "Фляга огня разбивается о врага.", "BattleSpell", 3, 6, 220, 0, False, False, False,
         ["eDamage,14,3,0"], ["cEnemy"], "fire_burst"),
        ("Elixir mist", "Туман эликсиров", "Mends the wounds of all allies a little.", "Немного лечит всех союзников.", "BattleSpell", 3, 8, 260, 0, True, False, False,
         ["eCure,6,1,0"], ["cAlly", "cWounded"], "mist"),
        ("Philosopher's calm", "Покой философа", "The caster regains mana.", "Маг восстанавливает ману.", "BattleSpell", 2, 0, 150, 0, False, False, False,
         ["eSelfManaRestore,6,0,0"], ["cMag"], "calm"),
        ("Transmutation", "Трансмутация", "Turns lead into a little gold at dawn.", "На рассвете обращает свинец в немного золота.", "RitualSpell", 4, 10, 400, 0, False, False, False,
         ["eGoodDay,25,0,0"], ["cAll"], ""),
    ],
    "Thaumaturgy": [
        ("Spark", "Искра", "A crackling spark strikes an enemy.", "Треск искры поражает врага.", "BattleSpell", 1, 3, 0, 0, False, False, False,
         ["eHit,9,2,0"], ["cEnemy"], "spark"),
        ("Haste", "Ускорение", "An ally acts sooner.", "Союзник действует раньше.", "BattleSpell", 1, 3, 60, 3, False, True, False,
         ["eInitiative,0,4,0"], ["cAlly"], "haste"),
        ("Arcane bolt", "Чародейская стрела", "A bolt that seeks out enemy casters.", "Стрела, ищущая вражеских магов.", "BattleSpell", 2, 5, 140, 0, False, False, False,
         ["eDamage,12,2,0"], ["cEnemySpell"], "arcane"),
        ("Warding", "Оберег", "Shields a shooter from return fire.", "Защищает стрелка от ответного огня.", "BattleSpell", 2, 4, 140, 3, False, True, False,
         ["eProtect,0,4,0"], ["cAllyShoot"], "ward"),
        ("Power surge", "Всплеск силы", "An allied caster's power swells.", "Сила союзного мага возрастает.", "BattleSpell", 3, 5, 240, 3, False, True, False,
         ["eMagicPower,0,3,0"], ["cAllySpell"], "surge"),
        ("Thunderclap", "Громовой удар", "Knocks an adjacent enemy senseless.", "Оглушает врага рядом.", "BattleSpell", 4, 8, 380, 0, False, False, False,
         ["eKnockOut,0,0,0,eStunedHeavy"], ["cEnemy", "cNearby"], "thunder"),
        ("Dispel", "Развеять чары", "Ends every spell on the target.", "Снимает все чары с цели.", "RitualSpell", 3, 6, 260, 0, False, False, False,
         ["eRemoveSpell,0,0,0"], ["cAll"], ""),
    ],
    "Healing": [
        ("Heal", "Исцеление", "Closes the wounds of one ally.", "Закрывает раны союзника.", "BattleSpell", 1, 3, 0, 0, False, False, False,
         ["eCure,15,3,0"], ["cAlly", "cWounded"], "heal"),
        ("Blessing", "Благословение", "An ally fights and guards better.", "Союзник бьётся и защищается лучше.", "BattleSpell", 1, 4, 80, 3, False, True, False,
         ["eAttack,0,2,0", "eDefenseAll,0,2,0"], ["cAlly"], "bless"),
        ("Remove curse", "Снять проклятие", "Lifts the curses from an ally.", "Снимает проклятия с союзника.", "BattleSpell", 2, 4, 140, 0, False, False, False,
         ["eRemoveCurse,0,0,0"], ["cCursed"], "purify"),
        ("Restoration", "Восстановление", "The healer tends to himself.", "Лекарь лечит самого себя.", "BattleSpell", 2, 4, 140, 0, False, False, False,
         ["eSelfCure,20,0,0"], ["cMag"], "heal"),
        ("Mass healing", "Массовое исцеление", "Heals every ally a little.", "Немного лечит всех союзников.", "BattleSpell", 3, 8, 280, 0, True, False, False,
         ["eCure,8,2,0"], ["cAlly"], "heal_mass"),
        ("Exorcism", "Экзорцизм", "Burns the undead with holy light.", "Сжигает нежить святым светом.", "BattleSpell", 4, 8, 420, 0, False, False, False,
         ["eExorcism,30,5,0"], ["cUndead"], "holy"),
        ("Good day", "Добрый день", "Morning prayers lift the army's spirits.", "Утренняя молитва поднимает дух войска.", "RitualSpell", 3, 6, 260, 0, False, False, False,
         ["eGoodDay,0,2,0"], ["cAll"], ""),
    ],
    "Witchcraft": [
        ("Evil eye", "Сглаз", "Misfortune follows an enemy.", "Неудача преследует врага.", "BattleSpell", 1, 3, 0, 3, False, False, True,
         ["eAttack,0,-2,0,eEvilEye"], ["cEnemy"], "evil_eye"),
        ("Hex of weakness", "Порча слабости", "A fighter's arm grows heavy.", "Рука бойца тяжелеет.", "BattleSpell", 1, 3, 70, 3, False, False, True,
         ["eAttackBlow,0,-3,0"], ["cEnemyFight"], "hex"),
        ("Fog of tears", "Туман слёз", "Blinds an enemy shooter.", "Ослепляет вражеского стрелка.", "BattleSpell", 2, 4, 140, 3, False, False, True,
         ["eAttackShot,0,-4,0,eFogView"], ["cEnemyShoot"], "fog"),
        ("Drain will", "Иссушение воли", "Breaks the will of a wavering enemy.", "Ломает волю колеблющегося врага.", "BattleSpell", 2, 5, 160, 2, False, False, True,
         ["eDamage,4,0,0", "eWill,0,-3,0,eWillLost"], ["cEnemy", "cNoWill"], "drain"),
        ("Unbless", "Снять благодать", "Strips the blessings from an enemy.", "Снимает благословения с врага.", "BattleSpell", 3, 5, 240, 0, False, False, False,
         ["eRemoveBless,0,0,0"], ["cBlessed"], "unbless"),
        ("Venom", "Яд", "Poisons a healthy enemy.", "Отравляет здорового врага.", "BattleSpell", 3, 5, 240, 4, False, False, True,
         ["eHit,4,1,0,ePoison"], ["cEnemy", "cHealthy"], "venom"),
        ("Nightmare", "Кошмар", "Steals an enemy caster's mana in its sleep.", "Крадёт ману вражеского мага во сне.", "RitualSpell", 4, 8, 380, 0, False, False, True,
         ["eWillManaSteal,6,0,0"], ["cEnemySpell"], ""),
    ],
    "Demonology": [
        ("Brimstone", "Сера", "Burning sulphur rains on an enemy.", "Горящая сера падает на врага.", "BattleSpell", 1, 4, 0, 0, False, False, False,
         ["eHit,11,2,0"], ["cEnemy"], "brimstone"),
        ("Terror", "Ужас", "A living enemy is gripped by fear.", "Живого врага охватывает страх.", "BattleSpell", 2, 5, 120, 2, False, False, True,
         ["eWill,0,-4,0,eFear"], ["cLive"], "terror"),
        ("Possession", "Одержимость", "A demon rides an allied fighter.", "Демон вселяется в союзного бойца.", "BattleSpell", 2, 5, 150, 3, False, True, False,
         ["eTotal,0,3,0,eDemoniac"], ["cAllyFight"], "possession"),
        ("Demon's bargain", "Сделка с демоном", "Drinks the life of an adjacent enemy.", "Пьёт жизнь врага рядом.", "BattleSpell", 3, 6, 260, 0, False, False, False,
         ["eWillLifeSteal,12,0,0"], ["cEnemy", "cNearby"], "bargain"),
        ("Hellfire", "Адское пламя", "Fire from below engulfs the enemy.", "Пламя из-под земли охватывает врага.", "BattleSpell", 4, 9, 420, 0, False, False, False,
         ["eDamage,22,4,0"], ["cEnemy"], "hellfire"),
        ("Goad", "Понукание", "An ally strikes at once, out of turn.", "Союзник бьёт немедленно, вне очереди.", "BattleSpell", 3, 6, 260, 0, False, False, False,
         ["eImmediatelyAttack,0,0,0"], ["cAllyFight"], "goad"),
        ("Pact of ash", "Пакт пепла", "A ritual that hardens the whole army.", "Ритуал, закаляющий всё войско.", "RitualSpell", 5, 12, 600, 0, True, True, False,
         ["eDefenseAll,0,2,0"], ["cAll"], ""),
    ],
    "Necromancy": [
        ("Grave chill", "Могильный холод", "Cold from the grave strikes an enemy.", "Холод могилы поражает врага.", "BattleSpell", 1, 3, 0, 0, False, False, False,
         ["eHit,9,2,0"], ["cEnemy"], "chill"),
        ("Raise the dead", "Поднять мёртвых", "A fallen body rises to fight.", "Павшее тело встаёт в бой.", "BattleSpell", 2, 8, 200, 0, False, False, False,
         ["eSummonGhost,0,0,0"], ["cDead"], "raise"),
        ("Life drain", "Высасывание жизни", "Drains the life of a living enemy.", "Вытягивает жизнь живого врага.", "BattleSpell", 2, 5, 160, 0, False, False, False,
         ["eWillLifeSteal,10,0,0"], ["cLive"], "drain"),
        ("Unholy vigour", "Нечестивая сила", "Mends the bones of the undead.", "Скрепляет кости нежити.", "BattleSpell", 1, 4, 80, 0, False, False, False,
         ["eCure,14,2,0"], ["cUndead"], "unholy"),
        ("Bone armour", "Костяной доспех", "Bones close over an ally like plate.", "Кости смыкаются на союзнике, как латы.", "BattleSpell", 3, 5, 240, 3, False, True, False,
         ["eDefense,0,4,0", "eProtect,0,2,0"], ["cAlly"], "bones"),
        ("Command the possessed", "Власть над одержимыми", "Bends undead and possessed to the caster's will.", "Подчиняет нежить и одержимых воле мага.", "BattleSpell", 4, 8, 400, 3, False, True, False,
         ["eTotal,0,2,0"], ["cUneadPossesed"], "command"),
        ("Death knell", "Погребальный звон", "Tolls for the wounded: weakens all enemies.", "Звонит по раненым: ослабляет всех врагов.", "RitualSpell", 5, 12, 600, 0, True, False, True,
         ["eAttack,0,-2,0"], ["cEnemy", "cWounded"], ""),
    ],
    "BloodMagic": [
        ("Thorn lash", "Терновый бич", "Thorny vines whip an enemy.", "Колючие лозы хлещут врага.", "BattleSpell", 1, 3, 0, 0, False, False, False,
         ["eHit,8,2,0"], ["cEnemy"], "thorns"),
        ("Bark skin", "Кора", "An ally's skin turns to bark.", "Кожа союзника становится корой.", "BattleSpell", 1, 3, 70, 3, False, True, False,
         ["eDefense,0,3,0"], ["cAlly"], "bark"),
        ("Blood rage", "Кровавая ярость", "Wild fury seizes a fighter.", "Дикая ярость охватывает бойца.", "BattleSpell", 2, 4, 140, 3, False, True, False,
         ["eAttackBlow,0,4,0,eBloodyRage"], ["cAllyFight"], "rage"),
        ("Hunter's eye", "Глаз охотника", "An archer sees like a hawk.", "Лучник видит, как ястреб.", "BattleSpell", 2, 4, 140, 3, False, True, False,
         ["eAttackShot,0,4,0"], ["cAllyShoot"], "hawk"),
        ("Steed's vigour", "Сила скакуна", "A rider's horse runs like the wind.", "Конь всадника мчится, как ветер.", "BattleSpell", 3, 5, 220, 3, False, True, False,
         ["eInitiative,0,5,0"], ["cHorse"], "steed"),
        ("Rooting", "Корни", "Roots hold an enemy where it stands.", "Корни держат врага на месте.", "BattleSpell", 3, 5, 240, 2, False, False, True,
         ["eInitiative,0,-5,0,eImmobility"], ["cEnemy", "cEmpty"], "roots"),
        ("Sap of life", "Сок жизни", "The forest mends the whole army.", "Лес лечит всё войско.", "RitualSpell", 4, 9, 380, 0, True, False, False,
         ["eCure,10,2,0"], ["cAlly", "cWounded"], ""),
    ],
    "GhostForce": [
        ("Wail", "Вой", "A ghostly wail chills an enemy's heart.", "Призрачный вой леденит сердце врага.", "BattleSpell", 1, 3, 0, 2, False, False, True,
         ["eWill,0,-2,0"], ["cEnemy"], "wail"),
        ("Spirit shield", "Щит духов", "Spirits turn arrows from an ally.", "Духи отводят стрелы от союзника.", "BattleSpell", 1, 3, 70, 3, False, True, False,
         ["eProtect,0,4,0"], ["cAlly"], "spirit_shield"),
        ("Phantom blade", "Призрачный клинок", "A ghostly edge on an ally's weapon.", "Призрачная кромка на оружии союзника.", "BattleSpell", 2, 4, 140, 3, False, True, False,
         ["eAttack,0,3,0,MagicWeapon"], ["cAllyFight"], "phantom"),
        ("Call of the lost", "Зов потерянных", "Summons a lost soul to fight.", "Призывает потерянную душу в бой.", "BattleSpell", 3, 8, 260, 0, False, False, False,
         ["eSummonGhost,0,0,0"], ["cEmpty"], "summon"),
        ("Soul mend", "Починка души", "The caster knits his own spirit.", "Маг латает собственный дух.", "BattleSpell", 2, 3, 140, 0, False, False, False,
         ["eSelfCure,15,0,0", "eSelfManaRestore,3,0,0"], ["cMag"], "soul"),
        ("Banish", "Изгнание", "Casts a possessed spirit out.", "Изгоняет вселившегося духа.", "BattleSpell", 4, 8, 400, 0, False, False, False,
         ["eExorcism,24,4,0"], ["cUneadPossesed"], "banish"),
        ("Veil of the dead", "Покров мёртвых", "A ritual veil that hides the army's shooters.", "Ритуальный покров прячет стрелков войска.", "RitualSpell", 4, 8, 380, 0, True, True, False,
         ["eProtect,0,2,0"], ["cAllyShoot"], ""),
    ],
}

SCHOOL_ORDER = ["Alchemy", "Thaumaturgy", "Healing", "Witchcraft", "Demonology", "Necromancy", "BloodMagic", "GhostForce"]

# Presets: name in both languages and the positions (1..7) of the school's spells it teaches.
PRESETS = [
    ("Battle mage", "Боевой маг", [1, 4, 6]),
    ("Supporter", "Помощник", [2, 3, 5]),
    ("Adept", "Адепт", [1, 2, 3]),
    ("Master", "Мастер", [1, 2, 3, 4, 5, 6]),
    ("Ritualist", "Ритуалист", [1, 7]),
]


def build_spells():
    """Returns the spells in file order (dicts) and the presets per school (English and Russian)."""
    spells = []
    presets = {}
    for school in SCHOOL_ORDER:
        first = len(spells) + 1
        for i, row in enumerate(S[school]):
            (eng, rus, te, tr, kind, level, mana, gold, time, mass, bless, curse, effects, conditions, video) = row
            number = len(spells) + 1
            previous = -1 if i == 0 else number - 1
            power = [level * 2, level * 3, level * 4, level * 5]
            spells.append({
                "eng": eng, "rus": rus, "eng_text": te, "rus_text": tr, "Mode": school, "Global": kind,
                "Level": level, "CostMana": mana, "CostGold": gold, "Time": time, "MassEffect": mass,
                "BlessSpell": bless, "CurseSpell": curse, "effects": effects, "conditions": conditions,
                "VideoEffect": video, "Previous": previous, "File": school + "%02d" % (i + 1),
                "Image": number, "SpellPower": power, "SpellStrength": [p * 2 for p in power],
                "CostManaDecrease": 1 if level >= 3 else 0, "ResultMultiply": 100 + 10 * level,
            })
        presets[school] = [(eng, rus, [first + p - 1 for p in picks]) for eng, rus, picks in PRESETS]
    return spells, presets
