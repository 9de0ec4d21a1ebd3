#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in the game folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh release
cd game
exec ../build/release/Mirelune "${@:-local}"
