#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <functional>
#include <utility>
#include <vector>

/// Median wall time of `runs` calls of `run`, in milliseconds; `prepare` runs
/// before each call, outside the timing.
inline double medianMs(int runs, const std::function<void()>& run, const std::function<void()>& prepare = {})
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct MedianTimes
{
    double wallMs = 0;
    /// CPU time of the calling thread: it leaves out the time the thread
    /// waited for a core, so it stays steady while other work shares them.
    double cpuMs = 0;
};

inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

/// Wall and CPU time of one call of `run`.
inline MedianTimes timeOnce(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuMs();
    run();
    const double cpu = threadCpuMs() - cpuStart;
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(), cpu};
}

inline MedianTimes mediansOf(std::vector<MedianTimes> times)
{
    const auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
    std::nth_element(times.begin(), middle, times.end(),
                     [](const MedianTimes& a, const MedianTimes& b) { return a.wallMs < b.wallMs; });
    const double wall = middle->wallMs;
    std::nth_element(times.begin(), middle, times.end(),
                     [](const MedianTimes& a, const MedianTimes& b) { return a.cpuMs < b.cpuMs; });
    return {wall, middle->cpuMs};
}

/// As medianMs, with the median CPU time of the calling thread beside the
/// median wall time.
inline MedianTimes medianTimes(int runs, const std::function<void()>& run, const std::function<void()>& prepare = {})
{
    std::vector<MedianTimes> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        times.push_back(timeOnce(run));
    }
    return mediansOf(std::move(times));
}

/// One of several measurements timed in turns; `prepare` runs before each
/// call of `run`, outside the timing.
struct Timed
{
    std::function<void()> run;
    std::function<void()> prepare = {};
};

/// Median times of each measurement over `rounds` rounds, a round running
/// every measurement once in order. A slow spell of a shared machine then
/// falls on all of them alike, and ratios between them hold.
inline std::vector<MedianTimes> medianTimesInTurns(int rounds, const std::vector<Timed>& measurements)
{
    std::vector<std::vector<MedianTimes>> times(measurements.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < measurements.size(); ++i) {
            if (measurements[i].prepare)
                measurements[i].prepare();
            times[i].push_back(timeOnce(measurements[i].run));
        }
    }
    std::vector<MedianTimes> medians;
    for (std::vector<MedianTimes>& each : times)
        medians.push_back(mediansOf(std::move(each)));
    return medians;
}

/// A template named T<number> with that many classes under no group, as the
/// catalogue benchmarks list them.
inline QByteArray benchTemplateXml(int number, int classes)
{
    QByteArray xml = "<template name=\"T" + QByteArray::number(number) + "\" symbolDb=\"Lib\">\n";
    for (int i = 0; i < classes; ++i)
        xml += "  <feature code=\"0100_" + QByteArray::number(i) + "\" name=\"c\" type=\"1\"/>\n";
    return xml + "</template>\n";
}

/// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); -1 when unreadable.
inline qint64 procStatusKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}
