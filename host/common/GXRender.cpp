/*
 * Renderers that choose a layer's style: a simple one with a single style, a categorized one that
 * maps values to styles through category items, and a match-to-symbols variant that also names a
 * symbol library. The categorized renderer keeps its items in insertion order plus an index from
 * each value to the first item with that value. An optional observer hears of each added category
 * and of changes to the expression, the other-values switch, the symbol library and the cleared
 * item list.
 */
#include "GXRender.h"

namespace VTObjects {

GXRender::~GXRender() = default;
GXFeatureRender::~GXFeatureRender() = default;

GXSimpleRender::GXSimpleRender(GXStyle* style) : m_style(style) {}
int GXSimpleRender::GetRenderType() const { return RT_SIMPLE; }
GXRefPtr<GXStyle> GXSimpleRender::GetStyle() const { return m_style; }

GXCategoryRenderItem::GXCategoryRenderItem(const GXString& value, const GXString& label, GXStyle* style,
                                           bool locked, int minScale, int maxScale)
    : m_value(value), m_label(label), m_style(style), m_locked(locked), m_minScale(minScale), m_maxScale(maxScale)
{
}

GXString GXCategoryRenderItem::GetValue() const { return m_value; }
GXString GXCategoryRenderItem::GetLabel() const { return m_label; }
GXRefPtr<GXStyle> GXCategoryRenderItem::GetStyle() const { return m_style; }
bool GXCategoryRenderItem::IsLocked() const { return m_locked; }
int GXCategoryRenderItem::GetMinScale() const { return m_minScale; }
int GXCategoryRenderItem::GetMaxScale() const { return m_maxScale; }

GXRenderObserver::~GXRenderObserver() = default;

GXCategorizedSymbolRender::GXCategorizedSymbolRender(const GXString& expression) : m_expression(expression) {}
GXCategorizedSymbolRender::~GXCategorizedSymbolRender() = default;

int GXCategorizedSymbolRender::GetRenderType() const { return RT_CATEGORIZED; }
// Replacing the observer notifies neither the old one nor the new one.
void GXCategorizedSymbolRender::SetObserver(GXRenderObserver* observer) { m_observer = observer; }
GXRenderObserver* GXCategorizedSymbolRender::GetObserver() const { return m_observer; }
GXString GXCategorizedSymbolRender::GetExpression() const { return m_expression; }

// Notifies even when the expression is unchanged, unlike the other setters.
void GXCategorizedSymbolRender::SetExpression(const GXString& expression)
{
    m_expression = expression;
    if (m_observer)
        m_observer->OnRenderChanged(this);
}

bool GXCategorizedSymbolRender::GetIsShowOtherValue() const { return m_showOtherValue; }

// Notifies only on an actual change.
void GXCategorizedSymbolRender::SetIsShowOtherValue(bool show)
{
    const bool changed = m_showOtherValue != show;
    m_showOtherValue = show;
    if (changed && m_observer)
        m_observer->OnRenderChanged(this);
}

// Items with duplicate values are all kept in the list, but emplace leaves the index on the first,
// so a lookup by value always finds the earliest. Example: adding "A" at position 0 and again at 3
// leaves the index pointing to 0. The observer gets OnCategoryAdded rather than OnRenderChanged.
GXRefPtr<GXCategoryRenderItem> GXCategorizedSymbolRender::AddCategory(const GXString& value, const GXString& label,
                                                                      GXStyle* style, bool locked, int minScale,
                                                                      int maxScale)
{
    GXRefPtr<GXCategoryRenderItem> item(new GXCategoryRenderItem(value, label, style, locked, minScale, maxScale));
    // The list size before push_back equals the new item's position.
    m_firstByValue.emplace(value.toStdWString(), m_items.size());
    m_items.push_back(item);
    if (m_observer)
        m_observer->OnCategoryAdded(this, item.get());
    return item;
}

// Null when no category has that value; the match is exact and case-sensitive.
GXCategoryRenderItem* GXCategorizedSymbolRender::GetCategoryRenderItem(const GXString& value) const
{
    const auto it = m_firstByValue.find(value.toStdWString());
    return it == m_firstByValue.end() ? nullptr : m_items[it->second].get();
}

// The list and the index are cleared together so that positions in the index stay valid; single
// items cannot be removed.
void GXCategorizedSymbolRender::RemoveAllItems()
{
    m_items.clear();
    m_firstByValue.clear();
    if (m_observer)
        m_observer->OnRenderChanged(this);
}

int GXCategorizedSymbolRender::GetCategoryCount() const { return static_cast<int>(m_items.size()); }

GXRefPtr<GXCategoryRenderItem> GXCategorizedSymbolRender::GetCategory(int index) const
{
    if (index < 0 || index >= GetCategoryCount())
        return nullptr;
    return m_items[static_cast<std::size_t>(index)];
}

// The catch-all category is stored under this text as its value and looked up like any other
// value.
GXString GXCategorizedSymbolRender::OtherValuesLabel() { return GXString(L"<all other values>"); }

// Tries an exact category first, then the catch-all category, but only while other values are
// shown. Example: with categories "A" and the catch-all, the value "B" gets the catch-all's style
// when shown and null when not.
GXRefPtr<GXStyle> GXCategorizedSymbolRender::StyleForValue(const GXString& value) const
{
    if (const GXCategoryRenderItem* item = GetCategoryRenderItem(value))
        return item->GetStyle();
    if (!m_showOtherValue)
        return nullptr;
    if (const GXCategoryRenderItem* other = GetCategoryRenderItem(OtherValuesLabel()))
        return other->GetStyle();
    return nullptr;
}

GXMatchToSymbolsRender::GXMatchToSymbolsRender(const GXString& expression) : GXCategorizedSymbolRender(expression) {}
int GXMatchToSymbolsRender::GetRenderType() const { return RT_MATCH_TO_SYMBOLS; }
// Notifies only when the library name actually changes.
void GXMatchToSymbolsRender::setSymbolDB(const GXString& symbolDb)
{
    const bool changed = m_symbolDb != symbolDb;
    m_symbolDb = symbolDb;
    if (changed && GetObserver())
        GetObserver()->OnRenderChanged(this);
}
GXString GXMatchToSymbolsRender::getSymbolDB() const { return m_symbolDb; }

} // namespace VTObjects
