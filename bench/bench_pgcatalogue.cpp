// A team's catalogue in PostgreSQL, in a cluster of its own
// (tools/pgcluster.sh): what listing 200 templates costs at a panel's start,
// against the same templates in a folder, and how soon a second connection
// hears of a save.
#include "BenchSupport.h"
#include "LocationCalls.h"

#include "VTPgCatalogue.h"
#include "VTTemplateStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Starts a private PostgreSQL cluster through tools/pgcluster.sh and fills a catalogue named bench
// with 200 templates of 50 classes. It then times a template store's scan with that catalogue
// added, waiting until the catalogue reports its listing, as a median of 15 runs. Next it opens
// two connections, lets one watch, saves a template through the other, and reports how long the
// watcher takes to emit changed, capped at five seconds. cluster runs the script with a command
// and a directory, waits up to two minutes and returns its trimmed standard output; for start that
// is the port, and empty means no cluster.
QString cluster(const QString& command, const QString& dir)
{
    QProcess process;
    process.start(QStringLiteral("bash"), {QStringLiteral(VT_SOURCE_DIR "/tools/pgcluster.sh"), command, dir});
    process.waitForFinished(120000);
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString port = cluster(QStringLiteral("start"), dir.path());
    if (port.isEmpty()) {
        std::fprintf(stderr, "no PostgreSQL cluster\n");
        return 1;
    }
    const QMap<QString, QString> options = {{"host", "127.0.0.1"}, {"port", port}, {"dbname", "postgres"},
                                            {"user", "postgres"}};
    const int templates = 200;
    {
        // Scoped so the filling connection is gone before any timing starts.
        VTPgCatalogue writer(QStringLiteral("bench"), options, QString());
        for (int i = 0; i < templates; ++i) {
            const QString name = QStringLiteral("t%1").arg(i);
            storeNow(writer, writer.newLocator(name), benchTemplateXml(i, 50), {QStringLiteral("T%1").arg(i), "Lib"}, {});
        }
    }
    // An empty folder for the store's own templates, so the listing cost is the catalogue's alone.
    const QTemporaryDir ownFolder;
    const double scanMs = medianMs(15, [&] {
        VTTemplateStore store(ownFolder.path(), {});
        // A fresh catalogue on each run, so every run pays for connecting as well as listing.
        auto* catalogue = new VTPgCatalogue(QStringLiteral("bench"), options, QString());
        store.addLocation(catalogue);
        store.scan();
        // The listing comes from the catalogue's own thread.
        while (!catalogue->listed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    });
    std::printf("templates  connect+list ms\n%9d  %15.2f\n", templates, scanMs);

    VTPgCatalogue writer(QStringLiteral("bench"), options, QString());
    VTPgCatalogue follower(QStringLiteral("bench"), options, QString());
    follower.watch();
    bool heard = false;
    QObject::connect(&follower, &VTCatalogueLocation::changed, [&] { heard = true; });
    QElapsedTimer seen;
    seen.start();
    storeNow(writer, writer.newLocator(QStringLiteral("new")), benchTemplateXml(templates, 50), {"New", "Lib"}, {});
    // Events are pumped in 10 ms slices. If nothing is heard, the printed time is the five-second
    // cap rather than a delivery time.
    while (!heard && seen.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::printf("a save is heard by another connection after %lld ms\n", static_cast<long long>(seen.elapsed()));
    // Stops the cluster started in the temporary directory before that directory is removed.
    cluster(QStringLiteral("stop"), dir.path());
    return 0;
}
