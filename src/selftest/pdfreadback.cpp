#include "selftest/pdfreadback.h"

#include <poppler/qt6/poppler-qt6.h>

#include <cmath>
#include <memory>
#include <mutex>

namespace zr::SelfTest {

namespace {

std::unique_ptr<Poppler::Document> open(const QByteArray& data) {
    static std::once_flag quiet;
    std::call_once(
        quiet, [] { Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant()); });
    if (data.isEmpty()) return nullptr;
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(data);
    if (!doc || doc->isLocked()) return nullptr;
    return doc;
}

} // namespace

std::optional<QString> pdfText(const QByteArray& data) {
    const std::unique_ptr<Poppler::Document> doc = open(data);
    if (!doc) return std::nullopt;
    QString text;
    for (int i = 0; i < doc->numPages(); ++i)
        if (const std::unique_ptr<Poppler::Page> page = doc->page(i)) text += page->text(QRectF());
    return text.normalized(QString::NormalizationForm_KC);
}

std::optional<double> firstPageWidth(const QByteArray& data) {
    const std::unique_ptr<Poppler::Document> doc = open(data);
    if (!doc || doc->numPages() < 1) return std::nullopt;
    const std::unique_ptr<Poppler::Page> page = doc->page(0);
    if (!page) return std::nullopt;
    const double width = page->pageSizeF().width();
    if (!std::isfinite(width) || width <= 0) return std::nullopt;
    return width;
}

} // namespace zr::SelfTest
