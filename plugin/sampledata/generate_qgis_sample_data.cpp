// Writes the QGIS sample data from the sample catalogue and the sample text
// style library, so that no binary file is kept in the source tree:
//   OUTPUT/styles/<library>.xml   the symbols in QGIS's style export format
//   OUTPUT/data/topographic.gpkg  one layer for every dataset the catalogue names
//   OUTPUT/data/topographic.qgz   a project showing those layers in their symbols
// Run by the build as: generate_qgis_sample_data CATALOGUE VTSTYLE OUTPUT

#include <qgsapplication.h>
#include <qgscategorizedsymbolrenderer.h>
#include <qgscoordinatereferencesystem.h>
#include <qgsfeature.h>
#include <qgsfillsymbol.h>
#include <qgsfillsymbollayer.h>
#include <qgsgeometry.h>
#include <qgslinesymbol.h>
#include <qgslinesymbollayer.h>
#include <qgsmarkersymbol.h>
#include <qgsmarkersymbollayer.h>
#include <qgsproject.h>
#include <qgsprojectviewsettings.h>
#include <qgsreferencedgeometry.h>
#include <qgsstyle.h>
#include <qgsvectorfilewriter.h>
#include <qgsvectorlayer.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Pixel sizes of the text library become millimetres at QGIS's own 96 dpi
// assumption, so a symbol keeps its size on screen and scales in print.
constexpr double kMillimetresPerPixel = 0.26;
// EPSG:3857 measures in metres, so the sample coordinates below, which span 0 to 1000 across and 0
// to 700 up, draw a map about a kilometre wide.
const char* const kCrs = "EPSG:3857";

// One attribute a class sets: the field's name, its catalogue type code (mapped by variantType)
// and the value each feature of the class receives.
struct ClassField
{
    QString name;
    int type = 4;
    QString value;
};

// A catalogue class with its own fields only; a nested class does not inherit its parent's fields.
struct FeatureClass
{
    QString code;
    QString name;
    int type = 0;
    QString dataset;
    QString renderField;
    QVector<ClassField> fields;
};

// Type and render field come from the first class naming the dataset; later classes with a
// different type or render field do not change them.
struct Dataset
{
    QString name;
    int type = 0;
    QString renderField;
    QVector<ClassField> fields;
    QVector<FeatureClass> classes;
};

// One line of the text library; outline, size and pattern are already defaulted by
// readTextLibrary, so the symbol builders never see them missing.
struct TextSymbol
{
    QString kind;
    QString name;
    QColor color;
    QColor outline;
    double size = 1.0;
    QString pattern;
};

// The dataset and code must match catalogue names for the feature to be written and to receive its
// class's values.
struct SampleFeature
{
    const char* dataset;
    const char* code;
    const char* name;
    QString wkt;
};

// Only reports; every caller decides for itself whether to stop.
void fail(const QString& message)
{
    std::fprintf(stderr, "generate_qgis_sample_data: %s\n", qPrintable(message));
}

// A missing fieldType reads as 0, which variantType turns into a string field.
ClassField readField(const QXmlStreamAttributes& a)
{
    return {a.value(QLatin1String("fieldName")).toString(), a.value(QLatin1String("fieldType")).toInt(),
            a.value(QLatin1String("value")).toString()};
}

// Every class of the catalogue that names a dataset, at any depth.
bool readCatalogue(const QString& path, QVector<FeatureClass>& classes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&file);
    // A stack of the feature elements still open, so a field attaches to the innermost class and
    // nested classes are read at any depth.
    QVector<FeatureClass> open;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("feature")) {
            const QXmlStreamAttributes a = xml.attributes();
            open.append({a.value(QLatin1String("code")).toString(), a.value(QLatin1String("name")).toString(),
                         a.value(QLatin1String("type")).toInt(), a.value(QLatin1String("datasetName")).toString(),
                         a.value(QLatin1String("renderField")).toString(), {}});
        } else if (xml.isStartElement() && xml.name() == QLatin1String("field") && !open.isEmpty()) {
            // A field element outside every feature is skipped by the isEmpty test above.
            open.last().fields.append(readField(xml.attributes()));
        } else if (xml.isEndElement() && xml.name() == QLatin1String("feature") && !open.isEmpty()) {
            // Classes are appended when they close, so a nested class comes before the class
            // around it; classes without a datasetName are dropped here.
            if (!open.last().dataset.isEmpty())
                classes.append(open.last());
            open.removeLast();
        }
    }
    // A file that cannot be opened returns false without a message; main then prints its general
    // one.
    if (xml.hasError())
        fail(QStringLiteral("%1:%2: %3").arg(path).arg(xml.lineNumber()).arg(xml.errorString()));
    return !xml.hasError();
}

