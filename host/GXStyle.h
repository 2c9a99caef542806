#pragma once

#include "GXBase.h"

#include <map>
#include <utility>
#include <vector>

namespace VTObjects {

/// A symbol of a style library: a point marker, a line or an area fill.
class VTHOST_EXPORT GXStyle : public GXRefBase
{
public:
    enum StyleType { ST_POINT = 0, ST_LINE = 1, ST_FILL = 2 };

    GXStyle(StyleType type, const GXString& name);
    GXStyle(const GXStyle& other);
    ~GXStyle() override;

    StyleType GetStyleType() const;
    GXString GetName() const;
    void SetName(const GXString& name);

    /// Main colour as 0xAARRGGBB.
    unsigned int GetColor() const;
    void SetColor(unsigned int argb);
    /// Outline or hatch colour as 0xAARRGGBB.
    unsigned int GetOutlineColor() const;
    void SetOutlineColor(unsigned int argb);
    /// Marker size or line width, in pixels.
    double GetSize() const;
    void SetSize(double size);
    /// Marker shape, dash style or fill pattern; the meaning depends on the type.
    int GetPattern() const;
    void SetPattern(int pattern);

    /// A new style equal to this one.
    virtual GXRefPtr<GXStyle> Clone() const;

    /// Number of style objects alive in the process (diagnostics).
    static long InstanceCount();

private:
    StyleType m_type;
    GXString m_name;
    unsigned int m_color = 0xff000000u;
    unsigned int m_outlineColor = 0xff000000u;
    double m_size = 1.0;
    int m_pattern = 0;
};

/// A style library: styles by type and name.
class VTHOST_EXPORT GXStyleDB : public GXRefBase
{
public:
    explicit GXStyleDB(const GXString& name);

    GXString GetName() const;
    /// Adds a style; a later style of the same type and name replaces the earlier one.
    virtual void AddStyle(GXStyle* style);
    /// The library's own style of that type and name, or null.
    virtual GXRefPtr<GXStyle> FindStyle(int styleType, const GXString& name) const;
    virtual int GetStyleCount() const;
    /// All styles, ordered by type and then name.
    virtual std::vector<GXRefPtr<GXStyle>> GetStyles() const;
    /// Whether the library can give its styles. A host that reads a
    /// library's file only when it is first needed reads it here; a file it
    /// refuses then leaves GXStyleSystem for its skipped files, as if it had
    /// been refused at loading.
    virtual bool IsReadable() const;

private:
    GXString m_name;
    std::map<std::pair<int, std::wstring>, GXRefPtr<GXStyle>> m_styles;
};

/// The style libraries loaded in the host.
class VTHOST_EXPORT GXStyleSystem
{
public:
    static GXStyleSystem instance;

    /// The loaded libraries in load order; entries may be null.
    std::vector<GXRefPtr<GXStyleDB>> GetStyleDBs() const;
    void AddStyleDB(GXStyleDB* styleDb);
    /// Drops one library; false when it was not loaded.
    bool RemoveStyleDB(const GXStyleDB* styleDb);
    /// Drops the libraries and the record of skipped files.
    void RemoveAllStyleDBs();

    /// A file that was meant to become a library and was refused, and why.
    void AddSkippedStyleDB(const GXString& file, const GXString& reason);
    /// The skipped files as (file, reason), in the order they were met.
    std::vector<std::pair<GXString, GXString>> GetSkippedStyleDBs() const;

private:
    std::vector<GXRefPtr<GXStyleDB>> m_styleDbs;
    std::vector<std::pair<GXString, GXString>> m_skipped;
};

} // namespace VTObjects
