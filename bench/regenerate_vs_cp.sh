#!/bin/sh
# Regenerating a nest of about 1 GiB against copying the same bytes with cp, in one run.
#
#   bench/regenerate_vs_cp.sh [BUILD_DIR] [MIB]
#
# Writes the nest with bench_regenerate_nest, reads it once so that both programs start from
# the page cache, then times the best of three runs of each. The regeneration should reach at
# least 80% of cp's throughput; its peak memory is printed for a nest a sixteenth of the size
# too, and should not grow with the archive.
set -eu
build=${1:-build}
mib=${2:-1024}
cli="$build/bin/afsvantrel"
gen="$build/bin/bench_regenerate_nest"
[ -x "$cli" ] && [ -x "$gen" ] || { echo "build afsvantrel and bench_regenerate_nest in $build first" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/regen-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

"$gen" make "$work/nest.afs" "$mib"
"$gen" make "$work/small.afs" $((mib / 16))
bytes=$(stat -c %s "$work/nest.afs")
cat "$work/nest.afs" > /dev/null

# best SECONDS and peak KIB of three runs of a command
best() {
    best_s=""; best_kb=0
    for run in 1 2 3; do
        rm -f "$work/copy.afs" "$work/regen.afs"
        sync
        /usr/bin/time -f "%e %M" -o "$work/time" "$@" > /dev/null
        read -r s kb < "$work/time"
        if [ -z "$best_s" ] || [ "$(echo "$s < $best_s" | bc)" = 1 ]; then best_s=$s; fi
        [ "$kb" -gt "$best_kb" ] && best_kb=$kb
    done
    echo "$best_s $best_kb"
}

set -- $(best cp "$work/nest.afs" "$work/copy.afs"); cp_s=$1; cp_kb=$2
set -- $(best "$cli" regenerate "$work/nest.afs" "$work/regen.afs"); re_s=$1; re_kb=$2
set -- $(best "$cli" regenerate "$work/small.afs" "$work/regen.afs"); small_kb=$2

mibs() { echo "scale=1; $bytes / 1048576 / $1" | bc; }
ratio=$(echo "scale=3; $cp_s / $re_s" | bc)
echo "nest: $bytes bytes"
echo "cp:         ${cp_s} s  $(mibs "$cp_s") MiB/s  peak ${cp_kb} KiB"
echo "regenerate: ${re_s} s  $(mibs "$re_s") MiB/s  peak ${re_kb} KiB (a nest of $((mib / 16)) MiB: ${small_kb} KiB)"
echo "regenerate / cp throughput: $ratio (target 0.8 or more)"
[ "$(echo "$ratio >= 0.8" | bc)" = 1 ]
