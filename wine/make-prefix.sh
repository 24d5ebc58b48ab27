#!/usr/bin/env bash
# Makes the private Wine prefix that every Wine check runs in, or keeps the one
# already there when it is current: a 32-bit prefix with 細明體 mapped to
# AR PL UMing TW and no sound driver. Prints how long making it took.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine-env.sh
source "$here/wine-env.sh"

kibbo_wine_lock
want=$(kibbo_wine_prefix_id)
if [ -f "$kibbo_wine_stamp" ] && [ "$(cat "$kibbo_wine_stamp")" = "$want" ]; then
  echo "wine prefix: reusing $WINEPREFIX ($want)"
  exit 0
fi

log=$KIBBO_WINE_ROOT/make-prefix.log
reg=$KIBBO_WINE_ROOT/prefix.reg

# The settings, as a registry file in UTF-16 so the Chinese face name survives
# whatever code page regedit reads with. The dialog template asks for 細明體.
write_settings() {
  {
    printf '\xff\xfe'
    iconv -f UTF-8 -t UTF-16LE <<'REG'
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"細明體"="AR PL UMing TW"

[HKEY_CURRENT_USER\Software\Wine\Drivers]
"Audio"=""
REG
  } >"$reg"
}

make_prefix() {
  # A server of an older prefix at this path would serve the new one stale state.
  wineserver -k >/dev/null 2>&1 9>&- || true
  rm -rf "$WINEPREFIX"
  # Without a display wineboot shows no window and needs no X server.
  env -u DISPLAY timeout 300 wineboot -i >"$log" 2>&1 9>&- || return 1
  timeout 120 wineserver -w 9>&- || return 1
  write_settings
  env -u DISPLAY LC_ALL=$KIBBO_WINE_LOCALE timeout 120 wine regedit /S "$(winepath_of "$reg")" >>"$log" 2>&1 9>&- || return 1
  timeout 120 wineserver -w 9>&- || return 1
  # Wine writes the value name 細明體 escaped as UTF-16 code units.
  grep -qF '"\x7d30\x660e\x9ad4"="AR PL UMing TW"' "$WINEPREFIX/system.reg"
}

# regedit takes a Windows path; drive Z: is the Unix root in every prefix.
winepath_of() { printf 'Z:%s' "${1//\//\\}"; }

start=$(date +%s%N)
for attempt in 1 2; do
  if make_prefix; then
    echo "$want" >"$kibbo_wine_stamp"
    elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
    printf 'wine prefix: made %s in %d.%03d s (attempt %d)\n' "$WINEPREFIX" \
      $((elapsed / 1000)) $((elapsed % 1000)) "$attempt"
    exit 0
  fi
  echo "wine prefix: attempt $attempt failed; last lines of $log:" >&2
  tail -n 20 "$log" >&2 || true
done
rm -rf "$WINEPREFIX"
exit 1
