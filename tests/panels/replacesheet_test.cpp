/*
 * Runs the replacement window against a library store kept in a temporary folder. The window lists
 * candidates from the store, rebuilds the list when the store or the search changes, and passes
 * the product clicked to a callback once before closing. Cancelling closes it without calling the
 * callback.
 */
#include "panels/replacesheet.h"

#include "library/catalogue.h"
#include "library/store.h"
#include "panels/replacerules.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace zr;

namespace {

DeviceSpec model(const QString& id, const QString& brand, const QString& name,
                 Category c = Category::converter) {
    DeviceSpec s;
    s.id = id;
    s.brand = brand;
    s.model = name;
    s.category = c;
    return s;
}

} // namespace

TEST(ReplaceSheetWidget, PickOnceOrCancel) {
    QTemporaryDir dir;
    QSettings settings(dir.filePath("s.ini"), QSettings::IniFormat);
    LibraryStore library(dir.filePath("materiel.json"), settings);
    library.setUserItems({model("mine", "Atelier", "Boîtier")});
    Device device;
    device.name = QStringLiteral("Conv 1");
    // The device uses a built-in product, so that product would be among the candidates if it were
    // not excluded; the loop over the rows checks that it is not.
    device.spec = BuiltinLibrary::all().first();
    QList<DeviceSpec> picked;
    // The window refers to `library` and `picked`, which are declared before it and therefore
    // destroyed after it.
    ReplaceSheet sheet(device, library, [&](const DeviceSpec& s) { picked.append(s); });
    EXPECT_EQ(sheet.findChild<QLabel*>("title")->text(), QStringLiteral("Remplacer « Conv 1 »"));
    EXPECT_TRUE(sheet.findChild<QLabel*>("current")->text().startsWith(
        QStringLiteral("Actuel : ") + device.spec.displayName() + QStringLiteral(". Les câbles suivent")));
    EXPECT_EQ(sheet.searchField()->placeholderText(), QStringLiteral("Rechercher un produit…"));
    // The list is cut at 60 rows, and the user's own product comes ahead of the built-in ones.
    ASSERT_EQ(sheet.rows().size(), 60);
    EXPECT_EQ(sheet.rows()[0]->spec().id, "mine");
    for (ReplaceCandidateRow* row : sheet.rows())
        EXPECT_NE(row->spec().id, device.spec.id);

    sheet.show();
    QDir().mkpath(ZR_TEST_OUTPUT);
    EXPECT_TRUE(sheet.grab().save(QDir(ZR_TEST_OUTPUT).filePath("replace-sheet.png")));

    library.upsert(model("new", "Atelier", "Neuf")); // the list follows the store
    // The product just added is expected ahead of "mine", so the user's products are not in
    // alphabetical order here: Neuf stands before Boîtier.
    EXPECT_EQ(sheet.rows()[0]->spec().id, "new");
    QTest::keyClicks(sheet.searchField(), "boitier");
    ASSERT_EQ(sheet.rows().size(), 1);
    sheet.show();
    QTest::mouseClick(sheet.rows()[0], Qt::LeftButton);
    // The window is already closed by the first click. Its row must still exist, and this second
    // click must not report the product again.
    QTest::mouseClick(sheet.rows()[0], Qt::LeftButton);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0].id, "mine");
    EXPECT_FALSE(sheet.isVisible());

    ReplaceSheet other(device, library, [&](const DeviceSpec& s) { picked.append(s); });
    other.show();
    QTest::keyClick(other.searchField(), Qt::Key_Escape);
    // Escape in the search field leaves this window open, unlike quick search; the cancel button
    // is what closes it.
    EXPECT_TRUE(other.isVisible());
    other.cancelButton()->click();
    EXPECT_FALSE(other.isVisible());
    EXPECT_EQ(picked.size(), 1);
}
