/*
 * Exercises the template file format from end to end. writeTemplateFile turns a QStandardItemModel
 * of feature records into indented UTF-8 XML, and readTemplateFile rebuilds such a tree with icons
 * and optional check boxes. readTemplateInfo and readTemplateHeader return only the root's name
 * and symbolDb, and provesPlainXml is a quick pre-check that answers true only for plain,
 * well-formed documents. All tests share one temporary folder and one icon table made in
 * initTestCase; dump flattens a tree to lines so whole trees compare at once. Refused reads must
 * leave the target model as it was, and refused writes must leave the old file with nothing beside
 * it.
 */
#include "VTSymbolicFeature.h"
#include "VTTemplateXml.h"
#include "VTXmlQuickCheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QXmlStreamReader>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/stat.h>
#include <sys/resource.h>
#endif

namespace {

// Joins code, name, type, dataset and render field with bars, then adds each field in braces. Code
// A, name a, type 3 with field F of type 2 gives "A|a|3|||{F|||2}".
QString recordLine(const VTSymbolicFeature& f)
{
    QStringList parts{f.code, f.name, QString::number(f.type), f.datasetName, f.renderField};
    for (const VTSymbolicField& field : f.fields)
        parts << QStringLiteral("{%1|%2|%3|%4}").arg(field.fieldName, field.fieldAliasName, field.value,
                                                    QString::number(field.fieldType));
    return parts.join(QLatin1Char('|'));
}

void dumpItem(const QStandardItem* item, int depth, QStringList& lines)
{
    // Leading dots show depth, so a child of a top-level item reads ".B[] = ...". The record comes
    // from featureOf, so an item without one shows a default record.
    lines << QString(depth, QLatin1Char('.')) + item->text() + QLatin1String(" = ") + recordLine(featureOf(item));
    for (int row = 0; row < item->rowCount(); ++row)
        dumpItem(item->child(row), depth + 1, lines);
}

// Texts, records, order and nesting of a whole tree, one line an item.
QStringList dump(const QStandardItemModel& model)
{
    QStringList lines;
    for (int row = 0; row < model.rowCount(); ++row)
        dumpItem(model.item(row), 0, lines);
    return lines;
}

VTSymbolicFeature feature(const QString& code, const QString& name, int type, QList<VTSymbolicField> fields = {})
{
    VTSymbolicFeature f;
    f.code = code;
    f.name = name;
    f.type = type;
    f.fields = fields;
    return f;
}

QStandardItem* itemOf(const VTSymbolicFeature& f)
{
    // The text comes from featureItemText, the same "code[name]" form that read trees show, so
    // dumps of built and read trees compare line for line.
    auto* item = new QStandardItem(featureItemText(f.code, f.name));
    setFeatureOf(item, f);
    return item;
}

QMap<int, QIcon> iconTable()
{
    // Distinct, cheap icons that tell the table's keys apart.
    QMap<int, QIcon> icons;
    // Keys 0 to 4 get hues 0, 60, 120, 180 and 240, so each key has its own icon and cache key.
    for (int key = 0; key <= 4; ++key) {
        QPixmap pixmap(4, 4);
        pixmap.fill(QColor::fromHsv(key * 60, 255, 255));
        icons.insert(key, QIcon(pixmap));
    }
    return icons;
}

qint64 iconKey(const QIcon& icon)
{
    // A null icon maps to -1, which the icon test expects for types that have no entry in the
    // table.
    return icon.isNull() ? -1 : icon.cacheKey();
}

#ifdef Q_OS_LINUX
// The largest resident size the process has had so far, in kilobytes.
long peakResidentKb()
{
    // On Linux ru_maxrss is in kilobytes and never falls, so the difference of two readings shows
    // how far the peak rose between them.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
#endif

QByteArray nested(int depth)
{
    QByteArray open, close;
    // The template root counts as level 1, so depth - 1 feature elements follow. nested(3) gives
    // <template name="Deep"><feature code="1"><feature code="2"></feature></feature></template>.
    for (int level = 1; level < depth; ++level) {
        open += "<feature code=\"" + QByteArray::number(level) + "\">";
        close.prepend("</feature>");
    }
    return "<template name=\"Deep\">" + open + close + "</template>";
}

} // namespace

class tst_TemplateXml : public QObject
{
    Q_OBJECT

private:
    // Shared by every test. Fixture names are reused and overwritten in place; read.xml, for
    // example, is rewritten by each call to read.
    QTemporaryDir m_dir;
    QMap<int, QIcon> m_icons;

    // A failed or short write ends the whole run through qFatal instead of failing just this test.
    QString file(const QString& name, const QByteArray& content) const
    {
        const QString path = m_dir.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(content) != content.size())
            qFatal("cannot write the fixture %s", qPrintable(path));
        return path;
    }

