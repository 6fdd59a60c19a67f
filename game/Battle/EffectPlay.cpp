/*
 * Loads the effect definitions, links spells to them and turns a cast into timed tasks.
 * Effects_LoadDefinitions fills EffectDefs and then has Effects_LinkSpells build SpellEffects,
 * which holds indexes into EffectDefs. Effect_Play follows that index and queues sound, attach,
 * show, animation and clean-up on BattleEffects; it moves nothing itself. Whenever EffectDefs is
 * reordered or replaced, the spells must be linked again.
 */
#include "game/Battle/EffectPlay.h"

#include <algorithm>

#include "battle/HitsSupport.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "game/Battle/BattleState.h"
#include "game/Battle/EffectsManager.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Shell/SoundTables.h"
#include "platform/System/FileSystem.h"

std::vector<TEffectDef> EffectDefs;
// Indexed by spell number, with entry 0 unused; -1 marks a spell without an effect.
std::vector<int32_t> SpellEffects;
TEffectMeshMaker EffectMeshMaker;

// Names are compared exactly and definition names are lower-case, so VideoEffect has to be
// lower-case to match.
void Effects_LinkSpells(const TRulesTables& rules) {
  const int32_t count = std::clamp(rules.SpellCount, 0, MaxSpells);
  SpellEffects.assign(size_t(count) + 1, -1);
  for (int32_t spell = 1; spell <= count; ++spell) {
    const std::string& name = rules.SpellTable[spell].VideoEffect;
    if (name.empty()) continue;
    // The last definition of a repeated name wins.
    for (size_t i = 0; i < EffectDefs.size(); ++i)
      if (EffectDefs[i].Name == name) SpellEffects[size_t(spell)] = int32_t(i);
  }
}

void Effects_LoadDefinitions(const std::string& dataFolder, const TRulesTables& rules,
                             const TEffectPartLoader& loadPart) {
  const std::string folder = dataFolder + "Effects\\";
  TStringArray files;
  FindFilesList(folder + "*.aes", files, false);
  // One definition per file found, sized once, so the references taken in the loop stay valid. A
  // file that fails keeps its place with a name but no parts.
  EffectDefs.assign(files.size(), TEffectDef{});
  for (size_t i = 0; i < files.size(); ++i) {
    TEffectDef& def = EffectDefs[i];
    // Set before reading because EffectFile_Read does not fill in the name.
    def.Name = EffectFile_NameOf(files[i]);
    std::vector<uint8_t> bytes;
    std::string error;
    if (!Platform_ReadFile(folder + files[i], bytes)) {
      Engine_AppendErrorLine(folder + files[i] + ": the effect file cannot be read");
      continue;
    }
    if (!EffectFile_Read(bytes.data(), bytes.size(), folder + files[i], def, error)) {
      Engine_AppendErrorLine(error);
      continue;
    }
    if (loadPart)
      for (size_t p = 0; p < def.Parts.size(); ++p) loadPart(folder, def.Name, int32_t(p), def.Parts[p]);
  }
  // Comes last, since it needs the finished names and positions.
  Effects_LinkSpells(rules);
}

// Queues the whole effect at once, relative to the start time t. With t 1000, ShowFrom 200 and
// HideTo 900, a part is attached at 1000, shown at 1200, and hidden, detached and released at
// 1900.
void Effect_Play(int32_t t, int32_t entry, int32_t spell) {
  const TBattleScreenModel& model = BattleModel();
  if (spell <= 0 || !model.UnitRules) return;
  const TSpell* s = Spell_Of(model.UnitRules->Rules, spell);
  // SpellEffects is empty until the definitions are loaded, so the spell number is checked against
  // its size.
  const int32_t index = size_t(spell) < SpellEffects.size() ? SpellEffects[size_t(spell)] : -1;
  if (!s || index < 0 || size_t(index) >= EffectDefs.size()) return;
  const TEffectDef& def = EffectDefs[size_t(index)];
  // Independent of the parts: a definition without any can still sound. The table's own delay is
  // added to t.
  if (MusicEnabled && def.Sound >= 0 && size_t(def.Sound) < SfxTable.size())
    BattleEffects.AddEntryTask(etSound, t + SfxTable[size_t(def.Sound)].Delay, std::string(), def.Sound);
  const std::string spellName(s->Name.begin(), s->Name.end());
  for (size_t i = 0; i < def.Parts.size(); ++i) {
    const TEffectPart& part = def.Parts[i];
    // The escaped bytes are the numero sign in UTF-8; parts are numbered from 1 in the name.
    const std::string name = "SFX_MESH[" + spellName + "][\xE2\x84\x96" + std::to_string(i + 1) + "]";
    // A part whose mesh was never made claims no other part's idle mesh.
    int32_t mesh = part.MeshSlot >= 0 ? BattleEffects.ClaimMesh(part.MeshSlot) : -1;
    if (mesh < 0) {
      // Reached when the part has no mesh slot or the claim returned a negative number. Without a
      // mesh maker the entry is still added, with -1 as its scene mesh.
      const int32_t sceneMesh = EffectMeshMaker ? EffectMeshMaker(def, part, name) : -1;
      mesh = BattleEffects.AddEntry(ekMesh, name, sceneMesh);
    }
    if (BattleCalls.Scene_MarkChanged) BattleCalls.Scene_MarkChanged();
    BattleEffects.AddTask(etAttach, t, entry, mesh, std::string(), 0, 0);
    BattleEffects.AddShowTask(etShow, t + part.Transparency.ShowFrom, 1, mesh);
    // The delayed start is passed twice, as the time of the task and as its argument.
    if (!part.Animation.empty())
      BattleEffects.AddTask(etAnimateMesh, t + part.AnimationDelay, mesh, t + part.AnimationDelay, "anim", 0,
                            0);
    // Uses HideTo and not HideFrom, so the part stays shown until its fade-out has ended.
    BattleEffects.AddShowTask(etShow, t + part.Transparency.HideTo, 0, mesh);
    BattleEffects.AddTask(etDetachAll, t + part.Transparency.HideTo, mesh, 0, std::string(), 0, 0);
    BattleEffects.AddEntryTask(etRelease, t + part.Transparency.HideTo, std::string(), mesh);
  }
}