// A dataset's fields are the union of its classes' fields, in catalogue order.
QVector<Dataset> groupDatasets(const QVector<FeatureClass>& classes)
{
    QVector<Dataset> datasets;
    for (const FeatureClass& c : classes) {
        // A linear search keeps datasets in the order their first class appears; the counts are
        // small.
        auto it = std::find_if(datasets.begin(), datasets.end(), [&](const Dataset& d) { return d.name == c.dataset; });
        if (it == datasets.end()) {
            datasets.append({c.dataset, c.type, c.renderField, {}, {}});
            it = datasets.end() - 1;
        }
        for (const ClassField& f : c.fields) {
            // Fields match by name only, so a later class's field of the same name but another
            // type is ignored and the first type wins.
            if (std::none_of(it->fields.begin(), it->fields.end(), [&](const ClassField& g) { return g.name == f.name; }))
                it->fields.append(f);
        }
        it->classes.append(c);
    }
    return datasets;
}

// One symbol a line: kind name colour [outline [size [pattern]]]. Comment
// lines start with '#'; the sample names need no quoting, so none is read.
bool readTextLibrary(const QString& path, QString& library, QVector<TextSymbol>& symbols)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        // A blank line splits into no tokens and falls through both branches below, as does any
        // other two-token line.
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList t = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // A later library line replaces an earlier one.
        if (t.size() == 2 && t.at(0) == QLatin1String("library"))
            library = t.at(1);
        else if (t.size() >= 3)
            symbols.append({t.at(0), t.at(1), QColor(t.at(2)), QColor(t.value(3, t.at(2))),
                            t.value(4, QStringLiteral("1")).toDouble(), t.value(5, QStringLiteral("solid"))});
    }
    // Without a library name the output file would have no name, so that fails as well as an empty
    // list.
    return !library.isEmpty() && !symbols.isEmpty();
}


QgsSimpleMarkerSymbolLayerBase::Shape markerShape(const QString& pattern)
{
    static const QMap<QString, QgsSimpleMarkerSymbolLayerBase::Shape> shapes = {
        {QStringLiteral("circle"), QgsSimpleMarkerSymbolLayerBase::Circle},
        {QStringLiteral("square"), QgsSimpleMarkerSymbolLayerBase::Square},
        {QStringLiteral("triangle"), QgsSimpleMarkerSymbolLayerBase::EquilateralTriangle},
        {QStringLiteral("cross"), QgsSimpleMarkerSymbolLayerBase::Cross},
        {QStringLiteral("star"), QgsSimpleMarkerSymbolLayerBase::Star}};
    // An unknown or missing pattern draws a circle.
    return shapes.value(pattern, QgsSimpleMarkerSymbolLayerBase::Circle);
}

QgsSymbol* markerSymbol(const TextSymbol& t)
{
    // The text size becomes the marker's diameter: size 8 gives 8 × 0.26 = 2.08 mm.
    auto* layer = new QgsSimpleMarkerSymbolLayer(markerShape(t.pattern), t.size * kMillimetresPerPixel);
    layer->setColor(t.color);
    layer->setStrokeColor(t.outline);
    // A one-pixel outline, 0.26 mm.
    layer->setStrokeWidth(kMillimetresPerPixel);
    // The text library draws its cross in the fill colour: QGIS's cross is
    // all stroke.
    if (t.pattern == QLatin1String("cross")) {
        layer->setStrokeColor(t.color);
        layer->setStrokeWidth(2 * kMillimetresPerPixel);
    }
    return new QgsMarkerSymbol(QgsSymbolLayerList() << layer);
}

