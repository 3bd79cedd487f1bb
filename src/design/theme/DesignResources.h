#pragma once

namespace pennafor {

/// Makes the design system's bundled resources (fonts, symbols) reachable under ":/".
/// The library is static, so its resources register only when asked; safe to call often.
void initDesignResources();

} // namespace pennafor
