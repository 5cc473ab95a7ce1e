// Handlers of the alarm destination and of the alarm list.

#include "protocol/parser/ParserContext.h"
#include "protocol/parser/ParserFields.h"
#include "protocol/uMessaging.h"
#include "transport/StompTypes.h"

#include <QHash>

#include <array>

namespace {

// Bar separates the fields of a message body, and Caret separates subfields within one field.
const QChar Bar = u'|';
const QChar Caret = u'^';

// One of the four parameter slots of a notification. Name and Value view into the message text, so
// they are valid only while that text lives.
struct TParameterBlock {
    QStringView Name;
    QStringView Value;
    int Color = 0;
    bool Shown = false;
};

// One alarm in the notification layout, read from its PIN list (field 1)
// to its alarm id (field 38). aAllBlocks: every shown parameter block
// counts, "IMG" too (alarm list); otherwise "IMG" blocks are left out.
// aReceived: when the frame arrived (reading the local clock is costly, so
// the items of one alarm list share one reading).
std::unique_ptr<TStompNotificationAlarmMessage> ReadNotification(const TParserContext &aContext, TFieldReader &aReader,
                                                                 const QString &aDescription, bool aAllBlocks,
                                                                 const QDateTime &aReceived)
{
    // Fields are read strictly in order, and each Next or Skip consumes one field. The Skip counts
    // are what keep later reads on their field numbers.
    const QString pinList = aReader.NextString(Bar);
    const QString guid = aReader.NextString(Bar);
    const QString bedNumber = aReader.NextString(Bar);
    const QString timeStart = aReader.NextString(Bar);
    // Field 5 is skipped; the image is field 6.
    aReader.Skip(Bar, 1);
    const QStringView image = aReader.Next(Bar);
    // Each block takes five fields: name, value, one skipped, colour and the shown flag. The four
    // blocks therefore cover fields 7 to 26.
    std::array<TParameterBlock, 4> blocks;
    for (TParameterBlock &block : blocks) {
        block.Name = aReader.Next(Bar);
        block.Value = aReader.Next(Bar);
        aReader.Skip(Bar, 1);
        block.Color = IntOrDefault(aReader.Next(Bar), 0);
        // Only the exact text "1" marks a block as shown.
        block.Shown = aReader.Next(Bar) == u"1";
    }
    const QString ward = aReader.NextString(Bar);   // 27
    const QStringView severity = aReader.Next(Bar); // 28
    aReader.Skip(Bar, 1);
    const QStringView status = aReader.Next(Bar); // 30
    aReader.Skip(Bar, 2);
    const QString userCharge = aReader.NextString(Bar); // 33
    aReader.Skip(Bar, 3);
    const QString action = aReader.NextString(Bar);  // 37
    const QString alarmId = aReader.NextString(Bar); // 38

    auto record = std::make_unique<TStompNotificationAlarmMessage>(guid, pinList, bedNumber, aDescription, alarmId);
    record->SetTimeStart(timeStart);
    for (const TParameterBlock &block : blocks) {
        // Blocks are handed to the record in order, 1 to 4. Hidden blocks are skipped, and so are
        // "IMG" blocks unless aAllBlocks is set.
        if (!block.Shown || (!aAllBlocks && block.Name == u"IMG"))
            continue;
        record->SetParameterName(block.Name.toString());
        record->SetParameterValue(block.Value.toString());
        record->SetParameterColor(block.Color);
    }
    record->SetSeverity(SeverityFromCode(severity));
    record->SetStatus(AlarmStatusFromCode(status));
    record->SetAction(action);
    record->SetWard(ward);
    record->SetUserCharge(userCharge);
    record->SetTimeAlarmReceived(aReceived);
    // The image is chosen from the record's severity, so it must come after SetSeverity.
    record->SetImageAlarm(AlarmImageName(image, record->Severity(), aContext.Pictures));
    return record;
}

bool ForThisStation(const TParserContext &aContext, const TStompAlarmMessage &aRecord)
{
    // The record counts for this station when it contains the configured PIN, or when the station
    // is set to see all beds.
    return aRecord.Contains(aContext.Settings.PIN()) || aContext.Settings.SeeAllBeds();
}

// Whether aList names aPin as a whole ","-separated element.
bool ListNames(QStringView aList, const QString &aPin)
{
    // Wrapping both sides in commas matches whole elements only: the list "12,3" names "3" but not
    // "1" or "2".
    const QString list = u',' + aList.toString() + u',';
    return list.contains(u',' + aPin + u',');
}

QString CutAtBlank(QStringView aText)
{
    // Keeps the text before the first blank: "B12 left" gives "B12", and text without a blank is
    // kept whole.
    const qsizetype blank = aText.indexOf(u' ');
    return (blank < 0 ? aText : aText.left(blank)).toString();
}

} // namespace

