/*
 * Tests the template menu on the panel's tool button and the chooser dialog it opens for searching
 * templates. When entries would not fit on the screen the menu hides some and offers a find
 * command. The chooser lists every template under a filter line, and choosing a row triggers that
 * template's menu action. Entries from other locations name their origin, and entries of an
 * unreachable location are shown in italics with a reason in the tool tip. The choice model and
 * its filtered view follow every change of VTTemplateStore. Each test gets a fresh HostEnvironment
 * and TemplateFolder in init(). SwitchableFolder lets a test set a location's reachability at
 * will.
 */
#include "PanelAccess.h"
#include "TestSupport.h"
#include "VTFolderLocation.h"
#include "VTTemplateChoiceModel.h"
#include "VTTemplateChooser.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <memory>

using testsupport::HostEnvironment;
using testsupport::TemplateFolder;

namespace {

QByteArray templateXml(const QString& name, const QString& code)
{
    // One top-level feature class per template, with code %2 and name f%2. topLevelTexts therefore
    // reads it back as "C123[fC123]" for code C123.
    return QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template name=\"%1\" symbolDb=\"\">"
                   "<feature code=\"%2\" name=\"f%2\" type=\"1\" datasetName=\"\" renderField=\"\"><fields/></feature>"
                   "</template>\n")
        .arg(name, code)
        .toUtf8();
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // A failed QVERIFY only returns from this helper, but the failure is still recorded against
    // the running test.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

/// A team's folder whose answering the test decides, as a database location
/// that loses its server would report it.
class SwitchableFolder : public VTFolderLocation
{
public:
    using VTFolderLocation::VTFolderLocation;

    // Reachable exactly while no reason is set, so comeBack() must clear the reason and goAway()
    // must be given a non-empty one.
    bool reachable() const override { return m_reason.isEmpty(); }
    QString unreachableReason() const override { return m_reason; }
    QDateTime unreachableSince() const override { return m_since; }

    void goAway(const QString& reason, const QDateTime& since)
    {
        // State is set before the signal, so listeners that read reachable(), the reason and the
        // time on reachabilityChanged see the new values.
        m_reason = reason;
        m_since = since;
        emit reachabilityChanged();
    }
    void comeBack()
    {
        m_reason.clear();
        // A null QDateTime stands for "no time known", as it does for the null since in the
        // catalogue test.
        m_since = QDateTime();
        emit reachabilityChanged();
    }

private:
    QString m_reason;
    QDateTime m_since;
};

QStringList shownRows(const QAbstractItemModel* model, int column = VTTemplateChoiceModel::NameColumn)
{
    // Collects each row's display text in one column, for comparison with an expected list.
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, column).data().toString();
    return rows;
}

} // namespace

