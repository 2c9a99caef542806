/*
 * Makes new tables for datasets the project lacks and opens them as QGIS vector layers. The tables
 * go either into a PostgreSQL schema reached through a saved connection or into a GeoPackage file
 * written with GDAL. makeNewTables picks the target: PostgreSQL gets one script built by
 * postgresDdl, while the GeoPackage gets each layer and its fields inside one GDAL transaction.
 * Both paths name the key and geometry columns through freeColumnName, skip tables that carry a
 * conflict, and return either layers moved to the GUI thread or a message. postgresDdl and
 * geoPackageOutline give the text the dialog shows beforehand.
 */
#include "VTQgisNewTables.h"

#include "GXFields.h"
#include "VTQgisConversions.h"

#include <qgsabstractdatabaseproviderconnection.h>
#include <qgsdatasourceuri.h>
#include <qgsexception.h>
#include <qgsprovidermetadata.h>
#include <qgsproviderregistry.h>
#include <qgsvectorlayer.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <memory>

namespace VTObjects {

namespace {

// Long enough for a busy server to take the locks, short enough that a stuck
// one gives the user an answer.
constexpr int StatementTimeoutMs = 60000;

// What the maintainer reads in the dialog, made on the worker thread.
struct Texts
{
    // Supplies a static tr() with the translation context VTQgisNewTables, so messages built on
    // the worker thread are translated without a QObject.
    Q_DECLARE_TR_FUNCTIONS(VTQgisNewTables)
};

QString quotedIdentifier(const QString& name)
{
    // Doubles each embedded double quote, so a"b becomes "a""b" and the name can never close the
    // identifier early.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString quotedLiteral(const QString& text)
{
    // Doubles each embedded single quote, so O'Hara becomes 'O''Hara' for the COMMENT statements.
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The key and geometry columns take names no class uses.
QString freeColumnName(const QString& wanted, const VTNewTable& table)
{
    // Compares against the class fields case-insensitively, because both PostgreSQL unquoted names
    // and SQLite ignore case. With fields FID and fid_1, the loop tries fid, then fid_1, then
    // returns fid_2.
    QString name = wanted;
    for (int suffix = 1;; ++suffix) {
        const bool taken = std::any_of(table.fields.cbegin(), table.fields.cend(), [&name](const VTNewTableField& f) {
            return f.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!taken)
            return name;
        name = wanted + QLatin1Char('_') + QString::number(suffix);
    }
}

QString keyColumnOf(const VTNewTable& table) { return freeColumnName(QStringLiteral("fid"), table); }
QString geometryColumnOf(const VTNewTable& table) { return freeColumnName(QStringLiteral("geom"), table); }

// "schema.table" names its own schema.
QPair<QString, QString> schemaAndTable(const QString& name, const QString& schema)
{
    // The split happens at the first dot, and only when text lies on both sides. For example,
    // survey.parcels gives {survey, parcels} and a.b.c gives {a, b.c}, while .x and x. keep the
    // default schema with the whole name.
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot > 0 && dot < name.size() - 1)
        return {name.left(dot), name.mid(dot + 1)};
    return {schema, name};
}

// Gives the WKB display name, e.g. LineString, which serves both as the PostGIS geometry typmod
// and as the outline's type.
QString geometryTypeName(int layerType) { return QgsWkbTypes::displayString(wkbTypeOf(layerType)); }

// The reason the server gave, without the statements QGIS puts before it.
QString databaseReason(const QString& message)
{
    // With no ERROR: marker the whole message is kept, only trimmed.
    const int error = message.indexOf(QLatin1String("ERROR:"));
    return (error >= 0 ? message.mid(error) : message).trimmed();
}

VTQgisMadeTables makeInPostgres(const QList<VTNewTable>& tables, const VTQgisTableTarget& target, QThread* guiThread)
{
    // A CRS that QGIS cannot map to a PostGIS SRID yields zero or less. Nothing is sent to the
    // server then, since the geometry typmod needs the number.
    const int srid = int(target.crs.postgisSrid());
    if (srid <= 0)
        return {{}, Texts::tr("The coordinate system %1 has no PostGIS SRID: choose another.")
                        .arg(target.crs.userFriendlyIdentifier())};
    QgsProviderMetadata* metadata = QgsProviderRegistry::instance()->providerMetadata(QStringLiteral("postgres"));
    if (!metadata)
        return {{}, Texts::tr("QGIS has no PostgreSQL provider.")};
    try {
        std::unique_ptr<QgsAbstractProviderConnection> created(
            metadata->createConnection(target.connection.uri, target.connection.configuration));
        // Only database connections can run SQL. Other provider connections fail this cast, and
        // the unique_ptr still deletes them.
        auto* connection = dynamic_cast<QgsAbstractDatabaseProviderConnection*>(created.get());
        if (!connection)
            return {{}, Texts::tr("The connection \"%1\" cannot run statements.").arg(target.connection.name)};
        // One simple query of several statements is one transaction: all
        // tables are made, or none when one statement fails.
        connection->executeSql(QStringLiteral("SET LOCAL statement_timeout = %1;\n").arg(StatementTimeoutMs)
                               + postgresDdl(tables, target.schema, srid));
        // Layers are built only after executeSql returned without throwing, so they refer to
        // tables that exist. Each one uses the same schema split, key and geometry names that
        // postgresDdl wrote.
        VTQgisMadeTables made;
        for (const VTNewTable& table : tables) {
            if (!table.conflict.isEmpty())
                continue;
            // Derives schema and table the same way postgresDdl did, so the layer opens the table
            // the script made.
            const auto [schema, name] = schemaAndTable(table.name, target.schema);
            QgsDataSourceUri uri(connection->uri());
            uri.setDataSource(schema, name, geometryColumnOf(table), QString(), keyColumnOf(table));
            uri.setWkbType(wkbTypeOf(table.layerType));
            uri.setSrid(QString::number(srid));
            auto* layer = new QgsVectorLayer(uri.uri(false), name, QStringLiteral("postgres"));
            // The layer is created on this worker thread. It must move to the GUI thread before
            // the caller adds it to the project there, and only the owning thread can push it.
            layer->moveToThread(guiThread);
            made.layers << layer;
        }
        return made;
    } catch (const QgsProviderConnectionException& error) {
        // Any provider error, from connecting or from the script, ends with no layers and the
        // server's reason alone.
        return {{}, databaseReason(error.what())};
    }
}

// FT_SHORT becomes a 32-bit integer with the Int16 subtype. FT_OID shares OFTInteger, and every
// code not listed becomes a string column.
OGRFieldType ogrTypeOf(int fieldType, OGRFieldSubType* subType)
{
    *subType = OFSTNone;
    switch (fieldType) {
    case GXField::FT_SHORT:
        *subType = OFSTInt16;
        return OFTInteger;
    case GXField::FT_INTEGER:
    case GXField::FT_OID:
        return OFTInteger;
    case GXField::FT_DOUBLE:
        return OFTReal;
    case GXField::FT_DATE:
        return OFTDate;
    case GXField::FT_BLOB:
        return OFTBinary;
    default:
        return OFTString;
    }
}

QString lastOgrError(const QString& fallback)
{
    // CPLGetLastErrorMsg holds the last GDAL error on this thread. An empty message falls back to
    // the caller's text.
    const QString message = QString::fromUtf8(CPLGetLastErrorMsg());
    return message.isEmpty() ? fallback : message;
}

QString createGeoPackageLayer(GDALDatasetH dataset, const VTNewTable& table, OGRSpatialReferenceH srs)
{
    // The two option byte arrays must outlive GDALDatasetCreateLayer, which reads the
    // NULL-terminated options array built from them.
    const QByteArray fid = "FID=" + keyColumnOf(table).toUtf8();
    const QByteArray geometry = "GEOMETRY_NAME=" + geometryColumnOf(table).toUtf8();
    const char* options[] = {fid.constData(), geometry.constData(), "SPATIAL_INDEX=YES", nullptr};
    // The layer is made under the plain table.name. No schema split is done here, since a
    // GeoPackage has no schemas.
    OGRLayerH layer = GDALDatasetCreateLayer(dataset, table.name.toUtf8().constData(), srs,
                                             OGRwkbGeometryType(wkbTypeOf(table.layerType)),
                                             const_cast<char**>(options));
    if (!layer)
        return lastOgrError(Texts::tr("The table %1 could not be made.").arg(table.name));
    for (const VTNewTableField& field : table.fields) {
        OGRFieldSubType subType = OFSTNone;
        // The last argument of OGR_L_CreateField lets GDAL approximate a type the driver lacks.
        // The definition is copied by the layer, so it is destroyed right after the call.
        OGRFieldDefnH definition = OGR_Fld_Create(field.name.toUtf8().constData(), ogrTypeOf(field.type, &subType));
        OGR_Fld_SetSubType(definition, subType);
        if (!field.alias.isEmpty())
            OGR_Fld_SetAlternativeName(definition, field.alias.toUtf8().constData());
        const OGRErr error = OGR_L_CreateField(layer, definition, TRUE);
        OGR_Fld_Destroy(definition);
        // The first failing column stops the table, and its message reaches makeInGeoPackage,
        // which rolls everything back.
        if (error != OGRERR_NONE)
            return lastOgrError(Texts::tr("The column %1 of %2 could not be made.").arg(field.name, table.name));
    }
    return QString();
}

VTQgisMadeTables makeInGeoPackage(const QList<VTNewTable>& tables, const VTQgisTableTarget& target, QThread* guiThread)
{
    const QString path = target.path;
    // Remembered before GDAL touches the path, so that on failure only a file made by this call is
    // deleted.
    const bool existed = QFileInfo::exists(path);
    const QByteArray file = QFile::encodeName(path);
    GDALDatasetH dataset = nullptr;
    // Clears any earlier GDAL message, so lastOgrError reports one raised from here on.
    CPLErrorReset();
    if (existed) {
        const char* const drivers[] = {"GPKG", nullptr};
        // Restricting the drivers to GPKG makes some other format at this path fail to open
        // instead of being written.
        dataset = GDALOpenEx(file.constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, drivers, nullptr, nullptr);
    } else if (GDALDriverH driver = GDALGetDriverByName("GPKG")) {
        dataset = GDALCreate(driver, file.constData(), 0, 0, 0, GDT_Unknown, nullptr);
    }
    if (!dataset)
        return {{}, lastOgrError(Texts::tr("%1 cannot be opened as a GeoPackage to write in.").arg(path))};
    QString error;
    for (const VTNewTable& table : tables) {
        // A clash with an existing table stops everything before any change. When several clash,
        // the message names the last one found.
        if (table.conflict.isEmpty() && GDALDatasetGetLayerByName(dataset, table.name.toUtf8().constData()))
            error = Texts::tr("The GeoPackage already holds a table \"%1\": it is left as it is.").arg(table.name);
    }
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    // Traditional GIS axis order keeps easting before northing, matching QGIS's own coordinates,
    // for CRSs whose authority defines latitude first.
    OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
    QByteArray wkt = target.crs.toWkt(QgsCoordinateReferenceSystem::WKT_PREFERRED).toUtf8();
    // OSRImportFromWkt advances the pointer it is given, so it gets a copy while wkt keeps owning
    // the buffer.
    char* wktText = wkt.data();
    if (error.isEmpty() && OSRImportFromWkt(srs, &wktText) != OGRERR_NONE)
        error = Texts::tr("GDAL does not understand the coordinate system %1.")
                    .arg(target.crs.userFriendlyIdentifier());
    if (error.isEmpty() && GDALDatasetStartTransaction(dataset, FALSE) != OGRERR_NONE)
        error = lastOgrError(Texts::tr("The GeoPackage takes no transaction."));
    // Recorded before the tables are made, so that a failure while making a table can still be
    // rolled back.
    const bool inTransaction = error.isEmpty();
    for (const VTNewTable& table : tables) {
        if (error.isEmpty() && table.conflict.isEmpty())
            error = createGeoPackageLayer(dataset, table, srs);
    }
    if (inTransaction) {
        // A commit is tried only when every table was made. Any error from the layers rolls the
        // transaction back.
        if (error.isEmpty() && GDALDatasetCommitTransaction(dataset) != OGRERR_NONE)
            error = lastOgrError(Texts::tr("The transaction could not be committed."));
        else if (!error.isEmpty())
            GDALDatasetRollbackTransaction(dataset);
    }
    OSRRelease(srs);
    // Closing flushes the file before it is removed or reopened below as layers.
    GDALClose(dataset);
    if (!error.isEmpty()) {
        // A file made for the tables holds nothing then.
        if (!existed)
            QFile::remove(path);
        return {{}, error};
    }
    VTQgisMadeTables made;
    for (const VTNewTable& table : tables) {
        if (!table.conflict.isEmpty())
            continue;
        // The OGR URI path|layername=name selects the one table inside the GeoPackage.
        auto* layer = new QgsVectorLayer(path + QStringLiteral("|layername=") + table.name, table.name,
                                         QStringLiteral("ogr"));
        layer->moveToThread(guiThread);
        made.layers << layer;
    }
    return made;
}

} // namespace

QString postgresTypeOf(int fieldType)
{
    // These type names match the OGR mapping above case for case; any unknown code becomes text.
    switch (fieldType) {
    case GXField::FT_SHORT:
        return QStringLiteral("smallint");
    case GXField::FT_INTEGER:
    case GXField::FT_OID:
        return QStringLiteral("integer");
    case GXField::FT_DOUBLE:
        return QStringLiteral("double precision");
    case GXField::FT_DATE:
        return QStringLiteral("date");
    case GXField::FT_BLOB:
        return QStringLiteral("bytea");
    default:
        return QStringLiteral("text");
    }
}

QString geoPackageTypeOf(int fieldType)
{
    // These are the type names shown in the outline. The columns themselves come from ogrTypeOf.
    switch (fieldType) {
    case GXField::FT_SHORT:
        return QStringLiteral("SMALLINT");
    case GXField::FT_INTEGER:
    case GXField::FT_OID:
        return QStringLiteral("MEDIUMINT");
    case GXField::FT_DOUBLE:
        return QStringLiteral("REAL");
    case GXField::FT_DATE:
        return QStringLiteral("DATE");
    case GXField::FT_BLOB:
        return QStringLiteral("BLOB");
    default:
        return QStringLiteral("TEXT");
    }
}

QString postgresDdl(const QList<VTNewTable>& tables, const QString& schema, int srid)
{
    QStringList statements;
    for (const VTNewTable& table : tables) {
        if (!table.conflict.isEmpty())
            continue;
        const auto [tableSchema, name] = schemaAndTable(table.name, schema);
        // Both parts are quoted, so mixed case and dots in names survive. survey.Parcels becomes
        // "survey"."Parcels".
        const QString qualified = quotedIdentifier(tableSchema) + QLatin1Char('.') + quotedIdentifier(name);
        const QString geometry = quotedIdentifier(geometryColumnOf(table));
        // Example: a point table with field name in SRID 4326 gives "fid" serial PRIMARY KEY,
        // "geom" geometry(Point, 4326), "name" text.
        QStringList columns{quotedIdentifier(keyColumnOf(table)) + QStringLiteral(" serial PRIMARY KEY"),
                            geometry + QStringLiteral(" geometry(%1, %2)").arg(geometryTypeName(table.layerType)).arg(srid)};
        for (const VTNewTableField& field : table.fields)
            columns << quotedIdentifier(field.name) + QLatin1Char(' ') + postgresTypeOf(field.type);
        // The GiST index gets no name of its own, so PostgreSQL picks one.
        QString statement = QStringLiteral("CREATE TABLE %1 (\n    %2\n);\nCREATE INDEX ON %1 USING gist (%3);")
                                .arg(qualified, columns.join(QStringLiteral(",\n    ")), geometry);
        for (const VTNewTableField& field : table.fields) {
            // Aliases are stored as column comments, and only for fields that have one.
            if (!field.alias.isEmpty())
                statement += QStringLiteral("\nCOMMENT ON COLUMN %1.%2 IS %3;")
                                 .arg(qualified, quotedIdentifier(field.name), quotedLiteral(field.alias));
        }
        statements << statement;
    }
    // With every table in conflict, the result is a single newline.
    return statements.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}

QString geoPackageOutline(const QList<VTNewTable>& tables, const QString& path, const QgsCoordinateReferenceSystem& crs)
{
    QStringList lines;
    // The first line names the file and the CRS once. A blank line then opens each table's block.
    lines << Texts::tr("In %1, coordinate system %2, with a spatial index each:")
                 .arg(path, crs.userFriendlyIdentifier());
    for (const VTNewTable& table : tables) {
        if (!table.conflict.isEmpty())
            continue;
        lines << QString() << QStringLiteral("%1 (%2)").arg(table.name, geometryTypeName(table.layerType));
        lines << QStringLiteral("    %1 INTEGER PRIMARY KEY").arg(keyColumnOf(table));
        // The geometry type is upper-cased for the listing, e.g. POINT.
        lines << QStringLiteral("    %1 %2").arg(geometryColumnOf(table), geometryTypeName(table.layerType).toUpper());
        for (const VTNewTableField& field : table.fields)
            lines << QStringLiteral("    %1 %2").arg(field.name, geoPackageTypeOf(field.type));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

VTQgisMadeTables makeNewTables(const QList<VTNewTable>& tables, const VTQgisTableTarget& target)
{
    // The GUI thread is the application's own thread. It is read here because this function runs
    // on a worker.
    QThread* guiThread = QCoreApplication::instance()->thread();
    // Every kind other than PostgreSQL goes to the GeoPackage path.
    return target.kind == VTQgisTableTarget::PostgreSQL ? makeInPostgres(tables, target, guiThread)
                                                        : makeInGeoPackage(tables, target, guiThread);
}

} // namespace VTObjects
