#pragma once

#include "VTControlSymbolicMapping.h"
#include "VTFeatureFinder.h"
#include "VTTemplateRegistry.h"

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

    VTTemplateRegistry* templates() const { return part<VTTemplateRegistry>(); }
    QAction* separatorAction() const { return templates()->separatorAction(); }
    QActionGroup* templateGroup() const { return templates()->templateGroup(); }
    const QMap<QString, QString>& templateFiles() const { return templates()->templateFiles(); }
    const QMap<QString, TemplateInfo>& templateInfos() const { return templates()->templateInfos(); }

    VTFeatureFinder* finder() const { return part<VTFeatureFinder>(); }
    const QList<QStandardItem*>& findResults() const { return finder()->findResults(); }
    const QString& findKeyword() const { return finder()->findKeyword(); }
    int findPos() const { return finder()->findPos(); }
};
