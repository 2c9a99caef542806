#pragma once

#include "VTApplication.h"
#include "VTQgisSavedTables.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QgsProjectionSelectionWidget;

/// Where to make the tables the map lacks, what they will be, and the
/// making itself, off the GUI thread; the made tables join the project as
/// layers.
class VTQgisMakeTablesDialog : public QDialog
{
    Q_OBJECT

public:
    VTQgisMakeTablesDialog(const QList<VTNewTable>& tables, QWidget* parent);

signals:
    /// After a try: the tables were made (and added) or nothing was.
    void tablesMade(bool made);

private slots:
    void updatePreview();
    void onBrowse();
    void onMake();

private:
    void showOutcome(const QString& error, const QStringList& names, const QStringList& unopened);

    QList<VTNewTable> m_tables;
    QList<VTObjects::VTQgisSavedConnection> m_connections;
    QComboBox* m_target;
    QLineEdit* m_geoPackage;
    QPushButton* m_browse;
    QComboBox* m_connection;
    QLineEdit* m_schema;
    QgsProjectionSelectionWidget* m_crs;
    QPlainTextEdit* m_preview;
    QLabel* m_status;
    QPushButton* m_make;
    bool m_busy = false;
};
