/*
 * Tests the panel's translations. installTranslator picks a translation by locale. Once a
 * translation is installed, no text a user sees keeps its English wording: not on the panel, the
 * template manager or the dataset association dialog, and not on two confirmation boxes. textsOf
 * walks a widget tree and collects window titles, tooltips, label, button and placeholder texts,
 * menu action texts and fixed table labels, each keyed by object path and property. The tests
 * compare the English key set with each language's and require every value to differ. cleanup
 * reinstalls English so the next test starts untranslated.
 */
#include "ManagerAccess.h"
#include "TestSupport.h"
#include "VTAssociateDatasetDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace VTObjects;
using testsupport::HostEnvironment;
using testsupport::SeenBox;
using testsupport::TemplateFolder;

namespace {

// One template "Roads" with group 4000 and a single child 4102, giving the manager a node at {0}
// and a feature at {0, 0}.
const QByteArray sampleTemplate = R"(<template name="Roads" symbolDb="Symbols">
 <feature code="4000" name="Transport">
  <feature code="4102" name="Main road" type="3" datasetName="TransportLine" renderField="CODE">
   <fields><field fieldName="CODE" value="4102" fieldType="4"/></fields>
  </feature>
 </feature>
</template>
)";

// The texts a user reads on a widget and its descendants, each under the
// object path and the property it comes from. Data the user typed or loaded
// (tree items, cell values, field contents, list entries, template entries
// of the menu) is no text of the library and is left out.
using Texts = QMap<QString, QString>;

// Builds a slash path from the child of top down to object, using each objectName or the class
// name when it is empty; top itself is left out, so an unnamed QGroupBox holding label "title"
// gives "QGroupBox/title".
QString entryLocator(const QObject* object, const QObject* top)
{
    QStringList names;
    for (; object && object != top; object = object->parent())
        names.prepend(object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                                     : object->objectName());
    return names.join(QLatin1Char('/'));
}

// Empty or whitespace-only texts are skipped, so the key sets hold only texts that need a
// translation.
void addText(Texts& texts, const QString& key, const QString& text)
{
    if (!text.trimmed().isEmpty())
        texts.insert(key, text);
}

// Keys use each action's index in the list, e.g. "path/action2.text"; skipped separators and
// checkable entries still use up an index, so the keys stay the same in every language.
void collectActions(Texts& texts, const QString& where, const QList<QAction*>& actions)
{
    for (int i = 0; i < actions.size(); ++i) {
        const QAction* action = actions.at(i);
        // Template entries are named after templates: data.
        if (action->isSeparator() || action->isCheckable())
            continue;
        const QString key = where + QStringLiteral("/action%1").arg(i);
        addText(texts, key + QStringLiteral(".text"), action->text());
        addText(texts, key + QStringLiteral(".toolTip"), action->toolTip());
    }
}

// The top widget's own title is keyed ".windowTitle" with no path; findChildren walks all
// descendants, not only direct children.
Texts textsOf(QWidget* top)
{
    Texts texts;
    addText(texts, QStringLiteral(".windowTitle"), top->windowTitle());
    const QList<QWidget*> widgets = top->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        const QString path = entryLocator(widget, top);
        addText(texts, path + QStringLiteral(".toolTip"), widget->toolTip());
        if (auto* label = qobject_cast<QLabel*>(widget))
            addText(texts, path + QStringLiteral(".text"), label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            addText(texts, path + QStringLiteral(".text"), button->text());
        if (auto* field = qobject_cast<QLineEdit*>(widget))
            addText(texts, path + QStringLiteral(".placeholderText"), field->placeholderText());
        // Actions of a tool button's menu are keyed under "/menu", apart from the button's own
        // actions.
        if (auto* toolButton = qobject_cast<QToolButton*>(widget); toolButton && toolButton->menu())
            collectActions(texts, path + QStringLiteral("/menu"), toolButton->menu()->actions());
        collectActions(texts, path, widget->actions());
        // Label cells are the ones the user cannot edit: the fixed labels of
        // the feature and storage tables.
        if (auto* table = qobject_cast<QTableWidget*>(widget); table && table->objectName() != "tableWidget_attribute") {
            // Only column 0 is checked, and only cells the user cannot edit count; the attribute
            // table is skipped entirely.
            for (int row = 0; row < table->rowCount(); ++row) {
                const QTableWidgetItem* cell = table->item(row, 0);
                if (cell && !(cell->flags() & Qt::ItemIsEditable))
                    addText(texts, path + QStringLiteral("/cell%1").arg(row), cell->text());
            }
        }
    }
    return texts;
}

