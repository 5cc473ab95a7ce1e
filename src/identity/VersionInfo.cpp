/*
 * Builds the station's version information from a version-resource record. EmbeddedResource fills
 * a record from compile-time HALVORA_VI_ values under one translation. LoadResource answers that
 * record only when the path names the running executable. FromResource reads the strings of the
 * first translation's block, applies the file-flag rules and forms both titles.
 * GetVersionInformation chains the last two.
 */
#include "identity/uVersionInfo.h"

#include "identity/HalvoraVersionInfo.h"
#include "platform/identity/MachineIdentity.h"

#include <QFileInfo>

namespace {

constexpr std::uint32_t kEnglishUsUnicode = 0x04B00409; // code page 1200, language 0x0409

// This order must match the values array in EmbeddedResource and the fields array in FromResource,
// which are indexed in step with it.
const char *const kStringNames[] = {
    "CompanyName",
    "FileDescription",
    "FileVersion",
    "InternalName",
    "LegalCopyright",
    "LegalTrademarks",
    "OriginalFilename",
    "ProductName",
    "ProductVersion",
    "Comments",
};

QString hex4(std::uint32_t value)
{
    // Only the low 16 bits are used, as four upper-case hex digits; for example, 0x0409 gives
    // "0409".
    return QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString TVersionResource::StringBlock(std::uint32_t aTranslation)
{
    // The language comes before the code page, so 0x04B00409 gives "\StringFileInfo\040904B0\".
    return QStringLiteral("\\StringFileInfo\\") + hex4(aTranslation) + hex4(aTranslation >> 16) + QLatin1Char('\\');
}

TVersionResource TVersionInfoExtractor::EmbeddedResource()
{
    TVersionResource resource;
    resource.Translations = {kEnglishUsUnicode};
    const QString block = TVersionResource::StringBlock(kEnglishUsUnicode);
    const char *const values[] = {
        HALVORA_VI_COMPANY_NAME,
        HALVORA_VI_FILE_DESCRIPTION,
        HALVORA_VI_FILE_VERSION,
        HALVORA_VI_INTERNAL_NAME,
        HALVORA_VI_LEGAL_COPYRIGHT,
        HALVORA_VI_LEGAL_TRADEMARKS,
        HALVORA_VI_ORIGINAL_FILENAME,
        HALVORA_VI_PRODUCT_NAME,
        HALVORA_VI_PRODUCT_VERSION,
        HALVORA_VI_COMMENTS,
    };
    for (std::size_t i = 0; i < std::size(kStringNames); ++i)
        if (values[i][0] != '\0')
            resource.Strings.insert(block + QLatin1String(kStringNames[i]), QString::fromUtf8(values[i]));

    // The mask 0x3F covers every flag bit defined, from 0x01 to 0x20.
    resource.FileFlagsMask = 0x3F;
#ifdef HALVORA_DEBUG_BUILD
    resource.FileFlags |= TVersionResource::ffDebug;
#endif
    if (HALVORA_VI_PRERELEASE)
        resource.FileFlags |= TVersionResource::ffPreRelease;
    if (HALVORA_VI_PATCHED)
        resource.FileFlags |= TVersionResource::ffPatched;
    if (HALVORA_VI_SPECIAL_BUILD)
        resource.FileFlags |= TVersionResource::ffSpecialBuild;
    if (HALVORA_VI_PRIVATE_BUILD)
        resource.FileFlags |= TVersionResource::ffPrivateBuild;
    return resource;
}

std::optional<TVersionResource> TVersionInfoExtractor::LoadResource(const QString &aExecutable)
{
    // canonicalFilePath is empty for a path that does not exist, so an unresolvable own path
    // answers no resource, and so does a missing asked file.
    const QString self = QFileInfo(platform::identity::ExecutablePath()).canonicalFilePath();
    const QString asked = QFileInfo(aExecutable).canonicalFilePath();
    if (self.isEmpty() || asked != self)
        return std::nullopt;
    return EmbeddedResource();
}

TVersionInformation TVersionInfoExtractor::GetVersionInformation(const QString &aExecutable)
{
    return FromResource(LoadResource(aExecutable));
}

TVersionInformation TVersionInfoExtractor::FromResource(const std::optional<TVersionResource> &aResource)
{
    TVersionInformation info;
    // With no resource or no translation, every text stays empty, but the titles are still formed
    // below, as " v. - " and " v. - " + " v.".
    if (aResource && !aResource->Translations.empty()) {
        const TVersionResource &res = *aResource;
        const QString block = TVersionResource::StringBlock(res.Translations.front());
        QString *const fields[] = {
            &info.CompanyName,
            &info.FileDescription,
            &info.FileVersion,
            &info.InternalName,
            &info.LegalCopyright,
            &info.LegalTrademarks,
            &info.OriginalFilename,
            &info.ProductName,
            &info.ProductVersion,
            &info.Comments,
        };
        for (std::size_t i = 0; i < std::size(kStringNames); ++i)
            *fields[i] = res.Strings.value(block + QLatin1String(kStringNames[i]));
        info.LegalCopyright.replace(QLatin1Char('&'), QStringLiteral("&&"));

        // Only the flag bits inside the mask count.
        const std::uint32_t flags = res.FileFlags & res.FileFlagsMask;
        if (flags & TVersionResource::ffDebug)
            info.ModuleAttributes[0] = QStringLiteral("DEBUG");
        if (flags & TVersionResource::ffPreRelease) {
            info.ModuleAttributes[1] = QStringLiteral("PRERELEASE");
            // The suffix then also appears in ServiceNameTitle, which is built from FileVersion.
            info.FileVersion += QStringLiteral("_BETA");
        }
        if (flags & TVersionResource::ffPatched)
            info.ModuleAttributes[2] = QStringLiteral("PATCHED");
        if (flags & TVersionResource::ffSpecialBuild)
            info.ModuleAttributes[3] = QStringLiteral("SPECIALBUILD");
        if (flags & TVersionResource::ffPrivateBuild)
            info.ModuleAttributes[4] = QStringLiteral("PRIVATEBUILD");
    }
    info.ExecutableFormTitle = info.ProductName + QStringLiteral(" v.") + info.ProductVersion.left(4) +
                               QStringLiteral(" - ") + info.InternalName;
    info.ServiceNameTitle = info.ExecutableFormTitle + QStringLiteral(" v.") + info.FileVersion;
    return info;
}
