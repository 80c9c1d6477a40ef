#!/usr/bin/env bash
# Renders the committed PNG pictures from their SVG sources after a source changes: the
# program icons (packaging/icons/vantorel.svg) and the legend of the help
# (docs/legend.svg -> help/Legend.png). Needs rsvg-convert (Debian package librsvg2-bin);
# building does not, since the PNGs are kept in the repository.
set -euo pipefail
cd "$(dirname "$0")/.."
for size in 16 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" packaging/icons/vantorel.svg -o "packaging/icons/vantorel-$size.png"
done
rsvg-convert docs/legend.svg -o help/Legend.png
