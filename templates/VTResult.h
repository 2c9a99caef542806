#pragma once

#include <QString>

/// What an operation of the catalogue, a template or a map came to, and
/// why, in words for the user. One shape for every failure, so that a
/// caller tells a colleague's change from a refusal or a server that did
/// not answer without parsing a message.
class VTResult
{
public:
    enum Kind
    {
        Done,        // what was asked happened
        Conflict,    // someone else changed the entry since it was read
        Refused,     // it cannot or may not be done (rights, bad input, a full disk)
        Unreachable, // the place it lives did not answer in time, or cannot be reached now
    };

    /// Done.
    VTResult() = default;
    VTResult(Kind kind, const QString& reason) : kind(kind), reason(reason) {}

    static VTResult refused(const QString& reason) { return VTResult(Refused, reason); }
    static VTResult conflict(const QString& reason) { return VTResult(Conflict, reason); }
    static VTResult unreachable(const QString& reason) { return VTResult(Unreachable, reason); }

    bool done() const { return kind == Done; }

    Kind kind = Done;
    /// Empty when done; else why, for the user (who changed it and when,
    /// for a conflict).
    QString reason;
};
