#!/usr/bin/env bash
# `make uninstall`: removes every file that `make install` recorded in
# MANIFEST, then the folders of Kibbo's own that are left empty. Asks sudo
# when a file is not the user's to remove.
# Usage: dist/uninstall.sh MANIFEST
set -euo pipefail
manifest=$1
if [ ! -s "$manifest" ]; then
  echo "uninstall: nothing recorded in $manifest: 'make install' writes it" >&2
  exit 1
fi
as_root=()
while IFS= read -r f; do
  [ -n "$f" ] || continue
  if [ -e "$f" ] || [ -L "$f" ]; then
    if [ ! -w "$(dirname "$f")" ] && [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
  fi
done < <(cat "$manifest"; echo)

removed=0
while IFS= read -r f; do
  [ -n "$f" ] || continue
  if [ -e "$f" ] || [ -L "$f" ]; then
    "${as_root[@]}" rm -f -- "$f"
    removed=$((removed + 1))
    # Kibbo's documentation folder goes with its last file.
    case "$(dirname "$f")" in
      */share/doc/kibbo) "${as_root[@]}" rmdir -- "$(dirname "$f")" 2>/dev/null || true ;;
    esac
  fi
done < <(cat "$manifest"; echo)
rm -f -- "$manifest"
echo "uninstall: removed $removed files"
