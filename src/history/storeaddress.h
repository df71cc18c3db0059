// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// Where the history lives: an SQLite file ("sqlite:PATH") or a PostgreSQL database
// ("postgresql://[user@]host[:port]/dbname[?sslmode=...]"). An address never holds a password:
// libpq takes it from its own sources (PGPASSWORD, ~/.pgpass, a service file), so that it
// never shows in a process list, a settings file or a log.
struct StoreAddress
{
    enum class Kind { Sqlite, Postgresql };

    Kind kind = Kind::Sqlite;
    QString path; // SQLite: the file, absolute
    QString user; // PostgreSQL: empty means libpq's default (the login name, PGUSER)
    QString host;
    int port = 5432;
    QString database;
    QString sslMode; // empty means libpq's default

    // The address in the form it is written in, without anything secret.
    QString display() const;
};

// An address, or the message that says why the text is none.
struct AddressResult
{
    std::optional<StoreAddress> address;
    QString error;
};

namespace StoreAddresses {

// Where the address in use came from, strongest first.
enum class Source { Argument, Environment, Setting, Default };

struct Chosen
{
    QString text;
    Source source = Source::Default;
};

// The environment variable that names the store for every run of the program.
extern const char EnvironmentVariable[];

// Reads an address. A password in it is refused, with the message saying where it belongs.
AddressResult parse(const QString &text);

// The first of the argument, the environment's value and the setting that is not empty, else
// the default file.
Chosen choose(const QString &argument, const QString &environment, const QString &setting);

// "sqlite:" and the history file in the user's application-data folder.
QString defaultText();

// The text with whatever sits between "//" and "@" after its first colon cut to the user
// name: a text that did not parse is quoted back without its password.
QString withoutPassword(const QString &text);

QString sourceName(Source source);

} // namespace StoreAddresses
