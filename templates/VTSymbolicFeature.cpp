#include "VTSymbolicFeature.h"

#include <QStandardItem>

VTSymbolicFeature featureFromVariant(const QVariant& variant)
{
    const int id = qMetaTypeId<VTSymbolicFeature>();
    if (variant.userType() == id)
        return *static_cast<const VTSymbolicFeature*>(variant.constData());
    QVariant converted = variant;
    if (converted.canConvert(id) && converted.convert(id))
        return *static_cast<const VTSymbolicFeature*>(converted.constData());
    return VTSymbolicFeature();
}

VTSymbolicFeature featureOf(const QStandardItem* item)
{
    return item ? featureFromVariant(item->data(FeatureRole)) : VTSymbolicFeature();
}

void setFeatureOf(QStandardItem* item, const VTSymbolicFeature& feature)
{
    if (item)
        item->setData(QVariant::fromValue(feature), FeatureRole);
}

QString featureItemText(const QString& code, const QString& name)
{
    // One pass over the pattern, so a code that itself holds "%2" is not
    // mistaken for the name's place holder.
    return QStringLiteral("%1[%2]").arg(code, name);
}
