// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Autostart.h"
#include "FileSizeLimit.h"
#include "GLibDesktopEntry.h"
#include "TemporaryConfigFolder.h"

#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace yelkora;
using namespace yelkora::test;

namespace {

// Tests the autostart entry: where it lives below the config folder, how a program path is quoted
// into its Exec value, its exact text and translated comment, and when clicks on the box create or
// delete it. init gives each test a fresh, empty config folder, clears ShortcutPending and
// recomputes ShortcutPath from that folder. Clicks go through Switch1Switch, and the entry is only
// written when writeShortcutIfPending runs at the end. Results are judged by GLib's own reading of
// the file, and for odd paths also by desktop-file-validate and a real `gio launch` of a script
// that records the path it was started by.
QString execLine(const QByteArray& entry) {
    for (const QByteArray& line : entry.split('\n'))
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5));
    return {};
}

} // namespace

// Every test runs against its own temporary XDG_CONFIG_HOME, so entryPath() is where a fresh
// ShortcutPath should point.
class TestAutostart : public QObject {
    Q_OBJECT

    TemporaryConfigFolder m_config;
    QString entryPath() const { return m_config.path() + "/autostart/Yelkora.desktop"; }

private slots:
    // QTest calls this before each test. renew() must come before initShortcutPath so the path is
    // worked out from the new folder, and clearing ShortcutPending keeps a check left by an
    // earlier test from being written.
    void init() {
        QVERIFY(m_config.renew());
        ShortcutPending = false;
        initShortcutPath();
    }

    void entryLivesInTheAutostartFolder() {
        QCOMPARE(ShortcutPath, entryPath());
        // HOME is put back afterwards. XDG_CONFIG_HOME is left unset, which is harmless because
        // the next init sets it again.
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", "/home/someone");
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(autostartEntryPath(),
                 QStringLiteral("/home/someone/.config/autostart/Yelkora.desktop"));
        qputenv("HOME", home);
    }

