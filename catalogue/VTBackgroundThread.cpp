#include "VTBackgroundThread.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSet>
#include <QThread>

namespace {

QMutex g_lettingGo;
QSet<QThread*> g_letGo;
bool g_routineAdded = false;

// Threads still busy at the end get a moment; one stuck on a server that
// does not answer is left to the end of the process rather than holding it.
void waitForLetGo()
{
    QSet<QThread*> threads;
    {
        QMutexLocker lock(&g_lettingGo);
        threads = g_letGo;
    }
    for (QThread* thread : qAsConst(threads)) {
        if (thread->wait(2000))
            delete thread;
    }
}

} // namespace

VTBackgroundThread::VTBackgroundThread(const QString& name) : m_thread(new QThread), m_context(new QObject)
{
    m_thread->setObjectName(name);
    m_context->moveToThread(m_thread);
    m_thread->start();
}

VTBackgroundThread::~VTBackgroundThread()
{
    QThread* thread = m_thread;
    {
        QMutexLocker lock(&g_lettingGo);
        g_letGo.insert(thread);
        if (!g_routineAdded && QCoreApplication::instance()) {
            qAddPostRoutine(waitForLetGo);
            g_routineAdded = true;
        }
    }
    QObject::connect(thread, &QThread::finished, thread, [thread] {
        bool owned = false;
        {
            QMutexLocker lock(&g_lettingGo);
            owned = g_letGo.remove(thread);
        }
        if (owned)
            thread->deleteLater();
    });
    QObject* context = m_context;
    QMetaObject::invokeMethod(
        context,
        [context] {
            // The adopted workers are the context's children and go with it.
            delete context;
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
}

void VTBackgroundThread::adopt(QObject* worker)
{
    worker->moveToThread(m_thread);
    QMetaObject::invokeMethod(m_context, [worker, context = m_context] { worker->setParent(context); },
                              Qt::QueuedConnection);
}

void VTBackgroundThread::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(m_context, std::move(work), Qt::QueuedConnection);
}
