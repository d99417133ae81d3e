// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// yelkora-snapshot --size N --time SECONDS --out FILE.png [--samples 4] [--angle DEGREES]
//                  [--background COLOUR] [--moving]
//   Renders the declared scene as the tree window shows it (creation bindings made, fully
//   opaque) SECONDS after the animations start, without a window. --angle turns the tree
//   to that stored Rotate angle with the lanterns and the dog carried round, as at start;
//   --background lays the frame over a flat desktop colour, otherwise the PNG keeps the
//   frame's transparency. --boxes FILE also writes, one line per visible model and one per
//   mesh of it, the box it covers in the image (x y width height, pixels), for close-ups.
//   --moving draws the frame as a software rasteriser draws the scene in motion (the turning
//   tree), to compare it with the still frame.
//   Needs an X display for OpenGL.
// yelkora-snapshot --stats
//   Prints per model its mesh count, vertex and triangle counts and its extent in the
//   scene at the declared pose, as JSON. Needs no display.
#include "AssetLibrary.h"
#include "EmbeddedAssets.h"
#include "OffscreenGL.h"
#include "Renderer.h"
#include "SceneModel.h"
#include "TreeMotion.h"
#include "X11Desktop.h"

#include <cstdio>
#include <limits>
#include <memory>
#include <QColor>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QOpenGLContext>
#include <QTextStream>

