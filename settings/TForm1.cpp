// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TForm1.h"

#include "CaptionLabel.h"
#include "Countdown.h"
#include "DesktopScreens.h"
#include "FadeState.h"
#include "ui_TForm1.h"
#include "X11Desktop.h"

#include <algorithm>
#include <array>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QUrl>
#include <QWindow>
#include <utility>

namespace yelkora {

namespace {

constexpr QPoint kDesignedPlace{569, 192};
constexpr int kFadeStep = 15;
constexpr int kOpaque = 255;

// clang-format off
struct TimerSetup { const char* name; int intervalMs; bool enabled; };
constexpr TimerSetup kPoyavlenie1  {"poyavlenie1",      50, false};
constexpr TimerSetup kBringToTop   {"BringToTop",       50, false};
constexpr TimerSetup kStroka       {"stroka",         1000, false};
constexpr TimerSetup kTimetonewyear{"timetonewyear", 30000, true};
constexpr TimerSetup kIschezanie   {"ischezanie",       50, false};
// clang-format on
// The marquee steps only while the panel shows (showEvent, hideEvent): a hidden title strip
// needs no steps, and the panel is hidden most of the time.

// The panel's typeface. Debian ships it with Wine's fonts without registering it with
// fontconfig; where it is missing the font match falls back to the default sans. Only the
// regular face is taken: Wine's bold file carries the regular outlines on the wider bold
// advances, so its text comes out thin and loosely, unevenly spaced ("Празры стасць").
// Without a bold face the font engine emboldens the regular one, keeping its spacing.
constexpr auto kTahomaFile = "/usr/share/wine/fonts/tahoma.ttf";

// Short enough for one line of the label's 120 pixels, so it stays clear of the buttons.
constexpr auto kAttribution = u"© Yelkora developers";
constexpr int kAttributionWidth = 120;
constexpr int kAttributionBelowSwitch3 = 20;

// Seconds since the first use; stands in until the tree window's clock is wired in.
TForm1::SceneClock defaultSceneClock() {
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    return [elapsed] {
        return elapsed->elapsed() / 1000.0;
    };
}

void loadPanelFonts() {
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        return;
    if (QFile::exists(QString::fromLatin1(kTahomaFile)))
        QFontDatabase::addApplicationFont(QString::fromLatin1(kTahomaFile));
}

// On a screen that Qt scales, the pictures' twice-sized versions, shown at the screen's own
// pixels; Qt looks for them only for icons, not for a label's picture.
void useSharpPictures(Ui::TForm1& ui) {
    if (!qGuiApp || qGuiApp->devicePixelRatio() <= 1.0)
        return;
    // clang-format off
    const std::array<std::pair<QLabel*, const char*>, 4> pictures{{
        {ui.Pic,     "background@2x.jpg"},
        {ui.Image11, "size@2x.png"},
        {ui.Image2,  "opacity@2x.png"},
        {ui.Image3,  "rotation@2x.png"},
    }};
    // clang-format on
    for (const auto& [label, file] : pictures) {
        QPixmap sharp(QStringLiteral(":/panel/") + QString::fromLatin1(file));
        if (sharp.isNull())
            continue;
        sharp.setDevicePixelRatio(2.0);
        label->setPixmap(sharp);
    }
}

void setUp(QTimer& timer, const TimerSetup& setup) {
    timer.setObjectName(QString::fromLatin1(setup.name));
    timer.setInterval(setup.intervalMs);
    if (setup.enabled)
        timer.start();
}

} // namespace

void TForm1::enable(QTimer& timer, bool on) {
    if (!on)
        timer.stop();
    else if (!timer.isActive())
        timer.start();
}

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_ui(std::make_unique<Ui::TForm1>()), m_poyavlenie1(this), m_bringToTop(this), m_stroka(this),
      m_timetonewyear(this), m_ischezanie(this), m_clock(&QDateTime::currentDateTime),
      m_sceneClock(defaultSceneClock()), m_screens(&desktopScreens),
      m_desktop(X11Desktop::fromApplication()) {
    loadPanelFonts();
    m_ui->setupUi(this);
    useSharpPictures(*m_ui);
    // Showing the panel must never pull the keyboard away from what the user is doing.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing the panel only hides it; the program lives as long as the tree window.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(size());
    move(kDesignedPlace);
    setAlpha(0);

    setUp(m_poyavlenie1, kPoyavlenie1);
    setUp(m_bringToTop, kBringToTop);
    setUp(m_stroka, kStroka);
    setUp(m_timetonewyear, kTimetonewyear);
    setUp(m_ischezanie, kIschezanie);
    connect(&m_poyavlenie1, &QTimer::timeout, this, &TForm1::poyavlenie1Timer);
    connect(&m_bringToTop, &QTimer::timeout, this, &TForm1::BringToTopTimer);
    connect(&m_stroka, &QTimer::timeout, this, &TForm1::strokaTimer);
    connect(&m_timetonewyear, &QTimer::timeout, this, &TForm1::timetonewyearTimer);
    connectHandlers();
}

TForm1::~TForm1() = default;

void TForm1::setAlpha(int alpha) {
    m_alpha = std::clamp(alpha, 0, kOpaque);
    setWindowOpacity(m_alpha / double(kOpaque));
    // Qt queues the opacity change; without a flush a fade step can sit in the queue until
    // something else is drawn, and the fade would jump from transparent to opaque.
    flushToDisplay();
}

void TForm1::flushToDisplay() const {
    if (m_desktop)
        m_desktop->flush();
}

void TForm1::setClock(Clock clock) {
    m_clock = std::move(clock);
}

void TForm1::setTree(TreeLink* tree) {
    m_tree = tree;
}

void TForm1::setSceneClock(SceneClock clock) {
    m_sceneClock = std::move(clock);
}

void TForm1::setScreens(Screens screens) {
    m_screens = std::move(screens);
}

void TForm1::loadsettings() {
    if (m_attributionLabel)
        return;
    auto* label = new CaptionLabel(this);
    label->setObjectName(QStringLiteral("AttributionLabel"));
    label->setWordWrap(true);
    label->setCursor(Qt::PointingHandCursor);
    label->setText(QString::fromUtf16(kAttribution));
    label->ensurePolished();
    const QWidget* switch3 = m_ui->switch3;
    label->setGeometry(switch3->x(), switch3->y() + kAttributionBelowSwitch3, kAttributionWidth,
                       label->heightForWidth(kAttributionWidth));
    // A label belongs under the windowed controls, like the design-time labels.
    label->stackUnder(m_ui->image1);
    connect(label, &CaptionLabel::clicked, this, &TForm1::makerSiteClick);
    label->show();
    m_attributionLabel = label;
}

void TForm1::makerSiteClick() {
    QDesktopServices::openUrl(QUrl(QStringLiteral(YELKORA_MAKER_URL)));
}

void TForm1::showhide(const QString& direction) {
    if (direction == u"s") {
        setAlpha(0);
        SettingsFadeOut = false;
        enable(m_poyavlenie1, true);
    } else if (direction == u"h") {
        SettingsFadeOut = true;
        enable(m_poyavlenie1, true);
    }
}

void TForm1::poyavlenie1Timer() {
    checkPlace();
    if (!SettingsFadeOut) {
        enable(m_stroka, true);
        MarqueeText = CountdownText;
        setAlpha(m_alpha + kFadeStep);
        if (m_alpha >= kOpaque) {
            m_askedPlace.reset(); // the window manager has had the whole fade to place it
            enable(m_poyavlenie1, false);
            enable(m_bringToTop, true);
            SettingsFadeOut = true;
        }
    } else {
        enable(m_stroka, false);
        MarqueeText = CountdownText;
        setAlpha(m_alpha - kFadeStep);
        if (m_alpha == 0) {
            settleHidden();
            hide();
        }
    }
}

void TForm1::settleHidden() {
    setAlpha(0);
    enable(m_poyavlenie1, false);
    enable(m_bringToTop, false);
    enable(m_stroka, false);
    SettingsFadeOut = false;
    // Hiding gives up the keyboard; the next opening gives it back to this control.
    m_keyboardControl = focusWidget();
}

void TForm1::BringToTopTimer() {
    // On X11 raising restacks the window without giving it the focus.
    raise();
    flushToDisplay();
}

void TForm1::FormShow() {
    // The native window exists but is not mapped yet, so the window manager reads these
    // states when it maps it: no taskbar button, no pager entry, above the others.
    if (m_desktop && windowHandle())
        m_desktop->setWindowStates(xcb_window_t(windowHandle()->winId()), true);
    raise();
    flushToDisplay();
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The title strip stood still while the panel was hidden: it shows the whole sentence
    // for the clock now, and the marquee runs on from it unless the panel is fading out.
    timetonewyearTimer();
    enable(m_stroka, !(SettingsFadeOut && m_poyavlenie1.isActive()));
    FormShow();
}

void TForm1::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    enable(m_stroka, false);
}

void TForm1::timetonewyearTimer() {
    const QDateTime now = m_clock();
    setTicker(NewYearCountdown(now.date(), now.time()));
}

void TForm1::strokaTimer() {
    setTicker(stepMarquee());
}

void TForm1::setTicker(const QString& text) {
    m_ui->str->setText(text);
}

TForm1* Form1 = nullptr;

} // namespace yelkora
