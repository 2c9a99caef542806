#pragma once

#include <QLoggingCategory>
#include <QString>

// Every refusal the library makes without a message box is logged as a
// warning in this one category, named "vtcsm", so that a host can route the
// library's reasons where its users look (a status bar, a log panel, a
// message log) and silence or filter them with QLoggingCategory rules
// ("vtcsm.warning=false"). The host libraries log to it too: it is defined
// here alone, in the layer every other one links.
Q_DECLARE_LOGGING_CATEGORY(vtcsmLog)

/// A file path as log lines show it: native separators, in double quotes.
QString logPath(const QString& path);
