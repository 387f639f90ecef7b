#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: first the optimised build, then the
# same suite under AddressSanitizer + UndefinedBehaviorSanitizer, then a bounded run of every
# fuzz target (scripts/fuzz.sh).
#   scripts/test.sh               everything (what CI runs)
#   scripts/test.sh --quick       optimised build only
#   scripts/test.sh --sanitize    sanitizer build and fuzzing only
set -euo pipefail
cd "$(dirname "$0")/.."

mode=all
case "${1:-}" in
  --quick) mode=quick ;;
  --sanitize) mode=sanitize ;;
  "") ;;
  *) echo "usage: $0 [--quick|--sanitize]" >&2; exit 2 ;;
esac

bash scripts/deps.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

bash scripts/check-format.sh

run_suite() {  # build-dir cmake-args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
}

if [ "$mode" != sanitize ]; then
  run_suite build -DCMAKE_BUILD_TYPE=Release
fi
if [ "$mode" != quick ]; then
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DVEXA_SANITIZE=ON -DVEXA_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
fi
if [ "$mode" != quick ]; then
  bash scripts/fuzz.sh
fi
