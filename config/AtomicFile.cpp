// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <sys/stat.h>
#include <unistd.h>

namespace yelkora {

namespace {

constexpr int kNameTries = 100;
constexpr int kSuffixLength = 6;
constexpr char kSuffixLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray randomSuffix() {
    QByteArray suffix(kSuffixLength, Qt::Uninitialized);
    for (char& c : suffix)
        c = kSuffixLetters[QRandomGenerator::global()->bounded(int(sizeof kSuffixLetters - 1))];
    return suffix;
}

// Closes the descriptor and removes the temporary file unless released.
class Temporary {
public:
    Temporary() = default;
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
    }

    // Creates "<target>.XXXXXX" next to the target; errno tells why when it fails.
    bool create(const QByteArray& target) {
        for (int attempt = 0; attempt < kNameTries; ++attempt) {
            const QByteArray name = target + '.' + randomSuffix();
            // 0666 lets the umask decide, as for any new file of the user's.
            m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd >= 0) {
                m_name = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    int fd() const { return m_fd; }
    const QByteArray& name() const { return m_name; }

    int close() {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }
    void release() { m_name.clear(); }

private:
    int m_fd = -1;
    QByteArray m_name;
};

bool writeAllBytes(int fd, QByteArrayView data) {
    const char* p = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, p, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) { // no progress and no reason: treat as a full disk
            errno = ENOSPC;
            return false;
        }
        p += written;
        left -= written;
    }
    return true;
}

// The file a save replaces: the target of a link that points at an existing file, else the
// path itself (a dangling link is refused earlier by the caller that knows what it holds).
QByteArray fileToReplace(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink() && info.exists())
        return QFile::encodeName(info.canonicalFilePath());
    return QFile::encodeName(path);
}

} // namespace

QString replaceFileWhole(const QString& path, QByteArrayView data) {
    const QByteArray target = fileToReplace(path);
    Temporary temporary;
    if (!temporary.create(target))
        return systemError(errno);

    // The old file's permission bits, without set-user-ID and set-group-ID: a settings file
    // made a program by mistake (or by somebody else) must not stay one.
    struct stat old {};
    constexpr mode_t kKeptModeBits = 07777 & ~mode_t(S_ISUID | S_ISGID);
    if (::stat(target.constData(), &old) == 0 &&
        ::fchmod(temporary.fd(), old.st_mode & kKeptModeBits) != 0)
        return systemError(errno);
    if (!writeAllBytes(temporary.fd(), data))
        return systemError(errno);
    // Some file systems report a full disk only when the data reaches it.
    if (::fsync(temporary.fd()) != 0)
        return systemError(errno);
    if (temporary.close() != 0)
        return systemError(errno);
    if (::rename(temporary.name().constData(), target.constData()) != 0)
        return systemError(errno);
    temporary.release();

    // Make the rename itself durable; the new file is complete whether or not this works.
    const QByteArray folder =
        QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath());
    if (const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

int removeLeftoverTemporaries(const QString& path, std::chrono::seconds minimumAge) {
    const QFileInfo info(path);
    const QString prefix = info.fileName() + QLatin1Char('.');
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-minimumAge.count());
    int removed = 0;
    const QFileInfoList candidates =
        QDir(info.absolutePath())
            .entryInfoList({prefix + QString(kSuffixLength, u'?')}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& candidate : candidates) {
        const QString suffix = candidate.fileName().mid(prefix.size());
        const bool ours = std::all_of(suffix.begin(), suffix.end(), [](QChar c) {
            return c.isDigit() || (c.unicode() < 128 && c.isLetter());
        });
        if (!ours || candidate.isSymLink() || candidate.lastModified().toUTC() > before)
            continue;
        if (QFile::remove(candidate.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

} // namespace yelkora
