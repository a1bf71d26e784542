#!/usr/bin/env bash
# The app against an empty Qt Quick Material window (bench_empty_window, same
# compiler and flags), alternated in one Xvfb session, N runs each, medians.
# The empty window runs on Qt Quick's default scene graph (OpenGL; under Xvfb,
# Mesa's llvmpipe on the CPU) and, in a second column, on the software scene
# graph, which the app picks itself where OpenGL has no GPU (as under Xvfb).
# Prints, for the app as a ratio to the empty window:
#   start     wall time from exec to the first frame grabbed and exit
#   welcome   peak RSS with the welcome screen (first frame)
#   home      peak RSS with the home page shown (after the 4.2 s hand-over)
#   section   peak RSS with the longest section open (--open)
#   tour      peak RSS after visiting every tab and screen once (--open with
#             all of them, one after the other)
#   hand-over CPU seconds (user + system) of the welcome hand-over: a run that
#             ends after it minus a run that ends just before it (the main
#             screen is made from 3.2 s on, before both runs end: this is what
#             is left at the hand-over itself)
#   drawn     milliseconds from the hand-over to the first frame of the home
#             page with its content (the app's own log line)
#   cpu 10 s  CPU seconds (user + system) of a run of 10 s from exec
# Usage: bash bench/yardstick.sh [BUILD_DIR]   (N=7 by default; N=3 for a quick look)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-${PATHWEND_BUILD_DIR:-build}}
APP="$BUILD_DIR/src/app/pathwend"
EMPTY="$BUILD_DIR/bench/bench_empty_window"
N=${N:-7}
for bin in "$APP" "$EMPTY"; do
  [ -x "$bin" ] || { echo "missing $bin: build it first (cmake --build $BUILD_DIR --target pathwend bench_empty_window)"; exit 1; }
done
# A desktop session: a display, a session bus and an unlocked keyring, as a
# reader's desktop has (the app reads its theme from the keyring before its
# first frame; without a bus, each start would launch one of its own).
if [ -z "${YARDSTICK_INNER:-}" ]; then
  export YARDSTICK_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x900x24" dbus-run-session -- bash "$0" "$BUILD_DIR"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
mkdir -p "$work/session"
eval "$(echo -n yardstick | HOME="$work/session" gnome-keyring-daemon --unlock --components=secrets | sed 's/^/export /')"

# One run: prints "wall_s peak_kb cpu_s drawn_ms" (drawn_ms: the app's "Main
# screen drawn" line, "-" without one). A fresh HOME and data folder each time.
run() {
  local home
  home=$(mktemp -d "$work/home.XXXX")
  # Wall time to the millisecond (time's own is in hundredths); the picture
  # as BMP, for both programs alike: encoding a PNG of the welcome screen
  # takes some 30 ms against 3 ms for an empty window, which is no part of
  # either's start.
  local t0=$EPOCHREALTIME
  HOME="$home" /usr/bin/time -f "%M %U %S" -o "$home/time" "$@" --screenshot "$home/shot.bmp" >/dev/null 2>"$home/err" || true
  local t1=$EPOCHREALTIME
  local drawn
  drawn=$(sed -n 's/.*Main screen drawn \([0-9.]*\) ms after the hand-over.*/\1/p' "$home/err" | head -1)
  awk -v w="$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')" -v d="${drawn:--}" \
    '{ printf "%s %s %.2f %s\n", w, $1, $2 + $3, d }' "$home/time"
}
# The app keeps its data under the fresh HOME of each run (its default place).
app() { run "$APP" "$@"; }

median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

