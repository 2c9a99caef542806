#pragma once

#include "GXBase.h"

#include <vector>

namespace VTObjects {

/// One attribute field of a feature table.
class VTHOST_EXPORT GXField : public GXRefBase
{
public:
    /// Field-type codes of the host; templates store them as plain integers.
    enum FieldType {
        FT_UNKNOWN = 0,
        FT_SHORT = 1,
        FT_INTEGER = 2,
        FT_DOUBLE = 3,
        FT_STRING = 4,
        FT_DATE = 5,
        FT_GEOMETRY = 6,
        FT_OID = 7,
        FT_BLOB = 8
    };

    GXField();
    GXField(const GXString& name, int fieldType);
    ~GXField() override;

    GXString GetName() const;
    void PutName(const GXString& name);
    GXString GetAliasName() const;
    void PutAliasName(const GXString& alias);
    int GetFieldType() const;
    void PutFieldType(int fieldType);

    bool GetEditable() const;
    void PutEditable(bool editable);
    bool IsGeoField() const;
    bool IsSystemField() const;
    void PutSystemField(bool system);
    /// The most characters a text field takes; 0 when the store sets no
    /// limit or the host does not know it.
    int GetLength() const;
    void PutLength(int length);

private:
    GXString m_name;
    GXString m_alias;
    int m_type = FT_STRING;
    bool m_editable = true;
    bool m_system = false;
    int m_length = 0;
};

/// An ordered field list.
class VTHOST_EXPORT GXFields : public GXRefBase
{
public:
    GXFields() = default;
    ~GXFields() override;
    int GetFieldCount() const;
    /// The field at index, or null outside 0 .. count - 1.
    GXRefPtr<GXField> GetField(int index) const;
    void AddField(GXField* field);
    /// Index of the first field of that name (exact), or -1.
    int FindField(const GXString& name) const;

private:
    std::vector<GXRefPtr<GXField>> m_fields;
};

} // namespace VTObjects
