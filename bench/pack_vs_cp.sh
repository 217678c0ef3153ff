#!/bin/sh
# Unpacking a nest of about 1 GiB into a folder, and packing that folder again, against copying
# the same bytes as loose files with cp -r, in one run.
#
#   bench/pack_vs_cp.sh [BUILD_DIR] [MIB]
#
# Writes the nest with bench_regenerate_nest, unpacks it once (the folder cp -r copies and pack
# reads), reads everything once so that all start from the page cache, then times the best of
# three runs of each. Unpack and pack should each reach at least 80% of cp -r's throughput.
set -eu
build=${1:-build}
mib=${2:-1024}
cli="$build/bin/afsvantrel"
gen="$build/bin/bench_regenerate_nest"
[ -x "$cli" ] && [ -x "$gen" ] || { echo "build afsvantrel and bench_regenerate_nest in $build first" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/pack-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

"$gen" make "$work/nest.afs" "$mib"
"$cli" unpack "$work/nest.afs" "$work/folder" > /dev/null
bytes=$(du -sb "$work/folder" | cut -f1)
cat "$work/nest.afs" > /dev/null
find "$work/folder" -type f -exec cat {} + > /dev/null

# best SECONDS of three runs of a command, each after removing what the last run wrote
best() {
    best_s=""
    for run in 1 2 3; do
        rm -rf "$work/out" "$work/out.afs"
        sync
        /usr/bin/time -f "%e" -o "$work/time" "$@" > /dev/null
        read -r s < "$work/time"
        if [ -z "$best_s" ] || [ "$(echo "$s < $best_s" | bc)" = 1 ]; then best_s=$s; fi
    done
    echo "$best_s"
}

cp_s=$(best cp -r "$work/folder" "$work/out")
unpack_s=$(best "$cli" unpack "$work/nest.afs" "$work/out")
pack_s=$(best "$cli" pack "$work/folder" "$work/out.afs")

mibs() { echo "scale=1; $bytes / 1048576 / $1" | bc; }
unpack_ratio=$(echo "scale=3; $cp_s / $unpack_s" | bc)
pack_ratio=$(echo "scale=3; $cp_s / $pack_s" | bc)
echo "loose files: $bytes bytes in $(find "$work/folder" -type f | wc -l) files"
echo "cp -r:  ${cp_s} s  $(mibs "$cp_s") MiB/s"
echo "unpack: ${unpack_s} s  $(mibs "$unpack_s") MiB/s  ratio to cp -r $unpack_ratio (target 0.8 or more)"
echo "pack:   ${pack_s} s  $(mibs "$pack_s") MiB/s  ratio to cp -r $pack_ratio (target 0.8 or more)"
[ "$(echo "$unpack_ratio >= 0.8 && $pack_ratio >= 0.8" | bc)" = 1 ]
