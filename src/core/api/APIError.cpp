/*
 * Turns failed replies, transport failures and decode failures into errors and text that callers
 * can report. APIError::fromReply parses the body, tries the list shape, then the object shape,
 * and falls back to a generic sentence with the status. Decode failures pass through kindOnly,
 * which cuts a reason off before anything quoted from the body.
 */
#include "core/api/APIError.h"

#include "core/models/JsonFields.h"

namespace pennafor {

namespace {

// A key that is missing or null is absent; any type but text makes the whole
// shape unreadable.
bool readText(const Json& object, const char* key, std::optional<QString>& out)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return true;
    if (!it->is_string())
        return false;
    out = QString::fromStdString(it->get<std::string>());
    return true;
}

std::optional<APIError> listForm(int status, const Json& json)
{
    if (!json.is_array() || json.empty())
        return std::nullopt;
    std::optional<QString> code;
    std::optional<QString> message;
    QStringList messages;
    bool first = true;
    // One entry that isn't an object, or that has a non-text field, rejects the whole list, so no
    // partial error is built.
    for (const auto& element : json) {
        if (!element.is_object())
            return std::nullopt;
        std::optional<QString> errorCode;
        std::optional<QString> errorMessage;
        if (!readText(element, "errorCode", errorCode) || !readText(element, "errorMessage", errorMessage))
            return std::nullopt;
        // The first entry alone supplies code and main message. Entries (A, "x") and (B, "y") give
        // code A, message "x" and the list "x", "y".
        if (first) {
            code = errorCode;
            message = errorMessage;
            first = false;
        }
        if (errorMessage)
            messages.append(*errorMessage);
    }
    return APIError(status, code, message.value_or(QStringLiteral("The server rejected the request.")), messages);
}

std::optional<APIError> objectForm(int status, const Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    std::optional<QString> error;
    std::optional<QString> message;
    if (!readText(json, "error", error) || !readText(json, "message", message))
        return std::nullopt;
    if (message)
        return APIError(status, error, *message);
    // With no message, the error text serves as both code and message.
    if (error)
        return APIError(status, error, *error);
    return std::nullopt;
}

// The part of a reason before anything quoted from the body: the first quote,
// colon, comma, semicolon or digit ends it.
std::string kindOnly(const std::string& reason)
{
    std::size_t cut = 0;
    while (cut < reason.size()) {
        const char c = reason[cut];
        if (c == '"' || c == '\'' || c == ':' || c == ',' || c == ';' || (c >= '0' && c <= '9'))
            break;
        ++cut;
    }
    // A reason of: expected text - "abc" is cut at the quote, then trimmed to: expected text. A
    // reason that starts with a digit leaves nothing and becomes "unreadable".
    std::string kind = reason.substr(0, cut);
    while (!kind.empty() && (kind.back() == ' ' || kind.back() == '-' || kind.back() == '('))
        kind.pop_back();
    return kind.empty() ? std::string("unreadable") : kind;
}

} // namespace

QString decodeFailureText(const DecodeError& error)
{
    const QString kind = QString::fromStdString(kindOnly(error.reason()));
    if (error.path().empty())
        return kind;
    return QString::fromStdString(error.path()) + QStringLiteral(": ") + kind;
}

DecodeError withoutBodyText(const DecodeError& error)
{
    return DecodeError(error.path(), kindOnly(error.reason()));
}

QString safeFailureText(const std::exception& error)
{
    if (const auto* decode = dynamic_cast<const DecodeError*>(&error))
        return decodeFailureText(*decode);
    // The JSON library's own messages can quote the input, so a fixed text replaces them.
    if (dynamic_cast<const Json::exception*>(&error))
        return QStringLiteral("unreadable reply");
    return QString::fromUtf8(error.what());
}

// m_what is built from m_message, as the parameter has been moved from by then; m_message must
// therefore be declared before m_what.
APIError::APIError(int status, std::optional<QString> code, QString message, QStringList validationErrors)
    : m_status(status)
    , m_code(std::move(code))
    , m_message(std::move(message))
    , m_validationErrors(std::move(validationErrors))
    , m_what(m_message.toStdString())
{ }

APIError APIError::fromReply(int status, const QByteArray& data)
{
    if (const auto json = parseJsonIfValid(data)) {
        if (auto error = listForm(status, *json))
            return *error;
        if (auto error = objectForm(status, *json))
            return *error;
    }
    return APIError(status, std::nullopt, QStringLiteral("Request failed (HTTP %1).").arg(status));
}

TransportError::TransportError(int code, QString message)
    : m_code(code)
    , m_message(std::move(message))
    , m_what(m_message.toStdString())
{ }

APIError TransportError::toAPIError() const
{
    // Status 0 is no HTTP status and marks a failure without a reply; the transport code becomes
    // text, 5 giving "5".
    return APIError(0, QString::number(m_code), m_message);
}

} // namespace pennafor
