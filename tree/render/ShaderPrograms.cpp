// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShaderPrograms.h"

#include <QFile>

namespace yelkora {

namespace {

QByteArray shaderSource(const QString& path, const QByteArray& defines) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray source = file.readAll();
    // The defines go right after the #version line, which must stay first.
    const qsizetype versionEnd = source.indexOf('\n', source.indexOf("#version"));
    if (versionEnd >= 0 && !defines.isEmpty())
        source.insert(versionEnd + 1, defines);
    return source;
}

// Every program is added as cacheable: Qt keeps the linked program's binary in its shader
// cache and, from the second start on, hands it to the driver instead of the GLSL source.
// Mesa finds each program in its own cache either way, but compiling even one shader builds
// its GLSL front end's library of built-in functions, some 7 MB of compiler state that stays
// to the end of the process. The attribute locations are fixed in the shaders themselves
// (layout qualifiers), so a cached binary cannot carry bindings other than the source's.
//
// A program of one vertex and one fragment shader from the resources; on failure the
// compiler's or linker's log goes to `error`.
bool linkFromFiles(QOpenGLShaderProgram& program, const QString& vertexShader,
                   const QString& fragmentShader, QString* error) {
    if (program.addCacheableShaderFromSourceFile(QOpenGLShader::Vertex, vertexShader) &&
        program.addCacheableShaderFromSourceFile(QOpenGLShader::Fragment, fragmentShader) &&
        program.link())
        return true;
    if (error)
        *error = program.log();
    return false;
}

} // namespace

bool ShaderPrograms::buildProgram(Program& target, const QByteArray& defines, QString* error) {
    QOpenGLShaderProgram& program = target.program;
    if (!program.addCacheableShaderFromSourceCode(
            QOpenGLShader::Vertex, shaderSource(QStringLiteral(":/shaders/scene.vert"), defines)) ||
        !program.addCacheableShaderFromSourceCode(
            QOpenGLShader::Fragment,
            shaderSource(QStringLiteral(":/shaders/scene.frag"), defines))) {
        if (error)
            *error = program.log();
        return false;
    }
    program.bindAttributeLocation("a_position", kPositionAttribute);
    program.bindAttributeLocation("a_normal", kNormalAttribute);
    program.bindAttributeLocation("a_texCoord", kTexCoordAttribute);
    if (!program.link()) {
        if (error)
            *error = program.log();
        return false;
    }
    const auto at = [&program](const char* name) {
        return program.uniformLocation(name);
    };
    target.mvp = at("u_mvp");
    target.model = at("u_model");
    target.normalMatrix = at("u_normalMatrix");
    target.eye = at("u_eye");
    target.lightVectors = at("u_lightVectors");
    target.lightColors = at("u_lightColors");
    target.lightCount = at("u_lightCount");
    target.attenuation = at("u_attenuation");
    target.wrap = at("u_wrap");
    target.ambientLight = at("u_ambientLight");
    target.lightSpill = at("u_lightSpill");
    target.diffuse = at("u_diffuse");
    target.ambient = at("u_ambient");
    target.emissive = at("u_emissive");
    target.specular = at("u_specular");
    target.shininess = at("u_shininess");
    target.hasSpecular = at("u_hasSpecular");
    target.twoSided = at("u_twoSided");
    target.texture = at("u_texture");
    target.sky = at("u_sky");
    target.skyReach = at("u_skyReach");
    program.bind();
    if (target.texture >= 0)
        glUniform1i(target.texture, kTextureUnit);
    program.release();
    return true;
}

bool ShaderPrograms::buildMixProgram(MixProgram& target, const QString& vertexShader,
                                     QString* error) {
    QOpenGLShaderProgram& program = target.program;
    if (!linkFromFiles(program, vertexShader, QStringLiteral(":/shaders/lampmix.frag"), error))
        return false;
    target.groupCount = program.uniformLocation("u_groupCount");
    target.weights = program.uniformLocation("u_weights");
    program.bind();
    glUniform1i(program.uniformLocation("u_layers"), kTextureUnit);
    program.release();
    return true;
}

bool ShaderPrograms::buildHaloProgram(QString* error) {
    halo = std::make_unique<HaloProgram>();
    QOpenGLShaderProgram& program = halo->program;
    if (!linkFromFiles(program, QStringLiteral(":/shaders/halo.vert"),
                       QStringLiteral(":/shaders/halo.frag"), error))
        return false;
    halo->viewProjection = program.uniformLocation("u_viewProjection");
    halo->centre = program.uniformLocation("u_centre");
    halo->right = program.uniformLocation("u_right");
    halo->up = program.uniformLocation("u_up");
    halo->eye = program.uniformLocation("u_eye");
    halo->radius = program.uniformLocation("u_radius");
    halo->cover = program.uniformLocation("u_cover");
    halo->colour = program.uniformLocation("u_colour");
    return true;
}

bool ShaderPrograms::build(QString* error) {
    if (!initializeOpenGLFunctions()) {
        if (error)
            *error = QStringLiteral("OpenGL 3.3 core functions are not available");
        return false;
    }
    const std::array<QByteArray, ProgramCount> defines = {
        QByteArray(), QByteArray("#define TEXTURED\n"),
        QByteArray("#define TEXTURED\n#define ALPHA_TEST\n"), QByteArray("#define GLASS\n")};
    for (int kind = 0; kind < ProgramCount; ++kind) {
        scene[kind] = std::make_unique<Program>();
        if (!buildProgram(*scene[kind], defines[kind], error))
            return false;
    }
    if (!linkFromFiles(layer, QStringLiteral(":/shaders/layer.vert"),
                       QStringLiteral(":/shaders/layer.frag"), error))
        return false;
    if (!buildHaloProgram(error))
        return false;
    layerOpacity = layer.uniformLocation("u_opacity");
    if (!buildMixProgram(lampMix, QStringLiteral(":/shaders/layer.vert"), error) ||
        !buildMixProgram(lampTileMix, QStringLiteral(":/shaders/tiles.vert"), error))
        return false;
    layer.bind();
    glUniform1i(layer.uniformLocation("u_frame"), kTextureUnit);
    layer.release();
    return true;
}

void ShaderPrograms::release() {
    for (auto& program : scene)
        program.reset();
    layer.removeAllShaders();
    lampMix.program.removeAllShaders();
    lampTileMix.program.removeAllShaders();
    halo.reset();
}

} // namespace yelkora
