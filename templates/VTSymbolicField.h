#pragma once

#include <QString>

/// One attribute field that a feature of a class receives when it is drawn.
struct VTSymbolicField
{
    QString fieldName;
    QString fieldAliasName;
    QString value;
    /// Host field-type code (VTObjects::GXField::FieldType), passed through unchanged.
    qint32 fieldType = 4;
};
