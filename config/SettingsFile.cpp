// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsFile.h"

#include "AtomicFile.h"
#include "NoticeLog.h"
#include "UserFolders.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <string>
#include <system_error>
#include <unistd.h>

// Debian's SimpleIni is built without its generic UTF converter; the narrow, case-insensitive
// CSimpleIniA needs none, as the text is kept as UTF-8 bytes throughout and converted from and
// to the file's own encoding only at the edges.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

namespace yelkora {

namespace {

enum class Encoding { Utf8, Utf8WithMark, Utf16LE, Utf16BE };

} // namespace

struct SettingsFile::Ini {
    CSimpleIniA data{true /* UTF-8 */, false /* one value per key */, false};
    // Comments after the last entry, which SimpleIni would drop because nothing follows them.
    QByteArray trailingComments;
    Encoding encoding = Encoding::Utf8;
};

namespace {

using namespace std::chrono_literals;

// A temporary file younger than this may belong to a save that another copy is making.
constexpr auto kLeftoverAge = 60s;

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

QByteArray utf8(QAnyStringView text) {
    return text.toString().toUtf8();
}

bool isCommentLine(QByteArrayView line) {
    return line.startsWith(';') || line.startsWith('#');
}

// Calls `f(line, start, end)` for every line of `text`, whatever ends it: "\n", "\r\n" or a
// lone "\r" (old Mac editors). `end` is where the next line starts.
template <typename F> void forEachLine(const QByteArray& text, F&& f) {
    const char* data = text.constData();
    const qsizetype size = text.size();
    qsizetype start = 0;
    while (start < size) {
        qsizetype stop = start;
        while (stop < size && data[stop] != '\n' && data[stop] != '\r')
            ++stop;
        qsizetype next = stop;
        if (next < size)
            next += (data[next] == '\r' && next + 1 < size && data[next + 1] == '\n') ? 2 : 1;
        f(QByteArrayView(data + start, stop - start).trimmed(), start, next);
        start = next;
    }
}

// The block of comment lines that ends the file, if an entry comes before it.
QByteArray trailingCommentBlock(const QByteArray& text) {
    qsizetype blockStart = -1; // first line after the last entry
    bool sawEntry = false;
    forEachLine(text, [&](QByteArrayView line, qsizetype start, qsizetype) {
        if (line.isEmpty() || isCommentLine(line)) {
            if (blockStart < 0)
                blockStart = start;
        } else {
            sawEntry = true;
            blockStart = -1;
        }
    });
    if (!sawEntry || blockStart < 0)
        return {}; // only comments: SimpleIni keeps the leading block as the file comment
    QByteArray block;
    forEachLine(text.sliced(blockStart), [&](QByteArrayView line, qsizetype, qsizetype) {
        if (isCommentLine(line))
            block += line.toByteArray() + '\n';
    });
    return block;
}

// Whether the line opens a section, as SimpleIni reads one: "[name]".
bool isSectionHeader(QByteArrayView line) {
    return line.startsWith('[') && line.indexOf(']') > 0;
}

// The section a header line opens, in lower case as SimpleIni compares it.
QByteArray sectionOf(QByteArrayView line) {
    return line.sliced(1, line.indexOf(']') - 1).trimmed().toByteArray().toLower();
}

// SimpleIni merges a section that opens twice into the first, and drops the comments in front
// of the second header, as they belong to a header it does not keep. Moving those comments
// below the repeated header ties them to the entry after it, so they survive the merge. The
// text is copied only when a file has such a header.
QByteArray keepCommentsOfRepeatedSections(QByteArray text) {
    QSet<QByteArray> seen;
    QByteArray moved;
    qsizetype copied = 0;
    qsizetype commentStart = -1; // first comment line since the last entry or header
    forEachLine(text, [&](QByteArrayView line, qsizetype start, qsizetype next) {
        if (isCommentLine(line)) {
            if (commentStart < 0)
                commentStart = start;
            return;
        }
        if (line.isEmpty())
            return;
        if (isSectionHeader(line)) {
            const QByteArray section = sectionOf(line);
            const bool repeated = seen.contains(section);
            seen.insert(section);
            if (repeated && commentStart >= 0) {
                moved += QByteArrayView(text).sliced(copied, commentStart - copied);
                moved += line;
                moved += '\n';
                moved += QByteArrayView(text).sliced(commentStart, start - commentStart);
                copied = next;
            }
        }
        commentStart = -1;
    });
    if (copied == 0)
        return text;
    moved += QByteArrayView(text).sliced(copied);
    return moved;
}

bool hasLoneSurrogate(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

// The file's bytes as UTF-8 and the encoding they came in; `damage` tells what did not decode.
QByteArray decodeFile(QByteArray raw, Encoding& encoding, QString& damage) {
    const auto startsWith = [&](const char* mark, qsizetype length) {
        return raw.size() >= length && std::equal(mark, mark + length, raw.constData());
    };
    if (startsWith("\xFF\xFE", 2) || startsWith("\xFE\xFF", 2)) {
        encoding = raw[0] == '\xFF' ? Encoding::Utf16LE : Encoding::Utf16BE;
        QStringDecoder decoder(encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE
                                                             : QStringConverter::Utf16BE);
        const bool odd = raw.size() % 2 != 0;
        QString decoded = decoder.decode(raw);
        raw = {};
        // The decoder passes a lone surrogate through, and UTF-8 has no form for it.
        if (odd || decoder.hasError() || hasLoneSurrogate(decoded))
            damage = QStringLiteral("part of its UTF-16 text does not decode");
        return decoded.toUtf8();
    }
    if (startsWith(kUtf8Mark, 3)) {
        encoding = Encoding::Utf8WithMark;
        raw.remove(0, 3);
    }
    // Other bytes are kept as they are: a Latin-1 comment goes back exactly as it came.
    return raw;
}

// clang-format off
// The keys of "Main" whose lines the program rewrites with its own values.
constexpr std::array<QByteArrayView, 13> kOwnedKeys{
    "Rotate", "ts1", "ts2", "ts3", "autorun", "ontop", "Mobility",
    "size", "rotation", "Lang", "Opacity", "top", "left"};
// clang-format on

bool isOwnedKey(QByteArrayView key) {
    return std::any_of(kOwnedKeys.begin(), kOwnedKeys.end(), [key](QByteArrayView owned) {
        return owned.compare(key, Qt::CaseInsensitive) == 0;
    });
}

// A line in the form it must come back in: an entry as its key and value, each trimmed (a save
// writes "key=value"); a section header as its name in lower case, as sections merge without
// regard to case; anything else as it stands. Surrounding spaces never count.
QByteArray comparable(QByteArrayView line) {
    if (isCommentLine(line))
        return line.toByteArray();
    if (isSectionHeader(line)) {
        const qsizetype close = line.indexOf(']');
        if (line.sliced(close + 1).trimmed().isEmpty())
            return '[' + sectionOf(line) + ']';
        return line.toByteArray(); // text after the header is not written back
    }
    if (const qsizetype eq = line.indexOf('='); eq > 0)
        return line.first(eq).trimmed().toByteArray() + '=' +
               line.sliced(eq + 1).trimmed().toByteArray();
    return line.toByteArray();
}

// How many lines of `original` the text `saved` does not carry: lines that hold something (not
// blank) other than a value of the program's own keys in "Main". Order is not compared, as
// the save keeps the file's order; a line found anywhere in `saved` is carried.
qsizetype linesNotCarried(const QByteArray& original, const QByteArray& saved) {
    QSet<QByteArray> kept;
    forEachLine(saved, [&](QByteArrayView line, qsizetype, qsizetype) {
        if (!line.isEmpty())
            kept.insert(comparable(line));
    });
    qsizetype lost = 0;
    QByteArray section;
    forEachLine(original, [&](QByteArrayView line, qsizetype, qsizetype) {
        if (line.isEmpty())
            return;
        if (isSectionHeader(line))
            section = sectionOf(line);
        const qsizetype eq = isCommentLine(line) || isSectionHeader(line) ? -1 : line.indexOf('=');
        if (eq > 0 && section == "main" && isOwnedKey(line.first(eq).trimmed()))
            return;
        if (!kept.contains(comparable(line)))
            ++lost;
    });
    return lost;
}

QByteArray encodeFile(QByteArray text, Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf8:
        return text;
    case Encoding::Utf8WithMark:
        return text.prepend(kUtf8Mark, 3);
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        QStringEncoder encoder(encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE
                                                             : QStringConverter::Utf16BE,
                               QStringConverter::Flag::WriteBom);
        QString decoded = QString::fromUtf8(text);
        text = {};
        return encoder.encode(decoded);
    }
    }
    return text;
}

// SimpleIni's output, straight into one byte array.
class ByteArrayWriter : public CSimpleIniA::OutputWriter {
public:
    explicit ByteArrayWriter(QByteArray& out) : m_out(out) {}
    void Write(const char* text) override { m_out += text; }

private:
    QByteArray& m_out;
};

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
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    constexpr auto anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (!(info.permissions() & anyWrite))
        return true;
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) != 0;
}

} // namespace

