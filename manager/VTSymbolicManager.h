#pragma once

#include "TemplateInfo.h"
#include "VTCheckStatePropagation.h"
#include "VTSymbolicField.h"

#include <QDialog>
#include <QList>
#include <QModelIndex>
#include <QString>

class QStandardItem;
class QStandardItemModel;
class QTreeView;
class VTControlSymbolicMapping;
class VTSymbolicFeature;

namespace Ui {
class VTSymbolicManagerBase;
}

/// The checked nodes of a manager tree in depth-first pre-order; an
/// unchecked node hides its whole subtree.
QList<QStandardItem*> collectCheckedItems(QStandardItemModel* model);

/// Modal dialog that edits one template in a model of its own: the feature
/// class tree, each class's settings, the template's name and symbol library.
/// Only saving changes anything outside it.
class VTSymbolicManager : public QDialog
{
    Q_OBJECT
    friend class VTControlSymbolicMapping;
    friend struct VTSymbolicManagerTestAccess;

public:
    /// parent should be the panel; with any other parent the dialog opens
    /// empty and the commands that need the panel do nothing.
    VTSymbolicManager(const QString& templatePath, QWidget* parent);
    ~VTSymbolicManager() override;

    QTreeView* getTreeView() const;
    /// Fills the settings tables from the node at index, when there is one.
    void showFeature(const QModelIndex& index);

    /// Remembers the dialog's size and the split between tree and settings
    /// for the next opening.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void onToolbuttonClicked();
    void onCurrentChanged(QModelIndex current, QModelIndex previous);
    void onDown();
    void onUp();
    void onNewRootNode();
    void onInsertNode();
    void onNewChildNode();
    void onDeleteNode();
    void onOk();
    void onCancel();
    void onFeatureCellChanged(int row, int column);
    void onAttributeCellChanged(int row, int column);
    void onExportTemplate();
    void onImportTemplate();
    void onNewTemplate();
    void onTemplateNameChanged(QString text);
    void onItemChanged(QStandardItem* item);
    void onDataset();
    void onSymbolDb();

private:
    Q_DISABLE_COPY(VTSymbolicManager)

    void fitTexts();
    void fitSize();
    bool restoreSize();
    int treeWidthForTexts() const;
    void loadTemplate();
    void setupConnections();
    void createFixedCells();

    // Settings tables.
    void loadFeatureSettings(QStandardItem* item);
    void fillAttributeTable(const QList<VTSymbolicField>& fields, const QString& renderField);
    void clearFeatureSettings();
    void applyFeatureCells();

    // Node tree.
    QStandardItem* currentNode() const;
    QString nextFeatureCode(const QString& prefix, QStandardItem* parent) const;
    QStandardItem* newNode(const QString& code) const;

    void associateNodes(const QList<QStandardItem*>& nodes, const VTSymbolicFeature& association, int renderEntry);

    // Template files. saveTemplate tells whether the file was written.
    TemplateInfo editedInfo() const;
    bool saveTemplate();
    // Asks whether to save when there are unsaved edits; false only when the
    // user wanted them saved and they were not (a blank template name or a
    // file that could not be written, warned either way).
    bool saveIfWanted(const QString& title);
    void updateOpenTemplate(const TemplateInfo& saved);
    void warnNameEmpty(const QString& title);
    void warnNotWritten(const QString& title, const QString& path);

    Ui::VTSymbolicManagerBase* ui;
    QStandardItemModel* m_model = nullptr;
    VTControlSymbolicMapping* m_panel = nullptr;
    QString m_templatePath;
    QString m_symbolDb;
    bool m_modified = false;
    bool m_sized = false;
    VTCheckStatePropagation m_checkStates;
};
