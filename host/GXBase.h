#pragma once

#include "VTHostExport.h"

#include <QString>

#include <atomic>
#include <string>
#include <type_traits>
#include <utility>

namespace VTObjects {

/// Wide text of the host library. Converts to and from QString through std::wstring.
class VTHOST_EXPORT GXString
{
public:
    GXString() = default;
    GXString(const wchar_t* text) : m_text(text ? text : L"") {}
    GXString(std::wstring text) : m_text(std::move(text)) {}
    GXString(const QString& text) : m_text(text.toStdWString()) {}

    QString toQString() const { return QString::fromStdWString(m_text); }
    const std::wstring& toStdWString() const { return m_text; }
    const wchar_t* c_str() const { return m_text.c_str(); }
    std::size_t length() const { return m_text.size(); }

    bool isEmpty() const { return m_text.empty(); }
    /// Removes leading and trailing white space in place.
    GXString& trim();
    bool startsWith(const GXString& prefix) const
    {
        return m_text.compare(0, prefix.m_text.size(), prefix.m_text) == 0;
    }

    bool operator==(const GXString& other) const { return m_text == other.m_text; }
    bool operator!=(const GXString& other) const { return m_text != other.m_text; }
    /// Orders by UTF-16 code units, the host's native text order, whatever the
    /// width of wchar_t on this platform.
    bool operator<(const GXString& other) const;

private:
    std::wstring m_text;
};

/// A field value: empty, an integer, a real number or text.
class VTHOST_EXPORT GXVariant
{
public:
    enum Type { VT_EMPTY = 0, VT_INT = 1, VT_DOUBLE = 2, VT_STRING = 3 };

    GXVariant() = default;
    GXVariant(long long value) : m_type(VT_INT), m_int(value) {}
    GXVariant(int value) : m_type(VT_INT), m_int(value) {}
    GXVariant(double value) : m_type(VT_DOUBLE), m_double(value) {}
    GXVariant(const GXString& value) : m_type(VT_STRING), m_string(value) {}
    GXVariant(const wchar_t* value) : m_type(VT_STRING), m_string(value) {}

    Type GetType() const { return m_type; }
    bool IsEmpty() const { return m_type == VT_EMPTY; }
    long long ToInt() const;
    double ToDouble() const;
    GXString ToString() const;

private:
    Type m_type = VT_EMPTY;
    long long m_int = 0;
    double m_double = 0.0;
    GXString m_string;
};

/// Base of every reference-counted object of the host library. An object
/// starts with a count of 0 and deletes itself when the last reference goes.
class VTHOST_EXPORT GXRefBase
{
public:
    GXRefBase() = default;
    GXRefBase(const GXRefBase&) : m_refCount(0) {}
    GXRefBase& operator=(const GXRefBase&) { return *this; }
    virtual ~GXRefBase();

    long AddRef() { return ++m_refCount; }
    long Release();
    long GetRefCount() const { return m_refCount; }

private:
    std::atomic<long> m_refCount{0};
};

/// Intrusive holder: takes a reference while it points at an object.
template <class T>
class GXRefPtr
{
public:
    GXRefPtr() = default;
    GXRefPtr(std::nullptr_t) {}
    GXRefPtr(T* object) : m_object(object) { if (m_object) m_object->AddRef(); }
    GXRefPtr(const GXRefPtr& other) : GXRefPtr(other.m_object) {}
    GXRefPtr(GXRefPtr&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    /// Only towards a base class: a downcast goes through dynamicCast, which
    /// checks the object's type.
    template <class U, std::enable_if_t<std::is_convertible_v<U*, T*>, int> = 0>
    GXRefPtr(const GXRefPtr<U>& other) : GXRefPtr(other.get()) {}
    ~GXRefPtr() { if (m_object) m_object->Release(); }

    GXRefPtr& operator=(GXRefPtr other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    bool operator==(const GXRefPtr& other) const { return m_object == other.m_object; }
    bool operator!=(const GXRefPtr& other) const { return m_object != other.m_object; }
    void reset() { GXRefPtr().swap(*this); }
    void swap(GXRefPtr& other) noexcept { std::swap(m_object, other.m_object); }

    /// A holder of the same object as another type, or a null holder when the
    /// object is not of that type.
    template <class U>
    GXRefPtr<U> dynamicCast() const { return GXRefPtr<U>(dynamic_cast<U*>(m_object)); }

private:
    T* m_object = nullptr;
};

} // namespace VTObjects
