/*
 * Appends game decisions to a text log, one flushed line at a time, and parses such a log back
 * into records. One mutex guards the open file, its path, the side-file counter and the last
 * milliseconds written. Whether the file pointer is null decides if anything is recorded. Opening
 * replaces the previous log and resets the counters, and closing is opening with an empty path.
 * Parsing touches none of that shared state, and the records convert their words to numbers only
 * when asked.
 */
#include "game/Shell/DecisionLog.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <type_traits>

namespace {

// Not recursive: a function that holds it must let go before calling another one here that locks.
std::mutex LogLock;
std::FILE* LogFile = nullptr;
std::string LogPath;
int32_t SideFiles = 0;
bool EnvironmentTried = false;
int64_t LastMilliseconds = -1;  // none written yet

// The whole text must be a number: "12" passes, while "12x", "+12" and empty text fail. A failed
// "12x" still leaves 12 in value, so callers must test the result.
bool ParseInt(std::string_view s, int64_t& value) {
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && p == s.data() + s.size();
}

std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
    size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

}  // namespace

bool DecisionLog_OpenFromEnvironment() {
  {
    // The inner scope releases the lock before DecisionLog_Open takes it again; holding it across
    // that call would deadlock.
    std::lock_guard<std::mutex> guard(LogLock);
    if (EnvironmentTried) return LogFile != nullptr;
    EnvironmentTried = true;
  }
  const char* path = std::getenv(DecisionLog_Variable);
  if (path == nullptr || *path == 0) return false;
  if (DecisionLog_Open(path)) return true;
  std::fprintf(stderr, "decision log: cannot write %s\n", path);
  return false;
}

bool DecisionLog_Open(const std::string& path) {
  std::lock_guard<std::mutex> guard(LogLock);
  if (LogFile != nullptr) std::fclose(LogFile);
  LogFile = path.empty() ? nullptr : std::fopen(path.c_str(), "wb");
  LogPath = LogFile != nullptr ? path : std::string();
  SideFiles = 0;
  // -1 equals no unsigned 32-bit value, so a new log's first milliseconds are written even when
  // they are 0.
  LastMilliseconds = -1;
  return LogFile != nullptr;
}

void DecisionLog_Close() { DecisionLog_Open({}); }

bool DecisionLog_On() {
  std::lock_guard<std::mutex> guard(LogLock);
  return LogFile != nullptr;
}

void DecisionLog_Write(std::string_view verb, int64_t clock, const std::vector<std::string>& words) {
  std::string line(verb);
  line += ' ' + std::to_string(clock);
  for (const std::string& word : words) line += ' ' + word;
  line += '\n';
  // The line is complete before the lock is taken and goes out in one piece, so lines from
  // different threads cannot mix.
  std::lock_guard<std::mutex> guard(LogLock);
  if (LogFile == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), LogFile);
  // A run that ends badly keeps every line written before.
  std::fflush(LogFile);
}

void DecisionLog_Milliseconds(int64_t clock, uint32_t milliseconds) {
  {
    std::lock_guard<std::mutex> guard(LogLock);
    if (LogFile == nullptr || LastMilliseconds == int64_t(milliseconds)) return;
    LastMilliseconds = milliseconds;
  }
  DecisionLog_Write("ms", clock, {std::to_string(milliseconds)});
}

std::string DecisionLog_SideFile(std::string_view kind, std::string_view bytes) {
  std::string path;
  {
    std::lock_guard<std::mutex> guard(LogLock);
    if (LogFile == nullptr) return {};
    // The number is used up even if the file then fails, which leaves a gap but never reuses a
    // name within one log. For a log "run.log" and kind "save" the first path is "run.log.save1".
    path = LogPath + "." + std::string(kind) + std::to_string(++SideFiles);
  }
  const std::string temporary = path + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return {};
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that the file is closed even after a short write; its own result counts
  // too, since buffered bytes may fail only then. The final name appears only through the rename,
  // once all bytes are out.
  if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return {};
  }
  return path;
}

std::string DecisionLog_Real(double value) {
  char text[64];
  // Hexadecimal digits carry the binary value without rounding: 1.0 becomes "0x1p+0", which strtod
  // reads back exactly.
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

int64_t TDecisionLine::Int(size_t i) const {
  int64_t value = 0;
  // The parse result is tested, not just the value, so "12x" gives 0 and not 12.
  return i < Words.size() && ParseInt(Words[i], value) ? value : 0;
}

bool TDecisionLine::Ints(size_t count) const {
  int64_t value = 0;
  if (Words.size() != count) return false;
  for (const std::string& word : Words)
    if (!ParseInt(word, value)) return false;
  return true;
}

double TDecisionLine::Real(size_t i) const {
  if (i >= Words.size()) return 0;
  char* end = nullptr;
  const double value = std::strtod(Words[i].c_str(), &end);
  // strtod stops at the first character it cannot use, so anything left over, as in "1.5x", makes
  // the result 0.
  return end != nullptr && *end == 0 ? value : 0;
}

std::string TDecisionLine::Rest(size_t i) const {
  std::string out;
  // Runs of spaces or tabs in the logged text were lost in splitting, so they come back as one
  // space.
  for (; i < Words.size(); ++i) out += (out.empty() ? "" : " ") + Words[i];
  return out;
}

// On failure, out keeps the lines parsed before the bad one; on success, error is left as it was.
bool DecisionLog_Parse(std::string_view text, std::vector<TDecisionLine>& out, std::string& error) {
  out.clear();
  int32_t number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A last line without a newline is still parsed, and the emptied view then ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Blank lines are counted before they are skipped, so the number matches the line's place in
    // the text.
    ++number;
    const std::vector<std::string_view> words = Split(line);
    if (words.empty()) continue;
    TDecisionLine parsed;
    parsed.Number = number;
    parsed.Verb = std::string(words[0]);
    // "move 120 3 4" gives Verb "move", Clock 120 and Words "3" and "4"; the clock is not among
    // the words.
    if (words.size() < 2 || !ParseInt(words[1], parsed.Clock)) {
      error = "line " + std::to_string(number) + ": no game clock after \"" + parsed.Verb + "\"";
      return false;
    }
    for (size_t i = 2; i < words.size(); ++i) parsed.Words.emplace_back(words[i]);
    out.push_back(std::move(parsed));
  }
  return true;
}
