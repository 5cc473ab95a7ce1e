#pragma once
// A small INI reader and writer in place of the operating system's profile
// functions: names compared without regard to case, a missing key yields the
// default, reads are cut at 2047 characters, and every write reaches the file
// at once while other sections, keys, comments and their order are kept.
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

class EIniWrite : public std::runtime_error
{
public:
    explicit EIniWrite(const QString &fileName);
};

class TIniFile
{
public:
    static constexpr int MaxValueLength = 2047;

    // Reads the file once; a missing or unreadable file reads as empty.
    explicit TIniFile(QString fileName);

    const QString &FileName() const { return fFileName; }

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    bool ValueExists(const QString &section, const QString &key) const;
    bool SectionExists(const QString &section) const;
    QStringList ReadSection(const QString &section) const; // key names in file order
    QStringList ReadSections() const;

    // Each write replaces the file atomically; a refused write raises EIniWrite.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void DeleteKey(const QString &section, const QString &key);
    void EraseSection(const QString &section);

private:
    enum class Kind { Other, Section, Entry };
    struct Line
    {
        Kind kind = Kind::Other;
        QString name;  // section or key name, trimmed
        QString value; // entry value, trimmed
        QString text;  // the line as it stands in the file
    };

    void Parse(const QString &content);
    void Save() const;
    int FindSection(const QString &section) const;
    int SectionEnd(int header) const;
    int FindEntry(const QString &section, const QString &key) const;

    QString fFileName;
    std::vector<Line> fLines;
    bool fCrLf = false;
};
