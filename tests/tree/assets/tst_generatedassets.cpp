// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The generated meshes and images as files: their glTF layout and material names, the
// size of every model in its own units and at its place in the scene, the textures'
// sizes and content, and that the generator repeats itself byte for byte.
#include "EmbeddedAssets.h"
#include "SceneModel.h"
#include "TextureLevels.h"
#include "TreeMotion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QQuaternion>
#include <QTemporaryDir>
#include <QTest>
#include <QVector3D>
#include <tiny_gltf.h>
#include <tuple>

namespace {

// The generated files in the build tree that every test reads.
const QString kAssetDir = QStringLiteral(YELKORA_BINARY_DIR "/assets");

// One glb mesh as the tests see it, with parallel per-vertex arrays and a flat triangle index
// list.
struct LoadedMesh {
    QString name;
    QString material; // empty: none in the file
    std::vector<QVector3D> positions;
    std::vector<QVector3D> normals;
    std::vector<QVector2D> texCoords;
    std::vector<std::uint32_t> indices;
};

// Reads a glb the way the program's loader does, insisting on the layout the generator
// promises: one primitive per mesh, float attributes, uint32 indices.
std::vector<LoadedMesh> loadGlb(const QString& file, QString* error) {
    // On any failure this returns an empty list with *error set. A file with no meshes also
    // returns an empty list but leaves *error untouched, so callers check emptiness first.
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string err, warn;
    if (!loader.LoadBinaryFromFile(&model, &err, &warn, (kAssetDir + '/' + file).toStdString())) {
        *error = QString::fromStdString(err);
        return {};
    }
    std::vector<LoadedMesh> out;
    for (const auto& mesh : model.meshes) {
        if (mesh.primitives.size() != 1) {
            *error = QStringLiteral("%1 has %2 primitives")
                         .arg(QString::fromStdString(mesh.name))
                         .arg(mesh.primitives.size());
            return {};
        }
        const auto& primitive = mesh.primitives.front();
        LoadedMesh m;
        m.name = QString::fromStdString(mesh.name);
        if (primitive.material >= 0)
            m.material = QString::fromStdString(model.materials.at(primitive.material).name);
        // Gives a pointer to an accessor's first element, or null when its type or component type
        // differs from the one asked for. The per-type check below relies on that null.
        auto data = [&](int index, int type, int componentType) -> const unsigned char* {
            const auto& accessor = model.accessors.at(index);
            if (accessor.type != type || accessor.componentType != componentType)
                return nullptr;
            const auto& view = model.bufferViews.at(accessor.bufferView);
            return model.buffers.at(view.buffer).data.data() + view.byteOffset +
                   accessor.byteOffset;
        };
        // All three attributes must be present before any of them is read.
        for (const char* attribute : {"POSITION", "NORMAL", "TEXCOORD_0"})
            if (!primitive.attributes.count(attribute)) {
                *error = QStringLiteral("%1 lacks %2").arg(m.name, attribute);
                return {};
            }
        // The POSITION accessor's count sets the vertex count for normals and texture coordinates
        // too.
        const int count = int(model.accessors.at(primitive.attributes.at("POSITION")).count);
        const auto* p =
            reinterpret_cast<const float*>(data(primitive.attributes.at("POSITION"),
                                                TINYGLTF_TYPE_VEC3, TINYGLTF_COMPONENT_TYPE_FLOAT));
        const auto* n = reinterpret_cast<const float*>(data(
            primitive.attributes.at("NORMAL"), TINYGLTF_TYPE_VEC3, TINYGLTF_COMPONENT_TYPE_FLOAT));
        const auto* t =
            reinterpret_cast<const float*>(data(primitive.attributes.at("TEXCOORD_0"),
                                                TINYGLTF_TYPE_VEC2, TINYGLTF_COMPONENT_TYPE_FLOAT));
        const auto* i = reinterpret_cast<const std::uint32_t*>(
            data(primitive.indices, TINYGLTF_TYPE_SCALAR, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT));
        if (!p || !n || !t || !i) {
            *error = QStringLiteral("%1: unexpected attribute or index types").arg(m.name);
            return {};
        }
        for (int k = 0; k < count; ++k) {
            m.positions.emplace_back(p[3 * k], p[3 * k + 1], p[3 * k + 2]);
            m.normals.emplace_back(n[3 * k], n[3 * k + 1], n[3 * k + 2]);
            m.texCoords.emplace_back(t[2 * k], t[2 * k + 1]);
        }
        m.indices.assign(i, i + model.accessors.at(primitive.indices).count);
        out.push_back(std::move(m));
    }
    return out;
}

// Starts inverted (min at +max float, max at −max float), so the first add sets both bounds. An
// Extent that never gets a point keeps min above max.
struct Extent {
    QVector3D min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::max()};
    QVector3D max{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                  -std::numeric_limits<float>::max()};
    void add(const QVector3D& p) {
        for (int k = 0; k < 3; ++k) {
            min[k] = std::min(min[k], p[k]);
            max[k] = std::max(max[k], p[k]);
        }
    }
};

// The scene's rule: q = qX * qY * qZ of the turning angles, p -> q (scale * p) q^-1 + position.
struct Placement {
    // Angles are in degrees. apply scales, then turns by qX·qY·qZ, then moves. For example, the
    // rug row's corner (1.5, 0, 1.5) with scale (5, 1, 5), angles (180, 0, 0) and position (0, 6,
    // 0) goes to (7.5, 0, 7.5), then (7.5, 0, −7.5), then (7.5, 6, −7.5).
    QVector3D position, scale, angles;
    QVector3D apply(const QVector3D& p) const {
        const QQuaternion q = QQuaternion::fromAxisAndAngle(1, 0, 0, angles.x()) *
                              QQuaternion::fromAxisAndAngle(0, 1, 0, angles.y()) *
                              QQuaternion::fromAxisAndAngle(0, 0, 1, angles.z());
        return q.rotatedVector(scale * p) + position;
    }
};

// Signed volume of a triangle list: positive when its faces wind counter-clockwise seen
// from outside.
double signedVolume(const LoadedMesh& mesh) {
    // Adds the signed volume of the tetrahedron each triangle forms with the origin. For a closed
    // surface the sum does not depend on where the origin is. For example, the triangle (1,0,0),
    // (0,1,0), (0,0,1) contributes 1/6.
    double volume = 0;
    for (std::size_t k = 0; k + 2 < mesh.indices.size(); k += 3) {
        const QVector3D a = mesh.positions[mesh.indices[k]],
                        b = mesh.positions[mesh.indices[k + 1]],
                        c = mesh.positions[mesh.indices[k + 2]];
        volume += QVector3D::dotProduct(a, QVector3D::crossProduct(b, c)) / 6.0;
    }
    return volume;
}

// The dog's one mesh, or an empty one (with the reason in *error).
LoadedMesh loadDog(QString* error, const QString& file = QStringLiteral("Model3D18.glb")) {
    // loadGlb may already have set *error. Only when it has not does a wrong mesh count supply the
    // reason. Callers detect failure by empty positions.
    auto meshes = loadGlb(file, error);
    if (meshes.size() != 1) {
        if (error->isEmpty())
            *error = QStringLiteral("the dog has %1 meshes").arg(meshes.size());
        return {};
    }
    return std::move(meshes.front());
}

