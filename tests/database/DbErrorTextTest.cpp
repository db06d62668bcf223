// The engines' error texts as a person reads them: the common ones recognised on both
// engines, said in Italian with the engine's words in brackets, and a password never shown.

#include "database/DbErrorText.h"
#include "database/DbError.h"

#include <gtest/gtest.h>

using namespace liqiva;

namespace {

TEST(DbErrorText, RecognisesTheCommonProblems)
{
    const struct {
        const char *text;
        const char *code;
        DbProblem problem;
    } cases[] = {
        {"file is not a database", "26", DbProblem::NotADatabase},
        {"no such table: RisultatoLiquidazioneIva", "1", DbProblem::NoSchema},
        {"ERROR:  relation \"risultatoliquidazioneiva\" does not exist\nLINE 1: SELECT", "42P01", DbProblem::NoSchema},
        {"database is locked", "5", DbProblem::Busy},
        {"ERROR:  canceling statement due to statement timeout", "57014", DbProblem::Timeout},
        {"attempt to write a readonly database", "8", DbProblem::ReadOnly},
        {"unable to open database file", "14", DbProblem::CannotOpen},
        {"connection to server at \"127.0.0.1\", port 1 failed: Connection refused\r\n\tIs the server running?", "",
         DbProblem::NoServer},
        {"timeout expired", "", DbProblem::NoServer},
        {"FATAL:  password authentication failed for user \"anna\"", "28P01", DbProblem::Login},
        {"FATAL:  database \"liq\" does not exist", "3D000", DbProblem::NoSuchDatabase},
        {"ERROR:  permission denied for table passwordutente", "42501", DbProblem::Denied},
        // a value in quotes that merely starts with "database" is not a missing database
        {"ERROR:  invalid input syntax for type integer: \"database \"", "22P02", DbProblem::Other},
        {"UNIQUE constraint failed: Iva.IDIva", "2067", DbProblem::Other},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const DbError e(QString::fromUtf8(c.text), QString::fromLatin1(c.code));
        EXPECT_EQ(classifyDbError(e), c.problem);
        const QString told = explainDbError(e);
        EXPECT_FALSE(told.contains(u'\r'));
        EXPECT_FALSE(told.contains(u'\n'));
        if (c.problem != DbProblem::Other) {
            // our sentence first, the engine's words after it in brackets
            EXPECT_TRUE(told.endsWith(u")"_qs)) << told.toStdString();
            EXPECT_GT(told.indexOf(u'('), 10) << told.toStdString();
            EXPECT_TRUE(told.contains(QString::fromUtf8(c.text).simplified().left(20))) << told.toStdString();
        }
    }
}

TEST(DbErrorText, NeverShowsAPassword)
{
    const char *urls[] = {
        "postgresql://anna:segreta@127.0.0.1:5432/liq",
        "postgresql://anna:seg@reta@127.0.0.1/liq",
        "postgresql://anna:seg/reta?x@127.0.0.1/liq",
        "postgresql://anna@127.0.0.1/liq?password=segreta&sslmode=disable",
        "host=127.0.0.1 password=segreta dbname=liq",
    };
    for (const char *url : urls) {
        SCOPED_TRACE(url);
        const QString shown = maskPassword(QString::fromUtf8(url));
        EXPECT_FALSE(shown.contains(u"segreta"_qs)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(u"reta"_qs)) << shown.toStdString();
        EXPECT_TRUE(shown.contains(u"liq"_qs)) << shown.toStdString();
        // the error of an address holds the address: masked there too
        EXPECT_FALSE(explainDbError(DbError(QString::fromUtf8(url), QString())).contains(u"segreta"_qs));
    }
    // An address without a password is shown whole.
    EXPECT_EQ(maskPassword(u"postgresql://anna@127.0.0.1:5432/liq"_qs), u"postgresql://anna@127.0.0.1:5432/liq"_qs);
    EXPECT_EQ(maskPassword(u"sqlite:/tmp/a:b@c.db"_qs), u"sqlite:/tmp/a:b@c.db"_qs);
}

} // namespace
