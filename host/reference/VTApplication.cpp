#include "VTApplication.h"

#include <QCoreApplication>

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

QString VTApplication::themeFolder()
{
    if (!g_themeFolder.isEmpty())
        return g_themeFolder;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/theme");
}

void VTApplication::setThemeFolder(const QString& folder) { g_themeFolder = folder; }
void VTApplication::setSettingsFilePath(const QString& path) { g_settingsFilePath = path; }
