/*
 * Checks the rows of text behind the rack tables and the CSV file built from them. Devices are
 * sorted, then turned into nomenclature, power and cable rows, whose numbers carry a decimal comma
 * and a unit; the CSV sets three tables one after another with a blank line between. Small racks
 * from the fixtures pin down single cells, and a last test has Python's csv module read a full
 * rack back to show that the quoting holds for another reader. Bays are counted from 0 in the
 * model and from 1 in the printed rows.
 */
#include "export/racktables.h"

#include "cabling/autocable.h"
#include "library/sample.h"
#include "power/circuits.h"
#include "power/power_fixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zr;
using namespace zr::test;

namespace {

// A device of 0 W, since these tests care for its place alone.
Device at(const QString& name, int bay, int u, bool rear = false) {
    Device d = device(name, 0, u);
    d.bay = bay;
    d.rear = rear;
    return d;
}

QStringList names(const QList<Device>& devices) {
    QStringList out;
    for (const Device& d : devices) out << d.name;
    return out;
}

} // namespace

TEST(SortedDevices, BayThenHighestUnitFirstStable) {
    Rack rack;
    rack.bays = 2;
    // The list is given out of order on purpose. Bay 0 comes first, and within a bay the higher
    // unit leads, so b1u10 stands before b1u3. b1u3 and b1u3rear tie on both and must keep the
    // order of the list.
    rack.devices = {at("b1u3", 1, 3), at("b0u1", 0, 1), at("b1u10", 1, 10), at("b1u3rear", 1, 3, true),
                    at("b0u5", 0, 5)};
    EXPECT_EQ(names(Export::sortedDevices(rack)),
              (QStringList{"b0u5", "b0u1", "b1u10", "b1u3", "b1u3rear"}));
}

TEST(NomenclatureRow, NineColumns) {
    Device d = device(QStringLiteral("Cam 1"), 950.6, 4);
    d.bay = 1;
    d.rear = true;
    d.spec.weightKG = 12.34;
    d.ip = QStringLiteral("10.0.0.2");
    d.note = QStringLiteral("spare");
    const QStringList row = Export::nomenclatureRow(d);
    ASSERT_EQ(row.size(), 9);
    EXPECT_EQ(row[0], QStringLiteral("2"));
    EXPECT_EQ(row[1], d.positionText());
    EXPECT_EQ(row[2], QStringLiteral("AR"));
    EXPECT_EQ(row[3], QStringLiteral("Cam 1"));
    EXPECT_EQ(row[4], QStringLiteral("Zelvar Cam 1"));
    EXPECT_EQ(row[5], QStringLiteral("12,3 kg"));
    EXPECT_EQ(row[6], QStringLiteral("950 W"));
    EXPECT_EQ(row[7], QStringLiteral("10.0.0.2"));
    EXPECT_EQ(row[8], QStringLiteral("spare"));
    // A missing note gives an empty cell, not a shorter row, so the columns stay in line.
    d.note.reset();
    d.rear = false;
    EXPECT_EQ(Export::nomenclatureRow(d)[2], QStringLiteral("AV"));
    EXPECT_EQ(Export::nomenclatureRow(d)[8], QString());
}

