/*
 * Drives the symbolic-mapping panel, its manager window and the dataset dialog into cases where
 * they refuse a file, a class activation or a save, and checks that each refusal writes a warning
 * in the "vtcsm" logging category. That warning must name both the subject and the reason. Between
 * init and cleanup a message handler collects those warnings into the test's list, while a
 * timer-driven ModalScript answers every file dialog and message box a scenario opens. Each data
 * row's tag picks a scenario lambda, which builds the situation and returns the subject text a
 * logged line must contain next to the row's reason. A second test checks that a filter rule on
 * the category silences those warnings.
 */
#include "ManagerAccess.h"
#include "ShapeWriter.h"
#include "TestSupport.h"
#include "VTAssociateDatasetDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <shapefil.h>

#include <functional>
#include <memory>

using namespace VTObjects;
using testsupport::HostEnvironment;
using testsupport::TemplateFolder;
using testsupport::TestHost;

namespace {

// What the library logged in its category while a scenario ran.
QStringList* g_logged = nullptr;
// Handler that was active before captureLibraryLog; messages outside the category go on to it, and
// cleanup reinstalls it.
QtMessageHandler g_previousHandler = nullptr;

// While g_logged is set, every message in the "vtcsm" category is swallowed: warnings are appended
// and other types are dropped, not forwarded. Anything else, or anything while capture is off,
// reaches the previous handler.
void captureLibraryLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_logged && context.category && QLatin1String(context.category) == QLatin1String("vtcsm")) {
        if (type == QtWarningMsg)
            *g_logged << message;
        return;
    }
    g_previousHandler(type, context, message);
}

/// Answers every modal widget while it lives: a file dialog takes the next
/// queued path as a person would type it, a message box is remembered and
/// answered with the button its text asks for (Escape otherwise).
class ModalScript
{
public:
    // Modal dialogs block their caller inside their own event loop, so a 10 ms repeating timer,
    // which still fires in that loop, is what finds and answers them.
    ModalScript()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(10);
    }

    // Paths handed out in order, one per file dialog; an empty queue makes the dialog reject, as
    // if the user cancelled.
    QStringList files;
    // Maps a message box's full text to the caption of the button to click, ampersand mnemonic
    // included, for example "&Yes".
    QMap<QString, QString> buttonForText;
    // A box is recorded whether it is answered by a button or by Escape; the test compares this
    // list with the row's expected titles.
    QStringList boxes; // titles of the message boxes seen

private:
    void answer()
    {
        // Only the topmost modal widget is handled per tick, so nested dialogs are answered on
        // successive ticks.
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (files.isEmpty()) {
                dialog->reject();
                return;
            }
            // Typing into the dialog's file-name edit and accepting makes the dialog return that
            // path as if it had been typed.
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(files.takeFirst());
            static_cast<QDialog*>(dialog)->accept();
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes << box->windowTitle();
            const QString wanted = buttonForText.value(box->text());
            for (QAbstractButton* button : box->buttons()) {
                // An empty wanted caption matches no button, so boxes with unlisted text fall
                // through to Escape.
                if (!wanted.isEmpty() && button->text() == wanted) {
                    button->click();
                    return;
                }
            }
        }
        // Reached by a message box without a matching button and by any modal widget that is
        // neither kind.
        QTest::keyClick(modal, Qt::Key_Escape);
    }

    QTimer m_timer;
};

// Nests depth feature elements inside the root, with balanced closing tags, so depth is the only
// fault; depth 300 gives 301 nested elements.
QByteArray nestedTemplate(int depth)
{
    return "<template name=\"Deep\">" + QByteArray("<feature code=\"x\">").repeated(depth)
        + QByteArray("</feature>").repeated(depth) + "</template>";
}

// Builds an internal DTD in which l0 is three characters and each of l1 to l9 refers ten times to
// the level below. Expanding l9 in the name attribute would therefore produce 3 × 10^9 characters
// from a document of a few hundred bytes.
QByteArray entityBomb()
{
    QByteArray dtd = "<!DOCTYPE template [<!ENTITY l0 \"lol\">";
    for (int level = 1; level <= 9; ++level) {
        dtd += "<!ENTITY l" + QByteArray::number(level) + " \"";
        dtd += ("&l" + QByteArray::number(level - 1) + ";").repeated(10);
        dtd += "\">";
    }
    return dtd + "]><template name=\"&l9;\"/>";
}

