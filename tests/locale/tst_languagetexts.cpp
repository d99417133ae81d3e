// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "LanguageTexts.h"

#include <QTest>

using namespace yelkora;

namespace {

// Lang supplies the integer language indices passed to uiText, uiTexts and the countdown helpers:
// En is 0, Ru 1, Be 2, Uk 3.
enum Lang { En, Ru, Be, Uk };

// U+0069 LATIN SMALL LETTER I. It looks the same as the next constant on screen but has a
// different number.
constexpr char16_t kLatinI = 0x0069;
// U+0456 CYRILLIC SMALL LETTER BYELORUSSIAN-UKRAINIAN I.
constexpr char16_t kCyrillicI = 0x0456;

// Only the basic Cyrillic block U+0400 to U+04FF counts, so spaces, digits and punctuation make a
// text neither Cyrillic nor Latin.
bool isCyrillic(QChar c) {
    return c.unicode() >= 0x0400 && c.unicode() <= 0x04FF;
}
// Only ASCII letters count. An all-Latin text such as "OK" or an English caption is never flagged
// as mixed.
bool isLatinLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Every text that mixes the two scripts, so that a stray Latin letter elsewhere is caught.
QStringList mixedScriptTexts() {
    // The match is on whole strings, so every new or changed text that mixes the scripts must
    // appear here exactly. The list holds captions and countdown word forms together.
    return {QString::fromUtf8("Розмiр"),
            QString::fromUtf8("Рухлiвiсть"),
            QString::fromUtf8("Поверх всiх вiкон"),
            QString::fromUtf8("Лiхтарыкi"),
            QString::fromUtf8("Вiдк"),
            QString::fromUtf8("днi"),
            QString::fromUtf8("гадзiна"),
            QString::fromUtf8("гадзiны"),
            QString::fromUtf8("гадзiн"),
            QString::fromUtf8("мiсяць"),
            QString::fromUtf8("мiсяца"),
            QString::fromUtf8("мiсяцев"),
            QString::fromUtf8("днiв"),
            QString::fromUtf8("часiв")};
}

} // namespace

class TestLanguageTexts : public QObject {
    Q_OBJECT

private slots:
    // Language and text id are stored as plain int columns, and texts() casts the id back to
    // UiText.
    void texts_data() {
        QTest::addColumn<int>("lang");
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("expected");
        // The row name becomes the data tag shown on failure, and the expected text is decoded
        // from UTF-8 so the Cyrillic literals compare correctly.
        const auto row = [](const char* name, int lang, UiText which, const char* text) {
            QTest::newRow(name) << lang << int(which) << QString::fromUtf8(text);
        };
        row("English group caption is Language", En, UiText::Rg2Caption, "Language");
        row("Russian exit button is Выход", Ru, UiText::Button2Caption, "Выход");
        row("Belarusian group caption is Мова", Be, UiText::Rg2Caption, "Мова");
        row("Belarusian exit button is Выхад", Be, UiText::Button2Caption, "Выхад");
        row("Belarusian toggle on is Укл", Be, UiText::ToggleOnCaption, "Укл");
        row("Belarusian toggle off is Адкл", Be, UiText::ToggleOffCaption, "Адкл");
        row("Ukrainian group caption stays Мова", Uk, UiText::Rg2Caption, "Мова");
        row("Ukrainian dog is Собака as in Russian", Uk, UiText::DdogCaption, "Собака");
        row("Russian on-top box has the long text", Ru, UiText::Switch2Caption, "Поверх всех окон");
        row("Russian autostart is Автозагрузка", Ru, UiText::Switch1Caption, "Автозагрузка");
        row("English lamps are Flashlights", En, UiText::FonarikiCaption, "Flashlights");
        row("English toggle off is Off", En, UiText::ToggleOffCaption, "Off");
    }
    void texts() {
        QFETCH(int, lang);
        QFETCH(int, which);
        QFETCH(QString, expected);
        // Both the single-text accessor and the whole list must agree.
        QCOMPARE(uiText(lang, UiText(which)), expected);
        // Indexing by the enum value only holds because everyLanguageHasAllTexts pins the list
        // length to UiTextCount.
        QCOMPARE(uiTexts(lang).at(which), expected);
    }

