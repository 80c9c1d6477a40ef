#!/usr/bin/env bash
# Runs the desktop program under a virtual X server (Xvfb) and saves pictures of its
# windows under docs/screenshots/: the empty main window, a comparison result showing
# every status, list mode, the progress dialog, the status dialog, the file error
# prompt, and the file view on a text pair, on a binary pair and on a big binary pair
# while its compare still runs (these three need xdotool,
# which opens the view on the row). Each picture is one start of the program with its own settings file, grabbed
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

# The file view: a one-row comparison, the row clicked and Enter pressed (xdotool), the
# main window then hidden so that the picture shows the file view alone.
view_shot() {
  local name=$1
  shift
  if ! command -v xdotool >/dev/null; then
    echo "xdotool is not installed: $name.png skipped" >&2
    return
  fi
  settings CloseProgressDlg=Y ${view_settings:-}
  "$program" "$@" >"$work/$name.log" 2>&1 &
  local pid=$!
  sleep 3
  # The grid's only row: the window stands at (40, 40); the row lies below the speed
  # buttons, the menu and the captions.
  xdotool mousemove 160 165 click 1
  sleep 1
  xdotool key Return
  sleep 2
  local form
  form=$(xdotool search --pid "$pid" --name "^Vantorel" | head -n 1)
  [ -n "$form" ] && xdotool windowunmap "$form"
  # Away from the screen's corner, whose colour the grabber takes for the background.
  local view
  view=$(xdotool search --onlyvisible --name " - File view" | head -n 1)
  [ -n "$view" ] && xdotool windowmove "$view" 40 40 && xdotool windowsize "$view" 1180 500
  sleep 1
  "$grab" "$out/$name.png"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "docs/screenshots/$name.png"
}

mkdir -p "$work/text/new" "$work/text/old" "$work/binary/new" "$work/binary/old"
cat >"$work/text/old/backup.conf" <<'TEXT'
# Nightly backup of the project tree
source      = /srv/project
target      = /mnt/backup/project
keep        = 7
compress    = no
exclude     = *.tmp *.bak
notify      = admin@example.org
schedule    = 02:00

[checks]
verify      = crc
report      = /var/log/backup.dif
TEXT
cat >"$work/text/new/backup.conf" <<'TEXT'
# Nightly backup of the project tree
source      = /srv/project
target      = /mnt/backup/project
keep        = 14
compress    = zstd
exclude     = *.tmp *.bak *.swp
schedule    = 02:30

[checks]
verify      = crc
report      = /var/log/backup.dif
mail-report = yes
TEXT
head -c 6000 /dev/zero | tr '\0' 'V' >"$work/binary/old/firmware.bin"
printf 'FW\0\1' | cat - "$work/binary/old/firmware.bin" >"$work/binary/new/firmware.bin.tmp"
printf 'FW\0\1' | cat - "$work/binary/old/firmware.bin" >"$work/binary/old/firmware.bin.tmp"
printf 'Vantorel 1.1' | dd of="$work/binary/new/firmware.bin.tmp" bs=1 seek=1060 conv=notrunc 2>/dev/null
mv "$work/binary/new/firmware.bin.tmp" "$work/binary/new/firmware.bin"
mv "$work/binary/old/firmware.bin.tmp" "$work/binary/old/firmware.bin"
view_shot file-view-text "$work/text/new" "$work/text/old"
view_shot file-view-binary "$work/binary/new" "$work/binary/old"
# The binary view while its compare still runs: two sparse files of 20 GB that differ
# near the start, grabbed a few seconds after the view opened.
mkdir -p "$work/big/new" "$work/big/old"
truncate -s 20G "$work/big/new/disk.img" "$work/big/old/disk.img"
printf 'boot sector v2' | dd of="$work/big/new/disk.img" bs=1 seek=4100 conv=notrunc 2>/dev/null
printf 'boot sector v1' | dd of="$work/big/old/disk.img" bs=1 seek=4100 conv=notrunc 2>/dev/null
# Quick: the comparison reads no contents, so that the row is there at once.
view_settings=Quick=Y view_shot file-view-binary-comparing "$work/big/new" "$work/big/old"
