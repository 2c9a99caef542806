#pragma once

// One face for the reference host and the QGIS host, so that the panel's
// behaviour tests run unchanged over both and a difference between the hosts
// shows up as a failing case.

#include <QColor>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class VTMapCanvas;
class VTMapInfoProvider;

namespace hosttest {

/// A symbol of a test library.
struct SymbolDef
{
    int styleType; // 0 point, 1 line, 2 fill
    QString name;
    QColor color;
};

/// What a layer draws with, as the host itself holds it.
struct RendererView
{
    bool categorized = false;
    QString field;
    /// Category values in order; the catch-all as "<all other values>".
    QStringList values;
};

class HostFixture
{
public:
    virtual ~HostFixture() = default;

    virtual QString name() const = 0;
    virtual VTMapInfoProvider* provider() = 0;
    virtual VTMapCanvas* canvas() = 0;
    /// Where the panel looks for templates under this host.
    virtual QString templateFolder() = 0;

    /// A style library of the host with those symbols.
    virtual void addLibrary(const QString& name, const QList<SymbolDef>& symbols) = 0;
    /// Whether a dataset name finds a layer whose data source spells it in
    /// another letter case (QGIS: PostgreSQL and SQLite fold or ignore case).
    virtual bool findsDatasetsIgnoringCase() const = 0;

    /// A layer reading the dataset (table) `dataset`, shown as `layerName`,
    /// of the layer type, with a text field CODE holding `codes` (one
    /// feature each) and a text field NAME. It goes on top of the map, as a
    /// layer the user adds.
    virtual void addDatasetLayer(const QString& dataset, const QString& layerName, int layerType,
                                 const QStringList& codes) = 0;
    /// Gives a layer a match-to-symbols renderer on `field` with one category.
    virtual void setCategorizedRenderer(const QString& layerName, const QString& field, const QString& value) = 0;

    /// Layer names in the order the host's map gives its layers (top first).
    virtual QStringList layerNames() = 0;
    virtual QString currentLayerName() = 0;
    virtual RendererView renderer(const QString& layerName) = 0;
    /// Field names of a layer, in order.
    virtual QStringList fieldNames(const QString& layerName) = 0;
    /// The values the symbolic-mapping tool holds.
    virtual QMap<QString, QString> toolValues() = 0;
    /// Whether the symbolic-mapping tool is what the user's clicks reach.
    virtual bool toolActive() = 0;
};

std::unique_ptr<HostFixture> makeHostFixture();

} // namespace hosttest
