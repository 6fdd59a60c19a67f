/*
 * Hands each message to the installed hook or, without one, writes it to standard error. The hook
 * pointer is atomic, so one thread may swap it while another shows a message.
 */
#include "platform/System/MessageBox.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace {
std::atomic<TMessageBoxHook> g_hook{nullptr};
}

TMessageBoxHook Platform_SetMessageBoxHook(TMessageBoxHook hook) { return g_hook.exchange(hook); }

void Platform_MessageBox(std::string_view caption, std::string_view text, bool error) {
  // Loaded once, so the pointer tested is the one called.
  if (TMessageBoxHook hook = g_hook.load()) {
    hook(caption, text, error);
    return;
  }
  // Engine texts break lines with LF CR; a terminal only wants the LF.
  std::string line;
  line.reserve(caption.size() + text.size() + 16);
  line += error ? "[error] " : "[info] ";
  line += caption;
  line += ": ";
  for (char c : text)
    if (c != '\r') line += c;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}
