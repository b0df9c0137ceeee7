#pragma once

#include <QWidget>

class QVBoxLayout;

namespace zr {

// The plain rounded container of side-panel content: 14 points of margin, the control background,
// a thin outline.
class Panel : public QWidget {
    Q_OBJECT
public:
    explicit Panel(QWidget* content = nullptr, QWidget* parent = nullptr);

    // Where the content goes; the content is stretched to the panel's width.
    QVBoxLayout* contentLayout() const { return m_layout; }

    static constexpr int kPadding = 14;
    static constexpr double kRadius = 18;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout;
};

// Fills `owner` with a frameless area that scrolls vertically and returns the page inside it, which
// grows with the area's width.
QWidget* scrollingPage(QWidget* owner);

} // namespace zr
