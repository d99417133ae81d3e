// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Autostart.h"

#include "AtomicFile.h"
#include "LanguageTexts.h"
#include "NoticeLog.h"
#include "UserFolders.h"

#include <array>
#include <cctype>
#include <climits>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <unistd.h>

namespace yelkora {

bool ShortcutPending = false;
QString ShortcutPath;

namespace {

constexpr QLatin1StringView kEntryName{"Yelkora.desktop"};

// ShortcutPath is a plain global: before touching the file, make sure it still names our entry
// in an autostart folder, so a stray value can never delete or overwrite anything else.
bool isOurEntry(const QString& path) {
    const QFileInfo info(path);
    return !path.isEmpty() && info.isAbsolute() && info.fileName() == kEntryName &&
           QFileInfo(info.absolutePath()).fileName() == QLatin1String("autostart");
}

bool report(const QString& path, const QString& reason) {
    noticeForUser(
        QStringLiteral("yelkora: cannot write the autostart entry %1: %2").arg(path, reason));
    return false;
}

} // namespace

QString autostartFolder() {
    return userConfigFolder() + QStringLiteral("/autostart");
}

QString autostartEntryPath() {
    return autostartFolder() + QLatin1Char('/') + kEntryName;
}

void initShortcutPath() {
    ShortcutPath = autostartEntryPath();
}

QString quoteExecArgument(const QString& argument) {
    // Two layers, outermost last: the Exec quoting of an argument, then the escapes that every
    // string value of the file gets, so a backslash in the path ends up as four.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%'; // a lone % would start a field code
        quoted += c;
    }
    quoted += u'"';

    QString value;
    for (const QChar c : std::as_const(quoted)) {
        switch (c.unicode()) {
        case u'\\':
            value += QLatin1String("\\\\");
            break;
        case u'\n':
            value += QLatin1String("\\n");
            break;
        case u'\t':
            value += QLatin1String("\\t");
            break;
        case u'\r':
            value += QLatin1String("\\r");
            break;
        default:
            value += c;
        }
    }
    return value;
}

QString execValue(const QString& program) {
    if (!program.contains(u'%'))
        return quoteExecArgument(program);
    // The shell runs its $0, the path, which reaches it with %% already turned into %.
    return QStringLiteral("/bin/sh -c ") + quoteExecArgument(QStringLiteral("exec \"$0\"")) + u' ' +
           quoteExecArgument(program);
}

QString execValueOfFile(const QByteArray& programFile) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString program = utf8.decode(programFile);
    if (!utf8.hasError())
        return execValue(program);
    // Every byte outside a few safe ones as an octal escape of printf, which the shell's
    // single quotes pass through untouched; the "x" keeps a final newline of the name from
    // being eaten by the command substitution.
    QString format;
    for (const char byte : programFile) {
        const auto c = static_cast<unsigned char>(byte);
        if (std::isalnum(c) != 0 || c == '/' || c == '.' || c == '_' || c == '-')
            format += QLatin1Char(char(c));
        else
            format += QStringLiteral("\\%1").arg(int(c), 3, 8, QLatin1Char('0'));
    }
    const QString script = QStringLiteral("p=$(printf '%1x'); exec \"${p%x}\"").arg(format);
    return QStringLiteral("/bin/sh -c ") + quoteExecArgument(script);
}

namespace {

QByteArray commentLines() {
    // The session's settings show the entry with the comment in the user's language where
    // there is one, the English one elsewhere, as the applications menu shows the launcher.
    QByteArray lines = "Comment=" + programComment(0).toUtf8() + '\n';
    for (int lang = 1; lang < LanguageCount; ++lang)
        lines +=
            "Comment[" + languageCode(lang).toUtf8() + "]=" + programComment(lang).toUtf8() + '\n';
    return lines;
}

} // namespace

QByteArray autostartEntry(const QByteArray& programFile) {
    const QByteArray program = programFile.startsWith('/')
                                   ? programFile
                                   : QDir::currentPath().toUtf8() + '/' + programFile;
    return QByteArrayLiteral("[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Yelkora\n") +
           commentLines() + "Exec=" + execValueOfFile(program).toUtf8() + '\n';
}

QByteArray runningProgramFile() {
    std::array<char, PATH_MAX> buffer{};
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || length >= ssize_t(buffer.size()))
        return QFile::encodeName(QCoreApplication::applicationFilePath());
    QByteArray path(buffer.data(), length);
    // The file was replaced while the program ran (a package upgrade): the new one is meant.
    constexpr QByteArrayView kDeleted{" (deleted)"};
    if (path.endsWith(kDeleted) && ::access(path.chopped(kDeleted.size()).constData(), X_OK) == 0)
        path.chop(kDeleted.size());
    return path;
}

void Switch1Switch(bool checked) {
    if (!checked && isOurEntry(ShortcutPath))
        QFile::remove(ShortcutPath); // a missing entry is the normal case
    ShortcutPending = checked;
}

bool writeShortcutIfPending(const QByteArray& programFile) {
    if (!ShortcutPending)
        return true;
    if (!isOurEntry(ShortcutPath))
        return report(ShortcutPath, QStringLiteral("not an entry in an autostart folder"));
    const QString folder = QFileInfo(ShortcutPath).absolutePath();
    if (!QDir().mkpath(folder))
        return report(ShortcutPath, QStringLiteral("cannot create the folder ") + folder);
    if (const QString error = replaceFileWhole(ShortcutPath, autostartEntry(programFile));
        !error.isEmpty())
        return report(ShortcutPath, error);
    return true;
}

} // namespace yelkora
