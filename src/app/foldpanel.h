#pragma once

// A titled section whose body folds away. Its state is kept in the settings under
// "zlrFold.<key>" and shared at once by every section with the same key, in every window.

#include <QAbstractButton>
#include <QColor>
#include <QObject>
#include <QString>
#include <QWidget>

class QSettings;
class QVariantAnimation;
class QVBoxLayout;

namespace zr {

// The fold states of all sections; one notifier per store, so that sections with the same key
// follow each other live.
class FoldStates : public QObject {
    Q_OBJECT
public:
    // On the application's settings.
    static FoldStates& shared();
    // On `store` (not owned; it must outlive the object).
    explicit FoldStates(QSettings* store, QObject* parent = nullptr);

    // The key is the part after "zlrFold.", such as "audit" or "cat.camera".
    bool folded(const QString& key) const;
    void setFolded(const QString& key, bool folded);

    // Until first clicked, a section is open, except those listed as starting folded.
    static bool defaultFolded(const QString& key);
    static QString settingsKey(const QString& key) { return QStringLiteral("zlrFold.") + key; }

    struct KeyInfo {
        const char* key; // "cat." stands for one key per device category
        bool folded;
    };
    // The sections of the program and their first state.
    static const QList<KeyInfo>& keyTable();

signals:
    void changed(const QString& key, bool folded);

private:
    QSettings* m_store;
};

// The header: icon and title in the tint, a chevron at the end, clickable over its whole width.
class FoldHeader : public QAbstractButton {
    Q_OBJECT
public:
    FoldHeader(const QString& title, const QString& icon, const QColor& tint, QWidget* parent = nullptr);

    void setFolded(bool folded, bool animated);
    // Another symbol and tint (a section whose look follows its content).
    void setSymbol(const QString& icon, const QColor& tint);
    QString symbol() const { return m_icon; }
    QColor tint() const { return m_tint; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    QColor m_tint;
    double m_angle = 0; // of the chevron: -90 folded, 0 open
    QVariantAnimation* m_animation;
};

class FoldPanel : public QWidget {
    Q_OBJECT
public:
    FoldPanel(const QString& title, const QString& icon, const QColor& tint, const QString& key,
              QWidget* parent = nullptr, FoldStates* states = nullptr);

    // The section's body (owned by the panel); shown only while open.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    FoldHeader* header() const { return m_header; }
    QString key() const { return m_key; }
    bool folded() const { return m_folded; }

private:
    void apply(bool folded, bool animated);

    FoldStates* m_states;
    QString m_key;
    bool m_folded = false;
    FoldHeader* m_header;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout;
};

} // namespace zr
