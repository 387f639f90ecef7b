#!/usr/bin/env bash
# Builds the optimised tree and runs every benchmark program (or those matching $1).
#   scripts/bench.sh [name-substring] [extra benchmark flags...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)"
filter=${1:-}
shift || true
for exe in build/bench/*; do
  [ -x "$exe" ] && [ -f "$exe" ] || continue
  case "$(basename "$exe")" in *"$filter"*) ;; *) continue ;; esac
  echo "== $(basename "$exe")"
  "$exe" "$@"
done
