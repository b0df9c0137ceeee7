/*
 * Checks the reading back of PDF bytes: their text in page order and the width of the first page.
 * Both readers return an empty optional when the data is no PDF or when the PDF module cannot be
 * had.
 */
#include "selftest/pdfreadback.h"

#include "app/module.h"
#include "library/datasheet_pdfs.h"
#include "library/pdfmodule.h"

#include <gtest/gtest.h>

using namespace zr;
using namespace zr::SelfTest;

namespace {

// Only the first page is landscape, so a width taken from the second one would show.
QByteArray twoPages() {
    QList<testpdf::Page> pages;
    pages << testpdf::Page{{"Rack one"}, {}, {}, true};
    pages << testpdf::Page{{"Rack two"}, {}, {}, false};
    return testpdf::make(pages);
}

const void* noTable(int) { return nullptr; }

} // namespace

TEST(PdfReadback, TextsInPageOrderAndTheFirstPageWidth) {
    const QByteArray pdf = twoPages();
    const std::optional<QString> text = pdfText(pdf);
    ASSERT_TRUE(text.has_value());
    EXPECT_LT(text->indexOf("Rack one"), text->indexOf("Rack two"));
    // A missing text has index -1, which would pass the comparison above, so it is ruled out here.
    EXPECT_GE(text->indexOf("Rack one"), 0);
    // The first page is landscape A4: 842 points wide.
    const std::optional<double> width = firstPageWidth(pdf);
    ASSERT_TRUE(width.has_value());
    EXPECT_NEAR(*width, 841.9, 0.5);
}

TEST(PdfReadback, WhatIsNoPdfGivesNothing) {
    struct Case {
        const char* name;
        QByteArray data;
    };
    const Case cases[] = {
        {"no bytes", QByteArray()},
        {"text", "Just some notes, not a PDF at all.\n"},
        {"a header only", "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(pdfText(c.data).has_value());
        EXPECT_FALSE(firstPageWidth(c.data).has_value());
    }
}

TEST(PdfReadback, WithoutThePdfModuleNothingIsReadAndNothingBreaks) {
    const QByteArray pdf = twoPages();
    // Registers an entry that yields no table, as if the module could not be loaded. It holds for
    // the whole process, so it must be undone before the test ends.
    zr::Module::registerBuiltIn(Datasheet::PdfModule::name(), noTable);
    EXPECT_FALSE(pdfText(pdf).has_value());
    EXPECT_FALSE(firstPageWidth(pdf).has_value());
    // A null entry gives the name back to the module file.
    zr::Module::registerBuiltIn(Datasheet::PdfModule::name(), nullptr);
    EXPECT_TRUE(pdfText(pdf).has_value());
}
