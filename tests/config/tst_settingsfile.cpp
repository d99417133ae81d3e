// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSizeLimit.h"
#include "SettingsFile.h"
#include "TemporaryConfigFolder.h"

#include <pwd.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTest>
#include <QThread>
#include <sys/stat.h>
#include <unistd.h>

using namespace yelkora;
using namespace yelkora::test;

namespace {

// Screen size most tests pass to start-up. Its height of 1080 gives a first tree size of 540, and
// (1920 − 540) / 2 gives a first left of 690.
constexpr QSize kScreen{1920, 1080};
// Angle handed to loadStartupValues. firstRunValues expects it back as the first Rotate value, so
// a first run stores the angle it is given.
constexpr int kTreeAngle = 250;

// Shared between the handler and the tests. init empties it before each test, so checks such as
// "exactly one warning" see only that test's messages.
QStringList g_warnings;

// Installed by init and removed by cleanup. Warnings and critical messages are kept for the tests
// to count and match, while debug and info messages still reach stderr.
void recordWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg || type == QtCriticalMsg)
        g_warnings << message;
    else
        fprintf(stderr, "%s\n", qPrintable(message));
}

// Reads a file from the test data folder, whose path the build passes in YELKORA_TEST_DATA; the
// name is appended after a slash.
QByteArray fixture(const char* name) {
    return readAll(QStringLiteral(YELKORA_TEST_DATA "/") + QLatin1String(name));
}

// How often a key occurs in the file's text, whatever its letter case.
int keyCount(const QByteArray& text, const char* key) {
    // The key goes into the pattern unescaped, which suits the plain word keys used here.
    // MultilineOption makes ^ match at each line start, so "size=..." and "  SIZE =" each count
    // once. "fontsize=" does not count, because only spaces may come before the key.
    const QRegularExpression re(QStringLiteral("^\\s*%1\\s*=").arg(QLatin1String(key)),
                                QRegularExpression::CaseInsensitiveOption |
                                    QRegularExpression::MultilineOption);
    int count = 0;
    // Each match the iterator yields is one line that assigns the key.
    for (auto it = re.globalMatch(QString::fromUtf8(text)); it.hasNext(); it.next())
        ++count;
    return count;
}

// What a first run on a 1920x1080 screen with angle 250 must yield. Size is half the screen
// height, left centres that width at (1920 − 540) / 2 = 690, and top starts at 0.
SettingsValues firstRunValues() {
    SettingsValues v;
    v.rotate = 250;
    v.ts1 = false;
    v.ts2 = v.ts3 = true;
    v.autorun = false;
    v.ontop = v.mobility = true;
    v.size = 540;
    v.rotation = 0;
    v.lang = 0;
    v.opacity = 255;
    v.top = 0;
    v.left = 690;
    return v;
}

// Maps a key name, spelled as in the file, to the matching member, so data-driven rows can name
// the value they check. Booleans become 0 or 1 in the table, which is why rows expect 1 for true.
// The assert catches a misspelled row in debug builds; otherwise an unknown name yields 0.
int field(const SettingsValues& v, const QString& name) {
    // clang-format off
    const QHash<QString, int> fields = {
        {"Rotate",   v.rotate},   {"ts1",  v.ts1},  {"ts2",  v.ts2},   {"ts3",  v.ts3},
        {"autorun",  v.autorun},  {"ontop", v.ontop}, {"Mobility", v.mobility},
        {"size",     v.size},     {"rotation", v.rotation}, {"Lang", v.lang},
        {"Opacity",  v.opacity},  {"top",  v.top},  {"left", v.left}};
    // clang-format on
    Q_ASSERT(fields.contains(name));
    return fields.value(name);
}

// The saved bytes as text, by the byte order mark they start with.
QString decoded(const QByteArray& bytes) {
    // The FF FE mark selects UTF-16 little endian; FE FF on the next check selects big endian.
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringConverter::Utf16LE)(bytes);
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringConverter::Utf16BE)(bytes);
    // Without a UTF-16 mark the bytes are taken as UTF-8.
    return QString::fromUtf8(bytes);
}

// Builds a big-endian copy of little-endian UTF-16 by swapping each byte pair, the mark included,
// so FF FE becomes FE FF. A final odd byte has no partner and stays where it is.
QByteArray utf16be(const QByteArray& utf16le) {
    QByteArray swapped = utf16le;
    for (qsizetype i = 0; i + 1 < swapped.size(); i += 2)
        std::swap(swapped[i], swapped[i + 1]);
    return swapped;
}

} // namespace

// Each slot runs against a fresh temporary config folder; settingsPath is where SettingsFile is
// expected to put its file inside that folder.
class TestSettingsFile : public QObject {
    Q_OBJECT

    TemporaryConfigFolder m_config;
    QString settingsPath() const { return m_config.path() + "/Festafir/Settings.ini"; }

private slots:
    // renew must succeed first, because every test writes below m_config.path(). The handler goes
    // in last, so only messages from the test itself are caught.
    void init() {
        QVERIFY(m_config.renew());
        g_warnings.clear();
        qInstallMessageHandler(recordWarnings);
    }
    // The handler is removed first, so later output goes to the usual place.
    void cleanup() {
        qInstallMessageHandler(nullptr);
        if (m_config) // let the next test remove read-only leftovers
            QFile::setPermissions(settingsPath(), QFile::ReadOwner | QFile::WriteOwner);
    }

