/*
 * Opens the template manager on the checked template and, when that template cannot be read,
 * offers instead to replace it with a file's content or to delete it. onManagementTemplate first
 * opens any pending template, refuses through refuseManagement when the manager reports a read
 * error, and otherwise runs the modal manager. While it runs, the manager's save and export
 * failures are relayed as the panel's failed signal, and its check results become marks on the
 * panel's tree. replaceUnreadable reads the chosen file into a draft model. It saves that draft
 * only over the stored version that failed, after checking once more that this is still the case
 * once the dialogs close. The tree's context menu leads to the same manager.
 */
#include "VTControlSymbolicMapping.h"
#include "ui_VTControlSymbolicMappingBase.h"

#include "VTApplication.h"
#include "VTCatalogueLocation.h"
#include "VTConfirmDeletion.h"
#include "VTLogging.h"
#include "VTResult.h"
#include "VTSymbolicManager.h"
#include "VTTemplateStore.h"
#include "VTTemplateXml.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTreeView>

void VTControlSymbolicMapping::onManagementTemplate()
{
    // An empty locator means no template is checked, so there is nothing to manage.
    const QString path = m_store->checkedLocator();
    if (path.isEmpty())
        return;
    // The manager starts from the panel's current class.
    ensureTemplateOpened();

    // The manager lives on the stack, so every connection made below ends when it is destroyed
    // after exec returns, and the lambdas capturing this run only while the dialog is open.
    VTSymbolicManager manager(m_store, m_mapInfoProvider, path, this);
    // A manager on a template it could not read would show an empty tree
    // that its Ok saves over the template, for every colleague.
    if (!manager.openError().reason.isEmpty()) {
        refuseManagement(path, manager.openError());
        return;
    }
    // The host hears of the manager's failures from the panel it knows.
    connect(&manager, &VTSymbolicManager::templateNotSaved, this,
            [this](const QString& name, const QString& file, const QString& reason) {
                emit failed(Failure::TemplateNotSaved, name, file, reason);
            });
    // The manager's check of the panel's template marks the panel's tree.
    connect(&manager, &VTSymbolicManager::templateChecked, this,
            [this](const QString& checkedLocator, const VTTemplateCheck::Result& result) {
                // A check result for another template, such as one picked inside the manager,
                // leaves the panel's tree unmarked.
                if (checkedLocator == m_treeLocator)
                    markCheckedClasses(checkedLocator, result.findings);
            });
    connect(&manager, &VTSymbolicManager::templateNotExported, this,
            [this](const QString& name, const QString& file, const QString& reason) {
                emit failed(Failure::TemplateNotExported, name, file, reason);
            });
    // The manager is preselected by the current item's display text; with no current item it
    // starts at its first class.
    const QModelIndex current = ui->treeView->currentIndex();
    if (current.isValid())
        manager.preselect(current.data(Qt::DisplayRole).toString());
    else
        manager.preselectFirst();
    manager.exec();
}

// Says why, and offers the only ways on that lose nothing unasked: put a
// template file's content in its place, or delete it, each confirmed.
void VTControlSymbolicMapping::refuseManagement(const QString& path, const TemplateReadError& error)
{
    QMessageBox box(QMessageBox::Warning, tr("Management"),
                    tr("The template in %1 cannot be read, so the template manager does not open it:")
                            .arg(m_store->displayName(path))
                        + QLatin1Char('\n') + error.toUserText(),
                    QMessageBox::NoButton, this);
    // Content that is there but refused can be replaced; a catalogue that
    // cannot be reached has nothing to replace now.
    const std::optional<VTTemplateStore::FailedRead> failed = m_store->failedRead(path);
    // Replace is offered only when the store recorded a failed read that carries a version;
    // replaceUnreadable later saves against that version.
    QPushButton* replace = failed && !failed->version.isNull()
        ? box.addButton(tr("Replace with a file..."), QMessageBox::ActionRole)
        : nullptr;
    QPushButton* remove = box.addButton(tr("Delete..."), QMessageBox::ActionRole);
    QPushButton* close = box.addButton(tr("Close"), QMessageBox::RejectRole);
    // Close is the default button, so pressing Enter changes nothing.
    box.setDefaultButton(close);
    box.exec();
    // replace is null when it was not offered, and the null test keeps it from matching anything.
    if (replace && box.clickedButton() == replace)
        replaceUnreadable(path);
    else if (box.clickedButton() == remove)
        onDeleteTemplate();
}

