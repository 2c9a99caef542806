#include "VTApplication.h"
#include "VTCatalogueSources.h"

#include <QCoreApplication>
#include <QSettings>

namespace {
QString g_themeFolder;
QString g_settingsFilePath;
} // namespace

QIcon VTApplication::getThemeIcon(const QString& name) { return QIcon(themeFolder() + name); }

QString VTApplication::vtgisSettingsFilePath()
{
    if (!g_settingsFilePath.isEmpty())
        return g_settingsFilePath;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vtgis.ini");
}

QString VTApplication::symbolicMappingTemplateFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/template/symbolicmapping");
}

// The same keys as in the QGIS host's settings.
QList<VTCatalogueSource> VTApplication::symbolicMappingCatalogues()
{
    QSettings settings(vtgisSettingsFilePath(), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    return VTCatalogueSources::read(settings);
}

// [PostgreSQL] connections\<name>\host, port, database, username, service,
// sslmode: no password, which libpq takes from the user's password file or
// service file rather than from a settings file in the clear.
QMap<QString, QString> VTApplication::postgresConnection(const QString& name, QString* error)
{
    QSettings settings(vtgisSettingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("PostgreSQL/connections"));
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || !settings.childGroups().contains(name)) {
        if (error)
            *error = QStringLiteral("there is no saved PostgreSQL connection \"%1\"").arg(name);
        return {};
    }
    settings.beginGroup(name);
    static const QList<QPair<QString, QString>> keywords = {
        {QStringLiteral("host"), QStringLiteral("host")},
        {QStringLiteral("port"), QStringLiteral("port")},
        {QStringLiteral("database"), QStringLiteral("dbname")},
        {QStringLiteral("username"), QStringLiteral("user")},
        {QStringLiteral("service"), QStringLiteral("service")},
        {QStringLiteral("sslmode"), QStringLiteral("sslmode")},
    };
    QMap<QString, QString> options;
    for (const auto& [key, keyword] : keywords) {
        const QString value = settings.value(key).toString();
        if (!value.isEmpty())
            options.insert(keyword, value);
    }
    return options;
}

// Its libraries are files of its own text format, read from its folder.
VTObjects::GXRefPtr<VTObjects::GXStyleDB> VTApplication::styleLibraryFromLoader(const QString&, StyleLibraryLoader,
                                                                                const QString&)
{
    return {};
}

// It keeps its layers in memory and knows no database to make tables in.
bool VTApplication::canMakeTables() { return false; }

void VTApplication::makeTables(QWidget*, const QList<VTNewTable>&) {}

QString VTApplication::themeFolder()
{
    if (!g_themeFolder.isEmpty())
        return g_themeFolder;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/theme");
}

void VTApplication::setThemeFolder(const QString& folder) { g_themeFolder = folder; }
void VTApplication::setSettingsFilePath(const QString& path) { g_settingsFilePath = path; }

// The reference host has no prompt: a password comes from libpq's password
// or service file.
// The reference host keeps no credentials of its own.
bool VTApplication::postgresConnectionMayAsk(const QString& /*name*/) { return false; }

bool VTApplication::askPostgresCredentials(const QString& /*title*/, const QString& /*message*/, QString* /*user*/,
                                           QString* /*password*/)
{
    return false;
}
