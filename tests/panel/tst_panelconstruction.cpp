/*
 * Tests that check how the symbolic mapping dock panel is built: its empty start, its form
 * properties and icons, the five-to-three height split between tree and palette, the order of its
 * meta-object methods, its signal wiring, and its hands-off treatment of the provider and template
 * files. Before each test, init makes a fresh HostEnvironment, writes a red 16x16 Find.png into
 * its theme folder, empties the template folder and builds a panel with no provider and no parent.
 * cleanup destroys that panel before the environment. PanelAccess reads the panel's model and
 * search state. Tests that need templates reset the panel, write them into a TemplateFolder and
 * only then build a new panel.
 */
#include "PanelAccess.h"
#include "TestSupport.h"

#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMetaMethod>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <memory>

using testsupport::HostEnvironment;

namespace {

/// A provider that only counts how often the panel asks it for anything.
class CountingProvider : public VTMapInfoProvider
{
public:
    // Both overrides bump one counter and return null, so calls counts every query whichever of
    // the two the panel makes.
    VTObjects::GXMap* getMap() override
    {
        ++calls;
        return nullptr;
    }
    VTObjects::GXToolBuddy* getToolBuddy() override
    {
        ++calls;
        return nullptr;
    }
    // Starts at zero for each provider; the test reads it after building, after hiding and after
    // destroying the panel.
    int calls = 0;
};

} // namespace

class tst_PanelConstruction : public QObject
{
    Q_OBJECT

private slots:
    // Order matters: the theme image must exist before the panel is built, because
    // formWidgetsAndIcons expects this red image on the search button.
    void init()
    {
        m_env = std::make_unique<HostEnvironment>();
        QDir().mkpath(m_env->dir() + "/theme");
        QImage find(16, 16, QImage::Format_ARGB32);
        find.fill(Qt::red);
        find.save(m_env->dir() + "/theme/Find.png");
        // Emptying the template folder keeps templates written by another test out of this panel,
        // so it starts with no entries.
        QDir(testsupport::TemplateFolder::path()).removeRecursively();
        m_panel = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
    }
    void cleanup()
    {
        // The panel goes first, while the environment it was built in still exists.
        m_panel.reset();
        m_env.reset();
    }

    void withoutProviderOrTemplateFolderThePanelIsEmpty()
    {
        PanelAccess access(m_panel.get());
        // Without a provider, hiding the panel and activating a class end at once.
        QMetaObject::invokeMethod(m_panel.get(), "onVisibilityChanged", Q_ARG(bool, false));
        // An invalid index stands for a double click on no item; like the hide above, it must
        // return without a provider.
        QMetaObject::invokeMethod(m_panel.get(), "onTreeViewDoubleClicked", Q_ARG(QModelIndex, QModelIndex()));
        QVERIFY(access.model());
        QCOMPARE(access.model()->rowCount(), 0);
        // One column with no rows is the empty tree; a findPos of -1 is also the state the search
        // text reset leads to in editingTheSearchTextResetsTheSearch.
        QCOMPARE(access.model()->columnCount(), 1);
        QVERIFY(access.templateFiles().isEmpty());
        QVERIFY(access.templateInfos().isEmpty());
        QCOMPARE(access.findPos(), -1);
        auto* tree = m_panel->findChild<QTreeView*>("treeView");
        // The tree must show the panel's own model, and with no rows nothing can be current.
        QCOMPARE(tree->model(), access.model());
        QVERIFY(!tree->currentIndex().isValid());
    }

