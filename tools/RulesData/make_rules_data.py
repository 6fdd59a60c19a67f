#!/usr/bin/env python3
"""Writes the project's own rules data into data/Config: Units.Ini, NPC_Units.Ini, Items.Ini,
Spells.Ini, Bonuses.Ini and Achievements.Ini with their English and Russian variants, and the
personal names files. Run from anywhere; the tables live beside this script.

Base files carry the English texts; the variants Config\\Eng\\*.Eng and Config\\Rus\\*.Rus carry
the names (and descriptions where the file localizes them). Everything is UTF-8, as the engine's
wide reads expect.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bonuses  # noqa: E402
import items as items_table  # noqa: E402
import names  # noqa: E402
import spells as spells_table  # noqa: E402
import units as units_table  # noqa: E402
from rules_common import stat_list, write_ini, yes  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
# TV_RULES_OUT writes elsewhere, so a check can compare a fresh run with the committed files.
CONFIG = os.environ.get("TV_RULES_OUT") or os.path.join(ROOT, "data", "Config")
STATS = ["Hits", "Initiative", "AttackBlow", "AttackShot", "MagicPower", "Defense", "Protect", "Will"]
ARMOR_LEVEL = {"None": 0, "Dress": 1, "Robe": 2, "LightArmor": 3, "MediumArmor": 4, "HeavyArmor": 5}
SHIELD_LEVEL = {"None": 0, "Shield": 1, "BigShield": 2, "Pavise": 3}


def bonus_type_names():
    """The bonus names in enumeration order, read from the header the loaders use."""
    header = open(os.path.join(ROOT, "gamedata", "Global", "RulesNames.h"), encoding="utf-8").read()
    body = header[header.index("BonusTypeNames = {"):]
    body = body[:body.index("};")]
    found = re.findall(r'"([^"]*)"', body)
    assert len(found) == 204, len(found)
    return found


def variants(base_name, rows, keys):
    """Writes the Eng and Rus variants of a rules file: rows of (section, {lang: {key: text}})."""
    stem = os.path.splitext(base_name)[0]
    for code in ("Eng", "Rus"):
        sections = [(section, [(key, texts[code][key]) for key in keys]) for section, texts in rows]
        write_ini(os.path.join(CONFIG, code, "%s.%s" % (stem, code)), sections)


def check_unit(unit, item_by_name):
    """The default equipment must be something the unit may wear."""
    armor = ARMOR_LEVEL[unit.get("Armor", "None")]
    shield = SHIELD_LEVEL[unit.get("Shield", "None")]
    right, left, helm, body = unit["equip"]
    if helm:
        assert 2 <= armor and item_by_name[helm]["SubType"] + 1 <= armor, (unit["tag"], helm)
    if body:
        item = item_by_name[body]
        if item["MainType"] == "Clothes":
            assert item["SubType"] == armor, (unit["tag"], body)
        else:
            assert item["MainType"] == "Armor" and item["SubType"] + 2 <= armor, (unit["tag"], body)
    if left and item_by_name[left]["MainType"] == "Shield":
        sub = item_by_name[left]["SubType"]
        assert (shield == 1 and sub == 1) or (shield == 2 and sub <= 2) or (shield == 3 and sub == 3), (unit["tag"], left)
    if right:
        kind = item_by_name[right]["MainType"]
        assert kind in unit["Weapon"] or kind == "Canon", (unit["tag"], right)


def make_items():
    items = items_table.build_items()
    sections, rows = [], []
    for n, item in enumerate(items, 1):
        item.setdefault("SubType", 0)
        keys = [("Name", item["eng"]), ("Descript", item["Descript"]), ("MainType", item["MainType"]),
                ("Alignment", item.get("Alignment", "Neutral")), ("SubType", item["SubType"]),
                ("FileName", item.get("FileName", "")),
                ("IconFileName", item.get("IconFileName", "%s.dds" % item.get("FileName") if item.get("FileName") else "")),
                ("Image", n), ("Cost", item["Cost"]), ("Strength", item.get("Strength", 0)),
                ("Unique", item["Unique"]), ("EquipmentType", item["EquipmentType"])]
        for key in ("dHit", "dMana", "dWound"):
            if item.get(key):
                keys.append((key, item[key]))
        for prefix in ("Max", "Abs", "Prc"):
            for stat, value in sorted(item.get(prefix, {}).items()):
                keys.append((prefix + stat, value))
        for key in ("BnsLive", "BnsAttack", "BnsDefense", "BnsSpirit"):
            if item.get(key):
                keys.append((key, ",".join(item[key])))
        sections.append((str(n), keys))
        rows.append((str(n), {"Eng": {"Name": item["eng"]}, "Rus": {"Name": item["rus"]}}))
    write_ini(os.path.join(CONFIG, "Items.Ini"), sections)
    variants("Items.Ini", rows, ["Name"])
    return items


def make_units(items):
    item_by_name = {item["eng"]: item for item in items}
    number = {item["eng"]: n for n, item in enumerate(items, 1)}
    sections, rows = [], []
    for unit in units_table.UNITS:
        check_unit(unit, item_by_name)
        stats, growth = unit["stats"], unit["growth"]
        right, left, helm, body = unit["equip"]
        keys = [("Name", unit["eng"]), ("TagName", unit["tag"]), ("VoiceTag", unit.get("VoiceTag", "Male")),
                ("FallSound", unit.get("FallSound", "body_fall")), ("FallSoundDelay", unit.get("FallSoundDelay", 400)),
                ("Level", unit["Level"]), ("Used", yes(unit.get("Used", unit["Kind"] != "Hero"))),
                ("FileName", unit.get("FileName", unit["tag"])), ("UseQuiver", yes(unit.get("UseQuiver", False))),
                ("Nature", unit.get("Nature", "People")), ("Kind", unit["Kind"]), ("Sex", unit.get("Sex", "Male")),
                ("ImportantNPC", yes(unit.get("ImportantNPC", unit["Kind"] == "Hero"))),
                ("SortGroup", unit["SortGroup"]), ("LevelUp", unit["LevelUp"]),
                ("LevelUpName", unit.get("LevelUpName", unit["Kind"])),
                ("GarrisonUnit", unit.get("GarrisonUnit", "guNone")),
                ("EquipmentType", unit.get("EquipmentType", 4 if unit["Kind"] == "Hero" else 0)),
                ("Armor", unit.get("Armor", "None")), ("Weapon", ",".join(unit["Weapon"])),
                ("Dagger", yes(unit.get("Dagger", False))), ("Shield", unit.get("Shield", "None")),
                ("Horse", yes(unit.get("Horse", False))), ("Alignment", unit.get("Alignment", "Neutral")),
                ("Cost", unit["Cost"]), ("Strength", units_table.strength(stats)),
                ("StrengthMultipler", 100 + 10 * (unit["Kind"] in ("Hero", "Leader"))),
                ("StartExpirience", 60 + 40 * unit["Level"]), ("LevelMultipler", 125 + 5 * unit["Level"]),
                ("Surrender", 0 if unit.get("Nature") in ("Undead", "Other") else 20 + 5 * unit["Level"]),
                ("ReplaceHead", unit.get("ReplaceHead", 0)), ("UseAllWeapon", "No"),
                ("EquipRightHand", number[right] if right else 0), ("EquipLeftHand", number[left] if left else 0),
                ("UseAllDefence", "No"), ("EquipHelmet", number[helm] if helm else 0),
                ("EquipArmor", number[body] if body else 0)]
        for n, tag in enumerate(unit.get("Next", []), 1):
            keys.append(("NextUnit%d" % n, tag))
        for s, key in enumerate(STATS):
            keys.append((key, stat_list(stats[s], growth[s])))
        keys.append(("Bonus", ",".join(unit["Bonus"])))
        keys.append(("BonusAdd", ",".join(unit.get("BonusAdd", []) + ["No"] * (8 - len(unit.get("BonusAdd", []))))))
        sections.append((unit["tag"], keys))
        rows.append((unit["tag"], {"Eng": {"Name": unit["eng"]}, "Rus": {"Name": unit["rus"]}}))
    write_ini(os.path.join(CONFIG, "Units.Ini"), sections)
    variants("Units.Ini", rows, ["Name"])

    index = {unit["tag"]: n for n, unit in enumerate(units_table.UNITS, 1)}
    named_sections, named_rows = [], []
    for eng, rus, sex, base, text_eng, text_rus in units_table.NAMED:
        unit = next(x for x in units_table.UNITS if x["tag"] == base)
        section = eng.replace(" ", "")
        keys = [("Name", eng), ("Index", index[base]), ("TagName", section), ("FileName", unit.get("FileName", base)),
                ("Level", unit["Level"] + 1), ("Kind", unit["Kind"]), ("Nature", unit.get("Nature", "People")),
                ("Sex", sex),
                ("LevelUp", unit["LevelUp"]), ("SortGroup", "NamedNPC"), ("ImportantNPC", "Yes"),
                ("Cost", unit["Cost"] * 2), ("Weapon", ",".join(unit["Weapon"])), ("Armor", unit.get("Armor", "None")),
                ("Shield", unit.get("Shield", "None")), ("Horse", yes(unit.get("Horse", False))),
                ("Alignment", unit.get("Alignment", "Neutral"))]
        for s, key in enumerate(STATS):
            keys.append((key, stat_list(round(unit["stats"][s] * 1.2), unit["growth"][s])))
        keys.append(("Bonus", ",".join(unit["Bonus"])))
        named_sections.append((section, keys))
        named_rows.append((section, {"Eng": {"Name": eng}, "Rus": {"Name": rus}}))
    write_ini(os.path.join(CONFIG, "NPC_Units.Ini"), named_sections)
    variants("NPC_Units.Ini", named_rows, ["Name"])


def make_bonuses():
    order = bonus_type_names()
    sections, rows = [], []
    places = {}
    for code in order[1:]:
        group, value, active, eng, rus, text_eng, text_rus = bonuses.B[code]
        places[group] = places.get(group, 0) + 1
        previous = 0
        match = re.match(r"^(bHand|bStaff|bWand|bBook)(\d)$", code)
        if match:
            previous = places[group] - 1  # each circle needs the one before it
        section = str(len(sections) + 1)
        sections.append((section, [("Name", eng), ("Descript", text_eng), ("Group", group), ("Mode", code),
                                   ("FileName", code), ("Image", len(sections) + 1),
                                   ("Value", value), ("Previous", previous), ("Active", yes(active))]))
        rows.append((section, {"Eng": {"Name": eng, "Descript": text_eng}, "Rus": {"Name": rus, "Descript": text_rus}}))
    write_ini(os.path.join(CONFIG, "Bonuses.Ini"), sections)
    variants("Bonuses.Ini", rows, ["Name", "Descript"])


def make_spells():
    spells, presets = spells_table.build_spells()
    sections, rows = [], []
    for n, spell in enumerate(spells, 1):
        keys = [("Name", spell["eng"]), ("Descript", spell["eng_text"]), ("Image", spell["Image"]),
                ("Tested", "Yes"), ("BonusOk", "Yes"), ("File", spell["File"]), ("VideoEffect", spell["VideoEffect"]),
                ("Mode", spell["Mode"]), ("Global", spell["Global"]), ("Previous", spell["Previous"]),
                ("CostGold", spell["CostGold"]), ("Level", spell["Level"]), ("CostMana", spell["CostMana"]),
                ("Time", spell["Time"]), ("MassEffect", yes(spell["MassEffect"])),
                ("CurseSpell", yes(spell["CurseSpell"])), ("BlessSpell", yes(spell["BlessSpell"]))]
        for e, effect in enumerate(spell["effects"], 1):
            keys.append(("Effect%d" % e, effect))
        keys += [("ResultMultiply", spell["ResultMultiply"]), ("CostManaDecrease", spell["CostManaDecrease"]),
                 ("Condition", ",".join(spell["conditions"])),
                 ("SpellPower", ",".join(map(str, spell["SpellPower"]))),
                 ("SpellStrength", ",".join(map(str, spell["SpellStrength"])))]
        sections.append((str(n), keys))
        rows.append((str(n), {"Eng": {"Name": spell["eng"], "Descript": spell["eng_text"]},
                              "Rus": {"Name": spell["rus"], "Descript": spell["rus_text"]}}))
    for school in spells_table.SCHOOL_ORDER:
        keys = [("Preset%d" % p, ",".join([eng] + [str(s) for s in picks]))
                for p, (eng, rus, picks) in enumerate(presets[school], 1)]
        sections.append((school, keys))
    write_ini(os.path.join(CONFIG, "Spells.Ini"), sections)
    variants("Spells.Ini", rows, ["Name", "Descript"])


def make_achievements():
    sections = []
    for uid, picture, eng, rus, text_eng, text_rus in names.ACHIEVEMENTS:
        sections.append((uid, [("UID", uid), ("FileName", "%s.dds,%s_grey.dds" % (picture, picture)),
                               ("NameEng", eng), ("TextEng", text_eng), ("NameRus", rus), ("TextRus", text_rus)]))
    write_ini(os.path.join(CONFIG, "Achievements.Ini"), sections)


def make_names():
    for code, lists, features in (("Eng", names.NAMES_ENG, names.FEATURES_ENG), ("Rus", names.NAMES_RUS, names.FEATURES_RUS)):
        sections = [(group, [("Man", ",".join(men)), ("Woman", ",".join(women))]) for group, (men, women) in lists.items()]
        sections.append(("Features", [(feature, ",".join(pairs)) for feature, pairs in features]))
        write_ini(os.path.join(CONFIG, code, "Thornvale_Names.%s" % code), sections)


def main():
    items = make_items()
    make_units(items)
    make_bonuses()
    make_spells()
    make_achievements()
    make_names()


if __name__ == "__main__":
    main()