// Vertices at the same place, as groups of indices: where texture islands meet, the
// surface repeats its vertices, one copy per island.
std::vector<std::vector<std::uint32_t>> coincidentVertices(const LoadedMesh& mesh) {
    // Positions are matched exactly, as floats. Indices are pushed in increasing order, so each
    // group's front() is its lowest index, which the weld below relies on.
    std::map<std::tuple<float, float, float>, std::vector<std::uint32_t>> at;
    for (std::uint32_t k = 0; k < mesh.positions.size(); ++k) {
        const QVector3D& p = mesh.positions[k];
        at[{p.x(), p.y(), p.z()}].push_back(k);
    }
    std::vector<std::vector<std::uint32_t>> groups;
    for (auto& [place, indices] : at)
        if (indices.size() > 1)
            groups.push_back(std::move(indices));
    return groups;
}

// Where a model's triangles cover a plane seen along `view`, orthographically: a grid of
// `cells` x `cells` cells of `size` from `lowest` (in the plane's right and up), each cell
// sampled at four points as 4x multisampling does.
struct Coverage {
    // samples holds one entry per cell, row-major, cells × cells in all.
    int cells = 0;
    std::vector<std::uint8_t> samples; // covered samples of each cell, 0 to 4

    // Counts cells with at least one covered sample.
    int covered() const {
        return static_cast<int>(
            std::count_if(samples.begin(), samples.end(), [](std::uint8_t n) { return n > 0; }));
    }
    // Covered area in whole cells: cells holding 4, 2 and 0 samples give 1.5.
    double sampled() const {
        double total = 0;
        for (const std::uint8_t n : samples)
            total += n;
        return total / 4.0;
    }
    // Share of the cells covered here that have a cell covered in `other` within one cell.
    double within1(const Coverage& other) const {
        // A 3×3 neighbourhood in other is checked for each covered cell here. With nothing covered
        // here the share is 0, because the divisor is at least 1.
        int found = 0;
        for (int y = 0; y < cells; ++y)
            for (int x = 0; x < cells; ++x) {
                if (!samples[y * cells + x])
                    continue;
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx) {
                        const int u = x + dx, v = y + dy;
                        near = u >= 0 && v >= 0 && u < cells && v < cells &&
                               other.samples[v * cells + u] > 0;
                    }
                found += near;
            }
        return double(found) / std::max(1, covered());
    }
};

// Two orthonormal axes across the plane of view, onto which points are projected orthographically.
struct View {
    QVector3D right, up;
};

// along points from the azimuth in the x-z plane, raised by the elevation. At azimuth 0 and
// elevation 0, along = (1,0,0), right = (0,0,1) and up = (0,1,0).
View viewFrom(double azimuthDegrees, double elevationDegrees) {
    const double a = qDegreesToRadians(azimuthDegrees), e = qDegreesToRadians(elevationDegrees);
    const QVector3D along(float(std::cos(e) * std::cos(a)), float(std::sin(e)),
                          float(std::cos(e) * std::sin(a)));
    const QVector3D right = QVector3D::crossProduct(along, {0, 1, 0}).normalized();
    return {right, QVector3D::crossProduct(right, along)};
}

// Projects each triangle into grid units, then tests four fixed sample points in every cell of its
// clamped bounding box. hit keeps one flag per sample, so overlapping triangles never count a
// sample twice. Each cell's flags are finally summed to 0..4.
Coverage coverageOf(const std::vector<LoadedMesh>& meshes, const View& view, QPointF lowest,
                    double size, int cells) {
    Coverage out;
    out.cells = cells;
    out.samples.assign(static_cast<std::size_t>(cells) * cells, 0);
    const QPointF offsets[4] = {{0.375, 0.125}, {0.875, 0.375}, {0.125, 0.625}, {0.625, 0.875}};
    std::vector<std::uint8_t> hit(out.samples.size() * 4, 0);
    for (const LoadedMesh& mesh : meshes) {
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            QPointF c[3];
            for (int k = 0; k < 3; ++k) {
                const QVector3D p = mesh.positions[mesh.indices[t + k]];
                c[k] = {(QVector3D::dotProduct(p, view.right) - lowest.x()) / size,
                        (QVector3D::dotProduct(p, view.up) - lowest.y()) / size};
            }
            // Twice the signed area of a, b, p: positive when p lies to the left of a→b.
            const auto edge = [](QPointF a, QPointF b, QPointF p) {
                return (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
            };
            // Degenerate triangles are skipped. Multiplying by area rather than dividing still
            // gives inside points three non-negative values for either winding.
            const double area = edge(c[0], c[1], c[2]);
            if (area == 0)
                continue;
            const int x0 = std::max(0, int(std::floor(std::min({c[0].x(), c[1].x(), c[2].x()}))));
            // Cells are unit squares in grid space, so the floor of the largest coordinate is the
            // last cell touched.
            const int x1 =
                std::min(cells - 1, int(std::floor(std::max({c[0].x(), c[1].x(), c[2].x()}))));
            const int y0 = std::max(0, int(std::floor(std::min({c[0].y(), c[1].y(), c[2].y()}))));
            const int y1 =
                std::min(cells - 1, int(std::floor(std::max({c[0].y(), c[1].y(), c[2].y()}))));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    for (int k = 0; k < 4; ++k) {
                        const QPointF p(x + offsets[k].x(), y + offsets[k].y());
                        const double w0 = edge(c[1], c[2], p) * area,
                                     w1 = edge(c[2], c[0], p) * area,
                                     w2 = edge(c[0], c[1], p) * area;
                        if (w0 >= 0 && w1 >= 0 && w2 >= 0)
                            hit[(static_cast<std::size_t>(y) * cells + x) * 4 + k] = 1;
                    }
        }
    }
    // Folds the four sample flags of each cell into its count.
    for (std::size_t i = 0; i < out.samples.size(); ++i)
        out.samples[i] = hit[4 * i] + hit[4 * i + 1] + hit[4 * i + 2] + hit[4 * i + 3];
    return out;
}

// An ornament's room as the needles must leave it: a ball, or an upright cylinder (its
// axis along the scene's y), in scene units.
struct Ornament {
    // A ball uses centre and radius. A cylinder also uses low and high in y. margin is how near a
    // needle may come.
    QString name;
    QVector3D centre;
    float radius = 0;
    float low = 0, high = 0; // the cylinder's ends in y; a ball has none
    bool ball = false;
    float margin = 0;

    // For a ball this is the distance to the sphere, negative inside. For a cylinder it is the
    // distance to the capped solid and 0 inside. For example, radius 1, ends 0 and 2, and a point
    // 4 out horizontally at y = 5 give hypot(3, 3) ≈ 4.24.
    float distance(const QVector3D& p) const {
        if (ball)
            return (p - centre).length() - radius;
        const float across =
            std::max(0.0f, std::hypot(p.x() - centre.x(), p.z() - centre.z()) - radius);
        const float along = std::max({0.0f, low - p.y(), p.y() - high});
        return std::hypot(across, along);
    }
};

// The ornament round the scene points of `meshes`: a ball fits their box, a cylinder
// holds every point.
Ornament ornamentOf(const QString& name, const std::vector<QVector3D>& points, bool ball,
                    float margin) {
    // A ball's radius is half the box diagonal over √3, which is half the side for a cube box: a
    // box 0.86 wide on every axis gives 0.43. A cylinder takes the box's y ends and the farthest
    // horizontal distance of any point from the box centre.
    Extent box;
    for (const QVector3D& p : points)
        box.add(p);
    Ornament o{name, (box.min + box.max) / 2, 0, box.min.y(), box.max.y(), ball, margin};
    if (ball) {
        o.radius = (box.max - box.min).length() / 2 / std::sqrt(3.0f);
    } else {
        for (const QVector3D& p : points)
            o.radius = std::max(o.radius, std::hypot(p.x() - o.centre.x(), p.z() - o.centre.z()));
    }
    return o;
}

