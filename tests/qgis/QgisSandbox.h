#pragma once

// QGIS headless with every file of its own in a throwaway folder: the user's
// settings (QGIS's organisation and application names, in INI format, as
// QGIS itself sets them up), an administrator's global settings file, and
// the authentication database, so that nothing reads or writes a real
// profile.

#include <qgsapplication.h>
#include <qgssettings.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace qgistest {

/// Runs the test object in a sandboxed QgsApplication whose global settings
/// file (qgis_global_settings.ini) holds `globalSettings`.
inline int runInSandbox(int argc, char** argv, QObject* test, const QByteArray& globalSettings)
{
    QTemporaryDir dir;
    const QString globalFile = dir.filePath(QStringLiteral("qgis_global_settings.ini"));
    QFile file(globalFile);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(globalSettings) != globalSettings.size())
        return 1;
    file.close();
    // Both must be in place before QgsApplication starts.
    QgsSettings::setGlobalSettingsPath(globalFile);
    const QString authFolder = dir.filePath(QStringLiteral("auth"));
    QDir().mkpath(authFolder);
    qputenv("QGIS_AUTH_DB_DIR_PATH", QFile::encodeName(authFolder));
    QCoreApplication::setOrganizationName(QStringLiteral("QGIS"));
    QCoreApplication::setApplicationName(QStringLiteral("QGIS3"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("profile")));
    int result = 0;
    {
        QgsApplication app(argc, argv, true, dir.filePath(QStringLiteral("profile")));
        QgsApplication::setPrefixPath(QStringLiteral("/usr"), true);
        QgsApplication::initQgis();
        result = QTest::qExec(test, argc, argv);
        QgsApplication::exitQgis();
    }
    return result;
}

} // namespace qgistest
