/*
 * Checks the settings object on a store and folder of each test's own, then the free functions
 * that read and write colours and adapt a logo to a light background. Plain values go straight to
 * the QSettings store, while chosen logos are PNG files in the support folder, one per slot, each
 * with a flag in the store that decides whether it is shown. Several tests therefore build a
 * second AppSettings on the same store and folder to see what was really kept. The last test makes
 * logo writes fail and compares the file with its earlier bytes.
 */
#include "app/settings.h"
#include "support/writefaults.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using zr::AppSettings;
using Slot = zr::AppSettings::LogoSlot;

namespace {

// A settings object on its own INI file and folder.
class SettingsTest : public ::testing::Test {
protected:
    // Order matters: the paths and the store are built from this folder, and members are destroyed
    // in reverse, so the store flushes its values before the folder is deleted.
    QTemporaryDir dir;
    QString iniPath = dir.filePath(QStringLiteral("settings.ini"));
    // The "data" level does not exist either, so the object has to create the parent folder too.
    QString support = dir.filePath(QStringLiteral("data/ZelvarRack"));
    QSettings store{iniPath, QSettings::IniFormat};

    // A small image file of the given format in the temporary folder.
    QString imageFile(const QString& name, QColor color, const char* format = "PNG") {
        // Width and height differ, so a logo that came back turned or rescaled would fail the size
        // check.
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(color);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
};

TEST_F(SettingsTest, FreshStoreReadsTheDefaultsAndWritesNothing) {
    AppSettings s(&store, support);
    EXPECT_EQ(s.appearance(), "dark");
    EXPECT_EQ(s.accentHex(), "#1F94FF");
    EXPECT_EQ(s.labelScale(), 1.0);
    EXPECT_FALSE(s.highContrast());
    EXPECT_FALSE(s.lightExports());
    EXPECT_EQ(s.company(), "");
    EXPECT_TRUE(s.useClientLogo());
    EXPECT_TRUE(s.useCompanyLogo());
    EXPECT_TRUE(s.useCaseLogo());
    EXPECT_EQ(s.scheme(), zr::ColorScheme::dark);
    EXPECT_FALSE(s.clientLogo() || s.companyLogo() || s.caseLogo());
    // Reading a default must not store it, or a later change of that default would never reach
    // this user.
    EXPECT_TRUE(store.allKeys().isEmpty());
    // sync() writes whatever is pending, so a file still missing afterwards means nothing was.
    store.sync();
    EXPECT_FALSE(QFile::exists(iniPath));
}

TEST_F(SettingsTest, CreatingTheObjectCreatesTheProgramFolder) {
    ASSERT_FALSE(QDir(support).exists());
    AppSettings s(&store, support);
    EXPECT_TRUE(QDir(support).exists());
    EXPECT_EQ(s.logoFile(Slot::flightcase), QDir(support).filePath("flightcase-logo.png"));
    EXPECT_EQ(AppSettings::fileName(Slot::client), "client-logo.png");
    EXPECT_EQ(AppSettings::fileName(Slot::company), "company-logo.png");
}

TEST_F(SettingsTest, ValuesAreWrittenAtOnceAndReadBackFromTheStore) {
    {
        AppSettings s(&store, support);
        QSignalSpy spy(&s, &AppSettings::changed);
        s.setAppearance("light");
        s.setAccentHex("#00FF00");
        s.setLabelScale(1.3);
        s.setHighContrast(true);
        s.setLightExports(true);
        s.setCompany("Festival d'été");
        s.setUseClientLogo(false);
        s.setUseCompanyLogo(false);
        s.setUseCaseLogo(false);
        // Nine setters, each given something other than its default, make one signal each.
        EXPECT_EQ(spy.count(), 9);
        // another object on the same store sees them without any copy of its own
        AppSettings other(&store, support);
        EXPECT_EQ(other.appearance(), "light");
        EXPECT_EQ(other.company(), "Festival d'été");
    }
    // Puts the values in the file before a second QSettings is opened on it.
    store.sync();
    QSettings reread(iniPath, QSettings::IniFormat);
    AppSettings s(&reread, support);
    EXPECT_EQ(s.appearance(), "light");
    EXPECT_EQ(s.scheme(), zr::ColorScheme::light);
    EXPECT_EQ(s.accentHex(), "#00FF00");
    EXPECT_DOUBLE_EQ(s.labelScale(), 1.3);
    EXPECT_TRUE(s.highContrast());
    EXPECT_TRUE(s.lightExports());
    EXPECT_EQ(s.company(), "Festival d'été");
    EXPECT_FALSE(s.useClientLogo());
    EXPECT_FALSE(s.useCompanyLogo());
    EXPECT_FALSE(s.useCaseLogo());
}

TEST_F(SettingsTest, FirstIPAddressIsKeptAsTypedWithASignalOfItsOwn) {
    AppSettings s(&store, support);
    EXPECT_EQ(s.baseIP(), "192.168.10.10");
    EXPECT_TRUE(store.allKeys().isEmpty());
    QSignalSpy own(&s, &AppSettings::baseIPChanged);
    QSignalSpy general(&s, &AppSettings::changed);
    // The leading space shows that nothing is trimmed. The empty text shows that a stored empty
    // value differs from a missing key, which reads as 192.168.10.10.
    for (const QString& typed : {QStringLiteral(" 10.0.0.1"), QString()}) {
        SCOPED_TRACE(typed.toStdString());
        s.setBaseIP(typed);
        EXPECT_EQ(s.baseIP(), typed); // an empty text stays empty: the field shows its placeholder
        EXPECT_EQ(store.value("zlr.baseIP").toString(), typed);
        ASSERT_FALSE(own.isEmpty());
        // Taking the signal out makes the isEmpty() check of the next round wait for a new one.
        EXPECT_EQ(own.takeLast().at(0).toString(), typed);
    }
    // Stored at each keystroke: the window is not restyled for it.
    EXPECT_EQ(general.count(), 0);
}

TEST_F(SettingsTest, StoredValuesThatDoNotConvertReadAsTheDefaults) {
    struct Case {
        const char* name;
        const char* key;
        // A QVariant, so that lists can be stored as well as texts.
        QVariant stored;
    };
    // A successful conversion is not enough: "nan" and "inf" do convert to double, and
    // QVariant::toBool() takes a word such as "peut-être" for true. Lists matter because QSettings
    // reads an unquoted comma in an INI file as a separator.
    const Case cases[] = {
        {"scale as a word", "zlr.labelScale", QStringLiteral("grand")},
        {"scale not a number", "zlr.labelScale", QStringLiteral("nan")},
        {"scale infinite", "zlr.labelScale", QStringLiteral("inf")},
        {"scale as a list", "zlr.labelScale", QStringList{"1", "2"}},
        {"contrast as a word", "zlr.highContrast", QStringLiteral("peut-être")},
        {"case logo flag as a word", "zlr.useCaseLogo", QStringLiteral("oui")},
        {"company as a list", "zlr.company", QStringList{"a", "b"}},
        {"appearance as a list", "zlr.appearance", QStringList{"dark", "light"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves a single bad key per round, so the other settings must read as their defaults
        // beside it.
        store.clear();
        store.setValue(c.key, c.stored);
        AppSettings s(&store, support);
        EXPECT_EQ(s.labelScale(), 1.0);
        EXPECT_FALSE(s.highContrast());
        EXPECT_TRUE(s.useCaseLogo());
        EXPECT_EQ(s.company(), "");
        EXPECT_EQ(s.appearance(), "dark");
    }
}

TEST_F(SettingsTest, ANonFiniteScaleIsNeverWritten) {
    AppSettings s(&store, support);
    // Set away from the default on purpose: had NaN been stored, it would read back as 1.0, so 1.4
    // shows that it was refused on writing.
    s.setLabelScale(1.4);
    s.setLabelScale(std::numeric_limits<double>::quiet_NaN());
    s.setLabelScale(std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(s.labelScale(), 1.4);
}

TEST_F(SettingsTest, OnlyTheExactTextsDarkAndLightChooseAScheme) {
    struct Case {
        QString appearance;
        std::optional<zr::ColorScheme> scheme;
    };
    // The comparison is case sensitive and untrimmed. "system" gets no scheme, just like a text
    // without meaning, and an empty stored text does not fall back to the default "dark".
    const Case cases[] = {{"dark", zr::ColorScheme::dark},
                          {"light", zr::ColorScheme::light},
                          {"system", std::nullopt},
                          {"Dark", std::nullopt},
                          {"", std::nullopt},
                          {" light", std::nullopt}};
    AppSettings s(&store, support);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appearance.toStdString());
        s.setAppearance(c.appearance);
        EXPECT_EQ(s.scheme(), c.scheme);
    }
}

// The first character is dropped whatever it is, the rest is read as one hexadecimal number and
// its low 24 bits are the colour. "1F94FF" thus leaves F94FF, which is 0F 94 FF or 15, 148, 255,
// and "#AB1F94FF" loses its AB.
TEST(ColorText, ReadsTheDigitsAfterTheFirstCharacter) {
    struct Case {
        const char* name;
        QString text;
        int r, g, b;
    };
    // What cannot be read gives black. The limit is the value, not the length: ten digits worth
    // 255 pass, 1FFFFFFFF does not fit in 32 bits. Signs, spaces and "0x", which Qt's own number
    // parsing would accept, are refused. In the last case the letter and its combining accent are
    // dropped together; dropping one code unit would leave the accent and give black.
    const Case cases[] = {
        {"usual", "#1F94FF", 31, 148, 255},
        {"lower case", "#1f94ff", 31, 148, 255},
        {"without the hash the first digit is dropped", "1F94FF", 15, 148, 255},
        {"any first character", "x00FF00", 0, 255, 0},
        {"eight digits keep the last six", "#AB1F94FF", 31, 148, 255},
        {"leading zeros beyond eight digits", "#00000000FF", 0, 0, 255},
        {"too large for 32 bits", "#1FFFFFFFF", 0, 0, 0},
        {"short number", "#FF", 0, 0, 255},
        {"not a digit", "#1F94FG", 0, 0, 0},
        {"space inside", "# 1F94FF", 0, 0, 0},
        {"0x prefix", "#0x1F94FF", 0, 0, 0},
        {"sign", "#+1F94FF", 0, 0, 0},
        {"lone hash", "#", 0, 0, 0},
        {"empty", "", 0, 0, 0},
        {"accented first character made of two code points", QString::fromUtf8("e\u0301FF"), 0, 0, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor color = zr::colorFromHex(c.text);
        EXPECT_EQ(color.red(), c.r);
        EXPECT_EQ(color.green(), c.g);
        EXPECT_EQ(color.blue(), c.b);
        // Eight digits do not carry an opacity: the colour is opaque for every case.
        EXPECT_EQ(color.alpha(), 255);
    }
}

TEST(ColorText, WritesTruncatedUpperCaseDigitsWithoutOpacity) {
    // 0.5 * 255 is 127.5 and gives 7F, 0.25 * 255 is 63.75 and gives 3F; rounding would give 80
    // and 40.
    EXPECT_EQ(zr::hexString(QColor::fromRgbF(0.5f, 0.25f, 1.0f)), "#7F3FFF");
    EXPECT_EQ(zr::hexString(QColor(31, 148, 255, 80)), "#1F94FF");
    // An invalid colour has no digits to write and gets this fixed text; a component above 1.0
    // gets the same below, rather than being clamped to FF.
    EXPECT_EQ(zr::hexString(QColor()), "#007AFF");
    EXPECT_EQ(zr::hexString(QColor::fromRgbF(1.2f, 0.0f, 0.0f)), "#007AFF");
    EXPECT_EQ(zr::hexString(QColor::fromHsv(0, 255, 255)), "#FF0000");
    // every 8-bit value comes back unchanged, however the floats round
    for (int v = 0; v < 256; ++v) {
        // One arg() call fills all three places, so 171 gives "#ABABAB".
        const QString text = QStringLiteral("#%1%1%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
        ASSERT_EQ(zr::hexString(zr::colorFromHex(text)), text);
    }
}

// Chroma is the largest component minus the smallest. For an opaque pixel ten times the chroma is
// held against 765: 176 - 100 = 76 gives 760 and turns black, 177 - 100 = 77 gives 770 and is
// kept. Opacity never changes.
TEST(OnLightVariant, TurnsGreyPartsBlackAndKeepsColours) {
    struct Case {
        const char* name;
        int r, g, b, a; // premultiplied
        int outR, outG, outB;
    };
    const Case cases[] = {
        {"opaque white", 255, 255, 255, 255, 0, 0, 0},
        {"opaque blue", 0, 0, 255, 255, 0, 0, 255},
        {"chroma 76 (760 < 765)", 176, 100, 100, 255, 0, 0, 0},
        {"chroma 77 (770)", 177, 100, 100, 255, 177, 100, 100},
        {"half transparent grey", 60, 60, 60, 128, 0, 0, 0},
        {"transparent", 0, 0, 0, 0, 0, 0, 0},
        {"half transparent colour", 120, 0, 0, 128, 120, 0, 0},
    };
    QImage image(int(std::size(cases)), 1, QImage::Format_RGBA8888_Premultiplied);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        // One pixel per case, four bytes each in the order red, green, blue, alpha. Writing the
        // bytes directly avoids a conversion to premultiplied values that could shift them by one.
        uchar* p = image.scanLine(0) + 4 * i;
        p[0] = uchar(cases[i].r), p[1] = uchar(cases[i].g), p[2] = uchar(cases[i].b),
        p[3] = uchar(cases[i].a);
    }
    const auto out = zr::onLightVariant(image);
    ASSERT_TRUE(out);
    // The loop below reads raw bytes, which only makes sense in this format.
    ASSERT_EQ(out->format(), QImage::Format_RGBA8888_Premultiplied);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name);
        const uchar* p = out->constScanLine(0) + 4 * i;
        EXPECT_EQ(p[0], cases[i].outR);
        EXPECT_EQ(p[1], cases[i].outG);
        EXPECT_EQ(p[2], cases[i].outB);
        EXPECT_EQ(p[3], cases[i].a);
    }
    EXPECT_FALSE(zr::onLightVariant(QImage()));
}

TEST(DefaultLogo, IsCompiledInWithItsVariant) {
    const auto logo = AppSettings::defaultCompanyLogo();
    ASSERT_TRUE(logo);
    const auto variant = AppSettings::defaultCompanyLogoOnLight();
    ASSERT_TRUE(variant);
    EXPECT_EQ(variant->size(), logo->size());
}

TEST_F(SettingsTest, ChoosingALogoSavesItAsPngAndTurnsItsFlagOn) {
    AppSettings s(&store, support);
    // Turned off first, so that the choice of a logo is seen to turn it on.
    s.setUseCaseLogo(false);
    QSignalSpy spy(&s, &AppSettings::changed);
    ASSERT_TRUE(s.setLogoFromFile(Slot::flightcase, imageFile("case.jpg", Qt::red, "JPG")));
    // A lower bound: the flag and the image may signal separately.
    EXPECT_GE(spy.count(), 1);
    EXPECT_TRUE(s.useCaseLogo());
    ASSERT_TRUE(s.caseLogo());
    EXPECT_EQ(s.caseLogo()->size(), QSize(40, 20));
    QFile file(s.logoFile(Slot::flightcase));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The source is a JPEG, so the PNG signature proves that the image was encoded anew and not
    // copied.
    EXPECT_TRUE(file.read(8).startsWith("\x89PNG"));
    // the other slots are untouched
    EXPECT_FALSE(s.clientLogo() || s.companyLogo());
    EXPECT_FALSE(QFile::exists(s.logoFile(Slot::company)));
    // a later object loads it from its file
    AppSettings later(&store, support);
    ASSERT_TRUE(later.caseLogo());
    // Compared with the first object's pixel and not with Qt::red, because JPEG had already
    // altered the colour; PNG then keeps it exactly.
    EXPECT_EQ(later.caseLogo()->pixelColor(5, 5).red(), s.caseLogo()->pixelColor(5, 5).red());
}

TEST_F(SettingsTest, AFileThatIsNoImageChangesNothing) {
    AppSettings s(&store, support);
    ASSERT_TRUE(s.setLogoFromFile(Slot::client, imageFile("client.png", Qt::blue)));
    // Off before the failed attempts, which must not turn it on as a successful choice does.
    s.setUseClientLogo(false);
    QFile bad(dir.filePath("bad.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not an image at all");
    bad.close();
    EXPECT_FALSE(s.setLogoFromFile(Slot::client, bad.fileName()));
    EXPECT_FALSE(s.setLogoFromFile(Slot::client, dir.filePath("missing.png")));
    EXPECT_FALSE(s.useClientLogo());
    ASSERT_TRUE(s.clientLogo());
    EXPECT_EQ(s.clientLogo()->pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_TRUE(QImage(s.logoFile(Slot::client)).pixelColor(1, 1) == QColor(Qt::blue));
}

TEST_F(SettingsTest, AnUnreadableLogoFileLoadsAsNoLogo) {
    QDir().mkpath(support);
    QFile file(QDir(support).filePath("company-logo.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The signature is right but no image follows, so the failure comes from decoding.
    file.write("\x89PNG broken");
    file.close();
    AppSettings s(&store, support);
    EXPECT_FALSE(s.companyLogo());
}

TEST_F(SettingsTest, ShownLogosFollowTheirFlagsAndTheBackground) {
    AppSettings s(&store, support);
    const QImage builtIn = *AppSettings::defaultCompanyLogo();
    const QImage onLight = *AppSettings::defaultCompanyLogoOnLight();
    // Were the two images equal, the next checks could not tell which one was returned.
    ASSERT_NE(builtIn, onLight);
    EXPECT_EQ(*s.shownCompanyLogo(false), builtIn);
    EXPECT_EQ(*s.shownCompanyLogo(true), onLight);
    EXPECT_FALSE(s.shownClientLogo()); // none chosen, though the flag is on

    // White is the telling colour: onLightVariant would turn it black, so a white pixel on a light
    // background shows that a chosen logo is not recoloured.
    ASSERT_TRUE(s.setLogoFromFile(Slot::company, imageFile("company.png", Qt::white)));
    ASSERT_TRUE(s.setLogoFromFile(Slot::client, imageFile("client.png", Qt::blue)));
    // a chosen provider logo is shown unchanged on both backgrounds, white as it is
    EXPECT_EQ(s.shownCompanyLogo(true)->pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(s.shownCompanyLogo(false)->pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(s.shownClientLogo()->pixelColor(1, 1), QColor(Qt::blue));

    s.setUseCompanyLogo(false);
    s.setUseClientLogo(false);
    EXPECT_FALSE(s.shownCompanyLogo(false));
    EXPECT_FALSE(s.shownClientLogo());
    // the case sides do not follow the provider flag
    EXPECT_EQ(s.shownCaseLogo()->pixelColor(1, 1), QColor(Qt::white));
}

// The case sides try their own logo, then the chosen company logo, then the compiled-in one.
// Removing one logo after another walks down that chain: red, green, then the built-in size.
TEST_F(SettingsTest, RemovingALogoKeepsTheFlagAndTheCaseSidesFallBack) {
    AppSettings s(&store, support);
    ASSERT_TRUE(s.setLogoFromFile(Slot::company, imageFile("company.png", Qt::green)));
    ASSERT_TRUE(s.setLogoFromFile(Slot::flightcase, imageFile("case.png", Qt::red)));
    EXPECT_EQ(s.shownCaseLogo()->pixelColor(1, 1), QColor(Qt::red));

    s.removeLogo(Slot::flightcase);
    EXPECT_FALSE(s.caseLogo());
    EXPECT_TRUE(s.useCaseLogo());
    EXPECT_FALSE(QFile::exists(s.logoFile(Slot::flightcase)));
    EXPECT_EQ(s.shownCaseLogo()->pixelColor(1, 1), QColor(Qt::green));

    s.removeLogo(Slot::company);
    EXPECT_TRUE(s.useCompanyLogo());
    ASSERT_TRUE(s.shownCaseLogo());
    EXPECT_EQ(s.shownCaseLogo()->size(), AppSettings::defaultCompanyLogo()->size());

    // The flag is stronger than the fallbacks: once off, not even the built-in logo is shown.
    s.setUseCaseLogo(false);
    EXPECT_FALSE(s.shownCaseLogo());
    // removing what is not there is harmless
    s.removeLogo(Slot::client);
    EXPECT_FALSE(s.clientLogo());
}

// The disk fills up while a logo is kept: the logo file before stays byte for byte, the new logo is
// shown until the program quits, and the reason is kept.
TEST_F(SettingsTest, EveryFailurePointKeepsTheLogoFileBefore) {
    AppSettings s(&store, support);
    ASSERT_TRUE(s.setLogoFromFile(Slot::client, imageFile(QStringLiteral("bleu.png"), Qt::blue)));
    EXPECT_FALSE(s.logoWriteFailure());
    const QByteArray before = zr::testsupport::fileBytes(s.logoFile(Slot::client));
    const QString red = imageFile(QStringLiteral("rouge.png"), Qt::red);
    for (const auto& point : zr::testsupport::failurePoints()) {
        SCOPED_TRACE(point.name);
        {
            // The inner block ends the guard before the checks, which then read the disk without
            // the fault.
            zr::writefault::Guard guard(point.fault);
            // True although the write fails: the result says that the image could be read, while
            // the write error is reported by logoWriteFailure().
            EXPECT_TRUE(s.setLogoFromFile(Slot::client, red));
        }
        ASSERT_TRUE(s.logoWriteFailure());
        EXPECT_TRUE(zr::testsupport::saysNoSpace(*s.logoWriteFailure()));
        EXPECT_EQ(zr::testsupport::fileBytes(s.logoFile(Slot::client)), before);
        // The name of the logo file alone means that no half-written temporary file was left
        // beside it.
        EXPECT_EQ(zr::testsupport::namesIn(support), QStringList{QStringLiteral("client-logo.png")});
        ASSERT_TRUE(s.clientLogo());
        // Memory holds the red logo while the file is still the blue one, so each round starts
        // from the same bytes on disk.
        EXPECT_EQ(s.clientLogo()->pixelColor(0, 0), QColor(Qt::red));
    }
}

} // namespace
