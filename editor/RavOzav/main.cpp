// The editor program.
#include "editor/RavOzav/EditorMain.h"

int main(int argc, char** argv) { return Editor_Main(argc, argv); }