    // Each Exec value is checked by GLib's own reading of the entry, the way GNOME, Xfce and
    // `gio launch` read it: the command it gives must start exactly the program.
    void execQuoting_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        // In the file this reads /bin/sh -c "exec \\"\\$0\\"" . Key-file unescaping halves the
        // backslashes, and the shell then yields the single argument exec "$0", matching the
        // expected argv below.
        const QString sh = QStringLiteral("/bin/sh -c \"exec \\\\\"\\\\$0\\\\\"\" ");
        // clang-format off
        QTest::newRow("a plain path is quoted whole")   << "/usr/bin/yelkora"      << "\"/usr/bin/yelkora\"";
        QTest::newRow("a space stays inside quotes")    << "/opt/my apps/yelkora"  << "\"/opt/my apps/yelkora\"";
        // The file holds \\" : the key-file step leaves \" and the shell step leaves the bare
        // quote.
        QTest::newRow("a quote is escaped twice")       << "/opt/a\"b/yelkora"     << "\"/opt/a\\\\\"b/yelkora\"";
        QTest::newRow("a dollar is escaped")            << "/opt/$HOME/yelkora"    << "\"/opt/\\\\$HOME/yelkora\"";
        QTest::newRow("a backtick is escaped")          << "/opt/a`b/yelkora"      << "\"/opt/a\\\\`b/yelkora\"";
        // Four in the file become two after key-file unescaping and one after the shell.
        QTest::newRow("a backslash becomes four")       << "/opt/a\\b/yelkora"    << "\"/opt/a\\\\\\\\b/yelkora\"";
        QTest::newRow("two backslashes become eight")   << "/opt/a\\\\b/yelkora"  << "\"/opt/a\\\\\\\\\\\\\\\\b/yelkora\"";
        QTest::newRow("a backslash before a quote")     << "/opt/a\\\"b/yelkora"  << "\"/opt/a\\\\\\\\\\\\\"b/yelkora\"";
        // A newline cannot stand in a key-file value, so it is written as the key-file escape \n,
        // which GLib turns back into a newline inside the shell quotes.
        QTest::newRow("a newline is a string escape")   << "/opt/a\nb/yelkora"     << "\"/opt/a\\nb/yelkora\"";
        QTest::newRow("non-ASCII letters pass as is")   << "/opt/ёлка/yelkora"     << "\"/opt/ёлка/yelkora\"";
        // Each % is doubled, so the field-code step leaves one, and the whole path reaches sh as
        // $0.
        QTest::newRow("a percent starts it through sh") << "/opt/100%/yelkora"     << sh + "\"/opt/100%%/yelkora\"";
        QTest::newRow("a percent and a quote")          << "/opt/5%\"/yelkora"     << sh + "\"/opt/5%%\\\\\"/yelkora\"";
        // clang-format on
    }
    void execQuoting() {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        // All three ways of making the Exec value, from a QString, from raw bytes and inside a
        // whole entry, must agree on the same text.
        QCOMPARE(execValue(path), exec);
        QCOMPARE(execValueOfFile(QFile::encodeName(path)), exec);
        QCOMPARE(execLine(autostartEntry(QFile::encodeName(path))), exec);

        QVERIFY(writeAll(entryPath(), autostartEntry(QFile::encodeName(path))));
        // GLib then reads the written file back, and its argv must be exactly the program path, or
        // the sh wrapper when the path has a %.
        const GLibCommand command = glibCommand(entryPath());
        QVERIFY2(command.error.isEmpty(), qPrintable(command.error));
        // A percent sends the path through the shell as $0, which it then runs.
        const QStringList wanted = path.contains(u'%')
                                       ? QStringList{"/bin/sh", "-c", "exec \"$0\"", path}
                                       : QStringList{path};
        QCOMPARE(command.argv, wanted);
    }

    void entryText() {
        // The whole entry byte for byte, ending with the Exec line and its newline.
        QCOMPARE(autostartEntry("/usr/bin/yelkora"),
                 QByteArray("[Desktop Entry]\n"
                            "Type=Application\n"
                            "Name=Yelkora\n"
                            "Comment=A live 3D New Year tree for the desktop\n"
                            "Comment[ru]=Живая трёхмерная новогодняя ёлка на рабочем столе\n"
                            "Comment[be]=Жывая трохмерная навагодняя ёлка на працоўным стале\n"
                            "Comment[uk]=Жива тривимірна новорічна ялинка на робочому столі\n"
                            "Exec=\"/usr/bin/yelkora\"\n"));
    }

    // The session shows the entry with the launcher's comment, in the user's language where
    // the launcher has it and in English elsewhere.
    void commentIsTheLaunchersInTheUsersLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("comment");
        const QString english = QStringLiteral("A live 3D New Year tree for the desktop");
        // clang-format off
        QTest::newRow("Belarusian")            << "be_BY.UTF-8" << "Жывая трохмерная навагодняя ёлка на працоўным стале";
        QTest::newRow("Russian")               << "ru_RU.UTF-8" << "Живая трёхмерная новогодняя ёлка на рабочем столе";
        QTest::newRow("Ukrainian")             << "uk"          << "Жива тривимірна новорічна ялинка на робочому столі";
        QTest::newRow("English")               << "en_GB.UTF-8" << english;
        QTest::newRow("German: the fallback")  << "de_DE.UTF-8" << english;
        QTest::newRow("C locale: the fallback") << "C"          << english;
        // clang-format on
    }
    void commentIsTheLaunchersInTheUsersLanguage() {
        QFETCH(QString, locale);
        QFETCH(QString, comment);
        // Both the written entry and the installed launcher file are read, so they must carry the
        // same translations. be_BY.UTF-8 finds Comment[be], while de_DE and C, which have no
        // translation, get the plain Comment.
        QVERIFY(writeAll(entryPath(), autostartEntry("/usr/bin/yelkora")));
        QCOMPARE(glibLocaleString(entryPath(), "Comment", locale), comment);
        QCOMPARE(glibLocaleString(QStringLiteral(YELKORA_LAUNCHER_FILE), "Comment", locale),
                 comment);
    }

    void checkingWritesTheEntryAtTheEnd() {
        // A path with a space, quotes and $HOME, which GLib must still give back as one argument.
        const QString program = m_config.path() + "/odd \"dir\" $HOME/yelkora";
        // With nothing pending the call succeeds and leaves no file behind.
        QVERIFY(writeShortcutIfPending(QFile::encodeName(program))); // not pending: nothing to do
        QVERIFY(!QFile::exists(entryPath()));

        Switch1Switch(true);
        QVERIFY(ShortcutPending);
        QVERIFY(!QFile::exists(entryPath())); // not before the run ends
        QVERIFY(writeShortcutIfPending(QFile::encodeName(program)));
        const QByteArray entry = readAll(entryPath());
        QCOMPARE(glibCommand(entryPath()).argv, QStringList{program});
        QVERIFY(entry.startsWith("[Desktop Entry]\nType=Application\nName=Yelkora\nComment="));
        // Only the entry itself is in the folder, with no leftover file from the write.
        QCOMPARE(QDir(m_config.path() + "/autostart").entryList(QDir::Files),
                 QStringList{"Yelkora.desktop"});
    }

    void clickSequences_data() {
        // existedBefore seeds an entry, clicks are the box's states in order, and the last two
        // columns say whether the file exists right after the clicks and after the final write.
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
        // Deliberately not what autostartEntry would produce, so the last compare can tell an
        // untouched entry from a rewritten one.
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
        // ShortcutPath now names an ordinary file that is not in an autostart folder, and neither
        // the uncheck nor the write may touch it.
        ShortcutPath = elsewhere;
        Switch1Switch(false);
        QCOMPARE(readAll(elsewhere), QByteArray("keep"));
        Switch1Switch(true);
        // ignoreMessage has to be registered before the call that warns, or QTest reports the
        // warning as unexpected.
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable("yelkora: cannot write the autostart entry " + elsewhere +
                                        ": not an entry in an autostart folder"));
        QVERIFY(!writeShortcutIfPending("/usr/bin/yelkora"));
        QCOMPARE(readAll(elsewhere), QByteArray("keep"));

        // An empty path is refused the same way, with its own warning.
        ShortcutPath.clear();
        Switch1Switch(true);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot write the autostart entry"));
        QVERIFY(!writeShortcutIfPending("/usr/bin/yelkora"));
    }

    void aFailedWriteIsReported() {
        // A plain file where the config folder should be.
        QVERIFY(writeAll(m_config.path() + "/blocked", "x"));
        // With XDG_CONFIG_HOME naming a plain file, the autostart folder cannot be made below it.
        // initShortcutPath runs again so ShortcutPath points there, which the regex matches by its
        // /blocked/ part.
        qputenv("XDG_CONFIG_HOME", (m_config.path() + "/blocked").toLocal8Bit());
        initShortcutPath();
        Switch1Switch(true);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^yelkora: cannot write the "
                                                              "autostart entry .*/blocked/"));
        QVERIFY(!writeShortcutIfPending("/usr/bin/yelkora"));
    }

    // A full disk at the close leaves the entry that was there whole, and is reported.
    void aFullDiskLeavesTheOldEntryWhole() {
        const QByteArray oldEntry = autostartEntry("/old/yelkora");
        QVERIFY(writeAll(entryPath(), oldEntry));
        // The uncheck deletes the old entry and the check makes the write pending again.
        Switch1Switch(false);
        Switch1Switch(true);
        QVERIFY(writeAll(entryPath(), oldEntry)); // the uncheck deleted it; it was back by hand
        // The new entry is longer than the old one, so with the limit set to the old size its
        // write must run past the limit and fail with EFBIG, reported as "File too large".
        const QString program = "/opt/a much longer folder name than before/yelkora";
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^yelkora: cannot write the "
                                                "autostart entry .*: File too large"));
        // Starts true, so the QVERIFY below only passes if the call really returned false.
        bool written = true;
        {
            // The limit lasts only until the closing brace, so the checks after it run without it.
            const FileSizeLimit full(rlim_t(oldEntry.size()));
            QVERIFY(full.active());
            written = writeShortcutIfPending(QFile::encodeName(program));
        }
        QVERIFY(!written);
        QCOMPARE(readAll(entryPath()), oldEntry);
        // QDir::Hidden also lists dot files, so no hidden temporary file may be left beside the
        // entry.
        QCOMPARE(QDir(m_config.path() + "/autostart").entryList(QDir::Files | QDir::Hidden),
                 QStringList{"Yelkora.desktop"});
    }

    // A folder whose name is not UTF-8 (an old Latin-1 disk) cannot be written into the
    // entry, which is UTF-8 text: the shell prints the name's bytes from escapes and starts the
    // file so named. The entry is valid, GLib takes it, and launching it starts that file.
    void aPathThatIsNotUtf8IsStartedThroughTheShell_data() {
        QTest::addColumn<QByteArray>("folder");
        // The folder names are raw bytes that are not valid UTF-8.
        QTest::newRow("Latin-1 letters") << QByteArray("caf\xE9 \xE0 la cr\xE8me");
        QTest::newRow("a broken byte with quotes, a percent and a newline at the end")
            << QByteArray("\xFF'\"$x`% \\\n");
    }
    void aPathThatIsNotUtf8IsStartedThroughTheShell() {
        QFETCH(QByteArray, folder);
        const QString gio = QStandardPaths::findExecutable("gio");
        const QString validate = QStandardPaths::findExecutable("desktop-file-validate");
        QVERIFY2(!gio.isEmpty() && !validate.isEmpty(), "gio and desktop-file-validate are needed");
        const QByteArray marker = QFile::encodeName(m_config.path()) + "/started";
        const QByteArray dir = QFile::encodeName(m_config.path()) + '/' + folder;
        const QByteArray program = dir + "/yelkora";
        // The folder and script are made with raw system calls, since the name is not valid UTF-8.
        // O_EXCL makes the test fail rather than reuse a file already there.
        QVERIFY(mkdir(dir.constData(), 0700) == 0);
        // The script writes its own $0, the path it was started by, into the marker file.
        const QByteArray script = "#!/bin/sh\nprintf '%s' \"$0\" > '" + marker + "'\n";
        const int fd = ::open(program.constData(), O_WRONLY | O_CREAT | O_EXCL, 0700);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, script.constData(), script.size()), ssize_t(script.size()));
        ::close(fd);

        Switch1Switch(true);
        QVERIFY(writeShortcutIfPending(program));
        const QByteArray entry = readAll(entryPath());
        // Decoding and encoding again only returns the same bytes when the entry is valid UTF-8.
        QVERIFY2(QString::fromUtf8(entry).toUtf8() == entry, entry.constData()); // UTF-8 text
        QVERIFY2(execLine(entry).startsWith("/bin/sh -c "), entry.constData());
        QString refusal;
        QVERIFY2(glibAcceptsEntry(entryPath(), &refusal), qPrintable(refusal));
        QProcess check;
        check.start(validate, {entryPath()});
        QVERIFY(check.waitForFinished());
        QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());

        QProcess launch;
        launch.start(gio, {"launch", entryPath()});
        QVERIFY(launch.waitForFinished());
        QVERIFY2(launch.exitCode() == 0, launch.readAllStandardError().constData());
        // gio launch returns without waiting for the script, so the marker is polled for up to ten
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!readAll(QFile::decodeName(marker)).isEmpty(), 10000);
        // The recorded path must be the program's exact bytes.
        QCOMPARE(readAll(QFile::decodeName(marker)), program);
    }

    // GLib's launcher, used by several desktops to start autostart entries, must start exactly
    // the file the entry names, however odd its path; the entry stays valid by the rules that
    // desktop-file-validate checks.
    void aDesktopLauncherStartsTheProgram_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("quotes, a dollar, backticks and a backslash")
            << "my \"odd\" $dir `x` \\ here";
        QTest::newRow("two backslashes and one before a quote") << "a\\\\b \\\"c";
        QTest::newRow("a percent sign") << "100% sure";
    }
    void aDesktopLauncherStartsTheProgram() {
        QFETCH(QString, folder);
        const QString gio = QStandardPaths::findExecutable("gio");
        const QString validate = QStandardPaths::findExecutable("desktop-file-validate");
        QVERIFY2(!gio.isEmpty(), "gio is missing (Debian package libglib2.0-bin)");
        QVERIFY2(!validate.isEmpty(), "desktop-file-validate is missing (desktop-file-utils)");

        const QString marker = m_config.path() + "/started";
        const QString program = m_config.path() + "/" + folder + "/yelkora";
        // writeAll makes the odd folder on the way, then the owner gets read, write and run rights
        // on the script.
        QVERIFY(writeAll(program, "#!/bin/sh\nprintf '%s' \"$0\" > '" + marker.toUtf8() + "'\n"));
        QVERIFY(
            QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        Switch1Switch(true);
        QVERIFY(writeShortcutIfPending(QFile::encodeName(program)));

        QString refusal;
        QVERIFY2(glibAcceptsEntry(entryPath(), &refusal), qPrintable(refusal));
        QProcess check;
        check.start(validate, {entryPath()});
        QVERIFY(check.waitForFinished());
        QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());

        QProcess launch;
        launch.start(gio, {"launch", entryPath()});
        QVERIFY(launch.waitForFinished());
        QVERIFY2(launch.exitCode() == 0, launch.readAllStandardError().constData());
        // As above, the launched script writes the marker some time after gio returns.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker) && !readAll(marker).isEmpty(), 10000);
        QCOMPARE(QString::fromUtf8(readAll(marker)), program);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
