// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Several Belarusian and Ukrainian texts mix scripts on purpose: the i in "Розмiр", "днi" or
// " i " is the Latin i (U+0069), the і in "Прозорість" or "хвіліна" is the Cyrillic і (U+0456).
// They are shown letter for letter as written here; do not "correct" them.
#include "LanguageTexts.h"

#include <array>

namespace yelkora {

namespace {

using Row = std::array<const char16_t*, LanguageCount>;

// clang-format off
constexpr std::array<Row, UiTextCount> kUiTexts = {{
    // English       Russian               Belarusian                Ukrainian
    {u"Language",     u"Язык",              u"Мова",                  u"Мова"},               // rg2
    {u"Size",         u"Размер",            u"Памер",                 u"Розмiр"},             // Label1
    {u"Rotation",     u"Вращение",          u"Кручэнне",              u"Обертання"},          // Label3
    {u"Opacity",      u"Прозрачность",      u"Празрыстасць",          u"Прозорість"},         // Label2
    {u"Mobility",     u"Подвижность",       u"Рухомасць",             u"Рухлiвiсть"},         // switch3
    {u"On top",       u"Поверх всех окон",  u"Па-над усімі вокнамі",  u"Поверх всiх вiкон"},  // switch2
    {u"Autostart",    u"Автозагрузка",      u"Аўтазагрузка",          u"Автозавантаження"},   // switch1
    {u"OK",           u"OK",                u"OK",                    u"OK"},                 // button1
    {u"Exit",         u"Выход",             u"Выхад",                 u"Вихід"},              // button2
    {u"Dog",          u"Собака",            u"Сабака",                u"Собака"},             // ddog
    {u"Carpet",       u"Ковёр",             u"Дыван",                 u"Килим"},              // kover
    {u"Flashlights",  u"Фонарики",          u"Лiхтарыкi",             u"Ліхтарики"},          // fonariki
    {u"On",           u"Вкл",               u"Укл",                   u"Вкл"},                // toggle on
    {u"Off",          u"Откл",              u"Адкл",                  u"Вiдк"},               // toggle off
}};

constexpr Row kLanguageCodes = {u"en", u"ru", u"be", u"uk"};
constexpr Row kProgramComment = {u"A live 3D New Year tree for the desktop",
                                 u"Живая трёхмерная новогодняя ёлка на рабочем столе",
                                 u"Жывая трохмерная навагодняя ёлка на працоўным стале",
                                 u"Жива тривимірна новорічна ялинка на робочому столі"};

constexpr Row kLeadIn      = {u"Before the New Year remains : ", u"До Нового Года осталось : ",
                              u"Да Новага Года засталося : ",    u"До Нового Року залишилося : "};
constexpr Row kConjunction = {u" and ", u" и ", u" i ", u" i "};

// Word forms per unit and language: English singular, plural; the others first, second and
// third form (as for 1, for 2..4, for 5 and more).
using Forms = std::array<const char16_t*, 3>;
constexpr std::array<std::array<Forms, LanguageCount>, 4> kWords = {{
    //  English                          Russian                                 Belarusian                                 Ukrainian
    {{{u"month",  u"months",  nullptr}, {u"месяц",  u"месяца",  u"месяцев"}, {u"месяц",   u"месяцы",   u"месяцау"}, {u"мiсяць",  u"мiсяца",  u"мiсяцев"}}},
    {{{u"day",    u"days",    nullptr}, {u"день",   u"дня",     u"дней"},    {u"дзень",   u"днi",      u"днён"},    {u"день",    u"дня",     u"днiв"}}},
    {{{u"hour",   u"hours",   nullptr}, {u"час",    u"часа",    u"часов"},   {u"гадзiна", u"гадзiны",  u"гадзiн"},  {u"час",     u"часа",    u"часiв"}}},
    {{{u"minute", u"minutes", nullptr}, {u"минута", u"минуты",  u"минут"},   {u"хвіліна", u"хвіліны",  u"хвілін"},  {u"хвилина", u"хвилини", u"хвилин"}}},
}};
// clang-format on

int languageIndex(int lang) {
    return lang >= 0 && lang < LanguageCount ? lang : 0;
}

QString text(const char16_t* literal) {
    return QString::fromUtf16(literal);
}

} // namespace

QString uiText(int lang, UiText which) {
    return text(kUiTexts[static_cast<std::size_t>(which)][languageIndex(lang)]);
}

QStringList uiTexts(int lang) {
    QStringList texts;
    texts.reserve(UiTextCount);
    for (const Row& row : kUiTexts)
        texts.append(text(row[languageIndex(lang)]));
    return texts;
}

QString languageCode(int lang) {
    return text(kLanguageCodes[languageIndex(lang)]);
}

QString programComment(int lang) {
    return text(kProgramComment[languageIndex(lang)]);
}

QString countdownLeadIn(int lang) {
    return text(kLeadIn[languageIndex(lang)]);
}

QString countdownConjunction(int lang) {
    return text(kConjunction[languageIndex(lang)]);
}

int wordFormIndex(int lang, int quantity) {
    if (languageIndex(lang) == 0)
        return quantity == 1 ? 0 : 1;
    const int lastDigit = quantity % 10;
    const int lastTwo = quantity % 100;
    if (lastDigit == 1 && lastTwo != 11)
        return 0;
    if (lastDigit >= 2 && lastDigit <= 4 && (lastTwo < 12 || lastTwo > 14))
        return 1;
    return 2;
}

QString countdownWord(int lang, CountdownUnit unit, int quantity) {
    const Forms& forms = kWords[static_cast<std::size_t>(unit)][languageIndex(lang)];
    return text(forms[wordFormIndex(lang, quantity)]);
}

} // namespace yelkora
