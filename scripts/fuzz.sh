#!/usr/bin/env bash
# Builds every fuzz target (fuzz/<name>_fuzz.cpp) with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, and runs each one for a bounded time from its seed
# corpus (written by fuzz/<name>_seeds.cpp when there is one) and the committed seeds in
# fuzz/corpus/<name>/. Fails on the first crash, leak,
# sanitizer report or hang; the input that caused it is kept in build-fuzz/artifacts/.
#   scripts/fuzz.sh [seconds-per-target]     (default: $FUZZ_SECONDS or 30)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-${FUZZ_SECONDS:-30}}
dir=build-fuzz

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVEXA_BUILD_FUZZ=ON -DVEXA_BUILD_TESTS=OFF -DVEXA_BUILD_BENCH=OFF -DVEXA_BUILD_APP=OFF
cmake --build "$dir" -j "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TMPDIR="$PWD/$dir/tmp"
mkdir -p "$TMPDIR" "$dir/artifacts"

for source in fuzz/*_fuzz.cpp; do
  target=$(basename "$source" .cpp)
  stem=${target%_fuzz}
  corpus="$dir/corpus/$target"
  mkdir -p "$corpus"
  if [ -x "$dir/fuzz/${stem}_seeds" ]; then
    "$dir/fuzz/${stem}_seeds" "$corpus"
  fi
  # Committed seeds (fuzz/corpus/<stem>/) are read but never written to.
  seeds=()
  [ -d "fuzz/corpus/$stem" ] && seeds=("fuzz/corpus/$stem")
  echo "== $target: ${seconds}s"
  "$dir/fuzz/$target" "$corpus" "${seeds[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$dir/artifacts/$target-"
done
rm -rf "$TMPDIR"
