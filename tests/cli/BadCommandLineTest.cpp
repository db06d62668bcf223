// liqiva on bad command lines and unusable databases: every line of the table ends with its
// exit code (2 bad arguments, 1 refused), a message a person can act on, and no file created
// or changed. Runs the built liqiva as a child process.

#include "database/Connection.h"
#include "support/LiqivaRun.h"

#include <QFile>
#include <QHash>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace liqiva;
using namespace liqiva::test;

namespace {

// A command with a line that would run, its options that take a key and the ones that
// must be there.
struct CommandLine {
    QString name;
    QStringList good; // --db first
    QStringList required;
    QStringList keys;
    QStringList flags;
};

QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
}

const QList<CommandLine> &commandLines()
{
    static const QList<CommandLine> lines = {
        {u"settle"_qs, words("--db @demo --user 1 --activity 1 --vat-year 2024 --period 3 --json"),
         words("db user activity vat-year period"), words("user activity vat-year"), words("json save yes no-rebuild")},
        {u"show"_qs, words("--db @demo --user 1 --id 1 --json"), words("db user id"), words("user id"), words("json")},
        {u"delete"_qs, words("--db @demo --user 1 --id 1"), words("db user id"), words("user id"), words("yes")},
        {u"list"_qs, words("--db @demo --user 1 --company 1 --json"), words("db user company"), words("user company"),
         words("json")},
        {u"launch"_qs, words("--db @demo --user 1 --company 1 --activity 1"), words("db"),
         words("user company activity branch function"), words("wait")},
        {u"schema"_qs, words("--db @new"), words("db"), {}, {}},
        {u"demo"_qs, words("--db @new --scale 1"), words("db"), {}, {}},
    };
    return lines;
}

struct Case {
    QString label;
    QStringList words; // command first
    int exitCode;
};

// The line without an option and its value.
QStringList without(const QStringList &words, const QString &option)
{
    QStringList out = words;
    const qsizetype at = out.indexOf(u"--"_qs + option);
    if (at >= 0) {
        out.remove(at);
        if (at < out.size() && !out[at].startsWith(u"--"_qs))
            out.remove(at);
    }
    return out;
}

QStringList withValue(const QStringList &words, const QString &option, const QString &value)
{
    return without(words, option) << u"--"_qs + option << value;
}

// Values that are not a key: a key is a whole number from 1 to 2147483647.
const QStringList badKeys = {u"abc"_qs, u""_qs, u"1.5"_qs, u"0"_qs, u"2147483648"_qs, u"+1"_qs};

std::vector<Case> badLines()
{
    std::vector<Case> cases;
    auto add = [&](const QString &label, const QString &command, const QStringList &words, int code) {
        cases.push_back({command + u": "_qs + label, QStringList{command} + words, code});
    };
    for (const CommandLine &c : commandLines()) {
        add(u"nothing"_qs, c.name, {}, 2);
        for (const QString &o : c.required)
            add(u"without --"_qs + o, c.name, without(c.good, o), 2);
        add(u"unknown option"_qs, c.name, c.good + QStringList{u"--metod"_qs, u"2"_qs}, 2);
        add(u"unknown switch"_qs, c.name, c.good + QStringList{u"--jsn"_qs}, 2);
        add(u"stray word"_qs, c.name, c.good + QStringList{u"extra"_qs}, 2);
        add(u"--db repeated"_qs, c.name, c.good + QStringList{u"--db"_qs, c.good[1]}, 2);
        add(u"--db swallowing the next option"_qs, c.name, QStringList{u"--db"_qs} + c.good.mid(2), 2);
        for (const QString &k : c.keys) {
            for (const QString &v : badKeys)
                add(QStringLiteral("--%1 \"%2\"").arg(k, v), c.name, withValue(c.good, k, v), 2);
            add(u"--"_qs + k + u" repeated"_qs, c.name, withValue(c.good, k, u"1"_qs) << u"--"_qs + k << u"1"_qs, 2);
            add(u"--"_qs + k + u" without value"_qs, c.name, without(c.good, k) << u"--"_qs + k, 2);
        }
        for (const QString &f : c.flags) {
            add(u"--"_qs + f + u"=1"_qs, c.name, without(c.good, f) << u"--"_qs + f + u"=1"_qs, 2);
            add(u"--"_qs + f + u" yes"_qs, c.name, without(c.good, f) << u"--"_qs + f << u"yes"_qs, 2);
        }
        // Addresses that cannot be read are bad arguments.
        for (const QString &url :
             {u"mysql://anna:segreta@localhost/liq"_qs, u"demo.db"_qs, u"postgresql://anna:segreta@[::1/liq"_qs})
            add(u"--db "_qs + url, c.name, withValue(c.good, u"db"_qs, url), 2);
        // Databases that cannot be used are refused.
        QStringList unusable = {u"@dir"_qs, u"@text"_qs, u"@closed"_qs, u"@deadpg"_qs, u"@deadsock"_qs};
        if (c.name != u"schema"_qs && c.name != u"demo"_qs)
            unusable << u"@missing"_qs << u"@empty"_qs << u"@other"_qs;
        for (const QString &db : unusable)
            add(u"--db "_qs + db, c.name, withValue(c.good, u"db"_qs, db), 1);
    }
    // Ranges of the options that are not keys.
    const CommandLine &settle = commandLines().at(0);
    for (const QString &v : {u"14"_qs, u"-1"_qs, u"abc"_qs, u"99999999999"_qs})
        add(u"--period "_qs + v, u"settle"_qs, withValue(settle.good, u"period"_qs, v), 2);
    for (const QString &v : {u"3"_qs, u"-1"_qs, u"due"_qs})
        add(u"--method "_qs + v, u"settle"_qs, withValue(settle.good, u"method"_qs, v), 2);
    const CommandLine &demo = commandLines().at(6);
    for (const QString &v : {u"0"_qs, u"1001"_qs, u"-5"_qs, u"molte"_qs, u"2147483648"_qs})
        add(u"--scale "_qs + v, u"demo"_qs, withValue(demo.good, u"scale"_qs, v), 2);
    // Keys that are whole numbers in range but name no row: refused, not a bad argument.
    add(u"user not there"_qs, u"settle"_qs, withValue(settle.good, u"user"_qs, u"2147483647"_qs), 1);
    add(u"activity not there"_qs, u"settle"_qs, withValue(settle.good, u"activity"_qs, u"2147483647"_qs), 1);
    add(u"VAT year not there"_qs, u"settle"_qs, withValue(settle.good, u"vat-year"_qs, u"1999"_qs), 1);
    add(u"settlement not there"_qs, u"show"_qs, withValue(commandLines().at(1).good, u"id"_qs, u"2147483647"_qs), 1);
    add(u"settlement not there"_qs, u"delete"_qs, withValue(commandLines().at(2).good, u"id"_qs, u"2147483647"_qs), 1);
    add(u"company not there"_qs, u"list"_qs, withValue(commandLines().at(3).good, u"company"_qs, u"2147483647"_qs), 1);
    add(u"unknown command"_qs, u"liquida"_qs, {u"--db"_qs, u"@demo"_qs}, 2);
    return cases;
}

