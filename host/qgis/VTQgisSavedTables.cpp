/*
 * Finds a dataset's table among QGIS's saved database connections and adds it to a project as a
 * vector layer. savedConnections gathers the saved connections of the postgres and ogr providers.
 * addSavedTable runs searchConnections on a worker thread through QtConcurrent; that tries each
 * connection in turn, matching the table with findTable and building the layer's URI with
 * layerUriOf. A layer that opens is moved to the GUI thread, and the watcher's finished handler
 * adds it to the project and reports through done, or reports why nothing was found.
 */
#include "VTQgisSavedTables.h"

#include "VTQgisConversions.h"

#include <qgsabstractdatabaseproviderconnection.h>
#include <qgsdatasourceuri.h>
#include <qgsexception.h>
#include <qgsproject.h>
#include <qgsprovidermetadata.h>
#include <qgsproviderregistry.h>
#include <qgsvectorlayer.h>

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QThread>
#include <QtConcurrent>

#include <memory>

namespace VTObjects {

namespace {

// Result passed from the worker back to the GUI thread.
struct Found
{
    QgsVectorLayer* layer = nullptr; // opened on the worker, handed to the GUI thread
    // On success it names the connection used; otherwise it explains what failed.
    QString text;
};

// True when any geometry column has the same geometry type (point, line or polygon) that wkbTypeOf
// gives for layerType; a table with no geometry columns never fits.
bool geometryFits(const QgsAbstractDatabaseProviderConnection::TableProperty& table, int layerType)
{
    const QgsWkbTypes::GeometryType wanted = QgsWkbTypes::geometryType(wkbTypeOf(layerType));
    for (const auto& column : table.geometryColumnTypes()) {
        if (QgsWkbTypes::geometryType(column.wkbType) == wanted)
            return true;
    }
    return false;
}

// The dataset's table in one connection: its name as given wins over one
// in another letter case, as the layers of the project are matched.
bool findTable(const QgsAbstractDatabaseProviderConnection& connection, const QString& schema, const QString& table,
               int layerType, QgsAbstractDatabaseProviderConnection::TableProperty& found)
{
    // A match that differs only in letter case is kept as a fallback. For example, searching
    // "Roads" over "ROADS" and then "Roads" stores ROADS, then returns Roads at once.
    bool foundIgnoringCase = false;
    for (const auto& property : connection.tables(QString(), QgsAbstractDatabaseProviderConnection::Vector)) {
        // An empty schema accepts tables of every schema.
        if (!schema.isEmpty() && property.schema() != schema)
            continue;
        if (property.tableName().compare(table, Qt::CaseInsensitive) != 0 || !geometryFits(property, layerType))
            continue;
        if (property.tableName() == table) {
            found = property;
            return true;
        }
        if (!foundIgnoringCase) {
            found = property;
            foundIgnoringCase = true;
        }
    }
    return foundIgnoringCase;
}

// QGIS's PostgreSQL connections name a table without its geometry column,
// which a layer drawing the table needs.
QString layerUriOf(const QgsAbstractDatabaseProviderConnection& connection,
                   const QgsAbstractDatabaseProviderConnection::TableProperty& table, int layerType)
{
    const QString uri = connection.tableUri(table.schema(), table.tableName());
    // Other providers, and postgres tables without a geometry column, use the URI as the
    // connection gives it.
    if (connection.providerKey() != QLatin1String("postgres") || table.geometryColumn().isEmpty())
        return uri;
    QgsDataSourceUri withGeometry(uri);
    withGeometry.setGeometryColumn(table.geometryColumn());
    const QgsWkbTypes::GeometryType wanted = QgsWkbTypes::geometryType(wkbTypeOf(layerType));
    // The WKB type and SRID come from the first geometry column of the wanted type.
    for (const auto& column : table.geometryColumnTypes()) {
        if (QgsWkbTypes::geometryType(column.wkbType) == wanted) {
            withGeometry.setWkbType(column.wkbType);
            withGeometry.setSrid(QString::number(column.crs.postgisSrid()));
            break;
        }
    }
    // A primary key column is set only when the URI names no key column yet.
    if (withGeometry.keyColumn().isEmpty() && !table.primaryKeyColumns().isEmpty())
        withGeometry.setKeyColumn(table.primaryKeyColumns().first());
    return withGeometry.uri(false);
}

// Runs on a worker thread: connections to databases take their time.
Found searchConnections(const QString& datasetName, int layerType, const QList<VTQgisSavedConnection>& connections,
                        QThread* guiThread)
{
    QString schema;
    QString table = datasetName;
    // Splits at the first dot, and only when something comes before it. "public.roads" gives
    // schema public and table roads, and "a.b.c" gives schema a and table b.c. "roads" and
    // ".roads" stay whole, with an empty schema.
    if (const int dot = datasetName.indexOf(QLatin1Char('.')); dot > 0) {
        schema = datasetName.left(dot);
        table = datasetName.mid(dot + 1);
    }
    QStringList failures;
    for (const VTQgisSavedConnection& saved : connections) {
        QgsProviderMetadata* metadata = QgsProviderRegistry::instance()->providerMetadata(saved.provider);
        if (!metadata)
            continue;
        try {
            std::unique_ptr<QgsAbstractProviderConnection> created(
                metadata->createConnection(saved.uri, saved.configuration));
            const auto* connection = dynamic_cast<QgsAbstractDatabaseProviderConnection*>(created.get());
            QgsAbstractDatabaseProviderConnection::TableProperty property;
            // Connections that are not database connections, or that hold no matching table, are
            // skipped without adding a failure note.
            if (!connection || !findTable(*connection, schema, table, layerType, property))
                continue;
            const QString uri = layerUriOf(*connection, property, layerType);
            auto* layer = new QgsVectorLayer(uri, property.tableName(), connection->providerKey());
            if (!layer->isValid()) {
                failures << QStringLiteral("%1: table %2 could not be opened").arg(saved.name, property.tableName());
                delete layer;
                continue;
            }
            // The layer was created on this worker thread; moving it lets the GUI thread own it
            // and add it to the project.
            layer->moveToThread(guiThread);
            // The first connection that yields a valid layer wins, and later connections are not
            // tried.
            return {layer, QStringLiteral("connection \"%1\"").arg(saved.name)};
        } catch (const QgsProviderConnectionException& error) {
            failures << QStringLiteral("%1: %2").arg(saved.name, error.what());
        }
    }
    QString text = QStringLiteral("no saved connection holds a table \"%1\" with %2 geometry")
                       .arg(datasetName, QgsWkbTypes::geometryDisplayString(
                                             QgsWkbTypes::geometryType(wkbTypeOf(layerType))));
    if (!failures.isEmpty())
        text += QStringLiteral(" (%1)").arg(failures.join(QStringLiteral("; ")));
    return {nullptr, text};
}

} // namespace

// Postgres connections come before ogr ones, and null entries are skipped.
QList<VTQgisSavedConnection> savedConnections()
{
    QList<VTQgisSavedConnection> result;
    for (const QString& provider : {QStringLiteral("postgres"), QStringLiteral("ogr")}) {
        QgsProviderMetadata* metadata = QgsProviderRegistry::instance()->providerMetadata(provider);
        if (!metadata)
            continue;
        try {
            const QMap<QString, QgsAbstractProviderConnection*> connections = metadata->connections(false);
            for (auto it = connections.cbegin(); it != connections.cend(); ++it) {
                if (it.value())
                    result.append({provider, it.key(), it.value()->uri(), it.value()->configuration()});
            }
        } catch (const QgsProviderConnectionException&) {
            // A provider without saved connections of its own says so this way.
        }
    }
    return result;
}

// Returns at once; done runs later on context's thread, with a null layer if nothing was found.
void addSavedTable(QgsProject* project, const QString& datasetName, int layerType,
                   const QList<VTQgisSavedConnection>& connections, QObject* context,
                   std::function<void(QgsVectorLayer* layer, const QString& text)> done)
{
    auto* watcher = new QFutureWatcher<Found>(context);
    // Becomes null if the project is deleted while the worker runs.
    QPointer<QgsProject> projectRef(project);
    QObject::connect(watcher, &QFutureWatcher<Found>::finished, context, [watcher, projectRef, done]() {
        Found found = watcher->result();
        // Deferred deletion, because this handler runs inside the watcher's own signal.
        watcher->deleteLater();
        if (found.layer && !projectRef) {
            delete found.layer;
            done(nullptr, QStringLiteral("the project was closed"));
            return;
        }
        // The project takes the layer; done still receives the same pointer.
        if (found.layer)
            projectRef->addMapLayer(found.layer);
        done(found.layer, found.text);
    });
    // The main thread is looked up here, before the worker starts, so the layer can be moved to
    // it.
    watcher->setFuture(QtConcurrent::run(searchConnections, datasetName, layerType, connections,
                                         QCoreApplication::instance()->thread()));
}

} // namespace VTObjects
