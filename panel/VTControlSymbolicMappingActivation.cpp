#include "VTControlSymbolicMapping.h"
#include "ui_VTControlSymbolicMappingBase.h"

#include "VTClassActivation.h"
#include "VTLogging.h"
#include "VTMappingCursor.h"
#include "VTStyleButton.h"
#include "VTSymbolicFeature.h"
#include "VTTemplateStore.h"

#include "VTMapCanvas.h"
#include "VTMapInfoProvider.h"
#include "VTObjects.h"

#include <QSignalBlocker>
#include <QStandardItemModel>

using namespace VTObjects;

namespace {

void logActivationEnd(const QStandardItem* item, const QString& reason)
{
    const QString what = item ? QStringLiteral("\"%1\"").arg(item->text()) : QStringLiteral("a class");
    qCWarning(vtcsmLog).noquote() << QStringLiteral("Activation of %1 ended: %2").arg(what, reason);
}

} // namespace

void VTControlSymbolicMapping::onTreeViewDoubleClicked(QModelIndex index)
{
    QStandardItem* item = m_model->itemFromIndex(index);
    if (!m_mapInfoProvider) {
        logActivationEnd(item, QStringLiteral("the host gave the panel no map information provider"));
        return;
    }
    if (!item)
        return;
    VTClassActivation::Map map;
    if (const VTResult read = VTClassActivation::readMap(*m_mapInfoProvider, map); !read.done()) {
        logActivationEnd(item, read.reason);
        return;
    }

    const VTSymbolicFeature record = featureOf(item);
    // A group's double-click opens the group, which is answer enough.
    if (record.datasetName.isEmpty() && item->hasChildren())
        return;
    const VTClassActivation::Outcome outcome = classActivation(record).activate(record, map);
    if (!outcome.done()) {
        logActivationEnd(item, outcome.reason);
        if (outcome.tellUser)
            refuseActivation(record, *map.canvas, outcome.reason);
    }
}

// The user asked for this class: a tool left on for the class before would
// capture under the wrong code.
void VTControlSymbolicMapping::refuseActivation(const VTSymbolicFeature& record, VTMapCanvas& canvas,
                                                const QString& reason)
{
    VTClassActivation::releaseTool(canvas);
    emit failed(Failure::ClassNotActivated, featureItemText(record.code, record.name), m_store->checkedLocator(),
                reason);
}

// The activation takes from the panel what the user saw of the class: the
// symbol on its palette button and its cursor in the tree's font.
VTClassActivation VTControlSymbolicMapping::classActivation(const VTSymbolicFeature& record)
{
    VTClassActivation::Looks looks;
    looks.ownSymbol = [this, buttonName = record.code + record.name]() -> GXRefPtr<GXStyle> {
        const auto* button = ui->scrollArea->findChild<VTStyleButton*>(buttonName);
        return button ? button->style() : nullptr;
    };
    looks.cursor = [this, code = record.code, name = record.name](qreal ratio) {
        return cursorQPixmap(code, name, ratio);
    };
    return VTClassActivation(*m_mapInfoProvider, openSymbolDbName(), std::move(looks));
}

void VTControlSymbolicMapping::onStyleButtonClicked()
{
    const auto* button = qobject_cast<VTStyleButton*>(sender());
    if (!button)
        return;
    // Selecting the class may move the tree into another group, which
    // destroys this button: nothing of it is read afterwards.
    const QString text = featureItemText(button->code(), button->toolTip());
    // The button was made for one class: classes whose texts differ only in
    // letter case are different classes, each with a button of its own.
    const QList<QStandardItem*> items =
        m_model->findItems(text, Qt::MatchFixedString | Qt::MatchCaseSensitive | Qt::MatchRecursive, 0);
    if (items.isEmpty() || !items.first())
        return;
    // Asked of the model rather than the item: Qt 5 leaves the model of rows
    // below a top-level row unset when a subtree joins by appendRows, and
    // such an item cannot name its own index.
    const QModelIndex index = m_model->indexFromItem(items.first());
    {
        const QSignalBlocker blocker(ui->treeView);
        ui->treeView->setCurrentIndex(index);
    }
    onTreeViewDoubleClicked(index);
}

void VTControlSymbolicMapping::onVisibilityChanged(bool visible)
{
    if (visible)
        ensureTemplateOpened();
    if (visible || !m_mapInfoProvider)
        return;
    if (auto* canvas = dynamic_cast<VTMapCanvas*>(m_mapInfoProvider->getToolBuddy()))
        VTClassActivation::releaseTool(*canvas);
}

// The image is ratio times as many pixels wide and high as its size in the
// canvas's coordinates, so that a high-density screen shows it sharp.
QPixmap VTControlSymbolicMapping::cursorQPixmap(const QString& code, const QString& name, qreal ratio)
{
    // Both roads into an activation make the class current; the tree's own
    // font stands in when nothing is.
    const QStandardItem* item = m_model->itemFromIndex(ui->treeView->currentIndex());
    return drawMappingCursor(item ? item->font() : ui->treeView->font(), code, name, ratio);
}
