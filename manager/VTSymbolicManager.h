#pragma once

#include "TemplateInfo.h"
#include "VTCheckStatePropagation.h"
#include "VTSymbolicField.h"
#include "VTTemplateCheck.h"
#include "VTResult.h"
#include "VTTemplateXml.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QString>

#include <functional>

class QStandardItem;
class QStandardItemModel;
class QTreeView;
class VTMapInfoProvider;
class VTSymbolicFeature;
class VTTemplateStore;

namespace Ui {
class VTSymbolicManagerBase;
}

/// The checked nodes of a manager tree in depth-first pre-order; an
/// unchecked node hides its whole subtree.
QList<QStandardItem*> collectCheckedItems(QStandardItemModel* model);

/// How many nodes the tree holds, at every level.
int countNodes(const QStandardItemModel* model);

/// Modal dialog that edits one template in a model of its own: the feature
/// class tree, each class's settings, the template's name and symbol library.
/// Only saving changes anything outside it: the template catalogue it is
/// handed, which the panel follows.
class VTSymbolicManager : public QDialog
{
    Q_OBJECT
    friend struct VTSymbolicManagerTestAccess;

public:
    /// Edits the template at templatePath of the catalogue store. Without a
    /// store the dialog opens empty and the commands that need one do
    /// nothing. provider, which may be null, gives the map for the dataset
    /// command; neither is owned.
    VTSymbolicManager(VTTemplateStore* store, VTMapInfoProvider* provider, const QString& templatePath,
                      QWidget* parent);
    ~VTSymbolicManager() override;

    QTreeView* getTreeView() const;
    /// Fills the settings tables from the node at index, when there is one.
    void showFeature(const QModelIndex& index);
    /// Makes the first node whose text equals text, ignoring case, at any
    /// level, current and shows it; nothing when there is none.
    void preselect(const QString& text);
    /// Makes the first top-level node current and shows it.
    void preselectFirst();
    /// Why the template could not be read when the dialog was made; an
    /// empty reason when it was. A dialog that could not read its template
    /// is not to be shown: it would offer to save its empty tree over it.
    TemplateReadError openError() const { return m_openError; }

    /// Remembers the dialog's size and the split between tree and settings
    /// for the next opening.
    void done(int result) override;

public slots:
    void reject() override;

signals:
    /// The template could not be written to file on Ok's save; reason says why.
    void templateNotSaved(const QString& templateName, const QString& file, const QString& reason);
    /// The template could not be exported to file; reason says why.
    void templateNotExported(const QString& templateName, const QString& file, const QString& reason);
    /// The edited template, from the file at templatePath, was checked
    /// against the map.
    void templateChecked(const QString& templatePath, const VTTemplateCheck::Result& result);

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
    void onCheckTemplate();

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

    // Template files. saveTemplate tells then what came of the write, once
    // it came: a server's answer comes after it returned.
    TemplateInfo editedInfo() const;
    void saveTemplate(const std::function<void(const VTResult&)>& then);
    void setSaving(bool saving);
    // Asks whether to save when there are unsaved edits and goes on with
    // then, unless the user wanted them saved and they were not (a blank
    // template name or a template that could not be written, warned either
    // way).
    void saveIfWanted(const QString& title, const std::function<void()>& then);
    bool saveChecksPassed(const QString& title);
    void startNewTemplate();
    void importTemplate();
    void logChangedElsewhere(const QString& path);
    // Asks before a save leaves no class of the ones the template holds.
    bool emptyingConfirmed(const QString& title);
    QString unreadableText(const QString& path) const;
    // Refuses to write over a file someone changed since it was opened here,
    // and offers to reload it or to save the edits elsewhere.
    bool changedElsewhere(const QString& path, const QByteArray& openedVersion);
    void offerReloadOrSaveAs(const QString& title, const QString& path);
    void reloadTemplate();
    void warnNameEmpty(const QString& title);
    void warnNotWritten(const QString& title, const QString& path, const QString& reason = QString());

    Ui::VTSymbolicManagerBase* ui;
    QStandardItemModel* m_model = nullptr;
    VTTemplateStore* m_store = nullptr;
    VTMapInfoProvider* m_provider = nullptr;
    QString m_templatePath;
    // What the template's file held when the manager opened, imported,
    // saved or exported it: a save over anything else would lose a
    // colleague's work.
    QByteArray m_openedVersion;
    QString m_symbolDb;
    // How many classes the template's file held at m_openedVersion.
    int m_openedClasses = 0;
    TemplateReadError m_openError;
    // A save waits for a server's answer; the widgets it holds still.
    bool m_saving = false;
    QList<QPointer<QWidget>> m_heldWidgets;
    bool m_modified = false;
    bool m_sized = false;
    VTCheckStatePropagation m_checkStates;
};
