#!/usr/bin/env python3
"""Regenerates every art file of Kibbo: frames, logo, sounds, cursor, icon.

Start here: each module below has generate(root) and writes its files under the
repository root it is given. `artgen.py` writes into this repository;
`artgen.py --check` writes into a scratch folder and fails unless every file
it made is byte for byte the committed one.
"""
import filecmp
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

GENERATORS = ("sprites", "audio", "icons", "desktop_icons")


def generate(root):
    for name in GENERATORS:
        module = __import__(name)
        module.generate(root)


def check():
    with tempfile.TemporaryDirectory() as scratch:
        generate(scratch)
        made = []
        for folder, _, files in os.walk(scratch):
            for f in files:
                made.append(os.path.relpath(os.path.join(folder, f), scratch))
        if not made:
            print("artgen: the generators wrote nothing")
            return 1
        bad = [p for p in sorted(made)
               if not os.path.exists(os.path.join(ROOT, p))
               or not filecmp.cmp(os.path.join(scratch, p), os.path.join(ROOT, p), shallow=False)]
        for p in bad:
            print("artgen: differs from the committed file:", p)
        print(f"artgen: {len(made) - len(bad)} of {len(made)} files match")
        return 1 if bad else 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--check"]:
        sys.exit(check())
    generate(sys.argv[1] if len(sys.argv) > 1 else ROOT)
