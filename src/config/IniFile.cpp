#include "config/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A value holding a line break would split into lines of its own and could
// plant keys of its choosing in the file.
QString OneLine(QString value)
{
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

} // namespace

EIniWrite::EIniWrite(const QString &fileName)
    : std::runtime_error(QStringLiteral("Unable to write to %1").arg(fileName).toStdString())
{
}

TIniFile::TIniFile(QString fileName) : fFileName(std::move(fileName))
{
    QFile file(fFileName);
    if (file.open(QIODevice::ReadOnly))
        Parse(QString::fromUtf8(file.readAll()));
}

void TIniFile::Parse(const QString &content)
{
    fCrLf = content.contains(QLatin1String("\r\n"));
    QStringList lines = (content.startsWith(QChar(0xFEFF)) ? content.mid(1) : content).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString text : lines) {
        if (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        Line line;
        line.text = text;
        const QString trimmed = text.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.contains(QLatin1Char(']'))) {
            line.kind = Kind::Section;
            line.name = trimmed.mid(1, trimmed.indexOf(QLatin1Char(']')) - 1).trimmed();
        } else if (!trimmed.startsWith(QLatin1Char(';')) && trimmed.indexOf(QLatin1Char('=')) > 0) {
            const int eq = trimmed.indexOf(QLatin1Char('='));
            line.kind = Kind::Entry;
            line.name = trimmed.left(eq).trimmed();
            line.value = trimmed.mid(eq + 1).trimmed();
        }
        fLines.push_back(std::move(line));
    }
}

int TIniFile::FindSection(const QString &section) const
{
    for (size_t i = 0; i < fLines.size(); ++i)
        if (fLines[i].kind == Kind::Section && SameName(fLines[i].name, section))
            return int(i);
    return -1;
}

// One past the last line that belongs to the section whose header is at `header`.
int TIniFile::SectionEnd(int header) const
{
    int end = header + 1;
    while (end < int(fLines.size()) && fLines[end].kind != Kind::Section)
        ++end;
    return end;
}

int TIniFile::FindEntry(const QString &section, const QString &key) const
{
    const int header = FindSection(section);
    if (header < 0)
        return -1;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (fLines[i].kind == Kind::Entry && SameName(fLines[i].name, key))
            return i;
    return -1;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const int i = FindEntry(section, key);
    return (i < 0 ? def : fLines[i].value).left(MaxValueLength);
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    return FindEntry(section, key) >= 0;
}

bool TIniFile::SectionExists(const QString &section) const
{
    return FindSection(section) >= 0;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    const int header = FindSection(section);
    if (header < 0)
        return keys;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (fLines[i].kind == Kind::Entry)
            keys << fLines[i].name;
    return keys;
}

QStringList TIniFile::ReadSections() const
{
    QStringList sections;
    for (const Line &line : fLines)
        if (line.kind == Kind::Section)
            sections << line.name;
    return sections;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    Line entry;
    entry.kind = Kind::Entry;
    entry.name = key;
    entry.value = OneLine(value).trimmed();
    entry.text = key + QLatin1Char('=') + OneLine(value);

    const std::vector<Line> before = fLines;
    if (const int i = FindEntry(section, key); i >= 0) {
        fLines[i] = std::move(entry);
    } else if (const int header = FindSection(section); header >= 0) {
        // After the section's last entry, so blank lines and comments that
        // introduce the next section stay with it.
        int at = SectionEnd(header);
        while (at > header + 1 && fLines[at - 1].kind != Kind::Entry)
            --at;
        fLines.insert(fLines.begin() + at, std::move(entry));
    } else {
        if (!fLines.empty() && !fLines.back().text.trimmed().isEmpty())
            fLines.push_back(Line{});
        Line title;
        title.kind = Kind::Section;
        title.name = section;
        title.text = QLatin1Char('[') + section + QLatin1Char(']');
        fLines.push_back(std::move(title));
        fLines.push_back(std::move(entry));
    }
    try {
        Save();
    } catch (...) {
        fLines = before; // memory keeps matching the file
        throw;
    }
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::DeleteKey(const QString &section, const QString &key)
{
    const int i = FindEntry(section, key);
    if (i < 0)
        return;
    const std::vector<Line> before = fLines;
    fLines.erase(fLines.begin() + i);
    try {
        Save();
    } catch (...) {
        fLines = before;
        throw;
    }
}

void TIniFile::EraseSection(const QString &section)
{
    const int header = FindSection(section);
    if (header < 0)
        return;
    const std::vector<Line> before = fLines;
    fLines.erase(fLines.begin() + header, fLines.begin() + SectionEnd(header));
    try {
        Save();
    } catch (...) {
        fLines = before;
        throw;
    }
}

// Written beside the file and renamed over it, so that a crash or a full disk
// leaves the previous file whole instead of a truncated one.
void TIniFile::Save() const
{
    const QFileInfo info(fFileName);
    if (info.exists() && !info.isWritable())
        throw EIniWrite(fFileName);
    QByteArray bytes;
    const QByteArray eol = fCrLf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    for (const Line &line : fLines)
        bytes += line.text.toUtf8() + eol;
    QSaveFile file(fFileName);
    // Where only the file itself may be written, not its folder, it is
    // written in place rather than not at all.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EIniWrite(fFileName);
    if (info.exists())
        QFile::setPermissions(fFileName, info.permissions());
}
