// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The settings panel: a small frameless window that floats above the others, laid out by
// TForm1.ui, fading in and out as a whole. Its controls keep their layout names and are
// reached through ui() (include "TForm1Ui.h" to use them); its handlers are public so that
// callers and tests can run one step at a time instead of waiting for the timers.
#pragma once

#include <functional>
#include <memory>
#include <QDateTime>
#include <QTimer>
#include <QWidget>

namespace Ui {
class TForm1;
}

namespace yelkora {

class CaptionLabel;
class X11Desktop;

class TForm1 : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int alpha READ alpha WRITE setAlpha)

public:
    using Clock = std::function<QDateTime()>;

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    Ui::TForm1& ui() { return *m_ui; }
    const Ui::TForm1& ui() const { return *m_ui; }

    // Whole-window opacity, 0 transparent .. 255 opaque.
    int alpha() const { return m_alpha; }
    void setAlpha(int alpha);

    QTimer& poyavlenie1() { return m_poyavlenie1; }
    QTimer& BringToTop() { return m_bringToTop; }
    QTimer& stroka() { return m_stroka; }
    QTimer& timetonewyear() { return m_timetonewyear; }
    QTimer& ischezanie() { return m_ischezanie; }

    // The local date and time the countdown is built from (the system clock by default).
    void setClock(Clock clock);

    // Creates AttributionLabel below switch3; null until then.
    void loadsettings();
    CaptionLabel* AttributionLabel() const { return m_attributionLabel; }
    // Opens the maker's web site in the default browser.
    void makerSiteClick();

    // "s" fades the panel in from transparent, "h" fades it out from where it is; any other
    // text does nothing.
    void showhide(const QString& direction);
    // One step of the running fade.
    void poyavlenie1Timer();
    // Keeps the panel above the other windows without taking the focus.
    void BringToTopTimer();
    // Runs each time the panel becomes visible.
    void FormShow();
    // Rebuilds the countdown sentence from the clock and shows it in the title strip.
    void timetonewyearTimer();
    // Moves the title strip's marquee one character on.
    void strokaTimer();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setTicker(const QString& text);
    void flushToDisplay() const;

    std::unique_ptr<Ui::TForm1> m_ui;
    int m_alpha = 0;
    QTimer m_poyavlenie1;
    QTimer m_bringToTop;
    QTimer m_stroka;
    QTimer m_timetonewyear;
    QTimer m_ischezanie;
    Clock m_clock;
    CaptionLabel* m_attributionLabel = nullptr;
    std::unique_ptr<X11Desktop> m_desktop; // null where the display is not X11
};

} // namespace yelkora
