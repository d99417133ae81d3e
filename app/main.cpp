// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Entry routine: picks the X11 platform, creates the tree window (the main window) and runs
// the event loop until it closes.
#include "TTreeW.h"
#include "X11Desktop.h"

#include <cstdio>
#include <malloc.h>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

namespace {

constexpr int kStartSide = 540; // pixels; the settings give the real size later

void fail(const QString& message) {
    std::fprintf(stderr, "yelkora: %s\n", qPrintable(message));
}

// Mesa's software rasteriser allocates and frees frame-sized buffers every frame; with
// glibc's default thresholds each of those is a fresh mmap that the kernel must zero.
void keepLargeBuffersInTheHeap() {
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
}

} // namespace

int main(int argc, char* argv[]) {
    keepLargeBuffersInTheHeap();

    // Yelkora places its own windows, which a Wayland client may not: it runs on X11, or
    // on XWayland under a Wayland session.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform.startsWith("xcb")) {
        QString reason;
        if (!yelkora::X11Desktop::displayReachable(&reason)) {
            fail(reason);
            return 1;
        }
        if (platform.isEmpty())
            qputenv("QT_QPA_PLATFORM", "xcb");
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Yelkora"));
    // The tree window is a tool window, which does not count as a last window: the program
    // ends when the tree window closes, explicitly.
    QApplication::setQuitOnLastWindowClosed(false);

    yelkora::TTreeW tree;
    if (!tree.ready()) {
        fail(tree.failure());
        return 1;
    }
    yelkora::TreeW = &tree;
    QObject::connect(&tree, &yelkora::TTreeW::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    if (qEnvironmentVariableIsSet("YELKORA_REPORT_FIRST_FRAME")) {
        // For the benchmark, which times the start from outside the process.
        QObject::connect(&tree, &yelkora::TTreeW::firstFramePresented, &tree, [] {
            std::fputs("first frame presented\n", stdout);
            std::fflush(stdout);
        });
    }

    const QRect screen = tree.screen()->geometry();
    tree.setGeometry(QRect(QPoint(), QSize(kStartSide, kStartSide)));
    tree.setPosition(screen.center() - QPoint(kStartSide / 2, kStartSide / 2));
    tree.show();

    const int code = QApplication::exec();
    yelkora::TreeW = nullptr;
    return code;
}
