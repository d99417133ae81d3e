// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// yelkora-bench: prints the rendering and start-up figures, one `name: value` a line.
// Run it under an X display (tools/with-display.sh -- build/yelkora-bench [--frames]).
//   frame_ms_msaa4, frame_ms_noaa   median frame of the real scene at 540 x 540 through the
//                                   tree window's redraw path (draw, present, read back,
//                                   reshape), finished with glFinish
//   reference_flat_ms               median frame of a synthetic scene of the declared size
//                                   (534 000 vertices, 852 000 triangles), flat shaded, no
//                                   MSAA: about the cheapest frame such a scene can have here
//   ratio_msaa4_to_reference        the first over the reference
//   frame_ms_moving                 median frame of a tree in motion, as the window draws it
//                                   while turning (on software GL: single-sampled, the
//                                   crown's far side left out, a frame over 600 pixels a side
//                                   drawn smaller and scaled up)
//   frame_cpu_ms_msaa4, _noaa, _moving  CPU time per frame of all the process's threads
//   idle_frames_per_s               frames drawn in a second with every animation stopped
//   first_frame_ms                  from starting the yelkora process to its first frame
//   peak_rss_mb                     the program's peak resident memory over a few seconds
// --side N draws the window's frames at N pixels a side instead of 540 (the reference and its
// ratio stay at 540).
// With --animate [seconds] (20 by default) it runs the program itself with its timers, in
// four states set by its settings file, at each size given with --size N[,N...] (540 and
// 1080 by default; the settings file's `size`), under Qt's scale factor given with
// --scale F (none by default), and prints for each state and size `STATE_SIZEpx_` followed
// by
//   cpu_percent_of_one_core         the program's CPU time over the span (all its threads)
//   frames_per_s                    frames the program drew and presented over the span
// for the states idle (speed 0, lamps off; the dog still blinks), lamps (speed 0, lamps on),
// turning (speed 5, lamps off) and turning_lamps (speed 5, lamps on). Names of states after
// the seconds (and the options) measure only those.
#include "OffscreenGL.h"
#include "TTreeW.h"
#include "X11Desktop.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSide = 540;
constexpr int kWarmupFrames = 3;
constexpr int kTimedFrames = 15;
constexpr int kReferenceVertices = 534000;
constexpr int kReferenceTriangles = 852000;
constexpr int kStartRuns = 3;
constexpr int kRunAfterFirstFrameMs = 4000;

double median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
}

void print(const char* name, double value) {
    std::printf("%s: %.2f\n", name, value);
    std::fflush(stdout);
}

void waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// CPU time of the whole process (the rasteriser's threads included), in milliseconds.
double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) {
        return t.tv_sec * 1e3 + t.tv_usec * 1e-3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct FrameTimes {
    double wallMs = 0.0; // median
    double cpuMs = 0.0;  // mean CPU time per frame over all threads
};

FrameTimes windowFrameMs(yelkora::TTreeW& window, int samples, bool moving = false) {
    window.setSamples(samples);
    // The whole scene drawn each frame: a still tree's blinking lamps would otherwise be
    // mixed from layers after a few frames, which is not the frame this figure is about.
    window.renderer().setLampLayers(false);
    QOpenGLFunctions* gl = window.glContext()->functions();
    std::vector<double> times;
    double cpuStart = 0.0;
    for (int i = 0; i < kWarmupFrames + kTimedFrames; ++i) {
        if (i == kWarmupFrames)
            cpuStart = processCpuMs();
        QElapsedTimer timer;
        timer.start();
        if (moving)
            window.repaintMoving();
        window.renderNow();
        gl->glFinish();
        const double ms = static_cast<double>(timer.nsecsElapsed()) * 1e-6;
        if (i >= kWarmupFrames)
            times.push_back(ms);
    }
    window.renderer().setLampLayers(true);
    return {median(times), (processCpuMs() - cpuStart) / kTimedFrames};
}

// Short strands of tiny triangles filling a cone the size of the tree, seen by the same
// camera: the shape of the declared scene's load without its materials.
double referenceFlatMs(const yelkora::Camera& camera) {
    yelkora::OffscreenGL context;
    if (!context.makeCurrent())
        return -1.0;
    QOpenGLFunctions_3_3_Core gl;
    gl.initializeOpenGLFunctions();

    QRandomGenerator random(20261231);
    std::vector<float> positions;
    positions.reserve(3 * kReferenceVertices);
    constexpr int kStrand = 60;
    QVector3D point;
    for (int i = 0; i < kReferenceVertices; ++i) {
        if (i % kStrand == 0) {
            // A fresh strand somewhere in the crown: floor at y = 6, tip at y = -7.
            const double height = random.generateDouble();
            const double radius = 5.5 * (1.0 - height) * std::sqrt(random.generateDouble());
            const double angle = 2.0 * M_PI * random.generateDouble();
            point = QVector3D(static_cast<float>(radius * std::cos(angle)),
                              static_cast<float>(6.0 - 13.0 * height),
                              static_cast<float>(radius * std::sin(angle)));
        } else {
            point += QVector3D(static_cast<float>(random.generateDouble() - 0.5),
                               static_cast<float>(random.generateDouble() - 0.5),
                               static_cast<float>(random.generateDouble() - 0.5)) *
                     0.08f;
        }
        positions.insert(positions.end(), {point.x(), point.y(), point.z()});
    }
    std::vector<std::uint32_t> indices;
    indices.reserve(3 * kReferenceTriangles);
    for (int t = 0; t < kReferenceTriangles; ++t) {
        const auto first = static_cast<std::uint32_t>(
            (static_cast<std::int64_t>(t) * (kReferenceVertices - 2)) / kReferenceTriangles);
        indices.insert(indices.end(), {first, first + 1, first + 2});
    }

    GLuint vao = 0, vbo = 0, ibo = 0;
    gl.glGenVertexArrays(1, &vao);
    gl.glBindVertexArray(vao);
    gl.glGenBuffers(1, &vbo);
    gl.glBindBuffer(GL_ARRAY_BUFFER, vbo);
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions.size() * sizeof(float)),
                    positions.data(), GL_STATIC_DRAW);
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    gl.glGenBuffers(1, &ibo);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                    static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                    GL_STATIC_DRAW);

    QOpenGLShaderProgram program;
    program.addShaderFromSourceCode(
        QOpenGLShader::Vertex, "#version 330 core\n"
                               "layout(location = 0) in vec3 a_position;\n"
                               "uniform mat4 u_mvp;\n"
                               "void main() { gl_Position = u_mvp * vec4(a_position, 1.0); }\n");
    program.addShaderFromSourceCode(QOpenGLShader::Fragment,
                                    "#version 330 core\n"
                                    "out vec4 fragColor;\n"
                                    "void main() { fragColor = vec4(0.1, 0.4, 0.2, 1.0); }\n");
    if (!program.link())
        return -1.0;

    GLuint fbo = 0, colour = 0, depth = 0;
    gl.glGenFramebuffers(1, &fbo);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.glGenRenderbuffers(1, &colour);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, colour);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSide, kSide);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    gl.glGenRenderbuffers(1, &depth);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, depth);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kSide, kSide);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);

    const QMatrix4x4 mvp = camera.projectionMatrix(kSide, kSide) * camera.viewMatrix();
    program.bind();
    program.setUniformValue("u_mvp", mvp);
    gl.glViewport(0, 0, kSide, kSide);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    std::vector<double> times;
    for (int i = 0; i < kWarmupFrames + kTimedFrames; ++i) {
        QElapsedTimer timer;
        timer.start();
        gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.glDrawElements(GL_TRIANGLES, 3 * kReferenceTriangles, GL_UNSIGNED_INT, nullptr);
        gl.glFinish();
        if (i >= kWarmupFrames)
            times.push_back(static_cast<double>(timer.nsecsElapsed()) * 1e-6);
    }
    const GLuint renderbuffers[] = {colour, depth};
    gl.glDeleteRenderbuffers(2, renderbuffers);
    gl.glDeleteFramebuffers(1, &fbo);
    gl.glDeleteBuffers(1, &vbo);
    gl.glDeleteBuffers(1, &ibo);
    gl.glDeleteVertexArrays(1, &vao);
    context.doneCurrent();
    return median(times);
}

double peakRssMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1.0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1.0;
}

// Starts the program as a user would and times it to its first presented frame; leaves it
// running a few seconds with its animations so the peak memory includes steady drawing.
bool runProgram(const QString& program, double* firstFrameMs, double* rssMb) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("YELKORA_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    // Folders of its own: a Yelkora the user runs would otherwise take each start over, and
    // the end of each run would save into the user's settings.
    QTemporaryDir folders;
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       folders.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folders.path());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    if (!process.waitForStarted(5000))
        return false;
    QByteArray output;
    while (!output.contains("first frame presented")) {
        if (!process.waitForReadyRead(20000))
            return false;
        output += process.readAllStandardOutput();
    }
    *firstFrameMs = static_cast<double>(timer.nsecsElapsed()) * 1e-6;
    QThread::msleep(kRunAfterFirstFrameMs);
    *rssMb = peakRssMb(process.processId());
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(2000);
    return true;
}

