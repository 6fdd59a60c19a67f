#!/usr/bin/env bash
# Builds the tests that run threads with ThreadSanitizer (in build-tsan/) and runs those tests.
# Only reports from outside libraries (the graphics driver, Qt) are suppressed, by
# tools/sanitizers/tsan.supp; a report from the project's own code fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/ccache-env.sh"
build=${TV_TSAN_BUILD_DIR:-$root/build-tsan}
jobs=${TV_JOBS:-$(nproc)}
"$root/tools/setup.sh"
flags="-fsanitize=thread -fno-omit-frame-pointer"
# -O1 with line tables only: a report still names each frame's file and line, and the tree compiles
# in a fraction of the time.
config="-O1 -g1 -DNDEBUG"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTV_BENCH=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$config" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$config" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread \
  -DCMAKE_MODULE_LINKER_FLAGS=-fsanitize=thread
# test program (folder under tests/) and the tests in it that run threads
runs=(
  "Tv6_Render/tv6_render_tests RenderThreads*:MeshDevice.LoaderThread*:RenderDeviceTest.Deferred*:RenderDeviceTest.TextureDefaults*:Passes.ManyEntriesAreComputedOnTheWorkerPool"
  "Tv6_System/tv6_system_tests ParallelizerTest.*:ErrorText.AppendsFromManyThreads*:RandomTest.DrawsFromManyThreads*:RandomTest.ThreadsWithStreams*"
  "platform_System/platform_system_tests SyncTest.*"
  "Tv6_Sound/tv6_sound_tests SoundThreads.*"
  "campaign_battle/campaign_battle_tests CampaignRunTest.SideBySide*:CampaignBattlesTest.ForecastsFoughtSideBySide*"
  "game_saves/game_saves_tests SaveGame.ASecondSaveWhileOneIsWrittenIsDropped:Telemetry.AppendsFromTwoThreads*"
  "game_map/game_map_tests MapWorld.WorkerStepsBesideTheDrawingWithoutSceneCalls:MapWorld.ThrowingWorker*"
  "editor_generator/editor_generator_tests *Workers*"
  "editor_brushes/editor_brushes_tests BrushRelief.TouchedChunksShowTheirNewGroundAndNoOtherChunkIsRebuilt"
  "editor_battletest/editor_battletest_tests BattleTestBatch.EveryWorkerFights*"
)
targets=()
for run in "${runs[@]}"; do targets+=("$(basename "${run%% *}")"); done
cmake --build "$build" -j "$jobs" --target "${targets[@]}"
export TSAN_OPTIONS="suppressions=$root/tools/sanitizers/tsan.supp halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
# ThreadSanitizer's shadow memory cannot live with the kernel's widest address randomisation.
norandom=()
if setarch "$(uname -m)" -R true 2>/dev/null; then norandom=(setarch "$(uname -m)" -R); fi
failed=0
for run in "${runs[@]}"; do
  program=${run%% *}
  filter=${run#* }
  echo "== tsan $program"
  if ! (cd "$build/tests/$(dirname "$program")" &&
        "${norandom[@]}" "./$(basename "$program")" --gtest_filter="$filter" --gtest_brief=1); then
    echo "FAILED: $program"
    failed=$((failed + 1))
  fi
done
echo "tsan: ${#runs[@]} programs, $failed failed"
[ "$failed" -eq 0 ]
