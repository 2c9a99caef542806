#include "VTSymbolicManager.h"
#include "ui_VTSymbolicManagerBase.h"

#include "VTApplication.h"
#include "VTLogging.h"
#include "VTTemplateStore.h"
#include "VTTemplateXml.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTimer>

namespace {

const QString OpenTemplateKey = QStringLiteral("history/lastOpenTemplatePath");
const QString ExportTemplateKey = QStringLiteral("history/lastExportTemplateFilePath");
const QString TemplateFilter = QStringLiteral("*.xml");
// Shorter waits pass unremarked: a label flashing at every save is noise.
constexpr int WaitingShownAfterMs = 200;

} // namespace

int countNodes(const QStandardItemModel* model)
{
    int count = 0;
    QList<QModelIndex> pending{QModelIndex()};
    while (!pending.isEmpty()) {
        const QModelIndex parent = pending.takeLast();
        const int rows = model->rowCount(parent);
        count += rows;
        for (int row = 0; row < rows; ++row)
            pending.append(model->index(row, 0, parent));
    }
    return count;
}

void VTSymbolicManager::onOk()
{
    // A save that failed keeps the dialog and its edits, so nothing is lost
    // that the user asked to keep.
    saveIfWanted(tr("Save template"), [this] { accept(); });
}

void VTSymbolicManager::onCancel()
{
    reject();
}

// A save on its way to a server holds the dialog open: closing it now would
// leave the user not knowing whether the edits landed.
void VTSymbolicManager::reject()
{
    if (m_saving)
        return;
    QDialog::reject();
}

void VTSymbolicManager::onTemplateNameChanged(QString /*text*/)
{
    m_modified = true;
}

