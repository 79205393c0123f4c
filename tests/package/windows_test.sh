#!/usr/bin/env bash
# The Windows artifacts as a user meets them, under Wine (the i686 build's prefix):
#  - the user's settings (HKCU\Software\Vellicor) and ledger (%APPDATA%\Vellicor) are there
#    before anything is installed, and stay as they were through every step below;
#  - the installer, run silently (/S) with no administrator, puts the program and its texts in
#    %LOCALAPPDATA%\Programs\Ombrisk, a Start-menu entry, and its uninstaller under the user's
#    Uninstall key with this version;
#  - run again over an older install (its program replaced by other bytes), it updates it;
#  - the program started from where it installed answers --version;
#  - the uninstaller, run silently, removes the folder, the entry, the Uninstall key and the
#    start at logon naming the program it removed, and nothing else;
#  - the zip holds the program (the installer's same bytes) and the texts under
#    Ombrisk-VERSION/, and its program started from there answers --version.
# usage: windows_test.sh SETUP.exe ZIP VERSION OUTPUT-FOLDER RUNNER   (exit 77: skipped)
# RUNNER starts a 32-bit program (scripts/wine32-run); the registry is read with wine64's reg
# (scripts/wine-run), as the e2e does: HKCU\Software is one for 32-bit and 64-bit programs.
set -uo pipefail
setup=$(realpath "$1")
zip=$(realpath "$2")
version=$3
out=$4
program_run=$5
here=$(cd "$(dirname "$0")" && pwd)
run=$here/../../scripts/wine-run
slow=${OMBRISK_WINE_SLOWDOWN:-1}
fail() { echo "wine_package: FAIL: $*" >&2; exit 1; }
note() { echo "wine_package: $*"; }
command -v python3 >/dev/null || { echo "wine_package: python3 is not installed: skipped"; exit 77; }
rm -rf "$out"
mkdir -p "$out"

# The build's own prefix, as scripts/wine32-run finds it.
dir=$(dirname "$setup")
while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
export WINEPREFIX=${WINEPREFIX:-$dir/wineprefix}
"$program_run" --prefix-only || fail "no Wine prefix"
users=$WINEPREFIX/drive_c/users
user_folder=$(find "$users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -1)
local_data=$user_folder/AppData/Local
roaming=$user_folder/AppData/Roaming
{ [ -d "$local_data" ] && [ -d "$roaming" ]; } || fail "no AppData\\Local and Roaming under $user_folder"
install=$local_data/Programs/Ombrisk
shortcut="$roaming/Microsoft/Windows/Start Menu/Programs/Ombrisk.lnk"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ombrisk'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

# query KEY VALUE: the value's data, as reg prints it.
query() { "$run" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v name="$2" '$1 == name { $1 = ""; $2 = ""; sub(/^ +/, ""); print; found = 1 } END { exit !found }'; }
expect() {
  local got
  got=$(query "$1" "$2") || fail "$1\\$2 is missing"
  [ "$got" = "$3" ] || fail "$1\\$2 is '$got', expected '$3'"
}
# wait_until SECONDS COMMAND...: true once COMMAND is, false when the time is up.
wait_until() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 1
  done
}

# A clean slate of the installer's own, then the user's data as an earlier use left it.
"$run" reg delete "$uninstall_key" /f >/dev/null 2>&1
"$run" reg delete "$run_key" /v Ombrisk /f >/dev/null 2>&1
"$run" reg delete 'HKCU\Software\Vellicor' /f >/dev/null 2>&1
rm -rf "$install" "$shortcut"
"$run" reg add 'HKCU\Software\Vellicor\Config' /v text1.text /t REG_SZ /d 1.5 /f >/dev/null ||
  fail "could not write the user's settings"
"$run" reg add 'HKCU\Software\Vellicor\Config' /v interf1 /t REG_DWORD /d 2 /f >/dev/null
mkdir -p "$roaming/Vellicor"
printf 'date,interface,received_octets,sent_octets,cost_roubles,boot,last_received_octets,last_sent_octets,last_seen,uncounted_readings,last_interface_index\r\n%s,eth0,1048576,0,1.5,,,,,,\r\nend,,,,,,,,,,\r\n' \
  "$(date +%F)" >"$roaming/Vellicor/ledger.csv"
user_data() {
  "$run" reg query 'HKCU\Software\Vellicor' /s 2>/dev/null | tr -d '\r' | grep -v '^$'
  (cd "$roaming/Vellicor" && sha256sum -- *)
}
before=$(user_data)
grep -q text1.text <<<"$before" || fail "the user's settings cannot be read back: $before"
same_user_data() {
  local now
  now=$(user_data)
  [ "$now" = "$before" ] || fail "the user's settings or ledger changed $1:
$(diff <(echo "$before") <(echo "$now"))"
}

