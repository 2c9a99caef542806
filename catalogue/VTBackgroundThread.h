#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QThread;

/// A thread of one location's own, for work that may wait on a server or a
/// share. Letting go of it never waits: work that hangs (a stopped server)
/// ends on its thread whenever it ends, and the thread then goes; at the
/// application's end such threads get a short while to finish.
class VTBackgroundThread
{
public:
    explicit VTBackgroundThread(const QString& name);
    ~VTBackgroundThread();

    /// Moves worker onto the thread; it is deleted there when the thread
    /// is let go, after the work posted before.
    void adopt(QObject* worker);
    /// Runs work on the thread, after the work posted before.
    void post(std::function<void()> work);

private:
    Q_DISABLE_COPY(VTBackgroundThread)

    QThread* m_thread;
    QObject* m_context;
};
