#!/usr/bin/env bash
# `make install`: installs build/release (the kibbo target, built) under PREFIX
# (inside DESTDIR when one is given) and keeps the list of installed files in
# MANIFEST for `make uninstall`. Asks sudo when the prefix is not writable.
# Usage: dist/install.sh PREFIX DESTDIR MANIFEST
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$1 destdir=${2:-} manifest=$3
case "$prefix" in
  /*) ;;
  *) echo "install: PREFIX must be an absolute path, not '$prefix'" >&2; exit 2 ;;
esac

# The nearest folder that exists decides whether we may write there.
target=$destdir$prefix
while [ ! -e "$target" ]; do target=$(dirname "$target"); done
as_root=()
if [ ! -w "$target" ] && [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install: $target is not writable; run as root" >&2; exit 1; }
  echo "install: $target is not writable, installing through sudo"
  as_root=(sudo)
fi

DESTDIR=$destdir "${as_root[@]}" cmake --install build/release --prefix "$prefix"
if [ ${#as_root[@]} -gt 0 ]; then
  sudo chown "$(id -u):$(id -g)" build/release/install_manifest.txt
fi
cp build/release/install_manifest.txt "$manifest"
echo "Kibbo is installed under $destdir$prefix: start it from your menu (Games) or with"
echo "'$prefix/bin/kibbo'; 'make uninstall' removes it again."