QgsSymbol* lineSymbol(const TextSymbol& t)
{
    static const QMap<QString, Qt::PenStyle> dashes = {{QStringLiteral("solid"), Qt::SolidLine},
                                                       {QStringLiteral("dash"), Qt::DashLine},
                                                       {QStringLiteral("dot"), Qt::DotLine},
                                                       {QStringLiteral("dashdot"), Qt::DashDotLine}};
    // Unknown dash names fall back to a solid line.
    auto* layer = new QgsSimpleLineSymbolLayer(t.color, t.size * kMillimetresPerPixel,
                                               dashes.value(t.pattern, Qt::SolidLine));
    // Flat caps keep a line from reaching past its end vertices by half its width.
    layer->setPenCapStyle(Qt::FlatCap);
    return new QgsLineSymbol(QgsSymbolLayerList() << layer);
}

QgsSymbol* fillSymbol(const TextSymbol& t)
{
    static const QMap<QString, Qt::BrushStyle> brushes = {{QStringLiteral("solid"), Qt::SolidPattern},
                                                          {QStringLiteral("hatch"), Qt::BDiagPattern},
                                                          {QStringLiteral("crosshatch"), Qt::DiagCrossPattern},
                                                          {QStringLiteral("horizontal"), Qt::HorPattern}};
    // For areas the size is the outline width, not a fill size; unknown patterns fill solid.
    auto* layer = new QgsSimpleFillSymbolLayer(t.color, brushes.value(t.pattern, Qt::SolidPattern), t.outline,
                                               Qt::SolidLine, t.size * kMillimetresPerPixel);
    return new QgsFillSymbol(QgsSymbolLayerList() << layer);
}

QgsSymbol* makeSymbol(const TextSymbol& t)
{
    // Any kind that is neither point nor line becomes an area symbol, so a typo in the kind still
    // yields a fill.
    if (t.kind == QLatin1String("point"))
        return markerSymbol(t);
    if (t.kind == QLatin1String("line"))
        return lineSymbol(t);
    return fillSymbol(t);
}

// Symbols are named after the class codes that use them and tagged with the
// library's name, as the Style Manager exports a tagged selection.
bool writeStyle(const QString& library, const QVector<TextSymbol>& symbols, const QString& path)
{
    QgsStyle style;
    // An in-memory database leaves nothing behind but the exported XML.
    if (!style.createMemoryDatabase())
        return false;
    for (const TextSymbol& t : symbols) {
        // The style owns each symbol it is given; the first failure stops the export with no file
        // written.
        if (!style.addSymbol(t.name, makeSymbol(t), true)
            || !style.tagSymbol(QgsStyle::SymbolEntity, t.name, QStringList() << library))
            return false;
    }
    // The styles folder may not exist yet under a fresh output folder.
    return QDir().mkpath(QFileInfo(path).absolutePath()) && style.exportXml(path);
}

QString box(double x, double y, double w, double h)
{
    // The ring runs from the lower-left corner and closes on it: box(520, 180, 50, 40) gives
    // POLYGON((520 180,520 220,570 220,570 180,520 180)).
    return QStringLiteral("POLYGON((%1 %2,%1 %4,%3 %4,%3 %2,%1 %2))").arg(x).arg(y).arg(x + w).arg(y + h);
}

// The demo's sample shapes, so both hosts start from the same map.
QVector<SampleFeature> sampleFeatures()
{
    // A feature whose dataset the catalogue lacks is never written; one whose code matches no
    // class still gets its code and name.
    return {
        {"HydroLine", "2101", "Mill River",
         QStringLiteral("LINESTRING(0 520,120 560,240 530,330 470,450 455,560 490,700 470,820 410,1000 380)")},
        {"HydroLine", "2102", "Old Canal", QStringLiteral("LINESTRING(330 470,360 360,380 250,395 140,410 0)")},
        {"HydroLine", "2103", "North Ditch", QStringLiteral("LINESTRING(700 470,720 560,760 620,800 700)")},
        {"BuildingArea", "3101", "Mill House", box(520, 180, 50, 40)},
        {"BuildingArea", "3101", "Miller's Cottage", box(585, 180, 40, 40)},
        {"BuildingArea", "3101", "Bakery", box(520, 110, 45, 50)},
        {"BuildingArea", "3103", "Town Hall", box(600, 100, 60, 55)},
        {"BuildingArea", "3102", "Sawmill", box(760, 120, 130, 80)},
        {"BuildingArea", "3104", "New School", box(120, 170, 60, 45)},
        {"VegetationArea", "8101", "Miller's Wood", box(40, 560, 200, 110)},
        {"VegetationArea", "8102", "Old Orchard", box(860, 560, 120, 90)},
    };
}

