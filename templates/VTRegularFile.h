#pragma once

#include <QString>

class QFile;

/// Opens path read-only into file only when it is, after following links, a
/// regular file. A folder, named pipe, device or socket is refused without
/// being waited on: nothing a user's folder holds can hold up the caller.
/// On refusal file stays closed and reason (when not null) says why.
bool openRegularFile(QFile& file, const QString& path, QString* reason);
