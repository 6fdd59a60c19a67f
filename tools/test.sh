#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   tools/test.sh            build in build/ and run the tests
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/ccache-env.sh"
"$root/tools/setup.sh"
build=${TV_BUILD_DIR:-$root/build}
jobs=$(nproc)
lean=()
# TV_LEAN_BUILD=1 (.ci/run): clang at -O1 with line tables only, which is all a failure's backtrace
# needs, and compiles in a little over half the time g++ takes at -O2; every test still builds and
# runs. The benchmarks' figures come from the default build. TV_NO_BENCH=1 (.ci/run on a machine too
# small for the whole run) leaves the benchmarks out of the build.
compiler=()
if [ "${TV_LEAN_BUILD:-0}" = 1 ]; then
  config="-O1 -gline-tables-only -DNDEBUG"
  lean=("-DCMAKE_C_FLAGS_RELWITHDEBINFO=$config" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$config")
  compiler=(CC=clang-14 CXX=clang++-14)
fi
if [ "${TV_NO_BENCH:-0}" = 1 ]; then lean+=(-DTV_BENCH=OFF); else lean+=(-DTV_BENCH=ON); fi
# A tree configured for the other compiler is configured afresh: CMake keeps the first one it found.
if [ -f "$build/CMakeCache.txt" ]; then
  cached_clang=0
  grep -q '^CMAKE_CXX_COMPILER:.*clang' "$build/CMakeCache.txt" && cached_clang=1
  [ "$cached_clang" = "${TV_LEAN_BUILD:-0}" ] || rm -rf "$build"
fi
env "${compiler[@]}" cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${lean[@]}"
cmake --build "$build" -j "$jobs"
cd "$build"
. "$root/tools/ctest-run.sh"
# The build makes the sample world: a test that finds it missing fails here instead of skipping.
export TV_REQUIRE_SAMPLE_WORLD=1
run_ctest "$jobs" 600
