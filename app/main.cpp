// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Entry routine: picks the X11 platform, creates the tree window (the main window) and runs
// the event loop until it closes.
#include "CommandLine.h"
#include "Countdown.h"
#include "PlatformStart.h"
#include "ProgramIcon.h"
#include "RotationStep.h"
#include "SessionEnd.h"
#include "SingleInstance.h"
#include "TForm1.h"
#include "TForm1Ui.h"
#include "TTreeW.h"
#include "UserNotice.h"
#include "X11Desktop.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QScreen>
#include <unistd.h>

namespace {

constexpr char kHugePageTunable[] = "glibc.malloc.hugetlb=1";
// How long a second start waits for the running Yelkora, which may itself be starting.
constexpr std::chrono::seconds kHandOverPatience{30};
// How long the end of the run waits, in all, for the notification service to take a notice.
constexpr std::chrono::milliseconds kNoticePatience{500};

void fail(const QString& message) {
    std::fprintf(stderr, "yelkora: %s\n", qPrintable(message));
}

// With software rendering most of the start-up went into page faults: every texture,
// buffer and frame the rasteriser touches for the first time is faulted in 4 KB at a time.
// glibc backs its heaps with transparent huge pages when a tunable asks for it, and reads
// tunables only when a process starts, so the program starts itself once more with it
// set. That halved the time to the first frame here; where the kernel offers no huge
// pages it is skipped, and GLIBC_TUNABLES=glibc.malloc.hugetlb=0 turns it off.
void restartWithHugePages(char* argv[]) {
    const QByteArray tunables = qgetenv("GLIBC_TUNABLES");
    if (tunables.contains("glibc.malloc.hugetlb"))
        return;
    QFile setting(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!setting.open(QIODevice::ReadOnly) || setting.readAll().contains("[never]"))
        return;
    const QByteArray wanted =
        tunables.isEmpty() ? QByteArray(kHugePageTunable) : tunables + ':' + kHugePageTunable;
    if (setenv("GLIBC_TUNABLES", wanted.constData(), 1) != 0)
        return;
    // By its real path, so that the process keeps its name ("yelkora", not "exe").
    const QByteArray self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).toLocal8Bit();
    if (!self.isEmpty())
        execv(self.constData(), argv);
    // Still here: the restart failed; go on as we are.
    if (tunables.isEmpty())
        unsetenv("GLIBC_TUNABLES");
    else
        setenv("GLIBC_TUNABLES", tunables.constData(), 1);
}

// For the end-to-end tests, which cannot read the panel's texts from outside: what start-up
// restored, as JSON.
void writeStartupState(const QString& path, const yelkora::TForm1& panel) {
    const Ui::TForm1& ui = panel.ui();
    QJsonObject state;
    state.insert(QStringLiteral("RotationStep"), double(yelkora::RotationStep));
    state.insert(QStringLiteral("CurrentLang"), yelkora::CurrentLang);
    state.insert(QStringLiteral("Label1"), ui.Label1->text());
    state.insert(QStringLiteral("button2"), ui.button2->text());
    state.insert(QStringLiteral("str"), ui.str->text());
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(state).toJson());
        file.commit();
    }
}

} // namespace

