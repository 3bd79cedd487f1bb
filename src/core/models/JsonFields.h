#pragma once

// The one set of rules by which every wire record is read from and written to
// JSON. A record's mapping is a short list of calls, one per field, in the
// order of its field table:
//
//   static EventDTO fromJson(const Json& json) {
//       FieldReader r(json);
//       EventDTO e;
//       e.id = r.required<QString>("id");
//       e.subject = r.zero<QString>("subject");
//       e.location = r.trapped<GeoPointDTO>("location");
//       ...
//   }
//
// Reading rules: required, zero value (with a default of the record's own where
// it names one), stays absent (optional), absent when malformed (trapped),
// given (a null differs from a missing key), and enumerations mapped from raw
// text with a fallback. Records read wholly by the zero-value rule use
// readZeroFields.
// Writing rules: always written, left out when absent, written as null, and
// present (always written, and an absent value fails the write).

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include "core/models/JsonObjectMap.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace pennafor {

/// JSON values whose objects keep their keys in insertion order (records are
/// written in declaration order) and find a key without scanning the others.
using Json = nlohmann::basic_json<JsonObjectMap>;

/// A record could not be read. `what()` names the key path and the kind of
/// failure, e.g. "attachments[0].url: key missing", and never quotes a value
/// from the body.
class DecodeError : public std::runtime_error {
public:
    DecodeError(std::string path, std::string reason);

    const std::string& path() const { return m_path; }
    const std::string& reason() const { return m_reason; }

    /// The same failure seen from the enclosing object: `segment` is a key
    /// ("attachments") or an index ("[0]").
    DecodeError within(const std::string& segment) const;

private:
    std::string m_path;
    std::string m_reason;
};

/// A record could not be written (a number that is not finite, a required
/// value that is missing).
class EncodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------------------
// Enumerations travel as their raw text. A record's enum declares its cases
// once by specialising EnumText:
//
//   template <> struct EnumText<TagKind> {
//       static constexpr std::array cases{EnumCase{TagKind::Category, "category"}, ...};
//   };

template <class E>
struct EnumCase {
    E value;
    const char* raw;
};

template <class E>
struct EnumText; // specialise with `static constexpr std::array cases`

template <class E, class = void>
struct HasEnumText : std::false_type { };
template <class E>
struct HasEnumText<E, std::void_t<decltype(EnumText<E>::cases)>> : std::true_type { };

/// The case whose raw text is exactly `raw`, or absent.
template <class E>
std::optional<E> enumFromRaw(std::string_view raw)
{
    for (const auto& c : EnumText<E>::cases) {
        if (raw == c.raw)
            return c.value;
    }
    return std::nullopt;
}

template <class E>
std::optional<E> enumFromRaw(const QString& raw)
{
    return enumFromRaw<E>(std::string_view(raw.toStdString()));
}

template <class E>
const char* enumRaw(E value)
{
    for (const auto& c : EnumText<E>::cases) {
        if (c.value == value)
            return c.raw;
    }
    return "";
}

template <class E>
QString enumRawText(E value)
{
    return QString::fromUtf8(enumRaw(value));
}

/// Every case, in declaration order.
template <class E>
QList<E> enumCases()
{
    QList<E> all;
    for (const auto& c : EnumText<E>::cases)
        all.append(c.value);
    return all;
}

// ---------------------------------------------------------------------------
// Value codecs: how one JSON value becomes one field value and back. A value
// of the wrong type throws DecodeError with an empty path; the field rules add
// the key.

template <class T, class = void>
struct JsonCodec;

template <>
struct JsonCodec<QString> {
    static QString read(const Json& json);
    static Json write(const QString& value);
};

template <>
struct JsonCodec<double> {
    static double read(const Json& json);
    /// Fails on a value that is not finite; whole values are written without ".0".
    static Json write(double value);
};