QVariant::Type variantType(int fieldType)
{
    // Codes 1 and 2 become integers, 3 double, 5 date; every other code, 4 and 0 included, becomes
    // a string.
    switch (fieldType) {
    case 1:
    case 2:
        return QVariant::Int;
    case 3:
        return QVariant::Double;
    case 5:
        return QVariant::Date;
    default:
        return QVariant::String;
    }
}

QString geometryName(int classType)
{
    // Type 1 is a point layer and 3 a line layer; any other type is taken as polygons.
    return classType == 1 ? QStringLiteral("Point") : classType == 3 ? QStringLiteral("LineString")
                                                                     : QStringLiteral("Polygon");
}

// A sample feature carries its class's values, then its own code and name.
QgsFeature makeFeature(const Dataset& dataset, const QgsFields& fields, const SampleFeature& sample)
{
    QgsFeature feature(fields);
    // Every class with the sample's code contributes, so should a code appear twice in a dataset,
    // the later class's values win.
    for (const FeatureClass& c : dataset.classes) {
        if (c.code != QLatin1String(sample.code))
            continue;
        for (const ClassField& f : c.fields)
            feature.setAttribute(f.name, f.value);
    }
    // Set after the class values, so a class field called CODE or NAME is overwritten by the
    // sample's own.
    feature.setAttribute(QStringLiteral("CODE"), QString::fromLatin1(sample.code));
    feature.setAttribute(QStringLiteral("NAME"), QString::fromUtf8(sample.name));
    feature.setGeometry(QgsGeometry::fromWkt(sample.wkt));
    return feature;
}

std::unique_ptr<QgsVectorLayer> memoryLayer(const Dataset& dataset)
{
    // A memory provider URI such as "Polygon?crs=EPSG:3857".
    auto layer = std::make_unique<QgsVectorLayer>(
        QStringLiteral("%1?crs=%2").arg(geometryName(dataset.type), QLatin1String(kCrs)), dataset.name,
        QStringLiteral("memory"));
    QList<QgsField> fields;
    for (const ClassField& f : dataset.fields)
        fields << QgsField(f.name, variantType(f.type));
    layer->dataProvider()->addAttributes(fields);
    // Without this the layer's fields stay empty and the features below would be built with no
    // attributes.
    layer->updateFields();
    QgsFeatureList features;
    for (const SampleFeature& sample : sampleFeatures()) {
        if (dataset.name == QLatin1String(sample.dataset))
            features << makeFeature(dataset, layer->fields(), sample);
    }
    layer->dataProvider()->addFeatures(features);
    return layer;
}

bool writeGeoPackage(const QVector<Dataset>& datasets, const QString& path)
{
    // Deleting first means no layer from an earlier run survives into the new file.
    QFile::remove(path);
    for (const Dataset& dataset : datasets) {
        const std::unique_ptr<QgsVectorLayer> layer = memoryLayer(dataset);
        QgsVectorFileWriter::SaveVectorOptions options;
        options.driverName = QStringLiteral("GPKG");
        options.layerName = dataset.name;
        options.fileEncoding = QStringLiteral("UTF-8");
        // The first dataset creates the file; each later one adds its layer to it.
        options.actionOnExistingFile = QFile::exists(path) ? QgsVectorFileWriter::CreateOrOverwriteLayer
                                                           : QgsVectorFileWriter::CreateOrOverwriteFile;
        QString error;
        if (QgsVectorFileWriter::writeAsVectorFormatV3(layer.get(), path, QgsCoordinateTransformContext(), options,
                                                       &error)
            != QgsVectorFileWriter::NoError) {
            // The first failing dataset stops the run; the layers written before it stay in the
            // file.
            fail(QStringLiteral("%1: %2").arg(dataset.name, error));
            return false;
        }
    }
    return true;
}

QgsCategorizedSymbolRenderer* classRenderer(const Dataset& dataset, QgsStyle& style)
{
    QgsCategoryList categories;
    for (const FeatureClass& c : dataset.classes) {
        // The style hands back a copy, which the category then owns; a class with no symbol named
        // after its code gets no category and draws with no symbol.
        if (QgsSymbol* symbol = style.symbol(c.code))
            categories << QgsRendererCategory(c.code, symbol, QStringLiteral("%1[%2]").arg(c.code, c.name));
    }
    return new QgsCategorizedSymbolRenderer(dataset.renderField, categories);
}

