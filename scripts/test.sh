#!/usr/bin/env bash
# Builds everything and runs every test (window tests offscreen, no display needed): once in the
# release build, and once more built with the address and undefined-behaviour sanitizers, so a
# read or write outside a buffer fails a test instead of passing unseen. Both runs include every
# fuzz target run over its seeds and kept inputs. Where clang and its libFuzzer runtime are
# present, each fuzz target then runs for 20 s under the sanitizers (scripts/fuzz.sh); a finding
# fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_SANITIZE=ON >/dev/null
cmake --build build-sanitize
ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)"
if command -v clang++ >/dev/null &&
   echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
   clang++ -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
  scripts/fuzz.sh 20
else
  echo "clang with libFuzzer is missing: the fuzz targets ran over their corpora only"
fi