class tst_TemplateChooser : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<HostEnvironment> m_env;
    std::unique_ptr<TemplateFolder> m_folder;
    // Created by openPanel() after init() has prepared the environment and the template folder it
    // reads.
    std::unique_ptr<VTControlSymbolicMapping> m_panel;

    PanelAccess access() const { return PanelAccess(m_panel.get()); }
    void openPanel()
    {
        m_panel = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
        m_panel->show();
    }
    QToolButton* button() const { return m_panel->findChild<QToolButton*>("toolButton"); }
    QMenu* menu() const { return button()->menu(); }
    QRect screenArea() const { return button()->screen()->availableGeometry(); }
    // findChild returns null until the chooser has been created, which is why openChooser() checks
    // it after triggering the find command.
    VTTemplateChooser* chooser() const { return m_panel->findChild<VTTemplateChooser*>("templateChooser"); }
    QTreeView* chooserList() const { return chooser()->findChild<QTreeView*>("templateList"); }
    QLineEdit* chooserFilter() const { return chooser()->findChild<QLineEdit*>("templateFilter"); }
    /// Writes `count` templates named "Roads 000", "Roads 001", … with one
    /// class each, coded C000, C001, ….
    void writeTemplates(int count)
    {
        for (int i = 0; i < count; ++i) {
            const QString number = QString::number(i).rightJustified(3, '0');
            m_folder->write(QString("t%1.xml").arg(number), templateXml("Roads " + number, "C" + number));
        }
    }
    /// Opens the template menu below its button as the button does, and
    /// tells whether it lies within the screen's free area in one column.
    bool menuFitsScreen()
    {
        // Pops up at the button's bottom-left corner in global coordinates, so the menu is
        // measured where the user would see it.
        menu()->popup(button()->mapToGlobal(QPoint(0, button()->height())));
        bool fits = menu()->isVisible() && screenArea().contains(menu()->geometry());
        int column = -1;
        for (QAction* action : menu()->actions()) {
            if (!action->isVisible())
                continue;
            const QRect row = menu()->actionGeometry(action);
            // Every visible entry must share the left edge of the first and lie inside the menu's
            // rectangle, meaning the menu did not spread into several columns.
            fits = fits && (column < 0 || row.left() == column) && menu()->rect().contains(row);
            column = row.left();
        }
        // Hidden again so each call starts from a closed menu and leaves none open for cleanup's
        // check.
        menu()->hide();
        return fits;
    }
    QAction* entry(const QString& name) const { return menu()->findChild<QAction*>(name); }
    /// Opens the chooser through the menu's command, as the user does.
    void openChooser()
    {
        QAction* find = access().templates()->findAction();
        QVERIFY(menu()->actions().contains(find));
        QVERIFY(find->isVisible());
        find->trigger();
        QVERIFY(chooser());
        // The chooser may only show after the trigger returns, so the test waits for it to be
        // visible.
        QTRY_VERIFY(chooser()->isVisible());
    }

