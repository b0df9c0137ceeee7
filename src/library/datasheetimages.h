#pragma once

// The product pictures among a datasheet PDF's image objects, read through the PDF module
// (library/pdfmodule.h). Qt and the standard library only in this header, so that it builds in any
// language mode.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QSet>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace zr::Datasheet {

struct Budget;

// The widest and highest picture kept: each is scaled down to it as soon as it is decoded (the
// photo bank stores none wider).
constexpr int kPictureSide = 1600;

// The product pictures among the image objects of the first 20 pages, those of page 1 last, at
// most `limit`. While walking, no more pictures are held than can be returned. With a budget the
// walk ends at its deadline, and past the module's decoded bytes, and says so in the budget.
QList<QImage> images(const QString& path, int limit);
QList<QImage> images(const QString& path, int limit, Budget& budget);
// The same, handing each picture that is kept for now to `kept`, with its page (from 0), as soon as
// it is kept: a PictureBox given the same pictures in the same order holds the same answer.
QList<QImage> images(const QString& path, int limit, Budget& budget,
                     const std::function<void(int page, const QImage& picture)>& kept);

// The pictures kept so far, in the order of the walk: those of page 1 and those of the later pages
// apart. The answer is the later ones, then those of page 1, cut to `limit`; so no more than `limit`
// are ever held: a later page's picture pushes out the last of page 1's, and once `limit` later
// pictures are held the rest can only be dropped.
class PictureBox {
public:
    explicit PictureBox(qsizetype limit) : m_limit(limit) {}
    // Whether the picture of page `page` (from 0) is kept, for now.
    bool put(int page, const QImage& picture);
    QList<QImage> pictures() const { return m_later + m_first; }
    // The most pictures a box of `limit` ever takes in (some of page 1's are pushed out later).
    static qsizetype mostTaken(qsizetype limit) { return 2 * limit; }

private:
    qsizetype m_limit = 0;
    QList<QImage> m_first;
    QList<QImage> m_later;
};

// Steps of `images`, for tests.
std::optional<QByteArray> fingerprint(const QImage& image);
QImage trimmed(const QImage& image);
QImage masked(const QImage& image, const QImage& mask);
// Whether an image object of this declared size may be a product picture.
bool keepsDeclaredSize(qint64 width, qint64 height);

} // namespace zr::Datasheet
