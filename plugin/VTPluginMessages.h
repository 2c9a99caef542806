#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QgsMessageBar;

/// Shows the panel library's messages (logging category "vtcsm") where a QGIS
/// user looks: each in QGIS's message log under the plug-in's own tab, and a
/// template that could not be saved also in the message bar above the map.
/// Every message still reaches the message handler that was there before.
/// One instance at a time; it takes its handler back when it goes.
class VTPluginMessages : public QObject
{
public:
    VTPluginMessages(const QString& tab, QgsMessageBar* messageBar);
    ~VTPluginMessages() override;

    /// What a message of the category does in QGIS; the handler calls it on
    /// the GUI thread.
    void show(const QString& message);

    /// The library's message for a template, new template or export not written.
    static bool isFailedSave(const QString& message);

private:
    QString m_tab;
    QPointer<QgsMessageBar> m_messageBar;
};
