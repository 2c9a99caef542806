#include "VTControlSymbolicMapping.h"
#include "ui_VTControlSymbolicMappingBase.h"

#include "VTApplication.h"
#include "VTConfirmDeletion.h"
#include "VTLogging.h"
#include "VTResult.h"
#include "VTSymbolicFeature.h"
#include "VTTemplateMenu.h"
#include "VTTemplateStore.h"
#include "VTTemplateXml.h"
#include "VTTreeState.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QVBoxLayout>

void VTControlSymbolicMapping::createTemplatesMenu()
{
    auto* menu = new QMenu(ui->toolButton);
    auto* importAction = new QAction(tr("Import"), menu);
    auto* newAction = new QAction(tr("New"), menu);
    auto* deleteAction = new QAction(tr("Delete"), menu);
    auto* managementAction = new QAction(tr("Management"), menu);
    connect(importAction, SIGNAL(triggered(bool)), this, SLOT(onImportTemplate()));
    connect(newAction, SIGNAL(triggered(bool)), this, SLOT(onNewTemplate()));
    connect(deleteAction, SIGNAL(triggered(bool)), this, SLOT(onDeleteTemplate()));
    connect(managementAction, SIGNAL(triggered(bool)), this, SLOT(onManagementTemplate()));
    menu->addAction(importAction);
    menu->addAction(newAction);
    menu->addAction(deleteAction);
    menu->addAction(managementAction);

    QAction* firstTemplate = m_templates->fillMenu(menu);
    connect(m_templates->templateGroup(), SIGNAL(triggered(QAction*)), this, SLOT(onTemplateTriggered(QAction*)));
    ui->toolButton->setMenu(menu);
    m_templatePending = firstTemplate != nullptr;
}

void VTControlSymbolicMapping::onTemplateTriggered(QAction* action)
{
    if (!action)
        return;
    const int entry = m_templates->indexOf(action);
    if (entry < 0)
        return;
    m_store->check(entry);
    const QString name = m_store->entries().at(entry);
    openTemplate(name, m_store->entryLocator(name));
}

// Every road to the tree comes through here first, so that nothing finds,
// activates or edits an empty tree in place of the template it stands for.
void VTControlSymbolicMapping::ensureTemplateOpened()
{
    if (!m_templatePending)
        return;
    const int checked = m_store->checkedEntry();
    if (checked < 0) {
        m_templatePending = false;
        return;
    }
    openTemplate(m_store->entries().at(checked), m_store->checkedLocator());
}

// A template not read yet is read as saved once it is needed.
void VTControlSymbolicMapping::reopenSavedTemplate()
{
    if (!m_templatePending)
        openTemplate(m_store->entries().value(m_store->checkedEntry()), m_store->checkedLocator());
}

// A colleague changed the open template, or took it out of the folder: the
// tree shows what the catalogue holds now.
void VTControlSymbolicMapping::followOpenTemplate()
{
    if (m_templatePending)
        return;
    const QString path = m_store->checkedLocator();
    if (path.isEmpty()) {
        dropPendingOpen();
        m_model->removeRows(0, m_model->rowCount());
        m_treeLocator.clear();
        removePalette();
    } else {
        openTemplate(m_store->entries().at(m_store->checkedEntry()), path);
    }
}

void VTControlSymbolicMapping::openTemplate(const QString& name, const QString& path)
{
    // A template that does not open is not read again at every need; the
    // host was told why once.
    m_templatePending = false;
    const quint64 ticket = ++m_openTicket;
    if (path.isEmpty() || !m_store->answersLater(path)) {
        hideLoading();
        showTemplate(name, path, [this, &path](TemplateReadError* error) {
            return m_store->read(m_model, path, false, error);
        });
        return;
    }
    // A server may take its time: the window and the other catalogues stay
    // usable meanwhile. A template read anew stays in the tree until its new
    // version is there; another template's classes must not stand under
    // this entry, where a double-click would capture them as its own.
    if (path != m_treeLocator) {
        m_model->removeRows(0, m_model->rowCount());
        m_treeLocator.clear();
        m_checkedLocator.clear();
        removePalette();
        showLoading(name, path);
    }
    QPointer<VTControlSymbolicMapping> self(this);
    m_store->readLater(path, [self, ticket, name, path](const VTCatalogueLocation::Outcome& loaded) {
        if (!self || self->m_openTicket != ticket)
            return;
        self->hideLoading();
        if (self->m_store->checkedLocator() != path)
            return;
        self->showTemplate(name, path, [&self, &path, &loaded](TemplateReadError* error) {
            return self->m_store->readLoaded(self->m_model, path, loaded, false, error);
        });
    });
}