template <>
struct JsonCodec<qint64> {
    /// Accepts any JSON number that is a whole number within 64-bit range.
    static qint64 read(const Json& json);
    static Json write(qint64 value);
};

template <>
struct JsonCodec<int> {
    static int read(const Json& json);
    static Json write(int value);
};

template <>
struct JsonCodec<bool> {
    static bool read(const Json& json);
    static Json write(bool value);
};

/// A raw JSON value carried through unchanged.
template <>
struct JsonCodec<Json> {
    static Json read(const Json& json) { return json; }
    static Json write(const Json& value) { return value; }
};

[[noreturn]] void throwWrongType(const Json& json, const char* expected);

/// Enumerations read strictly: an unrecognised raw text fails. Fields that
/// fall back to a default case use FieldReader::enumeration instead.
template <class E>
struct JsonCodec<E, std::enable_if_t<std::is_enum_v<E> && HasEnumText<E>::value>> {
    static E read(const Json& json)
    {
        if (!json.is_string())
            throwWrongType(json, "text");
        if (auto value = enumFromRaw<E>(std::string_view(json.get_ref<const std::string&>())))
            return *value;
        throw DecodeError({}, "unrecognised value");
    }
    static Json write(E value) { return enumRaw(value); }
};

template <class T>
concept ReadableRecord = requires(const Json& json)
{
    T::fromJson(json);
};
template <class T>
concept WritableRecord = requires(const T& value)
{
    value.toJson();
};

/// Records: any type with `static T fromJson(const Json&)`, `Json toJson() const`
/// or both (request records are written only, reply records read only).
template <class T>
struct JsonCodec<T, std::enable_if_t<ReadableRecord<T> || WritableRecord<T>>> {
    static T read(const Json& json) requires ReadableRecord<T> { return T::fromJson(json); }
    static Json write(const T& value) requires WritableRecord<T> { return value.toJson(); }
};

/// Lists are read whole: one failing element fails the list.
template <class T>
struct JsonCodec<QList<T>> {
    static QList<T> read(const Json& json)
    {
        if (!json.is_array())
            throwWrongType(json, "a list");
        QList<T> items;
        items.reserve(qsizetype(json.size()));
        std::size_t index = 0;
        for (const auto& element : json) {
            try {
                if (element.is_null())
                    throw DecodeError({}, "value is null");
                items.append(JsonCodec<T>::read(element));
            } catch (const DecodeError& error) {
                throw error.within("[" + std::to_string(index) + "]");
            }
            ++index;
        }
        return items;
    }
    static Json write(const QList<T>& items)
    {
        Json array = Json::array();
        for (const auto& item : items)
            array.push_back(JsonCodec<T>::write(item));
        return array;
    }
};

/// Maps from text to a value travel as JSON objects, read whole like lists.
template <class T>
struct JsonCodec<QMap<QString, T>> {
    static QMap<QString, T> read(const Json& json)
    {
        if (!json.is_object())
            throwWrongType(json, "an object");
        QMap<QString, T> entries;
        for (const auto& [key, value] : json.items()) {
            try {
                if (value.is_null())
                    throw DecodeError({}, "value is null");
                entries.insert(QString::fromStdString(key), JsonCodec<T>::read(value));
            } catch (const DecodeError& error) {
                throw error.within(key);
            }
        }
        return entries;
    }
    static Json write(const QMap<QString, T>& entries)
    {
        Json object = Json::object();
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            object[it.key().toStdString()] = JsonCodec<T>::write(it.value());
        return object;
    }
};

// ---------------------------------------------------------------------------

/// Reads the fields of one JSON object by the row rules.
class FieldReader {
public:
    /// Fails unless `json` is an object.
    explicit FieldReader(const Json& json);

    /// Missing, null or mistyped fails the record.
    template <class T>
    T required(const char* key) const
    {
        const Json* value = find(key);
        if (!value)
            throw DecodeError(key, "key missing");
        if (value->is_null())
            throw DecodeError(key, "value is null");
        return readAt<T>(key, *value);
    }

