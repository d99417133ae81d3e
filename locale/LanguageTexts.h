// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The interface texts of the four languages and the words of the countdown sentence.
// Language index: 0 English, 1 Russian, 2 Belarusian, 3 Ukrainian; any other index reads
// as English, so a caller can never index past the tables.
#pragma once

#include <QString>
#include <QStringList>

namespace yelkora {

inline constexpr int LanguageCount = 4;

// The texts the language switch sets, in the order it sets them: the caption of rg2, Label1,
// Label3, Label2, switch3, switch2, switch1, button1, button2, ddog, kover and fonariki, then
// the on-state and the off-state caption shared by the three toggle switches.
enum class UiText {
    Rg2Caption,
    Label1Caption,
    Label3Caption,
    Label2Caption,
    Switch3Caption,
    Switch2Caption,
    Switch1Caption,
    Button1Caption,
    Button2Caption,
    DdogCaption,
    KoverCaption,
    FonarikiCaption,
    ToggleOnCaption,
    ToggleOffCaption,
};
inline constexpr int UiTextCount = 14;

QString uiText(int lang, UiText text);
// All fourteen texts of `lang` in the order of UiText.
QStringList uiTexts(int lang);

// The language's code as locales and Desktop Entry keys spell it: "en", "ru", "be", "uk".
QString languageCode(int lang);
// What the program is, one line, as its launcher in the applications menu describes it
// (its Comment and Comment[xx] keys).
QString programComment(int lang);

enum class CountdownUnit { Month, Day, Hour, Minute };

// "Before the New Year remains : " and its translations; each ends in blank, colon, blank.
QString countdownLeadIn(int lang);
// " and " and its translations, one blank on each side.
QString countdownConjunction(int lang);
// Which word form a quantity takes: English 0 for exactly 1, else 1 (plural); Russian,
// Belarusian and Ukrainian 0 when the last digit is 1 but not 11, 1 when it is 2..4 but not
// 12..14, else 2.
int wordFormIndex(int lang, int quantity);
// The word that follows `quantity` of `unit` in the sentence.
QString countdownWord(int lang, CountdownUnit unit, int quantity);

} // namespace yelkora
