#!/usr/bin/env bash
# `afsvantrel list` of an archive of 200 000 sub-files (half plain files at the top, half in
# nested archives of 10) against the same command on such an archive of 20 000, in one run:
# ten times the sub-files should take at most eleven times as long.
#
#   bench/list_linear.sh [BUILD_DIR] [RUNS] [FOLDER]     (defaults: build, 7, $TMPDIR or /tmp)
set -euo pipefail
here=$(dirname "$0")
. "$here/paired.sh"
build=${1:-build}
runs=${2:-7}
bin="$build/bin"
need_programs "$bin" afsvantrel bench_open_archive
work_folder "${3:-}"

"$bin/bench_open_archive" make "$WORK/big.afs" 200000
"$bin/bench_open_archive" make "$WORK/small.afs" 20000
rows_big=$("$bin/afsvantrel" list "$WORK/big.afs" | wc -l)
rows_small=$("$bin/afsvantrel" list "$WORK/small.afs" | wc -l)

nothing() { :; }
paired "$runs" nothing -- "$bin/afsvantrel" list "$WORK/big.afs" -- "$bin/afsvantrel" list "$WORK/small.afs"
echo "list of 200 000 sub-files ($rows_big lines): median ${OURS_MS} ms"
echo "list of  20 000 sub-files ($rows_small lines): median ${PEER_MS} ms"
echo "ratios of the pairs: $ALL_RATIOS"
verdict "list, 10x the sub-files" "$RATIO" 11
