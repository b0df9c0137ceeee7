/*
 * Checks that the JSON document type reads text into values, hands them out by index or key, and
 * writes them back. The reading tests go through parsed, which also asserts that no parse error
 * was reported, and then walk down from root(). A document can also be built by hand: nodes are
 * created, joined with append and insert, and made reachable with setRoot before writing. Reading
 * is lenient, with undefined, zero or empty results for a missing element or a wrong kind.
 */
#include "model/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace zr::json;

namespace {

// Uses EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
// function that returns one. After a parse error the test therefore goes on with the document it
// got.
Document parsed(const QByteArray& text) {
    ParseError error;
    Document doc = Document::parse(text, error);
    EXPECT_EQ(error.kind, ParseError::Kind::none) << text.toStdString();
    return doc;
}

// Containers within containers, so that children waiting for their container's end never mix
// with those of a container opened inside it.
TEST(Json, NestedContainersKeepTheirOwnChildren) {
    const Document doc = parsed(R"({"a":[1,{"b":[2,3],"c":{}},[],[[4]]],"d":"x","e":{"f":[5,{"g":6}]}})");
    const Value root = doc.root();
    ASSERT_TRUE(root.isObject());
    EXPECT_EQ(root.size(), 3u);
    const Value a = root["a"];
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a.at(0).toDouble(), 1);
    EXPECT_EQ(a.at(1)["b"].size(), 2u);
    EXPECT_EQ(a.at(1)["b"].at(1).toDouble(), 3);
    EXPECT_TRUE(a.at(1)["c"].isObject());
    EXPECT_EQ(a.at(1)["c"].size(), 0u);
    EXPECT_EQ(a.at(2).size(), 0u);
    EXPECT_EQ(a.at(3).at(0).at(0).toDouble(), 4);
    EXPECT_EQ(root["d"].toString(), QStringLiteral("x"));
    EXPECT_EQ(root["e"]["f"].at(1)["g"].toDouble(), 6);
    EXPECT_EQ(root.keyAt(0), "a");
    EXPECT_EQ(root.keyAt(2), "e");
    EXPECT_EQ(root.valueAt(1).toString(), QStringLiteral("x"));
    // Out of range and wrong kinds read as undefined.
    EXPECT_TRUE(a.at(4).isUndefined());
    EXPECT_TRUE(root["zz"].isUndefined());
    EXPECT_TRUE(a["b"].isUndefined());
    EXPECT_TRUE(root.at(0).isUndefined());
    // Unlike a value, a key out of range has no undefined state and reads as an empty string.
    EXPECT_EQ(root.keyAt(3), "");
}

TEST(Json, ScalarsReadBackAsWritten) {
    const Document doc = parsed(
        R"([true,false,null,0,-0,12,-7.25,1e3,2.5E-2,1e-400,9007199254740993,"","a\"b\\\u00e9\ud83d\ude00",1.7976931348623157e308])");
    const Value v = doc.root();
    ASSERT_EQ(v.size(), 14u);
    EXPECT_TRUE(v.at(0).isBool() && v.at(0).toBool());
    EXPECT_TRUE(v.at(1).isBool() && !v.at(1).toBool());
    EXPECT_TRUE(v.at(2).isNull());
    EXPECT_EQ(v.at(3).toDouble(), 0.0);
    // A plain comparison would not do, as -0.0 equals 0.0. The sign bit shows that the minus was
    // kept.
    EXPECT_TRUE(std::signbit(v.at(4).toDouble()));
    EXPECT_EQ(v.at(5).toDouble(), 12.0);
    EXPECT_EQ(v.at(6).toDouble(), -7.25);
    EXPECT_EQ(v.at(7).toDouble(), 1000.0);
    EXPECT_EQ(v.at(8).toDouble(), 0.025);
    EXPECT_EQ(v.at(9).toDouble(), 0.0); // too small: zero
    // The text holds 2^53 + 1, which a double cannot represent, so it is rounded to 2^53.
    EXPECT_EQ(v.at(10).toDouble(), 9007199254740992.0);
    EXPECT_EQ(v.at(11).toString(), QString());
    EXPECT_EQ(v.at(12).toString(), QString::fromUtf8("a\"b\\\xC3\xA9\xF0\x9F\x98\x80"));
    EXPECT_EQ(v.at(13).toDouble(), 1.7976931348623157e308);
    EXPECT_EQ(v.at(0).toDouble(), 0.0); // not a number
    EXPECT_EQ(v.at(5).toString(), QString());
}

