# Shared by the packaging checks: a scratch folder removed at the end, and
# one way to report. Sourced; SOURCE_DIR is the repository.
set -euo pipefail
scratch=$(mktemp -d /tmp/kibbo-dist-check.XXXXXX)
cleanup_extra=()
cleanup() {
  local p
  for p in "${cleanup_extra[@]}"; do eval "$p" || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }
finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}
# The files a prefix holds, relative, sorted.
files_under() { (cd "$1" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort); }
# A PNG's "WIDTHxHEIGHT" from its header.
png_size() { python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8]==b"\x89PNG\r\n\x1a\n" else "not-png")' "$1"; }
