// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The real program at the end of a session and at a second start: each case runs on an X
// server of its own (Xvfb, which this test may kill), with folders of its own for the
// settings and the runtime files, and drives the tree with the pointer through the server.
#include "DesktopProbe.h"
#include "X11Probe.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace {

using namespace yelkora::test;

const QString kProgram = QStringLiteral(YELKORA_BINARY_DIR "/yelkora");
// Display numbers this test may take; clear of those the test script and people use.
constexpr int kFirstDisplay = 141;
constexpr int kLastDisplay = 190;
const QPoint kFirstRunPlace(690, 0); // 540 pixels wide, centred on a 1920-pixel screen
const QPoint kDrag(-160, 80);

// An Xvfb of this test's own, which logs every client's process id as it connects.
class PrivateDisplay {
public:
    bool start() {
        for (int n = kFirstDisplay; n <= kLastDisplay; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
                QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            m_name = QStringLiteral(":%1").arg(n);
            m_server.setProcessChannelMode(QProcess::MergedChannels);
            m_server.start("Xvfb",
                           {m_name, "-screen", "0", "1920x1080x24", "+extension", "GLX",
                            "+extension", "RANDR", "-nolisten", "tcp", "-noreset", "-audit", "4"});
            if (!m_server.waitForStarted())
                return false;
            if (waitFor([this] { return connects() || m_server.state() == QProcess::NotRunning; },
                        10000) &&
                m_server.state() == QProcess::Running)
                return true;
            m_server.waitForFinished(); // lost the number to another server; try the next
        }
        return false;
    }
    ~PrivateDisplay() { stop(); }

    QString name() const { return m_name; }
    void stop() {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished();
    }
    // Whether process `pid` ever opened a connection to this server. The server logs
    // connections in the order it accepts them: once a client started now shows in the log,
    // every earlier one does.
    bool wasConnectedBy(qint64 pid) {
        QProcess marker;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_name);
        marker.setProcessEnvironment(env);
        marker.start("xdotool", {"getmouselocation"});
        if (!marker.waitForStarted())
            return true; // cannot tell: count it against the program
        const QByteArray markerLine = QStringLiteral("pid=%1 )").arg(marker.processId()).toLatin1();
        marker.waitForFinished();
        while (!m_log.contains(markerLine) && m_server.waitForReadyRead(5000))
            m_log += m_server.readAll();
        return !m_log.contains(markerLine) ||
               m_log.contains(QStringLiteral("pid=%1 )").arg(pid).toLatin1());
    }

private:
    bool connects() const {
        xcb_connection_t* c = xcb_connect(m_name.toLatin1().constData(), nullptr);
        const bool ok = !xcb_connection_has_error(c);
        xcb_disconnect(c);
        return ok;
    }

    QString m_name;
    QProcess m_server;
    QByteArray m_log;
};

// The probe on the test's own X server.
class X11 : public X11Probe {
public:
    explicit X11(const QString& display) : X11Probe(display.toLatin1().constData()) {}

    // A point on the screen where the window takes the pointer: the middle of the widest
    // band of its input shape, which covers what the tree has drawn.
    QPoint pointOnDrawing(xcb_window_t w) const {
        const QList<QRect> bands = inputShape(w);
        const auto widest =
            std::max_element(bands.begin(), bands.end(),
                             [](const QRect& a, const QRect& b) { return a.width() < b.width(); });
        if (widest == bands.end() || widest->width() < 8)
            return {};
        return geometry(w).topLeft() +
               QPoint(widest->x() + widest->width() / 2, widest->y() + widest->height() / 2);
    }
};

QMap<QString, QString> iniKeys(const QString& path) {
    QMap<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            keys.insert(QString::fromUtf8(line.left(eq)).trimmed(),
                        QString::fromUtf8(line.mid(eq + 1)).trimmed());
    }
    return keys;
}

// Every file below `folder`, with its size and modification time.
QStringList filesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        files << QStringLiteral("%1 %2 %3")
                     .arg(info.filePath())
                     .arg(info.size())
                     .arg(info.lastModified().toMSecsSinceEpoch());
    }
    files.sort();
    return files;
}

} // namespace

