#include "ManagerAccess.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

const QByteArray sampleTemplate = R"(<template name="Topographic" symbolDb="Topographic">
 <feature code="8000" name="Vegetation">
  <feature code="8101" name="Forest" type="4" datasetName="VegetationArea" renderField="CODE">
   <fields><field fieldName="CODE" value="8101" fieldType="4"/><field fieldName="AGE" value="" fieldType="2"/></fields>
  </feature>
 </feature>
</template>
)";

// Why the label's text does not show in full in the label, or empty.
QString cutLabel(const QLabel* label)
{
    const QRect room = label->contentsRect();
    const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QRect needed = label->fontMetrics().boundingRect(room, flags, label->text());
    if (needed.width() > room.width() || needed.height() > room.height())
        return QStringLiteral("needs %1x%2, has %3x%4")
            .arg(needed.width()).arg(needed.height()).arg(room.width()).arg(room.height());
    return QString();
}

// A button's size hint is what the style computes from its text's font
// metrics, icon and margins: narrower, and the text is cut.
QString cutButton(const QAbstractButton* button)
{
    if (button->width() < button->sizeHint().width())
        return QStringLiteral("needs %1, has %2").arg(button->sizeHint().width()).arg(button->width());
    return QString();
}

// Why the label cell at the row's start does not show its text in full, or
// empty: its column is narrower than the delegate's size for the text.
QString cutCell(const QTableWidget* table, int row)
{
    QStyleOptionViewItem option;
    option.initFrom(table);
    const int needed = table->itemDelegate()->sizeHint(option, table->model()->index(row, 0)).width();
    if (table->columnWidth(0) < needed)
        return QStringLiteral("row %1 needs %2, has %3").arg(row).arg(needed).arg(table->columnWidth(0));
    return QString();
}

// Whether any part of the widget is hidden by a parent, as a scroll area's
// viewport would hide a section title wider than the viewport.
bool clipped(QWidget* widget) { return widget->visibleRegion().boundingRect() != widget->rect(); }

// The items whose check box, icon and text do not fit beside their
// indentation in the tree's viewport, with every group open.
QStringList cutTreeItems(QTreeView* tree)
{
    tree->expandAll();
    QStyleOptionViewItem option;
    option.initFrom(tree);
    const int icon = tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree);
    option.decorationSize = tree->iconSize().isValid() ? tree->iconSize() : QSize(icon, icon);
    QStringList cut;
    QList<QModelIndex> pending{QModelIndex()};
    while (!pending.isEmpty()) {
        const QModelIndex parent = pending.takeLast();
        for (int row = 0; row < tree->model()->rowCount(parent); ++row) {
            const QModelIndex index = tree->model()->index(row, 0, parent);
            const int needed = tree->itemDelegate()->sizeHint(option, index).width();
            const QRect rect = tree->visualRect(index);
            if (rect.left() + needed > tree->viewport()->width())
                cut << QStringLiteral("%1 needs %2, has %3")
                           .arg(index.data().toString()).arg(needed).arg(tree->viewport()->width() - rect.left());
            pending << index;
        }
    }
    return cut;
}

// Labels and buttons that do not show their text whole.
QStringList cutTexts(QWidget* dialog)
{
    QStringList cut;
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->isVisible() && !label->text().isEmpty() && (!cutLabel(label).isEmpty() || clipped(label)))
            cut << label->objectName() + ": " + cutLabel(label);
    }
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && !button->text().isEmpty() && (!cutButton(button).isEmpty() || clipped(button)))
            cut << button->objectName() + ": " + cutButton(button);
    }
    return cut;
}

} // namespace

