#pragma once

#include "VTResult.h"

#include <QString>

class QFile;

/// Opens path read-only into file only when it is, after following links, a
/// regular file. A folder, named pipe, device or socket is refused without
/// being waited on: nothing a user's folder holds can hold up the caller.
/// On refusal file stays closed and the result says why.
VTResult openRegularFile(QFile& file, const QString& path);
