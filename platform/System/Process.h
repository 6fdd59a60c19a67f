#pragma once
// Starting other programs. The program gets its arguments as an array, never through a shell, so
// no argument text can turn into a command.
#include <string>
#include <vector>

// Starts program (a path; a bare name is looked up in PATH) with args (argv[1..]) in workingDir
// (empty = the current folder) and does not wait for it. False when the program is missing, not
// executable or cannot be started, or workingDir is not a folder.
bool Platform_StartProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& workingDir, int* pidOut = nullptr);
// Waits for a started process to end: its exit code, 128 + the signal number when a signal ended
// it, -1 when pid is not a child of this process.
int Platform_WaitProcess(int pid);
