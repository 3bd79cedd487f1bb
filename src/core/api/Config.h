#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace pennafor {

/// The deployment's addresses, compiled in from config/deployment.json. There
/// is no run-time switch; only tests may point the client at a loopback
/// server through `overrideForTesting`.
namespace Config {

namespace OIDC {
/// The identity provider's realm: host and "/realms/<name>", no trailing slash.
QUrl issuer();
/// openid, profile, email, offline_access and the service's own API scope, in that order.
QStringList scopes();
/// The public client identifier (a lower-case UUID; no secret).
QString clientID();
/// The issuer with "protocol/openid-connect/<name>" appended.
QUrl authorizationEndpoint();
QUrl tokenEndpoint();
QUrl logoutEndpoint();
} // namespace OIDC

namespace API {
/// The REST service's origin, without a trailing slash. Request paths are
/// appended to its text.
QUrl baseURL();
} // namespace API

namespace Web {
QUrl site();
/// baseURL + "/legal/terms-of-use".
QUrl terms();
/// baseURL + "/legal/privacy-policy".
QUrl privacy();
QUrl iOS();
QUrl android();
} // namespace Web

namespace Map {
/// The address of one map tile, with "{z}", "{x}" and "{y}" standing for the
/// zoom level and the tile's column and row.
QString tileTemplate();
} // namespace Map

/// The app's bundle identifier: the keychain items' service and the log's
/// subsystem. The service's other clients rely on it, so it stays as it is.
QString bundleIdentifier();

/// The external accounts the identity provider can broker.
enum class IdentityProvider { Google, Apple };
/// The `kc_idp_hint` value: "google" or "apple".
QString providerHint(IdentityProvider provider);

/// Tests only: replace the API base address and the issuer for this process
/// (a loopback server on a free port). Absent values restore the deployment's.
void overrideForTesting(std::optional<QUrl> apiBaseURL, std::optional<QUrl> issuer = std::nullopt);

/// True for an address that may carry tokens: https, or http on loopback.
bool isSecureOrLoopback(const QUrl& url);
/// True when the address names this machine ("localhost" or a loopback address).
bool isLoopback(const QUrl& url);

} // namespace Config
} // namespace pennafor
