// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The panel's behaviour against a stand-in tree window holding the real declared scene: its
// start-up from the settings file, the scene switches, the languages, the sliders, Exit and
// the screen clamps. Each test has its own config folder; time and screens are injected.
#include "Autostart.h"
#include "Countdown.h"
#include "FadeState.h"
#include "RotationStep.h"
#include "SettingsFile.h"
#include "TForm1.h"
#include "TForm1Ui.h"
#include "TreeLink.h"

#include <memory>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

using namespace yelkora;

namespace {

// The tree window as the panel sees it, recording what was asked of it.
class FakeTree : public TreeLink {
public:
    // Each FakeTree builds its own declared scene, so every test starts from the scene's declared
    // state.
    std::unique_ptr<Scene> model = Scene::declared();
    // The declared place is centred on a 1920 x 1080 screen: (1920 - 540) / 2 = 690 and (1080 -
    // 540) / 2 = 270.
    QRect geometry{690, 270, 540, 540};
    bool onTop = true; // the tree window's declared style
    // Tests set this to mimic the tree's fade-in; stopFadeIn clears it, which lets the Exit and
    // opacity tests see that the panel ended it.
    bool fadeIn = false;
    // Each counter records how often the panel asked for that action, so a test can require
    // exactly one repaint or no close.
    int repaints = 0;
    int stayOnTopCalls = 0;
    int closes = 0;

    Scene& scene() override { return *model; }
    void Viewport3D1Repaint() override { ++repaints; }
    QRect treeGeometry() const override { return geometry; }
    void setTreeGeometry(const QRect& g) override { geometry = g; }
    bool stayOnTop() const override { return onTop; }
    // Calls are counted as well as the state kept, so a test can tell that start-up never touched
    // the setting.
    void setStayOnTop(bool on) override {
        onTop = on;
        ++stayOnTopCalls;
    }
    bool fadeInRunning() const override { return fadeIn; }
    void stopFadeIn() override { fadeIn = false; }
    void closeTree() override { ++closes; }
};

// The primary screen; kScreenBelow lies directly under it, from y = 1080 to 2160.
const QRect kScreen{0, 0, 1920, 1080};
const QRect kScreenBelow{0, 1080, 1920, 1080};
// A monitor to the left whose bottom edge is 56 + 1024 = 1080, level with the primary's.
const QRect kLeftScreen{-1280, 56, 1280, 1024};
// A fixed instant returned through setClock, so the countdown text is the same on every run.
const QDateTime kDecember20{QDate(2017, 12, 20), QTime(15, 30, 12)};

// The lamps' animations in the order the switch handles them.
const QStringList kLampAnimations{"CL01", "CL02", "CL03", "CL04", "CL05", "CL06",
                                  "CL07", "CL08", "C1",   "C2",   "C3",   "C4"};

// Our own warnings (all start with "yelkora:"), for counting failure reports.
QStringList warnings;
// The handler that was installed before, kept so every message can still be passed on.
QtMessageHandler defaultHandler = nullptr;
// Drops the offscreen platform's repeated notices, records our own warnings for counting, and
// forwards everything else to the previous handler.
void collectWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // The offscreen platform cannot restack or blend windows and says so on every fade step.
    if (text.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (type == QtWarningMsg && text.startsWith(QLatin1String("yelkora:")))
        warnings.append(text);
    defaultHandler(type, context, text);
}

// Resolves inside the per-test folder that init points XDG_CONFIG_HOME at.
QString settingsPath() {
    return SettingsFile::defaultPath();
}

// Creates the folder first; true only when the file opened and every byte was written.
bool writeSettingsFile(const QByteArray& text) {
    QDir().mkpath(SettingsFile::defaultFolder());
    QFile file(settingsPath());
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// A missing or unreadable file gives an empty array, so the comparison fails instead of stopping
// the run.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fourteen texts in the order the language switch sets them.
QStringList panelTexts(const Ui::TForm1& ui) {
    // Indices 12 and 13 are ToggleSwitch1's on and off captions; mixedScriptLetters uses these
    // positions as its row numbers.
    return {ui.rg2->caption(),
            ui.Label1->text(),
            ui.Label3->text(),
            ui.Label2->text(),
            ui.switch3->text(),
            ui.switch2->text(),
            ui.switch1->text(),
            ui.button1->text(),
            ui.button2->text(),
            ui.ddog->text(),
            ui.kover->text(),
            ui.fonariki->text(),
            ui.ToggleSwitch1->onCaption(),
            ui.ToggleSwitch1->offCaption()};
}

} // namespace

// init and cleanup build and destroy a fresh config folder, tree and panel around every test.
class TestSettingsBehaviour : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_config;
    // The panel holds a pointer to this tree, so it must outlive the form; cleanup resets them in
    // that order.
    std::unique_ptr<FakeTree> m_tree;
    std::unique_ptr<TForm1> m_form;
    QList<QRect> m_screens;
    // Scene time in seconds, read by the panel through setSceneClock; tests move it forward by
    // hand.
    double m_now = 0.0;

    Ui::TForm1& ui() { return m_form->ui(); }
    Scene& scene() { return m_tree->scene(); }
    // The name must be one the declared scene holds, since the result is dereferenced directly.
    Model& model(const char* name) { return *scene().model(QString::fromLatin1(name)); }

