#!/usr/bin/env bash
# Installs a build into a staging root and uses the installed program from there, as a
# user of the package would: --version, automode comparisons with their exit codes, a
# list made today and compared against, the help topics beside the program, the manual
# page, the desktop entry and the icons.
#
#   install_test.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1
build=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Settings of the person running the tests stay out of it; no window may open.
export XDG_CONFIG_HOME="$work/config"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

stage="$work/stage"
"$cmake" --install "$build" --prefix "$stage" >"$work/install.log" || {
  cat "$work/install.log" >&2
  fail "cmake --install into a staging root"
}
prog="$stage/bin/vantorel"
[ -x "$prog" ] || fail "no program at $prog"

# A DESTDIR installation puts the same files under DESTDIR/prefix.
DESTDIR="$work/dest" "$cmake" --install "$build" --prefix /usr >/dev/null
[ -x "$work/dest/usr/bin/vantorel" ] || fail "DESTDIR installation"
[ -f "$work/dest/usr/share/vantorel/help/index.html" ] || fail "DESTDIR help topics"

# The program links neither Qt nor libgit2 (the file view's line diff) nor libarchive: the
# desktop is a module loaded only for a window, the archive reader one loaded only for an
# archive other than ZIP, both installed in the private library folder.
if command -v ldd >/dev/null; then
  if ldd "$prog" | grep -qE 'libQt6|libgit2|libarchive'; then
    fail "the program links a module's libraries: $(ldd "$prog" | grep -E 'libQt6|libgit2|libarchive' | tr -s ' \t' ' ')"
  fi
fi
archive_module=$(find "$stage" -name vantorel-archive.so)
case "$archive_module" in
"$stage"/lib/vantorel/vantorel-archive.so | "$stage"/lib/*-linux-gnu*/vantorel/vantorel-archive.so) ;;
*) fail "archive module installed at '$archive_module'" ;;
esac
module=$(find "$stage" -name vantorel-desktop.so)
if [ -f "$build/vantorel-desktop.so" ]; then
  [ -n "$module" ] || fail "no desktop module installed"
  case "$module" in
  "$stage"/lib/vantorel/vantorel-desktop.so | "$stage"/lib/*-linux-gnu*/vantorel/vantorel-desktop.so) ;;
  *) fail "desktop module installed at $module" ;;
  esac
  # The installed program opens its window from the installed module (the preloaded
  # helper ends it once the first window is shown).
  shim=$(find "$build/tests" -maxdepth 1 -name 'first_window_exit.so' | head -n 1)
  if [ -n "$shim" ]; then
    set +e
    QT_QPA_PLATFORM=offscreen LD_PRELOAD="$shim" ASAN_OPTIONS=verify_asan_link_order=0 "$prog" >"$work/stdout" 2>"$work/stderr"
    code=$?
    set -e
    [ "$code" -eq 0 ] || fail "the installed program's window ended with $code: $(cat "$work/stderr")"
  fi
else
  [ -z "$module" ] || fail "a desktop module installed by a build without one"
fi

version=$("$prog" --version)
[[ $version =~ ^Vantorel\ [0-9]+\.[0-9]+ ]] || fail "--version printed '$version'"

