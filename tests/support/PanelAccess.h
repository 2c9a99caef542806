#pragma once

#include "VTControlSymbolicMapping.h"

#include <QActionGroup>
#include <QMenu>
#include <QStandardItemModel>

/// Lets tests read and drive the panel's private state and operations.
struct VTControlSymbolicMappingTestAccess
{
    explicit VTControlSymbolicMappingTestAccess(VTControlSymbolicMapping* panel) : p(panel) {}
    VTControlSymbolicMapping* p;

    QStandardItemModel*& model() const { return p->m_model; }
    QMenu*& templateMenu() const { return p->m_templateMenu; }
    QAction*& separatorAction() const { return p->m_separatorAction; }
    QActionGroup*& templateGroup() const { return p->m_templateGroup; }
    QMap<QString, QString>& templateFiles() const { return p->m_templateFiles; }
    QMap<QString, TemplateInfo>& templateInfos() const { return p->m_templateInfos; }
    QMap<int, QIcon>& geometryIcons() const { return p->m_geometryIcons; }
    QList<QStandardItem*>& findResults() const { return p->m_findResults; }
    QString& findKeyword() const { return p->m_findKeyword; }
    int& findPos() const { return p->m_findPos; }
    VTMapInfoProvider* provider() const { return p->m_mapInfoProvider; }

    TemplateInfo readXml(QStandardItemModel* model, const QString& path, bool checkable) const
    {
        return p->readXml(model, path, checkable);
    }
    bool writeXml(QStandardItemModel* model, const TemplateInfo& info, const QString& path) const
    {
        return p->writeXml(model, info, path);
    }
    QPixmap cursorQPixmap(const QString& code, const QString& name, qreal ratio = 1.0) const
    {
        return p->cursorQPixmap(code, name, ratio);
    }
};
