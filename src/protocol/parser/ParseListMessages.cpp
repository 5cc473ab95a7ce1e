// Handlers of the list destinations: beds, devices of a bed, device
// real-time values and nearly-empty pumps.

#include "identity/uUtils.h"
#include "protocol/parser/ParserBedList.h"
#include "protocol/parser/ParserContext.h"
#include "protocol/parser/ParserFields.h"
#include "protocol/uMessaging.h"
#include "transport/StompTypes.h"

#include <QSet>

namespace {

const QChar Bar = u'|';

// Field 4 of the whole "f" value: the item count of a list message.
int ListCount(const QString &aFields)
{
    // When the value has fewer bars than needed, the count reads as empty and gives 0: ParseDevice
    // and ParsePumpsList then treat the list as empty, while ParseBedList still reads bed0.
    TFieldReader reader(aFields);
    reader.Skip(Bar, 4);
    return IntOrDefault(reader.Next(Bar), 0);
}

std::unique_ptr<TStompBedList> ReadBed(const QString &aValue)
{
    // The appended bar lets the last field, the summary status, be read; without it
    // TFieldReader::Next would return empty and the status would always fall back to 200.
    const QString value = aValue + Bar;
    TFieldReader reader(value);
    const QString bedId = reader.NextString(Bar);
    const QString bedName = reader.NextString(Bar);
    // Layout: id|name|2 skipped|first|last|connected|disconnected|1 skipped|communication
    // error|not enabled|1 skipped|patient id|notes|device id|status. Missing or non-numeric counts
    // become 0, and a missing status becomes 200.
    auto bed = std::make_unique<TStompBedList>(bedId, bedName);
    reader.Skip(Bar, 2);
    bed->SetPatientFirstName(reader.NextString(Bar));
    bed->SetPatientLastName(reader.NextString(Bar));
    bed->SetDeviceConnected(IntOrDefault(reader.Next(Bar), 0));
    bed->SetDeviceDisconnected(IntOrDefault(reader.Next(Bar), 0));
    reader.Skip(Bar, 1);
    bed->SetDeviceCommunicationError(IntOrDefault(reader.Next(Bar), 0));
    bed->SetDeviceNotEnabled(IntOrDefault(reader.Next(Bar), 0));
    reader.Skip(Bar, 1);
    bed->SetPatientID(reader.NextString(Bar));
    bed->SetPatientNotes(reader.NextString(Bar));
    bed->SetDeviceID(reader.NextString(Bar));
    bed->SetSummaryStatus(IntOrDefault(reader.Next(Bar), 200));
    return bed;
}

EParserError TooFewPumpItems(qint64 aPump, qsizetype aItems)
{
    return EParserError(QStringLiteral("Pump %1 has %2 of 7 items").arg(aPump).arg(aItems));
}

// The whole list fails, as a pump with too few items does: a partial list
// would look complete to the nurse.
EParserError MissingPump(qint64 aPump)
{
    return EParserError(QStringLiteral("Pump %1 is missing").arg(aPump));
}

} // namespace

// One TBedListMessage is sent for each frame that has headers, even when every item is skipped; a
// frame without headers sends nothing.
void ParseBedList(const TParserContext &aContext, const IStompFrame &aFrame)
{
    const QString fields = FieldsOf(aFrame);
    aContext.Debug(QStringLiteral("ParseBedList:"), fields);
    if (!aFrame.Headers())
        return;
    // Headers bed0 to bedN for the count N: one more than the count.
    const qint64 headersToRead = qint64(ListCount(fields)) + 1;
    std::vector<std::unique_ptr<TStompBedList>> beds;
    for (const TNumberedHeader &item : NumberedHeaders(*aFrame.Headers(), u"bed", headersToRead)) {
        const QString &value = item.Value;
        // An item whose value contains "UNKNOW" anywhere is dropped from both the bus message and
        // the shared bed list.
        if (value.contains(QLatin1String("UNKNOW")))
            continue;
        std::unique_ptr<TStompBedList> bed = ReadBed(value);
        if (bed->BedName().isEmpty())
            continue;
        // The shared list keeps only the first sighting of a bed name across all frames, while the
        // message below still carries every bed of this frame, duplicates included.
        aContext.BedList.Add(bed->BedName(),
                             bed->PatientFirstName(),
                             bed->PatientLastName(),
                             TUtils::GetImageStatus(bed->SummaryStatus()));
        beds.push_back(std::move(bed));
    }
    aContext.Bus.SendMessage(TBedListMessage(std::move(beds), aContext.Settings.AutoBedList()));
}

// Nothing is sent when the count is not positive or the headers are absent. Bed id and name come
// from item dev0 only, so a list lacking dev0 leaves them unset.
void ParseDevice(const TParserContext &aContext, const IStompFrame &aFrame)
{
    const QString fields = FieldsOf(aFrame);
    aContext.Debug(QStringLiteral("ParseDevice:"), fields);
    const int count = ListCount(fields);
    if (count <= 0 || !aFrame.Headers())
        return;
    auto record = std::make_unique<TStompDeviceListMessage>();
    for (const TNumberedHeader &item : NumberedHeaders(*aFrame.Headers(), u"dev", count)) {
        TFieldReader reader(item.Value);
        const QString bedId = reader.NextString(Bar);
        const QString bedName = reader.NextString(Bar);
        if (item.Index == 0) {
            record->SetBedID(bedId);
            record->SetBedName(bedName);
        }
        const QString deviceId = reader.NextString(Bar);
        const QString deviceName = reader.NextString(Bar);
        const int status = IntOrDefault(reader.Next(Bar), 0);
        // Item layout: bed id|bed name|device id|device name|status|six skipped|gateway flag|pump
        // number|; the pump number is read only when a bar follows it, and only the exact text "Y"
        // marks a gateway.
        reader.Skip(Bar, 6);
        const bool isGateway = reader.Next(Bar) == u"Y";
        const QString pumpNumber = reader.NextString(Bar);
        record->DeviceList().emplace_back(deviceId, deviceName, status, pumpNumber, isGateway);
    }
    aContext.Bus.SendMessage(TDevicesForBed(std::move(record)));
}

