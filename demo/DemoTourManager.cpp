/*
 * Drives the template manager's chain of modal dialogs during the tour, then checks what those
 * dialogs showed and what the panel reads back afterwards. manageTemplate finds the panel's
 * Management action and keeps the sample template's bytes. It then hands runModal one list of
 * steps: associationSteps followed by savingSteps. runModal polls the active modal widget while
 * the triggered action blocks inside the manager's exec, and answers the steps strictly in order.
 * The step lambdas write into a ManagerFindings that lives on manageTemplate's stack, so they must
 * not outlive that call. The returned bytes go to restoreSampleTemplate only once the tour is done
 * with the saved file.
 */
#include "DemoTour.h"

#include "DemoHost.h"
#include "DemoWindow.h"
#include "VTControlSymbolicMapping.h"
#include "VTSymbolicFeature.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace {

// The dialogs are told apart by class name: the demo sees only the panel's header.
const char* const kManagerClass = "VTSymbolicManager";
const char* const kDatasetDialogClass = "VTAssociateDatasetDialog";
const QString kLibrary = QStringLiteral("Topographic");

QString sampleTemplatePath()
{
    return DemoHost::appFolder() + QStringLiteral("/template/symbolicmapping/Topographic.xml");
}
const QString kShapeFile = QStringLiteral("VegetationArea.shp");
// Matched as the prefix "CODE(" in the dataset dialog's field list, and compared with the
// feature's renderField after the save.
const QString kRenderField = QStringLiteral("CODE");
// Allowed for each single step, not for the whole chain: the clock restarts after every answered
// step.
const int kModalTimeoutMs = 10000;

// Buttons that open a modal dialog are clicked from the event loop, so that
// the poll that clicked them is not stuck inside the dialog's exec.
void clickLater(QAbstractButton* button)
{
    // A missing button clicks nothing, so the step waiting for the next dialog times out instead
    // of dereferencing null. The button is the timer's context, so the click is dropped if the
    // button is destroyed first.
    if (button)
        QTimer::singleShot(0, button, &QAbstractButton::click);
}

bool isBox(QWidget* widget, const QString& text)
{
    auto* box = qobject_cast<QMessageBox*>(widget);
    // Compared by exact text, so the caller must pass the translated string the box really shows.
    return box && box->text() == text;
}

QListWidgetItem* itemStartingWith(QListWidget* list, const QString& text)
{
    // A null list is caught by the loop condition and yields nullptr. Otherwise the first matching
    // row wins.
    for (int row = 0; list && row < list->count(); ++row) {
        if (list->item(row)->text().startsWith(text))
            return list->item(row);
    }
    return nullptr;
}

} // namespace

// open() blocks in a dialog's exec, and this QTimer keeps firing inside that nested event loop. A
// modal widget that does not match the next step is left alone until the step's timeout. After a
// timeout, every later poll queues a reject to whatever dialog is active, so nested dialogs close
// one after another until open returns.
bool DemoTour::runModal(const std::function<void()>& open, const std::vector<ModalStep>& steps, int timeoutMs)
{
    std::size_t next = 0;
    bool timedOut = false;
    QElapsedTimer sinceStep;
    sinceStep.start();
    QTimer poll;
    poll.setInterval(20);
    // Captures the locals by reference; this is valid only because the poll stops before the
    // function returns.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (timedOut) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
            return;
        }
        if (next >= steps.size())
            return;
        // Each step acts once. The same dialog is answered again only if it matches a later step,
        // as the manager does three times in the combined list.
        if (modal && steps[next].matches(modal)) {
            steps[next].act(modal);
            ++next;
            sinceStep.restart();
        } else if (sinceStep.elapsed() > timeoutMs) {
            check(false, QStringLiteral("the tour waits in vain for %1").arg(steps[next].what));
            timedOut = true;
        }
    });
    poll.start();
    open();
    poll.stop();
    // A chain that closes before all its steps are answered returns false without a check of its
    // own; the caller reports it.
    return !timedOut && next == steps.size();
}

namespace {

// inherits works on meta-object class names, so no panel type beyond its header is needed.
bool isManager(QWidget* widget) { return widget->inherits(kManagerClass); }
bool isDatasetDialog(QWidget* widget) { return widget->inherits(kDatasetDialogClass); }

} // namespace

