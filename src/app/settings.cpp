/*
 * Reads and writes the user's preferences and holds the three chosen logos. Plain values live in
 * the QSettings store: getters read it afresh and fall back to a default when the stored type or
 * text makes no sense, and most setters go through write(), which stores and then emits changed().
 * Logos are loaded into m_logos at construction and kept as PNG files in the support folder. A new
 * logo is read, encoded, written to disk and put in memory before its show flag is set, because
 * setting that flag is what tells the observers. Free functions turn colours into text and back.
 */
#include "app/settings.h"
#include "app/pngfile.h"

#include "app/app.h"
#include "app/filewrite.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QSettings>
#include <QTextBoundaryFinder>
#include <cmath>

namespace zr {

namespace {

// These names are what is on the user's disk: a renamed key makes the saved value unreachable and
// the default comes back.
constexpr auto kAppearance = "zlr.appearance";
constexpr auto kAccentHex = "zlr.accentHex";
constexpr auto kLabelScale = "zlr.labelScale";
constexpr auto kHighContrast = "zlr.highContrast";
constexpr auto kLightExports = "zlr.lightExports";
constexpr auto kCompany = "zlr.company";
constexpr auto kUseClientLogo = "zlr.useClientLogo";
constexpr auto kUseCompanyLogo = "zlr.useCompanyLogo";
constexpr auto kUseCaseLogo = "zlr.useCaseLogo";
constexpr auto kBaseIP = "zlr.baseIP";

// Stands in for a colour that cannot be written as sRGB; hexString() then gives "#007AFF".
const QColor kSystemBlue(0, 122, 255);

// The hexadecimal digit's value, or -1.
int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// Digits only: no sign, no "0x", no spaces. Nothing when empty, not a number or above 32 bits.
std::optional<quint32> parseHex32(QStringView digits) {
    if (digits.isEmpty()) return std::nullopt;
    quint64 value = 0;
    for (QChar c : digits) {
        const int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        value = value * 16 + quint64(d);
        // Checked after each digit, so the value is at most 32 bits wide before the next
        // multiplication and the 64-bit sum cannot overflow. Leading zeros do no harm, however
        // many there are.
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    return quint32(value);
}

// The text less its first user-perceived character (an accented letter made of two code points,
// or a character outside the basic plane, counts as one).
QStringView dropFirstCharacter(const QString& text) {
    // The result is a view into `text`, not a copy, and must not be used after that string is
    // gone.
    if (text.isEmpty()) return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype next = finder.toNextBoundary();
    if (next <= 0) return {};
    return QStringView(text).mid(next);
}

std::optional<QImage> readImage(const QString& path) {
    QImageReader reader(path);
    // Applies the orientation stored in the image, as cameras write it, so the pixels are upright
    // when they are saved again as PNG.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

} // namespace

// "#1F94FF" gives 31, 148, 255. The first character goes even when it is a digit: "FF0000" is read
// as F0000 and gives 15, 0, 0. With eight digits after the first character, the top two are
// ignored.
QColor colorFromHex(const QString& text) {
    const quint32 value = parseHex32(dropFirstCharacter(text)).value_or(0);
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

QString hexString(const QColor& color) {
    QColor rgb = color;
    if (!rgb.isValid()) rgb = kSystemBlue;
    // Only the extended format can hold components outside 0 to 1. A NaN fails both comparisons
    // and so counts as outside too.
    if (rgb.spec() == QColor::ExtendedRgb) {
        const auto inside = [](float v) { return v >= 0.0f && v <= 1.0f; };
        if (!inside(rgb.redF()) || !inside(rgb.greenF()) || !inside(rgb.blueF())) rgb = kSystemBlue;
    }
    // Sixteen bits per component: one half is 32768, and 32768 × 255 / 65535 truncates to 127,
    // where rounding would give 128. A colour made from 8-bit values comes back unchanged.
    const QRgba64 v = rgb.toRgb().rgba64();
    // component / 65535 × 255, truncated, computed exactly on the integers
    const auto byte = [](quint16 c) { return int(quint32(c) * 255u / 65535u); };
    return QStringLiteral("#%1%2%3")
        .arg(byte(v.red()), 2, 16, QLatin1Char('0'))
        .arg(byte(v.green()), 2, 16, QLatin1Char('0'))
        .arg(byte(v.blue()), 2, 16, QLatin1Char('0'))
        .toUpper();
}

std::optional<QImage> onLightVariant(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    // This format puts the bytes in the order red, green, blue, alpha on every machine, which the
    // indices 0 to 3 below rely on. The components are premultiplied, as the test on chroma
    // expects.
    QImage out = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (out.isNull()) return std::nullopt;
    for (int y = 0; y < out.height(); ++y) {
        uchar* p = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x, p += 4) {
            const int hi = std::max({p[0], p[1], p[2]});
            const int lo = std::min({p[0], p[1], p[2]});
            // An opaque pixel 200, 190, 180 has chroma 20, and 200 < 765, so it turns black. Pixel
            // 200, 100, 50 has chroma 150, and 1500 is not below 765, so it stays. A fully
            // transparent pixel compares 0 < 0 and is left alone.
            if ((hi - lo) * 10 < int(p[3]) * 3) p[0] = p[1] = p[2] = 0;
        }
    }
    return out;
}

// ---------------------------------------------------------------- AppSettings

AppSettings& AppSettings::shared() {
    // Neither object is ever deleted, so the reference stays valid until the process ends.
    // QSettings() takes its location from the application's organisation and name, which must be
    // set before the first call.
    static QSettings* store = new QSettings();
    static AppSettings* settings = new AppSettings(store, supportFolderPath());
    return *settings;
}

AppSettings::AppSettings(QSettings* store, const QString& supportDir, QObject* parent)
    : QObject(parent), m_store(store), m_supportDir(supportDir) {
    // A slot stays empty when its file is missing or cannot be read as an image. Working out the
    // path also creates the support folder.
    for (LogoSlot slot : {LogoSlot::client, LogoSlot::company, LogoSlot::flightcase}) {
        const QString path = logoFile(slot);
        if (QFile::exists(path)) m_logos[index(slot)] = readImage(path);
    }
}

// An unset key gives an invalid value and so the fallback, as does a type that is no single text
// or number, such as a list. A stored empty string is returned as it is.
QString AppSettings::text(const char* key, const QString& fallback) const {
    const QVariant v = m_store->value(QLatin1String(key));
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return v.toString();
    default:
        return fallback;
    }
}

// Some stores give everything back as text, hence the strings. Any number but 0 is true; text
// other than true, false, 1 or 0, "yes" for instance, gives the fallback.
bool AppSettings::flag(const char* key, bool fallback) const {
    const QVariant v = m_store->value(QLatin1String(key));
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toLongLong() != 0;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1String("true") || s == QLatin1String("1")) return true;
        if (s == QLatin1String("false") || s == QLatin1String("0")) return false;
        return fallback;
    }
    default:
        return fallback;
    }
}

