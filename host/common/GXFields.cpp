/*
 * Field definitions, a table's ordered field list, features that keep their values by field name,
 * and the cursor that walks a table's features. A GXFeatureCursor fixes the table's feature count
 * when it is made and then hands out features in insertion order up to that count, so features
 * added while it walks are not seen.
 */
#include "GXFeature.h"
#include "GXFields.h"
#include "GXLayer.h"

namespace VTObjects {

GXField::GXField() = default;
GXField::~GXField() = default;

GXField::GXField(const GXString& name, int fieldType) : m_name(name), m_type(fieldType) {}

GXString GXField::GetName() const { return m_name; }
void GXField::PutName(const GXString& name) { m_name = name; }
GXString GXField::GetAliasName() const { return m_alias; }
void GXField::PutAliasName(const GXString& alias) { m_alias = alias; }
int GXField::GetLength() const { return m_length; }
// Negative lengths are stored as 0.
void GXField::PutLength(int length) { m_length = length > 0 ? length : 0; }
int GXField::GetFieldType() const { return m_type; }
void GXField::PutFieldType(int fieldType) { m_type = fieldType; }
bool GXField::GetEditable() const { return m_editable; }
void GXField::PutEditable(bool editable) { m_editable = editable; }
bool GXField::IsGeoField() const { return m_type == FT_GEOMETRY; }
// An object-id field counts as a system field even after PutSystemField(false).
bool GXField::IsSystemField() const { return m_system || m_type == FT_OID; }
void GXField::PutSystemField(bool system) { m_system = system; }

GXFields::~GXFields() = default;

int GXFields::GetFieldCount() const { return static_cast<int>(m_fields.size()); }

// Out-of-range indexes return null instead of failing.
GXRefPtr<GXField> GXFields::GetField(int index) const
{
    if (index < 0 || index >= GetFieldCount())
        return nullptr;
    return m_fields[static_cast<std::size_t>(index)];
}

// Null is ignored; a field whose name is already present is still appended, and FindField then
// finds only the first.
void GXFields::AddField(GXField* field)
{
    if (field)
        m_fields.emplace_back(field);
}

// Exact, case-sensitive match on the name; -1 when absent.
int GXFields::FindField(const GXString& name) const
{
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i]->GetName() == name)
            return static_cast<int>(i);
    }
    return -1;
}

GXFeature::~GXFeature() = default;
long long GXFeature::GetFID() const { return m_fid; }
void GXFeature::SetFID(long long fid) { m_fid = fid; }

// A missing field also resets value to an empty variant, so value never keeps what the caller had
// put in it.
bool GXFeature::GetValue(const GXString& fieldName, GXVariant& value) const
{
    const auto it = m_values.find(fieldName.toStdWString());
    if (it == m_values.end()) {
        value = GXVariant();
        return false;
    }
    value = it->second;
    return true;
}

// Replaces any earlier value under the same name; names are case-sensitive keys.
void GXFeature::SetValue(const GXString& fieldName, const GXVariant& value)
{
    m_values[fieldName.toStdWString()] = value;
}

const GXGeometry& GXFeature::GetGeometry() const { return m_geometry; }
void GXFeature::SetGeometry(const GXGeometry& geometry) { m_geometry = geometry; }

GXString GXQueryFilter::GetWhereClause() const { return m_where; }
void GXQueryFilter::SetWhereClause(const GXString& where) { m_where = where; }

GXCursor::~GXCursor() = default;

// Tables only ever grow, so the features present now stay at their places
// while the cursor walks them. Holding the table touches only its reference count.
GXFeatureCursor::GXFeatureCursor(const GXFeatureTable* table)
    : m_table(const_cast<GXFeatureTable*>(table)), m_end(table ? table->m_features.size() : 0)
{
}
GXFeatureCursor::~GXFeatureCursor() = default;

// Returns null once the features counted at construction are used up, and at once for a cursor
// made without a table, whose end is 0.
GXRefPtr<GXFeature> GXFeatureCursor::NextFeature()
{
    if (m_position >= m_end)
        return nullptr;
    return m_table->m_features[m_position++];
}

} // namespace VTObjects
