#include "engine/Tv6_System/IniFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/NameHash.h"
#include "engine/Tv6_System/TextConvert.h"
#include "platform/System/CodePage.h"
#include "platform/System/FileSystem.h"

namespace {

constexpr char kFieldSeparator = '=';
constexpr char kListSeparator = ',';
// Offsets are 32-bit, and two values stay free for the section markers.
constexpr size_t kMaxFileBytes = 0xFFFFFFF0u;

bool IsBlankByte(unsigned char c) { return c < 33; }

inline std::string_view TrimView(std::string_view s) {
  size_t begin = 0, end = s.size();
  while (begin < end && IsBlankByte(static_cast<unsigned char>(s[begin]))) ++begin;
  while (end > begin && IsBlankByte(static_cast<unsigned char>(s[end - 1]))) --end;
  return s.substr(begin, end - begin);
}

// Items of a value: cut at list separators outside quotes and brackets. Runs do not nest; an
// unclosed run lasts to the end. Quotes and brackets stay in the items. A separator at the very
// end starts no item; an empty value has none. Every item starts outside any run, so a walk can
// resume at any item's start.
size_t ItemEnd(std::string_view raw, size_t start) {
  char closing = 0;
  for (size_t i = start; i < raw.size(); ++i) {
    const char c = raw[i];
    if (closing) {
      if (c == closing) closing = 0;
      continue;
    }
    switch (c) {
      case '"':
        closing = '"';
        break;
      case '(':
        closing = ')';
        break;
      case '[':
        closing = ']';
        break;
      case '{':
        closing = '}';
        break;
      case kListSeparator:
        return i;
      default:
        break;
    }
  }
  return raw.size();
}

// The start of the item after the one starting at start; raw.size() + 1 when there is none.
size_t NextItemStart(std::string_view raw, size_t start) {
  const size_t end = ItemEnd(raw, start);
  if (end >= raw.size()) return raw.size() + 1;
  return end + 1 < raw.size() ? end + 1 : raw.size() + 1;
}

std::vector<std::string> SplitValue(std::string_view raw) {
  std::vector<std::string> items;
  for (size_t start = 0; start < raw.size(); start = NextItemStart(raw, start))
    items.emplace_back(TrimView(raw.substr(start, ItemEnd(raw, start) - start)));
  return items;
}

void SplitPath(std::string_view path, std::string& folder, std::string& name) {
  size_t slash = path.find_last_of('\\');
  if (slash == std::string_view::npos) {
    folder.clear();
    name.assign(path);
  } else {
    folder.assign(path.substr(0, slash + 1));
    name.assign(path.substr(slash + 1));
  }
}

bool TestBit(const std::vector<uint64_t>& bits, uint32_t at) {
  return !bits.empty() && (bits[at >> 6] >> (at & 63)) & 1;
}

void PutBit(std::vector<uint64_t>& bits, uint32_t at, bool on) {
  if (on)
    bits[at >> 6] |= uint64_t{1} << (at & 63);
  else
    bits[at >> 6] &= ~(uint64_t{1} << (at & 63));
}

constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kOnes = 0x0101010101010101ull;

// 0x80 in each byte of word that equals c, 0 elsewhere.
inline uint64_t BytesEqual(uint64_t word, char c) {
  const uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The first line feed in [begin, end), or end. Lines are short: a few wide compares inline
// beat a library call per line.
inline const char* FindLineFeed(const char* begin, const char* end) {
#ifdef __SSE2__
  const __m128i feeds = _mm_set1_epi8('\n');
  for (; end - begin >= 16; begin += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
    if (const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(block, feeds)))
      return begin + std::countr_zero(static_cast<unsigned>(mask));
  }
#endif
  for (; end - begin >= 8; begin += 8) {
    uint64_t word;
    std::memcpy(&word, begin, 8);
    if (const uint64_t found = BytesEqual(word, '\n')) return begin + std::countr_zero(found) / 8;
  }
  while (begin < end && *begin != '\n') ++begin;
  return begin;
}

// How many bytes of [begin, end) equal c, many at a time: counting lines is most of entering a
// section, and counting brackets most of loading.
size_t CountByte(const char* begin, const char* end, char c) {
  size_t count = 0;
#ifdef __SSE2__
  // Per-byte counters (a match subtracts -1), summed before any of them can overflow.
  const __m128i wanted = _mm_set1_epi8(c);
  while (end - begin >= 16) {
    __m128i counters = _mm_setzero_si128();
    for (int round = 0; round < 255 && end - begin >= 16; ++round, begin += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
      counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(block, wanted));
    }
    const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
    count += static_cast<size_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
#endif
  for (; end - begin >= 8; begin += 8) {
    uint64_t word;
    std::memcpy(&word, begin, 8);
    count += static_cast<size_t>(((BytesEqual(word, c) >> 7) * kOnes) >> 56);
  }
  for (; begin < end; ++begin) count += *begin == c;
  return count;
}

inline bool SameBytes(const char* a, const char* b, size_t n) { return Name_SameBytes(a, b, n); }

uint32_t HashKeyName(std::string_view name) { return static_cast<uint32_t>(Name_Hash(name)); }

}  // namespace