    // The mixed-script letters, checked by code point: the Latin i and the Cyrillic і look the
    // same on screen, so only their numbers tell a wrong table from a right one.
    void codePoints_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("codePoint");
        // Positions count UTF-16 units from 0. For example, in "Розмiр" the units are Р0 о1 з2 м3
        // i4, so position 4 is the Latin i.
        const auto row = [](const char* name, const QString& text, int pos, int cp) {
            QTest::newRow(name) << text << pos << cp;
        };
        row("Ukrainian size has a Latin i", uiText(Uk, UiText::Label1Caption), 4, kLatinI);
        row("Ukrainian mobility: first Latin i", uiText(Uk, UiText::Switch3Caption), 4, kLatinI);
        row("Ukrainian mobility: second Latin i", uiText(Uk, UiText::Switch3Caption), 6, kLatinI);
        row("Ukrainian on top: всiх", uiText(Uk, UiText::Switch2Caption), 9, kLatinI);
        row("Ukrainian on top: вiкон", uiText(Uk, UiText::Switch2Caption), 13, kLatinI);
        row("Belarusian lamps: Лiх", uiText(Be, UiText::FonarikiCaption), 1, kLatinI);
        row("Belarusian lamps: ...кi", uiText(Be, UiText::FonarikiCaption), 8, kLatinI);
        row("Ukrainian off: Вiдк", uiText(Uk, UiText::ToggleOffCaption), 1, kLatinI);
        // The Cyrillic rows pin places where the table must not use the Latin letter, so swapping
        // either letter everywhere fails some row.
        row("Ukrainian opacity has a Cyrillic і", uiText(Uk, UiText::Label2Caption), 6, kCyrillicI);
        row("Belarusian on top: усімі (1)", uiText(Be, UiText::Switch2Caption), 9, kCyrillicI);
        row("Belarusian on top: усімі (2)", uiText(Be, UiText::Switch2Caption), 11, kCyrillicI);
        row("Belarusian on top: вокнамі", uiText(Be, UiText::Switch2Caption), 19, kCyrillicI);
        row("Ukrainian exit: Вихід", uiText(Uk, UiText::Button2Caption), 3, kCyrillicI);
        row("Ukrainian lamps: Ліхтарики", uiText(Uk, UiText::FonarikiCaption), 1, kCyrillicI);
        row("Belarusian autostart has ў", uiText(Be, UiText::Switch1Caption), 1, 0x045E);
        row("Russian carpet has ё", uiText(Ru, UiText::KoverCaption), 3, 0x0451);
        // The conjunction starts with a space, as everyLanguageHasAllTexts checks, so position 1
        // is its first letter.
        row("Belarusian/Ukrainian conjunction is a Latin i", countdownConjunction(Be), 1, kLatinI);
        row("Ukrainian conjunction is a Latin i", countdownConjunction(Uk), 1, kLatinI);
        // The count picks the word form: 1, 2 and 5 select the first, second and third forms named
        // in these rows.
        row("Belarusian day, second form днi", countdownWord(Be, CountdownUnit::Day, 2), 2,
            kLatinI);
        row("Belarusian day, third form днён", countdownWord(Be, CountdownUnit::Day, 5), 2, 0x0451);
        row("Belarusian hour гадзiна", countdownWord(Be, CountdownUnit::Hour, 1), 4, kLatinI);
        row("Belarusian minute хвіліна (1)", countdownWord(Be, CountdownUnit::Minute, 1), 2,
            kCyrillicI);
        row("Belarusian minute хвіліна (2)", countdownWord(Be, CountdownUnit::Minute, 1), 4,
            kCyrillicI);
        row("Belarusian minutes хвілін", countdownWord(Be, CountdownUnit::Minute, 5), 4,
            kCyrillicI);
        row("Ukrainian month мiсяць", countdownWord(Uk, CountdownUnit::Month, 1), 1, kLatinI);
        row("Ukrainian days днiв", countdownWord(Uk, CountdownUnit::Day, 5), 2, kLatinI);
        row("Ukrainian hours часiв", countdownWord(Uk, CountdownUnit::Hour, 5), 3, kLatinI);
    }
    void codePoints() {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, codePoint);
        // This guards text.at against an index past the end and prints the text when it fails.
        QVERIFY2(position < text.size(), qPrintable(text));
        // Each expected code point lies in the Basic Multilingual Plane, so one UTF-16 unit holds
        // the whole letter.
        QCOMPARE(int(text.at(position).unicode()), codePoint);
    }

    // No Latin letter hides in any other Cyrillic text, and "OK" is Latin in every language.
    void noOtherMixedScripts() {
        QStringList all;
        for (int lang = 0; lang < LanguageCount; ++lang) {
            all += uiTexts(lang);
            all << countdownLeadIn(lang);
            // Four units and the counts 1, 2 and 5 cover every countdown word form the other tests
            // use.
            for (int unit = 0; unit < 4; ++unit)
                for (int n : {1, 2, 5})
                    all << countdownWord(lang, CountdownUnit(unit), n);
            // "OK" stays Latin in every language, which is why it never needs to be in the allowed
            // list.
            QCOMPARE(uiText(lang, UiText::Button1Caption), QLatin1String("OK"));
        }
        const QStringList allowed = mixedScriptTexts();
        for (const QString& text : std::as_const(all)) {
            const bool cyrillic = std::any_of(text.begin(), text.end(), isCyrillic);
            const bool latin = std::any_of(text.begin(), text.end(), isLatinLetter);
            // A text is checked only when it holds both scripts. Pure Cyrillic and pure Latin
            // texts pass without a lookup.
            if (cyrillic && latin)
                QVERIFY2(allowed.contains(text), qPrintable(text));
        }
    }

    void everyLanguageHasAllTexts() {
        for (int lang = 0; lang < LanguageCount; ++lang) {
            const QStringList texts = uiTexts(lang);
            // This length is the bound texts() relies on when it indexes with at(which).
            QCOMPARE(texts.size(), UiTextCount);
            for (const QString& t : texts)
                QVERIFY(!t.isEmpty());
            // The lead-in must end in " : " for every language.
            QVERIFY(countdownLeadIn(lang).endsWith(QLatin1String(" : ")));
            const QString conjunction = countdownConjunction(lang);
            QVERIFY(conjunction.startsWith(u' ') && conjunction.endsWith(u' '));
        }
    }

    void outOfRangeLanguageReadsAsEnglish() {
        // Indices below zero and above the table both fall back to the English texts instead of
        // failing.
        QCOMPARE(uiTexts(-1), uiTexts(En));
        QCOMPARE(uiTexts(7), uiTexts(En));
        QCOMPARE(countdownLeadIn(9), countdownLeadIn(En));
    }
};

// The texts need no widgets, so a core application is enough. The .moc include follows because the
// Q_OBJECT class is defined in this file.
QTEST_GUILESS_MAIN(TestLanguageTexts)
#include "tst_languagetexts.moc"
