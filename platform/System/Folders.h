#pragma once
// Where the running program lies and where per-user files go. Both are native paths ("/"
// separators) with a trailing "/", ready to have a file name appended; the engine turns them into
// its own backslash form. Neither call creates a folder.
#include <string>

// Folder of the running executable, e.g. "/opt/thornvale/".
std::string Platform_ProgramFolder();
// Full native path of the running executable.
std::string Platform_ExecutablePath();
// The local application-data folder without a trailing "/": $XDG_DATA_HOME when it is an
// absolute path, else $HOME/.local/share. Empty when neither can be found.
std::string Platform_LocalAppDataFolder();
// The "Thornvale" folder under the local application-data folder, with a trailing "/".
std::string Platform_UserDataFolder();
// Folder for run-time files such as lock files: $XDG_RUNTIME_DIR when it is a folder, else
// $TMPDIR, else "/tmp". No trailing "/".
std::string Platform_RuntimeFolder();
