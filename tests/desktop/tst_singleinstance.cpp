// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The one-per-display guard inside one process: the names it derives, the folder it trusts,
// and the lock and hand-over between two guards. flock() locks belong to an open file, so two
// guards of one process exclude each other exactly as two processes do.
#include "SingleInstance.h"

#include <atomic>
#include <csignal>
#include <future>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using yelkora::SingleInstance;
using Claim = SingleInstance::Claim;
using namespace std::chrono_literals;

namespace {

// Leaves a socket file behind as a killed run would: bound, then closed without unlinking.
bool leaveDeadSocket(const QString& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), name.size());
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return bound;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_folder;

private slots:
    void init() {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
    }

    void displayKey_data() {
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QString>("key");
        QTest::newRow("a local display by its number") << QByteArray(":0") << "0";
        QTest::newRow("a screen of it is the same display") << QByteArray(":0.1") << "0";
        QTest::newRow("the unix: prefix is the same display") << QByteArray("unix:0.0") << "0";
        QTest::newRow("another number is another display") << QByteArray(":21") << "21";
        QTest::newRow("a forwarded display keeps its host")
            << QByteArray("localhost:10.0") << "localhost-10";
        QTest::newRow("odd characters cannot leave the folder")
            << QByteArray("../../etc/x:1") << ".._.._etc_x-1";
        QTest::newRow("no display at all") << QByteArray() << "none";
    }
    void displayKey() {
        QFETCH(QByteArray, display);
        QFETCH(QString, key);
        QCOMPARE(SingleInstance::displayKey(display), key);
    }

    void runtimeFolderIsTheUsersPrivateOne_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("a folder only the user can enter is used") << 0700 << true;
        QTest::newRow("a folder others can read is not") << 0755 << false;
        QTest::newRow("a folder others can write is not") << 0733 << false;
    }
    void runtimeFolderIsTheUsersPrivateOne() {
        QFETCH(int, mode);
        QFETCH(bool, trusted);
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        QVERIFY(chmod(QFile::encodeName(m_folder->path()).constData(), mode) == 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_folder->path()));
        QString warning;
        const QString folder = SingleInstance::runtimeFolder(&warning);
        qputenv("XDG_RUNTIME_DIR", saved);
        if (trusted) {
            QCOMPARE(folder, m_folder->path());
        } else {
            // The fallback, if it can be had, is the user's own private folder under /tmp (or,
            // when that is taken, in the user's cache).
            QVERIFY(folder != m_folder->path());
            QVERIFY2(folder.isEmpty() ||
                         folder == QStringLiteral("/tmp/yelkora-%1").arg(getuid()) ||
                         folder.endsWith("/yelkora"),
                     qPrintable(folder));
            QVERIFY(!folder.isEmpty() || !warning.isEmpty());
        }
    }

    // Without a usable $XDG_RUNTIME_DIR the guard lives in /tmp/yelkora-<uid>; when somebody
    // else got that name first, in the user's own cache, never unguarded.
    void aForeignSharedFolderFallsBackToTheCache_data() {
        QTest::addColumn<QString>("shared");
        QTest::newRow("none yet: made private for this user") << "missing";
        QTest::newRow("one of ours others can enter") << "open";
        QTest::newRow("one of another user's") << "foreign";
    }
    void aForeignSharedFolderFallsBackToTheCache() {
        QFETCH(QString, shared);
        const QByteArray tmp = QFile::encodeName(m_folder->filePath("tmp"));
        const QByteArray cache = QFile::encodeName(m_folder->filePath("cache"));
        const QByteArray named = tmp + "/yelkora-" + QByteArray::number(getuid());
        QVERIFY(mkdir(tmp.constData(), 01777) == 0);
        if (shared != "missing") {
            QVERIFY(mkdir(named.constData(), 0755) == 0);
            if (shared == "foreign" &&
                (getuid() != 0 || chown(named.constData(), 65534, 65534) != 0))
                QSKIP("needs root to make a folder of another user");
        }
        const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_CACHE_HOME", cache);
        QString warning;
        const QString folder = SingleInstance::runtimeFolder(&warning, tmp);
        const QString again = SingleInstance::runtimeFolder(nullptr, tmp);
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        qputenv("XDG_CACHE_HOME", savedCache);

        const QString wanted = QFile::decodeName(shared == "missing" ? named : cache + "/yelkora");
        QCOMPARE(folder, wanted);
        QCOMPARE(again, folder); // every start finds the same one
        struct stat info {};
        QVERIFY(lstat(QFile::encodeName(folder).constData(), &info) == 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0700));
        // Still one tree: the second start finds the first one's lock there.
        SingleInstance first(":7", folder);
        SingleInstance second(":7", again);
        QCOMPARE(first.claim(1s), Claim::First);
        QCOMPARE(second.claim(100ms), Claim::NoAnswer);
    }

    // The lock file goes with its holder, as the socket does; one that another start holds is
    // never removed.
    void theLockFileGoesWithItsHolderOnly() {
        auto running = std::make_unique<SingleInstance>(":7", m_folder->path());
        QCOMPARE(running->claim(1s), Claim::First);
        const QString lock = running->lockPath();
        QVERIFY(QFile::exists(lock));
        {
            SingleInstance later(":7", m_folder->path());
            QCOMPARE(later.claim(100ms), Claim::NoAnswer);
            later.removeFiles();
        }
        QVERIFY(QFile::exists(lock));
        running.reset();
        QVERIFY(!QFile::exists(lock));
        QCOMPARE(QDir(m_folder->path())
                     .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
        SingleInstance next(":7", m_folder->path());
        QCOMPARE(next.claim(1s), Claim::First);
    }

    // A holder whose file has lost its name removes only its own, never the one a later
    // start made and holds.
    void aHolderRemovesOnlyItsOwnLockFile() {
        SingleInstance running(":7", m_folder->path());
        QCOMPARE(running.claim(1s), Claim::First);
        // Somebody puts a new file under the name: the running one's lock no longer guards it.
        const QString lock = running.lockPath();
        QVERIFY(QFile::rename(lock, lock + ".old"));
        SingleInstance next(":7", m_folder->path());
        QCOMPARE(next.claim(1s), Claim::First);
        // The running one does not remove the file that is no longer its own.
        running.removeFiles();
        QVERIFY(QFile::exists(lock));
    }

    // A server that cannot listen is not kept, so nothing later touches it.
    void aFailedListenLeavesNothingBehind() {
        const QString deep = m_folder->filePath(QString(100, u'd'));
        QVERIFY(QDir().mkpath(deep));
        auto running = std::make_unique<SingleInstance>(":7", deep);
        QCOMPARE(running->claim(1s), Claim::First);
        QVERIFY(!running->listen()); // the socket's name is longer than a socket may have
        QVERIFY(running->failure().contains(running->socketPath()));
        running->removeFiles();
        QVERIFY(!QFile::exists(running->lockPath()));
        running.reset();
        QVERIFY(QDir(deep).isEmpty());
    }

    void theFirstTakesTheLockAndALaterOneHandsOver() {
        SingleInstance running(":7", m_folder->path());
        QCOMPARE(running.claim(1s), Claim::First);
        QVERIFY2(running.listen(), qPrintable(running.failure()));
        QSignalSpy asked(&running, &SingleInstance::panelRequested);

        // The later start blocks while it waits, so it asks from a thread of its own while
        // this one's event loop answers.
        auto later = std::async(std::launch::async, [this] {
            SingleInstance second(":7.0", m_folder->path());
            return second.claim(20s);
        });
        QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 1, 20000);
        QCOMPARE(later.get(), Claim::HandedOver);
    }

    void anotherDisplayIsNotGuarded() {
        SingleInstance first(":7", m_folder->path());
        SingleInstance other(":8", m_folder->path());
        QCOMPARE(first.claim(1s), Claim::First);
        QCOMPARE(other.claim(1s), Claim::First);
    }

    void aHolderThatNeverAnswersIsWaitedForThenGivenUp() {
        SingleInstance running(":7", m_folder->path());
        QCOMPARE(running.claim(1s), Claim::First); // locked, not listening: still starting
        SingleInstance second(":7", m_folder->path());
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(second.claim(300ms), Claim::NoAnswer);
        QVERIFY(waited.elapsed() >= 300);
        QVERIFY(!second.failure().isEmpty());
    }

    // A start that waits for the running one is told to end (the session ends): it stops
    // waiting.
    void aWaitingStartStopsWhenToldTo() {
        SingleInstance running(":7", m_folder->path());
        QCOMPARE(running.claim(1s), Claim::First); // locked, never answering
        std::atomic<bool> ending{false};
        auto later = std::async(std::launch::async, [this, &ending] {
            SingleInstance second(":7", m_folder->path());
            return second.claim(10min, [&ending] { return ending.load(); });
        });
        QTest::qWait(200);
        ending = true;
        QCOMPARE(later.wait_for(20s), std::future_status::ready);
        QCOMPARE(later.get(), Claim::Stopped);
    }

    // A holder that is still starting when the later one asks, then ends: the lock passes to
    // the one that waited.
    void theLockPassesWhenTheHolderEndsWhileAskedFor() {
        auto running = std::make_unique<SingleInstance>(":7", m_folder->path());
        QCOMPARE(running->claim(1s), Claim::First);
        auto later = std::async(std::launch::async, [this] {
            SingleInstance second(":7", m_folder->path());
            return second.claim(20s);
        });
        QTest::qWait(200);
        running.reset();
        QCOMPARE(later.get(), Claim::First);
    }

    // The panel can start a browser; a lock it inherited would outlive Yelkora and keep every
    // later start waiting for an answer that never comes.
    void aProgramStartedByTheRunningOneDoesNotKeepTheLock() {
        qint64 child = 0;
        {
            SingleInstance running(":7", m_folder->path());
            QCOMPARE(running.claim(1s), Claim::First);
            QVERIFY(QProcess::startDetached("sleep", {"30"}, QString(), &child));
        }
        SingleInstance next(":7", m_folder->path());
        const Claim claim = next.claim(300ms);
        ::kill(static_cast<pid_t>(child), SIGKILL);
        QCOMPARE(claim, Claim::First);
    }

    // A start while the running tree is closing runs the next tree once that one has gone.
    void aStartWhileTheRunningOneClosesWaitsForIt() {
        auto running = std::make_unique<SingleInstance>(":7", m_folder->path());
        QCOMPARE(running->claim(1s), Claim::First);
        QVERIFY(running->listen());
        running->setWilling([] { return false; });
        QSignalSpy asked(running.get(), &SingleInstance::panelRequested);
        auto later = std::async(std::launch::async, [this] {
            SingleInstance second(":7", m_folder->path());
            return second.claim(20s);
        });
        QTest::qWait(300);
        running.reset();
        QCOMPARE(later.get(), Claim::First);
        QCOMPARE(asked.count(), 0);
    }

    void aDeadRunsFilesDoNotBlockTheNextStart() {
        SingleInstance next(":7", m_folder->path());
        QVERIFY(QFile(next.lockPath()).open(QIODevice::WriteOnly)); // an unlocked lock file
        QVERIFY(leaveDeadSocket(next.socketPath()));
        QCOMPARE(next.claim(1s), Claim::First);
        QVERIFY2(next.listen(), qPrintable(next.failure()));

        SingleInstance later(":7", m_folder->path());
        auto asked = std::async(std::launch::async, [&later] { return later.claim(20s); });
        QSignalSpy spy(&next, &SingleInstance::panelRequested);
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 20000);
        QCOMPARE(asked.get(), Claim::HandedOver);
    }

    void aFileInTheSocketsPlaceThatIsNoSocketIsLeftAlone() {
        SingleInstance next(":7", m_folder->path());
        QFile stranger(next.socketPath());
        QVERIFY(stranger.open(QIODevice::WriteOnly));
        stranger.write("not ours");
        stranger.close();
        QCOMPARE(next.claim(1s), Claim::First);
        QVERIFY(!next.listen());
        QVERIFY(next.failure().contains(next.socketPath()));
        QVERIFY(QFile::exists(next.socketPath()));
    }

    void theSocketGoesWithTheApplicationObjectsServer() {
        QString path;
        {
            SingleInstance running(":7", m_folder->path());
            QCOMPARE(running.claim(1s), Claim::First);
            QVERIFY(running.listen());
            path = running.socketPath();
            QVERIFY(QFile::exists(path));
        }
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
