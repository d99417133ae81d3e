// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The embedded assets against the declared scene: every model finds its meshes, every
// binding in the data names a declared material, every texture key finds its image.
#include "AssetLibrary.h"
#include "EmbeddedAssets.h"
#include "TextureLevels.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTest>

using namespace yelkora;

// Loads the embedded textures and meshes through AssetLibrary into the declared scene, and checks
// that reading them after releaseAssetPages gives the same bytes.
class TestSceneAssets : public QObject {
    Q_OBJECT

private slots:
    void everyModelLoadsWithItsMeshDivision_data();
    void everyModelLoadsWithItsMeshDivision();
    void everyTextureKeyFindsItsImage();
    void assetsReadTheSameAfterTheirPagesAreReleased();
};

namespace {

// Every texture's pixels and every model's vertices, as one digest.
QByteArray digestOfAllAssets() {
    // Hashes each texture row by row, width * 4 bytes from constScanLine. Any padding at row ends
    // stays out of the digest. Four bytes per pixel matches the RGBA8888 formats that
    // everyTextureKeyFindsItsImage requires. It then loads the meshes and adds their positions.
    const auto scene = Scene::declared();
    const AssetLibrary library;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto& material : scene->materials()) {
        if (material->texture.isEmpty())
            continue;
        const QImage image = library.image(material->texture);
        // One row at a time, because scanlines may be longer than their pixels.
        for (int y = 0; y < image.height(); ++y)
            hash.addData(QByteArrayView(image.constScanLine(y), image.width() * 4));
    }
    // An empty result marks a failed mesh load. A SHA-256 result always has 32 bytes, so the
    // caller can tell the two apart with isEmpty.
    if (!loadSceneMeshes(*scene, library))
        return {};
    // Only positions enter the digest, read as raw floats, with positions.size() counting floats,
    // not vertices; normals and triangles are not hashed.
    for (const auto& model : scene->models())
        for (const auto& mesh : model->meshes)
            hash.addData(
                QByteArrayView(reinterpret_cast<const char*>(mesh.geometry->positions.data()),
                               qsizetype(mesh.geometry->positions.size() * sizeof(float))));
    return hash.result();
}

} // namespace

// Rows give a model's name, its mesh count and the material name of each mesh in mesh order. An
// empty name stands for a mesh whose material pointer is null after loading.
void TestSceneAssets::everyModelLoadsWithItsMeshDivision_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("meshes");
    QTest::addColumn<QStringList>("dataMaterials"); // empty entries: bound at creation
    QTest::newRow("the trunk is one mesh") << "Model3D1" << 1 << QStringList{""};
    QTest::newRow("the lower branches are three meshes")
        << "Model3D2" << 3 << QStringList{"", "", ""};
    QTest::newRow("the top branches are one mesh") << "Model3D3" << 1 << QStringList{""};
    QTest::newRow("the middle branches are one mesh") << "Model3D4" << 1 << QStringList{""};
    QTest::newRow("Model3D5: ball, hanger, cap, twice")
        << "Model3D5" << 6 << QStringList{"Model3D5Mat01", "Model3D5Mat11", "Model3D5Mat21",
                                          "Model3D5Mat02", "Model3D5Mat12", "Model3D5Mat22"};
    // The comparison is positional, so the swapped second pair must appear in exactly this order.
    QTest::newRow("Model3D6 starts with a hanger and swaps its second pair")
        << "Model3D6" << 6 << QStringList{"Model3D6Mat01", "Model3D6Mat11", "Model3D6Mat21",
                                          "Model3D6Mat12", "Model3D6Mat02", "Model3D6Mat22"};
    QTest::newRow("Model3D9: ball, hanger, cap, twice")
        << "Model3D9" << 6 << QStringList{"Model3D9Mat01", "Model3D9Mat11", "Model3D9Mat21",
                                          "Model3D9Mat02", "Model3D9Mat12", "Model3D9Mat22"};
    // The lantern row checks Model3D13 yet expects materials named after Model3D10, so its meshes
    // are bound to those materials by name.
    QTest::newRow("a lantern: glass, frame, rod")
        << "Model3D13" << 3 << QStringList{"LBlue", "Model3D10Mat01", "Model3D10Mat21"};
    QTest::newRow("the dog is one mesh") << "Model3D18" << 1 << QStringList{""};
    QTest::newRow("the rug is one mesh") << "Model3D19" << 1 << QStringList{""};
    QTest::newRow("the stand is one mesh") << "Model3D20" << 1 << QStringList{""};
}

