#!/usr/bin/env bash
# Writes the seed corpus of archive_reader_fuzz: one small archive of each kind the
# archive reader reads, made by the real tools from a tiny tree (a file, an empty file, a
# subdirectory, a symbolic link and a hard link), each behind the option byte 0x01 (CRCs
# computed). Kinds whose tool is missing are left out.
#
#   fuzz/make_archive_seeds.sh [OUTPUT]    default: fuzz/corpus/archive_reader
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/fuzz/corpus/archive_reader}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/tree/sub" "$out"
cd "$work/tree"
printf 'hello, archive\n' > top.txt
: > sub/empty.txt
printf 'nested\n' > sub/nested.txt
ln -s ../top.txt sub/link
ln top.txt hard.txt
find . -exec touch -h -d @1700000000 {} +

have() { command -v "$1" >/dev/null 2>&1; }
seed() {  # seed NAME: prefixes the option byte to $work/a
  { printf '\001'; cat "$work/a"; } > "$out/$1.bin"
  rm -f "$work/a"
}

tar -b 1 --format=gnu -cf "$work/a" . && seed gnu_tar
tar -b 1 --format=pax -cf "$work/a" . && seed pax_tar
tar -b 1 --format=ustar -cf "$work/a" . && seed ustar
have gzip && tar -czf "$work/a" . && seed tar_gz
have bzip2 && tar -cjf "$work/a" . && seed tar_bz2
have xz && tar -cJf "$work/a" . && seed tar_xz
have lzma && tar --lzma -cf "$work/a" . && seed tar_lzma
have zstd && tar --zstd -cf "$work/a" . && seed tar_zst
if have zstd; then  # a skippable frame, then the tar in two frames with their checksums
  tar -b 1 --format=gnu -cf "$work/t" .
  head -c 1024 "$work/t" | zstd -q --check > "$work/f1"
  tail -c +1025 "$work/t" | zstd -q --check > "$work/f2"
  { printf '\x50\x2a\x4d\x18\x04\x00\x00\x00seed'; cat "$work/f1" "$work/f2"; } > "$work/a" && seed tar_zst_frames
  rm -f "$work/t" "$work/f1" "$work/f2"
fi
have lz4 && tar -I lz4 -cf "$work/a" . && seed tar_lz4
if have cpio; then
  for f in newc odc crc bin; do
    find . | cpio -o -H "$f" > "$work/a" 2>/dev/null && seed "cpio_$f"
  done
fi
have 7z && 7z a -t7z -snl "$work/a.7z" . >/dev/null && mv "$work/a.7z" "$work/a" && seed seven_zip
have 7z && 7z a -t7z -pSECRET "$work/a.7z" top.txt >/dev/null && mv "$work/a.7z" "$work/a" && seed seven_zip_encrypted
have ar && ar rc "$work/a" top.txt sub/nested.txt && seed ar
if have dpkg-deb; then
  mkdir -p "$work/pkg/DEBIAN" "$work/pkg/usr/share"
  printf 'Package: seed\nVersion: 1\nArchitecture: all\nMaintainer: A <a@b.c>\nDescription: seed\n' \
    > "$work/pkg/DEBIAN/control"
  cp top.txt "$work/pkg/usr/share/"
  dpkg-deb -Zgzip --root-owner-group --build "$work/pkg" "$work/a" >/dev/null && seed deb
fi
# An ISO 9660 image with Rock Ridge and Joliet names (its first volume descriptor lies at
# 32 KB, so this seed is the largest).
have genisoimage && genisoimage -quiet -R -J -no-pad -o "$work/a" . && seed iso9660
# RAR 5 and RAR 4 archives, byte-built by the unit test (there is no RAR writer to run).
rar_test=${RAR_TEST:-$root/build/rel/tests/rar_archives_test}
if [ -x "$rar_test" ]; then
  VANTOREL_RAR_SEEDS="$out" "$rar_test" --gtest_brief=1 >/dev/null
else
  echo "no $rar_test: RAR seeds left out (build the tests first, or set RAR_TEST)" >&2
fi
# The sparse file of a tar: a hole between two pieces of data.
truncate -s 0 "$work/sparse" && printf 'start' > "$work/sparse" && truncate -s 65536 "$work/sparse" &&
  printf 'end' >> "$work/sparse" && tar -C "$work" --sparse -b 1 --format=pax -cf "$work/a" sparse && seed sparse_tar
ls "$out" | wc -l
