// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// yelkora-assetpreview: draws the generated assets in software, lit the way the tree
// window lights them, so the generator can be judged without a GPU or the program.
//   yelkora-assetpreview --assets DIR --out FILE.png [--size N] [--orbit DEGREES]
//       [--camera X,Y,Z --target X,Y,Z] [--fov DEGREES] [--background #RRGGBB] [--only NAME]
// Without --camera it looks through the scene's declared camera. The dog is turned the
// way the tree window turns it on its first tick (Y angle 13.435), facing the viewer.
#include "Poses.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <QColor>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QImage>
#include <tiny_gltf.h>
#include <vector>

using namespace yelkora::assetgen;

namespace {

// Scales each material's ambient colour in the per-vertex sum in Canvas::draw. It is added
// whatever the lights do, so a surface that no light reaches still shows 0.55 × ambient.
constexpr double kAmbientLight = 0.55;
// Wrap lighting: the diffuse factor is max((facing + 0.35) / 1.35, 0). Light therefore reaches
// past the terminator: facing 1 gives 1, facing 0 gives about 0.26, and facing −0.35 or below
// gives 0.
constexpr double kWrap = 0.35;
// Point lights fade as 1 / (1 + 0.35 d²). A lantern 1 unit away gives strength about 0.74; at 3
// units it gives about 0.24.
constexpr double kQuadraticAttenuation = 0.35;
// Canvas works at this many samples per output pixel along each axis, and Canvas::image averages
// each 3×3 block. A 540-pixel output is drawn on a 1620-pixel canvas with 9 samples per pixel.
constexpr int kSupersample = 3;

// Linear colour, nominally 0..1 per channel; the operators never clamp. The Rgb product multiplies
// channel by channel, for material times light and for lit colour times texel. Canvas stores r =
// −1 to mark a sample nothing was drawn to.
struct Rgb {
    double r = 0, g = 0, b = 0;
    Rgb operator+(const Rgb& o) const { return {r + o.r, g + o.g, b + o.b}; }
    Rgb operator*(const Rgb& o) const { return {r * o.r, g * o.g, b * o.b}; }
    Rgb operator*(double s) const { return {r * s, g * s, b * s}; }
};

// Turns 0xAARRGGBB into 0..1 channels and drops the top byte. For example, 0xFF800000 gives r =
// 128/255 ≈ 0.502, g = 0, b = 0, and 0x00322929 keeps its colour although its top byte is zero.
Rgb argb(std::uint32_t c) {
    return {((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0};
}

// Combined per vertex in Canvas::draw as emissive + ambient × 0.55 + diffuse × gathered light +
// specular × highlight. A shininess of 0 switches the highlight off. When set, the texture (not
// owned here) multiplies the interpolated colour per pixel, and its alpha below 0.5 cuts the pixel
// out.
struct Material {
    Rgb diffuse, ambient, emissive, specular;
    double shininess = 0;
    const QImage* texture = nullptr;
};

// One glb mesh's first primitive: positions, normals and uvs run parallel, one entry per vertex,
// and indices name them three per triangle. material is the glb material's name, used for lookup
// when the instance gives no material.
struct MeshData {
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    std::vector<std::uint32_t> indices;
    std::string material;
};

// meshes points into main's files map and is not owned. materials[m] is used for mesh m; an entry
// that is null or missing (the list is shorter) falls back to the mesh's material name. --only
// matches against name.
struct Instance {
    std::vector<MeshData>* meshes = nullptr;
    Pose pose;
    std::vector<const Material*> materials; // per mesh; null: by the mesh's own name
    std::string name;
};

// colour is in 0..1 per channel. Point lights are attenuated by distance; directional lights are
// not.
struct Light {
    bool directional = false;
    Vec3 vector; // towards the light (directional) or its position
    Rgb colour;
};

// Reads every mesh's first primitive, taking POSITION, NORMAL and TEXCOORD_0 as floats and the
// indices as 32-bit values straight from the buffer. A file that cannot be loaded prints the
// loader's error and ends the process with status 1. A missing attribute or index throws from
// at().
std::vector<MeshData> loadGlb(const std::string& path) {
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string error, warning;
    if (!loader.LoadBinaryFromFile(&model, &error, &warning, path)) {
        std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), error.c_str());
        std::exit(1);
    }
    std::vector<MeshData> out;
    for (const auto& mesh : model.meshes) {
        const auto& primitive = mesh.primitives.at(0);
        // Copies accessor.count × components consecutive floats, starting at the buffer view's
        // offset plus the accessor's offset.
        auto floats = [&](int accessorIndex, int components) {
            const auto& accessor = model.accessors.at(accessorIndex);
            const auto& view = model.bufferViews.at(accessor.bufferView);
            const auto* data = reinterpret_cast<const float*>(
                model.buffers.at(view.buffer).data.data() + view.byteOffset + accessor.byteOffset);
            return std::vector<float>(data, data + accessor.count * components);
        };
        MeshData m;
        const auto p = floats(primitive.attributes.at("POSITION"), 3);
        const auto n = floats(primitive.attributes.at("NORMAL"), 3);
        const auto t = floats(primitive.attributes.at("TEXCOORD_0"), 2);
        // The vertex count comes from the position array. Normals and uvs are read at the same
        // index i, so their accessors are expected to hold as many vertices.
        for (std::size_t i = 0; i < p.size() / 3; ++i) {
            m.positions.push_back({p[3 * i], p[3 * i + 1], p[3 * i + 2]});
            m.normals.push_back({n[3 * i], n[3 * i + 1], n[3 * i + 2]});
            m.uvs.push_back({t[2 * i], t[2 * i + 1]});
        }
        const auto& accessor = model.accessors.at(primitive.indices);
        const auto& view = model.bufferViews.at(accessor.bufferView);
        const auto* idx = reinterpret_cast<const std::uint32_t*>(
            model.buffers.at(view.buffer).data.data() + view.byteOffset + accessor.byteOffset);
        m.indices.assign(idx, idx + accessor.count);
        // A material index of −1 means none, which leaves the name empty. An empty name finds
        // nothing in main's named map, so such a mesh is drawn only if its instance supplies a
        // material.
        if (primitive.material >= 0)
            m.material = model.materials.at(primitive.material).name;
        out.push_back(std::move(m));
    }
    return out;
}

// Bilinear fetch with texel centres at half-integers, clamped to the edge. For example, width 512
// and u = 0.5 give x = 255.5, so x0 = 255 and fx = 0.5, and texels 255 and 256 are blended
// equally. Each row is read as QRgb, which is the layout of the ARGB32 images main loads. Alpha is
// returned through *alpha.
Rgb sample(const QImage& image, Vec2 uv, double* alpha) {
    const double x = uv.x * image.width() - 0.5, y = uv.y * image.height() - 0.5;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    Rgb sum;
    double a = 0;
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            const int px = std::clamp(x0 + dx, 0, image.width() - 1);
            const int py = std::clamp(y0 + dy, 0, image.height() - 1);
            const QRgb c = reinterpret_cast<const QRgb*>(image.constScanLine(py))[px];
            // The four weights are products of (1 − f) and f, so they always sum to 1.
            const double w = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
            sum = sum + Rgb{qRed(c) / 255.0, qGreen(c) / 255.0, qBlue(c) / 255.0} * w;
            a += qAlpha(c) / 255.0 * w;
        }
    *alpha = a;
    return sum;
}

