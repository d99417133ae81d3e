// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// yelkora-panel-art <output folder>: writes the settings panel's pictures.
#include "PanelArt.h"

#include <cstdio>
#include <QCoreApplication>
#include <QDir>
#include <QImageWriter>

// Exits with 2 on a wrong argument count, 1 when the folder can't be made or a picture can't be
// written, and 0 once every picture from allPictures() is written; a failed write stops the loop,
// so the pictures after it are not written.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath(".") creates the output folder and any missing parents, and succeeds when the folder
    // already exists.
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    for (const auto& picture : yelkora::panelart::allPictures()) {
        QImageWriter writer(out.filePath(picture.fileName), picture.format);
        // A quality of -1 keeps the writer's own default, so setQuality is called only for
        // pictures that set one.
        if (picture.quality >= 0)
            writer.setQuality(picture.quality);
        if (!writer.write(picture.image)) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(picture.fileName),
                         qPrintable(writer.errorString()));
            return 1;
        }
    }
    return 0;
}
