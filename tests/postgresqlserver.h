// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A real PostgreSQL server for the store tests, made from Debian's `postgresql` package in a
// temporary folder and stopped with the object: its own cluster, its socket in that folder,
// listening on 127.0.0.1 on a free port, trusting local connections. PostgreSQL refuses to run
// as root, so under root (as CI runs) the cluster belongs to the unprivileged user "nobody".

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>

#include <memory>

#include <pwd.h>
#include <unistd.h>

class PostgresqlServer
{
public:
    // Starts the server; when it cannot, unavailable() says why.
    PostgresqlServer()
    {
        const QString bin = binaries();
        if (bin.isEmpty()) {
            why = QStringLiteral("PostgreSQL is not installed (Debian package postgresql)");
            return;
        }
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
            why = QStringLiteral("Qt's PostgreSQL driver is not installed (libqt5sql5-psql)");
            return;
        }
        if (!folder.isValid() || !giveFolderAway()) {
            why = QStringLiteral("no temporary folder the server's user can own");
            return;
        }
        serverPort = freePort();
        const QString data = folder.filePath(QStringLiteral("data"));
        if (!runTool(bin + "/initdb", { "-D", data, "-A", "trust", "-U", "postgres", "--no-sync",
                                        "-E", "UTF8", "--locale=C" })
            || !runTool(bin + "/pg_ctl",
                        { "-D", data, "-l", folder.filePath("server.log"), "-w", "-o",
                          QStringLiteral("-k %1 -h 127.0.0.1 -p %2 -F").arg(folder.path()).arg(serverPort),
                          "start" })) {
            why = QStringLiteral("the test server did not start: ") + output;
            return;
        }
        pgCtl = bin + "/pg_ctl";
        dataFolder = data;
    }

    ~PostgresqlServer()
    {
        if (!pgCtl.isEmpty())
            runTool(pgCtl, { "-D", dataFolder, "-m", "immediate", "-w", "stop" });
    }

    PostgresqlServer(const PostgresqlServer &) = delete;
    PostgresqlServer &operator=(const PostgresqlServer &) = delete;

    // Why there is no server, or an empty string.
    QString unavailable() const { return why; }
    quint16 port() const { return serverPort; }

    // A new, empty database, and its store address for `user`.
    QString createDatabase(const QString &name, const QString &user = QStringLiteral("postgres"))
    {
        if (!execute(QStringLiteral("CREATE DATABASE \"%1\"").arg(name)))
            return {};
        return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(user).arg(serverPort).arg(name);
    }

    // Runs `sql` as the superuser in `database`; the error goes to `lastError`.
    bool execute(const QString &sql, const QString &database = QStringLiteral("postgres"))
    {
        bool ok = false;
        {
            QSqlDatabase connection = QSqlDatabase::addDatabase("QPSQL", "test-superuser");
            connection.setHostName("127.0.0.1");
            connection.setPort(serverPort);
            connection.setUserName("postgres");
            connection.setDatabaseName(database);
            ok = connection.open();
            QSqlQuery query(connection);
            ok = ok && query.exec(sql);
            lastError = ok ? QString() : query.lastError().text() + connection.lastError().text();
            connection.close();
        }
        QSqlDatabase::removeDatabase("test-superuser");
        return ok;
    }

    QString lastError;

private:
    static QString binaries()
    {
        QDir versions(QStringLiteral("/usr/lib/postgresql"));
        const QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                     QDir::Name | QDir::Reversed);
        for (const QString &version : found) {
            const QString bin = versions.filePath(version + "/bin");
            if (QFileInfo(bin + "/initdb").isExecutable() && QFileInfo(bin + "/pg_ctl").isExecutable())
                return bin;
        }
        return {};
    }

    static quint16 freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    bool giveFolderAway()
    {
        if (geteuid() != 0)
            return true;
        const passwd *nobody = getpwnam("nobody");
        if (!nobody)
            return false;
        owner = QStringLiteral("nobody");
        return chown(QFile::encodeName(folder.path()).constData(), nobody->pw_uid, nobody->pw_gid) == 0;
    }

    bool runTool(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setWorkingDirectory(folder.path());
        if (owner.isEmpty())
            process.start(program, arguments);
        else
            process.start(QStringLiteral("runuser"), QStringList { "-u", owner, "--", program } + arguments);
        const bool ended = process.waitForFinished(120000);
        output = QString::fromLocal8Bit(process.readAll());
        return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QTemporaryDir folder;
    QString owner;
    QString why;
    QString output;
    QString pgCtl;
    QString dataFolder;
    quint16 serverPort = 0;
};
