/*
 * Checks each class of a template tree against the map's layers, gathering findings and the tables
 * that classes without a layer would need. run walks the model's items depth first in row order,
 * turns each into a record with featureOf, and hands each record naming a dataset or a type to a
 * ClassCheck. ClassCheck asks a LayerFacts shared for the run, which caches the target layer per
 * dataset and type, the near misses, and each layer's name, fields, editability and coordinate
 * system. Classes left without a layer feed addToNewTables, which merges them by dataset name and
 * widens column types where classes disagree.
 */
#include "VTTemplateCheck.h"

#include "VTSymbolicFeature.h"
#include "VTTargetLayer.h"

#include "GXMap.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QStandardItem>
#include <QStandardItemModel>

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

using namespace VTObjects;

namespace {

// The cap on how many near misses a NoLayer finding lists.
constexpr int MaxNearMisses = 3;
// Names this close are taken for a typing slip, not another dataset.
constexpr int NearNameDistance = 2;

QString layerTypeName(int type)
{
    switch (type) {
    // Multipoint layers share the point name.
    case GXLayer::LT_POINT:
    case GXLayer::LT_MULTIPOINT:
        return VTTemplateCheck::tr("point");
    case GXLayer::LT_POLYLINE:
        return VTTemplateCheck::tr("line");
    case GXLayer::LT_POLYGON:
        return VTTemplateCheck::tr("area");
    default:
        return VTTemplateCheck::tr("unknown");
    }
}

// Edits (insertions, deletions, replacements) between two names, ignoring
// letter case; stops counting once past the limit.
int nameDistance(const QString& a, const QString& b, int limit)
{
    // Both names are case-folded first, so "ROADS" and "roads" are 0 edits apart.
    const QString x = a.toCaseFolded();
    const QString y = b.toCaseFolded();
    // The length difference is a lower bound on the edits, so such pairs skip the table entirely.
    if (std::abs(x.size() - y.size()) > limit)
        return limit + 1;
    // Two rows of the edit table suffice: previous holds distances for x's first i-1 characters,
    // current for its first i.
    std::vector<int> previous(y.size() + 1);
    std::vector<int> current(y.size() + 1);
    for (int j = 0; j <= y.size(); ++j)
        previous[j] = j;
    for (int i = 1; i <= x.size(); ++i) {
        current[0] = i;
        int best = current[0];
        for (int j = 1; j <= y.size(); ++j) {
            const int replace = previous[j - 1] + (x.at(i - 1) == y.at(j - 1) ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, replace});
            best = std::min(best, current[j]);
        }
        // No later row can go below this row's minimum, so once that minimum passes the limit the
        // result must too. With limit 2, "Road" against "Roads" gives 1, and "Rivers" against
        // "Roads" returns 3.
        if (best > limit)
            return limit + 1;
        std::swap(previous, current);
    }
    // After the final swap, previous holds the last row.
    return previous[y.size()];
}

// What the check asks of the map's layers, each asked once a run: a
// template names each dataset for many classes, and a host may answer
// slowly (QGIS decodes a layer's source to name its table).
class LayerFacts
{
public:
    explicit LayerFacts(const std::vector<GXRefPtr<GXLayer>>& all) : m_all(all)
    {
        // Only vector layers that cast to feature layers are kept here. m_all keeps the full list
        // for findTargetLayer.
        for (const GXRefPtr<GXLayer>& layer : all) {
            if (!layer || !layer->IsVectorLayer())
                continue;
            if (GXRefPtr<GXFeatureLayer> featureLayer = layer.dynamicCast<GXFeatureLayer>())
                m_layers.emplace_back(featureLayer);
        }
    }

    int layerCount() const { return int(m_layers.size()); }

    struct Target
    {
        GXRefPtr<GXFeatureLayer> layer;
        int match = GXFeatureLayer::DM_NONE;
    };
    /// The layer an activation would take for the dataset and type.
    const Target& target(const VTSymbolicFeature& record)
    {
        // Keyed by dataset name and type, so classes sharing both ask the host once. The returned
        // reference stays valid because std::map does not move its elements on insertion.
        const auto key = std::make_pair(record.datasetName, record.type);
        auto it = m_targets.find(key);
        if (it == m_targets.end()) {
            Target target;
            target.layer = findTargetLayer(m_all, record, &target.match);
            it = m_targets.emplace(key, target).first;
        }
        return it->second;
    }

