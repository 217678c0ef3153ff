#!/usr/bin/env bash
# `afsvantrel list` of an archive of 200 000 sub-files (half plain files at the top, half in
# nested archives of 10) against the same command on such an archive of 20 000, in one run:
# ten times the sub-files should take at most eleven times as long.
#
#   bench/list_linear.sh [BUILD_DIR] [RUNS] [FOLDER]     (defaults: build, 7, $TMPDIR or /tmp)
set -euo pipefail
here=$(dirname "$0")
. "$here/paired.sh"
bench_setup 7 afsvantrel bench_open_archive -- "$@"

"$BIN/bench_open_archive" make "$WORK/big.afs" 200000
"$BIN/bench_open_archive" make "$WORK/small.afs" 20000
rows_big=$("$BIN/afsvantrel" list "$WORK/big.afs" | wc -l)
rows_small=$("$BIN/afsvantrel" list "$WORK/small.afs" | wc -l)

nothing() { :; }
paired "$RUNS" nothing -- "$BIN/afsvantrel" list "$WORK/big.afs" -- "$BIN/afsvantrel" list "$WORK/small.afs"
echo "list of 200 000 sub-files ($rows_big lines): median ${OURS_MS} ms"
echo "list of  20 000 sub-files ($rows_small lines): median ${PEER_MS} ms"
echo "ratios of the pairs: $ALL_RATIOS"
verdict "list, 10x the sub-files" "$RATIO" 11
