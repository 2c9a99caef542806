#pragma once

#include <QtGlobal>

/// Proves, in one pass over the bytes, that a document of the plain form the
/// template writer produces is well-formed XML 1.0: UTF-8, an optional
/// declaration of version 1.0 and encoding UTF-8, elements and attributes with
/// ASCII names, predefined and character references, no document type,
/// comment, processing instruction or CDATA section, nesting no deeper than
/// depthLimit. True is a proof; false only means "not proven here", and the
/// full parser must decide. On success rootTagEnd is the offset just past the
/// root element's start tag.
bool provesPlainXml(const uchar* data, qint64 size, int depthLimit, qint64* rootTagEnd);
