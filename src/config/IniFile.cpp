#include "config/IniFile.h"

#include "config/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
const QString LeftoverMark = QStringLiteral(".saving-");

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

bool IsUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString ignored = decoder.decode(bytes);
    return !decoder.hasError();
}

QString SaveName(const QString &fileName)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString name = fileName + LeftoverMark;
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)]);
    return name;
}

QString SystemReason(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

enum class TWritten { Whole, NotCreated, Failed };

struct TWriteOutcome {
    TWritten Written;
    QString Reason; // the system's words when not whole
};

TWriteOutcome WriteWhole(const QString &fileName, const QByteArray &bytes, bool directFallback)
{
    QSaveFile file(fileName);
    file.setDirectWriteFallback(directFallback);
    if (!file.open(QIODevice::WriteOnly))
        return {TWritten::NotCreated, file.errorString()};
    // The write only fills a buffer; a disk that fills up shows in the flush,
    // and a commit after a failed flush would still rename the cut file.
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        // A write cut short leaves Qt without the system's reason.
        const QString reason = errno != 0 ? SystemReason(errno) : file.errorString();
        file.cancelWriting();
        file.commit();
        return {TWritten::Failed, reason};
    }
    if (!file.commit())
        return {TWritten::Failed, file.errorString()};
    return {TWritten::Whole, {}};
}

} // namespace

void WriteSettingsFile(const QString &fileName, const QByteArray &bytes)
{
    const QFileInfo info(fileName);
    // Renaming over a file its user may not write would still replace it.
    if (info.exists() && !info.isWritable())
        throw EIniWrite(fileName, SystemReason(EACCES));
    const QString temporary = SaveName(fileName);
    const TWriteOutcome beside = WriteWhole(temporary, bytes, false);
    switch (beside.Written) {
    case TWritten::Whole: {
        if (info.exists())
            QFile::setPermissions(temporary, info.permissions());
        std::error_code error;
        std::filesystem::rename(
            QFileInfo(temporary).filesystemAbsoluteFilePath(), info.filesystemAbsoluteFilePath(), error);
        if (!error)
            return;
        QFile::remove(temporary);
        throw EIniWrite(fileName, QString::fromStdString(error.message()));
    }
    case TWritten::Failed:
        QFile::remove(temporary);
        throw EIniWrite(fileName, beside.Reason);
    case TWritten::NotCreated:
        break;
    }
    // Where only the file itself may be written, not its folder, it is
    // written in place rather than not at all.
    const TWriteOutcome inPlace = WriteWhole(fileName, bytes, true);
    if (inPlace.Written != TWritten::Whole)
        throw EIniWrite(fileName, inPlace.Reason);
    if (info.exists())
        QFile::setPermissions(fileName, info.permissions());
}

std::function<void(const QString &, const QByteArray &)> &SettingsFileWrite()
{
    static std::function<void(const QString &, const QByteArray &)> write = WriteSettingsFile;
    return write;
}

namespace {

// The offset of the first control byte that no text file holds, or -1. Tab,
// line and page ends and the old end-of-file mark (0x1A) are text.
qsizetype BinaryByteAt(const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != 0x1A)
            return i;
    }
    return -1;
}

} // namespace

EIniWrite::EIniWrite(const QString &fileName, const QString &reason)
    : std::runtime_error(QStringLiteral("Unable to write to %1: %2").arg(fileName, reason).toStdString()),
      fFileName(fileName), fReason(reason)
{
}

TIniFile::TIniFile(QString fileName, const QByteArray &whenMissing) : fFileName(std::move(fileName))
{
    QFile file(fFileName);
    if (!file.exists()) {
        if (BinaryByteAt(whenMissing) < 0)
            Parse(whenMissing);
        return;
    }
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        fReadError = file.errorString().isEmpty() ? QStringLiteral("read error") : file.errorString();
        return;
    }
    // Settings are text: control bytes mean some other file (or a damaged
    // one), which a save must not bury under new sections.
    if (const qsizetype at = BinaryByteAt(bytes); at >= 0) {
        fReadError = QStringLiteral("not a settings text: binary byte at offset %1").arg(at);
        return;
    }
    Parse(bytes);
}