    // setState raises clicked, which drives the panel's lamp handler just as a user's click would.
    void turnLamps(bool on) {
        ui().ToggleSwitch1->setState(on ? ToggleSwitch::State::On : ToggleSwitch::State::Off);
    }

private slots:
    // Installed once for the whole run; the previous handler is kept for forwarding.
    void initTestCase() { defaultHandler = qInstallMessageHandler(collectWarnings); }

    // The panel works through process-wide globals, so each is reset here or a test would see the
    // last one's values.
    void init() {
        m_config = std::make_unique<QTemporaryDir>();
        QVERIFY(m_config->isValid());
        // Set before the form exists, so the settings path the panel resolves lies in this test's
        // folder.
        qputenv("XDG_CONFIG_HOME", m_config->path().toUtf8());
        CurrentLang = 0;
        RotationStep = 0.0f;
        ShortcutPending = false;
        SettingsFadeOut = false;
        warnings.clear();
        m_now = 0.0;
        m_screens = {kScreen};

        m_tree = std::make_unique<FakeTree>();
        // As the tree window does when it has loaded: the declared animations run.
        m_tree->scene().startAnimations(m_now);
        // The tree and the clocks are handed over before any test calls FormCreate, which reads
        // and applies them.
        m_form = std::make_unique<TForm1>();
        m_form->setTree(m_tree.get());
        m_form->setSceneClock([this] { return m_now; });
        m_form->setScreens([this] { return m_screens; });
        m_form->setClock([] { return kDecember20; });
    }

    // The form goes first because it points at the tree; the folder goes last, removing the files
    // written.
    void cleanup() {
        m_form.reset();
        m_tree.reset();
        m_config.reset();
    }

    // --- Start-up ---------------------------------------------------------------------------

    void freshConfigWritesFirstValuesAndAppliesThem() {
        // With no settings file yet, start-up writes the first values and then applies them.
        m_form->FormCreate();

        // Compared byte for byte with the expected first-run file from the test data folder.
        QCOMPARE(readFile(settingsPath()),
                 readFile(QStringLiteral(YELKORA_TEST_DATA "/settings-first-run-1920x1080.ini")));
        // The first place keeps x centred, (1920 - 540) / 2 = 690, and puts the tree at the top, y
        // = 0.
        QCOMPARE(m_tree->geometry, QRect(690, 0, 540, 540));
        // The size range follows the 1080-pixel screen height: 1080 / 5 = 216 up to 1080.
        QCOMPARE(ui().sizebar->min(), 216);
        QCOMPARE(ui().sizebar->max(), 1080);
        QVERIFY(!ui().ToggleSwitch1->isOn());
        QVERIFY(model("Model3D18").visible);
        QVERIFY(model("Model3D19").visible && model("Model3D20").visible);
        QCOMPARE(RotationStep, 0.0f);
        // With no stored angle every part takes 250.
        QCOMPARE(model("Model3D1").rotationY(), 250.0f);
        // Steady lamps: no animation runs and the frame rate stays the platform's.
        for (const QString& name : kLampAnimations)
            QVERIFY2(!scene().animation(name)->enabled(), qPrintable(name));
        QCOMPARE(scene().animationFrameRate, 60);
        QCOMPARE(ui().rg2->itemIndex(), 0);
        QCOMPARE(ui().button2->text(), QStringLiteral("Exit"));
        // The first value matches the tree's declared on-top style, so setStayOnTop is never
        // called.
        QVERIFY(m_tree->onTop);
        QCOMPARE(m_tree->stayOnTopCalls, 0);
        QVERIFY(!m_form->isVisible());
        // Start-up leaves the panel hidden and fully transparent.
        QCOMPARE(m_form->alpha(), 0);
        QVERIFY(m_form->AttributionLabel());
        QVERIFY(warnings.isEmpty());
    }

    void everyKeyStoredIsApplied() {
        // Every key the panel reads is present, so nothing has to be filled in.
        const QByteArray stored = "[Main]\nRotate=90\nts1=1\nts2=0\nts3=0\nautorun=1\nontop=0\n"
                                  "Mobility=0\nsize=700\nrotation=7\nLang=2\nOpacity=128\n"
                                  "top=100\nleft=200\n";
        QVERIFY(writeSettingsFile(stored));
        // A non-zero scene time shows that starting the lamps keeps the timeline of animations
        // already running.
        m_now = 42.0;
        m_form->FormCreate();

        // Nothing was missing, so nothing was written.
        QCOMPARE(readFile(settingsPath()), stored);
        QCOMPARE(RotationStep, 7.0f);
        QCOMPARE(m_form->speedPosition(), 7);
        // left = 200, top = 100 and size = 700 give the rectangle directly; it fits the screen, so
        // no clamp moves it.
        QCOMPARE(m_tree->geometry, QRect(200, 100, 700, 700));
        // The stored "not on top" reaches the tree window at once.
        QVERIFY(!m_tree->onTop);
        QVERIFY(!ui().switch2->isChecked());
        // Lamps on: the twelve run (those already running keep their timeline), at 24 fps.
        for (const QString& name : kLampAnimations)
            QVERIFY2(scene().animation(name)->running(), qPrintable(name));
        QCOMPARE(scene().animationFrameRate, 24);
        // ts2 = 0 and ts3 = 0 hide the dog and the carpet models.
        QVERIFY(!model("Model3D18").visible);
        QVERIFY(!model("Model3D19").visible && !model("Model3D20").visible);
        // Restoring the autostart box does not make the entry pending.
        QVERIFY(ui().switch1->isChecked());
        QVERIFY(!ShortcutPending);
        QVERIFY(!m_form->mobility());
        QCOMPARE(m_form->opacityPosition(), 128);
        QCOMPARE(CurrentLang, 2);
        QCOMPARE(ui().button2->text(), QStringLiteral("Выхад"));

        // collectSettings hands back the values in force, which here must equal every stored key.
        SettingsValues handedBack;
        m_form->collectSettings(handedBack);
        SettingsValues expected;
        expected.autorun = true;
        expected.ontop = false;
        expected.mobility = false;
        expected.size = 700;
        expected.rotation = 7;
        expected.lang = 2;
        expected.opacity = 128;
        expected.ts1 = true;
        expected.ts2 = false;
        expected.ts3 = false;
        QCOMPARE(handedBack, expected);
    }

