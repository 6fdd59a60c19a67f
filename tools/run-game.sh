#!/usr/bin/env bash
# Installs what is missing, builds the game, its launcher and their data when needed, and starts
# the launcher; its "Game start" starts the game.
#   tools/run-game.sh        build in build/ (TV_BUILD_DIR to choose another) and start
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
build=${TV_BUILD_DIR:-$root/build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
# The two programs pull in the data they run on.
cmake --build "$build" -j "$(nproc)" --target Thornvale Thornvale_Launcher
exec "$build/bin/Thornvale_Launcher" "$@"
