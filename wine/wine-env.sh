# Sourced by the Wine scripts: where the private Wine prefix lives and how every
# Wine process of the checks is started. Start with kibbo_wine, the one way to
# run a Windows program here.
#
# KIBBO_WINE_ROOT (default build/wine in the source tree) holds the prefix and
# its lock; the prefix is kept between runs and made again when this file,
# make-prefix.sh or Wine's version changes.

kibbo_source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export KIBBO_WINE_ROOT=${KIBBO_WINE_ROOT:-$kibbo_source_dir/build/wine}
export WINEPREFIX=$KIBBO_WINE_ROOT/prefix
export WINEARCH=win32
export WINEDEBUG=-all
# No Mono or Gecko install prompts; no menu entries written into $HOME.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Traditional Chinese (Taiwan): Wine takes the ANSI code page 950 from the
# locale's name, whether or not the C library has that locale generated. Only
# Wine processes get it, so other tools don't complain about the locale.
export KIBBO_WINE_LOCALE=zh_TW.UTF-8

kibbo_wine_lock=$KIBBO_WINE_ROOT/prefix.lock
kibbo_wine_stamp=$WINEPREFIX/.kibbo-prefix

kibbo_wine() {
  LC_ALL=$KIBBO_WINE_LOCALE LANG=$KIBBO_WINE_LOCALE wine "$@"
}

# The prefix's identity: Wine's version and the scripts that made it.
kibbo_wine_prefix_id() {
  printf '%s %s\n' "$(wine --version)" \
    "$(cat "$kibbo_source_dir/wine/wine-env.sh" "$kibbo_source_dir/wine/make-prefix.sh" | sha256sum | cut -c1-16)"
}

# Holds the prefix lock on descriptor 9 for the rest of the calling shell, so
# concurrent runs (two ctest invocations, another checkout's build) take turns.
kibbo_wine_lock() {
  mkdir -p "$KIBBO_WINE_ROOT"
  exec 9>"$kibbo_wine_lock"
  if ! flock -w "${1:-900}" 9; then
    echo "wine: timed out waiting for $kibbo_wine_lock" >&2
    return 1
  fi
}