    /// Missing or null takes `zeroValue`; mistyped fails the record.
    template <class T>
    T zero(const char* key, T zeroValue = T {}) const
    {
        const Json* value = find(key);
        if (!value || value->is_null())
            return zeroValue;
        return readAt<T>(key, *value);
    }

    /// Missing or null stays absent; mistyped fails the record.
    template <class T>
    std::optional<T> optional(const char* key) const
    {
        const Json* value = find(key);
        if (!value || value->is_null())
            return std::nullopt;
        return readAt<T>(key, *value);
    }

    /// Absent when malformed: any failure reading this field leaves it absent.
    template <class T>
    std::optional<T> trapped(const char* key) const
    {
        try {
            return optional<T>(key);
        } catch (const DecodeError&) {
            return std::nullopt;
        }
    }

    /// An enumeration read as text inside a trap and mapped: absent, null,
    /// mistyped and unrecognised all give `fallback`.
    template <class E>
    E enumeration(const char* key, E fallback) const
    {
        const Json* value = find(key);
        if (!value || !value->is_string())
            return fallback;
        return enumFromRaw<E>(std::string_view(value->get_ref<const std::string&>())).value_or(fallback);
    }

    /// An enumeration read as text: absent, null and unrecognised text give
    /// `fallback`; a value that is not text fails the record.
    template <class E>
    E textEnumeration(const char* key, E fallback) const
    {
        return optionalTextEnumeration(key, fallback).value_or(fallback);
    }

    /// As textEnumeration, except that absent and null stay absent.
    template <class E>
    std::optional<E> optionalTextEnumeration(const char* key, E fallback) const
    {
        const std::optional<QString> raw = optional<QString>(key);
        if (!raw)
            return std::nullopt;
        return enumFromRaw<E>(*raw).value_or(fallback);
    }

    /// Three states for a key whose null means something: a missing key gives
    /// absent (not given), null gives a present but empty value (given without
    /// a value), anything else is read; mistyped fails the record.
    template <class T>
    std::optional<std::optional<T>> given(const char* key) const
    {
        if (!has(key))
            return std::nullopt;
        return std::optional<std::optional<T>>(std::in_place, optional<T>(key));
    }

    /// The raw value under `key`, or nullptr when the key is missing.
    const Json* find(const char* key) const;
    bool has(const char* key) const { return find(key) != nullptr; }
    const Json& json() const { return m_json; }

private:
    template <class T>
    static T readAt(const char* key, const Json& value)
    {
        try {
            return JsonCodec<T>::read(value);
        } catch (const DecodeError& error) {
            throw error.within(key);
        }
    }

    const Json& m_json;
};

/// Writes the fields of one JSON object by the writing rules, in call order.
class FieldWriter {
public:
    FieldWriter() = default;

    template <class T>
    FieldWriter& always(const char* key, const T& value)
    {
        m_json[key] = JsonCodec<T>::write(value);
        return *this;
    }

    /// Left out when absent.
    template <class T>
    FieldWriter& omitIfAbsent(const char* key, const std::optional<T>& value)
    {
        if (value)
            m_json[key] = JsonCodec<T>::write(*value);
        return *this;
    }

    /// Always written, but from a value that may be missing: an absent value
    /// fails the write instead of going out as a stand-in such as 0.
    template <class T>
    FieldWriter& present(const char* key, const std::optional<T>& value)
    {
        if (!value)
            throw EncodeError(std::string("no value to write for \"") + key + "\"");
        m_json[key] = JsonCodec<T>::write(*value);
        return *this;
    }

    /// Written as null when absent.
    template <class T>
    FieldWriter& nullIfAbsent(const char* key, const std::optional<T>& value)
    {
        m_json[key] = value ? JsonCodec<T>::write(*value) : Json(nullptr);
        return *this;
    }

    Json take() { return std::move(m_json); }

private:
    Json m_json = Json::object();
};

