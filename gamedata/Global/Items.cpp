/*
 * Fills the item tables from the sections of an INI file, then gives the items their meshes,
 * textures and icon numbers. Load_Items runs the steps in order: reading stores the file names
 * that the model step turns into paths, and the icon list has to be built before the matching step
 * searches it. Items are numbered from 1 to ItemCount, and one number selects the same item in
 * ItemTable, ItemFiles and ItemNames. The model and icon steps need both the graphics flag and a
 * renderer, while matching runs on every load.
 */
#include "gamedata/Global/Items.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/Materials.h"
#include "gamedata/Global/RulesGraphics.h"
#include "platform/System/CodePage.h"

namespace {

constexpr std::string_view kRoutine = "Load_Items";
constexpr std::string_view kStatNames[UnitStatCount] = {
    "Hits", "Initiative", "AttackBlow", "AttackShot", "MagicPower", "Defense", "Protect", "Will"};
constexpr std::string_view kBonusKeys[4] = {"BnsLive", "BnsAttack", "BnsDefense", "BnsSpirit"};

// Writes one section into the same row of all three tables, so the caller must pass a number that
// is valid in each. A null materials index is allowed and gives the item the default material.
void ReadItemSection(TRulesTables& rules, const TRulesFile& file, int32_t sectionIndex,
                     const std::string& section, int32_t number, TMaterialSettingsIndex* materials) {
  const TRulesSection ini(*file.Base);
  TItems& item = rules.ItemTable[number];
  TItemFiles& files = rules.ItemFiles[number];
  TNamesLang& names = rules.ItemNames[number];
  Rules_LocalizeTexts(file, sectionIndex, names.Name, nullptr);
  names.Descript = ini.ReadWideString("Descript");
  // ItemNames keeps the wide texts and the item record gets narrow copies of them, so both wide
  // texts must be read first.
  item.Name.Set(Wide_ToNarrow(names.Name));
  item.Descript.Set(Wide_ToNarrow(names.Descript));
  item.MainType =
      static_cast<uint8_t>(Rules_ReadName(ini, "MainType", -1, ItemTypeNames, kRoutine, file, section));
  item.Alignment =
      static_cast<uint8_t>(Rules_ReadName(ini, "Alignment", -1, AlignmentNames, kRoutine, file, section));
  item.SubType = ini.ReadInteger("SubType", -1, 0);
  files.FileName = ini.ReadString("FileName");
  files.IconFileName = ini.ReadString("IconFileName");
  // Within Load_Items this value is temporary, because Items_MatchIcons later sets Image from
  // IconFileName.
  item.Image = ini.ReadInteger("Image", -1, 0);
  item.MeshSlot = -1;
  item.Cost = ini.ReadInteger("Cost", -1, 0);
  item.Strength = ini.ReadInteger("Strength", -1, 0);
  item.Unique = ini.ReadInteger("Unique", -1, 0);
  item.EquipmentType = ini.ReadInteger("EquipmentType", -1, 0);
  // A Unique value of 2 or more overrides the EquipmentType just read, so this test has to follow
  // both reads.
  if (item.Unique >= 2) item.EquipmentType = 4;
  item.dHit = ini.ReadInteger("dHit", -1, 0);
  item.dMana = ini.ReadInteger("dMana", -1, 0);
  item.dWound = ini.ReadInteger("dWound", -1, 0);
  std::string key;
  // Each stat name is joined to three prefixes: s = 0 reads MaxHits, AbsHits and PrcHits. The
  // order of kStatNames therefore decides which array index a key fills.
  for (int32_t s = 0; s < UnitStatCount; ++s) {
    key.assign("Max").append(kStatNames[s]);
    item.Max[s] = static_cast<int16_t>(ini.ReadInteger(key, -1, 0));
    key.assign("Abs").append(kStatNames[s]);
    item.Abs[s] = static_cast<int16_t>(ini.ReadInteger(key, -1, 0));
    key.assign("Prc").append(kStatNames[s]);
    item.Prc[s] = static_cast<int16_t>(ini.ReadInteger(key, -1, 0));
  }
  for (int32_t b = 0; b < 4; ++b) {
    Rules_CheckListLength(ini, kBonusKeys[b], 2, kRoutine, file, section);
    // The two values of a key are stored side by side: BnsAttack has b = 1, so its entries 1 and 2
    // go to Bonus[2] and Bonus[3].
    for (int32_t n = 0; n < 2; ++n)
      item.Bonus[b * 2 + n] =
          static_cast<uint8_t>(Rules_ReadBonus(ini, kBonusKeys[b], n + 1, kRoutine, file, section));
  }
  rules.ItemMaxCost = std::max(rules.ItemMaxCost, item.Cost);
  if (materials != nullptr)
    materials->Load(files.FileName, item.Material);
  else
    item.Material = MaterialSettings_Default();
}

}  // namespace