    // Each row names a child by objectName (empty means the panel itself), a Qt property and its
    // expected value; enum and flag values are stored as int so one QVariant column holds them
    // all.
    void formIsLaidOut_data()
    {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("title") << "" << "windowTitle" << QVariant("Symbolic mapping");
        QTest::newRow("panel name") << "" << "objectName" << QVariant("VTControlSymbolicMappingBase");
        QTest::newRow("template text") << "toolButton" << "text" << QVariant("Template");
        QTest::newRow("template popup") << "toolButton" << "popupMode" << QVariant(int(QToolButton::MenuButtonPopup));
        QTest::newRow("template style") << "toolButton" << "toolButtonStyle" << QVariant(int(Qt::ToolButtonTextBesideIcon));
        QTest::newRow("template arrow") << "toolButton" << "arrowType" << QVariant(int(Qt::NoArrow));
        QTest::newRow("template icon size") << "toolButton" << "iconSize" << QVariant(QSize(20, 20));
        QTest::newRow("template min size") << "toolButton" << "minimumSize" << QVariant(QSize(0, 23));
        QTest::newRow("search placeholder") << "lineEdit" << "placeholderText" << QVariant("Please enter keywords");
        QTest::newRow("search min size") << "lineEdit" << "minimumSize" << QVariant(QSize(0, 23));
        QTest::newRow("search tip") << "pushButton" << "toolTip" << QVariant("Search");
        // The search button carries no text, only its icon.
        QTest::newRow("search text") << "pushButton" << "text" << QVariant(QString());
        // 16777215 is QWIDGETSIZE_MAX, so only the width is bounded, to 23 pixels.
        QTest::newRow("search max size") << "pushButton" << "maximumSize" << QVariant(QSize(23, 16777215));
        QTest::newRow("tree header") << "treeView" << "headerHidden" << QVariant(true);
        QTest::newRow("tree menu") << "treeView" << "contextMenuPolicy" << QVariant(int(Qt::CustomContextMenu));
        QTest::newRow("tree edit") << "treeView" << "editTriggers" << QVariant(int(QAbstractItemView::NoEditTriggers));
        QTest::newRow("tree drag") << "treeView" << "dragEnabled" << QVariant(false);
        QTest::newRow("tree drop") << "treeView" << "dragDropMode" << QVariant(int(QAbstractItemView::NoDragDrop));
        QTest::newRow("tree icons") << "treeView" << "iconSize" << QVariant(QSize(16, 16));
        QTest::newRow("tree rows") << "treeView" << "uniformRowHeights" << QVariant(true);
        QTest::newRow("palette menu") << "scrollArea" << "contextMenuPolicy" << QVariant(int(Qt::CustomContextMenu));
        QTest::newRow("palette resizable") << "scrollArea" << "widgetResizable" << QVariant(true);
    }
    void formIsLaidOut()
    {
        QFETCH(QString, objectName);
        QFETCH(QString, property);
        QFETCH(QVariant, expected);
        QObject* object = objectName.isEmpty() ? m_panel.get() : m_panel->findChild<QObject*>(objectName);
        // The message names the child that was not found, so a renamed widget is obvious in the
        // log.
        QVERIFY2(object, qPrintable(objectName));
        QVariant actual = object->property(qPrintable(property));
        // Enum and flag properties come back as their own metatype; converting them to int lets,
        // for example, a popupMode of QToolButton::MenuButtonPopup compare equal to
        // int(QToolButton::MenuButtonPopup).
        if (actual.userType() != expected.userType() && expected.userType() == QMetaType::Int)
            actual.convert(QMetaType::Int);
        QCOMPARE(actual, expected);
    }