class BadCommandLine : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir();
        const QString f = folder->path();
        places = {
            {u"@demo"_qs, u"sqlite:"_qs + f + u"/demo.db"_qs},
            {u"@new"_qs, u"sqlite:"_qs + f + u"/nuovo.db"_qs},
            {u"@missing"_qs, u"sqlite:"_qs + f + u"/manca.db"_qs},
            {u"@dir"_qs, u"sqlite:"_qs + f + u"/cartella"_qs},
            {u"@text"_qs, u"sqlite:"_qs + f + u"/testo.db"_qs},
            {u"@empty"_qs, u"sqlite:"_qs + f + u"/vuoto.db"_qs},
            {u"@other"_qs, u"sqlite:"_qs + f + u"/altro.db"_qs},
            {u"@closed"_qs, u"sqlite:"_qs + f + u"/chiuso.db"_qs},
            {u"@deadpg"_qs, u"postgresql://anna:segreta@127.0.0.1:1/liq"_qs},
            {u"@deadsock"_qs, u"postgresql://anna:segreta@/liq?host="_qs + f + u"/cartella"_qs},
        };
        if (liqivaProgram().isEmpty())
            return;
        demoMade = runLiqiva({u"demo"_qs, u"--db"_qs, places[u"@demo"_qs]}, f).exitCode == 0;
        QDir(f).mkdir(u"cartella"_qs);
        auto write = [&](const QString &name, const QByteArray &content) {
            QFile file(f + u"/"_qs + name);
            file.open(QIODevice::WriteOnly);
            file.write(content);
        };
        write(u"testo.db"_qs, "Questo file contiene del testo, non un database.\r\nSeconda riga.\n");
        write(u"vuoto.db"_qs, {});
        write(u"chiuso.db"_qs, QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\0'));
        QFile(f + u"/chiuso.db"_qs).setPermissions(QFileDevice::Permissions());
        {
            auto other = Connection::open(places[u"@other"_qs], Connection::Create::Yes);
            other->executeRaw(u"CREATE TABLE Altro (A INTEGER)"_qs);
        }
    }
    void SetUp() override
    {
        if (liqivaProgram().isEmpty())
            GTEST_SKIP() << "LIQIVA_BIN_DIR does not hold liqiva";
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    static QStringList resolved(const QStringList &words)
    {
        QStringList out;
        for (const QString &w : words)
            out << places.value(w, w);
        return out;
    }

    static inline QTemporaryDir *folder = nullptr;
    static inline QHash<QString, QString> places;
    static inline bool demoMade = false;
};

