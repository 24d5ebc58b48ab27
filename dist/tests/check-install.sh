#!/usr/bin/env bash
# Installs build/release into a temporary prefix (cmake --install, then the
# make install / make uninstall wrappers) and checks every file: the binary,
# the desktop entry, the icon at each size, the manual page, the licence.
# The installed kibbo answers --version and lives for a moment on a private Xvfb.
# Usage: check-install.sh SOURCE_DIR VERSION
SOURCE_DIR=$1 VERSION=$2
. "$SOURCE_DIR/dist/tests/lib.sh"
cd "$SOURCE_DIR"
release=build/release
[ -x $release/kibbo ] || { echo "FAIL: $release/kibbo is not built (make kibbo)" >&2; exit 1; }

expected="bin/kibbo
share/applications/kibbo.desktop
share/doc/kibbo/LICENSE
share/icons/hicolor/128x128/apps/kibbo.png
share/icons/hicolor/16x16/apps/kibbo.png
share/icons/hicolor/256x256/apps/kibbo.png
share/icons/hicolor/32x32/apps/kibbo.png
share/icons/hicolor/48x48/apps/kibbo.png
share/icons/hicolor/64x64/apps/kibbo.png
share/man/man6/kibbo.6.gz"

prefix=$scratch/prefix
cmake --install $release --prefix "$prefix" >"$scratch/install.log"
if [ "$(files_under "$prefix")" = "$expected" ]; then pass "cmake --install puts exactly the expected files"
else fail "installed files differ:"; diff <(echo "$expected") <(files_under "$prefix") >&2 || true; fi

# The binary.
[ -x "$prefix/bin/kibbo" ] && pass "bin/kibbo is executable" || fail "bin/kibbo is not executable"
out=$(env -u DISPLAY "$prefix/bin/kibbo" --version) && [ "$out" = "kibbo $VERSION" ] &&
  pass "installed kibbo --version says kibbo $VERSION" || fail "installed kibbo --version said '$out'"

# The desktop entry.
entry=$prefix/share/applications/kibbo.desktop
v=$(desktop-file-validate "$entry" 2>&1) && [ -z "$v" ] && pass "desktop-file-validate accepts the entry" ||
  fail "desktop-file-validate: $v"
for line in "Type=Application" "Name=Kibbo" "Exec=kibbo" "Icon=kibbo" "Categories=Game;Amusement;" "Terminal=false"; do
  grep -qx -- "$line" "$entry" && pass "entry has $line" || fail "entry lacks $line"
done
grep -q '^Comment=.' "$entry" && pass "entry has a Comment" || fail "entry has no Comment"

# The icon, at each size, pixel for pixel the committed art.
for n in 16 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${n}x${n}/apps/kibbo.png
  size=$(png_size "$icon")
  [ "$size" = "${n}x${n}" ] && pass "icon ${n}x${n}" || fail "icon for ${n}x${n} is $size"
  cmp -s "$icon" "dist/icons/kibbo-$n.png" || fail "icon ${n}x${n} is not dist/icons/kibbo-$n.png"
done

# The manual page: compressed without a time stamp, read by man without a
# warning, naming every option that --help lists.
page=$prefix/share/man/man6/kibbo.6.gz
gzip -t "$page" && pass "manual page is gzip" || fail "manual page is not gzip"
[ "$(od -An -tu4 -j4 -N4 "$page" | tr -d ' ')" = 0 ] && pass "manual page has no time stamp" ||
  fail "manual page's gzip has a time stamp"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] && pass "man reads the page without a warning" || fail "man warns: $warnings"
text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g; s/.\x08//g')
for opt in $(env -u DISPLAY "$prefix/bin/kibbo" --help | grep -oE -- '(^| )--?[a-z][a-z-]*(=[a-z-]+)?' | sort -u); do
  grep -qF -- "$opt" <<<"$text" && pass "manual page names $opt" || fail "manual page does not name $opt"
done
grep -qF "kibbo $VERSION" <<<"$text" && pass "manual page carries the version" || fail "manual page lacks the version"

cmp -s "$prefix/share/doc/kibbo/LICENSE" LICENSE && pass "licence installed" || fail "licence differs"

# The installed pet, for a moment, on a private Xvfb.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb=$!
cleanup_extra+=("kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null")
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
if [ ! -s "$scratch/display" ]; then
  fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
else
  DISPLAY=:$(head -n1 "$scratch/display") KIBBO_TRACE=$scratch/trace.jsonl "$prefix/bin/kibbo" \
    >"$scratch/kibbo.log" 2>&1 &
  pet=$!
  for _ in $(seq 100); do grep -q '"frame"' "$scratch/trace.jsonl" 2>/dev/null && break; sleep 0.1; done
  sleep 1
  if kill -0 $pet 2>/dev/null && grep -q '"SetWindowPos"' "$scratch/trace.jsonl" &&
     grep -q '"frame"' "$scratch/trace.jsonl"; then
    pass "the installed pet places its window and draws frames"
  else
    fail "the installed pet did not live: $(cat "$scratch/kibbo.log")"
  fi
  kill $pet 2>/dev/null || true
  for _ in $(seq 50); do kill -0 $pet 2>/dev/null || break; sleep 0.1; done
  kill -0 $pet 2>/dev/null && { fail "the pet ignores SIGTERM"; kill -9 $pet; }
  wait $pet 2>/dev/null || true
fi

# make install / make uninstall, as a user types them.
prefix2=$scratch/prefix2 manifest=$scratch/manifest
make --no-print-directory install PREFIX="$prefix2" INSTALL_MANIFEST="$manifest" >"$scratch/make-install.log" 2>&1 ||
  fail "make install failed: $(tail -5 "$scratch/make-install.log")"
[ "$(files_under "$prefix2")" = "$expected" ] && pass "make install puts the same files" ||
  fail "make install's files differ"
make --no-print-directory uninstall INSTALL_MANIFEST="$manifest" >"$scratch/make-uninstall.log" 2>&1 ||
  fail "make uninstall failed: $(cat "$scratch/make-uninstall.log")"
[ -z "$(files_under "$prefix2")" ] && pass "make uninstall leaves no file" ||
  fail "make uninstall left: $(files_under "$prefix2")"
[ ! -e "$prefix2/share/doc/kibbo" ] && pass "make uninstall removes Kibbo's doc folder" ||
  fail "share/doc/kibbo is left"
make --no-print-directory uninstall INSTALL_MANIFEST="$manifest" >/dev/null 2>&1 &&
  fail "a second make uninstall succeeds with nothing recorded" || pass "a second make uninstall says nothing is recorded"
finish
