"""The unit types. The first six are the heroes the player can choose; the others are soldiers,
priests, mages, rogues, the dead, beasts and the people of towns, in upgrade chains (NextUnit).

Statistics: health, initiative, melee attack, ranged attack, magic power, melee defence, ranged
defence, willpower; each with its growth per level. Prices follow strength: a level 1 militia
man costs about 40 gold, a knight about 600.
"""

UNITS = []


def u(tag, eng, rus, kind, level, cost, stats, growth, **k):
    unit = dict(tag=tag, eng=eng, rus=rus, Kind=kind, Level=level, Cost=cost, stats=stats, growth=growth)
    unit.update(k)
    UNITS.append(unit)


FIGHT_GROWTH = [4.5, 0.5, 1.5, 0, 0, 1, 0.8, 0.6]
SHOOT_GROWTH = [3.5, 0.6, 0.6, 1.5, 0, 0.6, 0.8, 0.5]
MAGE_GROWTH = [3, 0.5, 0.4, 0, 1.5, 0.4, 0.5, 1.2]
BEAST_GROWTH = [5, 0.7, 1.6, 0, 0, 0.8, 0.6, 0.3]

# --- heroes (unit types 1..6) ---
u("HeroKnight", "Knight", "Рыцарь", "Hero", 1, 0, [60, 32, 14, 0, 0, 10, 8, 10], [6, 0.6, 1.8, 0, 0, 1.2, 1, 0.8],
  LevelUp="Fight", Weapon=["Sword", "Lance", "AllOneHand"], Shield="BigShield", Armor="HeavyArmor", Horse=True,
  equip=["Arming sword", "Kite shield", "Iron cap", "Mail shirt"], Bonus=["bHealthy", "No", "bSword", "CounterBlow", "bMediumArmor", "BigShield", "pNoble", "No"],
  BonusAdd=["tLeader"], SortGroup="Heroes", Alignment="Good", FileName="Hero_Knight", VoiceTag="Hero_Male", ReplaceHead=282)
u("HeroMystic", "Mystic", "Мистик", "Hero", 1, 0, [42, 34, 6, 0, 14, 5, 5, 14], [4, 0.6, 0.5, 0, 1.8, 0.5, 0.6, 1.4],
  LevelUp="MagicThaumaturgy", Weapon=["Staff", "Wand", "Book"], Armor="Robe",
  equip=["Oak staff", None, None, "Wool robe"], Bonus=["bHealthy", "No", "bStaff", "No", "bClothes", "No", "pMeditation", "No"],
  BonusAdd=["tEnergyBursts"], SortGroup="Heroes", FileName="Hero_Mystic", VoiceTag="Hero_Male", ReplaceHead=262)
u("HeroRanger", "Ranger", "Следопыт", "Hero", 1, 0, [48, 38, 9, 14, 0, 6, 9, 9], [5, 0.8, 0.8, 1.8, 0, 0.7, 1, 0.7],
  LevelUp="Shoot", Weapon=["Bow", "Sword", "Dagger"], Armor="LightArmor", Dagger=True, UseQuiver=True,
  equip=["Short bow", "Arrows", "Hood", "Leather jerkin"], Bonus=["bHealthy", "No", "bBow", "pAimedShot", "bLightArmor", "Evasive", "No", "No"],
  BonusAdd=["tLongRange"], SortGroup="Heroes", FileName="Hero_Ranger", VoiceTag="Hero_Male", ReplaceHead=263)
u("HeroHeroine", "Heroine", "Воительница", "Hero", 1, 0, [52, 36, 12, 0, 0, 9, 8, 10], [5.5, 0.7, 1.6, 0, 0, 1.1, 1, 0.8],
  LevelUp="Fight", Weapon=["Sword", "LongSword", "AllSword"], Shield="Shield", Armor="MediumArmor", Sex="Female",
  equip=["Arming sword", "Round shield", "Iron cap", "Mail shirt"], Bonus=["bHealthy", "No", "bSword", "pParry", "bMediumArmor", "SmallShield", "No", "No"],
  BonusAdd=["tFencingMaster"], SortGroup="Heroes", Alignment="Good", FileName="Hero_Heroine", VoiceTag="Hero_Female", ReplaceHead=264)
u("HeroWitch", "Witch", "Ведьма", "Hero", 1, 0, [40, 35, 5, 0, 15, 4, 5, 13], [3.8, 0.6, 0.4, 0, 1.9, 0.4, 0.5, 1.3],
  LevelUp="MagicWitchcraft", Weapon=["Wand", "Dagger", "Book"], Armor="Dress", Sex="Female", Dagger=True,
  equip=["Hazel wand", None, None, "Linen dress"], Bonus=["bHealthy", "No", "bWand", "No", "bClothes", "No", "pSuppressionWill", "No"],
  BonusAdd=["tAlchemy"], SortGroup="Heroes", Alignment="Evil", FileName="Hero_Witch", VoiceTag="Hero_Female", ReplaceHead=265)
u("HeroBaroness", "Baroness", "Баронесса", "Hero", 1, 0, [46, 34, 8, 13, 0, 7, 9, 12], [4.5, 0.6, 0.7, 1.7, 0, 0.8, 1, 1],
  LevelUp="Shoot", Weapon=["Arbalet", "Sword", "Dagger"], Armor="MediumArmor", Sex="Female", Horse=True, Dagger=True, UseQuiver=True,
  equip=["Light crossbow", "Dagger", "Iron cap", "Mail shirt"], Bonus=["bHealthy", "No", "bArbalet", "pPiercingShot", "bMediumArmor", "No", "pNoble", "No"],
  BonusAdd=["tCommander"], SortGroup="Heroes", Alignment="Good", FileName="Hero_Baroness", VoiceTag="Hero_Female", ReplaceHead=264)

