#!/bin/sh
# Installs the build into a temporary prefix and checks that exactly the
# programs and their manual pages arrive there: no libraries, no tests.
# Usage: install_test.sh BUILD_DIR BINDIR MAN1DIR PROGRAM...
set -eu
build=$1 bindir=$2 man1dir=$3
shift 3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

expected=$(for p in "$@"; do echo "$bindir/$p"; echo "$man1dir/$p.1"; done | LC_ALL=C sort)
found=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$found" != "$expected" ]; then
  echo "installed files differ from the expected ones"
  echo "expected:"; echo "$expected"
  echo "found:"; echo "$found"
  exit 1
fi
for p in "$@"; do
  [ -x "$prefix/$bindir/$p" ] || { echo "$bindir/$p is not executable"; exit 1; }
done
echo "installed:" $found
