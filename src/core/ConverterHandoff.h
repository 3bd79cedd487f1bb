#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace pennafor {

/// How a clicked amount reaches the currency converter. The application shell installs the
/// handler (it stores the seed on its navigator and calls the converter window's hook when
/// one is installed); the design system only hands the seed over.
class ConverterHandoff {
public:
    struct Seed {
        double amount = 0; ///< signed, never made absolute
        std::optional<QString> currencyCode;

        bool operator==(const Seed&) const = default;
    };
    using Handler = std::function<void(const Seed&)>;

    static void setHandler(Handler handler);
    /// Passes the seed to the installed handler; without one it is dropped.
    static void hand(const Seed& seed);
};

} // namespace pennafor
