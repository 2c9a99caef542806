// The further template catalogues and the saved PostgreSQL connections they
// name, as QGIS keeps them.

#include "VTQgisCatalogues.h"

#include "VTCatalogueSources.h"
#include "VTDefaultSchema.h"
#include "VTLogging.h"

#include <qgsabstractproviderconnection.h>
#include <qgsapplication.h>
#include <qgscredentials.h>
#include <qgsauthmanager.h>
#include <qgsdatasourceuri.h>
#include <qgsexception.h>
#include <qgsprovidermetadata.h>
#include <qgsproviderregistry.h>
#include <qgssettings.h>

#include <QSettings>

#include <algorithm>
#include <memory>

namespace {

void insertSet(QMap<QString, QString>* keywords, const QString& keyword, const QString& value)
{
    if (!value.isEmpty())
        keywords->insert(keyword, value);
}

// What QGIS's PostgreSQL provider hands libpq for the same URI.
QMap<QString, QString> keywordsOf(const QgsDataSourceUri& uri)
{
    QMap<QString, QString> keywords;
    if (uri.service().isEmpty()) {
        insertSet(&keywords, QStringLiteral("host"), uri.host());
        insertSet(&keywords, QStringLiteral("port"), uri.port());
    }
    insertSet(&keywords, QStringLiteral("service"), uri.service());
    insertSet(&keywords, QStringLiteral("dbname"), uri.database());
    insertSet(&keywords, QStringLiteral("user"), uri.username());
    if (!uri.username().isEmpty())
        insertSet(&keywords, QStringLiteral("password"), uri.password());
    if (uri.sslMode() != QgsDataSourceUri::SslPrefer)
        keywords.insert(QStringLiteral("sslmode"), QgsDataSourceUri::encodeSslMode(uri.sslMode()));
    // Certificate files an authentication configuration writes out for libpq.
    for (const char* file : {"sslcert", "sslkey", "sslrootcert", "sslcrl"})
        insertSet(&keywords, QLatin1String(file), uri.param(QLatin1String(file)));
    return keywords;
}

// The authentication configuration's method fills in what it holds (user and
// password, or certificate files) as it does for QGIS's own layers; QGIS asks
// for its master password once a session if need be, never for the
// database's.
bool expandAuthentication(const QString& authcfg, QMap<QString, QString>* keywords)
{
    QgsAuthManager* manager = QgsApplication::authManager();
    if (!manager || manager->isDisabled())
        return false;
    QStringList items;
    if (keywords->contains(QStringLiteral("sslmode")))
        items << QStringLiteral("sslmode=") + keywords->value(QStringLiteral("sslmode"));
    if (!manager->updateDataSourceUriItems(items, authcfg, QStringLiteral("postgres")))
        return false;
    const QMap<QString, QString> expanded = keywordsOf(QgsDataSourceUri(items.join(QLatin1Char(' '))));
    for (auto it = expanded.cbegin(); it != expanded.cend(); ++it)
        keywords->insert(it.key(), it.value());
    return true;
}

bool savedConnectionUri(const QString& name, QString* uri)
{
    QgsProviderMetadata* metadata = QgsProviderRegistry::instance()->providerMetadata(QStringLiteral("postgres"));
    if (!metadata || name.isEmpty())
        return false;
    try {
        if (!metadata->findConnection(name))
            return false;
        // The provider's cached connection may predate a change of the saved
        // settings; this one is read from them now.
        const std::unique_ptr<QgsAbstractProviderConnection> connection(metadata->createConnection(name));
        *uri = connection->uri();
        return true;
    } catch (const QgsProviderConnectionException& e) {
        qCWarning(vtcsmLog, "QGIS could not list its PostgreSQL connections: %s", qPrintable(e.what()));
    }
    return false;
}

} // namespace

QString VTQgisCatalogues::defaultSchema() { return vtDefaultSchema(); }

// QgsSettings' user level is the default QSettings of QGIS's process, its
// global level the file QgsSettings::globalSettingsPath() names. QgsSettings
// would fall back to the global array whenever the user's is empty, so a
// user could never clear the administrator's list, and closing an array it
// read from one level makes it warn about the other; the two levels are read
// here one at a time instead.
QList<VTCatalogueSource> VTQgisCatalogues::read()
{
    QSettings user;
    if (user.contains(VTCatalogueSources::arrayKey() + QStringLiteral("/size")))
        return VTCatalogueSources::read(user);
    const QString globalPath = QgsSettings::globalSettingsPath();
    if (globalPath.isEmpty())
        return {};
    QSettings global(globalPath, QSettings::IniFormat);
    // As QgsSettings reads it: administrators write their folders' names in UTF-8.
    global.setIniCodec("UTF-8");
    return VTCatalogueSources::read(global);
}

// Not through QgsSettings, which leaves out a value equal to the
// administrator's: the user's list would be partly the administrator's and
// change with it.
void VTQgisCatalogues::write(const QList<VTCatalogueSource>& sources)
{
    QSettings user;
    VTCatalogueSources::write(user, sources);
    user.sync();
}

QStringList VTQgisCatalogues::postgresConnectionNames()
{
    QgsProviderMetadata* metadata = QgsProviderRegistry::instance()->providerMetadata(QStringLiteral("postgres"));
    if (!metadata)
        return {};
    QStringList names;
    try {
        names = metadata->connections().keys();
    } catch (const QgsProviderConnectionException& e) {
        qCWarning(vtcsmLog, "QGIS could not list its PostgreSQL connections: %s", qPrintable(e.what()));
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    return names;
}

QList<VTCatalogueSource> VTApplication::symbolicMappingCatalogues() { return VTQgisCatalogues::read(); }

QMap<QString, QString> VTApplication::postgresConnection(const QString& name, QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return QMap<QString, QString>();
    };
    QString uri;
    if (!savedConnectionUri(name, &uri))
        return fail(QStringLiteral("there is no saved PostgreSQL connection \"%1\"").arg(name));
    const QgsDataSourceUri source(uri);
    QMap<QString, QString> keywords = keywordsOf(source);
    if (!source.authConfigId().isEmpty() && !expandAuthentication(source.authConfigId(), &keywords))
        return fail(QStringLiteral("the saved PostgreSQL connection \"%1\" takes its credentials from the "
                                   "authentication configuration \"%2\", which QGIS could not use (it is not in "
                                   "QGIS's authentication database, or the master password was not given)")
                        .arg(name, source.authConfigId()));
    if (error)
        error->clear();
    return keywords;
}

// Only an authentication configuration asks, and only for QGIS's master
// password while it is not given in this session.
bool VTApplication::postgresConnectionMayAsk(const QString& name)
{
    QString uri;
    if (!savedConnectionUri(name, &uri) || QgsDataSourceUri(uri).authConfigId().isEmpty())
        return false;
    const QgsAuthManager* manager = QgsApplication::authManager();
    return manager && !manager->isDisabled() && !manager->masterPasswordIsSet();
}

// QGIS's own prompt, as its PostgreSQL provider uses it: from a worker
// thread it blocks that thread and asks on the GUI thread.
bool VTApplication::askPostgresCredentials(const QString& title, const QString& message, QString* user,
                                           QString* password)
{
    QgsCredentials* credentials = QgsCredentials::instance();
    if (!credentials)
        return false;
    credentials->lock();
    QString name = *user;
    QString secret;
    const bool given = credentials->get(title, name, secret, message);
    credentials->unlock();
    if (given) {
        *user = name;
        *password = secret;
    }
    return given;
}
