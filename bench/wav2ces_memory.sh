#!/usr/bin/env bash
# Peak memory of `afsvantrel wav2ces` encoding one minute and ten minutes of stereo 24 000 Hz
# sound into a bare CES sound. Goal: flat (the same for both) and under 8 MiB.
#
#   bench/wav2ces_memory.sh [BUILD_DIR] [RUNS] [FOLDER]     (defaults: build, 3, $TMPDIR or /tmp)
set -euo pipefail
here=$(dirname "$0")
. "$here/paired.sh"
bench_setup 3 afsvantrel bench_ces_codec -- "$@"

status=0
for seconds in 60 600; do
    "$BIN/bench_ces_codec" --write-wav "$WORK/s$seconds.wav" "$WORK/template.ces" "$seconds"
    peaks=()
    for run in $(seq "$RUNS"); do
        cp "$WORK/template.ces" "$WORK/s$seconds.ces"
        peaks+=("$(peak_kib "$BIN/afsvantrel" wav2ces "$WORK/s$seconds.wav" "$WORK/s$seconds.ces")")
    done
    peak=$(median "${peaks[@]}")
    echo "wav2ces of $seconds s: peak $peak KiB"
    [ "$peak" -lt $((8 * 1024)) ] || status=1
done
[ $status = 0 ] && echo "wav2ces peak < 8 MiB: met" || echo "wav2ces peak < 8 MiB: NOT met"
exit $status
