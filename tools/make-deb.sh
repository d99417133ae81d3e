#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Yelkora developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Builds the Debian package yelkora_<version>_<arch>.deb into the top folder and checks
# it with lintian. The program is built afresh in its own folder with Debian's hardening
# flags and without the tests; CPack packs it and dpkg-shlibdeps computes its dependencies.
#   tools/make-deb.sh [BUILD_FOLDER]    (default: build-deb)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=${1:-build-deb}

"$here/install-deps.sh" "$here/deps.txt" "$here/deb-deps.txt"

# The flags dpkg-buildpackage would give a package built from source.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DYELKORA_BUILD_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j"$(nproc)"

rm -f "$build"/yelkora_*.deb
(cd "$build" && fakeroot cpack -G DEB >/dev/null)
debs=("$build"/yelkora_*.deb)
[[ -f ${debs[0]} ]] || { echo "CPack made no package" >&2; exit 1; }
deb=$(basename "${debs[0]}")
cp "${debs[0]}" "$top/$deb"

echo "lintian $deb:"
lintian --fail-on error --info "$top/$deb"
echo "Built $top/$deb"
echo "Install it with:  sudo apt install ./$deb"
