#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Yelkora developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Fuzzes the settings file reader with libFuzzer for a while (60 s unless FUZZ_SECONDS says
# otherwise), seeded with the settings fixtures of the tests. Installs clang's fuzzer runtime
# itself: CI does not need it.
#   tools/fuzz.sh [BUILD-DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}

missing=()
for pkg in clang libclang-rt-14-dev; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$pkg")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    echo "Installing Debian packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DYELKORA_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzz_settingsreader -j"$(nproc)"

# The corpus grows in the build folder; the fixtures seed it and stay as they are.
corpus=$build/fuzz-corpus
mkdir -p "$corpus" "$build/fuzz-findings"
cp "$root"/tests/data/settings-*.ini "$corpus"/
"$build/tests/fuzz/fuzz_settingsreader" "$corpus" -max_total_time="$seconds" -max_len=65536 \
    -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$build/fuzz-findings/" -print_final_stats=1
