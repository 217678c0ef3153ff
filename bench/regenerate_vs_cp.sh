#!/usr/bin/env bash
# Regenerating a nest of about 1 GiB into a new file against copying the same bytes with cp
# into a new file, in paired runs in the same folder; then the peak memory of the regeneration
# for that nest and for one a sixteenth of its size (it should not grow with the archive).
#
#   bench/regenerate_vs_cp.sh [BUILD_DIR] [RUNS] [FOLDER] [MIB]
#                             (defaults: build, 5, $TMPDIR or /tmp, 1024)
#
# Goal: the regeneration takes at most 1.1 times cp's time.
set -euo pipefail
here=$(dirname "$0")
. "$here/paired.sh"
mib=${4:-1024}
bench_setup 5 afsvantrel bench_regenerate_nest -- "$@"

"$BIN/bench_regenerate_nest" make "$WORK/nest.afs" "$mib"
"$BIN/bench_regenerate_nest" make "$WORK/small.afs" $((mib / 16))
bytes=$(stat -c %s "$WORK/nest.afs")
cat "$WORK/nest.afs" > /dev/null

# Every run writes a new file; what the previous one wrote goes first and reaches the disk
# outside the timing.
fresh() { rm -f "$WORK/copy.afs" "$WORK/regen.afs"; sync; }
WARM_EACH=1 paired "$RUNS" fresh -- "$BIN/afsvantrel" regenerate "$WORK/nest.afs" "$WORK/regen.afs" \
    -- cp "$WORK/nest.afs" "$WORK/copy.afs"
echo "nest: $bytes bytes"
echo "regenerate: median ${OURS_MS} ms; cp: median ${PEER_MS} ms"
echo "ratios of the pairs: $ALL_RATIOS"
status=0
verdict "regenerate / cp, new file" "$RATIO" 1.1 || status=1

big_kb=$(peak_kib "$BIN/afsvantrel" regenerate "$WORK/nest.afs" "$WORK/regen.afs")
small_kb=$(peak_kib "$BIN/afsvantrel" regenerate "$WORK/small.afs" "$WORK/regen-small.afs")
echo "peak memory: ${big_kb} KiB (a nest of $((mib / 16)) MiB: ${small_kb} KiB)"
exit $status
