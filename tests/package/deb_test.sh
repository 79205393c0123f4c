#!/usr/bin/env bash
# The Debian package as a user gets it, from the packaging build (the `package` preset):
#  - CPack makes it twice from the build: the same bytes both times;
#  - its control fields (the version, the libraries' packages and Qt's Wayland plugin among the
#    dependencies), the files it holds, the program's hardening read back from its ELF header,
#    the changelog's newest entry of this version;
#  - lintian reports no error and no warning (its whole output is printed);
#  - `apt-get install ./ombrisk_VERSION_ARCH.deb` on this machine: `ombrisk --version`, the
#    desktop entry's Exec found on the PATH as /usr/bin/ombrisk, the icon found by a lookup in
#    the hicolor theme as the icon theme specification does it, the man page found by man, Qt's
#    Wayland platform plugin found; the e2e's start-up (the tray scenario) run against
#    /usr/bin/ombrisk;
#  - `apt-get remove ombrisk`: no file of the package left, the user's settings and ledger
#    as they were.
# One run at a time on a machine (a lock): the install is machine-wide.
# usage: deb_test.sh BUILD-FOLDER OUTPUT-FOLDER VERSION   (exit 77: skipped, the reason printed)
set -uo pipefail
build=$(realpath "$1")
out=$2
version=$3
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
fail() { echo "package_deb: FAIL: $*" >&2; exit 1; }
skip() { echo "package_deb: $*: skipped"; exit 77; }
note() { echo "package_deb: $*"; }

[ "$(id -u)" -eq 0 ] || skip "installing the package with apt-get needs root"
for tool in cpack dpkg-deb lintian apt-get readelf desktop-file-validate man python3 flock; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null) || SOURCE_DATE_EPOCH=0
fi
export SOURCE_DATE_EPOCH
rm -rf "$out"
mkdir -p "$out"

# Made twice from the same build.
for run in 1 2; do
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out/cpack$run" >"$out/cpack$run.log" 2>&1 ||
    fail "cpack failed: $(tail -5 "$out/cpack$run.log")"
done
arch=$(dpkg --print-architecture)
deb=$out/cpack1/ombrisk_${version}_$arch.deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$out/cpack1")"
sum1=$(sha256sum <"$deb") sum2=$(sha256sum <"$out/cpack2/$(basename "$deb")")
[ "$sum1" = "$sum2" ] || fail "two runs of cpack made different packages"
note "$(basename "$deb"): $(stat -c %s "$deb") bytes, the same from two runs of cpack"