# --- recruits ---
u("Militia", "Militia man", "Ополченец", "Recruit", 1, 40, [30, 28, 7, 0, 0, 3, 3, 5], FIGHT_GROWTH,
  LevelUp="Fight", Weapon=["Pitchfork", "Spear", "AllPole"], Armor="Dress", EquipmentType=1,
  equip=["Pitchfork", None, None, "Linen dress"], Bonus=["bHealthy", "No", "bPitchfork", "No", "bClothes", "No", "pRedneck", "No"],
  SortGroup="Militias", Next=["Spearman", "Slinger"], FileName="Militia01")
u("Spearman", "Spearman", "Копейщик", "Recruit", 1, 55, [34, 30, 9, 0, 0, 5, 4, 6], FIGHT_GROWTH,
  LevelUp="Fight", Weapon=["Spear", "Pike", "AllPole"], Shield="Shield", Armor="LightArmor", EquipmentType=1,
  equip=["Spear", "Buckler", "Padded cap", "Leather jerkin"], Bonus=["bHealthy", "No", "bSpear", "CounterBlow", "bLightArmor", "SmallShield", "No", "No"],
  SortGroup="Militias", Next=["Pikeman", "Halberdier"], FileName="Spearman01")
u("Slinger", "Slinger", "Пращник", "Recruit", 1, 45, [28, 32, 5, 8, 0, 3, 4, 5], SHOOT_GROWTH,
  LevelUp="Shoot", Weapon=["Sling", "Dagger"], Armor="Dress", Dagger=True, EquipmentType=1,
  equip=["Sling", "Knife", None, "Linen dress"], Bonus=["bHealthy", "No", "bSling", "No", "bClothes", "No", "No", "No"],
  SortGroup="Militias", Next=["Archer"], FileName="Slinger01")
u("Swordsman", "Swordsman", "Мечник", "Recruit", 2, 90, [38, 30, 11, 0, 0, 7, 6, 7], FIGHT_GROWTH,
  LevelUp="Fight", Weapon=["Sword", "AllOneHand"], Shield="BigShield", Armor="LightArmor", EquipmentType=2,
  equip=["Short sword", "Round shield", "Iron cap", "Brigandine"], Bonus=["bHealthy", "No", "bSword", "No", "bLightArmor", "BigShield", "No", "No"],
  SortGroup="Warriors", Next=["ManAtArms", "Axeman"], FileName="Swordsman01")

# --- soldiers ---
u("Pikeman", "Pikeman", "Пикинёр", "Military", 2, 110, [40, 28, 12, 0, 0, 7, 5, 7], FIGHT_GROWTH,
  LevelUp="Fight", Weapon=["Pike", "Spear"], Armor="LightArmor", EquipmentType=2,
  equip=["Pike", None, "Iron cap", "Brigandine"], Bonus=["bHealthy", "No", "bPike", "pCounterSpear", "bLightArmor", "No", "No", "No"],
  SortGroup="Warriors", Next=["Halberdier"], FileName="Pikeman01")
u("Halberdier", "Halberdier", "Алебардщик", "Military", 3, 180, [48, 28, 16, 0, 0, 9, 7, 8], FIGHT_GROWTH,
  LevelUp="Fight", Weapon=["Halberd", "Pole", "AllPole"], Armor="MediumArmor", EquipmentType=2,
  equip=["Halberd", None, "Kettle hat", "Mail shirt"], Bonus=["bHealthy", "No", "bHalberd", "StunBlow", "bMediumArmor", "No", "No", "No"],
  SortGroup="Warriors", Next=["Guardsman"], FileName="Halberdier01")
u("Archer", "Archer", "Лучник", "Military", 2, 100, [32, 34, 5, 12, 0, 4, 6, 6], SHOOT_GROWTH,
  LevelUp="Shoot", Weapon=["Bow", "Dagger"], Armor="LightArmor", Dagger=True, UseQuiver=True, EquipmentType=2,
  equip=["Short bow", "Arrows", "Hood", "Leather jerkin"], Bonus=["bHealthy", "No", "bBow", "pAimedShot", "bLightArmor", "No", "No", "No"],
  SortGroup="Bowmens", Next=["Longbowman"], FileName="Archer01")
u("Longbowman", "Longbowman", "Йомен", "Military", 3, 170, [38, 36, 7, 17, 0, 5, 7, 7], SHOOT_GROWTH,
  LevelUp="Shoot", Weapon=["Bow", "Sword", "Dagger"], Armor="LightArmor", Dagger=True, UseQuiver=True, EquipmentType=2,
  equip=["Long bow", "Broadhead arrows", "Iron cap", "Brigandine"], Bonus=["bHealthy", "No", "bBow", "pAimedShot", "bLightArmor", "No", "No", "No"],
  BonusAdd=["tAdjustFire"], SortGroup="Bowmens", Next=["MasterArcher"], FileName="Longbowman01")