// Classes the activation rows double-click: one that maps, one without a
// dataset and one of a layer type the host cannot make.
QByteArray activationTemplate(const QString& symbolDb)
{
    // Only the first feature carries a datasetName plus a render field whose definition is given.
    // The second has no dataset, and the third carries type 9, which the expected message reports
    // as a layer type.
    return QStringLiteral("<template name=\"Roads\" symbolDb=\"%1\">"
                          "<feature code=\"0100_1\" name=\"Road\" type=\"3\" datasetName=\"Roads\" renderField=\"CODE\">"
                          "<fields><field fieldName=\"CODE\" value=\"0100_1\" fieldType=\"4\"/></fields></feature>"
                          "<feature code=\"0100_2\" name=\"Nothing\" type=\"3\"/>"
                          "<feature code=\"0100_3\" name=\"Odd\" type=\"9\" datasetName=\"Odd\"/>"
                          "</template>")
        .arg(symbolDb)
        .toUtf8();
}

// Expected log lines name paths with native separators, so each subject is converted the same way
// before it is matched.
QString native(const QString& path) { return QDir::toNativeSeparators(path); }

} // namespace

class tst_RefusalReasons : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyRefusalIsLoggedWithItsSubjectAndReason_data();
    void everyRefusalIsLoggedWithItsSubjectAndReason();
    void refusalsAreLoggedInOneDocumentedCategory();

private:
    using Scenario = std::function<QString(tst_RefusalReasons&)>;
    // Keyed by the same strings as the data-row tags; every row tag needs an entry, because the
    // test calls the looked-up function without checking it.
    static QMap<QString, Scenario> scenarios();

    // Scenario steps; each returns what the log line must name.
    QString scan(const QString& fileName, const QByteArray& content);
    QString importIntoPanel(const QString& fileName, const QByteArray& content);
    QString importIntoManager(const QString& fileName, const QByteArray& content);
    QString openShapeFile(const QString& path, const QString& mapLayer = QString());
    QString activate(const QString& itemText, const QString& symbolDb, const std::function<void()>& breakHost);
    QString saveFromManager(const QString& path);

    QString shapeFile(const QString& name, int shapeType, bool withFields = true);
    void makePanel();

    std::unique_ptr<TemplateFolder> m_folder;
    std::unique_ptr<HostEnvironment> m_env;
    std::unique_ptr<TestHost> m_host;
    std::unique_ptr<VTControlSymbolicMapping> m_panel;
    std::unique_ptr<ModalScript> m_script;
    QTemporaryDir m_dir;
    QStringList m_logged;
};

// g_logged points at the freshly cleared list before the handler is installed, so the first
// captured warning lands in this test's list.
void tst_RefusalReasons::init()
{
    m_folder = std::make_unique<TemplateFolder>();
    m_env = std::make_unique<HostEnvironment>();
    m_host = std::make_unique<TestHost>();
    m_script = std::make_unique<ModalScript>();
    m_logged.clear();
    g_logged = &m_logged;
    g_previousHandler = qInstallMessageHandler(captureLibraryLog);
}

