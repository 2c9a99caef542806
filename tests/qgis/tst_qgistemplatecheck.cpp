// A template checked against a QGIS project: the layers QGIS holds tell their
// field lengths, editability and coordinate systems, and each problem is
// found with its reason while a class the project takes raises none.

#include "QgisHostFixture.h"

#include "VTMapInfoProvider.h"
#include "VTObjects.h"
#include "VTSymbolicFeature.h"
#include "VTTemplateCheck.h"

#include <qgscoordinatereferencesystem.h>
#include <qgsmemoryproviderutils.h>
#include <qgsproject.h>
#include <qgsvectorfilewriter.h>
#include <qgsvectorlayer.h>

#include <QStandardItemModel>
#include <QTest>

using namespace hosttest;

namespace {

// Builds one template class: a VTSymbolicFeature that uses its code as its name, with target
// dataset, type number, render field and a single CODE field holding codeValue, attached to an
// item whose text comes from featureItemText. The test pairs type 1 with point layers and type 4
// with the polygon layer.
QStandardItem* classItem(const QString& code, const QString& dataset, int type, const QString& renderField,
                         const QString& codeValue)
{
    VTSymbolicFeature record;
    record.code = code;
    record.name = code;
    record.datasetName = dataset;
    record.type = type;
    record.renderField = renderField;
    VTSymbolicField field;
    field.fieldName = QStringLiteral("CODE");
    field.value = codeValue;
    record.fields << field;
    auto* item = new QStandardItem(featureItemText(code, code));
    setFeatureOf(item, record);
    return item;
}

} // namespace

class tst_QgisTemplateCheck : public QObject
{
    Q_OBJECT

private slots:
    // Each of the first five classes is set up to trip exactly one problem. The sixth differs from
    // the first only in its dataset's case and its value length, and is expected to raise nothing.
    void eachProblemOfAQgisProjectIsFoundWithItsReason()
    {
        QgisHostFixture host;
        // The project is in EPSG:3857, and every layer except Lakes shares it, so only 1104 gets a
        // coordinate-system finding.
        QgsProject::instance()->setCrs(QgsCoordinateReferenceSystem(QStringLiteral("EPSG:3857")));
        addGeoPackage(host, "wells.gpkg", "Wells", "Point", "EPSG:3857");
        QgsVectorLayer* pumps = addGeoPackage(host, "pumps.gpkg", "Pumps", "Point", "EPSG:3857");
        // Only the layer in the project is flagged read-only and the file stays writable, so
        // 1102's finding has to come from the layer as QGIS holds it.
        pumps->setReadOnly(true);
        addGeoPackage(host, "lakes.gpkg", "Lakes", "Polygon", "EPSG:4326");
        // Springs has the same CODE string(4) column and the same CRS as the GeoPackage layers, so
        // only its memory provider sets it apart, and that is what 1103 is reported for.
        QgsProject::instance()->addMapLayer(new QgsVectorLayer(
            QStringLiteral("Point?crs=EPSG:3857&field=CODE:string(4)"), QStringLiteral("Springs"),
            QStringLiteral("memory")));

        QStandardItemModel model;
        // A six-character value, "110100", against the width-4 CODE column gives the expected
        // reason "is 6 characters long, the column takes 4".
        model.appendRow(classItem("1101", "Wells", 1, "code", "110100"));
        model.appendRow(classItem("1102", "Pumps", 1, "CODE", "1102"));
        model.appendRow(classItem("1103", "Springs", 1, "CODE", "1103"));
        model.appendRow(classItem("1104", "Lakes", 4, "CODE", "1104"));
        // Same dataset as 1101 but type 3, which the test expects to match no layer; its reason
        // must still describe Wells as a point layer.
        model.appendRow(classItem("1105", "Wells", 3, "CODE", "1105"));
        // Lower-case "wells" with type 1 must match Wells, because no finding for 1106 is
        // expected.
        model.appendRow(classItem("1106", "wells", 1, "CODE", "1106"));

        const VTTemplateCheck::Result result = VTTemplateCheck::run(model, *host.provider()->getMap());
        QCOMPARE(result.classes, 6);
        // Four layers: Wells, Pumps, Lakes and Springs.
        QCOMPARE(result.layers, 4);
        QStringList found;
        // Each finding is flattened to "classText|layer|problem"; classText reads "1101[1101]"
        // because code and name are equal, and the expected list follows the model's row order.
        for (const VTCheckFinding& finding : result.findings) {
            found << finding.classText + "|" + finding.layer + "|" + VTCheckFinding::problemName(finding.problem);
            QVERIFY2(!finding.reason.isEmpty(), qPrintable(found.last()));
        }
        QCOMPARE(found, (QStringList{"1101[1101]|Wells|Value does not fit", "1102[1102]|Pumps|Cannot take features",
                                     "1103[1103]|Springs|Scratch layer", "1104[1104]|Lakes|Other coordinate system",
                                     "1105[1105]||No layer"}));
        QVERIFY2(result.findings.at(0).reason.contains("is 6 characters long, the column takes 4"),
                 qPrintable(result.findings.at(0).reason));
        QVERIFY2(result.findings.at(3).reason.contains("EPSG:4326") && result.findings.at(3).reason.contains("EPSG:3857"),
                 qPrintable(result.findings.at(3).reason));
        QVERIFY2(result.findings.at(4).reason.contains("Wells (a point layer)"), qPrintable(result.findings.at(4).reason));
    }

private:
    // A GeoPackage layer CODE varchar(4) in the project, under the dataset's name.
    static QgsVectorLayer* addGeoPackage(QgisHostFixture& host, const char* file, const char* dataset,
                                         const char* geometry, const char* crs)
    {
        // Writes a memory layer to a GeoPackage table named after the dataset in the fixture's
        // folder, then adds it back as an ogr layer, so the project holds a file-backed layer with
        // a width-4 CODE column.
        std::unique_ptr<QgsVectorLayer> memory(new QgsVectorLayer(
            QStringLiteral("%1?crs=%2&field=CODE:string(4)").arg(geometry, crs), dataset, QStringLiteral("memory")));
        const QString path = QDir(host.dir()).filePath(file);
        QgsVectorFileWriter::SaveVectorOptions options;
        options.driverName = QStringLiteral("GPKG");
        options.layerName = dataset;
        QString error;
        const auto written = QgsVectorFileWriter::writeAsVectorFormatV3(
            memory.get(), path, QgsProject::instance()->transformContext(), options, &error);
        // A failed write is only logged, and the layer is added anyway, so the assertions that
        // follow show the effect.
        if (written != QgsVectorFileWriter::NoError)
            qWarning("writing %s failed: %s", qPrintable(path), qPrintable(error));
        // "path|layername=name" is the ogr provider's way to pick the table written under
        // options.layerName.
        auto* layer = new QgsVectorLayer(path + QStringLiteral("|layername=") + dataset, dataset, QStringLiteral("ogr"));
        QgsProject::instance()->addMapLayer(layer);
        return layer;
    }
};

int main(int argc, char** argv)
{
    tst_QgisTemplateCheck test;
    return runQgisTest(argc, argv, &test);
}

#include "tst_qgistemplatecheck.moc"
