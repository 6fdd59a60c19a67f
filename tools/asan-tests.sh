#!/usr/bin/env bash
# Builds everything with clang and the address and undefined-behaviour sanitizers (in build-asan/)
# and runs every test with leak checks on. Leaks of outside libraries (graphics driver, SDL's window,
# fontconfig, D-Bus) are suppressed by tools/sanitizers/lsan.supp; the project's never.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/ccache-env.sh"
build=${TV_ASAN_BUILD_DIR:-$root/build-asan}
jobs=${TV_JOBS:-$(nproc)}
"$root/tools/setup.sh"
# clang at -O1 with line tables only: the instrumented tree compiles in about half the time g++ takes
# at -O2, and reports still name each frame's file and line.
config="-O1 -gline-tables-only -DNDEBUG"
# A tree configured for another compiler is configured afresh.
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang' "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTV_SANITIZE=ON -DTV_BENCH=OFF -DCMAKE_C_FLAGS_RELWITHDEBINFO="$config" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$config"
# TV_ASAN_LIGHT=1 (.ci/run where the whole stage does not fit): only the test programs of the
# model and the file readers are built and run; the program and window tests are left out.
light=(Calculator Tv6_Math Tv6_PathFinder Tv6_System Tv6_Sound platform_System gamedata landscape campaign
       battle campaign_battle game_saves)
chosen=()
if [ "${TV_ASAN_LIGHT:-0}" = 1 ]; then
  targets=()
  for folder in "${light[@]}"; do targets+=("tests/$folder/all"); done
  cmake --build "$build" -j "$jobs" --target "${targets[@]}"
  chosen=(-L "^($(IFS='|'; echo "${light[*]}"))\$")
else
  cmake --build "$build" -j "$jobs"
fi
# This runtime's __tls_get_addr hook takes a dynamic TLS block that happens to start 16 bytes into
# a page for one with an old glibc header, and reads a bogus range from before it; the leak
# checker's tracer then dies scanning it after a test has passed. The hook is only needed for that
# old glibc, so it is off.
export ASAN_OPTIONS="detect_leaks=1 intercept_tls_get_addr=0 ${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/tools/sanitizers/lsan.supp print_suppressions=0 ${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1 ${UBSAN_OPTIONS:-}"
# Mesa's shader cache writes from a thread of its own that is still winding down at exit, where
# the leak checker now and then crashed stopping it; the tests gain nothing from the cache.
export MESA_SHADER_CACHE_DISABLE=true
# The headless drivers from the start of each process (the test main's defaults come after the
# libraries' own start-up): with the default ones, sound and video threads still winding down at
# exit crashed the leak checker's tracer.
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
cd "$build"
. "$root/tools/ctest-run.sh"
# The build makes the sample world: a test that finds it missing fails here instead of skipping.
export TV_REQUIRE_SAMPLE_WORLD=1
# The program and window runs that take minutes each under the sanitizer are left out here: the
# plain stage runs every one of them, and a short run of each program stays (the game's start and
# shell, a new game onto the map, a battle to the victory screen, the editor program, its placing
# and pickers). So are the longest runs of the model on Bench's world (thirty days, and the planner
# over the whole map), whose code the shorter runs here cover, and the tools' second and third runs
# (the build has just run each tool under the sanitizer). The readers' tests all run.
heavy=(
  'editor_window_tests_(document|start|english|views)' editor_generator_window_tests
  editor_brushes_window_tests editor_items_window_tests 'EventsProgram\.' 'BuildingProgram\.'
  'AssaultProgram\.' 'CampProgram\.' 'JournalProgram\.' 'MapProgram\.(KeysAndAGroundClick|TheMenuLiesOnTheMap)'
  'BenchScenarioRun\.ThirtyDays' 'BenchPlanning\.' '(WorldMaker|ScenarioMaker)\.TwoRunsGiveTheSameBytes'
)
if [ "${TV_ASAN_ALL:-0}" != 1 ] && [ "${TV_ASAN_LIGHT:-0}" != 1 ]; then
  chosen+=(-E "^($(IFS='|'; echo "${heavy[*]}"))")
  echo "== left out under the sanitizer (the plain stage runs them; TV_ASAN_ALL=1 runs them here too):"
  printf '  %s\n' "${heavy[@]}"
fi
run_ctest "$jobs" 900 "${chosen[@]}"
