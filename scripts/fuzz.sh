#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under the address and undefined-behaviour sanitizers
# (build-fuzz/) and runs each for SECONDS (default 20) from its seeds and the inputs kept under
# fuzz/corpus/<name>/, with its dictionary and input cap, as many at a time as there are cores.
# New inputs go to build-fuzz/fuzz-work/<name>/ (copy the useful ones into fuzz/corpus/ by
# hand); a crash, a broken rule, a leak, a slow input or a memory blow-up is written to
# build-fuzz/fuzz-findings/<name>/ and fails the run once every target has had its time.
#   scripts/fuzz.sh [SECONDS]      (FUZZ_JOBS=N runs N at a time instead)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
jobs=${FUZZ_JOBS:-$(nproc)}
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTREL_FUZZ=ON -DVANTREL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz_all
rm -rf "$build/fuzz-findings" "$build/fuzz-logs"
mkdir -p "$build/fuzz-findings" "$build/fuzz-logs" "$build/fuzz-work"
# Leaks inside libraries we cannot mend are not findings (fuzz/lsan.supp says which).
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp"
# The game-data targets write whole game folders for every input: memory-backed is faster.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

run_one() {
  local name=$1 max_len=$2 dictionary=$3 args=()
  mkdir -p "$build/fuzz-work/$name" "$build/fuzz-findings/$name"
  [ -f "fuzz/$dictionary.dict" ] && args+=("-dict=fuzz/$dictionary.dict")
  local dirs=("$build/fuzz-work/$name")
  for d in "$build/fuzz-seeds/$name" "fuzz/corpus/$name"; do [ -d "$d" ] && dirs+=("$d"); done
  if "$build/bin/fuzz_$name" "${args[@]}" -max_len="$max_len" -max_total_time="$seconds" -timeout=30 \
       -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/fuzz-findings/$name/" "${dirs[@]}" \
       >"$build/fuzz-logs/$name.log" 2>&1; then
    echo "fuzz_$name: no finding in ${seconds} s ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-logs/$name.log" | grep -o '[0-9]*$' || echo '?') runs)"
  else
    echo "fuzz_$name: FINDING (log: $build/fuzz-logs/$name.log)"
    tail -n 40 "$build/fuzz-logs/$name.log"
    return 1
  fi
}
export -f run_one
export build seconds

# Every target runs even when one finds something; the run fails if any did.
status=0
xargs -P "$jobs" -L 1 bash -c 'run_one "$0" "$1" "$2"' <"$build/fuzz-targets.txt" || status=1
exit "$status"
