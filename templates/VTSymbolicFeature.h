#pragma once

#include "VTSymbolicField.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

class QStandardItem;

/// One feature class of a template. A value type: copies share nothing.
class VTSymbolicFeature
{
public:
    VTSymbolicFeature() = default;
    VTSymbolicFeature(const VTSymbolicFeature& other) = default;
    VTSymbolicFeature& operator=(const VTSymbolicFeature& other) = default;
    ~VTSymbolicFeature() = default;

    QString code;
    QString name;
    QString datasetName;
    QString renderField;
    /// Host layer-type code (VTObjects::GXLayer::LayerType); 0 means unset.
    qint32 type = 0;
    QList<VTSymbolicField> fields;
};

Q_DECLARE_METATYPE(VTSymbolicFeature)

/// Item data role under which a tree item carries its record.
constexpr int FeatureRole = Qt::UserRole + 1;

/// The record held in a variant: the held record, else the variant's
/// conversion to one, else a default record.
VTSymbolicFeature featureFromVariant(const QVariant& variant);
/// The record of a tree item (a default record when it holds none).
VTSymbolicFeature featureOf(const QStandardItem* item);
/// Stores a copy of the record on the item.
void setFeatureOf(QStandardItem* item, const VTSymbolicFeature& feature);
/// Display text of a feature item: the code, then the name in brackets.
QString featureItemText(const QString& code, const QString& name);
