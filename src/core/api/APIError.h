#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <string>

namespace pennafor {

class DecodeError;

/// A reply that did not read, told without any text or number taken from the
/// body: the key path and the kind of failure ("total: expected a number",
/// "not valid JSON").
QString decodeFailureText(const DecodeError& error);

/// The same decode failure with its reason cut to the kind only.
DecodeError withoutBodyText(const DecodeError& error);

/// Any failure as text fit for a message or a log line: a decode failure as
/// above, a library's parse or type error as its kind only, else `what()`.
QString safeFailureText(const std::exception& error);

/// A request to the service that failed: the reply's status (0 when no HTTP
/// reply was obtained), an optional machine-readable code, the message the
/// user reads and the service's validation messages.
class APIError : public std::exception {
public:
    APIError(int status, std::optional<QString> code, QString message, QStringList validationErrors = {});

    int status() const { return m_status; }
    const std::optional<QString>& code() const { return m_code; }
    const QString& message() const { return m_message; }
    const QStringList& validationErrors() const { return m_validationErrors; }

    /// The message, which is also what the user sees.
    const char* what() const noexcept override { return m_what.c_str(); }

    bool operator==(const APIError& other) const
    {
        return m_status == other.m_status && m_code == other.m_code && m_message == other.m_message
            && m_validationErrors == other.m_validationErrors;
    }

    /// Reads the service's error body of a reply outside 200..299: the list
    /// form [{errorCode, errorMessage}], then the object form {error, message},
    /// else "Request failed (HTTP <status>).". Never fails.
    static APIError fromReply(int status, const QByteArray& data);

private:
    int m_status;
    std::optional<QString> m_code;
    QString m_message;
    QStringList m_validationErrors;
    std::string m_what;
};

/// A transfer that failed: no HTTP reply (offline, refused, timed out,
/// cancelled), or a reply that broke off or did not decompress after its
/// headers arrived.
/// Raw byte requests pass it on as it is; the other request paths turn it into
/// an APIError of status 0.
class TransportError : public std::exception {
public:
    TransportError(int code, QString message);

    /// The network stack's error code.
    int code() const { return m_code; }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

    /// APIError {0, code as decimal text, message}.
    APIError toAPIError() const;

private:
    int m_code;
    QString m_message;
    std::string m_what;
};

} // namespace pennafor