// Capture ends first. The panel is destroyed before the host it was built with, and the final
// check confirms that no dialog was left open.
void tst_RefusalReasons::cleanup()
{
    qInstallMessageHandler(g_previousHandler);
    g_logged = nullptr;
    m_panel.reset();
    m_script.reset();
    m_host.reset();
    m_env.reset();
    m_folder.reset();
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_RefusalReasons::makePanel()
{
    // Constructing the panel scans the template folder, which is why scan scenarios log after this
    // call alone. A second call builds the new panel before the old one is destroyed.
    m_panel = std::make_unique<VTControlSymbolicMapping>(m_host.get(), nullptr);
}

// The file is placed in the template folder before the panel exists, so the constructor's scan
// meets it.
QString tst_RefusalReasons::scan(const QString& fileName, const QByteArray& content)
{
    const QString path = m_folder->write(fileName, content);
    makePanel();
    return native(path);
}

// The file is written outside the template folder. Its path is queued before the trigger, because
// Import opens its file dialog modally inside that call.
QString tst_RefusalReasons::importIntoPanel(const QString& fileName, const QByteArray& content)
{
    const QString path = m_dir.filePath(fileName);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    file.close();
    makePanel();
    m_script->files << path;
    const QList<QAction*> commands = m_panel->findChild<QToolButton*>("toolButton")->menu()->actions();
    commands.first()->trigger(); // "Import"
    return native(path);
}

// The manager needs an open template, so a valid one is written first. The manager lives only for
// this call, so the import must finish inside trigger.
QString tst_RefusalReasons::importIntoManager(const QString& fileName, const QByteArray& content)
{
    const QString path = m_dir.filePath(fileName);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    file.close();
    const QString opened = m_folder->write("Open.xml", "<template name=\"Open\"/>");
    makePanel();
    PanelManager manager(opened, m_panel.get());
    m_script->files << path;
    manager.findChild<QAction*>("actionImport_template")->trigger();
    return native(path);
}

// Writes a single record: no points for the NULL type, otherwise a line from (0,0) to (1,1), with
// CODE "0100_1". The sibling .shx and .dbf files share its base name in m_dir, which is how
// scenarios delete them.
QString tst_RefusalReasons::shapeFile(const QString& name, int shapeType, bool withFields)
{
    testsupport::ShapeWriter writer(m_dir.filePath(name), shapeType);
    if (withFields)
        writer.addField("CODE", 'C', 10);
    writer.addRecord(shapeType == SHPT_NULL ? QList<QPointF>() : QList<QPointF>{{0, 0}, {1, 1}}, {"0100_1"});
    return writer.finish();
}

// A non-empty mapLayer adds an in-memory polyline layer of that name with a CODE field, so the
// dialog already lists a dataset with that name.
QString tst_RefusalReasons::openShapeFile(const QString& path, const QString& mapLayer)
{
    VTAssociateDatasetDialog::LayerTable layers;
    if (!mapLayer.isEmpty())
        layers.insert(mapLayer, GXFeatureLayer::CreateMemoryLayer(GXString(mapLayer), GXLayer::LT_POLYLINE,
                                                                  testsupport::fieldList({{"CODE", "Code"}}).get(),
                                                                  nullptr));
    VTAssociateDatasetDialog dialog(layers, nullptr);
    dialog.show();
    m_script->files << path;
    // The click opens the file dialog modally; the queued path answers it.
    QTest::mouseClick(dialog.findChild<QPushButton*>("pushButton_open"), Qt::LeftButton);
    // A file that is listed without fields leaves nothing to choose.
    if (dialog.findChild<QListWidget*>("listWidget_dataset")->count() > layers.size())
        [&] { QVERIFY(!dialog.findChild<QPushButton*>("pushButton_ok")->isEnabled()); }();
    return native(path);
}

// breakHost runs after the panel is built but before it is shown, so construction sees an intact
// host and the break is only met at the double-click.
QString tst_RefusalReasons::activate(const QString& itemText, const QString& symbolDb,
                                     const std::function<void()>& breakHost)
{
    m_folder->write("Roads.xml", activationTemplate(symbolDb));
    makePanel();
    breakHost();
    m_panel->show();
    [&] { QVERIFY(QTest::qWaitForWindowExposed(m_panel.get())); }();
    auto* tree = m_panel->findChild<QTreeView*>("treeView");
    // Looks for an exact display-text match among the siblings of the first root index and takes
    // the first hit only.
    const QModelIndexList found =
        tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, itemText, 1, Qt::MatchExactly);
    if (found.isEmpty())
        return QStringLiteral("no item %1").arg(itemText);
    const QPoint row = tree->visualRect(found.first()).center();
    // The single click selects the row before the double-click activates it.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, row);
    return QStringLiteral("\"%1\"").arg(itemText);
}

// Opens a one-feature template and points the manager's path into a folder that does not exist.
// Typing "b" into cell (1,1) leaves the template modified, so OK asks whether to save and the
// write fails.
QString tst_RefusalReasons::saveFromManager(const QString& path)
{
    const QString opened = m_folder->write("Open.xml", "<template name=\"Open\"><feature code=\"a\" name=\"A\"/></template>");
    makePanel();
    PanelManager manager(opened, m_panel.get());
    VTSymbolicManagerTestAccess access(&manager);
    access.templatePath() = path;
    access.select(access.node({0}));
    manager.show();
    testsupport::typeIntoCell(access.featureTable(), 1, 1, "b");
    // The key must equal the box's full text exactly, or the box is answered with Escape instead
    // of Yes.
    m_script->buttonForText.insert("Whether the current template needs to be saved", "&Yes");
    QTest::mouseClick(access.okButton(), Qt::LeftButton);
    return native(path);
}

