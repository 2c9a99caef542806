#pragma once

#include <QList>
#include <QString>

class QStandardItem;
class QStandardItemModel;

/// Items of column 0, at every depth, whose text contains the keyword
/// ignoring case: each item before its children, rows in order.
QList<QStandardItem*> findFeatureItems(const QStandardItemModel* model, const QString& keyword);