u("MasterArcher", "Master archer", "Мастер-лучник", "Military", 4, 300, [44, 40, 8, 22, 0, 6, 9, 9], SHOOT_GROWTH,
  LevelUp="Shoot", Weapon=["Bow", "Sword", "Dagger"], Armor="LightArmor", Dagger=True, UseQuiver=True, EquipmentType=3,
  equip=["Yew war bow", "Bodkin arrows", "Kettle hat", "Scale vest"], Bonus=["bHealthy", "No", "bBow", "pPiercingShot", "bLightArmor", "Evasive", "No", "No"],
  BonusAdd=["tAimedShot", "tLongRange"], SortGroup="Bowmens", FileName="MasterArcher01")
u("Crossbowman", "Crossbowman", "Арбалетчик", "Military", 2, 120, [36, 26, 6, 14, 0, 6, 8, 6], SHOOT_GROWTH,
  LevelUp="Shoot", Weapon=["Arbalet", "Sword"], Shield="Pavise", Armor="MediumArmor", UseQuiver=True, EquipmentType=2,
  equip=["Crossbow", "Pavise", "Kettle hat", "Mail shirt"], Bonus=["bHealthy", "No", "bArbalet", "Penetrate", "bMediumArmor", "Pavise", "No", "No"],
  SortGroup="Bowmens", Next=["Arbalester", "Handgunner"], FileName="Crossbowman01")
u("Arbalester", "Arbalester", "Тяжёлый арбалетчик", "Military", 3, 200, [42, 24, 6, 19, 0, 8, 11, 7], SHOOT_GROWTH,
  LevelUp="Shoot", Weapon=["Arbalet", "Sword", "Crowbill"], Shield="Pavise", Armor="MediumArmor", UseQuiver=True, EquipmentType=2,
  equip=["Heavy crossbow", "Great pavise", "Bascinet", "Mail hauberk"], Bonus=["bHealthy", "No", "bArbalet", "Penetrate", "bMediumArmor", "Pavise", "No", "No"],
  BonusAdd=["tReadyCrossbow"], SortGroup="Bowmens", FileName="Arbalester01")
u("Handgunner", "Handgunner", "Пищальник", "Military", 3, 220, [40, 22, 8, 24, 0, 6, 7, 7], SHOOT_GROWTH,
  LevelUp="Shoot", Weapon=["Gun", "Sword"], Armor="MediumArmor", EquipmentType=2,
  equip=["Hand cannon", None, "Kettle hat", "Mail shirt"], Bonus=["bHealthy", "No", "bGun", "Terrible", "bMediumArmor", "No", "No", "No"],
  SortGroup="Bowmens", Next=["Gunner"], FileName="Handgunner01")
u("Gunner", "Master gunner", "Пушкарь", "Military", 5, 420, [50, 18, 8, 34, 0, 8, 9, 9], SHOOT_GROWTH,
  LevelUp="Shoot", Weapon=["Canon", "Gun"], Armor="MediumArmor", EquipmentType=3,
  equip=["Field gun", None, "Bascinet", "Mail hauberk"], Bonus=["bHealthy", "No", "bCanon", "Terrible", "bMediumArmor", "No", "No", "No"],
  BonusAdd=["tSiegesMaster"], SortGroup="Bowmens", FileName="Gunner01")
u("ManAtArms", "Man-at-arms", "Латник", "Military", 3, 220, [52, 30, 15, 0, 0, 12, 10, 9], FIGHT_GROWTH,
  LevelUp="Fight", Weapon=["Sword", "Mace", "AllOneHand"], Shield="BigShield", Armor="MediumArmor", EquipmentType=2,
  equip=["Broadsword", "Kite shield", "Bascinet", "Mail hauberk"], Bonus=["bHealthy", "No", "bSword", "CounterBlow", "bMediumArmor", "BigShield", "No", "No"],
  SortGroup="Warriors", Next=["Squire", "Guardsman"], FileName="ManAtArms01")
u("Axeman", "Axeman", "Секироносец", "Military", 2, 120, [44, 30, 14, 0, 0, 6, 5, 8], FIGHT_GROWTH,
  LevelUp="Fight", Weapon=["Axe", "Dagger"], Armor="LightArmor", Dagger=True, EquipmentType=2,
  equip=["Bearded axe", "Dagger", "Iron cap", "Leather jerkin"], Bonus=["bHealthy", "No", "bAxeDagger", "pPowerfulStrike", "bLightArmor", "No", "No", "No"],
  SortGroup="Warriors", Next=["Guardsman"], FileName="Axeman01")
u("Guardsman", "Guardsman", "Гвардеец", "Military", 4, 320, [58, 30, 18, 0, 0, 14, 12, 11], FIGHT_GROWTH,
  LevelUp="Fight", Weapon=["Hammer", "Halberd", "Crowbill"], Armor="HeavyArmor", EquipmentType=3,
  equip=["War hammer", None, "Sallet", "Half plate"], Bonus=["bHealthy", "No", "bHammer", "StunBlow", "bHeavyArmor", "pGuard", "Fearless", "No"],
  SortGroup="Warriors", FileName="Guardsman01")
u("Lancer", "Lancer", "Копейщик-всадник", "Military", 4, 360, [56, 40, 17, 0, 0, 10, 9, 9], FIGHT_GROWTH,
  LevelUp="Fight", Weapon=["Lance", "Sword", "Mace"], Armor="MediumArmor", Horse=True, EquipmentType=3,
  equip=["Light lance", None, "Bascinet", "Mail hauberk"], Bonus=["bHealthy", "No", "bLance", "pRammingAttack", "bMediumArmor", "No", "No", "No"],
  BonusAdd=["tMountedCombat"], SortGroup="Warriors", Next=["Knight"], FileName="Lancer01")

