#pragma once

#include "VTApplication.h"
#include "VTHostExport.h"

#include <QList>
#include <QStringList>

/// The further template catalogues as QGIS keeps them: the array
/// "symbolicmapping/catalogues" of QGIS's settings (kind, location, schema,
/// newTemplates), where an administrator may preset it for everyone in QGIS's
/// global settings file; and the user's saved PostgreSQL connections that a
/// catalogue may name.
class VTHOST_EXPORT VTQgisCatalogues
{
public:
    /// The schema a PostgreSQL catalogue uses when its settings name none, for
    /// the plug-in, which sees no layer of the library but its panel.
    static QString defaultSchema();

    /// What VTApplication::symbolicMappingCatalogues() gives: the user's list
    /// when the user saved one (even an empty one), else the administrator's.
    /// Entries without a location or of an unknown kind are left out and
    /// logged; only the first that asks for new templates gets them.
    static QList<VTCatalogueSource> read();
    /// Replaces the user's list by `sources`, in order.
    static void write(const QList<VTCatalogueSource>& sources);

    /// Names of the user's saved QGIS PostgreSQL connections, sorted.
    static QStringList postgresConnectionNames();
};
