#!/bin/sh
# Runs the real Kelvara.exe under wine in a fresh prefix and checks what it
# does on disk and which programs it starts:
#   no Edge, no handler for .html  -> exit 1, document written all the same
#   no Edge, .html -> winebrowser  -> exit 0, xdg-open (a fake) gets the document
#   Edge at the second path only   -> exit 0, Edge's exact command line, document
#                                     byte-identical, profile folder made
#   second start                   -> a changed document is rewritten, the
#                                     profile's contents are kept
#   junk at the first path         -> that start request fails, the second is used
#   app-data folder with a blank and Arabic letters
#                                  -> both reach Edge unescaped, in quotes
# It also compares the executable's resources with what the launcher must carry.
# Usage: wine_launcher_test.sh KELVARA_EXE FAKE_MSEDGE_EXE RESOURCE_PROBE_EXE DOCUMENT
set -u

exe=$1 fake_edge=$2 probe=$3 document=$4
failures=0
fail() { printf "FAIL: %s\n" "$*"; failures=$((failures + 1)); }

for f in "$exe" "$fake_edge" "$probe" "$document"; do
    [ -f "$f" ] || { echo "FAIL: missing $f (build the mingw preset first)"; exit 1; }
done

if [ -x /usr/lib/wine/wine64 ]; then
    wine=/usr/lib/wine/wine64
    wineserver=/usr/lib/wine/wineserver
elif command -v wine64 >/dev/null 2>&1; then
    wine=$(command -v wine64)
    wineserver=$(command -v wineserver)
else
    echo "FAIL: wine64 not found"; exit 1
fi

