#!/usr/bin/env bash
# Installs what is missing, builds Vantorel for release and writes the Debian package
# build/release/vantorel_<version>_<arch>.deb (install it with
# "sudo apt install ./build/release/vantorel_*.deb").
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)"
(cd build/release && cpack)
ls -1 build/release/vantorel_*.deb
