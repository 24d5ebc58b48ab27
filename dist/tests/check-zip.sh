#!/usr/bin/env bash
# Builds kibbo-VERSION-windows.zip from build/windows with CPack into a
# scratch folder, unpacks it and checks it: kibbo.exe as built, a short text
# with Windows line ends that says how to start and quit, and the licence.
# Usage: check-zip.sh SOURCE_DIR VERSION
SOURCE_DIR=$1 VERSION=$2
. "$SOURCE_DIR/dist/tests/lib.sh"
cd "$SOURCE_DIR"
[ -f build/windows/kibbo.exe ] || { echo "FAIL: build/windows/kibbo.exe is not built (make test builds it)" >&2; exit 1; }
(cd build/windows && cpack -G ZIP -B "$scratch/out") >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; exit 1; }
zip=$scratch/out/kibbo-$VERSION-windows.zip
[ -f "$zip" ] || { echo "FAIL: no $zip; CPack made: $(ls "$scratch/out")" >&2; exit 1; }
pass "CPack made $(basename "$zip")"
mkdir "$scratch/x"
(cd "$scratch/x" && cmake -E tar xf "$zip")
top=kibbo-$VERSION-windows
expected="$top/LICENSE.txt
$top/README.txt
$top/kibbo.exe"
[ "$(files_under "$scratch/x")" = "$expected" ] && pass "the zip holds exactly $top/{kibbo.exe,README.txt,LICENSE.txt}" ||
  { fail "the zip's files differ:"; diff <(echo "$expected") <(files_under "$scratch/x") >&2 || true; }
cmp -s "$scratch/x/$top/kibbo.exe" build/windows/kibbo.exe && pass "kibbo.exe is the Windows build's" ||
  fail "kibbo.exe differs from build/windows/kibbo.exe"
readme=$scratch/x/$top/README.txt
lines=$(wc -l <"$readme")
[ "$(grep -c $'\r$' "$readme")" = "$lines" ] && [ "$lines" -gt 5 ] && pass "README.txt has CRLF line ends" ||
  fail "README.txt is not CRLF text"
for s in "Kibbo $VERSION" "kibbo.exe" "Start" "Quit" "不玩了" "Task"; do
  grep -qF "$s" "$readme" && pass "README.txt says '$s'" || fail "README.txt does not say '$s'"
done
[ "$(tr -d '\r' <"$scratch/x/$top/LICENSE.txt")" = "$(cat LICENSE)" ] && pass "LICENSE.txt is the licence" ||
  fail "LICENSE.txt differs"
finish
