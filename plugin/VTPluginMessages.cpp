#include "VTPluginMessages.h"

#include <qgis.h>
#include <qgsmessagebar.h>
#include <qgsmessagelog.h>

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <cstring>

#include <dlfcn.h>

namespace {

QtMessageHandler g_previous = nullptr;
// Whether handleMessage is in Qt's chain of handlers; it can stay there
// after its VTPluginMessages went, and after the plug-in was unloaded.
bool g_installed = false;
QPointer<VTPluginMessages> g_current;

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_current && context.category && std::strcmp(context.category, "vtcsm") == 0) {
        // Messages from another thread reach QGIS's widgets on the GUI thread.
        QPointer<VTPluginMessages> target = g_current;
        if (QThread::currentThread() == target->thread())
            target->log(message);
        else
            QMetaObject::invokeMethod(target, [target, message]() {
                if (target)
                    target->log(message);
            }, Qt::QueuedConnection);
    }
    if (g_previous)
        g_previous(type, context, message);
}

// Qt keeps one handler, and each handler calls the one it replaced, so a
// handler installed after ours holds our address for good. The library that
// holds handleMessage must then outlive the plug-in's unload.
void keepThisLibraryLoaded()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&handleMessage), &info) && info.dli_fname)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace

VTPluginMessages::VTPluginMessages(const QString& tab, QgsMessageBar* messageBar)
    : m_tab(tab), m_messageBar(messageBar)
{
    g_current = this;
    // A reloaded plug-in finds its handler still in the chain; installing it
    // twice would make it call itself.
    if (!g_installed) {
        g_previous = qInstallMessageHandler(handleMessage);
        g_installed = true;
    }
}

VTPluginMessages::~VTPluginMessages()
{
    g_current = nullptr;
    const QtMessageHandler top = qInstallMessageHandler(g_previous);
    if (top == handleMessage) {
        g_installed = false;
        g_previous = nullptr;
        return;
    }
    qInstallMessageHandler(top);
    keepThisLibraryLoaded();
}

void VTPluginMessages::follow(VTControlSymbolicMapping* panel)
{
    connect(panel, &VTControlSymbolicMapping::failed, this, &VTPluginMessages::showFailure);
}

void VTPluginMessages::log(const QString& message)
{
    QgsMessageLog::logMessage(message, m_tab, Qgis::MessageLevel::Warning, false);
}

void VTPluginMessages::showFailure(VTControlSymbolicMapping::Failure failure, const QString& templateName,
                                   const QString& file, const QString& reason)
{
    if (!m_messageBar)
        return;
    QString text;
    switch (failure) {
    case VTControlSymbolicMapping::Failure::TemplateNotSaved:
        text = QCoreApplication::translate("VTPluginMessages", "Template \"%1\" not saved to %2: %3");
        break;
    case VTControlSymbolicMapping::Failure::NewTemplateNotSaved:
        text = QCoreApplication::translate("VTPluginMessages", "New template \"%1\" not saved to %2: %3");
        break;
    case VTControlSymbolicMapping::Failure::TemplateNotExported:
        text = QCoreApplication::translate("VTPluginMessages", "Template \"%1\" not exported to %2: %3");
        break;
    case VTControlSymbolicMapping::Failure::TemplateNotOpened:
        text = QCoreApplication::translate("VTPluginMessages", "Template \"%1\" does not open from %2: %3");
        break;
    case VTControlSymbolicMapping::Failure::ClassNotActivated:
        // The template's file is no news to the user who just picked the class.
        m_messageBar->pushWarning(m_tab, QStringLiteral("\"%1\" not activated: %2").arg(templateName, reason));
        return;
    }
    m_messageBar->pushWarning(m_tab, text.arg(templateName, QDir::toNativeSeparators(file), reason));
}
