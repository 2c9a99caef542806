#include "VTLogging.h"

#include <QDir>

// Warnings on by default: they are the only trace a silent refusal leaves.
Q_LOGGING_CATEGORY(vtcsmLog, "vtcsm", QtWarningMsg)

QString logPath(const QString& path) { return QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(path)); }
