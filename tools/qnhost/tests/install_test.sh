#!/usr/bin/env bash
# Installs the build tree into a scratch prefix and runs the installed qnhost
# from PATH, in another folder, with no library path set: it must find its
# libraries under the prefix (run path $ORIGIN/../lib), never in the build tree.
#   install_test.sh CMAKE BUILD_DIR PREFIX SOURCE_DIR
set -euo pipefail
cmake=$1 build=$2 prefix=$3 source=$4
rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
unset LD_LIBRARY_PATH
export PATH="$prefix/bin:$PATH"
cd "$(mktemp -d "${TMPDIR:-/tmp}/qnhost-install.XXXXXX")"
trap 'rm -rf "$PWD"' EXIT

fail() { echo "install test: $*" >&2; exit 1; }
[ "$(command -v qnhost)" = "$prefix/bin/qnhost" ] || fail "qnhost on PATH is $(command -v qnhost)"
version=$(qnhost --version) || fail "qnhost --version failed"
[[ $version == "qnhost "* ]] || fail "unexpected version text: $version"
# The build tree's library folder, where a build run path would point.
built_libs="$build/lib/"
if ldd "$prefix/bin/qnhost" | grep -e "not found" -e "$built_libs" >&2; then
  fail "the installed qnhost loads libraries from outside the prefix"
fi
for lib in "$prefix"/lib/*.so; do
  if ldd "$lib" | grep -e "not found" -e "$built_libs" >&2; then fail "$lib loads libraries from outside the prefix"; fi
done
# A command that loads a universe and generates SQL, through the installed libraries.
qnhost sql "$source/samples/retail.json" "$source/samples/queries/join-path.json" | grep -q "FROM" ||
  fail "the installed qnhost cannot generate SQL"
echo "installed qnhost works from $prefix"
