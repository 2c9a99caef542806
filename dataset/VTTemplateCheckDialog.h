#pragma once

#include "VTTemplateCheck.h"

#include <QDialog>
#include <QList>

class QSortFilterProxyModel;
class QStandardItemModel;

namespace Ui {
class VTTemplateCheckDialogBase;
}

/// The findings of a check as a table the user sorts, filters, copies and
/// saves as CSV: class, layer, problem and why.
class VTTemplateCheckDialog : public QDialog
{
    Q_OBJECT

public:
    VTTemplateCheckDialog(const VTTemplateCheck::Result& result, QWidget* parent);
    ~VTTemplateCheckDialog() override;

    /// The rows as shown (sorted and filtered), as CSV with a header line.
    QString shownAsCsv() const;

private slots:
    void onFilterChanged(const QString& text);
    void onCopy();
    void onSave();
    void onMakeTables();

private:
    Q_DISABLE_COPY(VTTemplateCheckDialog)

    QString shownRows(QChar separator, bool quote) const;

    Ui::VTTemplateCheckDialogBase* ui;
    QStandardItemModel* m_findings;
    QSortFilterProxyModel* m_shown;
    QList<VTNewTable> m_newTables;
};
