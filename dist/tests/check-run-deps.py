#!/usr/bin/env python3
"""`make run` needs only its own packages: scripts/install-deps' run group.

Checks that the group holds nothing of the tests or the Windows build, then
configures the release preset with KIBBO_TESTS=OFF in a clean folder, builds
the kibbo target there, and finds the Debian package of every file that the
configuration and the build used (the tools and libraries CMake found, every
header the compiler read, every library the linker was given). Each must come
from the run group, from what its packages depend on, or from Debian's
essential set. Start at main(); usage: check-run-deps.py SOURCE_DIR SCRATCH_DIR
"""
import glob
import os
import re
import shutil
import subprocess
import sys

FORBIDDEN = re.compile(r"^(wine.*|.*mingw.*|.*:i386|libgtest.*|libgmock.*|"
                       r"googletest|libbenchmark.*|nlohmann.*|libpng.*-dev|clang.*|libclang.*|python3.*|"
                       r"lintian|oneko|weston|mutter)$")
HEADLESS = {"xvfb", "xdotool", "x11-apps", "x11-utils", "imagemagick"}
# Cache entries that exist only when the tests' finds ran.
TEST_CACHE = re.compile(r"^(GTest_DIR|benchmark_DIR|nlohmann_json_DIR|PNG_[A-Z_]+|Python3_EXECUTABLE|"
                        r"KIBBO_MINGW_[A-Z]+|KIBBO_GIO|KIBBO_DESKTOP_FILE_VALIDATE|X11_X11_INCLUDE_PATH)[:=]")


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, text=True, capture_output=True, **kw).stdout


def group(source, name, display):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    if display:
        env["DISPLAY"] = display
    return run([os.path.join(source, "scripts/install-deps"), "--list", name], env=env).split()


def installed_packages():
    """name -> (depends text, provides text, essential/required) from dpkg's status."""
    out = run(["dpkg-query", "-W", "-f",
               "${Package}\t${Architecture}\t${Status}\t${Essential}\t${Priority}\t${Pre-Depends}, ${Depends}\t${Provides}\n"])
    native = run(["dpkg", "--print-architecture"]).strip()
    pkgs = {}
    for line in out.splitlines():
        name, arch, status, essential, priority, deps, provides = line.split("\t")
        if not status.endswith(" installed") or arch not in (native, "all"):
            continue
        pkgs[name] = (deps, provides, essential == "yes" or priority == "required")
    return pkgs


def closure(roots, pkgs):
    """The packages `roots` need, through Depends and Pre-Depends (any
    installed alternative, virtual names through Provides)."""
    providers = {}
    for name, (_, provides, _) in pkgs.items():
        for p in provides.split(","):
            p = p.strip().split(" ")[0]
            if p:
                providers.setdefault(p, []).append(name)
    seen, todo = set(), list(roots)
    while todo:
        name = todo.pop().split(":")[0]
        if name in seen or name not in pkgs:
            continue
        seen.add(name)
        for alternatives in pkgs[name][0].split(","):
            for alt in alternatives.split("|"):
                dep = alt.strip().split(" ")[0].split(":")[0]
                if dep:
                    todo.extend([dep] if dep in pkgs else providers.get(dep, []))
    return seen


def owners(paths):
    """path -> package, through dpkg -S (trying the path as given, resolved,
    and without the /usr that merged-/usr systems add)."""
    candidates = {}
    for p in paths:
        forms = {p, os.path.realpath(p)}
        forms |= {f[4:] for f in list(forms) if f.startswith("/usr/")}
        candidates[p] = forms
    every = sorted({f for forms in candidates.values() for f in forms})
    found = {}
    out = subprocess.run(["dpkg", "-S", *every], text=True, capture_output=True).stdout
    for line in out.splitlines():
        pkg, _, path = line.partition(": ")
        for name in pkg.split(", "):
            found.setdefault(path.strip(), name.split(":")[0])
    return {p: next((found[f] for f in sorted(forms) if f in found), None) for p, forms in candidates.items()}


def used_files(build):
    files = set()
    for line in open(os.path.join(build, "CMakeCache.txt")):
        m = re.match(r"^[A-Za-z0-9_]+:(FILEPATH|PATH)=(/usr/\S+)$", line.strip())
        if m and os.path.isfile(m.group(2)):
            files.add(m.group(2))
    for dep in glob.glob(os.path.join(build, "**/*.o.d"), recursive=True):
        text = open(dep).read().replace("\\\n", " ")
        files |= {w for w in text.split() if w.startswith("/usr/")}
    for link in glob.glob(os.path.join(build, "CMakeFiles/kibbo.dir/link.txt")):
        files |= {w for w in open(link).read().split() if w.startswith("/usr/") and os.path.isfile(w)}
    return files


def main():
    source, scratch = sys.argv[1], sys.argv[2]
    problems = []
    headless = group(source, "run", None)
    with_display = group(source, "run", ":0")
    for name in sorted(set(headless) | set(with_display)):
        if FORBIDDEN.match(name):
            problems.append(f"the run group holds {name}")
    for name in sorted(HEADLESS):
        if name not in headless:
            problems.append(f"with no display the run group lacks {name}")
        if name in with_display:
            problems.append(f"with a display the run group still holds {name}")

    shutil.rmtree(scratch, ignore_errors=True)
    run(["cmake", "--preset", "release", "-B", scratch, "-DKIBBO_TESTS=OFF"], cwd=source)
    for line in open(os.path.join(scratch, "CMakeCache.txt")):
        if TEST_CACHE.match(line):
            problems.append("configuring with KIBBO_TESTS=OFF still looked for " + line.split(":")[0])
    run(["cmake", "--build", scratch, "--target", "kibbo", "-j2"])
    if not os.access(os.path.join(scratch, "kibbo"), os.X_OK):
        problems.append("the kibbo target built no kibbo")

    pkgs = installed_packages()
    allowed = closure(headless, pkgs) | {n for n, v in pkgs.items() if v[2]}
    files = used_files(scratch)
    headers = sum(1 for f in files if "/include/" in f)
    if headers < 50:
        problems.append(f"only {headers} system headers were found in the build's dependency files")
    packages = {}
    for path, pkg in owners(files).items():
        if pkg is None:
            problems.append(f"no package owns {path}")
        else:
            packages.setdefault(pkg, path)
    for pkg, path in sorted(packages.items()):
        if pkg not in allowed:
            problems.append(f"{path} comes from {pkg}, which the run group does not bring")
    print(f"check-run-deps: {len(files)} files used from {len(packages)} packages: "
          + " ".join(sorted(packages)))
    for p in problems:
        print("check-run-deps:", p)
    shutil.rmtree(scratch, ignore_errors=True)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
