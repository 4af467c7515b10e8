#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary DESTDIR and checks the tree a desktop
# expects: programs, desktop entry (offered for folders), icons, metainfo,
# man pages, manual, copyright, changelog and shell completions.
#   check_install.sh BUILD-FOLDER
set -euo pipefail
build=$1
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null
usr=$dest/usr
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for program in quorvel quorvel-cli; do
  [ -x "$usr/bin/$program" ] || fail "bin/$program is missing"
done

desktop=$usr/share/applications/com.brindlecote.Quorvel.desktop
metainfo=$usr/share/metainfo/com.brindlecote.Quorvel.metainfo.xml
[ -f "$desktop" ] || fail "the desktop entry is missing"
[ -f "$metainfo" ] || fail "the metainfo is missing"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
else
  echo "desktop-file-validate is not installed; not validated"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --pedantic --no-net "$metainfo" >/dev/null ||
    fail "the metainfo does not validate"
else
  echo "appstreamcli is not installed; not validated"
fi

# Each icon is a PNG of its folder's size (width and height at bytes 16 to 23).
for size in 16 22 24 32 48 64 128 256; do
  icon=$usr/share/icons/hicolor/${size}x${size}/apps/com.brindlecote.Quorvel.png
  if [ ! -f "$icon" ]; then fail "no ${size}x${size} icon"; continue; fi
  read -r -a bytes <<<"$(od -An -tu1 -j16 -N8 "$icon")"
  width=$(( (bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3] ))
  height=$(( (bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7] ))
  [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "the ${size}x${size} icon is ${width}x${height}"
done

# File managers offer Quorvel for folders once the package's trigger has
# updated the desktop database; here the database is made in the temporary
# tree, and gio looks only there.
grep -qx 'MimeType=inode/directory;' "$desktop" || fail "the desktop entry is not offered for folders"
if command -v gio >/dev/null && command -v update-desktop-database >/dev/null; then
  update-desktop-database "$usr/share/applications"
  offered=$(env -i PATH="$usr/bin:/usr/bin:/bin" HOME="$dest/home" XDG_DATA_HOME="$dest/home/data" \
    XDG_CONFIG_HOME="$dest/home/config" XDG_CONFIG_DIRS="$dest/config" XDG_CACHE_HOME="$dest/cache" \
    XDG_DATA_DIRS="$usr/share" gio mime inode/directory 2>&1 || true)
  echo "$offered" | grep -q "Registered applications:" &&
    echo "$offered" | grep -q "com.brindlecote.Quorvel.desktop" ||
    fail "gio does not offer Quorvel for folders: $offered"
  rm "$usr/share/applications/mimeinfo.cache"
else
  echo "gio or update-desktop-database is not installed; Open With not checked"
fi

for page in quorvel quorvel-cli; do
  file=$usr/share/man/man1/$page.1.gz
  if [ ! -f "$file" ]; then fail "no man page $page.1.gz"; continue; fi
  gzip -t "$file" || fail "$page.1.gz is not gzip"
  warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null || echo "man failed")
  [ -z "$warnings" ] || fail "man $page: $warnings"
  MANWIDTH=80 man -l "$file" 2>/dev/null | grep -q "EXIT STATUS" || fail "man $page does not render"
done

doc=$usr/share/doc/quorvel
grep -q "^License: GPL-3+" "$doc/copyright" || fail "no copyright file naming the GPL"
zcat "$doc/changelog.Debian.gz" | head -1 | grep -q "^quorvel (" || fail "no changelog.Debian.gz"

for completion in bash-completion/completions/quorvel-cli zsh/vendor-completions/_quorvel-cli \
  fish/vendor_completions.d/quorvel-cli.fish; do
  [ -f "$usr/share/$completion" ] || fail "no completion $completion"
done

# The installed program finds the installed manual.
manual=$("$usr/bin/quorvel" --manual-path)
[ "$manual" = "$usr/share/doc/quorvel/Manual.html" ] || fail "the manual is looked for at $manual"
[ -f "$manual" ] || fail "the manual is not installed"
version=$(sed -n 's/^project(Quorvel VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
"$usr/bin/quorvel-cli" --version | grep -qx "quorvel-cli $version" || fail "quorvel-cli --version"

echo "$failures failures"
[ "$failures" = 0 ]