void ParseAlarm(const TParserContext &aContext, QStringView aRest, const QString &aAlert, const QString &aDestination)
{
    aContext.Debug(QStringLiteral("ParseAlarm:"), aRest);
    TFieldReader reader(aRest);
    // A single alarm leaves "IMG" blocks out and takes its received time from ArrivedOrNow.
    auto record = ReadNotification(aContext, reader, aAlert, false, aContext.ArrivedOrNow());
    record->SetDestination(aDestination);
    aContext.Bus.SendMessage(TBedUpdateMessage(std::move(record)));
}

void ParseListAlarm(const TParserContext &aContext, QStringView aRest, const IStompFrame &aFrame,
                    const QString &aDestination)
{
    aContext.Debug(QStringLiteral("ParseListAlarm:"), aRest);
    TFieldReader reader(aRest);
    // Three fields are skipped, so the item count is the fourth.
    reader.Skip(Bar, 3);
    const int count = IntOrDefault(reader.Next(Bar), 0);
    // Nothing is sent without a positive count or without frame headers.
    if (count <= 0 || !aFrame.Headers())
        return;
    const QDateTime received = aContext.ArrivedOrNow();
    // Items come from the numbered "al" headers, and empty ones are skipped. In each item the
    // first field is the description, and the notification fields follow it.
    for (const TNumberedHeader &item : NumberedHeaders(*aFrame.Headers(), u"al", count)) {
        if (item.Value.isEmpty())
            continue;
        TFieldReader itemReader(item.Value);
        const QString description = TrimControl(itemReader.Next(Bar));
        auto record = ReadNotification(aContext, itemReader, description, true, received);
        record->SetDestination(aDestination);
        aContext.Bus.SendMessage(TBedUpdateMessage(std::move(record)));
    }
}

void ParseHelpMeInCharge(const TParserContext &aContext, QStringView aRest, bool aCodeBlue)
{
    TFieldReader reader(aRest);
    // Five fields are skipped, and the sixth holds the "^"-separated subfields with guid, user,
    // time, bed and alarm id.
    reader.Skip(Bar, 5);
    const QStringView record = reader.Next(Bar);
    const QString guid = FieldAt(record, Caret, 1).toString();
    const QString user = FieldAt(record, Caret, 2).toString();
    const QString dateTime = FieldAt(record, Caret, 3).toString();
    const QString bedName = FieldAt(record, Caret, 5).toString();
    const QString alarmId = FieldAt(record, Caret, 6).toString();
    aContext.Log.Debug(QStringLiteral("ParseHelpMeInCharge AlarmGUID:") + guid + QStringLiteral(" AlarmId:") + alarmId +
                       QStringLiteral(" BlueCode:") + (aCodeBlue ? QStringLiteral("True") : QStringLiteral("False")) +
                       QStringLiteral(" BedName:") + bedName);
    aContext.Bus.SendMessage(THelpTakenMessage({guid, alarmId, aCodeBlue, bedName, user, dateTime}));
}

void ParseTakeInCharge(const TParserContext &aContext, QStringView aRest)
{
    // A body containing this exact run of fields is dropped before any parsing.
    if (aRest.contains(u"|||-1|0|||||"))
        return; // the keep-alive message
    TFieldReader reader(aRest);
    const QString pinList = reader.NextString(Bar);
    reader.Skip(Bar, 1);
    // Field 3 is split on '^': alarm id, one skipped subfield, PIN, user, then the rest as time,
    // with any further '^' kept.
    TFieldReader charge(reader.Next(Bar));
    const QString alarmId = charge.NextString(Caret);
    // Nothing is sent without an alarm id.
    if (alarmId.isEmpty())
        return;
    charge.Skip(Caret, 1);
    const QString pin = charge.NextString(Caret);
    const QString user = charge.NextString(Caret);
    const QString time = charge.Rest().toString();

    auto record = std::make_unique<TStompTakeInChargeAlarm>(QString(), pinList, alarmId);
    // The station check comes before the remaining fields are filled, and records for other
    // stations are dropped.
    if (!ForThisStation(aContext, *record))
        return;
    record->SetPINTakeInCharge(pin);
    record->SetUserTakeInCharge(user);
    record->SetTimeTakeInCharge(time);
    aContext.Bus.SendMessage(TTakeInChargeMessage(std::move(record)));
}

