/*
 * Looks up a module's table by name, for two entry functions registered here and for a name with
 * none, and asks twice each time so that the kept answer must match the first, reason included.
 */
#include "app/module.h"

#include <gtest/gtest.h>

namespace {

struct Table {
    int answer;
};
const Table kTable{42};

const void* answering(int version) {
    return version == zr::Module::kInterface ? &kTable : nullptr;
}
// Gives null for any number, as an entry does when it has no table for the interface asked for.
// The lookup must then give the version reason, not the one for a module that is not found.
const void* fromAnotherVersion(int) {
    return nullptr;
}

TEST(Module, ATableComesFromItsEntryOrAReasonIsGiven) {
    zr::Module::registerBuiltIn(QStringLiteral("test-answering"), answering);
    zr::Module::registerBuiltIn(QStringLiteral("test-other-version"), fromAnotherVersion);
    struct Case {
        const char* name;
        bool found;
        QString reason;
    };
    const Case cases[] = {
        {"test-answering", true, {}},
        {"test-other-version", false,
         QStringLiteral("Le module « test-other-version » ne correspond pas à cette version du programme.")},
        {"test-missing", false,
         QStringLiteral("Le module « test-missing » est introuvable à côté du programme.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int time = 0; time < 2; ++time) { // the second answer is the kept one
            QString reason;
            const auto* table = zr::Module::table<Table>(QString::fromUtf8(c.name), &reason);
            EXPECT_EQ(table != nullptr, c.found);
            if (table) {
                EXPECT_EQ(table->answer, 42);
            }
            EXPECT_EQ(reason, c.reason);
        }
    }
}

} // namespace
