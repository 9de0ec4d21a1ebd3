#!/usr/bin/env bash
# build.sh <release|test|tsan|fuzz> [target ...]: configures (once) and builds
# one build tree, all of it or only the targets named.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
targets=("${@:2}")
jobs=${MIRELUNE_JOBS:-$(nproc)}
case "$kind" in
  release) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRELUNE_WERROR=ON) ;;
  test)    args=(-DCMAKE_BUILD_TYPE=Debug -DMIRELUNE_SANITIZE=ON -DCMAKE_CXX_FLAGS=-O1 -DMIRELUNE_WERROR=ON) ;;
  tsan)    args=(-DCMAKE_BUILD_TYPE=Debug -DMIRELUNE_TSAN=ON -DCMAKE_CXX_FLAGS=-O1) ;;
  fuzz)    args=(-DCMAKE_BUILD_TYPE=Debug -DMIRELUNE_SANITIZE=ON -DMIRELUNE_FUZZ=ON -DMIRELUNE_TESTS=ON
                 -DMIRELUNE_BENCHMARKS=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMIRELUNE_WERROR=ON) ;;
  *) echo "usage: build.sh release|test|tsan|fuzz [target ...]" >&2; exit 2 ;;
esac
dir=build/$kind
# Configured once, and again when this script's settings for the kind have
# changed since, so that a tree made before gets options added later.
settings="${args[*]}"
if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$dir/buildSettings.txt" 2>/dev/null)" != "$settings" ]; then
  cmake -S . -B "$dir" -G Ninja "${args[@]}" >/dev/null
  printf '%s\n' "$settings" >"$dir/buildSettings.txt"
fi
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$dir" -j "$jobs" --target "${targets[@]}"
else
  cmake --build "$dir" -j "$jobs"
fi
