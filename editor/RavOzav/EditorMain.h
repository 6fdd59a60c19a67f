#pragma once
// The editor program's main block: single-instance hand-over, the main form, the message loop.
int Editor_Main(int argc, char** argv);
// The engine's renderer draws with OpenGL 3.3 core on the view's context: the default format of
// every context, set before the application object exists.
void Editor_SetSurfaceFormat();
