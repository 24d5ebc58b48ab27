#!/bin/sh
# Builds the fuzz targets with clang's libFuzzer (and ASan, UBSan) into
# BUILD_DIR/fuzz and runs each for SECONDS (20 by default), starting from the
# seeds in fuzz/seeds. Fails, saying what to install, when clang or its
# fuzzer runtime is missing. Usage: fuzz/run-fuzzers.sh BUILD_DIR [SECONDS]
set -eu

src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: fuzz/run-fuzzers.sh BUILD_DIR [SECONDS]}
seconds=${2:-20}
out="$build/fuzz"
cxx=${FUZZ_CXX:-clang++}
mkdir -p "$out"

if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "fuzz: FAILED, $cxx is not installed (scripts/install-deps test installs clang)" >&2
  exit 1
fi
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$out/probe.cpp"
if ! "$cxx" -fsanitize=fuzzer "$out/probe.cpp" -o "$out/probe" >"$out/probe.log" 2>&1; then
  echo "fuzz: FAILED, $cxx has no libFuzzer runtime (scripts/install-deps test installs libclang-rt-dev):" >&2
  cat "$out/probe.log" >&2
  exit 1
fi

flags="-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -Wall -Wextra -Werror"
includes="-I$src -I$src/winapi -I$src/winapi/include"

# target name, then its sources
build_target() {
  name=$1
  shift
  echo "fuzz: building $name"
  # shellcheck disable=SC2086
  "$cxx" $flags $includes "$@" -o "$out/$name"
}
build_target fuzz_dialog_template "$src/fuzz/fuzz_dialog_template.cpp" "$src/winapi/user32/dlgtemplate.cpp"
build_target fuzz_launch_command "$src/fuzz/fuzz_launch_command.cpp" "$src/dialog/homepage.cpp"

status=0
for name in fuzz_dialog_template fuzz_launch_command; do
  seeds="$src/fuzz/seeds/${name#fuzz_}"
  corpus="$out/corpus-$name"
  mkdir -p "$corpus"
  echo "fuzz: running $name for ${seconds}s"
  if ! "$out/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$out/$name-" "$corpus" "$seeds" >"$out/$name.log" 2>&1; then
    echo "fuzz: $name found a fault; its log and input are in $out:"
    tail -n 40 "$out/$name.log"
    status=1
  else
    grep -E 'stat::number_of_executed_units|Done' "$out/$name.log" || true
  fi
done
exit $status