work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine converts command lines and file names with the Unix locale.
export LC_ALL=C.UTF-8
cleanup() { "$wineserver" -k 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
trap 'exit 1' INT TERM

# A fake xdg-open first on PATH: winebrowser hands documents to it, and no
# real browser can ever be started by this test.
mkdir -p "$work/bin"
cat >"$work/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$@" >"$work/xdg-open.tmp" && mv "$work/xdg-open.tmp" "$work/xdg-open.log"
SCRIPT
chmod +x "$work/bin/xdg-open"
PATH="$work/bin:$PATH"
export PATH

"$wine" wineboot -i >/dev/null 2>&1 || { echo "FAIL: wineboot"; exit 1; }
"$wineserver" -w

drive_c="$WINEPREFIX/drive_c"
user=$(ls "$drive_c/users" | grep -v '^Public$' | head -n 1)
app_dir="$drive_c/users/$user/AppData/Local/Kelvara"
edge1="$drive_c/Program Files (x86)/Microsoft/Edge/Application"
edge2="$drive_c/Program Files/Microsoft/Edge/Application"
edge_log="$edge2/msedge-calls.txt"

# Runs the launcher, waits until every program it started has ended, and
# leaves the exit code in $status.
launch() {
    "$wine" "$exe" >/dev/null 2>&1
    status=$?
    "$wineserver" -w
}

lines() { [ -f "$1" ] && wc -l <"$1" | tr -d ' ' || echo 0; }

# --- resources --------------------------------------------------------------
resources=$("$wine" "$probe" "$(WINEDEBUG=-all "$wine" winepath -w "$exe" 2>/dev/null)" | tr -d '\r')
expected_resources="document $(wc -c <"$document" | tr -d ' ') bytes
icon group type 1 count 6
icon 1: 16x16 32 bpp, png 16x16
icon 2: 32x32 32 bpp, png 32x32
icon 3: 48x48 32 bpp, png 48x48
icon 4: 64x64 32 bpp, png 64x64
icon 5: 128x128 32 bpp, png 128x128
icon 6: 256x256 32 bpp, png 256x256
file version 2.1.3.0
product version 2.1.3.0
CompanyName: Kelvara
FileDescription: Kelvara - Quran, prayer times and adhkar
FileVersion: 2.1.3
InternalName: Kelvara
ProductName: Kelvara
ProductVersion: 2.1.3"
[ "$resources" = "$expected_resources" ] ||
    fail "resources differ:
$resources"

# --- no Edge, no handler for .html ------------------------------------------
launch
[ "$status" = 1 ] || fail "no Edge and no handler: exit $status, expected 1"
cmp -s "$document" "$app_dir/index.html" || fail "no handler: document not written in full"
[ -d "$app_dir/profile" ] || fail "no handler: profile folder missing"
[ -e "$work/xdg-open.log" ] && fail "no handler: xdg-open was called"

# --- no Edge, default handler (winebrowser -> xdg-open) ----------------------
"$wine" reg add 'HKCR\.html' /ve /d htmlfile /f >/dev/null 2>&1
"$wineserver" -w
launch
[ "$status" = 0 ] || fail "default handler: exit $status, expected 0"
# winebrowser may hand over after its own exit; give it a moment.
tries=0
while [ ! -e "$work/xdg-open.log" ] && [ $tries -lt 60 ]; do sleep 0.5; tries=$((tries + 1)); done
if [ -e "$work/xdg-open.log" ]; then
    opened=$(cat "$work/xdg-open.log")
    # winebrowser passes the document as a file URL of its Unix path.
    opened_path=${opened#file://}
    [ "$opened_path" != "$opened" ] && cmp -s "$opened_path" "$app_dir/index.html" &&
        [ "$(cd "$(dirname "$opened_path")" && pwd -P)" = "$(cd "$app_dir" && pwd -P)" ] ||
        fail "default handler got '$opened', not the written document"
else
    fail "default handler: xdg-open never called"
fi
rm -f "$work/xdg-open.log"

# --- Edge at the second path only --------------------------------------------
mkdir -p "$edge2"
cp "$fake_edge" "$edge2/msedge.exe"
launch
[ "$status" = 0 ] || fail "Edge: exit $status, expected 0"
expected_line="\"C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe\" --app=\"file:///C:/users/$user/AppData/Local/Kelvara/index.html\" --user-data-dir=\"C:\\users\\$user\\AppData\\Local\\Kelvara\\profile\" --no-first-run"
[ "$(lines "$edge_log")" = 1 ] || fail "Edge: started $(lines "$edge_log") times, expected once"
[ "$(head -n 1 "$edge_log" 2>/dev/null)" = "$expected_line" ] ||
    fail "Edge command line:
  got      $(head -n 1 "$edge_log" 2>/dev/null)
  expected $expected_line"
cmp -s "$document" "$app_dir/index.html" || fail "Edge: document differs"
[ -d "$app_dir/profile" ] || fail "Edge: profile folder missing"
[ -e "$work/xdg-open.log" ] && fail "Edge: default handler called as well"

# --- second start: document rewritten, profile kept --------------------------
{ cat "$document"; echo "stale tail"; } >"$app_dir/index.html"
echo "kept" >"$app_dir/profile/marker"
launch
[ "$status" = 0 ] || fail "second start: exit $status, expected 0"
cmp -s "$document" "$app_dir/index.html" || fail "second start: document not rewritten"
[ "$(cat "$app_dir/profile/marker" 2>/dev/null)" = kept ] || fail "second start: profile contents lost"
[ "$(lines "$edge_log")" = 2 ] || fail "second start: Edge not started again"

# --- first path holds no runnable program ------------------------------------
mkdir -p "$edge1"
echo "not a program" >"$edge1/msedge.exe"
launch
[ "$status" = 0 ] || fail "junk first candidate: exit $status, expected 0"
[ "$(lines "$edge_log")" = 3 ] || fail "junk first candidate: second candidate not used"
[ "$(tail -n 1 "$edge_log")" = "$expected_line" ] || fail "junk first candidate: wrong command line"
[ -e "$work/xdg-open.log" ] && fail "junk first candidate: default handler called"

# --- app-data folder with a blank and Arabic letters -------------------------
rm -rf "$edge1"
arabic="بيانات محلية"
mkdir -p "$drive_c/users/$user/$arabic"
"$wine" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
    /v 'Local AppData' /t REG_EXPAND_SZ /d "C:\\users\\$user\\$arabic" /f >/dev/null 2>&1
"$wineserver" -w
launch
[ "$status" = 0 ] || fail "Arabic folder: exit $status, expected 0"
expected_line="\"C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe\" --app=\"file:///C:/users/$user/$arabic/Kelvara/index.html\" --user-data-dir=\"C:\\users\\$user\\$arabic\\Kelvara\\profile\" --no-first-run"
[ "$(tail -n 1 "$edge_log")" = "$expected_line" ] ||
    fail "Arabic folder command line:
  got      $(tail -n 1 "$edge_log")
  expected $expected_line"
cmp -s "$document" "$drive_c/users/$user/$arabic/Kelvara/index.html" ||
    fail "Arabic folder: document differs"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "wine launcher checks passed"
