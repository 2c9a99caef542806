#pragma once

// A class's dataset among the tables of the user's saved database
// connections. Internal to the QGIS host.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

class QgsProject;
class QgsVectorLayer;

namespace VTObjects {

/// A saved connection as QGIS's settings hold it; read on the GUI thread,
/// used on another.
struct VTQgisSavedConnection
{
    QString provider;
    QString name;
    QString uri;
    QVariantMap configuration;
};

/// The PostgreSQL and GeoPackage connections the user saved in QGIS (Data
/// Source Manager, Browser), PostgreSQL first, each by name.
QList<VTQgisSavedConnection> savedConnections();

/// Looks for the table of a dataset in the saved connections and adds it to
/// the project as a layer. Databases are asked and the layer is opened off
/// the GUI thread; done is called on the GUI thread with the layer added (not
/// owned), or null and the reason. The table is the dataset's name as given,
/// else in another letter case, with a geometry of the layer type; a name
/// "schema.table" also names the schema.
void addSavedTable(QgsProject* project, const QString& datasetName, int layerType,
                   const QList<VTQgisSavedConnection>& connections, QObject* context,
                   std::function<void(QgsVectorLayer* layer, const QString& text)> done);

} // namespace VTObjects
