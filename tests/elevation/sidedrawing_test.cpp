/*
 * Checks the side view of a rack, where each bay is a column as wide as the bay is deep and each
 * device a bar as long as its own depth. Side::layout computes columns and bars, Side::size the
 * extent, Side::paint the picture, and SideView adds clicks and the context menu. The tests take
 * positions from the layout and use them to aim clicks or read pixels, so they also show that
 * layout, painting and hit testing share one geometry.
 */
#include "elevation/sidedrawing.h"

#include "support.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace zr;
using namespace zr::test;

namespace {

// Side::layout and Side::size want a paint device; tests without a widget pass this one. It is
// built before main runs, which a QImage allows, while a QPixmap would need the application object
// first.
QImage device(10, 10, QImage::Format_ARGB32);

// Returns a pointer into the given list, valid only as long as that list lives unchanged, or null
// when no bar carries the id.
const Side::Bar* barOf(const QList<Side::Column>& columns, const QUuid& id) {
    for (const Side::Column& c : columns)
        for (const Side::Bar& b : c.bars)
            if (b.device == id) return &b;
    return nullptr;
}

} // namespace

TEST(SideDrawing, BarsAreAsDeepAsTheirDevicesAndFlushWithTheirFace) {
    Rack rack;
    rack.units = 12;
    rack.depthMM = 600;
    const Device deep = mount(spec("Dell", "R750", FaceStyle::server, 2, 700), "Serveur", 0, 5);
    const Device back = mount(spec("APC", "Bandeau", FaceStyle::power, 1, 300), "Bandeau", 0, 6, true);
    // The depth of 600.9 shows that the label cuts the fraction off: rounding would have given
    // 601.
    const Device odd = mount(spec("X", "Y", FaceStyle::panel, 1, 600.9), "Patch", 0, 1);
    rack.devices = {deep, back, odd};
    SideDrawing d{rack, RackMetrics{1}, std::nullopt, {}, std::nullopt};
    // Points per millimetre: a rack unit is 44.45 mm high, and depths are drawn at the same scale
    // as heights.
    const double q = RackMetrics{1}.unitHeight() / 44.45;
    const QList<Side::Column> columns = Side::layout(d, &device);
    ASSERT_EQ(columns.size(), 1);
    const Side::Column& c = columns[0];
    EXPECT_EQ(c.title, QStringLiteral("Profondeur 600 mm"));
    EXPECT_DOUBLE_EQ(c.section.width(), 600 * q);
    EXPECT_DOUBLE_EQ(c.section.left(), 34);

    const Side::Bar* d1 = barOf(columns, deep.id);
    EXPECT_DOUBLE_EQ(d1->rect.width(), c.section.width()); // cut at the bay's depth
    EXPECT_DOUBLE_EQ(d1->rect.left(), c.section.left());
    EXPECT_TRUE(d1->conflict);
    const Side::Bar* b = barOf(columns, back.id);
    EXPECT_DOUBLE_EQ(b->rect.left(), c.section.left() + 300 * q); // starts at the middle
    EXPECT_DOUBLE_EQ(b->rect.right(), c.section.right());
    // The first device fills thirds 12 to 17 and this one 15 to 17, so they meet in height, and
    // their depths add up to 1000 mm. Both bars are marked, not just the deeper one.
    EXPECT_TRUE(b->conflict); // 700 + 300 in a 600 mm bay, overlapping heights
    EXPECT_EQ(barOf(columns, odd.id)->text, QString::fromUtf8("Patch · 600"));
    // 2 points shorter than its run, 1 point below its top.
    const double third = RackMetrics{1}.thirdHeight();
    EXPECT_DOUBLE_EQ(d1->rect.height(), 6 * third - 2);
    // Starts count from the bottom while y grows downwards. Of the 36 thirds, 12 lie below the
    // device and 6 are its own, which leaves 18 above it.
    EXPECT_DOUBLE_EQ(d1->rect.top(), c.section.top() + third * (36 - 12 - 6) + 1);
}

