#pragma once

// The user's preferences that belong to no project: colour scheme and accent, text scale and
// contrast of the rack drawings, light exports, the client name and three logos.

#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>
#include <optional>

class QSettings;
class QWidget;

namespace zr {

// A colour text: the first character is dropped (whatever it is, normally "#"), the rest is read
// as an unsigned 32-bit hexadecimal number whose low 24 bits give red, green and blue. An empty,
// unreadable or too large number gives black. Always opaque.
QColor colorFromHex(const QString& text);

// "#RRGGBB", upper case, each component multiplied by 255 and truncated; opacity is dropped. A
// colour that is invalid or outside sRGB gives the system blue.
QString hexString(const QColor& color);

// The built-in provider logo made fit for a light background: every pixel whose chroma is small
// against its opacity (chroma × 10 < alpha × 3, on premultiplied components) turns black, keeping
// its opacity; coloured pixels stay. Nothing for a null image.
std::optional<QImage> onLightVariant(const QImage& image);

enum class ColorScheme { dark, light };

class AppSettings : public QObject {
    Q_OBJECT
public:
    enum class LogoSlot { client, company, flightcase };

    // The process-wide settings: the application's QSettings and the program's own folder.
    static AppSettings& shared();

    // Settings stored in `store` (not owned; it must outlive the object), logos in `supportDir`.
    AppSettings(QSettings* store, const QString& supportDir, QObject* parent = nullptr);

    // Stored settings: read afresh at each call, written at once.
    QString appearance() const; // "dark", "light" or "system"
    void setAppearance(const QString& value);
    QString accentHex() const;
    void setAccentHex(const QString& value);
    double labelScale() const;
    void setLabelScale(double value); // a non-finite value is refused
    bool highContrast() const;
    void setHighContrast(bool value);
    bool lightExports() const;
    void setLightExports(bool value);
    QString company() const; // the client or event name
    void setCompany(const QString& value);
    bool useClientLogo() const;
    void setUseClientLogo(bool value);
    bool useCompanyLogo() const;
    void setUseCompanyLogo(bool value);
    bool useCaseLogo() const;
    void setUseCaseLogo(bool value);
    // The first address of the automatic IP numbering, kept as typed ("192.168.10.10" until set).
    QString baseIP() const;
    void setBaseIP(const QString& value);
    static QString baseIPKey();
    static QString defaultBaseIP();

    // The logos chosen by the user, loaded once at creation.
    std::optional<QImage> clientLogo() const { return m_logos[0]; }
    std::optional<QImage> companyLogo() const { return m_logos[1]; }
    std::optional<QImage> caseLogo() const { return m_logos[2]; }
    std::optional<QImage> logo(LogoSlot slot) const { return m_logos[index(slot)]; }

    // The colour scheme chosen, or nothing to follow the system.
    std::optional<ColorScheme> scheme() const;
    // The accent as a colour.
    QColor accent() const { return colorFromHex(accentHex()); }
    // The client logo where logos are shown: none when turned off or not chosen. (Without it, the
    // sidebar shows `company()` as text when that is not empty.)
    std::optional<QImage> shownClientLogo() const;
    // The provider logo where logos are shown: the chosen one, else the built-in one (its variant
    // for light backgrounds on a light background, when it exists); none when turned off.
    std::optional<QImage> shownCompanyLogo(bool lightBackground) const;
    // The picture for the sides of the flight cases: the case logo, else the provider logo, else
    // the built-in logo; nothing when the case logo is turned off.
    std::optional<QImage> shownCaseLogo() const;

    // The program's folder; every call creates it when it is missing.
    QString supportDir() const;
    QString logoFile(LogoSlot slot) const;
    QSettings* store() const { return m_store; }

    // Asks for an image file and makes it the slot's logo. Cancelling changes nothing.
    void chooseLogo(LogoSlot slot, QWidget* parent = nullptr);
    // Makes the image in `path` the slot's logo: saved as PNG in the slot's file, shown, and its
    // show flag turned on. False, and nothing changed, when the file is no readable image.
    bool setLogoFromFile(LogoSlot slot, const QString& path);
    // Why the latest logo could not be kept on the disk; nothing when it was.
    const std::optional<QString>& logoWriteFailure() const { return m_logoWriteFailure; }
    // Forgets the slot's logo and deletes its file; the show flag is left as it was.
    void removeLogo(LogoSlot slot);

    // The built-in provider logo and its variant for light backgrounds, made once.
    static std::optional<QImage> defaultCompanyLogo();
    static std::optional<QImage> defaultCompanyLogoOnLight();

    static QString fileName(LogoSlot slot);

signals:
    // After any stored setting or logo changed through this object, except the first IP address,
    // which is written at each keystroke and has a signal of its own.
    void changed();
    // After the first IP address changed through this object.
    void baseIPChanged(const QString& value);

private:
    static int index(LogoSlot slot) { return static_cast<int>(slot); }
    QString text(const char* key, const QString& fallback) const;
    bool flag(const char* key, bool fallback) const;
    void write(const char* key, const QVariant& value);
    void setShowFlag(LogoSlot slot, bool value);

    QSettings* m_store;
    QString m_supportDir;
    std::optional<QImage> m_logos[3];
    std::optional<QString> m_logoWriteFailure;
};

} // namespace zr