void TestSceneAssets::everyModelLoadsWithItsMeshDivision() {
    QFETCH(QString, model);
    QFETCH(int, meshes);
    QFETCH(QStringList, dataMaterials);
    auto scene = Scene::declared();
    QString error;
    QElapsedTimer timer;
    timer.start();
    // The error text filled in by loadSceneMeshes becomes the failure message.
    QVERIFY2(loadSceneMeshes(*scene, AssetLibrary(), &error), qPrintable(error));
    // Totals for the whole scene are logged only under the first row's tag, since every row loads
    // the same meshes.
    if (QTest::currentDataTag() == QByteArray("the trunk is one mesh")) {
        std::size_t vertices = 0, triangles = 0;
        for (const auto& m : scene->models())
            for (const auto& mesh : m->meshes) {
                vertices += mesh.geometry->vertexCount();
                triangles += mesh.geometry->triangleCount();
            }
        qInfo("scene meshes loaded in %lld ms: %zu vertices, %zu triangles drawn",
              static_cast<long long>(timer.elapsed()), vertices, triangles);
    }
    const Model* found = scene->model(model);
    QCOMPARE(int(found->meshes.size()), meshes);
    QStringList materials;
    for (const auto& mesh : found->meshes) {
        // A null material becomes an empty string, matching the empty entries in the data.
        materials << (mesh.material ? mesh.material->name : QString());
        QVERIFY(mesh.geometry->vertexCount() > 0 && mesh.geometry->triangleCount() > 0);
        // Equal sizes for the two arrays mean one normal component per position component.
        QCOMPARE(mesh.geometry->normals.size(), mesh.geometry->positions.size());
    }
    QCOMPARE(materials, dataMaterials);
}

// Every material with a texture key must decode to a non-null RGBA8888 image, premultiplied or
// not, within kMaxTextureTexels. Decode times go to the log.
void TestSceneAssets::everyTextureKeyFindsItsImage() {
    const auto scene = Scene::declared();
    const AssetLibrary library;
    int textured = 0;
    for (const auto& material : scene->materials()) {
        if (material->texture.isEmpty())
            continue;
        ++textured;
        QElapsedTimer timer;
        timer.start();
        const QImage image = library.image(material->texture);
        QVERIFY2(!image.isNull(), qPrintable(material->texture));
        QVERIFY(image.format() == QImage::Format_RGBA8888 ||
                image.format() == QImage::Format_RGBA8888_Premultiplied);
        // Stored already at the size the renderer keeps: nothing to shrink at start-up.
        QVERIFY2(qsizetype(image.width()) * image.height() <= kMaxTextureTexels,
                 qPrintable(material->texture));
        qInfo("%s: %dx%d decoded in %lld ms", qPrintable(material->texture), image.width(),
              image.height(), static_cast<long long>(timer.elapsed()));
    }
    // Five keys: the dog's two eye states, needles, bark and the rug, the same textures the
    // material rows of the scene model test name.
    QCOMPARE(textured, 5);
}

// The digest is taken before and after releaseAssetPages, and equal digests show the assets read
// back byte for byte. The empty check first rules out comparing two failed loads.
void TestSceneAssets::assetsReadTheSameAfterTheirPagesAreReleased() {
    const QByteArray before = digestOfAllAssets();
    QVERIFY(!before.isEmpty());
    releaseAssetPages();
    QCOMPARE(digestOfAllAssets(), before);
}

QTEST_GUILESS_MAIN(TestSceneAssets)
#include "tst_sceneassets.moc"