    // Checks how the path is derived. XDG_CONFIG_HOME is used when it is usable. HOME/.config is
    // used when that variable is unset, relative or empty. The account database is used when HOME
    // itself is gone.
    void locationFollowsTheConfigFolder() {
        QCOMPARE(SettingsFile::defaultPath(), settingsPath());

        // Unset or empty: the user's ~/.config, never the root of a drive.
        const QByteArray home = qgetenv("HOME");
        // A fake home below the temporary folder keeps the expected path predictable, and nothing
        // lands in the real home.
        qputenv("HOME", m_config.path().toLocal8Bit() + "/home");
        // A null array stands for "unset". The relative path must be rejected just like an unset
        // variable.
        for (const QByteArray& value : {QByteArray(), QByteArray("relative/path")}) {
            if (value.isNull())
                qunsetenv("XDG_CONFIG_HOME");
            else
                qputenv("XDG_CONFIG_HOME", value);
            QCOMPARE(SettingsFile::defaultPath(),
                     m_config.path() + "/home/.config/Festafir/Settings.ini");
        }
        // An empty variable is checked apart from the loop, through defaultFolder, which must give
        // the same folder without the file name.
        qputenv("XDG_CONFIG_HOME", "");
        QCOMPARE(SettingsFile::defaultFolder(), m_config.path() + "/home/.config/Festafir");

        // A session started without HOME still has the account's home folder.
        qunsetenv("HOME");
        // getpwuid gives the home folder of the user running the test, which is the fallback the
        // code is expected to use without HOME.
        const passwd* account = getpwuid(getuid());
        QVERIFY(account && account->pw_dir);
        const QString accountHome = QDir::cleanPath(QFile::decodeName(account->pw_dir));
        // An account whose home is the root folder would give "//.config". The expected value
        // drops the extra slash, and the next check makes sure no doubled slash appears.
        QCOMPARE(SettingsFile::defaultFolder(),
                 (accountHome == "/" ? QString() : accountHome) + "/.config/Festafir");
        QVERIFY(!SettingsFile::defaultFolder().startsWith("//"));
        // Puts the saved HOME back so later tests see the usual environment.
        qputenv("HOME", home);
    }

