#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Yelkora developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The full-quality frame against a reference renderer's flat frame, taken in turns so that
# both see the same machine: on a shared machine a figure taken minutes apart from another
# means little. Run under an X display (tools/with-display.sh -- ...).
#   tools/bench-vs-reference.sh GLBENCH [RUNS] [BUILD]
# GLBENCH is the reference renderer's glbench; each run takes yelkora-bench --frames, then
# `GLBENCH --size 540 --samples 0 --shader flat --frames 20 --offscreen`. Prints each pair
# and the medians of frame_ms_msaa4, the reference and their ratio.
set -euo pipefail
[[ $# -ge 1 && -x $1 ]] || { echo "usage: $0 GLBENCH [RUNS] [BUILD]" >&2; exit 2; }
glbench=$1
runs=${2:-5}
build=${3:-build}
[[ -x $build/yelkora-bench ]] || { echo "$0: no $build/yelkora-bench (build it first)" >&2; exit 2; }

ours=()
theirs=()
for ((i = 1; i <= runs; i++)); do
    frame=$("$build/yelkora-bench" --frames 2>/dev/null | awk '/^frame_ms_msaa4:/ {print $2}')
    reference=$("$glbench" --size 540 --samples 0 --shader flat --frames 20 --offscreen 2>/dev/null |
        sed -n 's/.*median \([0-9.]*\) ms.*/\1/p')
    [[ -n $frame && -n $reference ]] || { echo "$0: run $i gave no figure" >&2; exit 1; }
    ours+=("$frame")
    theirs+=("$reference")
    echo "run $i: frame_ms_msaa4 $frame reference_flat_ms $reference ratio $(awk -v a="$frame" -v b="$reference" 'BEGIN {printf "%.2f", a / b}')"
done
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
ratios=()
for ((i = 0; i < runs; i++)); do
    ratios+=("$(awk -v a="${ours[i]}" -v b="${theirs[i]}" 'BEGIN {printf "%.4f", a / b}')")
done
echo "median frame_ms_msaa4: $(median "${ours[@]}")"
echo "median reference_flat_ms: $(median "${theirs[@]}")"
echo "median ratio: $(median "${ratios[@]}")"