// Whether any point of the triangle comes nearer the ornament than its margin: the
// triangle is walked on a grid a hundredth of a unit fine.
bool triangleEnters(const QVector3D& a, const QVector3D& b, const QVector3D& c, const Ornament& o) {
    // Every point of the triangle lies within spread of its middle, and the distance to the
    // ornament changes no more than the point moves. So when the middle is farther than spread +
    // margin, no point can be inside the margin and the walk is skipped.
    const QVector3D middle = (a + b + c) / 3;
    const float spread =
        std::max({(a - middle).length(), (b - middle).length(), (c - middle).length()});
    if (o.distance(middle) > spread + o.margin)
        return false;
    const float longest = std::max({(b - a).length(), (c - b).length(), (a - c).length()});
    // The longest edge sets the grid. A 0.3-long edge gives n = 30, which means 31 × 32 / 2 = 496
    // points in the triangle.
    const int n = std::max(1, int(std::ceil(longest / 0.01f)));
    for (int i = 0; i <= n; ++i)
        for (int j = 0; i + j <= n; ++j)
            if (o.distance(a + (b - a) * (float(i) / n) + (c - a) * (float(j) / n)) < o.margin)
                return true;
    return false;
}

// Files are taken in name order, and each file's name is hashed with its contents, so a renamed
// file changes the result. Any unreadable file returns an empty array, which the caller rejects.
QByteArray hashOfDir(const QString& dir) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QStringList files = QDir(dir).entryList(QDir::Files, QDir::Name);
    for (const QString& name : files) {
        QFile file(dir + '/' + name);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        hash.addData(name.toUtf8());
        hash.addData(file.readAll());
    }
    return hash.result().toHex();
}

} // namespace

class TestGeneratedAssets : public QObject {
    Q_OBJECT

    // The dog's fine mesh and its coarse level, which has to fit the same coat.
    static void bothDogs() {
        // Each row names one dog file, so the two dog tests below check the fine mesh and its
        // coarse level alike.
        QTest::addColumn<QString>("file");
        QTest::newRow("fine") << "Model3D18.glb";
        QTest::newRow("coarse") << "Model3D18.coarse.glb";
    }

private slots:
    void modelFilesHaveTheDeclaredMeshesAndMaterials_data();
    void modelFilesHaveTheDeclaredMeshesAndMaterials();
    void modelsHaveTheirDeclaredSize_data();
    void modelsHaveTheirDeclaredSize();
    void baublesHangWhereDeclared();
    void noNeedleEntersAnOrnament_data();
    void noNeedleEntersAnOrnament();
    void solidMeshesFaceOutwards_data();
    void solidMeshesFaceOutwards();
    void rugIsAFlatGridIntoItsImage();
    void imagesHaveTheirSizes_data();
    void imagesHaveTheirSizes();
    void needleGreenStartsAtTheFirstTexel();
    void rugImageIsTwoMirroredIslands();
    void dogImagesDifferOnlyInTheEyes();
    void dogIsSmoothAcrossItsTextureIslands_data() { bothDogs(); }
    void dogIsSmoothAcrossItsTextureIslands();
    void dogIsClosedAndFacesOutwardEverywhere_data() { bothDogs(); }
    void dogIsClosedAndFacesOutwardEverywhere();
    void dogRestsOnTheRugWhereverItIsCarried_data();
    void dogRestsOnTheRugWhereverItIsCarried();
    void coarseLevelsKeepTheirModelsCoverageAndOutline_data();
    void coarseLevelsKeepTheirModelsCoverageAndOutline();
    void embeddedBlobServesTheGeneratedFiles();
    void generatorRepeatsItselfByteForByte();
};

// Each row gives a file and the material name of each of its meshes, in file order; "" stands for
// a mesh without one. Model3D6 lists its 12 part before its 02 part, while every other bauble file
// has 02 first.
void TestGeneratedAssets::modelFilesHaveTheDeclaredMeshesAndMaterials_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("materials"); // empty: no material in the file
    auto baubles = [](int n, bool hangerFirst) {
        const QString m = QStringLiteral("Model3D%1Mat").arg(n);
        return hangerFirst
                   ? QStringList{m + "01", m + "11", m + "21", m + "12", m + "02", m + "22"}
                   : QStringList{m + "01", m + "11", m + "21", m + "02", m + "12", m + "22"};
    };
    QTest::newRow("the trunk is one mesh bound later") << "Model3D1.glb" << QStringList{""};
    QTest::newRow("and so is the coarse trunk") << "Model3D1.coarse.glb" << QStringList{""};
    QTest::newRow("the lower branches are three meshes bound later")
        << "Model3D2.glb" << QStringList{"", "", ""};
    QTest::newRow("the top branches are one mesh bound later") << "Model3D3.glb" << QStringList{""};
    QTest::newRow("the middle branches are one mesh bound later")
        << "Model3D4.glb" << QStringList{""};
    QTest::newRow("so are the lower branches' coarse needles")
        << "Model3D2.coarse.glb" << QStringList{"", "", ""};
    QTest::newRow("the top branches' coarse needles") << "Model3D3.coarse.glb" << QStringList{""};
    QTest::newRow("and the middle branches' coarse needles")
        << "Model3D4.coarse.glb" << QStringList{""};
    for (int n = 5; n <= 9; ++n) {
        QTest::addRow("Model3D%d carries its six bauble materials", n)
            << QStringLiteral("Model3D%1.glb").arg(n) << baubles(n, n == 6);
        QTest::addRow("Model3D%d's coarse baubles carry them in the same order", n)
            << QStringLiteral("Model3D%1.coarse.glb").arg(n) << baubles(n, n == 6);
    }
    QTest::newRow("the lantern carries blue glass, frame and rod")
        << "Lantern.glb" << QStringList{"LBlue", "Model3D10Mat01", "Model3D10Mat21"};
    QTest::newRow("the dog is one mesh bound later") << "Model3D18.glb" << QStringList{""};
    QTest::newRow("and so is the coarse dog") << "Model3D18.coarse.glb" << QStringList{""};
    QTest::newRow("the rug is one mesh bound later") << "Model3D19.glb" << QStringList{""};
    QTest::newRow("the stand is one mesh bound later") << "Model3D20.glb" << QStringList{""};
}

// Besides the material list, every mesh must be a non-empty triangle list whose indices all fall
// inside its vertex array, with unit normals to within 1e-3.
void TestGeneratedAssets::modelFilesHaveTheDeclaredMeshesAndMaterials() {
    QFETCH(QString, file);
    QFETCH(QStringList, materials);
    QString error;
    const auto meshes = loadGlb(file, &error);
    QVERIFY2(!meshes.empty(), qPrintable(error));
    QStringList found;
    for (const LoadedMesh& mesh : meshes) {
        found << mesh.material;
        QVERIFY(!mesh.indices.empty() && mesh.indices.size() % 3 == 0);
        QVERIFY(*std::max_element(mesh.indices.begin(), mesh.indices.end()) <
                mesh.positions.size());
        for (const QVector3D& n : mesh.normals)
            QVERIFY2(std::abs(n.length() - 1) < 1e-3, qPrintable(mesh.name));
    }
    QCOMPARE(found, materials);
}

