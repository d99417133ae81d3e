// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The settings panel as laid out: every control by name, place, texts, ranges, starting
// states, fonts, timers, and the attribution label that opens the maker's site.
#include "CaptionFit.h"
#include "CaptionLabel.h"
#include "PanelArt.h"
#include "TForm1.h"
#include "TForm1Ui.h"

#include <functional>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace yelkora;

namespace {

// Colours the tests compare against: navy for most captions, white for the ticker text and outer
// button borders, black for inner borders and button captions.
constexpr QColor kNavy{0, 0, 128};
constexpr QColor kWhite{255, 255, 255};
constexpr QColor kBlack{0, 0, 0};

// Where `image` shows more ink than `blank`: more cover on a transparent place, or a darker
// colour on a painted one. A frame line that a caption interrupts is less ink, not more.
QRect inkAdded(const QImage& image, const QImage& blank) {
    // Starts as an empty rectangle and unites each pixel that has more ink. The result is the
    // bounding box of all added ink, and it stays empty when nothing was added.
    QRect added;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb with = image.pixel(x, y);
            const QRgb without = blank.pixel(x, y);
            // Alpha is compared first; only where both images have equal cover does a lower grey
            // count as darker ink. For example, alpha going from 0 to 40 counts, and opaque grey
            // going from 200 to 120 counts, but an opaque pixel turning lighter does not.
            const bool more = qAlpha(with) > qAlpha(without) ||
                              (qAlpha(with) == qAlpha(without) && qGray(with) < qGray(without));
            if (more)
                added |= QRect(x, y, 1, 1);
        }
    return added;
}