void Items_ReadFile(TRulesTables& rules, const TRulesFile& file, TIniFile* weaponSettings) {
  std::unique_ptr<TMaterialSettingsIndex> materials;
  // The index is built once and shared by all sections; without settings the pointer stays null
  // and is passed on as such.
  if (weaponSettings != nullptr) materials = std::make_unique<TMaterialSettingsIndex>(*weaponSettings);
  TIniFile& ini = *file.Base;
  const int32_t sections = ini.SectionCount();
  for (int32_t k = 0; k < sections; ++k) {
    const std::string section = ini.SectionName(k);
    // Tested before the count grows, so MaxItems is the last number given out. The error is
    // reported once and the remaining sections are skipped.
    if (rules.ItemCount >= MaxItems) {
      Rules_Error(kRoutine, file, section,
                  "TOO MANY ITEMS, " + std::to_string(sections) + " FOR " + std::to_string(MaxItems));
      break;
    }
    // Raised before the read because numbers start at 1: with a count of 0, section 0 becomes item
    // 1. The count is not reset here, so a caller wanting a fresh list clears it first, as
    // Load_Items does.
    ++rules.ItemCount;
    ini.SelectSectionIndex(k);
    ReadItemSection(rules, file, k, section, rules.ItemCount, materials.get());
  }
}

void Items_LoadModels(TRulesTables& rules, TGameData& data, TRulesGraphics& graphics) {
  graphics.Texture_SetDefaults(1, 0);
  const std::string& folder = data.Folders.WeaponsFolder;
  for (int32_t i = 1; i <= rules.ItemCount; ++i) {
    TItems& item = rules.ItemTable[i];
    // Cleared first because items kept from an earlier load would otherwise hold their old slots
    // when no model is loaded now.
    item.MeshSlot = -1;
    std::fill(std::begin(item.TextureSlots), std::end(item.TextureSlots), 0);
    const std::string base = ExtractBaseName(rules.ItemFiles[i].FileName);
    if (base.empty()) continue;
    item.MeshSlot = graphics.Mesh_Create("IID[" + std::to_string(i) + "] " + item.Name.Get(), 5);
    const std::string model = Mods_FindFile(data, folder + base + ".D3D");
    // A missing or empty model leaves the item with an empty mesh instead of stopping the game.
    if (!FileFound(model)) {
      Engine_AppendError(kRoutine, model, "MODEL FILE NOT FOUND");
      continue;
    }
    const TStringArray meshes = graphics.Mesh_FindNames(model);
    if (meshes.empty()) {
      Engine_AppendError(kRoutine, model, "EMPTY MODEL FILE");
      continue;
    }
    const TStringArray textures = graphics.Mesh_FindTextures(model, meshes[0]);
    graphics.Mesh_Load(item.MeshSlot, model, meshes[0], 2);
    if (textures.size() > static_cast<size_t>(ItemModelTextures))
      Engine_AppendError(kRoutine, model, "MORE THAN 6 TEXTURES");
    // k numbers both the item's slot and the mesh texture, so an unnamed texture leaves its slot
    // at 0 without moving the later ones.
    for (size_t k = 0; k < textures.size() && k < static_cast<size_t>(ItemModelTextures); ++k) {
      const std::string name = ExtractBaseName(textures[k]);
      if (name.empty()) continue;
      const std::string small = Mods_FindFile(data, folder + "Textures_Small\\" + name + ".DDS");
      item.TextureSlots[k] = graphics.Texture_Load(small);
      graphics.Mesh_SetTexture(item.MeshSlot, static_cast<int32_t>(k), small);
    }
  }
  graphics.Texture_SetDefaults(0, 0);
}