# --- nobles ---
u("Squire", "Squire", "Оруженосец", "Leader", 3, 260, [50, 34, 15, 0, 0, 11, 9, 11], FIGHT_GROWTH,
  LevelUp="Fight", Weapon=["Sword", "Lance", "AllOneHand"], Shield="BigShield", Armor="MediumArmor", Horse=True, EquipmentType=3,
  equip=["Broadsword", "Kite shield", "Bascinet", "Mail hauberk"], Bonus=["bHealthy", "No", "bSword", "No", "bMediumArmor", "BigShield", "pNoble", "No"],
  SortGroup="Nobles", Next=["Knight"], FileName="Squire01", ReplaceHead=261)
u("Knight", "Knight", "Рыцарь", "Leader", 4, 600, [70, 34, 21, 0, 0, 17, 15, 14], [6, 0.5, 2, 0, 0, 1.4, 1.2, 0.9],
  LevelUp="Fight", Weapon=["Lance", "Sword", "Mace"], Shield="BigShield", Armor="HeavyArmor", Horse=True, EquipmentType=3,
  equip=["Knightly sword", "Knight's shield", "Great helm", "Full plate"], Bonus=["bHealthy", "No", "bSword", "pRammingAttack", "bHeavyArmor", "BigShield", "pNoble", "Fearless"],
  BonusAdd=["tMountedCombat"], SortGroup="Nobles", Next=["OrderKnight", "Captain"], FileName="Knight01", ReplaceHead=260)
u("OrderKnight", "Knight of the white order", "Рыцарь Белого ордена", "Leader", 5, 950, [82, 36, 25, 0, 4, 21, 19, 18], [6.5, 0.5, 2.2, 0, 0.3, 1.6, 1.4, 1.2],
  LevelUp="Fight", Weapon=["Lance", "LongSword", "Mace"], Shield="BigShield", Armor="HeavyArmor", Horse=True, EquipmentType=3,
  equip=["Great sword", None, "Armet", "Gothic plate"], Bonus=["bHealthy", "No", "bLongSword", "pGodWarrior", "bHeavyArmor", "No", "pFearless", "No"],
  BonusAdd=["tTournamentHero", "tMountedCombat"], SortGroup="Lords", Alignment="MaxGood", FileName="DukeArmor01", ReplaceHead=283)
u("Captain", "Captain", "Капитан", "Leader", 5, 800, [72, 36, 22, 0, 0, 17, 14, 17], FIGHT_GROWTH,
  LevelUp="Fight", Weapon=["LongSword", "Sword", "AllHand"], Armor="HeavyArmor", EquipmentType=3,
  equip=["Longsword", None, "Sallet", "Half plate"], Bonus=["bHealthy", "No", "bLongSword", "No", "bHeavyArmor", "pDefense", "pNoble", "No"],
  BonusAdd=["tCommander", "tCohesion"], SortGroup="Lords", FileName="Duke_Captain", ReplaceHead=261)

# --- churchmen, healers and mages ---
u("Monk", "Monk", "Монах", "Chruchman", 2, 110, [32, 30, 5, 0, 9, 3, 4, 12], MAGE_GROWTH,
  LevelUp="MagicHealing", Weapon=["Staff", "Book"], Armor="Robe", EquipmentType=0,
  equip=["Walking staff", None, None, "Wool robe"], Bonus=["bHealthy", "No", "bStaff", "No", "bClothes", "No", "pPreacher", "No"],
  SortGroup="Wizards", Alignment="Good", Next=["Priest"], FileName="Monk01", VoiceTag="Monk")
u("Priest", "Priest", "Священник", "Chruchman", 3, 220, [38, 30, 6, 0, 14, 4, 5, 16], MAGE_GROWTH,
  LevelUp="MagicHealing", Weapon=["Book", "Staff", "Mace"], Armor="Robe", EquipmentType=0,
  equip=["Book of hours", None, None, "Scholar's robe"], Bonus=["bHealthy", "No", "bBook", "No", "bClothes", "No", "pPreacher", "No"],
  SortGroup="Wizards", Alignment="MaxGood", Next=["Inquisitor"], FileName="Priest01", VoiceTag="Monk")
u("Inquisitor", "Inquisitor", "Инквизитор", "Chruchman", 5, 640, [52, 32, 11, 0, 20, 9, 9, 22], MAGE_GROWTH,
  LevelUp="MagicHealing", Weapon=["Mace", "Book"], Armor="MediumArmor", EquipmentType=3,
  equip=["Knightly mace", None, "Bascinet", "Mail hauberk"], Bonus=["bHealthy", "No", "bMace", "BlessedWeapon", "bMediumArmor", "No", "pGodWarrior", "No"],
  BonusAdd=["tPunishingFire"], SortGroup="Wizards", Alignment="MaxGood", FileName="Inquisitor01", VoiceTag="Monk")
u("Herbalist", "Herbalist", "Травница", "Hiler", 2, 120, [30, 32, 4, 0, 10, 3, 4, 11], MAGE_GROWTH,
  LevelUp="MagicAlchemy", Weapon=["Wand", "Dagger"], Armor="Dress", Sex="Female", Dagger=True, EquipmentType=0,
  equip=["Hazel wand", None, None, "Linen dress"], Bonus=["bHealthy", "No", "bWand", "No", "bClothes", "No", "No", "No"],
  SortGroup="Wizards", Next=["Alchemist"], FileName="Herbalist01", VoiceTag="Female")