void VTControlSymbolicMapping::replaceUnreadable(const QString& locator)
{
    const QString title = tr("Import template");
    // A non-empty read-only reason is shown and ends the import before any file is chosen.
    if (showRefusal(title, m_store->whyReadOnly(locator)))
        return;
    QSettings settings(VTApplication::vtgisSettingsFilePath(), QSettings::IniFormat);
    // The dialog starts in the folder stored under the same history key that onImportTemplate
    // reads.
    const QString start = settings.value(QStringLiteral("history/lastOpenTemplatePath")).toString();
    const QString file = QFileDialog::getOpenFileName(this, title, start, QStringLiteral("*.xml"), nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    if (file.isEmpty())
        return;
    auto draft = std::make_shared<QStandardItemModel>(0, 1);
    TemplateReadError error;
    const TemplateInfo info = readTemplateFile(draft.get(), file, false, m_geometryIcons, &error);
    // An empty template name is how readTemplateFile reports that the file was refused.
    if (info.name.isEmpty()) {
        showRefusal(title, tr("The file %1 cannot be read as a template:").arg(QDir::toNativeSeparators(file))
                               + QLatin1Char('\n') + error.toUserText());
        return;
    }
    // The replacement lands only over the content the user was told of.
    const std::optional<VTTemplateStore::FailedRead> failed = m_store->failedRead(locator);
    // Dialogs ran in between: if the read no longer fails or another template is now checked, the
    // replacement is dropped without a word.
    if (!failed || m_store->checkedLocator() != locator)
        return;
    if (!confirmDeletion(this, title,
                         tr("The template in %1, which cannot be read, is replaced by the template \"%2\" of %3.")
                                 .arg(m_store->displayName(locator), info.name, QDir::toNativeSeparators(file))
                             + QLatin1Char('\n') + tr("What it holds now cannot be restored."),
                         tr("Replace"), tr("Cancel")))
        return;
    // The save may answer later, so the QPointer lets the callback skip a destroyed panel, and the
    // shared draft stays alive until then.
    const QPointer<VTControlSymbolicMapping> self(this);
    // The store compares this version with what it holds now, and a difference comes back as a
    // Conflict result.
    const QByteArray expected = failed->version;
    m_store->save(draft.get(), info, locator, expected, [self, draft, title, locator, file](const VTResult& result) {
        // A successful save needs no message.
        if (!self || result.done())
            return;
        qCWarning(vtcsmLog).noquote()
            << QStringLiteral("%1 not replaced by %2: %3").arg(logPath(locator), logPath(file), result.reason);
        const QString changed = result.kind == VTResult::Conflict
            ? tr("Someone else changed the template since it was found unreadable, so it is not replaced.")
                + QLatin1Char('\n') + self->m_store->lastChangeOf(locator)
            : result.reason;
        self->showRefusal(title, changed);
    });
}

void VTControlSymbolicMapping::onContextMenuRequested(QPoint pos)
{
    // A click outside every item opens no menu.
    if (!ui->treeView->indexAt(pos).isValid())
        return;
    QMenu menu(ui->treeView);
    QAction* management = menu.addAction(tr("Management"));
    // The menu and its action are destroyed when this method returns, so the connection does not
    // build up over repeated clicks.
    connect(management, SIGNAL(triggered(bool)), this, SLOT(onManagementTemplate()));
    menu.exec(QCursor::pos());
}
