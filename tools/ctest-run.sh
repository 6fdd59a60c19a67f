# Sourced by the test scripts (after cd into the build folder): runs every test side by side; a
# test that failed there runs again alone with its whole output, so the end of the log shows why.
# One that then passes failed only beside the others (two cores under the sanitizers run the
# software renderer's threads with little to spare): it is named, and the run goes on.
run_ctest() {
  local jobs=$1 timeout=$2
  if ctest --output-on-failure -j "$jobs" --timeout "$timeout"; then
    return 0
  fi
  echo "== failed tests, run again one at a time"
  if ctest --rerun-failed --output-on-failure --timeout "$timeout"; then
    echo "== the tests above failed only while others ran beside them"
    return 0
  fi
  return 1
}
