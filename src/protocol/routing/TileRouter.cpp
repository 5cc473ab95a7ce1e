/*
 * Subscribes one bus handler per record message at construction and unsubscribes them all at
 * destruction, so routing lasts exactly as long as the router. Bed-name routing uses two indexes
 * that TAlarmRoutes builds once from the tile list: the first tile per shown bed, and all tiles
 * per bed name. Routing by alarm id or bed identifier walks every tile instead. A record bound for
 * one tile is moved out of its message, a record for several tiles is copied once per tile, and
 * the hooks supply the addressee and hear of unshown beds and taken calls.
 */
#include "protocol/routing/TileRouter.h"

TAlarmRoutes::TAlarmRoutes(TRoutedTiles aTiles) : FTiles(std::move(aTiles))
{
    FFirstShowing.reserve(qsizetype(FTiles.size()));
    for (IRoutedTile *tile : FTiles) {
        if (!tile)
            continue;
        // Re-inserting the value already stored keeps the first tile for a bed: with tiles A and B
        // both showing "12", A is stored, and at B value() returns A again. Null tiles go into
        // neither index, so lookups through them need no null checks.
        FFirstShowing.insert(tile->Hint(), FFirstShowing.value(tile->Hint(), tile));
        FByName[tile->BedName()].push_back(tile);
    }
}

IRoutedTile *TAlarmRoutes::TileShowing(const QString &aBed) const
{
    // An unknown bed yields value()'s default, nullptr.
    return FFirstShowing.value(aBed);
}

const TRoutedTiles &TAlarmRoutes::TilesNamed(const QString &aBedName) const
{
    // A function-local empty list lets an unknown name still return a reference that stays valid.
    static const TRoutedTiles none;
    const auto found = FByName.constFind(aBedName);
    return found == FByName.cend() ? none : *found;
}

IRoutedTile *TileWithBedID(const TRoutedTiles &aTiles, const QString &aBedID)
{
    // Linear scan in tile order; the first match wins.
    for (IRoutedTile *tile : aTiles)
        if (tile && tile->BedID() == aBedID)
            return tile;
    return nullptr;
}

int RouteAlarm(const TAlarmRoutes &aRoutes, const QString &aPin, bool aSeeAllBeds,
               std::unique_ptr<TStompNotificationAlarmMessage> aRecord)
{
    // A null or unaddressed record is released here with aRecord, and nothing is delivered.
    if (!aRecord || !(aSeeAllBeds || aRecord->Contains(aPin)))
        return 0;
    // Case-sensitive prefix test. Each non-null tile gets its own copy and the original is
    // released on return, so with three tiles, one of them null, the result is 2.
    if (aRecord->BedNumber().startsWith(QStringLiteral("SYS"))) {
        int delivered = 0;
        for (IRoutedTile *tile : aRoutes.Tiles()) {
            if (!tile)
                continue;
            tile->OnStompNotificationAlarmMessage(std::make_unique<TStompNotificationAlarmMessage>(*aRecord));
            ++delivered;
        }
        return delivered;
    }
    // An unshown bed drops the record and answers 0.
    IRoutedTile *tile = aRoutes.TileShowing(aRecord->BedNumber());
    if (!tile)
        return 0;
    tile->OnStompNotificationAlarmMessage(std::move(aRecord));
    return 1;
}

QString TakerPin(const QString &aUserInfo)
{
    // Text up to the first comma: "1234,name" gives "1234"; text without a comma comes back whole.
    return aUserInfo.section(u',', 0, 0);
}

template <class TMessage, class THandler>
void TTileRouter::On(THandler aHandler)
{
    // The ids are kept only so the destructor can unsubscribe; the bus must outlive the router.
    FSubscriptions.push_back(FBus.SubscribeToMessage<TMessage>(std::function<void(TMessage &)>(std::move(aHandler))));
}

