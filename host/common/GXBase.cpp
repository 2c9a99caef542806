/*
 * Core value types of the host's object library: GXString trimming and ordering, GXVariant
 * conversion between integer, double and string, and the reference count by which GXRefBase
 * objects delete themselves. GXString::operator< orders wide strings by UTF-16 code units, so
 * strings sort the same whether wchar_t holds UTF-16 units or whole code points.
 */
#include "GXBase.h"

#include <cwctype>
#include <sstream>

namespace VTObjects {

// Strips characters that iswspace counts as space under the current C locale; an all-space string
// becomes empty because begin meets end.
GXString& GXString::trim()
{
    std::size_t begin = 0;
    std::size_t end = m_text.size();
    while (begin < end && std::iswspace(static_cast<wint_t>(m_text[begin])))
        ++begin;
    while (end > begin && std::iswspace(static_cast<wint_t>(m_text[end - 1])))
        --end;
    m_text = m_text.substr(begin, end - begin);
    return *this;
}

namespace {

// UTF-16 unit i (0 or 1) of one code point given as wchar_t of any width.
unsigned int utf16Unit(wchar_t c, int i)
{
    const auto cp = static_cast<unsigned long>(c);
    if (cp < 0x10000ul)
        return static_cast<unsigned int>(cp);
    // Example: U+1F600 gives v = 0xF600, so unit 0 is 0xD800 + 0x3D = 0xD83D and unit 1 is 0xDC00
    // + 0x200 = 0xDE00; a BMP character returns itself for both units.
    const unsigned long v = cp - 0x10000ul;
    return i == 0 ? 0xd800u + static_cast<unsigned int>(v >> 10) : 0xdc00u + static_cast<unsigned int>(v & 0x3ffu);
}

} // namespace

// Comparing by UTF-16 units rather than raw wchar_t value makes a supplementary character sort
// below BMP characters from U+E000 up, as it would with 16-bit wchar_t; when one string is a
// prefix of the other, the shorter sorts first.
bool GXString::operator<(const GXString& other) const
{
    const std::wstring& a = m_text;
    const std::wstring& b = other.m_text;
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] == b[i])
            continue;
        for (int unit = 0; unit < 2; ++unit) {
            const unsigned int ua = utf16Unit(a[i], unit);
            const unsigned int ub = utf16Unit(b[i], unit);
            if (ua != ub)
                return ua < ub;
        }
        // Equal first units and one of them is a lone BMP unit: the longer
        // sequence sorts after.
        return static_cast<unsigned long>(a[i]) < static_cast<unsigned long>(b[i]);
    }
    return a.size() < b.size();
}

// Doubles are truncated toward zero; strings are trimmed and must parse whole as a base-10
// integer, so "12.5" or "12a" give 0, as do all other types.
long long GXVariant::ToInt() const
{
    switch (m_type) {
    case VT_INT:
        return m_int;
    case VT_DOUBLE:
        return static_cast<long long>(m_double);
    case VT_STRING:
        return m_string.toQString().trimmed().toLongLong();
    default:
        return 0;
    }
}

double GXVariant::ToDouble() const
{
    switch (m_type) {
    case VT_INT:
        return static_cast<double>(m_int);
    case VT_DOUBLE:
        return m_double;
    case VT_STRING:
        return m_string.toQString().trimmed().toDouble();
    default:
        return 0.0;
    }
}

// Doubles print with up to 15 significant digits in fixed or exponent form, e.g. 0.1 gives "0.1"
// and 1e20 gives "1e+20".
GXString GXVariant::ToString() const
{
    switch (m_type) {
    case VT_INT:
        return GXString(std::to_wstring(m_int));
    case VT_DOUBLE:
        return GXString(QString::number(m_double, 'g', 15));
    case VT_STRING:
        return m_string;
    default:
        return GXString();
    }
}

GXRefBase::~GXRefBase() = default;

// When the count reaches zero the object deletes itself, so a caller must not touch it after a
// return of 0.
long GXRefBase::Release()
{
    const long left = --m_refCount;
    if (left == 0)
        delete this;
    return left;
}

} // namespace VTObjects