    void formWidgetsAndIcons()
    {
        auto* tree = m_panel->findChild<QTreeView*>("treeView");
        auto* area = m_panel->findChild<QScrollArea*>("scrollArea");
        // Stretch 5 against 3 is what treeAndPaletteShareHeightFiveToThree measures once the panel
        // is laid out.
        QCOMPARE(tree->sizePolicy().verticalStretch(), 5);
        QCOMPARE(area->sizePolicy().verticalStretch(), 3);
        QCOMPARE(tree->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(area->widget()->objectName(), QString("symbolWidget"));
        QCOMPARE(m_panel->widget()->objectName(), QString("dockWidgetContents"));

        const QImage search = m_panel->findChild<QPushButton*>("pushButton")->icon().pixmap(16, 16).toImage();
        // The centre pixel (8, 8) of the 16x16 pixmap must be the red that init wrote to Find.png.
        QCOMPARE(search.pixelColor(8, 8), QColor(Qt::red));
        QVERIFY(!m_panel->findChild<QToolButton*>("toolButton")->icon().isNull());
    }

    void treeIconsComeFromOneTableOfLayerTypes()
    {
        // The panel from init was built over an empty folder, so it is dropped and rebuilt after
        // the template is written.
        m_panel.reset();
        testsupport::TemplateFolder folder;
        QByteArray features;
        // Types 0 to 5 with 1 repeated: the children's rows 0 to 6 carry types 0, 1, 2, 3, 4, 1,
        // 5.
        for (const int type : {0, 1, 2, 3, 4, 1, 5})
            features += QString("<feature code=\"%1\" name=\"n\" type=\"%1\"><fields/></feature>").arg(type).toUtf8();
        // The seven features sit inside group feature G of type 3, so all of them are children of
        // the template's one top-level item.
        folder.write("icons.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template name=\"Icons\" symbolDb=\"\">"
                                  "<feature code=\"G\" name=\"Group\" type=\"3\"><fields/>" + features
                                  + "</feature></template>\n");
        m_panel = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
        m_panel->show();

        QStandardItem* group = PanelAccess(m_panel.get()).model()->item(0);
        QVERIFY(group);
        QCOMPARE(group->rowCount(), 7);
        const QStringList resources = {":/icon/parentnode.png", ":/icon/point.png", ":/icon/point.png",
                                       ":/icon/line.png", ":/icon/polygon.png"};
        // Only rows 0 to 4 are checked against resources, since there the row equals the type; for
        // example row 3, type 3, must look like line.png.
        for (int type = 0; type < resources.size(); ++type) {
            const QIcon icon = group->child(type)->icon();
            // The icon must offer exactly the 16x16 size the tree's iconSize asks for.
            QCOMPARE(icon.availableSizes().value(0), QSize(16, 16));
            QCOMPARE(icon.pixmap(16, 16).toImage(), QIcon(resources.at(type)).pixmap(16, 16).toImage());
        }
        // One icon a layer type, the group's included, and none for other types.
        QCOMPARE(group->icon().cacheKey(), group->child(0)->icon().cacheKey());
        // Row 5 repeats type 1 and must share row 1's icon object, not just its image.
        QCOMPARE(group->child(5)->icon().cacheKey(), group->child(1)->icon().cacheKey());
        // Types 1 and 2 draw the same point.png yet must be two icons, one per layer type.
        QVERIFY(group->child(1)->icon().cacheKey() != group->child(2)->icon().cacheKey());
        // Type 5 has no entry, so its item shows no icon.
        QVERIFY(group->child(6)->icon().isNull());
    }

    void treeAndPaletteShareHeightFiveToThree()
    {
        QMainWindow window;
        // addDockWidget reparents the dock to the window, which deletes it on destruction;
        // releasing it keeps cleanup from deleting it a second time.
        VTControlSymbolicMapping* panel = m_panel.release();
        window.addDockWidget(Qt::LeftDockWidgetArea, panel);
        // A tall window gives enough height for the ratio to be measured with little rounding.
        window.resize(400, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* tree = panel->findChild<QTreeView*>("treeView");
        auto* area = panel->findChild<QScrollArea*>("scrollArea");
        // For example a tree of 500 pixels over a palette of 300 gives 1.667, within 0.05 of 5/3.
        const double ratio = double(tree->height()) / double(area->height());
        QVERIFY2(qAbs(ratio - 5.0 / 3.0) < 0.05, qPrintable(QString::number(ratio)));
        QVERIFY(tree->isHeaderHidden());
    }

    void slotsAreDeclaredInOrder()
    {
        // Methods declared by the class follow methodOffset in declaration order, so this list
        // fixes both the names and their order.
        const QStringList expected = {"reloadCatalogues()", "checkTemplate()", "onFind()", "resetFindPos()", "onTreeViewDoubleClicked(QModelIndex)",
                                      "onContextMenuRequested(QPoint)", "onTemplateTriggered(QAction*)",
                                      "onImportTemplate()", "onNewTemplate()", "onDeleteTemplate()",
                                      "onManagementTemplate()", "onVisibilityChanged(bool)",
                                      "onCurrentChanged(QModelIndex,QModelIndex)", "onStyleButtonClicked()"};
        const QMetaObject* meta = m_panel->metaObject();
        // The one signal, the failure report for hosts, comes first.
        QCOMPARE(meta->methodCount() - meta->methodOffset(), expected.size() + 1);
        const QMetaMethod failed = meta->method(meta->methodOffset());
        QCOMPARE(failed.methodType(), QMetaMethod::Signal);
        QCOMPARE(QString::fromLatin1(failed.methodSignature()),
                 QString("failed(VTControlSymbolicMapping::Failure,QString,QString,QString)"));
        for (int i = 0; i < expected.size(); ++i) {
            const QMetaMethod method = meta->method(meta->methodOffset() + 1 + i);
            QCOMPARE(QString::fromLatin1(method.methodSignature()), expected.at(i));
            // Only the reload of the catalogues and the check are the host's to call.
            QCOMPARE(method.access(), i < 2 ? QMetaMethod::Public : QMetaMethod::Private);
            QCOMPARE(method.methodType(), QMetaMethod::Slot);
        }
        QVERIFY(m_panel->inherits("QDockWidget"));
        // A non-null cast result confirms the meta-object carries the class's own name.
        QVERIFY(m_panel->qt_metacast("VTControlSymbolicMapping"));
    }

    void signalsAreWired_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<QByteArray>("slot");
        // An empty sender means the panel itself; "selection" means the tree's selection model,
        // which is not found by objectName.
        QTest::newRow("visibility") << "" << QByteArray(SIGNAL(visibilityChanged(bool)))
                                    << QByteArray(SLOT(onVisibilityChanged(bool)));
        QTest::newRow("search") << "pushButton" << QByteArray(SIGNAL(clicked(bool))) << QByteArray(SLOT(onFind()));
        QTest::newRow("double click") << "treeView" << QByteArray(SIGNAL(doubleClicked(QModelIndex)))
                                      << QByteArray(SLOT(onTreeViewDoubleClicked(QModelIndex)));
        QTest::newRow("context menu") << "treeView" << QByteArray(SIGNAL(customContextMenuRequested(QPoint)))
                                      << QByteArray(SLOT(onContextMenuRequested(QPoint)));
        QTest::newRow("search text") << "lineEdit" << QByteArray(SIGNAL(textChanged(QString)))
                                     << QByteArray(SLOT(resetFindPos()));
        QTest::newRow("current") << "selection" << QByteArray(SIGNAL(currentChanged(QModelIndex, QModelIndex)))
                                 << QByteArray(SLOT(onCurrentChanged(QModelIndex, QModelIndex)));
    }
    void signalsAreWired()
    {
        QFETCH(QString, sender);
        QFETCH(QByteArray, signal);
        QFETCH(QByteArray, slot);
        QObject* source = m_panel.get();
        if (sender == "selection")
            source = m_panel->findChild<QTreeView*>("treeView")->selectionModel();
        else if (!sender.isEmpty())
            source = m_panel->findChild<QObject*>(sender);
        // A disconnect succeeds only where a connection was made.
        QVERIFY(QObject::disconnect(source, signal.constData(), m_panel.get(), slot.constData()));
        // A second disconnect that fails shows the first one removed every matching connection.
        QVERIFY(!QObject::disconnect(source, signal.constData(), m_panel.get(), slot.constData()));
    }

    void buildingAndDestroyingThePanelLeaveProviderAndFilesAlone()
    {
        // The panel from init is dropped so the new one reads the template written below.
        m_panel.reset();
        testsupport::TemplateFolder folder;
        const QByteArray content("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template name=\"Roads\" symbolDb=\"lib\">"
                                 "<feature code=\"01\" name=\"Road\" type=\"3\"/></template>\n");
        const QString file = folder.write("roads.xml", content);
        CountingProvider provider;

        // The provider lives on the stack and outlives the panel, which is destroyed explicitly
        // below.
        auto panel = std::make_unique<VTControlSymbolicMapping>(&provider, nullptr);
        panel->show();
        PanelAccess access(panel.get());
        QCOMPARE(access.model()->rowCount(), 1);
        // Building and showing the panel, with one template loaded, must not ask the provider
        // anything.
        QCOMPARE(provider.calls, 0);
        // The panel kept the provider: hiding it asks the provider for the canvas.
        QMetaObject::invokeMethod(panel.get(), "onVisibilityChanged", Q_ARG(bool, false));
        QCOMPARE(provider.calls, 1);
        panel.reset();

        // Destroying the panel adds no call to the one counted on hide.
        QCOMPARE(provider.calls, 1);
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // The template file must be byte for byte what was written, and no other file may appear
        // beside it.
        QCOMPARE(in.readAll(), content);
        QCOMPARE(QDir(testsupport::TemplateFolder::path()).entryList(QDir::Files), QStringList{"roads.xml"});
    }

    void editingTheSearchTextResetsTheSearch()
    {
        PanelAccess access(m_panel.get());
        // The row is added straight to the model, so the search has something to find without a
        // template file.
        access.model()->appendRow(new QStandardItem("abc"));
        auto* line = m_panel->findChild<QLineEdit*>("lineEdit");
        line->setText("abc");
        // Clicking the search button runs onFind, which starts the search at the first matching
        // row, here row 0 with keyword "abc".
        QTest::mouseClick(m_panel->findChild<QPushButton*>("pushButton"), Qt::LeftButton);
        QCOMPARE(access.findPos(), 0);
        QCOMPARE(access.findKeyword(), QString("abc"));
        // Changing the text emits textChanged, wired to resetFindPos, which puts the position back
        // to -1 and clears the keyword.
        line->setText("x");
        QCOMPARE(access.findPos(), -1);
        QVERIFY(access.findKeyword().isEmpty());
    }

private:
    // Both are reset in cleanup and made anew in init, so no state passes from one test to the
    // next.
    std::unique_ptr<HostEnvironment> m_env;
    std::unique_ptr<VTControlSymbolicMapping> m_panel;
};

QTEST_MAIN(tst_PanelConstruction)
#include "tst_panelconstruction.moc"
