// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The renderer's GLSL programs, built once the context is current and kept until it goes:
// the scene's four kinds of surface, the layer the opacity fade is drawn through, the lamps'
// two mixes of their layers and the halos. Each holds the uniform locations its draws set.
#pragma once

#include <array>
#include <memory>
#include <QByteArray>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QString>

namespace yelkora {

// Where the scene programs read a vertex's parts, as the GPU meshes' vertex arrays lay them.
inline constexpr int kPositionAttribute = 0;
inline constexpr int kNormalAttribute = 1;
inline constexpr int kTexCoordAttribute = 2;
// The texture unit every program samples from.
inline constexpr GLuint kTextureUnit = 0;

class ShaderPrograms : protected QOpenGLFunctions_3_3_Core {
public:
    struct Program {
        QOpenGLShaderProgram program;
        int mvp = -1, model = -1, normalMatrix = -1, eye = -1;
        int lightVectors = -1, lightColors = -1, lightCount = -1;
        int attenuation = -1, wrap = -1, ambientLight = -1, lightSpill = -1;
        int diffuse = -1, ambient = -1, emissive = -1, specular = -1, shininess = -1;
        int hasSpecular = -1, twoSided = -1, texture = -1, sky = -1, skyReach = -1;
    };
    // Glass: polished untextured surfaces, whose highlights and reflections are drawn per
    // fragment.
    enum ProgramKind { Plain, Textured, TexturedAlphaTest, Glass, ProgramCount };
    struct MixProgram {
        QOpenGLShaderProgram program;
        int groupCount = -1, weights = -1;
    };
    struct HaloProgram {
        QOpenGLShaderProgram program;
        int viewProjection = -1, centre = -1, right = -1, up = -1, eye = -1, radius = -1,
            colour = -1;
    };

    // Compiles and links them all; false with the compiler's or linker's log when one fails.
    bool build(QString* error);
    // Gives them up; the context must be current.
    void release();

    std::array<std::unique_ptr<Program>, ProgramCount> scene;
    QOpenGLShaderProgram layer;
    int layerOpacity = -1;
    MixProgram lampMix;     // over the whole frame
    MixProgram lampTileMix; // over the tiles the lamps change
    std::unique_ptr<HaloProgram> halo;

private:
    bool buildProgram(Program& program, const QByteArray& defines, QString* error);
    bool buildMixProgram(MixProgram& target, const QString& vertexShader, QString* error);
    bool buildHaloProgram(QString* error);
};

} // namespace yelkora
