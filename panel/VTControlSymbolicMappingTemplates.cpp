#include "VTControlSymbolicMapping.h"
#include "ui_VTControlSymbolicMappingBase.h"

#include "VTApplication.h"
#include "VTConfirmDeletion.h"
#include "VTLogging.h"
#include "VTNumbering.h"
#include "VTSymbolicFeature.h"
#include "VTTemplateRegistry.h"
#include "VTTemplateXml.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>

namespace {

const QString NewTemplateStem = QStringLiteral("new_template");

bool isXmlFile(const QFileInfo& entry) { return entry.suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0; }

} // namespace

// The host knows where its users may keep templates: beside a private
// application, or in the user's profile of an installed one.
QString VTControlSymbolicMapping::templateFolder() { return VTApplication::symbolicMappingTemplateFolder(); }

void VTControlSymbolicMapping::scanTemplateFolder()
{
    const QDir folder(templateFolder());
    if (!folder.exists())
        return;
    // Folders, pipes and devices named like templates are listed too, so that
    // the reader's refusal names them in the log.
    const QFileInfoList entries = folder.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (!isXmlFile(entry))
            continue;
        const QString path = entry.absoluteFilePath();
        TemplateReadError error;
        const TemplateInfo info = readTemplateHeader(path, &error);
        if (info.name.isEmpty()) {
            qCWarning(vtcsmLog).noquote()
                << QStringLiteral("Template folder scan skips %1: %2").arg(logPath(path), error.toString());
            continue;
        }
        m_templates->enterFound(path, info);
    }
}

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

    if (firstTemplate)
        onTemplateTriggered(firstTemplate);
}

void VTControlSymbolicMapping::onTemplateTriggered(QAction* action)
{
    if (!action)
        return;
    openTemplate(action->text(), m_templates->pathOf(action));
}

void VTControlSymbolicMapping::openTemplate(const QString& name, const QString& path)
{
    TemplateReadError error;
    if (readXml(m_model, path, false, &error).name.isEmpty())
        qCWarning(vtcsmLog).noquote() << QStringLiteral("Template \"%1\" does not open from %2: %3")
                                             .arg(name, logPath(path), error.toString());
}

QString VTControlSymbolicMapping::newTemplateName(const QString& folder)
{
    QStringList baseNames;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo& entry : entries) {
        if (isXmlFile(entry))
            baseNames << entry.baseName();
    }
    qint64 number = nextNumber(NewTemplateStem, baseNames);

    // The numbering looks at file names only; a name it proposes may still
    // be taken by something the rule does not count (another suffix case, a
    // folder, a link), and that must never be overwritten.
    auto taken = [&folder](qint64 n) {
        const QFileInfo target(folder + QLatin1Char('/') + NewTemplateStem + QString::number(n) + QStringLiteral(".xml"));
        return target.exists() || target.isSymLink();
    };
    while (taken(number))
        ++number;
    return NewTemplateStem + QString::number(number);
}

void VTControlSymbolicMapping::onNewTemplate()
{
    const QString folder = templateFolder();
    if (!QDir(folder).exists())
        return;

    const QString name = newTemplateName(folder);

    VTSymbolicFeature feature;
    feature.code = QStringLiteral("0100_1");
    feature.name = QStringLiteral("new_feature");
    auto* item = new QStandardItem(m_geometryIcons.value(0), featureItemText(feature.code, feature.name));
    setFeatureOf(item, feature);

    // Built and written aside first: when the file cannot be written the
    // tree keeps the template it showed and no entry names a missing file.
    QStandardItemModel draft(0, 1);
    draft.appendRow(item);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".xml");
    TemplateInfo info;
    info.name = name;
    QString error;
    if (!writeXml(&draft, info, path, &error)) {
        qCWarning(vtcsmLog).noquote() << QStringLiteral("New template not saved to %1: %2").arg(logPath(path), error);
        emit failed(Failure::NewTemplateNotSaved, name, path, error);
        QMessageBox box(QMessageBox::Warning, tr("New template"),
                        tr("The template cannot be saved to %1.").arg(QDir::toNativeSeparators(path)),
                        QMessageBox::Close, this);
        box.button(QMessageBox::Close)->setText(tr("Close"));
        box.exec();
        return;
    }

    m_model->removeRows(0, m_model->rowCount());
    m_model->appendRow(draft.takeRow(0));
    m_templates->add(name, path, info);

    ui->treeView->setCurrentIndex(item->index());
}

void VTControlSymbolicMapping::onImportTemplate()
{
    QSettings settings(VTApplication::vtgisSettingsFilePath(), QSettings::IniFormat);
    const QString startDir = settings.value(QStringLiteral("history/lastOpenTemplatePath")).toString();
    const QString path = QFileDialog::getOpenFileName(this, tr("Import template"), startDir, QStringLiteral("*.xml"),
                                                      nullptr, QFileDialog::DontUseNativeDialog);
    if (path.isEmpty())
        return;

    if (m_templates->listsFile(path)) {
        QMessageBox box(QMessageBox::Information, tr("Import template"), tr("The template already exits."),
                        QMessageBox::Close, this);
        box.button(QMessageBox::Close)->setText(tr("Close"));
        box.exec();
        return;
    }

    TemplateReadError error;
    const TemplateInfo info = readXml(m_model, path, false, &error);
    if (info.name.isEmpty()) {
        qCWarning(vtcsmLog).noquote()
            << QStringLiteral("Import of %1 refused: %2").arg(logPath(path), error.toString());
        return;
    }

    m_templates->add(m_templates->freeName(info.name), path, info);
}

void VTControlSymbolicMapping::onDeleteTemplate()
{
    if (m_templates->checkedPath().isEmpty())
        return;
    if (!confirmDeletion(this, tr("Delete template"),
                         tr("The template cannot be restored after deletion.") + QLatin1Char('\n')
                             + tr("Are you sure to delete it?"),
                         tr("Delete"), tr("Cancel")))
        return;

    // The entry added last opens in place of the deleted one.
    const std::optional<VTTemplateRegistry::Entry> next = m_templates->removeChecked();
    if (next)
        openTemplate(next->name, next->path);
    else
        m_model->removeRows(0, m_model->rowCount());
    removePalette();
}