# Every tab and screen, 700 ms each, the pushed ones closed before the next.
TOUR=home,lamp,profile,preface,conclusion,stage:stage_03,section:stage_22/22.5,section:stage_22/驻足,devotional,prayer,settings,account-delete,privacy,contact
declare -A col
for ((i = 1; i <= N; ++i)); do
  read -r w m _ < <(run "$EMPTY" --screenshot-delay 0);                   col[e_start]+="$w "; col[e_first]+="$m "
  read -r w m _ < <(QT_QUICK_BACKEND=software run "$EMPTY" --screenshot-delay 0); col[s_start]+="$w "; col[s_first]+="$m "
  read -r w m _ < <(app --screenshot-delay 0);                            col[a_start]+="$w "; col[a_first]+="$m "
  read -r _ m _ < <(run "$EMPTY" --screenshot-delay 5000);                col[e_late]+="$m "
  read -r _ m _ < <(QT_QUICK_BACKEND=software run "$EMPTY" --screenshot-delay 5000); col[s_late]+="$m "
  read -r _ m c d < <(app --screenshot-delay 5000);                       col[a_home]+="$m "; col[a_after]+="$c "; col[a_drawn]+="$d "
  read -r _ _ c _ < <(app --screenshot-delay 4000);                       col[a_before]+="$c "
  read -r _ m _ < <(app --open section:stage_22/22.5 --screenshot-delay 5500); col[a_section]+="$m "
  read -r _ m _ < <(app --open "$TOUR" --screenshot-delay 15000);         col[a_tour]+="$m "
  read -r _ _ c _ < <(app --screenshot-delay 10000);                      col[a_cpu10]+="$c "
done

med() { tr ' ' '\n' <<<"${col[$1]}" | grep -v '^$' | grep -v '^-$' | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

e_start=$(med e_start); a_start=$(med a_start); s_start=$(med s_start)
e_first=$(med e_first); a_first=$(med a_first); s_first=$(med s_first)
e_late=$(med e_late); s_late=$(med s_late); a_home=$(med a_home); a_section=$(med a_section); a_tour=$(med a_tour)
handover=$(awk -v a="$(med a_after)" -v b="$(med a_before)" 'BEGIN { printf "%.2f", a - b }')
scene=$(HOME="$work" "$APP" --screenshot "$work/scene.bmp" --screenshot-delay 0 2>&1 | sed -n 's/.*scene graph: //p' | head -1)

echo "Pathwend against an empty Qt Quick Material window, $N alternated runs, medians"
echo "app's scene graph: ${scene:-?}"
printf "%-36s %10s %10s %6s %12s %6s\n" "measure" "app" "empty" "ratio" "empty (sw)" "ratio"
mb() { echo "$(($1 / 1024)) MB"; }
row() { printf "%-36s %10s %10s %6s %12s %6s\n" "$1" "$2" "$3" "$(ratio "$4" "$5")" "$6" "$(ratio "$4" "$7")"; }
row "exec to first frame (and exit)" "${a_start}s" "${e_start}s" "$a_start" "$e_start" "${s_start}s" "$s_start"
row "peak RSS, welcome screen" "$(mb "$a_first")" "$(mb "$e_first")" "$a_first" "$e_first" "$(mb "$s_first")" "$s_first"
row "peak RSS, home page shown" "$(mb "$a_home")" "$(mb "$e_late")" "$a_home" "$e_late" "$(mb "$s_late")" "$s_late"
row "peak RSS, longest section open" "$(mb "$a_section")" "$(mb "$e_late")" "$a_section" "$e_late" "$(mb "$s_late")" "$s_late"
row "peak RSS, every screen visited" "$(mb "$a_tour")" "$(mb "$e_late")" "$a_tour" "$e_late" "$(mb "$s_late")" "$s_late"
printf "%-36s %10s %10s %6s %12s %6s\n" "CPU of the welcome hand-over" "${handover}s" "-" "-" "-" "-"
printf "%-36s %10s %10s %6s %12s %6s\n" "home page drawn after the hand-over" "$(med a_drawn) ms" "-" "-" "-" "-"
printf "%-36s %10s %10s %6s %12s %6s\n" "CPU in the first 10 s" "$(med a_cpu10)s" "-" "-" "-" "-"