QMap<QString, tst_RefusalReasons::Scenario> tst_RefusalReasons::scenarios()
{
    using T = tst_RefusalReasons;
    QMap<QString, Scenario> s;
    s["scan: not XML"] = [](T& t) { return t.scan("plain.xml", "This is not XML."); };
    s["scan: cut short"] = [](T& t) { return t.scan("cut.xml", "<template name=\"Cut\">\n<feature code=\"a\""); };
    s["scan: another root"] = [](T& t) { return t.scan("other.xml", "<catalogue name=\"x\"/>"); };
    s["scan: no name"] = [](T& t) { return t.scan("nameless.xml", "<template symbolDb=\"Symbols\"/>"); };
    s["scan: too deep"] = [](T& t) { return t.scan("deep.xml", nestedTemplate(300)); };
    s["scan: entity bomb"] = [](T& t) { return t.scan("bomb.xml", entityBomb()); };
    // B's file is deleted after the panel has listed it, so triggering B's action meets a missing
    // file.
    s["switch: file gone"] = [](T& t) {
        const QString path = t.m_folder->write("b.xml", "<template name=\"B\"/>");
        t.m_folder->write("a.xml", "<template name=\"A\"/>");
        t.makePanel();
        QFile::remove(path);
        t.m_panel->findChild<QAction*>("B")->trigger();
        return native(path);
    };
    s["import: another root"] = [](T& t) { return t.importIntoPanel("other.xml", "<catalogue name=\"x\"/>"); };
    s["import: entity bomb"] = [](T& t) { return t.importIntoPanel("bomb.xml", entityBomb()); };
    s["manager import: not XML"] = [](T& t) { return t.importIntoManager("plain.xml", "{\"json\": true}"); };
    s["shape: header cut"] = [](T& t) {
        const QString path = t.shapeFile("cut.shp", SHPT_ARC);
        // Cutting the file to 60 bytes leaves the header short, matching "60 of 100 bytes" in the
        // data row.
        QFile::resize(path, 60);
        return t.openShapeFile(path);
    };
    s["shape: .shx missing"] = [](T& t) {
        const QString path = t.shapeFile("noindex.shp", SHPT_ARC);
        QFile::remove(t.m_dir.filePath("noindex.shx"));
        return t.openShapeFile(path);
    };
    s["shape: .dbf missing"] = [](T& t) {
        const QString path = t.shapeFile("notable.shp", SHPT_ARC);
        QFile::remove(t.m_dir.filePath("notable.dbf"));
        return t.openShapeFile(path);
    };
    s["shape: NULL shape type"] = [](T& t) { return t.openShapeFile(t.shapeFile("null.shp", SHPT_NULL)); };
    s["shape: not a shape file"] = [](T& t) {
        const QString path = t.m_dir.filePath("text.shp");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray("Not a shape file, only text. ").repeated(8));
        file.close();
        return t.openShapeFile(path);
    };
    s["shape: name of a map layer"] = [](T& t) { return t.openShapeFile(t.shapeFile("roads.shp", SHPT_ARC), "roads"); };
    s["activation: no map"] = [](T& t) {
        // The first three activation scenarios break the host; the last three leave it intact and
        // fail on the template's own content.
        return t.activate("0100_1[Road]", "Symbols", [&t] { t.m_host->m_view->SetMap(nullptr); });
    };
    s["activation: not map mode"] = [](T& t) {
        return t.activate("0100_1[Road]", "Symbols", [&t] { t.m_host->m_canvas->setMode(VTMapCanvas::ModeLayout); });
    };
    s["activation: no tool"] = [](T& t) {
        return t.activate("0100_1[Road]", "Symbols", [] { GXCMDPool::GetInstance()->RemoveAllTools(); });
    };
    // No break is applied, so the refusal comes from the host lacking a symbol library named
    // "Symbols".
    s["activation: no symbol library"] = [](T& t) { return t.activate("0100_1[Road]", "Symbols", [] {}); };
    s["activation: no dataset"] = [](T& t) { return t.activate("0100_2[Nothing]", "Symbols", [] {}); };
    s["activation: no layer of that type"] = [](T& t) { return t.activate("0100_3[Odd]", "Symbols", [] {}); };
    s["save: folder missing"] = [](T& t) { return t.saveFromManager(t.m_dir.filePath("gone/Open.xml")); };
    return s;
}

