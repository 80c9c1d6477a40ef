#!/usr/bin/env bash
# Builds the Debian package of a build with CPack and checks it: its control fields, the
# files it carries, and the program unpacked from it.
#
#   deb_package_test.sh CPACK BUILD_DIR WITH_GUI(ON|OFF)
set -euo pipefail
cpack=$1
build=$2
gui=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  fail "cpack"
}
debs=("$work"/out/vantorel_*.deb)
[ -f "${debs[0]}" ] || fail "no package written: $(ls "$work/out")"
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Package)" = vantorel ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libc6' <<<"$depends" || fail "Depends lacks libc6: $depends"
grep -q 'libarchive13' <<<"$depends" || fail "Depends lacks libarchive13 (the archive module's): $depends"
if [ "$gui" = ON ]; then
  for package in libqt6widgets6 libqt6printsupport6 qt6-qpa-plugins; do
    grep -q "$package" <<<"$depends" || fail "Depends lacks $package: $depends"
  done
fi

dpkg-deb -c "$deb" >"$work/contents"
for path in ./usr/bin/vantorel ./usr/share/man/man1/vantorel.1 ./usr/share/applications/vantorel.desktop \
  ./usr/share/vantorel/help/index.html ./usr/share/vantorel/help/Syntax.html \
  ./usr/share/icons/hicolor/48x48/apps/vantorel.png ./usr/share/icons/hicolor/scalable/apps/vantorel.svg \
  ./usr/share/doc/vantorel/copyright ./usr/share/doc/vantorel/changelog.gz; do
  grep -q " $path" "$work/contents" || fail "package lacks $path"
done

# The archive reader and the desktop are private modules in the package's library folder;
# the program links neither libarchive nor Qt.
grep -qE ' \./usr/lib/([a-z0-9_]+-linux-gnu[a-z0-9_]*/)?vantorel/vantorel-archive\.so$' "$work/contents" ||
  fail "package lacks the archive module"
if [ "$gui" = ON ]; then
  grep -qE ' \./usr/lib/([a-z0-9_]+-linux-gnu[a-z0-9_]*/)?vantorel/vantorel-desktop\.so$' "$work/contents" ||
    fail "package lacks the desktop module"
fi

dpkg-deb -x "$deb" "$work/root"
if command -v readelf >/dev/null; then
  readelf -d "$work/root/usr/bin/vantorel" | grep -q 'libQt6' && fail "the packaged program links Qt"
  readelf -d "$work/root/usr/bin/vantorel" | grep -q 'libarchive' && fail "the packaged program links libarchive"
fi
head -1 "$work/root/usr/share/doc/vantorel/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
  fail "copyright file is not in the machine-readable format"
# The home page is the build's VANTOREL_HOMEPAGE; without one the package names no address.
homepage=$(sed -n 's/^VANTOREL_HOMEPAGE:STRING=//p' "$build/CMakeCache.txt")
page="$work/root/usr/share/vantorel/help/vantorel.htm"
[ -f "$page" ] || fail "package lacks the Web page file vantorel.htm"
if [ -z "$homepage" ]; then
  [ -z "$(dpkg-deb -f "$deb" Homepage)" ] || fail "Homepage field without a home page"
  grep -q '^Source:' "$work/root/usr/share/doc/vantorel/copyright" && fail "copyright Source without a home page"
  grep -q 'url=index.html' "$page" || fail "vantorel.htm does not lead to the help index"
  grep -q 'https\?://' "$page" && fail "vantorel.htm names a web address"
else
  [ "$(dpkg-deb -f "$deb" Homepage)" = "$homepage" ] || fail "Homepage field"
  grep -qx "Source: $homepage" "$work/root/usr/share/doc/vantorel/copyright" || fail "copyright Source"
  grep -qF "url=$homepage" "$page" || fail "vantorel.htm does not lead to the home page"
fi
zcat "$work/root/usr/share/doc/vantorel/changelog.gz" | head -1 | grep -q "^vantorel ($(dpkg-deb -f "$deb" Version))" ||
  fail "changelog does not start with this version"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$work/root/usr/share/applications/vantorel.desktop" || fail "desktop entry"
fi
grep -q '^MimeType=inode/directory;application/zip;' "$work/root/usr/share/applications/vantorel.desktop" ||
  fail "desktop entry names no MIME types"
zcat "$work/root/usr/share/man/man1/vantorel.1.gz" | head -1 | grep -q '^\.TH VANTOREL 1 "[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]"' ||
  fail "manual page carries no date"

# lintian, when installed: no errors in any build; no hardening tags in an optimised build
# without the sanitizers (the sanitizer build is not hardened on purpose).
if command -v lintian >/dev/null; then
  lintian --no-cfg "$deb" >"$work/lintian.log" 2>&1 || true
  grep -v 'running with root privileges' "$work/lintian.log" >&2 || true
  grep -q '^E: ' "$work/lintian.log" && fail "lintian errors"
  grep -q '^W: ' "$work/lintian.log" && fail "lintian warnings"
  cache="$build/CMakeCache.txt"
  if grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$cache" && ! grep -q '^VANTOREL_SANITIZE:BOOL=ON$' "$cache" &&
    ! grep -q '^VANTOREL_HARDEN:BOOL=OFF$' "$cache"; then
    grep -q 'hardening-' "$work/lintian.log" && fail "lintian hardening tags"
  fi
fi
export XDG_CONFIG_HOME="$work/config"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
[[ $("$work/root/usr/bin/vantorel" --version) =~ ^Vantorel\ [0-9] ]] || fail "unpacked program --version"
mkdir -p "$work/a" "$work/b"
printf 'x\n' >"$work/a/f.txt"
printf 'x\n' >"$work/b/f.txt"
touch -d '2024-01-01 12:00:00' "$work/a/f.txt" "$work/b/f.txt"
"$work/root/usr/bin/vantorel" -A "-O$work/r.dif" "$work/a" "$work/b" || fail "unpacked program compares"
grep -q $'^Same  .*f.txt\r$' "$work/r.dif" || fail "report of the unpacked program"
echo "package $(basename "$deb") checked"
