#!/usr/bin/env bash
# `afsvantrel players-import` of a whole `players-export` of a synthetic game folder (every
# player, every field) against `cat` of the game's files, the floor of reading them, for each
# edition, in one run. Goal: at most 3 times `cat`.
#
#   bench/players_import_vs_cat.sh [BUILD_DIR] [RUNS] [FOLDER]   (defaults: build, 9, $TMPDIR or /tmp)
set -euo pipefail
here=$(dirname "$0")
. "$here/paired.sh"
bench_setup 9 afsvantrel bench_gamedata -- "$@"

status=0
nothing() { :; }
for edition in 0 1 2; do
    game="$WORK/game$edition"
    "$BIN/bench_gamedata" make "$game" "$edition"
    "$BIN/afsvantrel" players-export "$game" "$WORK/players$edition.csv" >/dev/null
    mapfile -t files < <(find "$game" -type f | sort)
    paired "$RUNS" nothing -- "$BIN/afsvantrel" players-import "$game" "$WORK/players$edition.csv" -- cat "${files[@]}"
    echo "edition $edition: players-import ${OURS_MS} ms, cat of the game files ${PEER_MS} ms (ratios: $ALL_RATIOS)"
    verdict "players-import of a whole export, edition $edition" "$RATIO" 3 || status=1
done
exit $status