// The prefix keeps the keys of the panel, manager and dialog from colliding in one map.
void addTexts(Texts& texts, const QString& prefix, QWidget* top)
{
    const Texts found = textsOf(top);
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        texts.insert(prefix + it.key(), it.value());
}

} // namespace

class tst_Translations : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_folder = std::make_unique<TemplateFolder>();
        m_env = std::make_unique<HostEnvironment>();
        m_host = std::make_unique<testsupport::TestHost>();
        // Each test starts with the same Roads.xml, which the manager and the confirmation tests
        // open.
        m_folder->write("Roads.xml", sampleTemplate);
    }
    void cleanup()
    {
        // Reinstalling English keeps one test's locale from leaking into the next.
        VTControlSymbolicMapping::installTranslator(QLocale(QLocale::English));
        m_host.reset();
        m_env.reset();
        m_folder.reset();
        QVERIFY(!QApplication::activeModalWidget());
    }

    void translatorFollowsTheLocale_data();
    void translatorFollowsTheLocale();
    void noVisibleTextIsLeftInEnglish_data();
    void noVisibleTextIsLeftInEnglish();
    void confirmationsSpeakTheLanguage_data();
    void confirmationsSpeakTheLanguage();

private:
    // The texts of the panel, the manager and the dataset dialog, built as
    // the user meets them.
    Texts everyText()
    {
        // Fresh widgets are built on each call, so the texts follow whichever translator is
        // installed at the time.
        Texts texts;
        VTControlSymbolicMapping panel(m_host.get(), nullptr);
        addTexts(texts, QStringLiteral("panel/"), &panel);

        PanelManager manager(TemplateFolder::path() + "/Roads.xml", &panel);
        VTSymbolicManagerTestAccess access(&manager);
        // Selects the 4102 feature, so the manager's texts are collected with a feature selected.
        access.select(access.node({0, 0}));
        addTexts(texts, QStringLiteral("manager/"), &manager);

        // A memory polyline layer "roads" with a CODE field gives the dialog one dataset to show.
        VTAssociateDatasetDialog::LayerTable layers;
        layers.insert("roads", GXFeatureLayer::CreateMemoryLayer(L"roads", GXLayer::LT_POLYLINE,
                                                                 testsupport::fieldList({{"CODE", "Code"}}).get(),
                                                                 nullptr));
        VTAssociateDatasetDialog dialog(layers, &manager);
        addTexts(texts, QStringLiteral("dataset/"), &dialog);
        return texts;
    }

    std::unique_ptr<TemplateFolder> m_folder;
    std::unique_ptr<HostEnvironment> m_env;
    std::unique_ptr<testsupport::TestHost> m_host;
};

void tst_Translations::translatorFollowsTheLocale_data()
{
    // installed is the return value installTranslator must give; management is the text expected
    // on the fourth command of the tool button menu.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("management");
    QTest::newRow("Simplified Chinese") << QLocale("zh_CN") << true << QStringLiteral("管理");
    QTest::newRow("Chinese without territory") << QLocale("zh") << true << QStringLiteral("管理");
    QTest::newRow("German of Germany") << QLocale("de_DE") << true << QStringLiteral("Verwaltung");
    QTest::newRow("German of Austria") << QLocale("de_AT") << true << QStringLiteral("Verwaltung");
    QTest::newRow("English") << QLocale("en_GB") << true << QStringLiteral("Management");
    // zh_TW and fr_FR have no translation: installTranslator returns false and the command stays
    // in English.
    QTest::newRow("Traditional Chinese") << QLocale("zh_TW") << false << QStringLiteral("Management");
    QTest::newRow("French") << QLocale("fr_FR") << false << QStringLiteral("Management");
}

