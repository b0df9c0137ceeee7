/*
 * Lets a dialog's body scroll once the dialog has to be shorter than its content. The scroll area
 * asks for the content's full height but accepts much less. An event filter watches both the
 * dialog and its parent's window, and caps the dialog's height on each show and each resize of
 * that window.
 */
#include "app/sheetscroll.h"

#include "app/wheelguard.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>

namespace zr {

SheetScroll::SheetScroll(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("sheetScroll"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollPastFields(this);
}

QSize SheetScroll::sizeHint() const {
    // The whole content, with room for the bar should the sheet be cut shorter.
    if (!widget()) return QScrollArea::sizeHint();
    const QSize content = widget()->sizeHint();
    return QSize(content.width() + verticalScrollBar()->sizeHint().width(), content.height());
}

QSize SheetScroll::minimumSizeHint() const {
    if (!widget()) return QScrollArea::minimumSizeHint();
    const QSize content = widget()->minimumSizeHint();
    // The low minimum lets the sheet's layout squeeze the body: content needing 400 pixels reports
    // 120, content needing 80 reports 80.
    return QSize(content.width() + verticalScrollBar()->sizeHint().width(), std::min(content.height(), 120));
}

namespace {

class WindowFit : public QObject {
public:
    // Being a child of the sheet, the filter is deleted with it.
    explicit WindowFit(QDialog* sheet) : QObject(sheet), m_sheet(sheet) { sheet->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_sheet && event->type() == QEvent::Show) {
            // Looked up again at each show, because the sheet may have been given another parent
            // since.
            QWidget* window = m_sheet->parentWidget() ? m_sheet->parentWidget()->window() : nullptr;
            if (window != m_window) {
                if (m_window) m_window->removeEventFilter(this);
                m_window = window;
                if (m_window) m_window->installEventFilter(this);
            }
            fit();
        } else if (watched == m_window && event->type() == QEvent::Resize) {
            fit();
        }
        return false;
    }

private:
    void fit() {
        if (!m_window) return;
        // A window 600 high allows 576; the floor of 200 takes over below 224.
        const int most = std::max(200, m_window->height() - 2 * kSheetMargin);
        if (m_sheet->maximumHeight() != most) m_sheet->setMaximumHeight(most);
        if (m_sheet->height() > most) m_sheet->resize(m_sheet->width(), most);
    }

    QDialog* m_sheet;
    QPointer<QWidget> m_window;
};

} // namespace

void keepInsideWindow(QDialog* sheet) {
    if (sheet) new WindowFit(sheet);
}

} // namespace zr