    // The rows fix the integer syntax: an optional minus, then either decimal digits or 0x/0X
    // followed by hex digits. A plus sign, a fraction or trailing text is refused, and the result
    // must fit in 32 bits. Hexadecimal takes no sign, so 0x80000000 is refused rather than read as
    // INT_MIN, and -0x10 is refused too.
    void parseInteger_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("converts");
        QTest::addColumn<int>("value");
        // clang-format off
        QTest::newRow("plain decimal")                  << "540"          << true  << 540;
        QTest::newRow("minus sign")                     << "-40"          << true  << -40;
        QTest::newRow("leading zeros")                  << "007"          << true  << 7;
        // 0x21C = 2·256 + 1·16 + 12 = 540.
        QTest::newRow("hexadecimal after 0x")           << "0x21C"        << true  << 540;
        QTest::newRow("hexadecimal after 0X, any case") << "0X21c"        << true  << 540;
        QTest::newRow("largest 32-bit number")          << "2147483647"   << true  << INT_MAX;
        QTest::newRow("smallest 32-bit number")         << "-2147483648"  << true  << INT_MIN;
        QTest::newRow("largest hexadecimal")            << "0x7FFFFFFF"   << true  << INT_MAX;
        QTest::newRow("0x alone is no number")          << "0x"           << false << 0;
        QTest::newRow("letters")                        << "abc"          << false << 0;
        QTest::newRow("empty")                          << ""             << false << 0;
        QTest::newRow("one past the largest")           << "2147483648"   << false << 0;
        QTest::newRow("one past the smallest")          << "-2147483649"  << false << 0;
        QTest::newRow("hexadecimal past 32 bits")       << "0x80000000"   << false << 0;
        QTest::newRow("a plus sign is not taken")       << "+5"           << false << 0;
        QTest::newRow("a fraction")                     << "1.5"          << false << 0;
        QTest::newRow("trailing letters")               << "12px"         << false << 0;
        QTest::newRow("minus before 0x")                << "-0x10"        << false << 0;
        QTest::newRow("a bad hexadecimal digit")        << "0x1G"         << false << 0;
        QTest::newRow("a minus alone")                  << "-"            << false << 0;
        // clang-format on
    }
    // The value is compared only when conversion is expected; for refused text the value column
    // holds 0 and goes unused.
    void parseInteger() {
        QFETCH(QString, text);
        QFETCH(bool, converts);
        QFETCH(int, value);
        const std::optional<int> parsed = SettingsFile::parseInteger(text);
        QCOMPARE(parsed.has_value(), converts);
        if (converts)
            QCOMPARE(*parsed, value);
    }

    // Whole values are written without a decimal point, so 255.0 becomes "255". Fractions use the
    // shortest text that reads back, so 0.1 is written as "0.1".
    void formatFloat_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("a negative speed") << -5.0 << "-5";
        QTest::newRow("full opacity") << 255.0 << "255";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("a fraction keeps its shortest form") << 0.1 << "0.1";
    }
    void formatFloat() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(SettingsFile::formatFloat(value), text);
    }

    // A first run in an empty folder must create the file byte for byte as the fixture, keys in
    // the fixture's order, with no warning.
    void firstRunWritesTheKeysInOrder() {
        SettingsFile file;
        QCOMPARE(file.path(), settingsPath());
        const SettingsValues values = loadStartupValues(file, kScreen, kTreeAngle);
        QCOMPARE(values, firstRunValues());
        QCOMPARE(readAll(settingsPath()), fixture("settings-first-run-1920x1080.ini"));
        QVERIFY(g_warnings.isEmpty());

        // A second start finds every key and rewrites nothing.
        QVERIFY(QFile::setPermissions(settingsPath(), QFile::ReadOwner));
        SettingsFile again;
        QCOMPARE(loadStartupValues(again, kScreen, kTreeAngle), firstRunValues());
        QVERIFY(g_warnings.isEmpty());
    }

    // The rows show the first size is half the screen height rounded half to even, and left is
    // (width − size) / 2. For 1366x768, 768 / 2 = 384 and (1366 − 384) / 2 = 491. For a height of
    // 1083, 541.5 becomes 542 and (1920 − 542) / 2 = 689. For a width of 1025, (1025 − 512) / 2 =
    // 256.5 gives 256.
    void firstSizeAndPlaceFollowTheScreen_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("left");
        QTest::newRow("1920x1080") << QSize(1920, 1080) << 540 << 690;
        QTest::newRow("1366x768") << QSize(1366, 768) << 384 << 491;
        QTest::newRow("a half of 540.5 rounds down to even") << QSize(1920, 1081) << 540 << 690;
        QTest::newRow("a half of 541.5 rounds up to even") << QSize(1920, 1083) << 542 << 689;
        QTest::newRow("an odd width") << QSize(1025, 1024) << 512 << 256;
    }
    void firstSizeAndPlaceFollowTheScreen() {
        QFETCH(QSize, screen);
        QFETCH(int, size);
        QFETCH(int, left);
        SettingsFile file;
        const SettingsValues values = loadStartupValues(file, screen, kTreeAngle);
        QCOMPARE(values.size, size);
        QCOMPARE(values.left, left);
        QCOMPARE(values.top, 0);
    }

    // Each row stores one line in [Main] and checks the value start-up reads for one key. Size is
    // kept as stored, but left centres a tree held between a fifth of the screen height and the
    // full height. Size 5000 centres 1080: (1920 − 1080) / 2 = 420. Size 10 centres 216: (1920 −
    // 216) / 2 = 852. A bad top or left falls back to half the screen height or width.
    void storedValuesAreReadAsStored_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("value");
        const auto row = [](const char* name, const char* line, const char* key, int value) {
            QTest::newRow(name) << QByteArray(line) << QString::fromLatin1(key) << value;
        };
        // clang-format off
        row("a hexadecimal size reads as 540",           "size=0x21C",    "size",     540);
        // An empty size counts as a present key, so it is not replaced by a first value; it reads
        // as the screen height, 1080.
        row("an empty size counts as present, ScreenH",  "size=",         "size",     1080);
        row("a size of 5000 is read as it is",           "size=5000",     "size",     5000);
        row("a size of 5000 centres a screen-high tree", "size=5000",     "left",     420);
        row("a size of 10 is read as it is",             "size=10",       "size",     10);
        row("a size of 10 centres a fifth-high tree",    "size=10",       "left",     852);
        row("an opacity of letters reads as 0",          "Opacity=abc",   "Opacity",  0);
        row("a rotation of -40 is read as it is",        "rotation=-40",  "rotation", -40);
        row("a language of 9 is read as it is",          "Lang=9",        "Lang",     9);
        row("a language of -5 is read as it is",         "Lang=-5",       "Lang",     -5);
        row("a turning angle of -40",                    "Rotate=-40",    "Rotate",   -40);
        row("a turning angle of 725",                    "Rotate=725",    "Rotate",   725);
        row("a bad turning angle reads as 0",            "Rotate=x",      "Rotate",   0);
        row("an autorun of 7 is true",                   "autorun=7",     "autorun",  1);
        row("a bad on-top reads as false",               "ontop=abc",     "ontop",    0);
        row("a bad mobility reads as true",              "Mobility=abc",  "Mobility", 1);
        row("a dog switch of 5 is on",                   "ts2=5",         "ts2",      1);
        row("a dog switch of 0 is off",                  "ts2=0",         "ts2",      0);
        row("a bad lamp switch is off",                  "ts1=on",        "ts1",      0);
        row("a top of -3000 is read as it is",           "top=-3000",     "top",      -3000);
        row("a bad top reads as half the screen height", "top=abc",       "top",      540);
        row("a bad left reads as half the screen width", "left=abc",      "left",     960);
        row("spaces around the value are ignored",       "size = 700 ",   "size",     700);
        row("a key spelled in capitals",                 "OPACITY=128",   "Opacity",  128);
        // clang-format on
    }
    void storedValuesAreReadAsStored() {
        QFETCH(QByteArray, line);
        QFETCH(QString, key);
        QFETCH(int, value);
        // Only the row's line is in [Main]. Every other key is missing, so start-up must add each
        // of them.
        QVERIFY(writeAll(settingsPath(), "[Main]\n" + line + "\n"));
        SettingsFile file;
        QCOMPARE(field(loadStartupValues(file, kScreen, kTreeAngle), key), value);
        // The stored value was not written again, the missing keys were added once each.
        const QByteArray text = readAll(settingsPath());
        // Splitting on '=' gives the key and the stored text. readString must still return that
        // text, so start-up left the given value alone, even a bad one.
        const QList<QByteArray> keyAndValue = line.split('=');
        QCOMPARE(SettingsFile().readString("Main", QString::fromLatin1(keyAndValue[0].trimmed())),
                 QString::fromLatin1(keyAndValue[1].trimmed()));
        // Each key appears once in any letter case, so a key stored as "OPACITY" was not joined by
        // a second "Opacity" line.
        for (const char* k : {"Rotate", "ts1", "ts2", "ts3", "autorun", "ontop", "Mobility", "size",
                              "rotation", "Lang", "Opacity", "top", "left"})
            QVERIFY2(keyCount(text, k) == 1, k);
    }

    // The fixture spells keys in other letter cases, and they are read as the program's keys.
    // Start-up writes nothing, because no key is missing. An explicit save then writes what the
    // saved fixture shows, with no second line for any key.
    void otherCaseKeysAreReadAndRewrittenWithoutTwins() {
        QVERIFY(writeAll(settingsPath(), fixture("settings-other-case.ini")));
        SettingsFile file;
        const SettingsValues values = loadStartupValues(file, kScreen, kTreeAngle);
        QCOMPARE(values.rotate, 90);
        QCOMPARE(values.autorun, true);
        QCOMPARE(values.ontop, false);
        QCOMPARE(values.mobility, false);
        QCOMPARE(values.size, 540);
        QCOMPARE(values.lang, 2);
        QCOMPARE(values.left, 200);
        // Every key was present: start-up leaves the file alone.
        QCOMPARE(readAll(settingsPath()), fixture("settings-other-case.ini"));

        QVERIFY(writeSettings(file, values));
        QCOMPARE(readAll(settingsPath()), fixture("settings-other-case.saved.ini"));
    }

    // Values stored in unusual forms are written back by a save even when nothing changed; the
    // saved fixture holds the expected plain forms.
    void aRunThatChangesNothingWritesPlainForms() {
        QVERIFY(writeAll(settingsPath(), fixture("settings-odd-forms.ini")));
        SettingsFile file;
        const SettingsValues values = loadStartupValues(file, kScreen, kTreeAngle);
        QVERIFY(writeSettings(file, values));
        QCOMPARE(readAll(settingsPath()), fixture("settings-odd-forms.saved.ini"));
    }

    // Sections, keys and comments the program does not use must come through a save unchanged.
    void foreignSectionsKeysAndCommentsSurvive() {
        QVERIFY(writeAll(settingsPath(), fixture("settings-foreign.ini")));
        {
            // The inner block ends this SettingsFile before the file is read back, so it cannot
            // touch the file afterwards.
            SettingsFile file;
            const SettingsValues values = loadStartupValues(file, kScreen, kTreeAngle);
            QCOMPARE(values.size, 700);
            QCOMPARE(values.top, 10);
            // A tree of 700 centred on a 1920-wide screen: 960 − 350 = 610.
            QCOMPARE(values.left, 960 - 350);
            QVERIFY(writeSettings(file, values));
        }
        const QByteArray saved = readAll(settingsPath());
        QCOMPARE(saved, fixture("settings-foreign.saved.ini"));

        // Saving what was loaded gives the same bytes: blank lines and comments do not drift.
        SettingsFile reloaded;
        QVERIFY(reloaded.save());
        QCOMPARE(readAll(settingsPath()), saved);
    }

    void aReadOnlyFileIsLeftAloneAndReportedOnce() {
        // The fixture lacks most keys, so start-up wants to write.
        const QByteArray original = fixture("settings-foreign.ini");
        QVERIFY(writeAll(settingsPath(), original));
        // Owner and group may read but nobody may write, so any save must fail.
        QVERIFY(QFile::setPermissions(settingsPath(), QFile::ReadOwner | QFile::ReadGroup));

        SettingsFile file;
        SettingsValues values = loadStartupValues(file, kScreen, kTreeAngle);
        SettingsValues expected = firstRunValues();
        expected.size = 700;
        expected.top = 10;
        expected.left = 610;
        expected.lang = 1;
        // Values the fixture lacks fall back to first-run values; the fixture itself supplies
        // size, top and Lang.
        QCOMPARE(values, expected); // start-up still got every value
        // Start-up tried to add the missing keys and reported the failure exactly once, in the
        // wording shown.
        QCOMPARE(g_warnings.size(), 1);
        QCOMPARE(g_warnings.first(),
                 "yelkora: cannot save settings to " + settingsPath() + ": the file is read-only");
        QCOMPARE(readAll(settingsPath()), original);

        values.rotate = 12;
        // An explicit save to the read-only file fails and adds one more warning. The file keeps
        // its bytes, and no temporary or aside file stays in the folder.
        QVERIFY(!writeSettings(file, values));
        QCOMPARE(g_warnings.size(), 2);
        QCOMPARE(readAll(settingsPath()), original);
        QCOMPARE(QDir(m_config.path() + "/Festafir").entryList(QDir::Files),
                 QStringList{"Settings.ini"});
    }

    void anUncreatableFolderIsReportedOnce() {
        // A plain file where the config folder should be: no one, root included, can create
        // a folder below it.
        const QString blocker = m_config.path() + "/not-a-folder";
        QVERIFY(writeAll(blocker, "x"));
        // XDG_CONFIG_HOME pointing at a regular file makes the folder for Settings.ini impossible
        // to create.
        qputenv("XDG_CONFIG_HOME", blocker.toLocal8Bit());

        SettingsFile file;
        const SettingsValues values = loadStartupValues(file, kScreen, kTreeAngle);
        // With no file available, start-up still yields the first-run values.
        QCOMPARE(values, firstRunValues());
        QCOMPARE(g_warnings.size(), 1);
        // Only the start of the message is fixed; any text after the reason is left open.
        QVERIFY2(g_warnings.first().startsWith("yelkora: cannot save settings to " + blocker +
                                               "/Festafir/Settings.ini: cannot create the folder"),
                 qPrintable(g_warnings.first()));
        // A later save fails the same way and warns again, and the blocking file keeps its one
        // byte.
        QVERIFY(!writeSettings(file, values));
        QCOMPARE(g_warnings.size(), 2);
        QCOMPARE(readAll(blocker), QByteArray("x"));
    }

    // Something other than a file where the file should be is named for what it is, and
    // left as it is.
    void somethingElseInThePlaceOfTheFile_data() {
        // reason holds the expected text after the path; %1 is filled with the link target.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << "folder"
                                  << "it is a folder, not a file";
        QTest::newRow("a dangling link") << "dangling link"
                                         << "it is a link to %1, which does not exist";
    }
    void somethingElseInThePlaceOfTheFile() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // Target of the dangling link; the test expects nothing to be created there.
        const QString missing = m_config.path() + "/elsewhere/Settings.ini";
        if (kind == "folder") {
            // mkpath creates Settings.ini itself as a folder.
            QVERIFY(QDir().mkpath(settingsPath()));
        } else {
            QVERIFY(QDir().mkpath(m_config.path() + "/Festafir"));
            QVERIFY(QFile::link(missing, settingsPath()));
        }
        SettingsFile file;
        // Start-up gets first-run values and reports once. It neither removes the folder nor
        // follows the link to create its target, as the checks below show.
        QCOMPARE(loadStartupValues(file, kScreen, kTreeAngle), firstRunValues());
        QCOMPARE(g_warnings.size(), 1);
        QCOMPARE(g_warnings.first(),
                 "yelkora: cannot save settings to " + settingsPath() + ": " + reason.arg(missing));
        if (kind == "folder") {
            QVERIFY(QFileInfo(settingsPath()).isDir());
        } else {
            QCOMPARE(QFileInfo(settingsPath()).symLinkTarget(), missing);
            QVERIFY(!QFileInfo::exists(missing));
        }
    }

    // A file kept elsewhere and linked into place (as dotfile managers do) is saved through
    // the link, which stays a link.
    void aLinkedFileIsSavedThroughTheLink() {
        // The real file lives outside the config folder; only a symbolic link sits at
        // settingsPath.
        const QString real = m_config.path() + "/dotfiles/Settings.ini";
        QVERIFY(writeAll(real, "[Main]\nsize=700\n"));
        QVERIFY(QDir().mkpath(m_config.path() + "/Festafir"));
        QVERIFY(QFile::link(real, settingsPath()));
        SettingsFile file;
        SettingsValues values = loadStartupValues(file, kScreen, kTreeAngle);
        QCOMPARE(values.size, 700);
        values.size = 640;
        QVERIFY(writeSettings(file, values));
        // After the save, settingsPath is still a link to the same target, and reading the target
        // directly shows the new size.
        QCOMPARE(QFileInfo(settingsPath()).symLinkTarget(), real);
        QCOMPARE(SettingsFile(real).readInteger("Main", "size", 0), 640);
        QVERIFY(g_warnings.isEmpty());
    }

    // Files written by other editors: each is read whole where it can be, saved back in the
    // encoding it came in, and keeps its comments and foreign sections. A file that could not be
    // read whole is first copied aside, byte for byte, and the user is told where it went.
    void filesFromOtherEditors_data() {
        // Columns: original is the bytes put in place; size and lang are the values expected; mark
        // is the bytes the saved file must start with; kept is the lines that must survive;
        // copiedAside says whether the original must be copied aside first.
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("lang");
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<bool>("copiedAside");
        const QByteArray utf16le = fixture("settings-utf16le.ini");
        const QStringList notepadLines{"; Заметка: saved by Notepad as Unicode", "[Window]",
                                       "geometry=xyz"};
        // clang-format off
        QTest::newRow("Notepad's UTF-16 LE with a byte order mark")
            << utf16le << 700 << 1 << QByteArray("\xFF\xFE") << notepadLines << false;
        // The same text in big-endian order, so the saved file must start with FE FF.
        QTest::newRow("UTF-16 BE with a byte order mark")
            << utf16be(utf16le) << 700 << 1 << QByteArray("\xFE\xFF") << notepadLines << false;
        // The UTF-8 mark must stay at the start of the saved file, ahead of the comment.
        QTest::newRow("UTF-8 with a byte order mark")
            << QByteArray("\xEF\xBB\xBF; ёлка\n[Main]\nsize=600\n") << 600 << 0
            << QByteArray("\xEF\xBB\xBF; ") << QStringList{"; ёлка"} << false;
        // A NUL byte keeps the file from being read whole, so it is copied aside; the lines after
        // it must still be read and kept.
        QTest::newRow("a NUL byte: what follows it still counts")
            << fixture("settings-nul.ini") << 700 << 1 << QByteArray("[Main]")
            << QStringList{"; everything below the NUL must still count", "[Plugins]", "enabled=1"}
            << true;
        // An odd trailing byte leaves half a UTF-16 code unit, so the file is copied aside while
        // the rest is still read.
        QTest::newRow("UTF-16 cut in the middle of a character")
            << utf16le + 'x' << 700 << 1 << QByteArray("\xFF\xFE") << notepadLines << true;
        // With CR-only line ends, the last comment must still end up as a line of its own after
        // the save.
        QTest::newRow("CR-only line endings keep the trailing comment")
            << fixture("settings-cr-only.ini") << 700 << 0 << QByteArray("; written on an old Mac")
            << QStringList{"; last words after the last entry"} << false;
        QTest::newRow("a comment between two [Main] sections")
            << QByteArray("[Main]\nsize=700\n; the second half, by hand\n[Main]\nLang=1\n")
            << 700 << 1 << QByteArray("[Main]") << QStringList{"; the second half, by hand"}
            << false;
        // clang-format on
    }
    void filesFromOtherEditors() {
        QFETCH(QByteArray, original);
        QFETCH(int, size);
        QFETCH(int, lang);
        QFETCH(QByteArray, mark);
        QFETCH(QStringList, kept);
        QFETCH(bool, copiedAside);
        QVERIFY(writeAll(settingsPath(), original));

        SettingsFile file;
        const SettingsValues values = loadStartupValues(file, kScreen, kTreeAngle);
        QCOMPARE(values.size, size);
        QCOMPARE(values.lang, lang);
        // top is 10 only where the text sets it; elsewhere it is the first value, 0.
        QCOMPARE(values.top, decoded(original).contains("top=10") ? 10 : 0);
        QVERIFY(writeSettings(file, values));

        const QByteArray saved = readAll(settingsPath());
        // On failure the first 40 bytes are shown in hex, so a missing or wrong mark can be seen.
        QVERIFY2(saved.startsWith(mark), saved.left(40).toHex().constData());
        const QString text = decoded(saved);
        for (const QString& line : kept)
            QVERIFY2(text.contains(line + "\n"), qPrintable(line + " is missing from:\n" + text));
        // No NUL from a damaged original may be written back.
        QVERIFY(!text.contains(QChar(0)));

        const QStringList aside = QDir(m_config.path() + "/Festafir")
                                      .entryList({"Settings.ini.unreadable-*"}, QDir::Files);
        QCOMPARE(aside.size(), copiedAside ? 1 : 0);
        QCOMPARE(file.copiedAsideTo().isEmpty(), !copiedAside);
        if (copiedAside) {
            // The aside name is Settings.ini.unreadable- followed by eight digits, a dash and six
            // digits; exactly one such file is expected.
            QVERIFY2(QRegularExpression("^Settings\\.ini\\.unreadable-\\d{8}-\\d{6}$")
                         .match(aside.first())
                         .hasMatch(),
                     qPrintable(aside.first()));
            const QString asidePath = m_config.path() + "/Festafir/" + aside.first();
            QCOMPARE(file.copiedAsideTo(), asidePath);
            // The copy holds the original bytes. The single warning says the file could not be
            // read whole and ends with the copy's path.
            QCOMPARE(readAll(asidePath), original);
            QCOMPARE(g_warnings.size(), 1);
            QVERIFY2(g_warnings.first().contains("could not be read whole") &&
                         g_warnings.first().endsWith(asidePath),
                     qPrintable(g_warnings.first()));
        } else {
            QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join('\n')));
        }

        // What was saved reads back whole, to the same values, and saves to the same bytes.
        SettingsFile reloaded;
        QVERIFY(reloaded.damage().isEmpty());
        QCOMPARE(loadStartupValues(reloaded, kScreen, kTreeAngle), values);
        QVERIFY(reloaded.save());
        QCOMPARE(readAll(settingsPath()), saved);
    }

    // Whatever a save would not write back, byte for byte apart from the program's own values,
    // is kept aside first: a note saved under the wrong name, a stray line, a second value of a
    // foreign key, a UTF-16 surrogate that has no other half. Told once; the next save finds
    // nothing more to keep aside. Forms a save merely tidies lose nothing and keep nothing.
    void linesASaveWouldLoseAreKeptAsideFirst_data() {
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<bool>("keptAside");
        // Builds UTF-16 bytes after an FF FE mark from a string whose value holds a high surrogate
        // with no low half after it.
        QByteArray loneSurrogate("\xFF\xFE");
        // The literal is split after \xD800 because a hex escape takes every hex digit that
        // follows, and "b" would otherwise join it. The loop also visits the array's closing NUL,
        // which the check leaves out.
        for (const char16_t c : u"[Main]\r\nsize=700\r\n[Window]\r\ntitle=a\xD800"
                                u"b\r\n")
            if (c != 0)
                loneSurrogate += QByteArray(reinterpret_cast<const char*>(&c), 2);
        // clang-format off
        QTest::newRow("plain text, no settings at all")
            << QByteArray("Shopping list\nmilk, bread\n")                                << true;
        QTest::newRow("a stray line inside [Main]")
            << QByteArray("[Main]\nsize=700\nremember: the big tree\nLang=1\n")        << true;
        // 1 << 20 = 1048576 characters on one line with no '='.
        QTest::newRow("a long line without =")
            << QByteArray(1 << 20, 'w') + "\n[Main]\nsize=700\n"                       << true;
        QTest::newRow("a foreign key given twice")
            << QByteArray("[Window]\ngeometry=a\ngeometry=b\n[Main]\nsize=700\n")      << true;
        QTest::newRow("text after a section header")
            << QByteArray("[Window] the laptop\ngeometry=a\n")                          << true;
        QTest::newRow("a lone UTF-16 surrogate in a value")                   << loneSurrogate << true;
        // The last three rows hold only forms a save tidies, so nothing is copied aside and no
        // warning is given.
        QTest::newRow("spaces around = and before lines")
            << QByteArray("[Window]\n  geometry = a b \n[main]\n size = 700\n")       << false;
        QTest::newRow("one of our keys given twice")
            << QByteArray("[Main]\nsize=700\nsize=600\n")                              << false;
        QTest::newRow("[Main] opened twice in another case")
            << QByteArray("[Main]\nsize=700\n[MAIN]\nLang=1\n")                        << false;
        // clang-format on
    }
    void linesASaveWouldLoseAreKeptAsideFirst() {
        QFETCH(QByteArray, original);
        QFETCH(bool, keptAside);
        QVERIFY(writeAll(settingsPath(), original));
        SettingsFile file;
        // damage() must already report what a save would lose right after construction, before
        // start-up runs.
        QCOMPARE(file.damage().isEmpty(), !keptAside);
        SettingsValues values = loadStartupValues(file, kScreen, kTreeAngle);
        const QStringList aside = QDir(m_config.path() + "/Festafir")
                                      .entryList({"Settings.ini.unreadable-*"}, QDir::Files);
        QCOMPARE(aside.size(), keptAside ? 1 : 0);
        QCOMPARE(g_warnings.size(), keptAside ? 1 : 0);
        if (keptAside) {
            const QString asidePath = m_config.path() + "/Festafir/" + aside.first();
            QCOMPARE(readAll(asidePath), original);
            QVERIFY2(g_warnings.first().contains("could not be read whole") &&
                         g_warnings.first().endsWith(asidePath),
                     qPrintable(g_warnings.first()));
        }
        // The close reads the file afresh and saves again: nothing more is kept aside or told.
        values.rotate = 12;
        // A second SettingsFile stands for the close. It reads the file that start-up already
        // rewrote, so it must find no damage.
        SettingsFile atClose;
        QVERIFY(atClose.damage().isEmpty());
        QVERIFY(writeSettings(atClose, values));
        QCOMPARE(g_warnings.size(), keptAside ? 1 : 0);
        // The folder holds the same aside files as before, so the second save made no new copy and
        // left no temporary file.
        QCOMPARE(QDir(m_config.path() + "/Festafir").entryList({"Settings.ini.*"}, QDir::Files),
                 aside);
    }

    // A settings file given the set-user-ID or set-group-ID bit (by mistake, or by somebody
    // hoping for it) loses them at the next save; the permission bits stay.
    void aSaveDropsSetUserAndGroupIds_data() {
        // Modes are octal: 04000 is set-user-ID and 02000 is set-group-ID. The low nine bits are
        // the permissions that must stay.
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("set-user-ID on a file everybody may write") << 04777 << 0777;
        QTest::newRow("set-group-ID") << 02750 << 0750;
        QTest::newRow("plain permission bits stay") << 0640 << 0640;
    }
    void aSaveDropsSetUserAndGroupIds() {
        QFETCH(int, before);
        QFETCH(int, after);
        QVERIFY(writeAll(settingsPath(), fixture("settings-foreign.ini")));
        const QByteArray path = QFile::encodeName(settingsPath());
        QVERIFY(chmod(path.constData(), mode_t(before)) == 0);
        struct stat info {};
        // The 07777 mask keeps the special bits along with the permissions, confirming that chmod
        // set them.
        QVERIFY(stat(path.constData(), &info) == 0 && (info.st_mode & 07777) == mode_t(before));
        SettingsFile file;
        // The fixture lacks most keys, so start-up saves; the returned values are not needed.
        loadStartupValues(file, kScreen, kTreeAngle); // adds first values: a save
        QVERIFY(file.errorString().isEmpty());
        QVERIFY(stat(path.constData(), &info) == 0);
        // After that save the special bits are gone and the permissions match the row.
        QCOMPARE(int(info.st_mode & 07777), after);
    }

    // A damaged value still falls back as the key table says, with no first value put in.
    void aDamagedValueFallsBackWithoutAFirstValue() {
        // Opacity is empty and size holds "0x", which parseInteger refuses, yet both keys are
        // present.
        QVERIFY(writeAll(settingsPath(), "[Main]\nOpacity=\nsize=0x\n"));
        SettingsFile file;
        const SettingsValues values = loadStartupValues(file, kScreen, kTreeAngle);
        QCOMPARE(values.opacity, 0); // the slider then keeps it at 15
        // The size falls back to the screen height, 1080.
        QCOMPARE(values.size, kScreen.height());
        // Both stored texts remain, so no first value replaced them.
        QCOMPARE(file.readString("Main", "Opacity"), QString());
        QCOMPARE(file.readString("Main", "size"), QString("0x"));
    }

    // When the disk fills up mid-save, the old file stays whole and the user is told; no
    // temporary file is left behind. The limit stands in for the full disk that a test cannot
    // count on; the tmpfs test below uses a real one where the machine allows it.
    void aFullDiskLeavesTheOldFileWhole() {
        const QByteArray original = fixture("settings-foreign.ini");
        QVERIFY(writeAll(settingsPath(), original));
        SettingsFile file;
        SettingsValues values = loadStartupValues(file, kScreen, kTreeAngle);
        // Start-up adds the missing keys, so the complete file is larger than the fixture. Half of
        // its size is then too small to hold a full new copy.
        const QByteArray complete = readAll(settingsPath());
        QVERIFY(complete.size() > original.size());
        // Any start-up messages are dropped, so the count below sees only the failed save.
        g_warnings.clear();

        values.rotate = 12;
        bool saved = true;
        {
            // The block keeps full in scope only around this save; the retry below runs after it.
            const FileSizeLimit full(rlim_t(complete.size() / 2));
            QVERIFY(full.active());
            saved = writeSettings(file, values);
        }
        QVERIFY(!saved);
        QCOMPARE(readAll(settingsPath()), complete);
        QCOMPARE(g_warnings.size(), 1);
        QVERIFY2(g_warnings.first().startsWith("yelkora: cannot save settings to " +
                                               settingsPath() + ": "),
                 qPrintable(g_warnings.first()));
        // Hidden files are listed too, so a temporary file with a leading dot would show up.
        QCOMPARE(QDir(m_config.path() + "/Festafir").entryList(QDir::Files | QDir::Hidden),
                 QStringList{"Settings.ini"});

        // With room again the same values are saved.
        QVERIFY(writeSettings(file, values));
        QCOMPARE(SettingsFile().readInteger("Main", "Rotate", -1), 12);
    }

    void aFullTmpfsLeavesTheOldFileWhole() {
        // Mounting a tmpfs in a private mount namespace needs root and the unshare tool; without
        // either the test is skipped.
        const QString unshare = QStandardPaths::findExecutable("unshare");
        if (unshare.isEmpty() || geteuid() != 0)
            QSKIP("needs root and unshare to mount a small tmpfs of its own; the file size "
                  "limit test covers the same path");
        // In a mount namespace of its own, so the mount goes away with the process.
        const QString script = QStringLiteral(
            R"(set -e
mount -t tmpfs -o size=16k tmpfs "$1"
cp "$2" "$1/Settings.ini"
cat /dev/zero > "$1/filler" 2>/dev/null || true
status=0; "$3" --once "$1/Settings.ini" 2>/dev/null || status=$?
echo "saver $status"
cmp -s "$2" "$1/Settings.ini" && echo "old file whole"
ls -A "$1" | tr '
' ' ')");
        QVERIFY(QDir().mkpath(m_config.path() + "/small"));
        QProcess run;
        // The arguments after "sh" become $1 the mount folder, $2 the fixture and $3 the saver
        // program. The script mounts a 16 KiB tmpfs, copies the fixture in and fills the rest with
        // zeros. It then runs the saver once and prints three things: the exit status, whether the
        // file still equals the fixture, and the folder's names joined by spaces.
        run.start(unshare, {"--mount", "sh", "-c", script, "sh", m_config.path() + "/small",
                            QStringLiteral(YELKORA_TEST_DATA "/settings-foreign.ini"),
                            QStringLiteral(SETTINGS_SAVER)});
        // Waits up to 60 seconds for the script to end.
        QVERIFY(run.waitForFinished(60000));
        const QString out = QString::fromUtf8(run.readAllStandardOutput());
        // set -e stops the script when mount fails, before "saver" is printed. Its absence
        // therefore means the mount was refused, and the test is skipped with the error text.
        if (!out.contains("saver"))
            QSKIP(qPrintable("this machine does not allow a tmpfs mount: " +
                             QString::fromUtf8(run.readAllStandardError())));
        // The saver must exit with status 1 and leave the old file equal to the fixture. Only
        // Settings.ini and the filler may remain in the folder.
        QCOMPARE(out, QString("saver 1\nold file whole\nSettings.ini filler "));
    }

    // Temporary files of saves killed before they finished go at the next start; a young one
    // may belong to a save in progress and stays, as do files that are not ours.
    void leftoversOfKilledSavesGoAtStart() {
        const QString folder = m_config.path() + "/Festafir/";
        // One hour back, old enough to count as a leftover.
        const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
        // Judging by the expected result, only old names made of Settings.ini plus six letters or
        // digits are removed. The young one, the three-letter suffix, the aside copy, the suffix
        // with - and _, and the other file's name all stay.
        for (const char* name :
             {"Settings.ini.Ab3dE9", "Settings.ini.zzzzzz", "Settings.ini.young1",
              "Settings.ini.bak", "Settings.ini.unreadable-20261231-235959", "Settings.ini.a-b_cd",
              "Other.ini.Ab3dE9"}) {
            QVERIFY(writeAll(folder + name, "x"));
            QFile file(folder + name);
            // Opened read-write so its modification time can be set.
            QVERIFY(file.open(QIODevice::ReadWrite));
            if (QByteArray(name) != "Settings.ini.young1")
                QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
        SettingsFile file;
        loadStartupValues(file, kScreen, kTreeAngle);
        QStringList left = QDir(folder).entryList(QDir::Files);
        // Sorted so the comparison does not depend on listing order.
        left.sort();
        QCOMPARE(left, (QStringList{"Other.ini.Ab3dE9", "Settings.ini", "Settings.ini.a-b_cd",
                                    "Settings.ini.bak", "Settings.ini.unreadable-20261231-235959",
                                    "Settings.ini.young1"}));
    }

    // A save killed at any moment leaves the old file or the new one, whole.
    void aKilledSaveLeavesAWholeFile() {
        // A large foreign section makes each save take long enough to be hit mid-write.
        QByteArray foreign = "[Foreign]\n";
        // 20000 lines of about 50 bytes each give a file of nearly one megabyte.
        constexpr int kForeignKeys = 20000;
        for (int i = 0; i < kForeignKeys; ++i)
            foreign += "key" + QByteArray::number(i) + "=" + QByteArray(40, 'v') + "\n";
        QVERIFY(writeAll(settingsPath(), foreign));

        constexpr int kRounds = 30;
        for (int round = 0; round < kRounds; ++round) {
            QProcess saver;
            // The saver writes the file it is given; the test waits for its first output before
            // killing it.
            saver.start(QStringLiteral(SETTINGS_SAVER), {settingsPath()});
            QVERIFY(saver.waitForStarted());
            // Once it has saved, kill it at a moment that moves through the save cycle.
            QVERIFY(saver.waitForReadyRead(10000));
            // The delay grows by 997 microseconds per round, up to 28.9 milliseconds in round 29,
            // so the kills land at different points of a save.
            QThread::usleep(static_cast<unsigned long>(round) * 997);
            saver.kill();
            QVERIFY(saver.waitForFinished());

            SettingsFile file;
            // Every round must find Rotate with a marker of 1 or 2, and top and left with that
            // same marker, so a mix of two saves is never read. The first and last foreign keys
            // show that the foreign section is whole.
            QVERIFY(file.exists("Main", "Rotate"));
            const int rotate = file.readInteger("Main", "Rotate", -1);
            QVERIFY2(rotate == 1 || rotate == 2, qPrintable(QString::number(rotate)));
            // Each save writes one consistent set: every key carries the same marker.
            QCOMPARE(file.readInteger("Main", "top", -1), rotate);
            QCOMPARE(file.readInteger("Main", "left", -1), rotate);
            QCOMPARE(file.readString("Foreign", "key0"), QString(40, u'v'));
            QCOMPARE(file.readString("Foreign", "key19999"), QString(40, u'v'));
        }
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
