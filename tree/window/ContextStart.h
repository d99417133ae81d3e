// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The tree window's OpenGL context, created on a thread of its own. On a software driver
// most of a context's creation is loading and setting up the driver (and its compiler),
// which needs nothing else of the start-up: the scene's meshes load and the settings panel
// is built on the main thread meanwhile.
#pragma once

#include <memory>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <thread>

namespace yelkora {

class ContextStart {
public:
    // Starts the creation at once; the application object must exist.
    explicit ContextStart(const QSurfaceFormat& format);
    ~ContextStart();
    ContextStart(const ContextStart&) = delete;
    ContextStart& operator=(const ContextStart&) = delete;

    // Waits for the creation and hands the context over to the calling thread, which must be
    // the one that started it. A driver that cannot create a context away from the main
    // thread gets a second try on it; the result may still be invalid (no OpenGL here).
    // Null when taken already.
    std::unique_ptr<QOpenGLContext> take();

private:
    QSurfaceFormat m_format;
    std::unique_ptr<QOpenGLContext> m_context; // written by the thread until it is joined
    std::thread m_thread;
};

} // namespace yelkora