// CPU time of another process so far (all its threads), in seconds.
double processCpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1.0;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1.0;
    const double ticks = fields[11].toDouble() + fields[12].toDouble(); // utime, stime
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct AnimatedState {
    const char* name;
    int speed;
    bool lamps;
};

// clang-format off
constexpr std::array kAnimatedStates{
    AnimatedState{"idle",          0, false},
    AnimatedState{"lamps",         0, true},
    AnimatedState{"turning",       5, false},
    AnimatedState{"turning_lamps", 5, true},
};
// clang-format on

// Seconds the program runs before the span is measured: its fade-in, the still frame after
// it and anything drawn once when the lamps start (their layers), which on a busy machine
// runs well past four seconds.
constexpr int kAnimateSettleMs = 8000;

// Runs the program with a settings file for `state` and measures it from outside over
// `seconds`: its CPU time and the frames it reports.
// How the program is set up for a measured span: the tree's size in the settings file and
// Qt's scale factor (empty: none set).
struct AnimatedSetup {
    int size = kSide;
    QString scale;
};

bool measureAnimated(const QString& program, const AnimatedState& state, const AnimatedSetup& setup,
                     int seconds, double* cpuPercent, double* framesPerSecond) {
    QTemporaryDir config;
    if (!config.isValid() || !QDir(config.path()).mkpath(QStringLiteral("Festafir")))
        return false;
    QFile settings(config.filePath(QStringLiteral("Festafir/Settings.ini")));
    if (!settings.open(QIODevice::WriteOnly))
        return false;
    settings.write(QStringLiteral("[Main]\nsize=%1\nrotation=%2\nts1=%3\nts2=1\nts3=1\n"
                                  "autorun=0\nontop=1\nMobility=1\nOpacity=255\ntop=0\n"
                                  "left=100\n")
                       .arg(setup.size)
                       .arg(state.speed)
                       .arg(state.lamps ? 1 : 0)
                       .toLatin1());
    settings.close();

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Folders of its own, as for the start: a Yelkora the user runs is left alone.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), config.path());
    environment.insert(QStringLiteral("YELKORA_REPORT_FRAMES"), QStringLiteral("1"));
    if (!setup.scale.isEmpty())
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), setup.scale);
    process.setProcessEnvironment(environment);
    process.start(program, {});
    if (!process.waitForStarted(5000))
        return false;
    qint64 frames = 0;
    const auto framesSoFar = [&process, &frames] {
        while (process.waitForReadyRead(0) || process.bytesAvailable() > 0)
            frames += process.readAllStandardOutput().count("frame\n");
        return frames;
    };
    QThread::msleep(kAnimateSettleMs);
    const qint64 framesBefore = framesSoFar();
    const double cpuBefore = processCpuSeconds(process.processId());
    QElapsedTimer span;
    span.start();
    QThread::msleep(static_cast<unsigned long>(seconds) * 1000);
    const double cpuAfter = processCpuSeconds(process.processId());
    const double elapsed = static_cast<double>(span.nsecsElapsed()) * 1e-9;
    const qint64 framesAfter = framesSoFar();
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(2000);
    if (cpuBefore < 0.0 || cpuAfter < 0.0)
        return false;
    *cpuPercent = 100.0 * (cpuAfter - cpuBefore) / elapsed;
    *framesPerSecond = static_cast<double>(framesAfter - framesBefore) / elapsed;
    return true;
}

int animate(int seconds, const std::vector<int>& sizes, const QString& scale,
            const QStringList& only) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/yelkora");
    if (!scale.isEmpty())
        print("scale_factor", scale.toDouble());
    for (const int size : sizes) {
        for (const AnimatedState& state : kAnimatedStates) {
            if (!only.isEmpty() && !only.contains(QLatin1String(state.name)))
                continue;
            double cpu = 0.0;
            double frames = 0.0;
            if (!measureAnimated(program, state, {size, scale}, seconds, &cpu, &frames)) {
                std::fprintf(stderr,
                             "yelkora-bench: %s could not be measured in the state %s at %d px\n",
                             qPrintable(program), state.name, size);
                return 1;
            }
            const QString prefix = QStringLiteral("%1_%2px_").arg(state.name).arg(size);
            print(qPrintable(prefix + QStringLiteral("cpu_percent_of_one_core")), cpu);
            print(qPrintable(prefix + QStringLiteral("frames_per_s")), frames);
        }
    }
    return 0;
}

// The value after `option` in `arguments`, taken out of them with the option; empty when the
// option is not there.
QString takeOption(QStringList& arguments, const QString& option) {
    const qsizetype at = arguments.indexOf(option);
    if (at < 0)
        return {};
    const QString value = arguments.value(at + 1);
    arguments.remove(at, std::min<qsizetype>(2, arguments.size() - at));
    return value;
}