    struct Misses
    {
        /// A layer that reads the dataset with another geometry: its
        /// table is there already.
        QString otherGeometry;
        /// Layers the user may have meant: the dataset with another
        /// geometry, or a name a slip away.
        QStringList nearMisses;
    };
    const Misses& misses(const VTSymbolicFeature& record)
    {
        // Cached per dataset and type like target, since the scan asks every layer.
        const auto key = std::make_pair(record.datasetName, record.type);
        auto it = m_misses.find(key);
        if (it == m_misses.end())
            it = m_misses.emplace(key, missesOf(record)).first;
        return it->second;
    }

    struct Facts
    {
        QString name;
        GXRefPtr<GXFields> fields;
        QStringList fieldNames;
        bool canAddFeatures = true;
        QString whyNot;
        GXRefPtr<GXCoordinateSystem> system;
    };
    const Facts& factsOf(const GXRefPtr<GXFeatureLayer>& layer)
    {
        // Keyed by the layer's address, so each layer is asked once however many classes target
        // it.
        auto it = m_facts.find(layer.get());
        if (it == m_facts.end()) {
            Facts facts;
            facts.name = layer->GetLayerName().toQString();
            facts.fields = layer->GetFields();
            if (facts.fields)
                facts.fieldNames = fieldNamesOf(*facts.fields);
            GXString why;
            facts.canAddFeatures = layer->CanAddFeatures(why);
            facts.whyNot = why.toQString();
            facts.system = layer->GetSpatialReference();
            it = m_facts.emplace(layer.get(), std::move(facts)).first;
        }
        return it->second;
    }

private:
    struct Layer
    {
        // Its mutable members let named() fill names lazily through a const reference.
        explicit Layer(GXRefPtr<GXFeatureLayer> featureLayer) : layer(std::move(featureLayer)) {}
        GXRefPtr<GXFeatureLayer> layer;
        // Asked when a class has no layer only.
        mutable QString name;
        mutable QString dataset;
        mutable int type = -1;
        mutable bool named = false;
    };

    const Layer& named(const Layer& layer) const
    {
        // Fills the name, dataset and type on the first call only.
        if (!layer.named) {
            layer.name = layer.layer->GetLayerName().toQString();
            layer.dataset = layer.layer->GetDatasetName().toQString();
            layer.type = layer.layer->GetLayerType();
            layer.named = true;
        }
        return layer;
    }

    Misses missesOf(const VTSymbolicFeature& record) const
    {
        Misses misses;
        const GXString dataset(record.datasetName);
        for (const Layer& layer : m_layers) {
            bool otherGeometry = false;
            // Tries each type from LT_POINT to LT_POLYGON except the class's own. An answer above
            // DM_SCRATCH marks a real other-geometry reading, and the loop stops at the first one.
            for (int type = GXLayer::LT_POINT; type <= GXLayer::LT_POLYGON && !otherGeometry; ++type)
                otherGeometry =
                    type != record.type && layer.layer->MatchDataset(dataset, type) > GXFeatureLayer::DM_SCRATCH;
            // Only the first such layer is kept for the conflict text.
            if (otherGeometry && misses.otherGeometry.isEmpty())
                misses.otherGeometry = named(layer).name;
            // Once three near misses are listed, later layers still set otherGeometry but add
            // nothing more.
            if (misses.nearMisses.size() >= MaxNearMisses)
                continue;
            if (otherGeometry) {
                misses.nearMisses << VTTemplateCheck::tr("%1 (a %2 layer)")
                                         .arg(named(layer).name, layerTypeName(named(layer).type));
                continue;
            }
            const QString& layerDataset = named(layer).dataset;
            // A layer is a near miss when its dataset is within two case-insensitive edits of the
            // class's: "Road" for "roads".
            if (nameDistance(layerDataset, record.datasetName, NearNameDistance) <= NearNameDistance)
                misses.nearMisses << VTTemplateCheck::tr("%1 (dataset \"%2\")").arg(named(layer).name, layerDataset);
        }
        return misses;
    }

    // A reference: the vector passed in must outlive this object, as run's local all does.
    const std::vector<GXRefPtr<GXLayer>>& m_all;
    std::vector<Layer> m_layers;
    std::map<std::pair<QString, int>, Target> m_targets;
    std::map<std::pair<QString, int>, Misses> m_misses;
    std::map<const GXFeatureLayer*, Facts> m_facts;
};

