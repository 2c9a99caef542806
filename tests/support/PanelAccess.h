#pragma once

#include "VTControlSymbolicMapping.h"
#include "VTFeatureFinder.h"
#include "VTTemplateMenu.h"
#include "VTTemplateStore.h"

#include <QActionGroup>
#include <QMenu>
#include <QStandardItemModel>
#include <QToolButton>

/// What tests reach inside a panel without being its friend: the parts it
/// keeps as objects of their own and the form's widgets, by type or name.
struct PanelAccess
{
    explicit PanelAccess(VTControlSymbolicMapping* panel) : p(panel) {}
    VTControlSymbolicMapping* p;

    template <typename T>
    T* part() const
    {
        return p->findChild<T*>(QString(), Qt::FindDirectChildrenOnly);
    }

    QStandardItemModel* model() const { return part<QStandardItemModel>(); }
    QMenu* templateMenu() const { return p->findChild<QToolButton*>(QStringLiteral("toolButton"))->menu(); }

    VTTemplateStore* store() const { return part<VTTemplateStore>(); }
    VTTemplateMenu* templates() const { return part<VTTemplateMenu>(); }
    QAction* separatorAction() const { return templates()->separatorAction(); }
    QActionGroup* templateGroup() const { return templates()->templateGroup(); }
    const QMap<QString, QString>& templateFiles() const { return store()->templateFiles(); }
    const QMap<QString, TemplateInfo>& templateInfos() const { return store()->templateInfos(); }
    /// Lists a template in the catalogue as Import does; returns its menu entry.
    QAction* addTemplate(const QString& name, const QString& path, const TemplateInfo& header) const
    {
        store()->add(name, path, header);
        return templateGroup()->checkedAction();
    }

    VTFeatureFinder* finder() const { return part<VTFeatureFinder>(); }
    const QList<QStandardItem*>& findResults() const { return finder()->findResults(); }
    const QString& findKeyword() const { return finder()->findKeyword(); }
    int findPos() const { return finder()->findPos(); }
};

/// The texts of a panel's template entries, in menu order.
inline QStringList entryTexts(const PanelAccess& panel)
{
    QStringList texts;
    for (const QAction* entry : panel.templateGroup()->actions())
        texts << entry->text();
    return texts;
}

/// The texts of a tree's top-level items.
inline QStringList topLevelTexts(const QStandardItemModel* model)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->item(row)->text();
    return texts;
}

/// The template menu's command of that text (Import, New, …), or null.
inline QAction* command(VTControlSymbolicMapping* panel, const QString& text)
{
    for (QAction* action : PanelAccess(panel).templateMenu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}
