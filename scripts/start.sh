#!/usr/bin/env bash
# Builds AFSVantrel and starts it on the demo archive (or on the archive named as argument).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
exec build/bin/AFSVantrel "${1:-build/bin/demo/DEMO.AFS}"
