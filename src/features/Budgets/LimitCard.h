#pragma once

#include "core/models/LimitDTO.h"
#include "design/theme/ThemeColor.h"
#include "features/Budgets/LimitRules.h"

#include <QDate>
#include <QFont>
#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;

namespace pennafor {

class AmountButton;
class TagChips;
class TokenLabel;

/// The bar of a budget card: track, fill up to the share used, and the
/// warning marker centred on the warning level. Never draws outside itself.
class LimitBar : public QWidget {
    Q_OBJECT
public:
    LimitBar(double fraction, ThemeColor fill, std::optional<double> marker, QWidget* parent = nullptr);
    double fraction() const { return m_fraction; }
    std::optional<double> marker() const { return m_marker; }
    QSize sizeHint() const override { return { 120, 10 }; }
    QSize minimumSizeHint() const override { return { 20, 10 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction;
    ThemeColor m_fill;
    std::optional<double> m_marker; ///< 0...1
};

/// One budget as a card: name, window kind and scope, progress, amounts,
/// window dates, warning level, reset or end line, accounts and tags. Every
/// figure is the service's. The screen's highlight ring is drawn on its edge.
class LimitCard : public QWidget {
    Q_OBJECT
public:
    /// What the card looks up in the signed-in state.
    struct Context {
        std::optional<QString> currency; ///< the user's base currency
        std::function<std::optional<QString>(const QString& accountID)> accountName;
        std::function<QStringList(const QStringList& tagIDs)> tagNames;
        QDate today = QDate::currentDate();
    };

    LimitCard(const LimitDTO& limit, Context context, QWidget* parent = nullptr);

    /// What tells one card's height from another's: its info line's pieces, which
    /// wrap in a narrow card, and whether it shows tag chips.
    struct Shape {
        QStringList info;
        bool chips = false;
    };
    /// Window days already written out, by wire day: budgets of one month share them.
    using DayLabels = QHash<QString, QString>;
    static Shape shapeOf(const LimitDTO& limit, const Context& context, DayLabels& labels);
    /// What a card measures where it stands (the fonts and style it takes from
    /// there) at a width: its height with an info line of one line, and its
    /// info line's font and line spacing. The same for every card of one
    /// shape's `chips`.
    struct Measures {
        int oneLineHeight = 0;
        QFont infoFont;
        int lineSpacing = 0;
    };
    Measures measures(int width) const;
    /// The height a card of `shape` takes at `width`, worked out without
    /// building it from what a card standing in the same place measured.
    static int heightFor(const Shape& shape, int width, const Measures& measured);

    const LimitDTO& limit() const { return m_limit; }
    /// Shows the amounts in the context's currency and the accounts and tags
    /// by its names, in place.
    void setContext(Context context);
    static ThemeColor toneColor(LimitRules::Tone tone);

    /// 0 hides the ring, 1 shows it fully.
    void setRingOpacity(qreal opacity);
    qreal ringOpacity() const { return m_ring; }

    // What the card shows, for tests.
    QString badgeText() const;
    bool showsPersonSymbol() const { return m_person != nullptr; }
    LimitBar* bar() const { return m_bar; }
    QString markerTip() const;
    QString usedText() const;
    QString datesText() const;
    QString alertText() const;
    std::optional<QString> resetText() const;
    /// The info line (dates, alert, reset) as it shows at the card's width.
    QStringList infoLines() const;
    /// `pieces` laid out at `width`: on one line when they fit; otherwise the
    /// first on a line of its own and the rest beneath, breaking only between
    /// pieces, none of them starting a line with its "· ".
    static QStringList infoLines(const QStringList& pieces, const QFont& font, int width);
    /// The account pills ("All accounts" alone when there is no filter).
    QStringList accountPills() const { return m_accountPills; }
    QString moreAccounts() const { return m_moreAccounts; }
    TagChips* tagChips() const { return m_tags; }
    AmountButton* spentButton() const { return m_spent; }
    AmountButton* limitButton() const { return m_limitButton; }

Q_SIGNALS:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    /// Where a menu asked for from the keyboard opens: under the card's name.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    /// The info line's pieces: window, warning level, and the reset or end line when there is one.
    static QStringList infoPieces(const LimitDTO& limit, const QDate& today, DayLabels* labels = nullptr);
    static QFont infoFont();
    /// infoLines() worked out afresh.
    static QStringList layInfoLines(const QStringList& pieces, const QFont& font, int width);
    /// The accounts and tags counted, by the context's names.
    void fillScope();
    /// Names the card by its budget's name and figures, where the words differ.
    void nameByFigures();

    LimitDTO m_limit;
    Context m_context;
    qreal m_ring = 0;
    QWidget* m_person = nullptr;
    LimitBar* m_bar = nullptr;
    AmountButton* m_spent = nullptr;
    AmountButton* m_limitButton = nullptr;
    TokenLabel* m_used = nullptr;
    class InfoLine;
    InfoLine* m_info = nullptr;
    QBoxLayout* m_scope = nullptr;
    QStringList m_accountPills;
    QString m_moreAccounts;
    TagChips* m_tags = nullptr;
};

} // namespace pennafor
