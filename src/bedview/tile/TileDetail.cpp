/*
 * Holds the detail side's decisions as free functions without widgets: checking and trimming
 * patient edits, filtering the device list, whether a live-values record applies and how it is
 * shown, the external application's menu entry and address, and the camera address check. Each
 * function works only on its arguments. IsCameraAddress is also what TCameraView uses for every
 * navigation and button click.
 */
#include "bedview/tile/TileDetail.h"

#include "bedview/tile/TileSettings.h"

#include <algorithm>

namespace {

// A header would read a backslash as an escape, a line break as its end and
// a NUL as the frame's; the server's lists (and the tile's hint) are "|"
// separated, so a "|" would shift every field after it.
bool CannotTravel(QChar aChar)
{
    return aChar == u'\\' || aChar == u'|' || aChar == u'\n' || aChar == u'\r' || aChar == QChar(0);
}

} // namespace

QString PatientEditError(const TPatientEdit &aEdit, const TTileSettings &aSettings)
{
    // A missing Patient ID is checked first and uses the settings' caption; when that caption is
    // empty, a fixed English text is used instead.
    if (aEdit.PatientID.isEmpty()) {
        const QString required = aSettings.Caption(140);
        return required.isEmpty() ? QStringLiteral("PatientID is required") : required;
    }
    const std::array<std::pair<QString, QString>, 4> fields{{{QStringLiteral("Patient ID"), aEdit.PatientID},
                                                             {QStringLiteral("Last name"), aEdit.LastName},
                                                             {QStringLiteral("First name"), aEdit.FirstName},
                                                             {QStringLiteral("Notes"), aEdit.Notes}}};
    // Fields are checked in the listed order, and the first one holding a forbidden character is
    // named: a last name containing a line break gives "Last name: ...".
    for (const auto &[name, value] : fields)
        if (std::any_of(value.begin(), value.end(), CannotTravel))
            return name + QStringLiteral(": backslashes, \"|\" and line breaks cannot be sent to the server");
    // Length is checked only after characters, so notes with both faults report the character
    // fault; exactly kPatientNotesMaxLength characters pass.
    if (aEdit.Notes.size() > kPatientNotesMaxLength)
        return QStringLiteral("Notes: at most %1 characters").arg(kPatientNotesMaxLength);
    return {};
}

QString LimitNotes(const QString &aNotes)
{
    QString notes = aNotes;
    // Line breaks are removed before cutting, so they do not count toward the limit: 60 characters
    // including two line breaks keep all 58 others.
    notes.remove(u'\n');
    notes.remove(u'\r');
    return notes.left(kPatientNotesMaxLength);
}

TDeviceList DevicesToShow(const TDeviceList &aDevices, bool aOnlyConnected)
{
    TDeviceList shown;
    // Each device is taken by value, so its status can be rewritten without touching the input
    // list.
    for (TDeviceInfo device : aDevices) {
        // The filter runs before the rewrite, so with aOnlyConnected a never-reported device
        // (status 0) is dropped instead of being shown as 500.
        if (aOnlyConnected && device.Status() != 100)
            continue;
        if (device.Status() == 0)
            device.SetStatus(500);
        shown.push_back(std::move(device));
    }
    return shown;
}

bool RealTimeIsForSelection(const QString &aRecordBedId, const QString &aRecordDeviceId, const QString &aTileBedId,
                            const QString &aSelectedDeviceId)
{
    // An empty selection never matches, even when the record's device id is empty too.
    return !aSelectedDeviceId.isEmpty() && aRecordBedId == aTileBedId && aRecordDeviceId == aSelectedDeviceId;
}

bool RealTimeUsesTree(const TParameterValues &aValues)
{
    return aValues.size() != 1;
}

TMenuLook MenuLook(int aExternalApplication, const QString &aOpenCaption)
{
    TMenuLook look;
    look.ExternalVisible = aExternalApplication != 0;
    look.ExternalCaption = aOpenCaption;
    // Only application 1 gets a fixed name in place of each %s; other non-zero values keep the
    // caption as given, placeholder included.
    if (aExternalApplication == 1)
        look.ExternalCaption.replace(QStringLiteral("%s"), QStringLiteral("VITRAC"));
    return look;
}

QUrl ExternalApplicationUrl(const QString &aBase, const QString &aDeviceId)
{
    QUrl url(aBase.trimmed(), QUrl::StrictMode);
    // A base that fails strict parsing or has no scheme yields an empty, invalid URL, which
    // callers can test with isValid.
    if (!url.isValid() || url.scheme().isEmpty())
        return {};
    // Percent-encode everything outside the unreserved set, '&', '=' and '+' included.
    const QString bedid = QStringLiteral("bedid=") + QString::fromLatin1(QUrl::toPercentEncoding(aDeviceId));
    const QString query = url.query(QUrl::FullyEncoded);
    url.setQuery(query.isEmpty() ? bedid : query + u'&' + bedid, QUrl::StrictMode);
    return url;
}

bool IsCameraAddress(const QUrl &aUrl)
{
    const QString scheme = aUrl.scheme().toLower();
    // The scheme is compared in lower case, so HTTP is accepted; a URL with no host, such as
    // http:/path, is refused.
    return aUrl.isValid() && !aUrl.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}