    void storedAngleTurnsEveryPart_data() {
        QTest::addColumn<QByteArray>("rotate");
        QTest::addColumn<float>("angle");
        // An angle is kept within 0 .. 360: -40 + 360 = 320.
        QTest::newRow("a stored 90 turns every part to 90") << QByteArray("90") << 90.0f;
        QTest::newRow("a stored -40 turns every part to 320") << QByteArray("-40") << 320.0f;
    }
    void storedAngleTurnsEveryPart() {
        QFETCH(QByteArray, rotate);
        QFETCH(float, angle);
        QVERIFY(writeSettingsFile("[Main]\nRotate=" + rotate + "\n"));
        m_form->FormCreate();
        // These parts turn about Y and the next five about Z; all take the same angle.
        for (const char* name :
             {"Model3D1", "Model3D2", "Model3D3", "Model3D4", "Model3D19", "Model3D20"})
            QCOMPARE(model(name).rotationY(), angle);
        for (const char* name : {"Model3D5", "Model3D6", "Model3D7", "Model3D8", "Model3D9"})
            QCOMPARE(model(name).rotationZ(), angle);
    }

    // A stored place that lies off every screen now comes back far enough to be grabbed;
    // the rule's cases are tst_treemotion's table. Here: past the bottom of a monitor below
    // the primary, it comes back to that monitor's bottom edge.
    void storedPlaceIsKeptReachable() {
        // Two stacked screens; a top of 4000 lies below both.
        m_screens = {kScreen, kScreenBelow};
        QVERIFY(writeSettingsFile("[Main]\nsize=540\ntop=4000\nleft=300\n"));
        m_form->FormCreate();
        // 2160 - 270 = 1890, so the 540-pixel tree's centre, 1890 + 270 = 2160, sits on the lower
        // monitor's bottom edge.
        QCOMPARE(m_tree->geometry, QRect(300, 2160 - 270, 540, 540));
    }

