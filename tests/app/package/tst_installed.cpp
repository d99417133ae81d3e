// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The Debian package as a user gets it: built by CPack from this build, unpacked with
// `dpkg -x` into a temporary root, and the program started from there in an empty folder,
// so that nothing of the build tree can help it. Driven through the X server with xdotool;
// needs the display with a compositor that `make test` provides.
#include "DesktopProbe.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using namespace yelkora::test;

const QString kCPackConfig = QStringLiteral(YELKORA_BINARY_DIR "/CPackConfig.cmake");

// A code of -1 means the process timed out or ended by crashing instead of exiting normally.
struct Output {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Waits up to timeoutMs, 30 s by default; on a timeout it kills the process and waits for it to
// end, then reports -1 with the message in err. An empty folder keeps the test's own working
// folder.
Output run(const QString& program, const QStringList& arguments, int timeoutMs = 30000,
           const QString& folder = {}) {
    QProcess p;
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, arguments);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return {-1, p.readAllStandardOutput(), program.toUtf8() + " did not finish"};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// Uses xdotool's button numbers, where 1 is the left button and 3 the right; the 50 ms pause lets
// the pointer move arrive before the click.
void clickAt(const QPoint& at, int button = 1) {
    run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y())});
    QTest::qWait(50);
    run("xdotool", {"click", QString::number(button)});
}

// The place and size of the viewable window of process `pid` titled `title`, empty while
// there is none.
QRect windowOf(qint64 pid, const QString& title) {
    // --all requires both the pid and the name to match. Anchoring the title with ^ and $ keeps
    // "Form2" from matching longer titles. Only the first listed window is used.
    const Output found = run("xdotool", {"search", "--all", "--onlyvisible", "--pid",
                                         QString::number(pid), "--name", "^" + title + "$"});
    const QList<QByteArray> ids = found.out.split('\n');
    if (found.code != 0 || ids.isEmpty() || ids.first().isEmpty())
        return {};
    // --shell prints KEY=value lines, which become a map; a key that is missing reads as 0.
    const Output g = run("xdotool", {"getwindowgeometry", "--shell", QString::fromUtf8(ids[0])});
    QMap<QByteArray, int> v;
    for (const QByteArray& line : g.out.split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            v.insert(line.left(eq), line.mid(eq + 1).toInt());
    }
    return QRect(v.value("X"), v.value("Y"), v.value("WIDTH"), v.value("HEIGHT"));
}

} // namespace

// m_work holds both the CPack output and the unpacked root. initTestCase runs first and sets m_deb
// and m_root, which every later test reads.
class TestInstalled : public QObject {
    Q_OBJECT

    QTemporaryDir m_work;
    QString m_deb;
    QString m_root;

    // For example, "usr/bin/yelkora" becomes m_root + "/usr/bin/yelkora".
    QString installed(const QString& path) const { return m_root + QLatin1Char('/') + path; }

private slots:
    void initTestCase() {
        QVERIFY(m_work.isValid());
        // Packaging gets five minutes, not run's 30 s default.
        const Output pack =
            run("cpack", {"-G", "DEB", "--config", kCPackConfig, "-B", m_work.filePath("pack")},
                300000);
        QVERIFY2(pack.code == 0, pack.out + pack.err);
        // Only the first matching file is used. The pattern then requires a name such as
        // yelkora_1.2.3-1_amd64.deb.
        QDirIterator debs(m_work.filePath("pack"), {"yelkora_*.deb"}, QDir::Files);
        QVERIFY2(debs.hasNext(), "CPack made no yelkora_*.deb");
        m_deb = debs.next();
        QVERIFY2(
            QRegularExpression(QStringLiteral("/yelkora_\\d+\\.\\d+\\.\\d+-\\d+_[a-z0-9]+\\.deb$"))
                .match(m_deb)
                .hasMatch(),
            qPrintable(m_deb));
        m_root = m_work.filePath("root");
        // dpkg -x only extracts the files: it registers nothing with dpkg and runs no maintainer
        // scripts.
        const Output unpack = run("dpkg", {"-x", m_deb, m_root});
        QVERIFY2(unpack.code == 0, unpack.err);
    }

