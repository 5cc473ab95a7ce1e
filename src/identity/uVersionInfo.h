#pragma once
// Version texts of the station's executable: the main window takes its title
// and its about information from here.
#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

struct TVersionInformation {
    QString CompanyName;
    QString FileDescription;
    QString FileVersion; // "_BETA" appended for a pre-release build
    QString InternalName;
    QString LegalCopyright; // every "&" doubled so that labels show it
    QString LegalTrademarks;
    QString OriginalFilename;
    QString ProductName;
    QString ProductVersion;
    QString Comments;
    // "DEBUG", "PRERELEASE", "PATCHED", "SPECIALBUILD", "PRIVATEBUILD", each
    // set only when the build has that attribute.
    std::array<QString, 5> ModuleAttributes;
    QString MobileAndroidVersion;
    QString MobileIosVersion;
    QString isBeta;
    // ProductName + " v." + first four characters of ProductVersion + " - " + InternalName
    QString ExecutableFormTitle;
    // ExecutableFormTitle + " v." + FileVersion
    QString ServiceNameTitle;
};

// A version resource as an executable carries it: translations (language in
// the low 16 bits, code page in the high 16 bits), string values addressed as
// "\StringFileInfo\<LLLLCCCC>\<name>", and the fixed file flags.
struct TVersionResource {
    enum FileFlag : std::uint32_t {
        ffDebug = 0x01,
        ffPreRelease = 0x02,
        ffPatched = 0x04,
        ffPrivateBuild = 0x08,
        ffSpecialBuild = 0x20,
    };
    std::vector<std::uint32_t> Translations;
    QHash<QString, QString> Strings;
    std::uint32_t FileFlags = 0;
    std::uint32_t FileFlagsMask = 0;

    // The string block path of a translation, e.g. "\StringFileInfo\040904B0\".
    static QString StringBlock(std::uint32_t aTranslation);
};

class TVersionInfoExtractor {
public:
    TVersionInfoExtractor() = delete;

    // Version information of the named executable; all texts empty (titles
    // still formed) when it has no version resource.
    static TVersionInformation GetVersionInformation(const QString &aExecutable);

    // The record rules applied to a resource, or to none.
    static TVersionInformation FromResource(const std::optional<TVersionResource> &aResource);

    // The version resource built into this program.
    static TVersionResource EmbeddedResource();
    // The resource of the named executable: the built-in one when it names
    // this program, none otherwise.
    static std::optional<TVersionResource> LoadResource(const QString &aExecutable);
};