TTileRouter::TTileRouter(TMessageManager &aBus, TRoutedTiles aTiles, TTileRouterHooks aHooks)
    : FBus(aBus), FRoutes(std::move(aTiles)), FHooks(std::move(aHooks))
{
    On<TBedUpdateMessage>([this](TBedUpdateMessage &aMessage) {
        // Without the hook the addressee has an empty PIN and SeeAllBeds false.
        const TAlarmAddressee to = FHooks.Addressee ? FHooks.Addressee() : TAlarmAddressee{};
        // TakeValue() empties the message, so a later handler of this class sees Value() null.
        RouteAlarm(FRoutes, to.Pin, to.SeeAllBeds, aMessage.TakeValue());
    });
    On<TStatusChangeMessage>([this](TStatusChangeMessage &aMessage) {
        // Value() is null when an earlier handler took the record; here the message keeps it and
        // tiles get copies.
        if (aMessage.Value())
            ToTilesListing(*aMessage.Value(),
                           [](IRoutedTile &aTile, auto aCopy) { aTile.OnStompStatusAlarm(std::move(aCopy)); });
    });
    On<TTakeInChargeMessage>([this](TTakeInChargeMessage &aMessage) {
        if (aMessage.Value())
            ToTilesListing(*aMessage.Value(),
                           [](IRoutedTile &aTile, auto aCopy) { aTile.OnStompTakeInChargeAlarm(std::move(aCopy)); });
    });
    On<THelpCallMessage>([this](THelpCallMessage &aMessage) { RouteHelpCall(aMessage.TakeValue()); });
    On<THelpTakenMessage>([this](THelpTakenMessage &aMessage) { RouteHelpTaken(aMessage.Value()); });
    On<TPagerListMessage>([this](TPagerListMessage &aMessage) {
        // Each bed of the list goes to every tile made with that name; beds without a tile are
        // skipped.
        for (auto pagers = aMessage.Value().cbegin(); pagers != aMessage.Value().cend(); ++pagers)
            for (IRoutedTile *tile : FRoutes.TilesNamed(pagers.key()))
                tile->OnStompPagerList(pagers.value());
    });
    On<TBedListMessage>([this](TBedListMessage &aMessage) { RouteBedList(aMessage); });
    On<TDevicesForBed>([this](TDevicesForBed &aMessage) {
        // Only the first tile with that identifier receives the record; with none, it stays in the
        // message and dies with it.
        if (IRoutedTile *tile = aMessage.Value() ? TileWithBedID(FRoutes.Tiles(), aMessage.Value()->BedID()) : nullptr)
            tile->OnStompDeviceList(aMessage.TakeValue(), false);
    });
    On<TParamFromDevice>([this](TParamFromDevice &aMessage) {
        if (IRoutedTile *tile = aMessage.Value() ? TileWithBedID(FRoutes.Tiles(), aMessage.Value()->BedID()) : nullptr)
            tile->OnStompRealTime(aMessage.TakeValue());
    });
}

TTileRouter::~TTileRouter()
{
    for (TMessageManager::TSubscriptionId id : FSubscriptions)
        FBus.Unsubscribe(id);
}

// Each tile listing the alarm gets its own copy, once.
template <class TRecord, class TDeliver>
void TTileRouter::ToTilesListing(const TRecord &aRecord, TDeliver aDeliver) const
{
    // ListsAlarm is asked of each tile, and each listing tile gets a fresh copy while aRecord
    // itself is untouched.
    for (IRoutedTile *tile : FRoutes.Tiles())
        if (tile && tile->ListsAlarm(aRecord.AlarmId()))
            aDeliver(*tile, std::make_unique<TRecord>(aRecord));
}

void TTileRouter::RouteBedList(TBedListMessage &aMessage) const
{
    // Collects every bed name of the list in order, shown or not, because the hook receives them
    // all.
    QStringList named;
    bool notShown = false;
    for (std::unique_ptr<TStompBedList> &bed : aMessage.Beds()) {
        named.append(bed->BedName());
        // Only the first tile made with this name receives the bed, moved out of the message.
        const TRoutedTiles &named = FRoutes.TilesNamed(bed->BedName());
        if (IRoutedTile *tile = named.empty() ? nullptr : named.front())
            tile->OnStompBedList(std::move(bed));
        else
            notShown = true;
    }
    // For a list A, B where only A has a tile, A's tile gets its record and the hook receives
    // "A","B", but only when AutoLayout is set and the hook exists.
    if (notShown && aMessage.AutoLayout() && FHooks.BedsNotShown)
        FHooks.BedsNotShown(named);
}

// To the first tile of the call's bed; an empty place ("-") takes none.
void TTileRouter::RouteHelpCall(std::unique_ptr<TStompHelpMeAlarm> aRecord) const
{
    if (!aRecord || aRecord->BedHelpMe() == u"-")
        return;
    // A bed no tile shows drops the call.
    IRoutedTile *tile = FRoutes.TileShowing(aRecord->BedHelpMe());
    if (!tile)
        return;
    if (aRecord->BlueCode())
        tile->OnStompCodeBlueAlarm(std::move(aRecord));
    else
        tile->OnStompHelpMeAlarm(std::move(aRecord));
}

void TTileRouter::RouteHelpTaken(const THelpTaken &aTaken) const
{
    if (FHooks.HelpTaken)
        FHooks.HelpTaken(aTaken);
    // The PIN goes to the constructor and is also set as the take-in-charge PIN.
    const QString pin = TakerPin(aTaken.UserInfo);
    TStompTakeInChargeAlarm notice(aTaken.AlarmGuid, pin, aTaken.AlarmId);
    notice.SetPINTakeInCharge(pin);
    notice.SetTimeTakeInCharge(aTaken.DateTime);
    // Delivered like a TTakeInChargeMessage; the stack notice is only copied from.
    ToTilesListing(notice, [](IRoutedTile &aTile, auto aCopy) { aTile.OnStompTakeInChargeAlarm(std::move(aCopy)); });
}
