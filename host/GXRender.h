#pragma once

#include "GXStyle.h"

#include <unordered_map>
#include <vector>

namespace VTObjects {

class VTHOST_EXPORT GXRender : public GXRefBase
{
public:
    ~GXRender() override;
};

class VTHOST_EXPORT GXFeatureRender : public GXRender
{
public:
    enum RenderType { RT_SIMPLE = 1, RT_CATEGORIZED = 5, RT_MATCH_TO_SYMBOLS = 6 };
    ~GXFeatureRender() override;
    virtual int GetRenderType() const = 0;
};

/// Draws every feature with one style.
class VTHOST_EXPORT GXSimpleRender : public GXFeatureRender
{
public:
    explicit GXSimpleRender(GXStyle* style);
    int GetRenderType() const override;
    GXRefPtr<GXStyle> GetStyle() const;

private:
    GXRefPtr<GXStyle> m_style;
};

/// One category of a categorized renderer.
class VTHOST_EXPORT GXCategoryRenderItem : public GXRefBase
{
public:
    GXCategoryRenderItem(const GXString& value, const GXString& label, GXStyle* style,
                         bool locked, int minScale, int maxScale);
    GXString GetValue() const;
    GXString GetLabel() const;
    GXRefPtr<GXStyle> GetStyle() const;
    bool IsLocked() const;
    int GetMinScale() const;
    int GetMaxScale() const;

private:
    GXString m_value;
    GXString m_label;
    GXRefPtr<GXStyle> m_style;
    bool m_locked;
    int m_minScale;
    int m_maxScale;
};

class GXCategorizedSymbolRender;

/// Follows a categorized renderer. A host that draws with renderers of its own
/// keeps its copy of a renderer it was given in step with it this way, since
/// callers go on adding categories to a renderer after installing it.
class VTHOST_EXPORT GXRenderObserver
{
public:
    virtual ~GXRenderObserver();
    virtual void OnCategoryAdded(GXCategorizedSymbolRender* render, GXCategoryRenderItem* item) = 0;
    /// Anything else changed: the expression, the catch-all flag, the symbol
    /// library, or every category went.
    virtual void OnRenderChanged(GXCategorizedSymbolRender* render) = 0;
};

/// Draws each feature with the style of the category that equals its value of
/// the expression field.
class VTHOST_EXPORT GXCategorizedSymbolRender : public GXFeatureRender
{
public:
    explicit GXCategorizedSymbolRender(const GXString& expression);
    ~GXCategorizedSymbolRender() override;
    int GetRenderType() const override;

    /// One observer at a time (the layer the renderer is installed on); null
    /// stops the reports. The observer must outlive its registration.
    void SetObserver(GXRenderObserver* observer);
    GXRenderObserver* GetObserver() const;

    GXString GetExpression() const;
    void SetExpression(const GXString& expression);
    bool GetIsShowOtherValue() const;
    void SetIsShowOtherValue(bool show);

    /// Appends a category; the style is held, not copied.
    GXRefPtr<GXCategoryRenderItem> AddCategory(const GXString& value, const GXString& label, GXStyle* style,
                                               bool locked, int minScale, int maxScale);
    /// The first category of that value, or null.
    GXCategoryRenderItem* GetCategoryRenderItem(const GXString& value) const;
    void RemoveAllItems();
    int GetCategoryCount() const;
    GXRefPtr<GXCategoryRenderItem> GetCategory(int index) const;

    /// Value and label of the catch-all category.
    static GXString OtherValuesLabel();
    /// The style that draws a feature of that value: its category's, else the
    /// catch-all category's when other values are shown, else null.
    GXRefPtr<GXStyle> StyleForValue(const GXString& value) const;

private:
    GXString m_expression;
    bool m_showOtherValue = false;
    std::vector<GXRefPtr<GXCategoryRenderItem>> m_items;
    std::unordered_map<std::wstring, std::size_t> m_firstByValue;
    GXRenderObserver* m_observer = nullptr;
};

/// A categorized renderer whose categories name symbols of a style library.
class VTHOST_EXPORT GXMatchToSymbolsRender : public GXCategorizedSymbolRender
{
public:
    explicit GXMatchToSymbolsRender(const GXString& expression);
    int GetRenderType() const override;
    void setSymbolDB(const GXString& symbolDb);
    GXString getSymbolDB() const;

private:
    GXString m_symbolDb;
};

} // namespace VTObjects