// Renders the widget and its children into a transparent image. Untouched pixels stay at alpha 0,
// so two renderings compare pixel for pixel.
QImage drawn(QWidget* widget, const QSize& size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// `text` in `font`, drawn alone in black with room to spare.
QImage drawnAlone(const QFont& font, const QString& text) {
    // A 1000 × 60 image with the baseline at (20, 40) leaves room on every side, so the image edge
    // never clips the text.
    QImage image(1000, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(20, 40, text);
    return image;
}

// Where `text` in `font` leaves ink, drawn alone.
QRect freeInk(const QFont& font, const QString& text) {
    const QImage image = drawnAlone(font, text);
    // Against an all-transparent image, every covered pixel counts as ink, so the result is the
    // bounding box of the whole drawn text.
    QImage blank(image.size(), image.format());
    blank.fill(Qt::transparent);
    return inkAdded(image, blank);
}

// The ink `text` leaves in `font`, in fully covered pixels.
double inkCover(const QFont& font, const QString& text) {
    const QImage image = drawnAlone(font, text);
    double cover = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            cover += qAlpha(image.pixel(x, y)) / 255.0;
    return cover;
}

// How a control shows a caption: the caption, the box it is written in and the font it is
// written in there, and a way to change it.
struct Caption {
    QString text;
    QRect box;
    QFont font;
    // Writes a new caption into the control. captionsFitTheirBoxes uses it to blank the caption
    // and then put it back.
    std::function<void(const QString&)> set;
};

// Catches what QDesktopServices would hand to the browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Every URL routed to this object, in order, so a test can check that one click opened exactly
    // one address.
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace

class TestSettingsLayout : public QObject {
    Q_OBJECT

private:
    // Looks a control up by object name anywhere below the form, including inside image1. It
    // returns null when no child has that type and name.
    template <typename T> T* control(const QString& name) const {
        return m_form->findChild<T*>(name);
    }

    // Tries the caption-bearing types in turn and treats anything unmatched as a ToggleSwitch. For
    // a toggle, `part` chooses the state: "on" switches it On and any other value Off. caption()
    // and captionRect() then describe that state's text, and the returned setter changes that same
    // state's caption.
    static Caption captionOf(QWidget* widget, const QString& part) {
        if (auto* label = qobject_cast<CaptionLabel*>(widget))
            return {label->text(), label->rect(), label->font(), [label](const QString& text) {
                        // The qualified call runs QLabel's own setText, not any version
                        // CaptionLabel declares.
                        label->QLabel::setText(text);
                    }};
        if (auto* box = qobject_cast<OfficeCheckBox*>(widget))
            return {box->text(), box->captionRect(), box->captionFont(),
                    [box](const QString& text) {
                        box->setText(text);
                    }};
        if (auto* button = qobject_cast<GlassButton*>(widget))
            return {button->text(), button->captionRect(), button->captionFont(),
                    [button](const QString& text) {
                        button->setText(text);
                    }};
        if (auto* group = qobject_cast<OfficeRadioGroup*>(widget))
            return {group->caption(), group->captionRect(), group->captionFont(),
                    [group](const QString& text) {
                        group->setCaption(text);
                    }};
        auto* toggle = qobject_cast<ToggleSwitch*>(widget);
        const bool on = part == u"on";
        toggle->setState(on ? ToggleSwitch::State::On : ToggleSwitch::State::Off);
        const auto set = [toggle, on](const QString& text) {
            on ? toggle->setOnCaption(text) : toggle->setOffCaption(text);
        };
        // Unlike the other controls, a toggle's caption font is the widget font itself.
        return {toggle->caption(), toggle->captionRect(), toggle->font(), set};
    }
    std::unique_ptr<TForm1> m_form;

private slots:
    void init() { m_form = std::make_unique<TForm1>(); }
    void cleanup() { m_form.reset(); }

    // Checks fixed title, size and screen position, plus the window kind: frameless, always on
    // top, a tool window that does not take activation when shown.
    void window() {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(m_form->size(), QSize(320, 239));
        QCOMPARE(m_form->pos(), QPoint(569, 192));
        const Qt::WindowFlags flags = m_form->windowFlags();
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(m_form->windowType(), Qt::Tool);
        QVERIFY(m_form->testAttribute(Qt::WA_ShowWithoutActivating));
        // Created hidden and fully transparent.
        QVERIFY(!m_form->isVisible());
        QCOMPARE(m_form->alpha(), 0);
        // A new form is hidden, with alpha 0 and opacity 0.
        QCOMPARE(m_form->windowOpacity(), 0.0);
    }

    // Values outside 0–255 are clamped: 270 comes back as 255 and −15 as 0. In each row
    // windowOpacity equals the kept value over 255, so 135 gives about 0.53.
    void alphaIsTheWindowOpacity_data() {
        QTest::addColumn<int>("alpha");
        QTest::addColumn<int>("kept");
        QTest::newRow("opaque") << 255 << 255;
        QTest::newRow("a fade step") << 135 << 135;
        QTest::newRow("above opaque stays opaque") << 270 << 255;
        QTest::newRow("below transparent stays transparent") << -15 << 0;
    }
    void alphaIsTheWindowOpacity() {
        QFETCH(int, alpha);
        QFETCH(int, kept);
        m_form->setAlpha(alpha);
        QCOMPARE(m_form->alpha(), kept);
        QCOMPARE(m_form->windowOpacity(), kept / 255.0);
    }

    // Each control is matched by exact class name including its namespace, by its parent's object
    // name, and by geometry in its parent's coordinates. str and the two Shaders sit inside
    // image1; the rest sit on the form.
    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("parentName");
        QTest::addColumn<QRect>("geometry");
        // clang-format off
        const struct { const char* name; const char* cls; const char* parent; QRect geometry; } rows[] = {
            {"Pic",           "QLabel",                    "TForm1", {  0,  30, 320, 209}},
            {"Label1",        "yelkora::CaptionLabel",     "TForm1", { 31,  39,  42,  13}},
            {"Label2",        "yelkora::CaptionLabel",     "TForm1", { 31,  64,  83,  13}},
            {"Label3",        "yelkora::CaptionLabel",     "TForm1", { 31,  89,  58,  13}},
            {"Image11",       "QLabel",                    "TForm1", {  9,  38,  16,  16}},
            {"Image2",        "QLabel",                    "TForm1", {  9,  63,  16,  16}},
            {"Image3",        "QLabel",                    "TForm1", {  9,  88,  16,  16}},
            {"fonariki",      "yelkora::CaptionLabel",     "TForm1", { 11, 113,  56,  13}},
            {"ddog",          "yelkora::CaptionLabel",     "TForm1", { 11, 148,  42,  13}},
            {"kover",         "yelkora::CaptionLabel",     "TForm1", { 11, 185,  35,  13}},
            {"image1",        "yelkora::GradientPanel",    "TForm1", {  0,   0, 320,  30}},
            {"str",           "yelkora::CaptionLabel",     "image1", {  7,   8,   4,  16}},
            {"Shader1",       "yelkora::GradientPanel",    "image1", {  0,   0,   7,  30}},
            {"Shader2",       "yelkora::GradientPanel",    "image1", {313,   0,   7,  30}},
            {"sizebar",       "yelkora::TrackBar",         "TForm1", {120,  34, 185,  26}},
            {"opacity",       "yelkora::TrackBar",         "TForm1", {120,  58, 185,  26}},
            {"speed",         "yelkora::TrackBar",         "TForm1", {120,  82, 185,  26}},
            {"rg2",           "yelkora::OfficeRadioGroup", "TForm1", { 83, 111, 102, 121}},
            {"switch1",       "yelkora::OfficeCheckBox",   "TForm1", {188, 113, 116,  20}},
            {"switch2",       "yelkora::OfficeCheckBox",   "TForm1", {188, 133, 120,  20}},
            {"switch3",       "yelkora::OfficeCheckBox",   "TForm1", {188, 153, 119,  20}},
            {"button2",       "yelkora::GlassButton",      "TForm1", {248, 192,  64,  40}},
            {"button1",       "yelkora::GlassButton",      "TForm1", {188, 192,  60,  40}},
            {"ToggleSwitch1", "yelkora::ToggleSwitch",     "TForm1", { 10, 127,  60,  20}},
            {"ToggleSwitch2", "yelkora::ToggleSwitch",     "TForm1", { 11, 163,  60,  20}},
            {"ToggleSwitch3", "yelkora::ToggleSwitch",     "TForm1", { 11, 200,  60,  20}},
        };
        // clang-format on
        for (const auto& r : rows)
            QTest::newRow(r.name) << QString::fromLatin1(r.name) << QString::fromLatin1(r.cls)
                                  << QString::fromLatin1(r.parent) << r.geometry;
    }
    void controls() {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, parentName);
        QFETCH(QRect, geometry);
        QWidget* widget = control<QWidget>(name);
        // A missing control fails here, with its name, before it is dereferenced.
        QVERIFY2(widget, qPrintable(name));
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
        QCOMPARE(widget->parentWidget()->objectName(), parentName);
        QCOMPARE(widget->geometry(), geometry);
    }

    // Labels and pictures lie under the windowed controls, and the end caps of the title
    // strip over its ticker, which they clip.
    void stackingOrder() {
        // Siblings are painted in list order, later ones over earlier ones, so a lower index means
        // lower in the stacking.
        const QObjectList& top = m_form->children();
        const auto at = [&](const char* name) {
            return top.indexOf(control<QWidget>(name));
        };
        QVERIFY(at("Pic") < at("Label1"));
        QVERIFY(at("kover") < at("image1"));
        QVERIFY(at("image1") < at("sizebar"));
        QVERIFY(at("button1") < at("ToggleSwitch1"));
        // Inside the title strip the ticker comes before both end caps, so the caps are painted
        // over the ticker's ends.
        const QObjectList& strip = m_form->ui().image1->children();
        QVERIFY(strip.indexOf(m_form->ui().str) < strip.indexOf(m_form->ui().Shader1));
        QVERIFY(strip.indexOf(m_form->ui().str) < strip.indexOf(m_form->ui().Shader2));
    }

    // The design-time texts are the Cyrillic captions shown before any language is chosen; str
    // starts empty.
    void designTexts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // clang-format off
        const struct { const char* name; const char* text; } rows[] = {
            {"Label1",   "Размер"},      {"Label2",   "Прозрачность"}, {"Label3", "Вращение"},
            {"fonariki", "Фонарики"},    {"ddog",     "Собака"},       {"kover",  "Ковёр"},
            {"switch1",  "Автозапуск"},  {"switch2",  "Поверх всех"},  {"switch3", "Подвижность"},
            {"button2",  "Выход"},       {"str",      ""},
        };
        // clang-format on
        for (const auto& r : rows)
            QTest::newRow(r.name) << QString::fromLatin1(r.name) << QString::fromUtf8(r.text);
    }
    void designTexts() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        // Reading through the "text" property lets labels, check boxes and buttons share one
        // check.
        QCOMPARE(control<QWidget>(name)->property("text").toString(), text);
    }

    // Every caption of every language is written whole inside the box its control gives it,
    // in the declared face and weight, never condensed, spaced or hinted otherwise than
    // declared: a caption too wide for its box only comes a pixel size or more smaller. The
    // box lies where the layout leaves room: the labels end before the sliders or the language
    // group, the right column's captions stay in the part of the picture the boughs keep out
    // of. Run at 1x and, as tst_settingslayout_2x, at twice the scale.
    void captionsFitTheirBoxes_data() {
        // roomRight is the first panel column the caption box may not reach. Slider labels must
        // end before x 120, where the sliders begin. Left-hand captions must end before 83, where
        // rg2 begins, and button1's before 248, where button2 begins.
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("part");
        QTest::addColumn<int>("roomRight");
        // clang-format off
        const struct { const char* name; const char* part; int roomRight; } rows[] = {
            {"Label1",  "text", 120}, {"Label2",   "text", 120}, {"Label3", "text", 120},
            {"fonariki","text",  83}, {"ddog",     "text",  83}, {"kover",  "text",  83},
            {"rg2",     "caption", 185},
            {"switch1", "text", 308}, {"switch2",  "text", 308}, {"switch3","text", 308},
            {"button1", "text", 248}, {"button2",  "text", 312},
            {"ToggleSwitch1", "on", 83}, {"ToggleSwitch1", "off", 83},
            {"ToggleSwitch2", "off", 83}, {"ToggleSwitch3", "off", 83},
        };
        // clang-format on
        const char* languages[] = {"English", "Russian", "Belarusian", "Ukrainian"};
        // Each of the 16 rows runs in each of the four languages, 64 cases in all.
        for (int lang = 0; lang < 4; ++lang)
            for (const auto& r : rows)
                QTest::addRow("%s %s %s", languages[lang], r.name, r.part)
                    << lang << QString::fromLatin1(r.name) << QString::fromLatin1(r.part)
                    << r.roomRight;
    }
    void captionsFitTheirBoxes() {
        QFETCH(int, lang);
        QFETCH(QString, name);
        QFETCH(QString, part);
        QFETCH(int, roomRight);
        // Setting the item index and then calling the click handler switches the captions to that
        // language, as picking it in rg2 would.
        m_form->ui().rg2->setItemIndex(lang);
        m_form->rg2CheckBoxClick();
        QWidget* widget = control<QWidget>(name);
        // Polishing first applies the style and font, so the font and box read next are the ones
        // used for drawing.
        widget->ensurePolished();

        const Caption caption = captionOf(widget, part);
        QVERIFY(!caption.text.isEmpty());
        // The caption box must lie wholly inside the control.
        QVERIFY2(widget->rect().contains(caption.box), qPrintable(name));
        const QFont declared = widget->font();
        QCOMPARE(caption.font.family(), declared.family());
        // QFontInfo checks the face actually resolved, not only the family name requested.
        QCOMPARE(QFontInfo(caption.font).family(), QFontInfo(declared).family());
        QCOMPARE(caption.font.bold(), declared.bold());
        QCOMPARE(caption.font.stretch(), declared.stretch());
        QCOMPARE(caption.font.letterSpacing(), declared.letterSpacing());
        QCOMPARE(caption.font.wordSpacing(), declared.wordSpacing());
        QCOMPARE(caption.font.kerning(), declared.kerning());
        QCOMPARE(caption.font.hintingPreference(), declared.hintingPreference());
        // A caption may be drawn smaller than the declared pixel size to fit, but never larger and
        // never below kSmallestCaptionPixels.
        QVERIFY(caption.font.pixelSize() <= declared.pixelSize());
        QVERIFY(caption.font.pixelSize() >= kSmallestCaptionPixels);

        // What the control draws of its caption is what the caption's text covers when drawn
        // alone: nothing cut off, all of it inside the box.
        const QImage withCaption = drawn(widget, widget->size());
        // Rendering once with the caption and once with it blanked isolates what the caption
        // itself draws. The caption is restored straight afterwards, so later checks see the
        // control unchanged.
        caption.set(QString());
        const QRect ink = inkAdded(withCaption, drawn(widget, withCaption.size()));
        caption.set(caption.text);
        // The ink the same text leaves in the caption's font when drawn alone, with nothing to
        // clip it.
        const QRect whole = freeInk(caption.font, caption.text);
        QVERIFY2(!ink.isEmpty(), qPrintable(caption.text));
        QVERIFY2(caption.box.contains(ink),
                 qPrintable(
                     QStringLiteral("%1: ink %2..%3 outside the box %4..%5 (rows %6..%7 in %8..%9)")
                         .arg(caption.text)
                         .arg(ink.left())
                         .arg(ink.right())
                         .arg(caption.box.left())
                         .arg(caption.box.right())
                         .arg(ink.top())
                         .arg(ink.bottom())
                         .arg(caption.box.top())
                         .arg(caption.box.bottom())));
        // The drawn ink may differ from the free ink by at most one pixel of width. A caption
        // clipped on either side fails here even when what remains sits inside the box.
        QVERIFY2(std::abs(ink.width() - whole.width()) <= 1,
                 qPrintable(QStringLiteral("%1: %2 of %3 pixels shown")
                                .arg(caption.text)
                                .arg(ink.width())
                                .arg(whole.width())));

        // Moves the box into panel coordinates. switch1 sits at x 188, so a box ending at its own
        // column 110 ends at panel column 298, which is left of 308.
        const QRect onPanel = caption.box.translated(widget->pos());
        QVERIFY2(onPanel.right() < roomRight,
                 qPrintable(QStringLiteral("%1 ends at %2").arg(name).arg(onPanel.right())));
        if (name.startsWith(u"switch")) {
            // Pic starts 30 pixels down the panel. Subtracting its y gives coordinates on the
            // picture, where panelart::kCaptionColumn is given.
            const QRect onPicture = onPanel.translated(0, -m_form->ui().Pic->y());
            QVERIFY(panelart::kCaptionColumn.contains(onPicture));
        }
    }

    // A bold caption is drawn in a face whose strokes are heavier than the regular's on the
    // same advances; regular strokes spread over the wider bold advances (as in a bold font
    // file holding the regular outlines) read as thin, loosely and unevenly spaced text.
    void boldCaptionsAreDrawnInABoldFace_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("Label2") << "Label2" << QStringLiteral("Празрыстасць");
        QTest::newRow("switch3") << "switch3" << QStringLiteral("Рухомасць");
        QTest::newRow("button2 Russian") << "button2" << QStringLiteral("Выход");
        QTest::newRow("button2 Belarusian") << "button2" << QStringLiteral("Выхад");
    }
    // Compares the same text in the control's bold font and in that font with bold turned off, at
    // the same family and size.
    void boldCaptionsAreDrawnInABoldFace() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QWidget* widget = control<QWidget>(name);
        widget->ensurePolished();
        const QFont bold = widget->font();
        QVERIFY(bold.bold());
        QFont regular = bold;
        regular.setBold(false);
        // Ink per pixel of advance: how densely the face fills the room the text takes.
        const auto density = [&text](const QFont& font) {
            return inkCover(font, text) / QFontMetricsF(font).horizontalAdvance(text);
        };
        // Bold must fill its advance at least 1.2 times as densely as regular.
        const double ratio = density(bold) / density(regular);
        QVERIFY2(ratio >= 1.2, qPrintable(QStringLiteral("%1: bold fills its room %2 times as "
                                                         "densely as regular")
                                              .arg(text)
                                              .arg(ratio)));
    }

    // The opacity slider's hover hint stays on its own row, between the thumbs of the size
    // slider above and the rotation slider below, wherever the pointer is along it.
    void opacityHoverHintLeavesTheOtherThumbsFree() {
        // Full alpha and a real show make the panel exposed, so hover events and tooltips are
        // delivered.
        m_form->setAlpha(255);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        const Ui::TForm1& ui = m_form->ui();
        // Thumb rectangles in global coordinates, so they can be compared with the tooltip, which
        // is a top-level window.
        const auto globalThumb = [](const TrackBar* slider) {
            return QRect(slider->mapToGlobal(slider->thumbRect().topLeft()),
                         slider->thumbRect().size());
        };
        const QRect sizeThumb = globalThumb(ui.sizebar);
        const QRect speedThumb = globalThumb(ui.speed);
        TrackBar* opacity = ui.opacity;
        // Samples every 15 pixels along the slider, at its first row, its middle and its
        // second-last row.
        for (int x = 0; x < opacity->width(); x += 15) {
            for (const int y : {1, opacity->height() / 2, opacity->height() - 2}) {
                QTest::mouseMove(opacity, QPoint(x, y));
                QWidget* hint = nullptr;
                // The visible tooltip is found among the top-level widgets by its class name,
                // QTipLabel, the class Qt uses for tooltips.
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (widget->inherits("QTipLabel") && widget->isVisible())
                        hint = widget;
                QVERIFY2(hint, qPrintable(QStringLiteral("no hint at %1,%2").arg(x).arg(y)));
                const QRect shown = hint->geometry();
                // The hint must lie strictly below the size thumb's last row and strictly above
                // the rotation thumb's first row.
                QVERIFY2(shown.top() > sizeThumb.bottom() && shown.bottom() < speedThumb.top(),
                         qPrintable(QStringLiteral("at %1,%2 the hint covers rows %3..%4; the "
                                                   "thumbs end at %5 and begin at %6")
                                        .arg(x)
                                        .arg(y)
                                        .arg(shown.top())
                                        .arg(shown.bottom())
                                        .arg(sizeThumb.bottom())
                                        .arg(speedThumb.top())));
            }
        }
    }

    // Each slider row's icon stands clear of its label's first letter in every language.
    void iconsStandClearOfTheirLabels_data() {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("label");
        const char* languages[] = {"English", "Russian", "Belarusian", "Ukrainian"};
        const std::pair<const char*, const char*> rows[] = {
            {"Image11", "Label1"}, {"Image2", "Label2"}, {"Image3", "Label3"}};
        for (int lang = 0; lang < 4; ++lang)
            for (const auto& [icon, label] : rows)
                QTest::addRow("%s %s", languages[lang], icon)
                    << lang << QString::fromLatin1(icon) << QString::fromLatin1(label);
    }
    void iconsStandClearOfTheirLabels() {
        QFETCH(int, lang);
        QFETCH(QString, icon);
        QFETCH(QString, label);
        // The gap counts blank columns. Ink ending at column 24 and ink beginning at 31 leave 31 −
        // 24 − 1 = 6, which passes; beginning at 29 would leave 4 and fail.
        constexpr int kLeastGap = 5;
        m_form->ui().rg2->setItemIndex(lang);
        m_form->rg2CheckBoxClick();
        const auto inkOnPanel = [this](const QString& name) {
            QWidget* widget = control<QWidget>(name);
            widget->ensurePolished();
            QImage blank(widget->size(), QImage::Format_ARGB32_Premultiplied);
            blank.fill(Qt::transparent);
            // Each control is rendered alone and its ink moved into panel coordinates, so icon and
            // label can be compared although they are separate widgets.
            return inkAdded(drawn(widget, widget->size()), blank).translated(widget->pos());
        };
        const QRect iconInk = inkOnPanel(icon);
        const QRect labelInk = inkOnPanel(label);
        QVERIFY(!iconInk.isEmpty() && !labelInk.isEmpty());
        QVERIFY2(labelInk.left() - iconInk.right() - 1 >= kLeastGap,
                 qPrintable(QStringLiteral("icon ink ends at %1, the label's begins at %2")
                                .arg(iconInk.right())
                                .arg(labelInk.left())));
    }

    void okIsWrittenInCyrillicAtDesignTime() {
        QCOMPARE(m_form->ui().button1->text(), QString::fromUtf16(u"\u041E\u041A"));
    }

    void sliders_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("tickStep");
        QTest::addColumn<bool>("hoverHint");
        QTest::newRow("sizebar") << "sizebar" << 120 << 1200 << 120 << 100 << false;
        QTest::newRow("opacity shows the value under the pointer")
            << "opacity" << 15 << 255 << 255 << 100 << true;
        // The rotation slider runs from −15 to 15 and starts at 0. Only the opacity slider shows a
        // hover hint.
        QTest::newRow("speed starts in the middle") << "speed" << -15 << 15 << 0 << 100000 << false;
    }
    void sliders() {
        QFETCH(QString, name);
        const auto* slider = control<TrackBar>(name);
        QVERIFY(slider);
        // QTEST compares each value with the named column of the current row.
        QTEST(slider->min(), "min");
        QTEST(slider->max(), "max");
        QTEST(slider->position(), "position");
        QTEST(slider->tickStep(), "tickStep");
        QTEST(slider->hoverHint(), "hoverHint");
    }

    void startingStates() {
        const Ui::TForm1& ui = m_form->ui();
        QVERIFY(!ui.switch1->isChecked());
        QVERIFY(ui.switch2->isChecked());
        QVERIFY(ui.switch3->isChecked());
        // Only switch3 draws a focus rectangle.
        QVERIFY(!ui.switch1->focusRect());
        QVERIFY(!ui.switch2->focusRect());
        QVERIFY(ui.switch3->focusRect());
        // All three toggles start Off, with the caption "Off", before any language is chosen.
        for (const ToggleSwitch* toggle : {ui.ToggleSwitch1, ui.ToggleSwitch2, ui.ToggleSwitch3}) {
            QCOMPARE(toggle->state(), ToggleSwitch::State::Off);
            QCOMPARE(toggle->caption(), QStringLiteral("Off"));
        }
        QCOMPARE(ui.rg2->caption(), QStringLiteral("Язык"));
        QCOMPARE(ui.rg2->items(),
                 (QStringList{QStringLiteral("English"), QStringLiteral("Русский"),
                              QStringLiteral("Беларуская"), QStringLiteral("Українська")}));
        // −1 means no language is selected at design time.
        QCOMPARE(ui.rg2->itemIndex(), -1);
        QCOMPARE(ui.button1->backColor(), QColor(0, 128, 0));
        QCOMPARE(ui.button2->backColor(), QColor(255, 0, 0));
        for (const GlassButton* button : {ui.button1, ui.button2}) {
            QCOMPARE(button->glowColor(), QColor(141, 189, 255));
            QCOMPARE(button->outerBorderColor(), kWhite);
            QCOMPARE(button->innerBorderColor(), kBlack);
            QCOMPARE(button->cornerRadius(), 4);
            // Both buttons share glow, borders, corner radius and a pointing-hand cursor, and
            // differ only in back colour.
            QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        }
    }

    void pictures_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("background") << "Pic" << QSize(320, 210);
        QTest::newRow("size icon") << "Image11" << QSize(16, 16);
        QTest::newRow("opacity icon") << "Image2" << QSize(16, 16);
        QTest::newRow("rotation icon, 16 x 11") << "Image3" << QSize(16, 11);
    }
    // Each label must hold a non-null pixmap of exactly the listed size; the rotation icon is 16 ×
    // 11 although its label is 16 × 16.
    void pictures() {
        QFETCH(QString, name);
        const QPixmap picture = control<QLabel>(name)->pixmap();
        QVERIFY(!picture.isNull());
        QTEST(picture.size(), "size");
    }

    void tabOrder() {
        // The expected order has button2 before button1, although button1 lies further left.
        const QStringList expected{"sizebar", "opacity",       "speed",         "rg2",
                                   "switch1", "switch2",       "switch3",       "button2",
                                   "button1", "ToggleSwitch1", "ToggleSwitch2", "ToggleSwitch3"};
        QStringList chain;
        // Walks the focus chain from sizebar round to sizebar again, keeping only widgets that
        // accept focus by Tab, so labels and pictures in the chain are skipped.
        QWidget* w = m_form->ui().sizebar;
        do {
            if (w->focusPolicy() & Qt::TabFocus)
                chain.append(w->objectName());
            w = w->nextInFocusChain();
        } while (w != m_form->ui().sizebar);
        QCOMPARE(chain, expected);
    }

    void fonts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QColor>("colour");
        // clang-format off
        const struct { const char* name; int px; bool bold; QColor colour; } rows[] = {
            {"Label1",        11, true,  kNavy}, {"kover",   11, true,  kNavy},
            {"rg2",           11, true,  kNavy}, {"switch2", 11, true,  kNavy},
            {"str",           13, true,  kWhite},
            {"button1",       15, true,  kBlack}, {"button2", 15, true, kBlack},
            {"ToggleSwitch3", 11, false, kNavy},
        };
        // clang-format on
        for (const auto& r : rows)
            QTest::newRow(r.name) << QString::fromLatin1(r.name) << r.px << r.bold << r.colour;
    }
    // Polishing first makes the font and palette read here the ones applied by the style.
    void fonts() {
        QFETCH(QString, name);
        QWidget* widget = control<QWidget>(name);
        widget->ensurePolished();
        QTEST(widget->font().pixelSize(), "pixelSize");
        QTEST(widget->font().bold(), "bold");
        QTEST(widget->palette().color(QPalette::WindowText), "colour");
        // The face is checked only where that font file exists, so the test also passes on
        // machines without it.
        if (QFile::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")))
            QCOMPARE(QFontInfo(widget->font()).family(), QStringLiteral("Tahoma"));
    }

    void tickerSizesItselfToItsText() {
        CaptionLabel* str = m_form->ui().str;
        // 200 characters, far wider than the 320-pixel strip, check that the ticker grows to fit
        // its text.
        const QString text(200, QChar(u'x'));
        str->setText(text);
        // Resizing to fit keeps the ticker's top-left corner at its design place.
        QCOMPARE(str->pos(), QPoint(7, 8));
        QCOMPARE(str->width(), str->sizeHint().width());
        // Far wider than the strip: the strip and its end caps cut it off.
        QVERIFY(str->width() > m_form->ui().image1->width());
    }

    void timers_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("active");
        QTest::newRow("fade") << "poyavlenie1" << 50 << false;
        QTest::newRow("tree's closing fade") << "ischezanie" << 50 << false;
        QTest::newRow("countdown") << "timetonewyear" << 30000 << true;
        // On the new, hidden panel only the countdown timer runs, every 30 seconds; the fade,
        // bring-to-top and marquee timers are all off.
        QTest::newRow("marquee, still on the hidden panel") << "stroka" << 1000 << false;
        QTest::newRow("bring to top") << "BringToTop" << 50 << false;
    }
    void timers() {
        QFETCH(QString, name);
        const auto* timer = m_form->findChild<QTimer*>(name);
        QVERIFY2(timer, qPrintable(name));
        QTEST(timer->interval(), "interval");
        QTEST(timer->isActive(), "active");
    }

    void attributionLabel() {
        // The label does not exist until loadsettings creates it.
        QVERIFY(!m_form->AttributionLabel());
        m_form->loadsettings();
        CaptionLabel* label = m_form->AttributionLabel();
        QVERIFY(label);
        QCOMPARE(label->objectName(), QStringLiteral("AttributionLabel"));
        QCOMPARE(label->parentWidget(), m_form.get());
        QCOMPARE(label->pos(), QPoint(188, 173));
        QCOMPARE(label->width(), 120);
        QVERIFY(label->wordWrap());
        QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(label->font().pixelSize(), 11);
        QCOMPARE(label->palette().color(QPalette::WindowText), kNavy);
        // Its text fits its width on at most two lines and is all shown.
        QVERIFY(!label->text().isEmpty());
        // At least heightForWidth(120) tall, so no wrapped line is cut off, and at most two line
        // spacings plus 2 pixels.
        QVERIFY(label->height() >= label->heightForWidth(120));
        QVERIFY(label->height() <= 2 * label->fontMetrics().lineSpacing() + 2);
        // It lies among the labels: over the picture, under the windowed controls.
        const QObjectList& top = m_form->children();
        // Its index among the form's children places it above Pic and below image1 in the
        // stacking.
        QVERIFY(top.indexOf(label) > top.indexOf(m_form->ui().Pic));
        QVERIFY(top.indexOf(label) < top.indexOf(m_form->ui().image1));

        // A second loadsettings must not add a second label.
        m_form->loadsettings();
        QCOMPARE(m_form->findChildren<CaptionLabel*>(QStringLiteral("AttributionLabel")).size(), 1);
    }

    void attributionClickOpensTheMakersSite() {
        // The address the build gives the program.
        const QUrl site(QStringLiteral(YELKORA_MAKER_URL));
        UrlCatcher catcher;
        // setUrlHandler routes every URL with the site's scheme to catcher's open slot instead of
        // the desktop.
        QDesktopServices::setUrlHandler(site.scheme(), &catcher, "open");
        m_form->loadsettings();
        QTest::mouseClick(m_form->AttributionLabel(), Qt::LeftButton);
        // The handler is removed before the catcher, a local variable, goes out of scope.
        QDesktopServices::unsetUrlHandler(site.scheme());
        // The click must have opened exactly one URL, the site's own.
        QCOMPARE(catcher.opened, QList<QUrl>{site});
    }
};

// QTEST_MAIN runs each private slot, with init and cleanup around every test.
QTEST_MAIN(TestSettingsLayout)
#include "tst_settingslayout.moc"
