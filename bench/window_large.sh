#!/usr/bin/env bash
# The main window on an archive of 200 000 sub-files (half plain files at the top, half in
# 10 000 nested archives of 10): the time from the window's creation to its first painting with
# the list filled, and the peak memory of the whole program, against the peak memory of
# `afsvantrel list` on the same file. Goals: shown in at most 300 ms, at most 64 MiB.
#
#   bench/window_large.sh [BUILD_DIR] [RUNS] [FOLDER]     (defaults: build, 5, $TMPDIR or /tmp)
set -euo pipefail
here=$(dirname "$0")
. "$here/paired.sh"
bench_setup 5 afsvantrel bench_gui_open_window bench_open_archive -- "$@"
export QT_QPA_PLATFORM=offscreen

"$BIN/bench_open_archive" make "$WORK/big.afs" 200000
list_kib=$(peak_kib "$BIN/afsvantrel" list "$WORK/big.afs")
shown=() peaks=()
for run in $(seq "$RUNS"); do
    shown+=("$(/usr/bin/time -f "%M" -o "$WORK/.peak" "$BIN/bench_gui_open_window" show "$WORK/big.afs" 2>/dev/null)")
    peaks+=("$(cat "$WORK/.peak")")
done
shown_ms=$(median "${shown[@]}")
peak=$(median "${peaks[@]}")
echo "window shown in: median ${shown_ms} ms (runs: ${shown[*]})"
echo "window peak: median $((peak / 1024)) MiB; list's peak: $((list_kib / 1024)) MiB"
status=0
[ "$(echo "$shown_ms <= 300" | bc)" = 1 ] && echo "shown in <= 300 ms: met" || { echo "shown in <= 300 ms: NOT met"; status=1; }
[ "$peak" -le $((64 * 1024)) ] && echo "peak <= 64 MiB: met" || { echo "peak <= 64 MiB: NOT met"; status=1; }
exit $status
