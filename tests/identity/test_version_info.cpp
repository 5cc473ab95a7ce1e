/*
 * Checks how TVersionInfoExtractor turns in-memory version resources into titles and fields: how a
 * translation names its string block, that only the first listed translation is read, how file
 * flags under their mask set attributes and mark a prerelease, what an absent resource gives, and
 * that this test binary carries the build's version.
 */
#include "identity/uVersionInfo.h"
#include "platform/identity/MachineIdentity.h"

#include <gtest/gtest.h>

namespace {

// Lists aTranslation first, then 0x04E40407, and files every string under aTranslation's block, so
// by default the strings sit where the extractor looks.
TVersionResource resource(std::uint32_t translation = 0x04B00409)
{
    TVersionResource res;
    res.Translations = {translation, 0x04E40407};
    const QString block = TVersionResource::StringBlock(translation);
    res.Strings.insert(block + "ProductName", "Corvane");
    res.Strings.insert(block + "ProductVersion", "3.27.2");
    res.Strings.insert(block + "InternalName", "Halvora");
    res.Strings.insert(block + "FileVersion", "3.27.2.1");
    res.Strings.insert(block + "LegalCopyright", "A & B");
    res.FileFlagsMask = 0x3F;
    return res;
}

} // namespace

TEST(VersionInfo, StringBlockOfTranslation)
{
    // The low 16 bits are printed before the high 16 as eight uppercase hex digits: 0x04B00409
    // gives 040904B0.
    EXPECT_EQ(TVersionResource::StringBlock(0x04B00409), "\\StringFileInfo\\040904B0\\");
    EXPECT_EQ(TVersionResource::StringBlock(0x04E40410), "\\StringFileInfo\\041004E4\\");
}

TEST(VersionInfo, TitlesAndCopyrightRules)
{
    const TVersionInformation info = TVersionInfoExtractor::FromResource(resource());
    EXPECT_EQ(info.ExecutableFormTitle, "Corvane v.3.27 - Halvora");
    EXPECT_EQ(info.ServiceNameTitle, "Corvane v.3.27 - Halvora v.3.27.2.1");
    EXPECT_EQ(info.LegalCopyright, "A && B");
    EXPECT_EQ(info.FileVersion, "3.27.2.1");
    EXPECT_TRUE(info.CompanyName.isEmpty()); // absent string leaves the field empty
    for (const QString &attribute : info.ModuleAttributes)
        EXPECT_TRUE(attribute.isEmpty());
}

TEST(VersionInfo, OnlyTheFirstTranslationIsRead)
{
    TVersionResource res = resource(0x04E40407); // strings in the German block
    res.Translations = {0x04B00409, 0x04E40407}; // but English is listed first
    const TVersionInformation info = TVersionInfoExtractor::FromResource(res);
    // The strings sit in the German block, but only the first listed translation's block is looked
    // up, so ProductName reads empty.
    EXPECT_TRUE(info.ProductName.isEmpty());
}

TEST(VersionInfo, FileFlagsSetAttributesUnderTheMask)
{
    // Bits 0x01, 0x02, 0x04, 0x08 and 0x20 fill the five attribute slots in that order, only where
    // the mask also holds them, and PRERELEASE appends _BETA to FileVersion; 0x03 under mask 0x01
    // gives DEBUG alone and no _BETA.
    const struct {
        std::uint32_t flags, mask;
        std::array<const char *, 5> attributes;
        const char *fileVersion;
    } cases[] = {
        {0x02, 0x3F, {"", "PRERELEASE", "", "", ""}, "3.27.2.1_BETA"},
        {0x01 | 0x04 | 0x08 | 0x20, 0x3F, {"DEBUG", "", "PATCHED", "SPECIALBUILD", "PRIVATEBUILD"}, "3.27.2.1"},
        {0x3F, 0x00, {"", "", "", "", ""}, "3.27.2.1"},
        {0x03, 0x01, {"DEBUG", "", "", "", ""}, "3.27.2.1"},
    };
    for (const auto &c : cases) {
        TVersionResource res = resource();
        res.FileFlags = c.flags;
        res.FileFlagsMask = c.mask;
        const TVersionInformation info = TVersionInfoExtractor::FromResource(res);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(info.ModuleAttributes[i], QString::fromLatin1(c.attributes[i])) << c.flags << " " << i;
        EXPECT_EQ(info.FileVersion, QString::fromLatin1(c.fileVersion));
    }
}

TEST(VersionInfo, MissingResourceGivesEmptyTextsAndBareTitles)
{
    const TVersionInformation info = TVersionInfoExtractor::FromResource(std::nullopt);
    // The titles are still assembled from empty parts, leaving only their literal separators.
    EXPECT_EQ(info.ExecutableFormTitle, " v. - ");
    EXPECT_EQ(info.ServiceNameTitle, " v. -  v.");
    EXPECT_TRUE(info.ProductName.isEmpty());
    // A file without a version resource gives the same empty texts.
    EXPECT_TRUE(TVersionInfoExtractor::GetVersionInformation("/bin/sh").FileVersion.isEmpty());
}

TEST(VersionInfo, OwnExecutableCarriesTheBuildVersion)
{
    const TVersionInformation info = TVersionInfoExtractor::GetVersionInformation(platform::identity::ExecutablePath());
    EXPECT_EQ(info.ProductName, "Corvane");
    EXPECT_EQ(info.InternalName, "Halvora");
    // HALVORA_TEST_PROJECT_VERSION comes from the build; only prefixes are compared, so a suffix
    // such as _BETA still passes.
    EXPECT_TRUE(info.ProductVersion.startsWith(QStringLiteral(HALVORA_TEST_PROJECT_VERSION)));
    EXPECT_TRUE(info.FileVersion.startsWith(QStringLiteral(HALVORA_TEST_PROJECT_VERSION)));
    EXPECT_EQ(info.ExecutableFormTitle,
              "Corvane v." + QStringLiteral(HALVORA_TEST_PROJECT_VERSION).left(4) + " - Halvora");
    EXPECT_TRUE(info.MobileAndroidVersion.isEmpty());
    EXPECT_TRUE(info.MobileIosVersion.isEmpty());
    EXPECT_TRUE(info.isBeta.isEmpty());
}
