/*
 * Finds the map layer that takes a class's features, and matches a template's field names against
 * a layer's columns. findTargetLayer asks each feature layer through MatchDataset and keeps the
 * best answer. resolveFieldName prefers an exact name over one differing only in letter case.
 * fieldNamesOf lists the names it searches.
 */
#include "VTTargetLayer.h"

#include "VTSymbolicFeature.h"

using namespace VTObjects;

GXRefPtr<GXFeatureLayer> findTargetLayer(const std::vector<GXRefPtr<GXLayer>>& layers,
                                         const VTSymbolicFeature& record, int* match)
{
    const GXString datasetName(record.datasetName);
    GXRefPtr<GXFeatureLayer> best;
    int bestMatch = GXFeatureLayer::DM_NONE;
    for (const GXRefPtr<GXLayer>& layer : layers) {
        if (!layer || !layer->IsVectorLayer())
            continue;
        const GXRefPtr<GXFeatureLayer> featureLayer = layer.dynamicCast<GXFeatureLayer>();
        if (!featureLayer)
            continue;
        const int fit = featureLayer->MatchDataset(datasetName, record.type);
        // Strictly greater keeps the first layer among equals. Starting at DM_NONE means a layer
        // answering DM_NONE is never chosen.
        if (fit > bestMatch) {
            best = featureLayer;
            bestMatch = fit;
        }
    }
    if (match)
        *match = bestMatch;
    return best;
}

QString resolveFieldName(const QStringList& names, const QString& name)
{
    if (names.contains(name))
        return name;
    for (const QString& candidate : names) {
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return candidate;
    }
    return QString();
}

QStringList fieldNamesOf(const GXFields& fields)
{
    QStringList names;
    for (int i = 0; i < fields.GetFieldCount(); ++i) {
        if (const GXRefPtr<GXField> field = fields.GetField(i))
            names << field->GetName().toQString();
    }
    return names;
}
