/*
 * Builds a tree of TXML nodes from text in a forward pass. Each node's Parse reads its own name,
 * attributes and content; at a "<" that does not start its end tag it lets a new child parse from
 * there and goes on where the child stopped. TXMLParams splits the attribute text into name and
 * value pairs. One TXMLScan is passed down through the whole tree. A file that cannot be read
 * makes Load return null, while Create also calls Engine_Halt; malformed text raises no error.
 */
#include "engine/Tv6_System/Xml.h"

#include <cstdint>
#include <vector>

#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/ErrorText.h"
#include "platform/System/FileSystem.h"

namespace {

// Nesting beyond this is read as text, so a hostile file cannot exhaust the stack.
constexpr int kMaxDepth = 256;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view text) {
  size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// One leading double quote off, then one trailing.
std::string DequoteValue(std::string_view text) {
  if (!text.empty() && text.front() == '"') text.remove_prefix(1);
  if (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

// The next ">" at or after a position, remembered so that a run of "<" without any ">" after
// them is scanned once, not once per "<".
struct TXMLScan {
  std::string_view Text;
  // Greater than any real position, so the first call to NextClose has to search.
  size_t From = std::string_view::npos;
  size_t Found = 0;
  size_t NextClose(size_t position) {
    // The remembered result holds from From up to Found, or for all later positions when the
    // search met no ">".
    if (!(From <= position && (Found == std::string_view::npos || position <= Found))) {
      From = position;
      Found = Text.find('>', position);
    }
    return Found;
  }
};

// A value ends at a space outside quotes once something of it was seen, so spaces after "=" are
// allowed. In a = "x y" b=2 the closing quote sets seen, the next space ends the value x y, and
// b=2 is completed after the loop, as no space follows it.
TXMLParams::TXMLParams(std::string_view text) {
  enum { kBetween, kName, kValue } state = kBetween;
  size_t nameStart = 0, valueStart = 0;
  bool quoted = false, seen = false;
  TXMLParam param;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (state) {
      case kBetween:
        if (c == ' ') break;
        nameStart = i;
        state = kName;
        [[fallthrough]];
      case kName:
        if (c == '=') {
          param.Name = std::string(Trim(text.substr(nameStart, i - nameStart)));
          valueStart = i + 1;
          quoted = seen = false;
          state = kValue;
        }
        break;
      case kValue:
        if (c == ' ' && !quoted && seen) {
          param.Value = DequoteValue(Trim(text.substr(valueStart, i - valueStart)));
          items_.push_back(std::move(param));
          param = TXMLParam();
          state = kBetween;
          break;
        }
        if (c == '"') quoted = !quoted;
        if (!quoted && c != ' ') seen = true;
        break;
    }
  }
  // A trailing word without "=" is kept as a value with an empty name.
  if (state == kName) {
    items_.push_back({std::string(), DequoteValue(Trim(text.substr(nameStart)))});
  } else if (state == kValue) {
    param.Value = DequoteValue(Trim(text.substr(valueStart)));
    items_.push_back(std::move(param));
  }
}

const TXMLParam& TXMLParams::Item(int32_t index) const {
  // Static, so the reference returned for an index out of range stays valid after the call.
  static const TXMLParam none;
  return index >= 0 && index < Count() ? items_[index] : none;
}

TXMLParam TXMLParams::Find(std::string_view name) const {
  for (const TXMLParam& param : items_) {
    if (param.Name == name) return param;
  }
  return {};
}

std::unique_ptr<TXML> TXML::Load(std::string_view path) {
  std::vector<uint8_t> bytes;
  if (!Platform_ReadFile(path, bytes)) {
    Engine_AppendError("TXML.Create", path, "FILE NOT FOUND");
    return nullptr;
  }
  return CreateFromText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 0);
}

std::unique_ptr<TXML> TXML::Create(std::string_view path) {
  std::unique_ptr<TXML> root = Load(path);
  if (!root) Engine_Halt(1);
  return root;
}

std::unique_ptr<TXML> TXML::CreateFromText(std::string_view text, size_t start) {
  auto root = std::make_unique<TXML>();
  // The scan must cover the same text that Parse reads, as the two exchange positions in it.
  TXMLScan scan{text};
  root->Parse(text, start, 0, scan);
  return root;
}

// Returns the position after the node's closing ">", or the text's size when the text ends first.
// In <a x="1">hi<b/></a> the node a takes the text "hi", the child b parses from 11 and returns
// 15, then "/a" matches the name and a returns 19.
size_t TXML::Parse(std::string_view text, size_t start, int depth, TXMLScan& scan) {
  enum { kOutside, kName, kAttributes, kContent, kTagEnd } state = kOutside;
  size_t nameStart = 0, partStart = 0;
  bool quoted = false;
  size_t pos = start;
  while (pos < text.size()) {
    const char c = text[pos];
    switch (state) {
      case kOutside:
        if (c == '<') {
          nameStart = pos + 1;
          state = kName;
        }
        ++pos;
        break;
      case kName:
        if (c == '!' || c == '?') {
          // This also passes over a "<?xml ...?>" line, so the node is named after the element
          // that follows it.
          state = kOutside;  // a declaration or comment: look for the next "<" from here
        } else if (c == ' ' || c == '>' || c == '/') {
          Name = std::string(Trim(text.substr(nameStart, pos - nameStart)));
          partStart = pos + 1;
          state = c == ' ' ? kAttributes : c == '>' ? kContent : kTagEnd;
        }
        ++pos;
        break;
      case kAttributes:
        // Quotes protect "/" and ">" inside a value, such as a path. The state is left only
        // outside quotes, so the content starts unquoted.
        if (c == '"') {
          quoted = !quoted;
        } else if (!quoted && (c == '/' || c == '>')) {
          Attributes = std::make_unique<TXMLParams>(Trim(text.substr(partStart, pos - partStart)));
          partStart = pos + 1;
          state = c == '/' ? kTagEnd : kContent;
        }
        ++pos;
        break;
      case kContent: {
        if (c == '"') {
          quoted = !quoted;
          ++pos;
          break;
        }
        if (c != '<' || quoted) {
          ++pos;
          break;
        }
        // Each piece between children is trimmed and appended without a separator: "x <b/> y"
        // leaves "xy".
        Text += Trim(text.substr(partStart, pos - partStart));
        const size_t close = scan.NextClose(pos);
        if (close == std::string_view::npos) {
          partStart = ++pos;  // no tag can follow: the "<" is skipped
          break;
        }
        const std::string_view inner = Trim(text.substr(pos + 1, close - pos - 1));
        // The trimmed comparison accepts a blank before ">", but the name must match in case.
        if (inner.size() == Name.size() + 1 && inner[0] == '/' && inner.substr(1) == Name) {
          // Stays on the ">" itself, so that kTagEnd sees it on the next turn and returns.
          pos = close;
          state = kTagEnd;
          break;
        }
        if (depth >= kMaxDepth) {
          partStart = ++pos;
          break;
        }
        auto child = std::make_unique<TXML>();
        const size_t end = child->Parse(text, pos, depth + 1, scan);
        children_.push_back(std::move(child));
        pos = partStart = end;
        break;
      }
      case kTagEnd:
        if (c == '>') {
          // Counted from start, so anything skipped before the node's "<" is included.
          Consumed = static_cast<int32_t>(pos + 1 - start);
          return pos + 1;
        }
        ++pos;
        break;
    }
  }
  // The min keeps the subtraction from wrapping when start lies beyond the text.
  Consumed = static_cast<int32_t>(text.size() - std::min(start, text.size()));
  return text.size();
}

// The node keeps ownership, so the pointer is valid only as long as the node and its child list
// are.
TXML* TXML::Items(int32_t index) const {
  return index >= 0 && index < Count() ? children_[index].get() : nullptr;
}

TXML* TXML::Child(std::string_view name) const {
  for (const auto& child : children_) {
    if (child->Name == name) return child.get();
  }
  return nullptr;
}

// Looks at direct children only and returns the first match. Without exact, value need only occur
// somewhere in the attribute, so an empty value matches any child that has the attribute.
TXML* TXML::FindChild(std::string_view name, std::string_view attribute, std::string_view value,
                      bool exact) const {
  for (const auto& child : children_) {
    if (child->Name != name || !child->Attributes) continue;
    const TXMLParams& params = *child->Attributes;
    for (int32_t i = 0; i < params.Count(); ++i) {
      const TXMLParam& param = params.Item(i);
      if (param.Name != attribute) continue;
      if (exact ? param.Value == value : param.Value.find(value) != std::string::npos) return child.get();
    }
  }
  return nullptr;
}

// Tells a missing attribute from an empty one, which TXMLParams::Find cannot, since it returns an
// empty value for both.
bool TXML::HasAttribute(std::string_view name) const {
  if (!Attributes) return false;
  for (int32_t i = 0; i < Attributes->Count(); ++i) {
    if (Attributes->Item(i).Name == name) return true;
  }
  return false;
}
