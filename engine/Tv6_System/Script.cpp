/*
 * Splits a text into lines, indexes its bracketed sections as line ranges and answers key lookups
 * inside the selected section. Both ways of loading end in Index, which selects the first section;
 * the Select methods move that choice, and every later read depends on it. The typed readers go
 * through ReadString, which gets the raw text from FindValue and cuts out one comma-separated
 * item.
 */
#include "engine/Tv6_System/Script.h"

#include "engine/Tv6_System/TextConvert.h"
#include "engine/Tv6_System/ZipFile.h"

namespace {

// Cuts spaces and control bytes from both ends. The result is a view into the caller's text, so it
// must not outlive it.
std::string_view TrimView(std::string_view s) {
  size_t begin = 0, end = s.size();
  while (begin < end && static_cast<unsigned char>(s[begin]) < 33) ++begin;
  while (end > begin && static_cast<unsigned char>(s[end - 1]) < 33) --end;
  return s.substr(begin, end - begin);
}

// One line from pos: bytes above 13 are kept, up to an LF, a CR or the end. The LF of a CR LF
// pair is skipped too; a CR alone ends the line without eating the next line's first byte.
std::string NextLine(std::string_view bytes, size_t& pos) {
  std::string line;
  while (pos < bytes.size()) {
    unsigned char c = static_cast<unsigned char>(bytes[pos++]);
    if (c == 10) break;
    if (c == 13) {
      if (pos < bytes.size() && bytes[pos] == 10) ++pos;
      break;
    }
    // Other bytes up to 13 vanish, tabs included, so a tab between two words joins them.
    if (c > 13) line.push_back(static_cast<char>(c));
  }
  return line;
}

// Drops empty lines, lines whose first '=' is their last byte, and lines starting with "//". An
// indented "//" stays, and so does "a=b=".
bool DroppedByFilter(const std::string& line) {
  if (line.empty()) return true;
  size_t separator = line.find('=');
  if (separator != std::string::npos && separator + 1 == line.size()) return true;
  return line.compare(0, 2, "//") == 0;
}

}  // namespace

TScript::TScript(std::string_view path, bool filter) {
  size_t slash = path.find_last_of('\\');
  folder_ = slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
  fileName_ = std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
  // The file may be packed; a missing one opens empty.
  TZipFile reader;
  reader.Init();
  reader.Open(path, 0);
  // Index copies the lines it keeps, so the reader's data is needed only until the Close below.
  Index(std::string_view(reinterpret_cast<const char*>(reader.Data()), static_cast<size_t>(reader.DataSize)),
        filter);
  reader.Close(0);
  reader.Done();
}

TScript TScript::FromBuffer(std::string_view bytes, bool filter) {
  TScript script;
  script.Index(bytes, filter);
  return script;
}

void TScript::Index(std::string_view bytes, bool filter) {
  lines_.clear();
  sections_.clear();
  lines_.reserve(1024);
  size_t pos = 0;
  while (pos < bytes.size()) {
    std::string line = NextLine(bytes, pos);
    if (filter && DroppedByFilter(line)) continue;
    lines_.push_back(std::move(line));
  }
  for (size_t i = 0; i < lines_.size(); ++i) {
    const std::string& line = lines_[i];
    // A header needs its '[' in the very first byte and a ']' later on; other lines are plain
    // content.
    if (line.empty() || line[0] != '[') continue;
    size_t close = line.find(']', 1);
    if (close == std::string::npos) continue;
    // A section ends just before the next header, and lines ahead of the first header belong to
    // none. The lines [A], x=1, [B] give A the range 1..1 and B the range 3..2, which counts as
    // empty.
    if (!sections_.empty()) sections_.back().last = static_cast<int32_t>(i) - 1;
    TScriptSection& section = sections_.emplace_back();
    section.name = line.substr(1, close - 1);
    section.first = static_cast<int32_t>(i) + 1;
  }
  if (!sections_.empty()) sections_.back().last = static_cast<int32_t>(lines_.size()) - 1;
  currentSection_ = 0;
}

int32_t TScript::LastSectionIndex() const { return static_cast<int32_t>(sections_.size()) - 1; }

std::string TScript::SectionName(int32_t index) const {
  if (index < 0 || index > LastSectionIndex()) return std::string();
  return sections_[index].name;
}

