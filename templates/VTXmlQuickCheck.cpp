/*
 * Decides, in one forward pass over a byte buffer, whether it is well-formed XML of a narrow
 * shape, answering only yes or not proven. provesPlainXml rejects null or empty input and hands
 * the bytes to a QuickCheck, whose cursor m_at only ever moves forward between m_begin and m_end.
 * document reads an optional byte order mark, the declaration and the root; elements walks the
 * tags with a stack of open names; text and attributeValue check the bytes between tags, one
 * character at a time, through character, utf8Character and reference. Names are kept as pointers
 * into the buffer, so the buffer must outlive the check.
 */
#include "VTXmlQuickCheck.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

// Only the four whitespace bytes XML allows; any other control byte is not space.
bool isSpace(uchar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Names are limited to ASCII letters and '_'; a name starting with ':' or a non-ASCII letter is
// legal XML but is left unproven.
bool isNameStart(uchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Digits, '-' and '.' may follow the first character but cannot start a name.
bool isNameChar(uchar c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Characters XML 1.0 allows that the full parser is known to take; anything
// rarer (C1 controls, noncharacters) is left to the full parser.
bool isPlainCharacter(quint32 c)
{
    // Everything below 0xa0 is refused here, so callers must admit plain ASCII themselves;
    // surrogates and the U+FDD0 to U+FDEF noncharacters are refused too.
    if (c < 0xa0 || (c >= 0xd800 && c < 0xe000) || (c >= 0xfdd0 && c < 0xfdf0))
        return false;
    // The mask catches the last two code points of every plane: 0xfffe, 0xffff, 0x1fffe and
    // 0x10ffff all give 0xfffe and are refused. Anything above 0x10ffff is also refused.
    return (c & 0xfffe) != 0xfffe && c <= 0x10ffff;
}

// Where a name starts in the document, and its length.
using Name = std::pair<const uchar*, int>;

// Holds the read position and the per-tag attribute list for one check; an instance is meant for a
// single call to document.
class QuickCheck
{
public:
    QuickCheck(const uchar* data, qint64 size, int depthLimit) : m_at(data), m_begin(data), m_end(data + size), m_depthLimit(depthLimit)
    {
    }

    // The order is fixed: byte order mark, then the declaration, then whitespace, then exactly one
    // root element, then only whitespace to the end. A comment, a document type or a processing
    // instruction before the root fails the '<' plus name-start test and yields false.
    bool document(qint64* rootTagEnd)
    {
        // The UTF-8 byte order mark is skipped, so rootTagEnd still counts it.
        if (m_end - m_at >= 3 && std::memcmp(m_at, "\xef\xbb\xbf", 3) == 0)
            m_at += 3;
        // Anything starting "<?xml" goes to declaration, so "<?xml-stylesheet" fails there for
        // lack of a space and is left to the full parser.
        if (startsWith("<?xml") && !declaration())
            return false;
        skipSpace();
        if (!(m_at + 1 < m_end && m_at[0] == '<' && isNameStart(m_at[1])))
            return false;
        // elements returns once the root's end tag is read, so trailing content is judged by the
        // check below.
        if (!elements(rootTagEnd))
            return false;
        skipSpace();
        // Any byte left after the root's closing tag and the whitespace after it, such as a
        // comment or a second element, leaves the document unproven.
        return m_at == m_end;
    }

private:
    // Compares raw bytes only and never reads past m_end; text is a NUL-terminated literal.
    bool startsWith(const char* text) const
    {
        const size_t length = std::strlen(text);
        return size_t(m_end - m_at) >= length && std::memcmp(m_at, text, length) == 0;
    }

    bool skip(const char* text)
    {
        if (!startsWith(text))
            return false;
        m_at += std::strlen(text);
        return true;
    }

    bool skipSpace()
    {
        const uchar* start = m_at;
        while (m_at < m_end && isSpace(*m_at))
            ++m_at;
        return m_at != start;
    }

    // Accepts exactly the given value between matching quotes, single or double; "1.0' or any
    // other value gives false.
    bool quoted(const char* value)
    {
        if (m_at >= m_end || (*m_at != '"' && *m_at != '\''))
            return false;
        const uchar quote = *m_at++;
        if (!skip(value) || m_at >= m_end || *m_at != quote)
            return false;
        ++m_at;
        return true;
    }

    // Whitespace is allowed on both sides of '=', as XML allows.
    bool equals()
    {
        skipSpace();
        if (m_at >= m_end || *m_at != '=')
            return false;
        ++m_at;
        skipSpace();
        return true;
    }

    // <?xml version="1.0" encoding="UTF-8"?>, the encoding optional.
    bool declaration()
    {
        // Skips the "<?xml" already matched by startsWith in document.
        m_at += 5;
        // At least one space must come before "version", and the version must be exactly 1.0.
        if (!skipSpace() || !skip("version") || !equals() || !quoted("1.0"))
            return false;
        const bool space = skipSpace();
        // The encoding needs its own leading space. A standalone declaration is not accepted and
        // makes skip("?>") fail.
        if (space && startsWith("encoding")) {
            m_at += 8;
            // Only the spellings "UTF-8" and "utf-8" pass; "Utf-8", although legal, is left to the
            // full parser.
            if (!equals() || !(quoted("UTF-8") || quoted("utf-8")))
                return false;
            skipSpace();
        }
        return skip("?>");
    }

    // On success result points into the buffer at the name's first byte, with its byte length; on
    // failure m_at is unchanged.
    bool name(Name& result)
    {
        if (m_at >= m_end || !isNameStart(*m_at))
            return false;
        const uchar* start = m_at++;
        while (m_at < m_end && isNameChar(*m_at))
            ++m_at;
        result = {start, int(m_at - start)};
        return true;
    }

    // Lengths are compared first, so memcmp never reads past the shorter name.
    static bool sameName(const Name& a, const Name& b)
    {
        return a.second == b.second && std::memcmp(a.first, b.first, size_t(a.second)) == 0;
    }

    // One multi-byte UTF-8 character at m_at.
    bool utf8Character()
    {
        const uchar lead = *m_at;
        int length = 0;
        quint32 c = 0;
        // Lead bytes 0xc0 and 0xc1 can only begin overlong two-byte forms, and leads above 0xf4
        // only code points above 0x10ffff, so they are refused by range.
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
            c = lead & 0x1f;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            c = lead & 0x0f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            c = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the buffer is refused before any continuation byte is
        // read.
        if (m_end - m_at < length)
            return false;
        for (int i = 1; i < length; ++i) {
            if ((m_at[i] & 0xc0) != 0x80)
                return false;
            // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xe9.
            c = (c << 6) | (m_at[i] & 0x3f);
        }
        // Overlong forms are refused by value.
        const quint32 smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // E0 80 80 decodes to 0, below 0x800, and is refused as overlong; ED A0 80 decodes to the
        // surrogate 0xd800 and is refused by isPlainCharacter. 0xe9 passes both tests.
        if (c < smallest[length] || !isPlainCharacter(c))
            return false;
        m_at += length;
        return true;
    }

    // A predefined entity or a character reference at m_at ('&').
    bool reference()
    {
        // The five predefined entities are tried first; any other named entity is refused below
        // because it lacks '#'.
        for (const char* entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
            if (skip(entity))
                return true;
        }
        if (!skip("&#"))
            return false;
        // Only a lowercase 'x' starts a hexadecimal reference, as XML requires; "&#X41;" is
        // refused as a non-digit.
        const bool hex = m_at < m_end && *m_at == 'x';
        if (hex)
            ++m_at;
        quint32 value = 0;
        int digits = 0;
        // digits counts the digits read, so at most six are taken. That keeps value within
        // 0xffffff even in hexadecimal, far below quint32 overflow.
        for (; m_at < m_end && *m_at != ';'; ++m_at, ++digits) {
            const uchar d = *m_at;
            int v = -1;
            if (d >= '0' && d <= '9')
                v = d - '0';
            else if (hex && d >= 'a' && d <= 'f')
                v = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F')
                v = d - 'A' + 10;
            // A seventh digit, or any byte that is not a digit of the base, ends the check with
            // false, before it can grow the value.
            if (v < 0 || digits >= 6)
                return false;
            value = value * (hex ? 16 : 10) + quint32(v);
        }
        // Both "&#;" and a reference missing its ';' before the end of the buffer are refused.
        if (m_at >= m_end || digits == 0)
            return false;
        ++m_at;
        // The ASCII range is admitted here because isPlainCharacter refuses everything below 0xa0.
        // "&#x41;" gives 65 and passes; "&#1;" gives 1 and is refused; "&#x110000;" fails the
        // upper bound.
        return value == 0x9 || value == 0xa || value == 0xd || (value >= 0x20 && value < 0x7f) ||
            isPlainCharacter(value);
    }

    // ASCII control characters other than tab and line breaks, and DEL, are left to the parser.
    static bool isPlainAscii(uchar c)
    {
        return (c >= 0x20 && c < 0x7f) || c == '\t' || c == '\n' || c == '\r';
    }

    // One character of text or of an attribute value at m_at.
    bool character()
    {
        // Advances m_at past one whole character, an entity or a reference when it returns true;
        // the caller must ensure m_at < m_end.
        const uchar c = *m_at;
        if (c == '&')
            return reference();
        if (c >= 0x80)
            return utf8Character();
        if (!isPlainAscii(c))
            return false;
        ++m_at;
        return true;
    }

    // The value must end with the quote it opened with; the other quote character may appear
    // inside it.
    bool attributeValue()
    {
        if (m_at >= m_end || (*m_at != '"' && *m_at != '\''))
            return false;
        const uchar quote = *m_at++;
        while (m_at < m_end) {
            const uchar c = *m_at;
            if (c == quote) {
                ++m_at;
                return true;
            }
            // A raw '<' is forbidden in attribute values. '&' must form a valid reference through
            // character.
            if (c == '<' || !character())
                return false;
        }
        return false;
    }

    // Character data up to the next '<'.
    bool text()
    {
        while (m_at < m_end && *m_at != '<') {
            // Character data may not contain "]]>", while a lone ']' or '>' is accepted.
            if ((*m_at == ']' && startsWith("]]>")) || !character())
                return false;
        }
        return true;
    }

    // After the name of a start tag: attributes up to '>' or '/>'.
    bool attributes(bool& empty)
    {
        // Duplicates are only looked for within one start tag, so the list is emptied at each one.
        m_attributes.clear();
        for (;;) {
            // Whitespace is allowed before '>' and "/>", but the space flag matters only for
            // attributes.
            const bool space = skipSpace();
            if (m_at >= m_end)
                return false;
            if (*m_at == '>') {
                ++m_at;
                empty = false;
                return true;
            }
            if (*m_at == '/') {
                if (m_at + 1 >= m_end || m_at[1] != '>')
                    return false;
                m_at += 2;
                empty = true;
                return true;
            }
            Name attribute;
            // Each attribute must follow whitespace, so "<a b='1'c='2'>" is refused at c.
            if (!space || !name(attribute))
                return false;
            // A linear scan of the names seen so far in this tag; a repeated name makes the
            // document not well-formed.
            for (const auto& seen : m_attributes) {
                if (sameName(seen, attribute))
                    return false;
            }
            m_attributes.push_back(attribute);
            if (!equals() || !attributeValue())
                return false;
        }
    }

    // The root element and everything in it, m_at on its '<'.
    bool elements(qint64* rootTagEnd)
    {
        // Stack of open element names; a closing tag must match its top, so <a><b></a> is refused
        // at </a>.
        std::vector<Name> open;
        for (;;) {
            // Each round starts on a '<'; text has stopped there or at the end of the buffer.
            if (m_at >= m_end || *m_at != '<')
                return false;
            ++m_at;
            if (m_at < m_end && *m_at == '/') {
                ++m_at;
                Name closing;
                // An end tag with no open element, or a name differing in length or bytes from the
                // innermost open one, is refused.
                if (!name(closing) || open.empty() || !sameName(open.back(), closing))
                    return false;
                // Whitespace is allowed between an end tag's name and its '>'.
                skipSpace();
                if (m_at >= m_end || *m_at != '>')
                    return false;
                ++m_at;
                open.pop_back();
            } else {
                Name element;
                bool empty = false;
                // The depth limit is checked before any start tag, empty ones included. With
                // depthLimit 2, "<a><b><c/>" is refused at c, since two names are already open;
                // with depthLimit 0 or less no root is accepted.
                if (int(open.size()) >= m_depthLimit || !name(element) || !attributes(empty))
                    return false;
                // open is empty only when the root's start tag is read, so rootTagEnd is set once:
                // "<r x='1'>" with no byte order mark gives 9.
                if (open.empty() && rootTagEnd)
                    *rootTagEnd = m_at - m_begin;
                if (!empty)
                    open.push_back(element);
            }
            // An empty root, or the root's end tag, ends the walk without reading any text after
            // it.
            if (open.empty())
                return true;
            // Text between tags is checked in full; it stops at the next '<' or at the end, and
            // the next round rejects the end.
            if (!text())
                return false;
        }
    }

    // Only moves forward; every reader checks it against m_end before dereferencing.
    const uchar* m_at;
    // Start of the buffer, kept only to turn the root tag's end into an offset.
    const uchar* const m_begin;
    const uchar* const m_end;
    const int m_depthLimit;
    // Names of the current start tag's attributes, pointing into the buffer.
    std::vector<Name> m_attributes;
};

} // namespace

// A null buffer or a size of zero or less returns false at once. rootTagEnd may be null and is
// written only when the root start tag is read.
bool provesPlainXml(const uchar* data, qint64 size, int depthLimit, qint64* rootTagEnd)
{
    if (!data || size <= 0)
        return false;
    return QuickCheck(data, size, depthLimit).document(rootTagEnd);
}
