# Sourced by the test scripts (after cd into the build folder): runs every test side by side; a
# test that failed there runs again alone with its whole output, so the end of the log shows why.
# One that then passes failed only beside the others: the stage goes on, but every such test is
# named at the end under one heading (and added to the file TV_RERUN_LOG names, when set, so that
# .ci/run can name them again after the last stage). Each is a fault to mend, not noise.
#   run_ctest JOBS TIMEOUT [CTEST ARGS...]   (the extra arguments choose the tests, e.g. -L)
run_ctest() {
  local jobs=$1 timeout=$2
  shift 2
  if ctest --output-on-failure -j "$jobs" --timeout "$timeout" "$@"; then
    return 0
  fi
  local failed_file=Testing/Temporary/LastTestsFailed.log
  local first=()
  [ -f "$failed_file" ] && mapfile -t first < <(sed 's/^[0-9]*://' "$failed_file")
  echo "== failed tests, run again one at a time"
  local status=0
  ctest --rerun-failed --output-on-failure --timeout "$timeout" || status=1
  local still=()
  [ "$status" -ne 0 ] && [ -f "$failed_file" ] && mapfile -t still < <(sed 's/^[0-9]*://' "$failed_file")
  local alone=() test other stays
  for test in "${first[@]}"; do
    stays=0
    for other in "${still[@]}"; do [ "$other" = "$test" ] && stays=1; done
    [ "$stays" -eq 0 ] && alone+=("$test")
  done
  if [ "${#alone[@]}" -gt 0 ]; then
    echo "== tests that failed beside others and passed alone (${#alone[@]}), in $PWD:"
    printf '  %s\n' "${alone[@]}"
    if [ -n "${TV_RERUN_LOG:-}" ]; then
      for test in "${alone[@]}"; do echo "$(basename "$PWD"): $test"; done >> "$TV_RERUN_LOG"
    fi
  fi
  return "$status"
}