class TestSessionProcess : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<PrivateDisplay> m_display;

    QString runtimeFolder() const { return m_home->filePath("runtime"); }
    QString configFolder(const QString& name = "config") const { return m_home->filePath(name); }
    QString settingsPath() const { return configFolder() + "/Festafir/Settings.ini"; }
    // The program's lock and socket files (the session bus may keep a folder beside them).
    QStringList ourRuntimeFiles() const {
        return QDir(runtimeFolder()).entryList({"yelkora-*"}, QDir::AllEntries | QDir::System);
    }

    // `setUp` runs in the child before the program starts (limits, standard streams).
    void launch(QProcess& program, const QString& config = "config",
                std::function<void()> setUp = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display->name());
        env.insert("XDG_CONFIG_HOME", configFolder(config));
        env.insert("XDG_RUNTIME_DIR", runtimeFolder());
        env.insert("YELKORA_REPORT_FIRST_FRAME", "1");
        env.remove("QT_QPA_PLATFORM");
        program.setProcessEnvironment(env);
        // As from a desktop's launcher: a test runner in the background may ignore SIGINT or
        // SIGHUP, which the program would rightly keep ignoring.
        program.setChildProcessModifier([setUp] {
            std::signal(SIGINT, SIG_DFL);
            std::signal(SIGHUP, SIG_DFL);
            if (setUp)
                setUp();
        });
        program.start(kProgram, {});
    }

    // Whether the program has said that its first frame is on the screen.
    static bool firstFrameShown(QProcess& program) {
        const QByteArray said =
            program.property("said").toByteArray() + program.readAllStandardOutput();
        program.setProperty("said", said);
        return said.contains("first frame presented");
    }

    // Starts the program and waits until the tree has drawn and takes the pointer.
    bool startTree(QProcess& program, X11& x, xcb_window_t& tree) {
        launch(program);
        if (!program.waitForStarted() || !waitFor([&] { return firstFrameShown(program); }, 60000))
            return false;
        return waitFor(
            [&] {
                const QList<xcb_window_t> found = x.windows("Form2", program.processId());
                tree = found.value(0);
                return tree != 0 && !x.pointOnDrawing(tree).isNull();
            },
            20000);
    }

    void xdotool(const QStringList& arguments) {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display->name());
        tool.setProcessEnvironment(env);
        tool.start("xdotool", arguments);
        QVERIFY(tool.waitForFinished(20000));
    }

    // A left-button drag on the tree by `delta`, as a person makes it; the window follows.
    void dragTree(X11& x, xcb_window_t tree, const QPoint& delta) {
        const QRect before = x.geometry(tree);
        const QPoint grab = x.pointOnDrawing(tree);
        QVERIFY(!grab.isNull());
        const QPoint to = grab + delta;
        xdotool({"mousemove", QString::number(grab.x()), QString::number(grab.y())});
        xdotool({"mousedown", "1"});
        xdotool({"mousemove", QString::number(grab.x() + delta.x() / 2),
                 QString::number(grab.y() + delta.y() / 2)});
        xdotool({"mousemove", QString::number(to.x()), QString::number(to.y())});
        xdotool({"mouseup", "1"});
        QVERIFY(
            waitFor([&] { return x.geometry(tree).topLeft() == before.topLeft() + delta; }, 10000));
    }

    static void endWith(QProcess& program, int signalNumber) {
        QVERIFY(::kill(static_cast<pid_t>(program.processId()), signalNumber) == 0);
        QVERIFY(program.waitForFinished(30000));
    }

