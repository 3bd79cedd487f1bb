#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace pennafor::BrandFonts {

/// The font files, by base name, in the order they are registered.
QStringList fontNames();

/// True once both brand faces are registered for this process.
bool available();

/// Registers the bundled brand faces once; later calls after a full success return
/// at once, and a partial failure is tried again on the next call. Looks for
/// "<name>.ttf" in `bundleRoot`, then in its folder "Fonts".
void registerFonts(const QString& bundleRoot = QStringLiteral(":/"));

/// The brand face at `pixelSize`, or the system font with the same weight when
/// the faces are not available. Decided at each call.
QFont regular(qreal pixelSize);
QFont medium(qreal pixelSize);

/// Forgets the availability so a test can register again from another folder.
void resetForTesting();

} // namespace pennafor::BrandFonts
