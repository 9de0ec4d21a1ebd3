#!/usr/bin/env bash
# fuzz.sh [seconds] [name...]: builds the libFuzzer targets with clang and runs
# each (or the named ones) for the given time on a copy of its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
bash scripts/install-deps.sh
bash scripts/build.sh fuzz >/dev/null
export LSAN_OPTIONS=suppressions=$PWD/tests/support/lsan.supp
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in build/fuzz/fuzz/fuzz_*; do names+=("$(basename "$f" | sed 's/^fuzz_//')"); done
fi
for name in "${names[@]}"; do
  work=build/fuzz/corpus/$name
  mkdir -p "$work"
  [ -d fuzz/corpus/$name ] && cp -n fuzz/corpus/$name/* "$work"/ 2>/dev/null || true
  echo "== $name ($seconds s)"
  build/fuzz/fuzz/fuzz_$name -max_total_time="$seconds" -print_final_stats=0 "$work" 2>&1 | tail -2
done
