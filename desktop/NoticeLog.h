// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Problems the user has to hear about (settings not saved, the autostart entry not written, a
// damaged file copied aside) are logged in the category "yelkora.notice". Nothing here needs a
// desktop: the program routes the category to the desktop's notifications (UserNotice), while
// tools and tests see plain warnings.
#pragma once

#include <QLoggingCategory>
#include <QString>

namespace yelkora {

Q_DECLARE_LOGGING_CATEGORY(lcNotice)

// One sentence for the user, as a warning in lcNotice: "yelkora: <what happened>".
void noticeForUser(const QString& message);

} // namespace yelkora