TIniFile::TIniFile() = default;

TIniFile::~TIniFile() { Clear(); }

bool TIniFile::Load(std::string_view path) {
  try {
    std::vector<char> bytes;
    if (!Platform_ReadFile(path, bytes) && Platform_FileExists(path)) {
      // The file is there but unreadable: keep no path, so a later Save("") cannot replace it.
      Clear();
      folder_.clear();
      fileName_.clear();
      Engine_AppendError("TIniFile.Load", path, "FILE NOT FOUND");
      return false;
    }
    SplitPath(path, folder_, fileName_);
    Clear();
    buffer_ = std::move(bytes);
    Parse();
  } catch (const std::bad_alloc&) {
    Clear();
    Engine_AppendError("TIniFile.Load", path, "OUT OF MEMORY");
    return false;
  }
  if (buffer_.size() > kMaxFileBytes) {
    Clear();
    Engine_AppendError("TIniFile.Load", path, "FILE TOO BIG");
    return false;
  }
  return true;
}

bool TIniFile::LoadFromBuffer(const void* data, size_t size, std::string_view path) {
  SplitPath(path, folder_, fileName_);
  Clear();
  if (size > kMaxFileBytes) {
    Engine_AppendError("TIniFile.Load", path, "FILE TOO BIG");
    return false;
  }
  try {
    const char* bytes = static_cast<const char*>(data);
    buffer_.assign(bytes, bytes + size);
    Parse();
  } catch (const std::bad_alloc&) {
    Clear();
    Engine_AppendError("TIniFile.Load", path, "OUT OF MEMORY");
    return false;
  }
  return true;
}

// The line starting at pos, cut at the next LF or at end. A line that would be the file's last
// byte alone adds nothing when it is blank (the tail of a line break).
bool TIniFile::LineAt(uint32_t pos, uint32_t end, TLine& line) const {
  if (pos >= end) return false;
  const std::string_view text = Bytes();
  if (pos + 1 == text.size() && IsBlankByte(static_cast<unsigned char>(text[pos]))) return false;
  const char* lf = FindLineFeed(text.data() + pos, text.data() + end);
  const uint32_t next = lf < text.data() + end ? static_cast<uint32_t>(lf - text.data()) + 1 : end;
  line.Start = pos;
  line.Text = TrimView(text.substr(pos, next - pos));
  line.Id = static_cast<uint32_t>(line.Text.data() - text.data());
  line.Next = next;
  return true;
}

void TIniFile::Parse() {
  if (buffer_.size() > kMaxFileBytes) return;  // refused by the caller
  const std::string_view text = Bytes();
  const uint32_t size = static_cast<uint32_t>(text.size());
  // A UTF-8 byte-order mark is stripped at the start of the file only: inside the file the
  // same bytes begin ordinary UTF-8 letters.
  bodyStart_ = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  // A line is a header when its first byte above the blanks is "[" (the walk follows LineAt's
  // cut). The offsets are reserved before the walk: for every "[" when that costs at most half
  // the file's size, else exactly, counted by a first walk.
  auto walk = [&](auto&& onLine) {
    for (uint32_t pos = bodyStart_; pos < size;) {
      if (pos + 1 == size && IsBlankByte(static_cast<unsigned char>(text[pos]))) break;
      uint32_t first = pos;
      while (first < size && text[first] != '\n' && IsBlankByte(static_cast<unsigned char>(text[first])))
        ++first;
      onLine(pos, first < size && text[first] == '[');
      const char* lf = FindLineFeed(text.data() + first, text.data() + size);
      pos = lf < text.data() + size ? static_cast<uint32_t>(lf - text.data()) + 1 : size;
    }
  };
  const size_t brackets = CountByte(text.data(), text.data() + size, '[');
  if (brackets * sizeof(uint32_t) <= size / 2) {
    sections_.reserve(brackets + 1);
    walk([&](uint32_t pos, bool header) {
      if (header)
        sections_.push_back(pos);
      else if (sections_.empty())
        sections_.push_back(kLeading);  // lines before the first header: the nameless section
    });
  } else {
    size_t count = 0;
    bool leading = false;
    walk([&](uint32_t, bool header) {
      if (header)
        ++count;
      else if (count == 0)
        leading = true;
    });
    sections_.reserve(count + (leading ? 1 : 0));
    if (leading) sections_.push_back(kLeading);
    walk([&](uint32_t pos, bool header) {
      if (header) sections_.push_back(pos);
    });
  }
  fileSections_ = static_cast<int32_t>(sections_.size());
  // The name index now, while running out of memory still refuses the file as a whole.
  RebuildIndex();
}

// The name of a header line: from behind its "[" to the first "]" (or the line's end), trimmed.
std::string_view TIniFile::HeaderName(int32_t index) const {
  const std::string_view text = Bytes();
  size_t at = sections_[index];
  while (text[at] != '[') ++at;  // blanks before the "[" (never a line break)
  const size_t begin = at + 1;
  size_t end = begin;
  while (end < text.size() && text[end] != ']' && text[end] != '\n') ++end;
  return TrimView(text.substr(begin, end - begin));
}