u("Alchemist", "Alchemist", "Алхимик", "Hiler", 4, 380, [40, 32, 6, 0, 18, 5, 6, 15], MAGE_GROWTH,
  LevelUp="MagicAlchemy", Weapon=["Wand", "Book", "Staff"], Armor="Robe", EquipmentType=0,
  equip=["Silver wand", None, None, "Scholar's robe"], Bonus=["bHealthy", "No", "bWand", "ProtectExplosion", "bClothes", "No", "No", "No"],
  BonusAdd=["tAlchemy"], SortGroup="Wizards", FileName="Alchemist01")
u("Adept", "Adept", "Адепт", "Military", 2, 130, [30, 32, 4, 0, 11, 3, 4, 11], MAGE_GROWTH,
  LevelUp="MagicThaumaturgy", Weapon=["Staff", "Wand"], Armor="Robe", EquipmentType=0,
  equip=["Oak staff", None, None, "Wool robe"], Bonus=["bHealthy", "No", "bStaff", "No", "bClothes", "No", "pMeditation", "No"],
  SortGroup="Wizards", Next=["Magus"], FileName="Adept01")
u("Magus", "Magus", "Маг", "Military", 4, 420, [40, 34, 6, 0, 20, 5, 6, 16], MAGE_GROWTH,
  LevelUp="MagicThaumaturgy", Weapon=["Staff", "Book", "Wand"], Armor="Robe", EquipmentType=0,
  equip=["Runed staff", None, "Hood", "Archmage's robe"], Bonus=["bHealthy", "No", "bStaff", "No", "bClothes", "No", "pMeditation", "PowerRecovering"],
  BonusAdd=["tEnergyBursts"], SortGroup="Wizards", FileName="Magus01")
u("HedgeWitch", "Hedge witch", "Знахарка", "Witch", 2, 120, [30, 34, 4, 0, 11, 3, 4, 12], MAGE_GROWTH,
  LevelUp="MagicWitchcraft", Weapon=["Wand", "Dagger"], Armor="Dress", Sex="Female", Dagger=True, EquipmentType=0,
  equip=["Bone wand", "Knife", None, "Linen dress"], Bonus=["bHealthy", "No", "bWand", "No", "bClothes", "No", "No", "No"],
  SortGroup="Warlocks", Alignment="Evil", Next=["CovenWitch"], FileName="Witch01", VoiceTag="Female")
u("CovenWitch", "Coven witch", "Ведьма ковена", "Witch", 4, 400, [38, 36, 5, 0, 19, 4, 6, 16], MAGE_GROWTH,
  LevelUp="MagicWitchcraft", Weapon=["Wand", "Book", "Dagger"], Armor="Dress", Sex="Female", Dagger=True, EquipmentType=0,
  equip=["Wand of embers", "Dagger", None, "Velvet gown"], Bonus=["bHealthy", "No", "bWand", "No", "bClothes", "No", "pSuppressionWill", "No"],
  SortGroup="Warlocks", Alignment="MaxEvil", FileName="Witch02", VoiceTag="Female")
u("HereticPreacher", "Heretic preacher", "Еретик-проповедник", "Heretic", 3, 240, [36, 30, 7, 0, 13, 4, 5, 14], MAGE_GROWTH,
  LevelUp="MagicDemonology", Weapon=["Book", "Dagger"], Armor="Robe", Dagger=True, EquipmentType=0,
  equip=["Grimoire", None, None, "Wool robe"], Bonus=["bHealthy", "No", "bBook", "No", "bClothes", "No", "pUngodly", "No"],
  SortGroup="Warlocks", Alignment="Evil", Next=["Demonologist"], FileName="Heretic01")
u("Demonologist", "Demonologist", "Демонолог", "Heretic", 5, 680, [46, 32, 8, 0, 24, 6, 7, 19], MAGE_GROWTH,
  LevelUp="MagicDemonology", Weapon=["Book", "Staff"], Armor="Robe", EquipmentType=0,
  equip=["Codex of the deep", None, "Hood", "Archmage's robe"], Bonus=["bHealthy", "No", "bBook", "Terrible", "bClothes", "No", "pUngodly", "No"],
  SortGroup="Warlocks", Alignment="MaxEvil", FileName="Heretic02")
u("Necromancer", "Necromancer", "Некромант", "Necromant", 4, 460, [38, 30, 6, 0, 20, 4, 6, 17], MAGE_GROWTH,
  LevelUp="MagicNecromancy", Weapon=["Staff", "Wand", "Book"], Armor="Robe", EquipmentType=0,
  equip=["Runed staff", None, "Hood", "Scholar's robe"], Bonus=["bHealthy", "No", "bStaff", "No", "bClothes", "No", "pUngodly", "No"],
  BonusAdd=["tNecromancy"], SortGroup="Warlocks", Alignment="MaxEvil", Next=["Lich"], FileName="Necromancer01")
