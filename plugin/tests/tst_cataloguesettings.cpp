// Plugins ▸ Symbolic mapping ▸ Settings… driven as a user: it starts from the
// administrator's preset, and OK writes the edited list into the user's QGIS
// settings while Cancel writes nothing. The same widget as the page of
// Settings ▸ Options, the presets beside the catalogues, and the plug-in's
// texts in the interface's language.

#include "QgisSandbox.h"

#include "VTApplication.h"
#include "VTCatalogueOptions.h"
#include "VTCatalogueSettings.h"
#include "VTControlSymbolicMapping.h"
#include "VTPluginPreset.h"
#include "VTQgisCatalogues.h"
#include "VTQgisHost.h"

#include <qgsabstractproviderconnection.h>
#include <qgsapplication.h>
#include <qgsprovidermetadata.h>
#include <qgsproviderregistry.h>
#include <qgssettings.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The administrator's preset in QSettings INI form, handed to the sandbox in main. It lists two
// catalogues, a folder and a PostgreSQL connection that receives new templates. No schema is
// given, yet the tests expect "symbolic_mapping" for the second one.
const QByteArray AdministratorsPreset = "[symbolicmapping]\n"
                                        "catalogues\\size=2\n"
                                        "catalogues\\1\\kind=folder\n"
                                        "catalogues\\1\\location=/srv/gis/symbolic-mapping\n"
                                        "catalogues\\2\\kind=postgresql\n"
                                        "catalogues\\2\\location=Team database\n"
                                        "catalogues\\2\\newTemplates=true\n";

// The preset as described() renders it, in the order kind|location|schema|new. The folder has no
// schema and does not receive templates, so its last two fields are empty.
const QStringList Preset{"folder|/srv/gis/symbolic-mapping||", "postgresql|Team database|symbolic_mapping|new"};

// Flattens each source into one "kind|location|schema|new" string, so a whole list compares in a
// single QCOMPARE. Any kind other than PostgreSQL prints as folder. For example, a folder at /a
// that receives no templates gives "folder|/a||".
QStringList described(const QList<VTCatalogueSource>& sources)
{
    QStringList lines;
    for (const VTCatalogueSource& source : sources)
        lines << QStringLiteral("%1|%2|%3|%4")
                     .arg(source.kind == VTCatalogueSource::PostgreSQL ? "postgresql" : "folder", source.location,
                          source.schema, source.receivesNewTemplates ? "new" : "");
    return lines;
}

// The texts of the list's rows, top to bottom; an empty list gives an empty QStringList.
QStringList rows(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// The folder dialog the button opens, answered with `folder` as a person
// types it.
void answerFolderDialog(const QString& folder)
{
    // The timer is posted before the click and fires from the event loop that the modal
    // QFileDialog runs. By then the dialog is the active modal widget. fileNameEdit is the name
    // field of Qt's own widget-based file dialog, and accepting the dialog returns the typed
    // folder.
    QTimer::singleShot(0, [folder] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(folder);
        static_cast<QDialog*>(dialog)->accept();
    });
}

// Saves a PostgreSQL connection under name through the postgres provider, so the dialog's
// connection combo can offer it. The unique_ptr owns the created connection object.
void saveConnection(const QString& name)
{
    QgsProviderMetadata* metadata = QgsProviderRegistry::instance()->providerMetadata(QStringLiteral("postgres"));
    QVERIFY(metadata);
    const std::unique_ptr<QgsAbstractProviderConnection> connection(
        metadata->createConnection(QStringLiteral("host=127.0.0.1 dbname='%1'").arg(name), {}));
    metadata->saveConnection(connection.get(), name);
}

} // namespace

class tst_CatalogueSettings : public QObject
{
    Q_OBJECT

private slots:
    // Both connections are saved once for the whole run. Each test then expects exactly these two
    // in the combo, with Archive first.
    void initTestCase()
    {
        saveConnection(QStringLiteral("Team database"));
        saveConnection(QStringLiteral("Archive"));
    }

    // Removes only the user's own symbolicmapping group, so every test starts from the
    // administrator's preset alone.
    void init() { QSettings().remove(QStringLiteral("symbolicmapping")); }

    // A modal dialog left open by a test, such as an unanswered folder dialog, fails the test
    // here.
    void cleanup() { QVERIFY(!QApplication::activeModalWidget()); }

