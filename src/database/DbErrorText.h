#pragma once

#include <QString>

namespace liqiva {

class DbError;

// What went wrong with a database, as far as a person can act on it.
enum class DbProblem {
    Other,
    NotADatabase,   // the file is not an SQLite database
    NoSchema,       // a table of the program is missing
    Busy,           // another process holds the database
    Timeout,        // a wait for another user's lock (or a statement) outlasted the time-out
    ReadOnly,       // the file or its folder may not be written
    CannotOpen,     // the file cannot be opened (missing folder, no permission)
    NoServer,       // the PostgreSQL server does not answer or refuses the connection
    Login,          // the server refuses the user or the password
    NoSuchDatabase, // the server has no database of that name
    Denied,         // the server refuses the operation to the connected role
};

DbProblem classifyDbError(const DbError &error);

// The error as one Italian sentence that says what is wrong, with the engine's own text in
// brackets after it; a text of our own (no engine text) is given as it stands.
QString explainDbError(const DbError &error);

// A database address as it may be shown: the password of "scheme://user:password@..." and a
// "password=" parameter are replaced by asterisks, also when the address cannot be read.
QString maskPassword(const QString &url);

} // namespace liqiva
