#!/usr/bin/env bash
# Installs what is missing, builds what playing needs (the game and its
# launcher; scripts/test.sh builds the tests and benchmarks) and starts the
# game in the game folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh release Mirelune Launcher
cd game
exec ../build/release/Mirelune "${@:-local}"
