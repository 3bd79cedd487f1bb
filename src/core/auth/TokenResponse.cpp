#include "core/auth/TokenResponse.h"

#include "core/api/NetworkTransfer.h"

#include <QCoreApplication>

namespace pennafor {

TokenResponse TokenResponse::fromJson(const Json& json)
{
    FieldReader r(json);
    TokenResponse t;
    t.access_token = r.required<QString>("access_token");
    t.refresh_token = r.optional<QString>("refresh_token");
    t.token_type = r.required<QString>("token_type");
    t.expires_in = r.required<qint64>("expires_in");
    return t;
}

bool TokenResponse::isHeaderSafe() const
{
    return pennafor::isHeaderSafe(access_token) && pennafor::isHeaderSafe(token_type)
        && (!refresh_token || pennafor::isHeaderSafe(*refresh_token));
}

QString TokenResponse::unusableTokenMessage()
{
    return QCoreApplication::translate("TokenResponse", "The identity provider sent a token that cannot be used.");
}

AuthFailure::AuthFailure(Step step, QString message, std::optional<int> status, std::optional<QString> oidcError)
    : m_step(step)
    , m_message(std::move(message))
    , m_status(status)
    , m_oidcError(std::move(oidcError))
    , m_what(m_message.toStdString())
{ }

bool AuthFailure::isTerminal() const
{
    return m_step == Step::Rejected && m_oidcError == QStringLiteral("invalid_grant");
}

} // namespace pennafor
