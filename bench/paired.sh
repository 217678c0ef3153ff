# Helpers for the comparison scripts (sourced, not run): paired runs of our command and its
# peer, alternating which goes first, and medians. Other programs share the machine, so single
# timings are noisy; the median of the per-pair ratios is what the scripts report.

# Milliseconds of wall time of one run of a command (its output discarded).
run_ms() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
    end=$(date +%s%N)
    echo $(( (end - start) / 1000000 ))
}

# Median of the numbers given.
median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# paired RUNS PREPARE -- OURS... -- PEER...
# Runs PREPARE (a shell function or command, e.g. removing the outputs) before every timed run.
# Sets OURS_MS, PEER_MS (medians) and RATIO (median of ours / peer over the pairs).
#
# With WARM_EACH=1, every timed run follows an untimed run of the same command. For commands
# that write a gibibyte: on a virtual machine a run is charged for the memory the run before it
# freed (touching pages the host has taken back costs several times the copy), and how much
# depends on which command that was, so without it each command's time depends on the other.
paired() {
    local runs=$1 prepare=$2
    shift 2
    [ "$1" = "--" ] && shift
    local ours=() peer=()
    while [ "$1" != "--" ]; do ours+=("$1"); shift; done
    shift
    peer=("$@")
    local o_all=() p_all=() r_all=() o p
    # One untimed run of each first: the first run after the setup pays for memory the machine
    # has not handed out lately (on a virtual machine, several times the cost of the copy).
    $prepare; run_ms "${ours[@]}" >/dev/null || return 1
    $prepare; run_ms "${peer[@]}" >/dev/null || return 1
    timed() {
        if [ "${WARM_EACH:-0}" = 1 ]; then $prepare; run_ms "$@" >/dev/null || return 1; fi
        $prepare; run_ms "$@"
    }
    for run in $(seq "$runs"); do
        if [ $((run % 2)) -eq 1 ]; then
            o=$(timed "${ours[@]}") || return 1
            p=$(timed "${peer[@]}") || return 1
        else
            p=$(timed "${peer[@]}") || return 1
            o=$(timed "${ours[@]}") || return 1
        fi
        o_all+=("$o"); p_all+=("$p")
        r_all+=("$(echo "scale=4; $o / ($p + 0.0001)" | bc)")
    done
    OURS_MS=$(median "${o_all[@]}")
    PEER_MS=$(median "${p_all[@]}")
    RATIO=$(median "${r_all[@]}")
    ALL_RATIOS="${r_all[*]}"
}

# Peak resident memory of one run, in KiB.
peak_kib() {
    /usr/bin/time -f "%M" -o "$WORK/.peak" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
    cat "$WORK/.peak"
}

# verdict NAME RATIO GOAL: prints the ratio against its goal; false when it misses.
verdict() {
    if [ "$(echo "$2 <= $3" | bc)" = 1 ]; then
        echo "$1: ratio $2 (goal <= $3): met"
    else
        echo "$1: ratio $2 (goal <= $3): NOT met"
        return 1
    fi
}

# ensure_ffmpeg: installs Debian's ffmpeg when it is missing.
ensure_ffmpeg() {
    command -v ffmpeg >/dev/null 2>&1 && return 0
    echo "ffmpeg is missing; installing the Debian package ffmpeg" >&2
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends ffmpeg >/dev/null
}

# bench_setup DEFAULT_RUNS PROGRAM... -- [BUILD_DIR] [RUNS] [FOLDER]: the arguments every script
# takes; sets BIN and RUNS, checks that the programs are built and makes the work folder.
bench_setup() {
    local default_runs=$1 programs=()
    shift
    while [ "$1" != "--" ]; do programs+=("$1"); shift; done
    shift
    BIN="${1:-build}/bin"
    RUNS=${2:-$default_runs}
    need_programs "$BIN" "${programs[@]}"
    work_folder "${3:-}"
}

# work_folder FOLDER: a fresh folder inside FOLDER (default $TMPDIR or /tmp), removed on exit;
# sets WORK.
work_folder() {
    WORK=$(mktemp -d "${1:-${TMPDIR:-/tmp}}/vantrel-bench.XXXXXX")
    trap 'rm -rf "$WORK"' EXIT INT TERM
    echo "working in $WORK ($(df -T "$WORK" | awk 'NR == 2 { print $2 }'))"
}

# need_programs BIN NAME...: every NAME must be built in BIN.
need_programs() {
    local bin=$1
    shift
    for program in "$@"; do
        [ -x "$bin/$program" ] || { echo "missing $bin/$program: build it first" >&2; exit 2; }
    done
}
