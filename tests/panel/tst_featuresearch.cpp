/*
 * Qt Test case for the symbolic mapping panel's feature search. A keyword in the line edit and a
 * click on the search button select the first matching tree item; further clicks step through the
 * matches in tree order. Every test gets a fresh panel from init, whose model is filled with the
 * fixed six-item tree from fillTree through PanelAccess. The helpers drive the widgets by object
 * name. The checks compare the visible current item and selection with the panel's own results,
 * position and keyword, read through PanelAccess.
 */
#include "PanelAccess.h"
#include "TestSupport.h"
#include "VTSymbolicFeature.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <memory>

using testsupport::HostEnvironment;
using testsupport::TemplateFolder;

namespace {

// Builds an item whose text comes from featureItemText and attaches a VTSymbolicFeature with the
// same code and name. The expected strings below, such as "0110[Alpha road]", take that text to be
// the code followed by the bracketed name.
QStandardItem* featureItem(const QString& code, const QString& name)
{
    auto* item = new QStandardItem(featureItemText(code, name));
    VTSymbolicFeature feature;
    feature.code = code;
    feature.name = name;
    setFeatureOf(item, feature);
    return item;
}

/// Roads
///   Alpha road        <- "alpha" match 1
///     alpha lane      <- match 2 (child after its matching parent)
///   Beta road
/// Water
///   ALPHA pond        <- match 3
void fillTree(QStandardItemModel* model)
{
    QStandardItem* roads = featureItem("0100", "Roads");
    QStandardItem* alphaRoad = featureItem("0110", "Alpha road");
    alphaRoad->appendRow(featureItem("0111", "alpha lane"));
    roads->appendRow(alphaRoad);
    roads->appendRow(featureItem("0120", "Beta road"));
    QStandardItem* water = featureItem("0200", "Water");
    water->appendRow(featureItem("0210", "ALPHA pond"));
    model->appendRow(roads);
    model->appendRow(water);
}

// A template with one feature of code 0300. It is used where the panel switches templates, so the
// search must then find "0300[alpha street]".
QByteArray templateXml(const QString& name, const QString& featureName)
{
    return QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template name=\"%1\" symbolDb=\"\">"
                   "<feature code=\"0300\" name=\"%2\" type=\"3\" datasetName=\"\" renderField=\"\"><fields/></feature>"
                   "</template>\n")
        .arg(name, featureName)
        .toUtf8();
}

} // namespace

class tst_FeatureSearch : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<HostEnvironment> m_env;
    std::unique_ptr<TemplateFolder> m_folder;
    std::unique_ptr<VTControlSymbolicMapping> m_panel;

    // The accessors look widgets up by object name on every call, so they keep working after
    // m_panel is replaced inside a test.
    PanelAccess access() const { return PanelAccess(m_panel.get()); }
    QTreeView* tree() const { return m_panel->findChild<QTreeView*>("treeView"); }
    QLineEdit* line() const { return m_panel->findChild<QLineEdit*>("lineEdit"); }
    void press() const { QTest::mouseClick(m_panel->findChild<QPushButton*>("pushButton"), Qt::LeftButton); }
    void search(const QString& text) const
    {
        line()->setText(text);
        press();
    }
    // For an invalid current index this gives an empty string, which is what expected.value(0)
    // yields for an empty list.
    QString current() const { return tree()->currentIndex().data().toString(); }
    QStringList selected() const
    {
        QStringList texts;
        for (const QModelIndex& index : tree()->selectionModel()->selectedIndexes())
            texts << index.data().toString();
        return texts;
    }

