#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer build and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh test
source scripts/testEnvironment.sh
cd build/test
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "${MIRELUNE_JOBS:-$(nproc)}" "$@"
fi
exec ctest --output-on-failure -j "${MIRELUNE_JOBS:-$(nproc)}" "$@"