// Duplicates are not removed: the size counts both "k" entries, although a lookup by key reaches
// just the first. "kk" shows that whole keys are compared, not their beginnings.
TEST(Json, TheFirstOfTwoEqualKeysIsRead) {
    const Document doc = parsed(R"({"k":1,"k":2,"kk":3})");
    EXPECT_EQ(doc.root()["k"].toDouble(), 1);
    EXPECT_EQ(doc.root()["kk"].toDouble(), 3);
    EXPECT_EQ(doc.root().size(), 3u);
}

// Keys are sorted at every depth while lists keep their order. The indented form ends with a line
// break, the compact one does not.
TEST(Json, AParsedDocumentWritesItsKeysSorted) {
    const Document doc = parsed(R"( { "b" : [1, 2.5, "t\n"], "a" : {"z": null, "y": true} } )");
    EXPECT_EQ(doc.write(false), QByteArray(R"({"a":{"y":true,"z":null},"b":[1,2.5,"t\n"]})"));
    EXPECT_EQ(doc.write(true),
              QByteArray("{\n  \"a\": {\n    \"y\": true,\n    \"z\": null\n  },\n  \"b\": [\n    1,\n"
                         "    2.5,\n    \"t\\n\"\n  ]\n}\n"));
}

// The keys go in as z, a, m and come out sorted. JSON has no NaN, so that number is written as 0.
TEST(Json, ABuiltDocumentReadsAndWritesWhatWasPut) {
    Document doc;
    const auto root = doc.object();
    const auto list = doc.array();
    doc.append(list, doc.integer(3));
    doc.append(list, doc.number(0.5));
    doc.append(list, doc.number(std::nan(""))); // never written as such
    doc.append(list, doc.string(u"Régie"));
    doc.insert(root, "z", list);
    doc.insert(root, "a", doc.boolean(true));
    doc.insert(root, "m", doc.ascii("id"));
    doc.setRoot(root);
    EXPECT_EQ(doc.write(false), QByteArray("{\"a\":true,\"m\":\"id\",\"z\":[3,0.5,0,\"R\xC3\xA9gie\"]}"));

    const Document back = parsed(doc.write(true));
    EXPECT_EQ(back.root()["z"].at(3).toString(), QStringLiteral("Régie"));
    EXPECT_EQ(back.root()["z"].at(0).toDouble(), 3);
    EXPECT_EQ(back.root()["m"].toString(), QStringLiteral("id"));
}

// A long flat list and many small records: every element is reached, in order.
TEST(Json, LongListsAndManyRecordsReadWhole) {
    // Each pass of the two loops below leaves a trailing comma, so the closing "7" and "{}" make
    // the text valid and bring the lists to 100001 and 20001 elements.
    std::string text = "{\"n\":[";
    for (int i = 0; i < 100000; ++i)
        text += std::to_string(i % 10) + ",";
    text += "7],\"r\":[";
    for (int i = 0; i < 20000; ++i)
        text += "{\"i\":" + std::to_string(i) + ",\"s\":\"x\"},";
    text += "{}]}";
    const Document doc = parsed(QByteArray::fromStdString(text));
    const Value n = doc.root()["n"];
    ASSERT_EQ(n.size(), 100001u);
    // The step shares no factor with 10, so the samples run through all ten digits and an element
    // out of place is likely to show.
    for (std::uint32_t i = 0; i < 100000; i += 997)
        EXPECT_EQ(n.at(i).toDouble(), double(i % 10));
    EXPECT_EQ(n.at(100000).toDouble(), 7);
    const Value r = doc.root()["r"];
    ASSERT_EQ(r.size(), 20001u);
    EXPECT_EQ(r.at(12345)["i"].toDouble(), 12345);
    EXPECT_EQ(r.at(19999)["s"].toString(), QStringLiteral("x"));
    EXPECT_EQ(r.at(20000).size(), 0u);
}

} // namespace
