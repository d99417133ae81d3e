// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What the tests of Yelkora's files below the user's config folder share: an empty folder
// of their own that stands in for that config folder, and whole-file reads and writes.
#pragma once

#include <memory>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace yelkora::test {

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

class TemporaryConfigFolder {
public:
    // Replaces the folder by a new, empty one and points XDG_CONFIG_HOME at it. False when the
    // folder could not be made; XDG_CONFIG_HOME is then left as it was.
    bool renew() {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid())
            return false;
        qputenv("XDG_CONFIG_HOME", m_dir->path().toLocal8Bit());
        return true;
    }

    // False until the first renew().
    explicit operator bool() const { return m_dir != nullptr; }
    QString path() const { return m_dir->path(); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace yelkora::test
