// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Autostart.h"
#include "TemporaryConfigFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace yelkora;
using namespace yelkora::test;

namespace {

// Reads an Exec value back the way a launcher must: first the string escapes of the file,
// then the quoting of one argument, then %% as a literal %. Returns the single argument, or
// a null string when the value is not exactly one well-formed quoted argument.
QString unquoteExec(const QString& value) {
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\') {
            unescaped += value[i];
            continue;
        }
        if (++i == value.size())
            return {};
        switch (value[i].unicode()) {
        case u'\\':
            unescaped += u'\\';
            break;
        case u'n':
            unescaped += u'\n';
            break;
        case u't':
            unescaped += u'\t';
            break;
        case u'r':
            unescaped += u'\r';
            break;
        case u's':
            unescaped += u' ';
            break;
        default:
            return {};
        }
    }
    if (unescaped.size() < 2 || !unescaped.startsWith(u'"') || !unescaped.endsWith(u'"'))
        return {};
    QString argument;
    for (qsizetype i = 1; i < unescaped.size() - 1; ++i) {
        QChar c = unescaped[i];
        if (c == u'"' || c == u'`' || c == u'$')
            return {}; // must have been escaped
        if (c == u'\\') {
            c = unescaped[++i];
            if (c != u'"' && c != u'`' && c != u'$' && c != u'\\')
                return {};
        } else if (c == u'%') {
            if (unescaped[++i] != u'%')
                return {};
        }
        argument += c;
    }
    return argument;
}

QString execLine(const QByteArray& entry) {
    for (const QByteArray& line : entry.split('\n'))
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5));
    return {};
}

} // namespace

class TestAutostart : public QObject {
    Q_OBJECT

    TemporaryConfigFolder m_config;
    QString entryPath() const { return m_config.path() + "/autostart/Yelkora.desktop"; }

private slots:
    void init() {
        QVERIFY(m_config.renew());
        ShortcutPending = false;
        initShortcutPath();
    }

    void entryLivesInTheAutostartFolder() {
        QCOMPARE(ShortcutPath, entryPath());
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", "/home/someone");
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(autostartEntryPath(),
                 QStringLiteral("/home/someone/.config/autostart/Yelkora.desktop"));
        qputenv("HOME", home);
    }