void TIniFile::Parse(const QByteArray &bytes)
{
    QByteArray body = bytes;
    if (body.startsWith(Utf8Bom)) {
        fBom = Utf8Bom;
        body.remove(0, Utf8Bom.size());
    }
    if (!IsUtf8(body))
        fEncoding = TEncoding::Windows1252;
    if (body.contains("\r\n"))
        fEol = QByteArrayLiteral("\r\n");
    qsizetype at = 0;
    while (at < body.size()) {
        qsizetype end = body.indexOf('\n', at);
        Line line;
        if (end < 0) {
            end = body.size();
        } else {
            line.eol = QByteArrayLiteral("\n");
        }
        QByteArray raw = body.mid(at, end - at);
        if (!line.eol.isEmpty() && raw.endsWith('\r')) {
            raw.chop(1);
            line.eol = QByteArrayLiteral("\r\n");
        }
        at = end + 1;
        line.text = fEncoding == TEncoding::Utf8 ? QString::fromUtf8(raw) : FromWindows1252(raw);
        const QString trimmed = line.text.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.contains(QLatin1Char(']'))) {
            line.kind = Kind::Section;
            line.name = trimmed.mid(1, trimmed.indexOf(QLatin1Char(']')) - 1).trimmed();
        } else if (!trimmed.startsWith(QLatin1Char(';')) && trimmed.indexOf(QLatin1Char('=')) > 0) {
            const int eq = int(trimmed.indexOf(QLatin1Char('=')));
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
    entry.eol = fEol;

    const std::vector<Line> before = fLines;
    if (const int i = FindEntry(section, key); i >= 0) {
        entry.eol = fLines[i].eol;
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
            fLines.push_back(Line{Kind::Other, {}, {}, {}, fEol});
        fLines.push_back(Line{Kind::Section, section, {}, QLatin1Char('[') + section + QLatin1Char(']'), fEol});
        fLines.push_back(std::move(entry));
    }
    SaveKeepingFormerState(before);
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
    SaveKeepingFormerState(before);
}

void TIniFile::EraseSection(const QString &section)
{
    const int header = FindSection(section);
    if (header < 0)
        return;
    const std::vector<Line> before = fLines;
    fLines.erase(fLines.begin() + header, fLines.begin() + SectionEnd(header));
    SaveKeepingFormerState(before);
}

void TIniFile::SaveKeepingFormerState(const std::vector<Line> &before)
{
    try {
        Save();
    } catch (...) {
        fLines = before; // memory keeps matching the file
        throw;
    }
}

// Every line in the given encoding with its own line end; a last line that
// had none keeps having none.
QByteArray TIniFile::Serialized(TEncoding encoding, bool *representable) const
{
    *representable = true;
    QByteArray bytes = fBom;
    for (size_t i = 0; i < fLines.size(); ++i) {
        const Line &line = fLines[i];
        if (encoding == TEncoding::Utf8) {
            bytes += line.text.toUtf8();
        } else if (const std::optional<QByteArray> encoded = ToWindows1252(line.text)) {
            bytes += *encoded;
        } else {
            *representable = false;
            return {};
        }
        bytes += line.eol.isEmpty() && i + 1 < fLines.size() ? fEol : line.eol;
    }
    return bytes;
}

void TIniFile::Save()
{
    // What could not be read would be lost by writing what was understood.
    if (Unreadable())
        throw EIniWrite(fFileName, QStringLiteral("it could not be read (%1)").arg(fReadError));
    bool representable = true;
    TEncoding encoding = fEncoding;
    QByteArray bytes = Serialized(encoding, &representable);
    if (!representable) {
        // A value the code page has no character for: the whole file moves
        // to UTF-8 rather than lose it.
        encoding = TEncoding::Utf8;
        bytes = Serialized(encoding, &representable);
    }
    SettingsFileWrite()(fFileName, bytes);
    fEncoding = encoding;
}

bool TIniFile::IsSaveLeftover(const QString &fileName, const QString &candidate)
{
    const QFileInfo target(fileName);
    const QFileInfo other(candidate);
    static const QString Suffix = QStringLiteral("[a-z0-9]{6}(\\.[A-Za-z0-9]{6})?");
    const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(target.fileName() + LeftoverMark) + Suffix));
    return other.absolutePath() == target.absolutePath() && pattern.match(other.fileName()).hasMatch();
}

QStringList TIniFile::RemoveSaveLeftovers(const QString &fileName)
{
    const QFileInfo target(fileName);
    const QDir folder = target.absoluteDir();
    QStringList removed;
    const QStringList names = folder.entryList({target.fileName() + LeftoverMark + QLatin1Char('*')},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        if (IsSaveLeftover(fileName, path) && QFile::remove(path))
            removed << path;
    }
    return removed;
}
