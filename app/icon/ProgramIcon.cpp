// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramIcon.h"

namespace yelkora {

QList<int> programIconSizes() {
    return {16, 24, 32, 48, 64, 96, 128, 256};
}

QIcon programIcon() {
    QIcon icon;
    // Each size n adds ":/icon/yelkora-n.png" as the n×n image, so 48 adds yelkora-48.png, and Qt
    // picks the nearest size for each use.
    for (const int n : programIconSizes())
        icon.addFile(QStringLiteral(":/icon/yelkora-%1.png").arg(n), QSize(n, n));
    return icon;
}

} // namespace yelkora