    void execQuoting_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        // clang-format off
        QTest::newRow("a plain path is quoted whole") << "/usr/bin/yelkora"     << "\"/usr/bin/yelkora\"";
        QTest::newRow("a space stays inside quotes")  << "/opt/my apps/yelkora" << "\"/opt/my apps/yelkora\"";
        QTest::newRow("a quote is escaped twice")     << "/opt/a\"b/yelkora"    << "\"/opt/a\\\\\"b/yelkora\"";
        QTest::newRow("a dollar is escaped")          << "/opt/$HOME/yelkora"   << "\"/opt/\\\\$HOME/yelkora\"";
        QTest::newRow("a backtick is escaped")        << "/opt/a`b/yelkora"     << "\"/opt/a\\\\`b/yelkora\"";
        QTest::newRow("a backslash becomes four")     << "/opt/a\\b/yelkora"    << "\"/opt/a\\\\\\\\b/yelkora\"";
        QTest::newRow("a percent is doubled")         << "/opt/100%/yelkora"    << "\"/opt/100%%/yelkora\"";
        QTest::newRow("a newline is a string escape") << "/opt/a\nb/yelkora"    << "\"/opt/a\\nb/yelkora\"";
        QTest::newRow("non-ASCII letters pass as is") << "/opt/ёлка/yelkora"    << "\"/opt/ёлка/yelkora\"";
        // clang-format on
    }
    void execQuoting() {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(quoteExecArgument(path), exec);
        QCOMPARE(unquoteExec(exec), path);
        QCOMPARE(execLine(autostartEntry(path)), exec);
    }

    void entryText() {
        QCOMPARE(autostartEntry("/usr/bin/yelkora"), QByteArray("[Desktop Entry]\n"
                                                                "Type=Application\n"
                                                                "Name=Yelkora\n"
                                                                "Comment=\n"
                                                                "Exec=\"/usr/bin/yelkora\"\n"));
    }

    void checkingWritesTheEntryAtTheEnd() {
        const QString program = m_config.path() + "/odd \"dir\" $HOME/yelkora";
        QVERIFY(writeShortcutIfPending(program)); // not pending: nothing to do
        QVERIFY(!QFile::exists(entryPath()));

        Switch1Switch(true);
        QVERIFY(ShortcutPending);
        QVERIFY(!QFile::exists(entryPath())); // not before the run ends
        QVERIFY(writeShortcutIfPending(program));
        const QByteArray entry = readAll(entryPath());
        QCOMPARE(unquoteExec(execLine(entry)), program);
        QVERIFY(entry.startsWith("[Desktop Entry]\nType=Application\nName=Yelkora\nComment=\n"));
        QCOMPARE(QDir(m_config.path() + "/autostart").entryList(QDir::Files),
                 QStringList{"Yelkora.desktop"});
    }

    void clickSequences_data() {
        QTest::addColumn<bool>("existedBefore");
        QTest::addColumn<QList<bool>>("clicks");
        QTest::addColumn<bool>("existsAfterClicks");
        QTest::addColumn<bool>("existsAtTheEnd");
        // clang-format off
        QTest::newRow("check, then uncheck: deleted at once, nothing written")
            << true  << QList<bool>{true, false}  << false << false;
        QTest::newRow("uncheck, then check: deleted, written again at the end")
            << true  << QList<bool>{false, true}  << false << true;
        QTest::newRow("uncheck with no entry: nothing to delete")
            << false << QList<bool>{false}        << false << false;
        QTest::newRow("untouched box: an entry stays")
            << true  << QList<bool>{}             << true  << true;
        QTest::newRow("untouched box: a removed entry stays missing")
            << false << QList<bool>{}             << false << false;
        // clang-format on
    }
    void clickSequences() {
        QFETCH(bool, existedBefore);
        QFETCH(QList<bool>, clicks);
        QFETCH(bool, existsAfterClicks);
        QFETCH(bool, existsAtTheEnd);
        const QByteArray oldEntry = "[Desktop Entry]\nExec=/old/yelkora\n";
        if (existedBefore)
            QVERIFY(writeAll(entryPath(), oldEntry));
        for (const bool checked : clicks)
            Switch1Switch(checked);
        QCOMPARE(QFile::exists(entryPath()), existsAfterClicks);
        QVERIFY(writeShortcutIfPending("/usr/bin/yelkora"));
        QCOMPARE(QFile::exists(entryPath()), existsAtTheEnd);
        if (existsAtTheEnd && clicks.isEmpty())
            QCOMPARE(readAll(entryPath()), oldEntry); // not rewritten
    }

    void aStrayPathIsNeverTouched() {
        const QString elsewhere = m_config.path() + "/notes.txt";
        QVERIFY(writeAll(elsewhere, "keep"));
        ShortcutPath = elsewhere;
        Switch1Switch(false);
        QCOMPARE(readAll(elsewhere), QByteArray("keep"));
        Switch1Switch(true);
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable("yelkora: cannot write the autostart entry " + elsewhere +
                                        ": not an entry in an autostart folder"));
        QVERIFY(!writeShortcutIfPending("/usr/bin/yelkora"));
        QCOMPARE(readAll(elsewhere), QByteArray("keep"));

        ShortcutPath.clear();
        Switch1Switch(true);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot write the autostart entry"));
        QVERIFY(!writeShortcutIfPending("/usr/bin/yelkora"));
    }

    void aFailedWriteIsReported() {
        // A plain file where the config folder should be.
        QVERIFY(writeAll(m_config.path() + "/blocked", "x"));
        qputenv("XDG_CONFIG_HOME", (m_config.path() + "/blocked").toLocal8Bit());
        initShortcutPath();
        Switch1Switch(true);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^yelkora: cannot write the "
                                                              "autostart entry .*/blocked/"));
        QVERIFY(!writeShortcutIfPending("/usr/bin/yelkora"));
    }

    // GLib's launcher, used by several desktops to start autostart entries, must start exactly
    // the file the entry names, however odd its path.
    void aDesktopLauncherStartsTheProgram() {
        const QString gio = QStandardPaths::findExecutable("gio");
        if (gio.isEmpty())
            QSKIP("gio is not installed");
        const QString marker = m_config.path() + "/started";
        const QString program = m_config.path() + "/my \"odd\" $dir `x` \\ here/yelkora";
        QVERIFY(writeAll(program, "#!/bin/sh\nprintf '%s' \"$0\" > '" + marker.toUtf8() + "'\n"));
        QVERIFY(
            QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        Switch1Switch(true);
        QVERIFY(writeShortcutIfPending(program));

        QProcess launch;
        launch.start(gio, {"launch", entryPath()});
        QVERIFY(launch.waitForFinished());
        QCOMPARE(launch.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker) && !readAll(marker).isEmpty(), 10000);
        QCOMPARE(QString::fromUtf8(readAll(marker)), program);
    }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
