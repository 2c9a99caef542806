#pragma once

#include "GXLayer.h"

#include <QString>
#include <QStringList>

#include <vector>

class VTSymbolicFeature;

/// The layer of the map that takes a class's features, as an activation
/// finds it: the host judges how well each feature layer reads the class's
/// dataset, the best answer above DM_NONE wins, and among equals the first
/// layer, the one the user sees first in the layer list. Null when none
/// does; match, when not null, receives the winning answer.
VTObjects::GXRefPtr<VTObjects::GXFeatureLayer>
findTargetLayer(const std::vector<VTObjects::GXRefPtr<VTObjects::GXLayer>>& layers, const VTSymbolicFeature& record,
                int* match = nullptr);

/// The name a template's field name stands for among names, as the host's
/// tool fills in the class's values: the name as given, else the one that
/// differs only in letter case (PostgreSQL folds unquoted names to lower
/// case, so a template's CODE is often the column code). Empty when none.
QString resolveFieldName(const QStringList& names, const QString& name);

/// The names of the fields, in their order.
QStringList fieldNamesOf(const VTObjects::GXFields& fields);