void VTControlSymbolicMapping::showTemplate(const QString& name, const QString& path,
                                            const std::function<TemplateInfo(TemplateReadError*)>& read)
{
    const bool again = !path.isEmpty() && path == m_treeLocator;
    // A check's marks hold until another template opens.
    if (!again)
        m_checkedLocator.clear();
    const VTTreeState state = again ? VTTreeState::of(*ui->treeView) : VTTreeState();
    TemplateReadError error;
    const TemplateInfo info = read(&error);
    const bool treeRead = !info.name.isEmpty() || error.nameless;
    if (treeRead) {
        m_treeLocator = path;
        state.restore(*ui->treeView);
        showCheckMarks();
    } else if (!again) {
        // The tree must not go on showing another template's classes under
        // this one's entry: a double-click would capture them as this one's.
        m_model->removeRows(0, m_model->rowCount());
        m_treeLocator = path;
        removePalette();
    }
    if (info.name.isEmpty()) {
        qCWarning(vtcsmLog).noquote()
            << QStringLiteral("Template \"%1\" does not open from %2: %3").arg(name, logPath(path), error.toString());
        if (!treeRead)
            emit failed(Failure::TemplateNotOpened, name, path, error.toUserText());
    }
}

void VTControlSymbolicMapping::showLoading(const QString& name, const QString& path)
{
    if (!m_loadingLabel) {
        // Laid out over the tree's viewport, so that it follows the dock's size.
        auto* layout = new QVBoxLayout(ui->treeView->viewport());
        m_loadingLabel = new QLabel(ui->treeView->viewport());
        m_loadingLabel->setObjectName(QStringLiteral("loadingLabel"));
        m_loadingLabel->setAlignment(Qt::AlignCenter);
        m_loadingLabel->setWordWrap(true);
        m_loadingLabel->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(m_loadingLabel);
    }
    const VTCatalogueLocation* location = m_store->locationOf(path);
    m_loadingLabel->setText(tr("Reading \"%1\" from %2…").arg(name, location ? location->label() : QString()));
    m_loadingLabel->show();
}

// The tree takes another template, or none: a server's answer still to come
// for an earlier open is moot.
void VTControlSymbolicMapping::dropPendingOpen()
{
    ++m_openTicket;
    hideLoading();
}

void VTControlSymbolicMapping::hideLoading()
{
    if (m_loadingLabel)
        m_loadingLabel->hide();
}

void VTControlSymbolicMapping::onNewTemplate()
{
    const VTTemplateStore::NewTemplate fresh = m_store->newTemplate();
    if (!fresh.result.done()) {
        showRefusal(tr("New template"), fresh.result.reason);
        return;
    }
    const QString name = fresh.name;
    const QString path = fresh.locator;

    VTSymbolicFeature feature;
    feature.code = QStringLiteral("0100_1");
    feature.name = QStringLiteral("new_feature");
    auto* item = new QStandardItem(m_geometryIcons.value(0), featureItemText(feature.code, feature.name));
    setFeatureOf(item, feature);

    // Built and written aside first: when it cannot be stored the tree keeps
    // the template it showed and no entry names a missing one.
    auto draft = std::make_shared<QStandardItemModel>(0, 1);
    draft->appendRow(item);
    TemplateInfo info;
    info.name = name;
    const QPointer<VTControlSymbolicMapping> self(this);
    m_store->create(draft.get(), info, path, [self, draft, info, path](const VTResult& result) {
        if (self)
            self->showCreated(draft.get(), info, path, result, true);
    });
}

// A new or imported template is shown once it is stored, whenever that is:
// at once for a folder, when the server answers for a database.
void VTControlSymbolicMapping::showCreated(QStandardItemModel* draft, const TemplateInfo& info, const QString& locator,
                                           const VTResult& result, bool isNew)
{
    if (!result.done()) {
        if (!isNew) {
            showRefusal(tr("Import template"), result.reason);
            return;
        }
        qCWarning(vtcsmLog).noquote()
            << QStringLiteral("New template not saved to %1: %2").arg(logPath(locator), result.reason);
        emit failed(Failure::NewTemplateNotSaved, info.name, locator, result.reason);
        QMessageBox box(QMessageBox::Warning, tr("New template"),
                        tr("The template cannot be saved to %1.").arg(m_store->displayName(locator))
                            + (result.reason.isEmpty() ? QString() : QLatin1Char('\n') + result.reason),
                        QMessageBox::Close, this);
        box.button(QMessageBox::Close)->setText(tr("Close"));
        box.exec();
        return;
    }
    m_templatePending = false;
    dropPendingOpen();
    m_model->removeRows(0, m_model->rowCount());
    while (draft->rowCount() > 0)
        m_model->appendRow(draft->takeRow(0));
    m_treeLocator = locator;
    m_store->add(isNew ? info.name : m_store->freeName(info.name), locator, info);
    if (isNew)
        ui->treeView->setCurrentIndex(m_model->index(0, 0));
}

