// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The resource blob is pulled in by the assembler rather than compiled from a generated
// C++ array: tens of megabytes of array source take minutes to compile, .incbin takes
// no time. YELKORA_ASSETS_RCC is the path of the blob, written by rcc --binary.
#include "EmbeddedAssets.h"

#include <cstdint>
#include <QResource>
#include <sys/mman.h>
#include <unistd.h>

// clang-format off
asm(".section .rodata.yelkora_assets, \"a\", @progbits\n"
    ".balign 16\n"
    ".globl yelkora_assets_rcc\n"
    ".hidden yelkora_assets_rcc\n"
    ".type yelkora_assets_rcc, @object\n"
    "yelkora_assets_rcc:\n"
    ".incbin \"" YELKORA_ASSETS_RCC "\"\n"
    ".globl yelkora_assets_rcc_end\n"
    ".hidden yelkora_assets_rcc_end\n"
    "yelkora_assets_rcc_end:\n"
    ".byte 0\n"
    ".previous\n");
// clang-format on

extern "C" const unsigned char yelkora_assets_rcc[];
extern "C" const unsigned char yelkora_assets_rcc_end[];

namespace yelkora {

bool initAssets() {
    static const bool registered = QResource::registerResource(yelkora_assets_rcc);
    return registered;
}

void releaseAssetPages() {
    // Only whole pages inside the blob: its neighbours in the executable stay untouched.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin =
        (reinterpret_cast<std::uintptr_t>(yelkora_assets_rcc) + page - 1) & ~(page - 1);
    const std::uintptr_t end =
        reinterpret_cast<std::uintptr_t>(yelkora_assets_rcc_end) & ~(page - 1);
    // The blob is a read-only mapping of the executable file: pages dropped here are read
    // from the file again, unchanged, if anything looks at them later.
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

} // namespace yelkora
