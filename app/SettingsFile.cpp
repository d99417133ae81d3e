// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsFile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QtDebug>
#include <string>
#include <system_error>
#include <unistd.h>

// Debian's SimpleIni is built without its generic UTF converter; the narrow, case-insensitive
// CSimpleIniA needs none, as the file is kept as UTF-8 bytes throughout.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

namespace yelkora {

// Holds the parsed SimpleIni document together with the comment block that ends the file; the
// constructor fills both from the same bytes, and save writes the document and then appends that
// block.
struct SettingsFile::Ini {
    CSimpleIniA data{true /* UTF-8 */, false /* one value per key */, false};
    // Comments after the last entry, which SimpleIni would drop because nothing follows them.
    QByteArray trailingComments;
};

namespace {

// The returned bytes are a temporary that lives until the end of the full expression, so passing
// constData() straight into a SimpleIni call in the same statement is valid.
QByteArray utf8(QAnyStringView text) {
    return text.toString().toUtf8();
}

// Expects an already trimmed line, so indented comments are recognised too.
bool isCommentLine(const QByteArray& line) {
    return line.startsWith(';') || line.startsWith('#');
}

// The block of comment lines that ends the file, if an entry comes before it.
QByteArray trailingCommentBlock(const QByteArray& text) {
    // Walks back from the last line over blank and comment lines and stops at the first entry or
    // section line. For "a=1\n; x\n\n# y\n" the split gives "a=1", "; x", "", "# y", "", so first
    // stops at 1 and the block becomes "; x\n# y\n", with blank lines dropped.
    const QList<QByteArray> lines = text.split('\n');
    qsizetype first = lines.size();
    while (first > 0) {
        const QByteArray line = lines[first - 1].trimmed();
        if (!line.isEmpty() && !isCommentLine(line))
            break;
        --first;
    }
    // first reaches 0 only when every line is blank or a comment.
    if (first == 0)
        return {}; // only comments: SimpleIni keeps the leading block as the file comment
    QByteArray block;
    for (qsizetype i = first; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (isCommentLine(line))
            block += line + '\n';
    }
    return block;
}

// Gives 0 to 9 for decimal digits in either base, 10 to 15 for a to f in either case only when
// base is 16, and -1 for anything else, which parseInteger treats as invalid text.
int digitValue(QChar c, int base) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (base == 16 && u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (base == 16 && u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// A file marked read-only is never replaced, even by a user whom the system would let write it
// (root): replacing means renaming a new file over it, which its mode bits do not stop.
bool isReadOnlyFile(const QString& path) {
    // A missing file is not read-only, so save can create it.
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    constexpr auto anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // No write bit for owner, group or others counts as read-only, even for a user who could still
    // write it.
    if (!(info.permissions() & anyWrite))
        return true;
    // AT_EACCESS checks with the effective user and group, and a nonzero result means the process
    // may not write the file.
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) != 0;
}

} // namespace

// Falls back to ~/.config when XDG_CONFIG_HOME is unset, empty or relative.
QString SettingsFile::defaultFolder() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The base directory spec ignores a relative value as well as an unset one.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Festafir");
}

QString SettingsFile::defaultPath() {
    return defaultFolder() + QStringLiteral("/Settings.ini");
}

// A missing file leaves an empty document and m_unreadable false, so the first save creates the
// file.
SettingsFile::SettingsFile(const QString& path) : m_ini(std::make_unique<Ini>()), m_path(path) {
    m_ini->data.SetSpaces(false); // "key=value", as the file has always been written
    QFile file(m_path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        // Saving over a file we could not read would lose whatever else it holds.
        m_unreadable = true;
        return;
    }
    const QByteArray text = file.readAll();
    // The same bytes are scanned again below for the trailing comments that SimpleIni drops.
    m_ini->data.LoadData(text.constData(), size_t(text.size()));
    m_ini->trailingComments = trailingCommentBlock(text);
}

SettingsFile::~SettingsFile() = default;

bool SettingsFile::exists(QAnyStringView section, QAnyStringView key) const {
    return m_ini->data.KeyExists(utf8(section).constData(), utf8(key).constData());
}

// A missing key gives a null QString, and a present value comes back with surrounding whitespace
// trimmed.
QString SettingsFile::readString(QAnyStringView section, QAnyStringView key) const {
    const char* value = m_ini->data.GetValue(utf8(section).constData(), utf8(key).constData());
    return value ? QString::fromUtf8(value).trimmed() : QString();
}

// Accepts a "0x" or "0X" hex prefix or a leading '-', never both, and no '+'. The magnitude is
// checked after each digit, so it never grows past limit times base plus a digit and cannot
// overflow a long long. "-2147483648" reaches exactly 2147483648 and returns INT_MIN, while
// "0x80000000" exceeds INT_MAX and gives nullopt. "0x" alone fails the size test and then fails on
// the 'x'.
std::optional<int> SettingsFile::parseInteger(QStringView text) {
    int base = 10;
    bool negative = false;
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        base = 16;
        text = text.mid(2);
    } else if (text.startsWith(u'-')) {
        negative = true;
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long magnitude = 0;
    for (const QChar c : text) {
        const int digit = digitValue(c, base);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

// Missing, empty or unparseable text all fall back to defaultValue.
int SettingsFile::readInteger(QAnyStringView section, QAnyStringView key, int defaultValue) const {
    return parseInteger(readString(section, key)).value_or(defaultValue);
}

// Any nonzero integer is true; text such as "true" is not an integer, so it yields defaultValue.
bool SettingsFile::readBool(QAnyStringView section, QAnyStringView key, bool defaultValue) const {
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

// Writing the same text an entry already has leaves m_modified untouched, so saveIfModified skips
// the disk.
void SettingsFile::writeString(QAnyStringView section, QAnyStringView key,
                               const QByteArray& value) {
    const QByteArray s = utf8(section);
    const QByteArray k = utf8(key);
    const char* old = m_ini->data.GetValue(s.constData(), k.constData());
    if (old && value == old)
        return;
    // An existing key keeps its place and its spelling; a new one goes to the section's end.
    m_ini->data.SetValue(s.constData(), k.constData(), value.constData());
    m_modified = true;
}

void SettingsFile::writeInteger(QAnyStringView section, QAnyStringView key, int value) {
    writeString(section, key, QByteArray::number(value));
}

void SettingsFile::writeBool(QAnyStringView section, QAnyStringView key, bool value) {
    writeString(section, key, value ? "1" : "0");
}

// QString::number always uses a dot and the fewest digits that read back exactly: 0.1 gives "0.1"
// and 255.0 gives "255".
QString SettingsFile::formatFloat(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

void SettingsFile::writeFloat(QAnyStringView section, QAnyStringView key, double value) {
    writeString(section, key, formatFloat(value).toUtf8());
}

// Returns false so each save step can end with return fail(...); the reason stays in m_error until
// a later save succeeds.
bool SettingsFile::fail(const QString& reason) {
    m_error = reason;
    qWarning("%s", qUtf8Printable(QStringLiteral("yelkora: cannot save settings to %1: %2")
                                      .arg(QDir::toNativeSeparators(m_path), reason)));
    return false;
}

// The order matters: an unreadable file is refused first, then the folder is created, then the
// read-only test runs, and only then is the text built and written.
bool SettingsFile::save() {
    if (m_unreadable)
        return fail(QStringLiteral("the existing file cannot be read, so it is left as it is"));

    const QString folder = QFileInfo(m_path).absolutePath();
    std::error_code ec;
    // The error_code overload does not throw, and an existing folder is not an error.
    std::filesystem::create_directories(folder.toStdString(), ec);
    if (ec)
        return fail(QStringLiteral("cannot create the folder %1: %2")
                        .arg(folder, QString::fromLocal8Bit(ec.message().c_str())));

    if (isReadOnlyFile(m_path))
        return fail(QStringLiteral("the file is read-only"));

    // A negative SimpleIni result means the text could not be built.
    std::string text;
    if (m_ini->data.Save(text) < 0)
        return fail(QStringLiteral("out of memory"));
    text.append(m_ini->trailingComments.constData(), size_t(m_ini->trailingComments.size()));

    // The temporary file is renamed over the old one only once it is complete.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()))
        return fail(file.errorString());
    if (!file.commit())
        return fail(file.errorString());
    // Only a fully committed write clears the modified flag and the earlier error.
    m_modified = false;
    m_error.clear();
    return true;
}

// Returns true without touching the disk when nothing changed.
bool SettingsFile::saveIfModified() {
    return !m_modified || save();
}

// Presence is tested under testedAs, while a first value is written under key; CSimpleIniA
// compares names without case, so "Size" and "size" name one entry. A present but unparseable
// value reads as readDefault, and firstValue is used only when the entry is absent.
SettingsFile::StartValue SettingsFile::integerOrFirst(QAnyStringView key, QAnyStringView testedAs,
                                                      int firstValue, int readDefault) {
    if (!exists(SettingsSection, testedAs)) {
        writeInteger(SettingsSection, key, firstValue);
        return {firstValue, true};
    }
    return {readInteger(SettingsSection, testedAs, readDefault), false};
}

SettingsFile::StartBool SettingsFile::boolOrFirst(QAnyStringView key, QAnyStringView testedAs,
                                                  bool firstValue, bool readDefault) {
    if (!exists(SettingsSection, testedAs)) {
        writeBool(SettingsSection, key, firstValue);
        return {firstValue, true};
    }
    return {readBool(SettingsSection, testedAs, readDefault), false};
}

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -0.5 gives 0, because floor is
// -1, which is odd, and -1 plus 1 is 0.
int roundToEven(double value) {
    // Explicit, so that the result does not depend on the floating-point rounding mode.
    const double floor = std::floor(value);
    const double fraction = value - floor;
    double result = floor;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0))
        result += 1.0;
    return static_cast<int>(result);
}

// For a 1080-pixel screen this is 216.
int minimumTreeSize(int screenHeight) {
    return roundToEven(screenHeight / 5.0);
}

// On a 1080-pixel screen a stored 2000 becomes 1080 and a stored 100 becomes 216.
int keptTreeSize(int storedSize, int screenHeight) {
    return std::clamp(storedSize, minimumTreeSize(screenHeight), screenHeight);
}

// Every missing entry is given its first value in memory, and one save at the end writes them all.
// On 1920x1080, halfW is 960 and halfH is 540, a new size is 540, and a new left is 960 - 270 =
// 690.
SettingsValues loadStartupValues(SettingsFile& file, QSize screen, int treeAngle) {
    const int w = screen.width();
    const int h = screen.height();
    const int halfW = roundToEven(w / 2.0);
    const int halfH = roundToEven(h / 2.0);
    SettingsValues v;
    // clang-format off
    //                                key          tested as    first value  read default
    v.rotate   = file.integerOrFirst("Rotate",   "Rotate",    treeAngle,   0).value;
    // These flags are stored as integers, and any nonzero value reads as on.
    v.ts1      = file.integerOrFirst("ts1",      "ts1",       0,           0).value != 0;
    v.ts2      = file.integerOrFirst("ts2",      "ts2",       1,           0).value != 0;
    v.ts3      = file.integerOrFirst("ts3",      "ts3",       1,           0).value != 0;
    v.autorun  = file.boolOrFirst(   "autorun",  "Autorun",   false,       false).value;
    v.ontop    = file.boolOrFirst(   "ontop",    "Ontop",     true,        false).value;
    v.mobility = file.boolOrFirst(   "Mobility", "Mobility",  true,        true).value;
    // An unparseable size reads as the full screen height.
    v.size     = file.integerOrFirst("size",     "Size",      halfH,       h).value;
    v.rotation = file.integerOrFirst("rotation", "rotation",  0,           0).value;
    v.lang     = file.integerOrFirst("Lang",     "lang",      0,           0).value;
    v.opacity  = file.integerOrFirst("Opacity",  "opacity",   255,         0).value;
    v.top      = file.integerOrFirst("top",      "top",       0,           halfH).value;
    // Uses the size already read, clamped to the screen, so a tree placed for the first time sits
    // centred across the screen.
    const int firstLeft = halfW - roundToEven(keptTreeSize(v.size, h) / 2.0);
    v.left     = file.integerOrFirst("left",     "left",      firstLeft,   halfW).value;
    // clang-format on
    file.saveIfModified();
    return v;
}

// save is called even when no value changed, and its result is returned.
bool writeSettings(SettingsFile& file, const SettingsValues& v) {
    const char* main = SettingsSection;
    // clang-format off
    file.writeBool(   main, "autorun",  v.autorun);
    file.writeBool(   main, "ontop",    v.ontop);
    file.writeBool(   main, "Mobility", v.mobility);
    file.writeInteger(main, "size",     v.size);
    // formatFloat writes a whole number without a fraction, for example 255.0 as "255", which
    // parseInteger reads back when the program starts.
    file.writeFloat(  main, "rotation", v.rotation);
    file.writeInteger(main, "Lang",     v.lang);
    file.writeFloat(  main, "Opacity",  v.opacity);
    file.writeInteger(main, "top",      v.top);
    file.writeInteger(main, "left",     v.left);
    file.writeInteger(main, "ts1",      v.ts1 ? 1 : 0);
    file.writeInteger(main, "ts2",      v.ts2 ? 1 : 0);
    file.writeInteger(main, "ts3",      v.ts3 ? 1 : 0);
    file.writeInteger(main, "Rotate",   v.rotate);
    // clang-format on
    return file.save();
}

} // namespace yelkora