// "540,1080" as sizes; empty when any of them is not a whole number of pixels above zero.
std::vector<int> parseSizes(const QString& text) {
    std::vector<int> sizes;
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool number = false;
        const int size = item.toInt(&number);
        if (!number || size <= 0)
            return {};
        sizes.push_back(size);
    }
    return sizes;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        QString reason;
        if (!yelkora::X11Desktop::displayReachable(&reason)) {
            std::fprintf(stderr, "yelkora-bench: %s\n", qPrintable(reason));
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QGuiApplication app(argc, argv);

    const QStringList arguments = QCoreApplication::arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--animate")); at >= 0) {
        QStringList rest = arguments.mid(at + 1);
        const QString sizeText = takeOption(rest, QStringLiteral("--size"));
        const std::vector<int> sizes =
            parseSizes(sizeText.isEmpty() ? QStringLiteral("540,1080") : sizeText);
        const QString scale = takeOption(rest, QStringLiteral("--scale"));
        bool scaleValid = false;
        if (sizes.empty() ||
            (!scale.isEmpty() && (scale.toDouble(&scaleValid) <= 0.0 || !scaleValid))) {
            std::fprintf(
                stderr,
                "yelkora-bench: --size takes pixels (540,1080), --scale a factor above 0\n");
            return 2;
        }
        bool given = false;
        const int seconds = rest.value(0).toInt(&given);
        return animate(given && seconds > 0 ? seconds : 20, sizes, scale,
                       given ? rest.mid(1) : rest);
    }

    // --side N: the window's frame figures at N pixels a side (the reference stays at 540).
    QStringList frameArguments = arguments;
    const QString sideText = takeOption(frameArguments, QStringLiteral("--side"));
    const int side = sideText.isEmpty() ? kSide : sideText.toInt();
    if (side <= 0) {
        std::fprintf(stderr, "yelkora-bench: --side takes pixels (1080)\n");
        return 2;
    }
    FrameTimes msaa;
    FrameTimes noaa;
    FrameTimes moving;
    double idleFrames = 0.0;
    yelkora::Camera camera;
    {
        yelkora::TTreeW window;
        if (!window.ready()) {
            std::fprintf(stderr, "yelkora-bench: %s\n", qPrintable(window.failure()));
            return 1;
        }
        camera = window.scene().camera;
        window.resize(side, side);
        window.show();
        waitFor([&window] { return window.isExposed(); }, 5000);
        msaa = windowFrameMs(window, 4);
        noaa = windowFrameMs(window, 0);
        window.setSamples(4);
        moving = windowFrameMs(window, 4, true);

        // With every animation stopped nothing should be drawn at all.
        for (const auto& animation : window.scene().animations())
            animation->disable();
        window.renderNow();
        const quint64 before = window.framesRendered();
        QElapsedTimer idle;
        idle.start();
        waitFor([] { return false; }, 1000);
        idleFrames = static_cast<double>(window.framesRendered() - before) * 1000.0 /
                     static_cast<double>(idle.elapsed());
    }
    const double reference = referenceFlatMs(camera);

    print("frame_ms_msaa4", msaa.wallMs);
    print("frame_ms_noaa", noaa.wallMs);
    print("reference_flat_ms", reference);
    print("ratio_msaa4_to_reference", reference > 0.0 ? msaa.wallMs / reference : 0.0);
    print("frame_ms_moving", moving.wallMs);
    // Less disturbed by other work on the machine than the wall-clock figures.
    print("frame_cpu_ms_msaa4", msaa.cpuMs);
    print("frame_cpu_ms_noaa", noaa.cpuMs);
    print("frame_cpu_ms_moving", moving.cpuMs);
    print("idle_frames_per_s", idleFrames);

    // --frames: the frame figures only, for quick comparisons.
    if (QCoreApplication::arguments().contains(QStringLiteral("--frames")))
        return 0;
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/yelkora");
    std::vector<double> starts;
    double rss = 0.0;
    for (int run = 0; run < kStartRuns; ++run) {
        double firstFrame = 0.0;
        double peak = 0.0;
        if (!runProgram(program, &firstFrame, &peak)) {
            std::fprintf(stderr, "yelkora-bench: %s did not present a frame\n",
                         qPrintable(program));
            return 1;
        }
        starts.push_back(firstFrame);
        rss = std::max(rss, peak);
    }
    print("first_frame_ms", median(starts));
    print("peak_rss_mb", rss);
    return 0;
}
