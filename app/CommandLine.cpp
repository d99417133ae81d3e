// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace yelkora {

namespace {

constexpr char kHelp[] = R"(Usage: yelkora [OPTION]
Shows a live 3D New Year tree on the X11 desktop.
Right-click the tree for its settings; Exit on the settings panel ends it.

  -h, --help      show this help and exit
  -v, --version   show the version and exit

One Yelkora runs per user and display: starting it again opens the running
tree's settings panel.
)";

struct QtOption {
    std::string_view name;
    bool takesValue;
};

// Options QApplication reads itself. A session manager restores the program with -session.
// -platform and -display are left out: the program runs on the X11 display named by DISPLAY,
// which it checks before Qt starts.
// clang-format off
constexpr QtOption kQtOptions[] = {
    {"-session", true}, {"-name", true}, {"-style", true}, {"-stylesheet", true},
    {"-platformtheme", true}, {"-plugin", true}, {"-reverse", false}, {"-sync", false},
    {"-nograb", false}, {"-dograb", false}, {"-widgetcount", false},
};
// clang-format on

// Qt takes "--name" for "-name", and "-name=value" for "-name value".
const QtOption* qtOption(std::string_view argument, bool* valueAttached) {
    if (argument.starts_with("--"))
        argument.remove_prefix(1);
    const std::size_t equals = argument.find('=');
    *valueAttached = equals != std::string_view::npos;
    const std::string_view name = argument.substr(0, equals);
    const auto found = std::find_if(std::begin(kQtOptions), std::end(kQtOptions),
                                    [name](const QtOption& o) { return o.name == name; });
    if (found == std::end(kQtOptions) || (*valueAttached && !found->takesValue))
        return nullptr;
    return found;
}

int refuse(std::FILE* err, const char* what, std::string_view argument) {
    std::fprintf(err, "yelkora: %s '%.*s' (yelkora --help lists the options)\n", what,
                 int(argument.size()), argument.data());
    return 2;
}

} // namespace

std::optional<int> answerCommandLine(int argc, const char* const argv[], std::FILE* out,
                                     std::FILE* err) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-h" || argument == "--help") {
            std::fputs(kHelp, out);
            return 0;
        }
        if (argument == "-v" || argument == "--version") {
            std::fputs("yelkora " YELKORA_VERSION "\n", out);
            return 0;
        }
        if (!argument.starts_with('-') || argument == "-")
            return refuse(err, "takes no arguments, got", argument);
        bool valueAttached = false;
        const QtOption* qt = qtOption(argument, &valueAttached);
        if (!qt)
            return refuse(err, "unknown option", argument);
        if (qt->takesValue && !valueAttached && ++i == argc)
            return refuse(err, "a value is missing after", argument);
    }
    return std::nullopt;
}

} // namespace yelkora
