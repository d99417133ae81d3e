// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The panel at the keyboard: it takes the keyboard when it opens, every tab stop shows the
// focus mark, Escape hides it as a left press on the tree does, Enter presses OK.
#include "FadeState.h"
#include "FocusMark.h"
#include "TForm1.h"
#include "TForm1Ui.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using namespace yelkora;

namespace {

constexpr QPoint kPlace{200, 150};

// The offscreen platform cannot restack or blend windows and says so on every fade step;
// those notices are dropped so that anything else stands out.
QtMessageHandler g_defaultHandler = nullptr;
void dropPlatformNotices(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith(QLatin1String("This plugin does not support")))
        return;
    g_defaultHandler(type, context, text);
}

// Pixels the control paints in the focus mark's gold.
int markPixels(QWidget* control) {
    QImage image(control->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    control->render(&image, {}, {}, QWidget::DrawChildren);
    const QColor band = focusmark::kBand;
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 200 && std::abs(c.red() - band.red()) +
                                           std::abs(c.green() - band.green()) +
                                           std::abs(c.blue() - band.blue()) <
                                       40)
                ++count;
        }
    return count;
}

} // namespace

class TestPanelKeyboard : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> m_form;

    // Opens the panel as the tree window's right press does and lets the fade finish.
    void open() {
        m_form->placeAndShow(kPlace);
        m_form->showhide(QStringLiteral("s"));
        for (int tick = 0; tick < 17; ++tick)
            m_form->poyavlenie1Timer();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }

    QWidget* control(const QString& name) const { return m_form->findChild<QWidget*>(name); }

private slots:
    void initTestCase() { g_defaultHandler = qInstallMessageHandler(dropPlatformNotices); }
    void init() {
        SettingsFadeOut = false;
        m_form = std::make_unique<TForm1>();
        m_form->ui().rg2->setItemIndex(1);
        m_form->rg2CheckBoxClick();
    }
    void cleanup() { m_form.reset(); }

    void openingTakesTheKeyboardOnTheFirstTabStop() {
        QVERIFY(!m_form->isActiveWindow());
        open();
        QCOMPARE(QApplication::focusWidget(), m_form->ui().sizebar);
    }

    void everyTabStopShowsTheFocusMark_data() {
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"sizebar", "opacity", "speed", "rg2", "switch1", "switch2", "switch3", "button2",
              "button1", "ToggleSwitch1", "ToggleSwitch2", "ToggleSwitch3"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void everyTabStopShowsTheFocusMark() {
        QFETCH(QString, name);
        open();
        QWidget* stop = control(name);
        QVERIFY(stop);
        m_form->ui().button1->setFocus(Qt::TabFocusReason);
        if (stop != m_form->ui().button1)
            QCOMPARE(markPixels(stop), 0);
        // Reached with the keyboard, as the user would.
        QWidget* before = stop->previousInFocusChain();
        while (!(before->focusPolicy() & Qt::TabFocus))
            before = before->previousInFocusChain();
        before->setFocus(Qt::TabFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), stop);
        QVERIFY2(markPixels(stop) >= 12, qPrintable(QString::number(markPixels(stop))));
    }

    void escapeHidesThePanelAsALeftPressOnTheTreeDoes_data() {
        QTest::addColumn<QString>("focus");
        QTest::newRow("from a slider") << "speed";
        QTest::newRow("from the language group") << "rg2";
        QTest::newRow("from a check box") << "switch2";
        QTest::newRow("from a scene switch") << "ToggleSwitch2";
        QTest::newRow("from the Exit button") << "button2";
    }
    void escapeHidesThePanelAsALeftPressOnTheTreeDoes() {
        QFETCH(QString, focus);
        open();
        control(focus)->setFocus(Qt::TabFocusReason);
        QSignalSpy exit(m_form->ui().button2, &QAbstractButton::clicked);
        QTest::keyClick(control(focus), Qt::Key_Escape);
        // The fade-out a left press on the tree starts: from full opacity, the panel kept.
        QVERIFY(SettingsFadeOut);
        QVERIFY(m_form->poyavlenie1().isActive());
        QCOMPARE(m_form->alpha(), 255);
        QCOMPARE(exit.count(), 0);
        QVERIFY(!m_form->ischezanie().isActive());
        for (int tick = 0; tick < 17; ++tick)
            m_form->poyavlenie1Timer();
        QVERIFY(!m_form->isVisible());
    }

    void enterPressesOk_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("pressed");
        QTest::newRow("Return on a slider presses OK")
            << "sizebar" << int(Qt::Key_Return) << "button1";
        QTest::newRow("keypad Enter in the language group presses OK")
            << "rg2" << int(Qt::Key_Enter) << "button1";
        QTest::newRow("Return on a check box presses OK")
            << "switch1" << int(Qt::Key_Return) << "button1";
        QTest::newRow("Return on a scene switch presses OK")
            << "ToggleSwitch1" << int(Qt::Key_Return) << "button1";
        QTest::newRow("Return on OK presses it once")
            << "button1" << int(Qt::Key_Return) << "button1";
        QTest::newRow("Return on Exit presses Exit")
            << "button2" << int(Qt::Key_Return) << "button2";
    }
    void enterPressesOk() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(QString, pressed);
        open();
        control(focus)->setFocus(Qt::TabFocusReason);
        const bool autorun = m_form->ui().switch1->isChecked();
        const auto lamps = m_form->ui().ToggleSwitch1->state();
        QSignalSpy ok(m_form->ui().button1, &QAbstractButton::clicked);
        QSignalSpy exit(m_form->ui().button2, &QAbstractButton::clicked);
        QTest::keyClick(control(focus), Qt::Key(key));
        QCOMPARE(ok.count(), pressed == u"button1" ? 1 : 0);
        QCOMPARE(exit.count(), pressed == u"button2" ? 1 : 0);
        // Both buttons fade the panel out; Enter changes nothing else on its way.
        QVERIFY(SettingsFadeOut && m_form->poyavlenie1().isActive());
        QCOMPARE(m_form->ui().switch1->isChecked(), autorun);
        QCOMPARE(m_form->ui().ToggleSwitch1->state(), lamps);
    }
};

QTEST_MAIN(TestPanelKeyboard)
#include "tst_panelkeyboard.moc"
