#pragma once
// Effect definition files "Effects\*.aes": one INI file per spell effect; each section after the
// first describes one shown object (a mesh with its timings and material) or the target's look.
// The files come from mods: the reader checks every value it keeps and names stay inside
// Effects\.
#include <cstdint>
#include <string>
#include <vector>
