// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AssetLibrary.h"

#include <cstring>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <tiny_gltf.h>

using namespace yelkora;

namespace {

// One mesh of a fixture asset: a fan of `vertices` points with recognisable coordinates.
struct FixtureMesh {
    // Written as the glTF mesh name, which the library is expected to report back as
    // MeshGeometry::name.
    std::string name;
    // Number of fan points; the index loop makes vertices - 2 triangles, so 3 gives one triangle
    // and 6 gives four.
    int vertices = 3;
    std::string material; // empty: no material in the data
    // Writes the indices as 16-bit unsigned shorts instead of 32-bit ints, to check that the
    // library widens them.
    bool shortIndices = false;
    // When false, no TEXCOORD_0 attribute is written for the mesh.
    bool texCoords = true;
};

// Appends the raw bytes of values to buffer 0 and records a view over them, returning the new
// view's index. Padding to a 4-byte boundary first keeps every view aligned for float and uint32
// data; after three 16-bit indices (6 bytes), two zero bytes are added so the next view starts at
// 8.
template <typename T>
int appendView(tinygltf::Model& model, const std::vector<T>& values, int target) {
    // Buffer 0 must already exist; writeGlb creates it before the first call.
    auto& bytes = model.buffers.front().data;
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = bytes.size();
    view.byteLength = values.size() * sizeof(T);
    view.target = target;
    // Copies the values' in-memory bytes as they are, with no conversion.
    const auto* raw = reinterpret_cast<const unsigned char*>(values.data());
    bytes.insert(bytes.end(), raw, raw + view.byteLength);
    model.bufferViews.push_back(view);
    return static_cast<int>(model.bufferViews.size() - 1);
}

// Adds an accessor at offset 0 within the view and returns its index; count is a number of
// elements (vertices or indices), not bytes.
int appendAccessor(tinygltf::Model& model, int view, int componentType, int type,
                   std::size_t count) {
    tinygltf::Accessor accessor;
    accessor.bufferView = view;
    accessor.componentType = componentType;
    accessor.type = type;
    accessor.count = count;
    model.accessors.push_back(accessor);
    return static_cast<int>(model.accessors.size() - 1);
}

// Vertex i of a fixture mesh sits at (i, 10 * mesh, 0.5) with texture coordinate (i / 10, 1).
void writeGlb(const QString& path, const std::vector<FixtureMesh>& meshes) {
    // Builds one glTF mesh per fixture, each with a single triangle primitive, and stores all
    // their data in one binary buffer before writing a .glb file. Because y is 10 * m, the second
    // fixture (m = 1) has y = 10 at every vertex, so tests can tell the meshes' data apart.
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.buffers.emplace_back();
    // Each fixture becomes mesh m in vector order, so the file's mesh order is the vector's order.
    for (std::size_t m = 0; m < meshes.size(); ++m) {
        const FixtureMesh& fixture = meshes[m];
        std::vector<float> positions, normals, texCoords;
        for (int i = 0; i < fixture.vertices; ++i) {
            positions.insert(positions.end(), {float(i), 10.0f * float(m), 0.5f});
            normals.insert(normals.end(), {0.0f, 1.0f, 0.0f});
            texCoords.insert(texCoords.end(), {float(i) / 10.0f, 1.0f});
        }
        std::vector<std::uint32_t> indices;
        // Fan triangulation from vertex 0: for 5 vertices this gives (0,1,2), (0,2,3), (0,3,4).
        for (int i = 1; i + 1 < fixture.vertices; ++i)
            indices.insert(indices.end(), {0u, std::uint32_t(i), std::uint32_t(i + 1)});

        tinygltf::Primitive primitive;
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        const std::size_t n = std::size_t(fixture.vertices);
        primitive.attributes["POSITION"] =
            appendAccessor(model, appendView(model, positions, TINYGLTF_TARGET_ARRAY_BUFFER),
                           TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, n);
        primitive.attributes["NORMAL"] =
            appendAccessor(model, appendView(model, normals, TINYGLTF_TARGET_ARRAY_BUFFER),
                           TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, n);
        if (fixture.texCoords)
            primitive.attributes["TEXCOORD_0"] =
                appendAccessor(model, appendView(model, texCoords, TINYGLTF_TARGET_ARRAY_BUFFER),
                               TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, n);
        if (fixture.shortIndices) {
            // The narrowing copy loses nothing because fixture indices stay far below 65536.
            const std::vector<std::uint16_t> narrow(indices.begin(), indices.end());
            primitive.indices = appendAccessor(
                model, appendView(model, narrow, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, indices.size());
        } else {
            primitive.indices = appendAccessor(
                model, appendView(model, indices, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, indices.size());
        }
        // Each fixture with a material name gets its own new material entry, even when another
        // fixture already uses the same name.
        if (!fixture.material.empty()) {
            tinygltf::Material material;
            material.name = fixture.material;
            model.materials.push_back(material);
            primitive.material = int(model.materials.size() - 1);
        }
        tinygltf::Mesh mesh;
        mesh.name = fixture.name;
        mesh.primitives.push_back(primitive);
        model.meshes.push_back(mesh);
    }
    // An empty uri makes the buffer the GLB's embedded binary chunk rather than an external file.
    model.buffers.front().uri.clear();
    tinygltf::TinyGLTF writer;
    // The flags leave images unembedded, embed the buffers, turn off pretty printing and write
    // binary GLB.
    QVERIFY(writer.WriteGltfSceneToFile(&model, path.toStdString(), false, true, false, true));
}

// Aggregate order is name, vertices, material, shortIndices, texCoords: glass uses 16-bit indices,
// and rod has no texture coordinates.
std::vector<FixtureMesh> lantern() {
    return {{"glass", 6, "LBlue", true},
            {"frame", 5, "Model3D10Mat01", false},
            {"rod", 4, "Model3D10Mat21", false, false}};
}

// Six meshes whose material names are the model name plus a suffix.
std::vector<FixtureMesh> baubles(const QString& model) {
    const std::string m = model.toStdString();
    // Model3D6 lists its first bauble's hanger before its ball.
    if (m == "Model3D6")
        return {{"hanger1", 3, m + "Mat01"}, {"ball1", 3, m + "Mat11"},   {"cap1", 3, m + "Mat21"},
                {"ball2", 3, m + "Mat12"},   {"hanger2", 3, m + "Mat02"}, {"cap2", 3, m + "Mat22"}};
    // Every other bauble model lists ball, hanger, cap for each bauble.
    return {{"ball1", 3, m + "Mat01"}, {"hanger1", 3, m + "Mat11"}, {"cap1", 3, m + "Mat21"},
            {"ball2", 3, m + "Mat02"}, {"hanger2", 3, m + "Mat12"}, {"cap2", 3, m + "Mat22"}};
}

// Every asset the declared scene asks for, with the mesh division and data bindings the
// real assets have.
void writeSceneAssets(const QString& dir) {
    // Model3D2's meshes carry no material, so only creation-time binding can give them one.
    writeGlb(dir + "/Lantern.glb", lantern());
    writeGlb(dir + "/Model3D2.glb", {{"lower1", 3, ""}, {"lower2", 3, ""}, {"lower3", 3, ""}});
    for (const char* single :
         {"Model3D1", "Model3D3", "Model3D4", "Model3D18", "Model3D19", "Model3D20"})
        writeGlb(dir + "/" + single + ".glb", {{single, 3, ""}});
    // Writes Model3D5 through Model3D9.
    for (int i = 5; i <= 9; ++i) {
        const QString name = QStringLiteral("Model3D%1").arg(i);
        writeGlb(dir + "/" + name + ".glb", baubles(name));
    }
}

// mesh is 1-based; at() throws for an index past the end. An unbound mesh gives an empty string.
QString materialOf(const Scene& scene, const char* model, int mesh) {
    const Material* material = scene.model(model)->meshes.at(std::size_t(mesh - 1)).material;
    return material ? material->name : QString();
}

} // namespace

// Each test writes its fixture files into its own temporary directory.
class TestAssetLibrary : public QObject {
    Q_OBJECT

private slots:
    void init();
    void readsMeshesInFileOrderWithTheirMaterialNames();
    void reportsAssetsItCannotUse_data();
    void reportsAssetsItCannotUse();
    void linksACoarseLevelOnlyWhenItMatches_data();
    void linksACoarseLevelOnlyWhenItMatches();
    void loadsAndBindsTheWholeScene();
    void refusesAnUnknownMaterialName();
    void decodesImagesAsStraightRgba();
    void prefersAPreDecodedImage();

private:
    // Replaced in init, which deletes the previous directory, so no file carries over from one
    // test or data row to the next.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls init before every test function and before each of its data rows.
void TestAssetLibrary::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestAssetLibrary::readsMeshesInFileOrderWithTheirMaterialNames() {
    writeGlb(m_dir->filePath("Lantern.glb"), lantern());
    const AssetLibrary library(m_dir->path());
    QString error;
    const auto meshes = library.meshes("Lantern", &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(meshes.size(), std::size_t(3));

    const MeshGeometry& glass = *meshes[0];
    QCOMPARE(glass.name, QStringLiteral("glass"));
    QCOMPARE(glass.materialInData, QStringLiteral("LBlue"));
    QCOMPARE(glass.vertexCount(), std::size_t(6));
    // Six fan points give 6 - 2 = 4 triangles.
    QCOMPARE(glass.triangleCount(), std::size_t(4));
    // 16-bit indices arrive widened.
    QCOMPARE(glass.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5}));
    // Positions have a stride of 3, so index 15 is the x of vertex 5, which is 5.
    QCOMPARE(glass.positions[3 * 5], 5.0f);
    // Texture coordinates have a stride of 2, so index 10 is the u of vertex 5: 5 / 10 = 0.5.
    QCOMPARE(glass.texCoords[2 * 5], 0.5f);
    // Index 1 is the y of the first normal.
    QCOMPARE(glass.normals[1], 1.0f);

    QCOMPARE(meshes[1]->name, QStringLiteral("frame"));
    QCOMPARE(meshes[1]->materialInData, QStringLiteral("Model3D10Mat01"));
    // Index 1 is the y of the frame's vertex 0: 10 * 1.
    QCOMPARE(meshes[1]->positions[1], 10.0f); // the second mesh's own data, not the first's
    // Frame has 5 points, so its last triangle is (0,3,4).
    QCOMPARE(meshes[1]->indices.back(), std::uint32_t(4));

    // A mesh without a texture layout samples the corner texel.
    QCOMPARE(meshes[2]->name, QStringLiteral("rod"));
    // Rod has 4 vertices with 2 coordinates each, so 8 zeros.
    QCOMPARE(meshes[2]->texCoords, std::vector<float>(8, 0.0f));

    // Asked again, the library hands out the same geometry.
    QCOMPARE(library.meshes("Lantern").front(), meshes.front());
}

// Each row names a way an asset can be unusable; all three expect an empty result and an error
// naming the file.
void TestAssetLibrary::reportsAssetsItCannotUse_data() {
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::newRow("a missing asset") << QByteArray();
    // Starts with the glTF magic characters but holds nothing else a GLB needs.
    QTest::newRow("a file that is no glTF binary") << QByteArray("glTF but not really");
    // "cut" is a marker for the test, never file content.
    QTest::newRow("a glTF binary cut short") << QByteArray("cut");
}

void TestAssetLibrary::reportsAssetsItCannotUse() {
    QFETCH(QByteArray, content);
    const QString path = m_dir->filePath("Broken.glb");
    // Dropping the last 40 bytes truncates the binary chunk, so the lengths in the header run past
    // the end of the file.
    if (content == "cut") {
        writeGlb(path, lantern());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(file.size() - 40));
    } else if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const AssetLibrary library(m_dir->path());
    QString error;
    QVERIFY(library.meshes("Broken", &error).empty());
    QVERIFY2(error.contains("Broken.glb"), qPrintable(error));
}

void TestAssetLibrary::linksACoarseLevelOnlyWhenItMatches_data() {
    QTest::addColumn<bool>("write");              // a coarse file at all
    QTest::addColumn<QStringList>("coarseNames"); // its meshes, three vertices each
    QTest::addColumn<bool>("linked");
    QTest::newRow("the same meshes, fewer vertices, are linked")
        << true << QStringList{"lower1", "lower2", "lower3"} << true;
    QTest::newRow("no coarse file leaves one level") << false << QStringList{} << false;
    QTest::newRow("a mesh fewer is left unused")
        << true << QStringList{"lower1", "lower2"} << false;
    // Same names, but in a different order.
    QTest::newRow("other meshes are left unused")
        << true << QStringList{"lower1", "lower3", "lower2"} << false;
}

void TestAssetLibrary::linksACoarseLevelOnlyWhenItMatches() {
    QFETCH(bool, write);
    QFETCH(QStringList, coarseNames);
    QFETCH(bool, linked);
    // The fine level has six vertices per mesh and the coarse one three, so vertex counts reveal
    // which level a pointer reaches.
    writeGlb(m_dir->filePath("Model3D2.glb"),
             {{"lower1", 6, ""}, {"lower2", 6, ""}, {"lower3", 6, ""}});
    std::vector<FixtureMesh> coarse;
    for (const QString& name : coarseNames)
        coarse.push_back({name.toStdString(), 3, ""});
    if (write)
        writeGlb(m_dir->filePath("Model3D2.coarse.glb"), coarse);
    // Only a coarse file that does not match must warn. ignoreMessage fails the test if the
    // warning never arrives, so the row with no file checks that no warning is needed.
    if (write && !linked)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Model3D2.*does not match"));
    const AssetLibrary library(m_dir->path());
    QString error;
    const auto meshes = library.meshes("Model3D2", &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(meshes.size(), std::size_t(3));
    for (const auto& mesh : meshes) {
        QCOMPARE(mesh->vertexCount(), std::size_t(6));
        // The coarser pointer is set only for a linked level.
        QCOMPARE(bool(mesh->coarser), linked);
        if (linked) {
            QCOMPARE(mesh->coarser->name, mesh->name);
            QCOMPARE(mesh->coarser->vertexCount(), std::size_t(3));
            // The coarse level is a single step: it has no coarser level of its own.
            QVERIFY(!mesh->coarser->coarser);
        }
    }
}

void TestAssetLibrary::loadsAndBindsTheWholeScene() {
    writeSceneAssets(m_dir->path());
    auto scene = Scene::declared();
    QString error;
    // The temporary AssetLibrary lives until the end of the full expression, so loadSceneMeshes
    // can use it during the call.
    QVERIFY2(loadSceneMeshes(*scene, AssetLibrary(m_dir->path()), &error), qPrintable(error));

    // The eight lanterns draw one shared geometry.
    const auto& sharedGlass = scene->model("Model3D10")->meshes.at(0).geometry;
    for (int i = 10; i <= 17; ++i) {
        const Model* lantern = scene->model(QStringLiteral("Model3D%1").arg(i));
        QCOMPARE(lantern->meshes.size(), std::size_t(3));
        QCOMPARE(lantern->meshes[0].geometry, sharedGlass);
    }
    // Before the window binds anything, only the data's own bindings hold.
    QCOMPARE(materialOf(*scene, "Model3D11", 1), QStringLiteral("LBlue"));
    // Model3D1's only mesh was written with no material.
    QCOMPARE(materialOf(*scene, "Model3D1", 1), QString());
    QCOMPARE(materialOf(*scene, "Model3D2", 3), QString());
    // In Model3D6, mesh 1 is hanger1 and mesh 5 is hanger2, so their materials show that file
    // order is kept.
    QCOMPARE(materialOf(*scene, "Model3D6", 1), QStringLiteral("Model3D6Mat01"));
    QCOMPARE(materialOf(*scene, "Model3D6", 5), QStringLiteral("Model3D6Mat02"));

    // From here on, meshes without a material in the data are expected to get one chosen by model.
    bindCreationMaterials(*scene);
    QCOMPARE(materialOf(*scene, "Model3D1", 1), QStringLiteral("LightMaterialSource4"));
    for (int mesh = 1; mesh <= 3; ++mesh)
        QCOMPARE(materialOf(*scene, "Model3D2", mesh), QStringLiteral("LightMaterialSource2"));
    QCOMPARE(materialOf(*scene, "Model3D3", 1), QStringLiteral("LightMaterialSource2"));
    QCOMPARE(materialOf(*scene, "Model3D4", 1), QStringLiteral("LightMaterialSource2"));
    QCOMPARE(materialOf(*scene, "Model3D18", 1), QStringLiteral("LightMaterialSource1"));
    QCOMPARE(materialOf(*scene, "Model3D19", 1), QStringLiteral("LightMaterialSource5"));
    QCOMPARE(materialOf(*scene, "Model3D20", 1), QStringLiteral("LightMaterialSource6"));
    // Glass colours for Model3D10 to Model3D17, indexed by i - 10.
    const char* glass[] = {"LRed",    "LRed",  "LGreen", "LYellow",
                           "LYellow", "LBlue", "LBlue",  "LRed"};
    for (int i = 10; i <= 17; ++i) {
        // The QByteArray keeps the Latin-1 bytes alive while constData is in use.
        const QByteArray lantern = QStringLiteral("Model3D%1").arg(i).toLatin1();
        QCOMPARE(materialOf(*scene, lantern.constData(), 1), QString::fromLatin1(glass[i - 10]));
        QCOMPARE(materialOf(*scene, lantern.constData(), 2), QStringLiteral("Model3D10Mat01"));
        QCOMPARE(materialOf(*scene, lantern.constData(), 3), QStringLiteral("Model3D10Mat21"));
    }
    // Lanterns of one colour share their glass material.
    QCOMPARE(scene->model("Model3D10")->meshes[0].material,
             scene->model("Model3D17")->meshes[0].material);
    // Bauble bindings come from the data and stay.
    QCOMPARE(materialOf(*scene, "Model3D9", 4), QStringLiteral("Model3D9Mat02"));
}

void TestAssetLibrary::refusesAnUnknownMaterialName() {
    writeSceneAssets(m_dir->path());
    // Overwrites the valid Model3D20 that writeSceneAssets wrote, so the only fault in the scene
    // is this one material name.
    writeGlb(m_dir->filePath("Model3D20.glb"), {{"stand", 3, "NoSuchMaterial"}});
    auto scene = Scene::declared();
    QString error;
    QVERIFY(!loadSceneMeshes(*scene, AssetLibrary(m_dir->path()), &error));
    QVERIFY2(error.contains("Model3D20") && error.contains("NoSuchMaterial"), qPrintable(error));
}

void TestAssetLibrary::decodesImagesAsStraightRgba() {
    // Format_ARGB32 holds straight alpha, so the test expects the loaded bytes to match the colour
    // as set, not scaled by alpha.
    QImage source(4, 2, QImage::Format_ARGB32);
    source.fill(Qt::transparent);
    source.setPixel(1, 0, qRgba(200, 100, 50, 128));
    QVERIFY(source.save(m_dir->filePath("half.png")));

    const AssetLibrary library(m_dir->path());
    const QImage image = library.image("half.png");
    QCOMPARE(image.format(), QImage::Format_RGBA8888);
    QCOMPARE(image.size(), QSize(4, 2));
    // Offset 4 skips the first 4-byte texel to reach x = 1.
    const uchar* texel = image.constScanLine(0) + 4; // bytes in memory: R, G, B, A
    QCOMPARE(int(texel[0]), 200);
    QCOMPARE(int(texel[1]), 100);
    QCOMPARE(int(texel[2]), 50);
    QCOMPARE(int(texel[3]), 128);
    // A missing file gives a null image instead of an error.
    QVERIFY(library.image("missing.png").isNull());
}

void TestAssetLibrary::prefersAPreDecodedImage() {
    // Writes the magic, then width and height as 4 bytes each, lowest byte first, then the pixel
    // bytes; a width of 2 becomes 02 00 00 00.
    const auto writeRaw = [this](const QString& name, quint32 width, quint32 height,
                                 const QByteArray& pixels, const char* magic = "YLKRGBA1") {
        // The QByteArray takes the magic up to its terminating zero, so it adds 8 bytes.
        QByteArray bytes(magic);
        for (const quint32 value : {width, height})
            for (int shift = 0; shift < 32; shift += 8)
                bytes.append(char((value >> shift) & 0xFF));
        bytes.append(pixels);
        QFile file(m_dir->filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // The library exists before any file is written, so the test expects image() to look at the
    // disk on each call.
    const AssetLibrary library(m_dir->path());

    // Two texels, rows as they lie: red half transparent, then opaque blue.
    writeRaw("rug.rgba", 2, 1, QByteArray("\xC8\x00\x00\x80\x00\x00\xFF\xFF", 8));
    // No rug.png exists; the test asks for the .png name and expects the .rgba file with the same
    // base name to be used.
    const QImage raw = library.image("rug.png");
    QCOMPARE(raw.format(), QImage::Format_RGBA8888);
    QCOMPARE(raw.size(), QSize(2, 1));
    QCOMPARE(raw.pixelColor(0, 0), QColor(200, 0, 0, 128));
    QCOMPARE(raw.pixelColor(1, 0), QColor(0, 0, 255, 255));

    // Premultiplied rows say so in their magic and come back as such.
    writeRaw("dog.rgba", 1, 1, QByteArray("\x64\x00\x00\x80", 4), "YLKRGBP1");
    const QImage premultiplied = library.image("dog.png");
    // The data is expected to come back byte for byte, with no conversion to straight alpha.
    QCOMPARE(premultiplied.format(), QImage::Format_RGBA8888_Premultiplied);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(premultiplied.constBits()), 4),
             QByteArray("\x64\x00\x00\x80", 4));

    // A pre-decoded file too short for its size is passed over for the encoded image.
    writeRaw("bark.rgba", 64, 64, QByteArray(16, '\0'));
    QImage encoded(3, 3, QImage::Format_ARGB32);
    encoded.fill(QColor(10, 20, 30));
    QVERIFY(encoded.save(m_dir->filePath("bark.png")));
    const QImage fallback = library.image("bark.png");
    QCOMPARE(fallback.size(), QSize(3, 3));
    // These values can only come from the encoded .png, since the short .rgba holds nothing but
    // zeros.
    QCOMPARE(fallback.pixelColor(2, 2), QColor(10, 20, 30));
}

QTEST_GUILESS_MAIN(TestAssetLibrary)
#include "tst_assetlibrary.moc"