TEST(SideDrawing, ShortBaysAreBottomAlignedAndEachColumnNamesItsBay) {
    Rack rack;
    rack.bays = 2;
    rack.units = 12;
    rack.bayUnits = QList<int>{12, 8};
    rack.depthMM = 800;
    // Per-bay depths and heights take precedence over the rack's common ones. With more than one
    // bay the title also gains the bay number, which a single bay goes without.
    rack.bayDepths = QList<double>{800, 450.7};
    SideDrawing d{rack, RackMetrics{1}, std::nullopt, {}, std::nullopt};
    const QList<Side::Column> columns = Side::layout(d, &device);
    ASSERT_EQ(columns.size(), 2);
    EXPECT_EQ(columns[0].title, QString::fromUtf8("Baie 1 — profondeur 800 mm"));
    EXPECT_EQ(columns[1].title, QString::fromUtf8("Baie 2 — profondeur 450 mm"));
    EXPECT_DOUBLE_EQ(columns[1].section.height(), 8 * RackMetrics{1}.unitHeight());
    EXPECT_DOUBLE_EQ(columns[0].section.bottom(), columns[1].section.bottom());
    EXPECT_DOUBLE_EQ(columns[1].section.left(), columns[0].section.right() + 30);
}

TEST(SideDrawing, ClicksSelectABarOrNothingAndTheMenuNeedsTheWindowsCommands) {
    Rack rack = demoRack();
    QList<std::optional<QUuid>> selected;
    QList<QUuid> duplicated;
    SideDrawing d{rack, RackMetrics{1}, std::nullopt,
                  [&](const std::optional<QUuid>& id) { selected.append(id); }, std::nullopt};
    SideView view(d);
    const QList<Side::Column> columns = Side::layout(d, &view);
    const Device& ups = rack.devices[10];
    const QPoint onUps = barOf(columns, ups.id)->rect.center().toPoint();
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, onUps);
    const double unit = RackMetrics{1}.unitHeight();
    // Units count from the bottom, so 12 − 4 = 8 of them lie above unit 4, and the extra half aims
    // at its middle.
    const QPointF empty(columns[1].section.center().x(), columns[1].section.top() + unit * (12 - 4 + 0.5));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, empty.toPoint()); // unit 4 of bay 2 is free
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));    // outside any section
    // Three clicks but two reports: the one outside any section is ignored, unlike in the rack
    // view, where a click in the margin clears the selection.
    ASSERT_EQ(selected.size(), 2);
    EXPECT_EQ(selected[0], ups.id);
    EXPECT_EQ(selected[1], std::nullopt);

    QContextMenuEvent none(QContextMenuEvent::Mouse, onUps, view.mapToGlobal(onUps));
    QApplication::sendEvent(&view, &none);
    EXPECT_EQ(view.findChild<QMenu*>(), nullptr);
    // Only the first command is given, the one behind the first entry of the menu. The view keeps
    // its own drawing, so the change takes effect through setDrawing.
    d.menu = DeviceMenu{[&](const QUuid& id) { duplicated.append(id); }, {}, {}};
    view.setDrawing(d);
    QContextMenuEvent event(QContextMenuEvent::Mouse, onUps, view.mapToGlobal(onUps));
    QApplication::sendEvent(&view, &event);
    QMenu* menu = view.findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    menu->actions()[0]->trigger();
    EXPECT_EQ(duplicated, QList<QUuid>{ups.id});
    menu->close();
}

