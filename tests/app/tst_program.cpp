// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The yelkora program as a whole process: closing its window ends it with exit code 0, and
// a missing display or too old an OpenGL ends it with one line of explanation and code 1.
// --help and --version answer with code 0 and an unknown option with one line and code 2.
#include <cstdlib>
#include <memory>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <xcb/xcb.h>

namespace {

const QString kProgram = QStringLiteral(YELKORA_BINARY_DIR "/yelkora");

// The xcb library hands each reply back in memory from malloc that the caller must free; with this
// deleter a reply is freed whenever its holder leaves scope, including on the early returns and
// the continue in findWindow.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// Interns with only_if_exists 0, so the server creates the atom if it is new; a failed request
// gives a null reply and then XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The top-level window titled `title` that belongs to process `pid`.
xcb_window_t findWindow(xcb_connection_t* c, qint64 pid, const QByteArray& title) {
    // Only the first screen's root is searched, and below it only its direct children.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    // A failed query means no window can be found, so none is returned.
    if (!tree)
        return XCB_WINDOW_NONE;
    // Interned once, before the loop, rather than once per child.
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const Reply<xcb_get_property_reply_t> owner(xcb_get_property_reply(
            c, xcb_get_property(c, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        // A child counts only if it has a 4-byte _NET_WM_PID, one 32-bit CARDINAL, equal to the
        // process id; children without it, or with it in another type (an empty value), are
        // skipped.
        if (!owner || xcb_get_property_value_length(owner.get()) != 4 ||
            *static_cast<const std::uint32_t*>(xcb_get_property_value(owner.get())) != pid)
            continue;
        // Reads at most 64 32-bit units, 256 bytes, of WM_NAME in any type.
        const Reply<xcb_get_property_reply_t> name(xcb_get_property_reply(
            c, xcb_get_property(c, 0, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64),
            nullptr));
        // Exact byte comparison with no terminating NUL, so "Form2" does not match "Form2 " or
        // "Form".
        if (name && QByteArray(static_cast<const char*>(xcb_get_property_value(name.get())),
                               xcb_get_property_value_length(name.get())) == title)
            return children[i];
    }
    return XCB_WINDOW_NONE;
}

} // namespace

class TestProgram : public QObject {
    Q_OBJECT

private:
    // Serves as XDG_RUNTIME_DIR for every run and as XDG_CONFIG_HOME in the close test; it is
    // deleted with the test object.
    QTemporaryDir m_runtime;

    QProcessEnvironment environment() const {
        // Starts from the test's own environment so DISPLAY and the rest pass through; each test
        // then removes or adds on top.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A desktop session provides it; without it Qt prints a warning of its own.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        return env;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_runtime.isValid());
        // Owner-only access, the mode Qt expects of a runtime directory.
        QFile::setPermissions(m_runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(QFile::exists(kProgram), qPrintable(kProgram));
    }

    void closingTheTreeWindowEndsTheProgramWithCodeZero_data() {
        QTest::addColumn<QString>("platform");
        // An empty platform means QT_QPA_PLATFORM is removed, not set to an empty value.
        QTest::newRow("with the platform left to the program") << QString();
        // A Wayland session that asks Qt for its Wayland platform: the tree still comes up as
        // an X11 window, through XWayland.
        QTest::newRow("in a session that asks for Wayland") << "wayland";
        QTest::newRow("in a session that asks for Wayland, then X11") << "wayland;xcb";
    }

    void closingTheTreeWindowEndsTheProgramWithCodeZero() {
        QFETCH(QString, platform);
        QProcess program;
        QProcessEnvironment env = environment();
        if (platform.isEmpty()) {
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        } else {
            // The row's platform goes in together with a WAYLAND_DISPLAY name; the window is still
            // looked for on the X server named by DISPLAY.
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
            env.insert(QStringLiteral("WAYLAND_DISPLAY"),
                       QStringLiteral("yelkora-no-such-wayland"));
        }
        // Makes the program print "first frame presented" on stdout, which the loop below waits
        // for, so the window exists before it is searched for.
        env.insert(QStringLiteral("YELKORA_REPORT_FIRST_FRAME"), QStringLiteral("1"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_runtime.path());
        program.setProcessEnvironment(env);
        program.start(kProgram, {});
        QVERIFY(program.waitForStarted());
        QByteArray output;
        // Output is appended across reads, so the line is found even when split over two chunks;
        // the loop also stops when 20 s pass without output or the process ends.
        while (!output.contains("first frame presented") && program.waitForReadyRead(20000))
            output += program.readAllStandardOutput();
        QVERIFY2(output.contains("first frame presented"), program.readAllStandardError());

        // A null name uses DISPLAY from the test's environment, the same display the program
        // inherited.
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(c));
        const xcb_window_t window = findWindow(c, program.processId(), "Form2");
        QVERIFY(window != XCB_WINDOW_NONE);
        // What a window manager sends when the user closes a window.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom(c, "WM_PROTOCOLS");
        event.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        // Checked, so the server has handled it before this connection goes away.
        const xcb_void_cookie_t sent = xcb_send_event_checked(
            c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        // Blocks until the server answers; the error, if any, is freed unread.
        std::free(xcb_request_check(c, sent));
        xcb_disconnect(c);

        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

    void failsWithOneClearLine_data() {
        // Variables to remove, NAME=VALUE pairs to set, and how the one line on stderr starts.
        QTest::addColumn<QStringList>("unset");
        QTest::addColumn<QStringList>("set");
        QTest::addColumn<QString>("message");
        QTest::newRow("no display at all")
            << QStringList{"DISPLAY", "QT_QPA_PLATFORM"} << QStringList{}
            << "yelkora: no X display found (DISPLAY is not set)";
        QTest::newRow("the X11 platform asked for without a display")
            << QStringList{"DISPLAY"} << QStringList{"QT_QPA_PLATFORM=xcb"}
            << "yelkora: no X display found (DISPLAY is not set)";
        QTest::newRow("a Wayland session without XWayland")
            << QStringList{"DISPLAY"}
            << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=yelkora-no-such-wayland"}
            << "yelkora: no X display found (DISPLAY is not set)";
        // Sets DISPLAY to a display number that the row expects not to be open.
        QTest::newRow("a display that cannot be opened")
            << QStringList{"QT_QPA_PLATFORM"} << QStringList{"DISPLAY=:199"}
            << "yelkora: cannot open the X display \":199\"";
        // Mesa reads this variable and reports the given OpenGL version instead of its own.
        QTest::newRow("OpenGL older than 3.3")
            << QStringList{} << QStringList{"MESA_GL_VERSION_OVERRIDE=3.0"}
            << "yelkora: OpenGL 3.3 or later is needed";
    }

    void failsWithOneClearLine() {
        QFETCH(QStringList, unset);
        QFETCH(QStringList, set);
        QFETCH(QString, message);
        QProcessEnvironment env = environment();
        for (const QString& name : unset)
            env.remove(name);
        // Splits at the first '=': "A=B=C" gives the name "A" and the value "B=C".
        for (const QString& pair : set)
            env.insert(pair.section('=', 0, 0), pair.section('=', 1));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(kProgram, {});
        // No window is expected, so the program must end on its own.
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        const QString error = QString::fromLocal8Bit(program.readAllStandardError());
        // Exactly one newline, so one line; startsWith lets text follow the expected start.
        QCOMPARE(error.count('\n'), 1);
        QVERIFY2(error.startsWith(message), qPrintable(error));
    }

    // With no display at all: what reaches the start ends with code 1 and the display's
    // message, so an answer with another code came from the command line alone.
    void answersTheCommandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out"); // how the standard output starts
        QTest::addColumn<QString>("err"); // how its one line on stderr starts; "" for none
        const QString usage = QStringLiteral("Usage: yelkora [OPTION]\n");
        const QString noDisplay = QStringLiteral("yelkora: no X display found");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << "";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << "";
        // The help answer is expected even though an unknown option follows it.
        QTest::newRow("--help before an unknown option")
            << QStringList{"--help", "--tree"} << 0 << usage << "";
        QTest::newRow("--version")
            << QStringList{"--version"} << 0 << "yelkora " YELKORA_VERSION "\n"
            << "";
        QTest::newRow("-v") << QStringList{"-v"} << 0 << "yelkora " YELKORA_VERSION "\n"
                            << "";
        QTest::newRow("an unknown long option") << QStringList{"--tree"} << 2 << ""
                                                << "yelkora: unknown option '--tree'";
        QTest::newRow("an unknown short option") << QStringList{"-x"} << 2 << ""
                                                 << "yelkora: unknown option '-x'";
        QTest::newRow("an argument that is no option")
            << QStringList{"Settings.ini"} << 2 << ""
            << "yelkora: takes no arguments, got 'Settings.ini'";
        // Qt's platform choice would take the program off X11.
        QTest::newRow("Qt's -platform") << QStringList{"-platform", "wayland"} << 2 << ""
                                        << "yelkora: unknown option '-platform'";
        QTest::newRow("Qt's -session without its value")
            << QStringList{"-session"} << 2 << ""
            << "yelkora: a value is missing after '-session'";
        // How a session manager restores a Qt program: left for Qt, the program starts.
        QTest::newRow("Qt's -session with its value")
            << QStringList{"-session", "10d4e1a2b3"} << 1 << "" << noDisplay;
        QTest::newRow("Qt's --style=value")
            << QStringList{"--style=fusion"} << 1 << "" << noDisplay;
    }

    void answersTheCommandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcessEnvironment env = environment();
        // With no display, any run that gets past the command line ends with code 1 and the
        // no-display line, telling it apart from the parser's own answers.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(kProgram, arguments);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), code);
        const QString output = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString error = QString::fromLocal8Bit(program.readAllStandardError());
        // An empty expectation demands empty stdout; otherwise only a prefix is checked.
        QVERIFY2(out.isEmpty() ? output.isEmpty() : output.startsWith(out), qPrintable(output));
        if (err.isEmpty()) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
        } else {
            // Any error answer must be a single line.
            QCOMPARE(error.count('\n'), 1);
            QVERIFY2(error.startsWith(err), qPrintable(error));
        }
    }
};

// No GUI application is created: the test only drives processes and its own xcb connection.
QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
