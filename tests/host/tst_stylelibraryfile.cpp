/*
 * Tests for reading and writing style library text files through VTStyleLibraryFile, checking the
 * name, style count and per-style fields of the style database that comes back. Each test writes
 * its input into the temporary directory owned by the test object, so every test function shares
 * one folder and a reused file name is overwritten. A symbol line has a kind, a name, a fill
 * colour, an optional outline colour, a size and a pattern. cleanup empties the global style
 * system after every function, because loadFolder registers libraries there and the folder test
 * compares that list exactly.
 */
#include "TestSupport.h"
#include "VTStyleLibraryFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace VTObjects;

class tst_StyleLibraryFile : public QObject
{
    Q_OBJECT

private:
    // Creates or truncates the file and returns its path even when opening fails, so a failed
    // write only shows up later as a failed or different read.
    QString write(const QString& fileName, const QByteArray& content)
    {
        const QString path = m_dir.filePath(fileName);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(content);
        return path;
    }

    QTemporaryDir m_dir;

private slots:
    // Runs after every test function, so libraries registered by loadFolder cannot leak into the
    // next function's count of style databases.
    void cleanup() { GXStyleSystem::instance.RemoveAllStyleDBs(); }

    // Type column: 0 point, 1 line, 2 fill. A six-digit colour expects an opaque alpha, so #e41a1c
    // becomes 0xffe41a1c, while eight digits keep their own leading alpha, so #80f4c7a1 stays
    // 0x80f4c7a1. Pattern names and numbers both count, and omitted fields expect defaults.
    void readsEachKindOfSymbol_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("color");
        QTest::addColumn<uint>("outline");
        QTest::addColumn<double>("size");
        QTest::addColumn<int>("pattern");
        QTest::newRow("point by pattern name") << QByteArray("point 1101 #e41a1c #7f0000 14 triangle") << 0
                                               << "1101" << 0xffe41a1cu << 0xff7f0000u << 14.0 << 2;
        QTest::newRow("line by pattern number") << QByteArray("line 2101 #1f5fd6 #1f5fd6 2.5 3") << 1 << "2101"
                                                << 0xff1f5fd6u << 0xff1f5fd6u << 2.5 << 3;
        // Uppercase AREA is expected to be read as the same kind as fill (type 2).
        QTest::newRow("area spelled area") << QByteArray("AREA 4101 #80f4c7a1 #8c564b 1 crosshatch") << 2 << "4101"
                                           << 0x80f4c7a1u << 0xff8c564bu << 1.0 << 2;
        // Escaped quotes inside a quoted name are expected to be unescaped. The missing outline,
        // size and pattern fall back to 0xff000000, 1.0 and 0.
        QTest::newRow("quoted name, defaults") << QByteArray("fill \"Wet \\\"meadow\\\"\" #00ff00") << 2
                                               << "Wet \"meadow\"" << 0xff00ff00u << 0xff000000u << 1.0 << 0;
        // "none" as the outline expects colour 0, and a point with no size expects 8.0, not the
        // 1.0 a fill gets.
        QTest::newRow("no outline colour") << QByteArray("point p #112233 none") << 0 << "p" << 0xff112233u << 0u
                                           << 8.0 << 0;
    }
    void readsEachKindOfSymbol()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, type);
        QFETCH(QString, name);
        // A comment, a library line and a blank line come before each row's symbol, so every row
        // also checks that these are not taken as symbols.
        const QString path = write("kinds.vtstyle", "# a comment\nlibrary Topo\n\n" + line + "\n");
        const GXRefPtr<GXStyleDB> db = VTStyleLibraryFile::read(path);
        QVERIFY(db);
        QCOMPARE(db->GetName().toQString(), QString("Topo"));
        QCOMPARE(db->GetStyleCount(), 1);
        const GXRefPtr<GXStyle> style = db->FindStyle(type, name);
        QVERIFY(style);
        QTEST(uint(style->GetColor()), "color");
        QTEST(uint(style->GetOutlineColor()), "outline");
        QTEST(style->GetSize(), "size");
        QTEST(style->GetPattern(), "pattern");
    }

    // Each malformed line is expected to be dropped on its own while the file as a whole still
    // reads. A missing colour, an unknown pattern name or a trailing token rejects a line just as
    // an unknown kind does.
    void linesThatCannotBeUnderstoodAreSkipped()
    {
        const QString path = write("bad.vtstyle", "library Topo\n"
                                                  "circle 1 #ff0000\n"          // unknown kind
                                                  "point 2 red\n"               // not a colour
                                                  "point 3 #ff0000 #000 4\n"    // short colour
                                                  "line 4 #ff0000 #ff0000 -2\n" // negative size
                                                  "fill 5 #ff0000 #ff0000 1 zigzag\n"
                                                  "point \"6 #ff0000\n"         // open quote
                                                  "point 7\n"
                                                  "point 8 #ff0000 #ff0000 1 circle extra\n"
                                                  "point ok #00ff00\n");
        const GXRefPtr<GXStyleDB> db = VTStyleLibraryFile::read(path);
        QVERIFY(db);
        QCOMPARE(db->GetStyleCount(), 1);
        QVERIFY(db->FindStyle(GXStyle::ST_POINT, L"ok"));
    }

    // With no library line, the expected name is the file's base name without its suffix.
    void aFileWithoutLibraryLineIsNamedAfterTheFile()
    {
        const GXRefPtr<GXStyleDB> db = VTStyleLibraryFile::read(write("Cadastre.vtstyle", "point 1 #ff0000\n"));
        QVERIFY(db);
        QCOMPARE(db->GetName().toQString(), QString("Cadastre"));
    }

    // A missing path, a directory and a file holding a 10000-character line are all expected to
    // give a null library. The over-long line fails the whole file rather than being skipped like
    // the bad lines above.
    void unreadableFilesGiveNoLibrary()
    {
        QVERIFY(!VTStyleLibraryFile::read(m_dir.filePath("missing.vtstyle")));
        QVERIFY(!VTStyleLibraryFile::read(m_dir.path()));
        QVERIFY(!VTStyleLibraryFile::read(write("long.vtstyle", "library L\npoint " + QByteArray(10000, 'x') + "\n")));
    }

    // Names with quotes, a backslash and a leading '#' must survive writing and reading. So must a
    // half-transparent colour and a zero outline colour.
    void aWrittenLibraryReadsBackEqual()
    {
        GXRefPtr<GXStyleDB> db(new GXStyleDB(L"My symbols"));
        const GXRefPtr<GXStyle> point = testsupport::addStyle(db.get(), GXStyle::ST_POINT, "1101", 0xffe41a1cu);
        point->SetSize(12.5);
        point->SetPattern(4);
        const GXRefPtr<GXStyle> line = testsupport::addStyle(db.get(), GXStyle::ST_LINE, "a \"b\" \\ c", 0x80102030u);
        line->SetPattern(7);
        const GXRefPtr<GXStyle> fill = testsupport::addStyle(db.get(), GXStyle::ST_FILL, "#hash", 0xff00ff00u);
        fill->SetOutlineColor(0u);
        const QString path = m_dir.filePath("round.vtstyle");
        QVERIFY(VTStyleLibraryFile::write(db.get(), path));

        const GXRefPtr<GXStyleDB> back = VTStyleLibraryFile::read(path);
        QVERIFY(back);
        QCOMPARE(back->GetName().toQString(), QString("My symbols"));
        QCOMPARE(back->GetStyleCount(), 3);
        // Each original style is looked up in the read-back library by type and name and compared
        // field by field.
        for (const GXRefPtr<GXStyle>& style : db->GetStyles()) {
            const GXRefPtr<GXStyle> read = back->FindStyle(style->GetStyleType(), style->GetName());
            QVERIFY2(read, qPrintable(style->GetName().toQString()));
            QCOMPARE(read->GetColor(), style->GetColor());
            QCOMPARE(read->GetOutlineColor(), style->GetOutlineColor());
            QCOMPARE(read->GetSize(), style->GetSize());
            QCOMPARE(read->GetPattern(), style->GetPattern());
        }
    }

    // b is written before a, so the expected order can only come from file names. c.txt has
    // another suffix and is expected to be ignored.
    void aFolderIsLoadedInFileNameOrder()
    {
        QTemporaryDir folder;
        QFile b(folder.filePath("b.vtstyle")), a(folder.filePath("a.vtstyle")), other(folder.filePath("c.txt"));
        QVERIFY(b.open(QIODevice::WriteOnly) && b.write("library Second\n") > 0);
        QVERIFY(a.open(QIODevice::WriteOnly) && a.write("library First\n") > 0);
        QVERIFY(other.open(QIODevice::WriteOnly) && other.write("library Other\n") > 0);
        // Closing flushes the contents before loadFolder reads the files.
        b.close();
        a.close();
        other.close();
        // The return value counts the libraries loaded, here the two .vtstyle files.
        QCOMPARE(VTStyleLibraryFile::loadFolder(folder.path()), 2);
        const std::vector<GXRefPtr<GXStyleDB>> dbs = GXStyleSystem::instance.GetStyleDBs();
        QCOMPARE(int(dbs.size()), 2);
        QCOMPARE(dbs[0]->GetName().toQString(), QString("First"));
        QCOMPARE(dbs[1]->GetName().toQString(), QString("Second"));
        // A folder that does not exist is expected to load nothing and return 0.
        QCOMPARE(VTStyleLibraryFile::loadFolder(folder.filePath("missing")), 0);
    }
};

QTEST_MAIN(tst_StyleLibraryFile)
#include "tst_stylelibraryfile.moc"
