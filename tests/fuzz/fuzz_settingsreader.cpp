// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// libFuzzer target for the settings file reader: any bytes must load without a crash, a hang or
// a sanitizer report, and whatever else a file holds, the thirteen values written into it must
// read back unchanged from the text a save would write.
#include "SettingsFile.h"

#include <cstdint>
#include <cstdlib>

namespace {

// clang-format off
constexpr const char* kKeys[] = {"Rotate", "ts1", "ts2", "ts3", "autorun", "ontop", "Mobility",
                                 "size", "rotation", "Lang", "Opacity", "top", "left"};
// clang-format on

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = QStringLiteral("/nonexistent/Settings.ini");
    yelkora::SettingsFile file(path,
                               QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    int value = 0;
    for (const char* key : kKeys) {
        (void)file.exists(yelkora::SettingsSection, key);
        (void)file.readInteger(yelkora::SettingsSection, key, 0);
        (void)file.readBool(yelkora::SettingsSection, key, true);
        file.writeInteger(yelkora::SettingsSection, key, value++ - 6);
    }
    const yelkora::SettingsFile saved(path, file.text());
    value = 0;
    for (const char* key : kKeys)
        if (saved.readInteger(yelkora::SettingsSection, key, INT32_MIN) != value++ - 6)
            std::abort(); // a value of ours did not survive the save
    return 0;
}
