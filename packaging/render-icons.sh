#!/usr/bin/env bash
# Draws the PNG sizes of the icon anew from icons/burs.svg (needs rsvg-convert,
# Debian librsvg2-bin). The PNGs are kept in the repository, so building the
# package needs no renderer; run this after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/icons"
for size in 16 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" burs.svg -o "burs-$size.png"
done