/// At its opening size of 822 x 527, or wider where its texts need it, with
/// Debian's default font (DejaVu Sans 10 pt), in English and in its
/// translations, the manager shows every label, button and section title in
/// full, a name field of at least 20 average characters, and the whole texts
/// of the sample catalogue's tree. CTest runs this at
/// 96 dpi, with fonts at 125 % (120 dpi, as a desktop's text scaling gives)
/// and with the whole screen at 125 % (QT_SCALE_FACTOR=1.25).
class tst_ManagerFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        QVERIFY(m_dir.isValid());
        QFile file(m_dir.filePath(QStringLiteral("Topographic.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(sampleTemplate);
    }

    void everyTextShowsInFull_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Simplified Chinese") << "zh_CN";
        QTest::newRow("German") << "de";
    }
    void everyTextShowsInFull()
    {
        QFETCH(QString, language);
        VTControlSymbolicMapping::installTranslator(QLocale(language));
        testsupport::HostEnvironment env;
        VTControlSymbolicMapping panel(nullptr, nullptr);
        PanelManager manager(m_dir.filePath(QStringLiteral("Topographic.xml")), &panel);
        VTSymbolicManagerTestAccess access(&manager);
        access.select(access.node({0, 0}));
        manager.show();
        QVERIFY(QTest::qWaitForWindowExposed(&manager));
        verifyOpeningSize(manager);
        QVERIFY2(cutTexts(&manager).isEmpty(), qPrintable(cutTexts(&manager).join("; ")));
        for (QTableWidget* table : {access.featureTable(), access.storedTable()}) {
            for (int row = 0; row < table->rowCount(); ++row)
                QVERIFY2(cutCell(table, row).isEmpty(), qPrintable(table->objectName() + ": " + cutCell(table, row)));
        }
        verifyNameFieldShowsTwentyCharacters(access.lineEdit());
    }

    void sampleCatalogueTreeShowsItsTextsWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("German") << "de";
    }
    void sampleCatalogueTreeShowsItsTextsWhole()
    {
        QFETCH(QString, language);
        VTControlSymbolicMapping::installTranslator(QLocale(language));
        testsupport::HostEnvironment env;
        VTControlSymbolicMapping panel(nullptr, nullptr);
        PanelManager manager(QStringLiteral(VT_SAMPLE_CATALOGUE), &panel);
        VTSymbolicManagerTestAccess access(&manager);
        QVERIFY(access.treeView()->model()->rowCount() > 1);
        manager.show();
        QVERIFY(QTest::qWaitForWindowExposed(&manager));
        verifyOpeningSize(manager);

        QVERIFY2(cutTreeItems(access.treeView()).isEmpty(), qPrintable(cutTreeItems(access.treeView()).join("; ")));
        QVERIFY2(cutTexts(&manager).isEmpty(), qPrintable(cutTexts(&manager).join("; ")));
        verifyNameFieldShowsTwentyCharacters(access.lineEdit());
    }

    void managerOpensAtTheSizeTheUserLeftIt()
    {
        VTControlSymbolicMapping::installTranslator(QLocale(QLocale::English));
        testsupport::HostEnvironment env;
        VTControlSymbolicMapping panel(nullptr, nullptr);
        const QString path = m_dir.filePath(QStringLiteral("Topographic.xml"));
        QList<int> split;
        {
            PanelManager manager(path, &panel);
            manager.show();
            QVERIFY(QTest::qWaitForWindowExposed(&manager));
            manager.resize(1000, 640);
            QTRY_COMPARE(manager.size(), QSize(1000, 640));
            auto* splitter = manager.findChild<QSplitter*>(QStringLiteral("splitter"));
            QVERIFY(splitter);
            splitter->setSizes({400, splitter->width() - 400 - splitter->handleWidth()});
            split = splitter->sizes();
            manager.findChild<QPushButton*>(QStringLiteral("pushButton_cancel"))->click();
            QVERIFY(!manager.isVisible());
        }
        PanelManager manager(path, &panel);
        manager.show();
        QVERIFY(QTest::qWaitForWindowExposed(&manager));
        QCOMPARE(manager.size(), QSize(1000, 640));
        QCOMPARE(manager.findChild<QSplitter*>(QStringLiteral("splitter"))->sizes(), split);
    }

private:
    // Never smaller than the designed 822 x 527, and no taller: only the
    // width grows for texts.
    static void verifyOpeningSize(const QWidget& manager)
    {
        QVERIFY2(manager.width() >= 822, qPrintable(QString::number(manager.width())));
        QCOMPARE(manager.height(), 527);
    }

    // The part of the field that shows text is at least twenty average
    // characters wide: with a long name typed, the cursor moves that far from
    // the name's start to the end of what the field shows.
    static void verifyNameFieldShowsTwentyCharacters(QLineEdit* field)
    {
        field->setText(QString(200, QLatin1Char('x')));
        const auto cursorX = [field](int position) {
            field->setCursorPosition(position);
            field->repaint();
            return field->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
        };
        const int start = cursorX(0);
        const int end = cursorX(200);
        const int needed = 20 * QFontMetrics(field->font()).averageCharWidth();
        QVERIFY2(end - start >= needed, qPrintable(QStringLiteral("shows %1 of %2 px").arg(end - start).arg(needed)));
    }

    QTemporaryDir m_dir;
};

QTEST_MAIN(tst_ManagerFit)
#include "tst_managerfit.moc"
