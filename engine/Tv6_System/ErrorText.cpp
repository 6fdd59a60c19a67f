/*
 * Keeps the shared error text behind one plain mutex; each function locks it for a single
 * operation, so a check followed by a read is two separate steps.
 */
#include "engine/Tv6_System/ErrorText.h"

#include <mutex>

namespace {
// Created on first use, so static initialisers elsewhere can already append.
std::mutex& ErrorLock() {
  static std::mutex lock;
  return lock;
}
std::string& ErrorStorage() {
  static std::string text;
  return text;
}
}  // namespace

void Engine_AppendErrorLine(std::string_view line) {
  std::lock_guard<std::mutex> guard(ErrorLock());
  std::string& text = ErrorStorage();
  text += "\n\r";
  text += line;
}

void Engine_AppendError(std::string_view routine, std::string_view argument, std::string_view reason) {
  std::string line;
  line.reserve(routine.size() + argument.size() + reason.size() + 8);
  line += routine;
  line += '(';
  line += argument;
  line += ") -> ";
  line += reason;
  line += '!';
  // The line is built without the lock, which the callee takes and which is not recursive.
  Engine_AppendErrorLine(line);
}

std::string Engine_ErrorText() {
  std::lock_guard<std::mutex> guard(ErrorLock());
  return ErrorStorage();
}

bool Engine_HasErrors() {
  std::lock_guard<std::mutex> guard(ErrorLock());
  return !ErrorStorage().empty();
}

void Engine_ClearErrorText() {
  std::lock_guard<std::mutex> guard(ErrorLock());
  ErrorStorage().clear();
}
