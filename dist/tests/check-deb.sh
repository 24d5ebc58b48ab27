#!/usr/bin/env bash
# Builds the Debian package from build/release with CPack into a scratch
# folder and checks it: the control fields (Depends from dpkg-shlibdeps plus
# the libraries opened with dlopen, Recommends the dialog's font), every file
# in place and owned by root, a stripped binary that runs from the extracted
# package, and lintian without an error.
# Usage: check-deb.sh SOURCE_DIR VERSION
SOURCE_DIR=$1 VERSION=$2
. "$SOURCE_DIR/dist/tests/lib.sh"
cd "$SOURCE_DIR"
[ -x build/release/kibbo ] || { echo "FAIL: build/release/kibbo is not built (make kibbo)" >&2; exit 1; }
(cd build/release && cpack -G DEB -B "$scratch/out") >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; exit 1; }
deb=$scratch/out/kibbo_${VERSION}-1_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "FAIL: no $deb; CPack made: $(ls "$scratch/out")" >&2; exit 1; }
pass "CPack made $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kibbo ] && pass "Package: kibbo" || fail "Package: $(field Package)"
[ "$(field Version)" = "$VERSION-1" ] && pass "Version: $VERSION-1" || fail "Version: $(field Version)"
[ "$(field Section)" = games ] && pass "Section: games" || fail "Section: $(field Section)"
[ "$(field Recommends)" = fonts-arphic-uming ] && pass "Recommends: fonts-arphic-uming" ||
  fail "Recommends: $(field Recommends)"
depends=$(field Depends)
# libc6, libx11-6, libxext6 and libxrandr2 come from dpkg-shlibdeps (libc6 with
# a version, libxrandr2 with the one that lists monitors); the rest are opened
# with dlopen.
for dep in 'libc6 \(>= [0-9.]+\)' libx11-6 libxext6 'libxrandr2 \(>= [0-9:.]+\)' libfreetype6 \
    libfontconfig1 libasound2; do
  grep -Eq "(^|, )$dep(,|$)" <<<"$depends" && pass "Depends names $dep" || fail "Depends lacks $dep: $depends"
done
[ -n "$(field Description)" ] && [ -n "$(field Maintainer)" ] && pass "Description and Maintainer" ||
  fail "no Description or Maintainer"

expected="usr/games/kibbo
usr/share/applications/kibbo.desktop
usr/share/doc/kibbo/changelog.Debian.gz
usr/share/doc/kibbo/copyright
usr/share/icons/hicolor/128x128/apps/kibbo.png
usr/share/icons/hicolor/16x16/apps/kibbo.png
usr/share/icons/hicolor/256x256/apps/kibbo.png
usr/share/icons/hicolor/32x32/apps/kibbo.png
usr/share/icons/hicolor/48x48/apps/kibbo.png
usr/share/icons/hicolor/64x64/apps/kibbo.png
usr/share/man/man6/kibbo.6.gz"
listing=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ {sub(/^\.\//, "", $6); print $6}' <<<"$listing" | LC_ALL=C sort)
[ "$files" = "$expected" ] && pass "the package holds exactly the expected files" ||
  { fail "the package's files differ:"; diff <(echo "$expected") <(echo "$files") >&2 || true; }
[ -z "$(awk '$2 != "root/root"' <<<"$listing")" ] && pass "every entry is root's" || fail "entries not owned by root"

mkdir "$scratch/root"
dpkg-deb -x "$deb" "$scratch/root"
program=$scratch/root/usr/games/kibbo
out=$(env -u DISPLAY "$program" --version) && [ "$out" = "kibbo $VERSION" ] &&
  pass "the extracted kibbo --version says kibbo $VERSION" || fail "the extracted kibbo said '$out'"
file "$program" | grep -q ', stripped' && pass "the binary is stripped" || fail "not stripped: $(file "$program")"
for n in 16 32 48 64 128 256; do
  cmp -s "$scratch/root/usr/share/icons/hicolor/${n}x${n}/apps/kibbo.png" "dist/icons/kibbo-$n.png" ||
    fail "icon ${n}x${n} differs from dist/icons/kibbo-$n.png"
done
zcat "$scratch/root/usr/share/doc/kibbo/changelog.Debian.gz" | head -n1 | grep -q "^kibbo ($VERSION-1) " &&
  pass "the changelog names this version" || fail "the changelog's first line names another version"
grep -q '^License: Expat' "$scratch/root/usr/share/doc/kibbo/copyright" &&
  grep -q 'the Kibbo developers' "$scratch/root/usr/share/doc/kibbo/copyright" &&
  pass "the copyright file names the MIT (Expat) licence" || fail "the copyright file lacks the licence"

lintian --fail-on error --allow-root "$deb" >"$scratch/lintian.log" 2>&1
status=$?
sed 's/^/  lintian: /' "$scratch/lintian.log"
if [ $status -eq 0 ] && ! grep -q '^E:' "$scratch/lintian.log"; then pass "lintian reports no error"
else fail "lintian reports errors (exit $status)"; fi
finish
