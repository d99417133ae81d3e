// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The resource blob is pulled in by the assembler rather than compiled from a generated
// C++ array: tens of megabytes of array source take minutes to compile, .incbin takes
// no time. YELKORA_ASSETS_RCC is the path of the blob, written by rcc --binary.
#include "EmbeddedAssets.h"

#include <QResource>

// clang-format off
asm(".section .rodata.yelkora_assets, \"a\", @progbits\n"
    ".balign 16\n"
    ".globl yelkora_assets_rcc\n"
    ".hidden yelkora_assets_rcc\n"
    ".type yelkora_assets_rcc, @object\n"
    "yelkora_assets_rcc:\n"
    ".incbin \"" YELKORA_ASSETS_RCC "\"\n"
    ".byte 0\n"
    ".previous\n");
// clang-format on

extern "C" const unsigned char yelkora_assets_rcc[];

namespace yelkora {

bool initAssets() {
    static const bool registered = QResource::registerResource(yelkora_assets_rcc);
    return registered;
}

} // namespace yelkora