namespace {

void fail(const QString& message) {
    std::fprintf(stderr, "yelkora-snapshot: %s\n", qPrintable(message));
}

std::unique_ptr<yelkora::Scene> loadDeclaredScene(QString* error) {
    yelkora::initAssets();
    auto scene = yelkora::Scene::declared();
    if (!yelkora::loadSceneMeshes(*scene, yelkora::AssetLibrary(), error))
        return nullptr;
    yelkora::bindCreationMaterials(*scene);
    return scene;
}

QJsonArray range(float low, float high) {
    // Two decimals are all the extents are compared at; more only adds noise.
    const auto rounded = [](float v) {
        return std::round(static_cast<double>(v) * 1e4) / 1e4;
    };
    return QJsonArray{rounded(low), rounded(high)};
}

int printStats() {
    QString error;
    const auto scene = loadDeclaredScene(&error);
    if (!scene) {
        fail(error);
        return 1;
    }
    QJsonArray models;
    qint64 totalVertices = 0;
    qint64 totalTriangles = 0;
    for (const auto& model : scene->models()) {
        qint64 vertices = 0;
        qint64 triangles = 0;
        QVector3D low(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                      std::numeric_limits<float>::max());
        QVector3D high = -low;
        const QMatrix4x4 toScene = model->localToScene();
        for (const yelkora::ModelMesh& mesh : model->meshes) {
            if (!mesh.geometry)
                continue;
            const yelkora::MeshGeometry& g = *mesh.geometry;
            vertices += static_cast<qint64>(g.vertexCount());
            triangles += static_cast<qint64>(g.triangleCount());
            for (std::size_t i = 0; i < g.vertexCount(); ++i) {
                const QVector3D p = toScene.map(
                    QVector3D(g.positions[3 * i], g.positions[3 * i + 1], g.positions[3 * i + 2]));
                for (int axis = 0; axis < 3; ++axis) {
                    low[axis] = std::min(low[axis], p[axis]);
                    high[axis] = std::max(high[axis], p[axis]);
                }
            }
        }
        QJsonObject entry{{"name", model->name},
                          {"meshes", static_cast<int>(model->meshes.size())},
                          {"vertices", vertices},
                          {"triangles", triangles}};
        if (vertices > 0) {
            entry.insert("extent", QJsonObject{{"x", range(low.x(), high.x())},
                                               {"y", range(low.y(), high.y())},
                                               {"z", range(low.z(), high.z())}});
        }
        models.append(entry);
        totalVertices += vertices;
        totalTriangles += triangles;
    }
    const QJsonObject root{
        {"models", models}, {"totalVertices", totalVertices}, {"totalTriangles", totalTriangles}};
    std::fputs(QJsonDocument(root).toJson(QJsonDocument::Indented).constData(), stdout);
    return 0;
}

// Where vertices fall on a square image of `side` pixels: the box around them.
class ImageBox {
public:
    ImageBox(const QMatrix4x4& toClip, int side) : m_toClip(toClip), m_side(side) {}
    void add(const yelkora::MeshGeometry& g) {
        for (std::size_t i = 0; i < g.vertexCount(); ++i) {
            const QVector3D ndc = m_toClip.map(
                QVector3D(g.positions[3 * i], g.positions[3 * i + 1], g.positions[3 * i + 2]));
            const double x = (ndc.x() * 0.5 + 0.5) * m_side;
            const double y = (0.5 - ndc.y() * 0.5) * m_side;
            m_left = std::min(m_left, x);
            m_right = std::max(m_right, x);
            m_top = std::min(m_top, y);
            m_bottom = std::max(m_bottom, y);
        }
    }
    bool empty() const { return m_left > m_right; }
    // "x y width height" in whole pixels.
    QString text() const {
        const QRect r = QRectF(QPointF(m_left, m_top), QPointF(m_right, m_bottom)).toAlignedRect();
        return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

private:
    QMatrix4x4 m_toClip;
    int m_side;
    double m_left = std::numeric_limits<double>::max();
    double m_top = std::numeric_limits<double>::max();
    double m_right = -std::numeric_limits<double>::max();
    double m_bottom = -std::numeric_limits<double>::max();
};

// One line per visible model, "NAME x y width height", then one per mesh of it,
// "NAME:MATERIAL x y width height": the boxes they cover on a square image of `side` pixels.
bool writeScreenBoxes(const yelkora::Scene& scene, int side, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    const QMatrix4x4 viewProjection =
        scene.camera.projectionMatrix(side, side) * scene.camera.viewMatrix();
    for (const auto& model : scene.models()) {
        if (!model->visible)
            continue;
        const QMatrix4x4 toClip = viewProjection * model->localToScene();
        ImageBox whole(toClip, side);
        QStringList parts;
        for (const yelkora::ModelMesh& mesh : model->meshes) {
            if (!mesh.geometry || !mesh.material)
                continue;
            whole.add(*mesh.geometry);
            ImageBox part(toClip, side);
            part.add(*mesh.geometry);
            parts << model->name + ':' + mesh.material->name + ' ' + part.text();
        }
        if (whole.empty())
            continue;
        out << model->name << ' ' << whole.text() << '\n';
        for (const QString& line : parts)
            out << line << '\n';
    }
    return out.status() == QTextStream::Ok && file.flush();
}

} // namespace

int main(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--stats") == 0) {
            QCoreApplication app(argc, argv);
            return printStats();
        }
    }

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        QString reason;
        if (!yelkora::X11Desktop::displayReachable(&reason)) {
            fail(reason);
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders the tree scene to a PNG file."));
    parser.addHelpOption();
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        QStringLiteral("Side of the square image in pixels."),
                                        QStringLiteral("N"), QStringLiteral("540"));
    const QCommandLineOption timeOption(QStringLiteral("time"),
                                        QStringLiteral("Seconds after the animations start."),
                                        QStringLiteral("SECONDS"), QStringLiteral("0"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("PNG file to write."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption samplesOption(QStringLiteral("samples"),
                                           QStringLiteral("Antialiasing samples, 4 or 0."),
                                           QStringLiteral("N"), QStringLiteral("4"));
    const QCommandLineOption statsOption(QStringLiteral("stats"),
                                         QStringLiteral("Print the models' statistics as JSON."));
    const QCommandLineOption angleOption(QStringLiteral("angle"),
                                         QStringLiteral("The tree's Rotate angle in degrees."),
                                         QStringLiteral("DEGREES"));
    const QCommandLineOption backgroundOption(
        QStringLiteral("background"), QStringLiteral("Desktop colour under the frame (#rrggbb)."),
        QStringLiteral("COLOUR"));
    const QCommandLineOption boxesOption(
        QStringLiteral("boxes"), QStringLiteral("Also write each model's box in the image."),
        QStringLiteral("FILE"));
    const QCommandLineOption movingOption(
        QStringLiteral("moving"),
        QStringLiteral("Draw the frame of a moving scene, as a software rasteriser does."));
    parser.addOptions({sizeOption, timeOption, outOption, samplesOption, statsOption, angleOption,
                       backgroundOption, boxesOption, movingOption});
    parser.process(app);

    bool sizeOk = false;
    bool timeOk = false;
    bool samplesOk = false;
    const int side = parser.value(sizeOption).toInt(&sizeOk);
    const double time = parser.value(timeOption).toDouble(&timeOk);
    const int samples = parser.value(samplesOption).toInt(&samplesOk);
    if (!sizeOk || side <= 0 || side > 8192 || !timeOk || time < 0.0 || !samplesOk || samples < 0 ||
        parser.value(outOption).isEmpty()) {
        fail(QStringLiteral("usage: yelkora-snapshot --size N --time SECONDS --out FILE.png"));
        return 2;
    }

    QColor background;
    if (parser.isSet(backgroundOption)) {
        background = QColor::fromString(parser.value(backgroundOption));
        if (!background.isValid()) {
            fail(QStringLiteral("not a colour: %1").arg(parser.value(backgroundOption)));
            return 2;
        }
    }
    bool angleOk = true;
    const double angle =
        parser.isSet(angleOption) ? parser.value(angleOption).toDouble(&angleOk) : 0.0;
    if (!angleOk) {
        fail(QStringLiteral("not an angle: %1").arg(parser.value(angleOption)));
        return 2;
    }

    QString error;
    const auto scene = loadDeclaredScene(&error);
    if (!scene) {
        fail(error);
        return 1;
    }
    if (parser.isSet(angleOption)) {
        // As at start: the satellites' places are taken at the declared angle, then the
        // stored angle is restored and the first turning tick carries them round.
        yelkora::TreeMotion motion(*scene);
        scene->model(QStringLiteral("Model3D1"))->setRotationY(angle);
        yelkora::rotate(*scene);
        motion.turn(0.0);
    }

    yelkora::OffscreenGL context;
    if (!context.makeCurrent()) {
        fail(QStringLiteral("no OpenGL 3.3 context on this display"));
        return 1;
    }

    yelkora::Renderer renderer;
    if (!renderer.initialize(&error)) {
        fail(error);
        return 1;
    }
    renderer.expectFrameSize(QSize(side, side));
    renderer.upload(*scene, yelkora::AssetLibrary());
    renderer.setSamples(samples);
    scene->startAnimations(0.0);
    // Step the animations up to the moment as the window's frames would, so that those
    // that take their start colour from the property see the colour it held.
    scene->applyAnimations(0.0);
    const bool moving = parser.isSet(movingOption);
    if (moving)
        renderer.setSoftwareRasterizer(true);
    renderer.render(*scene, QSize(side, side), time,
                    moving ? yelkora::FrameQuality::Moving : yelkora::FrameQuality::Still);
    QImage image = renderer.grabFrame();
    renderer.release();
    if (background.isValid() && !image.isNull())
        image = yelkora::overBackground(image, background);
    if (image.isNull() || !image.save(parser.value(outOption), "PNG")) {
        fail(QStringLiteral("cannot write %1").arg(parser.value(outOption)));
        return 1;
    }
    if (parser.isSet(boxesOption) && !writeScreenBoxes(*scene, side, parser.value(boxesOption))) {
        fail(QStringLiteral("cannot write %1").arg(parser.value(boxesOption)));
        return 1;
    }
    return 0;
}