// Each row gives a model's placement (position, scale, turning angles) and the boxes it must have
// in its own units and in the scene.
void TestGeneratedAssets::modelsHaveTheirDeclaredSize_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QVector3D>("position");
    QTest::addColumn<QVector3D>("scale");
    QTest::addColumn<QVector3D>("angles");
    QTest::addColumn<QVector3D>("ownMin");
    QTest::addColumn<QVector3D>("ownMax");
    QTest::addColumn<QVector3D>("sceneMin");
    QTest::addColumn<QVector3D>("sceneMax");
    // The placement most models share: position (0, 6, 0), and for the tree's parts angles (180,
    // 250, 0).
    const QVector3D floor(0, 6, 0), tree(180, 250, 0);
    // clang-format off
    QTest::newRow("the trunk reaches from the floor to 6.4 above the middle")
        << "Model3D1.glb" << floor << QVector3D(500, 500, 500) << tree
        << QVector3D(-0.0095, 0, -0.0088) << QVector3D(0.0081, 0.0248, 0.0102)
        << QVector3D(-5.01, -6.40, -3.83) << QVector3D(4.06, 6.00, 4.70);
    QTest::newRow("the lower branches spread 5.5 wide near the floor")
        << "Model3D2.glb" << floor << QVector3D(5, 5, 5) << tree
        << QVector3D(-1.0594, 0.0426, -0.9842) << QVector3D(0.9026, 1.3370, 1.1291)
        << QVector3D(-5.55, -0.68, -4.34) << QVector3D(4.57, 5.79, 5.21);
    QTest::newRow("the top branches end in the treetop at -7")
        << "Model3D3.glb" << floor << QVector3D(5, 5, 5) << tree
        << QVector3D(-0.4564, 1.0936, -0.6733) << QVector3D(0.6504, 2.6012, 0.5459)
        << QVector3D(-2.31, -7.01, -3.12) << QVector3D(3.17, 0.53, 2.31);
    QTest::newRow("the middle branches fill the middle height")
        << "Model3D4.glb" << floor << QVector3D(5, 5, 5) << tree
        << QVector3D(-0.7027, 0.8039, -0.5096) << QVector3D(0.6346, 1.5590, 0.6137)
        << QVector3D(-3.05, -1.79, -3.47) << QVector3D(2.82, 1.98, 3.69);
    QTest::newRow("a lantern is 0.75 wide and 1.2 tall")
        << "Lantern.glb" << QVector3D(1.3, 0.7, -2.45) << QVector3D(0.15, 0.15, 0.15) << QVector3D(0, 0, 180)
        << QVector3D(-2.5, 0, -2.1651) << QVector3D(2.5, 8, 2.1651)
        << QVector3D(0.925, -0.5, -2.775) << QVector3D(1.675, 0.7, -2.125);
    QTest::newRow("the dog sits left of the tree on the floor")
        << "Model3D18.glb" << QVector3D(-6, 0.8, -2) << QVector3D(0.8, 0.9, 0.9) << QVector3D(180, 165, 0)
        << QVector3D(-2.4725, -5.8260, -5.7242) << QVector3D(2.1588, 1.4985, 2.1059)
        << QVector3D(-8.53, -0.55, -7.21) << QVector3D(-4.79, 6.04, -0.16);
    QTest::newRow("the rug lies on the floor, 15 units square")
        << "Model3D19.glb" << floor << QVector3D(5, 1, 5) << QVector3D(180, 0, 0)
        << QVector3D(-1.5, 0, -1.5) << QVector3D(1.5, 0, 1.5)
        << QVector3D(-7.5, 6, -7.5) << QVector3D(7.5, 6, 7.5);
    QTest::newRow("the stand reaches 2.46 along its legs")
        << "Model3D20.glb" << floor << QVector3D(2, 2, 2) << tree
        << QVector3D(-1.2795, 0, -1.2795) << QVector3D(1.2795, 0.1969, 1.2795)
        << QVector3D(-2.46, 5.61, -2.46) << QVector3D(2.46, 6.00, 2.46);
    // clang-format on
}

// Within 5 % of the declared span on each axis (a flat axis gets the tolerance of a
// thousandth of the largest span).
void TestGeneratedAssets::modelsHaveTheirDeclaredSize() {
    QFETCH(QString, file);
    QFETCH(QVector3D, position);
    QFETCH(QVector3D, scale);
    QFETCH(QVector3D, angles);
    QFETCH(QVector3D, ownMin);
    QFETCH(QVector3D, ownMax);
    QFETCH(QVector3D, sceneMin);
    QFETCH(QVector3D, sceneMax);
    QString error;
    const auto meshes = loadGlb(file, &error);
    QVERIFY2(!meshes.empty(), qPrintable(error));
    const Placement placement{position, scale, angles};
    Extent own, scene;
    std::size_t triangles = 0;
    for (const LoadedMesh& mesh : meshes) {
        triangles += mesh.indices.size() / 3;
        for (const QVector3D& p : mesh.positions) {
            own.add(p);
            scene.add(placement.apply(p));
        }
    }
    // Prints the measured boxes in the table's own layout, so a changed model's new numbers can be
    // read off the log.
    qInfo(
        "%-14s %7zu triangles  own %8.4f..%-8.4f %8.4f..%-8.4f %8.4f..%-8.4f  scene %6.2f..%-6.2f "
        "%6.2f..%-6.2f %6.2f..%-6.2f",
        qPrintable(file), triangles, own.min.x(), own.max.x(), own.min.y(), own.max.y(),
        own.min.z(), own.max.z(), scene.min.x(), scene.max.x(), scene.min.y(), scene.max.y(),
        scene.min.z(), scene.max.z());
    // The tolerance is 5 % of the declared span, but never below a thousandth of the largest span.
    // The trunk's own x span of 0.0176 allows 0.00088; the rug's flat y axis allows 0.001 × 3 =
    // 0.003. An empty string means the box fits.
    auto check = [](const char* what, const Extent& got, QVector3D min, QVector3D max) {
        const float largest = std::max({max.x() - min.x(), max.y() - min.y(), max.z() - min.z()});
        for (int k = 0; k < 3; ++k) {
            const float tolerance = std::max(0.05f * (max[k] - min[k]), 0.001f * largest);
            if (std::abs(got.min[k] - min[k]) > tolerance ||
                std::abs(got.max[k] - max[k]) > tolerance)
                return QStringLiteral("%1 axis %2: %3..%4, declared %5..%6")
                    .arg(what)
                    .arg(k)
                    .arg(got.min[k])
                    .arg(got.max[k])
                    .arg(min[k])
                    .arg(max[k]);
        }
        return QString();
    };
    const QString ownError = check("own box", own, ownMin, ownMax);
    QVERIFY2(ownError.isEmpty(), qPrintable(ownError));
    const QString sceneError = check("scene extent", scene, sceneMin, sceneMax);
    QVERIFY2(sceneError.isEmpty(), qPrintable(sceneError));
}

