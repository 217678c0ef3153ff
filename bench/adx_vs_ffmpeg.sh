#!/usr/bin/env bash
# Decodes one ten-minute stereo ADX stream (44100 Hz) into a WAV file with the toolkit's decoder
# (afsvantrel adx2wav) and with ffmpeg's ADX decoder, in the same run on the same file, and
# prints the best of several runs of each. Both write to the same folder (memory-backed when
# /dev/shm exists) so that neither pays for a slower disk. Also says whether the two decoders
# gave the same samples; they need not, since ffmpeg derives its prediction coefficients from
# the stream's cut-off frequency with its own rounding, where the toolkit uses fixed ones.
#
# usage: bench/adx_vs_ffmpeg.sh [BUILD_DIR] [RUNS]   (defaults: build, 5)
set -euo pipefail

build=${1:-build}
runs=${2:-5}
bin="$build/bin"
for program in afsvantrel bench_adx_decode; do
  if [ ! -x "$bin/$program" ]; then
    echo "missing $bin/$program: build the targets afsvantrel and bench_adx_decode first" >&2
    exit 1
  fi
done

if ! command -v ffmpeg >/dev/null 2>&1; then
  echo "ffmpeg is missing; installing the Debian package ffmpeg" >&2
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends ffmpeg >/dev/null
fi

base=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm
work=$(mktemp -d "$base/adx-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

stream="$work/ten_minutes.adx"
"$bin/bench_adx_decode" --write-stream "$stream"

# Best wall-clock time of `runs` runs of the command, in milliseconds.
best_ms() {
  local best=""
  for _ in $(seq "$runs"); do
    local start end ms
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

ours=$(best_ms "$bin/afsvantrel" adx2wav "$stream" "$work/ours.wav")
theirs=$(best_ms ffmpeg -nostdin -v error -y -i "$stream" -f wav "$work/ffmpeg.wav")

# The samples of both, without their headers (ffmpeg's WAV may carry extra chunks).
ffmpeg -nostdin -v error -y -i "$stream" -f s16le "$work/ffmpeg.pcm"
tail -c +45 "$work/ours.wav" > "$work/ours.pcm"
if cmp -s "$work/ours.pcm" "$work/ffmpeg.pcm"; then same="identical samples"; else same="samples differ"; fi

printf '%-28s %8s\n' "decoder" "best ms"
printf '%-28s %8d\n' "afsvantrel adx2wav" "$ours"
printf '%-28s %8d\n' "ffmpeg (adx -> wav)" "$theirs"
printf 'stream: %s bytes, 600 s stereo 44100 Hz; %s\n' "$(stat -c %s "$stream")" "$same"
if [ "$ours" -lt "$theirs" ]; then
  echo "afsvantrel is faster"
else
  echo "afsvantrel is NOT faster" >&2
  exit 1
fi