private slots:
    void init()
    {
        m_env = std::make_unique<HostEnvironment>();
        m_folder = std::make_unique<TemplateFolder>();
        m_panel = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
        fillTree(access().model());
    }
    // Resets in the reverse order of init, so the panel goes while the folder and environment it
    // was created under still exist.
    void cleanup()
    {
        m_panel.reset();
        m_folder.reset();
        m_env.reset();
    }

    void findsItemsInTreeOrder_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("expected");
        // Matching ignores letter case and walks the tree depth first. Alpha road therefore comes
        // before its child alpha lane, and both come before ALPHA pond under the later group
        // Water.
        QTest::newRow("parent before child, any case")
            << "alpha" << QStringList{"0110[Alpha road]", "0111[alpha lane]", "0210[ALPHA pond]"};
        QTest::newRow("code") << "0120" << QStringList{"0120[Beta road]"};
        // "00[ro" spans the end of the code and the start of the name, so matching runs on the
        // whole shown text and not on code and name separately.
        QTest::newRow("across the bracket") << "00[ro" << QStringList{"0100[Roads]"};
        QTest::newRow("bracket matches every item")
            << "[" << QStringList{"0100[Roads]", "0110[Alpha road]", "0111[alpha lane]", "0120[Beta road]",
                                  "0200[Water]", "0210[ALPHA pond]"};
        // The keyword is trimmed before matching and is kept trimmed, as the keyword check below
        // expects.
        QTest::newRow("surrounding spaces") << "  BETA " << QStringList{"0120[Beta road]"};
        QTest::newRow("no match") << "gamma" << QStringList{};
    }
    void findsItemsInTreeOrder()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, expected);
        search(keyword);
        QStringList found;
        for (QStandardItem* item : access().findResults())
            found << item->text();
        QCOMPARE(found, expected);
        QCOMPARE(access().findKeyword(), keyword.trimmed());
        // The first match becomes current and the only selected item. With no match, both sides
        // are empty: "" and an empty list.
        QCOMPARE(current(), expected.value(0));
        QCOMPARE(selected(), expected.mid(0, 1));
    }

    void pressesCycleThroughTheMatches()
    {
        line()->setText("alpha");
        QStringList visited;
        // Four clicks over three matches: the fourth wraps to the first, and findPos goes back to
        // 0.
        for (int press = 0; press < 4; ++press) {
            this->press();
            visited << current();
            QCOMPARE(selected(), QStringList{current()});
        }
        QCOMPARE(visited, (QStringList{"0110[Alpha road]", "0111[alpha lane]", "0210[ALPHA pond]", "0110[Alpha road]"}));
        QCOMPARE(access().findPos(), 0);
    }

    void anyEditRestartsTheCycle_data()
    {
        QTest::addColumn<QString>("edited");
        QTest::newRow("letter case") << "ALPHA";
        QTest::newRow("trailing space") << "alpha ";
    }
    // The edit differs only in case or a trailing space, which matching itself ignores. Even so,
    // any change of the text drops the results and sets findPos to -1. The next click then starts
    // again at Alpha road instead of going on to ALPHA pond.
    void anyEditRestartsTheCycle()
    {
        QFETCH(QString, edited);
        search("alpha");
        press();
        QCOMPARE(current(), QString("0111[alpha lane]"));

        line()->setText(edited);
        QVERIFY(access().findResults().isEmpty());
        QCOMPARE(access().findPos(), -1);
        press();
        QCOMPARE(current(), QString("0110[Alpha road]"));
    }

    void blankSearchTextIsIgnored_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("spaces") << "  \t ";
    }
    // Text that is blank after trimming leaves the current item and its selection as they were,
    // with no position and no keyword.
    void blankSearchTextIsIgnored()
    {
        QFETCH(QString, text);
        const QModelIndex water = access().model()->index(1, 0);
        tree()->setCurrentIndex(water);
        search(text);
        QCOMPARE(tree()->currentIndex(), water);
        QCOMPARE(selected(), QStringList{"0200[Water]"});
        QCOMPARE(access().findPos(), -1);
        QVERIFY(access().findKeyword().isEmpty());
    }

    // A search without a match clears a selection made before it, and clicking again keeps it
    // empty. The keyword stays stored.
    void noMatchClearsTheSelection()
    {
        tree()->setCurrentIndex(access().model()->index(1, 0));
        search("gamma");
        QVERIFY(selected().isEmpty());
        press();
        QVERIFY(selected().isEmpty());
        QCOMPARE(access().findKeyword(), QString("gamma"));
    }

    // Only the button starts a search; Return in the line edit leaves the results empty and sets
    // no current item.
    void returnInTheSearchLineDoesNotSearch()
    {
        line()->setText("alpha");
        QTest::keyClick(line(), Qt::Key_Return);
        QVERIFY(access().findResults().isEmpty());
        QVERIFY(!tree()->currentIndex().isValid());
    }

    // The panel is shown and exposed before collapsing. The search for "pond" must then expand
    // Water, the top-level row 1 holding ALPHA pond.
    void aMatchInACollapsedGroupIsShown()
    {
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
        tree()->collapseAll();
        search("pond");
        QVERIFY(tree()->isExpanded(access().model()->index(1, 0)));
    }

    void searchResultsGoWithTheTreeRows_data()
    {
        QTest::addColumn<QString>("reload");
        QTest::newRow("template switched") << "switch";
        QTest::newRow("rows removed") << "remove";
        QTest::newRow("row count cut") << "cut";
        QTest::newRow("child rows removed") << "child";
        QTest::newRow("model cleared") << "clear";
    }
    // Checks that results are dropped whenever the rows they point into go away, and that the next
    // click searches the rows now in the model.
    void searchResultsGoWithTheTreeRows()
    {
        QFETCH(QString, reload);
        // The template file is written before the panel is rebuilt, so the new panel's template
        // menu has an entry T to switch to.
        m_folder->write("t.xml", templateXml("T", "alpha street"));
        m_panel = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
        m_panel->show();
        QStandardItemModel* model = access().model();
        // Replaces whatever rows the panel loaded with the fixed tree, so "alpha" has exactly
        // three matches.
        model->removeRows(0, model->rowCount());
        fillTree(model);
        search("alpha");
        QCOMPARE(access().findResults().size(), 3);

        if (reload == "switch") {
            m_panel->findChild<QToolButton*>("toolButton")->menu()->findChild<QAction*>("T")->trigger();
        } else if (reload == "remove") {
            model->removeRows(0, model->rowCount());
            fillTree(model);
        } else if (reload == "cut") {
            model->setRowCount(0);
            fillTree(model);
        } else if (reload == "child") {
            // Removes Alpha road together with its child alpha lane. ALPHA pond is then the only
            // match left.
            model->item(0)->removeRow(0);
        } else {
            model->clear();
            model->setColumnCount(1);
            fillTree(model);
        }
        QVERIFY(access().findResults().isEmpty());
        QCOMPARE(access().findPos(), -1);

        press();
        // After the new search, every result belongs to the model now shown and none to removed
        // rows.
        for (QStandardItem* item : access().findResults())
            QCOMPARE(item->model(), model);
        // Switch: the template's single feature. Child: Alpha road is gone. Otherwise: the
        // refilled tree's first match.
        const QString expected = reload == "switch" ? "0300[alpha street]"
                                 : reload == "child" ? "0210[ALPHA pond]"
                                                     : "0110[Alpha road]";
        QCOMPARE(current(), expected);
    }
};

QTEST_MAIN(tst_FeatureSearch)
#include "tst_featuresearch.moc"