void TestGeneratedAssets::baublesHangWhereDeclared() {
    // The baubles' shared placement: position (0, 6, 0), scale 50 and angles (90, 0, 250).
    const Placement placement{{0, 6, 0}, {50, 50, 50}, {90, 0, 250}};
    int balls = 0;
    for (int n = 5; n <= 9; ++n) {
        QString error;
        const auto meshes = loadGlb(QStringLiteral("Model3D%1.glb").arg(n), &error);
        // Each bauble file holds six meshes, and the five files together must give ten whose names
        // start with "ball".
        QCOMPARE(int(meshes.size()), 6);
        for (const LoadedMesh& ball : meshes) {
            if (!ball.name.startsWith("ball"))
                continue;
            ++balls;
            Extent box;
            for (const QVector3D& p : ball.positions)
                box.add(placement.apply(p));
            const QVector3D size = box.max - box.min;
            const QVector3D centre = (box.max + box.min) / 2;
            // Each ball must be 0.86 across on every axis, within 5 %.
            for (int k = 0; k < 3; ++k)
                QVERIFY2(std::abs(size[k] - 0.86f) < 0.043f, qPrintable(ball.material));
            // The ball's centre must lie between −2.2 and 4.2 in y and between 1.4 and 4.4 from
            // the y axis, each with 0.05 of slack.
            QVERIFY2(centre.y() >= -2.2f - 0.05f && centre.y() <= 4.2f + 0.05f,
                     qPrintable(ball.material));
            const float fromAxis = std::hypot(centre.x(), centre.z());
            QVERIFY2(fromAxis >= 1.4f - 0.05f && fromAxis <= 4.4f + 0.05f,
                     qPrintable(ball.material));
            // Its cap and hanger sit above it (up is -y in the scene).
            const QString digit = ball.name.right(1);
            for (const LoadedMesh& part : meshes) {
                if (part.name != "cap" + digit && part.name != "hanger" + digit)
                    continue;
                Extent partBox;
                for (const QVector3D& p : part.positions)
                    partBox.add(placement.apply(p));
                // Since up is −y, the whole part must lie above the ball's centre by more than
                // 0.3. box max + min − 2 × centre is twice the horizontal offset, so the part's
                // middle must be within 0.1 of the ball's axis.
                QVERIFY2(partBox.max.y() < centre.y() - 0.3f, qPrintable(part.name));
                QVERIFY2(std::hypot(partBox.max.x() + partBox.min.x() - 2 * centre.x(),
                                    partBox.max.z() + partBox.min.z() - 2 * centre.z()) < 0.2f,
                         qPrintable(part.name));
            }
        }
    }
    QCOMPARE(balls, 10);
}

void TestGeneratedAssets::noNeedleEntersAnOrnament_data() {
    QTest::addColumn<QString>("level"); // the needle files' suffix
    QTest::newRow("fine needles") << "";
    QTest::newRow("coarse needles") << ".coarse";
}

// The foliage is hollow round every ornament: no needle triangle of either level comes
// into a ball, a bauble's cap, a lantern's body and roof or its rod, nor within a margin of
// them, so from no side does a needle cross the glass.
void TestGeneratedAssets::noNeedleEntersAnOrnament() {
    QFETCH(QString, level);
    // The declared scene supplies each model's local-to-scene matrix, so the ornaments and needles
    // are compared in one frame.
    const auto scene = yelkora::Scene::declared();
    auto inScene = [&](const QString& model, const LoadedMesh& mesh) {
        const QMatrix4x4 toScene = scene->model(model)->localToScene();
        std::vector<QVector3D> points;
        for (const QVector3D& p : mesh.positions)
            points.push_back(toScene.map(p));
        return points;
    };
    QString error;
    // A needle closer than about half its length (0.3) reads as stuck through the glass.
    constexpr float kBaubleMargin = 0.12f, kLanternMargin = 0.08f, kRodMargin = 0.04f;
    std::vector<Ornament> ornaments;
    for (int n = 5; n <= 9; ++n) {
        const QString model = QStringLiteral("Model3D%1").arg(n);
        const auto meshes = loadGlb(model + ".glb", &error);
        QVERIFY2(!meshes.empty(), qPrintable(error));
        // Only balls and caps become ornaments; hangers do not.
        for (const LoadedMesh& mesh : meshes)
            if (mesh.name.startsWith("ball") || mesh.name.startsWith("cap"))
                ornaments.push_back(ornamentOf(model + ' ' + mesh.name, inScene(model, mesh),
                                               mesh.name.startsWith("ball"), kBaubleMargin));
    }
    // Lantern.glb holds glass, frame and rod in that order. Models Model3D10 to Model3D17 all
    // place this one file.
    const auto lantern = loadGlb("Lantern.glb", &error);
    QVERIFY2(lantern.size() == 3, qPrintable(error));
    for (const int n : {10, 11, 12, 13, 14, 15, 16, 17}) {
        const QString model = QStringLiteral("Model3D%1").arg(n);
        // The glass and frame merge into one cylinder with the lantern margin. The rod gets its
        // own thinner cylinder with a smaller margin.
        std::vector<QVector3D> body = inScene(model, lantern[0]);
        const std::vector<QVector3D> frame = inScene(model, lantern[1]);
        body.insert(body.end(), frame.begin(), frame.end());
        ornaments.push_back(ornamentOf(model, body, false, kLanternMargin));
        ornaments.push_back(
            ornamentOf(model + " rod", inScene(model, lantern[2]), false, kRodMargin));
    }
    // Ten balls and ten caps, plus eight lantern bodies and eight rods.
    QCOMPARE(int(ornaments.size()), 10 * 2 + 8 * 2);

    int needles = 0;
    QStringList entering;
    for (const char* model : {"Model3D2", "Model3D3", "Model3D4"}) {
        const auto meshes = loadGlb(model + level + ".glb", &error);
        QVERIFY2(!meshes.empty(), qPrintable(error));
        for (const LoadedMesh& mesh : meshes) {
            const std::vector<QVector3D> points = inScene(model, mesh);
            for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
                ++needles;
                const QVector3D &a = points[mesh.indices[t]], &b = points[mesh.indices[t + 1]],
                                &c = points[mesh.indices[t + 2]];
                // Every needle triangle is tried against every ornament; the quick reject in
                // triangleEnters keeps most of these tries cheap.
                for (const Ornament& o : ornaments)
                    if (triangleEnters(a, b, c, o))
                        entering << QStringLiteral("%1 %2 triangle %3 into %4")
                                        .arg(model, mesh.name)
                                        .arg(t / 3)
                                        .arg(o.name);
            }
        }
    }
    // A lower bound, so a missing or almost empty foliage file cannot pass by having nothing to
    // check.
    QVERIFY(needles > 20000);
    QVERIFY2(
        entering.isEmpty(),
        qPrintable(
            QStringLiteral("%1 triangles, first: %2").arg(entering.size()).arg(entering.value(0))));
}

void TestGeneratedAssets::solidMeshesFaceOutwards_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("mesh");
    QTest::newRow("lantern frame") << "Lantern.glb"
                                   << "frame";
    QTest::newRow("lantern rod") << "Lantern.glb"
                                 << "rod";
    QTest::newRow("lantern glass panels") << "Lantern.glb"
                                          << "glass";
    QTest::newRow("stand") << "Model3D20.glb"
                           << "stand";
    QTest::newRow("a ball") << "Model3D7.glb"
                            << "ball1";
    QTest::newRow("the dog") << "Model3D18.glb"
                             << "dog";
}

