#pragma once

// The "3D" tab: the current rack in its flight cases, with a floating tool bar (turn or move the
// view, cables, lids, exploded view, recentre) and a hint line. Every change of the rack or of a
// switch rebuilds the model and resets the camera; the hand tool and recentring do not rebuild.
// Without a GPU, or when the 3D module cannot be loaded, the tab shows a plain sentence instead.
// From the moment the tab is shown until the first frame, a turning progress mark stands in its
// middle. The frames are drawn by a window of their own, so the tool bar, the hint and the progress
// mark are small windows above it, cut to their own shapes.

#include "export/gpu.h"
#include "export/scene3d.h"

#include <QAbstractButton>
#include <QWidget>
#include <optional>

class QLabel;

namespace zr {

class Viewer3D;

// One round tool of the bar: a symbol, white on Theme.blue when active, grey otherwise.
class Tool3DButton : public QAbstractButton {
    Q_OBJECT
public:
    Tool3DButton(const QString& symbol, QWidget* parent);
    void setActive(bool on);
    bool active() const { return m_active; }
    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override { return QSize(30, 28); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_symbol;
    bool m_active = false;
};

class Rack3DView : public QWidget {
    Q_OBJECT
public:
    explicit Rack3DView(QWidget* parent = nullptr);

    // The rack shown; rebuilds the model when it differs from the one built (while shown).
    void setRack(const Rack& rack);
    // Back to the first state: rotate tool, cables on, lids off, not exploded, no model. The view
    // and what it holds are released; the next show makes them again.
    void reset();

    // Made ahead, when the user moves toward the tab (never during start-up): the 3D module and the
    // view's scene compiled, so that the tab's first opening does not wait for them. Nothing
    // without a GPU; once per process.
    static void prepare();
    // The same in steps that leave the window's thread free for input: the OpenGL driver and the
    // module's libraries are loaded on threads of their own, then the probe and the scene's
    // compilation run on the window's thread, each at a turn of its loop of its own. Once per
    // process.
    static void prepareAhead();

    struct Key {
        Rack rack;
        bool cables = true;
        bool lids = false;
        bool exploded = false;
        friend bool operator==(const Key&, const Key&) = default;
    };

    bool hand() const { return m_hand; }
    bool showCables() const { return m_showCables; }
    bool lids() const { return m_lids; }
    bool exploded() const { return m_exploded; }
    void setHand(bool on);
    void setShowCables(bool on);
    void setLids(bool on);
    void setExploded(bool on);
    void recentre();

    // Made when first shown (the 3D module is loaded then); nothing without a GPU or the module.
    Viewer3D* viewer() const { return m_viewer; }
    QLabel* unavailableLabel() const { return m_unavailable; }
    QLabel* hintLabel() const { return m_hint; }
    QWidget* toolBar() const { return m_bar; }
    // Shown from the tab's showing until the view's first frame.
    QWidget* progressMark() const { return m_progress; }
    Tool3DButton* tool(const QString& symbol) const;
    int builds() const { return m_builds; }

    static QString unavailableText() { return Gpu::unavailableText(); }
    static QString hintText(bool hand);
    static QString cappedText() {
        return QStringLiteral("Rack trop grand pour la 3D : seule une partie est montrée.");
    }

signals:
    // The view is about to be made: the tab's showing and its progress mark are on screen.
    void makingView();
    // A frame of the view reached the screen.
    void frameShown();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void start();
    void makeViewer();
    void makeTools();
    void showUnavailable(const QString& reason);
    void rebuildIfNeeded();
    void refreshTools();
    void place();

    std::optional<Rack> m_rack;
    std::optional<Key> m_built;
    bool m_hand = false;
    bool m_showCables = true;
    bool m_lids = false;
    bool m_exploded = false;
    int m_builds = 0;
    bool m_capped = false;
    Viewer3D* m_viewer = nullptr;
    QLabel* m_unavailable = nullptr;
    bool m_pending = false;
    QWidget* m_progress = nullptr;
    QWidget* m_bar = nullptr;
    QLabel* m_hint = nullptr;
    QList<Tool3DButton*> m_tools;
};

} // namespace zr