// Stores first, so an observer that reads the setting from its slot finds the new value. The
// signal goes out even when the value is the same as before.
void AppSettings::write(const char* key, const QVariant& value) {
    m_store->setValue(QLatin1String(key), value);
    emit changed();
}

QString AppSettings::appearance() const {
    return text(kAppearance, QStringLiteral("dark"));
}
void AppSettings::setAppearance(const QString& value) {
    write(kAppearance, value);
}

QString AppSettings::accentHex() const {
    return text(kAccentHex, QStringLiteral("#1F94FF"));
}
void AppSettings::setAccentHex(const QString& value) {
    write(kAccentHex, value);
}

double AppSettings::labelScale() const {
    const QVariant v = m_store->value(QLatin1String(kLabelScale));
    bool ok = false;
    double d = 0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        d = v.toDouble(&ok);
        break;
    default:
        break;
    }
    // The text "1.2" gives 1.2, while "abc" fails to convert and gives 1.0. The finite check is
    // needed because "inf" and "nan" convert without error. No range is imposed here.
    return ok && std::isfinite(d) ? d : 1.0;
}
void AppSettings::setLabelScale(double value) {
    if (!std::isfinite(value)) return;
    write(kLabelScale, value);
}

bool AppSettings::highContrast() const {
    return flag(kHighContrast, false);
}
void AppSettings::setHighContrast(bool value) {
    write(kHighContrast, value);
}

bool AppSettings::lightExports() const {
    return flag(kLightExports, false);
}
void AppSettings::setLightExports(bool value) {
    write(kLightExports, value);
}

QString AppSettings::company() const {
    return text(kCompany, QString());
}
void AppSettings::setCompany(const QString& value) {
    write(kCompany, value);
}

QString AppSettings::baseIPKey() {
    return QLatin1String(kBaseIP);
}
QString AppSettings::defaultBaseIP() {
    return QStringLiteral("192.168.10.10");
}
QString AppSettings::baseIP() const {
    return text(kBaseIP, defaultBaseIP());
}
void AppSettings::setBaseIP(const QString& value) {
    // Not through write(): the whole window need not restyle at each keystroke.
    m_store->setValue(baseIPKey(), value);
    emit baseIPChanged(value);
}

bool AppSettings::useClientLogo() const {
    return flag(kUseClientLogo, true);
}
void AppSettings::setUseClientLogo(bool value) {
    write(kUseClientLogo, value);
}

