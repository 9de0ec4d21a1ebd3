#!/usr/bin/env bash
# testOneProcess.sh <build kind> [program...]: runs each test program of a
# built tree (all of them when none is named) as one process, its tests in a
# shuffled order, so that a test that leaves state behind for the next one,
# or needs what another left, fails here. ctest runs every test in a process
# of its own and cannot see that. The seed of each run is printed; rerun one
# program with --gtest_shuffle --gtest_random_seed=<seed> to see it again.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:?usage: testOneProcess.sh <build kind> [program...]}
shift
tree=$PWD/build/$kind
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$PWD/scripts/testOneProcess.sh" "$kind" "$@"
fi
source scripts/testEnvironment.sh
if [ $# -eq 0 ]; then
  mapfile -t programs < <(find "$tree/tests" -maxdepth 1 -name 'test_*' -type f -executable -printf '%f\n' | sort)
else
  programs=("$@")
fi
jobs=${MIRELUNE_JOBS:-$(nproc)}
results=$tree/oneProcess
rm -rf "$results"
mkdir -p "$results"

run_one() {
  local program=$1
  # A folder of its own, as under ctest, made empty for each run.
  local folder=$results/$program
  mkdir -p "$folder"
  cd "$folder"
  if MIRELUNE_TEST_WORKDIR=$folder "$tree/tests/$program" --gtest_shuffle >"$results/$program.log" 2>&1
  then
    echo "passed  $program ($(grep -o 'seed of [0-9]*' "$results/$program.log" | head -1))"
  else
    echo "FAILED  $program ($(grep -o 'seed of [0-9]*' "$results/$program.log" | head -1)), log: $results/$program.log"
    return 1
  fi
}
export -f run_one
export tree results

status=0
printf '%s\n' "${programs[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}' || status=1
if [ $status -ne 0 ]; then
  for log in "$results"/*.log; do
    if grep -q '^\[  FAILED  \]\|ERROR: \(Address\|Thread\|Leak\)Sanitizer\|runtime error' "$log"; then
      echo "---- $log"
      grep -B2 -A20 'Failure$\|FAILED\|Sanitizer\|runtime error' "$log" | head -80
    fi
  done
fi
exit $status
