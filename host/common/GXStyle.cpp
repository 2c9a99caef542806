/*
 * Styles, style libraries and the process-wide set of loaded libraries. Every live style is
 * counted, copies included, so InstanceCount tells how many exist. A GXStyleDB keys its styles by
 * type and name, and GXStyleSystem::instance lists the loaded libraries in the order they were
 * added, along with the files that were skipped and why.
 */
#include "GXStyle.h"

#include <algorithm>
#include <atomic>

namespace VTObjects {

namespace {
std::atomic<long> g_liveStyles{0};
}

GXStyle::GXStyle(StyleType type, const GXString& name) : m_type(type), m_name(name) { ++g_liveStyles; }

// The copy gets a freshly built GXRefBase instead of the original's reference count.
GXStyle::GXStyle(const GXStyle& other)
    : GXRefBase(),
      m_type(other.m_type),
      m_name(other.m_name),
      m_color(other.m_color),
      m_outlineColor(other.m_outlineColor),
      m_size(other.m_size),
      m_pattern(other.m_pattern)
{
    ++g_liveStyles;
}

GXStyle::~GXStyle() { --g_liveStyles; }

GXStyle::StyleType GXStyle::GetStyleType() const { return m_type; }
GXString GXStyle::GetName() const { return m_name; }
void GXStyle::SetName(const GXString& name) { m_name = name; }
unsigned int GXStyle::GetColor() const { return m_color; }
void GXStyle::SetColor(unsigned int argb) { m_color = argb; }
unsigned int GXStyle::GetOutlineColor() const { return m_outlineColor; }
void GXStyle::SetOutlineColor(unsigned int argb) { m_outlineColor = argb; }
double GXStyle::GetSize() const { return m_size; }
void GXStyle::SetSize(double size) { m_size = size; }
int GXStyle::GetPattern() const { return m_pattern; }
void GXStyle::SetPattern(int pattern) { m_pattern = pattern; }

// The clone keeps its name and type, so adding it to the same library replaces the original's
// entry.
GXRefPtr<GXStyle> GXStyle::Clone() const { return GXRefPtr<GXStyle>(new GXStyle(*this)); }

long GXStyle::InstanceCount() { return g_liveStyles; }

GXStyleDB::GXStyleDB(const GXString& name) : m_name(name) {}

GXString GXStyleDB::GetName() const { return m_name; }

// Null is ignored. A style with the same type and name replaces the one already there; the same
// name under another type is a separate entry.
void GXStyleDB::AddStyle(GXStyle* style)
{
    if (style)
        m_styles[{style->GetStyleType(), style->GetName().toStdWString()}] = GXRefPtr<GXStyle>(style);
}

// Matches the name exactly and case-sensitively within the type; null when absent.
GXRefPtr<GXStyle> GXStyleDB::FindStyle(int styleType, const GXString& name) const
{
    const auto it = m_styles.find({styleType, name.toStdWString()});
    return it == m_styles.end() ? GXRefPtr<GXStyle>() : it->second;
}

int GXStyleDB::GetStyleCount() const { return static_cast<int>(m_styles.size()); }

// Copies the style pointers only; the styles themselves are shared with the library.
std::vector<GXRefPtr<GXStyle>> GXStyleDB::GetStyles() const
{
    std::vector<GXRefPtr<GXStyle>> styles;
    styles.reserve(m_styles.size());
    for (const auto& entry : m_styles)
        styles.push_back(entry.second);
    return styles;
}

bool GXStyleDB::IsReadable() const { return true; }

GXStyleSystem GXStyleSystem::instance;

std::vector<GXRefPtr<GXStyleDB>> GXStyleSystem::GetStyleDBs() const { return m_styleDbs; }

// There is no check for a library already in the list, so the same one can appear twice, and
// RemoveStyleDB then removes only the first.
void GXStyleSystem::AddStyleDB(GXStyleDB* styleDb) { m_styleDbs.emplace_back(styleDb); }

bool GXStyleSystem::RemoveStyleDB(const GXStyleDB* styleDb)
{
    const auto it = std::find_if(m_styleDbs.begin(), m_styleDbs.end(),
                                 [styleDb](const GXRefPtr<GXStyleDB>& loaded) { return loaded.get() == styleDb; });
    if (it == m_styleDbs.end())
        return false;
    m_styleDbs.erase(it);
    return true;
}

// Also forgets the skipped files, so both lists start empty again.
void GXStyleSystem::RemoveAllStyleDBs()
{
    m_styleDbs.clear();
    m_skipped.clear();
}

void GXStyleSystem::AddSkippedStyleDB(const GXString& file, const GXString& reason)
{
    m_skipped.emplace_back(file, reason);
}

std::vector<std::pair<GXString, GXString>> GXStyleSystem::GetSkippedStyleDBs() const { return m_skipped; }

} // namespace VTObjects