# The control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = ombrisk ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
for package in libc6 libmnl0 libqt6core6 libqt6gui6 libqt6widgets6 libqt6dbus6 libxcb1 \
  qt6-wayland; do
  [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done
note "Depends: $depends"

# The files, and nothing but them (directories aside).
mkdir -p "$out/tree"
dpkg-deb -x "$deb" "$out/tree" || fail "dpkg-deb -x failed"
expected=(usr/bin/ombrisk usr/share/applications/ombrisk.desktop
  usr/share/metainfo/ombrisk.metainfo.xml usr/share/man/man1/ombrisk.1.gz
  usr/share/doc/ombrisk/copyright usr/share/doc/ombrisk/changelog.gz
  usr/share/icons/hicolor/scalable/apps/ombrisk.svg)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/ombrisk.png")
done
held=$(cd "$out/tree" && find . -type f -printf '%P\n' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$held" = "$wanted" ] || fail "the package's files differ from those expected:
$(diff <(echo "$wanted") <(echo "$held"))"
note "the package holds the ${#expected[@]} files expected"

# Hardened: a position-independent executable, its relocations read-only and bound at start,
# the stack protector and the fortified libc calls linked.
program=$out/tree/usr/bin/ombrisk
readelf -h "$program" | grep -q 'Type:[[:space:]]*DYN' || fail "the program is not PIE"
readelf -l "$program" | grep -q GNU_RELRO || fail "the program has no RELRO segment"
readelf -d "$program" | grep -Eq 'BIND_NOW|Flags:.* NOW' || fail "the program is not bound now"
symbols=$(readelf --dyn-syms -W "$program")
grep -q __stack_chk_fail <<<"$symbols" || fail "the program calls no stack protector"
grep -Eq '__[a-z]+_chk@' <<<"$symbols" || fail "the program calls no fortified function"
note "the program: PIE, RELRO, BIND_NOW, stack protector, fortified calls"

# The changelog's newest entry is this version.
newest=$(zcat "$out/tree/usr/share/doc/ombrisk/changelog.gz" | head -1)
[[ "$newest" == "ombrisk ($version) "* ]] || fail "the changelog begins '$newest'"

lintian --fail-on error,warning -I --pedantic "$deb" >"$out/lintian.log" 2>&1
status=$?
echo "package_deb: lintian's output:"
sed 's/^/  /' "$out/lintian.log"
[ "$status" -eq 0 ] || fail "lintian reported an error or a warning (status $status)"

# The machine-wide part, one run at a time.
exec 9>/run/lock/ombrisk-package-test.lock
flock 9
export DEBIAN_FRONTEND=noninteractive
installed() { dpkg-query -W -f='${Status}' ombrisk 2>/dev/null | grep -q "install ok installed"; }
if installed; then
  note "an ombrisk package left installed by an earlier run is removed first"
  apt-get remove -y -q ombrisk >"$out/apt-remove-old.log" 2>&1 || fail "could not remove it"
fi
[ -e /usr/bin/ombrisk ] && fail "/usr/bin/ombrisk is there before the install, of no package"
cleanup() { installed && apt-get remove -y -q ombrisk >/dev/null 2>&1; }
trap cleanup EXIT

apt-get install -y -q --no-install-recommends "$(realpath "$deb")" >"$out/apt-install.log" 2>&1 ||
  fail "apt-get install failed: $(tail -5 "$out/apt-install.log")"
installed || fail "the package is not installed after apt-get install"
note "installed with apt-get install ./$(basename "$deb")"
dpkg-query -L ombrisk | sort >"$out/package-files" || fail "dpkg -L failed"

[ "$(command -v ombrisk)" = /usr/bin/ombrisk ] || fail "ombrisk on the PATH is '$(command -v ombrisk)'"
got=$(ombrisk --version) || fail "ombrisk --version ended with status $?"
[ "$got" = "ombrisk $version" ] || fail "ombrisk --version printed '$got'"
note "ombrisk --version: $got"

entry=/usr/share/applications/ombrisk.desktop
desktop-file-validate "$entry" || fail "the desktop entry does not validate"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
exec_program=$(command -v "${exec_line%% *}") || fail "the desktop entry's Exec '$exec_line' is not on the PATH"
[ "$exec_program" = /usr/bin/ombrisk ] || fail "the desktop entry's Exec starts $exec_program"
icon_name=$(sed -n 's/^Icon=//p' "$entry")

# The icon theme specification's lookup: each folder the hicolor theme lists (index.theme's
# Directories), under each base folder of XDG_DATA_DIRS, for NAME.png, .svg or .xpm. The
# installed icon must be reached at every size it comes in, and at a fixed size of 48.
python3 - "$icon_name" "$out/package-files" <<'PY' || fail "the icon is not found through the hicolor theme"
import configparser
import os
import sys

name, listing = sys.argv[1], sys.argv[2]
bases = [os.path.join(d, "icons") for d in
         (os.environ.get("XDG_DATA_DIRS") or "/usr/local/share:/usr/share").split(":") if d]
index = None
for base in bases:
    path = os.path.join(base, "hicolor", "index.theme")
    if os.path.isfile(path):
        index = path
        break
if index is None:
    sys.exit("no hicolor index.theme under " + ", ".join(bases))
theme = configparser.ConfigParser(interpolation=None, strict=False)
theme.read(index, encoding="utf-8")
folders = [d for d in theme["Icon Theme"]["Directories"].split(",") if d]
found = {}
for folder in folders:
    for base in bases:
        for ext in ("png", "svg", "xpm"):
            path = os.path.join(base, "hicolor", folder, f"{name}.{ext}")
            if os.path.isfile(path):
                found[path] = theme[folder] if folder in theme else {}
ours = [line.strip() for line in open(listing) if "/icons/hicolor/" in line
        and os.path.isfile(line.strip())]
missed = [path for path in ours if path not in found]
if missed:
    sys.exit("installed where the theme does not look: " + ", ".join(missed))
if not any(s.get("Size") == "48" and s.get("Type", "Threshold") != "Scalable" for s in found.values()):
    sys.exit("no 48 px icon found")
if not any(s.get("Type") == "Scalable" for s in found.values()):
    sys.exit("no scalable icon found")
print(f"package_deb: the icon '{name}' found through the hicolor theme in {len(found)} folders")
PY
[ "$(man -w ombrisk 2>/dev/null)" = /usr/share/man/man1/ombrisk.1.gz ] ||
  fail "man finds no ombrisk(1): $(man -w ombrisk 2>&1)"
man --warnings -l /usr/share/man/man1/ombrisk.1.gz 2>"$out/man-warnings.log" >/dev/null
[ -s "$out/man-warnings.log" ] && fail "the man page has warnings: $(cat "$out/man-warnings.log")"

# Qt's Wayland platform plugin, from the package's dependencies: asked for a Wayland display
# that is not there, the program finds the plugin and fails to connect, rather than not
# finding it at all.
mkdir -p "$out/runtime" && chmod 700 "$out/runtime"
XDG_RUNTIME_DIR=$out/runtime WAYLAND_DISPLAY=ombrisk-none-$$ QT_QPA_PLATFORM=wayland \
  HOME=$out/wayland-home timeout 30 /usr/bin/ombrisk >"$out/wayland.log" 2>&1
grep -q 'Could not find the Qt platform plugin "wayland"' "$out/wayland.log" &&
  fail "the Wayland platform plugin is missing: $(cat "$out/wayland.log")"
grep -q 'wl_display\|even though it was found' "$out/wayland.log" ||
  fail "the program did not reach the Wayland plugin: $(cat "$out/wayland.log")"
note "Qt's Wayland platform plugin is found"

# The e2e's start-up against the installed program.
"$source_dir/tests/e2e/run_e2e.sh" tray /usr/bin/ombrisk "$out/e2e"
status=$?
[ "$status" -eq 77 ] && skip "the e2e start-up could not run"
[ "$status" -eq 0 ] || fail "the e2e start-up failed against /usr/bin/ombrisk"
home=$out/e2e/tray/home
[ -f "$home/.config/Vellicor/Vellicor.conf" ] || fail "the e2e left no settings"
# A ledger of the user's, as the program keeps it, beside the settings the e2e left.
mkdir -p "$home/.local/share/Vellicor"
printf 'date,interface,received_octets,sent_octets,cost_roubles,boot,last_received_octets,last_sent_octets,last_seen,uncounted_readings,last_interface_index\n%s,lo,1048576,0,1.5,,,,,,\nend,,,,,,,,,,\n' \
  "$(date +%F)" >"$home/.local/share/Vellicor/ledger.csv"
user_data=$(cd "$home" && find .config/Vellicor .config/autostart .local/share/Vellicor -type f \
  -exec sha256sum {} + | sort)
[ -n "$user_data" ] || fail "no user data to keep"

apt-get remove -y -q ombrisk >"$out/apt-remove.log" 2>&1 ||
  fail "apt-get remove failed: $(tail -5 "$out/apt-remove.log")"
installed && fail "the package is still installed after apt-get remove"
left=()
while read -r path; do
  [ -n "$path" ] && [ ! -d "$path" ] && [ -e "$path" ] && left+=("$path")
done <"$out/package-files"
[ -d /usr/share/doc/ombrisk ] && left+=(/usr/share/doc/ombrisk)
[ ${#left[@]} -eq 0 ] || fail "apt-get remove left ${left[*]}"
kept=$(cd "$home" && find .config/Vellicor .config/autostart .local/share/Vellicor -type f \
  -exec sha256sum {} + | sort)
[ "$kept" = "$user_data" ] || fail "the user's files changed at the remove:
$(diff <(echo "$user_data") <(echo "$kept"))"
note "apt-get remove left none of the package's $(wc -l <"$out/package-files") paths, and the user's $(wc -l <<<"$kept") files as they were"
note "passed"