# The zip first: its program is the one the installer must install.
python3 - "$zip" "$out/zip" "$version" <<'PY' || fail "the zip"
import sys
import zipfile

path, target, version = sys.argv[1:4]
folder = f"Ombrisk-{version}/"
with zipfile.ZipFile(path) as z:
    names = sorted(z.namelist())
    expected = sorted(folder + n for n in ("Ombrisk.exe", "README.txt", "LICENSE.txt", "CHANGELOG.txt"))
    if names != expected:
        sys.exit(f"the zip holds {names}, not {expected}")
    for name in names:
        if name.endswith(".txt") and b"\n" in z.read(name).replace(b"\r\n", b""):
            sys.exit(f"{name} has a line end without CR")
    z.extractall(target)
PY
zipped=$out/zip/Ombrisk-$version/Ombrisk.exe
grep -q "^## $version " "$out/zip/Ombrisk-$version/CHANGELOG.txt" ||
  fail "the zip's changelog does not begin with $version"

install_silently() {
  (cd "$out" && "$program_run" "$setup" /S) >"$out/setup-$1.log" 2>&1 ||
    fail "the installer ended with status $? ($1): $(tail -5 "$out/setup-$1.log")"
  for file in Ombrisk.exe README.txt LICENSE.txt CHANGELOG.txt Uninstall.exe; do
    [ -f "$install/$file" ] || fail "$file is not installed in $install ($1)"
  done
  cmp -s "$install/Ombrisk.exe" "$zipped" || fail "the installed program is not the zip's ($1)"
  [ -f "$shortcut" ] || fail "no Start-menu entry ($1)"
  expect "$uninstall_key" DisplayName Ombrisk
  expect "$uninstall_key" DisplayVersion "$version"
  location=$(query "$uninstall_key" InstallLocation) || fail "no InstallLocation ($1)"
  expect "$uninstall_key" UninstallString "\"$location\\Uninstall.exe\""
  case "$location" in
    *'\AppData\Local\Programs\Ombrisk') ;;
    *) fail "installed in $location, not %LOCALAPPDATA%\\Programs\\Ombrisk" ;;
  esac
  same_user_data "at the install ($1)"
}
install_silently first
note "installed silently in $location, with its Start-menu entry and Uninstall key"
# An older install: another program at the place, an older version named.
printf 'an older Ombrisk.exe' >"$install/Ombrisk.exe"
"$run" reg add "$uninstall_key" /v DisplayVersion /t REG_SZ /d 1.1.0.5 /f >/dev/null
install_silently update
note "installed again over an older install: updated, the user's data kept"

got=$(cd "$out" && "$program_run" "$install/Ombrisk.exe" --version 2>"$out/installed-version.log" | tr -d '\r')
[ "$got" = "Ombrisk.exe $version" ] ||
  fail "the installed program's --version printed '$got': $(cat "$out/installed-version.log")"
note "the installed program started: $got"

# The start at logon, as the program writes it when its box is ticked, names the program the
# uninstall removes; another program's value under another name stays.
"$run" reg add "$run_key" /v Ombrisk /t REG_SZ /d "\"$location\\Ombrisk.exe\"" /f >/dev/null
"$run" reg add "$run_key" /v OmbriskOther /t REG_SZ /d '"C:\other\Ombrisk.exe"' /f >/dev/null
(cd "$out" && "$program_run" "$install/Uninstall.exe" /S) >"$out/uninstall.log" 2>&1 ||
  fail "the uninstaller ended with status $?: $(tail -5 "$out/uninstall.log")"
# The uninstaller hands over to a copy of itself outside the folder it removes, and ends.
gone() { [ ! -e "$install" ]; }
wait_until $((60 * slow)) gone || fail "the install folder is still there: $(ls "$install")"
[ -e "$shortcut" ] && fail "the Start-menu entry is still there"
"$run" reg query "$uninstall_key" >/dev/null 2>&1 && fail "the Uninstall key is still there"
query "$run_key" Ombrisk >/dev/null && fail "the start at logon of the removed program is still there"
expect "$run_key" OmbriskOther '"C:\other\Ombrisk.exe"'
"$run" reg delete "$run_key" /v OmbriskOther /f >/dev/null 2>&1
same_user_data "at the uninstall"
note "uninstalled silently: nothing of it left, the user's settings and ledger as they were"

got=$(cd "$out/zip" && "$program_run" "$zipped" --version 2>"$out/zip-version.log" | tr -d '\r')
[ "$got" = "Ombrisk.exe $version" ] ||
  fail "the zip's program's --version printed '$got': $(cat "$out/zip-version.log")"
note "the zip's program started: $got"
"$run" reg delete 'HKCU\Software\Vellicor' /f >/dev/null 2>&1
rm -rf "$roaming/Vellicor"
note "passed"
