#pragma once
// A small INI reader and writer in place of the operating system's profile
// functions: names compared without regard to case, a missing key yields the
// default, reads are cut at 2047 characters, and every write reaches the file
// at once while other sections, keys, comments and their order are kept.
//
// A file that is not valid UTF-8 was written in the Windows ANSI code page
// (Windows-1252) and is read and written back in it, so that a save changes
// only the bytes of the lines it writes.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <vector>

// A settings file that could not be written: which, and why as the system
// said it ("Permission denied", "No space left on device" ...).
class EIniWrite : public std::runtime_error {
public:
    EIniWrite(const QString &fileName, const QString &reason);
    const QString &FileName() const { return fFileName; }
    const QString &Reason() const { return fReason; }

private:
    QString fFileName;
    QString fReason;
};

// Puts a whole settings file on the disk: written beside it and renamed over
// it, so that a crash or a full disk leaves the previous file whole; where
// only the file may be written, not its folder, it is written in place.
// Raises EIniWrite when the file cannot be written.
void WriteSettingsFile(const QString &fileName, const QByteArray &bytes);

// The write every settings file goes through, WriteSettingsFile unless a
// test puts in its place one that refuses as a folder this user may not
// write would (root, who runs the tests, may write any folder).
std::function<void(const QString &fileName, const QByteArray &bytes)> &SettingsFileWrite();

class TIniFile {
public:
    static constexpr int MaxValueLength = 2047;
    enum class TEncoding { Utf8, Windows1252 };

    // Reads the file once; a missing file reads as `whenMissing` (the text it
    // would have been made from; empty by default), and the first write makes
    // it whole. A file that exists but cannot be read reads as empty, and is
    // never written over.
    explicit TIniFile(QString fileName, const QByteArray &whenMissing = {});

    const QString &FileName() const { return fFileName; }
    bool Unreadable() const { return !fReadError.isEmpty(); }
    const QString &ReadError() const { return fReadError; }
    TEncoding Encoding() const { return fEncoding; }

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    bool ValueExists(const QString &section, const QString &key) const;
    bool SectionExists(const QString &section) const;
    QStringList ReadSection(const QString &section) const; // key names in file order
    QStringList ReadSections() const;

    // Each write replaces the file atomically; a refused write, or any write
    // to a file that could not be read, raises EIniWrite.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void DeleteKey(const QString &section, const QString &key);
    void EraseSection(const QString &section);

    // Saves go through a file named `fileName` + ".saving-" + six letters or
    // digits beside it; these are the ones a killed save leaves behind.
    static bool IsSaveLeftover(const QString &fileName, const QString &candidate);
    // Removes such leftovers; returns the names removed.
    static QStringList RemoveSaveLeftovers(const QString &fileName);

private:
    enum class Kind { Other, Section, Entry };
    struct Line {
        Kind kind = Kind::Other;
        QString name;   // section or key name, trimmed
        QString value;  // entry value, trimmed
        QString text;   // the line as it stands in the file
        QByteArray eol; // its own line end; empty for new lines and an unended last line
    };

    void Parse(const QByteArray &bytes);
    QByteArray Serialized(TEncoding encoding, bool *representable) const;
    void Save();
    void SaveKeepingFormerState(const std::vector<Line> &before);
    int FindSection(const QString &section) const;
    int SectionEnd(int header) const;
    int FindEntry(const QString &section, const QString &key) const;

    QString fFileName;
    QString fReadError;
    std::vector<Line> fLines;
    TEncoding fEncoding = TEncoding::Utf8;
    QByteArray fBom;                           // a UTF-8 byte order mark the file starts with, kept as it is
    QByteArray fEol = QByteArrayLiteral("\n"); // for new lines
};
