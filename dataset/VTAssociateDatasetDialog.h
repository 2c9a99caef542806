#pragma once

#include "GXLayer.h"

#include <QDialog>
#include <QMap>
#include <QModelIndex>
#include <QString>

namespace Ui {
class VTAssociateDatasetDialogBase;
}

/// Whether a template may fill the field, and so the field may select
/// symbols: editable, neither geometry nor system, and not one the host
/// reserves for itself.
bool isTemplateField(const VTObjects::GXField& field);

/// Modal dialog in which the user picks the dataset that feature classes are
/// captured into and the field that selects their symbols. Candidates are the
/// caller's layers plus any shape file opened here.
class VTAssociateDatasetDialog : public QDialog
{
    Q_OBJECT

public:
    using LayerTable = QMap<QString, VTObjects::GXRefPtr<VTObjects::GXFeatureLayer>>;

    /// The table is copied; layers opened in the dialog extend the copy only.
    VTAssociateDatasetDialog(const LayerTable& layerTable, QWidget* parent);
    ~VTAssociateDatasetDialog() override;

    /// The chosen dataset; empty unless the dialog was accepted.
    QString datasetName() const { return m_datasetName; }
    /// The chosen render field; empty unless the dialog was accepted with a field.
    QString renderField() const { return m_renderField; }
    /// The candidate layers, including those opened from shape files.
    LayerTable layerTable() const { return m_layerTable; }

private slots:
    void onOk();
    void onCancel();
    void onDatasetCurrentChanged(QModelIndex current, QModelIndex previous);
    void onFieldCurrentChanged(QModelIndex current, QModelIndex previous);
    void onOpen();

private:
    Q_DISABLE_COPY(VTAssociateDatasetDialog)

    static void logRefusedShapeFile(const QString& path, const QString& hostReason);

    QString m_datasetName;
    QString m_renderField;
    LayerTable m_layerTable;
    Ui::VTAssociateDatasetDialogBase* ui;
};