namespace {
const std::string kItemIconFolder = "Common\\Icons\\Items\\";
}

void Items_ListIcons(TRulesTables& rules, const TGameData& data) {
  rules.ItemIconFiles = Rules_ListInterfaceFiles(data, kItemIconFolder, "*.DDS");
  // Names are unique after the duplicate pass, so the order is the same as any stable sort's.
  std::sort(rules.ItemIconFiles.begin(), rules.ItemIconFiles.end());
  // This is the last position, not a count: 5 files give 4 and an empty list gives -1.
  rules.ItemIconLast = static_cast<int32_t>(rules.ItemIconFiles.size()) - 1;
  rules.ItemIconSprites.assign(rules.ItemIconFiles.size(), -1);
}

void Items_LoadIcons(TRulesTables& rules, TGameData& data, TRulesGraphics& graphics) {
  graphics.Texture_SetDefaults(3, 2);
  const std::string& relative = kItemIconFolder;
  Items_ListIcons(rules, data);
  for (size_t p = 0; p < rules.ItemIconFiles.size(); ++p) {
    const std::string path =
        Mods_FindFile(data, data.Folders.InterfaceFolder + relative + rules.ItemIconFiles[p]);
    int32_t size = 0;
    int64_t time = 0;
    // A file without information keeps its place with sprite -1, so the numbers of later icons do
    // not shift.
    if (GetFileInfo(path, size, time)) {
      rules.ItemIconsNewestTime = std::max(rules.ItemIconsNewestTime, time);
      rules.ItemIconSprites[p] = graphics.Sprite_Load(path);
    }
  }
  graphics.Texture_SetDefaults(0, 0);
  // Image 0 means no icon, so this name is cleared, but only after the loop has used it to build a
  // path.
  if (!rules.ItemIconFiles.empty()) rules.ItemIconFiles[0].clear();
}

void Items_MatchIcons(TRulesTables& rules) {
  std::unordered_map<std::string, int32_t> firstPosition;
  const int32_t last =
      std::min<int32_t>(rules.ItemIconLast, static_cast<int32_t>(rules.ItemIconFiles.size()) - 1);
  // Walking downwards writes the lowest position last, so it wins: with equal names at 3 and 7 the
  // map ends with 3. Position 0 is left out.
  for (int32_t p = last; p >= 1; --p)
    firstPosition[Rules_LowerBaseName(rules.ItemIconFiles[static_cast<size_t>(p)])] = p;
  for (int32_t i = 1; i <= rules.ItemCount; ++i) {
    TItems& item = rules.ItemTable[i];
    item.Image = 0;
    const std::string& icon = rules.ItemFiles[i].IconFileName;
    if (icon.empty()) continue;
    const auto found = firstPosition.find(Rules_LowerBaseName(icon));
    if (found != firstPosition.end()) item.Image = found->second;
  }
}

void Load_Items(TRulesTables& rules, TGameData& data, bool graphics) {
  TIniFile ini;
  TRulesFile file;
  if (Rules_OpenFile(data, "Items.Ini", ini, file)) {
    rules.ItemTable.Clear();
    rules.ItemFiles.Clear();
    rules.ItemNames.Clear();
    rules.ItemCount = 0;
    rules.ItemMaxCost = 0;
    TIniFile settings;
    settings.Load(data.Folders.WeaponsFolder + "Settings\\Weapons.aes");
    Items_ReadFile(rules, file, &settings);
    Config_FreeIni(data, ini);
  }
  // Set even when the file did not open, in which case it records the count of the items kept.
  rules.ItemCountLoaded = rules.ItemCount;
  TRulesGraphics* renderer = RulesGraphics_Get();
  if (graphics && renderer != nullptr) {
    Items_LoadModels(rules, data, *renderer);
    Items_LoadIcons(rules, data, *renderer);
  }
  Items_MatchIcons(rules);
}

void Load_Items(bool graphics) { Load_Items(GameRules(), GameData(), graphics); }
