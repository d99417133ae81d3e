// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoticeLog.h"

namespace yelkora {

Q_LOGGING_CATEGORY(lcNotice, "yelkora.notice")

void noticeForUser(const QString& message) {
    qCWarning(lcNotice, "%s", qUtf8Printable(message));
}

} // namespace yelkora