void ParseHelpMe(const TParserContext &aContext, QStringView aRest, bool aCodeBlue)
{
    TFieldReader reader(aRest);
    const QStringView pinList = reader.Next(Bar);
    // An empty PIN list passes every station. Otherwise the list must name this station's PIN as a
    // whole element, unless the station sees all beds.
    if (!pinList.isEmpty() && !ListNames(pinList, aContext.Settings.PIN()) && !aContext.Settings.SeeAllBeds())
        return;
    const QStringView requester = reader.Next(Bar);
    TFieldReader alarm(reader.Next(Bar));
    const QString guid = alarm.NextString(Caret);
    alarm.Skip(Caret, 1);
    const QString bed = CutAtBlank(alarm.Next(Caret));
    const QString time = alarm.NextString(Caret);
    alarm.Skip(Caret, 1);
    const QString alarmId = alarm.Rest().toString();

    // The requester field is split on commas into the record's first and last arguments.
    auto record = std::make_unique<TStompHelpMeAlarm>(
        FieldAt(requester, u',', 1).toString(), bed, time, FieldAt(requester, u',', 2).toString());
    record->SetBlueCode(aCodeBlue);
    record->SetAlarmGUID(guid);
    record->SetAlarmId(alarmId);

    aContext.Bus.SendMessage(THelpCallMessage(std::move(record)));
}

void ParseStatusAlarm(const TParserContext &aContext, QStringView aRest, const QString &aAlert)
{
    TFieldReader reader(aRest);
    QString pinList = reader.NextString(Bar);
    QString alarmId = reader.NextString(Bar);
    const TAlarmStatus status = StatusChangeFromCode(reader.Next(Bar));
    // For alerts starting with "SYS", the PIN list and alarm id read from the body are replaced by
    // this station's PIN and the alert text itself.
    if (aAlert.startsWith(QLatin1String("SYS"))) {
        pinList = aContext.Settings.PIN();
        alarmId = aAlert;
    }
    auto record = std::make_unique<TStompStatusAlarmMessage>(QString(), pinList, alarmId, status);
    if (ForThisStation(aContext, *record))
        aContext.Bus.SendMessage(TStatusChangeMessage(std::move(record)));
}

void ParsePagerList(const TParserContext &aContext, const IStompFrame &aFrame)
{
    // The fields come from the whole frame. The first two are skipped, and the rest is a
    // comma-separated list of pager entries.
    const QString fields = FieldsOf(aFrame);
    aContext.Debug(QStringLiteral("ParsePagerList:"), fields);
    TFieldReader reader(fields);
    reader.Skip(Bar, 2);

    QHash<QString, QString> pagersOfBed;
    // Beds are cut at their first blank, and empty ones are ignored. A bed named in several
    // entries gets its pagers joined by commas in entry order: pagers P1 then P2 for bed 4 give
    // "P1,P2".
    const auto record = [&pagersOfBed](QStringView aBed, const QString &aPager) {
        const QString bed = CutAtBlank(aBed);
        if (bed.isEmpty())
            return;
        auto found = pagersOfBed.find(bed);
        if (found == pagersOfBed.end())
            pagersOfBed.insert(bed, aPager);
        else
            *found += u',' + aPager;
    };
    for (QStringView entry : reader.Rest().split(u',')) {
        if (entry.isEmpty())
            continue;
        TFieldReader entryReader(entry);
        // Each entry skips one '^' subfield, takes the pager, and skips up to the '#' before its
        // bed list.
        entryReader.Skip(Caret, 1);
        const QString pager = entryReader.NextString(Caret);
        entryReader.Skip(u'#', 1);
        const QStringView beds = entryReader.Rest();
        // The bed list separator is chosen by what the list contains: '$' first, then ',', and '|'
        // otherwise.
        const QChar separator = beds.contains(u'$') ? u'$' : beds.contains(u',') ? u',' : u'|';
        for (QStringView bed : beds.split(separator))
            record(bed, pager);
    }

    // Nothing is sent when no bed received a pager.
    if (!pagersOfBed.isEmpty())
        aContext.Bus.SendMessage(TPagerListMessage(std::move(pagersOfBed)));
}

void ParseStationCommand(const TParserContext &aContext, QStringView aRest, const QString &aPin)
{
    TFieldReader reader(aRest);
    // Only a command whose first field equals aPin is handled.
    if (reader.Next(Bar) != aPin)
        return;
    // Skipping 42 fields after the first makes the version field 44.
    reader.Skip(Bar, 42);
    const QString version = TrimControl(reader.Next(Bar)); // 44
    // The terminate message with the version goes out before the configuration. Field 45 is
    // skipped; fields 46 to 49 give the pump list flag, refresh time, pumps per page and page
    // freeze seconds.
    aContext.Bus.SendMessage(TAppTerminate(version));

    reader.Skip(Bar, 1);
    auto configuration = std::make_unique<TStompConfigurationMessage>();
    configuration->SetShowPumpsList(reader.Next(Bar) == u"1");
    configuration->SetShowPumpsListRefreshTime(IntOrDefault(reader.Next(Bar), 0));
    configuration->SetPumpPerPageNumber(IntOrDefault(reader.Next(Bar), 0));
    configuration->SetPumpPageFreezedSec(IntOrDefault(reader.Next(Bar), 0));
    aContext.Bus.SendMessage(TConfigurationMessage(std::move(configuration)));
}
