#!/usr/bin/env bash
# build.sh <release|test|tsan|fuzz>: configures (once) and builds one build tree.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
jobs=${MIRELUNE_JOBS:-$(nproc)}
case "$kind" in
  release) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  test)    args=(-DCMAKE_BUILD_TYPE=Debug -DMIRELUNE_SANITIZE=ON -DCMAKE_CXX_FLAGS=-O1) ;;
  tsan)    args=(-DCMAKE_BUILD_TYPE=Debug -DMIRELUNE_TSAN=ON -DCMAKE_CXX_FLAGS=-O1) ;;
  fuzz)    args=(-DCMAKE_BUILD_TYPE=Debug -DMIRELUNE_SANITIZE=ON -DMIRELUNE_FUZZ=ON -DMIRELUNE_TESTS=ON
                 -DMIRELUNE_BENCHMARKS=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "usage: build.sh release|test|tsan|fuzz" >&2; exit 2 ;;
esac
dir=build/$kind
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja "${args[@]}" >/dev/null
fi
cmake --build "$dir" -j "$jobs"
