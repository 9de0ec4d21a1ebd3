#!/usr/bin/env bash
# testThreads.sh [ctest argument...]: builds the thread-sanitizer tree for the
# tests that start threads (the game server's thread, the in-process
# transport, the master-request queue, the loaders, the audio mixer) and runs
# them under it. A race found fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
# Programs whose tests all run here, and the suites of the two client-side
# programs that play a game against the server's thread (their other tests
# run on one thread and would only cost time here).
whole=(test_server test_audio test_world test_platform_net test_platform_system test_masterserver test_util)
played=(ClientServerSession PlayedGame RecordedSession EditorSession HudInGame ModeWindowsInGame)
if [ -z "${DISPLAY:-}" ]; then
  bash scripts/build.sh tsan "${whole[@]}" test_client test_interface
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$PWD/scripts/testThreads.sh" "$@"
fi
bash scripts/build.sh tsan "${whole[@]}" test_client test_interface
source scripts/testEnvironment.sh
run() {
  ctest --output-on-failure -j "${MIRELUNE_JOBS:-$(nproc)}" "$@"
}
cd build/tsan
status=0
run -L "^($(IFS='|'; echo "${whole[*]}"))\$" "$@" || status=1
run -L '^(test_client|test_interface)$' -R "^($(IFS='|'; echo "${played[*]}"))\." "$@" || status=1
exit $status