QString SettingsFile::defaultFolder() {
    return userConfigFolder() + QStringLiteral("/Festafir");
}

QString SettingsFile::defaultPath() {
    return defaultFolder() + QStringLiteral("/Settings.ini");
}

SettingsFile::SettingsFile(const QString& path) : m_ini(std::make_unique<Ini>()), m_path(path) {
    m_ini->data.SetSpaces(false); // "key=value", as the file has always been written
    read();
}

SettingsFile::SettingsFile(const QString& path, const QByteArray& contents)
    : m_ini(std::make_unique<Ini>()), m_path(path) {
    m_ini->data.SetSpaces(false);
    load(contents);
}

void SettingsFile::read() {
    const QFileInfo info(m_path);
    // Saving over something that is not a file we could read would lose whatever it holds.
    if (info.isSymLink() && !info.exists()) {
        m_refusal = QStringLiteral("it is a link to %1, which does not exist")
                        .arg(QDir::toNativeSeparators(info.symLinkTarget()));
        return;
    }
    if (!info.exists())
        return;
    if (info.isDir()) {
        m_refusal = QStringLiteral("it is a folder, not a file");
        return;
    }
    if (!info.isFile()) {
        m_refusal = QStringLiteral("it is not a plain file");
        return;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_refusal = QStringLiteral("the existing file cannot be read (%1), so it is left as it is")
                        .arg(file.errorString());
        return;
    }
    load(file.readAll());
}