std::string_view TIniFile::NameOf(int32_t index) const {
  if (const TSectionEdit* edit = EditOf(index); edit && edit->Renamed) return edit->Name;
  if (sections_[index] >= kLeading) return {};
  return HeaderName(index);
}

std::string_view TIniFile::AfterOf(int32_t index) const {
  if (const TSectionEdit* edit = EditOf(index); edit && edit->Renamed) return edit->After;
  if (sections_[index] >= kLeading) return {};
  TLine line;
  LineAt(sections_[index], static_cast<uint32_t>(buffer_.size()), line);
  const size_t close = line.Text.find(']');
  return close == std::string_view::npos ? std::string_view() : line.Text.substr(close + 1);
}

void TIniFile::BodyOf(int32_t index, uint32_t& begin, uint32_t& end) const {
  begin = end = 0;
  if (index >= fileSections_) return;
  const TSectionEdit* edit = EditOf(index);
  if (edit && edit->Cleared) return;
  const uint32_t size = static_cast<uint32_t>(buffer_.size());
  if (sections_[index] == kLeading) {
    begin = bodyStart_;
  } else {
    // Behind the header line (one with a "[" is never the blank last byte LineAt leaves out).
    const char* data = buffer_.data();
    const char* lf = FindLineFeed(data + sections_[index], data + size);
    begin = lf < data + size ? static_cast<uint32_t>(lf - data) + 1 : size;
  }
  end = index + 1 < fileSections_ ? sections_[index + 1] : size;
}

int32_t TIniFile::FileLineCount(int32_t index) const {
  uint32_t begin, end;
  BodyOf(index, begin, end);
  if (begin >= end) return 0;
  // A line starts at the body's start and behind every line feed before its last byte; one that
  // would start at the file's last byte does not count when that byte is blank (see LineAt).
  const char* data = buffer_.data();
  int32_t count = 1 + static_cast<int32_t>(CountByte(data + begin, data + end - 1, '\n'));
  const bool lastStartsAtLastByte = end - 1 == begin || data[end - 2] == '\n';
  if (end == buffer_.size() && lastStartsAtLastByte && IsBlankByte(static_cast<unsigned char>(data[end - 1])))
    --count;
  return count;
}

int32_t TIniFile::LineCountOf(int32_t index) const {
  const TSectionEdit* edit = EditOf(index);
  const int32_t added = edit ? static_cast<int32_t>(edit->Added.size()) : 0;
  return (index == currentSection_ ? FileLines() : FileLineCount(index)) + added;
}

const TIniFile::TSectionEdit* TIniFile::EditOf(int32_t index) const {
  if (edits_.empty()) return nullptr;
  auto found = edits_.find(index);
  return found == edits_.end() ? nullptr : &found->second;
}

TIniFile::TSectionEdit& TIniFile::Edit(int32_t index) { return edits_[index]; }

std::string TIniFile::SaveToBuffer() const {
  std::string out;
  out.reserve(buffer_.size() + 64);
  const int32_t count = SectionCount();
  for (int32_t i = 0; i < count; ++i) {
    const bool last = i + 1 == count;
    const std::string_view name = NameOf(i), after = AfterOf(i);
    uint32_t begin, end;
    BodyOf(i, begin, end);
    const TSectionEdit* edit = EditOf(i);
    const size_t added = edit ? edit->Added.size() : 0;
    TLine line;
    const bool hasKeys = LineAt(begin, end, line) || added > 0;
    // A nameless section after written lines came from "[]": its header must survive, or its
    // lines would join the section before it.
    if (!name.empty() || !after.empty() || (!out.empty() && hasKeys)) {
      out += '[';
      out += name;
      out += ']';
      out += after;
      if (!(last && !hasKeys)) out += "\r\n";
    }
    bool first = true;
    auto next = [&] {
      if (!first) out += "\r\n";
      first = false;
    };
    for (uint32_t pos = begin; LineAt(pos, end, line); pos = line.Next) {
      next();
      TKeyRef key;
      key.Start = line.Id;
      key.Text = line.Text;
      key.State = StateOf(line);
      if (key.State == TState::Owned) key.Owned = const_cast<TIniOwned*>(&owned_.at(line.Id));
      AppendKey(out, key);
    }
    for (size_t k = 0; k < added; ++k) {
      next();
      TKeyRef key;
      key.State = TState::Owned;
      key.Owned = const_cast<TIniOwned*>(&edit->Added[k]);
      AppendKey(out, key);
    }
    if (!first && !last) out += "\r\n";
  }
  return out;
}

