#!/usr/bin/env bash
# 110 000 tiny files (64 bytes each, in one folder): `pack` of the folder against `tar cf` of
# it, and `unpack` and `export` of the packed archive against `cp -r` of the folder they write,
# in paired runs in one go. Goals: pack at most 1.0 times tar, unpack and export at most 0.9
# times cp -r.
#
#   bench/tiny_files.sh [BUILD_DIR] [RUNS] [FOLDER]     (defaults: build, 5, $TMPDIR or /tmp)
set -euo pipefail
here=$(dirname "$0")
. "$here/paired.sh"
bench_setup 5 afsvantrel -- "$@"

mkdir "$WORK/tiny"
python3 - "$WORK/tiny" <<'PY'
import os, sys
folder = sys.argv[1]
for i in range(110000):
    with open(os.path.join(folder, "f%06d.bin" % i), "wb") as f:
        f.write(bytes((i + k) & 0xFF for k in range(64)))
PY
"$BIN/afsvantrel" pack "$WORK/tiny" "$WORK/tiny.afs" >/dev/null
"$BIN/afsvantrel" unpack "$WORK/tiny.afs" "$WORK/copy" >/dev/null

status=0
clean() { rm -rf "$WORK/out" "$WORK/out.afs" "$WORK/out.tar"; }
paired "$RUNS" clean -- "$BIN/afsvantrel" pack "$WORK/tiny" "$WORK/out.afs" -- tar cf "$WORK/out.tar" -C "$WORK" tiny
echo "pack: ${OURS_MS} ms, tar cf: ${PEER_MS} ms (ratios: $ALL_RATIOS)"
verdict "pack / tar cf" "$RATIO" 1.0 || status=1
paired "$RUNS" clean -- "$BIN/afsvantrel" unpack "$WORK/tiny.afs" "$WORK/out" -- cp -r "$WORK/copy" "$WORK/out"
echo "unpack: ${OURS_MS} ms, cp -r: ${PEER_MS} ms (ratios: $ALL_RATIOS)"
verdict "unpack / cp -r" "$RATIO" 0.9 || status=1
mkdir_out() { clean; mkdir "$WORK/out"; }
paired "$RUNS" mkdir_out -- "$BIN/afsvantrel" export "$WORK/tiny.afs" "$WORK/out" -- cp -r "$WORK/tiny/." "$WORK/out"
echo "export: ${OURS_MS} ms, cp -r: ${PEER_MS} ms (ratios: $ALL_RATIOS)"
verdict "export / cp -r" "$RATIO" 0.9 || status=1
exit $status