class ClassCheck
{
public:
    // Findings are appended to the caller's list. The record is held by reference and must outlive
    // the check.
    ClassCheck(const VTSymbolicFeature& record, QString classText, QList<VTCheckFinding>& findings)
        : m_record(record), m_classText(std::move(classText)), m_findings(findings)
    {
    }

    void run(LayerFacts& layers, const GXCoordinateSystem* mapSystem)
    {
        // Either gap gives one Incomplete finding and ends the check. When both are missing, the
        // type message is used.
        if (m_record.datasetName.isEmpty() || m_record.type == 0) {
            add(VTCheckFinding::Incomplete,
                m_record.type == 0 ? VTTemplateCheck::tr("The class has no layer type: no layer can be made for it.")
                                   : VTTemplateCheck::tr("The class names no dataset."));
            return;
        }
        const LayerFacts::Target& target = layers.target(m_record);
        // noLayer() now tells run to plan a new table for this class.
        if (!target.layer) {
            m_noLayer = true;
            const LayerFacts::Misses& near = layers.misses(m_record);
            m_otherGeometry = near.otherGeometry;
            const QStringList& misses = near.nearMisses;
            add(VTCheckFinding::NoLayer,
                VTTemplateCheck::tr("No %1 layer of the map reads the dataset \"%2\": a scratch layer would be made.")
                        .arg(layerTypeName(m_record.type), m_record.datasetName)
                    + (misses.isEmpty() ? QString()
                                        : QLatin1Char(' ') + VTTemplateCheck::tr("Near misses: %1.")
                                                                 .arg(misses.join(QStringLiteral(", ")))));
            return;
        }
        const LayerFacts::Facts& facts = layers.factsOf(target.layer);
        // Set before any later add, so the findings below carry the layer's name. Incomplete and
        // NoLayer findings carry none.
        m_layer = facts.name;
        // A scratch target still goes through the field, editability and system checks.
        if (target.match == GXFeatureLayer::DM_SCRATCH)
            add(VTCheckFinding::ScratchLayer,
                VTTemplateCheck::tr("Only a scratch layer reads the dataset \"%1\": what is captured into it is lost "
                                    "when the project closes.")
                    .arg(m_record.datasetName));
        checkFields(facts);
        if (!facts.canAddFeatures)
            add(VTCheckFinding::NotEditable, facts.whyNot);
        checkCoordinateSystem(facts.system.get(), mapSystem);
    }

    bool noLayer() const { return m_noLayer; }
    /// A layer that reads the dataset with another geometry: its table is
    /// there already.
    const QString& otherGeometry() const { return m_otherGeometry; }

private:
    void add(VTCheckFinding::Problem problem, const QString& reason)
    {
        m_findings << VTCheckFinding{m_classText, m_layer, problem, reason};
    }

    void checkFields(const LayerFacts::Facts& facts)
    {
        const GXRefPtr<GXFields>& fields = facts.fields;
        if (!fields)
            return;
        const QStringList& names = facts.fieldNames;
        // An empty render field is not checked. A missing one gives a single finding however many
        // values there are.
        if (!m_record.renderField.isEmpty() && resolveFieldName(names, m_record.renderField).isEmpty())
            add(VTCheckFinding::RenderField,
                VTTemplateCheck::tr("The layer has no column \"%1\" to draw the classes by: every feature would be "
                                    "drawn as another value.")
                    .arg(m_record.renderField));
        for (const VTSymbolicField& value : m_record.fields) {
            // The column is looked up by its own spelling after case-insensitive resolution, so
            // the field at that index supplies type and length.
            const int index = names.indexOf(resolveFieldName(names, value.fieldName));
            if (index < 0) {
                add(VTCheckFinding::MissingField,
                    VTTemplateCheck::tr("The layer has no column \"%1\": the value \"%2\" would not be kept.")
                        .arg(value.fieldName, value.value));
                continue;
            }
            const GXRefPtr<GXField> field = fields->GetField(index);
            const QString misfit = VTTemplateCheck::whyValueDoesNotFit(value.value, field->GetFieldType(),
                                                                       field->GetLength());
            if (!misfit.isEmpty())
                add(VTCheckFinding::ValueDoesNotFit,
                    VTTemplateCheck::tr("Column \"%1\": %2").arg(field->GetName().toQString(), misfit));
        }
    }

