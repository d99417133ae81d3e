// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The settings file: $XDG_CONFIG_HOME/Festafir/Settings.ini (~/.config when the variable is
// unset or empty), one section "Main" with thirteen keys.
//
// Keys match without regard to letter case and keep the spelling they have in the file; a key
// the program adds is spelled as the caller writes it. Other sections, keys and the comments in
// front of them survive, in file order.
//
// The file is read in the encoding it was written in (UTF-8 with or without a byte order mark, or
// UTF-16 with one, as Windows editors save "Unicode" text) and written back in that encoding.
// A file that cannot be read whole (NUL bytes, text that does not decode, lines that are not
// settings and would not be written back) is read as far as it goes and copied aside as
// "Settings.ini.unreadable-YYYYMMDD-HHMMSS" before it is first written over.
//
// Values live in memory between the moments the file is written: once at start, when start-up
// had to add first values, and once at the close. Each write replaces the whole file through a
// temporary file renamed over the old one only when every byte reached the disk, so a crash, a
// kill or a full disk mid-save leaves the old file or the new one, never a mix. A save that fails
// leaves the old file as it was and tells the user (NoticeLog.h); nothing here throws.
#pragma once

#include <memory>
#include <optional>
#include <QAnyStringView>
#include <QSize>
#include <QString>

namespace yelkora {

// The one section the program keeps its values in.
inline constexpr char SettingsSection[] = "Main";

class SettingsFile {
public:
    // The folder and the file, from $XDG_CONFIG_HOME or ~/.config.
    static QString defaultFolder();
    static QString defaultPath();

    // Binds to `path` and reads it; a missing or unreadable file reads as having no keys. A
    // folder, a dangling link or an unreadable file at `path` is never written over.
    explicit SettingsFile(const QString& path = defaultPath());
    // Reads `contents` as if they were the file at `path`, which nothing here touches until a
    // save. For tools that check the reader on made-up text.
    SettingsFile(const QString& path, const QByteArray& contents);
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    const QString& path() const { return m_path; }

    // True when the key is listed in the section, whatever its value (an empty one included).
    bool exists(QAnyStringView section, QAnyStringView key) const;
    // The stored text, trimmed; empty when the key is absent.
    QString readString(QAnyStringView section, QAnyStringView key) const;
    // Decimal with an optional minus, or hexadecimal after "0x"/"0X"; anything else, an empty
    // or absent value and a number outside the 32-bit range give `defaultValue`.
    int readInteger(QAnyStringView section, QAnyStringView key, int defaultValue) const;
    // The integer reading (default 0 or 1) compared with 0: any non-zero number is true.
    bool readBool(QAnyStringView section, QAnyStringView key, bool defaultValue) const;

    void writeInteger(QAnyStringView section, QAnyStringView key, int value);
    void writeBool(QAnyStringView section, QAnyStringView key, bool value); // "0" or "1"
    // Shortest general form in the C locale; whole numbers come out as plain integers.
    void writeFloat(QAnyStringView section, QAnyStringView key, double value);

    // Whether a write changed the in-memory text since the file was read or last saved.
    bool isModified() const { return m_modified; }

    // False when some of the file could not be read: the reason ("it holds NUL bytes").
    const QString& damage() const { return m_damage; }
    // Where the last save kept a copy of the damaged file; empty when it kept none.
    const QString& copiedAsideTo() const { return m_copiedAside; }

    // The whole file as a save writes it, in the encoding the file came in.
    QByteArray text() const;

    // Writes the whole file atomically, creating the folder when missing; a damaged file is first
    // copied aside. On failure returns false, leaves the old file untouched and tells the user:
    // "yelkora: cannot save settings to <path>: <reason>".
    bool save();

    // Removes the temporary files of saves that were killed before they finished, when they are
    // old enough not to belong to a save in progress. Returns how many went.
    int removeLeftovers() const;
    // save() when a write changed something, else nothing (and true).
    bool saveIfModified();
    // The reason of the last failed save, empty after a successful one.
    const QString& errorString() const { return m_error; }

    // The text the integer reader accepts, as a pure function: the value, or nothing.
    static std::optional<int> parseInteger(QStringView text);
    static QString formatFloat(double value);

    // Start-up for one key: when `testedAs` is absent from "Main", writes `firstValue` under
    // `key` and returns it with `wasAbsent` set; otherwise reads `testedAs` with `readDefault`.
    struct StartValue {
        int value = 0;
        bool wasAbsent = false;
    };
    StartValue integerOrFirst(QAnyStringView key, QAnyStringView testedAs, int firstValue,
                              int readDefault);
    // As above for a Boolean key: a first value is written as "0"/"1".
    struct StartBool {
        bool value = false;
        bool wasAbsent = false;
    };
    StartBool boolOrFirst(QAnyStringView key, QAnyStringView testedAs, bool firstValue,
                          bool readDefault);

private:
    void read();
    void load(QByteArray raw);
    void writeString(QAnyStringView section, QAnyStringView key, const QByteArray& value);
    // The whole file as a save writes it, as UTF-8 before the file's own encoding.
    QByteArray unencodedText() const;
    bool copyAside();
    bool fail(const QString& reason);

    struct Ini;
    std::unique_ptr<Ini> m_ini;
    QString m_path;
    QString m_error;
    // Why the thing at the path must not be written over (a folder, a dangling link, a file
    // that cannot be opened); empty when it may.
    QString m_refusal;
    QString m_damage;
    QString m_copiedAside;
    bool m_modified = false;
};

// The thirteen values of "Main" as the program holds them. Start-up fills them from the file
// (or from first values); the close writes them back.
struct SettingsValues {
    bool autorun = false; // start with the session
    bool ontop = true;    // tree window above all windows
    bool mobility = true; // tree window movable with the mouse
    int size = 0;         // side of the square tree window, pixels
    int rotation = 0;     // rotation speed, -15..15
    int lang = 0;         // interface language, 0..3
    int opacity = 255;    // tree opacity in 255ths
    int top = 0;          // tree window's top edge
    int left = 0;         // tree window's left edge
    bool ts1 = false;     // lanterns blink
    bool ts2 = true;      // dog shown
    bool ts3 = true;      // rug and stand shown
    int rotate = 0;       // tree's turning angle, degrees
    friend bool operator==(const SettingsValues&, const SettingsValues&) = default;
};

// The settings window's size slider keeps the tree between a fifth of the screen height and
// the whole of it; the first "left" centres a tree of the size so kept.
int minimumTreeSize(int screenHeight);
int keptTreeSize(int storedSize, int screenHeight);

// Round to nearest, halves to the even neighbour (540.5 -> 540, 541.5 -> 542).
int roundToEven(double value);

// The whole start-up pass over the thirteen keys in their start-up order, on the primary
// screen's size: each present key is read, each absent one gets its first value written and
// used. `treeAngle` is the tree's declared starting angle, rounded. The values come back as
// read, before any widget keeps them in its range (the ts switches as "not 0"). When a first
// value was added the file is saved at once; a failing save is reported and the values are
// still complete. Leftovers of killed saves are removed first.
SettingsValues loadStartupValues(SettingsFile& file, QSize screen, int treeAngle);

// Writes the thirteen keys in the order of the close and saves the file. False when the save
// failed (already reported).
bool writeSettings(SettingsFile& file, const SettingsValues& values);

} // namespace yelkora
