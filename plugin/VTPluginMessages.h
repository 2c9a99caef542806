#pragma once

#include "VTControlSymbolicMapping.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QgsMessageBar;

/// Shows the panel library's messages where a QGIS user looks: each message
/// of its logging category "vtcsm" in QGIS's message log under the plug-in's
/// own tab, and the failures the panel reports in the message bar above the
/// map. Every message still reaches the message handler that was there
/// before. One instance at a time.
class VTPluginMessages : public QObject
{
public:
    VTPluginMessages(const QString& tab, QgsMessageBar* messageBar);
    /// Takes its message handler back when it is the newest one; under a
    /// handler installed later the handler stays, passing messages on, and
    /// keeps the plug-in's code loaded, since that handler still calls it.
    ~VTPluginMessages() override;

    /// Puts the panel's failure reports in the message bar.
    void follow(VTControlSymbolicMapping* panel);

    /// What a message of the category does in QGIS; the handler calls it on
    /// the GUI thread.
    void log(const QString& message);
    void showFailure(VTControlSymbolicMapping::Failure failure, const QString& templateName, const QString& file,
                     const QString& reason);

private:
    QString m_tab;
    QPointer<QgsMessageBar> m_messageBar;
};