void TIniFile::AppendKey(std::string& out, const TKeyRef& key) const {
  switch (key.State) {
    case TState::Blank:
      return;
    case TState::Raw:
      out += key.Text;
      return;
    case TState::Whole:
      out += NameOfKey(key);
      out += kFieldSeparator;
      out += ValueOfLine(key);
      return;
    case TState::Split: {
      out += NameOfKey(key);
      out += kFieldSeparator;
      const std::string_view raw = ValueOfLine(key);
      for (size_t start = 0; start < raw.size(); start = NextItemStart(raw, start)) {
        if (start) out += kListSeparator;
        out += TrimView(raw.substr(start, ItemEnd(raw, start) - start));
      }
      return;
    }
    case TState::Owned:
      out += key.Owned->Name;
      out += kFieldSeparator;
      for (size_t v = 0; v < key.Owned->Values.size(); ++v) {
        if (v) out += kListSeparator;
        out += key.Owned->Values[v];
      }
      return;
  }
}

bool TIniFile::Save(std::string_view path) {
  std::string target = path.empty() ? folder_ + fileName_ : std::string(path);
  std::string data = SaveToBuffer();
  if (target.empty() || !Platform_WriteFileAtomic(target, data.data(), data.size())) {
    Engine_AppendError("TIniFile.Save", target, "FILE NOT WRITTEN");
    return false;
  }
  return true;
}

void TIniFile::Clear() {
  std::vector<char>().swap(buffer_);
  std::vector<uint32_t>().swap(sections_);
  std::vector<uint64_t>().swap(wholeBits_);
  std::vector<uint64_t>().swap(splitBits_);
  std::vector<uint32_t>().swap(nameSlots_);
  std::vector<uint32_t>().swap(lineTable_);
  std::vector<uint32_t>().swap(keySlots_);
  owned_.clear();
  edits_.clear();
  bodyStart_ = 0;
  fileSections_ = 0;
  indexValid_ = false;
  currentSection_ = -1;
  keyCursor_ = -1;
  Enter(-1);
}

int32_t TIniFile::SectionCount() const { return static_cast<int32_t>(sections_.size()); }

std::string TIniFile::SectionName(int32_t index) const {
  if (index < 0 || index >= SectionCount()) return std::string();
  return std::string(NameOf(index));
}

void TIniFile::RebuildIndex() {
  std::vector<uint32_t>().swap(nameSlots_);
  indexValid_ = true;
  size_t used = 0;
  auto insert = [this](std::vector<uint32_t>& slots, int32_t index) {
    const size_t mask = slots.size() - 1;
    const std::string_view name = NameOf(index);
    for (size_t at = HashKeyName(name) & mask;; at = (at + 1) & mask) {
      if (slots[at] == 0) {
        slots[at] = static_cast<uint32_t>(index) + 1;
        return true;
      }
      if (NameOf(static_cast<int32_t>(slots[at]) - 1) == name) return false;  // the first one stays
    }
  };
  // The table grows with the distinct names only, so many sections of one name cost nothing.
  std::vector<uint32_t> slots(16, 0);
  for (int32_t i = 0; i < SectionCount(); ++i) {
    if (!insert(slots, i)) continue;
    if (++used * 5 > slots.size() * 4) {
      std::vector<uint32_t> bigger(slots.size() * 2, 0);
      for (uint32_t slot : slots)
        if (slot) insert(bigger, static_cast<int32_t>(slot) - 1);
      slots.swap(bigger);
    }
  }
  nameSlots_.swap(slots);
}

int32_t TIniFile::LookupName(std::string_view name) const {
  if (nameSlots_.empty()) return -1;
  const size_t mask = nameSlots_.size() - 1;
  for (size_t at = HashKeyName(name) & mask;; at = (at + 1) & mask) {
    if (nameSlots_[at] == 0) return -1;
    const int32_t index = static_cast<int32_t>(nameSlots_[at]) - 1;
    const std::string_view found = NameOf(index);
    if (found.size() == name.size() && SameBytes(found.data(), name.data(), name.size())) return index;
  }
}

void TIniFile::Enter(int32_t index) {
  currentSection_ = index;
  seenKey_ = -1;
  foundKey_ = -1;
  itemLine_ = 0xFFFFFFFFu;
  fileLines_ = -1;
  // Emptied, not freed: the next section's tables reuse the room (at most the largest
  // section's own bytes).
  lineTable_.clear();
  keySlots_.clear();
  keyLookups_ = 0;
  tableRefused_ = slotsRefused_ = false;
  if (index < 0) {
    bodyBegin_ = bodyEnd_ = 0;
    return;
  }
  BodyOf(index, bodyBegin_, bodyEnd_);
}

int32_t TIniFile::FileLines() const {
  if (fileLines_ < 0) fileLines_ = currentSection_ >= 0 ? FileLineCount(currentSection_) : 0;
  return fileLines_;
}

