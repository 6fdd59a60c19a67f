/*
 * Parses the current section of an ini file into a hashed key table, and gives the rules loaders
 * helpers for opening files, reading texts and bonuses, reporting errors and listing interface
 * files. The TRulesSection constructor gathers the lines in text_, points keys_ into it and enters
 * the names in slots_. Reads then go through Find, and those of single items also through ItemsOf,
 * which splits a value when first asked. The views handed out point into text_, so they must not
 * outlive the section.
 */
#include "gamedata/Global/RulesLoading.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/Tv6_System/NameHash.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/TextConvert.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/RulesGraphics.h"
#include "platform/System/CodePage.h"

namespace {

// Not owned: nothing here deletes it, so the installer keeps it alive while loaders may use it.
TRulesGraphics* installedGraphics = nullptr;

// Space, tab and the other control bytes count as blank. The cast keeps bytes from 128 up, as in
// UTF-8 text, from comparing as negative.
bool IsBlankByte(char c) { return static_cast<unsigned char>(c) < 33; }

inline bool SameBytes(const char* a, const char* b, size_t n) { return Name_SameBytes(a, b, n); }

size_t HashName(std::string_view name) { return static_cast<size_t>(Name_Hash(name)); }

std::string_view TrimBlanks(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlankByte(text[begin])) ++begin;
  while (end > begin && IsBlankByte(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

void RulesGraphics_Set(TRulesGraphics* graphics) { installedGraphics = graphics; }
TRulesGraphics* RulesGraphics_Get() { return installedGraphics; }

TRulesSection::TRulesSection(TIniFile& ini) {
  // The lines go into one text, so a section costs a few allocations however many keys it has.
  const int32_t count = std::max(ini.KeyCount(), 0);
  // Only end offsets are noted while text_ grows, because an append can move its buffer and would
  // leave earlier views dangling.
  std::vector<uint32_t> ends;
  ends.reserve(static_cast<size_t>(count));
  text_.reserve(static_cast<size_t>(count) * 24);  // about a rules line: fewer regrowths
  for (int32_t k = 0; k < count; ++k) {
    text_ += ini.NextLine();
    ends.push_back(static_cast<uint32_t>(text_.size()));
  }
  const std::string_view all = text_;
  keys_.reserve(ends.size());
  items_.reserve(ends.size());
  uint32_t begin = 0;
  for (const uint32_t end : ends) {
    const std::string_view text = all.substr(begin, end - begin);
    begin = end;
    // The first '=' splits, so "A=B=C" is key A with value "B=C". Lines without one, or with a
    // blank name, are dropped.
    const size_t separator = text.find('=');
    if (separator == std::string_view::npos) continue;
    const std::string_view name = TrimBlanks(text.substr(0, separator));
    if (name.empty()) continue;
    keys_.push_back({name, TrimBlanks(text.substr(separator + 1)), 0, -1});
  }
  // A power of two lets a mask wrap the slot number, and at least two slots per key keep free ones
  // to end a probe: 8 keys get 16 slots, 9 get 32.
  size_t size = 16;
  while (size < keys_.size() * 2) size *= 2;
  slots_.assign(size, -1);
  for (size_t k = 0; k < keys_.size(); ++k) {
    size_t slot = HashName(keys_[k].Name) & (size - 1);
    // Steps past slots taken by other names until it meets a free one or the same name.
    while (slots_[slot] >= 0 && keys_[static_cast<size_t>(slots_[slot])].Name != keys_[k].Name)
      slot = (slot + 1) & (size - 1);
    if (slots_[slot] < 0) slots_[slot] = static_cast<int32_t>(k);  // the first line of a name wins
  }
}

const TRulesSection::TKey* TRulesSection::Find(std::string_view name) const {
  const size_t mask = slots_.size() - 1;
  // A free slot ends the search, as the constructor would have put the name there at the latest.
  for (size_t slot = HashName(name) & mask; slots_[slot] >= 0; slot = (slot + 1) & mask) {
    const TKey& key = keys_[static_cast<size_t>(slots_[slot])];
    if (key.Name.size() == name.size() && SameBytes(key.Name.data(), name.data(), name.size())) return &key;
  }
  return nullptr;
}

// The span is valid only until another key's value is split, since items_ may then move. The split
// is stored from this const method, so threads must not share a section without a lock.
std::span<const std::string_view> TRulesSection::ItemsOf(const TKey& key) const {
  // A negative count marks a value not split yet; an empty value gets 0 and is not split again.
  if (key.ItemCount < 0) {
    // Commas inside quotes or brackets do not split; an unclosed run lasts to the end.
    key.FirstItem = static_cast<uint32_t>(items_.size());
    const std::string_view value = key.Value;
    size_t start = 0;
    // The one character that ends the current run, or 0 outside a run. Runs do not nest:
    // "(a,(b),c)" leaves the run at the first ')' and splits into "(a,(b)" and "c)".
    char closing = 0;
    for (size_t i = 0; i < value.size(); ++i) {
      const char c = value[i];
      if (closing) {
        if (c == closing) closing = 0;
        continue;
      }
      if (c == '"')
        closing = '"';
      else if (c == '(')
        closing = ')';
      else if (c == '[')
        closing = ']';
      else if (c == '{')
        closing = '}';
      else if (c == ',') {
        items_.push_back(TrimBlanks(value.substr(start, i - start)));
        start = i + 1;
      }
    }
    // A trailing comma adds no item, while an empty place between commas does: "a,,b," gives "a",
    // "" and "b".
    if (start < value.size()) items_.push_back(TrimBlanks(value.substr(start)));
    key.ItemCount = static_cast<int32_t>(items_.size() - key.FirstItem);
  }
  return std::span<const std::string_view>(items_.data() + key.FirstItem, static_cast<size_t>(key.ItemCount));
}

std::string_view TRulesSection::ReadView(std::string_view name, int32_t index) const {
  const TKey* key = Find(name);
  if (key == nullptr) return {};
  // Index -1 asks for the whole value and items count from 1; an index outside the list reads as
  // empty, just like a missing key.
  if (index == -1) return key->Value;
  const std::span<const std::string_view> items = ItemsOf(*key);
  if (index >= 1 && static_cast<size_t>(index) <= items.size()) return items[static_cast<size_t>(index) - 1];
  return {};
}

std::u16string TRulesSection::ReadWideString(std::string_view name, int32_t index) const {
  return Utf8_ToWide(ReadView(name, index));
}

int32_t TRulesSection::ValueCount(std::string_view name) const {
  const TKey* key = Find(name);
  return key == nullptr ? 0 : static_cast<int32_t>(ItemsOf(*key).size());
}

int32_t TRulesSection::ReadInteger(std::string_view name, int32_t index, int32_t defaultValue) const {
  const std::string_view value = ReadView(name, index);
  // A missing key, a missing item and an empty value all give the default, here and in the float
  // and bool reads.
  return value.empty() ? defaultValue : ParseInt64(value);
}

float TRulesSection::ReadFloat(std::string_view name, int32_t index, float defaultValue) const {
  const std::string_view value = ReadView(name, index);
  return value.empty() ? defaultValue : ParseFloat(value);
}

bool TRulesSection::ReadBool(std::string_view name, int32_t index, bool defaultValue) const {
  const std::string_view value = ReadView(name, index);
  return value.empty() ? defaultValue : ParseBool(value);
}

// On failure file is left as it was. On success it holds plain pointers to ini and data, so both
// must outlive it.
bool Rules_OpenFile(TGameData& data, std::string_view name, TIniFile& ini, TRulesFile& file) {
  if (!Config_LoadIni(data, ini, name)) return false;
  file.FileName = std::string(name);
  file.Base = &ini;
  file.Data = &data;
  return true;
}

void Rules_LocalizeTexts(const TRulesFile& file, int32_t section, std::u16string& name,
                         std::u16string* descript) {
  if (file.Data != nullptr) {
    Config_LocalizedTexts(*file.Data, *file.Base, section, name, descript);
    return;
  }
  // Without game data the texts come straight from the ini file, whose current section changes to
  // the one asked for.
  file.Base->SelectSectionIndex(section);
  name = file.Base->ReadWideString("Name");
  if (descript != nullptr) *descript = file.Base->ReadWideString("Descript");
}

void Rules_Error(std::string_view routine, const TRulesFile& file, std::string_view section,
                 std::string_view reason) {
  std::string argument = file.FileName;
  if (!section.empty()) argument += " [" + std::string(section) + "]";
  Engine_AppendError(routine, argument, reason);
}

int32_t Rules_ReadBonus(const TRulesSection& ini, std::string_view key, int32_t item,
                        std::string_view routine, const TRulesFile& file, std::string_view section) {
  const std::string_view text = ini.ReadView(key, item);
  if (text.empty() || text == "No" || text == "NoBonus") return 0;
  const int32_t bonus = static_cast<int32_t>(BonusType_FromName(text));
  // An unknown name is reported but still returns 0, so the caller carries on as with no bonus.
  if (bonus == 0)
    Rules_Error(routine, file, section, "UNKNOWN BONUS " + std::string(text) + " OF KEY " + std::string(key));
  return bonus;
}

// Only reports the excess; the caller must still stop at its own capacity.
void Rules_CheckListLength(const TRulesSection& ini, std::string_view key, int32_t capacity,
                           std::string_view routine, const TRulesFile& file, std::string_view section) {
  const int32_t count = ini.ValueCount(key);
  if (count > capacity)
    Rules_Error(routine, file, section,
                "TOO MANY LIST ITEMS IN " + std::string(key) + ", " + std::to_string(count) + " FOR " +
                    std::to_string(capacity));
}

std::string Rules_LowerBaseName(std::string_view path) { return LowerStr(ExtractBaseName(path)); }

TStringArray Rules_ListInterfaceFiles(const TGameData& data, const std::string& relativeFolder,
                                      const std::string& mask) {
  TStringArray names;
  FindFilesList(data.Folders.InterfaceFolder + relativeFolder + mask, names, false);
  for (const std::string& mod : data.ModList)
    FindFilesList(data.ProgramFolder + "Mods\\" + (mod.empty() ? std::string() : mod + "\\") + "Interface\\" +
                      relativeFolder + mask,
                  names, true);
  // Of files sharing a lower-cased base name only the last found is kept, in its own place: a.png,
  // b.png, A.png leaves b.png, A.png.
  std::vector<std::string> keys(names.size());
  std::unordered_map<std::string, size_t> lastOf;
  for (size_t i = 0; i < names.size(); ++i) {
    keys[i] = Rules_LowerBaseName(names[i]);
    lastOf[keys[i]] = i;
  }
  TStringArray kept;
  for (size_t i = 0; i < names.size(); ++i)
    if (lastOf[keys[i]] == i) kept.push_back(names[i]);
  return kept;
}