// Areas below lines below points, so nothing captured hides another class.
QVector<Dataset> drawingOrder(QVector<Dataset> datasets)
{
    // Higher type numbers first (type 3 before type 1); the stable sort keeps catalogue order
    // among datasets of the same type.
    std::stable_sort(datasets.begin(), datasets.end(), [](const Dataset& a, const Dataset& b) {
        return a.type > b.type;
    });
    return datasets;
}

bool writeProject(const QVector<Dataset>& datasets, const QString& stylePath, const QString& gpkgPath,
                  const QString& projectPath)
{
    QgsStyle style;
    // Reading back the exported XML gives the project exactly the symbols the user receives in the
    // styles folder.
    if (!style.createMemoryDatabase() || !style.importXml(stylePath))
        return false;
    QgsProject project;
    const QgsCoordinateReferenceSystem crs(QString::fromLatin1(kCrs));
    project.setCrs(crs);
    // The features' extent, 0–1000 by 0–700, with a 20-unit margin on each side.
    project.viewSettings()->setDefaultViewExtent(QgsReferencedRectangle(QgsRectangle(-20, -20, 1020, 720), crs));
    project.setTitle(QStringLiteral("Topographic sample"));
    for (const Dataset& dataset : drawingOrder(datasets)) {
        // Each layer is read back from the GeoPackage, so the project refers to the written file
        // rather than to the memory layers.
        auto* layer = new QgsVectorLayer(QStringLiteral("%1|layername=%2").arg(gpkgPath, dataset.name), dataset.name,
                                         QStringLiteral("ogr"));
        if (!layer->isValid()) {
            fail(QStringLiteral("cannot read back %1").arg(dataset.name));
            // The project does not own a layer until addMapLayer, so a failed one is deleted here.
            delete layer;
            return false;
        }
        layer->setRenderer(classRenderer(dataset, style));
        project.addMapLayer(layer);
    }
    // The .qgz suffix makes QgsProject write a zipped project.
    return project.write(projectPath);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s CATALOGUE VTSTYLE OUTPUT_FOLDER\n", argv[0]);
        // Exit code 2 means wrong usage; 1 means the data could not be read or written.
        return 2;
    }
    // QGIS keeps a profile of settings and databases; the build's goes away
    // with the run instead of landing in the user's home.
    QTemporaryDir profile;
    // The false selects QGIS without a GUI, which a build step running without a display needs.
    QgsApplication app(argc, argv, false, profile.path());
    QgsApplication::setPrefixPath(QStringLiteral(VT_QGIS_PREFIX), true);
    // Providers, including memory and ogr, are available only after this call.
    QgsApplication::initQgis();

    // Made absolute so the paths written into the project do not depend on the working folder.
    const QString output = QFileInfo(QFile::decodeName(argv[3])).absoluteFilePath();
    QVector<FeatureClass> classes;
    QString library;
    QVector<TextSymbol> symbols;
    if (!readCatalogue(QFile::decodeName(argv[1]), classes) || classes.isEmpty()
        || !readTextLibrary(QFile::decodeName(argv[2]), library, symbols)) {
        fail(QStringLiteral("cannot read the catalogue or the style library"));
        return 1;
    }
    const QVector<Dataset> datasets = groupDatasets(classes);
    const QString stylePath = QStringLiteral("%1/styles/%2.xml").arg(output, library);
    const QString gpkgPath = output + QStringLiteral("/data/topographic.gpkg");
    // The order matters and && stops at the first failure: the project reads the style file and
    // the GeoPackage written before it.
    const bool ok = writeStyle(library, symbols, stylePath) && QDir().mkpath(output + QStringLiteral("/data"))
                    && writeGeoPackage(datasets, gpkgPath)
                    && writeProject(datasets, stylePath, gpkgPath, output + QStringLiteral("/data/topographic.qgz"));
    if (!ok)
        fail(QStringLiteral("cannot write the sample data under %1").arg(output));
    // Runs on failure too, so QGIS shuts down before the temporary profile folder is removed.
    QgsApplication::exitQgis();
    return ok ? 0 : 1;
}
