// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace yelkora {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The whole conversation: a later start sends the request, the running one answers "ok"
// once it has opened its panel.
constexpr char kPanelRequest[] = "panel\n";
constexpr char kDone[] = "ok\n";
constexpr qint64 kLongestRequest = 64;
constexpr auto kRetryPause = 50ms;
constexpr int kLockAttempts = 20;

QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A folder only this user can enter: a real directory (no symbolic link), owned by the user,
// closed to everybody else.
bool isPrivateFolder(const QByteArray& path) {
    struct stat info {};
    return lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == getuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// Closes a file descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Makes `path` a private folder of this user unless it is one already; empty when it is not
// one afterwards, with `warning` saying why.
QString privateFolder(const QByteArray& path, QString* warning) {
    if (mkdir(path.constData(), S_IRWXU) != 0 && errno != EEXIST) {
        if (warning)
            *warning =
                QStringLiteral("cannot make %1: %2").arg(QFile::decodeName(path), errnoText());
        return {};
    }
    // An existing folder of that name may have been made by somebody else to catch us.
    if (!isPrivateFolder(path)) {
        if (warning)
            *warning = QStringLiteral("%1 is not a private folder of this user")
                           .arg(QFile::decodeName(path));
        return {};
    }
    return QFile::decodeName(path);
}

} // namespace

SingleInstance::SingleInstance(const QByteArray& display, const QString& folder)
    : m_key(displayKey(display)) {
    QString warning;
    m_folder = folder.isEmpty() ? runtimeFolder(&warning) : folder;
    if (m_folder.isEmpty())
        m_failure = warning;
}

SingleInstance::~SingleInstance() {
    // Closing the server removes its socket file; the lock goes with its descriptor, and its
    // file with it.
    delete m_server;
    removeLockFile();
    if (m_lockFd >= 0)
        close(m_lockFd);
}

bool SingleInstance::lockFileIsOurs() const {
    struct stat held {};
    struct stat named {};
    return m_lockFd >= 0 && fstat(m_lockFd, &held) == 0 &&
           lstat(QFile::encodeName(lockPath()).constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void SingleInstance::removeLockFile() {
    // Only while the lock is held on the very file the name gives: nobody else can hold it
    // then, and a later start that opened the old file finds it unnamed and tries again.
    if (lockFileIsOurs())
        unlink(QFile::encodeName(lockPath()).constData());
}

QString SingleInstance::lockPath() const {
    return m_folder + QStringLiteral("/yelkora-%1.lock").arg(m_key);
}

QString SingleInstance::socketPath() const {
    return m_folder + QStringLiteral("/yelkora-%1.socket").arg(m_key);
}

QString SingleInstance::displayKey(const QByteArray& display) {
    const int colon = display.lastIndexOf(':');
    if (display.isEmpty() || colon < 0)
        return QStringLiteral("none");
    QString host = QString::fromLocal8Bit(display.left(colon));
    QString number = QString::fromLocal8Bit(display.mid(colon + 1));
    // The screen number names a screen of the same display.
    if (const int dot = number.indexOf('.'); dot >= 0)
        number.truncate(dot);
    if (host == QLatin1String("unix"))
        host.clear();
    const QString key = host.isEmpty() ? number : host + '-' + number;
    // Only characters that are safe in a file name, whatever $DISPLAY holds.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    return QString(key).replace(unsafe, QStringLiteral("_"));
}

QString SingleInstance::runtimeFolder(QString* warning, const QByteArray& sharedTemporary) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && isPrivateFolder(runtime))
        return QFile::decodeName(runtime);
    QString refused;
    if (QString folder =
            privateFolder(sharedTemporary + "/yelkora-" + QByteArray::number(getuid()), &refused);
        !folder.isEmpty())
        return folder;
    // Another user can take that name first; nobody else can write in the user's own cache.
    QByteArray cache = qgetenv("XDG_CACHE_HOME");
    if (!cache.startsWith('/'))
        cache = QFile::encodeName(QDir::homePath()) + "/.cache";
    QDir().mkpath(QFile::decodeName(cache));
    QString cacheRefused;
    if (QString folder = privateFolder(cache + "/yelkora", &cacheRefused); !folder.isEmpty())
        return folder;
    if (warning)
        *warning = refused + QStringLiteral(", and ") + cacheRefused;
    return {};
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds patience,
                                            const std::function<bool()>& stop) {
    if (m_folder.isEmpty())
        return Claim::Unguarded;
    const auto deadline = Clock::now() + patience;
    for (;;) {
        const Lock lock = tryLock();
        if (lock == Lock::Taken)
            return Claim::First;
        if (lock == Lock::Broken)
            return Claim::Unguarded;
        if (askRunning(deadline, stop))
            return Claim::HandedOver;
        if (stop && stop())
            return Claim::Stopped;
        if (Clock::now() >= deadline) {
            m_failure = QStringLiteral("another Yelkora runs on this display but does not answer");
            return Claim::NoAnswer;
        }
        std::this_thread::sleep_for(kRetryPause);
    }
}

