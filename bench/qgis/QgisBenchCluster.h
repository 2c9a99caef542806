#pragma once

// A throwaway PostgreSQL cluster with PostGIS for the QGIS benchmarks
// (tools/pgcluster.sh), stopped however the benchmark ends. Its server logs
// every statement: the server's own count of what QGIS asked of it.

#include <qgsdatasourceuri.h>
#include <qgswkbtypes.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace benchdata {

class BenchCluster
{
public:
    BenchCluster() : m_dir(QDir(m_parent.path()).filePath(QStringLiteral("pg"))) {}
    ~BenchCluster()
    {
        if (m_port > 0)
            QProcess::execute(QStringLiteral("bash"), {script(), QStringLiteral("stop"), m_dir});
    }
    BenchCluster(const BenchCluster&) = delete;
    BenchCluster& operator=(const BenchCluster&) = delete;

    bool start()
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("bash"), {script(), QStringLiteral("start"), m_dir});
        if (!process.waitForFinished(120000) || process.exitCode() != 0)
            return false;
        m_port = QString::fromLatin1(process.readAllStandardOutput()).trimmed().toInt();
        // One statement a call: psql runs several given at once in one
        // transaction, which ALTER SYSTEM and VACUUM refuse.
        return m_port > 0 && psql(QStringLiteral("CREATE EXTENSION postgis"))
               && psql(QStringLiteral("ALTER SYSTEM SET log_statement = 'all'"))
               && psql(QStringLiteral("SELECT pg_reload_conf()"));
    }

    bool psql(const QString& sql, QString* output = nullptr) const
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("psql"),
                      {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_port),
                       QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-qtAX"), QStringLiteral("-v"),
                       QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"), sql});
        if (!process.waitForFinished(600000) || process.exitCode() != 0)
            return false;
        if (output)
            *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        return true;
    }

    /// A QGIS PostgreSQL layer's source for a table of the cluster.
    QString layerUri(const QString& schema, const QString& table, const QString& key, QgsWkbTypes::Type type) const
    {
        QgsDataSourceUri uri;
        uri.setConnection(QStringLiteral("127.0.0.1"), QString::number(m_port), QStringLiteral("postgres"),
                          QStringLiteral("postgres"), QString());
        uri.setDataSource(schema, table, QStringLiteral("geom"), QString(), key);
        uri.setSrid(QStringLiteral("3857"));
        uri.setWkbType(type);
        return uri.uri(false);
    }

    /// The server's log; empty when the cluster cannot tell where it is.
    QString logPath() const
    {
        QFile cluster(QDir(m_dir).filePath(QStringLiteral("cluster")));
        if (!cluster.open(QIODevice::ReadOnly))
            return QString();
        return QDir(QString::fromLocal8Bit(cluster.readAll()).trimmed()).filePath(QStringLiteral("log"));
    }

private:
    static QString script() { return QStringLiteral(VT_SOURCE_DIR "/tools/pgcluster.sh"); }

    QTemporaryDir m_parent;
    QString m_dir;
    int m_port = 0;
};

} // namespace benchdata
