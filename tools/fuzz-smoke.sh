#!/usr/bin/env bash
# Builds every fuzz target with clang and the sanitizers, then runs each over its seed corpus
# and for a few more seconds of new inputs (TV_FUZZ_SECONDS), as many side by side as cores.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/ccache-env.sh"
build=${TV_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${TV_FUZZ_SECONDS:-10}
"$root/tools/setup.sh"
# -O1 with line tables only, as the address-sanitizer tree: a crash still names its file and line.
config="-O1 -gline-tables-only -DNDEBUG"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DTV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$config" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$config"
cmake --build "$build" -j "${TV_JOBS:-$(nproc)}" --target fuzzers
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
# One fuzzer a core, side by side: each runs in one process of its own.
jobs=${TV_JOBS:-$(nproc)}
fuzz_one() {
  local name=$1 corpus=$2 work scratch
  work=$(mktemp -d)
  scratch=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  if ! TMPDIR="$scratch" "$build/fuzz_bin/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
       -print_final_stats=0 "$work" > "$build/$name.log" 2>&1; then
    echo "== fuzz $name (${seconds}s): FAILED"
    touch "$build/$name.failed"
  elif [ -n "$(ls -A "$scratch")" ]; then
    # A fuzzer's scratch files go when it ends.
    echo "== fuzz $name (${seconds}s): FAILED, left $(ls -A "$scratch" | head -3 | tr '\n' ' ')in its temporary folder"
    touch "$build/$name.failed"
  else
    echo "== fuzz $name (${seconds}s): passed"
  fi
  rm -rf "$work" "$scratch"
}
rm -f "$build"/*.failed
names=()
while IFS='|' read -r name corpus; do
  [ -n "$name" ] || continue
  names+=("$name")
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  fuzz_one "$name" "$corpus" &
done < "$build/fuzzers.txt"
wait
failed=0
for name in "${names[@]}"; do
  if [ -e "$build/$name.failed" ]; then
    echo "FAILED: $name"; tail -40 "$build/$name.log"; failed=$((failed + 1))
  fi
done
echo "fuzz: $((${#names[@]} - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
