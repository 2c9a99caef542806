#pragma once

#include <QFrame>

class QLineEdit;
class QModelIndex;
class QSortFilterProxyModel;
class QTreeView;
class VTTemplateChoiceModel;
class VTTemplateStore;

/// A pop-up list of the catalogue's templates with a line that keeps those
/// whose name holds what the user types: the way to a template among more
/// than a menu can show. Enter or a click chooses; Escape or a click
/// elsewhere closes it.
class VTTemplateChooser : public QFrame
{
    Q_OBJECT

public:
    VTTemplateChooser(VTTemplateStore* store, QWidget* parent);

    VTTemplateChoiceModel* model() const { return m_model; }

    /// Shows the whole list below anchor (above it when there is more room
    /// there), within the available area of anchor's screen, with the entry
    /// current at the catalogue's position current.
    void popup(QWidget* anchor, int current);

signals:
    /// The user chose the entry at that position of the catalogue.
    void chosen(int entry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Q_DISABLE_COPY(VTTemplateChooser)

    void onFilterChanged(const QString& text);
    void choose(const QModelIndex& index);
    void place(QWidget* anchor);

    VTTemplateChoiceModel* m_model;
    QLineEdit* m_filter;
    QSortFilterProxyModel* m_proxy;
    QTreeView* m_view;
};