// Check the class in the manager's tree, then associate it with the shape
// file through the dataset dialog's open button and the render field.
std::vector<DemoTour::ModalStep> DemoTour::associationSteps(const Capture& capture, ManagerFindings& findings)
{
    // Normalised, so it can be compared with the file dialog's directory and joined with the shape
    // file's name.
    const QString dataFolder = QDir(DemoHost::appFolder() + QStringLiteral("/data")).absolutePath();
    return {
        {QStringLiteral("the manager"), isManager,
         [capture](QWidget* manager) {
             // MatchFixedString without MatchCaseSensitive matches case-insensitively. Only the
             // first hit is selected, scrolled to and checked.
             auto* tree = manager->findChild<QTreeView*>(QStringLiteral("treeView"));
             auto* model = tree ? qobject_cast<QStandardItemModel*>(tree->model()) : nullptr;
             const QList<QStandardItem*> found =
                 model ? model->findItems(capture.item, Qt::MatchFixedString | Qt::MatchRecursive)
                       : QList<QStandardItem*>();
             if (!found.isEmpty()) {
                 tree->setCurrentIndex(found.first()->index());
                 tree->scrollTo(found.first()->index());
                 found.first()->setCheckState(Qt::Checked);
             }
             // Clicked even when the class was not found; the later panel-record check then fails.
             clickLater(manager->findChild<QPushButton*>(QStringLiteral("pushButton_dataset")));
         }},
        {QStringLiteral("the dataset dialog"), isDatasetDialog,
         [&findings](QWidget* dialog) {
             auto* datasets = dialog->findChild<QListWidget*>(QStringLiteral("listWidget_dataset"));
             // The presence of the HydroLine entry is taken as evidence that the list includes the
             // map's layers.
             findings.offersMapLayers =
                 datasets && !datasets->findItems(QStringLiteral("HydroLine"), Qt::MatchExactly).isEmpty();
             clickLater(dialog->findChild<QPushButton*>(QStringLiteral("pushButton_open")));
         }},
        {QStringLiteral("the shape-file dialog"), [](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
         [&findings, dataFolder](QWidget* widget) {
             auto* dialog = qobject_cast<QFileDialog*>(widget);
             findings.startsInData = dialog->directory().absolutePath() == dataFolder;
             // The name only takes effect when the dialog has a child line edit with this object
             // name.
             if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                 name->setText(dataFolder + QLatin1Char('/') + kShapeFile);
             // Queued, so this poll handler returns before the dialog's exec ends.
             QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
         }},
        {QStringLiteral("the shape file's fields"),
         [capture](QWidget* w) {
             // The dataset dialog matches again only once its current dataset is the capture's,
             // which happens after the shape file has been opened. Until then this step waits.
             auto* datasets = w->findChild<QListWidget*>(QStringLiteral("listWidget_dataset"));
             return isDatasetDialog(w) && datasets && datasets->currentItem()
                    && datasets->currentItem()->text() == capture.dataset;
         },
         [this](QWidget* dialog) {
             auto* fields = dialog->findChild<QListWidget*>(QStringLiteral("listWidget_field"));
             if (QListWidgetItem* field = itemStartingWith(fields, kRenderField + QLatin1Char('(')))
                 fields->setCurrentItem(field);
             screenshot(QStringLiteral("04-dataset.png"), dialog);
             clickLater(dialog->findChild<QPushButton*>(QStringLiteral("pushButton_ok")));
         }},
        {QStringLiteral("the association's confirmation"),
         [](QWidget* w) {
             // Translated in the VTSymbolicManager context, so the match holds in any language the
             // library has installed.
             return isBox(w, QCoreApplication::translate("VTSymbolicManager", "Associated dataset successful."));
         },
         [](QWidget* box) { clickLater(qobject_cast<QMessageBox*>(box)->button(QMessageBox::Close)); }},
    };
}

// Keep the template's symbol library, then Ok and Yes to the save prompt.
std::vector<DemoTour::ModalStep> DemoTour::savingSteps(ManagerFindings& findings)
{
    return {
        {QStringLiteral("the manager after the association"), isManager,
         [](QWidget* manager) {
             // The manager is active again once the confirmation box has closed.
             clickLater(manager->findChild<QPushButton*>(QStringLiteral("pushButton_symbolDb")));
         }},
        {QStringLiteral("the symbol-library choice"),
         [](QWidget* w) { return qobject_cast<QInputDialog*>(w) != nullptr; },
         [&findings](QWidget* widget) {
             auto* dialog = qobject_cast<QInputDialog*>(widget);
             // Recorded before the value is set, so it reflects what the combo box really listed.
             findings.offersLibrary = dialog->comboBoxItems().contains(kLibrary);
             dialog->setTextValue(kLibrary);
             QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
         }},
        {QStringLiteral("the manager before saving"), isManager,
         [this](QWidget* manager) {
             screenshot(QStringLiteral("05-manager.png"), manager);
             clickLater(manager->findChild<QPushButton*>(QStringLiteral("pushButton_ok")));
         }},
        {QStringLiteral("the save prompt"),
         [](QWidget* w) {
             return isBox(w, QCoreApplication::translate("VTSymbolicManager",
                                                         "Whether the current template needs to be saved"));
         },
         [](QWidget* box) { clickLater(qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)); }},
    };
}