    static QByteArray contentOf(const QString& path)
    {
        QFile in(path);
        // An absent or unreadable file reads as empty bytes.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    TemplateInfo read(QStandardItemModel& model, const QByteArray& content, bool checkable = false)
    {
        // Each call rewrites read.xml, so a test that then calls readTemplateInfo on that path
        // checks the same document.
        return readTemplateFile(&model, file(QStringLiteral("read.xml"), content), checkable, m_icons);
    }

    // A model that must survive a refused read.
    static void fillWithSentinel(QStandardItemModel& model)
    {
        // One top-level row, "keep[me]" of type 1. Refusal tests check afterwards that it is still
        // the model's only content.
        model.appendRow(itemOf(feature("keep", "me", 1)));
    }

    static void buildThreeLevels(QStandardItemModel& model)
    {
        // Quotes, angle brackets, ampersands, a tab, CR LF, a literal ]]> and non-ASCII letters
        // all test the writer's escaping, and each must come back exactly.
        const QString awkward = QStringLiteral("\"quoted\" 'single' <angle> & amp; tab\there\r\nline\nend ]]> \u00e9\u4e2d");
        auto* top = itemOf(feature("01", "Roads & <Rails>", 0, {{"KIND", "Kind \"alias\"", awkward, 4}}));
        // Negative type numbers, here -3 and below -7, must also be written and read back
        // unchanged, as must a render field ending in CR.
        auto* middle = itemOf(feature("01_1", "Main\troads", -3, {}));
        VTSymbolicFeature leaf = feature("01_1_1", "Motorway\nA1", 3,
                                         {{"CODE", "", "01_1_1", -7}, {"NAME", "Name", "", 0}, {"W", "Width", "12.5", 6}});
        leaf.datasetName = QStringLiteral("roads<lines>");
        leaf.renderField = QStringLiteral("CODE\r");
        middle->appendRow(itemOf(leaf));
        middle->appendRow(itemOf(feature("01_1_2", "Trunk", 4)));
        top->appendRow(middle);
        model.appendRow(top);
        model.appendRow(itemOf(feature("02", "Points", 1, {{"A", "B", "C", 2}})));
    }

private slots:
    void initTestCase()
    {
        // The icon table is built once and passed to every read, so cache keys stay comparable
        // within and across tests.
        QVERIFY(m_dir.isValid());
        m_icons = iconTable();
    }

    // --- round trip and the writer's layout --------------------------------

    void writtenTreeReadsBackUnchanged()
    {
        QStandardItemModel original;
        buildThreeLevels(original);
        const QString path = m_dir.filePath("roundtrip.xml");
        // Tab, CR and LF survive in an XML attribute only when written as character references,
        // because the parser turns raw ones into spaces. The equality checks below therefore prove
        // that the writer escapes them.
        const TemplateInfo header{QStringLiteral("Base \"map\" <1> & \t\r\n"), QStringLiteral("Style&DB")};
        QVERIFY(writeTemplateFile(&original, header, path).done());

        QStandardItemModel back;
        const TemplateInfo info = readTemplateFile(&back, path, false, m_icons);
        QCOMPARE(info.name, header.name);
        QCOMPARE(info.symbolDb, header.symbolDb);
        QCOMPARE(dump(back), dump(original));
        // Records with fields still produce a single column.
        QCOMPARE(back.columnCount(), 1);
        QCOMPARE(readTemplateInfo(path).name, header.name);
    }

    void writerLaysTheFileOut()
    {
        QStandardItemModel model;
        auto* group = itemOf(feature("01", "Group", 0, {{"F", "Alias", "v", 4}}));
        group->appendRow(itemOf(feature("01_1", "Leaf", -2)));
        model.appendRow(group);
        const QString path = m_dir.filePath("layout.xml");
        QVERIFY(writeTemplateFile(&model, {QStringLiteral("T"), QString()}, path).done());
        // The layout is exact: four spaces per level, every attribute written even when empty, the
        // fields element before any child feature, and <fields/> when a record has none.
        QCOMPARE(contentOf(path),
                 QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<template name=\"T\" symbolDb=\"\">\n"
                            "    <feature code=\"01\" name=\"Group\" type=\"0\" datasetName=\"\" renderField=\"\">\n"
                            "        <fields>\n"
                            "            <field fieldName=\"F\" fieldAliasName=\"Alias\" value=\"v\" fieldType=\"4\"/>\n"
                            "        </fields>\n"
                            "        <feature code=\"01_1\" name=\"Leaf\" type=\"-2\" datasetName=\"\" renderField=\"\">\n"
                            "            <fields/>\n"
                            "        </feature>\n"
                            "    </feature>\n"
                            "</template>\n"));
    }