// *error only says something when loading failed. A mesh that is simply missing fails with an
// empty message.
void TestGeneratedAssets::solidMeshesFaceOutwards() {
    QFETCH(QString, file);
    QFETCH(QString, mesh);
    QString error;
    const auto meshes = loadGlb(file, &error);
    const auto found = std::find_if(meshes.begin(), meshes.end(),
                                    [&](const LoadedMesh& m) { return m.name == mesh; });
    QVERIFY2(found != meshes.end(), qPrintable(error));
    // Positive signed volume means the mesh's faces wind counter-clockwise seen from outside, so
    // it faces outwards.
    QVERIFY(signedVolume(*found) > 0);
}

void TestGeneratedAssets::rugIsAFlatGridIntoItsImage() {
    QString error;
    const auto meshes = loadGlb("Model3D19.glb", &error);
    QCOMPARE(int(meshes.size()), 1);
    const LoadedMesh& rug = meshes.front();
    // A 32 × 32 grid with two triangles per cell gives 2048 triangles.
    QCOMPARE(int(rug.indices.size() / 3), 32 * 32 * 2);
    const QImage image(kAssetDir + "/rug.png");
    QVERIFY(!image.isNull());
    for (std::size_t k = 0; k < rug.positions.size(); ++k) {
        // Exact comparisons: the generator must write y and the normal without rounding drift.
        QCOMPARE(rug.positions[k].y(), 0.0f);
        QCOMPARE(rug.normals[k], QVector3D(0, 1, 0));
        // Every corner reads the rug's picture, not the transparent space around it.
        const QVector2D t = rug.texCoords[k];
        // Truncation picks the texel the coordinate falls in; clamping sends u or v of exactly 1
        // to the last texel.
        const int x = std::clamp(int(t.x() * image.width()), 0, image.width() - 1);
        const int y = std::clamp(int(t.y() * image.height()), 0, image.height() - 1);
        QVERIFY2(qAlpha(image.pixel(x, y)) == 255,
                 qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }
}

void TestGeneratedAssets::imagesHaveTheirSizes_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::newRow("needle green") << "needles.png" << QSize(512, 512);
    QTest::newRow("bark") << "bark.png" << QSize(1024, 1024);
    QTest::newRow("rug") << "rug.png" << QSize(4096, 2048);
    QTest::newRow("dog, eyes open") << "dog-eyes-open.png" << QSize(2048, 2048);
    QTest::newRow("dog, eyes closed") << "dog-eyes-closed.png" << QSize(2048, 2048);
}

// The program reads the pre-decoded copy: "YLKRGBA1" (straight) or "YLKRGBP1"
// (premultiplied), width, height (32-bit little endian), RGBA rows. It must hold exactly
// the level the renderer would keep of the PNG: the PNG itself when small enough.
void TestGeneratedAssets::imagesHaveTheirSizes() {
    QFETCH(QString, file);
    QFETCH(QSize, size);
    const QImage image = QImage(kAssetDir + '/' + file).convertToFormat(QImage::Format_RGBA8888);
    QCOMPARE(image.size(), size);
    // The first level prepareTexture keeps is the one the renderer would upload, and the .rgba
    // copy must hold exactly it.
    const QImage kept = yelkora::prepareTexture(image).levels.front();
    QVERIFY(qsizetype(kept.width()) * kept.height() <= yelkora::kMaxTextureTexels);
    // chopped(4) turns "name.png" into the name of its .rgba sibling.
    QFile raw(kAssetDir + '/' + file.chopped(4) + ".rgba");
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // The magic word says whether the kept level is premultiplied.
    QCOMPARE(bytes.left(8), kept.format() == QImage::Format_RGBA8888_Premultiplied
                                ? QByteArray("YLKRGBP1")
                                : QByteArray("YLKRGBA1"));
    // Little-endian 32-bit value at a byte offset: bytes 00 08 00 00 give 2048.
    auto number = [&](int at) {
        return int(quint8(bytes[at])) | int(quint8(bytes[at + 1])) << 8 |
               int(quint8(bytes[at + 2])) << 16 | int(quint8(bytes[at + 3])) << 24;
    };
    QCOMPARE(QSize(number(8), number(12)), kept.size());
    // 16 header bytes (8 magic, 4 width, 4 height), then 4 bytes per texel.
    QCOMPARE(bytes.size(), 16 + kept.width() * kept.height() * 4);
    // Comparing through constScanLine, row by row, reads only each row's texels, whatever the
    // image's bytes per line.
    for (int y = 0; y < kept.height(); ++y)
        QVERIFY2(std::memcmp(bytes.constData() + 16 + qsizetype(y) * kept.width() * 4,
                             kept.constScanLine(y), size_t(kept.width()) * 4) == 0,
                 qPrintable(QStringLiteral("row %1").arg(y)));
}

void TestGeneratedAssets::needleGreenStartsAtTheFirstTexel() {
    const QImage image = QImage(kAssetDir + "/needles.png").convertToFormat(QImage::Format_ARGB32);
    // The first texel must hold this exact colour.
    QCOMPARE(image.pixel(0, 0), qRgba(22, 99, 57, 255));
    // Almost uniform: every texel stays a dark green near that colour.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7) {
            const QRgb c = image.pixel(x, y);
            QVERIFY(qAlpha(c) == 255);
            QVERIFY(qGreen(c) > qRed(c) && qGreen(c) > qBlue(c));
            // Every seventh texel in each direction is checked: opaque, green above red and blue,
            // and green strictly between 54 and 144.
            QVERIFY(std::abs(qGreen(c) - 99) < 45);
        }
}

void TestGeneratedAssets::rugImageIsTwoMirroredIslands() {
    const QImage image = QImage(kAssetDir + "/rug.png").convertToFormat(QImage::Format_ARGB32);
    qint64 transparent = 0, total = 0, mirrored = 0, opaque = 0;
    // Every third texel of the left half is paired with its mirror column on the right.
    const int half = image.width() / 2;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < half; x += 3) {
            const QRgb left = image.pixel(x, y);
            const QRgb right = image.pixel(image.width() - 1 - x, y);
            total += 2;
            transparent += (qAlpha(left) == 0) + (qAlpha(right) == 0);
            if (qAlpha(left) == 255) {
                ++opaque;
                mirrored += left == right;
            }
        }
    // About three quarters transparent; the right half is the left one mirrored.
    QVERIFY2(transparent > total * 0.6 && transparent < total * 0.85,
             qPrintable(QString::number(double(transparent) / total)));
    // Every opaque left texel must equal its mirror exactly.
    QCOMPARE(mirrored, opaque);
}

void TestGeneratedAssets::dogImagesDifferOnlyInTheEyes() {
    const QImage open =
        QImage(kAssetDir + "/dog-eyes-open.png").convertToFormat(QImage::Format_ARGB32);
    const QImage closed =
        QImage(kAssetDir + "/dog-eyes-closed.png").convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(open.size(), closed.size());
    QRect changed;
    qint64 count = 0;
    for (int y = 0; y < open.height(); ++y)
        for (int x = 0; x < open.width(); ++x) {
            // The open-eyed coat is opaque everywhere.
            QCOMPARE(qAlpha(open.pixel(x, y)), 255);
            if (open.pixel(x, y) != closed.pixel(x, y)) {
                ++count;
                changed |= QRect(x, y, 1, 1);
            }
        }
    qInfo("eye texels painted shut: %lld", count);
    QVERIFY(count > 100);                                // the eyes do close
    // For a 2048 × 2048 coat, the change must stay under 4194304 / 500 = 8388 texels.
    QVERIFY(count < open.width() * open.height() / 500); // and nothing else changes
    // The neutral grey around the coat's islands.
    QCOMPARE(open.pixel(0, 0), qRgba(102, 102, 102, 255));
}

