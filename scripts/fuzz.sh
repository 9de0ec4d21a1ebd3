#!/usr/bin/env bash
# fuzz.sh [seconds] [name...]: builds the libFuzzer targets with clang and runs
# each (or the named ones) for the given time on a copy of its seed corpus.
# Works from any folder; everything it writes stays under build/fuzz (the
# grown corpora, the findings, the logs) or the system's temporary folder (the
# scratch game folders of the targets that need one).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-30}
shift || true
bash scripts/install-deps.sh
bash scripts/build.sh fuzz >/dev/null
export LSAN_OPTIONS=suppressions=$root/tests/support/lsan.supp
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in build/fuzz/fuzz/fuzz_*; do names+=("$(basename "$f" | sed 's/^fuzz_//')"); done
fi
failed=0
summary=()
for name in "${names[@]}"; do
  program=$root/build/fuzz/fuzz/fuzz_$name
  if [ ! -x "$program" ]; then
    echo "== $name: no such target" >&2
    failed=1
    continue
  fi
  # Absolute paths: some targets change to a scratch folder of their own.
  work=$root/build/fuzz/corpus/$name
  findings=$root/build/fuzz/findings/$name
  run=$root/build/fuzz/run/$name
  log=$root/build/fuzz/logs/$name.log
  mkdir -p "$work" "$findings" "$run" "$(dirname "$log")"
  [ -d "fuzz/corpus/$name" ] && cp -n "fuzz/corpus/$name"/* "$work"/ 2>/dev/null || true
  echo "== $name ($seconds s)"
  start=$(date +%s)
  status=0
  (cd "$run" && "$program" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
     -artifact_prefix="$findings/" "$work") >"$log" 2>&1 || status=$?
  elapsed=$(( $(date +%s) - start ))
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ "$status" -eq 0 ]; then
    result=ok
  else
    result="FAILED (exit $status, see $log and $findings)"
    failed=1
    grep -m3 -E "^==[0-9]+==ERROR|^SUMMARY|deadly signal|Timeout" "$log" || true
  fi
  summary+=("$(printf '%-20s %12s runs %6s s  %s' "$name" "${execs:-?}" "$elapsed" "$result")")
done
echo
printf '%s\n' "${summary[@]}"
exit "$failed"