TEST(LoadText, PercentRoundedHalfAwayOrOverload) {
    struct Case {
        const char* name;
        double watts, amps;
        QString expected;
    };
    // The capacity is amps × 230 V, 3680 W at 16 A. 3000 / 3680 = 81.5 % prints as 82, and 3680
    // itself is still 100 %, as overload starts above it. With 0 A there is nothing to divide by,
    // so the load alone decides; 1e300 W must be caught before it is turned into a whole number.
    const Case cases[] = {
        {"3000 W on 16 A", 3000, 16, "82 %"},
        {"3700 W on 16 A", 3700, 16, "SURCHARGE"},
        {"exactly full", 3680, 16, "100 %"},
        {"tie rounds away from zero", 460, 16, "13 %"}, // 460 / 3680 = 12.5 % exactly
        {"empty circuit", 0, 16, "0 %"},
        {"0 A, nothing on it", 0, 0, "0 %"},
        {"0 A, a load", 10, 0, "SURCHARGE"},
        {"absurd power", 1e300, 16, "SURCHARGE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Export::loadText(c.watts, c.amps), c.expected);
    }
}

TEST(PowerRows, CircuitsThenUnassigned) {
    Circuit c = circuit(QStringLiteral("Départ é"), 16);
    Device a = mainsDevice(QStringLiteral("A"), 3000, 1);
    a.circuitID = c.id;
    // The listed measure is what makes the source column read "fiche" for this device; C has a
    // figure but no such mark and reads "estimée".
    a.spec.checked = QList<Measure>{Measure::power};
    Device b = mainsDevice(QStringLiteral("B"), 0, 2); // a power input, no figure
    Device other = mainsDevice(QStringLiteral("C"), 100, 3);
    Rack rack = rackOf({a, b, other});
    rack.circuits = QList<Circuit>{c};
    const auto rows = Export::powerRows(rack);
    ASSERT_EQ(rows.size(), 4u);
    // The total row comes before the circuit's devices, with the name in capitals, accent
    // included, and is the one that carries the load. Current is watts / 230: 3000 gives 13.04,
    // printed 13, and 100 gives 0.43, printed 0,4.
    EXPECT_EQ(rows[0], (QStringList{"DÉPART É", "Total (16 A)", "", "3000 W", "13 A", "", "82 %"}));
    EXPECT_EQ(rows[1], (QStringList{"Départ é", "A", "Zelvar A", "3000 W", "13 A", "fiche", ""}));
    EXPECT_EQ(rows[2], (QStringList{"Non affecté", "B", "Zelvar B", "?", "?", "manquante", ""}));
    EXPECT_EQ(rows[3], (QStringList{"Non affecté", "C", "Zelvar C", "100 W", "0,4 A", "estimée", ""}));

    // A keeps the identifier of a circuit that the rack no longer lists. With no circuits, the
    // total row goes and the first column is blank for each device.
    rack.circuits.reset();
    const auto plain = Export::powerRows(rack);
    ASSERT_EQ(plain.size(), 3u);
    for (const auto& row : plain) EXPECT_EQ(row[0], QString());
}

TEST(CableRows, StoredOrEstimatedLengthAndMissingEnds) {
    Device a = device(QStringLiteral("Cam"), 0, 1, {ports(Signal::sdi, PortDirection::output)});
    Device b = device(QStringLiteral("Mix"), 0, 2, {ports(Signal::sdi, PortDirection::input)});
    Rack rack = rackOf({a, b});
    Cable stored = cable(a, "0.0", b, "0.0");
    stored.length = 2.5;
    stored.note = QStringLiteral("C1");
    stored.format = QStringLiteral("1080p50");
    Cable estimated = cable(a, "0.0", b, "0.0");
    Cable broken;
    // Both ends fail in different ways: the first names a device that the rack does not hold, the
    // second a port that its device lacks. The row is still printed, with the name "Mix" kept and
    // the unknown cells empty.
    broken.from = {QUuid::createUuid(), QStringLiteral("0.0")};
    broken.to = {b.id, QStringLiteral("9.9")};
    rack.cables = {stored, estimated, broken};
    const auto rows = Export::cableRows(rack);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (QStringList{"1", "SDI", "Cam", "P", "Mix", "P", "2,5 m", "1080p50", "C1"}));
    EXPECT_EQ(rows[1][6], fr(rack.estimatedLength(estimated)) + QStringLiteral(" m"));
    EXPECT_EQ(rows[2][1], QString());
    EXPECT_EQ(rows[2][2], QString());
    EXPECT_EQ(rows[2][4], QStringLiteral("Mix"));
    EXPECT_EQ(rows[2][5], QString());
}

TEST(RackCsv, EmptyRackHasTheThreeHeadersOnly) {
    Rack rack;
    const QString text = Export::csvText(rack);
    EXPECT_TRUE(text.startsWith(QChar(0xFEFF)));
    // Three headers and two blank lines make five parts. A line end after the last header would
    // make a sixth, so the count also shows that there is none. mid(1) skips the byte order mark,
    // one character here and three bytes in UTF-8.
    const QStringList lines = text.mid(1).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("\"Baie\";\"U\";\"Face\"")));
    EXPECT_EQ(lines[1], QString());
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("\"Départ\"")));
    EXPECT_EQ(lines[3], QString());
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("\"N°\"")));
    const QByteArray bytes = Export::csvBytes(rack);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(bytes.endsWith("\n"));
}