void SettingsFile::load(QByteArray raw) {
    QByteArray text = decodeFile(std::move(raw), m_ini->encoding, m_damage);
    // SimpleIni stops at a NUL; everything after it would be lost at the next save.
    if (text.contains('\0')) {
        text.removeIf([](char c) { return c == '\0'; });
        if (m_damage.isEmpty())
            m_damage = QStringLiteral("it holds NUL bytes");
    }
    text = keepCommentsOfRepeatedSections(std::move(text));
    m_ini->trailingComments = trailingCommentBlock(text);
    m_ini->data.LoadData(text.constData(), size_t(text.size()));
    // Text that is not settings (a note, a stray line, a second value of a foreign key) has no
    // place in what a save writes: the file is then kept aside as a damaged one is.
    if (m_damage.isEmpty()) {
        if (const qsizetype lost = linesNotCarried(text, unencodedText()); lost == 1)
            m_damage = QStringLiteral("one of its lines is not a setting that can be kept");
        else if (lost > 1)
            m_damage =
                QStringLiteral("%1 of its lines are not settings that can be kept").arg(lost);
    }
}

SettingsFile::~SettingsFile() = default;

bool SettingsFile::exists(QAnyStringView section, QAnyStringView key) const {
    return m_ini->data.KeyExists(utf8(section).constData(), utf8(key).constData());
}

QString SettingsFile::readString(QAnyStringView section, QAnyStringView key) const {
    const char* value = m_ini->data.GetValue(utf8(section).constData(), utf8(key).constData());
    return value ? QString::fromUtf8(value).trimmed() : QString();
}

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

int SettingsFile::readInteger(QAnyStringView section, QAnyStringView key, int defaultValue) const {
    return parseInteger(readString(section, key)).value_or(defaultValue);
}

