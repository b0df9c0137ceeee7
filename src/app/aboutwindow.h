#pragma once

#include <QImage>
#include <QWidget>

class QLabel;

namespace zr {

// The About window: the icon, the name, the tagline, the version and the credits, always white on
// black whatever the colour scheme.
class AboutWindow : public QWidget {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);
    // With the given icon; a null image leaves the icon out.
    AboutWindow(const QImage& icon, QWidget* parent = nullptr);

    // "Version " and the application's version, "1.0" when it has none.
    static QString versionText();

    QLabel* iconLabel() const { return m_icon; } // null without an icon
    QLabel* titleLabel() const { return m_title; }

    static constexpr int kWidth = 460;
    static constexpr int kHeight = 600;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
};

} // namespace zr