    void checkCoordinateSystem(const GXCoordinateSystem* layerSystem, const GXCoordinateSystem* mapSystem)
    {
        // Systems are compared by name only. A missing system or an empty name on either side
        // gives no finding.
        if (!mapSystem || !layerSystem || layerSystem->GetName().isEmpty() || mapSystem->GetName().isEmpty()
            || layerSystem->GetName() == mapSystem->GetName())
            return;
        add(VTCheckFinding::CoordinateSystem,
            VTTemplateCheck::tr("The layer's coordinate system is %1, the map's %2: what is captured is "
                                "transformed.")
                .arg(layerSystem->GetName().toQString(), mapSystem->GetName().toQString()));
    }

    const VTSymbolicFeature& m_record;
    const QString m_classText;
    QList<VTCheckFinding>& m_findings;
    QString m_layer;
    bool m_noLayer = false;
    QString m_otherGeometry;
};

// A column two classes type differently takes what both need: an integer
// holds a short, text holds anything.
int widerType(int a, int b)
{
    // Short with integer gives integer. Any other differing pair, such as short with double, gives
    // string.
    if (a == b)
        return a;
    if ((a == GXField::FT_SHORT && b == GXField::FT_INTEGER) || (a == GXField::FT_INTEGER && b == GXField::FT_SHORT))
        return GXField::FT_INTEGER;
    return GXField::FT_STRING;
}

void addColumn(VTNewTable& table, const QString& name, const QString& alias, int type)
{
    // A class without a render field passes an empty name, which adds no column.
    if (name.isEmpty())
        return;
    // Databases take names in another letter case for the same column.
    for (VTNewTableField& field : table.fields) {
        // Example: CODE as short, then code as integer, leave one column CODE typed integer. The
        // first spelling and the first non-empty alias are kept.
        if (field.name.compare(name, Qt::CaseInsensitive) == 0) {
            field.type = widerType(field.type, type);
            if (field.alias.isEmpty())
                field.alias = alias;
            return;
        }
    }
    table.fields << VTNewTableField{name, alias, type};
}

void addToNewTables(QList<VTNewTable>& tables, const VTSymbolicFeature& record, const QString& classText,
                    const QString& otherGeometry)
{
    // Datasets differing only in letter case share one planned table, named as the first class
    // spelled it.
    auto table = std::find_if(tables.begin(), tables.end(), [&record](const VTNewTable& candidate) {
        return candidate.name.compare(record.datasetName, Qt::CaseInsensitive) == 0;
    });
    if (table == tables.end()) {
        tables << VTNewTable{record.datasetName, record.type, {}, {}, QString()};
        table = tables.end() - 1;
    }
    table->classes << classText;
    // Only the first conflict is recorded, whichever class or check raises it.
    if (!otherGeometry.isEmpty() && table->conflict.isEmpty())
        table->conflict = VTTemplateCheck::tr("The layer %1 reads the dataset \"%2\" with other features: its table "
                                              "is there already and is not changed.")
                              .arg(otherGeometry, table->name);
    // The table keeps the first class's type, so a later class of another type sets the conflict.
    if (table->layerType != record.type && table->conflict.isEmpty())
        table->conflict = VTTemplateCheck::tr("The classes of the dataset \"%1\" take %2 and %3 features: no "
                                              "table is made for it until they agree.")
                              .arg(table->name, layerTypeName(table->layerType), layerTypeName(record.type));
    // The render field holds what the classes are drawn by; its own default
    // value, if the class gives one, says its type.
    int renderType = GXField::FT_STRING;
    // When several values name the render field, the last one's type wins. With none, the type
    // stays string.
    for (const VTSymbolicField& value : record.fields) {
        if (value.fieldName.compare(record.renderField, Qt::CaseInsensitive) == 0)
            renderType = value.fieldType;
    }
    // The render column goes in before the value columns and is widened like any other.
    addColumn(*table, record.renderField, QString(), renderType);
    for (const VTSymbolicField& value : record.fields)
        addColumn(*table, value.fieldName, value.fieldAliasName, value.fieldType);
}

// A record with neither dataset nor type is not counted or checked, but run still visits its
// children.
bool isClass(const VTSymbolicFeature& record) { return !record.datasetName.isEmpty() || record.type != 0; }

} // namespace

