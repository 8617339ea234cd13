#!/usr/bin/env python3
"""scripts/format on a small tree of its own: --check names the sources that are not laid out and
changes nothing; formatting lays them out, leaves build folders alone and is done after one run.
The same in a git checkout (new files not yet added count, ignored ones do not) and in a plain
folder. Skipped (77) without clang-format 14."""
import os
import shutil
import subprocess
import sys
import tempfile

top = sys.argv[1]
script = os.path.join(top, "scripts", "format")

formatter = next((f for f in ("clang-format-14", "clang-format")
                  if shutil.which(f) and "version 14." in subprocess.run([f, "--version"], capture_output=True,
                                                                         text=True).stdout), None)
if formatter is None:
    print("no clang-format 14: skipped")
    sys.exit(77)

failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


# Laid out already, and not: the second is what the formatter would rewrite.
tidy = "int twice(int x) { return 2 * x; }\n"
untidy = "int  twice( int x )\n{\n  return 2*x;\n}\n"
sources = {
    "music/Laid.cpp": tidy,
    "music/Untidy.cpp": untidy,
    "scene/Untidy.h": "#pragma once\nstruct  Cell{int line;int column;};\n",
    "build/generated/Table.cpp": untidy,       # a build folder
    "build-web/Page.cpp": untidy,              # another
    "notes/untidy.txt": untidy,                # not a source
}


def make_tree(root, with_git):
    os.makedirs(os.path.join(root, "scripts"))
    shutil.copy(script, os.path.join(root, "scripts", "format"))
    shutil.copy(os.path.join(top, ".clang-format"), root)
    for path, text in sources.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "w") as f:
            f.write(text)
    if with_git:
        with open(os.path.join(root, ".gitignore"), "w") as f:
            f.write("/build*/\n")
        git = ["git", "-C", root, "-c", "user.name=t", "-c", "user.email=t@t"]
        subprocess.run(git + ["init", "-q"], check=True)
        subprocess.run(git + ["add", "music/Laid.cpp", "music/Untidy.cpp", ".gitignore"], check=True)
        subprocess.run(git + ["commit", "-q", "-m", "t"], check=True)
        # scene/Untidy.h stays untracked: a new file not yet added.


def snapshot(root):
    return {path: open(os.path.join(root, path)).read() for path in sources}


def run(root, *args):
    env = dict(os.environ, ZARVIK_JOBS="2")
    return subprocess.run([os.path.join(root, "scripts", "format"), *args], capture_output=True, text=True, env=env)


for with_git in (True, False):
    kind = "git checkout" if with_git else "plain folder"
    with tempfile.TemporaryDirectory(prefix="zarvik_format_") as root:
        make_tree(root, with_git)
        before = snapshot(root)

        r = run(root, "--check")
        expect(r.returncode == 1, f"{kind}: --check on untidy sources ends with 1, not {r.returncode}")
        named = [line.strip() for line in r.stderr.splitlines()[1:]]
        expect(named == ["music/Untidy.cpp", "scene/Untidy.h"],
               f"{kind}: --check names the two untidy sources and nothing else: {named}")
        expect(snapshot(root) == before, f"{kind}: --check changes no file")

        r = run(root)
        expect(r.returncode == 0, f"{kind}: formatting ends with 0: {r.stderr}")
        after = snapshot(root)
        expect(after["music/Untidy.cpp"] == tidy, f"{kind}: the untidy source is laid out: {after['music/Untidy.cpp']!r}")
        expect(after["scene/Untidy.h"] != before["scene/Untidy.h"], f"{kind}: the new header is laid out")
        for path in ("music/Laid.cpp", "build/generated/Table.cpp", "build-web/Page.cpp", "notes/untidy.txt"):
            expect(after[path] == before[path], f"{kind}: {path} is left as it was")

        r = run(root)
        expect(snapshot(root) == after, f"{kind}: a second run changes nothing")
        r = run(root, "--check")
        expect(r.returncode == 0 and r.stderr == "", f"{kind}: --check passes once laid out: {r.returncode} {r.stderr}")

        r = run(root, "--fix")
        expect(r.returncode == 2 and "usage" in r.stderr, f"{kind}: an unknown option ends with 2 and the usage")

sys.exit(1 if failures else 0)
