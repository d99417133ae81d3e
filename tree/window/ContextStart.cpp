// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContextStart.h"

#include <QThread>

namespace yelkora {
namespace {

std::unique_ptr<QOpenGLContext> createdContext(const QSurfaceFormat& format) {
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(format);
    context->create();
    return context;
}

} // namespace

ContextStart::ContextStart(const QSurfaceFormat& format) : m_format(format) {
    QThread* const home = QThread::currentThread();
    m_thread = std::thread([this, home] {
        auto context = createdContext(m_format);
        // A QObject is only ever pushed away by its own thread; the context's share group
        // goes along, or it would outlive this thread unowned.
        if (QOpenGLContextGroup* group = context->shareGroup())
            group->moveToThread(home);
        context->moveToThread(home);
        m_context = std::move(context);
    });
}

ContextStart::~ContextStart() {
    if (m_thread.joinable())
        m_thread.join();
}

std::unique_ptr<QOpenGLContext> ContextStart::take() {
    if (!m_thread.joinable())
        return nullptr;
    m_thread.join();
    if (!m_context->isValid())
        m_context = createdContext(m_format);
    return std::move(m_context);
}

} // namespace yelkora
