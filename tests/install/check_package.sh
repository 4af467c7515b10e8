#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package from a release build's tree into a temporary
# folder and checks it as a distribution would: lintian, when it is
# installed, with no error and no warning; and without it, what matters
# most: the changelog names the package's version, the description fits 80
# columns, xdg-utils is recommended, the programs are stripped and hardened.
#   check_package.sh CPACK BUILD-FOLDER
set -euo pipefail
cpack=$1
build=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log"; exit 1; }
debs=("$out"/*.deb)
[ ${#debs[@]} = 1 ] || { echo "FAIL: cpack made ${#debs[@]} packages"; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

version=$(dpkg-deb -f "$deb" Version)
dpkg-deb -f "$deb" Recommends | grep -qw xdg-utils || fail "xdg-utils is not recommended"
long=$(dpkg-deb -f "$deb" Description | awk 'length > 79')
[ -z "$long" ] || fail "description lines of 80 columns or more: $long"

tree=$out/tree
dpkg-deb -x "$deb" "$tree"
changelog=$(zcat "$tree/usr/share/doc/quorvel/changelog.Debian.gz" | head -1)
[[ $changelog == "quorvel ($version) "* ]] || fail "the changelog's newest entry is not $version: $changelog"
[ -f "$tree/usr/share/doc/quorvel/copyright" ] || fail "no copyright file"

for program in quorvel quorvel-cli; do
  binary=$tree/usr/bin/$program
  sections=$(readelf -SW "$binary")
  ! grep -qE '\.(symtab|debug_info)' <<<"$sections" || fail "$program is not stripped"
  readelf -hW "$binary" | grep -q 'Type:.*DYN' || fail "$program is not position independent"
  readelf -lW "$binary" | grep -q GNU_RELRO || fail "$program has no RELRO"
  readelf -dW "$binary" | grep -q 'FLAGS_1.*NOW' || fail "$program is not bound at start (now)"
  symbols=$(readelf --dyn-syms -W "$binary")
  grep -q __stack_chk_fail <<<"$symbols" || fail "$program has no stack protector"
  grep -qE '__[a-z]+_chk' <<<"$symbols" || fail "$program calls no fortified function"
  grep -q endbr64 < <(objdump -d "$binary") || fail "$program has no control-flow protection"
done

if command -v lintian >/dev/null; then
  # Root is warned that lintian unpacks as root; the package is our own.
  lintian --info --fail-on error,warning "$deb" 2>&1 |
    grep -v 'running with root privileges is not recommended' || true
  lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || fail "lintian reports errors or warnings"
else
  echo "lintian is not installed; the package is not checked by it"
fi

echo "$failures failures"
[ "$failures" = 0 ]