// The match is exact, case included, and the first of several equal names wins. On failure the
// earlier selection stays.
bool TScript::SelectSection(std::string_view name) {
  for (size_t i = 0; i < sections_.size(); ++i) {
    if (sections_[i].name == name) {
      currentSection_ = static_cast<int32_t>(i);
      return true;
    }
  }
  return false;
}

bool TScript::SelectIndex(int32_t index) {
  if (index < 0 || index > LastSectionIndex()) return false;
  currentSection_ = index;
  return true;
}

// Null when the text has no sections, as the selected index 0 is then out of range. The readers
// turn that into empty results.
const TScriptSection* TScript::Current() const {
  return currentSection_ >= 0 && currentSection_ <= LastSectionIndex() ? &sections_[currentSection_]
                                                                       : nullptr;
}

int32_t TScript::LineCount() const {
  const TScriptSection* section = Current();
  return section ? section->last - section->first + 1 : 0;
}

std::string TScript::Line(int32_t n) const {
  const TScriptSection* section = Current();
  if (!section || n < 0 || n > section->last - section->first) return std::string();
  return lines_[section->first + n];
}

// The scan runs to the end of the section on purpose: of duplicate keys the last one wins. The key
// is trimmed before comparing, the value is not, and value stays untouched when nothing matches.
// The view points into the stored lines.
bool TScript::FindValue(std::string_view name, std::string_view& value) const {
  const TScriptSection* section = Current();
  if (!section) return false;
  bool found = false;
  for (int32_t i = section->first; i <= section->last; ++i) {
    std::string_view line = lines_[i];
    size_t separator = line.find('=');
    if (separator == std::string_view::npos) continue;
    if (TrimView(line.substr(0, separator)) == name) {
      value = line.substr(separator + 1);
      found = true;
    }
  }
  return found;
}

bool TScript::KeyExists(std::string_view name) const {
  std::string_view value;
  return FindValue(name, value);
}

// Commas inside quotes do not separate, so 1,"a,b",3 counts 3. An empty value counts 0, but a
// trailing comma adds an empty item.
int32_t TScript::ValueCount(std::string_view name) const {
  std::string_view value;
  if (!FindValue(name, value) || value.empty()) return 0;
  int32_t count = 1;
  bool quoted = false;
  for (char c : value) {
    if (c == '"')
      quoted = !quoted;
    else if (c == ',' && !quoted)
      ++count;
  }
  return count;
}

std::string TScript::ReadString(std::string_view name, int32_t index) const {
  std::string_view value;
  if (!FindValue(name, value)) return std::string();
  // Items are numbered from 1; zero or below asks for the whole value, with its quotes and commas.
  if (index <= 0) return std::string(TrimView(value));
  int32_t item = 1;
  size_t start = 0;
  bool quoted = false;
  for (size_t i = 0; i <= value.size(); ++i) {
    // The end of the value counts as one more comma, which an unclosed quote swallows too.
    if (i == value.size()) {
      if (quoted) break;
    } else {
      if (value[i] == '"') quoted = !quoted;
      if (value[i] != ',' || quoted) continue;
    }
    if (item == index) {
      // Trimming comes before the quote test, so blanks around a quoted item do not matter: item 2
      // of 1, "a,b" ,3 is a,b without its quotes.
      std::string_view text = TrimView(value.substr(start, i - start));
      if (!text.empty() && text.front() == '"') {
        text.remove_prefix(1);
        if (!text.empty()) text.remove_suffix(1);
      }
      return std::string(text);
    }
    ++item;
    start = i + 1;
  }
  return std::string();
}

int32_t TScript::ReadInteger(std::string_view name, int32_t index, int32_t defaultValue) const {
  std::string value = ReadString(name, index);
  // The default stands in for a missing key, a missing item and a blank one alike; a written 0 is
  // returned as 0.
  return value.empty() ? defaultValue : ParseInt64(value);
}

float TScript::ReadFloat(std::string_view name, int32_t index, float defaultValue) const {
  std::string value = ReadString(name, index);
  return value.empty() ? defaultValue : ParseFloat(value);
}

bool TScript::ReadBool(std::string_view name, int32_t index) const {
  std::string value = ReadString(name, index);
  // Only the first letter counts for yes, while the digit must be the entire text: "Yes" is true,
  // "10" is false, and so is a missing key.
  return (!value.empty() && (value[0] == 'Y' || value[0] == 'y')) || value == "1";
}
