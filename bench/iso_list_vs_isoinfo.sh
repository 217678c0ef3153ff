#!/usr/bin/env bash
# `afsvantrel iso-list` of a disc image of 20 000 files (100 folders of 200) against
# `isoinfo -l` of the same image, in paired runs. Goal: at most 0.8 times isoinfo's time.
#
#   bench/iso_list_vs_isoinfo.sh [BUILD_DIR] [RUNS] [FOLDER]   (defaults: build, 9, $TMPDIR or /tmp)
set -euo pipefail
here=$(dirname "$0")
. "$here/paired.sh"
bench_setup 9 afsvantrel -- "$@"
command -v genisoimage >/dev/null && command -v isoinfo >/dev/null || { echo "genisoimage and isoinfo are missing" >&2; exit 2; }

mkdir "$WORK/tree"
python3 - "$WORK/tree" <<'PY'
import os, sys
for d in range(100):
    folder = os.path.join(sys.argv[1], "D%03d" % d)
    os.mkdir(folder)
    for f in range(200):
        with open(os.path.join(folder, "F%03d.BIN" % f), "wb") as out:
            out.write(b"x" * 16)
PY
genisoimage -quiet -o "$WORK/image.iso" "$WORK/tree"
rm -rf "$WORK/tree"
nothing() { :; }
paired "$RUNS" nothing -- "$BIN/afsvantrel" iso-list "$WORK/image.iso" -- isoinfo -l -i "$WORK/image.iso"
echo "iso-list: ${OURS_MS} ms, isoinfo -l: ${PEER_MS} ms (ratios: $ALL_RATIOS)"
verdict "iso-list / isoinfo -l" "$RATIO" 0.8
