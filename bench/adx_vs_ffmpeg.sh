#!/usr/bin/env bash
# Decoding one ten-minute stereo ADX stream (44100 Hz) into a new WAV file with the toolkit's
# decoder (afsvantrel adx2wav) and with ffmpeg's ADX decoder, in paired runs on the same file
# in the same folder; then the peak memory of adx2wav and ces2wav for one and for ten minutes
# of sound, beside ffmpeg's. Also says whether the two decoders gave the same samples; they
# need not, since ffmpeg derives its prediction coefficients from the stream's cut-off
# frequency with its own rounding, where the toolkit uses fixed ones.
#
#   bench/adx_vs_ffmpeg.sh [BUILD_DIR] [RUNS] [FOLDER]   (defaults: build, 7, $TMPDIR or /tmp)
#
# Goals: adx2wav takes at most half ffmpeg's time; the peak memory of both commands stays
# under 16 MiB and does not grow with the length of the sound.
set -euo pipefail
here=$(dirname "$0")
. "$here/paired.sh"
ensure_ffmpeg
bench_setup 7 afsvantrel bench_adx_decode bench_ces_codec -- "$@"

"$BIN/bench_adx_decode" --write-stream "$WORK/ten.adx"
"$BIN/bench_adx_decode" --write-stream "$WORK/one.adx" 60
"$BIN/bench_ces_codec" --write-ces "$WORK/ten.ces" 600
"$BIN/bench_ces_codec" --write-ces "$WORK/one.ces" 60
cat "$WORK"/*.adx "$WORK"/*.ces > /dev/null

# Every run writes a new output file, as a user's conversion does.
fresh() { rm -f "$WORK/ours.wav" "$WORK/ffmpeg.wav"; sync; }
paired "$RUNS" fresh -- "$BIN/afsvantrel" adx2wav "$WORK/ten.adx" "$WORK/ours.wav" \
    -- ffmpeg -nostdin -v error -y -i "$WORK/ten.adx" -f wav "$WORK/ffmpeg.wav"
status=0
echo "adx2wav, ten minutes: median ${OURS_MS} ms; ffmpeg: median ${PEER_MS} ms"
echo "ratios of the pairs: $ALL_RATIOS"
verdict "adx2wav / ffmpeg" "$RATIO" 0.5 || status=1

# The samples of both, without their headers (ffmpeg's WAV may carry extra chunks).
"$BIN/afsvantrel" adx2wav "$WORK/ten.adx" "$WORK/ours.wav"
ffmpeg -nostdin -v error -y -i "$WORK/ten.adx" -f s16le "$WORK/ffmpeg.pcm"
tail -c +45 "$WORK/ours.wav" > "$WORK/ours.pcm"
if cmp -s "$WORK/ours.pcm" "$WORK/ffmpeg.pcm"; then echo "identical samples"; else echo "samples differ"; fi
rm -f "$WORK"/*.pcm "$WORK"/*.wav

adx_one=$(peak_kib "$BIN/afsvantrel" adx2wav "$WORK/one.adx" "$WORK/out.wav")
adx_ten=$(peak_kib "$BIN/afsvantrel" adx2wav "$WORK/ten.adx" "$WORK/out.wav")
ces_one=$(peak_kib "$BIN/afsvantrel" ces2wav "$WORK/one.ces" "$WORK/out.wav")
ces_ten=$(peak_kib "$BIN/afsvantrel" ces2wav "$WORK/ten.ces" "$WORK/out.wav")
ff_ten=$(peak_kib ffmpeg -nostdin -v error -y -i "$WORK/ten.adx" -f wav "$WORK/out.wav")
echo "peak memory (KiB), one minute / ten minutes: adx2wav $adx_one / $adx_ten, ces2wav $ces_one / $ces_ten; ffmpeg (ten) $ff_ten"
for pair in "adx2wav $adx_one $adx_ten" "ces2wav $ces_one $ces_ten"; do
    set -- $pair
    if [ "$3" -lt 16384 ] && [ "$3" -le $(($2 + 1024)) ]; then
        echo "$1 peak memory: under 16 MiB and flat in the length: met"
    else
        echo "$1 peak memory: NOT met"
        status=1
    fi
done
exit $status
