#include "VTPluginMessages.h"

#include <qgis.h>
#include <qgsmessagebar.h>
#include <qgsmessagelog.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>

#include <cstring>

namespace {

QtMessageHandler g_previous = nullptr;
QPointer<VTPluginMessages> g_current;

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_current && context.category && std::strcmp(context.category, "vtcsm") == 0) {
        // Messages from another thread reach QGIS's widgets on the GUI thread.
        QPointer<VTPluginMessages> target = g_current;
        if (QThread::currentThread() == target->thread())
            target->show(message);
        else
            QMetaObject::invokeMethod(target, [target, message]() {
                if (target)
                    target->show(message);
            }, Qt::QueuedConnection);
    }
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

VTPluginMessages::VTPluginMessages(const QString& tab, QgsMessageBar* messageBar)
    : m_tab(tab), m_messageBar(messageBar)
{
    g_current = this;
    g_previous = qInstallMessageHandler(handleMessage);
}

// Another handler may have been put on top of this one meanwhile; it then
// stays, and this one only stops acting.
VTPluginMessages::~VTPluginMessages()
{
    g_current = nullptr;
    const QtMessageHandler top = qInstallMessageHandler(g_previous);
    if (top != handleMessage)
        qInstallMessageHandler(top);
    else
        g_previous = nullptr;
}

bool VTPluginMessages::isFailedSave(const QString& message)
{
    static const QRegularExpression failedSave(QStringLiteral("\\bnot (saved|exported) to\\b"));
    return failedSave.match(message).hasMatch();
}

void VTPluginMessages::show(const QString& message)
{
    QgsMessageLog::logMessage(message, m_tab, Qgis::MessageLevel::Warning, false);
    if (m_messageBar && isFailedSave(message))
        m_messageBar->pushWarning(m_tab, message);
}
