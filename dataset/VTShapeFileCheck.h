#pragma once

#include <QString>

/// Why a host may have refused a shape file, read from the file's own bytes:
/// the first part found missing or damaged (a header cut short, not a shape
/// file, a NULL or unknown shape type, a missing or cut .shx index, a missing
/// .dbf table). Empty when every part looks sound, which leaves the refusal
/// to the host's own reasons.
QString shapeFileProblem(const QString& path);

/// Why a shape file that opened offers no attribute fields: its .dbf table
/// missing, cut short or holding no field. Empty when the table has fields.
QString attributeTableProblem(const QString& path);