// The demonstration rack from the side, in both appearances: every device is a bar standing out of
// its bay's ground, and the selected one is outlined apart.
TEST(SideDrawing, DemoRackSide) {
    Rack rack = demoRack();
    SideDrawing d{rack, RackMetrics{1}, rack.devices[1].id, {}, std::nullopt};
    SideDrawing none = d;
    none.selection = std::nullopt;
    // Computed once for both styles, as the layout does not take the style: colours may change
    // between them, positions may not.
    const QList<Side::Column> columns = Side::layout(d, &device);
    QList<QImage> pictures;
    for (const auto& [style, name] :
         {std::pair{DrawStyle::dark(), "demo-side-dark"}, std::pair{DrawStyle::light(), "demo-side-light"}}) {
        SCOPED_TRACE(name);
        const QSizeF size = Side::size(d, &device);
        const QImage img = picture(
            size, 2, [&](QPainter& p) { Side::paint(p, d, style); }, style.background());
        save(img, QString::fromLatin1(name));
        EXPECT_EQ(img.size(), QSize(int(std::ceil(size.width() * 2)), int(std::ceil(size.height() * 2))));
        // The same bays with no device in them: the ground each bar must stand out of.
        SideDrawing empty = none;
        // The drawing owns its rack, so emptying it here leaves the demonstration rack and the
        // other drawings as they were.
        empty.rack.devices.clear();
        const QImage ground = picture(
            size, 2, [&](QPainter& p) { Side::paint(p, empty, style); }, style.background());
        int bars = 0;
        for (const Side::Column& c : columns) {
            for (const Side::Bar& b : c.bars) {
                ++bars;
                // Just inside the bar's left edge, away from its centred text.
                const double x = b.rect.left() + 3, y = b.rect.center().y();
                // Compares the same point with and without devices. A difference within 3 counts
                // as invisible, so a bar in nearly the colour of its ground fails.
                EXPECT_FALSE(near(at(img, x, y), at(ground, x, y), 3)) << b.text.toStdString();
            }
        }
        // One bar per device over all columns: none left out and none drawn twice.
        EXPECT_EQ(bars, rack.devices.size());
        // Only the selection's outline differs from the same rack drawn with nothing selected.
        const QImage plain = picture(
            size, 2, [&](QPainter& p) { Side::paint(p, none, style); }, style.background());
        const Side::Bar* selected = barOf(columns, rack.devices[1].id);
        ASSERT_NE(selected, nullptr);
        // The outline may reach a little beyond the bar, so 3 points around it are still counted
        // as its own.
        const QRectF around = selected->rect.adjusted(-3, -3, 3, 3);
        int inside = 0, outside = 0;
        // The picture holds two pixels per point, hence the halved coordinates when testing
        // against a rectangle in points. A single changed pixel elsewhere is a failure.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != plain.pixel(x, y))
                    ++(around.contains(QPointF(x / 2.0, y / 2.0)) ? inside : outside);
        EXPECT_GT(inside, 0);
        EXPECT_EQ(outside, 0);
        pictures.append(img);
    }
    EXPECT_NE(pictures[0], pictures[1]);
}

// The side view's size is that of its columns, whatever their depths; and a paint clipped to a part
// of it draws there what the whole paint draws (on screen only the exposed part is painted).
TEST(SideDrawing, TheSizeFitsTheColumnsAndAClippedPaintMatchesTheWhole) {
    Rack rack = demoRack();
    rack.bays = 3;
    rack.bayDepths = QList<double>{800, 450.7, 1000};
    rack.bayUnits = QList<int>{rack.units, 8, rack.units};
    // Spreads the devices over the three bays in turn, so that every depth has bars in it.
    for (int i = 0; i < rack.devices.size(); ++i) rack.devices[i].bay = i % 3;
    const SideDrawing d{rack, RackMetrics{1}, rack.devices[1].id, {}, std::nullopt};
    const QList<Side::Column> columns = Side::layout(d, &device);
    const QSizeF size = Side::size(d, &device);
    // The margin to the right of the last column equals the one to the left of the first, whatever
    // lies between.
    EXPECT_DOUBLE_EQ(size.width(), columns.last().section.right() + columns.first().section.left());

    const QImage whole = picture(size, 1, [&](QPainter& p) { Side::paint(p, d, DrawStyle::dark()); },
                                 DrawStyle::dark().background());
    // At about 0.91 points per millimetre the whole is some 2180 points wide. The first clip ends
    // near 1090, inside the second column. The second runs from about 727 to 798 and takes in the
    // end of the first column, the gap and the start of the next.
    const QRectF clips[] = {{0, 0, size.width() / 2, size.height()},
                            {size.width() / 3, size.height() / 3, 71, 43},
                            {0, size.height() - 30, size.width(), 30}};
    for (const QRectF& clip : clips) {
        const QImage part = picture(size, 1, [&](QPainter& p) {
            p.setClipRect(clip);
            Side::paint(p, d, DrawStyle::dark());
        }, DrawStyle::dark().background());
        // Only pixels inside the clip are compared. A bar or title that the clip merely cuts must
        // still be painted, or its visible part would be missing here.
        EXPECT_EQ(differingInside(whole, part, clip), 0) << clip.x() << " " << clip.y();
    }
}
