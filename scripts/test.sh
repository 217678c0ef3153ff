#!/usr/bin/env bash
# Builds everything and runs every test (window tests offscreen, no display needed): once in the
# release build, and once more built with the address and undefined-behaviour sanitizers, so a
# read or write outside a buffer fails a test instead of passing unseen. Both runs include every
# fuzz target run over its seeds and kept inputs. Then the Windows programs are cross-built and
# their suites run under wine (scripts/build-windows.sh --test, which installs what it needs and
# builds the Windows libraries once into a cache outside the checkout). Last, where clang and its
# libFuzzer runtime are present, each fuzz target runs for 20 s under the sanitizers
# (scripts/fuzz.sh); a finding fails the run. Each stage says how long it took, and a failure
# says in which stage it happened.
set -euo pipefail
cd "$(dirname "$0")/.."
stage_name="" stage_start=$SECONDS
stage() {
  [ -n "$stage_name" ] && echo "==== $stage_name: $((SECONDS - stage_start)) s"
  stage_name=$1 stage_start=$SECONDS
  [ -n "$stage_name" ] && echo "==== $stage_name"
  return 0
}
trap 'status=$?; [ $status -ne 0 ] && [ -n "$stage_name" ] && echo "==== FAILED in stage: $stage_name" >&2' EXIT

stage "Linux release build and suites"
scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"

stage "Sanitizer build and suites"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_SANITIZE=ON >/dev/null
cmake --build build-sanitize
ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)"

# Before the fuzz step: every fixed suite has answered before the time-boxed search starts, and
# the Linux build it compares the Windows programs with is the release one just built.
stage "Windows build and its suites under wine"
VANTREL_JOBS=$(nproc) scripts/build-windows.sh --test

stage "Fuzz targets"
if command -v clang++ >/dev/null &&
   echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
   clang++ -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
  scripts/fuzz.sh 20
else
  echo "clang with libFuzzer is missing: the fuzz targets ran over their corpora only"
fi
stage ""
echo "==== all passed in $SECONDS s"