TEST_F(BadCommandLine, EndsWithItsExitCodeAMessageAndNoFileChanged)
{
    ASSERT_TRUE(demoMade);
    const std::vector<Case> cases = badLines();
    ASSERT_GT(cases.size(), 150u);
    const QStringList before = folderSnapshot(folder->path());
    for (const Case &c : cases) {
        const QStringList words = resolved(c.words);
        SCOPED_TRACE((c.label + u"   liqiva "_qs + words.join(u' ')).toStdString());
        const LiqivaRun r = runLiqiva(words, folder->path());
        expectFailure(r, c.exitCode);
        EXPECT_EQ(folderSnapshot(folder->path()), before) << "a file was created or changed";
        if (HasFailure())
            return; // one clear failure rather than hundreds of copies of it
    }
}

// The reasons a person needs: what is wrong and what to do.
TEST_F(BadCommandLine, MessagesSayWhatIsWrongAndWhatToDo)
{
    ASSERT_TRUE(demoMade);
    const CommandLine &settle = commandLines().at(0);
    const struct {
        const char *label;
        QStringList words;
        QStringList said; // each must be in the message
    } cases[] = {
        {"missing file", withValue(settle.good, u"db"_qs, u"@missing"_qs), {u"non esiste"_qs, u"liqiva schema"_qs}},
        {"empty file", withValue(settle.good, u"db"_qs, u"@empty"_qs), {u"vuoto"_qs, u"liqiva schema"_qs}},
        {"without the tables", withValue(settle.good, u"db"_qs, u"@other"_qs), {u"tabelle"_qs, u"liqiva schema"_qs}},
        {"folder", withValue(settle.good, u"db"_qs, u"@dir"_qs), {u"cartella"_qs}},
        {"text file", withValue(settle.good, u"db"_qs, u"@text"_qs), {u"non è un database"_qs}},
        {"server refusing",
         withValue(settle.good, u"db"_qs, u"@deadpg"_qs),
         {u"server PostgreSQL non risponde"_qs, u"127.0.0.1"_qs}},
        {"no server on the socket",
         withValue(settle.good, u"db"_qs, u"@deadsock"_qs),
         {u"server PostgreSQL non risponde"_qs}},
        {"period out of range", withValue(settle.good, u"period"_qs, u"14"_qs), {u"da 0 a 13"_qs}},
        {"key out of range", withValue(settle.good, u"user"_qs, u"2147483648"_qs), {u"da 1 a 2147483647"_qs}},
        {"mistyped option", settle.good + QStringList{u"--metod"_qs, u"2"_qs}, {u"--metod"_qs, u"--method"_qs}},
        {"= form", without(settle.good, u"save"_qs) << u"--save=yes"_qs, {u"--save=yes"_qs}},
        {"value after a switch", settle.good + QStringList{u"--save"_qs, u"yes"_qs}, {u"interruttore"_qs}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const LiqivaRun r = runLiqiva(resolved(QStringList{u"settle"_qs} + c.words), folder->path());
        for (const QString &s : c.said)
            EXPECT_TRUE(r.err.contains(s)) << "missing \"" << s.toStdString() << "\" in: " << r.err.toStdString();
    }
}

TEST_F(BadCommandLine, HelpOnEveryCommandGoesToStandardOutput)
{
    QList<QStringList> lines = {{u"--help"_qs}, {u"help"_qs}};
    for (const CommandLine &c : commandLines()) {
        // help wins over a line that is wrong in every other way
        lines << (QStringList{c.name, u"--metod"_qs, u"--user=abc"_qs, u"--help"_qs});
    }
    const QStringList before = folderSnapshot(folder->path());
    for (const QStringList &words : lines) {
        SCOPED_TRACE(words.join(u' ').toStdString());
        const LiqivaRun r = runLiqiva(words, folder->path());
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.status, QProcess::NormalExit);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        const QString command = words.size() > 1 ? (words[0] == u"help"_qs ? words[1] : words[0]) : QString();
        EXPECT_TRUE(r.out.contains(u"uso: liqiva "_qs + command)) << r.out.toStdString();
        EXPECT_FALSE(r.rawOut.contains('\r'));
    }
    EXPECT_EQ(folderSnapshot(folder->path()), before);
}

// A server that does not answer at all (a port on this machine that takes the connection and
// never says a word) gives up after the connect time-out instead of waiting for ever.
TEST_F(BadCommandLine, SilentServerGivesUp)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), length), 0);
    ASSERT_EQ(::listen(listener, 4), 0); // never accepted: the system completes the connection
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
    const QString url = QStringLiteral("postgresql://anna:segreta@127.0.0.1:%1/liq").arg(ntohs(address.sin_port));
    const LiqivaRun r =
        runLiqiva({u"list"_qs, u"--db"_qs, url, u"--user"_qs, u"1"_qs, u"--company"_qs, u"1"_qs}, folder->path());
    ::close(listener);
    expectFailure(r, 1);
    EXPECT_TRUE(r.err.contains(u"server PostgreSQL"_qs)) << r.err.toStdString();
}

} // namespace
