#pragma once

// The throwaway PostgreSQL cluster a CTest fixture started with
// tools/pgcluster.sh (its folder in VT_PGCLUSTER_DIR), and psql on it as the
// independent reader and writer of the tests. Header only: the QGIS tests use
// it without the reference host's test support.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QList>
#include <QStringList>

#include <sys/types.h>

namespace pgtest {

/// A file the cluster script wrote: "port", "cluster" (the cluster's folder).
inline QString clusterFile(const QString& name)
{
    QFile file(QDir(qEnvironmentVariable("VT_PGCLUSTER_DIR")).filePath(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).trimmed() : QString();
}

inline QString clusterPort() { return clusterFile(QStringLiteral("port")); }

/// The rows psql prints (unaligned, fields split by '|'), as the superuser;
/// "<psql failed>" when it fails.
inline QStringList psql(const QString& database, const QString& sql)
{
    QProcess process;
    process.start(QStringLiteral("psql"), {"-h", "127.0.0.1", "-p", clusterPort(), "-U", "postgres", "-d", database,
                                           "-v", "ON_ERROR_STOP=1", "-X", "-q", "-A", "-t", "-c", sql});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("psql failed on %s: %s", qPrintable(sql), process.readAllStandardError().constData());
        return {QStringLiteral("<psql failed>")};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

/// Whether the statements ran, on the database "postgres".
inline bool psqlRan(const QString& sql)
{
    return psql(QStringLiteral("postgres"), sql) != QStringList{QStringLiteral("<psql failed>")};
}

/// The server's processes of a cluster's folder: the postmaster (first line
/// of postmaster.pid) and its children, for stopping and continuing them.
inline QList<pid_t> serverProcesses(const QString& clusterFolder)
{
    QFile pidFile(clusterFolder + QStringLiteral("/data/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return {};
    const pid_t postmaster = pidFile.readLine().trimmed().toInt();
    QList<pid_t> pids{postmaster};
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(postmaster));
    if (children.open(QIODevice::ReadOnly)) {
        for (const QByteArray& child : children.readAll().split(' ')) {
            if (!child.trimmed().isEmpty())
                pids << child.trimmed().toInt();
        }
    }
    return pids;
}

} // namespace pgtest