// The line table, built when lines are looked up out of order (a walk in order needs none), and
// only when lines are long enough on average that it costs at most the section's own bytes.
bool TIniFile::EnsureTable() const {
  if (!lineTable_.empty()) return true;
  if (tableRefused_) return false;
  const int32_t lines = FileLines();
  if (lines <= 0 || uint64_t{bodyEnd_ - bodyBegin_} < uint64_t{8} * static_cast<uint64_t>(lines)) {
    tableRefused_ = true;
    return false;
  }
  // LineAt's walk, inline: the line count already excludes a blank last byte of the file.
  lineTable_.resize(2 * static_cast<size_t>(lines));
  const char* data = buffer_.data();
  uint32_t pos = bodyBegin_;
  for (size_t i = 0; i < static_cast<size_t>(lines); ++i) {
    const char* lf = FindLineFeed(data + pos, data + bodyEnd_);
    const uint32_t next = lf < data + bodyEnd_ ? static_cast<uint32_t>(lf - data) + 1 : bodyEnd_;
    uint32_t begin = pos, end = next;
    while (begin < end && IsBlankByte(static_cast<unsigned char>(data[begin]))) ++begin;
    while (end > begin && IsBlankByte(static_cast<unsigned char>(data[end - 1]))) --end;
    lineTable_[2 * i] = begin;
    lineTable_[2 * i + 1] = end;
    pos = next;
  }
  return true;
}

bool TIniFile::TableLine(int32_t key, TLine& line) const {
  const uint32_t begin = lineTable_[2 * static_cast<size_t>(key)],
                 end = lineTable_[2 * static_cast<size_t>(key) + 1];
  line.Start = line.Id = begin;
  line.Text = Bytes().substr(begin, end - begin);
  line.Next = 0;
  return true;
}

bool TIniFile::SelectSection(std::string_view name) {
  if (!indexValid_) RebuildIndex();
  const int32_t found = LookupName(name);
  if (found < 0) return false;
  // The current section's tables stay right until Enter: edits re-enter the section they change.
  if (found != currentSection_) Enter(found);
  keyCursor_ = 0;
  return true;
}

bool TIniFile::SelectSectionIndex(int32_t index) {
  if (index < 0 || index >= SectionCount()) return false;
  if (index != currentSection_) Enter(index);
  keyCursor_ = 0;
  return true;
}

void TIniFile::AddSection(std::string_view name) {
  if (SelectSection(name)) return;
  int32_t index = -1;
  for (int32_t i = 0; i < SectionCount() && index < 0; ++i) {
    if (NameOf(i).empty() && LineCountOf(i) == 0) index = i;
  }
  if (index < 0) {
    sections_.push_back(kAdded);
    index = SectionCount() - 1;
  }
  TSectionEdit& edit = Edit(index);
  if (!edit.Renamed) edit.After.assign(AfterOf(index));
  edit.Renamed = true;
  edit.Name.assign(name);
  indexValid_ = false;
  Enter(index);
  keyCursor_ = 0;
}

// Finds file line key of the current section, walking on from the last line found.
bool TIniFile::Locate(int32_t key, TLine& line) const {
  if (key < 0 || key >= FileLines()) return false;
  if (!lineTable_.empty()) return TableLine(key, line);
  if (key == seenKey_) {
    line = seenLine_;
    return true;
  }
  if (key != seenKey_ + 1 && EnsureTable()) return TableLine(key, line);
  int32_t at = 0;
  uint32_t pos = bodyBegin_;
  if (seenKey_ >= 0 && seenKey_ < key) {
    at = seenKey_ + 1;
    pos = seenLine_.Next;
  }
  for (; LineAt(pos, bodyEnd_, line); pos = line.Next, ++at) {
    if (at == key) {
      seenKey_ = key;
      seenLine_ = line;
      return true;
    }
  }
  return false;
}

TIniFile::TState TIniFile::StateOf(const TLine& line) const {
  if (line.Text.empty()) return TState::Blank;
  if (!owned_.empty() && owned_.count(line.Id)) return TState::Owned;
  if (TestBit(splitBits_, line.Id)) return TState::Split;
  if (TestBit(wholeBits_, line.Id)) return TState::Whole;
  return TState::Raw;
}

TIniFile::TKeyRef TIniFile::Key(int32_t key) const {
  TKeyRef ref;
  if (currentSection_ < 0 || key < 0) return ref;
  TLine line;
  if (Locate(key, line)) {
    ref.Start = line.Id;
    ref.Text = line.Text;
    ref.State = StateOf(line);
    if (ref.State == TState::Owned) ref.Owned = const_cast<TIniOwned*>(&owned_.at(line.Id));
    return ref;
  }
  const TSectionEdit* edit = EditOf(currentSection_);
  const int32_t fileLines = FileLines();
  const size_t added = static_cast<size_t>(key - fileLines);
  if (edit && key >= fileLines && added < edit->Added.size()) {
    ref.State = TState::Owned;
    ref.Owned = const_cast<TIniOwned*>(&edit->Added[added]);
  }
  return ref;
}

void TIniFile::SetBits(uint32_t start, bool whole, bool split) {
  foundKey_ = -1;
  if (wholeBits_.empty()) {
    const size_t words = buffer_.size() / 64 + 1;
    wholeBits_.assign(words, 0);
    splitBits_.assign(words, 0);
  }
  PutBit(wholeBits_, start, whole);
  PutBit(splitBits_, start, split);
}

std::string_view TIniFile::NameOfKey(const TKeyRef& key) const {
  switch (key.State) {
    case TState::Whole:
    case TState::Split:
      return TrimView(key.Text.substr(0, key.Text.find(kFieldSeparator)));
    case TState::Owned:
      return key.Owned->Name;
    default:
      return {};
  }
}