SingleInstance::Lock SingleInstance::tryLock() {
    if (m_lockFd >= 0)
        return Lock::Taken;
    const QByteArray path = QFile::encodeName(lockPath());
    // The holder removes the lock file as it ends: a lock taken on a file that has lost its
    // name meanwhile is worth nothing, so it is taken again on the file the name gives now.
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        // Close-on-exec: a browser started from the panel must not inherit the lock and keep
        // it after Yelkora has ended.
        const int fd = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            m_failure = QStringLiteral("cannot open %1: %2").arg(lockPath(), errnoText());
            return Lock::Broken;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            if (!held)
                m_failure = QStringLiteral("cannot lock %1: %2").arg(lockPath(), errnoText());
            close(fd);
            return held ? Lock::Held : Lock::Broken;
        }
        m_lockFd = fd;
        if (lockFileIsOurs())
            return Lock::Taken;
        m_lockFd = -1;
        close(fd);
    }
    m_failure = QStringLiteral("%1 keeps changing").arg(lockPath());
    return Lock::Broken;
}

bool SingleInstance::askRunning(Clock::time_point deadline, const std::function<bool()>& stop) {
    const QByteArray path = QFile::encodeName(socketPath());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), path.size());

    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0 ||
        ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return false; // not listening yet, or a dead run's file
    const std::size_t length = sizeof kPanelRequest - 1;
    if (send(socket.get(), kPanelRequest, length, MSG_NOSIGNAL) != static_cast<ssize_t>(length))
        return false;

    // The running one answers from its event loop, which may still be starting.
    QByteArray answer;
    while (!answer.contains('\n')) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= 0ms)
            return false;
        pollfd wait{socket.get(), POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            if (stop && stop())
                return false; // a signal came to end the program
            continue;
        }
        if (ready <= 0)
            return false;
        char buffer[16];
        const ssize_t got = recv(socket.get(), buffer, sizeof buffer, 0);
        if (got <= 0)
            return false; // it closed without answering: it is ending
        answer.append(buffer, got);
    }
    return answer == kDone;
}

bool SingleInstance::listen() {
    if (m_lockFd < 0) {
        m_failure = QStringLiteral("the lock is not held");
        return false;
    }
    const QByteArray path = QFile::encodeName(socketPath());
    struct stat info {};
    if (lstat(path.constData(), &info) == 0) {
        // Only the lock's holder makes the socket, so one found now is a dead run's. Anything
        // else under that name is not ours to delete.
        if (!S_ISSOCK(info.st_mode) || info.st_uid != getuid()) {
            m_failure = QStringLiteral("%1 is in the way and is not Yelkora's").arg(socketPath());
            return false;
        }
        if (unlink(path.constData()) != 0) {
            m_failure = QStringLiteral("cannot remove %1: %2").arg(socketPath(), errnoText());
            return false;
        }
    }
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath())) {
        m_failure =
            QStringLiteral("cannot listen on %1: %2").arg(socketPath(), server->errorString());
        return false;
    }
    // Owned by the application object from now on: its notifier must not outlive the event
    // loop. Only a listening server is kept, so m_server is null or listening.
    server->setParent(QCoreApplication::instance());
    m_server = server.release();
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::serve);
    return true;
}

void SingleInstance::removeFiles() {
    if (m_lockFd < 0)
        return;
    // The server itself is left alone: it goes with the process, and its own close would
    // find the name gone and leave it so.
    if (m_server && m_server->isListening())
        unlink(QFile::encodeName(socketPath()).constData());
    removeLockFile();
}

void SingleInstance::serve() {
    while (QLocalSocket* client = m_server->nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QLocalSocket::readyRead, this, [this, client] {
            if (!client->canReadLine()) {
                if (client->bytesAvailable() > kLongestRequest)
                    client->abort();
                return;
            }
            const QByteArray request = client->readLine(kLongestRequest);
            if (request == kPanelRequest && (!m_willing || m_willing())) {
                emit panelRequested();
                client->write(kDone);
            }
            client->disconnectFromServer();
        });
    }
}

} // namespace yelkora
