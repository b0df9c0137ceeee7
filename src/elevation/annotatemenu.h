#pragma once

// The small pull-down menu over a front or rear elevation that puts a new post-it or arrow on the
// face shown, or clears the notes of that face. It reports the choice; the window changes the rack.

#include "model/model.h"

#include <QToolButton>
#include <functional>

class QMenu;

namespace zr {

class AnnotateMenu : public QToolButton {
    Q_OBJECT
public:
    AnnotateMenu(bool rear, int count, std::function<void(const RackNote&)> add, std::function<void()> clear,
                 QWidget* parent = nullptr);

    // The face and its number of notes; the label and the items follow.
    void setFace(bool rear, int count);
    bool rear() const { return m_rear; }
    int count() const { return m_count; }
    QMenu* items() const { return m_menu; }

    static QString label(int count);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Where the ▾ is drawn: on the label's line, inside the capsule's right end.
    QRect indicatorRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    bool m_rear;
    int m_count;
    std::function<void(const RackNote&)> m_add;
    std::function<void()> m_clear;
    QMenu* m_menu;
};

} // namespace zr