std::string_view TIniFile::ValueOfLine(const TKeyRef& key) const {
  const size_t separator = key.Text.find(kFieldSeparator);
  return separator == std::string_view::npos ? std::string_view() : TrimView(key.Text.substr(separator + 1));
}

// Item number item (from 0) of a parsed key; false when it has no such item.
bool TIniFile::ItemOf(const TKeyRef& key, size_t item, std::string_view& out) const {
  switch (key.State) {
    case TState::Whole:
      if (item != 0) return false;
      out = ValueOfLine(key);
      return true;
    case TState::Owned:
      if (item >= key.Owned->Values.size()) return false;
      out = key.Owned->Values[item];
      return true;
    case TState::Split: {
      const std::string_view raw = ValueOfLine(key);
      size_t index = 0, start = 0;
      if (itemLine_ == key.Start && itemIndex_ <= item) {
        index = itemIndex_;
        start = itemOffset_;
      }
      for (; start < raw.size() && index < item; ++index) start = NextItemStart(raw, start);
      if (start >= raw.size()) return false;
      itemLine_ = key.Start;
      itemIndex_ = index;
      itemOffset_ = start;
      out = TrimView(raw.substr(start, ItemEnd(raw, start) - start));
      return true;
    }
    default:
      return false;
  }
}

size_t TIniFile::ItemCountOf(const TKeyRef& key) const {
  switch (key.State) {
    case TState::Whole:
      return 1;
    case TState::Owned:
      return key.Owned->Values.size();
    case TState::Split: {
      const std::string_view raw = ValueOfLine(key);
      size_t count = 0;
      for (size_t start = 0; start < raw.size(); start = NextItemStart(raw, start)) ++count;
      return count;
    }
    default:
      return 0;
  }
}

bool TIniFile::HasOneItem(const TKeyRef& key) const {
  if (key.State != TState::Split) return ItemCountOf(key) == 1;
  const std::string_view raw = ValueOfLine(key);
  return !raw.empty() && NextItemStart(raw, 0) >= raw.size();
}

TIniFile::TIniOwned& TIniFile::Own(int32_t key) {
  TKeyRef ref = Key(key);
  if (ref.State == TState::Owned) return *ref.Owned;
  TIniOwned owned;
  owned.Name.assign(NameOfKey(ref));
  if (ref.State == TState::Whole)
    owned.Values.emplace_back(ValueOfLine(ref));
  else
    owned.Values = SplitValue(ValueOfLine(ref));
  itemLine_ = 0xFFFFFFFFu;
  foundKey_ = -1;
  return owned_[ref.Start] = std::move(owned);
}

int32_t TIniFile::KeyCount() const { return currentSection_ >= 0 ? LineCountOf(currentSection_) : 0; }

int32_t TIniFile::KeyIndex() const { return keyCursor_; }

bool TIniFile::KeyExists(std::string_view name) const { return FindKey(name) >= 0; }

bool TIniFile::KeyMatches(const TLine& line, std::string_view name) const {
  const std::string_view raw = line.Text;
  switch (StateOf(line)) {
    case TState::Owned:
      return owned_.at(line.Id).Name == name;
    case TState::Whole:
    case TState::Split:
      return TrimView(raw.substr(0, raw.find(kFieldSeparator))) == name;
    case TState::Raw: {
      // The line must start with the name, followed by nothing but blanks up to its first "=".
      const size_t separator = raw.find(kFieldSeparator);
      if (separator == std::string_view::npos || separator < name.size()) return false;
      for (size_t j = name.size(); j < separator; ++j)
        if (!IsBlankByte(static_cast<unsigned char>(raw[j]))) return false;
      return true;
    }
    default:
      return false;
  }
}

