#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop finds there: the program,
# the desktop entry and the AppStream metainfo (both pass their validators), and the icon in
# the hicolor theme: a PNG of the right size in each size folder, and the scalable SVG.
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
icons=share/icons/hicolor
for file in bin/ombrisk share/applications/ombrisk.desktop share/metainfo/ombrisk.metainfo.xml \
  $icons/scalable/apps/ombrisk.svg; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/ombrisk" ] || fail "bin/ombrisk is not executable"
desktop-file-validate "$prefix/share/applications/ombrisk.desktop" || fail "desktop entry"
grep -qx 'Categories=Network;Monitor;' "$prefix/share/applications/ombrisk.desktop" ||
  fail "the desktop entry's categories"
appstreamcli validate --no-net "$prefix/share/metainfo/ombrisk.metainfo.xml" || fail "metainfo"

# Each size: the PNG signature, the IHDR chunk's length and type, then its width and height as
# 32-bit big-endian numbers.
png_head=89504e470d0a1a0a0000000d49484452
for size_hex in 16:00000010 22:00000016 24:00000018 32:00000020 48:00000030 64:00000040 \
  128:00000080 256:00000100; do
  size=${size_hex%:*} hex=${size_hex#*:}
  png="$prefix/$icons/${size}x${size}/apps/ombrisk.png"
  [ -f "$png" ] || fail "the ${size}x${size} icon is not installed"
  head=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
  [ "$head" = "$png_head$hex$hex" ] || fail "the ${size}x${size} icon's PNG header is $head"
done

python3 - "$prefix/$icons/scalable/apps/ombrisk.svg" <<'PY' || fail "the scalable icon"
import sys
import xml.etree.ElementTree as ET

root = ET.parse(sys.argv[1]).getroot()
if root.tag != "{http://www.w3.org/2000/svg}svg":
    sys.exit(f"its root element is {root.tag}, not an SVG")
_, _, width, height = (float(v) for v in root.get("viewBox", "").replace(",", " ").split())
if width != height:
    sys.exit(f"its viewBox is {width} x {height}, not square")
PY
echo "install: passed"
