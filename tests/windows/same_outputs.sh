#!/usr/bin/env bash
# The Windows programs (run under wine) write byte for byte what this build's write, from the same
# inputs: every file a command writes, its standard output and its exit code, down to a patch made
# with diff and applied with apply. The inputs are the demo files and a disc image made of the
# demo archive with xorriso; each command runs in a folder of its own per build, with the same
# relative paths.
#   same_outputs.sh LINUX_BIN WINDOWS_BIN WINE DEMO_FOLDER
set -euo pipefail
linux=$1 windows=$2 wine=$3 demo=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/same-outputs-XXXXXX")
trap 'rm -rf "$work"' EXIT
# The inputs: the demo files and a disc image holding the demo archive.
inputs=$work/inputs
mkdir -p "$inputs/image"
cp -r "$demo"/. "$inputs/"
cp "$demo/DEMO.AFS" "$inputs/image/DEMO.AFS"
xorriso -as mkisofs -quiet -o "$inputs/GAME.ISO" "$inputs/image" 2>/dev/null
rm -rf "$inputs/image"
printf 'a sub-file of new bytes\n' >"$inputs/new.bin"
# A folder whose path passes Windows' old limit of 260 characters, and names beyond ASCII.
deep=$(printf 'a-folder-of-forty-characters-in-its-name/%.0s' 1 2 3 4 5 6 7)
mkdir -p "$inputs/$deep" "$inputs/café" "$inputs/Jogo"
cp "$demo/sound_tools/SAAA0000.wav" "$inputs/café/Größe.wav"
# The disc image under a name beyond ASCII (and beyond the basic plane), and at a long path: the
# disc image library opens it by its path.
image_name='Jogo/ções ☃ 😀.iso'
cp "$inputs/GAME.ISO" "$inputs/$image_name"
cp "$inputs/GAME.ISO" "$inputs/${deep}GAME.ISO"
# Modded copies for the patch round, made by this build: an archive with a sub-file written in
# place, one in a nested archive and one grown past its slot; a game folder with a player's and
# a team's field changed.
head -c 6000 /dev/zero | tr '\0' 'g' >"$inputs/grown.bin"
(cd "$inputs" &&
 "$linux/afsvantrel" regenerate DEMO.AFS MODDED.AFS --space 2=8192 &&
 "$linux/afsvantrel" import MODDED.AFS 0 new.bin &&
 "$linux/afsvantrel" import MODDED.AFS 1/0 new.bin &&
 "$linux/afsvantrel" import MODDED.AFS 2 grown.bin &&
 cp -r PES3_PC PES3_MOD &&
 "$linux/afsvantrel" player-set PES3_MOD 1 BackName=ABCDE &&
 "$linux/afsvantrel" team-set PES3_MOD 0 short=XYZ) >/dev/null
export WINEDEBUG=-all
failures=0

# run NAME PROGRAM ARGS... [+ PROGRAM ARGS...]: runs the commands, one after the other, in
# $work/linux/NAME and $work/windows/NAME, each holding a copy of the demo files, then compares
# everything the two left there. A zip left there is compared by its entries (names and bytes):
# the dates and permissions it records for them say when and on which system it was written.
run() {
  local name=$1
  shift
  for side in linux windows; do
    local dir=$work/$side/$name
    mkdir -p "$dir"
    cp -r "$inputs"/. "$dir/"
    local step=() arg code program
    for arg in "$@" +; do
      if [ "$arg" != + ]; then step+=("$arg"); continue; fi
      program=${step[0]} code=0
      if [ $side = linux ]; then
        (cd "$dir" && "$linux/$program" "${step[@]:1}" >>stdout.txt 2>/dev/null) || code=$?
      else
        (cd "$dir" && "$wine" "$windows/$program.exe" "${step[@]:1}" >>stdout.txt 2>/dev/null) || code=$?
      fi
      echo "$code" >>"$dir/exit-code.txt"
      step=()
    done
    local zip
    for zip in "$dir"/*.zip; do
      [ -f "$zip" ] || continue
      unzip -Z1 "$zip" >"$zip.entries.txt" && unzip -q "$zip" -d "$zip.entries" && rm "$zip" || true
    done
  done
  # Every command here but the refused one must succeed, so that the comparison is of real work.
  if [ "$name" != refused ] && grep -qv '^0$' "$work/linux/$name/exit-code.txt"; then
    echo "FAILED on Linux: $*"
    failures=$((failures + 1))
  elif diff -r "$work/linux/$name" "$work/windows/$name" >"$work/$name.diff"; then
    echo "same: $*"
  else
    echo "DIFFERENT: $*"
    head -20 "$work/$name.diff"
    failures=$((failures + 1))
  fi
}

run list afsvantrel list DEMO.AFS
run regenerate afsvantrel regenerate DEMO.AFS NEW.AFS --space 0=8192
run unpack afsvantrel unpack DEMO.AFS unpacked
run pack afsvantrel pack sound_tools PACKED.AFS
run media-export afsvantrel media-export DEMO.AFS --offset 34816 all pictures
run media-export-bmp afsvantrel media-export DEMO.AFS --offset 49152 all bitmaps --bmp
run adxencd adxencd sound_tools/SAAA0000.wav NEW.ADX
run adx2wav afsvantrel adx2wav sound_tools/200A1000.adx NEW.WAV
run players-export afsvantrel players-export PES3_PC players.csv
run teams afsvantrel teams WE7_SLPM
run player-set afsvantrel player-set PES3_SLES 1 BackName=ABCDE
run team-set afsvantrel team-set PES3_PC 0 short=XYZ
run iso-list afsvantrel iso-list GAME.ISO
run list-in-image afsvantrel list GAME.ISO:/DEMO.AFS
run regenerate-in-image afsvantrel regenerate GAME.ISO:/DEMO.AFS --in-place
run import afsvantrel import DEMO.AFS 0 new.bin
run long-path afsvantrel regenerate DEMO.AFS "${deep}NEW.AFS"
run names-beyond-ascii afsvantrel unpack DEMO.AFS "café/entpackt"
run names-beyond-ascii-adxencd adxencd "café/Größe.wav" "café/Größe.adx"
run iso-list-beyond-ascii afsvantrel iso-list "$image_name"
run list-in-image-beyond-ascii afsvantrel list "$image_name:/DEMO.AFS"
run extract-from-image-beyond-ascii afsvantrel extract "$image_name:/DEMO.AFS" 1 "café/inner.afs"
run iso-list-long-path afsvantrel iso-list "${deep}GAME.ISO"
run list-in-image-long-path afsvantrel list "${deep}GAME.ISO:/DEMO.AFS"
run patch-archive afsvantrel diff DEMO.AFS MODDED.AFS mod.zip + afsvantrel apply mod.zip DEMO.AFS
run patch-game-folder afsvantrel diff PES3_PC PES3_MOD fields.zip + afsvantrel apply fields.zip PES3_PC
run refused afsvantrel regenerate MISSING.AFS NEW.AFS

echo "$failures command(s) wrote differently"
[ "$failures" -eq 0 ]