# Two small trees: one file the same, one changed, one only in each set.
new="$work/trees/new"
old="$work/trees/old"
mkdir -p "$new/sub dir" "$old/sub dir"
printf 'same\n' >"$new/same.txt"
printf 'same\n' >"$old/same.txt"
printf 'new text\n' >"$new/sub dir/changed.txt"
printf 'old text\n' >"$old/sub dir/changed.txt"
printf 'added\n' >"$new/Added.TXT"
printf 'gone\n' >"$old/gone.txt"
touch -d '2024-03-01 10:00:00' "$new"/* "$old"/* "$new/sub dir"/* "$old/sub dir"/*

run() {
  set +e
  "$prog" "$@" >"$work/stdout" 2>"$work/stderr"
  code=$?
  set -e
}

run -A -R -V "-O$work/report.dif" "$new" "$old"
[ "$code" -eq 2 ] || fail "automode with differences ended with $code: $(cat "$work/stderr")"
report="$work/report.dif"
head -n 1 "$report" | grep -qx $'\\[Vantorel DIFF file\\]\r' || fail "report header"
grep -qx $'CRC differs                  sub dir/changed.txt\r' "$report" || fail "changed row: $(cat "$report")"
grep -qx $'Inserted                     Added.TXT\r' "$report" || fail "inserted row keeps its case"
grep -qx $'Deleted                      gone.txt\r' "$report" || fail "deleted row"
grep -qx $'Same                         same.txt\r' "$report" || fail "identical row"
grep -q $'^Files compared :     4 ' "$report" || fail "summary of -V"

run -A -R "-O$work/same.dif" "$new" "$new"
[ "$code" -eq 0 ] || fail "automode without differences ended with $code"

# A list saved today and compared against later.
run -A -L -R "-O$work/today.lst" "$new"
[ "$code" -eq 0 ] || fail "list generation ended with $code"
head -n 1 "$work/today.lst" | grep -qx $'\\[Plexo LIST\\]\r' || fail "list header"
grep -q ' sub dir/changed.txt'$'\r''$' "$work/today.lst" || fail "list entry"
grep -qx $'3 files listed.\r' "$work/today.lst" || fail "list count"
run -A -R "-O$work/against.dif" "$new" "$work/today.lst"
[ "$code" -eq 0 ] || fail "tree against its own list ended with $code"
printf 'changed since\n' >"$new/same.txt"
run -A -R "-O$work/against.dif" "$new" "$work/today.lst"
[ "$code" -eq 2 ] || fail "changed tree against its list ended with $code"

# A tarball of the tree, read through the installed archive module.
if command -v tar >/dev/null && command -v gzip >/dev/null; then
  tar -czf "$work/new.tar.gz" -C "$new" .
  run -A -R "-O$work/tarball.dif" "$new" "$work/new.tar.gz"
  [ "$code" -eq 0 ] || fail "the tree against its tarball ended with $code: $(cat "$work/stderr")"
  grep -qx $'Same                         sub dir/changed.txt\r' "$work/tarball.dif" || fail "tarball row"
fi

# Errors end with 1 and a message on standard error.
run -A -R "-O$work/x.dif" "$new" "$work/missing"
[ "$code" -eq 1 ] || fail "missing set ended with $code"
grep -q 'Error' "$work/stderr" || fail "no message for a missing set"
[ ! -e "$work/x.dif" ] || fail "a report was written for a missing set"

# The help topics lie where the installed program looks: ../share/vantorel/help.
help="$(dirname "$prog")/../share/vantorel/help"
for topic in index Syntax Quick_start Legend Comparison_status File_information File_view FileOperations \
  Open_directory Options_Scanning Options_User Options_Layout Options_Printing Options_Display \
  Options_Batch Options_Filters; do
  [ -s "$help/$topic.html" ] || fail "help topic $topic missing"
done
# Pictures the topics show are installed with them.
for picture in $(grep -ho 'src="[^":]*"' "$help"/*.html | sed 's/src="//; s/"$//' | sort -u); do
  [ -f "$help/$picture" ] || fail "help picture $picture missing"
done

# --help and the installed Syntax topic say the same: every line of the help is in it.
"$prog" --help >"$work/help.txt"
grep -q '^  -A ' "$work/help.txt" || fail "--help lists no switches"
while IFS= read -r line; do
  [ -n "$line" ] || continue
  escaped=$(printf '%s' "$line" | sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g')
  grep -qF -- "$escaped" "$help/Syntax.html" || fail "Syntax topic lacks: $line"
done <"$work/help.txt"

# The manual page renders without warnings and names every switch of --help.
manpage="$stage/share/man/man1/vantorel.1.gz"
[ -f "$manpage" ] || manpage="$stage/share/man/man1/vantorel.1"
[ -f "$manpage" ] || fail "no manual page"
if command -v groff >/dev/null; then
  zcat -f "$manpage" | groff -man -Tutf8 -ww -z 2>"$work/groff.err"
  [ ! -s "$work/groff.err" ] || fail "manual page warnings: $(cat "$work/groff.err")"
  zcat -f "$manpage" | groff -man -Tascii -P-cbou 2>/dev/null >"$work/man.txt"
  for section in SYNOPSIS DESCRIPTION OPTIONS AUTOMODE "EXIT STATUS" FILES "LIST FILES" "DIFF REPORTS"; do
    grep -q "^$section" "$work/man.txt" || fail "manual page has no $section section"
  done
  grep -q 'Vantorel.ini' "$work/man.txt" || fail "manual page names no settings file"
  for term in $(grep -o '^  -[^ ]*' "$work/help.txt"); do
    grep -qF -- "$term" "$work/man.txt" || fail "manual page lacks $term"
  done
fi

# Desktop entry and icons.
desktop="$stage/share/applications/vantorel.desktop"
[ -f "$desktop" ] || fail "no desktop entry"
grep -qx 'Icon=vantorel' "$desktop" || fail "desktop entry names another icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop entry does not validate"
fi
[ -f "$stage/share/icons/hicolor/scalable/apps/vantorel.svg" ] || fail "no scalable icon"
for size in 16 32 48 64 128 256; do
  png="$stage/share/icons/hicolor/${size}x${size}/apps/vantorel.png"
  [ -f "$png" ] || fail "no ${size}x$size icon"
  # PNG signature, then the IHDR width and height as 32-bit big-endian numbers.
  header=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
  [ "${header:0:16}" = 89504e470d0a1a0a ] || fail "${size}x$size icon is not a PNG"
  [ $((16#${header:32:8})) -eq "$size" ] && [ $((16#${header:40:8})) -eq "$size" ] ||
    fail "${size}x$size icon has another size"
done

echo "installed program works from $stage"