u("Druid", "Druid", "Друид", "Other", 3, 260, [40, 32, 7, 0, 14, 5, 5, 14], MAGE_GROWTH,
  LevelUp="MagicForest", Weapon=["Staff", "Sling"], Armor="Robe", EquipmentType=0,
  equip=["Oak staff", None, None, "Wool robe"], Bonus=["bHealthy", "bRegeneration", "bStaff", "No", "bClothes", "No", "No", "No"],
  SortGroup="Wizards", Next=["ForestKeeper"], FileName="Druid01")
u("ForestKeeper", "Forest keeper", "Хранитель леса", "Other", 5, 620, [56, 32, 10, 0, 21, 8, 8, 18], MAGE_GROWTH,
  LevelUp="MagicForest", Weapon=["Staff", "Bow"], Armor="Robe", EquipmentType=0,
  equip=["Archmage's staff", None, "Hood", "Scholar's robe"], Bonus=["bHealthy", "bRegeneration", "bStaff", "No", "bClothes", "No", "PowerRecovering", "No"],
  SortGroup="Wizards", FileName="Druid02")
u("SpiritCaller", "Spirit caller", "Заклинатель духов", "Witch", 3, 280, [34, 34, 5, 0, 15, 4, 5, 16], MAGE_GROWTH,
  LevelUp="MagicGhost", Weapon=["Wand", "Book"], Armor="Robe", EquipmentType=0,
  equip=["Bone wand", None, None, "Wool robe"], Bonus=["bHealthy", "No", "bWand", "No", "bClothes", "No", "pMeditation", "No"],
  SortGroup="Wizards", FileName="SpiritCaller01")

# --- rogues ---
u("Cutpurse", "Cutpurse", "Карманник", "Rogue", 1, 35, [28, 36, 7, 0, 0, 3, 4, 4], FIGHT_GROWTH,
  LevelUp="Fight", Weapon=["Dagger", "Sword"], Armor="Dress", Dagger=True, EquipmentType=1,
  equip=["Knife", "Knife", None, "Linen dress"], Bonus=["bHealthy", "No", "bDagger", "BackStrike", "bClothes", "Evasive", "pMarauder", "No"],
  SortGroup="Bandits", Alignment="Evil", Next=["Bandit", "Poacher"], FileName="Bandit01")
u("Bandit", "Bandit", "Разбойник", "Rogue", 2, 80, [38, 32, 12, 0, 0, 5, 5, 6], FIGHT_GROWTH,
  LevelUp="Fight", Weapon=["Axe", "Mace", "Dagger"], Armor="LightArmor", Dagger=True, EquipmentType=1,
  equip=["Hatchet", "Dagger", "Padded cap", "Leather jerkin"], Bonus=["bHealthy", "No", "bAxeDagger", "Ambush", "bLightArmor", "No", "pMarauder", "No"],
  SortGroup="Bandits", Alignment="Evil", Next=["BanditChief"], FileName="Bandit02")
u("Poacher", "Poacher", "Браконьер", "Rogue", 2, 85, [32, 36, 6, 11, 0, 4, 6, 6], SHOOT_GROWTH,
  LevelUp="Shoot", Weapon=["Bow", "Dagger"], Armor="LightArmor", Dagger=True, UseQuiver=True, EquipmentType=1,
  equip=["Hunting bow", "Arrows", "Hood", "Leather jerkin"], Bonus=["bHealthy", "No", "bBow", "Ambush", "bLightArmor", "No", "pNightFight", "No"],
  SortGroup="Bandits", Alignment="Evil", FileName="Poacher01")
u("BanditChief", "Bandit chief", "Атаман", "Rogue", 3, 240, [50, 34, 16, 0, 0, 9, 8, 11], FIGHT_GROWTH,
  LevelUp="Fight", Weapon=["Axe", "Sword", "AllOneHand"], Shield="Shield", Armor="MediumArmor", EquipmentType=2,
  equip=["War axe", "Round shield", "Kettle hat", "Mail shirt"], Bonus=["bHealthy", "No", "bAxe", "Terrible", "bMediumArmor", "SmallShield", "pMarauder", "No"],
  BonusAdd=["tBugurtVeteran"], SortGroup="Bandits", Alignment="MaxEvil", LevelUpName="Leader", FileName="Bandit03")

# --- the dead ---
u("Skeleton", "Skeleton", "Скелет", "Undead", 2, 70, [30, 24, 10, 0, 0, 6, 10, 20], BEAST_GROWTH,
  Nature="Undead", LevelUp="Fight", Weapon=["Sword", "Spectral"], Shield="Shield", Armor="LightArmor", EquipmentType=1, Sex="None",
  equip=["Short sword", "Buckler", None, None], Bonus=["bUndead", "TheUndead", "bSword", "No", "bLightArmor", "No", "Fearless", "No"],
  SortGroup="Undead", Alignment="MaxEvil", Next=["Ghost"], FileName="Skeleton01", VoiceTag="Undead")
u("SkeletonArcher", "Skeleton archer", "Скелет-лучник", "Undead", 2, 80, [28, 26, 6, 11, 0, 4, 12, 20], SHOOT_GROWTH,
  Nature="Undead", LevelUp="Shoot", Weapon=["Bow"], Armor="LightArmor", UseQuiver=True, EquipmentType=1, Sex="None",
  equip=["Hunting bow", "Arrows", None, None], Bonus=["bUndead", "TheUndead", "bBow", "No", "bLightArmor", "No", "Fearless", "No"],
  SortGroup="Undead", Alignment="MaxEvil", FileName="Skeleton02", VoiceTag="Undead")
