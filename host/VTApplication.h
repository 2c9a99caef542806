#pragma once

#include "VTHostExport.h"

#include <QIcon>
#include <QString>

/// Application-wide services of the host.
class VTHOST_EXPORT VTApplication
{
public:
    /// An icon of the host's theme by theme-relative name, such as "/Find.png".
    static QIcon getThemeIcon(const QString& name);
    /// Path of the host's settings file (INI format).
    static QString vtgisSettingsFilePath();
    /// The folder the panel keeps its templates in. Each host names its own:
    /// the reference host the application's folder followed by
    /// "/template/symbolicmapping", the QGIS host a folder in the user's profile.
    static QString symbolicMappingTemplateFolder();

    static QString themeFolder();
    static void setThemeFolder(const QString& folder);
    static void setSettingsFilePath(const QString& path);
};
