/*
 * Checks the symbol palette the panel builds in its scroll area as the tree's current item moves.
 * The palette is one VTStyleButton per class in the current item's top-level subtree that has a
 * matching symbol in the library the checked template names. Buttons sit four to a row in a grid,
 * with plain placeholder widgets filling the last row. Tests fill the panel model directly with
 * add, register a template entry with openTemplate, put styles into a library registered with the
 * global GXStyleSystem, and move the current item with select. Style instance and reference counts
 * check that each button holds its own copy and that rebuilds and destruction release it.
 */
#include "PanelAccess.h"
#include "TestSupport.h"
#include "VTStyleButton.h"
#include "VTSymbolicFeature.h"

#include <QGridLayout>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace VTObjects;
using testsupport::addStyle;
using testsupport::addStyleDb;

class tst_Palette : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_folder = std::make_unique<testsupport::TemplateFolder>();
        m_env = std::make_unique<testsupport::HostEnvironment>();
        m_panel = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
        m_tree = m_panel->findChild<QTreeView*>("treeView");
        m_area = m_panel->findChild<QScrollArea*>("scrollArea");
        // The panel owns this model; each test fills it directly instead of loading a template
        // file.
        m_model = PanelAccess(m_panel.get()).model();
    }
    void cleanup()
    {
        m_panel.reset();
        // The style system is a global instance, so libraries added by one test would otherwise
        // still be found by the next. The panel is released first so its buttons drop their styles
        // beforehand.
        GXStyleSystem::instance.RemoveAllStyleDBs();
        m_env.reset();
        m_folder.reset();
    }

    void movingWithinTheGroupLeavesThePaletteUntouched()
    {
        const GXRefPtr<GXStyleDB> library = openTemplateWithLibrary("Symbols");
        // A1 is nested in the group and A2 in A1; the group code "A" has no symbol, so two buttons
        // are expected.
        QStandardItem* group = add(nullptr, "A", "Group", 0);
        QStandardItem* first = add(group, "A1", "Well", 1);
        QStandardItem* second = add(first, "A2", "Spring", 1);
        addStyle(library.get(), GXStyle::ST_POINT, "A1");
        addStyle(library.get(), GXStyle::ST_POINT, "A2");

        select(first);
        QWidget* palette = m_area->widget();
        const QList<QPointer<VTStyleButton>> before = guarded(buttons());
        QCOMPARE(before.size(), 2);
        select(second);
        select(group);
        // Moving within one top-level subtree must keep the same palette widget and the same
        // buttons, with no rebuild.
        QCOMPARE(m_area->widget(), palette);
        QCOMPARE(guarded(buttons()), before);
        // The guarded pointers would read null if any button had been deleted.
        for (const QPointer<VTStyleButton>& button : before)
            QVERIFY(button);
    }

    void enteringAnotherGroupRebuildsItInExpandedTreeOrder()
    {
        const GXRefPtr<GXStyleDB> library = openTemplateWithLibrary("Symbols");
        QStandardItem* a = add(nullptr, "A", "Alpha", 4);
        QStandardItem* b = add(nullptr, "B", "Beta", 4);
        QStandardItem* b1 = add(b, "B1", "One", 4);
        add(b1, "B11", "OneOne", 4);
        add(b1, "B12", "OneTwo", 4);
        QStandardItem* b2 = add(b, "B2", "Two", 4);
        for (const QString code : {"A", "B", "B1", "B11", "B12", "B2"})
            addStyle(library.get(), GXStyle::ST_FILL, code);

        select(a);
        const QList<QPointer<VTStyleButton>> old = guarded(buttons());
        QCOMPARE(old.size(), 1);
        select(b2);
        // The old buttons are gone only once deferred deletions have run.
        testsupport::processDeferredDeletes();
        QVERIFY(!old.first());

        // The expected order is depth-first: the top-level class, then each child followed by its
        // own children.
        const QStringList codes = {"B", "B1", "B11", "B12", "B2"};
        const QStringList names = {"Beta", "One", "OneOne", "OneTwo", "Two"};
        const QList<VTStyleButton*> shown = buttonsInGridOrder();
        QCOMPARE(shown.size(), codes.size());
        for (int i = 0; i < codes.size(); ++i) {
            QCOMPARE(shown.at(i)->code(), codes.at(i));
            // A button's object name is its code followed by its name, and its tooltip is the name
            // alone.
            QCOMPARE(shown.at(i)->objectName(), codes.at(i) + names.at(i));
            QCOMPARE(shown.at(i)->toolTip(), names.at(i));
        }
    }

    void buttonsFillRowsOfFourAndPlaceholdersTheLastRow_data()
    {
        QTest::addColumn<int>("symbols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("placeholders");
        // Rows are symbols / 4 rounded up, and placeholders fill the remainder of the last row;
        // for example, 5 symbols give 2 rows and 3 placeholders.
        QTest::newRow("one") << 1 << 1 << 3;
        QTest::newRow("three") << 3 << 1 << 1;
        QTest::newRow("four") << 4 << 1 << 0;
        QTest::newRow("five") << 5 << 2 << 3;
        QTest::newRow("eight") << 8 << 2 << 0;
    }
    void buttonsFillRowsOfFourAndPlaceholdersTheLastRow()
    {
        QFETCH(int, symbols);
        QFETCH(int, rows);
        QFETCH(int, placeholders);
        const GXRefPtr<GXStyleDB> library = openTemplateWithLibrary("Symbols");
        QStandardItem* group = add(nullptr, "G", "Group", 0);
        for (int i = 0; i < symbols; ++i) {
            add(group, QString("S%1").arg(i), "Name", 1);
            addStyle(library.get(), GXStyle::ST_POINT, QString("S%1").arg(i));
            // Each class without a symbol must get neither a button nor a cell, so the buttons
            // numbered S0, S1, … stay consecutive in the grid.
            add(group, QString("NoSymbol%1").arg(i), "Name", 1);
        }
        // A nested item is selected, which still builds the whole group.
        select(group->child(0));

        auto* grid = qobject_cast<QGridLayout*>(m_area->widget()->layout());
        QVERIFY(grid);
        QCOMPARE(grid->rowCount(), rows);
        QCOMPARE(grid->columnCount(), 4);
        int buttonCount = 0;
        int placeholderCount = 0;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < 4; ++column) {
                QLayoutItem* cell = grid->itemAtPosition(row, column);
                QVERIFY(cell && cell->widget());
                QCOMPARE(cell->alignment(), Qt::Alignment());
                if (auto* button = qobject_cast<VTStyleButton*>(cell->widget())) {
                    QCOMPARE(button->code(), QString("S%1").arg(row * 4 + column));
                    ++buttonCount;
                } else {
                    // A placeholder is exactly a plain QWidget parented to the palette, and it
                    // appears only in the last row after the buttons.
                    QCOMPARE(cell->widget()->metaObject(), &QWidget::staticMetaObject);
                    QCOMPARE(cell->widget()->parentWidget(), m_area->widget());
                    QVERIFY(row == rows - 1 && column >= symbols % 4);
                    ++placeholderCount;
                }
            }
        }
        QCOMPARE(buttonCount, symbols);
        QCOMPARE(placeholderCount, placeholders);
        // Counts every descendant widget of the palette, so nothing beyond the buttons and
        // placeholders may exist.
        QCOMPARE(m_area->widget()->findChildren<QWidget*>().size(), symbols + placeholders);
    }

    void layerTypeChoosesPointLineOrAreaSymbols_data()
    {
        QTest::addColumn<int>("layerType");
        QTest::addColumn<int>("styleType");
        // Types 0, 4 and any value other than 1 to 3 use area symbols; 1 and 2 use point symbols
        // and 3 uses line symbols.
        QTest::newRow("unset") << 0 << int(GXStyle::ST_FILL);
        QTest::newRow("point") << 1 << int(GXStyle::ST_POINT);
        QTest::newRow("multipoint") << 2 << int(GXStyle::ST_POINT);
        QTest::newRow("line") << 3 << int(GXStyle::ST_LINE);
        QTest::newRow("area") << 4 << int(GXStyle::ST_FILL);
        QTest::newRow("unknown") << 9 << int(GXStyle::ST_FILL);
    }
    void layerTypeChoosesPointLineOrAreaSymbols()
    {
        QFETCH(int, layerType);
        QFETCH(int, styleType);
        const GXRefPtr<GXStyleDB> library = openTemplateWithLibrary("Symbols");
        // Three symbols share the code "S" and differ only in type and colour, so the colour
        // identifies which one was picked.
        const GXRefPtr<GXStyle> point = addStyle(library.get(), GXStyle::ST_POINT, "S", 0xff0000ffu);
        const GXRefPtr<GXStyle> line = addStyle(library.get(), GXStyle::ST_LINE, "S", 0xff00ff00u);
        const GXRefPtr<GXStyle> area = addStyle(library.get(), GXStyle::ST_FILL, "S", 0xffff0000u);
        const GXRefPtr<GXStyle> expected = styleType == GXStyle::ST_POINT ? point : styleType == GXStyle::ST_LINE ? line : area;
        select(add(nullptr, "S", "Symbol", layerType));

        const QList<VTStyleButton*> shown = buttons();
        QCOMPARE(shown.size(), 1);
        const GXRefPtr<GXStyle> style = shown.first()->style();
        // The button holds a copy, not the library's own object, but with the chosen symbol's type
        // and colour.
        QVERIFY(style.get() != expected.get());
        QCOMPARE(int(style->GetStyleType()), styleType);
        QCOMPARE(style->GetColor(), expected->GetColor());
    }

    void libraryIsFoundIgnoringCaseAndTheFirstMatchWins()
    {
        // The null library registered first must be skipped without stopping the search.
        GXStyleSystem::instance.AddStyleDB(nullptr);
        addStyle(addStyleDb("Other").get(), GXStyle::ST_POINT, "P", 0xff111111u);
        // "SYMBOLS" is registered before "symbols", and the template names "Symbols". The match
        // ignores case and the earlier library wins, which gives 0xff222222.
        addStyle(addStyleDb("SYMBOLS").get(), GXStyle::ST_POINT, "P", 0xff222222u);
        addStyle(addStyleDb("symbols").get(), GXStyle::ST_POINT, "P", 0xff333333u);
        openTemplate("Symbols");
        select(add(nullptr, "P", "Pole", 1));
        QCOMPARE(buttons().size(), 1);
        QCOMPARE(buttons().first()->style()->GetColor(), 0xff222222u);
    }

    void noPaletteWithoutLibraryOrSymbols_data()
    {
        QTest::addColumn<QString>("templateLibrary");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("code");
        QTest::newRow("no template open") << "Symbols" << false << "P";
        QTest::newRow("empty library name") << "" << true << "P";
        QTest::newRow("unknown library") << "Elsewhere" << true << "P";
        QTest::newRow("no symbol in group") << "Symbols" << true << "Q";
    }
    void noPaletteWithoutLibraryOrSymbols()
    {
        QFETCH(QString, templateLibrary);
        QFETCH(bool, checked);
        QFETCH(QString, code);
        const GXRefPtr<GXStyleDB> library = addStyleDb("Symbols");
        addStyle(library.get(), GXStyle::ST_POINT, "P");
        QStandardItem* first = add(nullptr, "F", "First", 1);
        QStandardItem* second = add(nullptr, code, "Second", 1);

        // First current item: the form's initial widget stays.
        openTemplate(templateLibrary, checked);
        select(second);
        QCOMPARE(m_area->widget()->objectName(), QString("symbolWidget"));

        // From a group with a palette into one without: the area is empty.
        openTemplate("Symbols");
        // Gives "first" a symbol so that a real palette exists before moving away from it.
        addStyle(library.get(), GXStyle::ST_POINT, "F");
        select(first);
        QCOMPARE(buttons().size(), 1);
        // Registers the Roads entry again, this time with the row's library name and checked
        // state.
        openTemplate(templateLibrary, checked);
        select(second);
        // When leaving a palette for a group that cannot have one, the scroll area ends up with no
        // widget at all.
        QCOMPARE(m_area->widget(), nullptr);
    }

    void sameCodeAndNameGiveTwoButtonsOfOneName()
    {
        const GXRefPtr<GXStyleDB> library = openTemplateWithLibrary("Symbols");
        QStandardItem* group = add(nullptr, "G", "Group", 0);
        add(group, "P", "Pole", 1);
        add(group, "P", "Pole", 1);
        addStyle(library.get(), GXStyle::ST_POINT, "P");
        select(group);
        const QList<VTStyleButton*> shown = buttons();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0)->objectName(), QString("PPole"));
        QCOMPARE(shown.at(1)->objectName(), QString("PPole"));
        // Duplicate classes each get their own button with their own copy of the symbol.
        QVERIFY(shown.at(0)->style().get() != shown.at(1)->style().get());
    }

    void emptiedTreeEmptiesTheAreaAndTheNextClickBuildsAgain_data()
    {
        QTest::addColumn<bool>("currentIsTopLevel");
        QTest::newRow("top-level current") << true;
        QTest::newRow("nested current") << false;
    }
    void emptiedTreeEmptiesTheAreaAndTheNextClickBuildsAgain()
    {
        QFETCH(bool, currentIsTopLevel);
        const GXRefPtr<GXStyleDB> library = openTemplateWithLibrary("Symbols");
        addStyle(library.get(), GXStyle::ST_POINT, "P");
        // Baseline taken after the library symbol exists; each button adds one copy on top of it.
        const long styles = GXStyle::InstanceCount();
        QStandardItem* group = add(nullptr, "P", "Pole", 1);
        QStandardItem* child = add(group, "P", "Pole", 1);
        select(currentIsTopLevel ? group : child);
        QCOMPARE(buttons().size(), 2);
        QCOMPARE(GXStyle::InstanceCount(), styles + 2);

        // Removing every row empties the area immediately, while the copies are freed only after
        // deferred deletions run.
        m_model->removeRows(0, m_model->rowCount());
        QCOMPARE(m_area->widget(), nullptr);
        testsupport::processDeferredDeletes();
        QCOMPARE(GXStyle::InstanceCount(), styles);

        // After the tree has been emptied, the next selection has to build a palette again.
        select(add(nullptr, "P", "Pole", 1));
        QCOMPARE(buttons().size(), 1);
        QCOMPARE(GXStyle::InstanceCount(), styles + 1);
    }

    void everyStyleCopyIsReleasedByRebuildAndDestruction()
    {
        const GXRefPtr<GXStyleDB> library = openTemplateWithLibrary("Symbols");
        QStandardItem* a = add(nullptr, "A", "Alpha", 3);
        add(a, "A1", "Alpha one", 3);
        QStandardItem* b = add(nullptr, "B", "Beta", 3);
        QList<GXRefPtr<GXStyle>> originals;
        for (const QString code : {"A", "A1", "B"})
            originals << addStyle(library.get(), GXStyle::ST_LINE, code);
        const long styles = GXStyle::InstanceCount();

        select(a);
        // A and A1 each get a copy, which makes two.
        QCOMPARE(GXStyle::InstanceCount(), styles + 2);
        for (VTStyleButton* button : buttons()) {
            // The button's holder and the one returned here: nobody else.
            QCOMPARE(button->style()->GetRefCount(), 2L);
        }
        // The library's own symbols: the library and the test hold them.
        for (const GXRefPtr<GXStyle>& original : originals)
            QCOMPARE(original->GetRefCount(), 2L);

        // Switching to B releases A's two copies and creates one for B, for a net of +1 from the
        // baseline.
        select(b);
        testsupport::processDeferredDeletes();
        QCOMPARE(GXStyle::InstanceCount(), styles + 1);
        // Destroying the panel releases the last copy without touching the library's originals.
        m_panel.reset();
        QCOMPARE(GXStyle::InstanceCount(), styles);
        for (const GXRefPtr<GXStyle>& original : originals)
            QCOMPARE(original->GetRefCount(), 2L);
    }

    void buttonsAreWiredToTheStyleButtonSlot()
    {
        const GXRefPtr<GXStyleDB> library = openTemplateWithLibrary("Symbols");
        addStyle(library.get(), GXStyle::ST_POINT, "P");
        select(add(nullptr, "P", "Pole", 1));
        VTStyleButton* button = buttons().value(0);
        QVERIFY(button);
        // The first disconnect succeeds and the second fails, which shows exactly one such
        // connection existed.
        QVERIFY(QObject::disconnect(button, SIGNAL(clicked(bool)), m_panel.get(), SLOT(onStyleButtonClicked())));
        QVERIFY(!QObject::disconnect(button, SIGNAL(clicked(bool)), m_panel.get(), SLOT(onStyleButtonClicked())));
    }

