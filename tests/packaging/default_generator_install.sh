#!/usr/bin/env bash
# The plain way to build: CMake's default generator (Unix Makefiles here, which makes no output
# folder by itself), a Release build of the programs, then `cmake --install --strip` into a staging
# root. Each program must be there stripped as the package has it (no symbols, no .comment), with
# its manual page, and run.
#   default_generator_install.sh BUILD_DIR [JOBS]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
jobs=${2:-2}
stage=$(mktemp -d /tmp/zarvik-stage-XXXXXX)
trap 'rm -rf "$stage"' EXIT

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZARVIK_TESTS=OFF >/dev/null
generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$build/CMakeCache.txt")
cmake --build "$build" -j "$jobs"
DESTDIR="$stage" cmake --install "$build" --prefix /usr --strip >/dev/null

for program in zarvik-reader zarvik-xm zarvik-nfo; do
  binary="$stage/usr/bin/$program"
  [ -x "$binary" ] || { echo "FAILED: no $program in the staging root" >&2; exit 1; }
  [ -f "$stage/usr/share/man/man1/$program.1.gz" ] || { echo "FAILED: no manual page for $program" >&2; exit 1; }
  if readelf -S "$binary" | grep -qE '\.symtab|\.comment'; then
    echo "FAILED: $program is installed unstripped" >&2
    exit 1
  fi
  "$binary" --version
done
echo "built with \"$generator\", installed and stripped"