// A pinhole camera with y pointing down on screen, plus a depth buffer and a colour buffer of size
// × size samples. draw lights each vertex and projects it, then triangle fills pixels by
// interpolating those colours. image folds the samples down into the output picture.
class Canvas {
public:
    Canvas(int size, Vec3 eye, Vec3 target, double fov) : m_size(size), m_eye(eye) {
        m_forward = normalize(target - eye);
        // Scene +y is taken as screen-down, so right = (0,1,0) × forward, and down = forward ×
        // right makes the basis right-handed.
        m_right = normalize(cross({0, 1, 0}, m_forward)); // y is down: right = down x forward
        m_down = cross(m_forward, m_right);
        // Focal length in canvas pixels, from the vertical field of view. A 1620-pixel canvas at
        // 45° gives 810 / tan 22.5° ≈ 1955.6.
        m_focal = size / 2.0 / std::tan(radians(fov / 2));
        // Depth starts far away so any first fragment wins. Colour starts at the −1 marker, which
        // image() replaces with the background.
        m_depth.assign(static_cast<std::size_t>(size) * size, 1e30);
        m_colour.assign(static_cast<std::size_t>(size) * size, Rgb{-1, -1, -1});
    }

    void draw(const Instance& instance, const std::vector<Light>& lights,
              const std::map<std::string, Material>& named) {
        // r and s are used for normals. Dividing each normal component by the scale before
        // rotating is the inverse transpose of a diagonal scale, which keeps normals perpendicular
        // under unequal scaling.
        const Mat3 r = instance.pose.rotation();
        const Vec3 s = instance.pose.scale;
        for (std::size_t m = 0; m < instance.meshes->size(); ++m) {
            const MeshData& mesh = (*instance.meshes)[m];
            // An explicit material wins. Otherwise the mesh's own material name is looked up in
            // named, and a name that is not found skips the whole mesh.
            const Material* material =
                instance.materials.size() > m ? instance.materials[m] : nullptr;
            if (!material) {
                const auto found = named.find(mesh.material);
                if (found == named.end())
                    continue;
                material = &found->second;
            }
            std::vector<Vec3> screen(mesh.positions.size());
            std::vector<Rgb> lit(mesh.positions.size());
            for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
                const Vec3 p = instance.pose.apply(mesh.positions[i]);
                Vec3 n = normalize(r * Vec3{mesh.normals[i].x / s.x, mesh.normals[i].y / s.y,
                                            mesh.normals[i].z / s.z});
                const Vec3 toEye = normalize(m_eye - p);
                // Two-sided lighting: the normal is turned to face the eye, so back faces and thin
                // sheets are lit on the side that is seen.
                if (dot(n, toEye) < 0)
                    n = -n;
                Rgb diffuse, specular;
                for (const Light& light : lights) {
                    Vec3 toLight = light.vector;
                    double strength = 1;
                    // A point light's direction and falloff are taken per vertex from the vertex
                    // to the lantern's position.
                    if (!light.directional) {
                        toLight = light.vector - p;
                        const double d = length(toLight);
                        toLight = toLight / d;
                        strength = 1 / (1 + kQuadraticAttenuation * d * d);
                    }
                    const double facing = dot(n, toLight);
                    diffuse =
                        diffuse +
                        light.colour * (std::max((facing + kWrap) / (1 + kWrap), 0.0) * strength);
                    // Blinn-Phong highlight from the half vector between light and eye. It is
                    // skipped for lights behind the surface and for materials with no shininess.
                    if (facing > 0 && material->shininess > 0)
                        specular = specular +
                                   light.colour *
                                       (std::pow(std::max(dot(n, normalize(toLight + toEye)), 0.0),
                                                 material->shininess) *
                                        strength);
                }
                Rgb c = material->emissive + material->ambient * kAmbientLight +
                        material->diffuse * diffuse + material->specular * specular;
                // Every term is non-negative, so only the upper bound needs clamping.
                lit[i] = {std::min(c.r, 1.0), std::min(c.g, 1.0), std::min(c.b, 1.0)};
                // z is depth along the view axis. x and y are divided by it and scaled by the
                // focal length about the canvas centre. A point 1 unit right at depth 10 lands
                // 195.6 pixels right of 810.
                const Vec3 v = p - m_eye;
                const double z = dot(v, m_forward);
                screen[i] = {m_size / 2.0 + dot(v, m_right) / z * m_focal,
                             m_size / 2.0 + dot(v, m_down) / z * m_focal, z};
            }
            // Index triples are drawn one by one; a trailing one or two indices are ignored.
            for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
                triangle(mesh, screen, lit, mesh.indices[t], mesh.indices[t + 1],
                         mesh.indices[t + 2], material->texture);
        }
    }

    // Box-filters each kSupersample × kSupersample block, putting the background wherever the
    // colour buffer still holds the −1 marker. If 6 of 9 samples are pure red and 3 are black, the
    // pixel's red is 6/9 × 255 + 0.5, which becomes 170.
    QImage image(QColor background) const {
        // main always sets m_size to a multiple of kSupersample, so this divides exactly.
        const int out = m_size / kSupersample;
        QImage img(out, out, QImage::Format_RGB32);
        const Rgb bg{background.redF(), background.greenF(), background.blueF()};
        for (int y = 0; y < out; ++y)
            for (int x = 0; x < out; ++x) {
                Rgb sum;
                for (int dy = 0; dy < kSupersample; ++dy)
                    for (int dx = 0; dx < kSupersample; ++dx) {
                        const Rgb c =
                            m_colour[(y * kSupersample + dy) * m_size + x * kSupersample + dx];
                        sum = sum + (c.r < 0 ? bg : c);
                    }
                sum = sum * (1.0 / (kSupersample * kSupersample));
                img.setPixel(
                    x, y,
                    qRgb(int(sum.r * 255 + 0.5), int(sum.g * 255 + 0.5), int(sum.b * 255 + 0.5)));
            }
        return img;
    }