u("Ghost", "Ghost", "Призрак", "Ghost", 3, 260, [34, 38, 14, 0, 6, 12, 20, 24], BEAST_GROWTH,
  Nature="Undead", LevelUp="Fight", Weapon=["Spectral"], Armor="None", EquipmentType=2, Sex="None",
  equip=["Spectral blade", None, None, None], Bonus=["bUndead", "ThePhantom", "bSpectral", "Terrible", "bShootIgnor", "No", "Fearless", "No"],
  BonusAdd=["bLevitation"], SortGroup="Undead", Alignment="MaxEvil", FileName="Ghost01", VoiceTag="Undead")
u("Vampire", "Vampire", "Вампир", "Vampire", 5, 700, [64, 44, 22, 0, 8, 14, 14, 22], BEAST_GROWTH,
  Nature="Undead", LevelUp="Fight", Weapon=["Sword", "AllHand"], Armor="Dress", EquipmentType=3,
  equip=[None, None, None, "Velvet gown"], Bonus=["bVampire", "VampireBat", "bClaws", "pLifesteal", "bEvasive", "No", "NightFight", "Fearless"],
  SortGroup="Undead", Alignment="MaxEvil", FileName="Vampire01", VoiceTag="Undead")
u("Lich", "Lich", "Лич", "Lich", 7, 1400, [70, 30, 10, 0, 32, 12, 16, 30], MAGE_GROWTH,
  Nature="Undead", LevelUp="MagicNecromancy", Weapon=["Staff", "Spectral"], Armor="Robe", EquipmentType=3, Sex="None",
  equip=["Archmage's staff", None, None, "Archmage's robe"], Bonus=["bUndead", "TheUndead", "bStaff", "Terrible", "bClothes", "No", "PowerRecovering", "Fearless"],
  BonusAdd=["tNecromancy"], SortGroup="Bosses", Alignment="MaxEvil", FileName="Lich01", VoiceTag="Undead", ImportantNPC=True)

# --- beasts and monsters ---
u("Wolf", "Wolf", "Волк", "Animal", 1, 40, [28, 42, 9, 0, 0, 3, 4, 4], BEAST_GROWTH,
  Nature="Animal", LevelUp="Fight", Weapon=["None"], Armor="None", Sex="None",
  equip=[None, None, None, None], Bonus=["bHealthy", "bMobile", "bClaws", "BackStrike", "No", "No", "NightFight", "No"],
  SortGroup="Monsters", Next=["DireWolf"], FileName="Wolf01", VoiceTag="Wolf", FallSound="wolf_fall", FallSoundDelay=300)
u("DireWolf", "Dire wolf", "Лютоволк", "Animal", 3, 180, [48, 44, 15, 0, 0, 6, 6, 7], BEAST_GROWTH,
  Nature="Animal", LevelUp="Fight", Weapon=["None"], Armor="None", Sex="None",
  equip=[None, None, None, None], Bonus=["bHealthy", "bMobile", "bClaws", "BackStrike", "No", "No", "NightFight", "Terrible"],
  SortGroup="Monsters", FileName="Wolf02", VoiceTag="Wolf", FallSound="wolf_fall", FallSoundDelay=300)
u("Bear", "Bear", "Медведь", "Beast", 4, 320, [90, 26, 20, 0, 0, 9, 9, 10], BEAST_GROWTH,
  Nature="Animal", LevelUp="Fight", Weapon=["None"], Armor="None", Sex="None",
  equip=[None, None, None, None], Bonus=["bHealthy", "No", "bPaw", "StunBlow", "No", "No", "No", "No"],
  SortGroup="Monsters", FileName="Bear01", VoiceTag="Bear", FallSound="bear_fall", FallSoundDelay=500)
u("Troll", "Troll", "Тролль", "Monster", 6, 900, [140, 22, 28, 0, 0, 14, 12, 14], BEAST_GROWTH,
  Nature="Other", LevelUp="Fight", Weapon=["Hammer", "Mace"], Armor="None", Sex="None",
  equip=["Maul", None, None, None], Bonus=["bHealthy", "bRegeneration", "bHammer", "bQuake", "No", "No", "Terrible", "No"],
  SortGroup="Bosses", FileName="Troll01", VoiceTag="Troll", FallSound="troll_fall", FallSoundDelay=700)
u("StoneGuardian", "Stone guardian", "Каменный страж", "Statue", 5, 700, [110, 16, 22, 0, 0, 22, 26, 40], BEAST_GROWTH,
  Nature="Other", LevelUp="Fight", Weapon=["Hammer"], Armor="None", Sex="None",
  equip=["Great hammer", None, None, None], Bonus=["bStone", "No", "bHammer", "No", "bInvincible", "No", "Fearless", "No"],
  BonusAdd=["bStationary"], SortGroup="Monsters", FileName="Statue01", VoiceTag="Stone")
u("Scarecrow", "Scarecrow", "Пугало", "None", 1, 5, [20, 10, 2, 0, 0, 1, 1, 1], [1, 0, 0, 0, 0, 0, 0, 0],
  Nature="Other", LevelUp="Fight", Weapon=["None"], Armor="None", Sex="None",
  equip=[None, None, None, None], Bonus=["No", "No", "bHand", "No", "No", "No", "No", "No"],
  SortGroup="Civil", FileName="Scarecrow01", Used=False)

