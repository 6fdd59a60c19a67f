#!/usr/bin/env bash
# Builds every fuzz target with clang and the sanitizers, then runs each over its seed corpus
# and for a few more seconds of new inputs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/ccache-env.sh"
build=${TV_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${TV_FUZZ_SECONDS:-10}
"$root/tools/setup.sh"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DTV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)" --target fuzzers
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
failed=0
count=0
while IFS='|' read -r name corpus; do
  [ -n "$name" ] || continue
  count=$((count + 1))
  work=$(mktemp -d)
  scratch=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  echo "== fuzz $name (${seconds}s)"
  if ! TMPDIR="$scratch" "$build/fuzz_bin/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
       -print_final_stats=0 "$work" > "$build/$name.log" 2>&1; then
    echo "FAILED: $name"; tail -40 "$build/$name.log"; failed=$((failed + 1))
  elif [ -n "$(ls -A "$scratch")" ]; then
    # A fuzzer's scratch files go when it ends.
    echo "FAILED: $name left $(ls -A "$scratch" | head -3 | tr '\n' ' ')in its temporary folder"; failed=$((failed + 1))
  fi
  rm -rf "$work" "$scratch"
done < "$build/fuzzers.txt"
echo "fuzz: $((count - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
