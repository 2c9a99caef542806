/*
 * Checks the open template's classes against the host map and marks the classes with findings in
 * the tree. checkTemplate makes sure the template is read and refuses to run while it is still
 * loading or when there is no map. It then runs the check over the model, records the findings and
 * shows them in a dialog. markCheckedClasses joins each class's findings into one tool tip text,
 * and showCheckMarks walks the whole tree, swapping in marked icons while keeping each original
 * under a user role so it can be restored.
 */
#include "VTControlSymbolicMapping.h"
#include "ui_VTControlSymbolicMappingBase.h"

#include "VTMapInfoProvider.h"
#include "VTSymbolicFeature.h"
#include "VTTemplateCheckDialog.h"

#include "GXMap.h"

#include <QLabel>
#include <QList>
#include <QMessageBox>
#include <QPainter>
#include <QStandardItemModel>

namespace {

// Where a marked item keeps the icon it had before, to get it back.
constexpr int UnmarkedIconRole = Qt::UserRole + 20;

// A warning dot in the icon's lower right corner, in the sizes the tree draws.
QIcon markedIcon(const QIcon& base)
{
    QIcon marked;
    // The icon carries a 16- and a 32-pixel image; a null base becomes a transparent square of
    // that size, so only the dot shows.
    for (const int size : {16, 32}) {
        QPixmap pixmap = base.isNull() ? QPixmap(size, size) : base.pixmap(size, size);
        if (base.isNull())
            pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // At 16 pixels the dot is 8.8 wide in the lower right corner, inset half a pixel so its
        // 1-pixel white rim stays inside the image.
        const qreal dot = pixmap.width() * 0.55;
        const QRectF corner(pixmap.width() - dot, pixmap.height() - dot, dot, dot);
        painter.setPen(QPen(Qt::white, pixmap.width() / 16.0));
        painter.setBrush(QColor(0xe0, 0x6c, 0x00));
        painter.drawEllipse(corner.adjusted(0.5, 0.5, -0.5, -0.5));
        marked.addPixmap(pixmap);
    }
    return marked;
}

} // namespace

void VTControlSymbolicMapping::checkTemplate()
{
    ensureTemplateOpened();
    // The label shows while a template is still coming from a server; the check waits for its
    // classes.
    if (m_loadingLabel && !m_loadingLabel->isHidden()) {
        QMessageBox::information(this, tr("Check template"),
                                 tr("The template is still being read. Check it once its classes show."),
                                 QMessageBox::Close);
        return;
    }
    VTObjects::GXMap* map = m_mapInfoProvider ? m_mapInfoProvider->getMap() : nullptr;
    if (!map) {
        QMessageBox::warning(this, tr("Check template"), tr("There is no map to check the template against."),
                             QMessageBox::Close);
        return;
    }
    const VTTemplateCheck::Result result = VTTemplateCheck::run(*m_model, *map);
    // The marks belong to the entry the tree shows now; once another template takes the tree,
    // showCheckMarks drops them.
    markCheckedClasses(m_treeLocator, result.findings);
    VTTemplateCheckDialog dialog(result, this);
    dialog.exec();
}

void VTControlSymbolicMapping::markCheckedClasses(const QString& locator, const QList<VTCheckFinding>& findings)
{
    m_checkMarks.clear();
    m_checkedLocator = locator;
    for (const VTCheckFinding& finding : findings) {
        // Several findings for one class become one tool tip, one "problem: reason" line each.
        QString& mark = m_checkMarks[finding.classText];
        if (!mark.isEmpty())
            mark += QLatin1Char('\n');
        mark += VTCheckFinding::problemName(finding.problem) + QStringLiteral(": ") + finding.reason;
    }
    showCheckMarks();
}

// Items read anew lose their marks; the marks of the entry the tree shows
// come back, another template's go.
void VTControlSymbolicMapping::showCheckMarks()
{
    if (m_checkedLocator != m_treeLocator) {
        m_checkMarks.clear();
        m_checkedLocator.clear();
    }
    QList<QStandardItem*> pending;
    for (int row = 0; row < m_model->rowCount(); ++row)
        pending << m_model->item(row);
    // Each item's children join the list after it is handled, so every level of groups is visited
    // without recursion.
    while (!pending.isEmpty()) {
        QStandardItem* item = pending.takeLast();
        const QString mark = m_checkMarks.value(item->text());
        const QVariant unmarked = item->data(UnmarkedIconRole);
        if (!mark.isEmpty()) {
            // An item marked already keeps its first saved icon as the base, so a repeated check
            // does not paint a dot over a dot.
            const QIcon base = unmarked.isValid() ? unmarked.value<QIcon>() : item->icon();
            item->setData(base, UnmarkedIconRole);
            item->setIcon(markedIcon(base));
            item->setToolTip(mark);
        } else if (unmarked.isValid()) {
            item->setIcon(unmarked.value<QIcon>());
            item->setData(QVariant(), UnmarkedIconRole);
            item->setToolTip(QString());
        }
        for (int row = 0; row < item->rowCount(); ++row)
            pending << item->child(row);
    }
}