QString VTCheckFinding::problemName(Problem problem)
{
    // A value outside the enumeration falls through to an empty name.
    switch (problem) {
    case Incomplete:
        return VTTemplateCheck::tr("Incomplete class");
    case NoLayer:
        return VTTemplateCheck::tr("No layer");
    case ScratchLayer:
        return VTTemplateCheck::tr("Scratch layer");
    case RenderField:
        return VTTemplateCheck::tr("Render field missing");
    case MissingField:
        return VTTemplateCheck::tr("Column missing");
    case ValueDoesNotFit:
        return VTTemplateCheck::tr("Value does not fit");
    case NotEditable:
        return VTTemplateCheck::tr("Cannot take features");
    case CoordinateSystem:
        return VTTemplateCheck::tr("Other coordinate system");
    }
    return QString();
}

VTTemplateCheck::Result VTTemplateCheck::run(const QStandardItemModel& model, const GXMap& map)
{
    // Held in a local so that LayerFacts' reference to it stays valid through the loop.
    const std::vector<GXRefPtr<GXLayer>> all = map.GetLayers(true);
    LayerFacts layers(all);
    const GXRefPtr<GXCoordinateSystem> mapSystem = map.GetSpatialReference();
    Result result;
    result.layers = layers.layerCount();
    QList<const QStandardItem*> pending;
    // Rows are pushed in reverse and taken from the end, so items come out depth first in model
    // order: a parent, then its first child's subtree, then its next child.
    for (int row = model.rowCount() - 1; row >= 0; --row)
        pending << model.item(row);
    while (!pending.isEmpty()) {
        const QStandardItem* item = pending.takeLast();
        const VTSymbolicFeature record = featureOf(item);
        if (isClass(record)) {
            ++result.classes;
            ClassCheck check(record, item->text(), result.findings);
            check.run(layers, mapSystem.get());
            // Incomplete classes return before noLayer is set, so only classes lacking any target
            // layer reach the new tables.
            if (check.noLayer())
                addToNewTables(result.newTables, record, item->text(), check.otherGeometry());
        }
        for (int row = item->rowCount() - 1; row >= 0; --row)
            pending << item->child(row);
    }
    return result;
}

QString VTTemplateCheck::whyValueDoesNotFit(const QString& value, int fieldType, int length)
{
    // An empty default puts nothing into the column.
    if (value.isEmpty())
        return QString();
    // Numbers are parsed in the C locale after trimming, so " 42 " passes for an integer column.
    const QLocale c = QLocale::c();
    bool ok = false;
    switch (fieldType) {
    case GXField::FT_SHORT: {
        // toInt accepts the whole int range, so 40000 parses and is then refused by the qint16
        // bounds.
        const int number = c.toInt(value.trimmed(), &ok);
        if (!ok || number < std::numeric_limits<qint16>::min() || number > std::numeric_limits<qint16>::max())
            return tr("\"%1\" is no whole number from -32768 to 32767.").arg(value);
        return QString();
    }
    case GXField::FT_INTEGER:
    case GXField::FT_OID:
        // Only the parse is tested, so any value that fits a 64-bit integer passes.
        c.toLongLong(value.trimmed(), &ok);
        return ok ? QString() : tr("\"%1\" is no whole number.").arg(value);
    case GXField::FT_DOUBLE:
        c.toDouble(value.trimmed(), &ok);
        return ok ? QString() : tr("\"%1\" is no number (a point before the decimals).").arg(value);
    case GXField::FT_DATE:
        // Either a bare ISO date or an ISO date with time passes.
        ok = QDate::fromString(value.trimmed(), Qt::ISODate).isValid()
            || QDateTime::fromString(value.trimmed(), Qt::ISODate).isValid();
        return ok ? QString() : tr("\"%1\" is no date (year-month-day).").arg(value);
    case GXField::FT_GEOMETRY:
    // Any non-empty default is refused for these columns.
    case GXField::FT_BLOB:
        return tr("the column holds no text or number.");
    default:
        // Strings and all other types land here. Length counts QString's UTF-16 units and is
        // checked only when positive: "ABCDEF" is refused for a length of 5.
        if (length > 0 && value.size() > length)
            return tr("\"%1\" is %2 characters long, the column takes %3.").arg(value).arg(value.size()).arg(length);
        return QString();
    }
}