// Where two texture islands meet, the surface runs on with the same normal on both sides
// (a differing normal lights a seam), and every triangle reads its own island's coat, never
// the grey around the islands.
void TestGeneratedAssets::dogIsSmoothAcrossItsTextureIslands() {
    // For each coincident group, every copy's normal is compared with that of the group's first
    // copy. Copies agreeing less than 0.5 count as a crease and are skipped; any other copy counts
    // as a seam and must agree above 0.9999.
    QFETCH(QString, file);
    QString error;
    const LoadedMesh dog = loadDog(&error, file);
    QVERIFY2(!dog.positions.empty(), qPrintable(error));
    const auto groups = coincidentVertices(dog);
    // (The cap's rim is creased on purpose: its normals turn by far more than a seam's would.)
    int seams = 0;
    for (const auto& group : groups)
        for (const std::uint32_t k : group) {
            const float agree = QVector3D::dotProduct(dog.normals[k], dog.normals[group.front()]);
            if (k == group.front() || agree < 0.5f)
                continue;
            ++seams;
            QVERIFY2(agree > 0.9999f, qPrintable(QStringLiteral("vertex %1").arg(k)));
        }
    QVERIFY(seams > 100); // the coat is cut into islands
    // Filtering reads round a texel, the further the smaller the level: down to the level
    // at a quarter of the painted size, every corner of the coat reaches only coat.
    const QImage coat =
        QImage(kAssetDir + "/dog-eyes-open.png").convertToFormat(QImage::Format_ARGB32);
    const QRgb grey = qRgba(102, 102, 102, 255);
    // The grey-free radius around each corner's texel: 4 × 2048 / 1024 − 2 = 6 texels for the
    // 2048-wide coat.
    const int reach = 4 * coat.width() / 1024 - 2;
    for (std::size_t k = 0; k < dog.indices.size(); ++k) {
        const QVector2D uv = dog.texCoords[dog.indices[k]];
        const int cx = int(uv.x() * coat.width()), cy = int(uv.y() * coat.height());
        for (int y = std::max(0, cy - reach); y <= std::min(coat.height() - 1, cy + reach); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(coat.constScanLine(y));
            for (int x = std::max(0, cx - reach); x <= std::min(coat.width() - 1, cx + reach); ++x)
                QVERIFY2(
                    row[x] != grey,
                    qPrintable(QStringLiteral("corner %1 near texel %2,%3").arg(k).arg(x).arg(y)));
        }
    }
}

// Welded at its repeated vertices, the coat is a closed surface: every edge is run as
// often in one direction as in the other (no crack, no flipped face; where two sheets of
// fur touch, an edge may carry four triangles), and each vertex normal points out of the
// triangles around it.
void TestGeneratedAssets::dogIsClosedAndFacesOutwardEverywhere() {
    QFETCH(QString, file);
    QString error;
    const LoadedMesh dog = loadDog(&error, file);
    QVERIFY2(!dog.positions.empty(), qPrintable(error));
    // Every vertex is mapped to the lowest index at its position, so the copies along island
    // borders act as one vertex.
    std::vector<std::uint32_t> weld(dog.positions.size());
    for (std::uint32_t k = 0; k < weld.size(); ++k)
        weld[k] = k;
    for (const auto& group : coincidentVertices(dog))
        for (const std::uint32_t k : group)
            weld[k] = group.front();
    // Directed edge counts between welded vertices. A closed, consistently wound surface runs each
    // edge as often one way as the other: an edge a→b used twice needs b→a twice.
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges; // directed, welded
    std::vector<QVector3D> around(dog.positions.size());
    std::vector<float> areas(dog.positions.size());
    for (std::size_t t = 0; t + 2 < dog.indices.size(); t += 3) {
        const std::uint32_t v[3] = {weld[dog.indices[t]], weld[dog.indices[t + 1]],
                                    weld[dog.indices[t + 2]]};
        for (int k = 0; k < 3; ++k)
            ++edges[{v[k], v[(k + 1) % 3]}];
        // The face normal, with length twice the triangle's area. around sums these per corner
        // into an area-weighted direction, and areas sums their lengths.
        const QVector3D n = QVector3D::crossProduct(dog.positions[v[1]] - dog.positions[v[0]],
                                                    dog.positions[v[2]] - dog.positions[v[0]]);
        for (const std::uint32_t k : v) {
            around[k] += n;
            areas[k] += n.length();
        }
    }
    int open = 0;
    for (const auto& [edge, count] : edges)
        if (edges.count({edge.second, edge.first}) == 0 ||
            edges.at({edge.second, edge.first}) != count)
            ++open;
    QCOMPARE(open, 0);
    // (Where two sheets touch at a point the triangles round it face every way and give
    // no direction to hold the normal to.)
    int against = 0;
    // Only each weld group's representative is checked; the other copies gather nothing, since
    // triangles were counted under welded indices. A vertex whose net face normal is under a
    // quarter of the summed lengths has no clear outside and is skipped. An even fan scores 1,
    // while a pinch whose faces cancel scores near 0.
    for (std::uint32_t k = 0; k < dog.positions.size(); ++k)
        if (weld[k] == k && around[k].length() > 0.25f * areas[k] &&
            QVector3D::dotProduct(around[k], dog.normals[k]) <= 0)
            ++against;
    QCOMPARE(against, 0);
}

void TestGeneratedAssets::dogRestsOnTheRugWhereverItIsCarried_data() {
    QTest::addColumn<double>("turn");
    QTest::newRow("as declared") << 0.0;
    QTest::newRow("a quarter turn on") << 90.0;
    QTest::newRow("turned by 227 degrees") << 227.0;
}

// The tree carries the dog round with the rug, so wherever it is, every part of it that
// rests on the floor (paws, hocks, rump, the lying tail) lies on the rug.
void TestGeneratedAssets::dogRestsOnTheRugWhereverItIsCarried() {
    QFETCH(double, turn);
    QString error;
    const LoadedMesh dog = loadDog(&error);
    QVERIFY2(!dog.positions.empty(), qPrintable(error));
    const auto scene = yelkora::Scene::declared();
    yelkora::TreeMotion motion(*scene);
    // Turns the tree's motion by this many degrees, moving the models the scene carries with it.
    motion.turn(turn);
    const yelkora::Model* dogModel = scene->model("Model3D18");
    const yelkora::Model* rugModel = scene->model("Model3D19");
    QVERIFY(dogModel && rugModel);
    // Into the rug's own frame: the rug is the square -1.5 ... 1.5 in x and z at y = 0.
    const QMatrix4x4 toRug = rugModel->localToScene().inverted() * dogModel->localToScene();
    int resting = 0;
    float worst = 0;
    for (const QVector3D& p : dog.positions) {
        const QVector3D q = toRug.map(p);
        // Only vertices within 0.1 of the rug's plane count as resting.
        if (std::abs(q.y()) > 0.1f) // more than a tenth of a unit off the floor
            continue;
        ++resting;
        // worst is the largest overshoot past the ±1.5 square. Staying at or below 0 means every
        // resting vertex lies on the rug.
        worst = std::max({worst, std::abs(q.x()) - 1.5f, std::abs(q.z()) - 1.5f});
    }
    // Guards against passing with no vertex near the floor.
    QVERIFY(resting > 50);
    // The factor 5 is the rug's declared x and z scale, which turns the overshoot into scene
    // units.
    QVERIFY2(worst <= 0, qPrintable(QStringLiteral("%1 units off the rug").arg(worst * 5)));
}

