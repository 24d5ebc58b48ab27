#!/usr/bin/env bash
# Runs one command inside a Wine session of its own: the private prefix (made
# or reused by make-prefix.sh, held under its lock), a fresh Xvfb on a free
# display, and a clean Wine server bound to it; all ended again afterwards.
#
#   run-in-session.sh [--depth BITS] [--size WxH] [--wine] -- COMMAND [ARG...]
#
# With --wine, COMMAND is a Windows program run by Wine in the Traditional
# Chinese locale; without it, a native program (such as the end-to-end checks)
# that finds DISPLAY, WINEPREFIX and the rest in its environment.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine-env.sh
source "$here/wine-env.sh"

depth=24
size=1024x768
as_wine=0
while [ $# -gt 0 ]; do
  case $1 in
    --depth) depth=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --wine) as_wine=1; shift ;;
    --) shift; break ;;
    *) echo "run-in-session: unknown option $1" >&2; exit 2 ;;
  esac
done
[ $# -gt 0 ] || { echo "run-in-session: no command" >&2; exit 2; }
if [ "$as_wine" = 1 ] && [ ! -f "$1" ]; then
  echo "run-in-session: $1 is missing: build the windows preset first (make test does)" >&2
  exit 1
fi

"$here/make-prefix.sh" || { echo "run-in-session: no Wine prefix" >&2; exit 1; }
kibbo_wine_lock || exit 1

# Nothing we start keeps the lock's descriptor (9>&-): a straggler must not
# hold the prefix after the session.
scratch=$(mktemp -d)
xvfb_pid=
command_pid=
cleanup() {
  if [ -n "$command_pid" ]; then
    kill "$command_pid" 2>/dev/null
    wait "$command_pid" 2>/dev/null
  fi
  # Wine next, while its display still exists; then the X server we started.
  timeout 30 wineserver -k >/dev/null 2>&1 9>&-
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# A Wine server left from an earlier session would keep the old display.
timeout 30 wineserver -k >/dev/null 2>&1 9>&-

# -displayfd: Xvfb picks a free display and writes its number once it is ready.
# -noreset: the screen keeps its root window even when all clients have gone.
Xvfb -displayfd 3 -screen 0 "${size}x${depth}" -nolisten tcp -noreset \
  3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 9>&- &
xvfb_pid=$!
for _ in $(seq 200); do
  [ -s "$scratch/display" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "run-in-session: Xvfb did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
[ -s "$scratch/display" ] || { echo "run-in-session: Xvfb gave no display in 10 s" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$scratch/display")
echo "wine session: Xvfb on $DISPLAY, ${size} at ${depth} bits per pixel, prefix $WINEPREFIX"

# In the background, so that a TERM from the test driver ends it too.
if [ "$as_wine" = 1 ]; then
  kibbo_wine "$@" 9>&- &
else
  "$@" 9>&- &
fi
command_pid=$!
wait "$command_pid"
status=$?
command_pid=
exit "$status"