void tst_Translations::translatorFollowsTheLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, installed);
    QFETCH(QString, management);
    // A translation installed before is replaced, whatever the new locale gives.
    QVERIFY(VTControlSymbolicMapping::installTranslator(QLocale("de")));
    QCOMPARE(VTControlSymbolicMapping::installTranslator(locale), installed);

    VTControlSymbolicMapping panel(m_host.get(), nullptr);
    const QList<QAction*> commands = panel.findChild<QToolButton*>("toolButton")->menu()->actions();
    // Index 3 of the tool button menu is the Management command.
    QCOMPARE(commands.at(3)->text(), management);
}

void tst_Translations::noVisibleTextIsLeftInEnglish_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("Simplified Chinese") << "zh_CN";
    QTest::newRow("German") << "de";
}

void tst_Translations::noVisibleTextIsLeftInEnglish()
{
    QFETCH(QString, language);
    VTControlSymbolicMapping::installTranslator(QLocale(QLocale::English));
    const Texts english = everyText();
    // The size and the known label keep an empty or partial collection from passing the comparison
    // below vacuously.
    QVERIFY(english.size() > 40);
    QVERIFY(english.values().contains("Specified render filed:"));

    QVERIFY(VTControlSymbolicMapping::installTranslator(QLocale(language)));
    const Texts translated = everyText();
    // Translating must neither add nor remove texts; then every single value must differ from its
    // English one.
    QCOMPARE(translated.keys(), english.keys());
    for (auto it = english.cbegin(); it != english.cend(); ++it)
        QVERIFY2(translated.value(it.key()) != it.value(), qPrintable(it.key() + ": " + it.value()));
}

void tst_Translations::confirmationsSpeakTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("box");
    QTest::newRow("Simplified Chinese, template") << "zh_CN" << "template";
    QTest::newRow("Simplified Chinese, node") << "zh_CN" << "node";
    QTest::newRow("German, template") << "de" << "template";
    QTest::newRow("German, node") << "de" << "node";
}

void tst_Translations::confirmationsSpeakTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, box);
    // Installs a message box handler that records the box it answers into seen, runs open, and
    // returns the record; the handler lives until the lambda returns.
    const auto confirmation = [&](std::function<void()> open) {
        SeenBox seen;
        const auto handler = testsupport::answerMessageBox(QString(), &seen);
        open();
        return seen;
    };
    const auto ask = [&] {
        VTControlSymbolicMapping panel(m_host.get(), nullptr);
        // "template" triggers the command at index 2 of the panel's tool button menu; "node"
        // deletes the top-level node {0} in a manager.
        if (box == "template")
            return confirmation([&] { panel.findChild<QToolButton*>("toolButton")->menu()->actions().at(2)->trigger(); });
        PanelManager manager(TemplateFolder::path() + "/Roads.xml", &panel);
        VTSymbolicManagerTestAccess access(&manager);
        access.select(access.node({0}));
        return confirmation([&] { access.action("actionDelete_node")->trigger(); });
    };
    VTControlSymbolicMapping::installTranslator(QLocale(QLocale::English));
    const SeenBox english = ask();
    // The English box must offer two buttons, so the button check below has something to compare.
    QCOMPARE(english.buttons.size(), 2);

    QVERIFY(VTControlSymbolicMapping::installTranslator(QLocale(language)));
    const SeenBox translated = ask();
    QVERIFY(translated.title != english.title);
    // No English line of the text and no English button label may appear in the translated box.
    for (const QString& line : english.text.split('\n'))
        QVERIFY2(!translated.text.contains(line), qPrintable(line));
    for (const QString& button : english.buttons)
        QVERIFY2(!translated.buttons.contains(button), qPrintable(button));
}

QTEST_MAIN(tst_Translations)
#include "tst_translations.moc"