private:
    QStandardItem* add(QStandardItem* parent, const QString& code, const QString& name, int type)
    {
        auto* item = new QStandardItem(featureItemText(code, name));
        VTSymbolicFeature feature;
        feature.code = code;
        feature.name = name;
        feature.type = type;
        setFeatureOf(item, feature);
        // A null parent makes the item a top-level row of the panel model.
        if (parent)
            parent->appendRow(item);
        else
            m_model->appendRow(item);
        return item;
    }

    void openTemplate(const QString& symbolDb, bool checked = true)
    {
        // The entry points at a path that is never written; only its library name and checked
        // state matter to these tests.
        QAction* entry = PanelAccess(m_panel.get()).addTemplate("Roads", "/templates/roads.xml",
                                                                      TemplateInfo{"Roads", symbolDb});
        // Only a checked entry counts as the open template whose library the palette uses.
        entry->setChecked(checked);
    }

    GXRefPtr<GXStyleDB> openTemplateWithLibrary(const QString& name)
    {
        // The template entry is registered before the library is added to the style system.
        openTemplate(name);
        return addStyleDb(name);
    }

    // Tests read the palette right after this call, so the panel has to react to a change of
    // current index synchronously.
    void select(QStandardItem* item) { m_tree->setCurrentIndex(item->index()); }

    QList<VTStyleButton*> buttons() const
    {
        // Returns an empty list when the area has no widget.
        return m_area->widget() ? m_area->widget()->findChildren<VTStyleButton*>() : QList<VTStyleButton*>();
    }

    // Collects buttons by walking grid cells row by row, skipping empty cells and placeholders, so
    // the order is the on-screen order.
    QList<VTStyleButton*> buttonsInGridOrder() const
    {
        QList<VTStyleButton*> result;
        auto* grid = qobject_cast<QGridLayout*>(m_area->widget()->layout());
        for (int row = 0; row < grid->rowCount(); ++row) {
            for (int column = 0; column < grid->columnCount(); ++column) {
                QLayoutItem* cell = grid->itemAtPosition(row, column);
                if (auto* button = qobject_cast<VTStyleButton*>(cell ? cell->widget() : nullptr))
                    result << button;
            }
        }
        return result;
    }

    // Wraps each button in a QPointer, which reads null once that button has been deleted.
    static QList<QPointer<VTStyleButton>> guarded(const QList<VTStyleButton*>& list)
    {
        QList<QPointer<VTStyleButton>> result;
        for (VTStyleButton* button : list)
            result << button;
        return result;
    }

    std::unique_ptr<testsupport::TemplateFolder> m_folder;
    std::unique_ptr<testsupport::HostEnvironment> m_env;
    std::unique_ptr<VTControlSymbolicMapping> m_panel;
    QTreeView* m_tree = nullptr;
    QScrollArea* m_area = nullptr;
    QStandardItemModel* m_model = nullptr;
};

QTEST_MAIN(tst_Palette)
#include "tst_palette.moc"