    void emptyModelGivesAnEmptyTemplateElement()
    {
        QStandardItemModel model;
        const QString path = m_dir.filePath("empty.xml");
        QVERIFY(writeTemplateFile(&model, {QStringLiteral("E"), QStringLiteral("db")}, path).done());
        // With no rows the root element is closed in place.
        QCOMPARE(contentOf(path), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                             "<template name=\"E\" symbolDb=\"db\"/>\n"));
    }

    void itemWithoutRecordIsWrittenAsADefaultRecord()
    {
        QStandardItemModel model;
        model.appendRow(new QStandardItem(QStringLiteral("bare")));
        const QString path = m_dir.filePath("bare.xml");
        QVERIFY(writeTemplateFile(&model, {QStringLiteral("B"), QString()}, path).done());
        // A bare item is written as a default record, with empty strings and type 0.
        QVERIFY(contentOf(path).contains(
            "<feature code=\"\" name=\"\" type=\"0\" datasetName=\"\" renderField=\"\">\n        <fields/>"));
    }

    // --- the reader's rules ------------------------------------------------

    void elementNamesIgnoreCase_data()
    {
        // Element names match in any letter case; attribute names, tested below, must match
        // exactly.
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("lower") << QByteArray("<template name=\"T\" symbolDb=\"S\"><feature code=\"A\" name=\"a\" "
                                             "type=\"3\"><fields><field fieldName=\"F\" fieldType=\"2\"/></fields>"
                                             "</feature></template>");
        QTest::newRow("capitals") << QByteArray("<Template name=\"T\" symbolDb=\"S\"><Feature code=\"A\" name=\"a\" "
                                                "type=\"3\"><Fields><Field fieldName=\"F\" fieldType=\"2\"/></Fields>"
                                                "</Feature></Template>");
        QTest::newRow("upper") << QByteArray("<TEMPLATE name=\"T\" symbolDb=\"S\"><FEATURE code=\"A\" name=\"a\" "
                                             "type=\"3\"><FIELDS><FIELD fieldName=\"F\" fieldType=\"2\"/></FIELDS>"
                                             "</FEATURE></TEMPLATE>");
        QTest::newRow("mixed") << QByteArray("<tEmPlAtE name=\"T\" symbolDb=\"S\"><fEATURE code=\"A\" name=\"a\" "
                                             "type=\"3\"><fiELDs><FielD fieldName=\"F\" fieldType=\"2\"/></fiELDs>"
                                             "</fEATURE></tEmPlAtE>");
    }

    void elementNamesIgnoreCase()
    {
        QFETCH(QByteArray, content);
        QStandardItemModel model;
        const TemplateInfo info = read(model, content);
        QCOMPARE(info.name, QString("T"));
        QCOMPARE(info.symbolDb, QString("S"));
        // The absent alias and value read as empty, and so do the dataset and render field.
        QCOMPARE(dump(model), QStringList{"A[a] = A|a|3|||{F|||2}"});
    }

    void attributeNamesKeepTheirCase()
    {
        QStandardItemModel model;
        // Name, symboldb, Code, Type and FieldName miss by case, so they read as empty and as type
        // 0. Only the feature's name and the field's value match.
        const TemplateInfo info = read(model, "<template Name=\"T\" symboldb=\"S\"><feature Code=\"A\" name=\"a\" "
                                              "Type=\"3\"><fields><field FieldName=\"F\" value=\"v\"/></fields>"
                                              "</feature></template>");
        QVERIFY(info.name.isEmpty() && info.symbolDb.isEmpty());
        QCOMPARE(dump(model), QStringList{"[a] = |a|0|||{||v|0}"});
    }

    void missingAttributesAndBadNumbersReadAsEmptyAndZero()
    {
        QStandardItemModel model;
        // "x3" as type reads as 0, and so do a missing, an empty and an overflowing fieldType,
        // while -12 is kept. " 4 " with spaces reads as 4.
        read(model, "<template name=\"T\"><feature code=\"A\" type=\"x3\" renderField=\"R\">"
                    "<fields><field/><field fieldType=\"\"/><field fieldType=\"99999999999\"/>"
                    "<field fieldType=\"-12\"/></fields>"
                    "<feature code=\"B\" type=\" 4 \"/></feature></template>");
        QCOMPARE(dump(model), QStringList({"A[] = A||0||R|{|||0}|{|||0}|{|||0}|{|||-12}", ".B[] = B||4||"}));
    }

    void severalFieldsElementsAreAppendedInOrder()
    {
        QStandardItemModel model;
        // Fields from every fields element of a feature are appended in document order, even those
        // after a child feature; the empty <fields/> adds nothing.
        read(model, "<template name=\"T\"><feature code=\"A\"><fields><field fieldName=\"1\"/></fields>"
                    "<feature code=\"B\"/><fields><field fieldName=\"2\"/><field fieldName=\"3\"/></fields>"
                    "<fields/></feature></template>");
        QCOMPARE(dump(model), QStringList({"A[] = A||0|||{1|||0}|{2|||0}|{3|||0}", ".B[] = B||0||"}));
    }

    void misplacedElementsAreIgnoredWithTheirContent()
    {
        QStandardItemModel model;
        // Only fields elements directly inside a feature and field elements directly inside those
        // count. Everything else is skipped together with all it contains: root-level fields, a
        // field inside a field, features inside fields or other elements, text, comments,
        // processing instructions, CDATA and prefixed names.
        read(model, "<template name=\"T\">"
                    "<fields><field fieldName=\"root\"/></fields>"
                    "<group><feature code=\"inGroup\"/></group>"
                    "<feature code=\"A\">"
                    "<field fieldName=\"direct\"/>"
                    "<fields><feature code=\"inFields\"/><field fieldName=\"ok\"><field fieldName=\"inField\"/>"
                    "<feature code=\"inField\"/></field><x><field fieldName=\"inX\"/></x></fields>"
                    "<other><fields><field fieldName=\"inOther\"/></fields><feature code=\"inOther\"/></other>"
                    "text <!-- comment --> <?pi data?><![CDATA[<feature code=\"cdata\"/>]]>"
                    "</feature>"
                    "<ns:feature code=\"prefixed\"/>"
                    "</template>");
        QCOMPARE(dump(model), QStringList{"A[] = A||0|||{ok|||0}"});
    }

    void iconsFollowTypeAndChildren()
    {
        QStandardItemModel model;
        read(model, "<template name=\"T\"><feature type=\"0\"/><feature type=\"1\"/><feature type=\"2\"/>"
                    "<feature type=\"3\"/><feature type=\"4\"/><feature type=\"5\"/><feature type=\"-1\"/>"
                    "<feature type=\"3\"><feature type=\"4\"/></feature></template>");
        // Types 0 to 4 pick their own icons, and 5 and -1 get none. A feature with children gets
        // the key-0 icon whatever its own type (3 here), while its type-4 child keeps icon 4.
        const QList<int> keys{0, 1, 2, 3, 4, -1, -1, 0};
        QCOMPARE(model.rowCount(), keys.size());
        for (int row = 0; row < keys.size(); ++row) {
            const qint64 expected = keys[row] < 0 ? -1 : m_icons.value(keys[row]).cacheKey();
            QCOMPARE(iconKey(model.item(row)->icon()), expected);
        }
        QCOMPARE(featureOf(model.item(7)).type, 3);
        QCOMPARE(iconKey(model.item(7)->child(0)->icon()), m_icons.value(4).cacheKey());
    }

    void checkBoxesOnlyWhenAsked()
    {
        // Without checkable, items carry no check box, no check-state data and no tristate of
        // either kind.
        const QByteArray content = "<template name=\"T\"><feature code=\"A\"><feature code=\"B\"/></feature></template>";
        QStandardItemModel plain;
        read(plain, content, false);
        QVERIFY(!plain.item(0)->isCheckable());
        QVERIFY(!plain.item(0)->data(Qt::CheckStateRole).isValid());
        QVERIFY(!plain.item(0)->isUserTristate() && !plain.item(0)->isAutoTristate());

        QStandardItemModel editing;
        // With checkable, every item gets an unchecked box. Only items with children get automatic
        // tristate, so a group's box follows its members.
        read(editing, content, true);
        QStandardItem* group = editing.item(0);
        QStandardItem* leaf = group->child(0);
        QVERIFY(group->isCheckable() && leaf->isCheckable());
        QCOMPARE(group->checkState(), Qt::Unchecked);
        QCOMPARE(leaf->checkState(), Qt::Unchecked);
        QVERIFY(group->isAutoTristate());
        QVERIFY(!leaf->isAutoTristate());
    }

    void eachTopLevelRowJoinsTheModelComplete()
    {
        QStandardItemModel model;
        fillWithSentinel(model);
        QSignalSpy inserted(&model, &QStandardItemModel::rowsInserted);
        QSignalSpy removed(&model, &QStandardItemModel::rowsRemoved);
        // The sentinel goes in one removal, and each of A, B and C arrives as its own single
        // top-level insertion. There are three insertions and not four, so A1 was attached before
        // A joined the model and no view sees a half-built row.
        read(model, "<template name=\"T\"><feature code=\"A\"><feature code=\"A1\"/></feature>"
                    "<feature code=\"B\"/><feature code=\"C\"/></template>");
        QCOMPARE(removed.count(), 1);
        QCOMPARE(inserted.count(), 3);
        for (int row = 0; row < 3; ++row) {
            QVERIFY(!inserted.at(row).at(0).value<QModelIndex>().isValid());
            QCOMPARE(inserted.at(row).at(1).toInt(), row);
            QCOMPARE(inserted.at(row).at(2).toInt(), row);
        }
        QCOMPARE(model.item(0)->rowCount(), 1);
    }

    void nestedItemsBelongToTheModel()
    {
        QStandardItemModel model;
        // Items built off the model still end up in it: the deepest knows its model and its index,
        // and editing it emits itemChanged.
        read(model, "<template name=\"T\"><feature code=\"A\"><feature code=\"A1\"><feature code=\"A11\"/>"
                    "</feature></feature></template>");
        QStandardItem* deepest = model.item(0)->child(0)->child(0);
        QCOMPARE(deepest->model(), &model);
        QCOMPARE(deepest->index(), model.index(0, 0, model.index(0, 0, model.index(0, 0))));
        QSignalSpy changed(&model, &QStandardItemModel::itemChanged);
        deepest->setText("renamed");
        QCOMPARE(changed.count(), 1);
    }

    void templateWithoutFeaturesEmptiesTheTree()
    {
        QStandardItemModel model;
        fillWithSentinel(model);
        // A valid template with no features clears the sentinel and still returns the header.
        const TemplateInfo info = read(model, "<template name=\"Empty\" symbolDb=\"db\"/>");
        QCOMPARE(info.name, QString("Empty"));
        QCOMPARE(info.symbolDb, QString("db"));
        QCOMPARE(model.rowCount(), 0);
    }

    void emptyNameStillReplacesTheTree()
    {
        QStandardItemModel model;
        fillWithSentinel(model);
        // An empty name alone does not mark a refused read: here the feature still replaces the
        // sentinel and symbolDb is returned.
        const TemplateInfo info = read(model, "<template symbolDb=\"db\"><feature code=\"A\"/></template>");
        QVERIFY(info.name.isEmpty());
        QCOMPARE(info.symbolDb, QString("db"));
        QCOMPARE(dump(model), QStringList{"A[] = A||0||"});
    }

    void unusableFilesLeaveTheTreeAsItWas_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Each row is unusable for its own reason: wrong root, not XML, empty, cut off, a second
        // root, trailing junk, an undeclared entity, a duplicate attribute, an unknown encoding or
        // invalid UTF-8.
        QTest::newRow("other root") << QByteArray("<templates name=\"T\"><feature code=\"A\"/></templates>");
        QTest::newRow("not xml") << QByteArray("name,code\nRoads,01\n");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("truncated") << QByteArray("<template name=\"T\"><feature code=\"A\">");
        QTest::newRow("content after root") << QByteArray("<template name=\"T\"/><template name=\"U\"/>");
        QTest::newRow("bad at the end") << QByteArray("<template name=\"T\"><feature code=\"A\"/></template><");
        QTest::newRow("undeclared entity") << QByteArray("<template name=\"&nope;\"/>");
        QTest::newRow("duplicate attribute") << QByteArray("<template name=\"T\" name=\"U\"/>");
        QTest::newRow("unknown encoding")
            << QByteArray("<?xml version=\"1.0\" encoding=\"x-no-such\"?><template name=\"T\"/>");
        QTest::newRow("bad utf-8") << QByteArray("<template name=\"T\xff\xfe\"/>");
    }

    void unusableFilesLeaveTheTreeAsItWas()
    {
        QFETCH(QByteArray, content);
        QStandardItemModel model;
        fillWithSentinel(model);
        // Watching rowsAboutToBeRemoved proves the sentinel was never even scheduled for removal,
        // not just put back.
        QSignalSpy changes(&model, &QStandardItemModel::rowsAboutToBeRemoved);
        const QString path = file(QStringLiteral("unusable.xml"), content);
        const TemplateInfo info = readTemplateFile(&model, path, false, m_icons);
        QVERIFY(info.name.isEmpty() && info.symbolDb.isEmpty());
        QCOMPARE(changes.count(), 0);
        QCOMPARE(dump(model), QStringList{"keep[me] = keep|me|1||"});
        const TemplateInfo header = readTemplateInfo(path);
        QVERIFY(header.name.isEmpty() && header.symbolDb.isEmpty());
    }

    void refusalCarriesTheParsersMessageAndPlace_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not xml") << QByteArray("name,code\nRoads,01\n");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("truncated") << QByteArray("<template name=\"T\">\n  <feature code=\"A\">");
        QTest::newRow("bad at the end") << QByteArray("<template name=\"T\">\n</template>\n<");
        QTest::newRow("undeclared entity") << QByteArray("<template\n name=\"&nope;\"/>");
        QTest::newRow("duplicate attribute") << QByteArray("<template name=\"T\" name=\"U\"/>");
    }

    void refusalCarriesTheParsersMessageAndPlace()
    {
        QFETCH(QByteArray, content);
        // A plain QXmlStreamReader on the same bytes gives the reference error. Both the full read
        // and the header read must report that parser's message, line and column unchanged.
        QXmlStreamReader parser(content);
        while (!parser.atEnd())
            parser.readNext();
        QVERIFY(parser.hasError());
        const QString path = file(QStringLiteral("refused.xml"), content);
        QStandardItemModel model;
        TemplateReadError fromFile;
        TemplateReadError fromHeader;
        readTemplateFile(&model, path, false, m_icons, &fromFile);
        readTemplateHeader(path, &fromHeader);
        for (const TemplateReadError& error : {fromFile, fromHeader}) {
            QCOMPARE(error.reason, parser.errorString());
            QCOMPARE(error.line, parser.lineNumber());
            QCOMPARE(error.column, parser.columnNumber());
            // toString must end with the place, in the form "(line L, column C)".
            QVERIFY(error.toString().endsWith(QStringLiteral("(line %1, column %2)").arg(error.line).arg(error.column)));
        }
    }

    void refusalNamesWhatIsWrong_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // These refusals come from the reader's own rules rather than from the parser, so their
        // reasons are fixed texts. TemplateDepthLimit + 1 levels exceed the 256 levels named in
        // the message.
        QTest::newRow("other root") << QByteArray("<templates name=\"T\"/>")
                                    << "the root element is \"templates\", not \"template\"";
        QTest::newRow("no name") << QByteArray("<template symbolDb=\"Lib\"><feature code=\"A\"/></template>")
                                 << "the \"template\" element has no name";
        QTest::newRow("too deep") << nested(TemplateDepthLimit + 1) << "elements nest deeper than 256 levels";
        // A 4000-character entity referenced 2000 times would add 8,000,000 characters, more than
        // the 4,194,304 named in the reason.
        QTest::newRow("entity bomb")
            << QByteArray("<!DOCTYPE template [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]><template name=\""
                          + QByteArray("&e;").repeated(2000) + "\"/>")
            << "references to entities of its document type would add more than 4194304 characters";
    }

    void refusalNamesWhatIsWrong()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString path = file(QStringLiteral("refused.xml"), content);
        QStandardItemModel model;
        TemplateReadError fromFile;
        TemplateReadError fromHeader;
        QVERIFY(readTemplateFile(&model, path, false, m_icons, &fromFile).name.isEmpty());
        QVERIFY(readTemplateHeader(path, &fromHeader).name.isEmpty());
        QCOMPARE(fromFile.reason, reason);
        QCOMPARE(fromHeader.reason, reason);

        // A successful read must leave the error object exactly as the caller set it, so it is
        // written only on refusal.
        const TemplateReadError untouched{QStringLiteral("kept"), 7, 8};
        TemplateReadError afterSuccess = untouched;
        readTemplateHeader(file(QStringLiteral("good.xml"), "<template name=\"T\"/>"), &afterSuccess);
        QCOMPARE(afterSuccess.reason, untouched.reason);
    }

    void missingFileLeavesTheTreeAsItWas()
    {
        QStandardItemModel model;
        fillWithSentinel(model);
        // A missing file and a folder path both give an empty name and leave the sentinel in
        // place.
        QVERIFY(readTemplateFile(&model, m_dir.filePath("absent.xml"), false, m_icons).name.isEmpty());
        QVERIFY(readTemplateFile(&model, m_dir.path(), false, m_icons).name.isEmpty());
        QVERIFY(readTemplateInfo(m_dir.filePath("absent.xml")).name.isEmpty());
        QCOMPARE(model.rowCount(), 1);
    }

    // A link to a pipe nobody writes would hold the reader (and the host's
    // start) for good; CTest's time limit turns a wait into a failure.
    void whatIsNotARegularFileIsRefusedWithoutWaiting()
    {
        const QString pipe = m_dir.filePath("pipe");
        // Both the pipe and a link to it must be called a named pipe, so the link is judged by its
        // target. The refusal must come from the file type, because opening the pipe would wait
        // for a writer.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QString link = m_dir.filePath("link.xml");
        QVERIFY(QFile::link(pipe, link));
        QStandardItemModel model;
        fillWithSentinel(model);
        for (const QString& path : {pipe, link}) {
            TemplateReadError fromHeader;
            QVERIFY(readTemplateHeader(path, &fromHeader).name.isEmpty());
            QCOMPARE(fromHeader.reason, QStringLiteral("it is a named pipe, not a regular file"));
            TemplateReadError fromFile;
            QVERIFY(readTemplateFile(&model, path, false, m_icons, &fromFile).name.isEmpty());
            QCOMPARE(fromFile.reason, fromHeader.reason);
        }
        TemplateReadError folder;
        readTemplateHeader(m_dir.path(), &folder);
        QCOMPARE(folder.reason, QStringLiteral("it is a folder, not a regular file"));
        QCOMPARE(model.rowCount(), 1);
    }

    void headerScanReadsTheRootOnly()
    {
        // The root is found past the declaration and a comment, whatever its letter case, and its
        // attributes are returned whatever its body holds.
        const QString path = file(QStringLiteral("header.xml"),
                                  "<?xml version=\"1.0\"?>\n<!-- c --><Template name=\"Roads\" symbolDb=\"Lib\">"
                                  "<feature code=\"A\" type=\"bad\"><unknown/></feature></Template>\n");
        const TemplateInfo info = readTemplateInfo(path);
        QCOMPARE(info.name, QString("Roads"));
        QCOMPARE(info.symbolDb, QString("Lib"));
    }

    void encodingsByDeclarationOrByteOrderMark_data()
    {
        // One name outside Latin-1 serves the Unicode and GB18030 rows; the Latin-1 row needs a
        // name that ISO-8859-1 can hold.
        const QString name = QStringLiteral("\u9053\u8def \u00e9t\u00e9");
        const QString latinName = QStringLiteral("caf\u00e9 \u00fc\u00df");
        auto document = [](const QString& encoding, const QString& text) {
            QString declaration = encoding.isEmpty()
                ? QString()
                : QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n").arg(encoding);
            return declaration + QStringLiteral("<template name=\"%1\"><feature code=\"%1\"/></template>").arg(text);
        };
        // IgnoreHeader stops the encoder from adding its own byte order mark, so rows that want
        // one prepend U+FEFF themselves; every call here passes false.
        auto encoded = [](const char* codec, const QString& text, bool bom) {
            QTextEncoder encoder(QTextCodec::codecForName(codec),
                                 bom ? QTextCodec::DefaultConversion : QTextCodec::IgnoreHeader);
            return encoder.fromUnicode(text);
        };
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("utf-8 undeclared") << document(QString(), name).toUtf8() << name;
        QTest::newRow("utf-8 with mark") << QByteArray("\xef\xbb\xbf") + document("UTF-8", name).toUtf8() << name;
        // The UTF-16LE row declares only "UTF-16" and the UTF-16BE row declares nothing, so the
        // mark alone must settle the byte order.
        QTest::newRow("utf-16le with mark") << encoded("UTF-16LE", QChar(0xfeff) + document("UTF-16", name), false)
                                            << name;
        QTest::newRow("utf-16be with mark") << encoded("UTF-16BE", QChar(0xfeff) + document(QString(), name), false)
                                            << name;
        QTest::newRow("gb18030") << encoded("GB18030", document("GB18030", name), false) << name;
        QTest::newRow("iso-8859-1") << encoded("ISO-8859-1", document("ISO-8859-1", latinName), false) << latinName;
    }

    void encodingsByDeclarationOrByteOrderMark()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QStandardItemModel model;
        // The same text must come back as the template name, as the feature's code and from the
        // header-only read.
        QCOMPARE(read(model, content).name, expected);
        QCOMPARE(featureOf(model.item(0)).code, expected);
        QCOMPARE(readTemplateInfo(m_dir.filePath("read.xml")).name, expected);
    }

    void quickCheckProvesOnlyWellFormedDocuments_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("proven");
        // A true row must also parse cleanly with QXmlStreamReader. False means only that the
        // quick pass declines to vouch: comments, CDATA, a document type or another encoding are
        // valid XML yet not proven here.
        auto row = [](const char* name, const QByteArray& content, bool proven) {
            QTest::newRow(name) << content << proven;
        };
        row("writer's form", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template name=\"T\" symbolDb=\"\">\n"
                             "    <feature code=\"a&amp;&lt;&gt;&quot;&apos;&#9;&#xA;\" name='x\"y'>\n"
                             "        <fields/>\n    </feature>\n</template>\n", true);
        row("no declaration", "<template/>", true);
        row("mark and declaration", "\xef\xbb\xbf<?xml version='1.0'?><template></template>", true);
        row("multi-byte text", "<template name=\"\xe9\x81\x93\xc3\xa9\xf0\x9f\x97\xba\">t\xc3\xa9xt</template>", true);
        row("text and spaces", "<template a = \"1\"\tb='2'\r\n>some text\n<x/></template >  \n", true);
        row("not xml", "name,code", false);
        row("empty", "", false);
        row("truncated", "<template><feature>", false);
        row("crossed tags", "<template><a><b></a></b></template>", false);
        row("second root", "<template/><template/>", false);
        row("text after root", "<template/>x", false);
        row("duplicate attribute", "<template a=\"1\" a=\"2\"/>", false);
        row("attributes run together", "<template a=\"1\"b=\"2\"/>", false);
        row("unquoted", "<template a=1/>", false);
        row("angle in value", "<template a=\"<\"/>", false);
        row("bare ampersand", "<template a=\"&\"/>", false);
        row("unknown entity", "<template a=\"&nbsp;\"/>", false);
        // These references are well-formed in form but name characters that XML forbids.
        row("character reference to nul", "<template a=\"&#0;\"/>", false);
        row("character reference to fffe", "<template a=\"&#xFFFE;\"/>", false);
        row("cdata end in text", "<template>]]></template>", false);
        row("control character", "<template a=\"\x01\"/>", false);
        row("overlong utf-8", "<template a=\"\xc0\xaf\"/>", false);
        row("encoded surrogate", "<template a=\"\xed\xa0\x80\"/>", false);
        row("cut utf-8", "<template a=\"\xe9\x81\"/>", false);
        row("latin-1 byte", "<template a=\"caf\xe9\"/>", false);
        row("other encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><template/>", false);
        row("version 1.1", "<?xml version=\"1.1\"?><template/>", false);
        row("standalone", "<?xml version=\"1.0\" standalone=\"yes\"?><template/>", false);
        row("space before declaration", " <?xml version=\"1.0\"?><template/>", false);
        row("document type", "<!DOCTYPE template><template/>", false);
        row("comment", "<template><!-- c --></template>", false);
        row("processing instruction", "<template><?pi x?></template>", false);
        row("cdata", "<template><![CDATA[x]]></template>", false);
        row("prefixed name", "<ns:template/>", false);
        // One level over TemplateDepthLimit is declined, and exactly the limit is proven.
        row("too deep", nested(TemplateDepthLimit + 1), false);
        row("deep enough", nested(TemplateDepthLimit), true);
    }

    void quickCheckProvesOnlyWellFormedDocuments()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, proven);
        // rootTagEnd receives the offset just past the root's start tag, so the bytes before it
        // must end with '>'.
        qint64 rootTagEnd = -1;
        const bool result = provesPlainXml(reinterpret_cast<const uchar*>(content.constData()), content.size(),
                                           TemplateDepthLimit, &rootTagEnd);
        QCOMPARE(result, proven);
        if (result) {
            QXmlStreamReader reader(content);
            while (!reader.atEnd())
                reader.readNext();
            QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
            QVERIFY(content.left(int(rootTagEnd)).endsWith('>'));
        }
    }

    // --- hostile files -----------------------------------------------------

    void nestingWithinTheLimitIsRead()
    {
        QStandardItemModel model;
        // TemplateDepthLimit levels read in full. Because the root is itself one level, the chain
        // holds TemplateDepthLimit - 1 features.
        QCOMPARE(read(model, nested(TemplateDepthLimit)).name, QString("Deep"));
        int depth = 1;
        for (QStandardItem* item = model.item(0); item->hasChildren(); item = item->child(0))
            ++depth;
        QCOMPARE(depth, TemplateDepthLimit - 1);
    }

    void nestingBeyondTheLimitIsRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("one too deep") << nested(TemplateDepthLimit + 1);
        QTest::newRow("hostile depth") << nested(100000);
        // 100,000 open elements inside an element the reader ignores must also be refused, not
        // skipped over.
        QByteArray ignored = "<template name=\"Deep\"><x>";
        for (int level = 0; level < 100000; ++level)
            ignored += "<y>";
        QTest::newRow("inside an ignored element") << ignored;
    }

    void nestingBeyondTheLimitIsRefused()
    {
        QFETCH(QByteArray, content);
        QStandardItemModel model;
        fillWithSentinel(model);
        QVERIFY(read(model, content).name.isEmpty());
        QCOMPARE(model.rowCount(), 1);
        QVERIFY(readTemplateInfo(m_dir.filePath("read.xml")).name.isEmpty());
    }

    void entityBombIsRefused()
    {
        // Each of nine levels references the one below ten times, so l9 expands to 3 × 10^9
        // characters, starting from the 3 of l0.
        QByteArray dtd = "<!DOCTYPE template [<!ENTITY l0 \"lol\">";
        for (int level = 1; level <= 9; ++level) {
            dtd += "<!ENTITY l" + QByteArray::number(level) + " \"";
            for (int i = 0; i < 10; ++i)
                dtd += "&l" + QByteArray::number(level - 1) + ";";
            dtd += "\">";
        }
        dtd += "]>";
        QStandardItemModel model;
        fillWithSentinel(model);
        // The expansion must be refused in the root's name, in a feature's attribute and in text
        // content, and the sentinel must stay throughout.
        QVERIFY(read(model, dtd + "<template name=\"&l9;\"/>").name.isEmpty());
        QVERIFY(read(model, dtd + "<template name=\"T\"><feature code=\"&l9;\"/></template>").name.isEmpty());
        QVERIFY(read(model, dtd + "<template name=\"T\">&l9;</template>").name.isEmpty());
        QCOMPARE(model.rowCount(), 1);
    }

    void inflatedAttributeIsRefusedBeforeItIsExpanded()
    {
        // 50,000 references to a 4,000-character entity: a 200-million-character value.
        const QByteArray dtd = "<!DOCTYPE template [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>";
        QByteArray references;
        for (int i = 0; i < 50000; ++i)
            references += "&e;";
        QStandardItemModel model;
        fillWithSentinel(model);
        QVERIFY(read(model, dtd + "<template name=\"T\"><feature code=\"" + references + "\"/></template>")
                    .name.isEmpty());
        QVERIFY(read(model, dtd + "<template name=\"T\">" + references + "</template>").name.isEmpty());
        // The header reader is refused too; it reads the text-content document, the last one
        // written to read.xml.
        QVERIFY(readTemplateInfo(m_dir.filePath("read.xml")).name.isEmpty());
        QCOMPARE(model.rowCount(), 1);
    }

    void inflatedAttributeDefaultIsRefused()
    {
        // The document type's attribute default is expanded while the document type is parsed.
        const QByteArray dtd = "<!DOCTYPE template [<!ENTITY e \"" + QByteArray(4000, 'x') +
            "\"><!ATTLIST template name CDATA \"" + QByteArray("&e;").repeated(50000) + "\">]>";
        QStandardItemModel model;
        fillWithSentinel(model);
        QVERIFY(read(model, dtd + "<template/>").symbolDb.isNull());
        QCOMPARE(model.rowCount(), 1);
        QVERIFY(readTemplateInfo(m_dir.filePath("read.xml")).name.isEmpty());
    }

    void attributeDefaultsCannotMultiplyPastTheLimit()
    {
        // No entity at all: a 1 MB default handed to every one of eight features.
        QByteArray content = "<!DOCTYPE template [<!ATTLIST feature code CDATA \"" + QByteArray(1 << 20, 'c') +
            "\">]><template name=\"T\">" + QByteArray("<feature/>").repeated(8) + "</template>";
        QStandardItemModel model;
        fillWithSentinel(model);
        // Eight copies of a 1 MiB default add 8,388,608 characters with no entity at all, more
        // than the 4,194,304 allowed, so defaults count against the same limit when they are
        // handed out.
        QVERIFY(read(model, content).name.isEmpty());
        QCOMPARE(model.rowCount(), 1);

        // Small defaults are applied as the parser gives them.
        QCOMPARE(read(model, "<!DOCTYPE template [<!ATTLIST feature type CDATA \"3\">]>"
                             "<template name=\"T\"><feature code=\"A\"/><feature code=\"B\" type=\"1\"/></template>")
                     .name,
                 QString("T"));
        // A takes type 3 from the document type's default, and B's explicit 1 wins over it.
        QCOMPARE(dump(model), QStringList({"A[] = A||3||", "B[] = B||1||"}));
    }

    void parameterEntitiesAreRefused()
    {
        QStandardItemModel model;
        fillWithSentinel(model);
        // Parameter entities are refused outright, so the entity e they would declare never
        // exists.
        QVERIFY(read(model, "<!DOCTYPE template [<!ENTITY % p \"&#60;!ENTITY e 'xxxx'>\"> %p;]>"
                            "<template name=\"&e;\"/>")
                    .name.isEmpty());
        QCOMPARE(model.rowCount(), 1);
    }

    void entitiesInOtherEncodingsAreCountedToo_data()
    {
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<bool>("mark");
        QTest::addColumn<QString>("declaration");
        // Each row encodes the same documents in another encoding, with or without a byte order
        // mark and a declaration.
        QTest::newRow("utf-16 with mark") << QByteArray("UTF-16LE") << true
                                          << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
        QTest::newRow("utf-16be with mark") << QByteArray("UTF-16BE") << true
                                            << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
        // The parser tells UTF-16 and UTF-32 from their first bytes, mark or not.
        QTest::newRow("utf-16le, no mark") << QByteArray("UTF-16LE") << false
                                           << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
        QTest::newRow("utf-16be, no mark") << QByteArray("UTF-16BE") << false
                                           << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16BE\"?>");
        QTest::newRow("utf-16be, no mark, no declaration") << QByteArray("UTF-16BE") << false << QString();
        QTest::newRow("utf-16le, no mark, no declaration") << QByteArray("UTF-16LE") << false << QString();
        QTest::newRow("utf-32le, no mark") << QByteArray("UTF-32LE") << false
                                           << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-32\"?>");
        QTest::newRow("utf-32be, no mark") << QByteArray("UTF-32BE") << false << QString();
        QTest::newRow("gb18030") << QByteArray("GB18030") << false
                                 << QStringLiteral("<?xml version=\"1.0\" encoding=\"GB18030\"?>");
        QTest::newRow("iso-8859-1") << QByteArray("ISO-8859-1") << false
                                    << QStringLiteral("<?xml version='1.0' encoding='ISO-8859-1'?>");
    }

    void entitiesInOtherEncodingsAreCountedToo()
    {
        QFETCH(QByteArray, codec);
        QFETCH(bool, mark);
        QFETCH(QString, declaration);
        auto encode = [&](const QString& text) {
            QTextEncoder encoder(QTextCodec::codecForName(codec), QTextCodec::IgnoreHeader);
            // The mark, when wanted, is prepended as U+FEFF and encoded with the text;
            // IgnoreHeader keeps the encoder from adding a second one.
            return encoder.fromUnicode((mark ? QString(QChar(0xfeff)) : QString()) + text);
        };
        const QString dtd = declaration + QStringLiteral("<!DOCTYPE template [<!ENTITY e \"%1\">]>").arg(QString(4000, 'x'));
        QStandardItemModel model;
        fillWithSentinel(model);
        // 50,000 references to a 4000-character entity make 200,000,000 characters, 400 MB as
        // UTF-16.
        const QString inflated = QStringLiteral("&e;").repeated(50000);
#ifdef Q_OS_LINUX
        const long peakBefore = peakResidentKb();
#endif
        QVERIFY(read(model, encode(dtd + "<template name=\"" + inflated + "\"/>")).name.isEmpty());
#ifdef Q_OS_LINUX
        // Expanded, the value alone would take 400 MB; refused first, it never exists.
        const long grown = peakResidentKb() - peakBefore;
        // The peak may rise by less than 102,400 KB (100 MB), far below what the expanded value
        // would need.
        QVERIFY2(grown < 100 * 1024, qPrintable(QString("peak grew by %1 KB").arg(grown)));
#endif
        QCOMPARE(model.rowCount(), 1);
        // Two references, 8000 characters, stay under the limit and expand, so the refusal above
        // came from size and not from the encoding.
        QCOMPARE(read(model, encode(dtd + "<template name=\"&e;&e;\"/>")).name, QString(8000, 'x'));
    }

    void modestEntitiesStillExpand()
    {
        QStandardItemModel model;
        // Nested internal entities expand in full: two becomes lib/lib, and the &amp; inside lib
        // yields a plain &.
        const TemplateInfo info = read(model, "<?xml version=\"1.0\"?>\n<!DOCTYPE template [\n"
                                              "<!ENTITY lib \"Base &amp; Roads\"><!ENTITY two \"&lib;/&lib;\">]>\n"
                                              "<template name=\"&two;\" symbolDb=\"&lib;\"><feature code=\"&lib;\"/>"
                                              "</template>");
        QCOMPARE(info.name, QString("Base & Roads/Base & Roads"));
        QCOMPARE(info.symbolDb, QString("Base & Roads"));
        QCOMPARE(featureOf(model.item(0)).code, QString("Base & Roads"));
    }

    void externalEntitiesAreNotResolved()
    {
        const QString secret = file(QStringLiteral("secret.xml"), "<feature code=\"SECRET\"/>");
        // The same file is named once as a file URL and once as a plain path.
        const QByteArray dtd = "<!DOCTYPE template [<!ENTITY x SYSTEM \"" + QUrl::fromLocalFile(secret).toEncoded() +
            "\"><!ENTITY y SYSTEM \"" + secret.toUtf8() + "\">]>";
        QStandardItemModel model;
        // External entities in content are left unexpanded, so the file's feature never appears
        // and A has no child.
        QCOMPARE(read(model, dtd + "<template name=\"T\">&x;<feature code=\"A\">&y;</feature></template>").name,
                 QString("T"));
        QCOMPARE(dump(model), QStringList{"A[] = A||0||"});
        // In an attribute an external entity is not well-formed XML at all.
        fillWithSentinel(model);
        // An external entity in an attribute value is a well-formedness error, so the read is
        // refused. The model, which now holds A and the sentinel, keeps both rows.
        QVERIFY(read(model, dtd + "<template name=\"&x;\"/>").name.isEmpty());
        QCOMPARE(model.rowCount(), 2);
    }

    // --- writing -----------------------------------------------------------

    void writingReplacesTheWholeFile()
    {
        // The old file is longer than the new content, so a write that did not truncate would
        // leave trailing bytes. The listing below also shows that no temporary or backup file is
        // left beside it.
        const QString path = file(QStringLiteral("replace.xml"), QByteArray(20000, ' ') + "<template name=\"Old\"/>");
        QStandardItemModel model;
        model.appendRow(itemOf(feature("A", "a", 1)));
        QVERIFY(writeTemplateFile(&model, {QStringLiteral("New"), QString()}, path).done());
        QVERIFY(contentOf(path).startsWith("<?xml"));
        QCOMPARE(readTemplateInfo(path).name, QString("New"));
        QCOMPARE(QDir(m_dir.path()).entryList(QStringList{"replace.xml*"}, QDir::Files), QStringList{"replace.xml"});
    }

    void textsXmlCannotCarryAreNotWritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("inHeader");
        // Control characters, noncharacters and unpaired surrogates cannot appear in XML 1.0 even
        // as references. inHeader moves the text from a field value to the template name.
        QTest::newRow("control character") << QString(QChar(0x1)) << false;
        QTest::newRow("nul") << QString(QChar(0x0)) << false;
        QTest::newRow("escape") << QStringLiteral("a\x1b" "b") << true;
        QTest::newRow("noncharacter fffe") << QString(QChar(0xfffe)) << false;
        QTest::newRow("noncharacter ffff") << QString(QChar(0xffff)) << true;
        QTest::newRow("lone high surrogate") << QString(QChar(0xd800)) << false;
        QTest::newRow("lone low surrogate") << QStringLiteral("x") + QChar(0xdc00) << false;
        QTest::newRow("reversed pair") << QString(QChar(0xdc00)) + QChar(0xd800) << true;
    }

    void textsXmlCannotCarryAreNotWritten()
    {
        QFETCH(QString, text);
        QFETCH(bool, inHeader);
        const QByteArray old = "<template name=\"Old\"/>";
        const QString path = file(QStringLiteral("keep.xml"), old);
        QStandardItemModel model;
        auto* top = itemOf(feature("A", "a", 1));
        top->appendRow(itemOf(feature("B", "b", 1, {{"F", "G", inHeader ? QString() : text, 4}})));
        model.appendRow(top);
        // The refusal must name where the text sits, either the feature by its item text B[b] or
        // the header, and must leave the old file with nothing beside it.
        const VTResult written = writeTemplateFile(&model, {inHeader ? text : QStringLiteral("New"), QString()}, path);
        const QString error = written.reason;
        QCOMPARE(written.kind, VTResult::Refused);
        QVERIFY2(error.contains(inHeader ? QStringLiteral("the template header: its \"name\"")
                                         : QStringLiteral("feature class \"B[b]\": its \"value\"")),
                 qPrintable(error));
        QCOMPARE(contentOf(path), old);
        QCOMPARE(QDir(m_dir.path()).entryList(QStringList{"keep.xml*"}, QDir::Files), QStringList{"keep.xml"});
    }

    void charactersOutsideTheBasicPlaneAreWritten()
    {
        QStandardItemModel model;
        // A character beyond U+FFFF, held as a surrogate pair, must be written; U+00A0 and U+FFFD
        // are ordinary characters too.
        const QString text = QStringLiteral("\U0001F5FA map \u00a0\ufffd");
        model.appendRow(itemOf(feature(text, text, 1, {{text, text, text, 1}})));
        const QString path = m_dir.filePath("astral.xml");
        QVERIFY(writeTemplateFile(&model, {text, text}, path).done());
        QStandardItemModel back;
        QCOMPARE(readTemplateFile(&back, path, false, m_icons).name, text);
        QCOMPARE(dump(back), dump(model));
    }

    void unwritablePathsFailAndLeaveNothing()
    {
        QStandardItemModel model;
        model.appendRow(itemOf(feature("A", "a", 1)));
        // The missing folders must not be created.
        QVERIFY(!writeTemplateFile(&model, {QStringLiteral("T"), QString()}, m_dir.filePath("missing/folder/t.xml")).done());
        QVERIFY(!QFileInfo::exists(m_dir.filePath("missing")));
        QDir(m_dir.path()).mkdir("folder.xml");
        // An existing folder at the target path must stay a folder, with no leftovers written
        // beside it.
        QVERIFY(!writeTemplateFile(&model, {QStringLiteral("T"), QString()}, m_dir.filePath("folder.xml")).done());
        QVERIFY(QFileInfo(m_dir.filePath("folder.xml")).isDir());
        QCOMPARE(QDir(m_dir.path()).entryList(QStringList{"folder.xml*"}, QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"folder.xml"});
    }

    void failedWriteKeepsTheOldFile()
    {
#ifdef Q_OS_LINUX
        // A file-size limit makes the disk look full halfway through the write.
        const QByteArray old = "<template name=\"Old\"/>";
        const QString path = file(QStringLiteral("full.xml"), old);
        QStandardItemModel model;
        // 2000 features, each with one field, make a file far larger than the 16 KB limit set
        // below.
        for (int row = 0; row < 2000; ++row)
            model.appendRow(itemOf(feature(QString::number(row), "class", 1, {{"F", "G", "value", 4}})));
        // Going over RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; with it
        // ignored, the write fails with an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 16 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool written = writeTemplateFile(&model, {QStringLiteral("New"), QString()}, path).done();
        // The limit is restored before any check, so a failed assertion cannot leave later tests
        // under it.
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
        QVERIFY(!written);
        QCOMPARE(contentOf(path), old);
        QCOMPARE(QDir(m_dir.path()).entryList(QStringList{"full.xml*"}, QDir::Files), QStringList{"full.xml"});
#else
        QSKIP("needs a file-size limit to simulate a full disk");
#endif
    }

    void treesTooDeepToReadBackAreNotWritten()
    {
        const QByteArray old = "<template name=\"Old\"/>";
        const QString path = file(QStringLiteral("deep.xml"), old);
        auto build = [](QStandardItemModel& model, int levels) {
            QStandardItem* parent = itemOf(feature("0", "level", 1, {{"F", "", "", 4}}));
            model.appendRow(parent);
            for (int level = 1; level < levels; ++level) {
                QStandardItem* child = itemOf(feature(QString::number(level), "level", 1, {{"F", "", "", 4}}));
                parent->appendRow(child);
                parent = child;
            }
        };
        // template, the features, then fields and field below the deepest one.
        QStandardItemModel deepest;
        // The template, TemplateDepthLimit - 3 features, then fields and field make 1 + 253 + 2 =
        // 256 levels when the limit is 256: exactly what the reader accepts.
        build(deepest, TemplateDepthLimit - 3);
        QVERIFY(writeTemplateFile(&deepest, {QStringLiteral("New"), QString()}, path).done());
        QStandardItemModel back;
        QCOMPARE(readTemplateFile(&back, path, false, m_icons).name, QString("New"));
        QCOMPARE(dump(back), dump(deepest));

        // Puts the old content back so the refused write that follows can be shown to leave it as
        // it was.
        file(QStringLiteral("deep.xml"), old);
        QStandardItemModel tooDeep;
        build(tooDeep, TemplateDepthLimit - 2);
        QVERIFY(!writeTemplateFile(&tooDeep, {QStringLiteral("New"), QString()}, path).done());
        QCOMPARE(contentOf(path), old);
    }

    void nullModelsAreRefused()
    {
        // A null model writes nothing, not even an empty file, and reading into a null model
        // returns an empty header even from a good file.
        QVERIFY(!writeTemplateFile(nullptr, {QStringLiteral("T"), QString()}, m_dir.filePath("null.xml")).done());
        QVERIFY(!QFileInfo::exists(m_dir.filePath("null.xml")));
        const QString path = file(QStringLiteral("fine.xml"), "<template name=\"T\"/>");
        QVERIFY(readTemplateFile(nullptr, path, false, m_icons).name.isEmpty());
    }
};

// QTEST_MAIN creates the full application object that the tests' pixmaps and icons need.
QTEST_MAIN(tst_TemplateXml)
#include "tst_templatexml.moc"