private slots:
    void init()
    {
        m_env = std::make_unique<HostEnvironment>();
        m_folder = std::make_unique<TemplateFolder>();
    }
    void cleanup()
    {
        // The panel goes first, before the folder and environment it was built on.
        m_panel.reset();
        m_folder.reset();
        m_env.reset();
        // A modal dialog left open here would catch input meant for the following tests.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void menuKeepsEveryEntryWhileTheyFitAndStaysOnTheScreenBeyond()
    {
        writeTemplates(3);
        openPanel();
        QVERIFY(menuFitsScreen());
        // Three templates give the 4 commands, one separator and 3 entries: 8 actions, with no
        // find command yet.
        QCOMPARE(menu()->actions().size(), 4 + 1 + 3);
        QVERIFY(!menu()->actions().contains(access().templates()->findAction()));

        // Entries come one by one, as New and Import make them: while they
        // fit, each shows and the menu has no find command; past that the
        // command comes, the menu still fits and the open template shows.
        int fitting = -1;
        // Adds one entry at a time from 4 up to 60, checking after each one that the menu still
        // fits the screen.
        for (int count = 4; count <= 60; ++count) {
            const QString name = QString("Added %1").arg(count);
            access().addTemplate(name, m_folder->write(name + ".xml", templateXml(name, "A")), TemplateInfo{name, {}});
            QVERIFY2(menuFitsScreen(), qPrintable(QString("%1 entries").arg(count)));
            int hidden = 0;
            for (QAction* action : access().templateGroup()->actions())
                hidden += action->isVisible() ? 0 : 1;
            const bool offersFind = menu()->actions().contains(access().templates()->findAction());
            // The find command is offered exactly when at least one template entry is hidden.
            QCOMPARE(offersFind, hidden > 0);
            // Hidden entries never include the open template.
            QVERIFY(access().templateGroup()->checkedAction()->isVisible());
            // fitting ends as the last count at which no entry was hidden.
            if (!offersFind)
                fitting = count;
        }
        // At least 10 entries must fit, and 60 must not, so the test is sure to cross the point
        // where entries start to hide.
        QVERIFY2(fitting >= 10 && fitting < 60, qPrintable(QString::number(fitting)));
        QCOMPARE(access().templateGroup()->actions().size(), 60);

        // Deleting entries until they fit again gives back the menu as it was.
        while (access().store()->entries().size() > fitting)
            access().store()->removeChecked();
        // Removing the open entry repeatedly down to the fitting count makes every entry show
        // again and takes the find command away.
        QVERIFY(!menu()->actions().contains(access().templates()->findAction()));
        for (QAction* action : access().templateGroup()->actions())
            QVERIFY(action->isVisible());
        QVERIFY(menuFitsScreen());
    }

    void chooserFindsATemplateByPartOfItsNameAndOpensIt()
    {
        writeTemplates(200);
        openPanel();
        QVERIFY(menuFitsScreen());
        // 200 entries are far more than fit on screen, so the menu hides some and offers find,
        // which openChooser() needs.
        QCOMPARE(access().templateGroup()->actions().size(), 200);
        QSignalSpy triggered(access().templateGroup(), &QActionGroup::triggered);

        openChooser();
        QVERIFY(screenArea().contains(chooser()->geometry()));
        QCOMPARE(chooserList()->model()->rowCount(), 200);
        // The current row starts at the open template, here the first in name order.
        QCOMPARE(chooserList()->currentIndex().data().toString(), QString("Roads 000"));

        // "DS 12" matches "Roads 120" to "Roads 129" through the lowercase "ds" in "Roads", so the
        // filter matches any part of the name regardless of case.
        QTest::keyClicks(chooserFilter(), "DS 12");
        QCOMPARE(shownRows(chooserList()->model()), (QStringList{"Roads 120", "Roads 121", "Roads 122", "Roads 123",
                                                                 "Roads 124", "Roads 125", "Roads 126", "Roads 127",
                                                                 "Roads 128", "Roads 129"}));
        QTest::keyClick(chooserFilter(), Qt::Key_3);
        QCOMPARE(shownRows(chooserList()->model()), QStringList{"Roads 123"});
        // Return in the filter line chooses the current row, the only one left. It closes the
        // chooser and triggers the entry's action once.
        QTest::keyClick(chooserFilter(), Qt::Key_Return);

        QVERIFY(!chooser()->isVisible());
        QCOMPARE(triggered.size(), 1);
        QCOMPARE(triggered.at(0).at(0).value<QAction*>(), entry("Roads 123"));
        QCOMPARE(access().templateGroup()->checkedAction(), entry("Roads 123"));
        QCOMPARE(access().store()->checkedLocator(), TemplateFolder::path() + "/t123.xml");
        // Choosing loads the file, so the tree shows t123.xml's single class, code C123 with name
        // fC123.
        QCOMPARE(topLevelTexts(access().model()), QStringList{"C123[fC123]"});
        // The open template is among the entries the menu shows.
        QVERIFY(entry("Roads 123")->isVisible());
        QVERIFY(menuFitsScreen());

        // Opened again, the whole list is back with the open template current;
        // the arrow keys walk it from the line and a click chooses.
        openChooser();
        QCOMPARE(chooserFilter()->text(), QString());
        QCOMPARE(chooserList()->model()->rowCount(), 200);
        QCOMPARE(chooserList()->currentIndex().data().toString(), QString("Roads 123"));
        // Arrow keys typed into the filter line move the list's current row, from Roads 123 to
        // Roads 124.
        QTest::keyClick(chooserFilter(), Qt::Key_Down);
        QCOMPARE(chooserList()->currentIndex().data().toString(), QString("Roads 124"));
        QTest::keyClicks(chooserFilter(), "199");
        const QRect row = chooserList()->visualRect(chooserList()->model()->index(0, 0));
        // Of the 200 names only "Roads 199" contains "199", so clicking row 0 chooses it and the
        // trigger count rises to 2.
        QTest::mouseClick(chooserList()->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        QCOMPARE(triggered.size(), 2);
        QCOMPARE(access().templateGroup()->checkedAction(), entry("Roads 199"));
        QCOMPARE(topLevelTexts(access().model()), QStringList{"C199[fC199]"});

        // Escape leaves everything as it was.
        openChooser();
        QTest::keyClicks(chooserFilter(), "Roads 005");
        QTest::keyClick(chooserFilter(), Qt::Key_Escape);
        QTRY_VERIFY(!chooser()->isVisible());
        // Escape closes without triggering, so the count stays at 2 and the tree still shows C199.
        QCOMPARE(triggered.size(), 2);
        QCOMPARE(topLevelTexts(access().model()), QStringList{"C199[fC199]"});
    }

    void chooserShowsWhereEachTemplateComesFrom()
    {
        writeTemplates(100);
        QTemporaryDir team;
        // The team folder holds a second template called "Roads 050", clashing with the own
        // folder's "Roads 050".
        writeFile(team.filePath("roads.xml"), templateXml("Roads 050", "T50"));
        writeFile(team.filePath("rivers.xml"), templateXml("Rivers", "R"));
        openPanel();
        auto* location = new SwitchableFolder(team.path());
        access().store()->addLocation(location);

        openChooser();
        QTest::keyClicks(chooserFilter(), "050");
        const QAbstractItemModel* rows = chooserList()->model();
        // The team's clashing template is listed under the name "Roads 0501". Filtering on "050"
        // shows both, own first, with an empty origin for the own folder and the location's label
        // for the team.
        QCOMPARE(shownRows(rows), (QStringList{"Roads 050", "Roads 0501"}));
        QCOMPARE(shownRows(rows, VTTemplateChoiceModel::OriginColumn), (QStringList{QString(), location->label()}));
        QTest::keyClick(chooserFilter(), Qt::Key_Down);
        // Down moves to the second row, so Return opens the team's file, whose locator comes from
        // the location's newLocator.
        QTest::keyClick(chooserFilter(), Qt::Key_Return);
        QCOMPARE(access().store()->checkedLocator(), location->newLocator("roads"));
        QCOMPARE(topLevelTexts(access().model()), QStringList{"T50[fT50]"});

        // The menu names origins only where names collide, and stops when
        // they no longer do.
        const QString own = access().store()->locations().first()->shortLabel();
        // Both clashing entries append an em dash and their location's short label. "Roads 051"
        // and "Rivers" stay bare.
        QCOMPARE(entry("Roads 050")->text(), QString::fromUtf8("Roads 050 \u2014 ") + own);
        QCOMPARE(entry("Roads 0501")->text(), QString::fromUtf8("Roads 0501 \u2014 ") + location->shortLabel());
        QCOMPARE(entry("Roads 051")->text(), QString("Roads 051"));
        QCOMPARE(entry("Rivers")->text(), QString("Rivers"));
        // Without the team location the clash is gone, so the label suffix goes and the chooser is
        // back to the own 100 templates.
        access().store()->removeLocation(location);
        QCOMPARE(entry("Roads 050")->text(), QString("Roads 050"));
        QCOMPARE(shownRows(chooser()->model()).size(), 100);
    }

    void entriesOfAnUnreachableLocationAreMarkedUntilItAnswers()
    {
        m_folder->write("near.xml", templateXml("Near", "N"));
        QTemporaryDir team;
        writeFile(team.filePath("far1.xml"), templateXml("Far 1", "F1"));
        writeFile(team.filePath("far2.xml"), templateXml("Far 2", "F2"));
        openPanel();
        auto* location = new SwitchableFolder(team.path());
        access().store()->addLocation(location);
        // The own folder's entry comes before the team location's two.
        QCOMPARE(entryTexts(access()), (QStringList{"Near", "Far 1", "Far 2"}));
        // The chooser is opened directly, not through the menu, since the three entries fit and no
        // find command is offered.
        access().templates()->openChooser();
        QVERIFY(chooser());
        const VTTemplateChoiceModel* rows = chooser()->model();
        // A row counts as marked only if it is italic, not reachable under ReachableRole, and has
        // a non-empty tool tip, all at once.
        const auto marked = [&](int row) {
            const QModelIndex index = rows->index(row, VTTemplateChoiceModel::NameColumn);
            const bool italic = index.data(Qt::FontRole).value<QFont>().italic();
            return italic && !index.data(VTTemplateChoiceModel::ReachableRole).toBool()
                && !index.data(Qt::ToolTipRole).toString().isEmpty();
        };

        // A time 90 seconds back gives a since-value whose short locale form the tool tip must
        // contain.
        const QDateTime since = QDateTime::currentDateTime().addSecs(-90);
        location->goAway("could not connect to server: Connection refused", since);
        // The menu marks its entries as it opens.
        emit menu()->aboutToShow();
        for (const QString& name : QStringList{"Far 1", "Far 2"}) {
            // Marked entries stay enabled, so they can still be chosen.
            QVERIFY(entry(name)->font().italic());
            QVERIFY(entry(name)->isEnabled());
            const QString tip = entry(name)->toolTip();
            QVERIFY2(tip.contains(location->label()), qPrintable(tip));
            QVERIFY2(tip.contains("could not connect to server: Connection refused"), qPrintable(tip));
            QVERIFY2(tip.contains(QLocale().toString(since, QLocale::ShortFormat)), qPrintable(tip));
        }
        QVERIFY(!entry("Near")->font().italic());
        // A reachable entry's tool tip is just its location's label.
        QCOMPARE(entry("Near")->toolTip(), access().store()->locations().constFirst()->label());
        // QMenu shows action tool tips only when this is set, so without it the marks' reasons
        // would not show.
        QVERIFY(menu()->toolTipsVisible());
        QVERIFY(!marked(0));
        QVERIFY(marked(1));
        QVERIFY(marked(2));
        // The chooser row and the menu entry carry the same tool tip text.
        QCOMPARE(rows->index(1, 0).data(Qt::ToolTipRole).toString(), entry("Far 1")->toolTip());

        // A marked entry is still chosen as any other.
        entry("Far 2")->trigger();
        QCOMPARE(topLevelTexts(access().model()), QStringList{"F2[fF2]"});

        // Back, they name their whole origin again.
        location->comeBack();
        emit menu()->aboutToShow();
        for (const QString& name : QStringList{"Far 1", "Far 2"}) {
            QVERIFY(!entry(name)->font().italic());
            QCOMPARE(entry(name)->toolTip(), location->label());
        }
        QVERIFY(!marked(1));
        QVERIFY(!marked(2));

        // A reload makes the location anew; the new one takes over the
        // entries, and its state is the one they show.
        auto* anew = new SwitchableFolder(team.path());
        anew->goAway("password authentication failed", since);
        access().store()->addLocation(anew);
        access().store()->removeLocation(location);
        QCOMPARE(entryTexts(access()), (QStringList{"Near", "Far 1", "Far 2"}));
        emit menu()->aboutToShow();
        QVERIFY(entry("Far 1")->font().italic());
        QVERIFY(entry("Far 1")->toolTip().contains("password authentication failed"));
        QVERIFY(marked(1));
        anew->comeBack();
        emit menu()->aboutToShow();
        QVERIFY(!entry("Far 1")->font().italic());
        QVERIFY(!marked(1));
    }

    // The chooser's rows, and what its filter lets through, follow every
    // change of the catalogue as models its views can rely on.
    void choiceModelAndItsFilterFollowTheCatalogue()
    {
        QTemporaryDir own;
        QTemporaryDir team;
        writeFile(own.filePath("a.xml"), templateXml("A", "1"));
        writeFile(own.filePath("b.xml"), templateXml("B", "2"));
        writeFile(team.filePath("c.xml"), templateXml("C", "3"));
        // A store of its own with no panel, to watch the chooser's models directly.
        VTTemplateStore store(own.path(), {});
        store.scan();
        // watch() lets the store notice files written later, which the QTRY_COMPARE below waits
        // for.
        store.watch();
        VTTemplateChooser chooser(&store, nullptr);
        VTTemplateChoiceModel* model = chooser.model();
        QAbstractItemModel* shown = chooser.findChild<QTreeView*>("templateList")->model();
        // The view shows a filtering model on top of the chooser's model, so both are checked
        // separately below.
        QVERIFY(shown != model);
        testsupport::testModel(model);
        testsupport::testModel(shown);
        QCOMPARE(shownRows(model), (QStringList{"A", "B"}));

        auto* location = new SwitchableFolder(team.path());
        store.addLocation(location);
        QCOMPARE(shownRows(model), (QStringList{"A", "B", "C"}));
        QCOMPARE(shownRows(model, VTTemplateChoiceModel::OriginColumn), (QStringList{"", "", location->label()}));
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        location->goAway("gone", QDateTime());
        // A reachability change produces exactly one dataChanged on the choice model.
        QCOMPARE(changed.size(), 1);
        // With a null since-time the tool tip is the label, " cannot be reached.", a line break
        // and the reason, with no time line.
        QCOMPARE(model->index(2, 0).data(Qt::ToolTipRole).toString(), location->label() + " cannot be reached.\ngone");

        chooser.findChild<QLineEdit*>("templateFilter")->setText("a");
        // "a" matches only "A" here, since the match ignores case and neither "B" nor "C" contains
        // an a.
        QCOMPARE(shownRows(shown), QStringList{"A"});
        // A colleague's file appears, a New adds one, a rename and a removal follow.
        writeFile(own.filePath("e.xml"), templateXml("Bay", "5"));
        // New entries are appended in the order they arrive, not sorted: "Bay" goes after "C".
        QTRY_COMPARE(shownRows(model), (QStringList{"A", "B", "C", "Bay"}));
        QCOMPARE(shownRows(shown), (QStringList{"A", "Bay"}));
        store.add("D", own.filePath("d.xml"), TemplateInfo{"D", {}});
        store.check(0);
        store.renameChecked("Zed");
        // store.check(0) makes "A" the open entry, so renameChecked turns it into "Zed", and "Zed"
        // no longer passes the "a" filter.
        QCOMPARE(shownRows(model), (QStringList{"Zed", "B", "C", "Bay", "D"}));
        QCOMPARE(shownRows(shown), QStringList{"Bay"});
        // EntryRole holds the entry's index in the store, 3 for "Bay" among Zed, B, C, Bay.
        QCOMPARE(shown->index(0, 0).data(VTTemplateChoiceModel::EntryRole).toInt(), 3);
        store.check(1);
        store.removeChecked();
        QCOMPARE(shownRows(model), (QStringList{"Zed", "C", "Bay", "D"}));
        // Removing "B" at index 1 moves "Bay" down to index 2, and the filtered row's EntryRole
        // follows.
        QCOMPARE(shown->index(0, 0).data(VTTemplateChoiceModel::EntryRole).toInt(), 2);

        chooser.findChild<QLineEdit*>("templateFilter")->clear();
        QCOMPARE(shownRows(shown), (QStringList{"Zed", "C", "Bay", "D"}));
        location->comeBack();
        store.removeLocation(location);
        // Removing the location drops its entry "C". With the filter cleared, the view and the
        // model list the same rows.
        QCOMPARE(shownRows(model), (QStringList{"Zed", "Bay", "D"}));
        QCOMPARE(shownRows(shown), shownRows(model));
    }
};

QTEST_MAIN(tst_TemplateChooser)
#include "tst_templatechooser.moc"