    void readOnlyFileStillCompletesStartUp() {
        const QByteArray stored = "[Main]\nsize=700\nLang=3\n";
        QVERIFY(writeSettingsFile(stored));
        // Read-only permissions make the save after start-up fail.
        QVERIFY(QFile::setPermissions(settingsPath(), QFile::ReadOwner | QFile::ReadGroup));
        m_form->FormCreate();

        // The failed save produces exactly one warning of our own and start-up still goes on.
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().startsWith(QLatin1String("yelkora: cannot save settings to ")),
                 qPrintable(warnings.first()));
        QCOMPARE(readFile(settingsPath()), stored);
        // Every step ran: stored values, first values for the rest, language, angle.
        QCOMPARE(m_tree->geometry, QRect(610, 0, 700, 700));
        QVERIFY(model("Model3D18").visible);
        QCOMPARE(ui().button2->text(), QStringLiteral("Вихід"));
        // No Rotate was stored, so the first angle 250 applies.
        QCOMPARE(model("Model3D20").rotationY(), 250.0f);
    }

    // --- Scene switches ---------------------------------------------------------------------

    void lampsOffMidBlinkBurnSteadily() {
        // The lamps start at scene time 0.
        turnLamps(true);
        m_now = 2.0; // L6 and LBlue are dark at the turn of their first fade
        scene().applyAnimations(m_now);
        QCOMPARE(scene().light("L6")->color, Argb(0));
        QCOMPARE(scene().material("LBlue")->emissive, Argb(0));

        // Taken before switching off, so exactly one repaint can be required for the switch.
        const int repaints = m_tree->repaints;
        turnLamps(false);
        QCOMPARE(m_tree->repaints, repaints + 1);
        for (const QString& name : kLampAnimations)
            QVERIFY2(!scene().animation(name)->enabled(), qPrintable(name));
        // clang-format off
        const QList<std::pair<const char*, Argb>> lights{
            {"L1", 0xFFFF0000}, {"L2", 0xFFFF0000}, {"L3", 0xFFADFF2F}, {"L4", 0xFFFFFF00},
            {"L5", 0xFFFFFF00}, {"L6", 0xFF00FFFF}, {"L7", 0xFF00FFFF}, {"L8", 0xFFFF0000}};
        // The same for the glass materials' emissive colours.
        const QList<std::pair<const char*, Argb>> glass{
            {"LRed", 0xFFFF0066}, {"LGreen", 0xFF00FF00}, {"LBlue", 0xFF00FFFF}, {"LYellow", 0xFFFFFF00}};
        // clang-format on
        for (const auto& [name, colour] : lights)
            QCOMPARE(scene().light(QString::fromLatin1(name))->color, colour);
        for (const auto& [name, colour] : glass)
            QCOMPARE(scene().material(QString::fromLatin1(name))->emissive, colour);
        // Steady lamps stay steady however the clock runs on.
        scene().applyAnimations(m_now + 3.0);
        QCOMPARE(scene().light("L6")->color, Argb(0xFF00FFFF));
    }

    void lampsOnRestartTheTimeline_data() {
        // The animation, how long after switch-on its fade begins, whether it drives a light or a
        // material, the target's name, and the target's steady colour.
        QTest::addColumn<QString>("animation");
        QTest::addColumn<double>("delay");
        QTest::addColumn<bool>("light");
        QTest::addColumn<QString>("target");
        QTest::addColumn<Argb>("steady");
        QTest::newRow("CL01 fades L6 out at once")
            << "CL01" << 0.0 << true << "L6" << Argb(0xFF00FFFF);
        QTest::newRow("CL03 waits 1.5 s, then fades L3")
            << "CL03" << 1.5 << true << "L3" << Argb(0xFFADFF2F);
        QTest::newRow("CL06 waits 3 s, then fades L8")
            << "CL06" << 3.0 << true << "L8" << Argb(0xFFFF0000);
        QTest::newRow("C2 waits 1.5 s, then fades LGreen")
            << "C2" << 1.5 << false << "LGreen" << Argb(0xFF00FF00);
        QTest::newRow("C4 waits 4.5 s, then fades LYellow")
            << "C4" << 4.5 << false << "LYellow" << Argb(0xFFFFFF00);
    }
    void lampsOnRestartTheTimeline() {
        QFETCH(QString, animation);
        QFETCH(double, delay);
        QFETCH(bool, light);
        QFETCH(QString, target);
        QFETCH(Argb, steady);
        // Reads the target's current colour from a light or from a material, as the row says.
        const auto value = [&] {
            return light ? scene().light(target)->color : scene().material(target)->emissive;
        };
        turnLamps(true);
        turnLamps(false);
        m_now = 100.0;
        // On, off, then on again at 100 s: the delays are measured from this switch-on, not from
        // scene time 0.
        turnLamps(true);
        QVERIFY(scene().animation(animation)->running());
        QCOMPARE(scene().animationFrameRate, 24);
        // A hundredth of a second before its delay ends, the target still shows its steady colour.
        scene().applyAnimations(m_now + delay - 0.01);
        QCOMPARE(value(), steady);
        // Two seconds into its run the fade has reached nothing.
        scene().applyAnimations(m_now + delay + 2.0);
        QCOMPARE(value(), Argb(0));
    }

    void dogAndCarpetSwitches_data() {
        // 2 picks ToggleSwitch2 for the dog, 3 picks ToggleSwitch3 for the rug and the stand.
        QTest::addColumn<int>("which");
        QTest::addColumn<QStringList>("models");
        QTest::newRow("the dog switch shows and hides the dog") << 2 << QStringList{"Model3D18"};
        QTest::newRow("the carpet switch shows and hides the rug and the stand")
            << 3 << QStringList{"Model3D19", "Model3D20"};
    }
    void dogAndCarpetSwitches() {
        QFETCH(int, which);
        QFETCH(QStringList, models);
        ToggleSwitch* toggle = which == 2 ? ui().ToggleSwitch2 : ui().ToggleSwitch3;
        // On, off and on again, so every change in both directions is checked.
        for (const bool on : {true, false, true}) {
            const int repaints = m_tree->repaints;
            toggle->setState(on ? ToggleSwitch::State::On : ToggleSwitch::State::Off);
            // Each change asks the tree for exactly one repaint.
            QCOMPARE(m_tree->repaints, repaints + 1);
            for (const QString& name : models)
                QCOMPARE(scene().model(name)->visible, on);
        }
        // Only its own switch's objects change.
        QVERIFY(scene().model(which == 2 ? "Model3D19" : "Model3D18")->visible);
    }

    // --- Languages --------------------------------------------------------------------------

    void languageSwitchSetsEveryText_data() {
        // The language index, the fourteen texts in panelTexts order, and the countdown line's
        // opening words.
        QTest::addColumn<int>("lang");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("leadIn");
        // clang-format off
        QTest::newRow("English") << 0 << QStringList{
            "Language", "Size", "Rotation", "Opacity", "Mobility", "On top", "Autostart", "OK",
            "Exit", "Dog", "Carpet", "Flashlights", "On", "Off"}
            << " Before the New Year remains : ";
        QTest::newRow("Russian") << 1 << QStringList{
            "Язык", "Размер", "Вращение", "Прозрачность", "Подвижность", "Поверх всех окон",
            "Автозагрузка", "OK", "Выход", "Собака", "Ковёр", "Фонарики", "Вкл", "Откл"}
            << " До Нового Года осталось : ";
        QTest::newRow("Belarusian") << 2 << QStringList{
            "Мова", "Памер", "Кручэнне", "Празрыстасць", "Рухомасць", "Па-над усімі вокнамі",
            "Аўтазагрузка", "OK", "Выхад", "Сабака", "Дыван", "Лiхтарыкi", "Укл", "Адкл"}
            << " Да Новага Года засталося : ";
        QTest::newRow("Ukrainian") << 3 << QStringList{
            "Мова", "Розмiр", "Обертання", "Прозорість", "Рухлiвiсть", "Поверх всiх вiкон",
            "Автозавантаження", "OK", "Вихід", "Собака", "Килим", "Ліхтарики", "Вкл", "Вiдк"}
            << " До Нового Року залишилося : ";
        // clang-format on
    }
    // setItemIndex raises no click, so the handler the user's click would trigger is called
    // directly.
    void languageSwitchSetsEveryText() {
        QFETCH(int, lang);
        QFETCH(QStringList, texts);
        QFETCH(QString, leadIn);
        ui().rg2->setItemIndex(lang);
        m_form->rg2CheckBoxClick();
        QCOMPARE(CurrentLang, lang);
        QCOMPARE(panelTexts(ui()), texts);
        // All three switches carry the same pair of captions as ToggleSwitch1.
        for (const ToggleSwitch* toggle :
             {ui().ToggleSwitch1, ui().ToggleSwitch2, ui().ToggleSwitch3}) {
            QCOMPARE(toggle->onCaption(), texts.at(12));
            QCOMPARE(toggle->offCaption(), texts.at(13));
        }
        // The countdown label str must begin with the language's lead-in.
        QVERIFY2(ui().str->text().startsWith(leadIn), qPrintable(ui().str->text()));
        // After a language change the two process-wide texts must hold the same string.
        QCOMPARE(MarqueeText, CountdownText);
    }

    // Several texts mix Latin and Cyrillic letters that look alike; each row pins one character to
    // its exact code point so the texts keep those letters.
    void mixedScriptLetters_data() {
        QTest::addColumn<int>("lang");
        QTest::addColumn<int>("row"); // index into the texts in the switch's order
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("codePoint");
        QTest::newRow("Ukrainian Size has a Latin i") << 3 << 1 << 4 << 0x0069;
        QTest::newRow("Ukrainian Mobility has Latin i twice") << 3 << 4 << 4 << 0x0069;
        QTest::newRow("Ukrainian Mobility, second Latin i") << 3 << 4 << 6 << 0x0069;
        QTest::newRow("Ukrainian On top has a Latin i") << 3 << 5 << 9 << 0x0069;
        QTest::newRow("Belarusian lamps end in a Latin i") << 2 << 11 << 8 << 0x0069;
        QTest::newRow("Ukrainian Off has a Latin i") << 3 << 13 << 1 << 0x0069;
        QTest::newRow("Ukrainian Opacity has a Cyrillic i") << 3 << 3 << 6 << 0x0456;
        QTest::newRow("Belarusian On top has a Cyrillic i") << 2 << 5 << 9 << 0x0456;
        QTest::newRow("Ukrainian Exit has a Cyrillic i") << 3 << 8 << 3 << 0x0456;
        QTest::newRow("Ukrainian lamps have a Cyrillic i") << 3 << 11 << 1 << 0x0456;
        QTest::newRow("Belarusian Autostart has a short u") << 2 << 6 << 1 << 0x045E;
        QTest::newRow("Russian Carpet has yo") << 1 << 10 << 3 << 0x0451;
        QTest::newRow("OK is Latin in Russian") << 1 << 7 << 0 << 0x004F;
        QTest::newRow("OK is Latin in Ukrainian") << 3 << 7 << 1 << 0x004B;
    }
    void mixedScriptLetters() {
        QFETCH(int, lang);
        QFETCH(int, row);
        QFETCH(int, at);
        QFETCH(int, codePoint);
        ui().rg2->setItemIndex(lang);
        m_form->rg2CheckBoxClick();
        // row indexes the texts in panelTexts order and at indexes a character within that text.
        const QString text = panelTexts(ui()).at(row);
        // Checked first so that a shorter text fails here instead of reading past its end.
        QVERIFY2(at < text.size(), qPrintable(text));
        QCOMPARE(int(text.at(at).unicode()), codePoint);
    }

    void storedLanguageAtStart_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("switch1");
        QTest::addColumn<QString>("button1");
        QTest::addColumn<QString>("leadIn");
        // The radio group clamps 7 to its last index, 3, and the language follows.
        QTest::newRow("a stored 7 selects Ukrainian")
            << QByteArray("7") << 3 << 3 << "Автозавантаження"
            << "OK"
            << " До Нового Року залишилося : ";
        // Nothing is selected: the design-time texts stay and the countdown stays English.
        QTest::newRow("a stored -5 selects nothing")
            << QByteArray("-5") << -1 << 0 << "Автозапуск" << QString::fromUtf16(u"\u041E\u041A")
            << " Before the New Year remains : ";
    }
    void storedLanguageAtStart() {
        QFETCH(QByteArray, stored);
        QFETCH(int, index);
        QFETCH(int, lang);
        QFETCH(QString, switch1);
        QFETCH(QString, button1);
        QFETCH(QString, leadIn);
        QVERIFY(writeSettingsFile("[Main]\nLang=" + stored + "\n"));
        m_form->FormCreate();
        QCOMPARE(ui().rg2->itemIndex(), index);
        QCOMPARE(CurrentLang, lang);
        QCOMPARE(ui().switch1->text(), switch1);
        QCOMPARE(ui().button1->text(), button1);
        QVERIFY2(ui().str->text().startsWith(leadIn), qPrintable(ui().str->text()));
        SettingsValues handedBack;
        m_form->collectSettings(handedBack);
        // What is handed back for saving is the language in force, not the raw stored value.
        QCOMPARE(handedBack.lang, lang);
    }

    // --- Sliders ----------------------------------------------------------------------------

    void sizeReleaseKeepsTheCentreOnScreen_data() {
        // The tree's place before the change, the size slider's new value, and the place expected
        // after the release.
        QTest::addColumn<QRect>("before");
        QTest::addColumn<int>("size");
        QTest::addColumn<QRect>("after");
        QTest::newRow("a tree in the middle grows in place")
            << QRect(500, 200, 540, 540) << 700 << QRect(500, 200, 700, 700);
        // The centre x, -1500 + 350 = -1150, is on the left monitor; y = 1080 - 350 = 730 puts the
        // centre, 730 + 350 = 1080, on that monitor's bottom edge.
        QTest::newRow("grown past the bottom of the monitor to the left, it comes up to it")
            << QRect(-1500, 800, 540, 540) << 701 << QRect(-1500, 1080 - 350, 701, 701);
    }
    void sizeReleaseKeepsTheCentreOnScreen() {
        QFETCH(QRect, before);
        QFETCH(int, size);
        QFETCH(QRect, after);
        m_screens = {kScreen, kLeftScreen};
        m_form->FormCreate();
        // Set after FormCreate so start-up's own clamp does not touch it.
        m_tree->geometry = before;
        // The raise timer is started so the test can see the slider change stop it and the release
        // start it again.
        m_form->BringToTop().start();
        // A position set from code raises changed, which stops the raise timer but does not resize
        // the tree.
        ui().sizebar->setPosition(size);
        QVERIFY(!m_form->BringToTop().isActive());
        QCOMPARE(m_tree->geometry, before); // the size waits for the release
        m_form->sizebarMouseUp();
        QCOMPARE(m_tree->geometry, after);
        QVERIFY(m_form->BringToTop().isActive());
    }

    void opacityRelease_data() {
        // Whether the tree's fade-in is running, and the opacity the scene must show after the
        // release.
        QTest::addColumn<bool>("fadingIn");
        QTest::addColumn<float>("reached");
        QTest::newRow("during the tree's fade-in nothing is set") << true << 0.36f;
        QTest::newRow("after the fade-in the tree takes the level at once")
            << false << float(100 / 255.0);
    }
    void opacityRelease() {
        QFETCH(bool, fadingIn);
        QFETCH(float, reached);
        m_tree->fadeIn = fadingIn;
        // 0.36 is about 92 of 255, below the slider's 100, so a running fade-in is left to climb
        // on its own.
        scene().setOpacity(0.36);
        ui().opacity->setPosition(100);
        QVERIFY(!m_form->BringToTop().isActive());
        m_form->opacityMouseUp();
        QCOMPARE(scene().opacity(), reached);
        QVERIFY(m_form->BringToTop().isActive());
    }

    // A key held on the size or opacity slider moves the slider at once; the tree takes the
    // value when the key comes up, or when the slider loses the keyboard first. Until then
    // what would be saved is what the tree shows, not what the slider says.
    void keyChangesReachTheTreeWhenTheyEnd_data() {
        // Which slider, which arrow key, whether the change ends by focus loss instead of key
        // release, and the value shown before and after.
        QTest::addColumn<QString>("slider");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("byFocusLoss");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        // clang-format off
        QTest::newRow("size, key released")        << "sizebar" << int(Qt::Key_Right) << false << 540 << 545;
        QTest::newRow("size, focus lost first")    << "sizebar" << int(Qt::Key_Right) << true  << 540 << 545;
        QTest::newRow("opacity, key released")     << "opacity" << int(Qt::Key_Left)  << false << 255 << 250;
        QTest::newRow("opacity, focus lost first") << "opacity" << int(Qt::Key_Left)  << true  << 255 << 250;
        // clang-format on
    }
    void keyChangesReachTheTreeWhenTheyEnd() {
        QFETCH(QString, slider);
        QFETCH(int, key);
        QFETCH(bool, byFocusLoss);
        QFETCH(int, before);
        QFETCH(int, after);
        // The panel must be shown and active for keyboard focus to reach a slider.
        m_form->FormCreate();
        m_form->show();
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        const bool size = slider == u"sizebar";
        TrackBar* bar = size ? ui().sizebar : ui().opacity;
        bar->setFocus(Qt::TabFocusReason);
        QVERIFY(bar->hasFocus());
        // What the tree shows: its height for size, or the scene opacity scaled to 0 .. 255.
        const auto shown = [&] {
            return size ? m_tree->geometry.height() : qRound(scene().opacity() * 255.0);
        };
        // What would be saved now, read back through collectSettings.
        const auto stored = [&] {
            SettingsValues values;
            m_form->collectSettings(values);
            return size ? values.size : values.opacity;
        };
        // The first values: a 540-pixel tree and full opacity, 255.
        QCOMPARE(shown(), before);

        // The key goes down and repeats while held: five steps.
        const auto k = Qt::Key(key);
        // The first press, then four auto-repeat release and press pairs: five one-step moves, so
        // 540 becomes 545 and 255 becomes 250.
        QTest::keyPress(bar, k);
        for (int repeat = 0; repeat < 4; ++repeat) {
            QKeyEvent up(QEvent::KeyRelease, k, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(bar, &up);
            QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(bar, &down);
        }
        // The slider moved at once, but auto-repeated releases do not end the change, so the tree
        // and the stored value still hold the old one.
        QCOMPARE(bar->position(), after);
        QCOMPARE(shown(), before);
        QCOMPARE(stored(), before);

        if (byFocusLoss) {
            // Moving focus to another control ends the change just as the key's release would.
            ui().switch1->setFocus(Qt::TabFocusReason);
            QVERIFY(!bar->hasFocus());
        } else {
            QTest::keyRelease(bar, k);
        }
        QCOMPARE(shown(), after);
        QCOMPARE(stored(), after);
        QVERIFY(m_form->BringToTop().isActive());
        // The release that follows a focus loss changes nothing more.
        if (byFocusLoss) {
            // The real release now reaches switch1, not the slider.
            QTest::keyRelease(ui().switch1, k);
            QCOMPARE(shown(), after);
        }
    }

    // Lowered below the level the tree's fade-in has reached, the opacity is set at once
    // and the fade-in ends there: the tree shows and keeps what the slider says.
    void opacityBelowARunningFadeInIsSetAtOnce() {
        m_form->FormCreate();
        m_tree->fadeIn = true;
        // 0.6 is about 153 of 255, above the slider's 100, so lowering the opacity ends the
        // fade-in.
        scene().setOpacity(0.6);
        ui().opacity->setPosition(100);
        m_form->opacityMouseUp();
        QVERIFY(!m_tree->fadeIn);
        QCOMPARE(scene().opacity(), float(100 / 255.0));
        SettingsValues values;
        m_form->collectSettings(values);
        QCOMPARE(values.opacity, 100);
    }

    void speedAppliesWhileDragging() {
        m_form->FormCreate();
        m_form->show();
        m_form->BringToTop().start();
        // Unlike size and opacity, the speed slider applies every step during the drag.
        TrackBar* speed = ui().speed;
        const int y = speed->height() / 2;
        // The press lands on position 0's place, where the first-run speed leaves the thumb.
        QTest::mousePress(speed, Qt::LeftButton, {}, QPoint(speed->thumbCentre(0), y));
        QTest::mouseMove(speed, QPoint(speed->thumbCentre(5), y));
        QCOMPARE(RotationStep, 5.0f);
        // The raise timer stays stopped while the thumb is dragged and starts again on release.
        QVERIFY(!m_form->BringToTop().isActive());
        QTest::mouseMove(speed, QPoint(speed->thumbCentre(-3), y));
        QCOMPARE(RotationStep, -3.0f);
        QTest::mouseRelease(speed, Qt::LeftButton, {}, QPoint(speed->thumbCentre(-3), y));
        QVERIFY(m_form->BringToTop().isActive());
        QCOMPARE(m_form->speedPosition(), -3);
    }

    // --- Check boxes, buttons, strip --------------------------------------------------------

    void checkBoxClicks() {
        m_form->FormCreate();
        m_form->show();
        // A click on the glyph's centre toggles the box; the first click on "On top" clears the
        // tree's on-top state.
        QTest::mouseClick(ui().switch2, Qt::LeftButton, {}, ui().switch2->glyphRect().center());
        QVERIFY(!m_tree->onTop);
        QTest::mouseClick(ui().switch2, Qt::LeftButton, {}, ui().switch2->glyphRect().center());
        QVERIFY(m_tree->onTop);
        // The autostart box marks the shortcut pending; the second click clears it again.
        QTest::mouseClick(ui().switch1, Qt::LeftButton, {}, ui().switch1->glyphRect().center());
        QVERIFY(ShortcutPending);
        QTest::mouseClick(ui().switch1, Qt::LeftButton, {}, ui().switch1->glyphRect().center());
        QVERIFY(!ShortcutPending);
    }

    void exitFadesTheTreeOutAndCloses_data() {
        // The opacity out of 255 when Exit is pressed, and how many fade ticks it takes until the
        // tree closes.
        QTest::addColumn<int>("opacity");
        QTest::addColumn<int>("ticks");
        QTest::newRow("from 15/255 the tree closes after two ticks") << 15 << 2;
        QTest::newRow("from 128/255 after eleven") << 128 << 11;
        QTest::newRow("from full opacity after twenty") << 255 << 20;
    }
    void exitFadesTheTreeOutAndCloses() {
        QFETCH(int, opacity);
        QFETCH(int, ticks);
        m_form->FormCreate();
        // Shows the panel at a place and starts its own fade-in.
        m_form->placeAndShow(QPoint(100, 100));
        m_form->showhide("s");
        m_tree->fadeIn = true;
        scene().setOpacity(opacity / 255.0);
        // Exit stops the tree's fade-in, starts the tree's fade-out, marks SettingsFadeOut and
        // runs the panel's fade timer.
        m_form->Button2Click();
        QVERIFY(!m_tree->fadeIn);
        QVERIFY(m_form->exitFadeRunning());
        QVERIFY(SettingsFadeOut);
        QVERIFY(m_form->poyavlenie1().isActive());
        // The fade timer is driven by hand; every tick before the last leaves some opacity.
        for (int i = 1; i < ticks; ++i) {
            m_form->ischezanieTimer();
            QVERIFY(scene().opacity() > 0.0f);
        }
        QCOMPARE(m_tree->closes, 0);
        // The last tick brings the opacity to zero and closes the tree exactly once.
        m_form->ischezanieTimer();
        QCOMPARE(scene().opacity(), 0.0f);
        QCOMPARE(m_tree->closes, 1);
        QVERIFY(!m_form->exitFadeRunning());
        // The panel's own fade-out is still under way.
        QVERIFY(m_form->poyavlenie1().isActive());
    }

    void okFadesThePanelOut() {
        // No FormCreate here: showing and fading the panel needs no settings.
        m_form->placeAndShow(QPoint(100, 100));
        m_form->showhide("s");
        // One tick of the panel's fade raises alpha from 0 to 15.
        m_form->poyavlenie1Timer();
        QCOMPARE(m_form->alpha(), 15);
        // OK starts only the panel's fade-out; the next tick takes alpha from 15 to 0 and hides
        // it, and the tree's exit fade never starts.
        QTest::mouseClick(ui().button1, Qt::LeftButton);
        QVERIFY(SettingsFadeOut);
        m_form->poyavlenie1Timer();
        QCOMPARE(m_form->alpha(), 0);
        QVERIFY(!m_form->isVisible());
        QVERIFY(!m_form->exitFadeRunning());
    }

    void stripReleaseKeepsThePanelOnScreen_data() {
        // The only screen, the panel's place before the strip is released, and the place expected
        // after.
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("before");
        QTest::addColumn<QPoint>("after");
        QTest::newRow("a panel on the screen stays")
            << kScreen << QPoint(100, 100) << QPoint(100, 100);
        QTest::newRow("off the left and top it comes to the corner")
            << kScreen << QPoint(-50, -20) << QPoint(0, 0);
        // These numbers imply a 320 x 239 panel: 1920 - 320 = 1600 and 1080 - 239 = 841.
        QTest::newRow("off the right and bottom it comes to those edges")
            << kScreen << QPoint(1700, 1000) << QPoint(1600, 841);
        // The panel is larger than the screen, so its right and bottom edges are aligned: 300 -
        // 320 = -20 and 200 - 239 = -39.
        QTest::newRow("on a screen smaller than the panel its right and bottom edges win")
            << QRect(0, 0, 300, 200) << QPoint(10, 10) << QPoint(-20, -39);
        // The primary monitor need not start at the origin: right of another and lower.
        QTest::newRow("left of and above a primary off the origin: its top-left corner")
            << QRect(1280, 200, 1920, 1080) << QPoint(100, 50) << QPoint(1280, 200);
        // This screen spans 1280 .. 3200 and 200 .. 1280, so 3200 - 320 = 2880 and 1280 - 239 =
        // 1041.
        QTest::newRow("right of and below a primary off the origin: its own far edges")
            << QRect(1280, 200, 1920, 1080) << QPoint(3300, 1400) << QPoint(2880, 1041);
    }
    void stripReleaseKeepsThePanelOnScreen() {
        QFETCH(QRect, screen);
        QFETCH(QPoint, before);
        QFETCH(QPoint, after);
        m_screens = {screen};
        m_form->placeAndShow(before);
        // A release on the drag strip image1 ends the move and applies the screen clamp.
        QTest::mouseRelease(ui().image1, Qt::LeftButton, {}, QPoint(50, 10));
        QCOMPARE(m_form->pos(), after);
    }

    void closeRequestHidesAtOnce() {
        m_form->FormCreate();
        m_form->placeAndShow(QPoint(100, 100));
        m_form->showhide("s");
        m_form->poyavlenie1Timer();
        // The close request is accepted, yet it only hides the panel and leaves the tree open.
        QVERIFY(m_form->close());
        QVERIFY(!m_form->isVisible());
        QCOMPARE(m_tree->closes, 0);
        // The next right-click on the tree shows it again from transparent.
        m_form->placeAndShow(QPoint(200, 200));
        m_form->showhide("s");
        QVERIFY(m_form->isVisible());
        QCOMPARE(m_form->alpha(), 0);
    }
};

// Creates the application object the panel needs and runs every private slot, with init and
// cleanup around each.
QTEST_MAIN(TestSettingsBehaviour)
#include "tst_settingsbehaviour.moc"