void VTSymbolicManager::saveIfWanted(const QString& title, const std::function<void()>& then)
{
    if (!m_modified) {
        then();
        return;
    }
    const QMessageBox::StandardButton answer =
        QMessageBox::information(this, title, tr("Whether the current template needs to be saved"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer != QMessageBox::Yes) {
        then();
        return;
    }
    if (!saveChecksPassed(title))
        return;
    saveTemplate([this, title, then](const VTResult& result) {
        if (result.done()) {
            then();
        } else if (result.kind == VTResult::Conflict) {
            // Someone's save slipped in between the look and the write.
            logChangedElsewhere(m_templatePath);
            offerReloadOrSaveAs(title, m_templatePath);
        } else {
            warnNotWritten(title, m_templatePath, result.reason);
        }
    });
}

bool VTSymbolicManager::saveChecksPassed(const QString& title)
{
    // Its empty tree stands for nothing the template holds.
    if (!m_openError.reason.isEmpty()) {
        QMessageBox::warning(this, title, unreadableText(m_templatePath), QMessageBox::Close);
        return false;
    }
    // The folder scan skips nameless templates, so one saved without a name
    // would drop out of the menu at the next start while its file stays; a
    // blank name would leave an entry nobody can read.
    if (ui->lineEdit->text().trimmed().isEmpty()) {
        warnNameEmpty(title);
        return false;
    }
    // A catalogue the user may only read says so before anything is tried.
    const QString readOnly = m_store ? m_store->whyReadOnly(m_templatePath) : QString();
    if (!readOnly.isEmpty()) {
        QMessageBox::warning(this, title, readOnly, QMessageBox::Close);
        return false;
    }
    if (changedElsewhere(m_templatePath, m_openedVersion)) {
        offerReloadOrSaveAs(title, m_templatePath);
        return false;
    }
    return emptyingConfirmed(title);
}

// Emptying a template stays possible, but a tree that lost every class
// by mistake must not reach every colleague unasked.
bool VTSymbolicManager::emptyingConfirmed(const QString& title)
{
    if (m_model->rowCount() > 0 || m_openedClasses == 0)
        return true;
    const QString name = m_store ? m_store->displayName(m_templatePath) : QDir::toNativeSeparators(m_templatePath);
    QMessageBox box(QMessageBox::Warning, title,
                    tr("Saved now, the template in %1 would hold no class: the classes it holds now (%2) would be gone.")
                            .arg(name)
                            .arg(m_openedClasses)
                        + QLatin1Char('\n') + tr("Save the empty template all the same?"),
                    QMessageBox::NoButton, this);
    QPushButton* save = box.addButton(tr("Save empty template"), QMessageBox::DestructiveRole);
    QPushButton* keep = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(keep);
    box.exec();
    return box.clickedButton() == save;
}

QString VTSymbolicManager::unreadableText(const QString& path) const
{
    return tr("The template in %1 cannot be read, so it cannot be edited here:")
               .arg(m_store ? m_store->displayName(path) : QDir::toNativeSeparators(path))
        + QLatin1Char('\n') + m_openError.toUserText();
}

bool VTSymbolicManager::changedElsewhere(const QString& path, const QByteArray& openedVersion)
{
    if (!m_store || !m_store->changedSince(path, openedVersion))
        return false;
    logChangedElsewhere(path);
    return true;
}

void VTSymbolicManager::logChangedElsewhere(const QString& path)
{
    qCWarning(vtcsmLog).noquote() << QStringLiteral("Template not written to %1: it changed since it was opened")
                                         .arg(logPath(path));
}

void VTSymbolicManager::offerReloadOrSaveAs(const QString& title, const QString& path)
{
    QMessageBox box(QMessageBox::Warning, title,
                    tr("The template in %1 was changed by someone else since it was opened here, so it is not "
                       "overwritten. Your edits stay in this dialog.")
                            .arg(m_store->displayName(path))
                        + QLatin1Char('\n') + m_store->lastChangeOf(path),
                    QMessageBox::NoButton, this);
    // Only the file being edited can be reloaded into the dialog.
    QPushButton* reload =
        path == m_templatePath ? box.addButton(tr("Reload"), QMessageBox::DestructiveRole) : nullptr;
    QPushButton* saveAs = box.addButton(tr("Save as..."), QMessageBox::AcceptRole);
    box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    box.exec();
    if (reload && box.clickedButton() == reload)
        reloadTemplate();
    else if (box.clickedButton() == saveAs)
        onExportTemplate();
}

// Reloading gives up the edits for what the file holds now, as the user chose.
void VTSymbolicManager::reloadTemplate()
{
    QByteArray version;
    TemplateReadError error;
    const TemplateInfo info = m_store->read(m_model, m_templatePath, true, &error, &version);
    if (info.name.isEmpty()) {
        qCWarning(vtcsmLog).noquote()
            << QStringLiteral("Template manager cannot reload %1: %2").arg(logPath(m_templatePath), error.toString());
        // The edits stay; the user learns why the file's content did not come.
        QMessageBox::warning(this, tr("Reload"),
                             tr("The template in %1 cannot be read:").arg(m_store->displayName(m_templatePath))
                                 + QLatin1Char('\n') + error.toUserText(),
                             QMessageBox::Close);
        return;
    }
    m_openedVersion = version;
    m_openedClasses = countNodes(m_model);
    m_openError = TemplateReadError();
    {
        const QSignalBlocker blocker(ui->lineEdit);
        ui->lineEdit->setText(info.name);
    }
    m_symbolDb = info.symbolDb;
    m_modified = false;
    preselectFirst();
}

void VTSymbolicManager::warnNameEmpty(const QString& title)
{
    QMessageBox::warning(this, title, tr("The template name cannot be empty!"), QMessageBox::Close);
}

// The edits stay in the dialog; the reason (a refusal, a catalogue that did
// not answer) tells whether trying again later can help.
void VTSymbolicManager::warnNotWritten(const QString& title, const QString& path, const QString& reason)
{
    QMessageBox::warning(this, title,
                         tr("The template could not be written to %1.")
                                 .arg(m_store ? m_store->displayName(path) : QDir::toNativeSeparators(path))
                             + (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason),
                         QMessageBox::Close);
}

TemplateInfo VTSymbolicManager::editedInfo() const
{
    TemplateInfo info;
    info.name = ui->lineEdit->text();
    info.symbolDb = m_symbolDb;
    return info;
}

void VTSymbolicManager::saveTemplate(const std::function<void(const VTResult&)>& then)
{
    const TemplateInfo info = editedInfo();
    if (!m_store) {
        then(VTResult::refused(QStringLiteral("the manager was opened without a template catalogue")));
        return;
    }
    const QString path = m_templatePath;
    // A server may keep the save waiting up to its deadline: the dialog
    // says so, with the edits still in it and out of reach of changes that
    // the save would not carry, unless the answer comes at once.
    const bool later = m_store->answersLater(path);
    QPointer<QTimer> waiting;
    if (later) {
        setSaving(true);
        waiting = new QTimer(this);
        waiting->setSingleShot(true);
        connect(waiting, &QTimer::timeout, this, [this, path] {
            ui->label_waiting->setText(tr("Saving to %1: waiting for the server…").arg(m_store->displayName(path)));
            ui->label_waiting->show();
        });
        waiting->start(WaitingShownAfterMs);
    }
    const QPointer<VTSymbolicManager> self(this);
    // The catalogue, and the panel through it, follows the entry only once
    // it really holds the edit.
    m_store->save(m_model, info, path, m_openedVersion, [self, later, waiting, info, path, then](const VTResult& result) {
        if (!self)
            return;
        if (later) {
            delete waiting.data();
            self->ui->label_waiting->hide();
            self->setSaving(false);
        }
        if (!result.done()) {
            qCWarning(vtcsmLog).noquote() << QStringLiteral("Template \"%1\" not saved to %2: %3")
                                                 .arg(info.name, logPath(path), result.reason);
            emit self->templateNotSaved(info.name, path, result.reason);
        } else if (path == self->m_templatePath) {
            self->m_openedVersion = self->m_store->seenVersion(path).value_or(QByteArray());
            self->m_openedClasses = countNodes(self->m_model);
        }
        then(result);
    });
}

// While a save waits the user sees the dialog and its edits but changes
// nothing: what the server takes is the tree as it was sent.
void VTSymbolicManager::setSaving(bool saving)
{
    m_saving = saving;
    if (saving) {
        const QList<QWidget*> children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* child : children) {
            if (child != ui->label_waiting && child->isEnabled()) {
                child->setEnabled(false);
                m_heldWidgets.append(child);
            }
        }
        return;
    }
    for (const QPointer<QWidget>& child : qAsConst(m_heldWidgets)) {
        if (child)
            child->setEnabled(true);
    }
    m_heldWidgets.clear();
}

