// The template menu and its chooser over a team's catalogue of thousands of
// templates: building the menu, following an entry that comes and one that
// goes and the catalogue going away and coming back, showing the menu,
// opening the chooser and filtering it, each a median of wall and CPU times
// on the GUI thread.
#include "BenchSupport.h"

#include "VTFolderLocation.h"
#include "VTTemplateChooser.h"
#include "VTTemplateMenu.h"
#include "VTTemplateStore.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdio>
#include <memory>

namespace {

/// A team's folder that goes away and comes back when told, as a database
/// location that loses its server.
class SwitchableFolder : public VTFolderLocation
{
public:
    using VTFolderLocation::VTFolderLocation;
    bool reachable() const override { return m_reachable; }
    QString unreachableReason() const override { return m_reachable ? QString() : QStringLiteral("no answer"); }
    QDateTime unreachableSince() const override { return m_reachable ? QDateTime() : m_since; }
    void setReachable(bool reachable)
    {
        m_reachable = reachable;
        m_since = QDateTime::currentDateTime();
        emit reachabilityChanged();
    }

private:
    bool m_reachable = true;
    QDateTime m_since;
};

void writeTemplates(const QString& folder, int count)
{
    for (int i = 0; i < count; ++i) {
        QFile file(QStringLiteral("%1/t%2.xml").arg(folder).arg(i));
        if (file.open(QIODevice::WriteOnly))
            file.write(benchTemplateXml(i, 1));
    }
}

/// The panel's template menu as the panel builds it: its four commands, then
/// the catalogue's entries.
QMenu* buildMenu(VTTemplateMenu* templates, QToolButton* button)
{
    auto* menu = new QMenu(button);
    for (const char* text : {"Import", "New", "Delete", "Management"})
        menu->addAction(new QAction(QString::fromLatin1(text), menu));
    templates->fillMenu(menu);
    button->setMenu(menu);
    return menu;
}

void printRow(const char* what, const MedianTimes& small, const MedianTimes& large)
{
    std::printf("%-34s %9.2f %9.2f %9.2f %9.2f\n", what, small.wallMs, small.cpuMs, large.wallMs, large.cpuMs);
}

struct Figures
{
    MedianTimes build, add, remove, away, back, popup, markedPopup, firstChooser, chooser, filter;
};

Figures measure(int count)
{
    QTemporaryDir dir;
    QTemporaryDir team;
    writeTemplates(team.path(), count);
    VTTemplateStore store(dir.path(), {});
    auto* location = new SwitchableFolder(team.path());
    store.addLocation(location);
    store.scan();
    QToolButton button;
    button.show();
    Figures figures;
    const int runs = 9;

    // What a panel's end costs is not its start's: each menu built is taken
    // down outside the timing.
    std::unique_ptr<QObject> built;
    figures.build = medianTimes(
        runs,
        [&] {
            built = std::make_unique<QObject>();
            buildMenu(new VTTemplateMenu(&store, built.get()), &button);
        },
        [&] {
            delete button.menu();
            built.reset();
        });
    delete button.menu();
    built.reset();

    QObject panel;
    VTTemplateMenu templates(&store, &panel);
    QMenu* menu = buildMenu(&templates, &button);
    int added = 0;
    figures.add = medianTimes(runs, [&] {
        const QString name = QStringLiteral("added %1").arg(++added);
        store.add(name, dir.filePath(name + QStringLiteral(".xml")), TemplateInfo{name, QString()});
    });
    figures.remove = medianTimes(runs, [&] { store.removeChecked(); });
    figures.popup = medianTimes(
        runs,
        [&] {
            menu->popup(button.mapToGlobal(QPoint(0, button.height())));
            QApplication::processEvents();
        },
        [&] { menu->hide(); });
    menu->hide();

    figures.firstChooser = timeOnce([&] {
        templates.openChooser();
        QApplication::processEvents();
    });
    VTTemplateChooser* chooser = templates.chooser();
    figures.chooser = medianTimes(
        runs,
        [&] {
            templates.openChooser();
            QApplication::processEvents();
        },
        [&] { chooser->hide(); });
    auto* filter = chooser->findChild<QLineEdit*>(QStringLiteral("templateFilter"));
    figures.filter = medianTimes(
        runs,
        [&] {
            filter->setText(QStringLiteral("T12"));
            QApplication::processEvents();
        },
        [&] {
            filter->clear();
            QApplication::processEvents();
        });
    chooser->hide();
    // The menu and the chooser's list both follow the catalogue's state;
    // the menu marks its entries when it next opens.
    figures.away = medianTimes(
        runs, [&] { location->setReachable(false); }, [&] { location->setReachable(true); });
    figures.back = medianTimes(
        runs, [&] { location->setReachable(true); }, [&] { location->setReachable(false); });
    bool reachable = false;
    figures.markedPopup = medianTimes(
        runs,
        [&] {
            menu->popup(button.mapToGlobal(QPoint(0, button.height())));
            QApplication::processEvents();
        },
        [&] {
            menu->hide();
            location->setReachable(reachable = !reachable);
        });
    menu->hide();
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const Figures small = measure(2000);
    const Figures large = measure(10000);
    std::printf("%-34s %19s %19s\n", "median ms (wall, GUI thread CPU)", "2,000 entries", "10,000 entries");
    printRow("build the menu", small.build, large.build);
    printRow("an entry added (New, Import)", small.add, large.add);
    printRow("the open entry deleted", small.remove, large.remove);
    printRow("the catalogue goes away (marked)", small.away, large.away);
    printRow("the catalogue answers again", small.back, large.back);
    printRow("show the menu", small.popup, large.popup);
    printRow("show it, the catalogue away or back", small.markedPopup, large.markedPopup);
    printRow("open the chooser, first time", small.firstChooser, large.firstChooser);
    printRow("open the chooser", small.chooser, large.chooser);
    printRow("filter the chooser (\"T12\")", small.filter, large.filter);
    std::printf("goal: the chooser opens in <= 100 ms at 10,000 entries\n");
    return 0;
}
