#!/usr/bin/env bash
# Installs what is missing, builds the optimised program and starts it. Arguments go to the
# program (Qt's own options, such as -platform, among them).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)" --target vexa
exec build/app/vexa "$@"
