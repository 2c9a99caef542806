// Times the feature search over a tree of about 100,000 classes against a bare
// depth-first walk that compares the same texts, and prints medians and ratios.

#include "PanelAccess.h"
#include "VTFeatureSearch.h"
#include "VTSymbolicFeature.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Builds a tree of 100 groups, each with 10 subgroups of 99 leaves, into the panel's own model:
// 100,100 classes, since groups and subgroups are classes too. For three keywords it times four
// searches: a bare recursive walk over item texts, findFeatureItems, the panel's onFind slot
// driven through its line edit, and QStandardItemModel::findItems. Each search runs 15 times per
// keyword, and the medians are printed with ratios to the bare walk. The program fails when the
// bare hits, the search count and the panel's find results disagree.
constexpr int Groups = 100;
constexpr int Subgroups = 10;
constexpr int Leaves = 99;
constexpr int Runs = 15;

QStandardItem* classItem(int number)
{
    // The code is the number's hundreds in four digits, then its remainder: 4242 gives 0042_42,
    // and 123 gives 0001_23.
    const QString code = QStringLiteral("%1_%2").arg(number / 100, 4, 10, QLatin1Char('0')).arg(number % 100);
    auto* item = new QStandardItem(featureItemText(code, QStringLiteral("Class %1").arg(number)));
    VTSymbolicFeature feature;
    feature.code = code;
    feature.name = QStringLiteral("Class %1").arg(number);
    // Types cycle through 1 to 4.
    feature.type = 1 + number % 4;
    setFeatureOf(item, feature);
    return item;
}

int fillModel(QStandardItemModel* model)
{
    int number = 0;
    for (int g = 0; g < Groups; ++g) {
        QStandardItem* group = classItem(number++);
        for (int s = 0; s < Subgroups; ++s) {
            QStandardItem* subgroup = classItem(number++);
            QList<QStandardItem*> leaves;
            for (int l = 0; l < Leaves; ++l)
                leaves << classItem(number++);
            subgroup->appendRows(leaves);
            group->appendRow(subgroup);
        }
        model->appendRow(group);
    }
    // 100 × (1 + 10 × (1 + 99)) = 100,100.
    return number;
}

// Counts every column-0 item at any depth whose text contains the keyword regardless of case; the
// search results must match this count exactly.
void bareWalk(const QStandardItem* parent, const QString& keyword, int& hits)
{
    for (int row = 0; row < parent->rowCount(); ++row) {
        const QStandardItem* item = parent->child(row, 0);
        if (item->text().contains(keyword, Qt::CaseInsensitive))
            ++hits;
        if (item->hasChildren())
            bareWalk(item, keyword, hits);
    }
}

double medianMs(std::vector<qint64>& samples)
{
    std::sort(samples.begin(), samples.end());
    // The upper median: index size/2, which is the eighth of 15 sorted samples.
    return samples[samples.size() / 2] / 1e6;
}

qint64 timeNs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    VTControlSymbolicMapping panel(nullptr, nullptr);
    PanelAccess access(&panel);
    QStandardItemModel* model = access.model();
    const int items = fillModel(model);
    auto* line = panel.findChild<QLineEdit*>(QStringLiteral("lineEdit"));

    std::printf("feature search over %d items in a view-attached model, median of %d runs\n", items, Runs);
    std::printf("%-12s %8s %12s %12s %12s %12s %8s %8s\n", "keyword", "matches", "bare ms", "search ms", "onFind ms",
                "findItems ms", "ratio", "onFind");

    // One narrow keyword, one in capitals with many matches to test case folding, and a bracket to
    // test that every route treats the keyword as plain text, since all counts must agree.
    for (const QString& keyword : {QStringLiteral("class 4242"), QStringLiteral("CLASS 9"), QStringLiteral("[")}) {
        std::vector<qint64> bare, search, press, findItems;
        int hits = 0;
        int found = 0;
        for (int run = 0; run < Runs; ++run) {
            bare.push_back(timeNs([&] {
                hits = 0;
                bareWalk(model->invisibleRootItem(), keyword, hits);
            }));
            search.push_back(timeNs([&] { found = findFeatureItems(model, keyword).size(); }));
            // Cleared first so that setting the same keyword again still changes the text on later
            // runs.
            line->clear();
            line->setText(keyword);
            // Calls the slot by name, which needs no access to it; the panel lives on this thread,
            // so the call runs directly.
            press.push_back(timeNs([&] { QMetaObject::invokeMethod(&panel, "onFind"); }));
            findItems.push_back(timeNs([&] {
                // The result is dropped. MatchContains without MatchCaseSensitive compares
                // regardless of case, like the other routes.
                model->findItems(keyword, Qt::MatchContains | Qt::MatchRecursive, 0);
            }));
        }
        // The panel's results are those of the last run's onFind.
        if (hits != found || access.findResults().size() != found) {
            std::fprintf(stderr, "mismatch for %s: bare %d, search %d\n", qPrintable(keyword), hits, found);
            return 1;
        }
        const double bareMs = medianMs(bare);
        const double searchMs = medianMs(search);
        const double pressMs = medianMs(press);
        std::printf("%-12s %8d %12.2f %12.2f %12.2f %12.2f %7.2fx %7.2fx\n", qPrintable("\"" + keyword + "\""), found,
                    bareMs, searchMs, pressMs, medianMs(findItems), searchMs / bareMs, pressMs / bareMs);
    }
    std::printf("goal: search at most 1.5x the bare walk\n");
    return 0;
}
