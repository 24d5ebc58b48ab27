#!/usr/bin/env bash
# Speed, footprint and X traffic of kibbo's two presentations (see-through and
# copy, chosen by KIBBO_DESKTOP) next to oneko, the classic X11 desktop cat.
# Start reading at "Timed runs"; the request counts come after, then the report.
#
# Timed runs: each program runs alone on the same private Xvfb for the same
# time under the same scripted cursor moves, twice, interleaved (see-through,
# copy, oneko, oneko, copy, see-through) so that a machine getting slower or
# faster weighs on all alike. We take the client's CPU (its threads, plus every
# process it started: bench/launch.pl adopts them), the X server's CPU while
# it ran, the client's peak RSS over the whole run, the peak before its first
# sound, and the peak of a sound player process if one runs. CPU figures are
# the mean of the two runs, memory figures the larger.
#
# Request counts: each program runs once more behind xtrace, which logs every
# request; we count them by name from the first MapWindow on (the start-up is
# left out, and the client is killed so that no clean-up is counted) and divide
# by the drawn ticks: kibbo's SetWindowPos lines in its trace (KIBBO_TRACE),
# oneko's SHAPE Mask requests (one per frame it shows). A reply is a request the
# client waited for: a round trip.
#
# Sound: kibbo barks a few times a minute. By default it is given an ALSA
# device beside the machine's own ALSA configuration (a file device over a null
# one, writing into a FIFO that bench/sound-device.pl empties at the pace of
# the pet's sounds), so every bark really opens a device and plays in real
# time; KIBBO_BENCH_SOUND=machine leaves ALSA as the machine has it (with no
# device, a bark only tries, and the first one may go unnoticed).
#
# Usage: bench/compare-oneko.sh [seconds [count-seconds]]
#   seconds: length of each timed run (default 60); count-seconds: length of
#   each xtrace run (default: seconds). KIBBO_PROGRAM picks the kibbo binary
#   (default build/release/kibbo); KIBBO_BENCH_KEEP=1 keeps the logs and traces.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
count_seconds=${2:-$seconds}
kibbo=${KIBBO_PROGRAM:-$PWD/build/release/kibbo}
oneko=$(command -v oneko || echo /usr/games/oneko)
for tool in Xvfb xdotool xtrace convert display perl "$kibbo" "$oneko"; do
  command -v "$tool" >/dev/null || { echo "compare-oneko: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d /tmp/kibbo-bench.XXXXXX)
xvfb_pid= client_pid= launcher_pid= xtrace_pid= device_pid= fake=
cleanup() {
  set +e
  [ -n "$client_pid" ] && kill -KILL "$client_pid" 2>/dev/null
  [ -n "$launcher_pid" ] && kill "$launcher_pid" 2>/dev/null && wait "$launcher_pid" 2>/dev/null
  [ -n "$device_pid" ] && kill "$device_pid" 2>/dev/null && wait "$device_pid" 2>/dev/null
  [ -n "$xtrace_pid" ] && kill "$xtrace_pid" 2>/dev/null && wait "$xtrace_pid" 2>/dev/null
  [ -n "$xtrace_pid" ] && rm -f "/tmp/.X11-unix/X$fake" "/tmp/.X$fake-lock"
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  if [ -n "${KIBBO_BENCH_KEEP:-}" ]; then echo "compare-oneko: files kept in $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "compare-oneko: Xvfb did not start" >&2; exit 1; }
display_number=$(head -n1 "$work/display")
export DISPLAY=:$display_number
# A desktop picture, so that kibbo's screen reads see something real.
convert -size 1024x768 gradient:'#1e3c72-#6a82fb' -fill '#2f6b3a' \
  -draw "polygon 0,768 0,600 300,520 640,600 1024,540 1024,768" "$work/desktop.png"
display -window root "$work/desktop.png" >/dev/null 2>&1 || true

sound_env=()
sound_note="the machine's own ALSA configuration"
if [ "${KIBBO_BENCH_SOUND:-device}" != machine ]; then
  mkfifo "$work/sound.fifo"
  perl bench/sound-device.pl "$work/sound.fifo" "$work/sounded" 11025 &
  device_pid=$!
  # ALSA reads the files of ALSA_CONFIG_PATH in turn: its own, then ours.
  printf 'pcm.!default { type file slave.pcm { type null } file "%s" format "raw" }\n' \
    "$work/sound.fifo" >"$work/sound.conf"
  sound_env=(ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$work/sound.conf")
  sound_note="an ALSA device beside the stock configuration that takes 11025 bytes a second (the pet's sounds are 8-bit mono at 11025 Hz)"
fi

# A sleep without a process: read on a FIFO that nobody writes times out.
mkfifo "$work/clock"
exec 9<>"$work/clock"
nap() { read -r -t "$1" -u 9 _ || true; }

# CPU time of a process, all its threads, in microseconds (the scheduler's
# own count, finer than the clock ticks of /proc/PID/stat).
cpu_us() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ ns += $1 } END { printf "%d", ns / 1000 }'; }
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }

# Watching a run, with builtins only (no process per look): whether it has
# started a sound yet (samples reached the bench's device, ALSA is mapped into
# the client, or a sound player runs), its peak until then, and the largest
# peak of its players: its own children and those that the launcher adopted.
sounded=0 silent_kb=0 child_kb=0
vm_hwm() {  # VmHWM of process $1 in kB, 0 once it is gone
  local key value
  hwm=0
  while read -r key value _; do
    if [ "$key" = VmHWM: ]; then hwm=$value; fi
  done 2>/dev/null <"/proc/$1/status" || true
}
watch_client() {
  local pid=$1 kids=() f line kid maps=()
  for f in /proc/"$pid"/task/*/children /proc/"$launcher_pid"/task/*/children; do
    line=
    read -r line 2>/dev/null <"$f" || true  # the list has no newline: read "fails" yet fills it
    for kid in $line; do [ "$kid" = "$pid" ] || kids+=("$kid"); done
  done
  if [ "$sounded" = 0 ]; then
    mapfile -t maps 2>/dev/null <"/proc/$pid/maps" || true
    if [ "${#kids[@]}" -gt 0 ] || [ -e "$work/sounded" ] || [[ "${maps[*]}" == *libasound* ]]; then
      sounded=1
    else
      vm_hwm "$pid"
      silent_kb=$hwm
    fi
  fi
  for kid in "${kids[@]}"; do
    vm_hwm "$kid"
    if [ "$hwm" -gt "$child_kb" ]; then child_kb=$hwm; fi
  done
  return 0
}

# The same cursor path for all: a point every half second from a fixed
# sequence, with a still spell in the middle of each run (a pet at rest). The
# client is looked at every tenth of a second.
move_cursor() {
  local run_seconds=$1 i=0 x=512 y=384 steps=$(($1 * 2))
  xdotool mousemove 512 384
  while [ "$i" -lt "$steps" ]; do
    if [ "$i" -lt $((steps / 3)) ] || [ "$i" -ge $((steps * 2 / 3)) ]; then
      x=$(( (x * 37 + 211) % 900 + 60 )) y=$(( (y * 53 + 97) % 640 + 60 ))
      xdotool mousemove "$x" "$y"
    fi
    for _ in 1 2 3 4 5; do
      nap 0.1
      watch_client "$client_pid"
    done
    i=$((i + 1))
  done
}

# start_client NAME LOG [VAR=VALUE...]: starts the program of a run in the
# background under bench/launch.pl, with the variables given, as $client_pid
# ($launcher_pid the launcher, which writes LOG.cpu once all have ended). The
# pet's clocks are set, so it does the same things on every run (its start
# place comes from the tick count, all it does later from the time of day).
start_client() {
  local name=$1 log=$2
  shift 2
  if [ "$name" = oneko ]; then
    set -- "$@" "$oneko"
  else
    set -- "$@" KIBBO_DESKTOP="$name" KIBBO_X11_TICKCOUNT=5000 KIBBO_X11_UTC=2026-01-01T00:07:30Z \
      "${sound_env[@]}" "$kibbo"
  fi
  rm -f "$log.cpu" "$log.cpu.pid" "$work/sounded"
  perl bench/launch.pl "$log.cpu" env "$@" >"$log" 2>&1 &
  launcher_pid=$!
  for _ in $(seq 100); do [ -s "$log.cpu.pid" ] && break; nap 0.05; done
  [ -s "$log.cpu.pid" ] || { echo "compare-oneko: $name did not start:" >&2; cat "$log" >&2; exit 1; }
  read -r client_pid <"$log.cpu.pid"
}

# stop_client LOG SIGNAL: ends the client and waits for the launcher, which
# waits for what the client started.
stop_client() {
  kill "-$2" "$client_pid"
  wait "$launcher_pid" 2>/dev/null || true
  client_pid= launcher_pid=
  [ -s "$1.cpu" ] || { echo "compare-oneko: no CPU times in $1.cpu" >&2; exit 1; }
}

# --- Timed runs ---------------------------------------------------------------------

# run NAME: adds "client_us server_us peak_kb silent_kb player_kb others_us"
# as a line of $work/NAME.result (client_us counts all that the client started,
# others_us only what it did not run in its own threads).
run() {
  local name=$1 server0 server1 client peak children others
  server0=$(cpu_us "$xvfb_pid")
  start_client "$name" "$work/$name.log"
  sounded=0 silent_kb=0 child_kb=0
  move_cursor "$seconds"
  kill -0 "$client_pid" 2>/dev/null || { echo "compare-oneko: $name ended early:" >&2; cat "$work/$name.log" >&2; exit 1; }
  client=$(cpu_us "$client_pid")
  peak=$(peak_kb "$client_pid")
  server1=$(cpu_us "$xvfb_pid")
  [ "$sounded" = 1 ] || silent_kb=$peak
  stop_client "$work/$name.log" TERM
  read -r children others <"$work/$name.log.cpu"
  nap 1  # let the server settle (and the device drain) before the next run
  echo "$((client + children + others)) $((server1 - server0)) $peak $silent_kb $child_kb $((children + others))" \
    >>"$work/$name.result"
}

echo "compare-oneko: ${seconds} s a run on $DISPLAY (1024x768x24); kibbo = $kibbo"
echo "sound: $sound_note"
echo "timed runs in the order see-through, copy, oneko, oneko, copy, see-through"
for name in see-through copy oneko oneko copy see-through; do run "$name"; done

# --- Request counts -----------------------------------------------------------------

# A display number for xtrace's fake display that no server uses, here or in
# another mount namespace (abstract sockets are shared; /proc/net/unix lists them).
fake=90
while [ -e "/tmp/.X11-unix/X$fake" ] || [ -e "/tmp/.X$fake-lock" ] ||
      grep -q "/tmp/.X11-unix/X$fake\$" /proc/net/unix; do
  fake=$((fake + 1))
done

# count NAME: one run behind xtrace; writes $work/NAME.xtrace and, for kibbo,
# $work/NAME.trace.
count() {
  local name=$1
  # An X server's lock file, so that no server started meanwhile takes the number.
  printf '%10d\n' $$ >"/tmp/.X$fake-lock"
  xtrace -n -k -D ":$fake" -d "$DISPLAY" -o "$work/$name.xtrace" >/dev/null 2>"$work/$name.xtrace.err" &
  xtrace_pid=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$fake" ] && break; nap 0.05; done
  [ -e "/tmp/.X11-unix/X$fake" ] || { echo "compare-oneko: xtrace did not start" >&2; exit 1; }
  local extra=(DISPLAY=":$fake")
  [ "$name" = oneko ] || extra+=(KIBBO_TRACE="$work/$name.trace")
  start_client "$name" "$work/$name.count.log" "${extra[@]}"
  sounded=0 silent_kb=0 child_kb=0
  move_cursor "$count_seconds"
  [ -s "$work/$name.xtrace" ] || { echo "compare-oneko: $name did not connect through xtrace" >&2; exit 1; }
  kill -0 "$client_pid" 2>/dev/null || { echo "compare-oneko: $name ended early behind xtrace:" >&2; cat "$work/$name.count.log" "$work/$name.xtrace.err" >&2; tail -5 "$work/$name.xtrace" >&2; exit 1; }
  stop_client "$work/$name.count.log" KILL  # no clean-up requests in the counts
  nap 0.5
  kill "$xtrace_pid"
  wait "$xtrace_pid" 2>/dev/null || true
  xtrace_pid=
  rm -f "/tmp/.X11-unix/X$fake" "/tmp/.X$fake-lock"  # xtrace leaves its socket behind
}

# tally NAME: prints "name count" lines (requests by name, "replies", and
# "ticks": the drawn ticks) into $work/NAME.tally.
tally() {
  local name=$1 ticks
  if [ -e "$work/$name.trace" ]; then
    ticks=$(grep -c '"ev":"SetWindowPos"' "$work/$name.trace" || true)
  else
    ticks=$(grep -c 'SHAPE-Request([0-9]*,2): Mask' "$work/$name.xtrace" || true)
  fi
  perl -ne '
    # Counting starts on each connection at its first MapWindow.
    my ($conn) = /^(\d+):/ or next;
    $on{$conn} = 1 if /Request\(8\): MapWindow/;
    next unless $on{$conn};
    if (/:<:[0-9a-f]+: *\d+: (.*?)Request\([\d,]+\): (\w+)/) {
      my ($ext, $req) = ($1, $2);
      $ext =~ s/-$//;
      $count{$ext ne "" ? "$ext:$req" : $req}++;
    }
    if (/:>:[0-9a-f]+:\d+: Reply to (\w+)/) {
      $replies++;
      $count{"reply:$1"}++;
    }
    END {
      print "$_ $count{$_}\n" for sort keys %count;
      printf "replies %d\n", $replies;
    }' "$work/$name.xtrace" >"$work/$name.tally"
  echo "ticks $ticks" >>"$work/$name.tally"
}

echo "request counts: ${count_seconds} s a run behind xtrace, in the order see-through, copy, oneko"
for name in see-through copy oneko; do count "$name"; tally "$name"; done

# --- Report -------------------------------------------------------------------------

combine() {
  awk '{ c += $1; s += $2; if ($3 > p) p = $3; if ($4 > q) q = $4; if ($5 > k) k = $5; h += $6 }
       END { printf "%d %d %d %d %d %d\n", c / NR, s / NR, p, q, k, h / NR }' "$work/$1.result"
}
{
  echo "see-through $(combine see-through)"
  echo "copy $(combine copy)"
  echo "oneko $(combine oneko)"
} >"$work/timed"

perl -e '
  my ($seconds, $count_seconds, $work) = @ARGV;
  my (%t, %q);
  open my $f, "<", "$work/timed" or die;
  while (<$f>) {
    my ($n, @v) = split;
    @{$t{$n}}{qw(client server peak silent child children)} = @v;
  }
  for my $n (qw(see-through copy oneko)) {
    open my $g, "<", "$work/$n.tally" or die;
    while (<$g>) { my ($k, $v) = split; $q{$n}{$k} = $v; }
  }
  my @n = qw(see-through copy oneko);
  my $row = sub {
    my ($label, $fmt, @v) = @_;
    my $o = $v[2];
    printf "%-36s %12s %12s %12s %10s %10s\n", $label, (map { sprintf $fmt, $_ } @v),
      map { $o > 0 ? sprintf("%.2f", $_ / $o) : "-" } @v[0, 1];
  };
  print "\n";
  printf "%-36s %12s %12s %12s %10s %10s\n", "over $seconds s (mean of 2 runs)", @n, "see/oneko", "copy/oneko";
  $row->("client CPU (s)", "%.3f", map { $t{$_}{client} / 1e6 } @n);
  $row->("  of which other processes (s)", "%.3f", map { $t{$_}{children} / 1e6 } @n);
  $row->("X server CPU (s)", "%.3f", map { $t{$_}{server} / 1e6 } @n);
  $row->("client + server CPU (s)", "%.3f", map { ($t{$_}{client} + $t{$_}{server}) / 1e6 } @n);
  $row->("peak RSS (MiB)", "%.2f", map { $t{$_}{peak} / 1024 } @n);
  $row->("peak RSS before a sound (MiB)", "%.2f", map { $t{$_}{silent} / 1024 } @n);
  $row->("peak RSS of a sound player (MiB)", "%.2f", map { $t{$_}{child} / 1024 } @n);

  my %names;
  my %replyNames;
  for my $n (@n) {
    $names{$_} = 1 for grep { !/^(ticks|replies|reply:.*)$/ } keys %{$q{$n}};
    $replyNames{$_} = 1 for grep { /^reply:/ } keys %{$q{$n}};
  }
  my $per = sub { my ($n, $k) = @_; $q{$n}{ticks} ? ($q{$n}{$k} // 0) / $q{$n}{ticks} : 0 };
  my $total = sub { my $n = shift; my $s = 0; $s += $q{$n}{$_} for keys %names; $s };
  print "\n";
  printf "%-36s %12s %12s %12s %10s %10s\n", "X requests, $count_seconds s behind xtrace", @n, "see/oneko", "copy/oneko";
  $row->("drawn ticks", "%d", map { $q{$_}{ticks} } @n);
  $row->("requests per drawn tick", "%.2f", map { $q{$_}{ticks} ? $total->($_) / $q{$_}{ticks} : 0 } @n);
  $row->("round trips (replies) per drawn tick", "%.3f", map { $per->($_, "replies") } @n);
  for my $k (sort { $per->("see-through", $b) <=> $per->("see-through", $a) || $a cmp $b } keys %replyNames) {
    (my $label = $k) =~ s/^reply:/  answering /;
    $row->($label, "%.3f", map { $per->($_, $k) } @n);
  }
  print "by request, per drawn tick:\n";
  my %sum;
  for my $k (keys %names) { $sum{$k} += $per->($_, $k) for @n; }
  for my $k (sort { $sum{$b} <=> $sum{$a} || $a cmp $b } keys %names) {
    $row->("  $k", "%.3f", map { $per->($_, $k) } @n);
  }

  my $cpu = sub { $t{$_[0]}{client} + $t{$_[0]}{server} };
  my $cpuRatio = $cpu->("oneko") > 0 ? $cpu->("see-through") / $cpu->("oneko") : 99;
  my $rtt = $per->("see-through", "replies");
  print "\n";
  printf "goal: see-through client + server CPU at most 0.8x oneko: %s (%.2fx)\n",
    $cpuRatio <= 0.8 ? "met" : "missed", $cpuRatio;
  printf "goal: see-through makes no X round trip per drawn tick (at most one every four): %s (%.3f)\n",
    $rtt <= 0.25 ? "met" : "missed", $rtt;
  for my $n (qw(see-through copy)) {
    my $r = $t{oneko}{peak} > 0 ? $t{$n}{peak} / $t{oneko}{peak} : 99;
    printf "goal: %s peak RSS, first sound included, within 1.2x of oneko: %s (%.2fx)\n",
      $n, $r <= 1.2 ? "met" : "missed", $r;
  }
' "$seconds" "$count_seconds" "$work"
