#pragma once
// The one process-wide error text that every engine loader appends to. It is shown in a single
// "ERRORS:" box at shut-down. Appends are serialised so loader threads never tear each other's lines.
#include <string>
#include <string_view>

// Appends LF CR + routine + "(" + argument + ") -> " + reason + "!".
void Engine_AppendError(std::string_view routine, std::string_view argument, std::string_view reason);
// Appends LF CR + line, for the few lines that do not follow the routine(argument) form.
void Engine_AppendErrorLine(std::string_view line);
// A copy of the whole text.
std::string Engine_ErrorText();
bool Engine_HasErrors();
void Engine_ClearErrorText();
