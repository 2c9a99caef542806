#pragma once

// Between QGIS's values and the host library's, and what a QGIS layer reads.
// Internal to the QGIS host.

#include "VTObjects.h"

#include <qgsfields.h>
#include <qgswkbtypes.h>

#include <QString>
#include <QVariant>

class QgsVectorLayer;

namespace VTObjects {

/// Layer-type code of a QGIS vector layer's geometry.
int layerTypeOf(const QgsVectorLayer& layer);
/// The QGIS geometry type for a layer-type code (NoGeometry for an unknown one).
QgsWkbTypes::Type wkbTypeOf(int layerType);
/// The field list the panel sees for QGIS fields: names, aliases, types,
/// editability; the provider's key fields count as system fields.
GXRefPtr<GXFields> fieldsOf(const QgsVectorLayer& layer);
/// QGIS fields for a host field list (geometry fields have no QGIS field).
QgsFields qgsFieldsOf(GXFields* fields);
/// A field value as the host library holds it.
GXVariant variantOf(const QVariant& value);
/// The name of the dataset a layer reads: the OGR layer, the file, the table,
/// or the layer name of a memory layer.
QString datasetNameOf(const QgsVectorLayer& layer);
/// The schema of a PostgreSQL layer's table; empty for other layers.
QString schemaOf(const QgsVectorLayer& layer);
/// Whether a template's dataset name names what the layer reads: its dataset
/// name, or for a PostgreSQL layer also "schema.table".
bool namesDatasetOf(const QString& datasetName, const QgsVectorLayer& layer, Qt::CaseSensitivity cs);
/// How the layer's geometry fits a class of that layer type: 2 the type
/// itself, 1 its multi-geometry form (a line class and a MultiLineString
/// layer), 0 not at all.
int geometryFitOf(const QgsVectorLayer& layer, int layerType);

} // namespace VTObjects
