#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   tools/test.sh            build in build/ and run the tests
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/ccache-env.sh"
"$root/tools/setup.sh"
build=${TV_BUILD_DIR:-$root/build}
jobs=$(nproc)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"
cd "$build"
. "$root/tools/ctest-run.sh"
# The build makes the sample world: a test that finds it missing fails here instead of skipping.
export TV_REQUIRE_SAMPLE_WORLD=1
run_ctest "$jobs" 600
