#!/usr/bin/env bash
# Speed and footprint of kibbo next to oneko, the classic X11 desktop cat: each
# runs alone on the same private Xvfb for the same time under the same scripted
# cursor moves; we print the client's CPU, the X server's CPU while it ran, the
# client's peak RSS, and kibbo/oneko for each. Kibbo's sound library is
# opened at its first bark, so its peak is also told as it stood before that.
# Usage: bench/compare-oneko.sh [seconds]   (default 60 a run; KIBBO_PROGRAM picks the
# kibbo binary, default build/release/kibbo)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
kibbo=${KIBBO_PROGRAM:-$PWD/build/release/kibbo}
oneko=$(command -v oneko || echo /usr/games/oneko)
for tool in Xvfb xdotool convert display "$kibbo" "$oneko"; do
  command -v "$tool" >/dev/null || { echo "compare-oneko: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d /tmp/kibbo-bench.XXXXXX)
xvfb_pid= client_pid=
cleanup() {
  set +e
  [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null && wait "$client_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "compare-oneko: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
# A desktop picture, so that kibbo's screen reads see something real.
convert -size 1024x768 gradient:'#1e3c72-#6a82fb' -fill '#2f6b3a' \
  -draw "polygon 0,768 0,600 300,520 640,600 1024,540 1024,768" "$work/desktop.png"
display -window root "$work/desktop.png" >/dev/null 2>&1 || true

# CPU time of a process, all its threads, in microseconds (the scheduler's
# own count, finer than the clock ticks of /proc/PID/stat).
cpu_us() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ ns += $1 } END { printf "%d", ns / 1000 }'; }
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
# The peak so far while the process has not mapped ALSA (it has not tried to
# make a sound yet), or the last such figure once it has.
silent_kb=0
note_silent_peak() {
  grep -q libasound "/proc/$1/maps" 2>/dev/null || silent_kb=$(peak_kb "$1")
}

# The same cursor path for both: a point every half second from a fixed
# sequence, with a still spell in the middle of each run (a pet at rest).
move_cursor() {
  local i=0 x=512 y=384 steps=$((seconds * 2))
  xdotool mousemove 512 384
  while [ "$i" -lt "$steps" ]; do
    if [ "$i" -lt $((steps / 3)) ] || [ "$i" -ge $((steps * 2 / 3)) ]; then
      x=$(( (x * 37 + 211) % 900 + 60 )) y=$(( (y * 53 + 97) % 640 + 60 ))
      xdotool mousemove "$x" "$y"
    fi
    sleep 0.5
    note_silent_peak "$client_pid"
    i=$((i + 1))
  done
}

# run NAME COMMAND...: adds "client_us server_us peak_kb silent_kb" as a line
# of $work/NAME.result.
run() {
  local name=$1
  shift
  local server0 server1 client
  server0=$(cpu_us "$xvfb_pid")
  "$@" >"$work/$name.log" 2>&1 &
  client_pid=$!
  silent_kb=0
  move_cursor
  kill -0 "$client_pid" 2>/dev/null || { echo "compare-oneko: $name ended early:" >&2; cat "$work/$name.log" >&2; exit 1; }
  client=$(cpu_us "$client_pid")
  local peak
  peak=$(peak_kb "$client_pid")
  server1=$(cpu_us "$xvfb_pid")
  kill "$client_pid"
  wait "$client_pid" 2>/dev/null || true
  client_pid=
  sleep 1  # let the server settle before the next run
  echo "$client $((server1 - server0)) $peak $silent_kb" >>"$work/$name.result"
}

echo "compare-oneko: ${seconds} s each, twice, on $DISPLAY (1024x768x24); kibbo = $kibbo"
# The pet's clocks are set, so it does the same things on every run (its start
# place comes from the tick count, all it does later from the time of day).
# Each runs twice, in the order kibbo, oneko, oneko, kibbo, so that a machine
# getting slower or faster meanwhile weighs on both alike; CPU figures are the
# mean of the two runs, memory figures the larger.
pet() { run kibbo env KIBBO_X11_TICKCOUNT=5000 KIBBO_X11_UTC=2026-01-01T00:07:30Z "$kibbo"; }
pet
run oneko "$oneko"
run oneko "$oneko"
pet
combine() {
  awk '{ c += $1; s += $2; if ($3 > p) p = $3; if ($4 > q) q = $4 }
       END { printf "%d %d %d %d\n", c / NR, s / NR, p, q }' "$1"
}
read -r k_client k_server k_peak k_silent < <(combine "$work/kibbo.result")
read -r o_client o_server o_peak o_silent < <(combine "$work/oneko.result")

awk -v t=1000000 -v kc="$k_client" -v ks="$k_server" -v kp="$k_peak" \
    -v oc="$o_client" -v os="$o_server" -v op="$o_peak" -v s="$seconds" \
    -v ks2="$k_silent" -v os2="$o_silent" 'BEGIN {
  printf "%-30s %10s %10s %12s\n", "over " s " s", "kibbo", "oneko", "kibbo/oneko"
  row("client CPU (s)", kc / t, oc / t)
  row("X server CPU (s)", ks / t, os / t)
  row("client + server CPU (s)", (kc + ks) / t, (oc + os) / t)
  row("peak RSS (MiB)", kp / 1024, op / 1024)
  row("peak RSS before a sound (MiB)", ks2 / 1024, os2 / 1024)
  cpuOk = (kc + ks) <= (oc + os)
  rssOk = kp <= 1.2 * op
  printf "goal: CPU (client + server) no more than oneko: %s\n", cpuOk ? "met" : "missed"
  printf "goal: peak RSS within 1.2x of oneko: %s\n", rssOk ? "met" : "missed"
}
function row(label, k, o) {
  printf "%-30s %10.3f %10.3f %12s\n", label, k, o, (o > 0 ? sprintf("%.2f", k / o) : "-")
}'