private:
    // Fills the pixels whose centres lie inside the projected triangle. Depth and colour are
    // interpolated with perspective-correct weights, and each fragment passes the depth test and
    // then the texture's alpha test before anything is written.
    void triangle(const MeshData& mesh, const std::vector<Vec3>& s, const std::vector<Rgb>& lit,
                  std::uint32_t a, std::uint32_t b, std::uint32_t c, const QImage* texture) {
        const Vec3 A = s[a], B = s[b], C = s[c];
        // A triangle with any corner nearer than 0.5 along the view axis, or behind the eye, is
        // dropped whole. This keeps the divisions by z away from zero and negative values.
        if (A.z < 0.5 || B.z < 0.5 || C.z < 0.5)
            return;
        // Twice the signed screen area. Because the weights below are divided by it, inside points
        // get positive weights for either winding, so no face is culled by its winding.
        const double area = (B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x);
        if (std::abs(area) < 1e-12)
            return;
        // The bounding box is clamped to the canvas; a triangle entirely off-screen gives an empty
        // loop.
        const int x0 = std::max(0, int(std::floor(std::min({A.x, B.x, C.x}))));
        const int x1 = std::min(m_size - 1, int(std::ceil(std::max({A.x, B.x, C.x}))));
        const int y0 = std::max(0, int(std::floor(std::min({A.y, B.y, C.y}))));
        const int y1 = std::min(m_size - 1, int(std::ceil(std::max({A.y, B.y, C.y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                double w0 = ((B.x - px) * (C.y - py) - (B.y - py) * (C.x - px)) / area;
                double w1 = ((C.x - px) * (A.y - py) - (C.y - py) * (A.x - px)) / area;
                // The three screen weights always sum to 1, so the third is derived from the other
                // two.
                double w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0)
                    continue;
                // Perspective-correct weights.
                const double q0 = w0 / A.z, q1 = w1 / B.z, q2 = w2 / C.z, qs = q0 + q1 + q2;
                // 1/z interpolates linearly on screen. For example, halfway between depths 2 and 6
                // gives qs = 0.25 + 0.0833, so z = 3 rather than 4.
                const double z = 1 / qs;
                const std::size_t at = static_cast<std::size_t>(y) * m_size + x;
                // Strict test: a fragment at exactly the stored depth loses to the one drawn
                // first.
                if (z >= m_depth[at])
                    continue;
                // Turns screen weights into surface weights. In the example above they become 0.75
                // and 0.25 rather than 0.5 and 0.5.
                w0 = q0 / qs;
                w1 = q1 / qs;
                w2 = q2 / qs;
                Rgb colour = lit[a] * w0 + lit[b] * w1 + lit[c] * w2;
                if (texture) {
                    const Vec2 uv{mesh.uvs[a].x * w0 + mesh.uvs[b].x * w1 + mesh.uvs[c].x * w2,
                                  mesh.uvs[a].y * w0 + mesh.uvs[b].y * w1 + mesh.uvs[c].y * w2};
                    double alpha = 1;
                    const Rgb t = sample(*texture, uv, &alpha);
                    // Cut-out texels write neither colour nor depth, so whatever lies behind still
                    // shows and can be drawn later.
                    if (alpha < 0.5)
                        continue;
                    colour = colour * t;
                }
                m_depth[at] = z;
                m_colour[at] = colour;
            }
    }

    // m_size is the canvas side in samples, not output pixels. m_depth and m_colour are row-major
    // with m_size × m_size entries.
    int m_size;
    Vec3 m_eye, m_forward, m_right, m_down;
    double m_focal;
    std::vector<double> m_depth;
    std::vector<Rgb> m_colour;
};

// A missing or non-numeric part becomes 0, so "1,2" gives (1, 2, 0).
Vec3 parseVec(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    return {parts.value(0).toDouble(), parts.value(1).toDouble(), parts.value(2).toDouble()};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({{"assets", "Asset folder.", "dir"},
                       {"out", "Output PNG.", "file"},
                       {"size", "Image side in pixels.", "n", "540"},
                       {"orbit", "Turn the camera about the tree's axis.", "deg", "0"},
                       {"camera", "Camera position.", "x,y,z"},
                       {"target", "Point looked at.", "x,y,z", "0,0.7,0"},
                       {"fov", "Vertical field of view.", "deg", "45"},
                       {"background", "Background colour.", "colour", "#3a6ea5"},
                       {"only", "Draw only models whose name contains this.", "name"},
                       {"plain", "Leave the textures out."},
                       {"no-lamps", "Light by the directional light alone."}});
    parser.process(app);
    const std::string dir = parser.value("assets").toStdString();
    // The canvas side in samples: the default 540 gives 1620.
    const int size = parser.value("size").toInt() * kSupersample;

    // Each of the thirteen glb files is read once. Instances keep pointers into this map, which
    // stay valid because std::map never moves its elements.
    std::map<std::string, std::vector<MeshData>> files;
    for (const char* name :
         {"Model3D1", "Model3D2", "Model3D3", "Model3D4", "Model3D5", "Model3D6", "Model3D7",
          "Model3D8", "Model3D9", "Lantern", "Model3D18", "Model3D19", "Model3D20"})
        files[name] = loadGlb(dir + "/" + name + ".glb");
    // With --plain every image is null, so the materials draw their lit colour alone. Otherwise
    // the image is converted to ARGB32, the layout sample() reads.
    auto image = [&](const char* name) {
        if (parser.isSet("plain"))
            return std::unique_ptr<QImage>();
        auto img = std::make_unique<QImage>(QImage(QString::fromStdString(dir + "/" + name))
                                                .convertToFormat(QImage::Format_ARGB32));
        return img;
    };
    // These owners live until main returns, because the Materials below keep raw pointers to their
    // images.
    const auto needles = image("needles.png"), bark = image("bark.png"),
               rugImage = image("rug.png"), dogImage = image("dog-eyes-open.png");

    // clang-format off
    std::map<std::string, Material> named{
        {"LBlue",          {argb(0xFF001543), {}, argb(0xFF00FFFF), argb(0xFF595959), 180}},
        {"Model3D10Mat01", {argb(0xFFFEB30C), {}, {}, argb(0xFFFFFFFF), 300}},
        {"Model3D10Mat21", {argb(0xFF002C00), {}, {}, argb(0xFF595959), 30}},
    };
    // Colours for the bauble material names. Every name the loop below builds but this table lacks
    // gets 0xFFC0C0C0; for example, Model3D5Mat11 is not listed.
    const std::map<std::string, std::uint32_t> baubleColours{
        {"Model3D5Mat01", 0xFF800000}, {"Model3D5Mat02", 0xFF800000}, {"Model3D6Mat11", 0xFF0000FF},
        {"Model3D6Mat12", 0xFF0000FF}, {"Model3D6Mat01", 0xFF800000}, {"Model3D6Mat02", 0xFF800000},
        {"Model3D7Mat01", 0xFF800000}, {"Model3D7Mat02", 0xFFFF8C00}, {"Model3D8Mat01", 0xFFFF8C00},
        {"Model3D8Mat02", 0xFF800000}, {"Model3D9Mat01", 0xFF0000FF}, {"Model3D9Mat02", 0xFF800000}};
    // clang-format on
    for (int n = 5; n <= 9; ++n)
        for (const char* part : {"01", "11", "21", "02", "12", "22"}) {
            const std::string key = "Model3D" + std::to_string(n) + "Mat" + part;
            const auto found = baubleColours.find(key);
            // Fills named with the thirty bauble names (five models × six parts). Each shares
            // white specular and shininess 200 and differs only in diffuse colour.
            named[key] = {argb(found == baubleColours.end() ? 0xFFC0C0C0 : found->second),
                          {},
                          {},
                          argb(0xFFFFFFFF),
                          200};
        }
    const Material trunk{argb(0xFF393939), argb(0xFF202020), {}, argb(0x00322929), 5, bark.get()};
    const Material needle{argb(0xFF006400), argb(0xFF202020), {}, argb(0xFF808080), 30,
                          needles.get()};
    // Its specular colour is zero, so the shininess of 1 adds nothing. The dog is lit by diffuse,
    // ambient and its texture only.
    const Material dog{argb(0xFFFFFFFF), argb(0xFF708090), {}, {}, 1, dogImage.get()};
    const Material rugMaterial{argb(0xFF708090), {}, {}, {}, 0, rugImage.get()};
    // Zero diffuse: the stand shows only its ambient term and a green highlight.
    const Material stand{{}, argb(0xFF202020), {}, argb(0xFF006400), 30};
    const Material glassRed{argb(0xFF3A0000), {}, argb(0xFFFF0066), argb(0xFF595959), 180};
    const Material glassGreen{argb(0xFF0E4300), {}, argb(0xFF00FF00), argb(0xFF595959), 180};
    const Material glassBlue{argb(0xFF001543), {}, argb(0xFF00FFFF), argb(0xFF595959), 180};
    const Material glassYellow{argb(0xFF383400), {}, argb(0xFFFFFF00), argb(0xFF595959), 180};

    std::vector<Instance> scene;
    // name is what --only filters on; file must be one of the keys loaded above.
    auto add = [&](const std::string& name, const std::string& file, const Pose& pose,
                   std::vector<const Material*> materials) {
        scene.push_back({&files[file], pose, std::move(materials), name});
    };
    using namespace poses;
    add("Model3D1", "Model3D1", kTrunk.pose, {&trunk});
    // Model3D2 has three meshes, so it gets one needle material per mesh.
    add("Model3D2", "Model3D2", kFoliage.pose, {&needle, &needle, &needle});
    add("Model3D3", "Model3D3", kFoliage.pose, {&needle});
    add("Model3D4", "Model3D4", kFoliage.pose, {&needle});
    // The baubles get an empty list, so every one of their meshes is coloured through named by its
    // material name.
    for (int n = 5; n <= 9; ++n)
        add("Model3D" + std::to_string(n), "Model3D" + std::to_string(n), kBaubles.pose, {});
    // A copy, so kDog itself keeps its declared angles.
    Pose dogPose = kDog.pose;
    dogPose.angles.y = 13.435;
    add("Model3D18", "Model3D18", dogPose, {&dog});
    add("Model3D19", "Model3D19", kRug.pose, {&rugMaterial});
    add("Model3D20", "Model3D20", kStand.pose, {&stand});
    struct LanternPlace {
        Vec3 position;
        const Material* glass;
        std::uint32_t light;
        bool on;
    };
    // Each lantern brings its glass colour and the colour of its light. A lantern marked off is
    // still drawn but adds no light.
    const LanternPlace lanterns[] = {{{1.3, 0.7, -2.45}, &glassRed, 0xFFFF0000, true},
                                     {{-3, 2.3, -1.2}, &glassRed, 0xFFFF0000, false},
                                     {{-1.5, -2.1, -0.8}, &glassGreen, 0xFFADFF2F, true},
                                     {{0.1, 0.3, 3}, &glassYellow, 0xFFFFFF00, true},
                                     {{0.4, -3.8, 0.7}, &glassBlue, 0xFF00FFFF, true},
                                     {{-2, 1.8, 1}, &glassBlue, 0xFF00FFFF, true},
                                     {{2.2, 1.1, 1.5}, &glassRed, 0xFFFF0000, true},
                                     {{4, 1.4, -0.3}, &glassYellow, 0xFFFFFF00, true}};
    // The single directional light comes from −y, which this camera's basis draws as up.
    std::vector<Light> lights{{true, {0, -1, 0}, {1, 1, 1}}};
    for (const LanternPlace& l : lanterns) {
        Pose pose = kLantern.pose;
        pose.position = l.position;
        // Only the first (glass) mesh is overridden. The frame and rod fall back to their material
        // names in named.
        add("Lantern", "Lantern", pose, {l.glass, nullptr, nullptr});
        // With --no-lamps the lanterns are still drawn but light nothing.
        if (l.on && !parser.isSet("no-lamps"))
            lights.push_back({false, l.position, argb(l.light)});
    }

    const double orbit = parser.value("orbit").toDouble();
    // Without --camera the eye sits at (0, −6, −25).
    Vec3 eye = parser.isSet("camera") ? parseVec(parser.value("camera")) : Vec3{0, -6, -25};
    Vec3 target = parseVec(parser.value("target"));
    // --orbit turns both eye and target about the scene's y axis through the origin, so the view
    // keeps its aim at the turned target.
    const Mat3 turn = Mat3::rotationY(orbit);
    eye = turn * eye;
    target = turn * target;
    // The canvas gets the supersampled side; the field of view comes straight from --fov.
    Canvas canvas(size, eye, target, parser.value("fov").toDouble());
    const QString only = parser.value("only");
    // An empty --only draws every instance. Because of the depth buffer, draw order only matters
    // for equal depths.
    for (const Instance& instance : scene)
        if (only.isEmpty() || QString::fromStdString(instance.name).contains(only))
            canvas.draw(instance, lights, named);
    // QImage picks the file format from the --out suffix. A failed write exits with status 1.
    if (!canvas.image(QColor(parser.value("background"))).save(parser.value("out"))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(parser.value("out")));
        return 1;
    }
    return 0;
}
