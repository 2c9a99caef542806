#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QStandardItem;
class QStandardItemModel;

/// The panel's search through its feature tree: the keyword of the last
/// search, the items it found in tree order and which of them was selected
/// last. The items point into the tree, so the search starts over whenever
/// rows of the tree go.
class VTFeatureFinder : public QObject
{
    Q_OBJECT

public:
    VTFeatureFinder(QStandardItemModel* model, QObject* parent);

    /// The item a press of the search button selects for the keyword: the
    /// match after the one selected last, the first again after the last
    /// one; null when nothing matches. A keyword other than the last one, or
    /// the last one after it found nothing, searches afresh.
    QStandardItem* next(const QString& keyword);
    /// Forgets the keyword, the results and the position.
    void reset();

    const QList<QStandardItem*>& findResults() const { return m_findResults; }
    const QString& findKeyword() const { return m_findKeyword; }
    int findPos() const { return m_findPos; }

private:
    Q_DISABLE_COPY(VTFeatureFinder)

    QStandardItemModel* m_model;
    QList<QStandardItem*> m_findResults;
    QString m_findKeyword;
    int m_findPos = -1;
};
