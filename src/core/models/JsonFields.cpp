#include "core/models/JsonFields.h"

#include <limits>

namespace pennafor {

DecodeError::DecodeError(std::string path, std::string reason)
    : std::runtime_error(path.empty() ? reason : path + ": " + reason)
    , m_path(std::move(path))
    , m_reason(std::move(reason))
{ }

DecodeError DecodeError::within(const std::string& segment) const
{
    std::string path = segment;
    if (!m_path.empty())
        path += (m_path.front() == '[' ? "" : ".") + m_path;
    return DecodeError(path, m_reason);
}

namespace {

const char* typeName(const Json& json)
{
    switch (json.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::object:
        return "an object";
    case Json::value_t::array:
        return "a list";
    case Json::value_t::string:
        return "text";
    case Json::value_t::boolean:
        return "a Boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "a number";
    default:
        return "an unknown value";
    }
}

// The largest double that still converts to a qint64 exactly: 2^63 itself
// does not fit.
constexpr double kInt64Limit = 9223372036854775808.0;

} // namespace

void throwWrongType(const Json& json, const char* expected)
{
    throw DecodeError({}, std::string("expected ") + expected + ", found " + typeName(json));
}

QString JsonCodec<QString>::read(const Json& json)
{
    if (!json.is_string())
        throwWrongType(json, "text");
    return QString::fromStdString(json.get_ref<const std::string&>());
}

Json JsonCodec<QString>::write(const QString& value)
{
    return value.toStdString();
}

double JsonCodec<double>::read(const Json& json)
{
    if (!json.is_number())
        throwWrongType(json, "a number");
    return json.get<double>();
}

Json JsonCodec<double>::write(double value)
{
    if (!std::isfinite(value))
        throw EncodeError("a number that is not finite cannot be written");
    // Whole values are written as integers, so 5.0 goes out as 5.
    if (std::trunc(value) == value && value > -kInt64Limit && value < kInt64Limit)
        return qint64(value);
    return value;
}

qint64 JsonCodec<qint64>::read(const Json& json)
{
    switch (json.type()) {
    case Json::value_t::number_integer:
        return json.get<qint64>();
    case Json::value_t::number_unsigned:
        if (json.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return qint64(json.get<std::uint64_t>());
        break;
    case Json::value_t::number_float: {
        const double value = json.get<double>();
        if (std::trunc(value) == value && value >= -kInt64Limit && value < kInt64Limit)
            return qint64(value);
        break;
    }
    default:
        throwWrongType(json, "an integer");
    }
    // The number itself stays out of the message: it came from the body.
    const double value = json.get<double>();
    throw DecodeError(
        {}, std::trunc(value) == value ? "integer out of range" : "expected an integer, found a fraction");
}

Json JsonCodec<qint64>::write(qint64 value)
{
    return value;
}

int JsonCodec<int>::read(const Json& json)
{
    const qint64 value = JsonCodec<qint64>::read(json);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw DecodeError({}, "integer out of range");
    return int(value);
}

Json JsonCodec<int>::write(int value)
{
    return value;
}

bool JsonCodec<bool>::read(const Json& json)
{
    if (!json.is_boolean())
        throwWrongType(json, "a Boolean");
    return json.get<bool>();
}

Json JsonCodec<bool>::write(bool value)
{
    return value;
}

FieldReader::FieldReader(const Json& json)
    : m_json(json)
{
    if (!json.is_object())
        throwWrongType(json, "an object");
}

const Json* FieldReader::find(const char* key) const
{
    auto it = m_json.find(key);
    return it == m_json.end() ? nullptr : &*it;
}

namespace {

/// The code unit of the escape "\uXXXX" at `at`, or -1 when there is none.
int escapedUnit(std::string_view text, std::size_t at)
{
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u')
        return -1;
    int unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool isHighSurrogate(int unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(int unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::optional<std::string> withUnpairedSurrogatesReplaced(std::string_view text)
{
    // A backslash begins an escape inside a string and is an error anywhere
    // else, so every one read from the left starts an escape: "\\ud800" is
    // an escaped backslash followed by plain letters.
    std::optional<std::string> mended;
    std::size_t at = text.find('\\');
    while (at != std::string_view::npos && at + 1 < text.size()) {
        std::size_t next = at + 2;
        const int unit = escapedUnit(text, at);
        if (isHighSurrogate(unit) && isLowSurrogate(escapedUnit(text, at + 6))) {
            next = at + 12;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            if (!mended)
                mended.emplace(text);
            mended->replace(at + 2, 4, "fffd");
            next = at + 6;
        } else if (unit >= 0) {
            next = at + 6;
        }
        // Anything else ("\u" with too few digits, say) is left to the parser.
        at = text.find('\\', next);
    }
    return mended;
}

std::optional<Json> parseJsonIfValid(std::string_view text)
{
    const std::optional<std::string> mended = withUnpairedSurrogatesReplaced(text);
    Json json = Json::parse(mended ? std::string_view(*mended) : text, nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    return json;
}

std::optional<Json> parseJsonIfValid(const QByteArray& bytes)
{
    return parseJsonIfValid(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

Json parseJson(std::string_view text)
{
    const std::optional<std::string> mended = withUnpairedSurrogatesReplaced(text);
    if (mended)
        text = *mended;
    // The library's own messages quote the text last read, which may be a
    // token or other body content: only the kind of failure and where it is
    // are kept. Every exception of the library becomes a DecodeError, so
    // callers that catch only that one see every failure.
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& error) {
        if (text.empty())
            throw DecodeError({}, "not valid JSON: empty");
        if (error.byte > text.size())
            throw DecodeError({}, "not valid JSON: ends early");
        // Where the text breaks follows the colon, so a reason cut before the
        // first digit still reads as a whole sentence.
        throw DecodeError({}, "not valid JSON: syntax error at byte " + std::to_string(error.byte));
    } catch (const Json::out_of_range&) {
        throw DecodeError({}, "not valid JSON: a number out of range");
    } catch (const Json::exception&) {
        throw DecodeError({}, "not valid JSON");
    }
}

std::string sortedJsonText(const Json& json)
{
    // nlohmann::json keeps object keys sorted.
    return nlohmann::json(json).dump();
}

} // namespace pennafor