void TestGeneratedAssets::coarseLevelsKeepTheirModelsCoverageAndOutline_data() {
    QTest::addColumn<QString>("model");
    // A 540-pixel window's pixel in the model's own units: the foliage's 2.6 own units of
    // height span about 340 pixels, 13 scene units.
    QTest::addColumn<double>("pixel");
    // 13 / 340 ≈ 0.0382 scene units per pixel. Dividing by each model's scale gives its own units:
    // about 7.6e-5 for the trunk at 500 and 0.0076 for foliage at 5. The dog's divisor 0.85 lies
    // between its declared scales of 0.8 and 0.9.
    constexpr double kScenePixel = 13.0 / 340;
    QTest::newRow("the trunk and its wood") << "Model3D1" << kScenePixel / 500;
    QTest::newRow("the lower branches") << "Model3D2" << kScenePixel / 5;
    QTest::newRow("the top branches") << "Model3D3" << kScenePixel / 5;
    QTest::newRow("the middle branches") << "Model3D4" << kScenePixel / 5;
    for (int n = 5; n <= 9; ++n)
        QTest::addRow("the baubles of Model3D%d", n)
            << QStringLiteral("Model3D%1").arg(n) << kScenePixel / 50;
    QTest::newRow("the dog") << "Model3D18" << kScenePixel / 0.85;
}

void TestGeneratedAssets::coarseLevelsKeepTheirModelsCoverageAndOutline() {
    QFETCH(QString, model);
    QFETCH(double, pixel);
    QString error;
    const auto fine = loadGlb(model + ".glb", &error);
    QVERIFY2(!fine.empty(), qPrintable(error));
    const auto coarse = loadGlb(model + ".coarse.glb", &error);
    QVERIFY2(!coarse.empty(), qPrintable(error));
    // Both levels must have the same meshes in the same order, matched by name below.
    QCOMPARE(coarse.size(), fine.size());
    std::size_t fineTriangles = 0, coarseTriangles = 0;
    for (std::size_t i = 0; i < fine.size(); ++i) {
        QCOMPARE(coarse[i].name, fine[i].name);
        fineTriangles += fine[i].indices.size() / 3;
        coarseTriangles += coarse[i].indices.size() / 3;
    }
    // The point of the coarse level: far fewer triangles.
    QVERIFY2(coarseTriangles * 10 < fineTriangles * 6,
             qPrintable(QStringLiteral("%1 of %2").arg(coarseTriangles).arg(fineTriangles)));

    // Seen from all round, level and from the viewer's height above, on a grid of a
    // 540-pixel window's pixels: as much covered, and the same outline.
    for (const double elevation : {0.0, 20.0}) {
        // Eight azimuths at each of two elevations, sixteen views in all.
        for (int azimuth = 0; azimuth < 360; azimuth += 45) {
            const View view = viewFrom(azimuth, elevation);
            // The grid is anchored on the fine mesh alone, so both levels are sampled on the same
            // cells, and coarse triangles outside it are clipped.
            QPointF lowest(1e30, 1e30), highest(-1e30, -1e30);
            for (const LoadedMesh& mesh : fine)
                for (const QVector3D& p : mesh.positions) {
                    const QPointF q(QVector3D::dotProduct(p, view.right),
                                    QVector3D::dotProduct(p, view.up));
                    lowest = {std::min(lowest.x(), q.x()), std::min(lowest.y(), q.y())};
                    highest = {std::max(highest.x(), q.x()), std::max(highest.y(), q.y())};
                }
            // A square grid, as many cells as pixels along the larger of the two spans.
            const int cells = int(
                std::ceil(std::max(highest.x() - lowest.x(), highest.y() - lowest.y()) / pixel));
            const Coverage a = coverageOf(fine, view, lowest, pixel, cells);
            const Coverage b = coverageOf(coarse, view, lowest, pixel, cells);
            const QString where = QStringLiteral("azimuth %1, elevation %2: fine %3, coarse %4 "
                                                 "(outline %5 / %6)")
                                      .arg(azimuth)
                                      .arg(elevation)
                                      .arg(a.sampled())
                                      .arg(b.sampled())
                                      .arg(a.within1(b))
                                      .arg(b.within1(a));
            // Covered area, in sampled cells, must agree within 5 % of the fine level's.
            QVERIFY2(std::abs(b.sampled() - a.sampled()) < 0.05 * a.sampled(), qPrintable(where));
            // (The hollows round the ornaments take a wide coarse needle out where a narrow
            // fine one beside it stays: the outlines agree a little less there.)
            QVERIFY2(a.within1(b) > 0.965 && b.within1(a) > 0.965, qPrintable(where));
        }
    }
}

void TestGeneratedAssets::embeddedBlobServesTheGeneratedFiles() {
    // initAssets must succeed both on the first call and on a repeat.
    QVERIFY(yelkora::initAssets());
    QVERIFY(yelkora::initAssets()); // a second call is harmless
    // The meshes and the pre-decoded images are what the program embeds.
    const QStringList names = QDir(kAssetDir).entryList({"*.glb", "*.rgba"}, QDir::Files);
    // 13 models, 10 coarse levels (Model3D1 to Model3D9 and the dog) and 5 pre-decoded images.
    QCOMPARE(names.size(), 13 + 10 + 5); // models, coarse levels, images
    for (const QString& name : names) {
        // The embedded copy is read through the Qt resource path and compared with the file in the
        // build folder.
        QFile embedded(":/assets/" + name), built(kAssetDir + '/' + name);
        QVERIFY2(embedded.open(QIODevice::ReadOnly), qPrintable(name));
        QVERIFY(built.open(QIODevice::ReadOnly));
        QVERIFY2(embedded.readAll() == built.readAll(), qPrintable(name));
    }
}

void TestGeneratedAssets::generatorRepeatsItselfByteForByte() {
    QTemporaryDir first, second;
    for (QTemporaryDir* dir : {&first, &second}) {
        // Each run writes into its own temporary folder, forwards its error output, and must exit
        // 0 within 240 seconds.
        QProcess generator;
        generator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        generator.start(QStringLiteral(YELKORA_ASSETGEN), {dir->path()});
        QVERIFY(generator.waitForFinished(240000));
        QCOMPARE(generator.exitCode(), 0);
    }
    // Equal hashes over names and contents mean the two runs gave identical folders.
    const QByteArray hash = hashOfDir(first.path());
    QVERIFY(!hash.isEmpty());
    QCOMPARE(hashOfDir(second.path()), hash);
    // And the build's own copy came from the same generator.
    QDir built(kAssetDir);
    // Only the names the generator wrote are compared; other files in the build folder are not
    // looked at.
    for (const QString& name : QDir(first.path()).entryList(QDir::Files)) {
        QFile a(first.path() + '/' + name), b(built.filePath(name));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QVERIFY2(a.readAll() == b.readAll(), qPrintable(name));
    }
}

// Runs the tests with a QCoreApplication.
QTEST_GUILESS_MAIN(TestGeneratedAssets)
#include "tst_generatedassets.moc"
