#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer build and runs every test.
# Tests that open a window get a virtual display with Mesa's software OpenGL.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh test
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LIBGL_ALWAYS_SOFTWARE=1
# The software renderer draws on the calling thread: fewer threads for the
# leak checker to stop at exit, and the same pixels.
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
export SDL_AUDIODRIVER=dummy
export ALSOFT_DRIVERS=null
# Nobody is there to click a message box away.
export MIRELUNE_NO_DIALOGS=1
cd build/test
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "${MIRELUNE_JOBS:-$(nproc)}" "$@"
fi
exec ctest --output-on-failure -j "${MIRELUNE_JOBS:-$(nproc)}" "$@"
