#!/usr/bin/env bash
# Installs what is missing, builds the game and its data, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build tobrinax $(ninja -C build -t targets all 2>/dev/null | grep -q '^gamedata:' && echo gamedata)
cd build
exec ./tobrinax