int main(int argc, char* argv[]) {
    // A session can end the program at any moment, the first one included: the signals wait,
    // blocked, through the restart below, for handlers that are in place before anything is
    // read.
    yelkora::SessionEnd::holdSignals();
    if (const std::optional<int> code = yelkora::answerCommandLine(argc, argv))
        return *code;
    restartWithHugePages(argv);
    yelkora::SessionEnd::catchSignals();

    // One Yelkora per user and display: a later start opens the running one's panel and
    // ends here, before it has drawn, written or even opened the display.
    yelkora::SingleInstance instance(qgetenv("DISPLAY"));
    using Claim = yelkora::SingleInstance::Claim;
    const Claim claim = instance.claim(kHandOverPatience, &yelkora::SessionEnd::endWasRequested);
    if (claim == Claim::HandedOver || claim == Claim::Stopped)
        return 0;
    if (claim == Claim::NoAnswer) {
        fail(instance.failure());
        return 1;
    }
    if (claim == Claim::Unguarded)
        fail(instance.failure() + QStringLiteral("; a second start will not be noticed"));
    // Told to end before anything was read or drawn: nothing to save.
    if (yelkora::SessionEnd::endWasRequested())
        return 0;

    // Yelkora places its own windows, keeps itself above the others and lets the pointer
    // through its transparent pixels, none of which a Wayland client may do: it runs on X11,
    // under a Wayland session through XWayland, whatever QT_QPA_PLATFORM asks for.
    QString reason;
    if (!yelkora::X11Desktop::displayReachable(&reason) ||
        !yelkora::PlatformStart::enoughDescriptors(&reason)) {
        fail(reason);
        return 1;
    }
    if (!qgetenv("QT_QPA_PLATFORM").startsWith("xcb"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    // The display can still go away before Qt connects to it.
    std::optional<yelkora::PlatformStart> platformStart(
        std::in_place,
        QStringLiteral("cannot open the X display \"%1\" (DISPLAY)")
            .arg(QString::fromLocal8Bit(qgetenv("DISPLAY"))),
        [&instance] { instance.removeFiles(); });
    QApplication app(argc, argv);
    platformStart.reset();
    if (claim == Claim::First && !instance.listen())
        fail(instance.failure() + QStringLiteral("; a second start will not be noticed"));
    // A session that ends by a signal closes the tree as Exit does, without the fade.
    yelkora::SessionEnd sessionEnd;
    QApplication::setApplicationName(QStringLiteral("Yelkora"));
    // The tree window is a tool window, which does not count as a last window: the program
    // ends when the tree window closes, explicitly.
    QApplication::setQuitOnLastWindowClosed(false);

    QApplication::setWindowIcon(yelkora::programIcon());

    // Problems with the settings file and the autostart entry reach the desktop, not only
    // stderr, which nobody reads when Yelkora starts from a launcher or at login.
    yelkora::UserNotice notice;
    notice.takeOverNoticeLog();

    // The tree window first: it is the main window, and its creation captures the scene's
    // starting angle before anything turns it. Its OpenGL context is made on the side while
    // the panel is built.
    yelkora::TTreeW tree(nullptr, nullptr, yelkora::TTreeW::OpenGLSetup::Overlapped);
    yelkora::TreeW = &tree;
    tree.FormCreate();

    // The settings window second, hidden: its creation reads the settings file and applies
    // the size, place, switches, language and angle to the tree window.
    yelkora::TForm1 panel;
    yelkora::Form1 = &panel;
    panel.setTree(&tree);
    panel.setSceneClock([&tree] { return tree.now(); });
    tree.setPanel(&panel);
    panel.FormCreate();

    if (!tree.finishStart()) {
        fail(tree.failure());
        yelkora::Form1 = nullptr;
        yelkora::TreeW = nullptr;
        return 1;
    }

    QObject::connect(&tree, &yelkora::TTreeW::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // Nobody is there to close a message box while the session ends.
    bool sessionEnding = false;
    QObject::connect(&sessionEnd, &yelkora::SessionEnd::endRequested, &tree,
                     [&sessionEnding] { sessionEnding = true; });
    QObject::connect(&sessionEnd, &yelkora::SessionEnd::endRequested, &tree,
                     &yelkora::TTreeW::closeTree);
    sessionEnd.setSaveWhenDisplayLost([&tree, &instance] {
        // A problem met in this save goes to stderr alone: a message box would talk to the X
        // server that has gone, and calling exit() again from inside exit() is undefined.
        qInstallMessageHandler(nullptr);
        tree.saveWhenDisplayLost();
        // main() does not return, so the socket would outlive the process until the next
        // start found it.
        instance.removeFiles();
    });
    QObject::connect(&instance, &yelkora::SingleInstance::panelRequested, &tree,
                     &yelkora::TTreeW::openPanelAtPointer);
    instance.setWilling([&tree] { return !tree.closing(); });
    if (qEnvironmentVariableIsSet("YELKORA_REPORT_FIRST_FRAME")) {
        // For the benchmark, which times the start from outside the process.
        QObject::connect(&tree, &yelkora::TTreeW::firstFramePresented, &tree, [] {
            std::fputs("first frame presented\n", stdout);
            std::fflush(stdout);
        });
    }
    if (qEnvironmentVariableIsSet("YELKORA_REPORT_SHOWN")) {
        // For the screenshot `make run` takes without a display: the first frame after the
        // fade-in shows the tree as the user sees it.
        QObject::connect(&tree, &yelkora::TTreeW::frameRendered, &tree,
                         [&tree, said = false]() mutable {
                             if (said || tree.fadeInRunning())
                                 return;
                             said = true;
                             std::fputs("tree shown\n", stdout);
                             std::fflush(stdout);
                         });
    }
    if (qEnvironmentVariableIsSet("YELKORA_REPORT_FRAMES")) {
        // For the benchmark, which counts the frames of an animated tree from outside.
        QObject::connect(&tree, &yelkora::TTreeW::frameRendered, &tree, [] {
            std::fputs("frame\n", stdout);
            std::fflush(stdout);
        });
    }
    const QString stateFile = qEnvironmentVariable("YELKORA_STATE_FILE");
    if (!stateFile.isEmpty())
        writeStartupState(stateFile, panel);

    tree.show();

    const int code = QApplication::exec();
    // A problem met at the close is read before the end, unless the session is ending.
    notice.finish(kNoticePatience, !sessionEnding);
    yelkora::Form1 = nullptr;
    yelkora::TreeW = nullptr;
    return code;
}