// ---------------------------------------------------------------------------

/// One field of a record read by the zero-value rule: its key and its member.
template <class R, class T>
struct ZeroField {
    const char* key;
    T R::*member;
};

template <class R, class T>
ZeroField<R, T> zeroField(const char* key, T R::*member)
{
    return { key, member };
}

/// Reads a lenient record without `id` whose every field takes the zero-value
/// rule, keys in the order given. Records of the same shape under other keys
/// share this one procedure.
template <class R, class... T>
R readZeroFields(const Json& json, ZeroField<R, T>... fields)
{
    FieldReader r(json);
    R record;
    ((record.*(fields.member) = r.zero<T>(fields.key)), ...);
    return record;
}

/// Reads a record (or any value with a codec) from one JSON value.
template <class T>
T fromJson(const Json& json)
{
    return JsonCodec<T>::read(json);
}

/// Reads a reply whose body is a list of records, whole or not at all.
template <class T>
QList<T> fromJsonList(const Json& json)
{
    return JsonCodec<QList<T>>::read(json);
}

/// Parses JSON text. Any failure (a syntax error, a number beyond the range of
/// a double) is a DecodeError at the top level whose message holds nothing
/// of the text. An escape of an unpaired UTF-16 surrogate ("\ud800" without
/// its partner) reads as U+FFFD: other clients store such text, and one
/// record of it must not make the whole body unreadable.
Json parseJson(std::string_view text);

/// As `parseJson`, for readers that fall back on their own when the text is
/// no JSON: absent instead of an exception.
std::optional<Json> parseJsonIfValid(std::string_view text);
/// As above, for a reply body or other UTF-8 bytes.
std::optional<Json> parseJsonIfValid(const QByteArray& bytes);

/// `text` with every escape of an unpaired UTF-16 surrogate replaced by
/// "\ufffd", of the same length, so positions in it stay those of `text`.
/// Absent when there is none, which is nearly always.
std::optional<std::string> withUnpairedSurrogatesReplaced(std::string_view text);

/// Writes JSON text with keys sorted at every level, so that two equal
/// records always give the same text.
std::string sortedJsonText(const Json& json);

// ---------------------------------------------------------------------------
// Hashing: combines every field in declaration order, so equal records hash
// equally.

inline void hashInto(std::size_t& seed, std::size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <class T>
std::size_t hashValue(const T& value);

template <class T>
std::size_t hashValue(const std::optional<T>& value)
{
    return value ? hashValue(*value) + 1 : 0;
}

template <class T>
std::size_t hashValue(const QList<T>& values)
{
    std::size_t seed = std::size_t(values.size());
    for (const auto& v : values)
        hashInto(seed, hashValue(v));
    return seed;
}

template <class T>
std::size_t hashValue(const T& value)
{
    if constexpr (std::is_same_v<T, QString>)
        return qHash(value);
    else if constexpr (std::is_same_v<T, double>)
        return value == 0.0 ? 0 : std::hash<double> {}(value); // 0.0 == -0.0
    else if constexpr (std::is_enum_v<T>)
        return std::hash<std::underlying_type_t<T>> {}(std::underlying_type_t<T>(value));
    else if constexpr (requires { std::size_t(value.hash()); })
        return value.hash(); // a nested record, usable before its std::hash is declared
    else
        return std::hash<T> {}(value);
}

template <class... Fields>
std::size_t hashFields(const Fields&... fields)
{
    std::size_t seed = 0;
    (hashInto(seed, hashValue(fields)), ...);
    return seed;
}

} // namespace pennafor

/// Declares std::hash for a record that has `std::size_t hash() const`.
#define PENNAFOR_DECLARE_STD_HASH(Type)                                                                                \
    template <>                                                                                                        \
    struct std::hash<Type> {                                                                                           \
        std::size_t operator()(const Type& value) const noexcept { return value.hash(); }                              \
    };
