#pragma once

// Tables made for datasets the project lacks, in a GeoPackage file or a
// PostgreSQL schema of a saved connection. Internal to the QGIS host.

#include "VTApplication.h"
#include "VTQgisSavedTables.h"

#include <qgscoordinatereferencesystem.h>

#include <QList>
#include <QString>

class QgsVectorLayer;

namespace VTObjects {

/// Where the tables go.
struct VTQgisTableTarget
{
    enum Kind
    {
        GeoPackage,
        PostgreSQL,
    };
    Kind kind = GeoPackage;
    /// GeoPackage: the file, made when it does not exist.
    QString path;
    /// PostgreSQL: the saved connection and the schema of tables whose
    /// dataset names none ("schema.table" names its own).
    VTQgisSavedConnection connection;
    QString schema;
    QgsCoordinateReferenceSystem crs;
};

/// What making the tables gave: the layers (opened on the worker thread
/// and moved to the GUI thread, not owned by anyone yet), else why nothing
/// was made.
struct VTQgisMadeTables
{
    QList<QgsVectorLayer*> layers;
    QString error;
};

/// The database type of a host field-type code.
QString postgresTypeOf(int fieldType);
QString geoPackageTypeOf(int fieldType);

/// The statements that make the tables in PostgreSQL, one a line group; the
/// tables with a conflict are left out.
QString postgresDdl(const QList<VTNewTable>& tables, const QString& schema, int srid);
/// The tables a GeoPackage file receives, described as its columns.
QString geoPackageOutline(const QList<VTNewTable>& tables, const QString& path, const QgsCoordinateReferenceSystem& crs);

/// Makes the tables in one transaction, all or none, and opens them as
/// layers. Blocks on the database: call it off the GUI thread.
VTQgisMadeTables makeNewTables(const QList<VTNewTable>& tables, const VTQgisTableTarget& target);

} // namespace VTObjects