int32_t TIniFile::FindKey(std::string_view name) const {
  if (currentSection_ < 0 || name.empty()) return -1;
  if (foundKey_ >= 0 && foundName_ == name) return foundKey_;
  const int32_t lines = FileLines();
  // Only a line that starts with the name can match, parsed or not: a parsed key's name is the
  // trimmed text before its "=", and the line is trimmed.
  const char* data = buffer_.data();
  auto startsWithName = [&](uint32_t begin, uint32_t end) {
    return end - begin > name.size() && data[begin] == name[0] &&
           SameBytes(data + begin, name.data(), name.size());
  };
  auto found = [&](int32_t index, const TLine& line) {
    seenKey_ = foundKey_ = index;
    seenLine_ = line;
    foundName_ = Bytes().substr(line.Id, name.size());  // the line starts with the name
    return index;
  };
  TLine line;
  // A name with a blank at its end also matches an unparsed "name =" line, which the table files
  // under the trimmed name: such names take the walk.
  // The first lookup of a section walks it (a few keys are read near its top), later ones scan
  // the line table, and from the fourth on the names are hashed.
  if (keyLookups_ < 4) ++keyLookups_;
  if (keyLookups_ > 1) EnsureTable();
  if (!lineTable_.empty() && keyLookups_ > 3 && !IsBlankByte(static_cast<unsigned char>(name.back())) &&
      BuildKeySlots()) {
    const size_t mask = keySlots_.size() - 1;
    for (size_t at = HashKeyName(name) & mask; keySlots_[at] != 0; at = (at + 1) & mask) {
      const int32_t index = static_cast<int32_t>(keySlots_[at]) - 1;
      if (!KeyNameIs(index, name)) continue;
      TableLine(index, line);
      return found(index, line);
    }
  } else if (!lineTable_.empty()) {
    for (int32_t index = 0; index < lines; ++index) {
      const uint32_t begin = lineTable_[2 * static_cast<size_t>(index)];
      if (!startsWithName(begin, lineTable_[2 * static_cast<size_t>(index) + 1])) continue;
      TableLine(index, line);
      if (KeyMatches(line, name)) return found(index, line);
    }
  } else {
    int32_t index = 0;
    for (uint32_t pos = bodyBegin_; LineAt(pos, bodyEnd_, line); pos = line.Next, ++index) {
      const uint32_t begin = line.Id;
      if (startsWithName(begin, begin + static_cast<uint32_t>(line.Text.size())) && KeyMatches(line, name))
        return found(index, line);
    }
  }
  if (const TSectionEdit* edit = EditOf(currentSection_)) {
    for (size_t k = 0; k < edit->Added.size(); ++k)
      if (edit->Added[k].Name == name) return lines + static_cast<int32_t>(k);
  }
  return -1;
}

// Whether table line index has this name (which ends in no blank): it starts with the name,
// then blanks up to its "=".
bool TIniFile::KeyNameIs(int32_t index, std::string_view name) const {
  const uint32_t begin = lineTable_[2 * static_cast<size_t>(index)],
                 end = lineTable_[2 * static_cast<size_t>(index) + 1];
  const char* data = buffer_.data();
  if (end - begin <= name.size() || !SameBytes(data + begin, name.data(), name.size())) return false;
  for (uint32_t at = begin + static_cast<uint32_t>(name.size()); at < end; ++at) {
    if (data[at] == kFieldSeparator) return true;
    if (!IsBlankByte(static_cast<unsigned char>(data[at]))) return false;
  }
  return false;
}

// The first line of each key name of the current section, hashed, so reading a section key by
// key does not walk it for every key. Only when it costs at most the section's own bytes; false
// when it is not there.
bool TIniFile::BuildKeySlots() const {
  if (!keySlots_.empty()) return true;
  if (slotsRefused_) return false;
  const size_t lines = static_cast<size_t>(fileLines_);
  const size_t room = (bodyEnd_ - bodyBegin_) / sizeof(uint32_t);
  size_t size = 16;
  while (size < lines * 2) size *= 2;  // at most half full, else four fifths if that fits
  if (size > room && size / 2 * 4 >= lines * 5) size /= 2;
  if (size > room) {
    slotsRefused_ = true;
    return false;
  }
  keySlots_.assign(size, 0);
  const size_t mask = size - 1;
  const char* data = buffer_.data();
  for (size_t index = 0; index < lines; ++index) {
    // The line's name: its trimmed text before the first "=" (names are short: a plain loop).
    const uint32_t begin = lineTable_[2 * index], end = lineTable_[2 * index + 1];
    uint32_t separator = begin;
    while (separator < end && data[separator] != kFieldSeparator) ++separator;
    if (separator == end) continue;
    while (separator > begin && IsBlankByte(static_cast<unsigned char>(data[separator - 1]))) --separator;
    if (separator == begin) continue;
    const std::string_view name(data + begin, separator - begin);
    size_t at = HashKeyName(name) & mask;
    while (keySlots_[at] != 0 && !KeyNameIs(static_cast<int32_t>(keySlots_[at]) - 1, name))
      at = (at + 1) & mask;
    if (keySlots_[at] == 0) keySlots_[at] = static_cast<uint32_t>(index) + 1;  // the first one stays
  }
  return true;
}

void TIniFile::ParseLine(int32_t keyIndex, bool split) {
  if (currentSection_ < 0 || keyIndex < 0 || keyIndex >= KeyCount()) return;
  TKeyRef key = Key(keyIndex);
  switch (key.State) {
    case TState::Blank:
      return;
    case TState::Raw:
      if (key.Text.find(kFieldSeparator) == std::string_view::npos) return;  // never found: free text
      SetBits(key.Start, !split, split);
      return;
    case TState::Whole:
      // A key read whole is split on its first item access.
      if (split) SetBits(key.Start, false, true);
      return;
    case TState::Split: {
      // Splitting again works on the first item alone: only an empty one changes (to no items).
      std::string_view first;
      if (split && HasOneItem(key) && ItemOf(key, 0, first) && first.empty()) Own(keyIndex).Values.clear();
      return;
    }
    case TState::Owned:
      if (split && key.Owned->Values.size() == 1) {
        std::string whole = std::move(key.Owned->Values[0]);
        key.Owned->Values = SplitValue(whole);
      }
      return;
  }
}

