#include "VTControlSymbolicMapping.h"
#include "ui_VTControlSymbolicMappingBase.h"

#include "VTLogging.h"
#include "VTStyleButton.h"
#include "VTSymbolLibrary.h"
#include "VTSymbolicFeature.h"
#include "VTTemplateStore.h"

#include "GXStyle.h"

#include <QGridLayout>
#include <QStandardItemModel>


using VTObjects::GXRefPtr;
using VTObjects::GXString;
using VTObjects::GXStyle;
using VTObjects::GXStyleDB;

struct VTControlSymbolicMapping::PaletteEntry
{
    GXRefPtr<GXStyle> style;
    QString name;
    QString code;
};

namespace {

QStandardItem* topLevelGroupOf(QStandardItem* item)
{
    while (item && item->parent())
        item = item->parent();
    return item;
}

// The order in which the expanded tree lists the group.
void collectGroupItems(QStandardItem* item, QList<QStandardItem*>& items)
{
    items.append(item);
    for (int row = 0; row < item->rowCount(); ++row) {
        if (QStandardItem* child = item->child(row, 0))
            collectGroupItems(child, items);
    }
}

} // namespace

QString VTControlSymbolicMapping::openSymbolDbName() const { return m_store->checkedHeader().symbolDb; }

void VTControlSymbolicMapping::removePalette()
{
    QWidget* palette = ui->scrollArea->takeWidget();
    if (!palette)
        return;
    // A click on one of its buttons may be what removes it, and that button
    // is still inside its clicked signal. Until the event loop deletes it, the
    // palette stays a hidden child of the panel, which it never outlives.
    palette->setParent(this);
    palette->deleteLater();
}

void VTControlSymbolicMapping::connectPaletteToTree()
{
    // The selection model reports a lost current item only when the item was
    // itself a removed row; when a nested current item goes with its
    // top-level row, the palette of the vanished group must go as well.
    const auto removeOrphanedPalette = [this] {
        if (!ui->treeView->currentIndex().isValid())
            removePalette();
    };
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, removeOrphanedPalette);
    connect(m_model, &QAbstractItemModel::modelReset, this, removeOrphanedPalette);
}

void VTControlSymbolicMapping::reloadPalette()
{
    removePalette();
    onCurrentChanged(ui->treeView->currentIndex(), QModelIndex());
}

void VTControlSymbolicMapping::onCurrentChanged(QModelIndex current, QModelIndex previous)
{
    if (!current.isValid()) {
        removePalette();
        return;
    }
    QStandardItem* group = topLevelGroupOf(m_model->itemFromIndex(current));
    if (previous.isValid()) {
        if (group == topLevelGroupOf(m_model->itemFromIndex(previous)))
            return;
        removePalette();
    }
    if (!group)
        return;
    const QString libraryName = openSymbolDbName();
    if (libraryName.isEmpty())
        return;
    const GXRefPtr<GXStyleDB> library = findSymbolLibrary(libraryName);
    if (!library) {
        // A template without a library shows no symbols by its own choice;
        // one naming a library the host lacks is a mismatch someone must fix.
        qCWarning(vtcsmLog).noquote() << QStringLiteral("Symbol palette of \"%1\" stays empty: %2")
                                             .arg(group->text(), missingLibraryReason(libraryName));
        return;
    }
    const QList<PaletteEntry> entries = findPaletteEntries(*library, group);
    if (!entries.isEmpty())
        showPalette(entries);
}

QList<VTControlSymbolicMapping::PaletteEntry> VTControlSymbolicMapping::findPaletteEntries(const GXStyleDB& library,
                                                                                        QStandardItem* group)
{
    QList<QStandardItem*> items;
    collectGroupItems(group, items);
    QList<PaletteEntry> entries;
    for (const QStandardItem* item : qAsConst(items)) {
        const VTSymbolicFeature feature = featureOf(item);
        const GXRefPtr<GXStyle> found = library.FindStyle(styleTypeOf(feature.type), GXString(feature.code));
        // The library's own symbol stays the library's: buttons draw a copy.
        if (found)
            entries.append({found->Clone(), feature.name, feature.code});
    }
    return entries;
}

void VTControlSymbolicMapping::showPalette(const QList<PaletteEntry>& entries)
{
    auto* palette = new QWidget(ui->scrollArea);
    auto* grid = new QGridLayout;
    // Read before the grid is installed: a parentless grid reports spacing -1
    // and no margins, which the cell size has always been computed from.
    const int spacing = grid->spacing();
    const QMargins margins = grid->contentsMargins();
    const QSize cell((ui->scrollArea->width() - 3 * spacing - margins.right() - margins.left()) / 4,
                     (ui->scrollArea->height() - 3 * spacing - margins.bottom() - margins.top()) / 4);

    int row = 0;
    int column = 0;
    for (const PaletteEntry& entry : entries) {
        auto* button = new VTStyleButton(entry.code, entry.style, palette);
        button->resize(cell);
        button->setObjectName(entry.code + entry.name);
        button->setToolTip(entry.name);
        grid->addWidget(button, row, column);
        if (++column > 3) {
            column = 0;
            ++row;
        }
        connect(button, SIGNAL(clicked(bool)), this, SLOT(onStyleButtonClicked()));
    }
    for (; column != 0 && column <= 3; ++column) {
        auto* placeholder = new QWidget(palette);
        placeholder->resize(cell);
        grid->addWidget(placeholder, row, column);
    }

    palette->setLayout(grid);
    ui->scrollArea->setWidget(palette);
}