    void showsTheOwnFolderAndThePreset()
    {
        VTCatalogueSettings dialog;
        dialog.show();
        auto* own = dialog.findChild<QLineEdit*>(QStringLiteral("lineEdit_ownFolder"));
        QCOMPARE(own->text(), QDir::toNativeSeparators(VTQgisHost::templateFolder()));
        QVERIFY(own->isReadOnly());
        QCOMPARE(rows(dialog.findChild<QListWidget*>(QStringLiteral("listWidget_catalogues"))),
                 (QStringList{"/srv/gis/symbolic-mapping", "Team database (PostgreSQL, schema symbolic_mapping)"}));
        // Index 0 of this combo stands for the own folder (see
        // removingTheReceiverSendsNewTemplatesToTheOwnFolder). Index 2 is therefore the second
        // catalogue, the one the preset marks with newTemplates=true.
        QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("comboBox_newTemplates"))->currentIndex(), 2);
        auto* connections = dialog.findChild<QComboBox*>(QStringLiteral("comboBox_connection"));
        QCOMPARE(connections->count(), 2);
        QCOMPARE(connections->itemText(0), QStringLiteral("Archive"));
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("lineEdit_schema"))->text(),
                 QStringLiteral("symbolic_mapping"));
    }

    // The button is stored as an int and cast back to QDialogButtonBox::StandardButton at the
    // click.
    void editedListIsWrittenOnOkOnly_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("written");
        QTest::newRow("OK") << int(QDialogButtonBox::Ok) << true;
        QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << false;
    }

    // Rows after the adds: preset folder, Team database, temporary folder, Archive. The duplicate
    // folder adds nothing, hence 3 rows before Archive. Two Up clicks move row 2 to the top, where
    // Up turns disabled. Removing row 1 then drops the preset folder. Choosing Archive as receiver
    // takes "new" away from Team database, which gives exactly the edited list.
    void editedListIsWrittenOnOkOnly()
    {
        QFETCH(int, button);
        QFETCH(bool, written);
        QTemporaryDir folder;
        VTCatalogueSettings dialog;
        dialog.show();
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("listWidget_catalogues"));
        // The same folder twice is one entry.
        for (int i = 0; i < 2; ++i) {
            answerFolderDialog(folder.path());
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("pushButton_addFolder")), Qt::LeftButton);
        }
        QCOMPARE(list->count(), 3);
        dialog.findChild<QComboBox*>(QStringLiteral("comboBox_connection"))->setCurrentText(QStringLiteral("Archive"));
        auto* schema = dialog.findChild<QLineEdit*>(QStringLiteral("lineEdit_schema"));
        schema->clear();
        QTest::keyClicks(schema, QStringLiteral("maps"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("pushButton_addPostgres")), Qt::LeftButton);
        // The new folder to the top, the preset folder out.
        list->setCurrentRow(2);
        for (int i = 0; i < 2; ++i)
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("pushButton_up")), Qt::LeftButton);
        QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("pushButton_up"))->isEnabled());
        list->setCurrentRow(1);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("pushButton_remove")), Qt::LeftButton);
        auto* receiver = dialog.findChild<QComboBox*>(QStringLiteral("comboBox_newTemplates"));
        receiver->setCurrentIndex(receiver->findText(QStringLiteral("Archive (PostgreSQL, schema maps)")));
        auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QTest::mouseClick(buttons->button(QDialogButtonBox::StandardButton(button)), Qt::LeftButton);
        QVERIFY(dialog.isHidden());

        const QStringList edited{"folder|" + folder.path() + "||", "postgresql|Team database|symbolic_mapping|",
                                 "postgresql|Archive|maps|new"};
        // On Cancel the catalogues read back are still the preset's, so nothing the dialog held
        // was written.
        QCOMPARE(described(VTApplication::symbolicMappingCatalogues()), written ? edited : Preset);
        QgsSettings settings;
        // Keys are numbered from 1, as in the preset's INI array, so 3 is the third catalogue,
        // Archive. On Cancel the key is absent, since the preset has only two catalogues.
        QCOMPARE(settings.value(QStringLiteral("symbolicmapping/catalogues/3/schema")).toString(),
                 written ? QStringLiteral("maps") : QString());
        // On Cancel not even the size key exists in the user's settings; the preset is not copied
        // into them.
        QCOMPARE(QSettings().contains(QStringLiteral("symbolicmapping/catalogues/size")), written);
    }

    // Row 1 is Team database, the receiver. Once it is removed, the combo falls back to index 0,
    // the own folder. catalogues() reflects the dialog's unsaved list, which keeps only the preset
    // folder.
    void removingTheReceiverSendsNewTemplatesToTheOwnFolder()
    {
        VTCatalogueSettings dialog;
        dialog.show();
        dialog.findChild<QListWidget*>(QStringLiteral("listWidget_catalogues"))->setCurrentRow(1);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("pushButton_remove")), Qt::LeftButton);
        QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("comboBox_newTemplates"))->currentIndex(), 0);
        QCOMPARE(described(dialog.catalogues()), QStringList{Preset.first()});
    }

    // The Options page shows the same preset list and hides its own button box. Removing row 0
    // leaves the stored list untouched until apply(). After apply() only Team database remains,
    // still receiving new templates.
    void theOptionsPageIsTheSameWidgetAndSavesOnApply()
    {
        VTCatalogueOptionsFactory factory(QStringLiteral("Symbolic mapping"), QIcon(), nullptr);
        const std::unique_ptr<QgsOptionsPageWidget> page(factory.createWidget());
        page->show();
        auto* list = page->findChild<QListWidget*>(QStringLiteral("listWidget_catalogues"));
        QVERIFY(list && list->isVisible());
        QCOMPARE(rows(list), (QStringList{"/srv/gis/symbolic-mapping",
                                          "Team database (PostgreSQL, schema symbolic_mapping)"}));
        // The Options dialog's own buttons serve the page.
        QVERIFY(!page->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->isVisible());
        list->setCurrentRow(0);
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("pushButton_remove")), Qt::LeftButton);
        QCOMPARE(described(VTApplication::symbolicMappingCatalogues()), Preset);
        page->apply();
        QCOMPARE(described(VTApplication::symbolicMappingCatalogues()), QStringList{Preset.last()});
    }

    // Without a word of their own, profiles receive no sample once catalogues
    // are configured; the key says otherwise either way.
    void samplesAreCopiedOnlyWithoutCatalogues_data()
    {
        QTest::addColumn<QString>("copySamples");
        QTest::addColumn<bool>("ownEmptyList");
        QTest::addColumn<bool>("copied");
        QTest::newRow("preset catalogues") << QString() << false << false;
        QTest::newRow("no catalogue") << QString() << true << true;
        QTest::newRow("preset catalogues, copies asked for") << "true" << false << true;
        QTest::newRow("no catalogue, no copies") << "false" << true << false;
    }

    void samplesAreCopiedOnlyWithoutCatalogues()
    {
        QFETCH(QString, copySamples);
        QFETCH(bool, ownEmptyList);
        QFETCH(bool, copied);
        // An empty list written by the user counts as having no catalogue, even though the preset
        // has two.
        if (ownEmptyList)
            VTQgisCatalogues::write({});
        // An empty copySamples leaves the key unset, so only the catalogue rule decides.
        if (!copySamples.isEmpty())
            QgsSettings().setValue(QStringLiteral("symbolicmapping/copySamples"), copySamples);
        QCOMPARE(VTPluginPreset::copySamples(), copied);
    }

    void speaksTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::newRow("German") << "de" << QString::fromUtf8("Erfassen mit Symbolen");
        QTest::newRow("Chinese") << "zh_CN" << QString::fromUtf8("符号化采集");
        QTest::newRow("English") << "en_US" << QString("Symbolic mapping");
    }

    // The Plugin Manager asks the library for its name and description
    // before any plug-in object exists; the Settings dialog is built after
    // the plug-in installed the translation.
    void speaksTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, name);
        // The translation is set before the library is loaded, so the texts the library returns
        // are already in that language.
        QgsApplication::setTranslation(language);
        QLibrary plugin(QStringLiteral(VT_PLUGIN_FILE));
        QVERIFY2(plugin.load(), qPrintable(plugin.errorString()));
        using Text = const QString* (*)();
        // Both exported functions return a pointer to a QString, read through the Text
        // function-pointer type.
        const auto pluginName = reinterpret_cast<Text>(plugin.resolve("name"));
        const auto description = reinterpret_cast<Text>(plugin.resolve("description"));
        QVERIFY(pluginName && description);
        QCOMPARE(*pluginName(), name);
        // The English description is compared word for word. For other languages the test only
        // requires a different text.
        const bool english = language.startsWith(QLatin1String("en"));
        QCOMPARE(*description() == QLatin1String("Capture features by class from a template of feature classes "
                                                 "and their symbols"),
                 english);

        VTControlSymbolicMapping::installTranslator(QLocale(language));
        VTCatalogueSettings dialog;
        const QStringList englishTexts{"Symbolic mapping settings", "Your own template folder:", "Add folder…",
                                       "Remove", "Up", "Down"};
        const QStringList texts{dialog.windowTitle(),
                                dialog.findChild<QLabel*>(QStringLiteral("label_ownFolder"))->text(),
                                dialog.findChild<QPushButton*>(QStringLiteral("pushButton_addFolder"))->text(),
                                dialog.findChild<QPushButton*>(QStringLiteral("pushButton_remove"))->text(),
                                dialog.findChild<QPushButton*>(QStringLiteral("pushButton_up"))->text(),
                                dialog.findChild<QPushButton*>(QStringLiteral("pushButton_down"))->text()};
        // Each text must equal its English counterpart only when the language is English, and must
        // differ from it otherwise.
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(texts.at(i) == englishTexts.at(i), english);
        // Restores English and clears the translation, so later rows and tests start untranslated.
        VTControlSymbolicMapping::installTranslator(QLocale(QLocale::English));
        QgsApplication::setTranslation(QString());
    }
};

int main(int argc, char** argv)
{
    tst_CatalogueSettings test;
    // The test object runs inside qgistest::runInSandbox together with the administrator's preset.
    return qgistest::runInSandbox(argc, argv, &test, AdministratorsPreset);
}

#include "tst_cataloguesettings.moc"
