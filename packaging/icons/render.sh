#!/usr/bin/env bash
# Renders the PNG icons from vantorel.svg after it changes (needs rsvg-convert, Debian
# package librsvg2-bin). The PNGs are kept in the repository so that building needs no
# SVG renderer.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" vantorel.svg -o "vantorel-$size.png"
done