void VTSymbolicManager::onNewTemplate()
{
    saveIfWanted(tr("New template"), [this] { startNewTemplate(); });
}

void VTSymbolicManager::startNewTemplate()
{
    if (!m_store)
        return;
    const VTTemplateStore::NewTemplate fresh = m_store->newTemplate();
    if (!fresh.result.done()) {
        if (!fresh.result.reason.isEmpty())
            QMessageBox::warning(this, tr("New template"), fresh.result.reason, QMessageBox::Close);
        return;
    }
    const QString name = fresh.name;
    const QString locator = fresh.locator;

    m_model->removeRows(0, m_model->rowCount());
    onNewRootNode();
    m_templatePath = locator;
    m_openedVersion.clear(); // a new name is one no file has
    m_openedClasses = 0;
    m_openError = TemplateReadError();
    m_symbolDb.clear();
    const QSignalBlocker blocker(ui->lineEdit);
    ui->lineEdit->setText(name);
}

void VTSymbolicManager::onImportTemplate()
{
    saveIfWanted(tr("Import template"), [this] { importTemplate(); });
}

void VTSymbolicManager::importTemplate()
{
    m_modified = false;

    QSettings settings(VTApplication::vtgisSettingsFilePath(), QSettings::IniFormat);
    const QString start = settings.value(OpenTemplateKey).toString();
    const QString file = QFileDialog::getOpenFileName(this, tr("Import template"), start, TemplateFilter, nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    if (file.isEmpty() || !m_store)
        return;

    TemplateReadError error;
    QByteArray version;
    const TemplateInfo info = m_store->read(m_model, file, true, &error, &version);
    if (info.name.isEmpty()) {
        qCWarning(vtcsmLog).noquote()
            << QStringLiteral("Template manager's import of %1 refused: %2").arg(logPath(file), error.toString());
        return;
    }
    {
        const QSignalBlocker blocker(ui->lineEdit);
        ui->lineEdit->setText(info.name);
    }
    m_templatePath = file;
    m_openedVersion = version;
    m_openedClasses = countNodes(m_model);
    m_openError = TemplateReadError();
    m_symbolDb = info.symbolDb;
    // Cell edits go to the current node, so the node the tables show has to
    // be current; otherwise what the user types never reaches the template.
    if (QStandardItem* first = m_model->item(0, 0))
        ui->treeView->setCurrentIndex(first->index());
}

void VTSymbolicManager::onExportTemplate()
{
    QSettings settings(VTApplication::vtgisSettingsFilePath(), QSettings::IniFormat);
    const QString start = settings.value(ExportTemplateKey).toString();
    QString file = QFileDialog::getSaveFileName(this, tr("Export template"), start, TemplateFilter, nullptr,
                                                QFileDialog::DontUseNativeDialog);
    if (file.isEmpty())
        return;
    if (!file.endsWith(QLatin1String(".xml")))
        file += QStringLiteral(".xml");

    if (ui->lineEdit->text().isEmpty()) {
        warnNameEmpty(tr("Export template"));
        return;
    }

    // Over the file being edited, or over a template the catalogue read,
    // the file must still hold what was read.
    std::optional<QByteArray> seen;
    if (file == m_templatePath)
        seen = m_openedVersion;
    else if (m_store)
        seen = m_store->seenVersion(file);
    if (seen && changedElsewhere(file, *seen)) {
        offerReloadOrSaveAs(tr("Export template"), file);
        return;
    }

    const TemplateInfo info = editedInfo();
    const VTResult written = m_store
        ? m_store->write(m_model, info, file)
        : VTResult::refused(QStringLiteral("the manager was opened without a template catalogue"));
    // Only a file that holds the template may become the one the manager
    // edits and be reported as exported.
    if (!written.done()) {
        qCWarning(vtcsmLog).noquote()
            << QStringLiteral("Template \"%1\" not exported to %2: %3").arg(info.name, logPath(file), written.reason);
        emit templateNotExported(info.name, file, written.reason);
        warnNotWritten(tr("Export template"), file);
        return;
    }

    settings.setValue(ExportTemplateKey, QFileInfo(file).absoluteFilePath());
    m_modified = false;
    m_templatePath = file;
    m_openedVersion = m_store->seenVersion(file).value_or(QByteArray());
    m_openedClasses = countNodes(m_model);
    m_openError = TemplateReadError();
    QMessageBox::information(this, tr("Export template"), tr("The template exported successfully."),
                             QMessageBox::Close);
}
