#pragma once

#include "VTHostExport.h"

#include "GXStyle.h"

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

/// A place beyond the host's own template folder that the panel's catalogue
/// takes templates from, as the user or an administrator set it up.
struct VTCatalogueSource
{
    enum Kind
    {
        Folder,
        PostgreSQL,
    };
    Kind kind = Folder;
    /// Folder: its path. PostgreSQL: the name of one of the host's saved
    /// PostgreSQL connections.
    QString location;
    /// PostgreSQL: the schema that holds the catalogue's tables.
    QString schema;
    /// Where New and Import put templates; at most one source says so, and
    /// when none does they go to the host's own folder.
    bool receivesNewTemplates = false;
    /// PostgreSQL: how many seconds an operation may wait for the server
    /// before it ends as unreachable.
    int deadlineSeconds = 10;
};

class QWidget;

/// One column of a table to be made, in the host's field-type code
/// (VTObjects::GXField::FieldType).
struct VTNewTableField
{
    QString name;
    QString alias;
    int type = 4;
};

/// A table the map lacks, as the classes that capture into it need it.
struct VTNewTable
{
    /// The dataset's name, which the table takes.
    QString name;
    /// The host's layer-type code (VTObjects::GXLayer::LayerType).
    int layerType = 0;
    QList<VTNewTableField> fields;
    /// The classes that capture into it, "code[name]".
    QStringList classes;
    /// Why no table is made for the dataset (its classes disagree on the
    /// geometry); empty when one can be made.
    QString conflict;
};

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
    /// The further catalogues in the order the user set them; the reference
    /// host reads them from its settings file, the QGIS host from QGIS's
    /// settings (so an administrator can preset them for everyone).
    static QList<VTCatalogueSource> symbolicMappingCatalogues();
    /// How to reach the host's saved PostgreSQL connection of that name, as
    /// libpq connection keywords (host, port, dbname, user, password,
    /// sslmode, service, …; only those the connection sets). Empty, with
    /// error set when not null, when there is no such connection or its
    /// credentials cannot be had. The result may hold a password: keep it in
    /// memory only, never log it.
    static QMap<QString, QString> postgresConnection(const QString& name, QString* error = nullptr);
    /// Whether postgresConnection(name) may ask the user for something (the
    /// master password of the host's store of credentials), so that a
    /// caller who may not ask yet can wait.
    static bool postgresConnectionMayAsk(const QString& name);
    /// Asks the user for the user name and password of a PostgreSQL
    /// connection through the host's own prompt: title names what asks,
    /// message why (the server's words). May be called from any thread (it
    /// then blocks that thread while the GUI thread asks); false when the
    /// user declines or the host has no such prompt (the reference host).
    static bool askPostgresCredentials(const QString& title, const QString& message, QString* user,
                                       QString* password);

    /// Gives the bytes of a style library's document, or sets error (never
    /// empty then) when they cannot be had.
    using StyleLibraryLoader = std::function<QByteArray(QString* error)>;
    /// A style library named name whose document is kept elsewhere, as in a
    /// team's catalogue in PostgreSQL, in the host's library format (QGIS
    /// style XML for the QGIS host). The loader is called when the library is
    /// first asked for anything, and the document then passes the checks a
    /// library file does; source names the library's origin in the log and
    /// among the skipped files. Null when the host takes no such documents
    /// (the reference host). The caller adds it to GXStyleSystem.
    static VTObjects::GXRefPtr<VTObjects::GXStyleDB> styleLibraryFromLoader(const QString& name,
                                                                            StyleLibraryLoader loader,
                                                                            const QString& source);

    /// Whether the host can make tables for datasets the map lacks.
    static bool canMakeTables();
    /// Offers the user to make the tables in a store of the host's and add
    /// them to the map as layers; the host asks where, shows what it makes
    /// and reports the outcome itself. Existing tables are never changed.
    static void makeTables(QWidget* parent, const QList<VTNewTable>& tables);

    static QString themeFolder();
    static void setThemeFolder(const QString& folder);
    static void setSettingsFilePath(const QString& path);
};
