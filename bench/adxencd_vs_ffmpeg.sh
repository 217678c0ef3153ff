#!/usr/bin/env bash
# Encoding ten minutes of stereo 44100 Hz into ADX with the companion encoder (adxencd) and
# with ffmpeg's ADX encoder, in paired runs on the same WAV file in the same folder, and the
# signal-to-noise ratio of each result against the source (both decoded with the fixed
# coefficients; adxencd's header carries the cut-off from which decoders that derive their
# coefficients, as ffmpeg does, get nearly the fixed ones).
#
#   bench/adxencd_vs_ffmpeg.sh [BUILD_DIR] [RUNS] [FOLDER]   (defaults: build, 5, $TMPDIR or /tmp)
#
# Goals: adxencd takes at most half of ffmpeg's time, with at least its SNR.
set -euo pipefail
here=$(dirname "$0")
. "$here/paired.sh"
ensure_ffmpeg
bench_setup 5 adxencd bench_converter_codec -- "$@"

"$BIN/bench_converter_codec" --write-wav "$WORK/ten.wav"
cat "$WORK/ten.wav" > /dev/null

fresh() { rm -f "$WORK/ours.adx" "$WORK/ffmpeg.adx"; }
paired "$RUNS" fresh -- "$BIN/adxencd" "$WORK/ten.wav" "$WORK/ours.adx" \
    -- ffmpeg -nostdin -v error -y -i "$WORK/ten.wav" -c:a adpcm_adx -f adx "$WORK/ffmpeg.adx"
status=0
echo "adxencd, ten minutes: median ${OURS_MS} ms; ffmpeg: median ${PEER_MS} ms"
echo "ratios of the pairs: $ALL_RATIOS"
verdict "adxencd / ffmpeg" "$RATIO" 0.5 || status=1

"$BIN/adxencd" "$WORK/ten.wav" "$WORK/ours.adx"
ffmpeg -nostdin -v error -y -i "$WORK/ten.wav" -c:a adpcm_adx -f adx "$WORK/ffmpeg.adx"
ours_db=$("$BIN/bench_converter_codec" --snr "$WORK/ten.wav" "$WORK/ours.adx")
theirs_db=$("$BIN/bench_converter_codec" --snr "$WORK/ten.wav" "$WORK/ffmpeg.adx")
echo "SNR against the source: adxencd $ours_db dB, ffmpeg $theirs_db dB"
if [ "$(echo "$ours_db >= $theirs_db" | bc)" = 1 ]; then echo "SNR at least ffmpeg's: met"; else echo "SNR at least ffmpeg's: NOT met"; status=1; fi
exit $status