void VTControlSymbolicMapping::onImportTemplate()
{
    QSettings settings(VTApplication::vtgisSettingsFilePath(), QSettings::IniFormat);
    const QString startDir = settings.value(QStringLiteral("history/lastOpenTemplatePath")).toString();
    const QString path = QFileDialog::getOpenFileName(this, tr("Import template"), startDir, QStringLiteral("*.xml"),
                                                      nullptr, QFileDialog::DontUseNativeDialog);
    if (path.isEmpty())
        return;

    if (m_store->lists(path)) {
        QMessageBox box(QMessageBox::Information, tr("Import template"), tr("The template already exits."),
                        QMessageBox::Close, this);
        box.button(QMessageBox::Close)->setText(tr("Close"));
        box.exec();
        return;
    }

    // Only the own folder lists the user's file where it lies; a team's
    // folder or catalogue takes a copy, for every colleague.
    VTCatalogueLocation* receiver = m_store->receiver();
    if (receiver != m_store->locations().first()) {
        importInto(receiver, path);
        return;
    }
    TemplateReadError error;
    const TemplateInfo info = m_store->read(m_model, path, false, &error);
    if (info.name.isEmpty()) {
        qCWarning(vtcsmLog).noquote()
            << QStringLiteral("Import of %1 refused: %2").arg(logPath(path), error.toString());
        return;
    }

    m_templatePending = false;
    dropPendingOpen();
    m_treeLocator = path;
    m_store->add(m_store->freeName(info.name), path, info);
}

// A further location takes a copy of the template, written as the template
// format writes it; the tree shows it only once it is stored. A folder's
// copy is named after the file (a template's name may hold a path), never
// over a file already there.
void VTControlSymbolicMapping::importInto(VTCatalogueLocation* receiver, const QString& file)
{
    const QString readOnly = receiver->whyReadOnly();
    if (showRefusal(tr("Import template"), readOnly))
        return;
    auto draft = std::make_shared<QStandardItemModel>(0, 1);
    TemplateReadError error;
    const TemplateInfo info = readTemplateFile(draft.get(), file, false, m_geometryIcons, &error);
    if (info.name.isEmpty()) {
        qCWarning(vtcsmLog).noquote()
            << QStringLiteral("Import of %1 refused: %2").arg(logPath(file), error.toString());
        return;
    }
    const QString entry = receiver->holdsFiles() ? QFileInfo(file).completeBaseName() : m_store->freeName(info.name);
    const QString locator = receiver->newLocator(receiver->freeEntryName(entry));
    const QPointer<VTControlSymbolicMapping> self(this);
    m_store->create(draft.get(), info, locator, [self, draft, info, locator](const VTResult& result) {
        if (self)
            self->showCreated(draft.get(), info, locator, result, false);
    });
}

// A refusal with a reason is put before the user; returns whether there was one.
bool VTControlSymbolicMapping::showRefusal(const QString& title, const QString& reason)
{
    if (reason.isEmpty())
        return false;
    qCWarning(vtcsmLog).noquote() << QStringLiteral("%1 refused: %2").arg(title, reason);
    QMessageBox box(QMessageBox::Warning, title, reason, QMessageBox::Close, this);
    box.button(QMessageBox::Close)->setText(tr("Close"));
    box.exec();
    return true;
}

void VTControlSymbolicMapping::onDeleteTemplate()
{
    const QString locator = m_store->checkedLocator();
    if (locator.isEmpty())
        return;
    // A shared catalogue's entry goes for everyone, so one the user may not
    // remove says so before the question.
    VTCatalogueLocation* location = m_store->locationOf(locator);
    if (location && location->removesEntries() && showRefusal(tr("Delete template"), location->whyReadOnly()))
        return;
    // The user agrees to delete what was shown before the question; a
    // colleague's save followed while it is open must not go with it.
    const QByteArray shown = m_store->removalVersion(locator);
    // What cannot be read was never shown: the question names it and why.
    const std::optional<VTTemplateStore::FailedRead> unreadable = m_store->failedRead(locator);
    const QString why = unreadable ? tr("The template in %1 cannot be read:").arg(m_store->displayName(locator))
            + QLatin1Char('\n') + unreadable->error.toUserText() + QLatin1Char('\n')
                                   : QString();
    if (!confirmDeletion(this, tr("Delete template"),
                         why + tr("The template cannot be restored after deletion.") + QLatin1Char('\n')
                             + tr("Are you sure to delete it?"),
                         tr("Delete"), tr("Cancel")))
        return;
    if (m_store->checkedLocator() != locator)
        return;
    const QPointer<VTControlSymbolicMapping> self(this);
    m_store->removeStored(locator, shown, [self, locator](const VTResult& result) {
        if (self)
            self->showRemoved(locator, result);
    });
}

void VTControlSymbolicMapping::showRemoved(const QString& locator, const VTResult& result)
{
    if (!result.done()) {
        showRefusal(tr("Delete template"), result.reason);
        return;
    }
    // Another template opened while the server answered: the listing drops
    // the removed entry when it is read again.
    if (m_store->checkedLocator() != locator)
        return;
    // The entry added last opens in place of the deleted one.
    const std::optional<VTTemplateStore::Entry> next = m_store->removeChecked();
    if (next) {
        openTemplate(next->name, next->locator);
    } else {
        m_templatePending = false;
        dropPendingOpen();
        m_model->removeRows(0, m_model->rowCount());
        m_treeLocator.clear();
    }
    removePalette();
}
