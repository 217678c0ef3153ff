#!/usr/bin/env bash
# Exporting a folder of 4 096 sub-files (1 GiB) with `afsvantrel export` against `cp -r` of
# the same files into a new folder, in paired runs in the same folder.
#
#   bench/export_vs_cp.sh [BUILD_DIR] [RUNS] [FOLDER]   (defaults: build, 5, $TMPDIR or /tmp)
#
# Goal: the export takes at most 1.1 times cp's time.
set -euo pipefail
here=$(dirname "$0")
. "$here/paired.sh"
bench_setup 5 afsvantrel bench_export_folder -- "$@"

"$BIN/bench_export_folder" make "$WORK/flat.afs" 4096 256
"$BIN/afsvantrel" export "$WORK/flat.afs" "$WORK/files" > /dev/null
cat "$WORK/flat.afs" "$WORK"/files/* > /dev/null

fresh() { rm -rf "$WORK/exported" "$WORK/copied"; sync; }
WARM_EACH=1 paired "$RUNS" fresh -- "$BIN/afsvantrel" export "$WORK/flat.afs" "$WORK/exported" \
    -- cp -r "$WORK/files" "$WORK/copied"
echo "export of 4096 sub-files: median ${OURS_MS} ms; cp -r: median ${PEER_MS} ms"
echo "ratios of the pairs: $ALL_RATIOS"
verdict "export / cp -r" "$RATIO" 1.1
