// The template catalogue over a team's folder: what listing the folder costs
// at start, with and without following it, and how soon a second store sees
// a template that appears.
#include "BenchSupport.h"

#include "VTTemplateStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const int templates = 200;
    for (int i = 0; i < templates; ++i)
        writeFile(dir.filePath(QStringLiteral("t%1.xml").arg(i)), benchTemplateXml(i, 50));

    // The stores outlive the timing: closing a watch costs the kernel a
    // grace period, which belongs to the end of a session, not its start.
    std::vector<std::unique_ptr<VTTemplateStore>> kept;
    const double scanMs = medianMs(15, [&] {
        kept.push_back(std::make_unique<VTTemplateStore>(dir.path(), QMap<int, QIcon>()));
        kept.back()->scan();
    });
    const double watchedMs = medianMs(15, [&] {
        kept.push_back(std::make_unique<VTTemplateStore>(dir.path(), QMap<int, QIcon>()));
        kept.back()->scan();
        kept.back()->watch();
    });
    std::printf("templates  scan ms  scan+watch ms  ratio\n%9d  %7.2f  %13.2f  %5.2f\n", templates, scanMs,
                watchedMs, watchedMs / scanMs);

    VTTemplateStore follower(dir.path(), {});
    follower.scan();
    follower.watch();
    QElapsedTimer seen;
    seen.start();
    writeFile(dir.filePath(QStringLiteral("new.xml")), benchTemplateXml(templates, 50));
    while (follower.entries().size() == templates && seen.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::printf("a new template is listed by a following store after %lld ms (the store waits 100 ms for a burst)\n",
                static_cast<long long>(seen.elapsed()));
    return 0;
}
