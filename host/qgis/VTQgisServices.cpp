// The application services and static entry points of the host library, as
// the QGIS host gives them.

#include "VTApplication.h"
#include "VTQgisHost.h"
#include "VTQgisMakeTablesDialog.h"
#include "VTQgisObjects.h"
#include "VTSymbolUtils.h"
#include "VtOperateFeatureTable.h"

#include <qgsapplication.h>
#include <qgsmemoryproviderutils.h>
#include <qgsprovidersublayerdetails.h>
#include <qgsproviderregistry.h>
#include <qgssettings.h>
#include <qgssymbol.h>
#include <qgssymbollayerutils.h>
#include <qgsvectorlayer.h>

#include <QDir>
#include <QFileInfo>
#include <QPainter>

using namespace VTObjects;

namespace {
QString g_themeFolder;
QString g_settingsFilePath;
} // namespace

namespace VTObjects {

// A QGIS scratch layer: the class's fields, the map's CRS, the geometry of the
// layer type.
GXRefPtr<GXFeatureLayer> GXFeatureLayer::CreateMemoryLayer(const GXString& name, int layerType, GXFields* fields,
                                                           GXCoordinateSystem* spatialReference)
{
    if (layerType < LT_UNKNOWN || layerType > LT_POLYGON)
        return nullptr;
    QgsCoordinateReferenceSystem crs;
    if (const auto* system = dynamic_cast<GXQgisCoordinateSystem*>(spatialReference))
        crs = system->crs();
    else if (spatialReference)
        crs = QgsCoordinateReferenceSystem(spatialReference->GetName().toQString());
    QgsVectorLayer* layer =
        QgsMemoryProviderUtils::createMemoryLayer(name.toQString(), qgsFieldsOf(fields), wkbTypeOf(layerType), crs);
    if (!layer || !layer->isValid()) {
        delete layer;
        return nullptr;
    }
    // The memory provider's layer URI carries no aliases.
    const QgsFields made = layer->fields();
    for (int i = 0; fields && i < fields->GetFieldCount(); ++i) {
        const GXRefPtr<GXField> field = fields->GetField(i);
        const int index = made.indexFromName(field->GetName().toQString());
        if (index >= 0 && !field->GetAliasName().isEmpty())
            layer->setFieldAlias(index, field->GetAliasName().toQString());
    }
    return GXRefPtr<GXFeatureLayer>(new GXQgisFeatureLayer(layer, true));
}

} // namespace VTObjects

// The panel asks for the reference host's theme names; QGIS's theme has
// its own for the same pictures.
QIcon VTApplication::getThemeIcon(const QString& name)
{
    if (!g_themeFolder.isEmpty() && QFileInfo::exists(g_themeFolder + name))
        return QIcon(g_themeFolder + name);
    if (name == QLatin1String("/Find.png"))
        return QgsApplication::getThemeIcon(QStringLiteral("/search.svg"));
    return QgsApplication::getThemeIcon(name);
}

// The user's QGIS profile settings, so that remembered folders follow the
// user like the rest of QGIS's.
QString VTApplication::vtgisSettingsFilePath()
{
    if (!g_settingsFilePath.isEmpty())
        return g_settingsFilePath;
    return QgsSettings().fileName();
}

QString VTApplication::symbolicMappingTemplateFolder() { return VTQgisHost::templateFolder(); }

GXRefPtr<GXStyleDB> VTApplication::styleLibraryFromLoader(const QString& name, StyleLibraryLoader loader,
                                                          const QString& source)
{
    return GXQgisStyleDB::fromLoader(GXString(name), source.isEmpty() ? name : source, std::move(loader));
}

bool VTApplication::canMakeTables() { return true; }

// Beside the check, so the user can read the findings while choosing.
void VTApplication::makeTables(QWidget* parent, const QList<VTNewTable>& tables)
{
    auto* dialog = new VTQgisMakeTablesDialog(tables, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
}

QString VTApplication::themeFolder()
{
    return g_themeFolder.isEmpty() ? QgsApplication::activeThemePath() : g_themeFolder;
}

void VTApplication::setThemeFolder(const QString& folder) { g_themeFolder = folder; }
void VTApplication::setSettingsFilePath(const QString& path) { g_settingsFilePath = path; }

QPixmap VTSymbolUtils::symbolPreviewPixmap(GXStyle* style, const QSize& size)
{
    const auto* qgisStyle = dynamic_cast<GXQgisStyle*>(style);
    if (qgisStyle && qgisStyle->symbol())
        return QgsSymbolLayerUtils::symbolPreviewPixmap(qgisStyle->symbol(), size);
    QPixmap blank(size);
    blank.fill(Qt::transparent);
    return blank;
}

// QGIS draws features itself; this is for a host program that draws a sketch
// with a library symbol.
void VTSymbolUtils::drawShape(QPainter& painter, GXStyle* style, GXGeometry::GeometryType type,
                              const QPolygonF& pixels)
{
    const auto* qgisStyle = dynamic_cast<GXQgisStyle*>(style);
    const QColor color = qgisStyle && qgisStyle->symbol() ? qgisStyle->symbol()->color() : QColor(Qt::black);
    painter.save();
    painter.setPen(QPen(color, 1.5));
    if (type == GXGeometry::GT_POINT) {
        painter.setBrush(color);
        for (const QPointF& p : pixels)
            painter.drawEllipse(p, 3.0, 3.0);
    } else if (type == GXGeometry::GT_POLYGON) {
        painter.setBrush(QColor(color.red(), color.green(), color.blue(), 96));
        painter.drawPolygon(pixels);
    } else {
        painter.drawPolyline(pixels);
    }
    painter.restore();
}

// Through QGIS's OGR provider, so every format GDAL reads can be picked. A
// table without geometry is a plain attribute table.
GXRefPtr<GXFeatureTable> VtOperateFeatureTable::openFeaturetable(const GXString& path, const GXString& tableName)
{
    const QString file = path.toQString();
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return nullptr;
    // The table is named by the file's first layer when the caller names none,
    // so a GeoPackage's table is known by its own name, not the file's.
    QString layerName = tableName.toQString();
    if (layerName.isEmpty()) {
        const QList<QgsProviderSublayerDetails> sublayers =
            QgsProviderRegistry::instance()->querySublayers(file);
        for (const QgsProviderSublayerDetails& sublayer : sublayers) {
            if (sublayer.providerKey() == QLatin1String("ogr") && !sublayer.name().isEmpty()) {
                layerName = sublayer.name();
                break;
            }
        }
    }
    QString uri = file;
    if (!layerName.isEmpty())
        uri += QStringLiteral("|layername=") + layerName;
    QgsVectorLayer::LayerOptions options;
    options.loadDefaultStyle = false;
    auto layer = std::make_unique<QgsVectorLayer>(uri, QFileInfo(file).completeBaseName(), QStringLiteral("ogr"),
                                                  options);
    if (!layer->isValid())
        return nullptr;
    const int type = layer->geometryType() == QgsWkbTypes::NullGeometry
                             || layer->geometryType() == QgsWkbTypes::UnknownGeometry
                         ? GXFeatureTable::TT_ATTRIBUTE
                         : GXFeatureTable::TT_SHAPE;
    return GXRefPtr<GXFeatureTable>(new GXQgisFeatureTable(std::move(layer), type));
}