    void carriesEverythingADesktopNeeds_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("the program") << "usr/bin/yelkora";
        QTest::newRow("the launcher") << "usr/share/applications/yelkora.desktop";
        // Makes one row for each of the eight hicolor sizes.
        for (const int n : {16, 24, 32, 48, 64, 96, 128, 256}) {
            const QString row = QStringLiteral("the %1 px icon").arg(n);
            QTest::newRow(qPrintable(row))
                << QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/yelkora.png").arg(n);
        }
        QTest::newRow("the scalable icon") << "usr/share/icons/hicolor/scalable/apps/yelkora.svg";
        // YELKORA_APP_ID is pasted into the path by string literal concatenation.
        QTest::newRow("the AppStream metainfo")
            << "usr/share/metainfo/" YELKORA_APP_ID ".metainfo.xml";
        QTest::newRow("the manual page") << "usr/share/man/man1/yelkora.1.gz";
        QTest::newRow("the copyright") << "usr/share/doc/yelkora/copyright";
        QTest::newRow("the changelog") << "usr/share/doc/yelkora/changelog.Debian.gz";
    }
    void carriesEverythingADesktopNeeds() {
        QFETCH(QString, path);
        QVERIFY2(QFileInfo(installed(path)).isFile(), qPrintable(path));
    }

    // Computed from the binary, not written by hand: Qt's libraries appear with versions.
    void dependsOnWhatTheBinaryLinks() {
        // Prints only the value of the Depends field.
        const Output depends = run("dpkg-deb", {"--field", m_deb, "Depends"});
        QVERIFY2(depends.code == 0, depends.err);
        QVERIFY2(depends.out.contains("libqt6widgets6 (>="), depends.out);
        QVERIFY2(depends.out.contains("libc6 (>="), depends.out);
        QVERIFY2(depends.out.contains("qt6-qpa-plugins"), depends.out);
    }

    // Started from the unpacked root in an empty folder, the program shows the tree and
    // stays; checking Autostart and leaving with Exit writes an autostart entry that starts
    // that same installed program.
    void runsFromTheInstalledTreeAndAutostartsIt() {
        QTemporaryDir folder;
        QTemporaryDir home;
        QVERIFY(folder.isValid() && home.isValid());
        // Mode 0700, because the XDG base directory spec requires the runtime folder to be
        // accessible only by its owner.
        QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home.path());
        env.insert("XDG_RUNTIME_DIR", home.path());
        // Removing these makes the program pick its platform and libraries as a user's session
        // would, not as the test environment sets them.
        env.remove("QT_QPA_PLATFORM");
        env.remove("LD_LIBRARY_PATH");
        const QString program = installed("usr/bin/yelkora");

        QProcess yelkora;
        yelkora.setProcessEnvironment(env);
        yelkora.setWorkingDirectory(folder.path());
        yelkora.start(program, {});
        QVERIFY(yelkora.waitForStarted());
        QRect tree;
        // The lambdas store the window rectangle and the drawn point for the steps that follow.
        QVERIFY2(waitFor([&] { return !(tree = windowOf(yelkora.processId(), "Form2")).isEmpty(); },
                         20000),
                 yelkora.readAllStandardError());
        QPoint onTree;
        QVERIFY2(waitFor([&] { return !(onTree = drawnPointIn(tree)).isNull(); }, 15000),
                 "the installed program drew no tree");
        // After a second the program must still be running, so showing the tree does not end it.
        QTest::qWait(1000);
        QCOMPARE(yelkora.state(), QProcess::Running);

        // A right click on a drawn pixel of the tree opens the Settings panel.
        clickAt(onTree, 3);
        QRect panel;
        QVERIFY(waitFor(
            [&] { return !(panel = windowOf(yelkora.processId(), "Settings")).isEmpty(); }, 5000));
        QTest::qWait(1100); // the panel fades in over 850 ms
        // Autostart (188, 113; 116 x 20), then Exit (248, 192; 64 x 40).
        clickAt(panel.topLeft() + QPoint(188 + 8, 113 + 10));
        QTest::qWait(200);
        clickAt(panel.topLeft() + QPoint(248 + 32, 192 + 20));
        QVERIFY2(yelkora.waitForFinished(15000), "Exit did not end the program");
        QCOMPARE(yelkora.exitStatus(), QProcess::NormalExit);
        QCOMPARE(yelkora.exitCode(), 0);
        // QDir::Hidden makes dot files count as well.
        QVERIFY2(
            QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            "the program left files in its working folder");

        QFile entry(home.filePath("autostart/Yelkora.desktop"));
        QVERIFY2(entry.open(QIODevice::ReadOnly), "no autostart entry was written");
        // MultilineOption lets ^ and $ match at each line. The Exec value must be one quoted path
        // with nothing after it.
        const QRegularExpressionMatch exec =
            QRegularExpression(QStringLiteral("^Exec=\"([^\"]+)\"$"),
                               QRegularExpression::MultilineOption)
                .match(QString::fromUtf8(entry.readAll()));
        QVERIFY2(exec.hasMatch(), "the entry has no quoted Exec line");
        // canonicalFilePath resolves links and relative parts, so two spellings of the same file
        // compare equal; it is empty for a path that does not exist.
        QCOMPARE(QFileInfo(exec.captured(1)).canonicalFilePath(),
                 QFileInfo(program).canonicalFilePath());
    }
};

// The test needs no widgets of its own and drives the program only through xdotool and QProcess.
QTEST_GUILESS_MAIN(TestInstalled)
#include "tst_installed.moc"