// aRest is header "f" after its type field. An empty first field, including text with no bar at
// all, sends nothing.
void ParseDeviceRealTime(const TParserContext &aContext, QStringView aRest)
{
    aContext.Debug(QStringLiteral("ParseDevice:"), aRest);
    TFieldReader reader(aRest);
    const QString bedId = reader.NextString(Bar);
    if (bedId.isEmpty())
        return;
    QString bedName = reader.NextString(Bar);
    const QString deviceId = reader.NextString(Bar);
    QString deviceName = reader.NextString(Bar);
    const int status = IntOrDefault(reader.Next(Bar), -1);
    reader.Skip(Bar, 2);
    const QString time = reader.NextString(Bar);

    const QString tinServer = aContext.Settings.TinToLettoServer();
    // Applies only when this station's own address is the configured server. For example, bed name
    // "TIN 3" becomes "LETTO3", because the trailing space is replaced too.
    if (!tinServer.isEmpty() && tinServer == aContext.Settings.IpAddress())
        bedName.replace(QLatin1String("TIN "), QLatin1String("LETTO"));

    static const QString noData = QStringLiteral("No Data| |");
    // With nothing after the time, one placeholder group is parsed from noData: parameter "No
    // Data" with value " " and no device or type. The device name is also cleared.
    if (reader.AtEnd()) {
        reader = TFieldReader(noData);
        deviceName.clear();
    }

    auto record = std::make_unique<TStompDeviceRealTime>(deviceId, deviceName, status, QString(), false);
    record->SetTime(time);
    record->SetBedID(bedId);
    record->SetBedName(bedName);

    // Groups of name|value|device|type|(unused)|. A leftover without any
    // separator cannot be read as a field and ends the groups.
    QString device;
    // device is declared outside the loop, so a group that ends after its value is filed under the
    // previous group's device, or under an empty name on the first group.
    while (!reader.AtEnd() && reader.Contains(Bar)) {
        const QString name = reader.NextString(Bar);
        const QString value = reader.NextString(Bar);
        record->ParameterValues().emplace_back(name, value);
        QString type;
        if (!reader.AtEnd()) {
            device = reader.NextString(Bar);
            type = reader.NextString(Bar);
            reader.Skip(Bar, 1);
            // A full group adds two pairs to ParameterValues: name with value, then device with
            // type.
            record->ParameterValues().emplace_back(device, type);
        }
        AddParameterToGroup(record->ParameterDevices(), device, TParameterData(name, value, type));
    }
    aContext.Bus.SendMessage(TParamFromDevice(std::move(record)));
}

// Unlike ParseDevice, a TPumpListMessage is sent even when the count is not positive or the
// headers are absent; it is then empty. A thrown error stops the frame before anything is sent.
void ParsePumpsList(const TParserContext &aContext, const IStompFrame &aFrame)
{
    const QString fields = FieldsOf(aFrame);
    aContext.Debug(QStringLiteral("ParsePumpsList"), fields);
    const int count = ListCount(fields);
    std::vector<TStompPump> kept;
    if (count > 0 && aFrame.Headers()) {
        const QStringList positions = aContext.Settings.PositionBeds();
        const QSet<QString> shownBeds(positions.cbegin(), positions.cend());
        qint64 expected = 0;
        for (const TNumberedHeader &value : NumberedHeaders(*aFrame.Headers(), u"pump", count)) {
            // NumberedHeaders returns unique indexes in order, so a mismatch is a gap. For
            // example, with count 3 and headers pump0 and pump2, pump2 arrives while 1 is expected
            // and MissingPump(1) is thrown.
            if (value.Index != expected)
                throw MissingPump(expected);
            ++expected;
            const QList<QStringView> items = QStringView(value.Value).split(Bar);
            // The check runs before the bed filter, so a short item fails the list even for a bed
            // not shown here; items past the seventh are ignored.
            if (items.size() < 7)
                throw TooFewPumpItems(value.Index, items.size());
            // Only pumps whose bed name (item 1) is assigned to a grid position are kept.
            if (!shownBeds.contains(items[1].toString()))
                continue;
            TStompPump pump;
            pump.SetBed_id(items[0].toString());
            pump.SetBed_Name(items[1].toString());
            pump.SetPump_Number(items[2].toString());
            pump.SetDrug_Name(items[3].toString());
            pump.SetRemaining_Hours(items[4].toString());
            pump.SetRemaining_Minutes(items[5].toString());
            pump.SetRemaining_Seconds(items[6].toString());
            kept.push_back(std::move(pump));
        }
        // A count beyond the headers present names a pump that is missing.
        if (expected < count)
            throw MissingPump(expected);
    }
    aContext.Bus.SendMessage(TPumpListMessage(std::move(kept)));
}
