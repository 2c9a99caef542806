#include "VTControlSymbolicMapping.h"
#include "ui_VTControlSymbolicMappingBase.h"

#include "VTApplication.h"
#include "VTLogging.h"
#include "VTNumbering.h"
#include "VTSymbolicFeature.h"
#include "VTTemplateXml.h"

#include <QAction>
#include <QActionGroup>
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
    const QFileInfoList entries = folder.entryInfoList(QDir::Files);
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
        m_templateFiles.insert(info.name, path);
        m_templateInfos.insert(path, info);
    }
}

void VTControlSymbolicMapping::createTemplatesMenu()
{
    m_templateMenu = new QMenu(ui->toolButton);
    m_templateGroup = new QActionGroup(this);
    m_templateGroup->setExclusive(true);

    auto* importAction = new QAction(tr("Import"), m_templateMenu);
    auto* newAction = new QAction(tr("New"), m_templateMenu);
    auto* deleteAction = new QAction(tr("Delete"), m_templateMenu);
    auto* managementAction = new QAction(tr("Management"), m_templateMenu);
    connect(importAction, SIGNAL(triggered(bool)), this, SLOT(onImportTemplate()));
    connect(newAction, SIGNAL(triggered(bool)), this, SLOT(onNewTemplate()));
    connect(deleteAction, SIGNAL(triggered(bool)), this, SLOT(onDeleteTemplate()));
    connect(managementAction, SIGNAL(triggered(bool)), this, SLOT(onManagementTemplate()));
    m_templateMenu->addAction(importAction);
    m_templateMenu->addAction(newAction);
    m_templateMenu->addAction(deleteAction);
    m_templateMenu->addAction(managementAction);

    m_separatorAction = new QAction(m_templateMenu);
    m_separatorAction->setSeparator(true);
    if (!m_templateFiles.isEmpty())
        m_templateMenu->addAction(m_separatorAction);

    QAction* firstTemplate = nullptr;
    for (auto it = m_templateFiles.cbegin(); it != m_templateFiles.cend(); ++it) {
        auto* action = new QAction(it.key(), m_templateMenu);
        action->setObjectName(it.key());
        action->setCheckable(true);
        if (!firstTemplate) {
            action->setChecked(true);
            firstTemplate = action;
        }
        m_templateGroup->addAction(action);
        m_templateMenu->addAction(action);
    }

    connect(m_templateGroup, SIGNAL(triggered(QAction*)), this, SLOT(onTemplateTriggered(QAction*)));
    ui->toolButton->setMenu(m_templateMenu);

    if (firstTemplate)
        onTemplateTriggered(firstTemplate);
}

void VTControlSymbolicMapping::addTemplateAction(const QString& name)
{
    auto* action = new QAction(name, m_templateMenu);
    action->setObjectName(name);
    action->setCheckable(true);
    action->setChecked(true);
    if (QAction* checked = m_templateGroup->checkedAction())
        checked->setChecked(false);
    else
        m_templateMenu->addAction(m_separatorAction);
    m_templateGroup->addAction(action);
    m_templateMenu->addAction(action);
}

void VTControlSymbolicMapping::onTemplateTriggered(QAction* action)
{
    if (!action)
        return;
    const QString path = m_templateFiles.value(action->text());
    TemplateReadError error;
    if (readXml(m_model, path, false, &error).name.isEmpty())
        qCWarning(vtcsmLog).noquote() << QStringLiteral("Template \"%1\" does not open from %2: %3")
                                             .arg(action->text(), logPath(path), error.toString());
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
        QMessageBox box(QMessageBox::Warning, tr("New template"),
                        tr("The template cannot be saved to %1.").arg(QDir::toNativeSeparators(path)),
                        QMessageBox::Close, this);
        box.button(QMessageBox::Close)->setText(tr("Close"));
        box.exec();
        return;
    }

    m_model->removeRows(0, m_model->rowCount());
    m_model->appendRow(draft.takeRow(0));

    addTemplateAction(name);
    m_templateFiles.insert(name, path);
    m_templateInfos.insert(path, info);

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

    if (m_templateFiles.values().contains(path)) {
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

    QString name = info.name;
    for (int suffix = 1; m_templateFiles.contains(name); ++suffix)
        name = info.name + QString::number(suffix);

    m_templateFiles.insert(name, path);
    m_templateInfos.insert(path, info);
    addTemplateAction(name);
}

void VTControlSymbolicMapping::onDeleteTemplate()
{
    QAction* action = m_templateGroup->checkedAction();
    if (!action)
        return;
    const QString name = action->text();
    const QString path = m_templateFiles.value(name);
    if (path.isEmpty())
        return;

    QMessageBox box(QMessageBox::Warning, tr("Delete template"),
                    tr("The template cannot be restored after deletion.") + QLatin1Char('\n') +
                        tr("Are you sure to delete it?"),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.button(QMessageBox::Ok)->setText(tr("Delete"));
    box.button(QMessageBox::Cancel)->setText(tr("Cancel"));
    if (box.exec() != QMessageBox::Ok)
        return;

    m_templateGroup->removeAction(action);
    const QList<QAction*> remaining = m_templateGroup->actions();
    if (remaining.isEmpty()) {
        m_model->removeRows(0, m_model->rowCount());
    } else {
        remaining.last()->setChecked(true);
        onTemplateTriggered(remaining.last());
    }

    removePalette();

    m_templateMenu->removeAction(action);
    m_templateInfos.remove(path);
    m_templateFiles.remove(name);
    if (m_templateFiles.isEmpty())
        m_templateMenu->removeAction(m_separatorAction);
}