void tst_RefusalReasons::everyRefusalIsLoggedWithItsSubjectAndReason_data()
{
    // Both reason and subject are matched as substrings; boxes lists the message-box titles
    // expected, and only the save row expects any.
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("boxes");
    const QStringList none;
    const QStringList saveBoxes{"Save template", "Save template"};
    QTest::newRow("scan: not XML") << "Start tag expected. (line 1, column 1)" << none;
    QTest::newRow("scan: cut short") << "Premature end of document. (line 2," << none;
    QTest::newRow("scan: another root") << "the root element is \"catalogue\", not \"template\" (line 1," << none;
    QTest::newRow("scan: no name") << "the \"template\" element has no name" << none;
    QTest::newRow("scan: too deep") << "elements nest deeper than 256 levels (line 1," << none;
    QTest::newRow("scan: entity bomb") << "would add more than 4194304 characters" << none;
    QTest::newRow("switch: file gone") << "Template \"B\" does not open from" << none;
    QTest::newRow("import: another root") << "the root element is \"catalogue\", not \"template\"" << none;
    QTest::newRow("import: entity bomb") << "would add more than 4194304 characters" << none;
    QTest::newRow("manager import: not XML") << "Start tag expected. (line 1, column 1)" << none;
    QTest::newRow("shape: header cut") << "its header is cut: 60 of 100 bytes" << none;
    QTest::newRow("shape: .shx missing") << "its .shx index is missing" << none;
    QTest::newRow("shape: .dbf missing") << "listed without attribute fields: its .dbf table is missing" << none;
    QTest::newRow("shape: NULL shape type") << "its shape type is NULL" << none;
    QTest::newRow("shape: not a shape file") << "not a shape file" << none;
    QTest::newRow("shape: name of a map layer") << "a dataset named \"roads\" is already listed" << none;
    QTest::newRow("activation: no map") << "ended: the map canvas shows no map" << none;
    QTest::newRow("activation: not map mode") << "ended: the map canvas is not in map mode (mode 0)" << none;
    QTest::newRow("activation: no tool") << "ended: the host has no tool \"VTObjects::GXToolSymbolicMapping\"" << none;
    QTest::newRow("activation: no symbol library")
        << "Layer \"Roads\" gets no symbols for \"0100_1[Road]\": the host has no symbol library named \"Symbols\""
        << none;
    QTest::newRow("activation: no dataset") << "ended: the class has no dataset" << none;
    QTest::newRow("activation: no layer of that type") << "ended: the host made no layer of layer type 9" << none;
    QTest::newRow("save: folder missing") << "cannot be opened for writing" << saveBoxes;
}

void tst_RefusalReasons::everyRefusalIsLoggedWithItsSubjectAndReason()
{
    QFETCH(QString, reason);
    QFETCH(QStringList, boxes);
    // The data tag selects the scenario, whose return value is the subject to look for.
    const QString subject = scenarios().value(QTest::currentDataTag())(*this);
    // A QVERIFY that failed inside a helper only marks the test, so the check stops here.
    if (QTest::currentTestFailed())
        return;

    // A single logged line must contain both the subject and the reason.
    const QStringList naming = m_logged.filter(subject).filter(reason);
    // On a miss, every captured line is printed to help see what was logged instead.
    if (naming.isEmpty())
        qWarning().noquote() << "logged:" << m_logged;
    QVERIFY2(!naming.isEmpty(), qPrintable(QStringLiteral("no line names %1 with: %2").arg(subject, reason)));
    QCOMPARE(m_script->boxes, boxes);
}

// Scanning one unreadable file must log exactly one line that names it.
void tst_RefusalReasons::refusalsAreLoggedInOneDocumentedCategory()
{
    m_folder->write("plain.xml", "This is not XML.");
    makePanel();
    QCOMPARE(m_logged.filter("plain.xml").size(), 1);

    // Hosts route and silence the library's reasons by this one name.
    m_logged.clear();
    // With warnings disabled for the category, Qt drops them before any handler runs; the rules
    // are cleared afterwards so later tests log again.
    QLoggingCategory::setFilterRules(QStringLiteral("vtcsm.warning=false"));
    makePanel();
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(m_logged.isEmpty());
}

QTEST_MAIN(tst_RefusalReasons)
#include "tst_refusalreasons.moc"