# --- town folk and garrisons ---
u("Villager", "Villager", "Селянин", "People", 1, 20, [24, 28, 4, 0, 0, 2, 2, 3], FIGHT_GROWTH,
  LevelUp="Fight", Weapon=["Pitchfork", "AllHand"], Armor="Dress", EquipmentType=1,
  equip=["Pitchfork", None, None, "Linen dress"], Bonus=["bHealthy", "No", "bPitchfork", "No", "bClothes", "No", "pRedneck", "No"],
  SortGroup="Civil", Next=["Militia"], FileName="Villager01")
u("TownGuard", "Town guard", "Городской стражник", "Garrison", 2, 100, [40, 28, 11, 0, 0, 8, 7, 8], FIGHT_GROWTH,
  LevelUp="Fight", Weapon=["Spear", "Halberd", "Sword"], Shield="BigShield", Armor="MediumArmor", EquipmentType=2,
  equip=["Winged spear", "Kite shield", "Kettle hat", "Mail shirt"], Bonus=["bHealthy", "No", "bSpear", "CounterBlow", "bMediumArmor", "BigShield", "No", "No"],
  BonusAdd=["eCastleDefense"], SortGroup="Warriors", GarrisonUnit="guCaptain", FileName="TownGuard01")
u("Blacksmith", "Blacksmith", "Кузнец", "Garrison", 3, 150, [50, 24, 14, 0, 0, 7, 6, 9], FIGHT_GROWTH,
  LevelUp="Fight", Weapon=["Hammer", "Mace"], Armor="LightArmor", EquipmentType=2,
  equip=["Maul", None, None, "Leather jerkin"], Bonus=["bHealthy", "No", "bHammer", "StunBlow", "bLightArmor", "No", "No", "No"],
  SortGroup="Civil", GarrisonUnit="guBlacksmith", FileName="Blacksmith01", Used=False)
u("Castellan", "Castellan", "Кастелян", "Garrison", 4, 300, [56, 30, 15, 0, 0, 13, 11, 15], FIGHT_GROWTH,
  LevelUp="Fight", Weapon=["Sword", "LongSword"], Armor="HeavyArmor", EquipmentType=3,
  equip=["Knightly sword", None, "Sallet", "Coat of plates"], Bonus=["bHealthy", "No", "bSword", "No", "bHeavyArmor", "pDefense", "pNoble", "No"],
  BonusAdd=["tSiegesMaster"], SortGroup="Nobles", GarrisonUnit="guCastellan", FileName="Duke_Castellan", Used=False, ReplaceHead=262)
u("Infirmarian", "Infirmarian", "Лекарь лазарета", "Garrison", 3, 200, [34, 28, 4, 0, 13, 3, 4, 14], MAGE_GROWTH,
  LevelUp="MagicHealing", Weapon=["Book", "Staff"], Armor="Robe", EquipmentType=0,
  equip=["Primer", None, None, "Wool robe"], Bonus=["bHealthy", "No", "bBook", "No", "bClothes", "No", "pPreacher", "No"],
  SortGroup="Civil", Alignment="Good", GarrisonUnit="guHospital", FileName="Monk02", Used=False)
u("Huntsman", "Huntsman", "Егерь", "Garrison", 3, 190, [40, 38, 7, 15, 0, 5, 8, 8], SHOOT_GROWTH,
  LevelUp="Shoot", Weapon=["Bow", "Spear"], Armor="LightArmor", UseQuiver=True, EquipmentType=2,
  equip=["Long bow", "Arrows", "Hood", "Leather jerkin"], Bonus=["bHealthy", "No", "bBow", "pAimedShot", "bLightArmor", "No", "No", "No"],
  SortGroup="Bowmens", GarrisonUnit="guHuntsman", FileName="Huntsman01", Used=False)
u("Merchant", "Merchant", "Купец", "Merchant", 2, 60, [30, 26, 5, 0, 0, 3, 3, 8], FIGHT_GROWTH,
  LevelUp="Fight", Weapon=["Sword", "Dagger"], Armor="Dress", Dagger=True, EquipmentType=1,
  equip=["Short sword", "Dagger", None, "Velvet gown"], Bonus=["bHealthy", "No", "bSwordDagger", "No", "bClothes", "No", "pCharming", "No"],
  BonusAdd=["tMerchant"], SortGroup="Civil", GarrisonUnit="guMerchant", FileName="Merchant01", Used=False)

# Named characters of "NPC_Units.Ini": names, sex, the unit type each is built on (by tag), texts.
NAMED = [
    ("Sir Aldric", "Сэр Олдрик", "Male", "OrderKnight", "Grand master of the white order.", "Великий магистр Белого ордена."),
    ("Mother Ysolde", "Матушка Изольда", "Female", "Priest", "Abbess of the valley's monastery.", "Настоятельница монастыря долины."),
    ("Red Gerd", "Рыжий Герд", "Male", "BanditChief", "The bandit who rules the northern road.", "Разбойник, хозяин северной дороги."),
    ("Morwenna", "Морвенна", "Female", "CovenWitch", "Head of the coven in the Black Fen.", "Глава ковена Чёрной топи."),
    ("Old Tobin", "Старый Тобин", "Male", "Merchant", "A trader who knows every road.", "Торговец, знающий все дороги."),
]


def strength(stats):
    hp, initiative, at, sh, mp, df, ds, wp = stats
    return round(hp * 0.5 + initiative * 0.3 + (at + sh + mp) * 2 + (df + ds) * 1.5 + wp)
