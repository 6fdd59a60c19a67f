#pragma once
// The decision log of a test run: when the program is started with TV_DECISION_LOG naming a file,
// every campaign step the map runs and every window-free campaign action the screens call is
// written there as one line, in the order they happened, with the game clock. A headless replayer
// runs the same calls on the model alone and compares the state hash at the save and load
// markers. The default game writes nothing.
//
// A line: "<verb> <game clock> <words...>"; a verb's last word may hold spaces (a name).
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

constexpr char DecisionLog_Variable[] = "TV_DECISION_LOG";

// Opens the file the environment names (once); false when none is named or it cannot be made.
bool DecisionLog_OpenFromEnvironment();
// Opens (truncating) the file; an empty path closes the log.
bool DecisionLog_Open(const std::string& path);
void DecisionLog_Close();
// Whether lines are being written; call sites skip building their words otherwise.
bool DecisionLog_On();
// One line, from any thread.
void DecisionLog_Write(std::string_view verb, int64_t clock, const std::vector<std::string>& words);

// The milliseconds the strategic AI reads (an army's turn on the map runs on them): a line
// "ms <clock> <milliseconds>" when they differ from the last ones written.
void DecisionLog_Milliseconds(int64_t clock, uint32_t milliseconds);

// Bytes beside the log, in "<log>.<kind><n>" (n counts the files written), written whole to a
// temporary file and renamed; the path, or empty when no log is open or the file cannot be made.
std::string DecisionLog_SideFile(std::string_view kind, std::string_view bytes);

// A real written exactly (hexadecimal), read back by TDecisionLine::Real.
std::string DecisionLog_Real(double value);

template <class... TWords>
void DecisionLog_Line(std::string_view verb, int64_t clock, const TWords&... words) {
  if (!DecisionLog_On()) return;
  [[maybe_unused]] const auto text = [](const auto& word) {
    using TWord = std::decay_t<decltype(word)>;
    if constexpr (std::is_enum_v<TWord>)
      return std::to_string(int64_t(word));
    else if constexpr (std::is_arithmetic_v<TWord>)
      return std::to_string(word);
    else
      return std::string(word);
  };
  DecisionLog_Write(verb, clock, {text(words)...});
}

struct TDecisionLine {
  std::string Verb;
  int64_t Clock = 0;
  std::vector<std::string> Words;
  int32_t Number = 0;  // 1-based line number in the log

  int64_t Int(size_t i) const;  // 0 when missing or not a number
  // Exactly `count` words, each a whole number.
  bool Ints(size_t count) const;
  double Real(size_t i) const;
  // The words from i on joined by single spaces (a name written last).
  std::string Rest(size_t i) const;
};

// The log's lines; false with "line N: reason" at the first malformed one.
bool DecisionLog_Parse(std::string_view text, std::vector<TDecisionLine>& out, std::string& error);