bool AppSettings::useCompanyLogo() const {
    return flag(kUseCompanyLogo, true);
}
void AppSettings::setUseCompanyLogo(bool value) {
    write(kUseCompanyLogo, value);
}

bool AppSettings::useCaseLogo() const {
    return flag(kUseCaseLogo, true);
}
void AppSettings::setUseCaseLogo(bool value) {
    write(kUseCaseLogo, value);
}

// "system" and any unknown word both end up as nothing.
std::optional<ColorScheme> AppSettings::scheme() const {
    const QString a = appearance();
    if (a == QLatin1String("dark")) return ColorScheme::dark;
    if (a == QLatin1String("light")) return ColorScheme::light;
    return std::nullopt;
}

std::optional<QImage> AppSettings::shownClientLogo() const {
    return useClientLogo() ? clientLogo() : std::nullopt;
}

std::optional<QImage> AppSettings::shownCompanyLogo(bool lightBackground) const {
    if (!useCompanyLogo()) return std::nullopt;
    if (companyLogo()) return companyLogo(); // a chosen logo is never replaced
    if (lightBackground) {
        if (auto variant = defaultCompanyLogoOnLight()) return variant;
    }
    return defaultCompanyLogo();
}

// Only the case logo's own flag counts: the provider logo is used here even when it is turned off
// elsewhere.
std::optional<QImage> AppSettings::shownCaseLogo() const {
    if (!useCaseLogo()) return std::nullopt;
    if (caseLogo()) return caseLogo();
    if (companyLogo()) return companyLogo();
    return defaultCompanyLogo();
}

QString AppSettings::supportDir() const {
    QDir().mkpath(m_supportDir); // a failure shows later as failed writes, silently
    return m_supportDir;
}

// The constructor finds the logos again by these names, so changing one would leave the user's
// existing file unread.
QString AppSettings::fileName(LogoSlot slot) {
    switch (slot) {
    case LogoSlot::client:
        return QStringLiteral("client-logo.png");
    case LogoSlot::company:
        return QStringLiteral("company-logo.png");
    case LogoSlot::flightcase:
        return QStringLiteral("flightcase-logo.png");
    }
    return {};
}

QString AppSettings::logoFile(LogoSlot slot) const {
    return QDir(supportDir()).filePath(fileName(slot));
}

void AppSettings::setShowFlag(LogoSlot slot, bool value) {
    switch (slot) {
    case LogoSlot::client:
        setUseClientLogo(value);
        break;
    case LogoSlot::company:
        setUseCompanyLogo(value);
        break;
    case LogoSlot::flightcase:
        setUseCaseLogo(value);
        break;
    }
}

void AppSettings::chooseLogo(LogoSlot slot, QWidget* parent) {
    // Builds a filter such as "*.png *.jpg" from the formats the installed image plugins can read,
    // the same ones readImage() relies on.
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    const QString path =
        QFileDialog::getOpenFileName(parent, QStringLiteral("Choisir un logo"), QString(),
                                     QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' '))));
    if (path.isEmpty()) return;
    setLogoFromFile(slot, path);
}

// Reading and encoding come before any change, so a bad file leaves both the disk and the memory
// as they were.
bool AppSettings::setLogoFromFile(LogoSlot slot, const QString& path) {
    const std::optional<QImage> image = readImage(path);
    if (!image) return false;
    const QByteArray png = encodePng(*image);
    if (png.isEmpty()) return false;
    // On failure the logo is shown until the program quits all the same; the old file stays whole.
    m_logoWriteFailure = writeFileSafely(logoFile(slot), png);
    // In memory before the flag is set: observers ask for the logo as soon as changed() reaches
    // them.
    m_logos[index(slot)] = image;
    setShowFlag(slot, true); // also tells the observers
    return true;
}

// A slot with no file is fine, as the removal then simply does nothing. The memory is cleared
// before the signal, so observers see the slot empty.
void AppSettings::removeLogo(LogoSlot slot) {
    QFile::remove(logoFile(slot));
    m_logos[index(slot)].reset();
    emit changed();
}

std::optional<QImage> AppSettings::defaultCompanyLogo() {
    static const std::optional<QImage> logo = readImage(QStringLiteral(":/images/default_company_logo.png"));
    return logo;
}

std::optional<QImage> AppSettings::defaultCompanyLogoOnLight() {
    // The pixel pass runs once, on the first call, and its result is kept, even when there was no
    // built-in image to work from.
    static const std::optional<QImage> variant = [] {
        const auto logo = defaultCompanyLogo();
        return logo ? onLightVariant(*logo) : std::nullopt;
    }();
    return variant;
}

} // namespace zr
