#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop finds there: the program,
# the desktop entry and the AppStream metainfo (both pass their validators), and the icon in
# the hicolor theme as a 32x32 PNG.
# usage: validate_install.sh BUILD-FOLDER PREFIX   (exit 77: a validator is missing)
set -uo pipefail
build=$1
prefix=$2
for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "install: $tool is not installed: skipped"; exit 77; }
done
fail() { echo "install: FAIL: $*" >&2; exit 1; }

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
for file in bin/ombrisk share/applications/ombrisk.desktop share/metainfo/ombrisk.metainfo.xml \
  share/icons/hicolor/32x32/apps/ombrisk.png share/pixmaps/ombrisk.xpm; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/ombrisk" ] || fail "bin/ombrisk is not executable"
desktop-file-validate "$prefix/share/applications/ombrisk.desktop" || fail "desktop entry"
grep -qx 'Categories=Network;Monitor;' "$prefix/share/applications/ombrisk.desktop" ||
  fail "the desktop entry's categories"
appstreamcli validate --no-net "$prefix/share/metainfo/ombrisk.metainfo.xml" || fail "metainfo"
# PNG signature, then the IHDR width and height.
size=$(od -An -tx1 -j16 -N8 "$prefix/share/icons/hicolor/32x32/apps/ombrisk.png" | tr -d ' \n')
[ "$size" = 0000002000000020 ] || fail "the icon is not 32x32 (IHDR $size)"
echo "install: passed"
