/*
 * Shared helpers for the reference-host tests. TemplateFolder is a template folder beside the
 * executable, cleared when made and removed when destroyed. HostEnvironment points the settings
 * file and theme folder into its own directory for its lifetime. A timer-driven ModalHandler
 * answers the next modal dialog, and TestHost wires a map, view, canvas and symbolic mapping tool,
 * then empties the global tool pool and style system at the end.
 */
#include "TestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace testsupport {

TemplateFolder::TemplateFolder()
{
    // Clears leftovers from an earlier run before recreating the folder.
    QDir(path()).removeRecursively();
    QDir().mkpath(path());
}

// Removes the parent "template" folder, not just symbolicmapping, so the spelling here must match
// path().
TemplateFolder::~TemplateFolder() { QDir(QCoreApplication::applicationDirPath() + "/template").removeRecursively(); }

QString TemplateFolder::path() { return QCoreApplication::applicationDirPath() + "/template/symbolicmapping"; }

QString TemplateFolder::write(const QString& fileName, const QByteArray& content) const
{
    const QString filePath = path() + "/" + fileName;
    QFile file(filePath);
    // When the file cannot be opened nothing is written, but the path is still returned.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
    return filePath;
}

HostEnvironment::HostEnvironment()
{
    // Settings and themes live under m_dir for the object's lifetime; the destructor sets both
    // back to empty strings.
    VTApplication::setSettingsFilePath(settingsFile());
    VTApplication::setThemeFolder(m_dir.path() + "/theme");
}

HostEnvironment::~HostEnvironment()
{
    VTApplication::setSettingsFilePath(QString());
    VTApplication::setThemeFolder(QString());
}

QString HostEnvironment::settingsFile() const { return m_dir.path() + "/vtgis.ini"; }

// Returns false when the cell has no item or its editor is not a QLineEdit. Otherwise it clears
// the old text with select-all and Backspace, types the new text and commits with Return.
bool typeIntoCell(QTableWidget* table, int row, int column, const QString& text)
{
    QTableWidgetItem* item = table->item(row, column);
    if (!item)
        return false;
    table->setCurrentItem(item);
    table->editItem(item);
    auto* editor = qobject_cast<QLineEdit*>(table->indexWidget(table->model()->index(row, column)));
    if (!editor)
        return false;
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the editor's text through a queued call.
    QCoreApplication::processEvents();
    return true;
}

// Polls every 10 ms for at most timeoutMs/10 ticks (5000 ms gives 500) and acts once on the first
// active modal widget. Because it polls, it must exist before the call that opens the dialog
// starts to block.
ModalHandler::ModalHandler(std::function<void(QWidget*)> action, int timeoutMs)
    : m_action(std::move(action)), m_remaining(timeoutMs / 10)
{
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && !m_handled) {
            m_handled = true;
            m_timer.stop();
            m_action(modal);
            return;
        }
        // When the budget runs out with no modal seen, the timer stops without acting.
        if (--m_remaining <= 0)
            m_timer.stop();
    });
    m_timer.start();
}

// When seen is given, records the box's title, text, icon and button texts. It clicks the button
// whose text matches exactly, and presses Escape when there is no match, the text is empty or the
// modal is not a QMessageBox.
std::unique_ptr<ModalHandler> answerMessageBox(const QString& buttonText, SeenBox* seen)
{
    return std::make_unique<ModalHandler>([buttonText, seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box && seen) {
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->icon = box->icon();
            seen->buttons.clear();
            for (QAbstractButton* button : box->buttons())
                seen->buttons << button->text();
        }
        if (box && !buttonText.isEmpty()) {
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == buttonText) {
                    button->click();
                    return;
                }
            }
        }
        QTest::keyClick(modal, Qt::Key_Escape);
    });
}

void testModel(QAbstractItemModel* model)
{
    // The tester is parented to the model so it is deleted with it, and it reports violations as
    // QtTest failures.
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
}

// Objects queued with deleteLater are destroyed now, without running an event loop.
void processDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The map gets EPSG:4326, the view shows the map, the canvas works in map mode on the view, and
// the tool is registered in the global command pool.
TestHost::TestHost()
    : m_map(new VTObjects::GXMap),
      m_view(new VTObjects::GXMapView),
      m_canvas(new VTReferenceMapCanvas),
      m_tool(new VTObjects::GXToolSymbolicMapping)
{
    m_map->SetSpatialReference(new VTObjects::GXCoordinateSystem(L"EPSG:4326"));
    m_view->SetMap(m_map.get());
    m_canvas->setMapView(m_view.get());
    m_canvas->setMode(VTReferenceMapCanvas::ModeMap);
    VTObjects::GXCMDPool::GetInstance()->RegisterTool(m_tool.get());
}

// The canvas is released before the pool and style system are emptied, so the next test starts
// with no registered tools or style libraries.
TestHost::~TestHost()
{
    m_canvas.reset();
    VTObjects::GXCMDPool::GetInstance()->RemoveAllTools();
    VTObjects::GXStyleSystem::instance.RemoveAllStyleDBs();
}

// Each FieldDef becomes a GXField with its alias, editable and system flags, added in list order.
VTObjects::GXRefPtr<VTObjects::GXFields> fieldList(const QList<FieldDef>& defs)
{
    VTObjects::GXRefPtr<VTObjects::GXFields> fields(new VTObjects::GXFields);
    for (const FieldDef& def : defs) {
        VTObjects::GXRefPtr<VTObjects::GXField> field(new VTObjects::GXField(def.name, def.type));
        field->PutAliasName(def.alias);
        field->PutEditable(def.editable);
        field->PutSystemField(def.system);
        fields->AddField(field.get());
    }
    return fields;
}

// The library is registered with the global style system; TestHost's destructor removes it again.
VTObjects::GXRefPtr<VTObjects::GXStyleDB> addStyleDb(const QString& name)
{
    VTObjects::GXRefPtr<VTObjects::GXStyleDB> db(new VTObjects::GXStyleDB(name));
    VTObjects::GXStyleSystem::instance.AddStyleDB(db.get());
    return db;
}

// Creates a style of the given type and name with an ARGB colour and adds it to the given library.
VTObjects::GXRefPtr<VTObjects::GXStyle> addStyle(VTObjects::GXStyleDB* db, VTObjects::GXStyle::StyleType type,
                                                 const QString& name, unsigned int argb)
{
    VTObjects::GXRefPtr<VTObjects::GXStyle> style(new VTObjects::GXStyle(type, name));
    style->SetColor(argb);
    db->AddStyle(style.get());
    return style;
}

} // namespace testsupport