bool SettingsFile::readBool(QAnyStringView section, QAnyStringView key, bool defaultValue) const {
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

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

QString SettingsFile::formatFloat(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

void SettingsFile::writeFloat(QAnyStringView section, QAnyStringView key, double value) {
    writeString(section, key, formatFloat(value).toUtf8());
}

bool SettingsFile::fail(const QString& reason) {
    m_error = reason;
    noticeForUser(QStringLiteral("yelkora: cannot save settings to %1: %2")
                      .arg(QDir::toNativeSeparators(m_path), reason));
    return false;
}

QByteArray SettingsFile::unencodedText() const {
    QByteArray text;
    ByteArrayWriter writer(text);
    m_ini->data.Save(writer);
    text += m_ini->trailingComments;
    return text;
}

QByteArray SettingsFile::text() const {
    return encodeFile(unencodedText(), m_ini->encoding);
}

// The damaged file goes, byte for byte, to a name of its own beside it before it is replaced.
bool SettingsFile::copyAside() {
    QFile original(m_path);
    if (!original.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the damaged file cannot be copied aside: ") +
                    original.errorString());
    const QByteArray bytes = original.readAll();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = m_path + QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = m_path + QStringLiteral(".unreadable-%1-%2").arg(stamp).arg(n);
    if (const QString error = replaceFileWhole(aside, bytes); !error.isEmpty())
        return fail(QStringLiteral("the damaged file cannot be copied aside: ") + error);
    m_copiedAside = aside;
    noticeForUser(
        QStringLiteral("yelkora: %1 could not be read whole (%2); a copy of it was "
                       "kept as %3")
            .arg(QDir::toNativeSeparators(m_path), m_damage, QDir::toNativeSeparators(aside)));
    return true;
}

bool SettingsFile::save() {
    if (!m_refusal.isEmpty())
        return fail(m_refusal);

    const QString folder = QFileInfo(m_path).absolutePath();
    std::error_code ec;
    std::filesystem::create_directories(folder.toStdString(), ec);
    if (ec)
        return fail(QStringLiteral("cannot create the folder %1: %2")
                        .arg(folder, QString::fromLocal8Bit(ec.message().c_str())));

    if (isReadOnlyFile(m_path))
        return fail(QStringLiteral("the file is read-only"));

    const QByteArray bytes = text();
    if (!m_damage.isEmpty() && m_copiedAside.isEmpty() && QFileInfo::exists(m_path) && !copyAside())
        return false;
    if (const QString error = replaceFileWhole(m_path, bytes); !error.isEmpty())
        return fail(error);
    m_damage.clear(); // what is on disk now was written whole
    m_modified = false;
    m_error.clear();
    return true;
}

int SettingsFile::removeLeftovers() const {
    return removeLeftoverTemporaries(m_path, kLeftoverAge);
}

bool SettingsFile::saveIfModified() {
    return !m_modified || save();
}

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

int roundToEven(double value) {
    // Explicit, so that the result does not depend on the floating-point rounding mode.
    const double floor = std::floor(value);
    const double fraction = value - floor;
    double result = floor;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0))
        result += 1.0;
    return static_cast<int>(result);
}

int minimumTreeSize(int screenHeight) {
    return roundToEven(screenHeight / 5.0);
}

int keptTreeSize(int storedSize, int screenHeight) {
    return std::clamp(storedSize, minimumTreeSize(screenHeight), screenHeight);
}

SettingsValues loadStartupValues(SettingsFile& file, QSize screen, int treeAngle) {
    const int w = screen.width();
    const int h = screen.height();
    const int halfW = roundToEven(w / 2.0);
    const int halfH = roundToEven(h / 2.0);
    file.removeLeftovers();
    SettingsValues v;
    // clang-format off
    //                                key          tested as    first value  read default
    v.rotate   = file.integerOrFirst("Rotate",   "Rotate",    treeAngle,   0).value;
    v.ts1      = file.integerOrFirst("ts1",      "ts1",       0,           0).value != 0;
    v.ts2      = file.integerOrFirst("ts2",      "ts2",       1,           0).value != 0;
    v.ts3      = file.integerOrFirst("ts3",      "ts3",       1,           0).value != 0;
    v.autorun  = file.boolOrFirst(   "autorun",  "Autorun",   false,       false).value;
    v.ontop    = file.boolOrFirst(   "ontop",    "Ontop",     true,        false).value;
    v.mobility = file.boolOrFirst(   "Mobility", "Mobility",  true,        true).value;
    v.size     = file.integerOrFirst("size",     "Size",      halfH,       h).value;
    v.rotation = file.integerOrFirst("rotation", "rotation",  0,           0).value;
    v.lang     = file.integerOrFirst("Lang",     "lang",      0,           0).value;
    v.opacity  = file.integerOrFirst("Opacity",  "opacity",   255,         0).value;
    v.top      = file.integerOrFirst("top",      "top",       0,           halfH).value;
    const int firstLeft = halfW - roundToEven(keptTreeSize(v.size, h) / 2.0);
    v.left     = file.integerOrFirst("left",     "left",      firstLeft,   halfW).value;
    // clang-format on
    file.saveIfModified();
    return v;
}

bool writeSettings(SettingsFile& file, const SettingsValues& v) {
    const char* main = SettingsSection;
    // clang-format off
    file.writeBool(   main, "autorun",  v.autorun);
    file.writeBool(   main, "ontop",    v.ontop);
    file.writeBool(   main, "Mobility", v.mobility);
    file.writeInteger(main, "size",     v.size);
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
