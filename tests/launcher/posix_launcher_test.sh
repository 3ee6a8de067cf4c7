#!/bin/sh
# Runs the real POSIX launcher with fake browsers and a fake xdg-open (shell
# scripts that record their arguments) in a private data folder, and checks
# the files it writes, the arguments it passes and its exit codes.
# Usage: posix_launcher_test.sh LAUNCHER DOCUMENT
set -u

launcher=$1 document=$2
failures=0
fail() { printf "FAIL: %s\n" "$*"; failures=$((failures + 1)); }

for f in "$launcher" "$document"; do
    [ -f "$f" ] || { echo "FAIL: missing $f"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

# PATH holds only the fakes, so no real browser can be started; the fakes use
# shell built-ins and absolute paths only.
bin="$work/bin"
mkdir -p "$bin"
fake() { # name: records "$0" and each argument on its own line into NAME.log
    cat >"$bin/$1" <<SCRIPT
#!/bin/sh
{ printf '%s\n' "\$0"; printf '%s\n' "\$@"; } >"$work/$1.tmp" && /bin/mv "$work/$1.tmp" "$work/$1.log"
SCRIPT
    chmod +x "$bin/$1"
}

# Waits for a started program's record (the launcher does not wait for it).
record() { # name
    tries=0
    while [ ! -e "$work/$1.log" ] && [ $tries -lt 100 ]; do sleep 0.2; tries=$((tries + 1)); done
    cat "$work/$1.log" 2>/dev/null
}

# Runs the launcher in a clean environment and leaves the exit code in $status.
# Leak checking stays off in sanitizer builds: its exit-time scan could change
# the very exit code under test.
run() { # environment assignments...
    env -i PATH="$bin" ASAN_OPTIONS=detect_leaks=0 "$@" "$launcher" >"$work/stdout" 2>"$work/stderr"
    status=$?
    [ -s "$work/stderr" ] && [ "$status" != 1 ] && printf 'launcher said: %s\n' "$(cat "$work/stderr")"
}

# --- browser on PATH, data folder with a blank, Arabic letters and '#' ------
fake chromium
data="$work/data dir/بيانات#1"
run XDG_DATA_HOME="$data" HOME="$work/unused"
app="$data/Kelvara"
[ "$status" = 0 ] || fail "browser: exit $status, expected 0"
expected="$bin/chromium
--app=file://$work/data dir/بيانات%231/Kelvara/index.html
--user-data-dir=$app/profile
--no-first-run"
# As root, the browser needs its sandbox off to start at all.
[ "$(id -u)" = 0 ] && expected="$expected
--no-sandbox"
got=$(record chromium)
[ "$got" = "$expected" ] || fail "browser arguments:
--- got
$got
--- expected
$expected"
cmp -s "$document" "$app/index.html" || fail "browser: document differs"
[ -d "$app/profile" ] || fail "browser: profile folder missing"
[ -e "$work/unused" ] && fail "browser: HOME used although XDG_DATA_HOME is set"

# --- second start: document rewritten, profile kept --------------------------
{ cat "$document"; echo "stale tail"; } >"$app/index.html"
echo kept >"$app/profile/marker"
rm -f "$work/chromium.log"
run XDG_DATA_HOME="$data"
[ "$status" = 0 ] || fail "second start: exit $status"
record chromium >/dev/null
cmp -s "$document" "$app/index.html" || fail "second start: document not rewritten"
[ "$(cat "$app/profile/marker" 2>/dev/null)" = kept ] || fail "second start: profile contents lost"

# --- a candidate that cannot be executed is passed over ----------------------
rm -f "$work/chromium.log"
printf '#!/nonexistent/interpreter\n' >"$bin/chromium"
fake chromium-browser
run XDG_DATA_HOME="$data"
[ "$status" = 0 ] || fail "broken first browser: exit $status"
[ "$(record chromium-browser | head -n 1)" = "$bin/chromium-browser" ] ||
    fail "broken first browser: the next candidate was not started"
rm -f "$bin/chromium" "$bin/chromium-browser" "$work/chromium-browser.log"

# --- KELVARA_BROWSER names the browser ---------------------------------------
fake google-chrome
mkdir -p "$work/elsewhere"
fake chosen && mv "$bin/chosen" "$work/elsewhere/chosen"
run XDG_DATA_HOME="$data" KELVARA_BROWSER="$work/elsewhere/chosen"
[ "$status" = 0 ] || fail "KELVARA_BROWSER: exit $status"
[ "$(record chosen | head -n 1)" = "$work/elsewhere/chosen" ] || fail "KELVARA_BROWSER not used"
[ -e "$work/google-chrome.log" ] && fail "KELVARA_BROWSER: a default browser was started too"
rm -f "$bin/google-chrome"

# --- no browser: xdg-open gets the document path; HOME fallback ----------------
fake xdg-open
run HOME="$work/home"
[ "$status" = 0 ] || fail "xdg-open: exit $status, expected 0"
home_app="$work/home/.local/share/Kelvara"
[ "$(record xdg-open)" = "$bin/xdg-open
$home_app/index.html" ] || fail "xdg-open arguments: $(cat "$work/xdg-open.log" 2>/dev/null)"
cmp -s "$document" "$home_app/index.html" || fail "xdg-open: document differs"

# --- neither a browser nor xdg-open ------------------------------------------
rm -f "$bin/xdg-open"
run XDG_DATA_HOME="$data"
[ "$status" = 1 ] || fail "nothing to open with: exit $status, expected 1"

# --- data folder that cannot hold the files ----------------------------------
# A regular file where the folder should be: no user, root included, can
# create anything beneath it.
fake chromium
: >"$work/blocker"
run XDG_DATA_HOME="$work/blocker"
[ "$status" = 1 ] || fail "unwritable data folder: exit $status, expected 1"
grep -q "Kelvara could not prepare its files." "$work/stderr" ||
    fail "unwritable data folder: no error message"
[ -e "$work/chromium.log" ] && fail "unwritable data folder: browser started"

# --- no usable data folder at all ----------------------------------------------
run XDG_DATA_HOME="relative/path"
[ "$status" = 1 ] || fail "no data folder: exit $status, expected 1"
[ -s "$work/stderr" ] && fail "no data folder: a message was shown"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "posix launcher checks passed"
