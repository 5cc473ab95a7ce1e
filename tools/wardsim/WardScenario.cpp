/*
 * Reads scenario text into time-ordered ScenarioSteps, and writes or reads the stamps carried by
 * storm alarms. parseScenario strips comments and blank lines and hands each remaining line to
 * parseLine. parseLine splits the line shell-style and checks the time, the verb and the keys that
 * verb needs, throwing ScenarioError at the first fault. loadScenario reads a file as UTF-8 and
 * defers to parseScenario. The two stamp writers and parseStormStamp are inverses, so a stamp
 * written in either form reads back to the same sequence and send time.
 */
#include "WardScenario.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Upper bound on the count= of a single storm step.
constexpr int kMaxStormStep = 100000;

// The verbs parseLine accepts; the verb is lowercased before the check, so "ALARM" is accepted
// too.
const QStringList kVerbs{QStringLiteral("alarm"),
                         QStringLiteral("status"),
                         QStringLiteral("close"),
                         QStringLiteral("helpme"),
                         QStringLiteral("codeblue"),
                         QStringLiteral("device"),
                         QStringLiteral("keepalive"),
                         QStringLiteral("malformed"),
                         QStringLiteral("incharge"),
                         QStringLiteral("end"),
                         QStringLiteral("storm")};

ScenarioStep parseLine(const QString &text, int line)
{
    // Quoted words keep their blanks, so bed="Bed 4" becomes a single word.
    const QStringList words = QProcess::splitCommand(text);
    if (words.size() < 2)
        throw ScenarioError(line, QStringLiteral("expected a time and a verb"));
    bool ok = false;
    const double seconds = words[0].toDouble(&ok);
    if (!ok || seconds < 0)
        throw ScenarioError(line, QStringLiteral("bad time '%1'").arg(words[0]));
    ScenarioStep step;
    // Seconds are rounded to the nearest millisecond: "0.0006" gives 0.6 + 0.5, which truncates to
    // 1 ms.
    step.atMs = qint64(seconds * 1000.0 + 0.5);
    step.verb = words[1].toLower();
    step.line = line;
    if (!kVerbs.contains(step.verb))
        throw ScenarioError(line, QStringLiteral("unknown verb '%1'").arg(words[1]));
    for (int i = 2; i < words.size(); ++i) {
        const qsizetype eq = words[i].indexOf(QLatin1Char('='));
        // Only a word with something before its "=" counts as key=value; the key is lowercased and
        // the value kept as written. A word that begins with "=" counts as a bare word.
        if (eq > 0)
            step.args.insert(words[i].left(eq).toLower(), words[i].mid(eq + 1));
        else if (step.argument.isEmpty())
            step.argument = words[i].toLower();
        else
            throw ScenarioError(line, QStringLiteral("unexpected word '%1'").arg(words[i]));
    }
    auto need = [&](const char *key) {
        if (!step.args.contains(QString::fromLatin1(key)))
            throw ScenarioError(line, QStringLiteral("%1 needs %2=").arg(step.verb, QString::fromLatin1(key)));
    };
    if (step.verb == QLatin1String("alarm") || step.verb == QLatin1String("helpme") ||
        step.verb == QLatin1String("codeblue"))
        need("bed");
    if (step.verb == QLatin1String("status")) {
        need("id");
        need("code");
    }
    if (step.verb == QLatin1String("close") || step.verb == QLatin1String("incharge"))
        need("id");
    // count must be an integer from 1 to kMaxStormStep; the bed of a storm step is optional here.
    if (step.verb == QLatin1String("storm")) {
        need("count");
        bool ok = false;
        const int count = step.value(QStringLiteral("count")).toInt(&ok);
        if (!ok || count < 1 || count > kMaxStormStep)
            throw ScenarioError(line, QStringLiteral("storm count= takes 1 to %1").arg(kMaxStormStep));
    }
    if (step.verb == QLatin1String("device")) {
        need("bed");
        need("id");
        need("status");
    }
    // keepalive needs exactly pause or resume as its bare word, while other verbs accept any bare
    // word.
    if (step.verb == QLatin1String("keepalive") && step.argument != QLatin1String("pause") &&
        step.argument != QLatin1String("resume"))
        throw ScenarioError(line, QStringLiteral("keepalive takes pause or resume"));
    return step;
}

} // namespace

ScenarioError::ScenarioError(int line, const QString &message)
    : line_(line), text_(QStringLiteral("scenario line %1: %2").arg(line).arg(message).toStdString())
{
}

QList<ScenarioStep> parseScenario(const QString &text)
{
    QList<ScenarioStep> steps;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Everything from the first '#' on is dropped before the line is split, quotes or not.
        const qsizetype hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        if (line.trimmed().isEmpty())
            continue;
        // Line numbers count from 1 and include blank and comment lines, so an error points at the
        // file's real line.
        steps.append(parseLine(line.trimmed(), i + 1));
    }
    // stable_sort keeps file order among steps that share a time.
    std::stable_sort(
        steps.begin(), steps.end(), [](const ScenarioStep &a, const ScenarioStep &b) { return a.atMs < b.atMs; });
    return steps;
}

QList<ScenarioStep> loadScenario(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw ScenarioError(0, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return parseScenario(QString::fromUtf8(file.readAll()));
}

QString stormGuid(const StormStamp &s)
{
    // Sequence 7 sent at 5000 ms gives "STORM-7-5000", and stormAlarmId gives "S7T5000".
    return QStringLiteral("STORM-%1-%2").arg(s.sequence).arg(s.sentMs);
}

QString stormAlarmId(const StormStamp &s)
{
    return QStringLiteral("S%1T%2").arg(s.sequence).arg(s.sentMs);
}

std::optional<StormStamp> parseStormStamp(const QString &text)
{
    // Only digits are accepted, so a negative send time or any extra text gives nothing.
    static const QRegularExpression form(QStringLiteral("^(?:STORM-(\\d+)-(\\d+)|S(\\d+)T(\\d+))$"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // Group 1 is non-empty only in the GUID form, and that decides which pair of groups holds the
    // numbers.
    const bool guid = !m.captured(1).isEmpty();
    bool okSeq = false, okMs = false;
    StormStamp s;
    s.sequence = m.captured(guid ? 1 : 3).toULongLong(&okSeq);
    s.sentMs = m.captured(guid ? 2 : 4).toLongLong(&okMs);
    // Digits too large for the target type fail to convert and also give nothing.
    if (!okSeq || !okMs)
        return std::nullopt;
    return s;
}
