// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// yelkora-assetgen [--verbose] <outdir>: builds every mesh and image of the tree scene from code
// and fixed seeds, writes them (glTF binaries, PNG images and their pre-decoded copies) and a Qt
// resource list of what the program embeds, under the prefix "/assets": the glTF binaries and the
// pre-decoded images. The build runs it whenever its sources change; it works silently there, and
// --verbose lists each model's meshes and triangles.
#include "DetailLevel.h"
#include "GlbWriter.h"
#include "Models.h"
#include "Poses.h"
#include "TextureLevels.h"
#include "Textures.h"

#include <algorithm>
#include <cstdio>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <thread>

using namespace yelkora::assetgen;

namespace {

// Base colours the files carry for viewers other than the tree window.
// clang-format off
const MaterialColours kColours{
    {"LBlue",          0xFF001543}, {"Model3D10Mat01", 0xFFFEB30C}, {"Model3D10Mat21", 0xFF002C00},
    {"Model3D5Mat01",  0xFF800000}, {"Model3D5Mat11",  0xFFC0C0C0}, {"Model3D5Mat21",  0xFFC0C0C0},
    {"Model3D5Mat02",  0xFF800000}, {"Model3D5Mat12",  0xFFC0C0C0}, {"Model3D5Mat22",  0xFFC0C0C0},
    {"Model3D6Mat01",  0xFF800000}, {"Model3D6Mat11",  0xFF0000FF}, {"Model3D6Mat21",  0xFFC0C0C0},
    {"Model3D6Mat02",  0xFF800000}, {"Model3D6Mat12",  0xFF0000FF}, {"Model3D6Mat22",  0xFFC0C0C0},
    {"Model3D7Mat01",  0xFF800000}, {"Model3D7Mat11",  0xFFC0C0C0}, {"Model3D7Mat21",  0xFFC0C0C0},
    {"Model3D7Mat02",  0xFFFF8C00}, {"Model3D7Mat12",  0xFFC0C0C0}, {"Model3D7Mat22",  0xFFC0C0C0},
    {"Model3D8Mat01",  0xFFFF8C00}, {"Model3D8Mat11",  0xFFC0C0C0}, {"Model3D8Mat21",  0xFFC0C0C0},
    {"Model3D8Mat02",  0xFF800000}, {"Model3D8Mat12",  0xFFC0C0C0}, {"Model3D8Mat22",  0xFFC0C0C0},
    {"Model3D9Mat01",  0xFF0000FF}, {"Model3D9Mat11",  0xFFC0C0C0}, {"Model3D9Mat21",  0xFFC0C0C0},
    {"Model3D9Mat02",  0xFF800000}, {"Model3D9Mat12",  0xFFC0C0C0}, {"Model3D9Mat22",  0xFFC0C0C0},
};
// clang-format on

// Models whose materials carry no texture get texture coordinates of (0, 0) throughout.
std::vector<Mesh> untextured(std::vector<Mesh> meshes) {
    for (Mesh& mesh : meshes)
        std::fill(mesh.texCoords.begin(), mesh.texCoords.end(), Vec2{});
    return meshes;
}

class Output {
public:
    Output(QString dir, bool verbose) : m_dir(std::move(dir)), m_verbose(verbose) {}

    void model(const QString& name, const std::vector<Mesh>& meshes) {
        const QString file = name + QStringLiteral(".glb");
        if (!writeFile(path(file).toStdString(), encodeGlb(meshes, kColours)))
            fail(file);
        // Read in place by the loader: stored without compression.
        m_embedded << QStringLiteral("    <file compress-algo=\"none\">%1</file>\n").arg(file);
        if (!m_verbose)
            return;
        std::size_t triangles = 0;
        for (const Mesh& mesh : meshes)
            triangles += mesh.triangleCount();
        std::printf("%-20s %2zu meshes %8zu triangles\n", qPrintable(file), meshes.size(),
                    triangles);
    }

    // The PNG is the image as people see and replace it, at its full size. The program gets
    // the same picture pre-decoded and already reduced to the largest level the renderer
    // keeps (decoding the big PNGs and shrinking them would take longer than the whole
    // start-up may, and many times the texture's memory): "YLKRGBA1" for straight or
    // "YLKRGBP1" for premultiplied RGBA, width and height as 32-bit little-endian numbers,
    // then the rows top to bottom. Those compress well and unpack far faster than PNG.
    void image(const QString& file, const QImage& image) {
        // Fixed compression level: the bytes must not depend on library defaults.
        if (!image.save(path(file), "PNG", 10))
            fail(file);
        const QImage kept =
            yelkora::prepareTexture(image.convertToFormat(QImage::Format_RGBA8888)).levels.front();
        const bool premultiplied = kept.format() == QImage::Format_RGBA8888_Premultiplied;
        const QString raw = file.left(file.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".rgba");
        std::vector<std::uint8_t> bytes{
            'Y', 'L', 'K', 'R', 'G', 'B', std::uint8_t(premultiplied ? 'P' : 'A'), '1'};
        for (const auto value : {kept.width(), kept.height()})
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(
                    static_cast<std::uint8_t>((static_cast<std::uint32_t>(value) >> shift) & 0xFF));
        for (int y = 0; y < kept.height(); ++y) {
            const auto* row = kept.constScanLine(y);
            bytes.insert(bytes.end(), row, row + kept.width() * 4);
        }
        if (!writeFile(path(raw).toStdString(), bytes))
            fail(raw);
        m_embedded << QStringLiteral("    <file compress-algo=\"zstd\" threshold=\"0\">%1</file>\n")
                          .arg(raw);
    }

