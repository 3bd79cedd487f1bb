#pragma once

#include "core/models/JsonFields.h"

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace pennafor {

/// The identity provider's token reply. Read only; other keys of the reply
/// (identity token, scope, ...) are ignored.
struct TokenResponse {
    QString access_token;
    std::optional<QString> refresh_token;
    QString token_type;
    qint64 expires_in = 0; ///< seconds

    /// Keys in the order access_token, refresh_token, token_type, expires_in;
    /// the first failure stops the read.
    static TokenResponse fromJson(const Json& json);
    /// False when a token holds a control character (CR, LF, ...): it could
    /// not go into a header, so the reply is refused.
    bool isHeaderSafe() const;
    /// What the user reads when a reply's token is refused.
    static QString unusableTokenMessage();
    bool operator==(const TokenResponse&) const = default;
};

/// Why a sign-in or token refresh failed. `message` is what the user reads.
class AuthFailure : public std::exception {
public:
    enum class Step { Request, Parse, Rejected, Cancelled };

    AuthFailure(Step step, QString message, std::optional<int> status = std::nullopt,
        std::optional<QString> oidcError = std::nullopt);

    Step step() const { return m_step; }
    const QString& message() const { return m_message; }
    std::optional<int> status() const { return m_status; }
    const std::optional<QString>& oidcError() const { return m_oidcError; }

    /// The refresh token is gone for good: step rejected with exactly
    /// "invalid_grant". Ends the signed-in state.
    bool isTerminal() const;

    const char* what() const noexcept override { return m_what.c_str(); }

    bool operator==(const AuthFailure& other) const
    {
        return m_step == other.m_step && m_message == other.m_message && m_status == other.m_status
            && m_oidcError == other.m_oidcError;
    }

private:
    Step m_step;
    QString m_message;
    std::optional<int> m_status;
    std::optional<QString> m_oidcError;
    std::string m_what;
};

template <>
struct EnumText<AuthFailure::Step> {
    static constexpr std::array cases {
        EnumCase { AuthFailure::Step::Request, "request" },
        EnumCase { AuthFailure::Step::Parse, "parse" },
        EnumCase { AuthFailure::Step::Rejected, "rejected" },
        EnumCase { AuthFailure::Step::Cancelled, "cancelled" },
    };
};

} // namespace pennafor
