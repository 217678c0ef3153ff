#!/usr/bin/env bash
# Every comparison script, on a memory-backed folder and on a disk folder, one after another.
#
#   bench/run_all.sh [BUILD_DIR] [RUNS] [TMPFS_FOLDER] [DISK_FOLDER]
#                    (defaults: build, 5, /dev/shm, BUILD_DIR)
set -uo pipefail
here=$(dirname "$0")
build=${1:-build}
runs=${2:-5}
status=0
for folder in "${3:-/dev/shm}" "${4:-$build}"; do
    for script in list_linear list_opens window_large adxencd_vs_ffmpeg adx_vs_ffmpeg export_vs_cp regenerate_vs_cp \
        players_import_vs_cat tiny_files iso_list_vs_isoinfo wav2ces_memory; do
        echo "== $script in $folder"
        "$here/$script.sh" "$build" "$runs" "$folder" || status=1
    done
done
exit $status
