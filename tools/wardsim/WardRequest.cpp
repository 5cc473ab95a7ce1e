/*
 * Turns a station's raw header pairs and body into a WardRequest, picking its kind from which code
 * keys appear, and gives each kind a short log name. readWardRequest fills the value map and the
 * body first, and only then does kindOf read them, so the kind always matches the stored values.
 * Header order never matters, because the keys are tested in a fixed order and the first one
 * present decides.
 */
#include "WardRequest.h"

namespace {

// Keys are tested in this order and the first one present settles the kind, so a request carrying
// both "chhl" and "hl" reads as TakeHelpMeInCharge. A key that is present but holds an unlisted
// code gives Unknown rather than falling through to the later keys.
WardRequestKind kindOf(const WardRequest &r)
{
    auto has = [&](const char *key) { return r.values.contains(QString::fromLatin1(key)); };
    // Codes are compared after trimming, so a header value " 2 " still matches "2".
    auto code = [&](const char *key) { return r.values.value(QString::fromLatin1(key)).trimmed(); };
    using K = WardRequestKind;

    if (has("ip")) {
        const QString step = code("ip");
        return step == QLatin1String("1")   ? K::RegistrationStep1
               : step == QLatin1String("2") ? K::RegistrationStep2
                                            : K::Unknown;
    }
    if (has("vers"))
        return K::StationVersion;
    if (has("datereceive"))
        return r.body.trimmed() == QLatin1String("alarm") ? K::TechConfirmation : K::Echo;
    if (has("chhl"))
        return code("chhl") == QLatin1String("1") ? K::TakeHelpMeInCharge : K::Unknown;
    if (has("hl")) {
        const QString c = code("hl");
        return c == QLatin1String("1") ? K::HelpMe : c == QLatin1String("2") ? K::CodeBlue : K::Unknown;
    }
    if (has("bed")) {
        const QString c = code("bed");
        if (c == QLatin1String("1") || c == QLatin1String("5") || c == QLatin1String("6"))
            return K::BedList;
        return c == QLatin1String("2") ? K::DeviceList : K::Unknown;
    }
    if (has("dev"))
        return code("dev") == QLatin1String("1") ? K::DeviceRealTime : K::Unknown;
    if (has("al"))
        return code("al") == QLatin1String("3") ? K::AlarmList : K::Unknown;
    if (has("up"))
        return code("up") == QLatin1String("1") ? K::PagerList : K::Unknown;
    if (has("ch")) {
        const QString c = code("ch");
        return c == QLatin1String("1")     ? K::TakeInCharge
               : c == QLatin1String("11")  ? K::PatientInfo
               : c == QLatin1String("103") ? K::PumpsList
                                           : K::Unknown;
    }
    return K::Unknown;
}

} // namespace

WardRequest readWardRequest(const QList<QPair<QString, QString>> &headers, const QString &body)
{
    WardRequest r;
    r.body = body;
    // When a header name repeats, the first value wins and later ones are dropped.
    for (const auto &kv : headers)
        if (!r.values.contains(kv.first))
            r.values.insert(kv.first, kv.second);
    // The kind is decided last, once the values and the body are both in place.
    r.kind = kindOf(r);
    return r;
}

QString wardRequestName(WardRequestKind kind)
{
    switch (kind) {
    case WardRequestKind::RegistrationStep1:
        return QStringLiteral("registration step 1");
    case WardRequestKind::RegistrationStep2:
        return QStringLiteral("registration step 2");
    case WardRequestKind::StationVersion:
        return QStringLiteral("station version");
    case WardRequestKind::Echo:
        return QStringLiteral("echo");
    case WardRequestKind::TechConfirmation:
        return QStringLiteral("technical confirmation");
    case WardRequestKind::BedList:
        return QStringLiteral("bed list");
    case WardRequestKind::DeviceList:
        return QStringLiteral("device list");
    case WardRequestKind::DeviceRealTime:
        return QStringLiteral("device real-time");
    case WardRequestKind::AlarmList:
        return QStringLiteral("alarm list");
    case WardRequestKind::PagerList:
        return QStringLiteral("pager list");
    case WardRequestKind::TakeInCharge:
        return QStringLiteral("take in charge");
    case WardRequestKind::PatientInfo:
        return QStringLiteral("patient information");
    case WardRequestKind::PumpsList:
        return QStringLiteral("pumps list");
    case WardRequestKind::HelpMe:
        return QStringLiteral("help me");
    case WardRequestKind::CodeBlue:
        return QStringLiteral("code blue");
    case WardRequestKind::TakeHelpMeInCharge:
        return QStringLiteral("take help-me in charge");
    // Unknown, and any value outside the listed cases, ends in "unknown".
    case WardRequestKind::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}
