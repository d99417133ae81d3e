// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// yelkora-panel-preview [--at X,Y] [--seconds N] [--grab FILE] [--lang N] [--focus NAME]
// Shows the settings panel at a place on the screen, fades it in as the tree window would,
// and keeps it up for a while (20 s by default), so it can be looked at or photographed.
// With --grab it renders the panel's content to FILE (no display needed) and quits; with
// --lang it picks that language (0..3) on the language switch, to see how each language fits;
// with --focus it opens the panel with the keyboard on that control, to see its focus mark.
#include "TForm1.h"
#include "TForm1Ui.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption at(QStringLiteral("at"), QStringLiteral("Top-left corner."),
                                QStringLiteral("X,Y"), QStringLiteral("200,150"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("How long."),
                                     QStringLiteral("N"), QStringLiteral("20"));
    const QCommandLineOption grab(QStringLiteral("grab"), QStringLiteral("Render to a file."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption lang(QStringLiteral("lang"), QStringLiteral("Interface language."),
                                  QStringLiteral("N"));
    const QCommandLineOption focus(QStringLiteral("focus"),
                                   QStringLiteral("Control that has the keyboard."),
                                   QStringLiteral("NAME"));
    parser.addOptions({at, seconds, grab, lang, focus});
    parser.process(app);

    yelkora::TForm1 panel;
    panel.loadsettings();
    if (parser.isSet(lang)) {
        // Chosen as a click on the language switch would choose it, so the panel shows exactly
        // what the switch puts into the controls.
        panel.ui().rg2->setItemIndex(parser.value(lang).toInt());
        panel.rg2CheckBoxClick();
    }
    panel.timetonewyearTimer();

    if (parser.isSet(grab)) {
        panel.setAlpha(255);
        if (parser.isSet(focus)) {
            panel.placeAndShow(panel.pos());
            if (auto* control = panel.findChild<QWidget*>(parser.value(focus)))
                control->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
        }
        return panel.grab().save(parser.value(grab)) ? 0 : 1;
    }

    const QStringList xy = parser.value(at).split(u',');
    panel.move(xy.value(0).toInt(), xy.value(1).toInt());
    panel.show();
    panel.showhide(QStringLiteral("s"));
    QTimer::singleShot(parser.value(seconds).toInt() * 1000, &app, &QApplication::quit);
    return app.exec();
}