TEST(RackCsv, QuotesSeparatorsAndFormulaGuard) {
    struct Case {
        const char* name;
        QString text;
        QString field;
    };
    // A spreadsheet may take a field that starts with =, +, -, @ or a tab as a formula, so an
    // apostrophe is put in front. An equals sign further in is left as it is.
    const Case cases[] = {
        {"quote doubled", QStringLiteral("Cam \"A\""), QStringLiteral("\"Cam \"\"A\"\"\"")},
        {"separator kept", QStringLiteral("a;b"), QStringLiteral("\"a;b\"")},
        {"formula", QStringLiteral("=SUM(A1)"), QStringLiteral("\"'=SUM(A1)\"")},
        {"plus", QStringLiteral("+33 6"), QStringLiteral("\"'+33 6\"")},
        {"minus", QStringLiteral("-x"), QStringLiteral("\"'-x\"")},
        {"at", QStringLiteral("@cmd"), QStringLiteral("\"'@cmd\"")},
        {"tab", QStringLiteral("\tx"), QStringLiteral("\"'\tx\"")},
        {"inner equals", QStringLiteral("a=b"), QStringLiteral("\"a=b\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Device d = device(c.text, 10);
        // The same text goes into a middle field and the last one, so the checks below cover a
        // field followed by a separator and one that ends the line. No case holds a CR LF, which
        // the split into lines would cut.
        d.note = c.text;
        const QString text = Export::csvText(rackOf({d}));
        const QString deviceLine = text.split(QStringLiteral("\r\n"))[1];
        EXPECT_TRUE(deviceLine.contains(QStringLiteral(";") + c.field + QStringLiteral(";"))) << deviceLine.toStdString();
        EXPECT_TRUE(deviceLine.endsWith(c.field)) << deviceLine.toStdString();
    }
}

TEST(RackCsv, ReadBackByPythonsCsvModule) {
    Project project = Sample::project();
    Rack rack = project.racks.front();
    autoCable(rack);
    distribute(rack);
    // One name with the hard cases together: quotes, a separator and a bare line feed that must
    // not start a new row.
    rack.devices[0].name = QStringLiteral("Nom \"cité\"; =1+1\nligne");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rack.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Export::csvBytes(rack));
    file.close();
    // Checks the raw bytes first: the line feeds without a carriage return must be as many as
    // those inside the name, and more than none. It then prints the number of rows and, for each
    // row, its field count and its fields joined by bars, with line feeds escaped so that a row
    // stays on one line.
    const QString script = QStringLiteral(R"(
import csv, sys
raw = open(sys.argv[1], 'rb').read()
assert raw.startswith(b'\xef\xbb\xbf'), 'bom'
assert not raw.endswith(b'\n'), 'final newline'
assert raw.count(b'\n') - raw.count(b'\r\n') == raw.count(b'\nligne') > 0, 'bare LFs only inside the quoted name'
rows = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline=''), delimiter=';'))
print(len(rows))
for r in rows: print(len(r), '|'.join(r).replace('\n', '\\n'))
)");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList out = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const auto sorted = Export::sortedDevices(rack);
    const auto power = Export::powerRows(rack);
    const auto cables = Export::cableRows(rack);
    // Header, devices, blank, header, power rows, blank, header, cables: five rows more than the
    // three tables hold. The name with a line feed must count as one row.
    const qsizetype expectedRows = 1 + sorted.size() + 1 + 1 + static_cast<qsizetype>(power.size()) + 1 + 1 +
                                   static_cast<qsizetype>(cables.size());
    ASSERT_EQ(out.front().toLongLong(), expectedRows);
    EXPECT_EQ(out[1], QStringLiteral("11 Baie|U|Face|Étiquette|Marque|Modèle|Hauteur|Poids kg|Puissance W|IP|Note"));
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        SCOPED_TRACE(i);
        // Element 0 is the row count and element 1 the header, so device i is at 2 + i. The part
        // before the first space is the field count, the rest the fields.
        const QStringList fields = out[2 + i].section(QLatin1Char(' '), 1).split(QLatin1Char('|'));
        ASSERT_EQ(out[2 + i].section(QLatin1Char(' '), 0, 0), QStringLiteral("11"));
        EXPECT_EQ(fields[0], QString::number(sorted[i].bay + 1));
        EXPECT_EQ(fields[1], QString::number(sorted[i].u));
        EXPECT_EQ(fields[5], sorted[i].spec.model);
    }
    EXPECT_TRUE(out.join('\n').contains(QStringLiteral("'Nom \"cité\"; =1+1\\nligne")) ||
                out.join('\n').contains(QStringLiteral("Nom \"cité\"; =1+1\\nligne")));
    EXPECT_GT(cables.size(), 0u);
    EXPECT_GT(power.size(), 0u);
    // A blank row prints as "0 ", a zero and print's separator, so it survives the skipping of
    // empty parts above and marks the end of the devices.
    EXPECT_EQ(out[2 + sorted.size()], QStringLiteral("0 "));
}
