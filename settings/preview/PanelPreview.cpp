// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// yelkora-panel-preview [--at X,Y] [--seconds N] [--grab FILE] [--lang N]
// Shows the settings panel at a place on the screen, fades it in as the tree window would,
// and keeps it up for a while (20 s by default), so it can be looked at or photographed.
// With --grab it renders the panel's content to FILE (no display needed) and quits; with
// --lang it puts the texts of that language (0..3) into the controls, as the language
// switch does, to see how each language fits.
#include "Countdown.h"
#include "LanguageTexts.h"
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
    parser.addOptions({at, seconds, grab, lang});
    parser.process(app);

    yelkora::TForm1 panel;
    panel.loadsettings();
    if (parser.isSet(lang)) {
        using yelkora::UiText;
        const int n = parser.value(lang).toInt();
        yelkora::CurrentLang = n;
        Ui::TForm1& ui = panel.ui();
        ui.rg2->setItemIndex(n);
        const auto text = [n](UiText t) {
            return yelkora::uiText(n, t);
        };
        ui.rg2->setCaption(text(UiText::Rg2Caption));
        ui.Label1->setText(text(UiText::Label1Caption));
        ui.Label3->setText(text(UiText::Label3Caption));
        ui.Label2->setText(text(UiText::Label2Caption));
        ui.switch3->setText(text(UiText::Switch3Caption));
        ui.switch2->setText(text(UiText::Switch2Caption));
        ui.switch1->setText(text(UiText::Switch1Caption));
        ui.button1->setText(text(UiText::Button1Caption));
        ui.button2->setText(text(UiText::Button2Caption));
        ui.ddog->setText(text(UiText::DdogCaption));
        ui.kover->setText(text(UiText::KoverCaption));
        ui.fonariki->setText(text(UiText::FonarikiCaption));
        for (yelkora::ToggleSwitch* toggle :
             {ui.ToggleSwitch1, ui.ToggleSwitch2, ui.ToggleSwitch3}) {
            toggle->setOnCaption(text(UiText::ToggleOnCaption));
            toggle->setOffCaption(text(UiText::ToggleOffCaption));
        }
    }
    panel.timetonewyearTimer();

    if (parser.isSet(grab)) {
        panel.setAlpha(255);
        return panel.grab().save(parser.value(grab)) ? 0 : 1;
    }

    const QStringList xy = parser.value(at).split(u',');
    panel.move(xy.value(0).toInt(), xy.value(1).toInt());
    panel.show();
    panel.showhide(QStringLiteral("s"));
    QTimer::singleShot(parser.value(seconds).toInt() * 1000, &app, &QApplication::quit);
    return app.exec();
}
