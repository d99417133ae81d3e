#!/bin/sh
# SPDX-FileCopyrightText: 2026 Yelkora developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Every package debian/control builds with is one the set-up script installs, so that a
# fresh machine set up by `make` can build the Debian package.
#   build-depends-listed.sh CONTROL LIST...
set -eu
control=$1
shift
names=$(sed -n '/^Build-Depends:/,/^[A-Z]/p' "$control" | sed '1s/^Build-Depends://; /^[A-Z]/d' |
    tr ',' '\n' | sed 's/[(<[].*//; s/[[:space:]]//g; /^$/d')
[ -n "$names" ] || { echo "no Build-Depends in $control"; exit 1; }
missing=
for name in $names; do
    # debhelper provides its compatibility levels.
    [ "$name" = debhelper-compat ] && name=debhelper
    cat "$@" | grep -qx "$name" || missing="$missing $name"
done
[ -z "$missing" ] || { echo "Build-Depends not in $*:$missing"; exit 1; }
echo "$(echo $names | wc -w) build dependencies, all listed"
