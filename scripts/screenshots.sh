#!/usr/bin/env bash
# Runs the desktop program under a virtual X server (Xvfb) and saves pictures of its
# windows under docs/screenshots/: the empty main window, a comparison result showing
# every status, list mode, the progress dialog, the status dialog and the file error
# prompt. Each picture is one start of the program with its own settings file, grabbed
# after a few seconds; the program is then stopped.
#
#   scripts/screenshots.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build}
out=$root/docs/screenshots
mkdir -p "$out"

if [ ! -x "$build/vantorel" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target vantorel >/dev/null
cmake -S scripts/screenshot_grabber -B "$build/screenshot_grabber" -G Ninja >/dev/null
cmake --build "$build/screenshot_grabber" >/dev/null
program=$root/$build/vantorel
grab=$root/$build/screenshot_grabber/vantorel_grab
[ -x "$program" ] || program=$build/vantorel
[ -x "$grab" ] || grab=$build/screenshot_grabber/vantorel_grab

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A free display number.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x900x24 -br -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$work/config/vantorel" "$work/runtime"
chmod 700 "$work/runtime"

# The example sets, with dates that make Newer and Older rows as well.
cp -r examples "$work/sets"
touch -d '2020-01-01 12:00' "$work/sets/old/changelog.txt" "$work/sets/old/settings.ini"
touch -d '2030-01-01 12:00' "$work/sets/old/docs/faq.txt"
# A set with a file that cannot be opened (a link to nothing).
cp -r examples/new "$work/broken"
ln -s "$work/nowhere.txt" "$work/broken/unreadable.txt"

# settings LINES...: the settings file of the next start ("Key=Value" lines of [Vantorel]).
settings() {
  {
    printf '[Vantorel]\r\nSaveWindowPos=Y\r\nSaveHistory=N\r\nRecurse=Y\r\n'
    for line in "$@"; do printf '%s\r\n' "$line"; done
    printf '[WindowPos]\r\nPosition=T40L40H440W900\r\nState=0\r\n'
  } >"$work/config/vantorel/Vantorel.ini"
}

# shot NAME ARGS...: starts the program with ARGS, waits, saves NAME.png, stops it.
shot() {
  local name=$1
  shift
  "$program" "$@" >"$work/$name.log" 2>&1 &
  local pid=$!
  sleep 4
  "$grab" "$out/$name.png"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "docs/screenshots/$name.png"
}

settings
shot main-window-empty
settings CloseProgressDlg=Y
shot comparison-result "$work/sets/new" "$work/sets/old"
settings CloseProgressDlg=Y
shot list-mode -L "$work/sets/new"
settings CloseProgressDlg=N
shot progress-dialog "$work/sets/new" "$work/sets/old"
settings CloseProgressDlg=Y ShowStatusDlg=Y
shot status-dialog "$work/sets/new" "$work/sets/old"
settings CloseProgressDlg=Y
shot file-error-prompt "$work/broken" "$work/sets/old"
