// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The real program driven the way a person drives it: pointer events through the X server
// (xdotool), the screen read back from the composited desktop, the settings file read after
// the run. Needs the X display with a compositor that `make test` provides.
#include "DesktopProbe.h"
#include "X11Probe.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <xcb/xcb.h>

namespace {

using namespace yelkora::test;

const QString kProgram = QStringLiteral(YELKORA_BINARY_DIR "/yelkora");

QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(20000))
        qWarning() << program << arguments << "did not finish";
    return p.readAllStandardOutput();
}

// Moves the pointer, once the X server has it there, presses and releases: the program
// receives the move before the press, as from a hand.
void clickAt(const QPoint& at, int button = 1) {
    run("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()),
                    "click", QString::number(button)});
}

} // namespace

class TestEvening : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

    QString settingsPath() const { return m_home.filePath("Festafir/Settings.ini"); }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", m_home.path());
        env.insert("XDG_RUNTIME_DIR", m_home.path());
        env.insert("YELKORA_STATE_FILE", m_home.filePath("state.json"));
        env.remove("QT_QPA_PLATFORM");
        return env;
    }

    QMap<QString, QString> storedKeys() const {
        QMap<QString, QString> keys;
        QFile file(settingsPath());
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

    QJsonObject startupState() const {
        QFile file(m_home.filePath("state.json"));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    }

    // Starts the program and waits until the tree window shows a drawn tree.
    bool start(QProcess& program, X11Probe& x, xcb_window_t& tree, QRect& treeRect) {
        QFile::remove(m_home.filePath("state.json"));
        program.setProcessEnvironment(environment());
        program.start(kProgram, {});
        if (!program.waitForStarted())
            return false;
        if (!waitFor([&] { return (tree = x.find(program.processId(), "Form2")) != 0; }, 20000))
            return false;
        treeRect = x.geometry(tree);
        // The tree fades in over about a second.
        return waitFor([&] { return !drawnPointIn(treeRect).isNull(); }, 15000) &&
               waitFor([&] { return !startupState().isEmpty(); }, 5000);
    }

    // The panel after a right-click on the tree: found, and at the end of its fade-in,
    // fully opaque; 0 when it does not come.
    static xcb_window_t shownPanel(const QProcess& program, const X11Probe& x) {
        xcb_window_t panel = 0;
        if (!waitFor([&] { return (panel = x.find(program.processId(), "Settings")) != 0; }, 5000))
            return 0;
        // The fade-in takes 850 ms; a busy machine may stretch it.
        if (!waitFor([&] { return x.opacity(panel) == 0xFFFFFFFFu; }, 15000))
            return 0;
        return panel;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        QFile::setPermissions(m_home.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(QFile::exists(kProgram), qPrintable(kProgram));
        QVERIFY2(!run("which", {"xdotool"}).isEmpty(), "xdotool is needed");
    }

    // A first run: a right-click on the tree shows the panel at the pointer; closing the tree
    // window stores every setting.
    void rightClickShowsThePanelAndCloseStoresEverySetting() {
        X11Probe x;
        QVERIFY(x.ok());
        QProcess program;
        xcb_window_t tree = 0;
        QRect treeRect;
        QVERIFY(start(program, x, tree, treeRect));
        QCOMPARE(treeRect.size(), QSize(540, 540)); // half the 1080-pixel screen
        QCOMPARE(treeRect.topLeft(), QPoint(690, 0));

        const QPoint onTree = drawnPointIn(treeRect);
        QVERIFY(!onTree.isNull());
        clickAt(onTree, 3);
        const xcb_window_t panel = shownPanel(program, x);
        QVERIFY(panel != 0);
        QCOMPARE(x.geometry(panel).topLeft(), onTree);
        QVERIFY(!isDesktop(screenshot().pixel(onTree + QPoint(160, 120))));

        x.requestClose(tree);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 0);
        const QMap<QString, QString> keys = storedKeys();
        const QStringList expected{"Rotate",  "ts1",      "ts2",  "ts3",      "autorun",
                                   "ontop",   "Mobility", "size", "rotation", "Lang",
                                   "Opacity", "top",      "left"};
        for (const QString& key : expected)
            QVERIFY2(keys.contains(key), qPrintable(key));
        QCOMPARE(keys.value("size"), QString("540"));
        QCOMPARE(keys.value("left"), QString("690"));
    }

    // The road of one evening: the panel, the speed, the size, the language, Exit; the next
    // start restores what was left.
    void theWholeEvening() {
        QFile::remove(settingsPath());
        X11Probe x;
        QVERIFY(x.ok());
        QProcess program;
        xcb_window_t tree = 0;
        QRect treeRect;
        QVERIFY(start(program, x, tree, treeRect));

        // A drag by the drawn tree, as a person moves it out of the way: pressed, moved and
        // released in one go, the press's own grab carrying the moves to the window.
        const QPoint grabbed = drawnPointIn(treeRect);
        QVERIFY(!grabbed.isNull());
        const QPoint draggedBy(-300, 200);
        const QPoint draggedTo = treeRect.topLeft() + draggedBy;
        const QPoint released = grabbed + draggedBy;
        run("xdotool",
            {"mousemove", "--sync", QString::number(grabbed.x()), QString::number(grabbed.y()),
             "mousedown", "1", "mousemove", "--sync", QString::number(released.x()),
             QString::number(released.y()), "mouseup", "1"});
        QVERIFY(waitFor([&] { return x.geometry(tree).topLeft() == draggedTo; }, 5000));
        treeRect = x.geometry(tree);

        const QPoint onTree = drawnPointIn(treeRect);
        QVERIFY(!onTree.isNull());
        clickAt(onTree, 3);
        const xcb_window_t panel = shownPanel(program, x);
        QVERIFY(panel != 0);
        const QPoint at = x.geometry(panel).topLeft();

        // The speed slider (120, 82; 185 wide): a press on its groove jumps to the value
        // there; 113 of its 170 pixels of travel from -15 give 5.
        clickAt(at + QPoint(120 + 7 + 113, 82 + 8));
        // The size slider (120, 34): 95 pixels of travel from 216 give 699.
        clickAt(at + QPoint(120 + 7 + 95, 34 + 8));
        QVERIFY(waitFor([&] { return x.geometry(tree).width() == 699; }, 3000));
        QCOMPARE(x.geometry(tree).height(), 699);

        // Belarusian, the third item of the language group (83, 111).
        clickAt(at + QPoint(83 + 30, 111 + 80));

        // Exit (248, 192; 64 x 40): the panel and the tree fade out and the program ends.
        clickAt(at + QPoint(248 + 32, 192 + 20));
        // The exit fade draws twenty frames, which a busy machine may take seconds over.
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        const QMap<QString, QString> keys = storedKeys();
        QCOMPARE(keys.value("rotation"), QString("5"));
        QCOMPARE(keys.value("size"), QString("699"));
        QCOMPARE(keys.value("Lang"), QString("2"));

        // The next start: the tree stands where it was dragged to, at the size it was left.
        QProcess again;
        QVERIFY(start(again, x, tree, treeRect));
        QCOMPARE(treeRect.size(), QSize(699, 699));
        QCOMPARE(treeRect.topLeft(), draggedTo);
        const QJsonObject state = startupState();
        QCOMPARE(state.value("RotationStep").toDouble(), 5.0);
        QCOMPARE(state.value("CurrentLang").toInt(), 2);
        QCOMPARE(state.value("button2").toString(), QString::fromUtf8("Выхад"));
        QCOMPARE(state.value("Label1").toString(), QString::fromUtf8("Памер"));
        QVERIFY(state.value("str").toString().contains(QString::fromUtf8("Да Новага Года")));

        x.requestClose(tree);
        QVERIFY(again.waitForFinished(30000));
        QCOMPARE(again.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestEvening)
#include "tst_evening.moc"