std::string TIniFile::ReadString(std::string_view name, int32_t index) {
  const int32_t found = FindKey(name);
  if (found < 0) return std::string();
  TKeyRef key = Key(found);
  // ParseLine's first step on a found line (it has its "="), without looking the line up again.
  if (key.State == TState::Raw) {
    SetBits(key.Start, index == -1, index != -1);
    key.State = index == -1 ? TState::Whole : TState::Split;
  }
  if (index != -1 && HasOneItem(key)) {
    ParseLine(found, true);
    key = Key(found);
  }
  keyCursor_ = found;
  std::string_view item;
  if (index == -1) return ItemOf(key, 0, item) ? std::string(item) : std::string();
  if (index >= 1 && ItemOf(key, static_cast<size_t>(index - 1), item)) return std::string(item);
  return std::string();
}

std::u16string TIniFile::ReadWideString(std::string_view name, int32_t index) {
  return Utf8_ToWide(ReadString(name, index));
}

int32_t TIniFile::ValueCount(std::string_view name) {
  const int32_t found = FindKey(name);
  if (found < 0) return 0;
  if (Key(found).State == TState::Raw) ParseLine(found, true);
  return static_cast<int32_t>(ItemCountOf(Key(found)));
}

int32_t TIniFile::ValueIndex(std::string_view name, std::string_view value) {
  const int32_t found = FindKey(name);
  if (found < 0) return 0;
  ParseLine(found, true);  // a key read whole counts as one item until it is split
  const int32_t count = ValueCount(name);
  int32_t last = 0;
  for (int32_t i = 1; i <= count; ++i)
    if (ReadString(name, i) == value) last = i;
  return last;
}

int32_t TIniFile::ReadInteger(std::string_view name, int32_t index, int32_t defaultValue) {
  std::string value = ReadString(name, index);
  return value.empty() ? defaultValue : ParseInt64(value);
}

float TIniFile::ReadFloat(std::string_view name, int32_t index, float defaultValue) {
  std::string value = ReadString(name, index);
  return value.empty() ? defaultValue : ParseFloat(value);
}

bool TIniFile::ReadBool(std::string_view name, int32_t index, bool defaultValue) {
  std::string value = ReadString(name, index);
  return value.empty() ? defaultValue : ParseBool(value);
}

void TIniFile::WriteString(std::string_view name, std::string_view value, int32_t index) {
  if (currentSection_ < 0) return;
  const int32_t found = FindKey(name);
  if (found < 0) {
    TIniOwned key;
    key.Name.assign(name);
    if (index == -1) {
      key.Values.emplace_back(value);
    } else if (index >= 1) {
      key.Values.resize(static_cast<size_t>(index));
      key.Values.back().assign(value);
    }
    Edit(currentSection_).Added.push_back(std::move(key));
    keyCursor_ = KeyCount() - 1;
    return;
  }
  if (Key(found).State == TState::Raw) ParseLine(found, index != -1);
  // A value read whole is split before one of its items is written, as reading an item does;
  // otherwise the whole text would stay item 1 and the written item would shift on reload.
  if (index >= 1 && HasOneItem(Key(found))) ParseLine(found, true);
  if (index == -1) {
    Own(found).Values.assign(1, std::string(value));
  } else if (index >= 1) {
    std::vector<std::string>& values = Own(found).Values;
    if (values.size() < static_cast<size_t>(index)) values.resize(static_cast<size_t>(index));
    values[index - 1].assign(value);
  }
  keyCursor_ = found;
}

void TIniFile::WriteInteger(std::string_view name, int64_t value, int32_t index) {
  WriteString(name, Int64ToStr(false, value), index);
}

void TIniFile::WriteFloat(std::string_view name, float value, int32_t index) {
  WriteString(name, FloatToStrN(value, -1), index);
}

void TIniFile::WriteBool(std::string_view name, bool value, int32_t index) {
  WriteString(name, BoolToYesNo(value), index);
}

std::string TIniFile::NextLine() {
  const int32_t at = keyCursor_++;
  if (currentSection_ < 0 || at < 0) return std::string();
  const TKeyRef key = Key(at);
  return key.State == TState::Raw ? std::string(key.Text) : std::string();
}

std::u16string TIniFile::NextLineW() { return Utf8_ToWide(NextLine()); }

void TIniFile::ClearSection(int32_t index) {
  if (index < 0 || index >= SectionCount()) return;
  TSectionEdit& edit = Edit(index);
  edit.Renamed = edit.Cleared = true;
  edit.Name.clear();
  edit.After.clear();
  std::vector<TIniOwned>().swap(edit.Added);
  indexValid_ = false;
  if (index == currentSection_) Enter(index);
}

TByteArray TIniFile::TrimBytes(const TByteArray& bytes) {
  std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string_view trimmed = TrimView(view);
  const uint8_t* begin = reinterpret_cast<const uint8_t*>(trimmed.data());
  return TByteArray(begin, begin + trimmed.size());
}

std::string TIniFile::BytesToStr(const TByteArray& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::u16string TIniFile::BytesToWide(const TByteArray& bytes) {
  return Utf8_ToWide(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

TByteArray TIniFile::StrToBytes(std::string_view text) { return TByteArray(text.begin(), text.end()); }