QByteArray DemoTour::manageTemplate(const Capture& capture)
{
    // Without the button or its menu, the action list is empty, management stays null and the tour
    // fails here.
    auto* templateButton = m_window.panel()->findChild<QToolButton*>(QStringLiteral("toolButton"));
    const QList<QAction*> actions =
        templateButton && templateButton->menu() ? templateButton->menu()->actions() : QList<QAction*>();
    QAction* management = nullptr;
    for (QAction* action : actions) {
        // Compared with the translated text; if several actions match, the last one wins.
        if (action->text() == QCoreApplication::translate("VTControlSymbolicMapping", "Management"))
            management = action;
    }
    check(management != nullptr, QStringLiteral("the template menu offers \"Management\""));
    if (!management)
        return QByteArray();

    QFile original(sampleTemplatePath());
    // Read before the manager runs, since its save may rewrite this file. An unreadable file gives
    // empty bytes, and restoring is then skipped.
    const QByteArray originalBytes = original.open(QIODevice::ReadOnly) ? original.readAll() : QByteArray();
    original.close();

    ManagerFindings findings;
    std::vector<ModalStep> steps = associationSteps(capture, findings);
    // Appended so that one chain covers the manager's single exec from association through to the
    // save prompt.
    for (ModalStep& step : savingSteps(findings))
        steps.push_back(std::move(step));
    // trigger returns only after the manager's exec has ended.
    const bool answered = runModal([management] { management->trigger(); }, steps, kModalTimeoutMs);
    check(answered, QStringLiteral("\"Management\" runs the manager through association, library choice and save"));
    check(findings.offersMapLayers, QStringLiteral("the dataset dialog offers the map's layers"));
    check(findings.startsInData, QStringLiteral("the shape-file dialog starts in the data folder"));
    check(findings.offersLibrary, QStringLiteral("the manager offers the symbol library \"%1\"").arg(kLibrary));
    // Runs even when the chain failed, so the record check reports too.
    checkPanelRecord(capture);
    return originalBytes;
}

// The tour leaves the sample catalogue as it found it. The panel follows the
// folder, so this comes only once the tour is done with the saved template.
void DemoTour::restoreSampleTemplate(const QByteArray& original)
{
    // Empty when there was no Management action or the file could not be read; nothing is written
    // then.
    if (original.isEmpty())
        return;
    QFile restored(sampleTemplatePath());
    // Passes only when the file opens and the whole byte count is written.
    check(restored.open(QIODevice::WriteOnly | QIODevice::Truncate) && restored.write(original) == original.size(),
          QStringLiteral("the sample template is restored"));
}

// After the save the panel has reread the file: its record of the class
// names the shape file's table and fields, with the code as render value.
void DemoTour::checkPanelRecord(const Capture& capture)
{
    // Every branch is expanded before the lookup.
    if (auto* tree = m_window.panel()->findChild<QTreeView*>(QStringLiteral("treeView")))
        tree->expandAll();
    // An invalid index yields an empty QVariant, hence a default feature, and the check below then
    // fails.
    const VTSymbolicFeature feature = findItem(capture.item).data(FeatureRole).value<VTSymbolicFeature>();
    QStringList fields;
    // Formatted as name=value in the feature's order; the comparison with capture.values depends
    // on that order.
    for (const VTSymbolicField& field : feature.fields)
        fields << field.fieldName + QLatin1Char('=') + field.value;
    check(feature.datasetName == capture.dataset && feature.renderField == kRenderField && fields == capture.values,
          QStringLiteral("the panel's %1 follows the save: dataset %2, render field %3, fields %4")
              .arg(capture.item, feature.datasetName, feature.renderField, fields.join(QLatin1Char(' '))));
}
