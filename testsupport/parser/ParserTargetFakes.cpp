/*
 * Implements the recording fakes. FrameText writes raw MESSAGE frame text. FakeTile lists alarms
 * and counts every delivery. FakeMainWindow hands its tiles to a TTileRouter whose hooks record
 * into the window. The router holds raw tile pointers and hooks that capture the window and the
 * settings, so both must outlive it; tiles added after Router() are not routed.
 */
#include "ParserTargetFakes.h"

#include <algorithm>
#include <stdexcept>

namespace parser_fakes {

QString FrameText(const QString &aDestination, const std::vector<std::pair<QString, QString>> &aHeaders)
{
    // A frame is the command, the destination and the given headers one per line, then a blank
    // line and a NUL terminator.
    QString text = QStringLiteral("MESSAGE\ndestination:") + aDestination + u'\n';
    for (const auto &[key, value] : aHeaders)
        text += key + u':' + value + u'\n';
    text += u'\n';
    text += QChar(0);
    return text;
}

// Only a null hint falls back to the bed name; an empty but non-null hint stays empty. FBedName is
// declared before FHint, so it is set when FHint reads it.
FakeTile::FakeTile(QString aBedName, QString aHint, Keep aKeep)
    : FBedName(std::move(aBedName)), FHint(aHint.isNull() ? FBedName : std::move(aHint)), FKeep(aKeep)
{
}

void FakeTile::OnStompStatusAlarm(std::unique_ptr<TStompStatusAlarmMessage> aRecord)
{
    // Throwing before Deliver leaves Received and Statuses untouched, so tests see how the router
    // copes with a failing tile.
    if (ThrowOnStatus)
        throw std::runtime_error("tile failed");
    Deliver(Statuses, std::move(aRecord));
}

void FakeTile::ListAlarm(const QString &aAlarmId)
{
    // A null id makes a row with no record; ListsAlarm skips such rows.
    if (aAlarmId.isNull()) {
        Alarms.push_back(nullptr);
        return;
    }
    Alarms.push_back(std::make_unique<TStompNotificationAlarmMessage>(
        QStringLiteral("G-") + aAlarmId, QString(), FBedName, QStringLiteral("listed"), aAlarmId));
}

bool FakeTile::ListsAlarm(const QString &aAlarmId) const
{
    return std::any_of(
        Alarms.begin(), Alarms.end(), [&](const auto &aRow) { return aRow && aRow->AlarmId() == aAlarmId; });
}

std::unique_ptr<TTileRouter> FakeMainWindow::Router(TMessageManager &aBus, IParserSettings &aSettings)
{
    TRoutedTiles tiles;
    // Null slots are passed to the router as null pointers.
    for (const std::unique_ptr<FakeTile> &tile : Tiles)
        tiles.push_back(tile.get());
    TTileRouterHooks hooks;
    // The addressee is read from the settings on each call, so later changes to PIN or SeeAllBeds
    // take effect.
    hooks.Addressee = [&aSettings] { return TAlarmAddressee{aSettings.PIN(), aSettings.SeeAllBeds()}; };
    hooks.BedsNotShown = [this](const QStringList &aBeds) { Note(FKeep, LayoutsAsked, aBeds); };
    hooks.HelpTaken = [this](const THelpTaken &aTaken) {
        Note(FKeep,
             HelpMeInCharge,
             HelpMeInChargeCall{
                 aTaken.AlarmGuid, aTaken.AlarmId, aTaken.CodeBlue, aTaken.BedName, aTaken.UserInfo, aTaken.DateTime});
    };
    return std::make_unique<TTileRouter>(aBus, std::move(tiles), std::move(hooks));
}

FakeTile &FakeMainWindow::AddTile(const QString &aBedName, const QString &aHint)
{
    Tiles.push_back(std::make_unique<FakeTile>(aBedName, aHint, FKeep));
    return *Tiles.back();
}

} // namespace parser_fakes