    // The resource list goes last: the build treats it as the sign that all is written.
    void resourceList() {
        QString qrc = QStringLiteral("<RCC>\n  <qresource prefix=\"/assets\">\n");
        for (const QString& entry : std::as_const(m_embedded))
            qrc += entry;
        qrc += QStringLiteral("  </qresource>\n</RCC>\n");
        QFile out(path(QStringLiteral("assets.qrc")));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(qrc.toUtf8()) != qrc.toUtf8().size())
            fail(QStringLiteral("assets.qrc"));
    }

private:
    QString path(const QString& file) const { return m_dir + QLatin1Char('/') + file; }
    [[noreturn]] static void fail(const QString& file) {
        std::fprintf(stderr, "yelkora-assetgen: cannot write %s\n", qPrintable(file));
        std::exit(1);
    }

    QString m_dir;
    bool m_verbose;
    QStringList m_embedded; // resource list entries
};

} // namespace

int main(int argc, char** argv) {
    const bool verbose = argc == 3 && std::string_view(argv[1]) == "--verbose";
    if (argc != 2 && !verbose) {
        std::fprintf(stderr, "usage: yelkora-assetgen [--verbose] <outdir>\n");
        return 2;
    }
    const char* const dirArgument = argv[argc - 1];
    const QString dir = QString::fromLocal8Bit(dirArgument);
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "yelkora-assetgen: cannot create %s\n", dirArgument);
        return 1;
    }
    Output out(dir, verbose);

    // The big images take longest; paint them beside the meshes.
    QImage rug, bark, needles;
    std::thread painter([&] {
        rug = makeRugTexture();
        bark = makeBarkTexture();
        needles = makeNeedleTexture();
    });

    Tree tree = makeTree();
    std::vector<Vec3> foliage;
    for (const auto* part : {&tree.fine.lower, &tree.fine.middle, &tree.fine.top})
        for (const Mesh& mesh : *part)
            for (const Vec3& p : mesh.positions)
                foliage.push_back(poses::kFoliage.toScene(p));
    // The baubles hang among the needles as grown; then the needles make room for them
    // and for the lanterns.
    std::vector<KeepOut> volumes = lanternVolumes();
    for (int number = 5; number <= 9; ++number) {
        const QString model = QStringLiteral("Model3D%1").arg(number);
        out.model(model, untextured(makeBaubles(number, foliage)));
        out.model(yelkora::coarseAsset(model), untextured(makeBaubles(number, foliage, true)));
        const std::vector<KeepOut> baubles = baubleVolumes(number, foliage);
        volumes.insert(volumes.end(), baubles.begin(), baubles.end());
    }
    keepNeedlesClear(tree, volumes);
    out.model(QStringLiteral("Model3D1"), tree.trunk);
    out.model(yelkora::coarseAsset(QStringLiteral("Model3D1")), tree.coarseTrunk);
    out.model(QStringLiteral("Model3D2"), tree.fine.lower);
    out.model(QStringLiteral("Model3D3"), tree.fine.top);
    out.model(QStringLiteral("Model3D4"), tree.fine.middle);
    // The coarse needles beside them, for small windows on software rendering.
    out.model(yelkora::coarseAsset(QStringLiteral("Model3D2")), tree.coarse.lower);
    out.model(yelkora::coarseAsset(QStringLiteral("Model3D3")), tree.coarse.top);
    out.model(yelkora::coarseAsset(QStringLiteral("Model3D4")), tree.coarse.middle);
    out.model(QStringLiteral("Lantern"), untextured(makeLantern()));
    const Dog dog = makeDog();
    out.model(QStringLiteral("Model3D18"), {dog.mesh});
    out.model(yelkora::coarseAsset(QStringLiteral("Model3D18")), {coarseDog(dog)});
    out.model(QStringLiteral("Model3D19"), makeRug());
    out.model(QStringLiteral("Model3D20"), untextured(makeStand()));

    painter.join();
    out.image(QStringLiteral("needles.png"), needles);
    out.image(QStringLiteral("bark.png"), bark);
    out.image(QStringLiteral("rug.png"), rug);
    out.image(QStringLiteral("dog-eyes-open.png"), dog.eyesOpen);
    out.image(QStringLiteral("dog-eyes-closed.png"), dog.eyesClosed);
    out.resourceList();
    return 0;
}
