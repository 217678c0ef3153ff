#!/usr/bin/env bash
# `afsvantrel list` of an archive holding 10 000 nested archives (200 000 sub-files, half of
# them plain files at the top): how often the archive is opened (goal: once) and the system
# calls of the whole run, counted with strace.
#
#   bench/list_opens.sh [BUILD_DIR] [RUNS] [FOLDER]     (defaults: build, 1, $TMPDIR or /tmp)
set -euo pipefail
here=$(dirname "$0")
. "$here/paired.sh"
bench_setup 1 afsvantrel bench_open_archive -- "$@"
command -v strace >/dev/null || { echo "strace is missing" >&2; exit 2; }

"$BIN/bench_open_archive" make "$WORK/big.afs" 200000
strace -f -e trace=open,openat -o "$WORK/.opens" "$BIN/afsvantrel" list "$WORK/big.afs" >/dev/null
opens=$(grep -c 'big\.afs' "$WORK/.opens" || true)
strace -f -c -o "$WORK/.calls" "$BIN/afsvantrel" list "$WORK/big.afs" >/dev/null
calls=$(awk '$NF == "total" { print $4 }' "$WORK/.calls")
echo "list of 10 000 nested archives: the archive opened ${opens} times, ${calls} system calls in all"
[ "$opens" -le 1 ] && echo "one open per command: met" || { echo "one open per command: NOT met"; exit 1; }
