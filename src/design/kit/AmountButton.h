#pragma once

#include "design/theme/FigureFit.h"
#include "design/theme/ThemeColor.h"

#include <QAbstractButton>

#include <optional>

namespace pennafor {

/// A money amount the user may click: it reads like plain text, shows the pointing hand over
/// it, and a click hands the amount and currency to the currency converter. It asks for its
/// whole width (at its least size); given less, it is cut with "…" rather than run over its
/// neighbours. An amount standing under or beside a label is read with that label's words
/// ("Balance: −€344.77"), worked out each time a reader reads it, so it follows the figure.
class AmountButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> currency; ///< absent or empty: no currency prefix
        QFont font;
        ThemeColor tone; ///< the label's colour, chosen by the host
        bool magnitude = false; ///< show the absolute value; the sign is told by the context
        QString prefix; ///< put directly in front of the formatted amount
        /// How far the label may shrink where its room is short: 0.7 down to 70 % of the
        /// font's size; 1 keeps it at its size.
        qreal leastScale = 1;
        /// The words of the label the amount stands under or beside, as written
        /// (not as drawn, in capitals, say); empty where it stands alone.
        QString label;
    };

    AmountButton(double amount, Options options, QWidget* parent = nullptr);

    double amount() const { return m_amount; }
    const Options& options() const { return m_options; }
    void setAmount(double amount, std::optional<QString> currency);
    /// The text put in front of the formatted amount ("≈ " for a converted one).
    void setPrefix(const QString& prefix);
    /// The label's colour; hosts change it with the amount.
    void setTone(ThemeColor tone)
    {
        m_options.tone = std::move(tone);
        update();
    }

    /// The words of the label it stands under or beside; a reader hears them with the figure.
    void setLabel(const QString& label);
    /// What a reader hears: the label's words, ": " and the figure as shown; the figure
    /// alone without a label.
    QString spokenName() const;

    /// The label as shown: prefix, then the formatted amount.
    static QString labelText(
        double amount, const std::optional<QString>& currency, bool magnitude, const QString& prefix);

    /// The label as drawn at the button's width: its text whole, or cut with "…".
    QString shownText() const;
    /// The font the label is drawn in: the button's own, or smaller where it shrinks to fit.
    QFont shownFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void handOver();
    /// The label made anew for the amount, currency and prefix.
    void showFigure();
    const FigureFit::Shown& shown() const;

    double m_amount;
    Options m_options;
    FigureFit m_fit;
};

/// A small capsule with a short text: quiet (muted), accented, the accent's
/// text on a soft accent fill, or a secondary text on a subtle fill.
class CountPill : public QWidget {
    Q_OBJECT
public:
    enum class Tone {
        Muted, ///< tertiary text, 9.5 semibold, on an outlined subtle fill
        MutedBare, ///< the muted pill without its outline
        Accent, ///< white text on the accent
        SoftAccent, ///< the accent's text, 10 semibold, on the accent at 0.15
        Subtle, ///< secondary text, 10 medium, on a subtle fill padded 6 × 1, without an outline
    };

    CountPill(const QString& label, Tone tone, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    Tone tone() const { return m_tone; }
    void setLabel(const QString& label);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    /// The pill's font and size for a label, and the pill drawn into `rect`
    /// with colours resolved against `widget` (for cells that hold no widget).
    static QFont pillFont(Tone tone = Tone::Muted);
    static QSizeF pillSize(const QString& label, Tone tone = Tone::Muted);
    static void paint(QPainter& painter, const QRectF& rect, const QString& label, Tone tone, const QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    Tone m_tone;
};

} // namespace pennafor
