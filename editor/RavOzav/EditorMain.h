#pragma once
// The editor program's main block: single-instance hand-over, the main form, the message loop.
int Editor_Main(int argc, char** argv);
