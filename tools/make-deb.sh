#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Yelkora developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Builds the Debian package yelkora_<version>_<arch>.deb the way Debian builds it: the
# sources are copied into a folder of their own, dpkg-buildpackage builds them through
# debian/ (the program with Debian's flags, then the unit tests that need no display), and
# lintian checks the result at its most pedantic. The package lands in the top folder.
#   tools/make-deb.sh [BUILD_FOLDER]    (default: build-deb)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=${1:-build-deb}

"$here/install-deps.sh" "$here/deps.txt" "$here/deb-deps.txt"

version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
rm -rf "$build"
mkdir -p "$build"
build=$(cd "$build" && pwd)
# dpkg-buildpackage leaves its results beside the source folder: both live in $build.
src="$build/yelkora-${version%-*}"
mkdir "$src"
tar -C "$top" --exclude-vcs --exclude='./build*' --exclude='./out' --exclude='./yelkora_*' \
    -cf - . | tar -C "$src" -xf -

log="$build/dpkg-buildpackage.log"
echo "Building the package through debian/ (the whole output goes to $log)"
# The steps and the build's progress are shown; everything else is in the log.
set +e
(cd "$src" && dpkg-buildpackage -us -uc -b -J"$(nproc)") 2>&1 | tee "$log" |
    grep --line-buffered -E '^   (dh_|debian/rules )|^\[ *[0-9]+%\] Built target|tests passed|^dpkg-buildpackage: info: binary-only'
built=${PIPESTATUS[0]}
set -e
if [[ $built -ne 0 ]]; then
    tail -n 40 "$log" >&2
    echo "dpkg-buildpackage failed; the whole output is in $log" >&2
    exit 1
fi

deb="yelkora_${version}_${arch}.deb"
rm -f "$top"/yelkora_*.deb
cp "$build/$deb" "$top/$deb"

# The .changes file brings the package, its debug symbols and the build record to lintian.
echo "lintian --pedantic $deb:"
lintian --pedantic --info --fail-on error,warning,info,pedantic "$build/yelkora_${version}_${arch}.changes"
echo "lintian found nothing to report."
echo "Built $top/$deb"
echo "Install it with:  sudo apt install ./$deb"
