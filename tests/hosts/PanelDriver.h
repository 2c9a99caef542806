#pragma once

// Drives a panel over either host as a user does: a template in the host's
// folder, a panel on screen, a class double-clicked in its tree.

#include "HostFixture.h"
#include "VTControlSymbolicMapping.h"

#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace hosttest {

/// Writes content as the template fileName of the host's folder and opens a
/// shown panel over the host; null when the file or the window fails.
inline std::unique_ptr<VTControlSymbolicMapping> openPanel(HostFixture& host, const QString& fileName,
                                                           const QByteArray& content)
{
    QFile file(QDir(host.templateFolder()).filePath(fileName));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return nullptr;
    file.close();
    auto panel = std::make_unique<VTControlSymbolicMapping>(host.provider(), nullptr);
    panel->show();
    if (!QTest::qWaitForWindowExposed(panel.get()))
        return nullptr;
    return panel;
}

/// Clicks and double-clicks the class whose text is text, wherever it is in
/// the tree; false when the tree has no such class.
inline bool activateClass(VTControlSymbolicMapping& panel, const QString& text)
{
    auto* tree = panel.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = tree ? qobject_cast<QStandardItemModel*>(tree->model()) : nullptr;
    if (!model)
        return false;
    const QModelIndexList found =
        model->match(model->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return false;
    tree->expandAll();
    tree->scrollTo(found.first());
    const QPoint centre = tree->visualRect(found.first()).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, centre);
    return true;
}

} // namespace hosttest