private slots:
    void initTestCase() {
        QVERIFY2(QFile::exists(kProgram), qPrintable(kProgram));
        QVERIFY2(!QStandardPaths::findExecutable("xdotool").isEmpty(), "xdotool is needed");
    }

    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        QVERIFY(QDir().mkpath(runtimeFolder()));
        QFile::setPermissions(runtimeFolder(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_display = std::make_unique<PrivateDisplay>();
        QVERIFY2(m_display->start(), "no X server could be started");
    }

    void cleanup() {
        m_display.reset();
        m_home.reset();
    }

    void aSignalToEndSavesTheSession_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM, as a session manager or kill sends it") << int(SIGTERM);
        QTest::newRow("SIGHUP, as a closing terminal sends it") << int(SIGHUP);
        QTest::newRow("SIGINT, as Ctrl+C sends it") << int(SIGINT);
    }
    void aSignalToEndSavesTheSession() {
        QFETCH(int, signalNumber);
        X11 x(m_display->name());
        QVERIFY(x.ok());
        QProcess program;
        xcb_window_t tree = 0;
        QVERIFY(startTree(program, x, tree));
        QCOMPARE(x.geometry(tree).topLeft(), kFirstRunPlace);
        dragTree(x, tree, kDrag);

        endWith(program, signalNumber);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QMap<QString, QString> keys = iniKeys(settingsPath());
        QCOMPARE(keys.value("left").toInt(), kFirstRunPlace.x() + kDrag.x());
        QCOMPARE(keys.value("top").toInt(), kFirstRunPlace.y() + kDrag.y());
        // Neither the socket nor the lock file stays behind.
        QCOMPARE(ourRuntimeFiles(), QStringList());
    }

    // A signal while the program starts, even before it has restarted itself, ends it
    // cleanly: with code 0, before it has read or drawn anything, and nothing left behind.
    // The signal is sent before the program's first line and held pending through the exec,
    // so it is there from the start whatever else the machine is doing.
    void aSignalDuringTheStartEndsItCleanly() {
        QProcess program;
        launch(program, "config", [] {
            sigset_t term;
            sigemptyset(&term);
            sigaddset(&term, SIGTERM);
            sigprocmask(SIG_BLOCK, &term, nullptr);
            kill(getpid(), SIGTERM);
        });
        QVERIFY(program.waitForStarted());
        const qint64 pid = program.processId();
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        // It ended there: before it read the settings or opened the display.
        QVERIFY(!QFile::exists(configFolder()));
        QVERIFY(!m_display->wasConnectedBy(pid));
        QCOMPARE(ourRuntimeFiles(), QStringList());
    }

    // With stderr on a pipe whose reader has gone, the first notice (a settings file that
    // cannot be written) would end the program by SIGPIPE; nor does a SIGPIPE sent by hand.
    void aBrokenPipeEndsNothing() {
        QVERIFY(QDir().mkpath(configFolder() + "/Festafir"));
        QFile settings(settingsPath());
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[Main]\nsize=600\n");
        settings.close();
        QVERIFY(settings.setPermissions(QFile::ReadOwner));
        X11 x(m_display->name());
        QVERIFY(x.ok());
        QProcess program;
        launch(program, "config", [] {
            int ends[2];
            if (pipe(ends) == 0) {
                dup2(ends[1], STDERR_FILENO);
                close(ends[0]);
                close(ends[1]);
            }
        });
        QVERIFY(program.waitForStarted());
        QVERIFY(waitFor([&] { return firstFrameShown(program); }, 60000));
        QVERIFY(::kill(static_cast<pid_t>(program.processId()), SIGPIPE) == 0);
        QVERIFY(!program.waitForFinished(1000));
        QCOMPARE(x.windows("Form2", program.processId()).size(), 1);
        endWith(program, SIGTERM);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

    // Below a few dozen open files the X11 platform would hang for good; the program says so
    // and ends instead.
    void aTooLowDescriptorLimitIsAClearError() {
        QProcess program;
        launch(program, "config", [] {
            const rlimit limit{12, 12};
            setrlimit(RLIMIT_NOFILE, &limit);
        });
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QCOMPARE(program.readAllStandardError(),
                 QByteArray("yelkora: only 12 files may be open at once (ulimit -n); Yelkora needs "
                            "64\n"));
        QCOMPARE(ourRuntimeFiles(), QStringList());
    }

    // A file-size limit smaller than the settings file: the save fails with a clear line, the
    // old file stays as it was, no temporary file is left, and the run goes on to its end.
    void aFileSizeLimitFailsTheSaveClearly() {
        QByteArray big = "[Main]\nsize=600\n[Foreign]\n";
        while (big.size() < 1200 * 1024)
            big += "key" + QByteArray::number(big.size()) + "=" + QByteArray(60, 'v') + "\n";
        QVERIFY(QDir().mkpath(configFolder() + "/Festafir"));
        QFile settings(settingsPath());
        QVERIFY(settings.open(QIODevice::WriteOnly) && settings.write(big) == big.size());
        settings.close();
        QProcess program;
        launch(program, "config", [] {
            const rlimit limit{200 * 1024, 200 * 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        QVERIFY(program.waitForStarted());
        QVERIFY(waitFor([&] { return firstFrameShown(program); }, 60000));
        endWith(program, SIGTERM);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        QVERIFY2(errors.contains("yelkora: cannot save settings to " + settingsPath() +
                                 ": File too large"),
                 qPrintable(errors));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(settings.readAll() == big);
        QCOMPARE(QDir(configFolder() + "/Festafir").entryList(QDir::Files | QDir::Hidden),
                 QStringList{"Settings.ini"});
    }

    // At logout the X server goes away under the program. The settings are saved all the same.
    void aLostDisplaySavesTheSession() {
        X11 x(m_display->name());
        QVERIFY(x.ok());
        QProcess program;
        xcb_window_t tree = 0;
        QVERIFY(startTree(program, x, tree));
        dragTree(x, tree, kDrag);

        m_display->stop();
        QVERIFY(program.waitForFinished(30000));
        // The X11 platform ends the program with code 1 itself; what matters is that it ends,
        // does not crash, and has saved.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        const QMap<QString, QString> keys = iniKeys(settingsPath());
        QCOMPARE(keys.value("left").toInt(), kFirstRunPlace.x() + kDrag.x());
        QCOMPARE(keys.value("top").toInt(), kFirstRunPlace.y() + kDrag.y());
        // And leaves neither socket nor lock file behind for the next start to clear away.
        const QStringList left = ourRuntimeFiles();
        QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
    }

    // A save that fails then is told on stderr alone: a message box would need the display.
    void aLostDisplayWithAnUnwritableFolderEndsWithoutTouchingIt() {
        X11 x(m_display->name());
        QVERIFY(x.ok());
        QProcess program;
        xcb_window_t tree = 0;
        QVERIFY(startTree(program, x, tree));
        QVERIFY(QDir(configFolder() + "/Festafir").removeRecursively());
        QFile blocker(configFolder() + "/Festafir");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        m_display->stop();
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        const qsizetype told = errors.indexOf("cannot save settings");
        QVERIFY2(told >= 0, qPrintable(errors));
        // Nothing follows that line: a message box would have gone to the dead server.
        QVERIFY2(errors.mid(told).trimmed().count('\n') == 0, qPrintable(errors));
    }

    void aSecondStartOpensThePanelOfTheFirstAndEnds() {
        X11 x(m_display->name());
        QVERIFY(x.ok());
        QProcess first;
        xcb_window_t tree = 0;
        QVERIFY(startTree(first, x, tree));
        const QPoint pointer(400, 500);
        xdotool({"mousemove", QString::number(pointer.x()), QString::number(pointer.y())});
        const QStringList filesBefore = filesBelow(configFolder());

        // The second start has a settings folder of its own: whatever it wrote would show.
        QProcess second;
        launch(second, "second-config");
        QVERIFY(second.waitForStarted());
        const qint64 secondPid = second.processId();
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(!m_display->wasConnectedBy(secondPid), "the second start opened the display");
        QVERIFY(!QFile::exists(configFolder("second-config")));
        QCOMPARE(filesBelow(configFolder()), filesBefore);

        QList<xcb_window_t> panels;
        QVERIFY(waitFor(
            [&] { return !(panels = x.windows("Settings", first.processId())).isEmpty(); }, 10000));
        QCOMPARE(x.geometry(panels.first()).topLeft(), pointer);
        QCOMPARE(x.windows("Form2").size(), 1);

        endWith(first, SIGTERM);
        QCOMPARE(first.exitCode(), 0);
    }

    void aKilledRunDoesNotBlockTheNextStart() {
        X11 x(m_display->name());
        QVERIFY(x.ok());
        QProcess killed;
        xcb_window_t tree = 0;
        QVERIFY(startTree(killed, x, tree));
        endWith(killed, SIGKILL);
        QCOMPARE(killed.exitStatus(), QProcess::CrashExit);
        const QStringList leftovers = QDir(runtimeFolder()).entryList(QDir::System | QDir::Files);
        QVERIFY2(leftovers.filter(".socket").size() == 1, qPrintable(leftovers.join(' ')));

        QProcess next;
        QVERIFY(startTree(next, x, tree));
        QCOMPARE(x.windows("Form2").size(), 1);
        endWith(next, SIGTERM);
        QCOMPARE(next.exitCode(), 0);
    }

    void twoStartsAtOnceEndWithOneTree() {
        X11 x(m_display->name());
        QVERIFY(x.ok());
        QProcess one;
        QProcess other;
        launch(one);
        launch(other);
        QVERIFY(one.waitForStarted() && other.waitForStarted());
        const QMap<QProcess*, qint64> pids{{&one, one.processId()}, {&other, other.processId()}};

        // One draws the tree; the other hands over to it and ends with 0.
        QProcess* loser = nullptr;
        QVERIFY(waitFor(
            [&] {
                loser = one.state() == QProcess::NotRunning     ? &one
                        : other.state() == QProcess::NotRunning ? &other
                                                                : nullptr;
                return loser != nullptr;
            },
            90000));
        QProcess& winner = loser == &one ? other : one;
        QCOMPARE(loser->exitStatus(), QProcess::NormalExit);
        QCOMPARE(loser->exitCode(), 0);
        QVERIFY(waitFor([&] { return firstFrameShown(winner); }, 60000));
        QVERIFY(
            waitFor([&] { return !x.windows("Settings", winner.processId()).isEmpty(); }, 10000));
        QTest::qWait(500); // time for a second tree to show, were there one
        QCOMPARE(x.windows("Form2").size(), 1);
        QVERIFY(!m_display->wasConnectedBy(pids.value(loser)));

        endWith(winner, SIGTERM);
        QCOMPARE(winner.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSessionProcess)
#include "tst_sessionprocess.moc"
